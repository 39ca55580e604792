// Tests of the stop routine: exit status, the stop hook and a hook that stops
// again.
#include "util/process/stop.hpp"

#include <gtest/gtest.h>

namespace vardolin {
namespace {

// Checks that stop_process ends the process with the given status, or throws ProcessStopped once
// set_stop_throws(true) has been called. The hook and the throw switch outlive a single test, so
// the tests that set them put both back at the end.
TEST(StopProcess, ExitsWithTheGivenStatus) {
  for (int code : {kExitNormal, kExitError, kExitAbort}) {
    EXPECT_EXIT(stop_process(code), ::testing::ExitedWithCode(code), "") << code;
  }
}

TEST(StopProcess, RunsTheHookOnceThenThrowsInTests) {
  int seen = -1;
  int calls = 0;
  set_stop_hook([&](int code) {
    seen = code;
    ++calls;
  });
  set_stop_throws(true);
  try {
    stop_process(kExitError);
    FAIL() << "stop_process returned";
  } catch (const ProcessStopped& e) {
    EXPECT_EQ(e.exit_code, kExitError);
  }
  EXPECT_EQ(seen, kExitError);
  EXPECT_EQ(calls, 1);
  set_stop_hook({});
  set_stop_throws(false);
}

TEST(StopProcess, AHookThatStopsAgainDoesNotRecurse) {
  set_stop_throws(true);
  int calls = 0;
  set_stop_hook([&](int) {
    ++calls;
    // If a nested stop ran the hook again, this would recurse without end; calls stays at 1.
    stop_process(kExitAbort);
  });
  EXPECT_THROW(stop_process(kExitError), ProcessStopped);
  EXPECT_EQ(calls, 1);
  set_stop_hook({});
  set_stop_throws(false);
}

}  // namespace
}  // namespace vardolin
