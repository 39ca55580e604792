// Calendar folding: series over calendar years made into model years of 52
// weeks of 7 days, by removing surplus days (31 December, 29 February, or the
// days after a fold week) and merging or discarding their values.
#pragma once

#include "series/catalog/tidsserie.hpp"

#include <cstdint>
#include <span>

namespace vardolin {

// What a conversion code asks for.
struct FoldRule {
  bool folds = false;           // false for code 0
  std::int32_t spread = 0;      // spread code 0..3: window of 1, 7, 28, 364 days
  bool scale = false;           // scaling of the spread window
  bool scale_year_end_only = false;  // scaling for the 31 December removal only
  bool week53_fold = false;     // weekly: week-53 fold (else single cut)
  bool year_loop = false;       // daily and hourly: year loop (else single cut)
  bool discard_feb29 = false;   // 29 February discarded (else merged)
  bool blend_year_end = false;  // 31 December blended into the week before it
};

// The rule of conversion code 0..14 (codes above 14 act as 1; code 0 folds
// nothing); null for negative codes, which fold nothing either.
const FoldRule* fold_rule(std::int32_t code);

// Folds the element's values in place by the conversion code; the element
// must start on 1 January of its year (or the shifted ISO start). Nothing
// happens for code 0, for change-point (121), load-period (122) and other
// non-storage types. `fold_week` is the week after which the single cut
// removes surplus days (needs 52 or more); first and last data year say where
// a series assembled across the data period's restart continues. NSteg stays;
// positions freed at the end hold 0. Never fails.
void JusterKalender(Tidsserie& element, std::int32_t code, std::int32_t fold_week, std::int32_t first_data_year,
                    std::int32_t last_data_year);

// Removes the day after day `day` (two days with `two_days`) from `values`
// (the first `count` are used): c days per step (7 weekly, else 1), d steps per
// day (24 hourly, else 1). Unless `discard`, the removed values are merged
// into the spread window before them (spread code, blend, scaling; the
// ISO-week switch skips the 0.875 reduction). Daily and hourly arrays close
// up and end in zeros; weekly arrays lose no value. Nothing happens when the
// array ends before the removed day.
void FjernDag(std::int32_t count, std::span<double> values, std::int32_t day, std::int32_t c, std::int32_t d,
              std::int32_t spread, bool scale, bool two_days, bool discard, bool iso_switch, bool blend);

}  // namespace vardolin
