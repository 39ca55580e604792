// System clock and the fixed test date.
#include "util/clock/today.hpp"

#include <sys/time.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

namespace vardolin {

namespace {

// The level handed over by the environment settings (owner: this file).
std::optional<int>& handed_over_level() {
  static std::optional<int> level;
  return level;
}

}  // namespace

void set_test_mode_level(int level) { handed_over_level() = level; }

void reset_test_mode_level() { handed_over_level().reset(); }

int test_mode_level() {
  if (const std::optional<int>& level = handed_over_level()) return *level;
  // KWO_TEST: exactly one digit 0..5 (trailing blanks ignored); unset is 0,
  // anything else -1.
  const char* value = std::getenv("KWO_TEST");
  if (value == nullptr) return 0;
  std::size_t len = std::strlen(value);
  while (len > 0 && static_cast<unsigned char>(value[len - 1]) <= 32) --len;
  if (len != 1 || value[0] < '0' || value[0] > '5') return -1;
  return value[0] - '0';
}

ClockReading clock_now() {
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  std::time_t seconds = ts.tv_sec;
  struct tm local {};
  ::localtime_r(&seconds, &local);
  ClockReading r;
  r.year = local.tm_year + 1900;
  r.month = local.tm_mon + 1;
  r.day = local.tm_mday;
  r.hour = local.tm_hour;
  r.minute = local.tm_min;
  // A leap second (60) is shown as 59 so that stamps stay in range.
  r.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  r.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  return r;
}

void DATE_TIME_NOW(int& year, int& month, int& day, int& hour, int& minute, int& second) {
  const ClockReading r = clock_now();
  year = r.year;
  month = r.month;
  day = r.day;
  hour = r.hour;
  minute = r.minute;
  second = r.second;
}

void TODAY(DateTimeRecord& record) {
  if (test_mode_level() >= 1) {
    record = {0, 0, 0, 0, 1, 1, 2020};
    return;
  }
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  DATE_TIME_NOW(year, month, day, hour, minute, second);
  record = {0, second, minute, hour, day, month, year};
}

}  // namespace vardolin
