// The in-memory road of the detailed results: set-up, week storing and the
// end-of-run writing of hydro_module_results.
#include "results/detsim/detsim_road2.hpp"

#include "config/message/message.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_attributes.hpp"
#include "h5/resfile/resfile_columns.hpp"
#include "h5/resfile/resfile_series.hpp"
#include "results/detsim/detsim_layout.hpp"
#include "results/detsim/detsim_output.hpp"
#include "results/detsim/detsim_series.hpp"
#include "results/enmres/resseries_tables.hpp"
#include "results/periods/period_series.hpp"
#include "util/console/console_mode.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"
#include "util/trace/trace.hpp"

#include <algorithm>
#include <filesystem>
#include <numeric>

namespace vardolin {
namespace {

// Keeps the module results of a run in memory and writes them to the SIMT result file at the end.
// detsimres_setup creates the file with its header, series catalogue and curves, and switches
// detailed results off when a step fails. During the run, the store functions fill week buffers of
// module by period, and detsimres_store_series_values moves them into each module's array of year
// by time step. detsimres_write_module_results then adds those arrays to the existing file, one
// module at a time. The run record carries the state throughout, with rec.detailed deciding
// whether that final pass writes at all.
constexpr std::string_view kModuleGroup = "hydro_module_results";
constexpr std::string_view kInfoGroup = "result_description/time_series_info";
constexpr std::size_t kCatalogueNameWidth = 100;

// Table rows of the record's six series.
constexpr std::array<int, kR2SeriesCount> kTableRow = {kM, kFlom, kTilsig, kQFOR, kPN, kQT};

// The order of the end-of-run pass: reservoir, spillage, reservoir_inflow,
// draw_down, bypass, hydro_prod.
constexpr std::array<int, kR2SeriesCount> kWriteOrder = {kR2Reservoir, kR2Spillage, kR2Inflow,
                                                          kR2DrawDown,  kR2Bypass,   kR2Production};

void say(std::string_view line) { (void)write_line(6, line); }

std::string file_name() { return std::string(detsimres_file_name(kDetsimSlotSimt)); }

// Guards the array sizes: a negative count becomes 0 and not a huge unsigned number.
std::int32_t at_least_0(std::int32_t v) { return std::max(v, std::int32_t{0}); }

// The set-up failure message (the failure text's lines) and the pause.
void report_setup_failure() {
  say("");
  say(" Feil ved fors|k p} lagring av detaljerte vannkraftresultater!");
  say(" Optimalisering og simulering kan utf|res, men detaljerte resultat");
  say(" kan ikke hentes ut for vannkraftsystemet.");
  say("");
  PAUSE_LINES(2);
}

// A failed end-of-run pass, reported as a failed week write of the
// week-block road is.
void report_write_failure() {
  say(" Feil ved skriving p} DETSIMRES - fil");
  Meldingspost rec;
  rec.code = 4012;
  rec.texts[0] = "DETSIMRES.SIMT";
  SkrivMelding(rec);
  say("");
  say(" Feil ved fors|k p} }pning av eller skriving til fil:");
  say(" " + format_a("Detaljerte resultat paa DETSIMRES.SIMT", 60));
  say("");
  trace_add_error(206, "detsimres-error");
}

// One catalogue of this road: the table's rows of one group, type 122,
// time step 1000, the given count.
bool write_catalogue(const std::string& file, std::string_view group, bool module, std::int32_t count) {
  // The lists run in parallel, one entry per chosen table row, so every column written below has
  // the same length and order.
  std::vector<std::string> names;
  std::vector<std::int32_t> types, collections, steps, counts;
  for (const DetsimSeriesRow& r : detsimres_series_table()) {
    if (r.module != module) continue;
    names.push_back(fixed_width(r.name, kCatalogueNameWidth));
    types.push_back(kSeriesPerPeriod);
    collections.push_back(r.collection);
    steps.push_back(kTimestepPeriods);
    counts.push_back(count);
  }
  // An existing catalogue of this group is removed first, so writing it again replaces the rows.
  resfile_delete(1, file, kInfoGroup, group);
  if (resfile_error()) return false;
  const std::string table = std::string(kInfoGroup);
  resfile_add_column_char_array(1, file, table, group, "name_of_result", names);
  resfile_add_column_int_array(1, file, table, group, "time_series_type", types);
  resfile_add_column_int_array(1, file, table, group, "type_of_collection", collections);
  resfile_add_column_int_array(1, file, table, group, "timestep", steps);
  resfile_add_column_int_array(1, file, table, group, "numb_of_time_series", counts, true);
  return !resfile_error();
}

bool week_fits(const Modulstruktur& rec, const DetsimModuleSeries& s) {
  const std::int32_t S = rec.steps_per_week;
  // The week's last step must lie inside the array: with S = 7, week 3 needs 21 columns. The
  // product is taken in 64 bits so that a large week number cannot overflow and pass the test.
  return S >= 1 && s.val.has_storage() && rec.year_index >= 1 && rec.year_index <= s.val.extent(1) &&
         rec.week_index >= 1 && std::int64_t{rec.week_index} * S <= s.val.extent(2);
}

bool sequential(const Modulstruktur& rec, const DetsimWeekLayout& layout) {
  // True when the last filled period, f + P - 1, is the week's last step. With S = 7, both f = 1,
  // P = 7 and f = 4, P = 4 qualify; f = 1, P = 5 does not and has to be spread over the steps.
  return layout.f + layout.P == rec.steps_per_week + 1;
}

// Period values of module m from one week buffer, periods 1..count.
template <class T>
void take_row(const PArray<T, 2>& buffer, std::int32_t m, std::int32_t count, std::vector<float>& v) {
  // Starts as zeros, so a missing buffer, a missing module row or too few columns gives zeros and
  // not values from the previous call. The count must not be negative; the caller refuses that.
  v.assign(static_cast<std::size_t>(count), 0.0F);
  if (!buffer.has_storage() || m > buffer.extent(1)) return;
  const std::int32_t n = std::min(count, buffer.extent(2));
  for (std::int32_t j = 1; j <= n; ++j) v[static_cast<std::size_t>(j - 1)] = static_cast<float>(buffer(m, j));
}

}  // namespace

// Uses a checked access, so an index outside the six series throws std::out_of_range.
int detsim_road2_table_row(int i) { return kTableRow.at(static_cast<std::size_t>(i)); }

void detsimres_alloc_week_buffers(Modulstruktur& rec, std::int32_t periods) {
  const std::int32_t n = at_least_0(rec.NMOD);
  const std::int32_t p = at_least_0(periods);
  for (PArray<float, 2>* b : {&rec.hydro_prod, &rec.draw_down, &rec.bypass, &rec.spillage, &rec.reservoir_inflow})
    b->allocate_extents({n, p});
  // Allocated apart from the other five because its elements are double, so it cannot join the
  // loop over float arrays.
  rec.reservoir.allocate_extents({n, p});
}

// The header keeps a pointer to the periods, so they must outlive it; the hours should be kept
// alive until the header has been used as well.
DetsimresHeaderInput detsim_simt_header(const Modulstruktur& rec, const Prisavsnitt& periods,
                                        std::span<const std::int32_t> hours) {
  DetsimresHeaderInput header;
  header.first_week = rec.JSTART;
  header.last_week = rec.JSLUTT;
  header.NSIM = rec.NSIM;
  header.HIST = rec.HIST;
  header.NPENM = rec.NPENM;
  header.NTIMEN = hours;
  header.run_code = "VK";
  header.kind = "SIMT";
  header.own_share = rec.own_share;
  header.series_simulation = rec.series_simulation;
  header.periods = &periods;
  header.startday = rec.start_day;
  return header;
}

// Turns the module records into one list per property, as the area description wants them. The
// lists are completed first and handed to area last, so area gets them at their final size; keep
// this object alive while area is in use.
DetsimAreaLists::DetsimAreaLists(const Modulstruktur& rec) {
  const auto n = static_cast<std::size_t>(at_least_0(rec.NMOD));
  numbers.assign(n, 0);
  topology.assign(3 * n, 0);
  names.assign(n, std::string());
  stations.assign(n, std::string());
  for (std::vector<float>* v : {&energy, &pmax, &volume, &start, &share}) v->assign(n, 0.0F);
  // Stops at the shorter of NMOD and the records present; modules without a record keep zeros and
  // empty names.
  for (std::size_t k = 0; k < n && k < rec.modules.size(); ++k) {
    const DetsimModuleRecord& m = rec.modules[k];
    numbers[k] = m.number;
    names[k] = m.name;
    stations[k] = m.station;
    // The order of m.values is fixed by these five lines: energy, pmax, volume, start, share.
    // Whoever fills the records must keep to it.
    energy[k] = m.values[0];
    pmax[k] = m.values[1];
    volume[k] = m.values[2];
    start[k] = m.values[3];
    share[k] = m.values[4];
    // Stored column after column, the layout detsimres_read_topology also gives: with n = 4, the
    // third topology value of the second module goes to position 2 * 4 + 1 = 9.
    for (std::size_t c = 0; c < 3; ++c) topology[c * n + k] = m.topology[c];
  }
  // Flattens the pumps one after another, with the values of one pump side by side.
  for (const auto& p : rec.pumps) pump_ids.insert(pump_ids.end(), p.begin(), p.end());
  area.IV = rec.IV;
  area.NVERK = rec.NVERK;
  // Cuts the name to at most 40 characters; a shorter one is taken as it is.
  area.name = std::string_view(rec.area_name).substr(0, 40);
  area.NMOD = rec.NMOD;
  area.detailed = rec.detailed;
  area.module_numbers = numbers;
  area.module_names = names;
  area.station_names = stations;
  area.Magma = volume;
  area.PMAX = pmax;
  area.NPUMP = rec.pump_count;
  area.Energiekv = energy;
  area.Eierandel = share;
  area.topology = topology;
  area.pump_ids = pump_ids;
  area.module_dimension = rec.NMOD;
  area.Startmag = start;
  area.NPENM = rec.NPENM;
}

// Each step runs only if the one before succeeded, and setup_status is true on failure. The
// function clears rec.detailed but does not set it, so the caller must have it true on entry when
// detailed results are wanted; otherwise the final test reports a failure.
int detsimres_setup(Modulstruktur& rec, std::span<const Magasinkurve> curves, const Prisavsnitt& periods,
                    bool detailed_answer) {
  if (!detailed_answer) {
    // Detailed results declined: no file, nothing written later.
    rec.detailed = false;
    return 0;
  }
  // Comes before the area description, so that OPDETSKRIV starts from reset state.
  NULLSTILLDET();
  const auto n = static_cast<std::size_t>(at_least_0(rec.NMOD));
  // Fewer records than NMOD, or fewer pumps than pump_count, would give area lists that do not
  // match their counts, so the set-up ends before anything is described.
  if (rec.modules.size() < n || rec.pumps.size() < static_cast<std::size_t>(at_least_0(rec.pump_count))) {
    rec.detailed = false;
    rec.setup_status = true;
    return 1;
  }
  DetsimAreaLists lists(rec);
  rec.setup_status = OPDETSKRIV(lists.area);
  if (rec.setup_status) {
    // OPDETSKRIV has reported; no file is made.
    rec.detailed = false;
    return 1;
  }

  // Takes the first NPENM period lengths, or as many as exist: with 10 stored and NPENM = 7 it
  // takes 7. The bound keeps the end iterator inside the array.
  const std::vector<std::int32_t> hours(periods.NTIMEN.begin(),
                                        periods.NTIMEN.begin() + std::min<std::int64_t>(periods.NTIMEN.size(),
                                                                                         at_least_0(rec.NPENM)));
  rec.setup_status = SKDETHODE(detsim_simt_header(rec, periods, hours));
  // The catalogue goes into the file that SKDETHODE has just made, so it is tried only after that
  // succeeded.
  if (!rec.setup_status && detsimres_write_series_info(rec) != 0) rec.setup_status = true;
  // Set whether or not the steps above succeeded.
  detsimres_week_count() = 1;
  if (rec.setup_status) {
    rec.detailed = false;
  } else {
    // The curves come last because they are added to a file that already has its header and
    // catalogue.
    rec.setup_status = SKDETMAKURV(rec.IV, rec.NVERK, rec.NMOD, rec.detailed, curves, "SIMT");
    if (rec.setup_status) rec.detailed = false;
  }
  // Failures from the header, the catalogue and the curves meet here and give one message; the two
  // earlier returns do not pass this point.
  if (!rec.detailed) {
    report_setup_failure();
    return 1;
  }
  return 0;
}

int detsimres_write_series_info(const Modulstruktur& rec) {
  const std::string file = file_name();
  // The file is closed before the catalogues are written, and an error from that counts against
  // the result.
  resfile_close(1, file);
  bool ok = !resfile_error();
  // The call stands before "&& ok" so that it runs even after a failure; swapped, the second
  // catalogue would be skipped. Areas get a count of 1, modules a count of NMOD.
  ok = write_catalogue(file, "area_results", false, 1) && ok;
  ok = write_catalogue(file, kModuleGroup, true, at_least_0(rec.NMOD)) && ok;
  return ok ? 0 : kRoad2WriteFailed;
}

// Copies a table of inflows, stored with L values per column, into the inflow buffer from period f
// onwards. No modules or no columns counts as success with nothing stored; a table or buffer that
// does not fit is refused before anything is written.
int detsimres_store_week(Modulstruktur& rec, const DetsimWeekLayout& layout, std::span<const double> inflows) {
  if (rec.NMOD < 1) return 0;
  const std::int32_t L = rec.inflow_leading;
  const std::int32_t cols = layout.inflow_columns;
  if (cols < 0 || L < rec.NMOD || layout.f < 1) return kRoad2Refused;
  if (cols == 0) return 0;
  const PArray<float, 2>& b = rec.reservoir_inflow;
  // The last column need not be full: with L = 5, NMOD = 4 and 3 columns, 5 * 2 + 4 = 14 values
  // are enough.
  if (!b.has_storage() || b.extent(1) < rec.NMOD || layout.f + cols - 1 > b.extent(2) ||
      static_cast<std::int64_t>(inflows.size()) < std::int64_t{L} * (cols - 1) + rec.NMOD)
    return kRoad2Refused;
  for (std::int32_t m = 1; m <= rec.NMOD; ++m)
    for (std::int32_t j = 0; j < cols; ++j)
      rec.reservoir_inflow(m, layout.f + j) =
          static_cast<float>(inflows[static_cast<std::size_t>(m - 1 + std::int64_t{j} * L)]);
  return 0;
}

// Checks everything it indexes before the first write, so a refused call leaves the buffers as
// they were. Production, discharge and bypass are left out of the length test, because their copy
// stops at the shorter side.
int detsimres_store_module_values(Modulstruktur& rec, const DetsimWeekLayout& layout,
                                  std::span<const float> reservoirs, std::span<const float> production,
                                  std::span<const float> discharge, std::span<const float> bypass,
                                  std::span<const float> spillages, std::span<const float> inflows) {
  const std::int32_t n = at_least_0(rec.NMOD);
  const std::int32_t P = layout.P;
  auto short_list = [n](std::span<const float> s) { return static_cast<std::int64_t>(s.size()) < n; };
  if (short_list(reservoirs) || short_list(spillages) || short_list(inflows) || P < 0 ||
      static_cast<std::int64_t>(layout.factors.size()) < P)
    return kRoad2Refused;
  for (const PArray<float, 2>* b : {&rec.spillage, &rec.reservoir_inflow})
    if (n > 0 && (!b->has_storage() || b->extent(1) < n || b->extent(2) < P)) return kRoad2Refused;
  if (n > 0 && (!rec.reservoir.has_storage() || rec.reservoir.extent(1) < n || rec.reservoir.extent(2) < P))
    return kRoad2Refused;
  for (std::int32_t j = 1; j <= P; ++j) {
    const float c = layout.factors[static_cast<std::size_t>(j - 1)];
    for (std::int32_t m = 1; m <= n; ++m) {
      const auto i = static_cast<std::size_t>(m - 1);
      // The reservoir value is repeated unchanged in every period, while spillage and inflow are
      // multiplied by the period's factor: a spillage of 70 with factor 0.25 is stored as 17.5.
      rec.reservoir(m, j) = static_cast<double>(reservoirs[i]);
      rec.spillage(m, j) = spillages[i] * c;
      rec.reservoir_inflow(m, j) = inflows[i] * c;
    }
  }
  // The three tables are copied whole, as far as buffer and table reach.
  auto copy_table = [](std::span<const float> table, PArray<float, 2>& b) {
    if (!b.has_storage()) return;
    // A plain run of elements with no regard to rows or columns, so the table must be laid out
    // like the buffer, with the same number of modules per period; otherwise values end up at
    // other modules.
    const auto count = std::min<std::size_t>(table.size(), static_cast<std::size_t>(b.size()));
    std::copy_n(table.begin(), count, b.begin());
  };
  copy_table(production, rec.hydro_prod);
  copy_table(discharge, rec.draw_down);
  copy_table(bypass, rec.bypass);
  return 0;
}

int detsimres_store_series_values(Modulstruktur& rec, const DetsimWeekLayout& layout) {
  // Counts from period 1 up to the last filled one, so periods before f are taken along from what
  // the buffers already hold. With f = 4 and P = 4 this gives 7.
  const std::int32_t count = layout.f + layout.P - 1;
  if (count < 0) return kRoad2Refused;
  int status = 0;
  std::vector<float> v;
  for (std::int32_t m = 1; m <= std::min<std::int32_t>(rec.NMOD, static_cast<std::int32_t>(rec.modules.size()));
       ++m) {
    DetsimModuleRecord& mod = rec.modules[static_cast<std::size_t>(m - 1)];
    // Ties each series to the buffer it is taken from; the second number is only the case label in
    // the switch below.
    const std::array<std::pair<int, int>, kR2SeriesCount> sources = {
        {{kR2Reservoir, 0}, {kR2Inflow, 1}, {kR2Spillage, 2}, {kR2DrawDown, 3}, {kR2Production, 4}, {kR2Bypass, 5}}};
    for (const auto& [series, buffer] : sources) {
      switch (buffer) {
        case 0: take_row(rec.reservoir, m, count, v); break;
        case 1: take_row(rec.reservoir_inflow, m, count, v); break;
        case 2: take_row(rec.spillage, m, count, v); break;
        case 3: take_row(rec.draw_down, m, count, v); break;
        case 4: take_row(rec.hydro_prod, m, count, v); break;
        default: take_row(rec.bypass, m, count, v); break;
      }
      const int st = detsimres_store_series_week(rec, layout, mod.series[static_cast<std::size_t>(series)], v);
      // Keeps the first failure and goes on, so one refused series does not stop the others from
      // being stored.
      if (status == 0) status = st;
    }
  }
  return status;
}

// Stores one week of one series in the record's current year. When the periods end on the week's
// last step, the values are copied step by step; otherwise they are converted from periods to
// steps first.
int detsimres_store_series_week(const Modulstruktur& rec, const DetsimWeekLayout& layout,
                                DetsimModuleSeries& series, std::span<const float> v) {
  if (!week_fits(rec, series)) return kRoad2Refused;
  if (!sequential(rec, layout)) return detsimres_spread_series_week(rec, layout, series, v);
  const std::int32_t S = rec.steps_per_week;
  // The direct copy reads S values, so a shorter list is refused here; the spreading path needs
  // only P.
  if (static_cast<std::int64_t>(v.size()) < S) return kRoad2Refused;
  // Steps before this week: week 3 with S = 7 gives 14, so the values go to steps 15 to 21.
  const std::int32_t t0 = (rec.week_index - 1) * S;
  for (std::int32_t k = 1; k <= S; ++k) series.val(rec.year_index, t0 + k) = v[static_cast<std::size_t>(k - 1)];
  return 0;
}

// Converts P period values to S steps by way of a period map and a weight per step, both taken
// from the shared resseries buffers unless there is only one period. The result goes through a
// temporary, so a refused week leaves the series unchanged.
int detsimres_spread_series_week(const Modulstruktur& rec, const DetsimWeekLayout& layout,
                                 DetsimModuleSeries& series, std::span<const float> v) {
  const std::int32_t S = rec.steps_per_week;
  const std::int32_t P = layout.P;
  if (!week_fits(rec, series) || P < 1 || static_cast<std::int64_t>(v.size()) < P) return kRoad2Refused;
  const ResseriesBuffers& res = resseries_buffers();
  // The shared buffers must have been set up for the same number of steps per week; otherwise the
  // map and the weights would belong to another division of the week.
  if (res.NPENM_U != S || res.sequential_hours.size() < S || res.period_map.size() < S || res.weights.size() < S)
    return kRoad2Refused;
  // One period: every step belongs to it, with its hours' share of the week.
  std::vector<std::int32_t> one_map;
  // Declared outside the branch because map and share may refer to these vectors until the
  // conversion call has returned.
  std::vector<float> one_share;
  std::span<const std::int32_t> map = res.period_map.span().first(static_cast<std::size_t>(S));
  std::span<const float> share = res.weights.span().first(static_cast<std::size_t>(S));
  // With one period the shared map is not used. Steps of 42, 42 and 84 hours get the shares 0.25,
  // 0.25 and 0.5, which add up to 1.
  if (P == 1) {
    const auto hours = res.sequential_hours.span().first(static_cast<std::size_t>(S));
    const std::int64_t week_hours = std::accumulate(hours.begin(), hours.end(), std::int64_t{0});
    // Prevents a division by zero when the step lengths have no hours in total.
    if (week_hours <= 0) return kRoad2Refused;
    one_map.assign(static_cast<std::size_t>(S), 1);
    for (const std::int32_t h : hours)
      one_share.push_back(static_cast<float>(h) / static_cast<float>(week_hours));
    map = one_map;
    share = one_share;
  }
  static const std::vector<std::int32_t> kHourMap(168, 1);
  std::vector<float> out(static_cast<std::size_t>(S), 0.0F);
  std::vector<std::int32_t> counts(1, 0), steps(static_cast<std::size_t>(S), 0);
  // Only the lowest bit counts: accumulate values of 1 and 3 turn spreading on, 0 and 2 do not.
  const bool spread = (series.descriptor.accumulate & 1) != 0;
  const int st = AvsnittTilTidsserie(kHourMap, S, res.sequential_hours.span().first(static_cast<std::size_t>(S)),
                                     map, share, P, 1, 1, 1, 1, v.first(static_cast<std::size_t>(P)), S, counts, out,
                                     steps, spread ? -1 : 0, kSeriesPerPeriod,
                                     series.descriptor.timestep == 1 ? 1 : 0);
  if (st != 0) return kRoad2Refused;
  const std::int32_t t0 = (rec.week_index - 1) * S;
  for (std::int32_t k = 1; k <= S; ++k) series.val(rec.year_index, t0 + k) = out[static_cast<std::size_t>(k - 1)];
  return 0;
}

// Writes the descriptor's attributes and then refills the same dictionary with the three dimension
// texts, which detsimres_write_module_series later passes along with the data. It therefore has to
// run before the series is written, and a second call would write the dimension texts instead of
// the original attributes.
int detsimres_write_series_attributes(result_series_descriptor& d) {
  resfile_write_attributes(1, file_name(), std::string(kModuleGroup) + "/" + d.name_of_result, d.attributes);
  // Picked up before the dictionary is rebuilt; the rebuilding happens even after a failure, so
  // the series write finds the same contents either way.
  const bool failed = resfile_error();
  attr_dict_clear(d.attributes);
  attr_dict_add(d.attributes, "Dim1:", "Antall steg i tidsserie");
  attr_dict_add(d.attributes, "Dim2:", "Antall resultat");
  attr_dict_add(d.attributes, "Dim3:", "Antall simulerte aar");
  return failed ? kRoad2WriteFailed : 0;
}

int detsimres_write_module_attributes(Modulstruktur& rec) {
  if (rec.NMOD < 1 || rec.modules.empty()) return 0;
  int status = 0;
  // Only the first module's descriptors are used, because the modules share one dataset per series
  // and the attributes belong to the dataset.
  for (const int i : kWriteOrder)
    if (detsimres_write_series_attributes(rec.modules.front().series[static_cast<std::size_t>(i)].descriptor) != 0)
      status = kRoad2WriteFailed;
  return status;
}

int detsimres_write_module_series(const Modulstruktur& rec, DetsimModuleSeries& series, std::int32_t m) {
  const std::int32_t T = at_least_0(rec.NSTEP);
  const std::int32_t Y = at_least_0(rec.year_count);
  // The array must have exactly Y years and T steps, as the copy below and the declared extents
  // both rely on these sizes.
  if (!series.val.has_storage() || series.val.extent(1) != Y || series.val.extent(2) != T || m < 1 || m > rec.NMOD)
    return kRoad2WriteFailed;
  PArray<float, 3> block;
  block.allocate_extents({T, 1, Y});
  // Swaps the axes: memory holds year by step, the file wants step, module, year, with a single
  // module in this block.
  for (std::int32_t y = 1; y <= Y; ++y)
    for (std::int32_t t = 1; t <= T; ++t) block(t, 1, y) = series.val(y, t);
  dims_list extents, counts, starts;
  // The dataset is declared for all modules, but only the slab of module m is written. With T =
  // 364, NMOD = 5, Y = 30 and m = 3, the extents are (364, 5, 30), the counts (364, 1, 30) and the
  // start (1, 3, 1), counted from 1.
  resfile_dims(extents, T, rec.NMOD, Y);
  resfile_dims(counts, T, 1, Y);
  resfile_dims(starts, 1, m, 1);
  int error = 0;
  resfile_write_series(file_name(), kModuleGroup, series.descriptor.name_of_result, T, 1, Y, block, true, &extents,
                       &counts, &starts, &series.descriptor.attributes, error);
  return error != 0 ? kRoad2WriteFailed : 0;
}

// Does nothing and reports success when there are no modules or detailed results are switched off.
// Otherwise it carries on past single failures, counts them in rec.write_failures, and reports
// once at the end however many there were.
int detsimres_write_module_results(Modulstruktur& rec) {
  if (rec.NMOD < 1 || !rec.detailed) return 0;
  rec.write_failures = 0;
  // Too few records would make the loops below index past the list, so this counts as one failure
  // and the file is not touched.
  if (static_cast<std::int32_t>(rec.modules.size()) < rec.NMOD) {
    ++rec.write_failures;
  } else {
    // Add to the file the set-up made (a missing file is a failure, not a
    // new file).
    std::error_code ec;
    const bool present = std::filesystem::is_regular_file(os_path(file_name()), ec);
    if (present) resfile_open(1, file_name());
    if (!present) {
      ++rec.write_failures;
    } else {
      // The attributes of all six series go first, because this step also puts the dimension texts
      // in place that the first module's series writes pass on.
      for (const int i : kWriteOrder)
        if (detsimres_write_series_attributes(rec.modules.front().series[static_cast<std::size_t>(i)].descriptor) !=
            0)
          ++rec.write_failures;
      // Every module and series is tried even after a failure; with 5 modules, the count can reach
      // 6 + 5 * 6 = 36.
      for (std::int32_t m = 1; m <= rec.NMOD; ++m)
        for (const int i : kWriteOrder)
          if (detsimres_write_module_series(rec, rec.modules[static_cast<std::size_t>(m - 1)].series[static_cast<std::size_t>(i)],
                                            m) != 0)
            ++rec.write_failures;
    }
  }
  if (rec.write_failures == 0) return 0;
  report_write_failure();
  return kRoad2WriteFailed;
}

// Writes one row per module, linking its position in the datasets to its module number, and then
// gives both result groups the paths of their mapping and catalogue. The later steps run even when
// an earlier one failed.
int detsimres_write_mapping(const Modulstruktur& rec) {
  const std::string file = file_name();
  const std::int32_t n = at_least_0(rec.NMOD);
  if (static_cast<std::int32_t>(rec.modules.size()) < n) return kRoad2Refused;
  PArray<std::int32_t, 2> ids;
  ids.allocate_extents({n, 4});
  for (std::int32_t m = 1; m <= n; ++m) {
    // The first three columns hold the module's position, which is also its place along the second
    // dimension of the datasets; only the fourth holds the number from the record.
    ids(m, 1) = m;
    ids(m, 2) = m;
    ids(m, 3) = m;
    ids(m, 4) = rec.modules[static_cast<std::size_t>(m - 1)].number;
  }
  const std::array<std::string, 2> names = {"loc_hydro_module_id", "hydro_module_id"};
  resseries_write_mapping(file, kModuleGroup, 4, ids, names);
  bool failed = resfile_error();
  attr_dict dict;
  attr_dict_add(dict, "id_mapping", "result_description/mapping/hydro_module_results");
  attr_dict_add(dict, "time_series_info", "result_description/time_series_info/hydro_module_results");
  resfile_write_attributes(1, file, kModuleGroup, dict);
  // resfile_error is called first so that each write's error is picked up, while a failure noted
  // earlier is kept.
  failed = resfile_error() || failed;
  // The same dictionary serves the area group, now with the paths that belong to it.
  attr_dict_add(dict, "id_mapping", "result_description/mapping/area_results");
  attr_dict_add(dict, "time_series_info", "result_description/time_series_info/area_results");
  resfile_write_attributes(1, file, "area_results", dict);
  failed = resfile_error() || failed;
  return failed ? kRoad2WriteFailed : 0;
}

}  // namespace vardolin
