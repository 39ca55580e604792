// The water-value file for the short-term model. Records are written in
// free format, one record per line: texts and integers as they are, reals
// list-directed (17 significant digits for 8-byte and 9 for 4-byte reals),
// values separated by one blank; a record without values is an empty line.
#include "sddp/reports/tavo_water_values.hpp"

#include <algorithm>
#include <vector>

#include "sddp/reports/tavo_export.hpp"
#include "sddp/reports/text_file.hpp"
#include "stage/results/export_exclusion.hpp"
#include "util/console/console_mode.hpp"
#include "util/currency/currency.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {

namespace {

// Model indices run from 1 while spans and vectors start at 0. Index 0 would wrap to a huge
// position, so indices taken from input are range-checked before they come here.
std::size_t z(std::int32_t i) { return static_cast<std::size_t>(i - 1); }

// A negative count is taken as 0 and so passes, which is why the caller tests N and c for below
// zero separately.
bool dekker(std::size_t have, std::int32_t n) { return have >= static_cast<std::size_t>(n < 0 ? 0 : n); }

// A free-format record of values: one blank between values, none in front.
class Post {
 public:
  void i(std::int64_t v) {
    sep();
    linje_ += std::to_string(v);
  }
  void d(double v) {
    sep();
    append_list_real(linje_, v);
  }
  void r(float v) {
    sep();
    append_list_real(linje_, v);
  }
  // Hands over the finished record and leaves the object empty for the next one. The clear is
  // needed because a moved-from string has no guaranteed content, and sep() relies on emptiness to
  // omit the leading blank.
  std::string ta() {
    std::string t = std::move(linje_);
    linje_.clear();
    return t;
  }

 private:
  void sep() {
    if (!linje_.empty()) linje_ += ' ';
  }
  std::string linje_;
};

}  // namespace

std::string tavo_vannverdifilnavn(std::string_view omraadefil) {
  std::string navn = "tavo-" + tavo_grunnnavn(omraadefil);
  BUILD_FILENAME(navn, "", "dat");
  return navn;
}

