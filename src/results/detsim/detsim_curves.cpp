// Writers of the reservoir curves and of the hydraulic exchange group of a
// detailed result file.
#include "results/detsim/detsim_curves.hpp"

#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_columns.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "results/detsim/detsim_layout.hpp"

#include <algorithm>
#include <string>

namespace vardolin {
namespace {

// Writes reservoir curves and hydraulic exchange data to the result file chosen by the slot in the
// shared writer state. Each writer checks its counts and list sizes before its first write, so
// refused input leaves the file as it was. The two that make several writes carry on after a
// failure and report it at the end through a FailureNote. Tables are built column by column from
// parallel lists, which must therefore have equal lengths and the same row order.
constexpr std::string_view kCurves = "result_description/Magasinkurver";
constexpr std::string_view kExchange = "HydUtveksling";

std::string current_file() { return std::string(detsimres_file_name(detsimres_writer_state().slot)); }

// Collects failures over a sequence of result-file calls.
struct FailureNote {
  bool failed = false;
  // Once set, failed stays set, so calling this after each write is enough to catch a failure
  // anywhere in the sequence.
  void operator()() { failed = failed || resfile_error(); }
};

// Takes the whole list, even when it is longer than the curve's nPkt.
PArray<float, 1> copy_of(const PArray<float, 1>& a) {
  PArray<float, 1> out;
  out.allocate_extents({static_cast<std::int32_t>(a.size())});
  std::copy(a.begin(), a.end(), out.begin());
  return out;
}

}  // namespace

// Flattens the areas' curves into one table plus one group of points per curve. Modules without
// points get neither a row nor a group.
int detsimres_write_curves(std::int32_t NUTV, std::span<const std::int32_t> NMOD,
                           std::span<const std::vector<Magasinkurve>> curves) {
  const auto areas = static_cast<std::size_t>(std::max(NUTV, 0));
  if (NMOD.size() < areas || curves.size() < areas) return 1;
  for (std::size_t a = 0; a < areas; ++a) {
    if (NMOD[a] < 0 || curves[a].size() < static_cast<std::size_t>(NMOD[a])) return 1;
    for (std::int32_t k = 0; k < NMOD[a]; ++k) {
      const Magasinkurve& c = curves[a][static_cast<std::size_t>(k)];
      // Lists are required only where there are points, so a module without a curve may leave Vol
      // and Kote empty.
      if (c.nPkt > 0 && (c.Vol.size() < c.nPkt || c.Kote.size() < c.nPkt)) return 1;
    }
  }

  std::vector<std::int32_t> modules, area_numbers, points;
  std::int32_t max_points = 0;
  std::int32_t k = 0;
  for (std::size_t a = 0; a < areas; ++a) {
    for (std::int32_t j = 0; j < NMOD[a]; ++j) {
      // Counts modules across areas, including those without a curve. With NMOD = {2, 3}, the
      // second module of area 2 gets index 4.
      ++k;
      const Magasinkurve& c = curves[a][static_cast<std::size_t>(j)];
      max_points = std::max(max_points, c.nPkt);
      if (c.nPkt <= 0) continue;
      modules.push_back(k);
      area_numbers.push_back(static_cast<std::int32_t>(a + 1));
      points.push_back(c.nPkt);
    }
  }

  const std::string file = current_file();
  FailureNote note;
  resfile_add_column_int_array(1, file, kCurves, "Kurver", "ModulIndeks", modules);
  note();
  resfile_write_int(1, file, kCurves, "AntKurver", static_cast<std::int32_t>(modules.size()));
  note();
  resfile_write_int(1, file, kCurves, "MaxAntallPkt", max_points);
  note();
  resfile_add_column_int_array(1, file, kCurves, "Kurver", "AntPkt", points);
  note();
  // The area number is 1-based, and this last column of the table is the one passed with true, as
  // in the other tables here.
  resfile_add_column_int_array(1, file, kCurves, "Kurver", "Delomraade", area_numbers, true);
  note();

  std::int32_t n = 0;
  for (std::size_t a = 0; a < areas; ++a) {
    for (std::int32_t j = 0; j < NMOD[a]; ++j) {
      const Magasinkurve& c = curves[a][static_cast<std::size_t>(j)];
      if (c.nPkt <= 0) continue;
      // n must skip the same curves in the same order as the first pass, so that Kurve_n belongs
      // to row n of Kurver. If only modules 1 and 4 have curves, their groups are Kurve_1 and
      // Kurve_2.
      const std::string group = std::string(kCurves) + "/Kurve_" + std::to_string(++n);
      resfile_write_real_1d(1, file, group, "Vol", copy_of(c.Vol));
      note();
      resfile_write_real_1d(1, file, group, "Kote", copy_of(c.Kote));
      note();
    }
  }
  return note.failed ? 1 : 0;
}

int detsimres_write_exchange_structure(std::int32_t nHydraulisk, std::int32_t nModulHydraulisk, std::int32_t nNutv,
                                       std::span<const DetsimresCoupling> couplings,
                                       std::span<const DetsimresCoupledModule> modules,
                                       std::span<const std::int32_t> area_starts) {
  if (nHydraulisk < 0 || nModulHydraulisk < 0 || nNutv < 0) return kDetsimExchangeWriteFailed;
  // The lists are used only when there are coupled modules; with none, they may be empty and just
  // the row of counts is written.
  if (nModulHydraulisk > 0 && (modules.size() < static_cast<std::size_t>(nModulHydraulisk) ||
                               area_starts.size() < static_cast<std::size_t>(nNutv) ||
                               couplings.size() < static_cast<std::size_t>(nHydraulisk)))
    return kDetsimExchangeWriteFailed;

  const std::string file = current_file();
  FailureNote note;
  resfile_add_column_int(1, file, kExchange, "Hydraulikk-100", "nHydraulisk", nHydraulisk);
  note();
  resfile_add_column_int(1, file, kExchange, "Hydraulikk-100", "nModulHydraulisk", nModulHydraulisk);
  note();
  resfile_add_column_int(1, file, kExchange, "Hydraulikk-100", "nNutv", nNutv, true);
  note();
  if (nModulHydraulisk > 0) {
    const auto m = static_cast<std::size_t>(nModulHydraulisk);
    // Types start at 0, which is what a module keeps when its coupling number is not among the
    // known couplings.
    std::vector<std::int32_t> positions(m), numbers(m), types(m, 0);
    const auto known = couplings.first(static_cast<std::size_t>(nHydraulisk));
    for (std::size_t i = 0; i < m; ++i) {
      positions[i] = modules[i].position;
      numbers[i] = modules[i].coupling;
      // The first coupling with the number decides, so later duplicates have no effect. With
      // couplings (1, type 5) and (2, type 4), modules coupled to 2, 1, 3 get types 4, 5, 0.
      const auto it = std::find_if(known.begin(), known.end(),
                                   [&](const DetsimresCoupling& c) { return c.number == numbers[i]; });
      if (it != known.end()) types[i] = it->type;
    }
    resfile_add_column_int_array(1, file, kExchange, "HydraulKoblMag-100", "ModulPlassering", positions);
    note();
    resfile_add_column_int_array(1, file, kExchange, "HydraulKoblMag-100", "koblingsNr", numbers);
    note();
    resfile_add_column_int_array(1, file, kExchange, "HydraulKoblMag-100", "KoblingsType", types, true);
    note();
    const auto starts = area_starts.first(static_cast<std::size_t>(nNutv));
    resfile_add_column_int_array(1, file, kExchange, "DelomrStartAdrKoblnr", "koblingsNr", starts);
    note();
    resfile_add_column_int_array(1, file, kExchange, "DelomrStartAdrKoblnr", "dummy", starts, true);
    note();
  }
  return note.failed ? kDetsimExchangeWriteFailed : 0;
}

int detsimres_write_exchange(std::int32_t N1, std::int32_t N2, std::int32_t first_week, std::int32_t last_week,
                             std::int32_t N4, std::span<const float> values) {
  // No first extent means nothing to write, which counts as success; the other arguments are not
  // checked then.
  if (N1 <= 0) return 0;
  const std::int32_t W = last_week - first_week + 1;
  if (N2 < 0 || W < 0 || N4 < 0) return kDetsimExchangeWriteFailed;
  // Widening the first factor makes the whole product 64-bit, so the size test holds for extents
  // whose product exceeds 32 bits.
  const std::int64_t count = std::int64_t{N1} * N2 * W * N4;
  if (static_cast<std::int64_t>(values.size()) < count) return kDetsimExchangeWriteFailed;
  PArray<float, 4> array;
  array.allocate_extents({N1, N2, W, N4});
  // Elements are copied in sequence, so values must already be in the array's own storage order;
  // surplus elements at the end are ignored.
  std::copy_n(values.begin(), count, array.begin());
  resfile_write_real_4d(1, current_file(), kExchange, "Hydr_utveksling", array);
  return resfile_error() ? kDetsimExchangeWriteFailed : 0;
}

}  // namespace vardolin
