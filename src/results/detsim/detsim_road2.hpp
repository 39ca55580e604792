// The in-memory road of the detailed results: the run record `Modulstruktur`
// (the watercourse as one area, six in-memory series per module, the week
// buffers of the stage solve), the set-up that creates detsimres.h5 through
// the DETSIMRES output layer and rewrites the two series catalogues, the
// storing of each simulated week into the module series, and the writing of
// `hydro_module_results` in one pass at the end of the run. Also the routines
// of this road that no run calls (attribute writers, one-series store,
// mapping table).
//
// The six series share the descriptor table of the week-block writer
// (detsim_series.hpp); on this road every series has one value per
// sequential load period (type 122, time step 1000).
//
// Owner of the record: the run driver (one per run); nothing here keeps
// state of its own. The declaration and release of the record's module
// series (DeklarerDetaljserier, FrigiModulstruktur) are in detsim_declare.hpp.
#pragma once

#include "restrictions/curves/model_curves.hpp"
#include "results/detsim/detsim_output.hpp"
#include "results/enmres/result_group.hpp"
#include "series/periods/prisavsnitt.hpp"
#include "util/arrays/parray.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// The six series of a module, in the record's order.
enum DetsimModuleSeriesIndex : int {
  kR2Reservoir,
  kR2Spillage,
  kR2Inflow,
  kR2Bypass,
  kR2Production,
  kR2DrawDown,
  kR2SeriesCount
};

// The row of the week-block writer's descriptor table that describes series
// i of the record (reservoir -> M, spillage -> Flom, ...).
[[nodiscard]] int detsim_road2_table_row(int i);

// One in-memory series of a module: val(year, step) and the series'
// descriptor (its attribute dictionary is used up by the writing).
struct DetsimModuleSeries {
  PArray<float, 2> val;  // (year count, NSTEP)
  result_series_descriptor descriptor;
};

// One module of the run record.
struct DetsimModuleRecord {
  std::int32_t number = 0;
  std::string name;     // 20 characters on file
  std::string station;  // 20 characters on file
  // Energy equivalent, maximum production, maximum volume, start reservoir,
  // ownership share, in this order.
  std::array<float, 5> values{};
  std::array<std::int32_t, 3> topology{};
  std::int32_t unused = 0;
  std::array<DetsimModuleSeries, kR2SeriesCount> series;
};

// Modulstruktur: the run record of the in-memory road (module structure).
struct Modulstruktur {
  std::int32_t NMOD = 0;
  std::int32_t pump_count = 0;
  std::int32_t inflow_leading = 0;  // leading dimension of the stage inflow table
  std::int32_t year_count = 0;
  std::int32_t series_per_year = 0;
  std::int32_t NSIM = 0;            // year_count x series_per_year
  std::int32_t NSTEP = 0;           // result time steps of the run
  std::int32_t steps_per_week = 0;  // NPENM_U
  std::int32_t NPENM = 0;
  std::vector<std::int32_t> HIST;   // NSIM historical years
  std::vector<std::int32_t> year_work;  // year_count integers, a work list of the final simulation
  std::int32_t start_day = 0;
  std::vector<DetsimModuleRecord> modules;                // NMOD
  std::vector<std::array<std::int32_t, 3>> pumps;         // pump_count
  std::int32_t IV = 1;
  std::int32_t NVERK = 1;
  std::string area_name;            // 40 characters
  std::int32_t year_index = 0;      // simulated year of the week being stored
  std::int32_t week_index = 0;      // week being stored, 1 at the run's first week
  // Week buffers (NMOD, periods of the week's layout).
  PArray<float, 2> hydro_prod;
  PArray<float, 2> draw_down;
  PArray<float, 2> bypass;
  PArray<float, 2> spillage;
  PArray<float, 2> reservoir_inflow;
  PArray<double, 2> reservoir;
  bool master = true;
  bool detailed = true;             // false after a refused or failed set-up
  bool own_share = false;           // run code "E" (else "T")
  bool road = true;                 // SUPRESS_SEQ_RES: true is the week-block road
  std::array<result_series_descriptor, kR2SeriesCount> descriptors;
  bool series_simulation = false;   // the file's SERIE
  std::int32_t JSTART = 0;
  std::int32_t JSLUTT = 0;
  std::int32_t write_failures = 0;  // failed writes of the end-of-run pass, summed
  bool setup_status = false;        // set when a set-up step failed
};

