// The cut and water-value exports for the short-term model TAVO.
//
// Cut file of export week v ("tavo-<area>-kuttuke<v>.dat"): two comment
// lines (the week, the units and the verification number f), the key line
// "TAVO_EXT_WATER_VALUES", then per price level and cut one line: the price
// times f (F16.6), the cut value -10 f (constant - sum a x) (F20.10), the
// number of cut modules (I4.2), per cut module f a (F16.6) and its volume in
// per cent (F16.6), the number of inflow series (I5.2) and per series its
// converted coefficient (F20.10), fields separated by one blank. f is 0.1
// when prices are in currency per MWh and 1.0 in sub-units per kWh, so the
// file always holds sub-units per kWh. The decimal sign is always ".".
#include "sddp/reports/tavo_export.hpp"

#include <algorithm>
#include <vector>

#include "sddp/reports/text_file.hpp"
#include "util/currency/currency.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {

namespace {

// Tests against the array's own bounds, both ends included, so it holds for a table that does not
// start at 1. Storage is tested first because the bounds are read only after that.
bool inom(const PArray<double, 2>& a, std::int32_t i, std::int32_t j) {
  return a.has_storage() && i >= a.lower(1) && i <= a.upper(1) && j >= a.lower(2) && j <= a.upper(2);
}

// Turns a 1-based index into a vector or span position. The index must be at least 1: 0 would
// become -1 and wrap to a huge unsigned value.
std::size_t z(std::int32_t i) { return static_cast<std::size_t>(i - 1); }

// A negative count asks for nothing; without the clamp it would turn into a huge unsigned number
// and no list could satisfy it.
bool dekker(std::size_t have, std::int32_t n) { return have >= static_cast<std::size_t>(n < 0 ? 0 : n); }

// Cuts or pads to exactly w characters, so "kr" at width 3 becomes "kr " and a four-letter name
// loses its last letter. This keeps the width of the unit names in the header lines fixed.
std::string fast(std::string_view text, std::size_t w) {
  std::string s(text.substr(0, std::min(text.size(), w)));
  s.resize(w, ' ');
  return s;
}

}  // namespace

// Gives the position of the reference price between the low and the high price level in the chosen
// week, limited to 0..1. Prices of 200 and 300 with a reference of 250 give 0.5. When either price
// lies outside the table the weight is 0, so the low level alone decides.
double tavo_vekt(const TavoValgpost& valg, const Prismodell& prismodell) {
  const std::int32_t W = valg.JST_Sesong;
  if (!inom(prismodell.Punktpris, valg.PrisnivaaLav, W) || !inom(prismodell.Punktpris, valg.PrisnivaaHoy, W)) {
    return 0.0;
  }
  const double lo = prismodell.Punktpris(valg.PrisnivaaLav, W);
  const double hi = prismodell.Punktpris(valg.PrisnivaaHoy, W);
  const double P = valg.Referansepris;
  // These two exits also protect the division: past them lo < P < hi holds, so hi - lo is positive
  // even when the two levels can have equal prices.
  if (P <= lo) return 0.0;
  if (P >= hi) return 1.0;
  return (P - lo) / (hi - lo);
}

