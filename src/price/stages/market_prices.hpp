// Prices of price-dependent market objects in one stage problem: a x market
// price + b + c x the price of a second series, bounded by 0 and the maximum
// object price, signed by the column's direction and discounted to the
// stage's week. The prices go into the stage build's single-precision
// objective (one entry per column); the stage solve reloads the problem from
// it when the price-data flag is set.
#pragma once

#include "util/arrays/parray.hpp"

#include <cstdint>
#include <span>

namespace vardolin {

// The stage's price data (Norwegian: market price data), a record the SDDP
// state embeds. Arrays 1-based.
struct Markedsprisdata {
  float Punktpris = 0.0f;            // price of the stage's price point in the week
  std::int32_t AntObjekt = 0;        // price-dependent market objects n
  std::int32_t AntAvsn = 0;          // load periods m of the week's layout
  PArray<std::int32_t, 2> Kolonne;   // (object, load period) signed stage column
  PArray<float, 1> Prisfaktor;       // (load period) price factor
  std::span<const float> Diskontering;  // the run's weekly discount factors, by week
  std::int32_t Uke = 0;              // the stage's week index into Diskontering
  float MaksPris = 1000000.0f;       // upper bound of every object price
  PArray<float, 2> BakoverVerdi;     // (series, load period) backward value records
  PArray<float, 2> ScenarioVerdi;    // (series, load period) scenario value records
  PArray<std::int32_t, 1> AkkAvsn;   // (load period) accumulated load period
  PArray<float, 2> Objektpris;       // (object, accumulated load period) price magnitude
  std::int32_t PrisdataEndret = 0;   // -1: the column prices changed since the last load
};

// The price coefficients of the stage's price-dependent objects (from the
// market objects) and the price series they read: a, b, c and the series
// slot s per object (s < 1: no second series), the slot u of the market
// price series and the number F of series in the data set's list.
struct Prisobjekter {
  std::span<const float> a, b, c;
  std::span<const std::int32_t> serie;
  std::int32_t prisserie = 0;
  std::int32_t antall_serier = 0;
};

// For every load period i = 1..m and object j = 1..n: y = value of series
// s(j) in i (backward records in price-level mode, scenario records in
// scenario mode; 0 when s(j) < 1); q = a p + b + c y, times the price factor
// of i in price-level mode (p = Punktpris) or with p the scenario value of
// series u in i in scenario mode; q bounded to 0..MaksPris, negated when the
// column is negative, times the week's discount factor, all in single
// precision in that order; column_prices(|C(j, i)|) = q (0-based span:
// column d is column_prices[d - 1]; C(j, i) = 0, the object has no column
// in period i, writes nothing). Scenario mode also sets Objektpris(j,
// AkkAvsn(i)) = |q| (the last i of an accumulated period stays). Sets
// PrisdataEndret when anything was written; with n or m below 1 nothing is.
// column_prices is the stage build's objective itself: the signed,
// discounted price q is the column's objective coefficient as it stands
// (the sign of the column table carries the object's direction), and no
// further factor is applied when the stage loads it.
// Returns 0; 1 when an array or table does not hold what the stage asks
// for (a column beyond column_prices, a series slot beyond F, the week
// beyond the discount table, an accumulated period beyond Objektpris);
// nothing is then written.
[[nodiscard]] int BeregnMarkedspriser(Markedsprisdata& data, const Prisobjekter& objects,
                                      std::span<float> column_prices, bool scenario_mode);

}  // namespace vardolin