// The file header of kind "SIMT" for a Modulstruktur: its weeks, years,
// history, load periods with `hours` (viewed, so it must outlive the
// result), own-share and series-simulation flags, `periods` and start day.
// Never fails.
DetsimresHeaderInput detsim_simt_header(const Modulstruktur& rec, const Prisavsnitt& periods,
                                        std::span<const std::int32_t> hours);

// The watercourse of a Modulstruktur as one area for OPDETSKRIV: the
// module lists laid out column by column (topology as three columns of
// NMOD, pumps three numbers each) and `area` viewing them, with the
// record's IV, NVERK, detailed flag, NMOD (also as the module dimension),
// pump count and NPENM. Modules missing from the record's list stay zero;
// never fails. Not copyable or movable: `area` points into the lists.
struct DetsimAreaLists {
  std::vector<std::int32_t> numbers, topology, pump_ids;
  std::vector<std::string> names, stations;
  std::vector<float> energy, pmax, volume, start, share;
  DetsimresAreaInput area;

  explicit DetsimAreaLists(const Modulstruktur& rec);
  DetsimAreaLists(const DetsimAreaLists&) = delete;
  DetsimAreaLists& operator=(const DetsimAreaLists&) = delete;
};

// The current week's load-period layout as the stage load-period set gives
// it: P periods from result step f, the number of inflow columns of the
// stage inflow table, the flow-to-volume factor of each period, and whether
// the week's stage inflows are taken over.
struct DetsimWeekLayout {
  std::int32_t P = 0;
  std::int32_t f = 1;
  std::int32_t inflow_columns = 0;
  std::span<const float> factors;  // P values
  bool take_inflows = false;
};

// Statuses of this road: 1 a write failed; 2 a week or a table was refused
// (indices outside the record, buffers too small, tables too short).
inline constexpr int kRoad2WriteFailed = 1;
inline constexpr int kRoad2Refused = 2;

// Allocates the six week buffers (NMOD, periods), every value 0.
void detsimres_alloc_week_buffers(Modulstruktur& rec, std::int32_t periods);

// The set-up of the road on the master. With `detailed_answer` false (the
// run dialog declined detailed results) nothing is created: the record's
// detailed flag becomes false and 0 is returned. Otherwise it records the
// watercourse as one area (OPDETSKRIV), creates detsimres.h5 with its
// description (SKDETHODE with run code "VK", kind "SIMT"), rewrites the two
// series catalogues, sets the block length to 1 and writes the reservoir
// curves (`curves`, one per module). A failed step makes the detailed flag
// false; after a failed creation or curve write the set-up failure message
// and PAUSE_LINES(2) follow. Returns 0, or 1 after any failure.
[[nodiscard]] int detsimres_setup(Modulstruktur& rec, std::span<const Magasinkurve> curves,
                                  const Prisavsnitt& periods, bool detailed_answer = true);

// Rewrites result_description/time_series_info/area_results and
// .../hydro_module_results of detsimres.h5 (the pending tables written
// first): every row type 122, time step 1000; counts 1 for the areas and
// NMOD for the modules. Returns 0 or 1 when the result-file layer failed.
[[nodiscard]] int detsimres_write_series_info(const Modulstruktur& rec);

