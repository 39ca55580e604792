// Sparse matrices stored row-wise (compressed rows): row starts IA (m + 1
// entries, row i holds positions IA(i)..IA(i+1)-1), column indices JA and
// 8-byte values A. Positions, rows and columns are 1-based values held in
// plain spans (index 0 of a span is position 1). Nothing here allocates and
// nothing checks its input beyond what is said for DSPARKOPI.
#pragma once

#include <cstdint>
#include <span>

namespace vardolin {

// Transpose of the m x nc matrix (IA, JA, A): the same matrix column-wise.
// col_starts gets nc + 1 entries (col_starts(nc+1) = nz + 1), row_index and
// values nz entries; within a column the row indices ascend.
void DSPARTRANS(std::span<const std::int32_t> IA, std::span<const std::int32_t> JA, std::span<const double> A,
                std::int32_t m, std::int32_t nc, std::span<std::int32_t> col_starts, std::span<std::int32_t> row_index,
                std::span<double> values);

// Appends rows i0..i0+r-1 of (IA, JA, A) to (IB, JB, B) as its rows
// k+1..k+r. IB(k+1) must already hold where row k+1 starts. k_out = k + r.
// Row starts that decrease over the copied rows (a negative element count)
// write " DSPARKOPI NELM: " and the count on standard output and return
// without copying and without setting k_out.
void DSPARKOPI(std::span<const std::int32_t> IA, std::span<const std::int32_t> JA, std::span<const double> A,
               std::span<std::int32_t> IB, std::span<std::int32_t> JB, std::span<double> B, std::int32_t k,
               std::int32_t i0, std::int32_t r, std::int32_t& k_out);

// y(i) = y(i) + sum of A(p) v(JA(p)) over row i, i = 1..m (y is not cleared).
void DSPARMULT(std::int32_t m, std::span<const std::int32_t> IA, std::span<const std::int32_t> JA,
               std::span<const double> A, std::span<const double> v, std::span<double> y);

// y = A^T x: clears y(1..nc), then adds x(i) A(p) to y(JA(p)) for every
// non-zero p of every row i = 1..m.
void DSPARMULTT(std::int32_t m, std::int32_t nc, std::span<const std::int32_t> IA, std::span<const std::int32_t> JA,
                std::span<const double> A, std::span<const double> x, std::span<double> y);

}  // namespace vardolin
