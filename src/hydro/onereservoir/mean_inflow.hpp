// The mean inflow year of a binary inflow-series file and the correction of
// a weekly curve of stored water (such as a minimum reservoir) that may not
// rise from one week to a later week by more than the mean inflow in
// between.
//
// Both operations fail silently: a blank name, a file that cannot be opened
// or read, a file whose records hold fewer weeks than wanted, a file without
// yearly records, or a validity window that ends before it begins leave the
// curve as it was (and the mean-year operation reports failure).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vardolin {

// The mean of every week 1..N over the years of the file (entry k at
// k - 1 of `m`, which must hold N entries). With validity code 2 only the
// weeks F..min(N, L) of the header are averaged; a week before F takes the
// week 52, 104, ... later that lies in the window, a week after it the week
// 52, 104, ... earlier, and otherwise the mean over the window. Returns true
// when m was formed; on false m is undefined.
bool MiddelaarFraSeriefil(std::string_view filnavn, std::int32_t N, std::span<float> m);

// Lowers the curve V (weeks 1..N at 0..N - 1) wherever it rises faster than
// the cumulative mean inflow of the file (week 1 is never lowered; a rise
// equal to the inflow is accepted), then raises every negative value to 0.
// Nothing is changed when N is below 2 or the mean year cannot be formed.
void KorrigerMotMiddeltilsig(std::string_view filnavn, std::span<float> V, std::int32_t N);

}  // namespace vardolin
