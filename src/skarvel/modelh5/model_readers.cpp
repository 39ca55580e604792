// Readers of model.h5 for the price-series tool (see model_readers.hpp).
#include "skarvel/modelh5/model_readers.hpp"

#include "config/environment/environment.hpp"
#include "h5/read/h5_read_column.hpp"
#include "h5/read/h5_read_dataset.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/read/h5_read_layer.hpp"
#include "util/arrays/parray.hpp"
#include "util/text/fixed_text.hpp"

#include <utility>
#include <vector>

namespace vardolin {

namespace {

// Reads parameters, coupling codes and area names from model.h5 through the HDF5 reading layer.
// Table reads first ask rows_of for the row count, which also clears the layer's error flag, and
// then fetch the columns with that count. Only the parameter column is kept between calls, in one
// static vector without locking; the other answers are read from the file each time.
std::vector<std::int32_t>& cache() {
  static std::vector<std::int32_t> values;
  return values;
}

std::string model_file() { return std::string(trimmed(Standardfilnavn.model)); }

// Rows of a table (first extent), 0 when it cannot be read.
std::int32_t rows_of(const std::string& file, std::string_view group, std::string_view table) {
  // The layer's error flag would stop every later read after one failed
  // read (a missing watercourse, say); each read here starts clean.
  h5r_hdferr() = 0;
  PArray<std::int32_t, 1> shape;
  if (h5r_get_dataset_shape(file, group, table, shape) != 0 || !shape.has_storage() || shape.size() < 1) return 0;
  // The extent is taken at the array's own lower bound, and a negative one becomes 0, so callers
  // need only test for less than 1.
  return std::max(shape(shape.lower(1)), 0);
}

// Non-zero coupling codes of one watercourse.
std::int32_t coupled_of(const std::string& file, std::string_view watercourse) {
  // Area names arrive blank-padded from the table, so they are trimmed before they become part of
  // the group path.
  std::string name(trimmed(watercourse));
  UPCASE(name);
  const std::string group = "hydro_data/" + name;
  const std::int32_t n = rows_of(file, group, "Module_data");
  if (n < 1) return 0;
  PArray<std::int32_t, 1> codes;
  int status = 0;
  // Relies on the error flag that rows_of has just cleared; calling it without that step could let
  // an earlier failure stop the read.
  h5r_read_column_i4_n(file, group, "Module_data", "copl_kode", codes, n, status);
  if (status != 0 || !codes.has_storage()) return 0;
  std::int32_t count = 0;
  for (std::int32_t i = 1; i <= n; ++i)
    if (codes(i) != 0) ++count;
  return count;
}

// The columns of /area_names; false when they cannot be read.
bool area_table(const std::string& file, PArray<FixedText, 1>& names, PArray<std::int32_t, 1>& numbers,
                std::int32_t& rows) {
  rows = rows_of(file, "", "area_names");
  if (rows < 1) return false;
  int status = 0;
  h5r_read_column_ch_rows(file, "/", "area_names", "name", names, rows, 64, status);
  if (status != 0) return false;
  h5r_read_column_i4_n(file, "/", "area_names", "number", numbers, rows, status);
  return status == 0 && names.has_storage() && numbers.has_storage();
}

}  // namespace

void HentHydroParametreH5() {
  // Emptied before the first possible return, so a failed read cannot leave old values behind.
  cache().clear();
  const std::string file = model_file();
  const std::int32_t n = rows_of(file, "hydro_data", "hydro_parameters");
  if (n < 1) return;
  PArray<std::int32_t, 1> values;
  int status = 0;
  h5r_read_column_i4_n(file, "hydro_data", "hydro_parameters", "value", values, n, status);
  if (status != 0 || !values.has_storage()) return;
  for (std::int32_t i = 1; i <= n; ++i) cache().push_back(values(i));
}

std::int32_t LesHydroParameterH5(std::int32_t r) {
  // An empty cache is the sign of "not read yet", so a failed read or a table without rows is
  // tried again at the next call.
  if (cache().empty()) HentHydroParametreH5();
  // The size test guards short tables: with three rows, r = 4 gives -1, while r = 3 returns the
  // element at index 2.
  if (r < 1 || r > 4 || static_cast<std::size_t>(r) > cache().size()) return -1;
  return cache()[static_cast<std::size_t>(r - 1)];
}

std::int32_t TellKobledeModulerH5(std::optional<std::int32_t> area) {
  const std::string file = model_file();
  std::int32_t count = 0;
  if (h5r_object_exists(file, "area_names")) {
    PArray<FixedText, 1> names;
    PArray<std::int32_t, 1> numbers;
    std::int32_t rows = 0;
    // An /area_names that exists but cannot be read gives 0; the walk over hydro_data below is
    // used only when the table is absent.
    if (!area_table(file, names, numbers, rows)) return 0;
    for (std::int32_t i = 1; i <= rows; ++i) {
      if (area && numbers(i) != *area) continue;
      count += coupled_of(file, std::as_const(names)(i));
      // Stops at the first row with the number, so a duplicate number is not counted twice.
      // Without an area each row adds its count, repeated names included.
      if (area) break;
    }
    return count;
  }
  int members = 0;
  // On this path `area` has no effect: the members carry no area numbers to compare with.
  if (h5r_count_group_members(file, "", "hydro_data", members) != 0) return 0;
  for (int i = 0; i < members; ++i) {
    std::string member;
    if (h5r_group_member_name(file, "", "hydro_data", i, member) != 0) continue;
    // The parameter table is the one member that is not a watercourse.
    if (std::string(trimmed(member)) == "hydro_parameters") continue;
    count += coupled_of(file, member);
  }
  return count;
}

std::string HentOmraadenavnH5(std::int32_t area) {
  std::string result = "Error: name not found";
  PArray<FixedText, 1> names;
  PArray<std::int32_t, 1> numbers;
  std::int32_t rows = 0;
  if (area_table(model_file(), names, numbers, rows)) {
    for (std::int32_t i = 1; i <= rows; ++i) {
      if (numbers(i) == area) {
        result = std::string(std::as_const(names)(i));
        break;
      }
    }
  }
  // Applies to both outcomes: the 21-character error text gets 43 blanks, and a longer name would
  // be cut at 64.
  result.resize(64, ' ');
  return result;
}

// The next LesHydroParameterH5 call finds the cache empty and reads the file named at that time.
void reset_model_readers() { cache().clear(); }

}  // namespace vardolin
