// Distinct values of a masked table with their summed weights: the marked
// entries of a price table collected, sorted ascending and equal prices
// joined with their quantities added.
#pragma once

#include <cstdint>
#include <span>

namespace vardolin {

// Takes the entries of A (nrow x ncol, first index fastest) whose mask entry
// is non-zero, in storage order, with the matching entries of B; sorts them
// by ascending A (SORT_INDEX_REAL, so ties keep that sort's order); joins
// every run of exactly equal A into one entry whose weight is the sum of its
// B values, added in sorted order. Writes the distinct values to X and their
// weights to W from position 0 and their number to count (0 when nothing is
// marked). Works in scratch storage of its own that grows to the largest
// table seen and is then reused.
// Returns 0; 1 when A, B or the mask hold fewer than nrow x ncol entries
// (count 0, nothing written) or X or W cannot hold the distinct values
// (count holds their number, X and W are not written).
[[nodiscard]] int SorterMaskerteVerdier(std::int32_t nrow, std::int32_t ncol, std::span<const float> a,
                                        std::span<const float> b, std::span<const std::int32_t> mask,
                                        std::int32_t& count, std::span<float> x, std::span<float> w);

}  // namespace vardolin
