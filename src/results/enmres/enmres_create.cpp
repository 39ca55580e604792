// The description group result_description of an aggregate result file.
#include "results/enmres/enmres_create.hpp"

#include "h5/read/h5_read_file.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_attributes.hpp"
#include "h5/resfile/resfile_columns.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "results/enmres/enmres_state.hpp"
#include "results/enmres/resseries_tables.hpp"
#include "util/screen/console_sink.hpp"

#include <algorithm>
#include <filesystem>
#include <span>

namespace vardolin {

namespace {

// Checks the caller's input and then writes the description of a run into a result file.
// enmres_create releases the file from the reading layer, refuses missing or too short input, and
// only then lets DescriptionWriter run its steps in one fixed order. Numbers come from two
// sources, the caller's EnmresCreateInput and the load-period tables of result_period_tables,
// which must be filled beforehand. The file name alone picks between two layouts, and that choice
// decides which optional inputs are read. A failed step ends the writing at once and is reported
// as true, not false.
constexpr int kOn = 1;  // the switch of every write here
constexpr bool kLastColumn = true;
constexpr std::string_view kDesc = "result_description";
constexpr std::string_view kTimeRes = "result_description/time_resolution";
constexpr std::string_view kPeriods = "result_description/PRISAVSNITT.DATA";
constexpr std::string_view kStartCost = "result_description/start_cost";

// The first n values of a list as a 1-based array (n < 0 counts as 0;
// values the list does not hold are 0).
PArray<std::int32_t, 1> int_list(std::span<const std::int32_t> values, std::int32_t n) {
  // With values {5, 6, 7}, n = 2 gives 5, 6 and n = 5 gives 5, 6, 7, 0, 0. The extent follows n
  // and not the list, so the array always agrees with the count it belongs to.
  PArray<std::int32_t, 1> a;
  a.allocate_extents({std::max(n, 0)});
  const std::size_t m = std::min(values.size(), static_cast<std::size_t>(a.extent(1)));
  for (std::size_t i = 0; i < m; ++i) a(static_cast<std::int32_t>(i + 1)) = values[i];
  return a;
}

// An array without storage becomes an empty span, which int_list then turns into zeros for the
// whole count.
std::span<const std::int32_t> span_of(const PArray<std::int32_t, 1>& a) {
  return a.has_storage() ? a.span() : std::span<const std::int32_t>();
}

// True is -1 here, the form handed to the logical column calls. inflow_prognosis does not pass
// through this: it goes into an integer column as 1 or 0.
std::int32_t logical(bool b) { return b ? -1 : 0; }

// The run code cut or blank-padded to 40 characters, bytes that are no
// printable text (zero bytes of an unset character) made blanks.
std::string runkode_text(std::string_view code) {
  // The cut comes first and the padding last, so a code of 50 characters loses its last 10 and an
  // empty one becomes 40 blanks.
  std::string s(code.substr(0, std::min(code.size(), kRunkodeWidth)));
  for (char& c : s)
    if (c == '\0') c = ' ';
  s.resize(kRunkodeWidth, ' ');
  return s;
}

// True for the multi-area layout: the file's own name (without its folder)
// begins with "BRUVRES".
bool is_bruvres(std::string_view file) {
  // "out/BRUVRES.h5" is true, while "BRUVRES/ENMRES.h5" is false because the folder is dropped.
  // The test is case-sensitive, and a leading blank in the file name makes it false.
  return std::filesystem::path(std::string(file)).filename().string().starts_with("BRUVRES");
}

// The code right-aligned in three characters.
std::string code3(int code) {
  // 1 becomes "1" after two blanks and 121 stays as it is, so the codes line up in the attribute
  // names. A longer code would be kept whole.
  std::string s = std::to_string(code);
  if (s.size() < 3) s.insert(0, 3 - s.size(), ' ');
  return s;
}

// Writes result_description; returns true at the first failed step.
class DescriptionWriter {
 public:
  // Only a view of the name and a reference to the input are kept, so both must outlive the
  // writer.
  DescriptionWriter(std::string_view file, EnmresCreateInput& in) : f_(file), in_(in) {}

