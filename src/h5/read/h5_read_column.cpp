// Compound column readers.
#include "h5/read/h5_read_column.hpp"

#include "h5/read/h5_read_dataset.hpp"
#include "h5/read/h5_read_file.hpp"

#include "util/text/fixed_text.hpp"

#include <climits>
#include <limits>
#include <vector>

namespace vardolin {

namespace {

// Reads single members (columns) of HDF5 compound tables into numbers, fixed-length texts and
// flags. All reads end in h5r_read_compound_member, which checks the member against the wanted
// type and the room, then lets HDF5 extract just that member; its handles sit in a MemberIds,
// which starts them at -1 and closes the opened ones on every return. The column functions first
// test and locate the file and group, while the h5r_read_member overloads start from a location
// already found. Errors travel through the shared flag h5r_hdferr(), and a non-zero flag turns the
// member readers into no-ops, so it must be 0 when a read starts.
struct MemberIds {
  hid_t dataset = -1;
  hid_t file_type = -1;
  hid_t file_member = -1;
  hid_t memory_member = -1;
  hid_t compound = -1;
  hid_t space = -1;
  // A negative id was never opened or failed to open, and closing it would be an error of its own.
  ~MemberIds() {
    if (compound >= 0) H5Tclose(compound);
    if (memory_member >= 0) H5Tclose(memory_member);
    if (file_member >= 0) H5Tclose(file_member);
    if (file_type >= 0) H5Tclose(file_type);
    if (space >= 0) H5Sclose(space);
    if (dataset >= 0) H5Dclose(dataset);
  }
};

bool is_number_class(H5T_class_t c) { return c == H5T_INTEGER || c == H5T_FLOAT; }

// Blank-padded string type of `length` characters.
hid_t text_type(int length) {
  // H5Tcopy gives a new handle that the caller must close. Space padding makes all characters of
  // the field text, with no place taken by a terminator.
  const hid_t type = H5Tcopy(H5T_C_S1);
  H5Tset_size(type, static_cast<std::size_t>(length));
  H5Tset_strpad(type, H5T_STR_SPACEPAD);
  return type;
}

}  // namespace

// A non-zero status on entry skips the whole read, which lets callers chain several reads and test
// once at the end. The buffer is written only by the final H5Dread, so a refusal before it leaves
// the destination as it was.
void h5r_read_compound_member(hid_t location, std::string_view table, std::string_view member, hid_t member_type,
                              std::span<std::byte> buffer, int& status) {
  if (status != 0) return;
  MemberIds ids;
  ids.dataset = H5Dopen2(location, h5_c_name(table).c_str(), H5P_DEFAULT);
  status = h5_status(ids.dataset);
  if (status == 0) {
    ids.file_type = H5Dget_type(ids.dataset);
    status = h5_status(ids.file_type);
  }
  if (status != 0) return;
  if (H5Tget_class(ids.file_type) != H5T_COMPOUND) {
    h5r_refuse(table, " The dataset is not a table of records", status);
    return;
  }
  const std::string name = h5_c_name(member);
  // The lookup gives a negative index when no member has exactly this name.
  const int index = H5Tget_member_index(ids.file_type, name.c_str());
  if (index < 0) {
    h5r_refuse(table, " The table has no member " + name, status);
    return;
  }
  ids.file_member = H5Tget_member_type(ids.file_type, static_cast<unsigned>(index));
  // Works on a copy because the character set may be changed below; the caller's type, which can
  // be a predefined one, must not be altered.
  ids.memory_member = H5Tcopy(member_type);
  // HDF5 converts between number widths and from integer to real, so those pairs pass. Text
  // against number and real into integer are refused below.
  const H5T_class_t stored = H5Tget_class(ids.file_member);
  const H5T_class_t wanted = H5Tget_class(ids.memory_member);
  if (wanted == H5T_STRING) {
    // A variable-length text is stored as a reference rather than as characters, and HDF5 does not
    // convert it to a fixed-length field.
    if (stored != H5T_STRING || H5Tis_variable_str(ids.file_member) > 0) {
      h5r_refuse(table, " The member " + name + " is not a fixed-length text", status);
      return;
    }
    // HDF5 does not convert between ASCII and UTF-8 texts, so the memory type takes over the
    // character set found in the file.
    H5Tset_cset(ids.memory_member, H5Tget_cset(ids.file_member));
  } else if (!is_number_class(stored)) {
    h5r_refuse(table, " The member " + name + " is not a number", status);
    return;
  } else if (wanted == H5T_INTEGER && stored != H5T_INTEGER) {
    // A real read into an integer would be cut without a word.
    h5r_refuse(table, " The member " + name + " holds reals, not integers", status);
    return;
  }
  ids.space = H5Dget_space(ids.dataset);
  status = h5_status(ids.space);
  if (status != 0) return;
  // A table is a list of records: one dimension (or a single record).
  if (const int rank = H5Sget_simple_extent_ndims(ids.space); rank > 1) {
    h5r_refuse(table, " The table has rank " + std::to_string(rank) + "; a table of records has rank 1", status);
    return;
  }
  // Gives 1 for a single record (scalar dataspace) and 0 for a table without rows.
  const hssize_t rows = H5Sget_simple_extent_npoints(ids.space);
  const std::size_t size = H5Tget_size(ids.memory_member);
  if (rows < 0 || size == 0) {
    status = -1;
    return;
  }
  // Dividing the room instead of multiplying the rows cannot overflow. With 4-byte values a
  // 40-byte buffer has room for 10 rows: a table of 12 is refused, and one of 7 fills only the
  // first 28 bytes.
  if (static_cast<std::size_t>(rows) > buffer.size() / size) {
    h5r_refuse(table,
               " The table has " + std::to_string(rows) + " rows; the destination has room for " +
                   std::to_string(buffer.size() / size),
               status);
    return;
  }
  // The memory record holds this one member at offset 0 and is exactly as large as it, so the
  // values land back to back in the buffer. HDF5 pairs members by name, which is why the insert
  // must use the name found in the file.
  ids.compound = H5Tcreate(H5T_COMPOUND, size);
  status = h5_status(ids.compound);
  if (status == 0) status = h5_status(H5Tinsert(ids.compound, name.c_str(), 0, ids.memory_member));
  // H5S_ALL on both sides reads every row whatever the size of the buffer, so the row check above
  // has to come first.
  if (status == 0) status = h5_status(H5Dread(ids.dataset, ids.compound, H5S_ALL, H5S_ALL, H5P_DEFAULT, buffer.data()));
}

void h5r_read_whole_ch_member(hid_t location, std::string_view name, std::string_view member, int length,
                              std::span<std::string> values, int& status) {
  if (status != 0) return;
  // A fixed-length string type cannot have size 0, so this must be refused before text_type is
  // called.
  if (length < 1) {
    h5r_refuse(name, " A text length of at least 1 is needed", status);
    return;
  }
  const auto L = static_cast<std::size_t>(length);
  // One flat block receives all texts, as the library writes them without gaps. It starts blank,
  // so entries beyond the table's last row come out as blank texts.
  std::vector<char> buffer(values.size() * L, ' ');
  const hid_t type = text_type(length);
  h5r_read_compound_member(location, name, member, type, std::as_writable_bytes(std::span<char>(buffer)), status);
  // Closed before the status test so that a failed read releases the type too.
  H5Tclose(type);
  if (status != 0) return;
  // Text i starts at i * L: with length 8 the third text takes characters 16 to 23. Trailing
  // blanks are kept, so each result has exactly L characters.
  for (std::size_t i = 0; i < values.size(); ++i) values[i].assign(buffer.data() + i * L, L);
}

namespace {

// Steps 1 to 3 of a column read: existence test and locate. False when the
// read ends here (S then says why).
bool column_locate(std::string_view file, std::string_view group, int& status, hid_t& location) {
  if (h5r_object_missing(file, group, status)) return false;
  // Column reads use a file slot of their own in the layer, column_file, apart from the ones used
  // by the array and scalar readers.
  if (!h5r_locate(file, group, h5r_layer().column_file, location)) {
    status = kH5rNoFile;
    return false;
  }
  return true;
}

// Rows of the table (1 for a scalar dataspace); false after a failure, which
// is left in h5r_hdferr.
bool table_rows(hid_t location, std::string_view table, std::int64_t& rows) {
  // A reference to the shared flag, so the error of the extent query is left where column_rows
  // picks it up.
  int& flag = h5r_hdferr();
  int rank = 0;
  H5Extents extents{};
  H5Extents max_extents{};
  h5r_get_dataset_dims(location, table, rank, extents, max_extents, flag);
  if (flag != 0) return false;
  std::size_t count = 0;
  // A count beyond any array is left for the caller's row limit to refuse.
  const bool fits = h5_element_count(extents.data(), rank, count) &&
                    count <= static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max());
  // A count that does not fit is replaced by the largest 64-bit value, which is certain to exceed
  // the INT32_MAX limit in column_rows.
  rows = fits ? static_cast<std::int64_t>(count) : std::numeric_limits<std::int64_t>::max();
  return true;
}

// Steps 1 to 4 of the array readers: existence test, locate and the row
// count (rows_wanted, or every row of the table when negative), which must
// fit an array. False when the read ends here (S then says why).
bool column_rows(std::string_view file, std::string_view group, std::string_view table, std::int64_t rows_wanted,
                 int& status, hid_t& location, std::int32_t& rows) {
  if (!column_locate(file, group, status, location)) return false;
  int& flag = h5r_hdferr();
  std::int64_t count = rows_wanted;
  // The table's size is asked for only when rows_wanted is negative. A given count is not compared
  // with the table here; a table with more rows than the destination is refused later, by the
  // member reader.
  if (count < 0 && !table_rows(location, table, count)) {
    status = flag;
    return false;
  }
  // Must precede the cast below, which would otherwise cut the count to 32 bits.
  if (count > INT32_MAX) {
    h5r_refuse(table, " The table has more rows than an array can hold", flag);
    status = flag;
    return false;
  }
  rows = static_cast<std::int32_t>(count);
  return true;
}

// The destination has room for one value, so a table with two or more rows is refused. Status is
// written only on failure, and value only on success.
template <class T>
void column_one(std::string_view file, std::string_view group, std::string_view table, std::string_view member,
                T& value, int& status) {
  hid_t location = 0;
  if (!column_locate(file, group, status, location)) return;
  T buffer{};
  int& flag = h5r_hdferr();
  h5r_read_compound_member(location, table, member, h5_memory_type<T>(),
                           std::as_writable_bytes(std::span<T>(&buffer, 1)), flag);
  if (flag != 0) {
    status = flag;
  } else {
    value = buffer;
  }
}

// rows_wanted < 0: every row of the table.
template <class T>
void column_array(std::string_view file, std::string_view group, std::string_view table, std::string_view member,
                  PArray<T, 1>& values, std::int64_t rows_wanted, int& status) {
  hid_t location = 0;
  std::int32_t rows = 0;
  if (!column_rows(file, group, table, rows_wanted, status, location, rows)) return;
  int& flag = h5r_hdferr();
  // The row count matters only for an array without storage. An existing array keeps its size,
  // which then sets the room: 10 elements cannot take a table of 12 rows, while a table of 7
  // leaves the last 3 unwritten.
  if (!values.has_storage()) values.allocate_extents({rows});
  h5r_read_compound_member(location, table, member, h5_memory_type<T>(),
                           std::as_writable_bytes(values.span()), flag);
  // Unlike column_one, this also writes 0 on success and so clears an older status.
  status = flag;
}

void column_texts(std::string_view file, std::string_view group, std::string_view table, std::string_view member,
                  PArray<FixedText, 1>& values, std::int64_t rows_wanted, int length, int& status) {
  hid_t location = 0;
  std::int32_t rows = 0;
  if (!column_rows(file, group, table, rows_wanted, status, location, rows)) return;
  int& flag = h5r_hdferr();
  if (!values.has_storage()) values.allocate_extents({rows}, length);
  // The array is blanked before the read, so its earlier texts are gone even when the read then
  // fails.
  blank_fill(values.chars());
  // Sized by the array, not by the row count, because an array that already had storage may differ
  // from it.
  std::vector<std::string> texts(static_cast<std::size_t>(values.size()));
  h5r_read_whole_ch_member(location, table, member, length, std::span<std::string>(texts), flag);
  status = flag;
  if (flag != 0) return;
  // The array counts its elements from 1, the vector from 0.
  for (std::size_t i = 0; i < texts.size(); ++i) values.set_text(texts[i], static_cast<std::int64_t>(i) + 1);
}

}  // namespace

