// The guarded reads of the aggregate result file: every item the module's
// readers and getters take from a result file goes through these templates
// (one per shape of result: a whole dataset or column, its first n values,
// its first value), for every element type and rank of the reading layer.
//
// Each read first runs the prologue: a file the module holds in the writing
// layer (write-open flag) is closed there (pending tables are written) and
// the flag cleared; then the read-open flag is set, so enmres_close closes
// the file in the reading layer. A file is thus never held by both layers.
//
// Every read leaves its status in the module status (enmres_state().status)
// and returns it: 0 success; 1 the file or group is missing (the reading
// layer's three lines); 2 the file could not be opened; 3 the item does not
// fit (wrong rank or type, or fewer values stored than asked for: one line
// naming the item and the file); a negative value an HDF5 failure. On any
// failure the caller's output is left as it was.
#pragma once

#include "h5/read/h5_read_array.hpp"
#include "h5/read/h5_read_column.hpp"
#include "results/enmres/enmres_state.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace vardolin {

// Status of an item with fewer values than asked for (as the reading
// layer's refusal of a destination that does not fit).
inline constexpr int kEnmresItemShort = 3;

// The prologue of every guarded read (see above).
void enmres_read_prologue(std::string_view file);

// Records `status` as the module status and returns it.
int enmres_read_result(int status);

// Prints " Error reading <group>/<name> of file <file>: <n> values asked
// for, <stored> stored" and returns kEnmresItemShort (module status too).
int enmres_read_short(std::string_view file, std::string_view group, std::string_view name, std::int64_t n,
                      std::int64_t stored);

// The whole dataset `name` of `group` into `out` (released and reallocated
// to the dataset's extents on success; untouched on failure).
template <class T, int R>
[[nodiscard]] int enmres_read_dataset(std::string_view file, std::string_view group, std::string_view name,
                                      PArray<T, R>& out) {
  enmres_read_prologue(file);
  PArray<T, R> fresh;
  const int status = h5r_read_array<T, R>(file, group, name, fresh);
  if (status == 0 && !fresh.has_storage()) return enmres_read_short(file, group, name, 1, 0);
  if (status == 0) out = std::move(fresh);
  return enmres_read_result(status);
}

// Every row of the member `member` of the compound table `table` in `group`
// into `out` (4-byte integers or reals; reallocated 1..rows on success,
// untouched on failure).
template <class T>
[[nodiscard]] int enmres_read_column(std::string_view file, std::string_view group, std::string_view table,
                                     std::string_view member, PArray<T, 1>& out) {
  static_assert(std::is_same_v<T, std::int32_t> || std::is_same_v<T, float>, "4-byte integers or reals");
  enmres_read_prologue(file);
  PArray<T, 1> fresh;
  int status = 0;
  if constexpr (std::is_same_v<T, std::int32_t>) {
    h5r_read_column_i4_all(file, group, table, member, fresh, status);
  } else {
    h5r_read_column_r4_all(file, group, table, member, fresh, status);
  }
  if (status == 0 && !fresh.has_storage()) return enmres_read_short(file, group, table, 1, 0);
  if (status == 0) out = std::move(fresh);
  return enmres_read_result(status);
}

// Every row of a text member, each blank-padded or cut to `length`.
[[nodiscard]] int enmres_read_text_column(std::string_view file, std::string_view group, std::string_view table,
                                          std::string_view member, int length, PArray<FixedText, 1>& out);

// The first n values (storage order, first index fastest) of a dataset of
// rank R into out[0..n-1]. n < 1 reads the item and copies nothing. Fewer
// than n values stored, or an `out` shorter than n: kEnmresItemShort.
template <class T, int R>
[[nodiscard]] int enmres_read_dataset_n(std::string_view file, std::string_view group, std::string_view name,
                                        std::span<T> out, std::int64_t n) {
  PArray<T, R> scratch;
  const int status = enmres_read_dataset<T, R>(file, group, name, scratch);
  if (status != 0) return status;
  if (n < 1) return 0;
  if (scratch.size() < n || static_cast<std::int64_t>(out.size()) < n)
    return enmres_read_short(file, group, name, n, std::min<std::int64_t>(scratch.size(), out.size()));
  std::copy_n(scratch.data(), n, out.begin());
  return 0;
}

// The first n rows of a numeric member into out[0..n-1] (as above).
template <class T>
[[nodiscard]] int enmres_read_column_n(std::string_view file, std::string_view group, std::string_view table,
                                       std::string_view member, std::span<T> out, std::int64_t n) {
  PArray<T, 1> scratch;
  const int status = enmres_read_column<T>(file, group, table, member, scratch);
  if (status != 0) return status;
  if (n < 1) return 0;
  if (scratch.size() < n || static_cast<std::int64_t>(out.size()) < n)
    return enmres_read_short(file, group, table, n, std::min<std::int64_t>(scratch.size(), out.size()));
  std::copy_n(scratch.data(), n, out.begin());
  return 0;
}

// Element 1 of a dataset of rank R (value untouched on failure).
template <class T, int R = 1>
[[nodiscard]] int enmres_read_dataset_first(std::string_view file, std::string_view group, std::string_view name,
                                            T& value) {
  return enmres_read_dataset_n<T, R>(file, group, name, std::span<T>(&value, 1), 1);
}

// Row 1 of a numeric member (value untouched on failure).
template <class T>
[[nodiscard]] int enmres_read_column_first(std::string_view file, std::string_view group, std::string_view table,
                                           std::string_view member, T& value) {
  return enmres_read_column_n<T>(file, group, table, member, std::span<T>(&value, 1), 1);
}

// Row 1 of a text member, blank-padded or cut to `length` and then cut of
// trailing blanks (value untouched on failure).
[[nodiscard]] int enmres_read_text_first(std::string_view file, std::string_view group, std::string_view table,
                                         std::string_view member, int length, std::string& value);

}  // namespace vardolin