  // A return of true means failure, so each helper that returns true must end this method too.
  // What was written before the failure stays in the file.
  bool write() {
    const ResultPeriodTables& tables = result_period_tables();
    const Prisavsnitt& def = tables.definition;
    const bool bruvres = is_bruvres(f_);
    // This runs only for the model's own file, since the multi-area layout need not supply the
    // five optional inputs that tolva_data reads.
    if (!bruvres && tolva_data()) return true;

    resfile_write_int_1d(kOn, f_, kDesc, "HIST", int_list(in_.HIST, in_.NSIM));
    if (failed()) return true;
    resfile_write_int_1d(kOn, f_, kDesc, "HISTSIM", int_list(in_.HISTSIM, in_.NSIMSCEN));
    if (failed()) return true;

    // A table is built by successive calls that share its name, one column each, and kLastColumn
    // marks the final one. Here two date-time records of seven values give a table of seven rows.
    resfile_add_column_int_array(kOn, f_, kDesc, "KjoreTid", "SAMTID", in_.SAMTID);
    if (failed()) return true;
    resfile_add_column_int_array(kOn, f_, kDesc, "KjoreTid", "RUNTID", in_.RUNTID, kLastColumn);
    if (failed()) return true;

    // time_resolution
    resfile_write_int(kOn, f_, kTimeRes, "NPENM", in_.NPENM);
    if (failed()) return true;
    resfile_write_int(kOn, f_, kTimeRes, "NPENM_A", in_.NPENM_A);
    if (failed()) return true;
    // NPENM_U is taken from the load-period definition here, while NPENM and NPENM_A come from the
    // caller. The caller's own NPENM_U goes into SimData, so the two need not be equal.
    resfile_write_int(kOn, f_, kTimeRes, "NPENM_U", def.NPENM_U);
    if (failed()) return true;
    // NTIMEN repeats the accumulated hours when the run uses accumulated periods, and otherwise
    // holds the sequential hours with NPENM_U values. short_list tests NTIMEN_U under the same
    // condition, so the two conditions must change together.
    if (in_.NPENM == in_.NPENM_A)
      resfile_write_int_1d(kOn, f_, kTimeRes, "NTIMEN", int_list(in_.NTIMEN_A, in_.NPENM_A));
    else
      resfile_write_int_1d(kOn, f_, kTimeRes, "NTIMEN", int_list(in_.NTIMEN_U, in_.NPENM_U));
    if (failed()) return true;
    resfile_write_int_1d(kOn, f_, kTimeRes, "NTIMEN_A", int_list(in_.NTIMEN_A, in_.NPENM_A));
    if (failed()) return true;
    // Both arrays are built once and written twice, as columns of Sekv and again as plain arrays
    // under PRISAVSNITT.DATA. Their length is the definition's NPENM_U, which is also the length
    // of the weights.
    const PArray<std::int32_t, 1> seq_hours = int_list(span_of(def.NTIMEN_U), def.NPENM_U);
    const PArray<std::int32_t, 1> seq_map = int_list(span_of(def.KryssTilLAkkAvsn), def.NPENM_U);
    resfile_add_column_int_array(kOn, f_, kTimeRes, "Sekv", "NTIMEN_U", seq_hours.span());
    if (failed()) return true;
    resfile_add_column_int_array(kOn, f_, kTimeRes, "Sekv", "OrgAvsnitt", seq_map.span());
    if (failed()) return true;
    if (bruvres && in_.NPREF_M_START.value_or(0) > 0) {
      const std::vector<std::int32_t> none;
      // The reference binds to one of two existing vectors, so nothing is copied and none has to
      // live until the call is done.
      const std::vector<std::int32_t>& factors = in_.Start_faktor_u ? *in_.Start_faktor_u : none;
      resfile_add_column_int_array(kOn, f_, kTimeRes, "Sekv", "Start_faktor_u", factors);
      if (failed()) return true;
    }
    // Periods beyond the end of the weight table keep weight 0, so with NPENM_U = 4 and three
    // stored weights the fourth row gets 0. The column thereby stays as long as the hours.
    std::vector<float> weights(static_cast<std::size_t>(std::max(def.NPENM_U, 0)), 0.0F);
    for (std::int32_t u = 1; u <= def.NPENM_U && u <= tables.period_weights.extent(1); ++u)
      weights[static_cast<std::size_t>(u - 1)] = tables.period_weights(u);
    resfile_add_column_real_array(kOn, f_, kTimeRes, "Sekv", "Vekt", weights, kLastColumn);
    if (failed()) return true;

    // PRISAVSNITT.DATA: the result load-period definition, each item tested.
    resfile_write_int(kOn, f_, kPeriods, "NPENM", def.NPENM);
    if (failed()) return true;
    resfile_write_int(kOn, f_, kPeriods, "NPENM_U", def.NPENM_U);
    if (failed()) return true;
    resfile_write_int_1d(kOn, f_, kPeriods, "NTIMEN", int_list(span_of(def.NTIMEN), def.NPENM));
    if (failed()) return true;
    resfile_write_int_1d(kOn, f_, kPeriods, "NTIMEN_U", seq_hours);
    if (failed()) return true;
    resfile_write_int_2d(kOn, f_, kPeriods, "TIMDOGN", day_table(def.TIMDOGN));
    if (failed()) return true;
    resfile_write_int_2d(kOn, f_, kPeriods, "TIMDOGN_U", day_table(def.TIMDOGN_U));
    if (failed()) return true;
    resfile_write_int_1d(kOn, f_, kPeriods, "KryssTilLAkkAvsn", seq_map);
    if (failed()) return true;

    // No INTNR array is made for a count of 0 or less. The count itself still goes into SimData,
    // where a reader can see that the array is absent.
    if (in_.NPRE_AKTIV > 0) {
      resfile_write_int_1d(kOn, f_, kDesc, "INTNR", int_list(in_.INTNR, in_.NPRE_AKTIV));
      if (failed()) return true;
    }

    if (sim_data(tables.num_hydro_areas)) return true;

    resfile_write_int_1d(kOn, f_, kDesc, "NTRINN", int_list(in_.NTRINN, in_.NVERK));
    if (failed()) return true;

    // The model's own file gets a start-cost table with one column, filled with the last
    // simulation week JSLUTT. This SimData lies in the start_cost group and is separate from the
    // one sim_data writes.
    if (!bruvres) {
      resfile_add_column_int(kOn, f_, kStartCost, "SimData", "JSlutt_startk", in_.JSLUTT, kLastColumn);
      if (failed()) return true;
    } else if (bruvres_start_cost()) {
      return true;
    }

    if (code_attributes()) return true;

    if (bruvres) {
      const std::vector<std::string> name{"model.h5"};
      resfile_add_column_char_array(kOn, f_, kDesc, "module_info", "filname", name);
      resfile_add_column_int(kOn, f_, kDesc, "module_info", "Md5sum", -1, kLastColumn);
      if (failed()) return true;
    }
    return false;
  }