// Copies the new cuts from the store into the export set, interpolating linearly between two price
// levels with the weight from tavo_vekt. It returns 0, or kTavoUtenforTabell with the set
// untouched when a table is missing or an index or size does not fit.
int TAVO_lagrekutt(const TavoValgpost& valg, const Prismodell& prismodell, const KuttLager& lager,
                   std::int32_t ukeindeks, std::span<const std::int32_t> nye_slots, std::span<const double> provevolum,
                   bool stoppet, TavoKuttsett& sett) {
  if (sett.Kuttkoeff == nullptr || sett.Kuttkonst == nullptr || sett.Kuttvolum == nullptr) return kTavoUtenforTabell;
  PArray<double, 2>& koeff = *sett.Kuttkoeff;
  PArray<double, 1>& konst = *sett.Kuttkonst;
  PArray<double, 2>& volum = *sett.Kuttvolum;
  const std::int32_t c = lager.AntKuttmagasin;
  const auto nye = static_cast<std::int32_t>(nye_slots.size());
  // With stoppet set, the cuts are added after those already held; otherwise the set is filled
  // again from column 1. With 5 cuts held and 2 new ones, the new cuts land in columns 6 and 7.
  const std::int32_t start = stoppet ? sett.AntKutt : 0;
  const std::int32_t V = volum.has_storage() ? volum.extent(1) : 0;
  const std::int32_t lo = valg.PrisnivaaLav;
  const std::int32_t hi = valg.PrisnivaaHoy;

  // Everything is checked before anything changes.
  if (!koeff.has_storage() || !konst.has_storage() || !volum.has_storage()) return kTavoUtenforTabell;
  if (!lager.Kuttkoeff.has_storage() || !lager.Kuttkonst.has_storage()) return kTavoUtenforTabell;
  if (ukeindeks < 1 || ukeindeks > lager.Kuttkonst.extent(3)) return kTavoUtenforTabell;
  if (lo < 1 || hi < 1 || lo > lager.Kuttkonst.extent(2) || hi > lager.Kuttkonst.extent(2)) return kTavoUtenforTabell;
  if (c > lager.Kuttkoeff.extent(1) || c > koeff.extent(1)) return kTavoUtenforTabell;
  if (start + nye > koeff.extent(2) || start + nye > konst.extent(1) || start + nye > volum.extent(2)) {
    return kTavoUtenforTabell;
  }
  // The trial volumes lie cut by cut with V values each, so V = 3 and 2 new cuts need at least 6
  // values, and volume 1 of cut 2 is read at position 3.
  if (provevolum.size() < static_cast<std::size_t>(V) * static_cast<std::size_t>(nye)) return kTavoUtenforTabell;
  for (std::int32_t s : nye_slots) {
    if (s < 1 || s > lager.Kuttkonst.extent(1)) return kTavoUtenforTabell;
  }

  const double w = tavo_vekt(valg, prismodell);
  for (std::int32_t i = 1; i <= nye; ++i) {
    const std::int32_t s = nye_slots[z(i)];
    const std::int32_t k = start + i;
    for (std::int32_t j = 1; j <= c; ++j) {
      const double a_lo = lager.Kuttkoeff(j, s, lo, ukeindeks);
      const double a_hi = lager.Kuttkoeff(j, s, hi, ukeindeks);
      // Values of 10 at the low level and 14 at the high level with w = 0.25 give 11. The constant
      // below uses the same weight, so coefficients and constant describe the same blended cut.
      koeff(j, k) = a_lo + (a_hi - a_lo) * w;
    }
    const double b_lo = lager.Kuttkonst(s, lo, ukeindeks);
    const double b_hi = lager.Kuttkonst(s, hi, ukeindeks);
    konst(k) = b_lo + (b_hi - b_lo) * w;
    for (std::int32_t r = 1; r <= V; ++r) {
      volum(r, k) = provevolum[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(V) + z(r)];
    }
  }
  sett.AntKutt = start + nye;
  // Cuts added with stoppet set raise AntKutt but not this count. The ordinary cuts therefore
  // remain columns 1 to AntOrdinaereKutt, which the reference volume is averaged over.
  if (!stoppet) sett.AntOrdinaereKutt = nye;
  return 0;
}

// Sets each reference volume to the plain mean of the trial volumes of the ordinary cuts: 40 and
// 60 give 50. It must run after the overload that stores the cuts, since it reads the count and
// the volumes stored there.
void TAVO_lagrekutt(TavoKuttsett& sett) {
  if (sett.Referansevolum == nullptr || !sett.Referansevolum->has_storage()) return;
  PArray<double, 1>& ref = *sett.Referansevolum;
  const std::int32_t V = ref.extent(1);
  const PArray<double, 2>* volum = sett.Kuttvolum;
  const std::int32_t N = sett.AntOrdinaereKutt;
  const bool har = volum != nullptr && volum->has_storage() && N >= 1 && N <= volum->extent(2) &&
                   volum->extent(1) >= V;
  // The mean needs at least one cut, or it would divide by zero. The volumes become 0 both without
  // ordinary cuts and when the volume table is absent or too small; only the first case prints the
  // message.
  if (N < 1 || !har) {
    if (N < 1) {
      (void)write_line(6, list_line("Intern feil i rutine TAVO_lagrekutt ",
                                    "Ingen ordin{re kutt, setter referansevolum til null"));
    }
    for (std::int32_t r = 1; r <= V; ++r) ref(r) = 0.0;
    return;
  }
  for (std::int32_t r = 1; r <= V; ++r) {
    double sum = 0.0;
    for (std::int32_t k = 1; k <= N; ++k) sum += (*volum)(r, k);
    ref(r) = sum / static_cast<double>(N);
  }
}

std::string tavo_grunnnavn(std::string_view omraadefil) {
  std::string navn(omraadefil);
  std::string mappe;
  std::string ext;
  SPLIT_FILENAME(navn, mappe, ext);
  return std::string(trimmed(navn));
}

