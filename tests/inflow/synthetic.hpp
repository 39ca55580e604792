// Synthetic data for the inflow-model tests: a small deterministic
// generator of normal values (a linear congruential generator with the
// Box-Muller transform), independent of the model's own generator.
#pragma once

#include <cmath>
#include <cstdint>

namespace vardolin::test {

class Normals {
 public:
  explicit Normals(std::uint64_t seed) : state_(seed) {}
  double next() {
    const double u1 = uniform();
    const double u2 = uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
  }

 private:
  double uniform() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return (static_cast<double>(state_ >> 11U) + 0.5) / 9007199254740992.0;
  }
  std::uint64_t state_;
};

}  // namespace vardolin::test