 private:
  // The error state of the result-file layer is read here, because the write calls above give no
  // result that is used.
  static bool failed() { return resfile_error(); }

  // The day table as written: (24, 7), zeros where the definition holds none.
  static PArray<std::int32_t, 2> day_table(const PArray<std::int32_t, 2>& table) {
    PArray<std::int32_t, 2> t;
    // The size is fixed whatever the source holds. Source indices are counted from its own lower
    // bounds, so a table that starts at (0, 0) supplies t(1, 1) from that element, and rows past
    // 24 or columns past 7 are left out.
    t.allocate_extents({24, 7});
    if (table.has_storage())
      for (int d = 1; d <= 7 && d <= table.extent(2); ++d)
        for (int h = 1; h <= 24 && h <= table.extent(1); ++h)
          t(h, d) = table(table.lower(1) + h - 1, table.lower(2) + d - 1);
    return t;
  }

  // All five optionals are dereferenced without a test, so they must be set. enmres_create refuses
  // the input before the writer exists if one is missing.
  bool tolva_data() {
    const std::string_view t = "tolva_data";
    const std::vector<std::string> name{*in_.area_name};
    const std::vector<std::string> area_file{*in_.area_file};
    resfile_add_column_char_array(kOn, f_, kDesc, t, "area_name", name);
    if (failed()) return true;
    resfile_add_column_char_array(kOn, f_, kDesc, t, "area_file", area_file);
    if (failed()) return true;
    resfile_add_column_int(kOn, f_, kDesc, t, "inflow_prognosis", *in_.inflow_prognosis ? 1 : 0);
    if (failed()) return true;
    resfile_add_column_real(kOn, f_, kDesc, t, "start_mag_gwh", *in_.start_mag_gwh);
    if (failed()) return true;
    resfile_add_column_int(kOn, f_, kDesc, t, "start_year_datper", *in_.start_year_datper, kLastColumn);
    return failed();
  }