// The number in the name is the store's week index v that SkrivTavoKuttfiler passes in, while the
// file's first line shows Forsteuke + v. With Forsteuke 40 and v 3 the name ends in "kuttuke3.dat"
// and the header says week 43.
std::string tavo_kuttfilnavn(std::string_view omraadefil, std::int32_t uke) {
  std::string navn = "tavo-" + tavo_grunnnavn(omraadefil) + "-kuttuke" + std::to_string(uke);
  BUILD_FILENAME(navn, "", "dat");
  return navn;
}

std::string tavo_modulfilnavn(std::string_view omraadefil) {
  std::string navn = "tavo-" + tavo_grunnnavn(omraadefil) + "-modulserie";
  BUILD_FILENAME(navn, "", "dat");
  return navn;
}

// Checks all pointers and list lengths first, then prepares the price factor, the module order and
// the inflow sums that are shared by the weeks, writes one cut file per export week and finally
// the module-coupling file. Returns 0 on success, 1 when the input is refused, or the status of
// the file that failed.
int SkrivTavoKuttfiler(const TavoKuttfilInndata& inn) {
  // Missing inputs write nothing, and the run is told so.
  auto mangler = [](const std::string& hva) {
    (void)write_line(6, " Short-term export: no cut files and no module-coupling file written: " + hva);
    return 1;
  };
  if (inn.Lager == nullptr || inn.TavoKuttdata == nullptr || inn.Priser == nullptr ||
      inn.Tilsigstabell1 == nullptr || inn.Tilsigstabell2 == nullptr) {
    std::string hva;
    if (inn.Lager == nullptr) hva += " the cut store";
    if (inn.TavoKuttdata == nullptr) hva += " the kept trial volumes";
    if (inn.Priser == nullptr) hva += " the price model";
    if (inn.Tilsigstabell1 == nullptr || inn.Tilsigstabell2 == nullptr) hva += " the inflow model's weekly tables";
    return mangler("missing" + hva);
  }
  const KuttLager& L = *inn.Lager;
  const PArray<double, 4>& TD = *inn.TavoKuttdata;
  const auto M = static_cast<std::int32_t>(inn.Modulnummer.size());
  const std::int32_t c = L.AntKuttmagasin;
  const std::int32_t d = L.AntTilsigsledd;
  const std::int32_t u = L.AntPrisnivaa;
  if (!dekker(inn.Kuttmoduler.size(), c) || !dekker(inn.Maksvolum.size(), M) ||
      !dekker(inn.RegulertSerie.size(), M) || !dekker(inn.UregulertSerie.size(), M) ||
      !dekker(inn.Modulverdi.size(), M)) {
    return mangler("the module lists are shorter than the module counts");
  }
  const bool har_kutt = L.Kuttkoeff.has_storage() && L.Kuttkonst.has_storage() && L.AntKutt.has_storage();
  const auto antall_uker = static_cast<std::int32_t>(inn.TavokuttUker.size());
  // The first dimension of Kuttkoeff holds the c module coefficients followed by the d inflow
  // coefficients, hence c + d. The inflow tables need 52 rows because they are read by week of the
  // year, and the trial volumes need one last index per requested week.
  if (antall_uker > 0 && (!har_kutt || !TD.has_storage() || TD.extent(1) < c || TD.extent(2) < L.Kuttkapasitet ||
                          TD.extent(3) < u || TD.extent(4) < antall_uker || L.Kuttkoeff.extent(1) < c + d ||
                          L.Kuttkoeff.extent(2) < L.Kuttkapasitet || L.Kuttkoeff.extent(3) < u ||
                          L.Kuttkonst.extent(2) < u ||
                          (d > 0 && (inn.Tilsigstabell1->extent(1) < 52 || inn.Tilsigstabell1->extent(2) < d ||
                                     inn.Tilsigstabell2->extent(1) < 52 || inn.Tilsigstabell2->extent(2) < d)))) {
    return mangler("the cut store, the kept trial volumes or the inflow model's weekly tables are smaller than "
                   "the counts need");
  }

  // Price factor: currency per MWh -> sub-units per kWh. The price unit
  // read from the currency file holds its name right-adjusted in three
  // positions before the "/" (" kr/MWh"), so the name is taken without
  // its blanks before it is compared.
  const std::string_view valuta = trimmed_both(Valutaenhet.currency);
  const std::string_view underenhet = trimmed_both(Valutaenhet.sub_unit);
  const std::string_view prisenhet = Valutaenhet.price_unit;
  const std::string_view prisnavn = trimmed_both(prisenhet.substr(0, prisenhet.find('/')));
  // A price of 300 per MWh times 0.1 is written as 30. When the currency name is blank, or the
  // price unit already names the sub-unit, the factor stays 1.0.
  const bool per_mwh = !valuta.empty() && prisnavn == valuta && prisnavn != underenhet;
  const double f = per_mwh ? 0.1 : 1.0;

  // Cut-module position of every module (0 without a cut), model order.
  std::vector<std::int32_t> kuttpos(static_cast<std::size_t>(M), 0);
  // Inverts the list of cut modules: with modules 3 and 1 listed in that order and M = 3, kuttpos
  // becomes 2, 0, 1. The loops below can then run in model order and still find each module's
  // place in the store.
  for (std::int32_t l = 1; l <= c; ++l) {
    const std::int32_t j = inn.Kuttmoduler[z(l)];
    if (j >= 1 && j <= M) kuttpos[z(j)] = l;
  }

  // r_i: the first table's yearly sum over the module values of the
  // modules coupled to series i (by their regulated or unregulated inflow).
  std::vector<double> r(static_cast<std::size_t>(d > 0 ? d : 0), 0.0);
  for (std::int32_t i = 1; i <= d; ++i) {
    double sum = 0.0;
    for (std::int32_t w = 1; w <= 52; ++w) sum += (*inn.Tilsigstabell1)(w, i);
    double modulsum = 0.0;
    for (std::int32_t j = 1; j <= M; ++j) {
      // A module whose regulated and unregulated inflow use the same series is counted once,
      // because of the "or".
      if (inn.RegulertSerie[z(j)] == i || inn.UregulertSerie[z(j)] == i) modulsum += inn.Modulverdi[z(j)];
    }
    // A weekly value of 2 throughout the year sums to 104, and with module values totalling 4 it
    // gives r = 26. The floor of 0.00001 keeps a series without coupled modules from dividing by
    // zero.
    r[z(i)] = sum / std::max(modulsum, 0.00001);
  }

  const std::string sep = " ";
  // Work arrays reused for every cut. Entries of modules without a cut are neither set nor read,
  // so only the entries refreshed for the current cut reach the file.
  std::vector<double> a(static_cast<std::size_t>(M), 0.0);
  std::vector<double> x(static_cast<std::size_t>(M), 0.0);
  for (std::int32_t k = 1; k <= antall_uker; ++k) {
    const std::int32_t v = std::max(inn.TavokuttUker[z(k)], 1);
    // A week value at or beyond the store's week count is skipped silently.
    if (v >= L.AntKuttuker || v > L.AntKutt.upper(1) || v > L.Kuttkonst.extent(3)) continue;
    // This week number is not wrapped at 52 and is used for the header and the price table,
    // whereas aarsuke is wrapped for the inflow table. Forsteuke 40 and v 15 give uke 55 and
    // aarsuke 3.
    const std::int32_t uke = L.Forsteuke + v;
    const std::int32_t N = std::min(L.Kuttkapasitet, L.AntKutt(v));
    // Adding 52 after the first remainder keeps the result within 1..52 even if the sum is
    // negative, since % keeps the sign of its left operand in C++.
    const std::int32_t aarsuke = ((L.Forsteuke + v - 1) % 52 + 52) % 52 + 1;
    const std::string navn = tavo_kuttfilnavn(inn.Omraadefil, v);

    SddpTextFileWriter fil;
    int st = fil.begin(navn);
    if (st == 0) {
      std::string linje = "#Print of cut-information from Vardolin week";
      append_i(linje, uke, 3);
      linje += ": price, cut value, number of module cuts(cut coefficient, reference volume), number of inflow "
               "series(inflow coefficient).";
      fil.line(linje);
      linje = "#Units are " + fast(Valutaenhet.sub_unit, 3) + "/kWh for price, " + fast(Valutaenhet.sub_unit, 3) +
              "/m^3 for coefficients, percent of maximum reservoir capacity for volume and 10^3" +
              fast(Valutaenhet.currency, 3) + " for the cut value. Verification number: ";
      append_f(linje, f, 3, 1);
      fil.line(linje);
      fil.line("TAVO_EXT_WATER_VALUES");
      for (std::int32_t p = 1; p <= u; ++p) {
        // A price outside the table does not stop the export; the line is written with price 0.
        const bool har_pris = inom(inn.Priser->Punktpris, p, uke);
        const double pris = har_pris ? inn.Priser->Punktpris(p, uke) : 0.0;
        for (std::int32_t n = 1; n <= N; ++n) {
          // The modules are gone through before anything is written, because the cut value stands
          // ahead of the module fields and needs the whole sum. The same pass finds the largest
          // converted module coefficient, which limits the inflow coefficients further down.
          double sum_ax = 0.0;
          double storst = 0.0;
          for (std::int32_t j = 1; j <= M; ++j) {
            const std::int32_t l = kuttpos[z(j)];
            if (l == 0) continue;
            a[z(j)] = L.Kuttkoeff(l, n, p, v);
            // The trial volumes are indexed by k, the place in the list of export weeks, while the
            // store is indexed by the week v itself. Swapping the two would pair a cut with
            // volumes from another week.
            x[z(j)] = TD(l, n, p, k);
            sum_ax += a[z(j)] * x[z(j)];
            storst = std::max(storst, f * a[z(j)]);
          }
          linje.clear();
          append_f(linje, pris * f, 16, 6);
          linje += sep;
          // With f = 0.1, a constant of 500 and a sum of 200, the value written is -10 x 0.1 x 300
          // = -300.
          append_f(linje, -10.0 * f * (L.Kuttkonst(n, p, v) - sum_ax), 20, 10);
          linje += sep;
          append_i(linje, c, 4, 2);
          for (std::int32_t j = 1; j <= M; ++j) {
            if (kuttpos[z(j)] == 0) continue;
            const double maks = inn.Maksvolum[z(j)];
            // A volume of 50 in a module with a maximum of 200 is written as 25; a module with
            // practically no storage gets 0 instead of a division by a value near zero.
            const double prosent = maks > 0.00001 ? 100.0 * x[z(j)] / maks : 0.0;
            linje += sep;
            append_f(linje, f * a[z(j)], 16, 6);
            linje += sep;
            append_f(linje, prosent, 16, 6);
          }
          linje += sep;
          append_i(linje, d, 5, 2);
          for (std::int32_t i = 1; i <= d; ++i) {
            const double t = (*inn.Tilsigstabell2)(aarsuke, i);
            double b = L.Kuttkoeff(c + i, n, p, v) * f * r[z(i)] / std::max(t, 0.00001);
            // An inflow coefficient above the largest module coefficient of the same cut is
            // written as 0. As storst starts at 0, a cut without positive module coefficients
            // keeps no positive inflow coefficient.
            if (b > storst) b = 0.0;
            linje += sep;
            append_f(linje, b, 20, 10);
          }
          fil.line(linje);
        }
      }
      st = fil.commit();
    }
    // The first week that fails, in begin or in commit, ends the export: later weeks and the
    // module-coupling file are not written, while files committed for earlier weeks are left in
    // place.
    if (st != 0) {
      (void)write_line(6, "");
      (void)write_line(6, list_line("Error when opening: ", navn, st));
      (void)write_line(6, "");
      return st;
    }
  }

  const std::string navn = tavo_modulfilnavn(inn.Omraadefil);
  SddpTextFileWriter fil;
  int st = fil.begin(navn);
  if (st == 0) {
    fil.line("#Oversikt over koblinger mellom internnummerering av moduler, modulnummer og tilsigsserie brukt til "
             "regulert og uregulert tilsig.");
    std::string linje = "#Modellen inneholder totalt ";
    append_i(linje, M, 2);
    linje += " moduler, med kutt for ";
    append_i(linje, c, 2);
    linje += " av dem. Moduler uten kutt har indeks 0.";
    fil.line(linje);
    fil.line("CUTORDER");
    std::int32_t teller = 0;
    for (std::int32_t j = 1; j <= M; ++j) {
      // The index counts modules with a cut in model order, which is the order of the module
      // fields in the cut files, not their place in the store. With kuttpos 2, 0, 1 the column
      // reads 1, 0, 2, so a reader can match each pair of fields to its module number.
      const std::int32_t indeks = kuttpos[z(j)] != 0 ? ++teller : 0;
      linje.clear();
      append_i(linje, indeks, 4);
      linje += sep;
      append_i(linje, inn.Modulnummer[z(j)], 7);
      linje += sep;
      append_i(linje, inn.RegulertSerie[z(j)], 3);
      linje += sep;
      append_i(linje, inn.UregulertSerie[z(j)], 3);
      linje += sep;
      fil.line(linje);
    }
    st = fil.commit();
  }
  if (st != 0) {
    (void)write_line(6, "");
    (void)write_line(6, list_line("Error when opening: ", navn));
    (void)write_line(6, "");
    ERMSG(st);
  }
  return st;
}

}  // namespace vardolin