// The type of value selects the instance of column_one and with it the HDF5 memory type, here and
// in the two readers below.
void h5r_read_column_i4(std::string_view f, std::string_view p, std::string_view t, std::string_view m,
                        std::int32_t& value, int& status) {
  column_one(f, p, t, m, value, status);
}
void h5r_read_column_r4(std::string_view f, std::string_view p, std::string_view t, std::string_view m, float& value,
                        int& status) {
  column_one(f, p, t, m, value, status);
}
void h5r_read_column_r8(std::string_view f, std::string_view p, std::string_view t, std::string_view m, double& value,
                        int& status) {
  column_one(f, p, t, m, value, status);
}

void h5r_read_column_ch_n(std::string_view f, std::string_view p, std::string_view t, std::string_view m,
                          std::string& value, int length, int& status) {
  hid_t location = 0;
  if (!column_locate(f, p, status, location)) return;
  // A length below 1 must not reach the string constructor as a huge unsigned size;
  // h5r_read_whole_ch_member then refuses it.
  std::string work(static_cast<std::size_t>(length > 0 ? length : 0), ' ');
  int& flag = h5r_hdferr();
  // The span holds one text, so only a table with at most one row passes.
  h5r_read_whole_ch_member(location, t, m, length, std::span<std::string>(&work, 1), flag);
  if (flag != 0) {
    status = flag;
  } else {
    value = std::move(work);
  }
}

