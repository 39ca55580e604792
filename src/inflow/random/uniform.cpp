// Uniform generator: a 64-bit permuted congruential generator (the state
// advances by a fixed multiplier and increment; each output is a rotated
// xor-shift of the old state), of which the top 24 bits make one
// single-precision draw.
#include "inflow/random/uniform.hpp"

namespace vardolin {
namespace {

constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
constexpr std::uint64_t kIncrement = 1442695040888963407ULL;
constexpr std::uint64_t kStartSeed = 20260101ULL;

std::uint64_t g_state = 0;
bool g_started = false;

std::uint32_t next32() {
  if (!g_started) seed_uniform(kStartSeed);
  const std::uint64_t old = g_state;
  g_state = old * kMultiplier + kIncrement;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18U) ^ old) >> 27U);
  const auto rot = static_cast<std::uint32_t>(old >> 59U);
  return (xorshifted >> rot) | (xorshifted << ((32U - rot) & 31U));
}

}  // namespace

float uniform_draw() {
  const std::uint32_t bits = next32() >> 8U;  // 24 bits: exact in a float
  return static_cast<float>(bits) * (1.0F / 16777216.0F);
}

void seed_uniform(std::uint64_t seed) {
  g_started = true;
  g_state = 0;
  (void)next32();
  g_state += seed;
  (void)next32();
}

void reset_uniform() {
  g_started = false;
  g_state = 0;
}

}  // namespace vardolin
