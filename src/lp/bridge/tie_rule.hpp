// The LP layers' rule for ties among equal optima: the keys and the sizes
// of the moves both layers make to the problem they hand their library.
//
// A stage LP with several optimal vertices, or several optimal duals, is
// held with every cost and every finite row bound moved by a small amount
// keyed by what identifies the column or row in every run: a column by its
// number, a row by its coefficients (so that a cut row is known by its
// content wherever it stands, and whatever order its entries come in). The
// moved problem has one optimal basis where the record's problem has
// several; the layer reports the record's problem's answer at that basis.
// A cost moves by 1 to 2 times kCostShift either way; each finite bound of
// a row moves outwards by 1 to 2 times kRowShift + kRowShiftShare times the
// row's larger finite bound (an equality becomes a narrow range), so that
// no feasible problem loses its last feasible point. The amounts are a
// hundred times the libraries' tolerances (about 1e-7), so that two keyed
// amounts differ by more than a tolerance and decide between equal optima.
#pragma once

#include <cstdint>

namespace vardolin::tie_rule {

inline constexpr double kCostShift = 1e-5;
inline constexpr double kRowShift = 1e-5;
inline constexpr double kRowShiftShare = 1e-9;

// A 64-bit mix of z (every input bit reaches every output bit).
std::uint64_t mix_bits(std::uint64_t z);

// The unit of column j (0-based): 1 to 2 in magnitude, either sign.
double column_unit(int j);

// Column j's cost c as the moved problem holds it.
double moved_cost(double c, int j);

// The key of one entry of a row: its column (0-based) and its coefficient,
// whose exponent and mantissa rounded to 32 bits count, so that
// coefficients that differ in their last digits only (a cut summed in
// another order) mostly get the same key. A row's key is the sum of its
// entries' keys (a column given twice in the row counts once, with the
// summed coefficient; a zero coefficient counts as an entry).
std::uint64_t entry_key(int col, double value);

// The unit of a row from the sum of its entries' keys and their count.
double row_unit(std::uint64_t key_sum, int entries);

// A row's bounds moved outwards by the amount of its unit: a bound counts
// as finite when it lies inside (-no_bound, no_bound); a row with no
// finite bound stays as it is.
void move_row_bounds(double unit, double no_bound, double& lower, double& upper);

}  // namespace vardolin::tie_rule
