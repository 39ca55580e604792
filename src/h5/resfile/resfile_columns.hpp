// Compound-table columns of the result-file interface: a small table (a
// result group's series description, an id mapping, run header values) is
// built column by column under the key <file, group path, table name> in the
// writing layer, and written as one compound dataset on request (the
// write-now flag of the last column) or when the file is closed.
//
// On file: a one-dimensional dataset of one element per row whose packed
// record holds all text columns (100-character space-padded strings), then
// all real columns (4-byte reals), then all integer columns (4-byte
// integers; logicals as 1/0), with member names cut to 20 characters; the
// order within a kind is the writing layer's. Writing a table replaces a
// dataset of its name.
//
// Row count: the first column fixes it (1 for a single value, the length of
// an array). A column of another row count or of a name already in the table
// is refused by the writing layer with one console line and not added; the
// refusal does not reach resfile_status.
//
// Switch and status: with switch 1 the column is handed to the writing layer
// and resfile_status takes its status; a non-zero status ends the call. The
// write-now flag works whatever the switch: when given and true the pending
// table is written and resfile_status takes the outcome; when given and false
// resfile_status takes the writing layer's status all the same, except for
// the text column, which then leaves it alone. Without the flag and with
// another switch nothing happens.
#pragma once

#include "h5/resfile/resfile_write.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// Element tag of text columns (texts of any length, cut to 100 on file).
struct ResfileText {};

// What a column of kind E takes: one value, or (Array) one value per row.
template <class E, bool Array>
struct resfile_column_data {
  using type = std::conditional_t<Array, std::span<const resfile_element_t<E>>, resfile_element_t<E>>;
};
template <>
struct resfile_column_data<ResfileText, true> {
  using type = std::span<const std::string>;
};
template <class E, bool Array>
using resfile_column_data_t = typename resfile_column_data<E, Array>::type;

// Adds the column `column` to the pending table <file, group, table> (see
// above). Kinds: std::int32_t, ResfileLogical and float, single or array;
// ResfileText as an array only.
template <class E, bool Array>
void resfile_add_column(int sw, std::string_view file, std::string_view group, std::string_view table,
                        std::string_view column, resfile_column_data_t<E, Array> value,
                        std::optional<bool> write_now = std::nullopt);

// ---- the writers' names -------------------------------------------------------

template <class E, bool Array>
struct ResfileColumnAdder {
  void operator()(int sw, std::string_view file, std::string_view group, std::string_view table,
                  std::string_view column, resfile_column_data_t<E, Array> value,
                  std::optional<bool> write_now = std::nullopt) const {
    resfile_add_column<E, Array>(sw, file, group, table, column, value, write_now);
  }
};
inline constexpr ResfileColumnAdder<std::int32_t, false> resfile_add_column_int{};
inline constexpr ResfileColumnAdder<std::int32_t, true> resfile_add_column_int_array{};
inline constexpr ResfileColumnAdder<ResfileLogical, false> resfile_add_column_logical{};
inline constexpr ResfileColumnAdder<ResfileLogical, true> resfile_add_column_logical_array{};
inline constexpr ResfileColumnAdder<float, false> resfile_add_column_real{};
inline constexpr ResfileColumnAdder<float, true> resfile_add_column_real_array{};
inline constexpr ResfileColumnAdder<ResfileText, true> resfile_add_column_char_array{};

}  // namespace vardolin
