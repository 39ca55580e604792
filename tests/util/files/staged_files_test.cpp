// Staged files (written under a temporary name and put in place by the
// commit) and the folder's run lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.hpp"
#include "util/files/commit_journal.hpp"
#include "util/files/files.hpp"
#include "util/files/folder_lock.hpp"
#include "util/files/staged_files.hpp"
#include "util/files/temporary_files.hpp"

namespace vardolin {
namespace {

// Writes `text` to the file the system name of `name` gives, made afresh
// as the run's writers make their files.
void skriv(std::string_view name, const std::string& text) { EXPECT_TRUE(write_fresh_file(os_path(name), text)); }

class StagedFiles : public testing::Test {
 protected:
  void TearDown() override { reset_files(); }
  test::TempDir dir_{true};
};

TEST_F(StagedFiles, WritesReachTheTemporaryFileUntilTheCommitPutsItInPlace) {
  std::filesystem::create_directory("sub");
  test::write_file("sub/R.h5", "earlier run");
  test::write_file("sub/R.h5.tmp", "left by a killed run");
  EXPECT_EQ(stage_file("sub\\R.h5  "), "sub/R.h5.tmp");
  EXPECT_FALSE(std::filesystem::exists("sub/R.h5.tmp"));  // the stale one is gone
  EXPECT_TRUE(is_staged_file("sub\\R.h5"));
  EXPECT_EQ(os_path("sub\\R.h5"), "sub/R.h5.tmp");
  EXPECT_EQ(os_path("sub/R.h5"), "sub/R.h5.tmp");
  EXPECT_EQ(os_path("sub\\Other.h5"), "sub/Other.h5");
  skriv("sub\\R.h5", "this run");
  EXPECT_EQ(test::read_file("sub/R.h5"), "earlier run");
  EXPECT_EQ(commit_staged_file("sub\\R.h5"), 0);
  EXPECT_EQ(test::read_file("sub/R.h5"), "this run");
  EXPECT_FALSE(std::filesystem::exists("sub/R.h5.tmp"));
  EXPECT_FALSE(is_staged_file("sub\\R.h5"));
  EXPECT_EQ(os_path("sub\\R.h5"), "sub/R.h5");
  EXPECT_EQ(commit_staged_file("sub\\R.h5"), 0);  // no longer staged: nothing
}

TEST_F(StagedFiles, EndsWithoutATemporaryFileLeaveTheEarlierFile) {
  struct Case {
    const char* what;
    bool write;     // the run wrote the staged file
    bool discard;   // the run stopped (discard) instead of committing
  };
  const Case cases[] = {
      {"never written, committed", false, false},
      {"written, discarded", true, true},
      {"never written, discarded", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::write_file("R.h5", "earlier run");
    (void)stage_file("R.h5");
    if (c.write) skriv("R.h5", "this run");
    if (c.discard) {
      discard_staged_files();
    } else {
      EXPECT_EQ(commit_staged_file("R.h5"), 0);
    }
    EXPECT_EQ(test::read_file("R.h5"), "earlier run");
    EXPECT_FALSE(std::filesystem::exists("R.h5.tmp"));
    EXPECT_FALSE(is_staged_file("R.h5"));
  }
}

TEST_F(StagedFiles, ARenameThatFailsKeepsWhatIsInPlace) {
  // A folder of the name with something in it cannot be replaced by a file.
  std::filesystem::create_directories("R.h5/inside");
  (void)stage_file("R.h5");
  skriv("R.h5", "this run");
  EXPECT_EQ(commit_staged_file("R.h5"), 38);
  EXPECT_TRUE(std::filesystem::is_directory("R.h5/inside"));
  EXPECT_FALSE(std::filesystem::exists("R.h5.tmp"));
  EXPECT_FALSE(is_staged_file("R.h5"));
}

// A writer that finishes a held file: the temporary file is staged, not
// renamed; a writer's failure on a held name spoils the set.
TEST_F(StagedFiles, HeldFilesGoInPlaceTogetherOrNotAtAll) {
  struct Case {
    const char* what;
    bool fails;  // the second writer fails
  };
  for (const Case c : {Case{"both finished", false}, Case{"the second failed", true}}) {
    SCOPED_TRACE(c.what);
    test::write_file("KUTT.SDDP", "earlier cuts");
    test::write_file("indvan.vln", "earlier values");
    test::write_file("ENMRES.h5", "earlier results");
    (void)stage_file("ENMRES.h5");
    skriv("ENMRES.h5", "new results");
    hold_finished_file("KUTT.SDDP");
    hold_finished_file("indvan.vln");
    skriv("KUTT.SDDP.tmp", "new cuts");
    EXPECT_EQ(place_finished_file("KUTT.SDDP.tmp", "KUTT.SDDP"), 0);
    // Not renamed yet, but reads of the name reach this run's file.
    EXPECT_EQ(test::read_file("KUTT.SDDP"), "earlier cuts");
    EXPECT_EQ(os_path("KUTT.SDDP"), "KUTT.SDDP.tmp");
    EXPECT_FALSE(staged_files_spoiled());
    if (c.fails) {
      spoil_held_file("indvan.vln");
      EXPECT_TRUE(staged_files_spoiled());
      discard_staged_files();
    } else {
      skriv("indvan.vln.tmp", "new values");
      EXPECT_EQ(place_finished_file("indvan.vln.tmp", "indvan.vln"), 0);
      std::string failed;
      EXPECT_EQ(commit_staged_files(failed), 0);
      EXPECT_EQ(failed, "");
    }
    EXPECT_EQ(test::read_file("KUTT.SDDP"), c.fails ? "earlier cuts" : "new cuts");
    EXPECT_EQ(test::read_file("indvan.vln"), c.fails ? "earlier values" : "new values");
    EXPECT_EQ(test::read_file("ENMRES.h5"), c.fails ? "earlier results" : "new results");
    for (const char* t : {"KUTT.SDDP.tmp", "indvan.vln.tmp", "ENMRES.h5.tmp"}) EXPECT_FALSE(std::filesystem::exists(t)) << t;
    // The holds have ended: a name finished now is renamed at once, and a
    // failure of it spoils nothing.
    spoil_held_file("KUTT.SDDP");
    EXPECT_FALSE(staged_files_spoiled());
    skriv("KUTT.SDDP.tmp", "later cuts");
    EXPECT_EQ(place_finished_file("KUTT.SDDP.tmp", "KUTT.SDDP"), 0);
    EXPECT_EQ(test::read_file("KUTT.SDDP"), "later cuts");
  }
}

// The first pass of a head-correction pair publishes its work files for
// the other processes; the rerun's own file of the name waits again for the
// run's commit, and a discarded run leaves the published one.
TEST_F(StagedFiles, APublishedHeldFileIsInPlaceAndItsNameStaysHeld) {
  for (const bool rerun_finishes : {true, false}) {
    SCOPED_TRACE(rerun_finishes ? "the rerun finishes" : "the rerun stops");
    test::write_file("HKORR.SDDP", "earlier terms");
    hold_finished_file("HKORR.SDDP");
    std::string failed;
    const std::string par[] = {"HKORR.SDDP", "MAGVOL.SDDP"};
    EXPECT_EQ(publish_held_files(par, failed), 0);  // nothing staged yet: nothing done
    EXPECT_EQ(test::read_file("HKORR.SDDP"), "earlier terms");
    skriv("HKORR.SDDP.tmp", "first pass");
    EXPECT_EQ(place_finished_file("HKORR.SDDP.tmp", "HKORR.SDDP"), 0);
    EXPECT_EQ(test::read_file("HKORR.SDDP"), "earlier terms");
    EXPECT_EQ(publish_held_files(par, failed), 0);
    EXPECT_EQ(test::read_file("HKORR.SDDP"), "first pass");
    EXPECT_FALSE(std::filesystem::exists(kCommitJournal));
    EXPECT_FALSE(std::filesystem::exists("HKORR.SDDP.tmp"));
    EXPECT_EQ(os_path("HKORR.SDDP"), "HKORR.SDDP");
    skriv("HKORR.SDDP.tmp", "rerun");
    EXPECT_EQ(place_finished_file("HKORR.SDDP.tmp", "HKORR.SDDP"), 0);
    EXPECT_EQ(test::read_file("HKORR.SDDP"), "first pass");  // held again
    if (rerun_finishes) {
      EXPECT_EQ(commit_staged_files(failed), 0);
    } else {
      discard_staged_files();
    }
    EXPECT_EQ(test::read_file("HKORR.SDDP"), rerun_finishes ? "rerun" : "first pass");
    EXPECT_FALSE(std::filesystem::exists("HKORR.SDDP.tmp"));
  }
}

TEST_F(StagedFiles, TheSignalSafeRemovalTakesEveryTemporaryFileInBeing) {
  test::write_file("R.h5", "earlier run");
  (void)stage_file("R.h5");
  skriv("R.h5", "this run");
  skriv("K.tmp", "being written");
  note_temporary_file("K.tmp");
  skriv("Done.tmp", "renamed into place by its writer");
  note_temporary_file("Done.tmp");
  forget_temporary_file("Done.tmp");
  remove_temporary_files_now();
  EXPECT_FALSE(std::filesystem::exists("R.h5.tmp"));
  EXPECT_FALSE(std::filesystem::exists("K.tmp"));
  EXPECT_TRUE(std::filesystem::exists("Done.tmp"));
  EXPECT_EQ(test::read_file("R.h5"), "earlier run");
}

// What a run killed inside a commit leaves, and how the next run finishes
// it (a journal of the layout without sizes): the temporary files the
// journal lists take their names, the ones renamed before the kill stay; a
// journal that is not whole is left with every file as it is.
TEST_F(StagedFiles, TheNextRunFinishesACommitThatAKillInterrupted) {
  struct Case {
    const char* what;
    const char* journal;  // "" none
    bool first_renamed;   // the kill came after the first rename
    bool finished;        // the renames are made
  };
  const std::string whole = "vardolin commit journal 1\nR.h5.tmp\nR.h5\nD.h5.tmp\nD.h5\nend 2\n";
  const Case cases[] = {
      {"killed before the first rename", whole.c_str(), false, true},
      {"killed between the renames", whole.c_str(), true, true},
      {"a journal cut short", "vardolin commit journal 1\nR.h5.tmp\nR.h5\nD.h5.tmp\n", false, false},
      {"a journal whose count is wrong", "vardolin commit journal 1\nR.h5.tmp\nR.h5\nend 2\n", false, false},
      {"no journal", "", false, false},
  };
  set_run_files({{"R.h5"}, {"D.h5"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::write_file("R.h5", c.first_renamed ? "new R" : "earlier R");
    test::write_file("D.h5", "earlier D");
    std::filesystem::remove("R.h5.tmp");
    if (!c.first_renamed) test::write_file("R.h5.tmp", "new R");
    test::write_file("D.h5.tmp", "new D");
    test::write_file(std::string(kCommitJournal) + ".tmp", "a journal being written");
    std::filesystem::remove(kCommitJournal);
    if (*c.journal) test::write_file(kCommitJournal, c.journal);
    const InterruptedCommit r = finish_interrupted_commit();
    EXPECT_EQ(r.found, *c.journal != '\0');
    EXPECT_FALSE(r.refused);
    EXPECT_FALSE(std::filesystem::exists(std::string(kCommitJournal) + ".tmp"));
    if (c.finished) {
      EXPECT_EQ(r.failed, "");
      EXPECT_EQ(r.placed.size(), c.first_renamed ? 1U : 2U);
      EXPECT_EQ(test::read_file("R.h5"), "new R");
      EXPECT_EQ(test::read_file("D.h5"), "new D");
      EXPECT_FALSE(std::filesystem::exists("D.h5.tmp"));
      EXPECT_FALSE(std::filesystem::exists(kCommitJournal));
    } else {
      EXPECT_EQ(r.failed, *c.journal ? kCommitJournal : "");
      EXPECT_EQ(test::read_file("D.h5"), "earlier D");
      EXPECT_EQ(std::filesystem::exists(kCommitJournal), *c.journal != '\0');
    }
  }
  set_run_files({});
}

// A set of several files is listed in the journal during its renames and
// the journal is gone after them; a set of one file needs none.
TEST_F(StagedFiles, ACommitLeavesNoJournalBehindAndAFailedJournalRenamesNothing) {
  for (const bool journal_blocked : {false, true}) {
    SCOPED_TRACE(journal_blocked ? "the journal cannot be made" : "the journal is made");
    test::write_file("A.h5", "earlier A");
    test::write_file("B.h5", "earlier B");
    // A folder of the journal's temporary name keeps the journal from being written.
    if (journal_blocked) std::filesystem::create_directories(std::string(kCommitJournal) + ".tmp/x");
    (void)stage_file("A.h5");
    (void)stage_file("B.h5");
    skriv("A.h5", "new A");
    skriv("B.h5", "new B");
    std::string failed;
    EXPECT_EQ(commit_staged_files(failed), journal_blocked ? 38 : 0);
    EXPECT_EQ(failed, journal_blocked ? kCommitJournal : "");
    EXPECT_EQ(test::read_file("A.h5"), journal_blocked ? "earlier A" : "new A");
    EXPECT_EQ(test::read_file("B.h5"), journal_blocked ? "earlier B" : "new B");
    EXPECT_FALSE(std::filesystem::exists("A.h5.tmp"));
    EXPECT_FALSE(std::filesystem::exists("B.h5.tmp"));
    EXPECT_FALSE(std::filesystem::exists(kCommitJournal));
    std::filesystem::remove_all(std::string(kCommitJournal) + ".tmp");
  }
}

TEST(FolderLockFile, TakenOnceHeldElsewhereNamesItsHolder) {
  test::TempDir dir(true);
  std::string holder = "x";
  ASSERT_EQ(take_folder_lock("run.lock", holder), FolderLockResult::Taken);
  EXPECT_TRUE(holder.empty());
  EXPECT_EQ(test::read_file("run.lock"), std::to_string(::getpid()) + "\n");
  EXPECT_EQ(take_folder_lock("run.lock", holder), FolderLockResult::Taken);  // held already
  // Another open file description of the lock file cannot lock it meanwhile.
  const int fd = ::open("run.lock", O_RDWR);
  ASSERT_GE(fd, 0);
  EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
  release_folder_lock();
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  // Held by that description: refused, with the id the file holds.
  EXPECT_EQ(take_folder_lock("run.lock", holder), FolderLockResult::Held);
  EXPECT_EQ(holder, std::to_string(::getpid()));
  ::close(fd);
  EXPECT_EQ(take_folder_lock("run.lock", holder), FolderLockResult::Taken);
  release_folder_lock();
  // A lock file that cannot be made: the run goes on without a lock.
  std::string reason;
  EXPECT_EQ(take_folder_lock("no/such/folder/run.lock", holder, reason), FolderLockResult::NotCreated);
  EXPECT_EQ(reason, "No such file or directory");
}

}  // namespace
}  // namespace vardolin
