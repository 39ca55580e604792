// The rationing-price cap of a price series and the mean/deviation split
// (see price_cap.hpp).
#include "market/pricecap/price_cap.hpp"

#include "util/screen/console_sink.hpp"

#include <algorithm>

namespace vardolin {

// Caps prices in place and splits a table into mean and deviations; the two routines share no
// state. The cap runs over the overlap of the series' own ranges and the array bounds, so a range
// that ends before it starts changes nothing.
void BegrensPrisrekke(float rasjoneringspris, PrisRekke& series) {
  PArray<float, 4>& val = series.Val;
  if (!val.has_storage() || val.empty()) return;
  const float capped = rasjoneringspris - 0.00001F;
  const std::int32_t k_hi = std::min(series.NPENM, val.upper(1));
  const std::int32_t w_lo = std::max(series.JSTART, val.lower(2));
  const std::int32_t w_hi = std::min(series.JSLUTT, val.upper(2));
  const std::int32_t s_hi = std::min(series.NSCEN, val.upper(3));
  const std::int32_t y_hi = std::min(series.NSIM, val.upper(4));
  const std::int32_t k_lo = std::max(1, val.lower(1));
  const std::int32_t s_lo = std::max(1, val.lower(3));
  const std::int32_t y_lo = std::max(1, val.lower(4));
  bool changed = false;
  for (std::int32_t y = y_lo; y <= y_hi; ++y) {
    for (std::int32_t s = s_lo; s <= s_hi; ++s) {
      for (std::int32_t w = w_lo; w <= w_hi; ++w) {
        for (std::int32_t k = k_lo; k <= k_hi; ++k) {
          float& price = val(k, w, s, y);
          // A price equal to the limit is lowered too, and the flag gives one warning however many
          // prices change.
          if (price >= rasjoneringspris) {
            price = capped;
            changed = true;
          }
        }
      }
    }
  }
  if (!changed) return;
  console_write_line("");
  console_write_line("");
  console_write_line("          ------Advarsel---------");
  console_write_line(" En eller flere priser p} prisrekke overskrider rasjoneringspris.");
  console_write_line(" Disse korrigeres ned til rasjoneringspris.");
  console_write_line("");
}

int MiddelOgAvvik(std::span<const float> A, std::span<float> M, std::span<float> D, std::int32_t n, std::int32_t m,
                  std::int32_t p) {
  // Signs are tested before the casts to unsigned, and p < 1 would divide by zero. A zero n or m
  // passes and writes nothing.
  if (p < 1 || n < 0 || m < 0) return 1;
  const std::size_t plane = static_cast<std::size_t>(n) * static_cast<std::size_t>(m);
  const std::size_t cells = plane * static_cast<std::size_t>(p);
  if (A.size() < cells || M.size() < plane || D.size() < cells) return 1;
  // Index ij covers one (i, j) layer, and adding plane moves to the next k. With p = 2 and values
  // 10 and 14, M is 12 and D becomes -2 and 2.
  for (std::size_t ij = 0; ij < plane; ++ij) {
    float sum = 0.0F;
    for (std::size_t k = 0; k < static_cast<std::size_t>(p); ++k) sum += A[ij + k * plane];
    M[ij] = sum / static_cast<float>(p);
  }
  for (std::size_t k = 0; k < static_cast<std::size_t>(p); ++k) {
    for (std::size_t ij = 0; ij < plane; ++ij) D[ij + k * plane] = A[ij + k * plane] - M[ij];
  }
  return 0;
}

}  // namespace vardolin
