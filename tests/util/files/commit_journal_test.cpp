// The list of renames a stopped run leaves (the commit journal) as the next
// run reads it: a list that names anything but the run's own files, or that
// is not a plain file, is refused with nothing renamed; the sizes and sums
// it records tell the stopped run's files from others, and no group of
// files read together is left holding files of two runs. And the folder's
// lock checked before a set is put in place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "util/files/commit_journal.hpp"
#include "util/files/files.hpp"
#include "util/files/folder_lock.hpp"
#include "util/files/staged_files.hpp"
#include "util/files/temporary_files.hpp"

namespace vardolin {
namespace {

namespace fs = std::filesystem;

// What a folder holds: each entry's kind and bytes (a link: its target).
std::map<std::string, std::string> innhold_av(const fs::path& folder) {
  std::map<std::string, std::string> m;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string navn = e.path().filename();
    if (e.is_symlink()) {
      m[navn] = "link to " + fs::read_symlink(e.path()).string();
    } else if (e.is_regular_file()) {
      m[navn] = "file " + test::read_file(e.path());
    } else if (e.is_directory()) {
      m[navn] = "folder";
    } else {
      m[navn] = "other";
    }
  }
  return m;
}

// The run's files of these tests: R.h5 alone, the pair H.SDDP and M.SDDP.
void sett_testfiler() { set_run_files({{"R.h5"}, {"H.SDDP", "M.SDDP"}}); }

class CommitJournal : public testing::Test {
 protected:
  void SetUp() override { sett_testfiler(); }
  void TearDown() override {
    set_run_files({});
    reset_files();
  }
  test::TempDir utenfor_;  // a folder beside the run's
  test::TempDir dir_{true};
};

// A list that a careless or hostile folder-mate wrote: every entry of it is
// refused before anything is renamed, the list is kept, and neither the
// run's folder nor any other changes.
TEST_F(CommitJournal, RefusesAListThatNamesAnythingButTheRunsOwnFilesAndRenamesNothing) {
  const std::string ute = utenfor_.path().string();
  struct Case {
    const char* what;
    std::function<void()> lag;  // writes the list and what it needs
    std::string entry;          // the entry named
    std::string reason;
  };
  const auto liste = [](const std::vector<std::pair<std::string, std::string>>& par) {
    std::string s = "vardolin commit journal 1\n";
    for (const auto& [t, n] : par) s += t + "\n" + n + "\n";
    s += "end " + std::to_string(par.size()) + "\n";
    test::write_file(kCommitJournal, s);
  };
  const Case cases[] = {
      {"a name above the folder",
       [&] { liste({{"R.h5.tmp", "R.h5"}, {"../" + fs::path(ute).filename().string() + "/victim.h5.tmp",
                                            "../" + fs::path(ute).filename().string() + "/victim.h5"}}); },
       "../" + fs::path(ute).filename().string() + "/victim.h5", "it is not a file of this run"},
      {"an absolute name", [&] { liste({{ute + "/victim.h5.tmp", ute + "/victim.h5"}}); }, ute + "/victim.h5",
       "it is not a file of this run"},
      {"a name through a folder link",
       [&] {
         fs::create_directory_symlink(ute, "link");
         liste({{"link/victim.h5.tmp", "link/victim.h5"}});
       },
       "link/victim.h5", "it is not a file of this run"},
      {"the model input", [&] { liste({{"model.h5.tmp", "model.h5"}}); }, "model.h5",
       "it is not a file of this run"},
      {"the control input", [&] { liste({{"DYNMODELL.SIMT.tmp", "DYNMODELL.SIMT"}}); }, "DYNMODELL.SIMT",
       "it is not a file of this run"},
      {"the answers", [&] { liste({{"answers.txt.tmp", "answers.txt"}}); }, "answers.txt",
       "it is not a file of this run"},
      {"a temporary name of another file", [&] { liste({{"H.SDDP.tmp", "R.h5"}}); }, "H.SDDP.tmp",
       "it is not the temporary name of R.h5"},
      {"a temporary file that is a link",
       [&] {
         fs::remove("R.h5.tmp");
         fs::create_symlink(ute + "/victim.h5", "R.h5.tmp");
         liste({{"R.h5.tmp", "R.h5"}});
       },
       "R.h5.tmp", "it is not a regular file"},
      {"a name that is a link",
       [&] {
         fs::remove("H.SDDP");
         fs::create_symlink(ute + "/victim.h5", "H.SDDP");
         liste({{"H.SDDP.tmp", "H.SDDP"}});
       },
       "H.SDDP", "it is not a regular file"},
      {"a name listed twice", [&] { liste({{"R.h5.tmp", "R.h5"}, {"R.h5.tmp", "R.h5"}}); }, "R.h5",
       "it is listed twice"},
      {"a list that is a link",
       [&] {
         test::write_file(ute + "/list", "vardolin commit journal 1\nR.h5.tmp\nR.h5\nend 1\n");
         fs::create_symlink(ute + "/list", kCommitJournal);
       },
       kCommitJournal, "it is a link, not a regular file"},
      {"a list that is a pipe", [&] { ASSERT_EQ(::mkfifo(kCommitJournal, 0644), 0); }, kCommitJournal,
       "it is not a regular file"},
      {"a list that is a folder", [&] { fs::create_directory(kCommitJournal); }, kCommitJournal,
       "it is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    for (const auto& e : fs::directory_iterator(ute)) fs::remove_all(e.path());
    for (const char* f : {"R.h5", "H.SDDP", "M.SDDP", "model.h5", "DYNMODELL.SIMT", "answers.txt"}) {
      test::write_file(f, std::string("earlier ") + f);
      test::write_file(std::string(f) + ".tmp", std::string("new ") + f);
    }
    test::write_file(ute + "/victim.h5", "a file outside");
    test::write_file(ute + "/victim.h5.tmp", "moved in from outside");
    c.lag();
    const auto her = innhold_av(".");
    const auto der = innhold_av(ute);
    const InterruptedCommit r = finish_interrupted_commit();
    EXPECT_TRUE(r.found);
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(r.failed, c.entry);
    EXPECT_EQ(r.reason, c.reason);
    EXPECT_TRUE(r.placed.empty());
    EXPECT_EQ(innhold_av("."), her);
    EXPECT_EQ(innhold_av(ute), der);
  }
}

// The state a killed commit left of one file of the set.
enum class Tilstand {
  Venter,   // still under its temporary name
  Flyttet,  // renamed before the kill
  Borte,    // its temporary file removed (by a user, say): the earlier file holds the name
  Endret,   // its temporary file changed since the journal was written
};

// The set R.h5, H.SDDP and M.SDDP after a kill, each file in its state;
// what the next run finds: each name's bytes ("" none), the names not the
// stopped run's, whether the earlier files were all kept, the names
// removed as a group of two runs.
TEST_F(CommitJournal, TellsTheStoppedRunsFilesFromOthersAndLeavesNoGroupOfTwoRuns) {
  using T = Tilstand;
  struct Case {
    const char* what;
    Tilstand r, h, m;
    const char* r_etter;
    const char* h_etter;
    const char* m_etter;
    std::vector<std::string> fremmede;
    bool tidligere;
    std::vector<std::string> fjernet;
  };
  const Case cases[] = {
      {"all waiting", T::Venter, T::Venter, T::Venter, "new", "new", "new", {}, false, {}},
      {"two renamed, one waiting", T::Flyttet, T::Flyttet, T::Venter, "new", "new", "new", {}, false, {}},
      {"one gone before any rename", T::Venter, T::Venter, T::Borte, "earlier", "earlier", "earlier", {"M.SDDP"},
       true, {}},
      {"one changed before any rename", T::Venter, T::Endret, T::Venter, "earlier", "earlier", "earlier",
       {"H.SDDP"}, true, {}},
      {"the pair split by the kill", T::Venter, T::Flyttet, T::Borte, "new", "", "", {"M.SDDP"}, false,
       {"H.SDDP", "M.SDDP"}},
      {"the pair whole but not renamed", T::Flyttet, T::Venter, T::Borte, "new", "earlier", "earlier",
       {"M.SDDP"}, false, {}},
      {"the lone file gone", T::Borte, T::Flyttet, T::Flyttet, "earlier", "new", "new", {"R.h5"}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    std::vector<CommitMove> moves;
    for (const char* f : {"R.h5", "H.SDDP", "M.SDDP"}) {
      test::write_file(f, std::string("earlier"));
      test::write_file(std::string(f) + ".tmp", std::string("new"));
      moves.emplace_back(std::string(f) + ".tmp", f);
    }
    ASSERT_EQ(write_commit_journal(moves), 0);
    const std::map<std::string, Tilstand> tilstand{{"R.h5", c.r}, {"H.SDDP", c.h}, {"M.SDDP", c.m}};
    for (const auto& [f, t] : tilstand) {
      if (t == T::Flyttet) fs::rename(f + ".tmp", f);
      if (t == T::Borte) fs::remove(f + ".tmp");
      if (t == T::Endret) test::write_file(f + ".tmp", "wen");
    }
    const InterruptedCommit r = finish_interrupted_commit();
    EXPECT_TRUE(r.found);
    EXPECT_FALSE(r.refused);
    EXPECT_EQ(r.failed, "");
    EXPECT_EQ(test::read_file("R.h5"), c.r_etter);
    EXPECT_EQ(test::read_file("H.SDDP"), c.h_etter);
    EXPECT_EQ(test::read_file("M.SDDP"), c.m_etter);
    EXPECT_EQ(fs::exists("H.SDDP"), *c.h_etter != '\0');
    EXPECT_EQ(r.foreign, c.fremmede);
    EXPECT_EQ(r.kept_earlier, c.tidligere);
    EXPECT_EQ(r.removed, c.fjernet);
    EXPECT_FALSE(fs::exists(kCommitJournal));
    // No temporary file of the stopped run is left; one it did not write stays.
    for (const auto& [f, t] : tilstand) EXPECT_EQ(fs::exists(f + ".tmp"), t == T::Endret) << f;
  }
}

// A run whose lock file is removed, replaced or made anew by another run
// puts none of its files in place, and says which lock.
TEST_F(CommitJournal, ASetIsNotPutInPlaceOnceTheLockFileIsNotTheOneLocked) {
  struct Case {
    const char* what;
    std::function<void()> endre;
    bool holder;
  };
  const Case cases[] = {
      {"untouched", [] {}, true},
      {"removed", [] { fs::remove("run.lock"); }, false},
      {"made anew", [] {
         fs::remove("run.lock");
         test::write_file("run.lock", "4711\n");
       },
       false},
      {"replaced by a rename", [] {
         test::write_file("other.lock", "4711\n");
         fs::rename("other.lock", "run.lock");
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string holder;
    ASSERT_EQ(take_folder_lock("run.lock", holder), FolderLockResult::Taken);
    test::write_file("A.h5", "earlier A");
    test::write_file("B.h5", "earlier B");
    (void)stage_file("A.h5");
    (void)stage_file("B.h5");
    EXPECT_TRUE(write_fresh_file(os_path("A.h5"), "new A"));
    EXPECT_TRUE(write_fresh_file(os_path("B.h5"), "new B"));
    c.endre();
    EXPECT_EQ(folder_lock_holds(), c.holder);
    std::string failed;
    EXPECT_EQ(commit_staged_files(failed), c.holder ? 0 : kFolderLockLost);
    EXPECT_EQ(failed, c.holder ? "" : "run.lock");
    EXPECT_EQ(test::read_file("A.h5"), c.holder ? "new A" : "earlier A");
    EXPECT_EQ(test::read_file("B.h5"), c.holder ? "new B" : "earlier B");
    EXPECT_FALSE(fs::exists("A.h5.tmp"));
    EXPECT_FALSE(fs::exists("B.h5.tmp"));
    EXPECT_FALSE(fs::exists(kCommitJournal));
    if (!c.holder) {
      EXPECT_NE(folder_lock_lost_line().find(" The lock file run.lock "), std::string::npos);
    }
    release_folder_lock();
    fs::remove("run.lock");
  }
  // With no lock taken there is nothing to check.
  EXPECT_TRUE(folder_lock_holds());
}

}  // namespace
}  // namespace vardolin
