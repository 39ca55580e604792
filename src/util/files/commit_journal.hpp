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

// Syncs each temporary file and writes the journal listing `moves` with the
// size and checksum of each temporary file. 0, or
// the system error number when the journal could not be made (nothing is
// renamed then and no journal is left).
[[nodiscard]] int write_commit_journal(const std::vector<CommitMove>& moves);

// After the renames of a set: syncs the folders of the names and removes
// the journal.
void remove_commit_journal(const std::vector<CommitMove>& moves);

// A step of a commit is about to be made: the rename to `name`, the
// removal of the journal (kCommitJournal), or the check of the folder's
// lock (the lock file's name) before a set. For tests of a kill at every
// point of a commit: with VARDOLIN_KILL_AT_COMMIT_STEP="<file name>" (or
// "<file name> <n>") in the environment the process kills itself with
// SIGKILL before its first (n-th) step on a name of that file name; with
// the word "stop" after the name (and count) it stops itself with SIGSTOP
// there instead, so that a test can send it a signal at that very point
// and let it go on with SIGCONT.
void commit_step(const std::string& name);

// The files a run of this program puts in place in sets, in groups of
// files that are read together (a file read alone is a group of one): plain
// names in the working folder. The next run finishes a journal only when
// every name it lists is one of them. The program sets them before its main
// program runs; nothing is set in a process that commits no sets (a journal
// is then refused).
void set_run_files(std::vector<std::vector<std::string>> groups);

// What the next run found of an interrupted commit.
struct InterruptedCommit {
  bool found = false;               // a journal was there
  std::vector<std::string> placed;  // the names whose files it renamed now
  std::string failed;               // a name whose rename failed, or a journal that could not be read
  std::string reason;               // the system's reason for `failed`
  bool refused = false;             // the journal names what the run does not write: `failed` is the entry
  std::vector<std::string> foreign; // names whose file is not the stopped run's (its new file is gone)
  bool kept_earlier = false;        // none of the stopped run's files was in place: none is put in place
  std::vector<std::string> removed; // names of a group left mixed, removed to be taken as missing
};

// Finishes the commit that the journal in the working folder lists, under
// a StopSignalHold. The journal must be a regular file (opened without
// following a link or waiting on a pipe) whose every entry is a file of the
// run (set_run_files) under its plain name, with the name and ".tmp" as its
// temporary name, each a regular file where it is there; otherwise it is
// refused (`refused`, `failed` the entry or the journal, `reason`): nothing
// is renamed and the journal is left. The journal records the size and
// checksum of every new file: a file of the set is the stopped run's when
// its temporary file or its name holds those bytes, and its name is put in
// `foreign` otherwise (its temporary file was removed or changed). When
// every file is the stopped run's, each temporary file still there is
// renamed over its name. When one is not and none of the stopped run's
// files holds its name yet, none is put in place and their temporary files
// are removed (`kept_earlier`). Otherwise each group of files read together
// is completed when all its files are the stopped run's, keeps its earlier
// files when none of the stopped run's is in place, and is removed when it
// holds files of both runs (`removed`), so that it is taken as missing. A
// journal of the earlier layout (no sizes) takes a missing temporary file
// as renamed. Then the journal is removed. A stale temporary journal is
// removed. Nothing when there is no journal.
InterruptedCommit finish_interrupted_commit();

// The size and checksum that the journal records for the file at `path`;
// false when it cannot be read. For tests.
[[nodiscard]] bool commit_file_identity(const std::string& path, unsigned long long& size,
                                        unsigned long long& checksum);

}  // namespace vardolin