// The -1 stands for every row of the table, here and in the other readers without a row count.
void h5r_read_column_i4_all(std::string_view f, std::string_view p, std::string_view t, std::string_view m,
                            PArray<std::int32_t, 1>& values, int& status) {
  column_array(f, p, t, m, values, -1, status);
}
void h5r_read_column_r4_all(std::string_view f, std::string_view p, std::string_view t, std::string_view m,
                            PArray<float, 1>& values, int& status) {
  column_array(f, p, t, m, values, -1, status);
}
void h5r_read_column_r8_all(std::string_view f, std::string_view p, std::string_view t, std::string_view m,
                            PArray<double, 1>& values, int& status) {
  column_array(f, p, t, m, values, -1, status);
}
void h5r_read_column_ch_all(std::string_view f, std::string_view p, std::string_view t, std::string_view m,
                            PArray<FixedText, 1>& values, int length, int& status) {
  column_texts(f, p, t, m, values, -1, length, status);
}
void h5r_read_column_ch(std::string_view f, std::string_view p, std::string_view t, std::string_view m,
                        PArray<FixedText, 1>& values, int length, int& status) {
  column_texts(f, p, t, m, values, -1, length, status);
}
// A negative n becomes 0 because column_rows would take it as a request for every row. The other
// readers with a row count do the same.
void h5r_read_column_i4_n(std::string_view f, std::string_view p, std::string_view t, std::string_view m,
                          PArray<std::int32_t, 1>& values, int n, int& status) {
  column_array(f, p, t, m, values, n < 0 ? 0 : n, status);
}
void h5r_read_column_r4_n(std::string_view f, std::string_view p, std::string_view t, std::string_view m,
                          PArray<float, 1>& values, int n, int& status) {
  column_array(f, p, t, m, values, n < 0 ? 0 : n, status);
}
void h5r_read_column_r8_n(std::string_view f, std::string_view p, std::string_view t, std::string_view m,
                          PArray<double, 1>& values, int n, int& status) {
  column_array(f, p, t, m, values, n < 0 ? 0 : n, status);
}
void h5r_read_column_ch_rows(std::string_view f, std::string_view p, std::string_view t, std::string_view m,
                             PArray<FixedText, 1>& values, int n, int length, int& status) {
  column_texts(f, p, t, m, values, n < 0 ? 0 : n, length, status);
}