  // The number of hydro areas comes from the load-period tables, and the other values from the
  // caller's input. The calls fix the order of the columns, with RUNKODE last to complete the
  // table.
  bool sim_data(std::int32_t num_hydro_areas) {
    const std::string_view t = "SimData";
    const std::pair<std::string_view, std::int32_t> ints[] = {
        {"NVERK", in_.NVERK},     {"num_hydro_areas", num_hydro_areas},
        {"JSTART", in_.JSTART},   {"JSLUTT", in_.JSLUTT},
        {"NUKE", in_.NUKE},       {"NSIM", in_.NSIM},
        {"NSCEN", in_.NSCEN},     {"NSIMSCEN", in_.NSIMSCEN},
        {"NPENM", in_.NPENM},     {"NPENM_A", in_.NPENM_A},
        {"NPENM_U", in_.NPENM_U}, {"NAAR", in_.NAAR},
        {"STAAR", in_.STAAR}};
    for (const auto& [name, value] : ints) {
      resfile_add_column_int(kOn, f_, kDesc, t, name, value);
      if (failed()) return true;
    }
    resfile_add_column_logical(kOn, f_, kDesc, t, "SERIE", logical(in_.SERIE));
    if (failed()) return true;
    // The integers are split into two lists because SERIE, which needs the logical call, stands
    // between them.
    const std::pair<std::string_view, std::int32_t> more[] = {{"NFOR", in_.NFOR},
                                                               {"NPRE", in_.NPRE},
                                                               {"NPRE_AKTIV", in_.NPRE_AKTIV},
                                                               {"NTRINNSUM", in_.NTRINNSUM},
                                                               {"JSLUTT_ST", in_.JSLUTT_ST}};
    for (const auto& [name, value] : more) {
      resfile_add_column_int(kOn, f_, kDesc, t, name, value);
      if (failed()) return true;
    }
    const std::vector<float> rate{in_.REALRENTE};
    resfile_add_column_real_array(kOn, f_, kDesc, t, "REALRENTE", rate);
    if (failed()) return true;
    const std::vector<std::string> code{runkode_text(in_.RUNKODE)};
    resfile_add_column_char_array(kOn, f_, kDesc, t, "RUNKODE", code, kLastColumn);
    return failed();
  }

