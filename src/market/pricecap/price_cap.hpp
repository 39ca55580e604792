// Two routines of the area market data: `BegrensPrisrekke` holds the prices
// of a price series below a rationing price, `MiddelOgAvvik` splits a
// three-dimensional table into its mean over the last index and the
// deviations from that mean.
#pragma once

#include "price/series/price_series.hpp"

#include <cstdint>
#include <span>

namespace vardolin {

// Every price of `series.Val` for years 1..NSIM, scenarios 1..NSCEN, weeks
// JSTART..JSLUTT and load periods 1..NPENM (each range cut to the array's
// own bounds) that is equal to or above `rasjoneringspris` becomes
// rasjoneringspris - 0.00001 (single precision). Weeks before JSTART keep
// their prices. When any price was changed a warning is written to standard
// output. Cannot fail.
void BegrensPrisrekke(float rasjoneringspris, PrisRekke& series);

// M(i, j) = mean of A(i, j, 1..p) (summed in single precision in the order
// of k), D(i, j, k) = A(i, j, k) - M(i, j); the first index runs fastest.
// Returns 0, or 1 (M and D untouched) when p < 1, n or m is negative, or A,
// M or D is shorter than n*m*p, n*m and n*m*p.
[[nodiscard]] int MiddelOgAvvik(std::span<const float> A, std::span<float> M, std::span<float> D, std::int32_t n,
                                std::int32_t m, std::int32_t p);

}  // namespace vardolin
