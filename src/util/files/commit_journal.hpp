// The commit journal: a set of finished temporary files that must take
// their names together is listed in the folder's journal file before the
// first rename and the journal is removed after the last. A process killed
// in between (SIGKILL, a crash, a power loss) leaves the journal; the next
// run in the folder finishes the renames it lists before it reads anything,
// so the files of a set are never found from two runs side by side. The
// journal is written under a temporary name, synced and renamed, so it is
// whole or absent; the temporary files it lists were synced before it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vardolin {

// The journal file of the working folder.
inline constexpr const char* kCommitJournal = "vardolin.commit";

// One rename of a set: the finished temporary file and its name (system
// paths as the run uses them).
using CommitMove = std::pair<std::string, std::string>;

// Syncs each temporary file and writes the journal listing `moves`. 0, or
// the system error number when the journal could not be made (nothing is
// renamed then and no journal is left).
[[nodiscard]] int write_commit_journal(const std::vector<CommitMove>& moves);

// After the renames of a set: syncs the folders of the names and removes
// the journal.
void remove_commit_journal(const std::vector<CommitMove>& moves);

// A step of a commit is about to be made: the rename to `name`, or the
// removal of the journal (kCommitJournal). For tests of a kill at every
// point of a commit: with VARDOLIN_KILL_AT_COMMIT_STEP="<file name>" (or
// "<file name> <n>") in the environment the process kills itself with
// SIGKILL before its first (n-th) step on a name of that file name; with
// the word "stop" after the name (and count) it stops itself with SIGSTOP
// there instead, so that a test can send it a signal at that very point
// and let it go on with SIGCONT.
void commit_step(const std::string& name);

// What the next run found of an interrupted commit.
struct InterruptedCommit {
  bool found = false;               // a journal was there
  std::vector<std::string> placed;  // the names whose files it renamed now
  std::string failed;               // a name whose rename failed, or a journal that could not be read
  std::string reason;               // the system's reason for `failed`
};

// Finishes the commit that the journal in the working folder lists: each
// temporary file still there is renamed over its name (the others were
// renamed before the kill), then the journal is removed. A journal that
// cannot be read (not written by this program) is left alone. A stale
// temporary journal is removed. Nothing when there is no journal.
InterruptedCommit finish_interrupted_commit();

}  // namespace vardolin