  // The connection table is written for every multi-area file, but the start-cost tables only when
  // NPREF_M_START is above 0. A missing NPREF_M_START counts as 0.
  bool bruvres_start_cost() {
    resfile_write_int_2d(kOn, f_, "result_description/MASKENETT.DATA", "ITOPNETT", in_.ITOPNETT);
    if (failed()) return true;
    const std::int32_t npref = in_.NPREF_M_START.value_or(0);
    if (npref <= 0) {
      // Without start-cost units the caller's array is still passed on for zero allocation, so it
      // can be changed although nothing of it is written.
      if (in_.startk_enhet != nullptr) alloc_int3_zero(1, 1, 1, 1, 1, in_.NPRE, *in_.startk_enhet);
      return false;
    }
    // A missing record is written as six zeros. LSTART and Akkumuler already are integers and do
    // not go through logical.
    const EnmresStartCostRecord r = in_.start_cost.value_or(EnmresStartCostRecord{});
    const std::string_view t = "SimData";
    resfile_add_column_int(kOn, f_, kStartCost, t, "NPREF_M_START", npref);
    if (failed()) return true;
    resfile_add_column_logical(kOn, f_, kStartCost, t, "LSTART", r.LSTART);
    if (failed()) return true;
    resfile_add_column_logical(kOn, f_, kStartCost, t, "Akkumuler", r.Akkumuler);
    if (failed()) return true;
    resfile_add_column_int(kOn, f_, kStartCost, t, "Rundkobling", r.Rundkobling);
    if (failed()) return true;
    resfile_add_column_int(kOn, f_, kStartCost, t, "akkumuler_start", r.akkumuler_start);
    if (failed()) return true;
    resfile_add_column_int(kOn, f_, kStartCost, t, "akkumuler_slutt", r.akkumuler_slutt);
    if (failed()) return true;
    resfile_add_column_int(kOn, f_, kStartCost, t, "JSlutt_startk", r.JSlutt_startk, kLastColumn);
    if (failed()) return true;

    // EnhetInfo, one row per start-cost unit; absent lists give empty columns.
    const std::vector<float> no_reals;
    const std::vector<std::int32_t> no_ints;
    const std::string_view e = "EnhetInfo";
    resfile_add_column_real_array(kOn, f_, kStartCost, e, "PMin", in_.PMin ? *in_.PMin : no_reals);
    if (failed()) return true;
    resfile_add_column_real_array(kOn, f_, kStartCost, e, "Starkostnad",
                                  in_.Starkostnad ? *in_.Starkostnad : no_reals);
    if (failed()) return true;
    resfile_add_column_int_array(kOn, f_, kStartCost, e, "Starttilstand",
                                 in_.Starttilstand ? *in_.Starttilstand : no_ints);
    if (failed()) return true;
    resfile_add_column_logical_array(kOn, f_, kStartCost, e, "Reserve", in_.Reserve ? *in_.Reserve : no_ints);
    if (failed()) return true;
    resfile_add_column_int_array(kOn, f_, kStartCost, e, "Delomraade", in_.Delomraade ? *in_.Delomraade : no_ints,
                                 kLastColumn);
    if (failed()) return true;
    if (in_.startk_enhet != nullptr) {
      resfile_write_int_3d(kOn, f_, kStartCost, "startk_enhet", *in_.startk_enhet);
      if (failed()) return true;
    }
    // A missing list becomes NVERK zeros, that is false for each area, whereas the EnhetInfo
    // columns above become empty when their lists are missing.
    PArray<std::int32_t, 1> omr = int_list(in_.startk_omr ? *in_.startk_omr : no_ints, in_.NVERK);
    resfile_write_logical_1d(kOn, f_, kStartCost, "startk_omr", omr);
    return failed();
  }

  // The texts are collected in a dictionary of the shared module state, not in a local one, and
  // then written in a single call.
  bool code_attributes() {
    attr_dict& d = enmres_state().description_attributes;
    attr_dict_add(d, "type_of_collection=" + code3(1), ":   akkumulerer verdier ved uthenting");
    attr_dict_add(d, "type_of_collection=" + code3(2), ":   midle verdier ved uthenting");
    attr_dict_add(d, "time_series_type=" + code3(121), ":   flexible type needing N, step and value");
    attr_dict_add(d, "time_series_type=" + code3(122),
                  ":   fixed type given by sequence defined in PRISAVSNITT.DATA (NTIMEN_U)");
    attr_dict_add(d, "time_series_type=" + code3(123), ":   fixed type with weekly values");
    attr_dict_add(d, "Dimension 1, FORTRAN-style", ":   time-step in time series");
    attr_dict_add(d, "Dimension 2, FORTRAN-style", ":   simulated historical records");
    attr_dict_add(d, "Dimension 3, FORTRAN-style", ":   numb_of_time_series");
    resfile_write_attributes(kOn, f_, "result_description/time_series_info", d);
    // Clearing comes before the error test, so the entries are gone after a failed write too and
    // cannot turn up in the attributes of a later file.
    attr_dict_clear(d);
    return failed();
  }

