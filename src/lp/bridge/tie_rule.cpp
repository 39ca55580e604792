// The keys and sizes of the LP layers' tie rule (lp/bridge/tie_rule.hpp).
#include "lp/bridge/tie_rule.hpp"

#include <algorithm>
#include <cmath>

namespace vardolin::tie_rule {

namespace {

// A signed unit of 1 to 2 in magnitude from a key's bits.
double signed_unit(std::uint64_t h) {
  // The shift keeps the top 53 bits, a fraction of 1, and drops the low bit that picks the sign.
  // For h = 2^63 the result is +1.5.
  const double u = 1.0 + static_cast<double>(h >> 11) * 0x1p-53;
  return (h & 1U) != 0 ? -u : u;
}

std::uint64_t coefficient_key(double v) {
  // Zero and non-finite values share key 0; llround has no defined result for the latter.
  if (v == 0.0 || !std::isfinite(v)) return 0;
  int e = 0;
  const double m = std::frexp(v, &e);
  // 6.0 is 0.75 * 2^3, so q = 3221225472 and e = 3. A negative v gives a negative q and so another
  // key.
  const auto q = static_cast<std::int64_t>(std::llround(std::ldexp(m, 32)));
  return mix_bits(static_cast<std::uint64_t>(q)) ^ static_cast<std::uint64_t>(static_cast<std::int64_t>(e));
}

}  // namespace

std::uint64_t mix_bits(std::uint64_t z) {
  z += 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

double column_unit(int j) { return signed_unit(mix_bits(0x636f6c756d6eULL ^ static_cast<std::uint64_t>(j))); }

double moved_cost(double c, int j) { return c + kCostShift * column_unit(j); }

std::uint64_t entry_key(int col, double value) {
  return mix_bits(mix_bits(static_cast<std::uint64_t>(col)) ^ coefficient_key(value));
}

double row_unit(std::uint64_t key_sum, int entries) {
  return signed_unit(mix_bits(key_sum ^ static_cast<std::uint64_t>(entries)));
}

void move_row_bounds(double unit, double no_bound, double& lower, double& upper) {
  const bool has_lo = lower > -no_bound;
  const bool has_up = upper < no_bound;
  if (!has_lo && !has_up) return;
  // An absent bound must stay out of size, or its huge value would swell the move. With both
  // bounds 100 and unit -1.5, d is (1e-5 + 1e-7) * 1.5 = 1.515e-5.
  const double size = std::max(has_lo ? std::fabs(lower) : 0.0, has_up ? std::fabs(upper) : 0.0);
  const double d = (kRowShift + kRowShiftShare * size) * std::fabs(unit);
  if (has_lo) lower -= d;
  if (has_up) upper += d;
}

}  // namespace vardolin::tie_rule