// Reads the column from its first row into the caller's storage; the last argument has no effect.
// Status reports only a failure to find or open the file or group. An error of the read itself
// stays in h5r_hdferr(), where the caller has to look for it.
void h5r_read_column_i4_slab(std::string_view f, std::string_view p, std::string_view t, std::string_view m,
                             std::span<std::int32_t> values, int& status, int ignored) {
  (void)ignored;
  hid_t location = 0;
  int local = 0;
  if (!column_locate(f, p, local, location)) {
    status = local;  // file or group missing
    return;
  }
  h5r_read_compound_member(location, t, m, H5T_NATIVE_INT32, std::as_writable_bytes(values), h5r_hdferr());
}

// The overloads have no status argument: the result is in h5r_hdferr(). Several members can be
// read in a row and the flag tested once, since the reads after a failure do nothing.
void h5r_read_member(hid_t location, std::string_view name, std::string_view member, std::span<std::int32_t> values) {
  h5r_read_compound_member(location, name, member, H5T_NATIVE_INT32, std::as_writable_bytes(values), h5r_hdferr());
}
void h5r_read_member(hid_t location, std::string_view name, std::string_view member, std::span<float> values) {
  h5r_read_compound_member(location, name, member, H5T_NATIVE_FLOAT, std::as_writable_bytes(values), h5r_hdferr());
}
void h5r_read_member(hid_t location, std::string_view name, std::string_view member, std::span<double> values) {
  h5r_read_compound_member(location, name, member, H5T_NATIVE_DOUBLE, std::as_writable_bytes(values), h5r_hdferr());
}
void h5r_read_member(hid_t location, std::string_view name, std::string_view member, int length,
                     std::span<std::string> values) {
  h5r_read_whole_ch_member(location, name, member, length, values, h5r_hdferr());
}
void h5r_read_member(hid_t location, std::string_view name, std::string_view member, std::span<bool> values) {
  if (h5r_hdferr() != 0) return;
  // Flags are stored as integers, so they pass through a 4-byte list. It starts at 0, which makes
  // entries beyond the table's rows false.
  std::vector<std::int32_t> stored(values.size(), 0);
  h5r_read_member(location, name, member, std::span<std::int32_t>(stored));
  // Leaves the caller's flags unchanged when the read failed.
  if (h5r_hdferr() != 0) return;
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = stored[i] == 1;
}

}  // namespace vardolin
