// Result files for the read-back tests, made by the aggregate-result
// writer (tables, create, period store, result groups, close) with a chosen
// load-period definition, weeks and scenario count, and changed afterwards
// through the result-file interface where a test needs stored values or
// groups that the writer does not make (a series overwritten with chosen
// values, a flexible series with its tables).
#pragma once

#include "results/enmres/enmres_fixture.hpp"
#include "util/arrays/parray.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vardolin::test {

// What write_result_file makes.
struct ResultFileSpec {
  std::vector<std::int32_t> hours{80, 88};          // accumulated periods (NPENM = NPENM_A)
  std::vector<std::int32_t> seq_hours{40, 40, 88};  // stored periods (NPENM_U)
  std::vector<std::int32_t> map{1, 1, 2};           // accumulated period of each stored one
  std::int32_t JSTART = 1;
  std::int32_t JSLUTT = 2;
  std::int32_t NSIM = 2;
  std::int32_t NSIMSCEN = 0;          // 0: NSIM (SimData and HISTSIM only)
  std::int32_t periods_per_week = 2;  // 1: weekly series
  std::int32_t own = 0;               // 1: own_ groups too
};

// The value stored for (load period, week, scenario, result id).
using StoreValue = std::function<float(int period, int week, int scenario, int id)>;

// 1000 id + 100 scenario + 10 week + period.
float default_value(int period, int week, int scenario, int id);

// Writes the file and closes it; every step is expected to succeed.
void write_result_file(const std::string& path, const ResultFileSpec& spec,
                       const StoreValue& value = default_value);

// Replaces "val" of <group>/<series> by `values` (same extents as written).
void overwrite_series(const std::string& path, const std::string& group, const std::string& series,
                      const PArray<float, 3>& values);

// Adds the group "flex_results" with one flexible series "flow" of one
// column per scenario (A = scenarios, B = 1): step counts, first hours and
// values per scenario, and its info table (type 121, collection 2) and
// mapping table (map id 1).
void add_flexible_series(const std::string& path, std::int32_t scenarios,
                         const std::vector<std::vector<std::int32_t>>& starts,
                         const std::vector<std::vector<float>>& values);

}  // namespace vardolin::test
