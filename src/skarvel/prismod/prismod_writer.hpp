// Writer of the price-model file PRISMOD: per week the prices of the price
// points and the transition probabilities to the points of the next week,
// the hand-over from the price-series tool to the model program.
#pragma once

#include "util/arrays/parray.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// Writes PRISMOD to file_name (written under a temporary name in the same
// folder and renamed when complete, so an earlier file is replaced whole).
//   matrices (i, k, w): i, k = 0..NPPKT+1, w = JSTART..JSLUTT+1
//   values   (i, w):    i = 0..NPPKT+1, w = JSTART..JSLUTT+1
//   hours:   NPENM hours per load period
// P = 1 when NPPKT = 1 (slot 1 only), else NPPKT + 2 (slots 0..NPPKT+1).
// Line 2 holds the creation stamp, the local time, or the fixed test date
// 20200101 000000.000 in test mode (KWO_TEST), as every date stamp of the
// system.
// Returns 0 on success. Returns 1 with a console block and message 4011
// naming the file when the file cannot be opened, a write or the close
// fails, a point value does not fit F11.5 with a leading blank (-999.99999
// to 9999.99999; a value filling the field would run into the one before
// it), a probability does not fit F9.5 likewise, a value is not finite, P,
// MINGRP or a week number does not fit its
// field, or the arrays or hours do not have the bounds above; nothing is
// left at file_name by a failed write (an earlier file stays as it was).
[[nodiscard]] int SkrivPrismod(std::int32_t NPPKT, std::int32_t MINGRP, const PArray<double, 3>& matrices,
                               std::string_view file_name, const PArray<double, 2>& values, std::int32_t NPENM,
                               std::int32_t scenarios, std::int32_t STARTAAR, std::int32_t JSTART,
                               std::int32_t JSLUTT, std::span<const std::int32_t> hours,
                               std::string_view series_name);

// The file name of the price model beside a series: the series' folder and
// bare name with the extension "PRISMOD" (serie1.pri -> serie1.PRISMOD).
std::string PrismodFilnavn(std::string_view series_file);

}  // namespace vardolin
