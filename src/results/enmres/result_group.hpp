// The layout every result group of the HDF5 result files follows, and the
// writer that lays one out.
//
// A result group G (directly below the file root) holds one subgroup per
// series S with the dataset "val" (4-byte reals; dimension 1 the time steps,
// dimensions 2 and 3 the simulated years and the series columns in the
// writer's order). G carries the string attributes "id_mapping" =
// result_description/mapping/G and "time_series_info" =
// result_description/time_series_info/G; each G/S carries "Modelvariabel",
// "Strelvik" and "Unit", in this order. The two tables named after G:
// time_series_info (name_of_result, time_series_type, type_of_collection,
// timestep, numb_of_time_series; one row per series) and mapping (res_id,
// map_id and up to three further id columns; one row per series column).
//
// Codes: time_series_type 121 flexible (own steps), 122 one step per
// sequential load period of the week, 123 one step per week;
// type_of_collection 1 quantities (summed when read together), 2 levels and
// prices (averaged). timestep 168 for weekly, 1000 for load-period series.
//
// The writes go through the result-file interface with switch 1; every
// failure shows in resfile_error.
#pragma once

#include "h5/resfile/resfile_attributes.hpp"
#include "util/arrays/parray.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// Series codes.
inline constexpr std::int32_t kSeriesFlexible = 121;
inline constexpr std::int32_t kSeriesPerPeriod = 122;
inline constexpr std::int32_t kSeriesWeekly = 123;
inline constexpr std::int32_t kCollectionSum = 1;
inline constexpr std::int32_t kCollectionMean = 2;
inline constexpr std::int32_t kTimestepWeek = 168;
inline constexpr std::int32_t kTimestepPeriods = 1000;
// Width of a series name on file.
inline constexpr std::size_t kResultNameWidth = 100;

// One row of a time_series_info table.
struct time_series_info_row {
  std::string name_of_result;
  std::int32_t time_series_type = 0;
  std::int32_t type_of_collection = 0;
  std::int32_t timestep = 0;
  std::int32_t numb_of_time_series = 0;
};

// The description of one series, held by its writer from the description
// until the series is written.
struct result_series_descriptor {
  std::int32_t value_source = 0;        // set only when the description gives it
  std::int32_t series_number = 0;       // the series' number within its writer
  std::int32_t time_series_type = 0;    // 121, 122 or 123
  std::int32_t type_of_collection = 0;  // 1 or 2
  std::int32_t timestep = 0;            // 168 or 1000
  std::string name_of_result;           // without trailing blanks, at most 100 characters
  attr_dict attributes;                 // "Modelvariabel", "Strelvik", "Unit"
  std::int32_t own_result = 0;          // logical: a series of an own_ group
  std::int32_t accumulate = 0;          // logical: quantities spread by weight
  std::int32_t class_code = 0;          // carried for the writer
  std::int32_t sequential_input = 0;    // set only when the description gives it
};

// Fills the descriptor: the four codes, the name (trailing blanks dropped,
// cut to 100), own_result true (-1) exactly when `own` is 1, accumulate and
// class_code as given, value_source and sequential_input only when given;
// appends to its dictionary "Modelvariabel" = "Enmagasinvariabel: " + the
// legacy name ("Detaljmodell: " + the legacy name when `detailed` is given
// and true), "Strelvik" = the label and "Unit" = the unit, all without
// trailing blanks. The dictionary is appended to, not emptied first.
void resseries_describe(result_series_descriptor& d, std::int32_t time_series_type,
                        std::int32_t type_of_collection, std::int32_t timestep, std::int32_t series_number,
                        std::string_view name, std::string_view legacy_name, std::string_view label,
                        std::string_view unit, std::int32_t accumulate, std::int32_t own, std::int32_t class_code,
                        std::optional<std::int32_t> value_source = std::nullopt,
                        std::optional<bool> detailed = std::nullopt,
                        std::optional<std::int32_t> sequential_input = std::nullopt);

// Adds the time_series_info table of group G (the five columns, n rows, from
// the first n elements of each list) to result_description/time_series_info;
// written at once when `write_now` is true, else when the file is closed.
// Lists shorter than n are refused (resfile_status 100, nothing added).
void resseries_write_info(std::string_view file, std::string_view group, std::int32_t n,
                          std::span<const std::string> names, std::span<const std::int32_t> types,
                          std::span<const std::int32_t> collections, std::span<const std::int32_t> timesteps,
                          std::span<const std::int32_t> counts, std::optional<bool> write_now = std::nullopt);

// Adds the mapping table of group G to result_description/mapping: "res_id"
// and "map_id" from columns 1 and 2 of `ids` (rows x at least c columns),
// then columns 3..c named by names[0..c-3]; written at once after its last
// column when 2 <= c <= 5, else left pending until the file is closed (c
// below 2 still gets res_id and map_id). An id table with fewer columns
// than c, or fewer names than c - 2, is refused (resfile_status 100,
// nothing added).
void resseries_write_mapping(std::string_view file, std::string_view group, std::int32_t c,
                             const PArray<std::int32_t, 2>& ids, std::span<const std::string> names);

// Lays out result groups of one file step by step: the tables and
// attributes of each group, then the series. Every step runs only while no
// earlier step failed and returns false once any has (resfile_error true
// after a write, or a series write's error flag).
class ResultGroupWriter {
 public:
  explicit ResultGroupWriter(std::string_view file) : file_(file) {}

  // The group's time_series_info table, written at once.
  bool info(std::string_view group, std::span<const time_series_info_row> rows);
  // The group's mapping table (`columns` of the id table, names of 3..).
  bool mapping(std::string_view group, const PArray<std::int32_t, 2>& ids, std::int32_t columns,
               std::span<const std::string> names);
  // "id_mapping" and "time_series_info" on the group.
  bool group_attributes(std::string_view group);
  // The series group G/S with the descriptor's attributes (the descriptor's
  // dictionary is emptied), then its "val" of (steps, a, b) from `values`
  // (exactly steps x a x b elements) with no attributes.
  bool series(std::string_view group, result_series_descriptor& d, std::int32_t steps, std::int32_t a,
              std::int32_t b, const PArray<float, 3>& values);

  [[nodiscard]] bool failed() const { return failed_; }

 private:
  bool check();
  std::string file_;
  bool failed_ = false;
};

}  // namespace vardolin
