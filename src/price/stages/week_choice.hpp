// The load-period layout of one stage's week: picks the type of the stage
// load-period set for the week, brings the week's per-period data into it
// and, in a merged week, joins the market steps of all load periods into one
// list. Also the per-price-point price factors of the backward stages.
#pragma once

#include "price/stages/stage_periods.hpp"
#include "util/arrays/parray.hpp"

#include <cstdint>
#include <span>

namespace vardolin {

// The market steps of a week: price and quantity of step row r in market
// period p, the row of each price-dependent object's step (object j, period
// p) and the rows in use per period (counted from row 1). A view of the
// caller's arrays; owns nothing.
struct Markedstrinn {
  PArray<float, 2>* pris = nullptr;           // (row, period)
  PArray<float, 2>* mengde = nullptr;         // (row, period)
  PArray<std::int32_t, 2>* objektrad = nullptr;  // (object, period)
  PArray<std::int32_t, 1>* i_bruk = nullptr;     // (period)
};

// Results of the week's choice besides the market steps.
struct UkePrisavsnittResultat {
  std::int32_t antall = 0;                    // load periods of the week's layout
  const PArray<float, 1>* ukeandel = nullptr;  // UkeAndel of the chosen type
  std::int32_t rader = 0;                     // step rows per market period
};

// Chooses the week's type and fills the results (see the set's rules):
// before AggrStartuke, or with `whole_week_override`, the week keeps its N
// load periods (the accumulated type, or inside the sequential window the
// sequential type, the part-week type in the run's first week) and the K x N
// steps are copied; otherwise the week is one load period and the marked
// steps (rows in use that are no price-dependent object's step) are merged
// by price, followed by one appended step per object with its quantities
// summed over the load periods and the price of its step in load period 1.
// `factors` is the price-factor table (load period, week); the period
// price factors are written only when n_obj >= 1 (merged week: always 1.0).
// `out` may be the same arrays as `in`: everything is read before anything
// is written.
// Returns 0; 1 when an array is too small for the week (a result period
// array below AntAvsn of the chosen type, output steps below the copied or
// merged count, input tables below K x N, the factor table without the
// week) or an object row lies outside 1..K; the set's week fields may then
// have changed but no caller array has been written.
[[nodiscard]] int VelgUkePrisavsnitt(std::int32_t n, std::int32_t n_obj, std::int32_t k, std::int32_t week,
                                     std::int32_t first_week, bool whole_week_override, StegPrisavsnitt& set,
                                     const PArray<float, 2>& factors, std::span<const float> quantities,
                                     const Markedstrinn& in, UkePrisavsnittResultat& result,
                                     std::span<float> period_factors, std::span<float> period_quantities,
                                     const Markedstrinn& out);

// For a backward stage set to price point `point` (NODEPRISPROFIL on):
// nothing from AggrStartuke on; in a sequential week factor(s) =
// profile(AkkAvsn(s), week, point) over the sequential type (the part-week
// type when week is not after first_week); otherwise factor(p) =
// profile(p, week, point) for p = 1..N. Nothing is written when n_obj < 1.
// Returns 0; 1 when the profile table does not hold the week, the point or a
// load period asked for, or `period_factors` is too short (nothing written).
[[nodiscard]] int UkePrisavsnittIndeks(const StegPrisavsnitt& set, std::span<float> period_factors, std::int32_t n,
                                       std::int32_t n_obj, std::int32_t week, std::int32_t first_week,
                                       std::int32_t point, const PArray<float, 3>& profile);

}  // namespace vardolin
