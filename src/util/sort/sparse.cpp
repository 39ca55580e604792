// Row-wise sparse matrix routines: transpose, row-block copy and products.
#include "util/sort/sparse.hpp"
#include "util/screen/console_sink.hpp"

#include <cstdio>
#include <string>

#include "util/format/format.hpp"

namespace vardolin {

// The work takes two passes over the non-zeros, one to count per column and one to place. With
// rows {1,3} and {1} and nc = 3, the counting leaves starts 1, 1, 3, 3, and the placing moves them
// to 1, 3, 3, 4.
void DSPARTRANS(std::span<const std::int32_t> IA, std::span<const std::int32_t> JA, std::span<const double> A,
                std::int32_t m, std::int32_t nc, std::span<std::int32_t> col_starts, std::span<std::int32_t> row_index,
                std::span<double> values) {
  if (m < 0 || nc < 0) return;
  // col_starts(j) is col_starts[j - 1]. Count column c into entry c + 2, so
  // that after the running sum entry c + 1 is where column c starts.
  for (std::int32_t j = 2; j <= nc + 1; ++j) col_starts[j - 1] = 0;
  const std::int32_t first = IA[0];
  const std::int32_t last = IA[m] - 1;
  for (std::int32_t p = first; p <= last; ++p) {
    const std::int32_t c = JA[p - 1];
    // Column nc has no entry c + 2, so it is not counted. No column starts behind it, and the test
    // keeps the write within nc + 1 entries.
    if (c + 2 <= nc + 1) ++col_starts[c + 1];
  }
  col_starts[0] = 1;
  if (nc >= 1) col_starts[1] = 1;
  for (std::int32_t j = 3; j <= nc + 1; ++j) col_starts[j - 1] += col_starts[j - 2];
  for (std::int32_t i = 1; i <= m; ++i) {
    for (std::int32_t p = IA[i - 1]; p < IA[i]; ++p) {
      const std::int32_t c = JA[p - 1];
      // Entry c + 1 serves as the next free position of column c. Once the column is full it holds
      // the start of column c + 1, so no shifting back is needed.
      const std::int32_t q = col_starts[c];
      row_index[q - 1] = i;
      values[q - 1] = A[p - 1];
      col_starts[c] = q + 1;
    }
  }
}

void DSPARKOPI(std::span<const std::int32_t> IA, std::span<const std::int32_t> JA, std::span<const double> A,
               std::span<std::int32_t> IB, std::span<std::int32_t> JB, std::span<double> B, std::int32_t k,
               std::int32_t i0, std::int32_t r, std::int32_t& k_out) {
  const std::int32_t first = IA[i0 - 1];
  const std::int32_t last = IA[i0 + r - 1] - 1;
  const std::int32_t count = last - first + 1;
  const std::int32_t dest = IB[k];
  // A count of 0 is valid: nothing is copied, but the row starts and k_out are still set.
  if (count < 0) {
    ListWriter w;
    w.text("DSPARKOPI NELM:  ").i(count);
    console_write_line(w.str());
    return;
  }
  for (std::int32_t e = 0; e < count; ++e) {
    B[dest - 1 + e] = A[first - 1 + e];
    JB[dest - 1 + e] = JA[first - 1 + e];
  }
  // Row starts are shifted from the source position to the target position. With IA = 1,3,4,6, i0
  // = 2, r = 2 and dest = 10 the entries become 10, 11, 13. The last one is where a following
  // append with k = k_out begins.
  for (std::int32_t e = 0; e <= r; ++e) IB[k + e] = dest + IA[i0 - 1 + e] - first;
  k_out = k + r;
}

void DSPARMULT(std::int32_t m, std::span<const std::int32_t> IA, std::span<const std::int32_t> JA,
               std::span<const double> A, std::span<const double> v, std::span<double> y) {
  for (std::int32_t i = 1; i <= m; ++i) {
    double s = y[i - 1];
    for (std::int32_t p = IA[i - 1]; p < IA[i]; ++p) s += A[p - 1] * v[JA[p - 1] - 1];
    y[i - 1] = s;
  }
}

void DSPARMULTT(std::int32_t m, std::int32_t nc, std::span<const std::int32_t> IA, std::span<const std::int32_t> JA,
                std::span<const double> A, std::span<const double> x, std::span<double> y) {
  // y is cleared before x is read, so the two must not share storage.
  for (std::int32_t j = 0; j < nc; ++j) y[j] = 0.0;
  for (std::int32_t i = 1; i <= m; ++i) {
    const double xi = x[i - 1];
    for (std::int32_t p = IA[i - 1]; p < IA[i]; ++p) y[JA[p - 1] - 1] += xi * A[p - 1];
  }
}

}  // namespace vardolin
