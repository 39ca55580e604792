// Compound-table columns of the result-file interface.
#include "h5/resfile/resfile_columns.hpp"

#include "h5/resfile/resfile.hpp"
#include "h5/write/h5_write_compound.hpp"
#include "h5/write/h5_write_layer.hpp"

#include <vector>

namespace vardolin {

namespace {

// Adds columns to pending compound tables and writes those tables on request. resfile_add_column
// passes a column to add_to_layer, which picks the writing layer's call from the element kind and
// shape at compile time; the same call can then flush the table. Logicals travel as 4-byte
// integers, reduced to their lowest bit on the way. The layer's status is copied into the shared
// resfile_status after the add and again after a flush, and a non-zero status after the add ends
// the call before the flush.
std::int32_t stored_logical(std::int32_t value) { return (value & 1) != 0 ? 1 : 0; }

// Hands one column to the writing layer; `refusal` gets its refusal code.
template <class E, bool Array>
void add_to_layer(std::string_view file, std::string_view group, std::string_view table, std::string_view column,
                  resfile_column_data_t<E, Array> value, int& refusal) {
  if constexpr (std::is_same_v<E, ResfileText>) {
    h5w_add_column_ch_array(file, group, table, column, value, refusal);
  } else if constexpr (std::is_same_v<E, ResfileLogical>) {
    if constexpr (Array) {
      // The span is read-only, so the reduced values need a vector of their own: {3, 2, -1} is
      // handed on as {1, 0, 1}.
      std::vector<std::int32_t> stored(value.begin(), value.end());
      for (std::int32_t& v : stored) v = stored_logical(v);
      h5w_add_column_i4_array(file, group, table, column, stored, refusal);
    } else {
      h5w_add_column_i4(file, group, table, column, stored_logical(value), refusal);
    }
  } else if constexpr (std::is_same_v<E, std::int32_t>) {
    if constexpr (Array) {
      h5w_add_column_i4_array(file, group, table, column, value, refusal);
    } else {
      h5w_add_column_i4(file, group, table, column, value, refusal);
    }
  } else {
    // The condition depends on E, so it is checked only when this branch is instantiated; a new
    // element kind without its own branch stops the build here instead of being passed on as a
    // real.
    static_assert(std::is_same_v<E, float>, "integer, logical, real or text columns");
    if constexpr (Array) {
      h5w_add_column_r4_array(file, group, table, column, value, refusal);
    } else {
      h5w_add_column_r4(file, group, table, column, value, refusal);
    }
  }
}

}  // namespace

template <class E, bool Array>
void resfile_add_column(int sw, std::string_view file, std::string_view group, std::string_view table,
                        std::string_view column, resfile_column_data_t<E, Array> value,
                        std::optional<bool> write_now) {
  if (sw == 1) {
    int refusal = 0;  // printed by the layer; not the status of the file
    add_to_layer<E, Array>(file, group, table, column, value, refusal);
    resfile_status() = h5w_status();
    // Leaving here skips the flush even when write_now is true, so this call does not write the
    // table after a failed add.
    if (resfile_status() != 0) return;
  }
  // This asks whether the flag was given at all; its value is read on the next line. A call with
  // another switch also gets here, so it can flush columns added earlier.
  if (!write_now) return;
  if (*write_now) {
    h5w_flush_compound(file, group, table);
    resfile_status() = h5w_status();
  } else if constexpr (!std::is_same_v<E, ResfileText>) {
    // With switch 1 the status was already taken after the add, so this line matters for calls
    // with another switch.
    resfile_status() = h5w_status();
  }
}

// The template body is visible only in this source file, so callers link against the
// instantiations below. A new kind or shape needs an entry here as well as its adder in the
// header.
template void resfile_add_column<std::int32_t, false>(int, std::string_view, std::string_view, std::string_view,
                                                      std::string_view, resfile_column_data_t<std::int32_t, false>,
                                                      std::optional<bool>);
template void resfile_add_column<std::int32_t, true>(int, std::string_view, std::string_view, std::string_view,
                                                     std::string_view, resfile_column_data_t<std::int32_t, true>,
                                                     std::optional<bool>);
template void resfile_add_column<ResfileLogical, false>(int, std::string_view, std::string_view, std::string_view,
                                                        std::string_view,
                                                        resfile_column_data_t<ResfileLogical, false>,
                                                        std::optional<bool>);
template void resfile_add_column<ResfileLogical, true>(int, std::string_view, std::string_view, std::string_view,
                                                       std::string_view, resfile_column_data_t<ResfileLogical, true>,
                                                       std::optional<bool>);
template void resfile_add_column<float, false>(int, std::string_view, std::string_view, std::string_view,
                                               std::string_view, resfile_column_data_t<float, false>,
                                               std::optional<bool>);
template void resfile_add_column<float, true>(int, std::string_view, std::string_view, std::string_view,
                                              std::string_view, resfile_column_data_t<float, true>,
                                              std::optional<bool>);
// Text has the array form only: its branch in add_to_layer ignores Array and calls the array
// writer.
template void resfile_add_column<ResfileText, true>(int, std::string_view, std::string_view, std::string_view,
                                                    std::string_view, resfile_column_data_t<ResfileText, true>,
                                                    std::optional<bool>);

}  // namespace vardolin
