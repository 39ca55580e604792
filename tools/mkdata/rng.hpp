// The demo generator's own random numbers: a SplitMix64 seeder, the
// xoshiro256** generator and Box-Muller normal deviates, written here so
// that one description and seed give the same bytes with every compiler
// and standard library (the standard distributions are not portable).
#pragma once

#include <array>
#include <cstdint>

namespace vardolin::mkdata {

// SplitMix64: the seeder of the main generator. next() promises the
// published sequence (seed 0 gives 0xE220A8397B1DCDAF first).
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();

 private:
  std::uint64_t state_;
};

// xoshiro256** seeded through SplitMix64; uniform() gives [0, 1) with 53
// bits, normal() standard normal deviates by the Box-Muller transform (the
// second deviate of a pair is kept for the next call). Never fails.
class Random {
 public:
  explicit Random(std::uint64_t seed);
  // A generator started from the given state words (for tests against the
  // published sequence).
  static Random from_state(const std::array<std::uint64_t, 4>& state) {
    Random r(0);
    r.s_ = state;
    return r;
  }
  std::uint64_t next();
  double uniform();
  double normal();

 private:
  std::array<std::uint64_t, 4> s_{};
  bool have_spare_ = false;
  double spare_ = 0.0;
};

}  // namespace vardolin::mkdata