// Stage inflows into the reservoir_inflow week buffer: module m, columns
// f..f + inflow_columns - 1 from table[(m - 1) + j L], L the record's inflow
// leading dimension. Returns 0 (NMOD < 1 stores nothing) or 2 with nothing
// stored when the table or the buffer is too small.
[[nodiscard]] int detsimres_store_week(Modulstruktur& rec, const DetsimWeekLayout& layout,
                                       std::span<const double> inflows);

// The week's module tables into the week buffers: reservoir (every period),
// spillage and inflow (times the period's factor) for periods 1..P; the
// production, discharge and bypass tables (NMOD x periods, module fastest)
// copied over the buffers' own extents. Returns 0, or 2 with nothing stored
// when a list is shorter than NMOD, a factor list shorter than P or P
// beyond the buffers.
[[nodiscard]] int detsimres_store_module_values(Modulstruktur& rec, const DetsimWeekLayout& layout,
                                                std::span<const float> reservoirs,
                                                std::span<const float> production, std::span<const float> discharge,
                                                std::span<const float> bypass, std::span<const float> spillages,
                                                std::span<const float> inflows);

// Stores the week (record's year and week index) of all six series of every
// module into the module series. Returns 0, or the first non-zero status of
// detsimres_store_series_week (the other series are still stored).
[[nodiscard]] int detsimres_store_series_values(Modulstruktur& rec, const DetsimWeekLayout& layout);

// One module series' week from its period values v(1..f + P - 1): a
// sequential layout (f + P = steps per week + 1) goes to the week's steps
// unchanged; otherwise the first P values (P = 1 included) are spread over
// the steps by the result time resolution (resseries_buffers): quantities by
// each step's share of its period's hours, levels repeated. With one period
// every step belongs to it and its share is its hours over the week's.
// Returns 0, or 2 with the series unchanged when the year or week lies
// outside the series, v is short, or the resolution does not fit.
[[nodiscard]] int detsimres_store_series_week(const Modulstruktur& rec, const DetsimWeekLayout& layout,
                                              DetsimModuleSeries& series, std::span<const float> v);

// The spreading step alone (a non-sequential layout), same statuses.
[[nodiscard]] int detsimres_spread_series_week(const Modulstruktur& rec, const DetsimWeekLayout& layout,
                                               DetsimModuleSeries& series, std::span<const float> v);

// Writes hydro_module_results of detsimres.h5 in one pass (nothing when
// NMOD < 1 or the detailed flag is false): the group attributes from the
// first module's series, then every module's six series as its block of
// `val` (NSTEP, NMOD, year count). Every write is attempted; the failures
// are summed in write_failures and, when there are any, reported as a
// failed week write is (" Feil ved skriving p} DETSIMRES - fil", message
// 4012 "DETSIMRES.SIMT", the "Feil ved fors|k" lines and error 206
// "detsimres-error"). Returns 0 or 1.
[[nodiscard]] int detsimres_write_module_results(Modulstruktur& rec);

// One module series as block (1, m, 1) of its `val`; the series' dictionary
// becomes attributes of `val` and is emptied. Returns 0 or 1.
[[nodiscard]] int detsimres_write_module_series(const Modulstruktur& rec, DetsimModuleSeries& series,
                                                std::int32_t m);

// The attribute part of the pass: for the first module's six series the
// group attributes, then the dictionary set to "Dim1:", "Dim2:", "Dim3:".
// Returns 0 or 1 (nothing for NMOD < 1).
[[nodiscard]] int detsimres_write_module_attributes(Modulstruktur& rec);

// The same for one series descriptor (its name gives the group).
[[nodiscard]] int detsimres_write_series_attributes(result_series_descriptor& d);

// result_description/mapping/hydro_module_results (rows m, m, m, module
// number) and the "id_mapping" / "time_series_info" attributes of
// hydro_module_results and area_results. Returns 0 or 1.
[[nodiscard]] int detsimres_write_mapping(const Modulstruktur& rec);

}  // namespace vardolin
