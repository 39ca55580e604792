// Matching of the entries of a constraints table to the watercourse's modules
// (or pumps), shared by the start-up cost check and the two reservoir checks.
//
// Every entry names a module by its number; the check looks the number up,
// records the match in the entry and in a per-module (or per-pump) index
// table, lets the caller judge the matched entry, and - when asked - moves
// the entries that remain up to positions 1..count in their order and
// points the index tables at the new positions.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "util/arrays/parray.hpp"

namespace vardolin {

// The first index 1..n whose module number equals `number`, 0 when none.
// `numbers` holds the module numbers by index (index i at i - 1).
inline std::int32_t first_module_index(std::span<const std::int32_t> numbers, std::int32_t n, std::int32_t number) {
  const std::int32_t count = std::min<std::int32_t>(n, static_cast<std::int32_t>(numbers.size()));
  for (std::int32_t i = 1; i <= count; ++i)
    if (numbers[static_cast<std::size_t>(i - 1)] == number) return i;
  return 0;
}

// What a check does with one entry while the entries are matched.
enum class MatchVerdict {
  keep,    // the entry stays
  remove,  // the entry is dropped (its index-table element goes back to 0)
  abort,   // the whole check ends at once; nothing after this entry is touched
};

// Outcome of match_entries.
struct MatchResult {
  bool aborted = false;     // a rule returned MatchVerdict::abort
  bool removed_any = false; // some entry was dropped
  std::int32_t kept = 0;    // entries that remain (at positions 1..kept when compacted)
};

// Walks entries 1..n of `entries` (entry i at i - 1) in order. `Rules`
// supplies:
//   MatchVerdict before(Post&)               - judged before the lookup
//                                              (abort ends the walk);
//   std::int32_t find(const Post&)           - the matched index, 0 when none;
//   PArray<std::int32_t, 1>& table(const Post&) - the index table of that kind;
//   MatchVerdict found(Post&, std::int32_t index, std::int32_t position)
//                                            - records the match (the table
//                                              already points at `position`);
//   MatchVerdict missing(Post&)              - no index matched;
//   void dropped(Post&)                      - clears a dropped entry.
// A dropped entry's table element is set back to 0. With `compact`, the
// kept entries move up (swapped, so every entry object survives), their
// table elements follow them, and the positions after the last kept entry
// hold the dropped entries, each cleared once more by `dropped`. Without
// it every entry stays where it was.
template <class Post, class Rules>
MatchResult match_entries(std::vector<Post>& entries, std::int32_t n, Rules& rules, bool compact) {
  MatchResult result;
  n = std::min<std::int32_t>(n, static_cast<std::int32_t>(entries.size()));
  std::vector<char> keep(static_cast<std::size_t>(std::max<std::int32_t>(n, 0)), 0);
  std::vector<std::int32_t> index_of(keep.size(), 0);
  for (std::int32_t e = 1; e <= n; ++e) {
    Post& post = entries[static_cast<std::size_t>(e - 1)];
    MatchVerdict verdict = rules.before(post);
    if (verdict == MatchVerdict::abort) {
      result.aborted = true;
      return result;
    }
    std::int32_t index = 0;
    if (verdict == MatchVerdict::keep) {
      index = rules.find(post);
      if (index >= 1) {
        rules.table(post)(index) = e;
        verdict = rules.found(post, index, e);
      } else {
        verdict = rules.missing(post);
      }
    }
    if (verdict == MatchVerdict::abort) {
      result.aborted = true;
      return result;
    }
    if (verdict == MatchVerdict::remove) {
      if (index >= 1 && rules.table(post)(index) == e) rules.table(post)(index) = 0;
      rules.dropped(post);
      result.removed_any = true;
    } else {
      keep[static_cast<std::size_t>(e - 1)] = 1;
      index_of[static_cast<std::size_t>(e - 1)] = index;
      ++result.kept;
    }
  }
  if (!compact) return result;
  std::int32_t next = 0;
  for (std::int32_t e = 1; e <= n; ++e) {
    if (!keep[static_cast<std::size_t>(e - 1)]) continue;
    ++next;
    if (next != e) std::swap(entries[static_cast<std::size_t>(next - 1)], entries[static_cast<std::size_t>(e - 1)]);
    Post& post = entries[static_cast<std::size_t>(next - 1)];
    const std::int32_t index = index_of[static_cast<std::size_t>(e - 1)];
    if (index >= 1) rules.table(post)(index) = next;
  }
  for (std::int32_t e = next + 1; e <= n; ++e) rules.dropped(entries[static_cast<std::size_t>(e - 1)]);
  return result;
}

}  // namespace vardolin
