// Reading the inflow models fitted for the short-term model.
#include "assembly/tavo/tavo_inflow.hpp"

#include "inflow/modelfile/model_file.hpp"
#include "util/files/files.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

namespace vardolin {
namespace {

// Forecast types of the two model kinds.
constexpr std::int32_t kTilsigTavo = -1;
// The first kind is read with -1 and the second with -2. The dimensions are read with -1 only and
// serve for both.
constexpr std::int32_t kTilproTavo = -2;

// Only outer blanks go; blanks inside a name still count in a comparison. An all-blank text
// becomes empty, so two blank names are equal. The result points into the caller's text and must
// not outlive it.
std::string_view without_blanks(std::string_view t) {
  const std::size_t b = t.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return t.substr(b, t.find_last_not_of(' ') - b + 1);
}

void say(std::string_view line) { console_write_line(line); }

// Like the two message routines after it, this returns 1 so that the caller can print the reason
// and refuse in one statement.
int years_differ(std::int32_t model, std::int32_t expected) {
  say("");
  say(" Antall tilsigs}r brukt i tilsigsmodellen kvarnsel er forskjellig");
  say(" fra det som er benyttet i tindrel:");
  say(" Antall }r brukt i kvarnsel:" + format_i(model, 6));
  say(" Antall }r brukt i tindrel  :" + format_i(expected, 6));
  say("");
  say(" Disse m} v{re like.");
  say("");
  return 1;
}

int series_differ(std::int32_t model, std::int32_t expected) {
  say("");
  say(" Feil antall tilsigsserier brukt i tindrel.");
  say(" Antall serier brukt i kvarnsel:" + format_i(model, 6));
  say(" Antall serier brukt i tindrel  :" + format_i(expected, 6));
  say("");
  return 1;
}

int names_differ(std::int32_t i, std::string_view model, std::string_view data_set) {
  say("");
  say(" Inkonsistens mellom tilsigsmodellen og tindrel: Forskjellige serier.");
  say(" Serie" + format_i(i, 4) + " i tilsigsmodellen: " + std::string(model));
  say(" Serie" + format_i(i, 4) + " i datainngang    : " + std::string(data_set));
  say("");
  return 1;
}

// The caller's table holds indices 1..n of dimension dim.
template <int R>
bool holds(const PArray<double, R>& t, int dim, std::int32_t n) {
  // A count below 1 passes without storage.
  return n < 1 || (t.has_storage() && t.lower(dim) <= 1 && t.upper(dim) >= n);
}

// The five tables of one model kind, as the inflow model's reader fills them.
struct Modelltabeller {
  // Each kind gets its own set, so that all kinds can be read and checked before the first value
  // reaches the caller's tables.
  PArray<double, 2> stavv, middel, lagg, sannsynlighet;
  PArray<double, 3> alternativ;
};

}  // namespace

// The work runs in two passes: every kind is read and checked, and only then are T3, T4 and T5
// filled. A refusal therefore leaves those three unchanged, but lest may already have been set.
// Note that a.s and a.S are different fields.
int LesTavoTilsigsmodeller(const TavoTilsigArgumenter& a, std::int32_t& lest, PArray<double, 3>& T3,
                           PArray<double, 3>& T4, PArray<double, 4>& T5) {
  if (a.K < 1 || a.K > 2 || a.S < 1 || a.U < 1 || a.A < 0 || a.P < 0 || a.q < 1) return 1;
  if (!holds(T3, 1, a.A) || !holds(T3, 2, a.q) || !holds(T3, 3, a.K) || !holds(T4, 1, a.P) || !holds(T4, 2, a.q) ||
      !holds(T4, 3, a.K) || !holds(T5, 1, a.P) || !holds(T5, 2, a.S) || !holds(T5, 3, a.q) || !holds(T5, 4, a.K))
    return 1;

  TilsigsmodellHode hode;
  const int dim_status = LesTilsigsmodellDim(a.S, a.U, false, kTilsigTavo, hode);
  // The unit is closed before the status is examined, so a failed read that left it open does not
  // keep it open.
  if (hode.unit != 0) (void)CLOSE_UNIT(hode.unit);
  if (dim_status != 0) return dim_status;
  const std::int32_t noise = hode.NSTOY;
  const std::int32_t Z = hode.NSESONG;
  const std::int64_t side2 = std::int64_t{a.S} * a.S;
  // a.P counts rows in two tables of different height: lagg has a.S squared rows and alternativ
  // has NSTOY rows, so it must fit both. With a.S = 4 and NSTOY = 10, a.P may be at most 10
  // although lagg has 16 rows.
  if (a.A > noise || a.P > noise || a.P > side2 || a.s < 1 || a.s > Z) return 1;

  std::vector<Modelltabeller> kinds(static_cast<std::size_t>(a.K));
  for (Modelltabeller& t : kinds) {
    t.stavv.allocate_extents({a.U, a.S});
    t.middel.allocate_extents({a.U, a.S});
    t.sannsynlighet.allocate_extents({noise, Z});
    t.lagg.allocate_extents({static_cast<std::int32_t>(side2), Z});
    t.alternativ.allocate_extents({noise, a.S, Z});
  }
  for (std::int32_t k = 1; k <= a.K; ++k) {
    Modelltabeller& t = kinds[static_cast<std::size_t>(k - 1)];
    std::int32_t nser = 0, seasons = Z, first = 0, last = 0, used = 0;
    std::vector<std::string> names;
    std::vector<std::int32_t> areas;
    const int st = LesTilsigsmodell(nser, a.S, noise, seasons, first, last, names, a.U, t.stavv, t.middel, t.lagg,
                                    t.sannsynlighet, t.alternativ, used, false, k == 1 ? kTilsigTavo : kTilproTavo,
                                    areas);
    if (st != 0) return st;
    // The count is handed back before the comparisons, so the caller sees how many series were
    // read even when the model is then refused.
    lest = nser;
    // Both end years count: 1931 to 1990 is 60 years.
    if (last - first + 1 != a.antall_aar) return years_differ(last - first + 1, a.antall_aar);
    if (nser != a.antall_serier) return series_differ(nser, a.antall_serier);
    for (std::int32_t i = 1; i <= nser; ++i) {
      const auto at = static_cast<std::size_t>(i - 1);
      // A series whose flag is zero, or that lies beyond the flag list, is not compared by name.
      if (at >= a.flagg.size() || a.flagg[at] == 0) continue;
      const std::string_view model = at < names.size() ? std::string_view(names[at]) : std::string_view();
      // The position is 1-based in the list of series names. A missing or out-of-range one gives
      // an empty name, which matches only a blank model name, so a flagged series without a
      // position is normally refused.
      const std::int32_t p = at < a.posisjon.size() ? a.posisjon[at] : 0;
      const std::string_view data_set =
          p >= 1 && static_cast<std::size_t>(p) <= a.serienavn.size() ? std::string_view(a.serienavn[p - 1]) : "";
      if (without_blanks(model) != without_blanks(data_set)) return names_differ(i, model, data_set);
    }
    if (seasons < a.s) return 1;  // the second kind has fewer seasons than the first
  }
  // Only index a.q of the second dimension of T3 and T4, and of the third of T5, is written. Calls
  // with different a.q can thus fill the same tables side by side, each taking the values of
  // season a.s.
  for (std::int32_t k = 1; k <= a.K; ++k) {
    const Modelltabeller& t = kinds[static_cast<std::size_t>(k - 1)];
    for (std::int32_t l = 1; l <= a.A; ++l) T3(l, a.q, k) = t.sannsynlighet(l, a.s);
    for (std::int32_t c = 1; c <= a.P; ++c) T4(c, a.q, k) = t.lagg(c, a.s);
    for (std::int32_t i = 1; i <= a.S; ++i)
      for (std::int32_t c = 1; c <= a.P; ++c) T5(c, i, a.q, k) = t.alternativ(c, i, a.s);
  }
  return 0;
}

}  // namespace vardolin
