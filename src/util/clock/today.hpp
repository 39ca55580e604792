// Current local date and time for the date stamps of the system, with the
// fixed test date (1 January 2020, 00:00:00) when the test-mode level is 1 or
// more, so that test runs write the same stamps every time.
#pragma once

#include <array>
#include <cstdint>

namespace vardolin {

// Date-time record: 0 (always), seconds, minutes, hours (0..23), day, month,
// year.
using DateTimeRecord = std::array<std::int32_t, 7>;

// Local date and time with milliseconds, straight from the system clock
// (never the test date).
struct ClockReading {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// The level of the run mode KWO_TEST: the level the environment settings
// handed over with set_test_mode_level; before that, read from the variable
// by the same rule (0..5 when it holds exactly one digit 0..5, trailing
// blanks ignored; 0 when unset; -1 for any other value). This is the one
// place that answers "are we in test mode".
int test_mode_level();

// The environment settings (which read KWO_TEST once at start) hand their
// level over here, so that every later answer is the run's setting.
void set_test_mode_level(int level);
// Tests: forget a handed-over level (the variable is read again).
void reset_test_mode_level();

// Reads the system clock and splits it into six integers (local time).
void DATE_TIME_NOW(int& year, int& month, int& day, int& hour, int& minute, int& second);

// The system clock with milliseconds (local time).
ClockReading clock_now();

// Fills the record with the current local date and time, or with
// 0, 0, 0, 0, 1, 1, 2020 when test_mode_level() >= 1. Never fails.
void TODAY(DateTimeRecord& record);

}  // namespace vardolin
