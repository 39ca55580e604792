// The current date and time, and the fixed test date of test runs.
#include "util/clock/today.hpp"

#include <gtest/gtest.h>

#include <ctime>

#include "support/temp_dir.hpp"

namespace vardolin {
namespace {

TEST(TestModeLevel, OnlyASingleDigitUpToFiveCounts) {
  struct Row {
    const char* value;  // nullptr: unset
    int level;
  };
  // One digit from 0 to 5 counts, and blanks may follow it but not come before it. Other text, the
  // empty string included, gives -1, while an unset variable gives 0.
  const Row rows[] = {
      {nullptr, 0}, {"0", 0}, {"1", 1}, {"3", 3}, {"5", 5}, {"3  ", 3},
      {"6", -1},    {"03", -1}, {" 3", -1}, {"-1", -1}, {"", -1}, {"yes", -1},
  };
  for (const Row& r : rows) {
    test::ScopedEnv env("KWO_TEST", r.value);
    EXPECT_EQ(test_mode_level(), r.level) << (r.value ? r.value : "(unset)");
  }
}

TEST(TestModeLevel, AHandedOverLevelWinsOverTheVariable) {
  test::ScopedEnv env("KWO_TEST", "0");
  set_test_mode_level(2);
  DateTimeRecord record{};
  TODAY(record);
  EXPECT_EQ(record, (DateTimeRecord{0, 0, 0, 0, 1, 1, 2020}));
  // A handed-over -1 wins as well, although the variable says 0. Only the reset lets the variable
  // count again, which the later tests rely on.
  set_test_mode_level(-1);
  EXPECT_EQ(test_mode_level(), -1);
  reset_test_mode_level();
  EXPECT_EQ(test_mode_level(), 0);
}

TEST(Today, TestLevelsGiveTheFixedDate) {
  for (const char* level : {"1", "2", "3", "4", "5"}) {
    test::ScopedEnv env("KWO_TEST", level);
    DateTimeRecord record{};
    // With 77 in all fields, one that TODAY leaves out would show.
    record.fill(77);
    TODAY(record);
    EXPECT_EQ(record, (DateTimeRecord{0, 0, 0, 0, 1, 1, 2020})) << level;
  }
}

// Seconds since the epoch of a record read as local time.
std::time_t as_time(const DateTimeRecord& r) {
  std::tm t{};
  t.tm_sec = r[1];
  t.tm_min = r[2];
  t.tm_hour = r[3];
  t.tm_mday = r[4];
  // std::tm counts months from 0 and years from 1900. The -1 for tm_isdst lets mktime work out
  // whether summer time applies.
  t.tm_mon = r[5] - 1;
  t.tm_year = r[6] - 1900;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

TEST(Today, OtherLevelsGiveTheLocalClock) {
  for (const char* level : {static_cast<const char*>(nullptr), "0", "6", "x"}) {
    test::ScopedEnv env("KWO_TEST", level);
    const std::time_t before = std::time(nullptr);
    DateTimeRecord record{};
    record.fill(77);
    TODAY(record);
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(record[0], 0);
    EXPECT_GE(record[3], 0);
    EXPECT_LE(record[3], 23);
    EXPECT_GE(record[4], 1);
    EXPECT_LE(record[5], 12);
    const std::time_t stamp = as_time(record);
    // The clock is read before and after the call, and the record must lie between the two with a
    // second to spare on both sides.
    EXPECT_GE(stamp, before - 1) << (level ? level : "(unset)");
    EXPECT_LE(stamp, after + 1) << (level ? level : "(unset)");
    EXPECT_NE(record, (DateTimeRecord{0, 0, 0, 0, 1, 1, 2020}));
  }
}

TEST(Today, ClockReadingHasMillisecondsInRange) {
  for (int i = 0; i < 20; ++i) {
    const ClockReading r = clock_now();
    EXPECT_GE(r.millisecond, 0);
    EXPECT_LE(r.millisecond, 999);
    EXPECT_LE(r.second, 59);
  }
}

}  // namespace
}  // namespace vardolin
