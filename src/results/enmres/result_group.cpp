// The result-group layout: series descriptors, the time_series_info and
// mapping tables, and the step-by-step group writer.
#include "results/enmres/result_group.hpp"

#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_columns.hpp"
#include "h5/resfile/resfile_series.hpp"
#include "h5/write/h5_write_layer.hpp"

#include <algorithm>

namespace vardolin {

namespace {

// Builds the description of a result series and lays out result groups in a result file, as
// tables, attributes and values. The free functions add the tables column by column, and a request
// they refuse shows only in the shared result-file status. ResultGroupWriter wraps them for one
// file: after its writes it reads the shared error state into its own failure mark, and once that
// is set every later step returns before writing. Tables and series are tied together by group
// name, so the same name must be passed to each step.
constexpr std::string_view kInfoGroup = "result_description/time_series_info";
constexpr std::string_view kMappingGroup = "result_description/mapping";

// Drops blanks only, not tabs or other white space; a text of nothing but blanks becomes empty.
// The result views the caller's characters, so it must not outlive them.
std::string_view trim_right(std::string_view s) {
  const auto last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

}  // namespace

void resseries_describe(result_series_descriptor& d, std::int32_t time_series_type,
                        std::int32_t type_of_collection, std::int32_t timestep, std::int32_t series_number,
                        std::string_view name, std::string_view legacy_name, std::string_view label,
                        std::string_view unit, std::int32_t accumulate, std::int32_t own, std::int32_t class_code,
                        std::optional<std::int32_t> value_source, std::optional<bool> detailed,
                        std::optional<std::int32_t> sequential_input) {
  d.series_number = series_number;
  d.time_series_type = time_series_type;
  d.type_of_collection = type_of_collection;
  d.timestep = timestep;
  const std::string_view n = trim_right(name);
  d.name_of_result = std::string(n.substr(0, std::min(n.size(), kResultNameWidth)));
  // Logicals are kept as -1 for true and 0 for false, so an `own` of 1 is stored as -1, and 2 as
  // 0.
  d.own_result = own == 1 ? -1 : 0;
  const std::string prefix = detailed.value_or(false) ? "Detaljmodell: " : "Enmagasinvariabel: ";
  attr_dict_add(d.attributes, "Modelvariabel", prefix + std::string(trim_right(legacy_name)));
  attr_dict_add(d.attributes, "Strelvik", trim_right(label));
  attr_dict_add(d.attributes, "Unit", trim_right(unit));
  d.accumulate = accumulate;
  d.class_code = class_code;
  // When an optional is not given, the field keeps what the descriptor already held, so a reused
  // descriptor carries its earlier value on.
  if (value_source) d.value_source = *value_source;
  if (sequential_input) d.sequential_input = *sequential_input;
}

void resseries_write_info(std::string_view file, std::string_view group, std::int32_t n,
                          std::span<const std::string> names, std::span<const std::int32_t> types,
                          std::span<const std::int32_t> collections, std::span<const std::int32_t> timesteps,
                          std::span<const std::int32_t> counts, std::optional<bool> write_now) {
  // A negative n counts as no rows. The length check must come before the calls of first(rows)
  // below, which require at least that many elements.
  const std::size_t rows = static_cast<std::size_t>(std::max(n, 0));
  if (names.size() < rows || types.size() < rows || collections.size() < rows || timesteps.size() < rows ||
      counts.size() < rows) {
    resfile_status() = kH5wRefused;
    return;
  }
  const std::string_view table = trim_right(group);
  std::vector<std::string> padded;
  for (std::size_t i = 0; i < rows; ++i) padded.emplace_back(trim_right(names[i]));
  resfile_add_column_char_array(1, file, kInfoGroup, table, "name_of_result", padded);
  resfile_add_column_int_array(1, file, kInfoGroup, table, "time_series_type", types.first(rows));
  resfile_add_column_int_array(1, file, kInfoGroup, table, "type_of_collection", collections.first(rows));
  resfile_add_column_int_array(1, file, kInfoGroup, table, "timestep", timesteps.first(rows));
  // Only the last column passes write_now on, so the table is complete before it can be written.
  resfile_add_column_int_array(1, file, kInfoGroup, table, "numb_of_time_series", counts.first(rows), write_now);
}

void resseries_write_mapping(std::string_view file, std::string_view group, std::int32_t c,
                             const PArray<std::int32_t, 2>& ids, std::span<const std::string> names) {
  // Two columns are demanded even when c is below 2, since res_id and map_id are added whatever c
  // is.
  const std::int32_t columns = std::max(c, 2);
  if (!ids.has_storage() || ids.extent(2) < columns ||
      (c > 2 && names.size() < static_cast<std::size_t>(c - 2))) {
    resfile_status() = kH5wRefused;
    return;
  }
  const std::string_view table = trim_right(group);
  // Column k counts from 1 whatever the table's lower bounds are: with a second lower bound of 0,
  // column 1 is read at index 0.
  const auto column = [&](std::int32_t k) {
    std::vector<std::int32_t> v;
    for (std::int32_t r = ids.lower(1); r <= ids.upper(1); ++r) v.push_back(ids(r, ids.lower(2) + k - 1));
    return v;
  };
  resfile_add_column_int_array(1, file, kMappingGroup, table, "res_id", column(1));
  // With c equal to 2 this is the last column, so the write is triggered here; with more columns
  // the loop below has to do it.
  resfile_add_column_int_array(1, file, kMappingGroup, table, "map_id", column(2), c == 2);
  // With c = 4, columns 3 and 4 take names[0] and names[1], and the write comes at k = 4. With c =
  // 6 no column triggers it. Names are cut to 20 characters.
  for (std::int32_t k = 3; k <= c; ++k) {
    const std::string& name = names[static_cast<std::size_t>(k - 3)];
    resfile_add_column_int_array(1, file, kMappingGroup, table, name.substr(0, std::min<std::size_t>(name.size(), 20)),
                                 column(k), k == c && c <= 5);
  }
}

// The mark is never cleared, so a failure stays known to this writer even if the shared error
// state is reset later.
bool ResultGroupWriter::check() {
  if (resfile_error()) failed_ = true;
  return !failed_;
}

bool ResultGroupWriter::info(std::string_view group, std::span<const time_series_info_row> rows) {
  if (failed_) return false;
  std::vector<std::string> names;
  std::vector<std::int32_t> types, collections, timesteps, counts;
  for (const time_series_info_row& r : rows) {
    names.push_back(r.name_of_result);
    types.push_back(r.time_series_type);
    collections.push_back(r.type_of_collection);
    timesteps.push_back(r.timestep);
    counts.push_back(r.numb_of_time_series);
  }
  // Writing at once lets the check below see a failure of this table now instead of at the closing
  // of the file.
  resseries_write_info(file_, group, static_cast<std::int32_t>(rows.size()), names, types, collections, timesteps,
                       counts, true);
  return check();
}

bool ResultGroupWriter::mapping(std::string_view group, const PArray<std::int32_t, 2>& ids, std::int32_t columns,
                                std::span<const std::string> names) {
  if (failed_) return false;
  resseries_write_mapping(file_, group, columns, ids, names);
  return check();
}

bool ResultGroupWriter::group_attributes(std::string_view group) {
  if (failed_) return false;
  const std::string g(trim_right(group));
  attr_dict dict;
  // For the group hydro_results the value is result_description/mapping/hydro_results, the place
  // where the mapping table of that name is added.
  attr_dict_add(dict, "id_mapping", std::string(kMappingGroup) + "/" + g);
  attr_dict_add(dict, "time_series_info", std::string(kInfoGroup) + "/" + g);
  resfile_write_attributes(1, file_, g, dict);
  return check();
}

// Of the descriptor only the name and the dictionary are used; its codes reach the file through
// the rows given to info. Since the dictionary is emptied by the write, the descriptor must be
// described again before it can serve another series.
bool ResultGroupWriter::series(std::string_view group, result_series_descriptor& d, std::int32_t steps,
                               std::int32_t a, std::int32_t b, const PArray<float, 3>& values) {
  if (failed_) return false;
  const std::string path = std::string(trim_right(group)) + "/" + d.name_of_result;
  resfile_write_attributes(1, file_, path, d.attributes);
  if (!check()) return false;
  int error = 0;
  resfile_write_series(file_, group, d.name_of_result, steps, a, b, values, false, nullptr, nullptr, nullptr,
                       nullptr, error);
  // The series write reports through its own flag, which is taken over here in addition to the
  // shared error state that check reads.
  if (error != 0) failed_ = true;
  return check();
}

}  // namespace vardolin
