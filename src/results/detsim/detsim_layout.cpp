// Creation of the detailed result files: the description group, the series
// catalogues and mapping tables, and the layout state.
#include "results/detsim/detsim_layout.hpp"

#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_attributes.hpp"
#include "h5/resfile/resfile_columns.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "results/enmres/result_group.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace vardolin {
namespace {

constexpr std::int32_t kStartWeekCount = 156;
constexpr std::size_t kNameWidth = 20;
constexpr std::size_t kCatalogueNameWidth = 100;

// All state that outlives a call, apart from the failure flag of the creation steps. The accessors
// further down hand out references into it, so a change made through one of them is seen by every
// other user.
struct LayoutModule {
  DetsimresWriterState writer;
  DetsimresDescriptionCache cache;
  std::int32_t week_count = kStartWeekCount;
  bool fixed_flag = false;
  std::int32_t fixed_weeks = kStartWeekCount;
};

// Built on first use and never replaced as an object: a reset assigns new contents, so references
// taken earlier stay valid but then show the start values.
LayoutModule& layout_module() {
  static LayoutModule m;
  return m;
}

// Indexed by slot - 1, so the order has to follow the slot numbers 1 to 3.
constexpr std::array<std::string_view, 3> kFileNames = {"detsimres.h5", "detsimres_ses.h5", "detsimres_syst.h5"};

constexpr std::string_view kDescription = "result_description";
constexpr std::string_view kPeriods = "result_description/PRISAVSNITT.DATA";
constexpr std::string_view kInfo = "result_description/time_series_info";

// One row of a series catalogue.
struct CatalogueRow {
  std::string_view name;
  std::int32_t type;
  std::int32_t collection;
  std::int32_t timestep;
};
// For the codes see the attribute texts in write_description: collection 1 accumulates values on
// retrieval and 2 averages them, type 123 is weekly and 122 follows the period sequence.
// hydro_prod has collection 1 here but 2 in the module catalogue, so one table cannot stand in for
// the other.
constexpr std::array<CatalogueRow, 6> kAreaCatalogue = {{{"reservoir", 123, 2, 168},
                                                          {"spillage", 123, 1, 168},
                                                          {"hydro_prod", 122, 1, 1000},
                                                          {"bypass", 122, 1, 1000},
                                                          {"pumped_energy", 122, 1, 1000},
                                                          {"energy_used_for_pumping", 122, 1, 1000}}};
constexpr std::array<CatalogueRow, 6> kModuleCatalogue = {{{"reservoir", 123, 2, 168},
                                                            {"spillage", 123, 1, 168},
                                                            {"reservoir_inflow", 123, 1, 168},
                                                            {"hydro_prod", 122, 2, 1000},
                                                            {"draw_down", 122, 1, 1000},
                                                            {"bypass", 122, 1, 1000}}};

// Failures of the creation steps: every step is attempted, and a failure of
// any of them must survive the later ones (the result-file status only
// holds the outcome of the last call).
bool g_create_failed = false;
// Call it straight after each result-file call, before the next one overwrites the status. Once
// set, the flag stays set until detsimres_create clears it. After an optional step that was
// skipped it merely looks at the previous outcome again, which does no harm.
void note() { g_create_failed = g_create_failed || resfile_error(); }

// Builds the table column by column from the rows. Every row gets the same count, the number of
// areas or of modules, because each listed series exists once per area or module.
void write_catalogue(const std::string& file, std::string_view table, const std::array<CatalogueRow, 6>& rows,
                     std::int32_t count) {
  std::vector<std::string> names;
  std::vector<std::int32_t> types, collections, steps, counts;
  for (const CatalogueRow& r : rows) {
    names.push_back(fixed_width(r.name, kCatalogueNameWidth));
    types.push_back(r.type);
    collections.push_back(r.collection);
    steps.push_back(r.timestep);
    counts.push_back(count);
  }
  resseries_write_info(file, table, static_cast<std::int32_t>(rows.size()), names, types, collections, steps, counts,
                       true);
  note();
}

// A mapping table of res_id, map_id and the named further columns, one row
// per series column, written with its last column.
void write_mapping(const std::string& file, std::string_view table, const PArray<std::int32_t, 2>& ids,
                   std::span<const std::string> further) {
  // The column count must equal the second extent of ids: one further name gives the 3 columns of
  // the area table, two give the 4 of the module table.
  resseries_write_mapping(file, table, static_cast<std::int32_t>(2 + further.size()), ids, further);
  note();
}

// Reads the first count texts without a check, relying on description_fits having compared the
// list with its count.
std::vector<std::string> names_of(std::span<const std::string> texts, std::size_t count) {
  std::vector<std::string> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) out.push_back(fixed_width(texts[i], kNameWidth));
  return out;
}

