// What a yield between two tests of a wait costs, as the waits of the MPI
// layer judge it from the yields they made.
#pragma once

#include <chrono>

namespace vardolin {

// A yield comes back at once on a free core and soon when it handed the
// core to one of the run's processes (they ask for short time slices) or to
// work that blocks; work that never gives its core up (a busy loop) keeps
// it for a whole time slice of its own (about 3 ms). Yields are cheap while
// both hold: their average is under half a millisecond, and under one in
// 25 of the recent ones took longer than a millisecond (five of the run's
// slices). The second rule catches the core shared with such work when
// most yields still go to the run's own processes: one yield in eight lost
// for 3 ms keeps the average near 0.4 ms, and each costs the waiting
// process the other work's slice, as the yielding process is not woken
// when its message comes (it is already runnable) but waits for the
// scheduler's next turn. While yields are dear the waits sleep, and a yield
// is tried again every 50 ms, so that both figures follow the machine.
class YieldCost {
 public:
  using Clock = std::chrono::steady_clock;

  // Whether the next wait may yield (a try counts as one when dear).
  bool cheap(Clock::time_point now) {
    if (average_ < kCheapAverage && long_share_ < kLongShare) return true;
    if (now - tried_ < kRetry) return false;
    tried_ = now;
    return true;
  }
  // A yield that took `microseconds` to come back.
  void took(double microseconds) {
    average_ += kAverageWeight * (microseconds - average_);
    long_share_ += kShareWeight * ((microseconds > kLongYield ? 1.0 : 0.0) - long_share_);
  }

  static constexpr double kCheapAverage = 500.0;  // microseconds
  static constexpr double kLongYield = 1000.0;    // microseconds
  static constexpr double kLongShare = 0.04;
  static constexpr auto kRetry = std::chrono::milliseconds(50);

 private:
  static constexpr double kAverageWeight = 1.0 / 8;
  static constexpr double kShareWeight = 1.0 / 32;
  double average_ = 0.0;
  double long_share_ = 0.0;
  Clock::time_point tried_{};
};

}  // namespace vardolin
