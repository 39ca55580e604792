// Compound tables of the HDF5 writing layer.
#include "h5/write/h5_write_compound.hpp"

#include "h5/write/h5_write_file.hpp"
#include "h5/write/h5_write_layer.hpp"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

namespace vardolin {

namespace {

// Collects columns for named compound tables in memory and writes a table as one HDF5 dataset of
// records. An add finds or starts the table's entry in its file's registry, checks row count and
// member name, and copies the values into a column entry. A flush gathers those entries by kind
// into contiguous work areas and hands the table to the writer, which builds the types, replaces
// the old dataset and writes member by member. The per-kind counters tie the steps together: an
// add raises them, the flush sizes the work areas by them, and the writer checks them and sets
// them back to 0. Adds report through their status argument, the writer through the layer's
// h5w_hdferr.
enum class Kind { Char, Int, Real, Double };

// Width of a text held in a column before it is written.
constexpr std::size_t kColumnTextWidth = 256;

// Returns a reference so that link_column can raise the counter in place. Double leaves the switch
// and is served by the last return.
int& kind_counter(h5_compound_entry& table, Kind kind) {
  switch (kind) {
    case Kind::Char: return table.char_columns;
    case Kind::Int: return table.int_columns;
    case Kind::Real: return table.real_columns;
    case Kind::Double: break;
  }
  return table.double_columns;
}

// Trims before cutting, so trailing blanks do not count towards the width; a width of npos just
// trims.
std::string cut(std::string_view text, std::size_t width) {
  text = h5_trim(text);
  return std::string(text.substr(0, std::min(text.size(), width)));
}

// A column about to be added: its tag, its kind, how many values it brings
// and how to fill a column entry with `rows` values.
struct NewColumn {
  const char* tag;
  Kind kind;
  bool scalar;
  bool trimmed_file_in_message;  // duplicate message shows the file name stripped
  // A scalar counts as 1. This number is compared with the table's row count.
  std::size_t values;
  // One of these spans is set, the one that matches kind. They and the text view borrow the
  // caller's memory, so they must stay valid until link_column has copied the values.
  std::span<const std::int32_t> ints;
  std::span<const float> reals;
  std::span<const double> doubles;
  std::span<const std::string> texts;
  std::string_view text;  // the one text of a "CH" column
};

void print_duplicate(std::string_view column, std::string_view compound, std::string_view file, bool stripped) {
  h5w_print("Error: The field " + std::string(column) + " is multiple defined for the compound " +
            std::string(compound) + " for file: " + std::string(stripped ? h5w_strip(file) : file) + ".");
}

void print_row_mismatch(std::string_view column, std::string_view compound, std::string_view file) {
  h5w_print("Error: The number of indeces in the field " + std::string(column) + " in compound " +
            std::string(compound) + " for file: " + std::string(h5w_strip(file)) +
            ". This is not allowed and must be changed.");
}

// 1: the table has a column of that name; 2: one whose member name (first 20
// characters) is the same; 0: neither.
int name_clash(h5_compound_entry& table, std::string_view column, std::string& other) {
  // "surface_water_level_mean" and "surface_water_level_max" share their first 20 characters, so
  // the second one added gives 2. Columns already linked differ in those 20 characters, so at most
  // one can match, and the order of the list does not matter.
  const std::string wanted = cut(column, std::string::npos);
  const std::string member = cut(column, kH5wMemberNameWidth);
  for (auto& c : table.columns.nodes) {
    if (!c) continue;
    // The full name is tested first, since equal names also share their first 20 characters and
    // would otherwise be reported as 2.
    if (h5_trim(c->column_name) == wanted) return 1;
    if (cut(c->column_name, kH5wMemberNameWidth) == member) {
      other = c->column_name;
      return 2;
    }
  }
  return 0;
}

// Step 3 of an add: the table of <group path, name>, created when missing.
std::shared_ptr<h5_compound_entry> find_or_start_table(h5_file_entry& file, std::string_view group,
                                                       std::string_view compound, std::size_t values) {
  // Name and group path together identify a table, so the same name in two groups gives two
  // entries. The list's first node is a placeholder and counts as not found.
  auto node = h5reg_find_compound(file.compounds, compound, group);
  if (node && *node != file.compounds.first()) return h5list_get<h5_compound_entry>(*node);
  auto table = std::make_shared<h5_compound_entry>();
  table->file_id = file.file_id;
  table->name = std::string(h5_trim(compound));
  table->group_path = std::string(h5_trim(group));
  // The file id is the starting value; a non-zero id from the group path takes its place below.
  table->location_id = file.file_id;
  const hid_t location = h5w_open_group_path(file, group);
  if (location != 0) table->location_id = location;
  // A group path that failed must not put the table at the root: its write
  // fails and says so.
  if (h5w_path_failed(file, group, location)) table->location_id = -1;
  // Provisional: while the table has no columns, link_column sets the row count again from the
  // column it receives.
  table->row_count = static_cast<int>(values);
  h5list_insert(file.compounds, file.compounds.first(), table);
  ++file.compound_count;
  return table;
}

// Steps 4 to 7 of an add, on a found table.
int link_column(h5_compound_entry& table, std::string_view file, std::string_view compound,
                std::string_view column, const NewColumn& c) {
  // An emptied table (written, or never given a column) takes its row count
  // from the next column.
  if (table.columns.empty()) table.row_count = static_cast<int>(c.values);
  // A table of 10 rows refuses an array of 8 with status 2. A scalar brings one value, so among
  // tables with rows it fits those of one row.
  if (table.row_count > 0 && static_cast<std::size_t>(table.row_count) != c.values) {
    print_row_mismatch(column, compound, file);
    return 2;
  }
  const std::size_t rows = static_cast<std::size_t>(std::max(table.row_count, 0));
  // A row count of 0 skips the test above, so an array of 5 numbers for a table of 0 rows is
  // stopped here.
  if (!c.scalar && c.kind != Kind::Char && c.values > rows) return kH5wRefused;
  std::string other;
  const int clash = name_clash(table, column, other);
  if (clash == 1) {
    print_duplicate(column, compound, file, c.trimmed_file_in_message);
    return 1;
  }
  if (clash == 2) {
    h5w_print("Error: The field " + std::string(column) + " has the same first 20 characters as the field " +
              other + " in the compound " + std::string(compound) + " for file: " + std::string(h5w_strip(file)) +
              ".");
    return 1;
  }
  // Built after the checks have passed, so a refused column changes neither the column list nor
  // the counters.
  auto entry = std::make_shared<h5_column_entry>();
  entry->compound_name = table.name;
  entry->column_name = std::string(h5_trim(column));
  entry->type_tag = c.tag;
  // Number of values the entry keeps. The numeric cases below fill that many with zeros and then
  // copy no more than the source holds, so a short span leaves zeros at the end.
  const std::size_t stored = c.scalar ? 1 : (c.kind == Kind::Char ? c.values : rows);
  switch (c.kind) {
    case Kind::Int:
      entry->int_values.assign(stored, 0);
      std::copy_n(c.ints.begin(), std::min(stored, c.ints.size()), entry->int_values.begin());
      break;
    case Kind::Real:
      entry->real_values.assign(stored, 0.0f);
      std::copy_n(c.reals.begin(), std::min(stored, c.reals.size()), entry->real_values.begin());
      break;
    case Kind::Double:
      entry->double_values.assign(stored, 0.0);
      std::copy_n(c.doubles.begin(), std::min(stored, c.doubles.size()), entry->double_values.begin());
      break;
    case Kind::Char:
      if (c.scalar) {
        // A single text comes from c.text, as the texts span of a "CH" column is empty. The flush
        // cuts it again to the width used in the file.
        entry->text_values.push_back(std::string(c.text.substr(0, std::min(c.text.size(), kColumnTextWidth))));
      } else {
        for (const std::string& t : c.texts) entry->text_values.push_back(t.substr(0, kColumnTextWidth));
      }
      break;
  }
  // Must go up with the list: the flush sizes its name and value arrays by these counters and
  // passes over columns beyond them.
  ++kind_counter(table, c.kind);
  // Unlike the list of compounds, this one has no placeholder: its first node is a real column, so
  // the first add has to start the list.
  if (table.columns.empty()) {
    h5list_init(table.columns, entry);
  } else {
    h5list_insert(table.columns, table.columns.first(), entry);
  }
  return 0;
}

void add_column(std::string_view file, std::string_view group, std::string_view compound, std::string_view column,
                const NewColumn& c, int& status) {
  // Set before the early return, so status speaks for the column checks alone.
  status = 0;
  // A file that could not be opened (the status was set) takes no table: it
  // would stay bound to no location once the file is open.
  auto entry = h5w_remembered_file(h5w_layer().column_file, file);
  if (!entry || !entry->open) return;
  // The value count matters here just when a table is started; link_column compares it with the
  // row count of a table that already has columns.
  auto table = find_or_start_table(*entry, group, compound, c.values);
  status = link_column(*table, file, compound, column, c);
}

// The column of an array of T (or, `scalar`, of its one value).
template <class T>
NewColumn values_column(const char* tag, bool scalar, std::span<const T> values) {
  NewColumn c{};
  c.tag = tag;
  c.scalar = scalar;
  c.values = scalar ? 1 : values.size();
  // Chosen at compile time, because a span assignment compiles just for its own element type.
  if constexpr (std::is_same_v<T, std::int32_t>) {
    c.kind = Kind::Int;
    c.ints = values;
  } else if constexpr (std::is_same_v<T, float>) {
    c.kind = Kind::Real;
    c.reals = values;
  } else if constexpr (std::is_same_v<T, double>) {
    c.kind = Kind::Double;
    c.doubles = values;
  } else {
    static_assert(std::is_same_v<T, std::string>, "integer, real, double or text columns");
    c.kind = Kind::Char;
    c.texts = values;
  }
  return c;
}

// The span points at value itself, so the result must be used while the caller's variable still
// exists. The add functions pass their own parameter, which outlives the call.
template <class T>
NewColumn value_column(const char* tag, const T& value) {
  return values_column(tag, true, std::span<const T>(&value, 1));
}

// Closes what a compound write made, in the order of making.
struct CompoundIds {
  // -1 marks an id not made yet, so the destructor closes just what exists when a write stops half
  // way.
  hid_t xfer = -1, space = -1, string_type = -1, record_type = -1, dataset = -1;
  std::vector<hid_t> member_types;
  ~CompoundIds() {
    if (dataset >= 0) H5Dclose(dataset);
    if (space >= 0) H5Sclose(space);
    if (record_type >= 0) H5Tclose(record_type);
    // Ids enter this list after their creation was checked, so no test is needed here.
    for (hid_t t : member_types) H5Tclose(t);
    if (string_type >= 0) H5Tclose(string_type);
    if (xfer >= 0) H5Pclose(xfer);
  }
};

template <class T>
void release(std::vector<T>& v) {
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  std::vector<T>().swap(v);
}

}  // namespace

// ---- the add family ---------------------------------------------------------

void h5w_add_column_i4(std::string_view file, std::string_view group, std::string_view compound,
                       std::string_view column, std::int32_t value, int& status) {
  NewColumn c = value_column("I4", value);
  c.trimmed_file_in_message = true;
  add_column(file, group, compound, column, c, status);
}

void h5w_add_column_i4_array(std::string_view file, std::string_view group, std::string_view compound,
                             std::string_view column, std::span<const std::int32_t> values, int& status) {
  add_column(file, group, compound, column, values_column("I4(:)", false, values), status);
}

void h5w_add_column_r4(std::string_view file, std::string_view group, std::string_view compound,
                       std::string_view column, float value, int& status) {
  add_column(file, group, compound, column, value_column("R4", value), status);
}

void h5w_add_column_r4_array(std::string_view file, std::string_view group, std::string_view compound,
                             std::string_view column, std::span<const float> values, int& status) {
  add_column(file, group, compound, column, values_column("R4(:)", false, values), status);
}

void h5w_add_column_r8(std::string_view file, std::string_view group, std::string_view compound,
                       std::string_view column, double value, int& status) {
  add_column(file, group, compound, column, value_column("R8", value), status);
}

void h5w_add_column_r8_array(std::string_view file, std::string_view group, std::string_view compound,
                             std::string_view column, std::span<const double> values, int& status) {
  add_column(file, group, compound, column, values_column("R8(:)", false, values), status);
}

void h5w_add_column_ch(std::string_view file, std::string_view group, std::string_view compound,
                       std::string_view column, std::string_view value, int& status) {
  // The empty span merely selects the text kind; the text itself travels in c.text, without a copy
  // into a std::string.
  NewColumn c = values_column("CH", true, std::span<const std::string>());
  c.text = value;
  add_column(file, group, compound, column, c, status);
}

void h5w_add_column_ch_array(std::string_view file, std::string_view group, std::string_view compound,
                             std::string_view column, std::span<const std::string> values, int& status) {
  NewColumn c = values_column("CH(:)", false, values);
  c.trimmed_file_in_message = true;
  add_column(file, group, compound, column, c, status);
}

// Finds or starts a table without adding a column; the column name serves the message alone. The
// result is null when the file is not open. On a row mismatch status is 2 and the table is still
// returned.
std::shared_ptr<h5_compound_entry> h5w_open_compound(std::string_view file, std::string_view group,
                                                     std::string_view compound, std::string_view column,
                                                     int values, int& status) {
  status = 0;
  auto entry = h5w_remembered_file(h5w_layer().column_file, file);
  if (!entry || !entry->open) return nullptr;
  const std::size_t n = static_cast<std::size_t>(std::max(values, 0));
  auto table = find_or_start_table(*entry, group, compound, n);
  // Same rule as in link_column: a table without columns takes the new row count, and a negative
  // count was turned into 0 above.
  if (table->columns.empty()) table->row_count = static_cast<int>(n);
  if (table->row_count > 0 && static_cast<std::size_t>(table->row_count) != n) {
    print_row_mismatch(column, compound, file);
    status = 2;
  }
  return table;
}

// ---- flush and write --------------------------------------------------------

void h5w_flush_compound(std::string_view file, std::string_view group, std::string_view compound) {
  // Looks the file up without creating it, so flushing an unknown file or table does nothing.
  auto entry = h5w_find_file(file);
  if (!entry) return;
  auto node = h5reg_find_compound(entry->compounds, compound, group);
  if (!node || *node == entry->compounds.first()) return;
  std::shared_ptr<h5_compound_entry> table = h5list_get<h5_compound_entry>(*node);
  const std::size_t rows = static_cast<std::size_t>(std::max(table->row_count, 0));
  const auto nc = static_cast<std::size_t>(table->char_columns);
  const auto ni = static_cast<std::size_t>(table->int_columns);
  const auto nr = static_cast<std::size_t>(table->real_columns);
  const auto nd = static_cast<std::size_t>(table->double_columns);
  // Name arrays get one place per counted column and value arrays rows places per column. Column k
  // of a kind fills places k * rows up to (k + 1) * rows - 1: with 3 rows, the second integer
  // column (k = 1) takes 3 to 5.
  table->char_names.assign(nc, std::string());
  table->int_names.assign(ni, std::string());
  table->real_names.assign(nr, std::string());
  table->double_names.assign(nd, std::string());
  table->text_table.assign(rows * nc, std::string());
  table->int_table.assign(rows * ni, 0);
  table->real_table.assign(rows * nr, 0.0f);
  table->double_table.assign(rows * nd, 0.0);
  // One running index per kind, so columns of different kinds may be mixed in the list.
  std::size_t ic = 0, ii = 0, ir = 0, id = 0;
  for (auto& column : table->columns.nodes) {
    if (!column || !h5_same_name(column->compound_name, table->name)) continue;
    // The first two characters give the kind for scalars and arrays alike: "I4(:)" and "I4" both
    // become "I4".
    const std::string_view tag = std::string_view(column->type_tag).substr(0, 2);
    const std::string member = cut(column->column_name, kH5wMemberNameWidth);
    if (tag == "I4" && ii < ni) {
      table->int_names[ii] = member;
      // A column with fewer values than rows leaves the zeros from the assign above in the
      // remaining rows.
      std::copy_n(column->int_values.begin(), std::min(rows, column->int_values.size()),
                  table->int_table.begin() + static_cast<std::ptrdiff_t>(ii * rows));
      ++ii;
    } else if (tag == "R4" && ir < nr) {
      table->real_names[ir] = member;
      std::copy_n(column->real_values.begin(), std::min(rows, column->real_values.size()),
                  table->real_table.begin() + static_cast<std::ptrdiff_t>(ir * rows));
      ++ir;
    } else if (tag == "R8" && id < nd) {
      table->double_names[id] = member;
      std::copy_n(column->double_values.begin(), std::min(rows, column->double_values.size()),
                  table->double_table.begin() + static_cast<std::ptrdiff_t>(id * rows));
      ++id;
    } else if (tag == "CH" && ic < nc) {
      table->char_names[ic] = member;
      // Rows without a text keep the empty string, which the writer turns into blanks.
      for (std::size_t r = 0; r < rows && r < column->text_values.size(); ++r) {
        table->text_table[ic * rows + r] = cut(column->text_values[r], kH5wCompoundTextWidth);
      }
      ++ic;
    }
  }
  // Passing the entry itself spares the writer a second lookup.
  h5w_write_compound(file, table->group_path, table->name, table.get());
  // The columns go after a failed write as well, so a later flush does not repeat them. The
  // table's entry stays registered, and the next column sets its row count anew.
  h5reg_free_columns(table->columns);
  h5list_free(table->columns);
  table->row_count = 0;
}

void h5w_write_compound(std::string_view file, std::string_view group, std::string_view compound,
                        h5_compound_entry* entry) {
  // Owns the table found below for the whole call, since entry is a plain pointer into it.
  std::shared_ptr<h5_compound_entry> found;
  if (entry == nullptr) {
    auto file_entry = h5w_file_or_create(file);
    if (!file_entry) return;
    auto node = h5reg_find_compound(file_entry->compounds, compound, group);
    if (!node || *node == file_entry->compounds.first()) return;
    found = h5list_get<h5_compound_entry>(*node);
    entry = found.get();
  }
  h5_compound_entry& table = *entry;
  H5WriteLayer& layer = h5w_layer();
  const std::size_t rows = static_cast<std::size_t>(std::max(table.row_count, 0));
  const std::size_t nc = table.char_names.size(), ni = table.int_names.size(), nr = table.real_names.size(),
                    nd = table.double_names.size();
  // The work areas must hold every member's rows. A flush gathers them just
  // before; a table written without one (its columns added since the last
  // write) has none: nothing is read from them, and the collected columns
  // stay for the flush.
  const auto counted = [](int columns) { return static_cast<std::size_t>(std::max(columns, 0)); };
  // Two integer columns added without a flush give int_columns = 2 while int_names is empty, so
  // the write is refused here.
  if (nc != counted(table.char_columns) || ni != counted(table.int_columns) || nr != counted(table.real_columns) ||
      nd != counted(table.double_columns) || table.text_table.size() < rows * nc ||
      table.int_table.size() < rows * ni || table.real_table.size() < rows * nr ||
      table.double_table.size() < rows * nd) {
    // An earlier failure is kept, as h5w_hdferr holds the first one.
    if (layer.h5w_hdferr == 0) layer.h5w_hdferr = kH5wRefused;
    h5w_print(" Error writing compounddata to HDF5 for file: " + std::string(file));
    return;
  }
  H5wFirstFailure failure;
  // With a failure already stored, the steps below are skipped, but the message is still printed
  // and the work areas are released.
  failure.status = layer.h5w_hdferr;
  {
    // The inner block makes the destructor close the ids before the status is published; results
    // of those closes are not recorded.
    CompoundIds ids;
    const std::string name(h5_trim(table.name));
    // Build everything the new table needs before the old one goes.
    if (failure.status == 0) {
      ids.xfer = H5Pcreate(H5P_DATASET_XFER);
      // The columns are written one at a time into whole records. Preserving the buffer keeps the
      // members already written while another one is being set.
      if (failure(ids.xfer) == 0) failure(H5Pset_preserve(ids.xfer, true));
    }
    table.rank = 1;
    if (failure.status == 0) {
      // With 0 rows an empty dataset is still created; the data writes further down are skipped.
      const hsize_t extent = rows;
      ids.space = H5Screate_simple(1, &extent, nullptr);
      failure(ids.space);
    }
    if (failure.status == 0) {
      ids.string_type = H5Tcopy(H5T_C_S1);
      if (failure(ids.string_type) == 0 && failure(H5Tset_size(ids.string_type, kH5wCompoundTextWidth)) == 0) {
        failure(H5Tset_strpad(ids.string_type, H5T_STR_SPACEPAD));
      }
    }
    // Size of one packed record, without padding. One real, two integers and one double give 4 + 8
    // + 8 = 20 bytes, with offsets 0, 4, 8 and 12.
    const std::size_t record = kH5wCompoundTextWidth * nc + sizeof(float) * nr + sizeof(std::int32_t) * ni +
                               sizeof(double) * nd;
    struct Member {
      std::string name;
      hid_t type;
      std::size_t size;
      const void* column;  // rows values
    };
    std::vector<Member> members;
    // Sized once, before the loop: members keep pointers into these blocks, and they must stay
    // valid until the last write.
    std::vector<std::vector<char>> text_columns(nc);
    for (std::size_t k = 0; k < nc; ++k) {
      std::vector<char>& block = text_columns[k];
      // Filling with blanks first pads short texts to the full width, as the space-padded type
      // expects; no terminator is written.
      block.assign(rows * kH5wCompoundTextWidth, ' ');
      for (std::size_t r = 0; r < rows; ++r) {
        const std::string& t = table.text_table[k * rows + r];
        std::memcpy(block.data() + r * kH5wCompoundTextWidth, t.data(), std::min(t.size(), kH5wCompoundTextWidth));
      }
      members.push_back({table.char_names[k], ids.string_type, kH5wCompoundTextWidth, block.data()});
    }
    // Reals follow the texts, then integers, then doubles. This order sets the offsets in the
    // record, so changing it changes the layout in the file.
    for (std::size_t k = 0; k < nr; ++k) {
      members.push_back({table.real_names[k], H5T_NATIVE_FLOAT, sizeof(float), table.real_table.data() + k * rows});
    }
    for (std::size_t k = 0; k < ni; ++k) {
      members.push_back({table.int_names[k], H5T_NATIVE_INT, sizeof(std::int32_t), table.int_table.data() + k * rows});
    }
    for (std::size_t k = 0; k < nd; ++k) {
      members.push_back({table.double_names[k], H5T_NATIVE_DOUBLE, sizeof(double), table.double_table.data() + k * rows});
    }
    if (failure.status == 0 && record > 0) {
      ids.record_type = H5Tcreate(H5T_COMPOUND, record);
      failure(ids.record_type);
      std::size_t offset = 0;
      // First pass: the complete record type, each member placed where the one before it ended.
      for (const Member& m : members) {
        if (failure.status != 0) break;
        failure(H5Tinsert(ids.record_type, m.name.c_str(), offset, m.type));
        offset += m.size;
      }
      // Second pass: a memory type per member, holding that member alone at offset 0. HDF5 matches
      // compound members by name, so a contiguous column can be written straight into its place in
      // the records.
      for (const Member& m : members) {
        if (failure.status != 0) break;
        const hid_t one = H5Tcreate(H5T_COMPOUND, m.size);
        if (failure(one) != 0) break;
        // Stored before the insert, so it is closed even if the insert fails.
        ids.member_types.push_back(one);
        failure(H5Tinsert(one, m.name.c_str(), 0, m.type));
      }
    } else if (failure.status == 0) {
      failure(-1);  // a table without columns has no record type
    }
    // The new table is ready to be made: the old object of its name goes now.
    if (failure.status == 0) {
      // A table whose group path failed has location -1, so this check fails and nothing is
      // deleted or created.
      const htri_t exists = H5Lexists(table.location_id, name.c_str(), H5P_DEFAULT);
      if (failure(exists) == 0 && exists > 0) {
        failure(H5Ldelete(table.location_id, name.c_str(), H5P_DEFAULT));
        h5w_drop_kept_slabs(file);
      }
    }
    if (failure.status == 0) {
      const H5wOrderedAttributes dcpl(H5P_DATASET_CREATE);
      ids.dataset = H5Dcreate2(table.location_id, name.c_str(), ids.record_type, ids.space, H5P_DEFAULT,
                               dcpl.id(), H5P_DEFAULT);
      failure(ids.dataset);
    }
    // A conversion buffer of the table's own size: the library's default
    // (1 MiB, cleared on every write) made each column write of a small
    // table cost far more than its data.
    if (failure.status == 0 && rows > 0) failure(H5Pset_buffer(ids.xfer, record * rows, nullptr, nullptr));
    // Index k pairs a memory type with its column because both lists were filled in the same
    // order; a status of 0 here means that no type is missing.
    for (std::size_t k = 0; k < members.size() && failure.status == 0 && rows > 0; ++k) {
      failure(H5Dwrite(ids.dataset, ids.member_types[k], H5S_ALL, H5S_ALL, ids.xfer, members[k].column));
    }
  }
  layer.h5w_hdferr = failure.status;
  if (failure.status != 0) h5w_print(" Error writing compounddata to HDF5 for file: " + std::string(file));
  // Released after success and failure alike. The counters are zeroed with them, because the size
  // test at the top compares the two.
  release(table.char_names);
  release(table.int_names);
  release(table.real_names);
  release(table.double_names);
  release(table.text_table);
  release(table.int_table);
  release(table.real_table);
  release(table.double_table);
  table.char_columns = 0;
  table.int_columns = 0;
  table.real_columns = 0;
  table.double_columns = 0;
}

// ---- direct columns ---------------------------------------------------------

namespace {

// Adds a column to a table that is already being collected; it does not start one. The description
// is taken by value because it is changed below to fit the table's rows.
void put_buffer_column(std::string_view file, std::string_view compound, std::string_view column, NewColumn c,
                       int direct_slot) {
  auto file_entry = h5w_remembered_file(h5w_layer().buffer_file, file);
  if (!file_entry || !file_entry->open) return;
  h5_file_entry& entry = *file_entry;
  std::shared_ptr<h5_compound_entry> table;
  // The search goes by name without a group path, so the first table of that name in the list is
  // used.
  for (auto& t : entry.compounds.nodes) {
    if (t && t != *entry.compounds.first() && h5_same_name(t->name, compound)) {
      table = t;
      break;
    }
  }
  if (!table || table->columns.empty()) {
    h5w_print("Error: The compound " + std::string(compound) + " for the field " + std::string(column) +
              " is not collected for file: " + std::string(h5w_strip(file)) + ".");
    return;
  }
  const std::size_t rows = static_cast<std::size_t>(std::max(table->row_count, 0));
  // A table of 4 rows takes the first 4 of 6 values and refuses an array of 3.
  if (!c.scalar && c.values < rows) {
    h5w_print("Error: The number of indeces in the field " + std::string(column) + " in compound " +
              std::string(compound) + " for file: " + std::string(h5w_strip(file)) +
              ". This is not allowed and must be changed.");
    return;
  }
  // The column holds the table's rows: the first R values, or the value in
  // row 1 and zeros below it.
  std::vector<std::int32_t> ints;
  // With 3 rows the value 7 becomes 7, 0, 0. The column then counts as an array, so it is stored
  // with the table's row count.
  if (c.scalar && c.kind == Kind::Int) {
    ints.assign(rows, 0);
    if (rows > 0) ints[0] = c.ints[0];
    c.ints = ints;
    c.scalar = false;
  }
  // Set to the row count so that link_column accepts a longer array; for numbers it copies just
  // that many.
  c.values = rows;
  std::vector<std::string> texts;
  // Texts need their own shortened copy, because link_column stores the whole span it is given.
  if (c.kind == Kind::Char) {
    for (std::size_t r = 0; r < rows; ++r) texts.push_back(cut(c.texts[r], kH5wCompoundTextWidth));
    c.texts = texts;
  }
  // Counts just the columns that were linked. The slots are 0 for text, 1 for integers and 2 for
  // reals, as passed by the functions below.
  if (link_column(*table, file, compound, column, c) == 0) ++table->direct_fill[direct_slot];
}

}  // namespace

void h5w_put_buffer_column_i4_array(std::string_view file, std::string_view compound, std::string_view column,
                                    std::span<const std::int32_t> values) {
  put_buffer_column(file, compound, column, values_column("I4(:)", false, values), 1);
}

void h5w_put_buffer_column_i4(std::string_view file, std::string_view compound, std::string_view column,
                              std::int32_t value) {
  // Tagged as an array although it brings one value, because the value is spread over the table's
  // rows before it is linked.
  NewColumn c = value_column("I4(:)", value);
  put_buffer_column(file, compound, column, c, 1);
}

void h5w_put_buffer_column_r4_array(std::string_view file, std::string_view compound, std::string_view column,
                                    std::span<const float> values) {
  put_buffer_column(file, compound, column, values_column("R4(:)", false, values), 2);
}

void h5w_put_buffer_column_ch_array(std::string_view file, std::string_view compound, std::string_view column,
                                    std::span<const std::string> values) {
  put_buffer_column(file, compound, column, values_column("CH(:)", false, values), 0);
}

}  // namespace vardolin