// Lists longer than their count are accepted, and a count of 0 or less is met even by an empty
// list. The size is compared as a signed 64-bit number so that a negative count is not turned into
// a huge one.
template <class T>
bool holds(std::span<const T> s, std::int64_t count) {
  return count <= 0 || static_cast<std::int64_t>(s.size()) >= count;
}

// True when the description can be written without reading past an array.
bool description_fits(const DetsimresDescription& d) {
  // At least one area is required, while zero modules, simulated years or periods are allowed and
  // give empty tables.
  if (d.NUTV < 1 || d.NMODSUM < 0 || d.NSIM < 0 || d.NPENM < 0) return false;
  const std::int64_t m = d.NMODSUM;
  const std::int64_t a = d.NUTV;
  if (!holds(d.NMOD, a) || !holds(d.IVERK, a) || !holds(d.NPUMP, a) || !holds(d.OMRNAVN, a)) return false;
  // topology holds three columns of m values one after the other, hence 3 * m; the other lists
  // have one entry per module.
  if (!holds(d.ModulNr, m) || !holds(d.Magma, m) || !holds(d.PMAX, m) || !holds(d.Startmag, m) ||
      !holds(d.Eierandel, m) || !holds(d.Energiekv, m) || !holds(d.topology, 3 * m) || !holds(d.Modulnavn, m) ||
      !holds(d.Stasjonsnavn, m))
    return false;
  if (!holds(d.HIST, d.NSIM) || !holds(d.NTIMEN, d.NPENM)) return false;
  std::int64_t module_sum = 0;
  std::int64_t pumps = 0;
  for (std::int64_t i = 0; i < a; ++i) {
    // Negative counts are refused one by one, since in the sums a -1 could cancel against another
    // area's surplus and go unnoticed.
    if (d.NMOD[static_cast<std::size_t>(i)] < 0 || d.NPUMP[static_cast<std::size_t>(i)] < 0) return false;
    module_sum += d.NMOD[static_cast<std::size_t>(i)];
    pumps += d.NPUMP[static_cast<std::size_t>(i)];
  }
  // The module mapping walks the areas' modules; they must be the file's.
  if (module_sum != m) return false;
  // Three integers per pump: NPUMP of 2, 0 and 1 calls for 9 values.
  if (!holds(d.IDPUMP, 3 * pumps)) return false;
  // An empty list means that its column is left out of the file; a list that is given must cover
  // every row.
  if (!d.JSLUTT_VASSDR.empty() && !holds(d.JSLUTT_VASSDR, a)) return false;
  if (!d.area_ID.empty() && !holds(d.area_ID, m)) return false;
  if (!d.watercourse_ID.empty() && !holds(d.watercourse_ID, m)) return false;
  if (d.area_list_2) {
    const DetsimresAreaList2& l = *d.area_list_2;
    if (l.rows < 0 || !holds(l.IVERK, l.rows) || !holds(l.NMOD, l.rows) || !holds(l.NPUMP, l.rows) ||
        !holds(l.OMRNAVN, l.rows))
      return false;
  }
  // Only process 0 writes the description and so dereferences periods; on other processes the
  // pointer may be null.
  if (d.process_number == 0) {
    const Prisavsnitt* p = d.periods;
    if (p == nullptr || p->NPENM != d.NPENM || p->NPENM_U < 0) return false;
    if (p->NTIMEN.size() < p->NPENM || p->NTIMEN_U.size() < p->NPENM_U || p->KryssTilLAkkAvsn.size() < p->NPENM_U ||
        p->TIMDOGN.size() < 24 * 7 || p->TIMDOGN_U.size() < 24 * 7)
      return false;
  }
  return true;
}

