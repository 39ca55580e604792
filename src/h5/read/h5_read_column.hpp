// Readers of one named member (column) of a compound dataset (table).
//
// The table is read whole through a compound memory type holding only the
// wanted member at offset 0, so row i lands in element i. Texts are read as
// blank-padded strings of the caller's length L: a longer stored text is cut
// to L characters, a shorter one padded with blanks to L.
//
// Every read compares the table's rows with the room of the destination and
// refuses (" Error reading data <table>", a reason, status 3) instead of
// storing past it; a table that is not compound or lacks the member is
// refused the same way.
//
// Statuses S: 0 success; 1 file or group path missing (three lines); 2 file
// not opened; 3 refused; negative: the library's failure. The one-value
// readers write S only on failure; the allocating readers always write it;
// h5r_read_column_i4_slab never writes it (failures show in h5r_hdferr).
#pragma once

#include "h5/read/h5_read_layer.hpp"
#include "util/arrays/parray.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// Lowest member read: the member of every row of the table at the location,
// with `member_type` as the member's memory type, into `buffer` (its size in
// bytes bounds the read). Nothing runs while `status` is non-zero; library
// failures leave their value there.
void h5r_read_compound_member(hid_t location, std::string_view table, std::string_view member, hid_t member_type,
                              std::span<std::byte> buffer, int& status);

// One value from a one-row table.
void h5r_read_column_i4(std::string_view file, std::string_view group, std::string_view table,
                        std::string_view member, std::int32_t& value, int& status);
void h5r_read_column_r4(std::string_view file, std::string_view group, std::string_view table,
                        std::string_view member, float& value, int& status);
void h5r_read_column_r8(std::string_view file, std::string_view group, std::string_view table,
                        std::string_view member, double& value, int& status);
void h5r_read_column_ch_n(std::string_view file, std::string_view group, std::string_view table,
                          std::string_view member, std::string& value, int length, int& status);

// Every row, into an array allocated 1..rows when not associated (an
// associated array keeps its size and must have room for every row).
void h5r_read_column_i4_all(std::string_view file, std::string_view group, std::string_view table,
                            std::string_view member, PArray<std::int32_t, 1>& values, int& status);
void h5r_read_column_r4_all(std::string_view file, std::string_view group, std::string_view table,
                            std::string_view member, PArray<float, 1>& values, int& status);
void h5r_read_column_r8_all(std::string_view file, std::string_view group, std::string_view table,
                            std::string_view member, PArray<double, 1>& values, int& status);
// Texts of `length`; the whole array is blanked before the rows are stored.
void h5r_read_column_ch_all(std::string_view file, std::string_view group, std::string_view table,
                            std::string_view member, PArray<FixedText, 1>& values, int length, int& status);
void h5r_read_column_ch(std::string_view file, std::string_view group, std::string_view table,
                        std::string_view member, PArray<FixedText, 1>& values, int length, int& status);

// n rows, into an array allocated 1..n when not associated; a table of more
// rows than the array holds is refused.
void h5r_read_column_i4_n(std::string_view file, std::string_view group, std::string_view table,
                          std::string_view member, PArray<std::int32_t, 1>& values, int n, int& status);
void h5r_read_column_r4_n(std::string_view file, std::string_view group, std::string_view table,
                          std::string_view member, PArray<float, 1>& values, int n, int& status);
void h5r_read_column_r8_n(std::string_view file, std::string_view group, std::string_view table,
                          std::string_view member, PArray<double, 1>& values, int n, int& status);
void h5r_read_column_ch_rows(std::string_view file, std::string_view group, std::string_view table,
                             std::string_view member, PArray<FixedText, 1>& values, int n, int length,
                             int& status);

// Every row into the caller's array; S is not written (the last argument is
// ignored). Failures show in h5r_hdferr.
void h5r_read_column_i4_slab(std::string_view file, std::string_view group, std::string_view table,
                             std::string_view member, std::span<std::int32_t> values, int& status, int ignored = 0);

// One member of a compound dataset at a location into the caller's array
// (reported through h5r_hdferr; nothing runs while it is set).
void h5r_read_member(hid_t location, std::string_view name, std::string_view member, std::span<std::int32_t> values);
void h5r_read_member(hid_t location, std::string_view name, std::string_view member, std::span<float> values);
void h5r_read_member(hid_t location, std::string_view name, std::string_view member, std::span<double> values);
// Texts of `length`, blank-padded.
void h5r_read_member(hid_t location, std::string_view name, std::string_view member, int length,
                     std::span<std::string> values);
// Logicals: only a stored 1 reads as true.
void h5r_read_member(hid_t location, std::string_view name, std::string_view member, std::span<bool> values);

// Character member of a compound dataset at a location: `rows` texts of
// `length` (blank-padded) into `values`; status as h5r_read_compound_member.
void h5r_read_whole_ch_member(hid_t location, std::string_view name, std::string_view member, int length,
                              std::span<std::string> values, int& status);

}  // namespace vardolin
