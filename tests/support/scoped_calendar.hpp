// A calendar set up for one test and cleared again when the test is done.
#pragma once

#include "util/calendar/calendar.hpp"

#include <cstdint>

namespace vardolin::test {

// Sets the calendar up from a clean state: ISO weeks or not, the start
// year, and `weeks` weeks both in the run and in the calendar; clears the
// calendar when the object goes.
struct ScopedCalendar {
  ScopedCalendar(bool iso, std::int32_t start, std::int32_t weeks) {
    reset_calendar();
    set_iso_calendar(iso);
    CAL_SET_START(start);
    CAL_SETUP(start, weeks, weeks, true);
  }
  ~ScopedCalendar() { reset_calendar(); }
  ScopedCalendar(const ScopedCalendar&) = delete;
  ScopedCalendar& operator=(const ScopedCalendar&) = delete;
};

}  // namespace vardolin::test
