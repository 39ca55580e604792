// Readers of single items of the description group of a result file.
#include "results/readback/enmres_description_readers.hpp"

#include "h5/read/h5_read_file.hpp"
#include "results/readback/enmres_guarded_read.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>

namespace vardolin {

namespace {

// Fetches single items from a result file's description group and hands them over only once the
// reads behind them have succeeded. Each reader picks a group, a table or dataset and a member,
// and leaves opening, size checks and status recording to the guarded reads. The small helpers
// bind the table name, so the public readers differ only in the member and in how the stored value
// is converted. Where several items belong together, they are gathered in locals first and copied
// to the caller at the end.
constexpr std::string_view kDescription = "result_description";
constexpr std::string_view kTimeResolution = "result_description/time_resolution";
constexpr std::string_view kPeriods = "result_description/PRISAVSNITT.DATA";

int simdata_int(std::string_view file, std::string_view member, std::int32_t& value) {
  return enmres_read_column_first<std::int32_t>(file, kDescription, "SimData", member, value);
}

// Reads the whole column and keeps row 1. The blank padding stays in the result, unlike
// enmres_read_text_first, which trims it.
int simdata_runkode(std::string_view file, std::string& runkode) {
  PArray<FixedText, 1> rows;
  const int status = enmres_read_text_column(file, kDescription, "SimData", "RUNKODE", kSimdataRunkodeWidth, rows);
  if (status != 0) return status;
  if (rows.extent(1) < 1) return enmres_read_short(file, kDescription, "SimData", 1, 0);
  const PArray<FixedText, 1>& r = rows;
  runkode = std::string(r(1));
  return 0;
}

int tolva_int(std::string_view file, std::string_view member, std::int32_t& value) {
  return enmres_read_column_first<std::int32_t>(file, kDescription, "tolva_data", member, value);
}

}  // namespace

int enmres_read_simdata(std::string_view file, std::int32_t& NVERK, std::int32_t& NSIMSCEN, std::int32_t& NUKE,
                        std::int32_t& NPENM, std::int32_t& NPENM_A, std::int32_t& NPENM_U, std::int32_t& NFOR,
                        std::string& RUNKODE, const EnmresSimdataOptional& opt) {
  enmres_read_prologue(file);
  // Tested before any read, so a file without the table gives -1 quietly instead of a read error
  // with its message.
  if (!h5r_object_exists(file, "result_description/SimData")) {
    if (opt.status != nullptr) *opt.status = -1;
    return -1;
  }
  std::array<std::int32_t, 7> required{};
  static constexpr std::string_view kRequired[7] = {"NVERK", "NSIMSCEN", "NUKE", "NPENM", "NPENM_A", "NPENM_U", "NFOR"};
  std::string runkode;
  int status = 0;
  // The status test in the loop condition stops at the first failing member, so a later success
  // cannot hide the failure.
  for (std::size_t i = 0; i < 7 && status == 0; ++i) status = simdata_int(file, kRequired[i], required[i]);
  if (status == 0) status = simdata_runkode(file, runkode);

  // The optional items, in their order.
  struct IntItem {
    std::string_view member;
    std::int32_t* out;
    std::int32_t value = 0;
  };
  // The order matters: the loop below picks out positions 2 and 5 by index, so an entry added or
  // moved before them means changing those numbers too.
  std::array<IntItem, 8> ints{IntItem{"JSTART", opt.JSTART}, IntItem{"JSLUTT", opt.JSLUTT},
                              IntItem{"SERIE", nullptr},      IntItem{"STAAR", opt.STAAR},
                              IntItem{"NSCEN", opt.NSCEN},    IntItem{"NAAR", opt.NAAR},
                              IntItem{"NPRE", opt.NPRE},      IntItem{"NTRINNSUM", opt.NTRINNSUM}};
  std::int32_t serie = 0;
  float realrente = 0.0F;
  for (std::size_t i = 0; i < ints.size() && status == 0; ++i) {
    // SERIE goes to a bool, which the int pointer of the table cannot hold. Its entry therefore
    // has a null target and the value is read into its own local.
    if (i == 2) {
      if (opt.SERIE != nullptr) status = simdata_int(file, "SERIE", serie);
      continue;
    }
    // REALRENTE is a real and has no entry in the integer table; it is read here, just before
    // NAAR, to keep its place in the sequence.
    if (i == 5 && opt.REALRENTE != nullptr && status == 0)
      status = enmres_read_column_first<float>(file, kDescription, "SimData", "REALRENTE", realrente);
    if (status == 0 && ints[i].out != nullptr) status = simdata_int(file, ints[i].member, ints[i].value);
  }
  if (opt.status != nullptr) *opt.status = status;
  if (status != 0) return status;

  // From here on nothing can fail a read, so the caller sees either all the new values or none of
  // them.
  NVERK = required[0];
  NSIMSCEN = required[1];
  NUKE = required[2];
  NPENM = required[3];
  NPENM_A = required[4];
  NPENM_U = required[5];
  NFOR = required[6];
  RUNKODE = runkode;
  for (const IntItem& item : ints)
    if (item.out != nullptr) *item.out = item.value;
  if (opt.SERIE != nullptr) *opt.SERIE = serie != 0;
  if (opt.REALRENTE != nullptr) *opt.REALRENTE = realrente;
  return 0;
}

int enmres_read_inflow_prognosis(std::string_view file, bool& flag) {
  std::int32_t v = 0;
  const int status = tolva_int(file, "inflow_prognosis", v);
  // Only a stored 1 gives true; a stored 2 or -1 gives false, whereas SERIE above counts every
  // nonzero value as true.
  if (status == 0) flag = v == 1;
  return status;
}

int enmres_read_start_mag_gwh(std::string_view file, float& value) {
  return enmres_read_column_first<float>(file, kDescription, "tolva_data", "start_mag_gwh", value);
}

int enmres_read_start_year_datper(std::string_view file, std::int32_t& value) {
  return tolva_int(file, "start_year_datper", value);
}

// The status is dropped here, but the guarded read has recorded it in the module status, where a
// failed read can still be told from a blank name.
std::string enmres_read_area_file(std::string_view file) {
  std::string name;
  (void)enmres_read_text_first(file, kDescription, "tolva_data", "area_file", static_cast<int>(kResultNameWidth),
                               name);
  return name;
}

int enmres_read_run_times(std::string_view file, std::array<std::int32_t, 7>& SAMTID,
                          std::array<std::int32_t, 7>& RUNTID) {
  // Both columns land in locals first, so a failure on RUNTID does not leave the caller with a new
  // SAMTID beside an old RUNTID.
  std::array<std::int32_t, 7> samtid{};
  std::array<std::int32_t, 7> runtid{};
  int status = enmres_read_column_n<std::int32_t>(file, kDescription, "KjoreTid", "SAMTID", samtid, 7);
  if (status == 0) status = enmres_read_column_n<std::int32_t>(file, kDescription, "KjoreTid", "RUNTID", runtid, 7);
  if (status != 0) return status;
  SAMTID = samtid;
  RUNTID = runtid;
  return 0;
}

int enmres_read_runkode(std::string_view file, std::string& RUNKODE) { return simdata_runkode(file, RUNKODE); }

int enmres_read_time_resolution(std::string_view file, std::span<std::int32_t> hours, std::int32_t n) {
  std::int32_t npenm_a = 0;
  int status = enmres_read_dataset_first<std::int32_t>(file, kTimeResolution, "NPENM_A", npenm_a);
  if (status != 0) return status;
  // The count alone selects the source. With NPENM_A = 20, n = 20 reads NTIMEN_A and n = 56 reads
  // NTIMEN_U; when both resolutions have the same count, the aggregated hours are taken.
  if (npenm_a == n) return enmres_read_dataset_n<std::int32_t, 1>(file, kTimeResolution, "NTIMEN_A", hours, n);
  return enmres_read_dataset_n<std::int32_t, 1>(file, kPeriods, "NTIMEN_U", hours, n);
}

namespace {

std::string histsim_name(std::optional<std::string_view> name) {
  // The cut to 16 characters comes before the trim, so a longer name is shortened and a shorter
  // one loses its padding again.
  std::string field = fixed_width(name.value_or("HISTSIM"), 16);
  return std::string(trimmed(field));
}

}  // namespace

int enmres_read_histsim(std::string_view file, std::span<std::int32_t> years, std::int32_t n,
                        std::optional<std::string_view> name) {
  return enmres_read_dataset_n<std::int32_t, 1>(file, kDescription, histsim_name(name), years, n);
}

int enmres_read_histsim_year(std::string_view file, std::int32_t& year, std::int32_t index,
                             std::optional<std::string_view> name) {
  const std::string dataset = histsim_name(name);
  PArray<std::int32_t, 1> years;
  const int status = enmres_read_dataset<std::int32_t, 1>(file, kDescription, dataset, years);
  if (status != 0) return status;
  // With 30 years stored, index 0 and index 31 both end here with status 3; the message then shows
  // the index as the number of values asked for.
  if (index < 1 || index > years.extent(1)) return enmres_read_short(file, kDescription, dataset, index, years.extent(1));
  year = years(index);
  return 0;
}

int enmres_read_dataset_4d(std::string_view file, std::string_view name, std::string_view group,
                           PArray<float, 4>& array) {
  enmres_read_prologue(file);
  // Neither the file nor the name is compared with what the array holds, so a caller changing
  // either must release the array first. The module status is not updated on this path.
  if (array.has_storage()) return 0;
  return enmres_read_dataset<float, 4>(file, group, name, array);
}

}  // namespace vardolin