void write_periods(const std::string& file, const Prisavsnitt& p) {
  resfile_write_int(1, file, kPeriods, "NPENM", p.NPENM);
  note();
  resfile_write_int(1, file, kPeriods, "NPENM_U", p.NPENM_U);
  note();
  // Copies the first n elements into an array of exactly n, because the source may be longer and
  // the dataset takes its length from the array passed. The source is read through data(), so its
  // own index bounds do not matter.
  auto first_n = [](const PArray<std::int32_t, 1>& a, std::int32_t n) {
    PArray<std::int32_t, 1> out;
    out.allocate_extents({n});
    for (std::int32_t i = 1; i <= n; ++i) out(i) = a.data()[i - 1];
    return out;
  };
  // Gives the table the fixed extents 24 by 7 whatever the shape of the source, taking its first
  // 168 elements in storage order.
  auto day_table = [](const PArray<std::int32_t, 2>& a) {
    PArray<std::int32_t, 2> out;
    out.allocate_extents({24, 7});
    std::copy_n(a.data(), 24 * 7, out.data());
    return out;
  };
  resfile_write_int_1d(1, file, kPeriods, "NTIMEN", first_n(p.NTIMEN, p.NPENM));
  note();
  resfile_write_int_1d(1, file, kPeriods, "NTIMEN_U", first_n(p.NTIMEN_U, p.NPENM_U));
  note();
  resfile_write_int_2d(1, file, kPeriods, "TIMDOGN", day_table(p.TIMDOGN));
  note();
  resfile_write_int_2d(1, file, kPeriods, "TIMDOGN_U", day_table(p.TIMDOGN_U));
  note();
  resfile_write_int_1d(1, file, kPeriods, "KryssTilLAkkAvsn", first_n(p.KryssTilLAkkAvsn, p.NPENM_U));
  note();
}

