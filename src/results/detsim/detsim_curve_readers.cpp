// Readers of the reservoir curves and the hydraulic exchange group.
#include "results/detsim/detsim_curve_readers.hpp"

#include "h5/read/h5_read_array.hpp"
#include "h5/read/h5_read_column.hpp"
#include "h5/read/h5_read_layer.hpp"
#include "results/detsim/detsim_layout.hpp"
#include "results/detsim/detsim_readers.hpp"

#include <algorithm>
#include <cctype>

namespace vardolin {
namespace {

// Reads reservoir curves and hydraulic exchange data from a detailed result file into storage the
// caller mostly provides. The path comes from the kind in the shared reader state, which
// detsimres_read_curves sets and the exchange readers merely use, so the kind must be right before
// they are called. Curve failures are gathered in the shared read_status, whereas the exchange
// readers keep their status local and return a code. Sizes are cut to the shortest of the request,
// the target and the stored data.
constexpr std::string_view kCurves = "result_description/Magasinkurver";
constexpr std::string_view kExchange = "HydUtveksling";

std::string current_file() { return detsimres_reader_path(detsimres_reader_state().kind); }

// A zero status is ignored, so a later successful read cannot hide an earlier failure; among
// several failures the last code stays.
void note(int status) {
  if (status != 0) detsimres_reader_state().read_status = status;
}

}  // namespace

int detsimres_read_curves(std::span<Magasinkurve> entries, std::string_view kind) {
  // Only the first ten characters count, and trailing blanks are dropped, so "ses  " matches SES.
  // Leading blanks are kept and lead to SYST.
  std::string text(kind.substr(0, std::min<std::size_t>(kind.size(), 10)));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const int slot = text == "SIMT" ? kDetsimSlotSimt : text == "SES" ? kDetsimSlotSes : kDetsimSlotSyst;
  // Must come before current_file, which builds the path from this kind.
  detsimres_reader_state().kind = slot;
  const std::string file = current_file();

  PArray<std::int32_t, 1> count, points, modules;
  note(h5r_read_i4_1d(file, kCurves, "AntKurver", count));
  int status = 0;
  h5r_read_column_i4_all(file, kCurves, "Kurver", "AntPkt", points, status);
  note(status);
  // Cleared so that the next read reports its own result and not the previous one's.
  status = 0;
  h5r_read_column_i4_all(file, kCurves, "Kurver", "ModulIndeks", modules, status);
  note(status);
  for (Magasinkurve& e : entries) e.nPkt = 0;
  const std::int32_t curves = count.size() > 0 ? count(1) : 0;
  // A row needs both columns: a count of 5 with 5 point counts but 4 module indices gives 4 rows.
  const std::int32_t rows = std::min<std::int64_t>({curves, points.size(), modules.size()});
  for (std::int32_t n = 1; n <= rows; ++n) {
    const std::int32_t m = modules(n);
    if (m < 1 || static_cast<std::size_t>(m) > entries.size()) continue;
    Magasinkurve& e = entries[static_cast<std::size_t>(m - 1)];
    e.nPkt = points(n);
    e.Vol.release();
    e.Kote.release();
    // The group is numbered by table row, not by module: row 3 with module 7 reads Kurve_3 into
    // entries[6]. If two rows name one module, the later row wins.
    const std::string group = std::string(kCurves) + "/Kurve_" + std::to_string(n);
    note(h5r_read_r4_1d(file, group, "Vol", e.Vol));
    note(h5r_read_r4_1d(file, group, "Kote", e.Kote));
  }
  (void)h5r_failed();
  return detsimres_reader_state().read_status != 0 ? 1 : 0;
}

int detsimres_read_exchange_counts(std::int32_t& nHydraulisk, std::int32_t& nModulHydraulisk, std::int32_t& nNutv) {
  nHydraulisk = 0;
  nModulHydraulisk = 0;
  nNutv = 0;
  const std::string file = current_file();
  // The values go to locals first, so if one column fails, the caller sees three zeros and no
  // mixture.
  std::int32_t a = 0, b = 0, c = 0;
  int status = 0;
  h5r_read_column_i4(file, kExchange, "Hydraulikk-100", "nHydraulisk", a, status);
  h5r_read_column_i4(file, kExchange, "Hydraulikk-100", "nModulHydraulisk", b, status);
  h5r_read_column_i4(file, kExchange, "Hydraulikk-100", "nNutv", c, status);
  // Called in a statement of its own so that it runs even when status is already nonzero.
  const bool failed = h5r_failed();
  if (status != 0 || failed) return kDetsimReadFailed;
  nHydraulisk = a;
  nModulHydraulisk = b;
  nNutv = c;
  return 0;
}

int detsimres_read_exchange_structure(std::int32_t nModulHydraulisk, std::int32_t nNutv,
                                      std::vector<std::int32_t>& coupling_types,
                                      std::span<DetsimresCoupledModule> modules,
                                      std::span<std::int32_t> area_starts) {
  const std::string file = current_file();
  (void)h5r_failed();
  // Keeps a failure across the reads, as status is reset before each one.
  int failed = 0;
  PArray<std::int32_t, 1> positions, numbers, types, starts;
  int status = 0;
  h5r_read_column_i4_all(file, kExchange, "HydraulKoblMag-100", "ModulPlassering", positions, status);
  if (status != 0) failed = status;
  status = 0;
  h5r_read_column_i4_all(file, kExchange, "HydraulKoblMag-100", "koblingsNr", numbers, status);
  if (status != 0) failed = status;
  // Takes the smallest of the four sizes, with a negative count treated as 0, so neither the
  // columns nor the span is overrun.
  const std::int64_t m = std::min<std::int64_t>(
      {std::max(nModulHydraulisk, 0), static_cast<std::int64_t>(modules.size()), positions.size(), numbers.size()});
  for (std::int32_t i = 1; i <= m; ++i) modules[static_cast<std::size_t>(i - 1)] = {positions(i), numbers(i)};
  status = 0;
  h5r_read_column_i4_all(file, kExchange, "HydraulKoblMag-100", "KoblingsType", types, status);
  if (status != 0) failed = status;
  coupling_types.clear();
  const std::int64_t rows = std::min<std::int64_t>(types.size(), numbers.size());
  // Coupling numbers 1, 1, 2, 2, 3 with types 5, 5, 4, 4, 6 give 5, 4, 6. Only neighbours are
  // compared, so a number that returns after another one adds a second entry. The rows are not
  // limited by nModulHydraulisk.
  for (std::int32_t i = 1; i <= rows; ++i)
    if (i == 1 || numbers(i) != numbers(i - 1)) coupling_types.push_back(types(i));
  status = 0;
  h5r_read_column_i4_all(file, kExchange, "DelomrStartAdrKoblnr", "koblingsNr", starts, status);
  if (status != 0) failed = status;
  const std::int64_t a = std::min<std::int64_t>(
      {std::max(nNutv, 0), static_cast<std::int64_t>(area_starts.size()), starts.size()});
  for (std::int32_t i = 1; i <= a; ++i) area_starts[static_cast<std::size_t>(i - 1)] = starts(i);
  // The outputs have been filled by now, so on failure they may hold partial data.
  if (h5r_failed() || failed != 0) return kDetsimReadFailed;
  return 0;
}

int detsimres_read_exchange(std::int32_t N1, std::int32_t N2, std::int32_t first_week, std::int32_t last_week,
                            std::int32_t N4, std::span<float> values) {
  // Both weeks are included: 5 to 8 gives 4, and a last week just before the first gives 0.
  const std::int32_t W = last_week - first_week + 1;
  if (N1 < 0 || N2 < 0 || W < 0 || N4 < 0) return kDetsimReadFailed;
  if (static_cast<std::int64_t>(values.size()) < std::int64_t{N1} * N2 * W * N4) return kDetsimReadFailed;
  (void)h5r_failed();
  PArray<float, 4> stored;
  const int status = h5r_read_r4_4d(current_file(), kExchange, "Hydr_utveksling", stored);
  if (status != 0 || h5r_failed() || !stored.has_storage()) return kDetsimReadFailed;
  // Requested elements beyond the stored extents are not written and keep the caller's values.
  const std::int32_t e1 = std::min(N1, stored.extent(1)), e2 = std::min(N2, stored.extent(2)),
                     e3 = std::min(W, stored.extent(3)), e4 = std::min(N4, stored.extent(4));
  for (std::int32_t j = 1; j <= e4; ++j)
    for (std::int32_t w = 1; w <= e3; ++w)
      for (std::int32_t b = 1; b <= e2; ++b)
        for (std::int32_t a = 1; a <= e1; ++a) {
          // The strides use the requested extents, not the stored ones. With N1 = 2, N2 = 3 and W
          // = 4, element (2, 3, 1, 2) is at 1 + 2 * (2 + 3 * (0 + 4 * 1)) = 29.
          const std::size_t at = static_cast<std::size_t>(a - 1) +
                                 static_cast<std::size_t>(N1) * (static_cast<std::size_t>(b - 1) +
                                 static_cast<std::size_t>(N2) * (static_cast<std::size_t>(w - 1) +
                                 static_cast<std::size_t>(W) * static_cast<std::size_t>(j - 1)));
          values[at] = stored(a, b, w, j);
        }
  return 0;
}

}  // namespace vardolin
