// Result files for the read-back tests.
#include "readback_fixture.hpp"

#include "h5/read/h5_read_file.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_columns.hpp"
#include "h5/resfile/resfile_series.hpp"
#include "results/enmres/enmres_fixture.hpp"
#include "results/enmres/enmres_results.hpp"
#include "results/enmres/enmres_run.hpp"
#include "results/enmres/enmres_state.hpp"
#include "results/enmres/resseries_tables.hpp"

#include <gtest/gtest.h>

namespace vardolin::test {

// Builds result files by running the writer from table set-up to close, and alters closed files
// through the result-file interface. The default values carry their own origin: id 4, scenario 2,
// week 1, period 1 gives 4211. They stay distinct only for small indexes, since week 11 of
// scenario 1 equals week 1 of scenario 2. The helpers use ASSERT in void functions, so a failure
// ends the helper but not the calling test.
float default_value(int period, int week, int scenario, int id) {
  return static_cast<float>(1000 * id + 100 * scenario + 10 * week + period);
}

// The order matters: the tables are allocated before the create, every period is stored before the
// results are written, and the close precedes the module reset. A failed step returns early and
// skips that reset.
void write_result_file(const std::string& path, const ResultFileSpec& spec, const StoreValue& value) {
  resseries_alloc(make_definition(spec.hours, spec.seq_hours, spec.map), 1);
  EnmresCreateInput in = fixture_input();
  in.NSIM = spec.NSIM;
  in.NSCEN = 1;
  in.NSIMSCEN = spec.NSIMSCEN > 0 ? spec.NSIMSCEN : spec.NSIM;
  in.JSTART = spec.JSTART;
  in.JSLUTT = spec.JSLUTT;
  in.JSLUTT_ST = spec.JSLUTT;
  in.NPENM = static_cast<std::int32_t>(spec.hours.size());
  in.NPENM_A = in.NPENM;
  in.NPENM_U = static_cast<std::int32_t>(spec.seq_hours.size());
  in.NTIMEN_A = spec.hours;
  in.NTIMEN_U = spec.seq_hours;
  in.HIST.clear();
  for (int y = 1; y <= spec.NSIM; ++y) in.HIST.push_back(1980 + y);
  // HISTSIM is padded with the last year up to NSIMSCEN: NSIM 2 and NSIMSCEN 4 give 1981, 1982,
  // 1982, 1982.
  in.HISTSIM = in.HIST;
  while (static_cast<std::int32_t>(in.HISTSIM.size()) < in.NSIMSCEN) in.HISTSIM.push_back(in.HIST.back());
  ASSERT_EQ(enmres_create(path, in), 0);
  // Any periods_per_week other than 1 means one value per accumulated period, so the default 2
  // also serves a file with three periods.
  const int periods = spec.periods_per_week == 1 ? 1 : in.NPENM;
  // Weeks are stored from 1 even when JSTART is later; the first week is applied only in the write
  // call below.
  for (int y = 1; y <= spec.NSIM; ++y)
    for (int w = 1; w <= spec.JSLUTT; ++w)
      for (int p = 1; p <= periods; ++p) {
        // The vector holds one value per result id in id order, so id 1 is at index 0.
        std::vector<float> v;
        for (int id = 1; id <= kEnmresResults; ++id) v.push_back(value(p, w, y, id));
        ASSERT_EQ(enmres_store_period(periods, spec.JSLUTT, spec.NSIM, p, w, y, v), 0);
      }
  int error = -1;
  ASSERT_EQ(enmres_write_results(path, spec.periods_per_week, spec.JSTART, spec.JSLUTT, spec.NSIM, kAreaNumber,
                                 error, spec.own),
            0);
  ASSERT_EQ(error, 0);
  enmres_close(path);
  // A fresh store for the next file of the test.
  reset_enmres_module();
}

// The extents written are those of `values`. A series that is not there yet is created, but gets
// no row in the info table.
void overwrite_series(const std::string& path, const std::string& group, const std::string& series,
                      const PArray<float, 3>& values) {
  h5r_close_file(path);  // never held by both layers
  resfile_open(1, path);
  int error = -1;
  resfile_write_series(path, group, series, values.extent(1), values.extent(2), values.extent(3), values, false,
                       nullptr, nullptr, nullptr, nullptr, error);
  ASSERT_EQ(error, 0);
  resfile_close(1, path);
}

// Both outer vectors need at least `scenarios` elements, and each scenario needs a value for every
// start.
void add_flexible_series(const std::string& path, std::int32_t scenarios,
                         const std::vector<std::vector<std::int32_t>>& starts,
                         const std::vector<std::vector<float>>& values) {
  // The longest scenario sets the step dimension. Starts {1, 200} and {1} give t = 2 with counts 2
  // and 1, and the unused second place of scenario 2 stays 0.
  std::int32_t t = 0;
  for (const auto& s : starts) t = std::max(t, static_cast<std::int32_t>(s.size()));
  PArray<std::int32_t, 2> counts;
  PArray<std::int32_t, 3> steps;
  PArray<float, 3> val;
  counts.allocate_extents({scenarios, 1});
  steps.allocate_extents({t, scenarios, 1});
  val.allocate_extents({t, scenarios, 1});
  for (std::int32_t y = 1; y <= scenarios; ++y) {
    const auto& s = starts[static_cast<std::size_t>(y - 1)];
    counts(y, 1) = static_cast<std::int32_t>(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
      steps(static_cast<std::int32_t>(i + 1), y, 1) = s[i];
      val(static_cast<std::int32_t>(i + 1), y, 1) = values[static_cast<std::size_t>(y - 1)][i];
    }
  }
  h5r_close_file(path);
  resfile_open(1, path);
  int error = -1;
  resfile_write_flexible_series(path, "flex_results", "flow", t, scenarios, 1, counts, val, steps, error);
  ASSERT_EQ(error, 0);
  // Each table column has a single row, because the group holds one series with one mapped id.
  const std::vector<std::string> names{"flow"};
  const std::vector<std::int32_t> type{121}, collection{2}, timestep{1}, count{1}, one{1}, area{kAreaNumber};
  const std::string info = "result_description/time_series_info";
  resfile_add_column_char_array(1, path, info, "flex_results", "name_of_result", names);
  resfile_add_column_int_array(1, path, info, "flex_results", "time_series_type", type);
  resfile_add_column_int_array(1, path, info, "flex_results", "type_of_collection", collection);
  resfile_add_column_int_array(1, path, info, "flex_results", "timestep", timestep);
  resfile_add_column_int_array(1, path, info, "flex_results", "numb_of_time_series", count);
  const std::string mapping = "result_description/mapping";
  resfile_add_column_int_array(1, path, mapping, "flex_results", "res_id", one);
  resfile_add_column_int_array(1, path, mapping, "flex_results", "map_id", one);
  resfile_add_column_int_array(1, path, mapping, "flex_results", "area_id", area);
  // Added columns are written at the close, so the error flag is checked after it.
  resfile_close(1, path);
  ASSERT_FALSE(resfile_error());
}

}  // namespace vardolin::test