// Runs on process 0 only and after description_fits has accepted d; the first and subspan calls
// below rely on those checks. Columns of a table are gathered until the one passed with a final
// true, so that column must come last. A failing step does not stop the later ones.
void write_description(const std::string& file, const DetsimresDescription& d) {
  const auto m = static_cast<std::size_t>(d.NMODSUM);
  const auto a = static_cast<std::size_t>(d.NUTV);
  write_periods(file, *d.periods);

  // SimData: one row, written with SERIE.
  resfile_add_column_int(1, file, kDescription, "SimData", "NMODSUM", d.NMODSUM);
  note();
  resfile_add_column_int(1, file, kDescription, "SimData", "JSTART", d.JSTART);
  note();
  resfile_add_column_int(1, file, kDescription, "SimData", "JSLUTT", d.JSLUTT);
  note();
  resfile_add_column_int(1, file, kDescription, "SimData", "NSIM", d.NSIM);
  note();
  resfile_add_column_int(1, file, kDescription, "SimData", "NPENM", d.NPENM);
  note();
  resfile_add_column_int(1, file, kDescription, "SimData", "NUTV", d.NUTV);
  note();
  if (d.startday) resfile_add_column_int(1, file, kDescription, "SimData", "startday", *d.startday);
  note();
  if (d.startday_indvv) resfile_add_column_int(1, file, kDescription, "SimData", "startday_indvv", *d.startday_indvv);
  note();
  // The column that completes the row is one that is always present. Were an optional column such
  // as startday in this place, runs without it would never complete the table.
  resfile_add_column_int(1, file, kDescription, "SimData", "SERIE", d.SERIE ? 1 : 0, true);
  note();

  const std::vector<std::string> run_code = {fixed_width(d.run_code, kNameWidth)};
  resfile_add_column_char_array(1, file, kDescription, "RUNKODE", "Val", run_code, true);
  note();

  // ModulData, written with PMAX.
  const std::string_view md = "ModulData";
  resfile_add_column_char_array(1, file, kDescription, md, "Modulnavn", names_of(d.Modulnavn, m));
  note();
  resfile_add_column_char_array(1, file, kDescription, md, "Stasjonsnavn", names_of(d.Stasjonsnavn, m));
  note();
  resfile_add_column_int_array(1, file, kDescription, md, "ModulNr", d.ModulNr.first(m));
  note();
  if (!d.area_ID.empty()) resfile_add_column_int_array(1, file, kDescription, md, "area_ID", d.area_ID.first(m));
  note();
  if (!d.watercourse_ID.empty())
    resfile_add_column_int_array(1, file, kDescription, md, "watercourse_ID", d.watercourse_ID.first(m));
  note();
  // Slices the topology list by column: with m = 4, TOPO1 takes elements 0 to 3, TOPO2 4 to 7 and
  // TOPO3 8 to 11.
  resfile_add_column_int_array(1, file, kDescription, md, "TOPO1", d.topology.subspan(0, m));
  note();
  resfile_add_column_int_array(1, file, kDescription, md, "TOPO2", d.topology.subspan(m, m));
  note();
  resfile_add_column_int_array(1, file, kDescription, md, "TOPO3", d.topology.subspan(2 * m, m));
  note();
  resfile_add_column_real_array(1, file, kDescription, md, "Eierandel", d.Eierandel.first(m));
  note();
  resfile_add_column_real_array(1, file, kDescription, md, "Energiekv", d.Energiekv.first(m));
  note();
  resfile_add_column_real_array(1, file, kDescription, md, "Startmag", d.Startmag.first(m));
  note();
  resfile_add_column_real_array(1, file, kDescription, md, "Magma", d.Magma.first(m));
  note();
  resfile_add_column_real_array(1, file, kDescription, md, "PMAX", d.PMAX.first(m), true);
  note();

  // AreaData, written with OMRNAVN.
  resfile_add_column_int_array(1, file, kDescription, "AreaData", "IVERK", d.IVERK.first(a));
  note();
  resfile_add_column_int_array(1, file, kDescription, "AreaData", "NMOD", d.NMOD.first(a));
  note();
  resfile_add_column_int_array(1, file, kDescription, "AreaData", "NPUMP", d.NPUMP.first(a));
  note();
  if (!d.JSLUTT_VASSDR.empty())
    resfile_add_column_int_array(1, file, kDescription, "AreaData", "JSLUTT_VASSDR", d.JSLUTT_VASSDR.first(a));
  note();
  resfile_add_column_char_array(1, file, kDescription, "AreaData", "OMRNAVN", names_of(d.OMRNAVN, a), true);
  note();

  // The second area list has its own row count, independent of NUTV, and goes to a separate table,
  // AreaData_2.
  if (d.area_list_2) {
    const DetsimresAreaList2& l = *d.area_list_2;
    const auto r = static_cast<std::size_t>(l.rows);
    const std::string t2 = std::string("AreaData") + "_2";
    resfile_add_column_int_array(1, file, kDescription, t2, "NMOD", l.NMOD.first(r));
    note();
    resfile_add_column_int_array(1, file, kDescription, t2, "IVERK", l.IVERK.first(r));
    note();
    resfile_add_column_int_array(1, file, kDescription, t2, "NPUMP", l.NPUMP.first(r));
    note();
    resfile_add_column_char_array(1, file, kDescription, t2, "OMRNAVN", names_of(l.OMRNAVN, r), true);
    note();
  }

  // HIST, NTIMEN and (with pumps) IDPUMP.
  PArray<std::int32_t, 1> hist;
  // Sized by NSIM and not by the list, which may be longer.
  hist.allocate_extents({d.NSIM});
  std::copy_n(d.HIST.begin(), d.NSIM, hist.begin());
  resfile_write_int_1d(1, file, kDescription, "HIST", hist);
  note();
  PArray<std::int32_t, 1> hours;
  hours.allocate_extents({d.NPENM});
  std::copy_n(d.NTIMEN.begin(), d.NPENM, hours.begin());
  resfile_write_int_1d(1, file, kDescription, "NTIMEN", hours);
  note();
  // The number of pumps is not given directly but summed over the areas. Without pumps the dataset
  // IDPUMP is not created at all, so a reader has to expect its absence.
  std::int32_t pumps = 0;
  for (std::size_t i = 0; i < a; ++i) pumps += d.NPUMP[i];
  if (pumps > 0) {
    PArray<std::int32_t, 2> idpump;
    idpump.allocate_extents({3, pumps});
    std::copy_n(d.IDPUMP.begin(), 3 * pumps, idpump.begin());
    resfile_write_int_2d(1, file, kDescription, "IDPUMP", idpump);
    note();
  }

  // The two catalogues and the explanations of their codes.
  write_catalogue(file, "area_results", kAreaCatalogue, d.NUTV);
  write_catalogue(file, "hydro_module_results", kModuleCatalogue, d.NMODSUM);
  // This dictionary is used three times: for the catalogue group here and, with the two path
  // entries added, for both result groups at the end.
  attr_dict dict;
  attr_dict_add(dict, "type_of_collection=  1", ":   akkumulerer verdier ved uthenting");
  attr_dict_add(dict, "type_of_collection=  2", ":   midle verdier ved uthenting");
  attr_dict_add(dict, "time_series_type=121", ":   flexible type needing N, step and value");
  attr_dict_add(dict, "time_series_type=122",
                ":   fixed type given by sequence defined in PRISAVSNITT.DATA (NTIMEN_U)");
  attr_dict_add(dict, "time_series_type=123", ":   fixed type with weekly values");
  attr_dict_add(dict, "Dimension 1, FORTRAN-style", ":   time-step in time series");
  attr_dict_add(dict, "Dimension 2, FORTRAN-style", ":   numb_of_time_series");
  attr_dict_add(dict, "Dimension 3, FORTRAN-style", ":   simulated historical records");
  resfile_write_attributes(1, file, kInfo, dict);
  note();

  // Mapping tables.
  PArray<std::int32_t, 2> area_map;
  area_map.allocate_extents({d.NUTV, 3});
  for (std::int32_t i = 1; i <= d.NUTV; ++i) {
    const std::int32_t iverk = d.IVERK[static_cast<std::size_t>(i - 1)];
    area_map(i, 1) = i;
    // A lone area is mapped to 1 whatever its IVERK, while area_id keeps the real number. One area
    // with IVERK 7 gives the row 1, 1, 7; two areas with 7 and 3 give 1, 7, 7 and 2, 3, 3.
    area_map(i, 2) = d.NUTV == 1 ? 1 : iverk;
    area_map(i, 3) = iverk;
  }
  const std::array<std::string, 1> area_columns = {"area_id"};
  write_mapping(file, "area_results", area_map, area_columns);
  PArray<std::int32_t, 2> module_map;
  module_map.allocate_extents({d.NMODSUM, 4});
  // k counts modules through the whole file and j restarts in each area. With NMOD of 2 and 3, the
  // first module of the second area is k = 3, j = 1. k ends at NMODSUM because description_fits
  // demands that the area counts add up to it; otherwise the rows would overrun the table.
  std::int32_t k = 0;
  for (std::size_t i = 0; i < a; ++i) {
    for (std::int32_t j = 1; j <= d.NMOD[i]; ++j) {
      ++k;
      module_map(k, 1) = k;
      module_map(k, 2) = k;
      module_map(k, 3) = j;
      module_map(k, 4) = d.ModulNr[static_cast<std::size_t>(k - 1)];
    }
  }
  const std::array<std::string, 2> module_columns = {"loc_hydro_module_id", "hydro_module_id"};
  write_mapping(file, "hydro_module_results", module_map, module_columns);

  // The code explanations are still in the dictionary, so the result group carries them together
  // with the paths of its mapping and catalogue tables.
  attr_dict_add(dict, "id_mapping", "result_description/mapping/hydro_module_results");
  attr_dict_add(dict, "time_series_info", "result_description/time_series_info/hydro_module_results");
  resfile_write_attributes(1, file, "hydro_module_results", dict);
  note();
  attr_dict_add(dict, "id_mapping", "result_description/mapping/area_results");
  attr_dict_add(dict, "time_series_info", "result_description/time_series_info/area_results");
  resfile_write_attributes(1, file, "area_results", dict);
  note();
}

}  // namespace

