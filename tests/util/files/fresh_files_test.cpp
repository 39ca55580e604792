// Files made afresh: whatever held a name (a link to a file elsewhere, a
// dangling link, a second name of another file, a stale file) is never
// written through; the run's own files are known by what it made, and a
// set whose temporary file is not the run's own puts nothing in place.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/temp_dir.hpp"
#include "util/files/files.hpp"
#include "util/files/folder_lock.hpp"
#include "util/files/staged_files.hpp"
#include "util/files/temporary_files.hpp"
#include "util/files/units.hpp"

namespace vardolin {
namespace {

namespace fs = std::filesystem;

class FreshFiles : public testing::Test {
 protected:
  void SetUp() override {
    reset_files();
    fs::create_directory("outside");
    test::write_file("outside/victim", "a file outside\n");
  }
  void TearDown() override {
    release_folder_lock();
    reset_files();
  }
  test::TempDir dir_{true};
};

// What holds the name before the file is made.
enum class Holder { Nothing, Link, DanglingLink, SecondName, StaleFile };

struct HolderCase {
  const char* what;
  Holder holder;
};

const HolderCase kHolders[] = {
    {"nothing", Holder::Nothing},
    {"a link to a file elsewhere", Holder::Link},
    {"a dangling link", Holder::DanglingLink},
    {"a second name of a file elsewhere", Holder::SecondName},
    {"a stale file", Holder::StaleFile},
};

void plant(Holder h, const std::string& name) {
  switch (h) {
    case Holder::Nothing:
      break;
    case Holder::Link:
      fs::create_symlink("outside/victim", name);
      break;
    case Holder::DanglingLink:
      fs::create_symlink("outside/made-through-the-link", name);
      break;
    case Holder::SecondName:
      fs::create_hard_link("outside/victim", name);
      break;
    case Holder::StaleFile:
      test::write_file(name, "left by an earlier run, longer than the new text\n");
      break;
  }
}

bool one_regular_file(const std::string& name) {
  struct stat sb {};
  return ::lstat(name.c_str(), &sb) == 0 && S_ISREG(sb.st_mode) && sb.st_nlink == 1;
}

// The ways a file is made: each writes "new\n" into `name`.
struct Maker {
  const char* what;
  std::function<bool(const std::string&)> make;
};

bool unit_write(const std::string& name, bool direct) {
  const int unit = FREE_UNIT();
  int length = 4;
  const int st = direct ? opedir(unit, name, "REPLACE", "READWRITE", length) : opeseq(unit, name, "REPLACE", "WRITE");
  if (st != 0) return false;
  const int w = direct ? WDIR_TEXT(unit, "new\n", 1, 4) : write_line(unit, "new");
  return CLOSE_UNIT(unit) == 0 && w == 0;
}

const Maker kMakers[] = {
    {"create_fresh_file",
     [](const std::string& name) {
       const int fd = create_fresh_file(name, O_WRONLY, 0644);
       if (fd < 0) return false;
       const bool ok = ::write(fd, "new\n", 4) == 4;
       return ::close(fd) == 0 && ok;
     }},
    {"write_fresh_file", [](const std::string& name) { return write_fresh_file(name, "new\n"); }},
    {"a sequential unit opened REPLACE", [](const std::string& name) { return unit_write(name, false); }},
    {"a direct-access unit opened REPLACE", [](const std::string& name) { return unit_write(name, true); }},
};

TEST_F(FreshFiles, AFileMadeAfreshNeverGoesThroughWhatHeldItsName) {
  int n = 0;
  for (const Maker& m : kMakers) {
    for (const HolderCase& h : kHolders) {
      SCOPED_TRACE(std::string(m.what) + " over " + h.what);
      const std::string name = "made" + std::to_string(++n) + ".tmp";
      plant(h.holder, name);
      ASSERT_TRUE(m.make(name));
      EXPECT_EQ(test::read_file("outside/victim"), "a file outside\n");
      EXPECT_FALSE(fs::exists(fs::symlink_status("outside/made-through-the-link")));
      EXPECT_TRUE(one_regular_file(name));
      EXPECT_EQ(test::read_file(name), "new\n");
      EXPECT_TRUE(made_file_is_own(name));
    }
  }
}

// An existing file opened for writing (not made afresh) through a link:
// it can be read, every write to it is refused; a new file is never made
// through a link.
TEST_F(FreshFiles, AWritableOpenOfALinkReadsButNeverWrites) {
  fs::create_symlink("outside/victim", "in.dat");
  const int unit = FREE_UNIT();
  ASSERT_EQ(opeseq_rw(unit, "in.dat", "UNKNOWN"), 0);
  std::string line;
  EXPECT_EQ(read_line(unit, line), 0);
  EXPECT_EQ(line, "a file outside");
  EXPECT_EQ(write_line(unit, "written through the link"), kIoReadOnly);
  EXPECT_EQ(CLOSE_UNIT(unit, "DELETE"), 0);
  EXPECT_EQ(test::read_file("outside/victim"), "a file outside\n");
  EXPECT_TRUE(fs::is_symlink("in.dat"));
  fs::create_symlink("outside/made-through-the-link", "new.dat");
  for (const char* status : {"NEW", "UNKNOWN"}) {
    SCOPED_TRACE(status);
    const int u = FREE_UNIT();
    const int st = opeseq_rw(u, "new.dat", status);
    if (st == 0) EXPECT_NE(write_line(u, "x"), 0);
    (void)CLOSE_UNIT(u);
    EXPECT_FALSE(fs::exists(fs::symlink_status("outside/made-through-the-link")));
  }
}

// What happens to a file the run made before it is used.
enum class Harm { None, Removed, Copied, Link, SecondName };

struct HarmCase {
  const char* what;
  Harm harm;
};

const HarmCase kHarms[] = {
    {"untouched", Harm::None},
    {"removed", Harm::Removed},
    {"replaced by a copy", Harm::Copied},
    {"replaced by a link", Harm::Link},
    {"given a second name", Harm::SecondName},
};

void harm(Harm h, const std::string& name) {
  switch (h) {
    case Harm::None:
      break;
    case Harm::Removed:
      fs::remove(name);
      break;
    case Harm::Copied: {
      const std::string bytes = test::read_file(name);
      fs::remove(name);
      test::write_file(name, bytes);
      break;
    }
    case Harm::Link:
      fs::remove(name);
      fs::create_symlink("outside/victim", name);
      break;
    case Harm::SecondName:
      fs::create_hard_link(name, "outside/second-name");
      break;
  }
}

// Only the file the run made is its own: the clean-up after a stop signal
// and the removal of a spoiled file leave anything else where it is.
TEST_F(FreshFiles, OnlyTheFileTheRunMadeIsItsOwnAndOnlyThatIsRemoved) {
  for (const bool by_signal : {false, true}) {
    for (const HarmCase& c : kHarms) {
      SCOPED_TRACE(std::string(c.what) + (by_signal ? ", removed after a signal" : ", removed by its writer"));
      ASSERT_TRUE(write_fresh_file("T.tmp", "the run's\n"));
      note_temporary_file("T.tmp");
      harm(c.harm, "T.tmp");
      EXPECT_EQ(made_file_is_own("T.tmp"), c.harm == Harm::None);
      EXPECT_TRUE(made_file_recorded("T.tmp"));
      if (by_signal) {
        remove_temporary_files_now();
      } else {
        remove_own_file("T.tmp");
      }
      const bool left = c.harm == Harm::Copied || c.harm == Harm::Link || c.harm == Harm::SecondName;
      EXPECT_EQ(fs::exists(fs::symlink_status("T.tmp")), left);
      EXPECT_EQ(test::read_file("outside/victim"), "a file outside\n");
      std::error_code ec;
      fs::remove("T.tmp", ec);
      fs::remove("outside/second-name", ec);
      forget_made_file("T.tmp");
    }
  }
}

// A set whose temporary file is gone or is not the one the run wrote: a
// failed write of that file, nothing of the set renamed, the run's other
// temporary files removed, a link found there taken away (the file it
// gives untouched).
TEST_F(FreshFiles, ASetWhoseTemporaryFileIsNotTheRunsOwnRenamesNothing) {
  for (const bool first_pass : {false, true}) {
    for (const HarmCase& c : kHarms) {
      if (c.harm == Harm::None) continue;
      SCOPED_TRACE(std::string(c.what) + (first_pass ? ", the first pass's pair" : ", the end set"));
      test::write_file("A.h5", "earlier A");
      test::write_file("B.h5", "earlier B");
      hold_finished_file("A.h5");
      hold_finished_file("B.h5");
      ASSERT_TRUE(write_fresh_file("A.h5.tmp", "new A"));
      ASSERT_TRUE(write_fresh_file("B.h5.tmp", "new B"));
      ASSERT_EQ(place_finished_file("A.h5.tmp", "A.h5"), 0);
      ASSERT_EQ(place_finished_file("B.h5.tmp", "B.h5"), 0);
      harm(c.harm, "B.h5.tmp");
      std::string failed;
      const std::string pair[] = {"A.h5", "B.h5"};
      EXPECT_EQ(first_pass ? publish_held_files(pair, failed) : commit_staged_files(failed), kIoErrWrite);
      EXPECT_EQ(failed, "B.h5");
      EXPECT_EQ(test::read_file("A.h5"), "earlier A");
      EXPECT_EQ(test::read_file("B.h5"), "earlier B");
      EXPECT_FALSE(fs::exists("A.h5.tmp"));
      EXPECT_EQ(fs::exists(fs::symlink_status("B.h5.tmp")), c.harm == Harm::Copied);
      EXPECT_FALSE(fs::exists(kCommitJournal));
      EXPECT_EQ(test::read_file("outside/victim"), "a file outside\n");
      // A failed first-pass pair spoils the run's files: nothing more goes in place.
      if (first_pass) EXPECT_TRUE(staged_files_spoiled());
      discard_staged_files();
      std::error_code ec;
      fs::remove("B.h5.tmp", ec);
      fs::remove("outside/second-name", ec);
    }
  }
}

// A file written alone (not held with a set) whose temporary file is gone or
// is not the one the run wrote is not put in place: the earlier file stays,
// the file outside keeps its bytes, and nothing of the temporary file is
// kept open.
TEST_F(FreshFiles, AFileWrittenAloneIsPutInPlaceOnlyAsTheFileWritten) {
  for (const HarmCase& c : kHarms) {
    SCOPED_TRACE(c.what);
    test::write_file("P.dat", "earlier");
    ASSERT_TRUE(write_fresh_file("P.dat.tmp", "new"));
    harm(c.harm, "P.dat.tmp");
    EXPECT_EQ(place_finished_file("P.dat.tmp", "P.dat"), c.harm == Harm::None ? 0 : kIoErrWrite);
    EXPECT_EQ(test::read_file("P.dat"), c.harm == Harm::None ? "new" : "earlier");
    EXPECT_TRUE(one_regular_file("P.dat"));
    EXPECT_EQ(test::read_file("outside/victim"), "a file outside\n");
    EXPECT_FALSE(made_file_recorded("P.dat.tmp"));
    std::error_code ec;
    fs::remove("P.dat.tmp", ec);
    fs::remove("outside/second-name", ec);
  }
}

// The lock file is never opened through a link, nor taken when it is not a
// regular file of one name.
TEST_F(FreshFiles, TheLockIsNeverTakenThroughALink) {
  for (const HolderCase& h : kHolders) {
    if (h.holder == Holder::Nothing || h.holder == Holder::StaleFile) continue;
    SCOPED_TRACE(h.what);
    plant(h.holder, "run.lock");
    std::string holder;
    EXPECT_EQ(take_folder_lock("run.lock", holder), FolderLockResult::NotRegular);
    EXPECT_EQ(test::read_file("outside/victim"), "a file outside\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status("outside/made-through-the-link")));
    release_folder_lock();
    fs::remove("run.lock");
  }
  fs::create_directory("run.lock");
  std::string holder;
  EXPECT_NE(take_folder_lock("run.lock", holder), FolderLockResult::Taken);
}

}  // namespace
}  // namespace vardolin