  std::string_view f_;
  EnmresCreateInput& in_;
};

// The name of the first list that holds fewer values than its count, or
// empty when every list is long enough.
std::string_view short_list(const EnmresCreateInput& in, bool bruvres) {
  // The test n > 0 must come before the cast, since a negative count would turn into a huge
  // unsigned number. A list of 3 values is too short for n = 4 but long enough for n = -1.
  const auto too_short = [](std::size_t size, std::int32_t n) { return n > 0 && size < static_cast<std::size_t>(n); };
  if (too_short(in.HIST.size(), in.NSIM)) return "HIST";
  if (too_short(in.HISTSIM.size(), in.NSIMSCEN)) return "HISTSIM";
  if (too_short(in.NTRINN.size(), in.NVERK)) return "NTRINN";
  if (too_short(in.INTNR.size(), in.NPRE_AKTIV)) return "INTNR";
  if (too_short(in.NTIMEN_A.size(), in.NPENM_A)) return "NTIMEN_A";
  // NTIMEN_U is only required when write stores it as NTIMEN, and startk_omr below only when the
  // multi-area layout was given one.
  if (in.NPENM != in.NPENM_A && too_short(in.NTIMEN_U.size(), in.NPENM_U)) return "NTIMEN_U";
  if (bruvres && in.startk_omr && too_short(in.startk_omr->size(), in.NVERK)) return "startk_omr";
  return {};
}

}  // namespace

// Index 20 is character 21, so the result is "3P", 18 blanks, the letter, and 19 more blanks.
std::string enmres_runkode(bool restriction_switch) {
  std::string code(kRunkodeWidth, ' ');
  code[0] = '3';
  code[1] = 'P';
  code[20] = restriction_switch ? 'E' : 'T';
  return code;
}

int enmres_create(std::string_view file, EnmresCreateInput& input) {
  EnmresState& s = enmres_state();
  // The reading layer must let go of the file before it is created anew under the same name.
  if (s.read_open) {
    h5r_close_file(file);
    s.read_open = false;
  }
  // The flag is set before the input checks, so it is also set when the input is refused, and
  // enmres_close then passes the file to the writing layer.
  s.write_open = true;

  const bool bruvres = is_bruvres(file);
  if (!bruvres && (!input.area_name || !input.area_file || !input.inflow_prognosis || !input.start_mag_gwh ||
                   !input.start_year_datper)) {
    // The name is trimmed for the message only. A name of nothing but blanks is handled apart,
    // because substr would throw when given npos as its start.
    std::string name(file);
    const auto first = name.find_first_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(' ') - first + 1);
    console_write_line("Error when writing file: " + name);
    console_write_line("  When called from TOLVA the file writer must receive as extra input:");
    console_write_line("   ->  the name of the area");
    console_write_line("   ->  the name of the file containing the area definition");
    console_write_line("   ->  a flag indicating if inflow prognosis is used or not");
    console_write_line("   ->  start value for reservoir in GWh");
    console_write_line("   ->  first year of the data periode");
    return kEnmresWriteError;
  }
  // This check comes before the writer is made, so a short list is refused before any group
  // exists. Otherwise int_list would silently fill the gap with zeros.
  if (const std::string_view list = short_list(input, bruvres); !list.empty()) {
    console_write_line("Error when writing file: " + std::string(file) + ": the list " + std::string(list) +
                       " holds fewer values than its count");
    return kEnmresWriteError;
  }
  DescriptionWriter writer(file, input);
  if (!writer.write()) return 0;
  // Only a failed write reaches the module status; the two refusals above return the same code but
  // leave the status as it was.
  s.status = kEnmresWriteError;
  return kEnmresWriteError;
}

}  // namespace vardolin