int detsimres_file_kind(std::string_view kind) {
  // Cut to the width before trimming, so leading blanks use up part of it. Case and outer blanks
  // do not matter: " ses " selects the same slot as "SES".
  std::string copy(kind.substr(0, std::min(kind.size(), kDetsimKindWidth)));
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold for non-ASCII letters.
  for (char& c : copy) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string_view t = trimmed(copy);
  if (t == "SIMT") return kDetsimSlotSimt;
  if (t == "SES") return kDetsimSlotSes;
  if (t == "SYST") return kDetsimSlotSyst;
  return kDetsimSlotNone;
}

// The view points into a constant table and stays valid for the whole run; an unknown slot gives
// an empty view.
std::string_view detsimres_file_name(int slot) {
  if (slot < 1 || slot > 3) return {};
  return kFileNames[static_cast<std::size_t>(slot - 1)];
}

DetsimresWriterState& detsimres_writer_state() { return layout_module().writer; }
DetsimresDescriptionCache& detsimres_description_cache() { return layout_module().cache; }
std::int32_t& detsimres_week_count() { return layout_module().week_count; }

// The flag and the number of fixed weeks are only stored: neither setter touches the current week
// count.
void detsimres_set_fixed_weeks_flag(bool on) { layout_module().fixed_flag = on; }
void detsimres_set_fixed_weeks(std::int32_t weeks) { layout_module().fixed_weeks = weeks; }
bool detsimres_fixed_weeks_flag() { return layout_module().fixed_flag; }
std::int32_t detsimres_fixed_weeks() { return layout_module().fixed_weeks; }

