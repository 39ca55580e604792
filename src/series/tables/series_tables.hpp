// Reading a series object straight into a table of period values by week,
// for the price and market readers, which do not use the series catalogue;
// and the width of an integer edit descriptor.
//
// Process-wide state: the table reader's work series, empty between calls
// (no values, TypeFunk 0) and linked to the definition of the last call.
#pragma once

#include "series/catalog/tidsserie.hpp"
#include "series/periods/prisavsnitt.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// The table reader's work series.
Tidsserie& table_work_series();

// Reads the object group/member of `file` (trailing blanks of the group
// dropped) and writes weeks first..last of it into `table`, column j (rows
// values from table[(j - 1) rows]) holding week first + j - 1 in the P
// periods of `definition`, by the series' type code:
//   125  hours summed into their periods (means for AkkType 2);
//   124  each day's value spread over its 24 hours (a 24th of it per hour
//        for AkkType 1; means over the period's hours for AkkType 2);
//   123  the week's value in every period (AkkType 2) or H(p) / 168 of it
//        (AkkType 1);
//   122  the week's P stored values as they are, when the definition has the
//        same periods in both forms;
//   121  FleksibelTilAvsnitt over the week's 168 hours;
//   anything else (and other accumulation types of 123 and 124) zeros.
// Rows 1..rows of each period column are copied; weeks before the first or
// beyond the last stored value give zeros. The work series is emptied at the end, also when
// last < first (then no column is written).
// Returns the series reader's status: 0, or 1 when the object is missing or
// unreadable (every column then holds zeros). Returns 1 with nothing read
// or written when rows is negative or exceeds P, or when the table holds
// fewer than rows (last - first + 1) values.
[[nodiscard]] int LesSerieTilTabell(std::string_view file, std::string_view group, std::string_view member,
                                    std::int32_t rows, std::int32_t first, std::int32_t last,
                                    std::span<double> table, Prisavsnitt& definition);

// The edit descriptor of an integer field just wide enough for `value`:
// "I1" for values below 10 (negatives included), "I2" .. "I9" by the number
// of digits up to 999999999, two blanks from 10^9 on.
std::string HeltallsFormat(std::int32_t value);

}  // namespace vardolin
