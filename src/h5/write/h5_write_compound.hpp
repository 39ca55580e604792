// Compound tables of the HDF5 writing layer: a table is collected column by
// column per <file, group path, table name> and written in one piece as a
// one-dimensional dataset of records when it is flushed (explicitly, or for
// every pending table when its file is closed).
//
// Record layout: all text members (fixed 100-byte, space-padded strings),
// then all 4-byte real members, then all 4-byte integer members, then all
// 8-byte real members, packed without gaps. Within a kind the members follow
// the column list: the first column added, then the others from the last
// added back to the second. Member names are the column names cut to 20
// characters.
//
// Column statuses: 0 accepted; 1 refused, a column of that name is already
// in the table, or its first 20 characters (its member name) are those of a
// column already in it; 2 refused, its number of values differs from the
// table's row count; 100 refused, an array longer than the row count (only
// while the row count is 0). A refused column changes nothing and leaves
// h5w_hdferr alone; the table is later written with the accepted columns.
// A file that cannot be opened (h5w_hdferr already set) takes no table and
// no column: the call makes nothing and its status stays 0.
//
// A table's row count is fixed by its first column. After a flush the table
// is empty and the next column fixes the row count again.
#pragma once

#include "h5/read/h5_registry.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// Width of a member name and of a text in the file.
inline constexpr std::size_t kH5wMemberNameWidth = 20;
inline constexpr std::size_t kH5wCompoundTextWidth = 100;

void h5w_add_column_i4(std::string_view file, std::string_view group, std::string_view compound,
                       std::string_view column, std::int32_t value, int& status);
void h5w_add_column_i4_array(std::string_view file, std::string_view group, std::string_view compound,
                             std::string_view column, std::span<const std::int32_t> values, int& status);
void h5w_add_column_r4(std::string_view file, std::string_view group, std::string_view compound,
                       std::string_view column, float value, int& status);
void h5w_add_column_r4_array(std::string_view file, std::string_view group, std::string_view compound,
                             std::string_view column, std::span<const float> values, int& status);
void h5w_add_column_r8(std::string_view file, std::string_view group, std::string_view compound,
                       std::string_view column, double value, int& status);
void h5w_add_column_r8_array(std::string_view file, std::string_view group, std::string_view compound,
                             std::string_view column, std::span<const double> values, int& status);
void h5w_add_column_ch(std::string_view file, std::string_view group, std::string_view compound,
                       std::string_view column, std::string_view value, int& status);
void h5w_add_column_ch_array(std::string_view file, std::string_view group, std::string_view compound,
                             std::string_view column, std::span<const std::string> values, int& status);

// Finds or creates the pending table and checks `values` against its row
// count as an added column would (status 0 or 2); adds no column. Null when
// the file could not be registered or opened.
std::shared_ptr<h5_compound_entry> h5w_open_compound(std::string_view file, std::string_view group,
                                                     std::string_view compound, std::string_view column,
                                                     int values, int& status);

// Writes the pending table now and empties it (row count 0). Nothing happens
// when the file or the table is not registered. The outcome is in
// h5w_hdferr; a failing write prints " Error writing compounddata to HDF5
// for file: <file>".
void h5w_flush_compound(std::string_view file, std::string_view group, std::string_view compound);

// Writes the table from its gathered work areas (h5w_flush_compound calls
// it). Without an entry the table is found by file, group path and name.
// The old object of the table's name is removed only once the new record
// type has been built, just before the new table is created. A table whose
// columns were added since its last flush and never gathered is refused
// (h5w_hdferr 100, the write-error line); its columns stay for the flush.
void h5w_write_compound(std::string_view file, std::string_view group, std::string_view compound,
                        h5_compound_entry* entry = nullptr);

// Direct columns: a new column of the first registered table of that name
// in the file (whatever its group path), holding the first R values of the
// array, R being the table's row count (the scalar member fills row 1 and
// leaves the others 0). Refused with a console line when the table is not
// registered, the array holds fewer than R values, or the name clashes.
void h5w_put_buffer_column_i4_array(std::string_view file, std::string_view compound, std::string_view column,
                                    std::span<const std::int32_t> values);
void h5w_put_buffer_column_i4(std::string_view file, std::string_view compound, std::string_view column,
                              std::int32_t value);
void h5w_put_buffer_column_r4_array(std::string_view file, std::string_view compound, std::string_view column,
                                    std::span<const float> values);
void h5w_put_buffer_column_ch_array(std::string_view file, std::string_view compound, std::string_view column,
                                    std::span<const std::string> values);

}  // namespace vardolin