// Restores the start values in memory only; no result file is closed by it.
void reset_detsimres_layout() { layout_module() = LayoutModule{}; }

// Selectors 1 and 3 fill set A, every other value set B, which gets neither offsets nor a block
// length. Starts are 1-based running sums: NMOD of 2 and 3 gives first = 1 and 3.
void detsimres_fill_layout_set(int selector, std::int32_t NPENM, std::span<const std::int32_t> NMOD,
                               std::int32_t total_modules) {
  const bool set_a = selector == 1 || selector == 3;
  DetsimresLayoutSet& s = set_a ? detsimres_description_cache().A : detsimres_description_cache().B;
  // Emptied first because the loop appends; leftovers of an earlier layout would shift every
  // area's entry.
  s = DetsimresLayoutSet{};
  s.areas = static_cast<std::int32_t>(NMOD.size());
  s.NMOD.assign(NMOD.begin(), NMOD.end());
  std::int32_t first = 1;
  std::int64_t off = 1;
  std::int32_t sum = 0;
  for (std::int32_t n : NMOD) {
    s.first.push_back(first);
    first += n;
    sum += n;
    if (set_a) {
      s.offset.push_back(static_cast<std::int32_t>(off));
      // An area's section starts where the previous one ends, so with a first section of length L
      // the second starts at 1 + L. The final value is one past the end, hence the - 1 in
      // block_length.
      off += AreaSectionIndex{NPENM, n}.length();
    }
  }
  // Set A takes the total as the caller gives it, while set B uses the sum of the area counts.
  s.modules = set_a ? total_modules : sum;
  if (set_a) s.block_length = off - 1;
}

void detsimres_set_layout(std::int32_t first_week, std::int32_t last_week, std::optional<std::int32_t> NSIM,
                          std::optional<std::int32_t> NPENM, std::optional<DetsimresGroups> groups) {
  DetsimresWriterState& w = detsimres_writer_state();
  w.JSTART = first_week;
  w.JSLUTT = last_week;
  // An omitted value leaves the stored one alone. The weeks and any value given are stored even
  // when the call then returns early without rebuilding a layout set, which needs all three
  // optional arguments.
  if (NSIM) w.NSIM = *NSIM;
  if (NPENM) w.NPENM = *NPENM;
  if (!NSIM || !NPENM || !groups) return;
  // A negative group count is taken as 0 and one beyond the list is cut to its length, so that
  // first(n) stays within the list.
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(groups->groups, 0)),
                                 groups->modules_per_group.size());
  detsimres_fill_layout_set(groups->selector, *NPENM, groups->modules_per_group.first(n), groups->total_modules);
}