int SkrivVannverdirapport(const TavoVannverdiInndata& inn) {
  const auto M = static_cast<std::int32_t>(inn.Modulnummer.size());
  const std::int32_t N = inn.AntKutt;
  const std::int32_t c = inn.AntKuttmagasin;
  if (inn.Kuttkoeff == nullptr || inn.Kuttkonst == nullptr || inn.Kuttvolum == nullptr ||
      inn.Referansevolum == nullptr || !dekker(inn.Kuttmoduler.size(), c) || !dekker(inn.Modulrad.size(), M) ||
      !dekker(inn.Kapasitet.size(), M) || !dekker(inn.Energiekvivalent.size(), M) || N < 0 || c < 0) {
    return 1;
  }
  const PArray<double, 2>& a = *inn.Kuttkoeff;
  PArray<double, 1>& b = *inn.Kuttkonst;
  const PArray<double, 2>& x = *inn.Kuttvolum;
  const PArray<double, 1>& xref = *inn.Referansevolum;
  // Without kept cuts the arrays may be unallocated, so their storage and extents are tested only
  // for N > 0.
  if (N > 0 && (!a.has_storage() || !b.has_storage() || !x.has_storage() || !xref.has_storage() ||
                a.extent(1) < c || a.extent(2) < N || b.extent(1) < N || x.extent(1) < c || x.extent(2) < N ||
                xref.extent(1) < c)) {
    return 1;
  }
  const std::int32_t rader = x.has_storage() ? x.extent(1) : 0;
  for (std::int32_t j = 1; j <= M; ++j) {
    const std::int32_t r = inn.Modulrad[z(j)];
    // The volume lines below read x at this row without a further test, so one bad row rejects the
    // call before any constant is changed.
    if (N > 0 && (r < 1 || r > rader)) return 1;
  }

  // 1-2. The exclusion list and the masks.
  std::vector<std::int32_t> liste(static_cast<std::size_t>(M), 0);
  std::int32_t antall = 0;
  const std::string fil = inn.Eksklusjonsfil.empty() ? std::string(kModIkkeITavoFil) : inn.Eksklusjonsfil;
  if (LesModIkkeITavo(antall, liste, fil) != kTavoLest) antall = 0;
  antall = std::clamp(antall, 0, M);
  std::vector<bool> eksport(static_cast<std::size_t>(M), true);
  // Indexed by state row from 1, hence the extra element, whereas eksport is indexed by module
  // position from 0.
  std::vector<bool> utelatt(static_cast<std::size_t>(std::max(rader, 0)) + 1, false);
  for (std::int32_t q = 1; q <= antall; ++q) {
    for (std::int32_t j = 1; j <= M; ++j) {
      // The scan goes on after a match, so modules sharing a number are all left out; a listed
      // number that no module has changes nothing.
      if (inn.Modulnummer[z(j)] != liste[z(q)]) continue;
      eksport[z(j)] = false;
      const std::int32_t r = inn.Modulrad[z(j)];
      if (r >= 1 && r <= rader) utelatt[static_cast<std::size_t>(r)] = true;
    }
  }
  // Counted from the mask, not as M - antall, since the list may hold repeated or unknown numbers
  // and n must equal the values written per line.
  const auto n = static_cast<std::int32_t>(std::count(eksport.begin(), eksport.end(), true));

  // 3. The adjusted constants, in two passes over all kept cuts.
  for (std::int32_t k = 1; k <= N; ++k) {
    // Moves the constant from the trial volume to volume zero: b = 100, a = 2, x = 30 gives 40.
    // The change is in place, so a second call on the same kept cuts would subtract again.
    for (std::int32_t l = 1; l <= c; ++l) b(k) -= a(l, k) * x(l, k);
  }
  for (std::int32_t k = 1; k <= N; ++k) {
    for (std::int32_t l = 1; l <= c; ++l) {
      if (static_cast<std::size_t>(l) < utelatt.size() && utelatt[static_cast<std::size_t>(l)]) {
        // The trial volume cancels against the first pass, leaving b - a * xref for this module:
        // with xref = 50, 40 - 2 * (50 - 30) = 0, the same as 100 - 2 * 50.
        b(k) -= a(l, k) * (xref(l) - x(l, k));
      }
    }
  }

  // 4. A file only for a week after the pass's first week and two cuts.
  if (inn.Uke <= inn.Forsteuke || N < 2) return 0;

  // Cut-module position of every module (0 without a cut).
  std::vector<std::int32_t> kuttpos(static_cast<std::size_t>(M), 0);
  // Inverts Kuttmoduler; positions start at 1, so 0 is free to mean that the module has no cut
  // coefficient.
  for (std::int32_t l = 1; l <= c; ++l) {
    const std::int32_t j = inn.Kuttmoduler[z(l)];
    if (j >= 1 && j <= M) kuttpos[z(j)] = l;
  }
  const double s = static_cast<double>(Valutaenhet.price_scale < 1 ? 1 : Valutaenhet.price_scale);

  const std::string navn = tavo_vannverdifilnavn(inn.Omraadefil);
  SddpTextFileWriter ut;
  int st = ut.begin(navn);
  if (st == 0) {
    ut.line("TAVO_WATER_VALUES");
    Post p;
    p.i(N);
    p.i(n);
    ut.line(p.ta());
    for (std::int32_t k = 1; k <= N; ++k) {
      p.i(k);
      p.d(-10.0 * b(k) / s);
      ut.line(p.ta());
      // This loop and the three after it use the same module order and mask, so the nth value on
      // each line belongs to the same module.
      for (std::int32_t j = 1; j <= M; ++j) {
        if (!eksport[z(j)]) continue;
        const std::int32_t l = kuttpos[z(j)];
        p.d(l != 0 ? a(l, k) / s : 0.0);
      }
      ut.line(p.ta());
      for (std::int32_t j = 1; j <= M; ++j) {
        if (!eksport[z(j)]) continue;
        const float kap = inn.Kapasitet[z(j)];
        // The floor keeps the division defined for a module without capacity. A volume of 30 in a
        // capacity of 120 is written as 25.
        const double vmax = kap <= 0.001F ? 0.001 : static_cast<double>(kap);
        p.d(100.0 * x(inn.Modulrad[z(j)], k) / vmax);
      }
      ut.line(p.ta());
    }
    for (std::int32_t j = 1; j <= M; ++j) {
      if (eksport[z(j)]) p.r(inn.Energiekvivalent[z(j)]);
    }
    ut.line(p.ta());
    for (std::int32_t j = 1; j <= M; ++j) {
      if (eksport[z(j)]) p.i(inn.Modulnummer[z(j)]);
    }
    ut.line(p.ta());
    ut.line("-1");
    st = ut.commit();
  }
  // Failures from both begin() and commit() arrive here; line() returns nothing, and a failed
  // write shows up only in the commit status.
  if (st != 0) {
    std::string felt = navn;
    felt.resize(std::max<std::size_t>(felt.size(), 60), ' ');
    (void)write_line(6, "");
    (void)write_line(6, " Error when opening: " + felt);
    (void)write_line(6, "");
    (void)write_line(6, " Beregningene gaar videre, men ovenstaaende resultat vil ikke bli tatt vare paa.");
    (void)write_line(6, "");
    ERMSG(st);
    PAUSE_LINES(2);
  }
  return st;
}

}  // namespace vardolin
