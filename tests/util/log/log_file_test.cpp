// Log file object: entries with the test date, main and other processes,
// fallback to standard output.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "util/files/units.hpp"
#include "util/log/log_file.hpp"

namespace vardolin {
namespace {

// Unit and log module state outlives a single log object, so it is reset before each test to keep
// one test's log out of the next. TearDown runs before the members are destroyed, so the units are
// reset while the directory and the environment setting are still in place.
class LogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_units();
    reset_log_module();
  }
  void TearDown() override { reset_units(); }
  test::TempDir dir{true};
  test::ScopedEnv test_date{"KWO_TEST", "1"};
};

TEST_F(LogFile, MainProcessAppendsTimeStampedEntriesAndKeepsTheFile) {
  test::write_file("run.log", "earlier\n");
  {
    log_file log;
    ASSERT_TRUE(log.init_log_file("run.log", "  archive ", 0, 0));
    EXPECT_EQ(log.get_belongs_to(), "archive_pid=0");
    // Each line is trimmed and written after one blank, so the empty third line still comes out as
    // a record holding a single blank.
    const std::vector<std::string> lines = {"  first  ", "second", ""};
    EXPECT_TRUE(log.add_entry(lines));
    EXPECT_TRUE(log.free_log_file());
    EXPECT_TRUE(log.free_log_file());  // nothing left to close
  }
  EXPECT_EQ(test::read_file("run.log"),
            "earlier\n"
            "\n"
            "00h00:00s - 2020.01.01: archive_pid=0\n"
            " first\n"
            " second\n"
            " \n");
}

// Process 3 gets a file name with its own suffix and never creates run.log. The blank owner name
// is replaced by Unknown_application.
TEST_F(LogFile, OtherProcessesWriteAScratchLogThatIsRemovedWhenFreed) {
  log_file log;
  ASSERT_TRUE(log.init_log_file("run.log", "", 3, 0));
  EXPECT_EQ(log.get_name(), "run.log_pid=3");
  EXPECT_EQ(log.get_belongs_to(), "Unknown_application_pid=3");
  EXPECT_TRUE(std::filesystem::is_directory(kLogScratchFolder));
  const std::vector<std::string> lines = {"x"};
  EXPECT_TRUE(log.add_entry(lines));
  // The file has to be seen here first, or its absence after the free would prove nothing.
  EXPECT_TRUE(std::filesystem::exists("run.log_pid=3"));
  EXPECT_TRUE(log.free_log_file());
  EXPECT_FALSE(std::filesystem::exists("run.log_pid=3"));
  EXPECT_FALSE(std::filesystem::exists("run.log"));
}

// Init returns false, yet the object stays usable: it is connected to unit 6, and add_entry then
// succeeds.
TEST_F(LogFile, AnEmptyNameFallsBackToStandardOutput) {
  log_file log;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(log.init_log_file("", "app", 0, 0));
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("WARNING init_log_file: Failed to init log file for app_pid=0\n"
                      " Will instead write log entries to stdandard out.\n"),
            std::string::npos);
  EXPECT_EQ(log.get_name(), "stdout");
  EXPECT_EQ(log.io_unit(), 6);
  const std::vector<std::string> lines = {"to the screen"};
  testing::internal::CaptureStdout();
  EXPECT_TRUE(log.add_entry(lines));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n00h00:00s - 2020.01.01: app_pid=0\n to the screen\n");
}

TEST_F(LogFile, EntriesNeedAConnectedLog) {
  log_file never;
  const std::vector<std::string> lines = {"x"};
  // The flag decides only whether the refusal is printed; the result is false both times.
  for (const bool verbose : {false, true}) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(never.add_entry(lines, &verbose));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              verbose ? "log_file%add_entry() : Failed to add entry to log. No device currently connected to logger.\n"
                      : "");
  }
  reset_log_module();
  log_file freed;
  ASSERT_TRUE(freed.init_log_file("a.log", "app", 0, 0));
  EXPECT_TRUE(freed.free_log_file());
  // Freeing disconnects the log, so an entry that needs a device is refused again.
  EXPECT_FALSE(freed.add_entry(lines));
}

}  // namespace
}  // namespace vardolin