int detsimres_create(const DetsimresDescription& d) {
  const int slot = detsimres_file_kind(d.kind);
  // Everything is checked before the state is touched, so a refused call leaves the previous
  // layout in force. A failure while writing is different: by then the state already describes the
  // new file.
  if (slot == kDetsimSlotNone || !description_fits(d)) return kDetsimCreateFailed;
  DetsimresWriterState& w = detsimres_writer_state();
  w.slot = slot;
  w.area_layout = slot != kDetsimSlotSes;
  w.week_counters.assign(static_cast<std::size_t>(std::max(d.NSIM, 0)), 0);
  if (slot != kDetsimSlotSes) {
    // Process 0 of a run with 4 processes gets 3 slots, one for each other process; a single
    // process, or any process but 0, gets 1. For the SES slot the earlier value is kept.
    w.year_slots = d.process_number == 0 && d.process_count >= 2 ? d.process_count - 1 : 1;
  }
  w.process_number = d.process_number;
  w.process_count = d.process_count;
  w.third = d.third;
  w.JSTART = d.JSTART;
  w.JSLUTT = d.JSLUTT;
  w.NPENM = d.NPENM;
  w.NSIM = d.NSIM;
  ++w.generation;

  const std::string file(detsimres_file_name(slot));
  g_create_failed = false;
  // The other processes skip the file and only set up their state, so they return 0 even if
  // process 0 fails to write.
  if (d.process_number == 0) write_description(file, d);

  const std::span<const std::int32_t> nmod = d.NMOD.first(static_cast<std::size_t>(d.NUTV));
  detsimres_fill_layout_set(slot == kDetsimSlotSes ? 2 : 1, d.NPENM, nmod, d.NMODSUM);
  // Both end weeks count: weeks 1 to 156 make 156.
  detsimres_week_count() = d.JSLUTT - d.JSTART + 1;
  return g_create_failed ? kDetsimCreateFailed : 0;
}

// Leaves the writer state as it is, including the current slot; a number outside 1 to 3 is
// ignored.
void detsimres_close(int slot) {
  if (slot < 1 || slot > 3) return;
  resfile_close(1, detsimres_file_name(slot));
}

// Swaps the first two dimensions of each of the Y blocks, turning rows by N into N by rows with
// the first index fastest. With N = 2, 3 rows and Y = 1, source element 4 (row 1, column 1) lands
// at 1 + 2 * 1 = 3. The two spans must not overlap, as elements are written while others are still
// to be read.
int detsimres_transpose_block(std::int32_t N, std::int32_t S, std::int32_t first_week, std::int32_t last_week,
                              std::int32_t Y, std::span<const float> src, std::span<float> dst) {
  // Widened before subtracting so the difference cannot overflow. A last week just before the
  // first gives W = 0, which is accepted and copies nothing; anything earlier is refused.
  const std::int64_t W = std::int64_t{last_week} - first_week + 1;
  if (N < 0 || S < 0 || Y < 0 || W < 0) return 1;
  const std::int64_t rows = std::int64_t{S} * W;
  const std::int64_t total = rows * N * Y;
  if (static_cast<std::int64_t>(src.size()) < total || static_cast<std::int64_t>(dst.size()) < total) return 1;
  for (std::int64_t j = 0; j < Y; ++j)
    for (std::int64_t i = 0; i < N; ++i)
      for (std::int64_t k = 0; k < rows; ++k)
        dst[static_cast<std::size_t>(i + N * (k + rows * j))] = src[static_cast<std::size_t>(k + rows * (i + N * j))];
  return 0;
}

}  // namespace vardolin
