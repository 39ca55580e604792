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
#include "util/files/files.hpp"
#include "util/files/folder_lock.hpp"
#include "util/files/staged_files.hpp"

namespace vardolin {
namespace {

// Writes `text` to the file the system name of `name` gives.
void skriv(std::string_view name, const std::string& text) {
  std::ofstream(os_path(name), std::ios::binary) << text;
}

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
  EXPECT_EQ(take_folder_lock("no/such/folder/run.lock", holder), FolderLockResult::Unavailable);
}

}  // namespace
}  // namespace vardolin
