// The watercourse description reading for the one-reservoir limits: the
// dialog and the order of the steps (LesDetdFil), the per-module curves and
// production contributions, and the weekly reservoir sums.
#include "hydro/onereservoir/detd_limits.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "config/environment/environment.hpp"
#include "hydro/curves/module_tables.hpp"
#include "hydro/curves/station_curves.hpp"
#include "hydro/curves/week_curves.hpp"
#include "hydro/onereservoir/enmin.hpp"
#include "hydro/onereservoir/input_checks.hpp"
#include "hydro/onereservoir/mean_inflow.hpp"
#include "hydro/onereservoir/system_part.hpp"
#include "hydro/onereservoir/water_restrictions.hpp"
#include "hydro/watercourse/detd_file.hpp"
#include "restrictions/curves/pq_curves.hpp"
#include "restrictions/model/dyn_model.hpp"
#include "restrictions/revision/revision_data.hpp"
#include "restrictions/revision/revision_plans.hpp"
#include "restrictions/weekcurves/week_capacity.hpp"
#include "restrictions/weekcurves/week_validity.hpp"
#include "util/calendar/calendar.hpp"
#include "util/console/console_mode.hpp"
#include "util/files/files.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_output.hpp"
#include "util/screen/console_sink.hpp"
#include "util/terminal/flex.hpp"
#include "util/terminal/prompts.hpp"
#include "util/text/fixed_text.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {

namespace {

// Start value for the searches for a maximum: any finite capacity replaces it, and an empty search
// returns it unchanged.
constexpr float kLavesteReell = -std::numeric_limits<float>::max();  // -3.4028235e38
// Stands for "no limit" on a flow, in the null curve and in the per-module discharge and bypass
// limits before they are filled.
constexpr float kUbegrenset = 1.0e10f;
constexpr std::int32_t kApenSluttuke = 1309;
constexpr std::int32_t kGrensetillegg = 10;  // curves added to the capacity record's list

void linje(std::string_view t) { console_write_line(t); }

// One boxed line of the file-error table: a blank, the text padded to 49
// columns, and ":" in column 51.
std::string boks(std::string_view t) {
  // The leading blank and the padding make 50 characters, so the colon lands in column 51. A
  // longer text is not cut; it pushes the colon to the right.
  std::string l = " " + std::string(t);
  if (l.size() < 50) l.resize(50, ' ');
  return l + ":";
}

// `andre_linje` selects which choice the table shows for the "^" key; the rest of the table is the
// same in both cases.
void filfeiltabell(const std::string& navn, bool andre_linje) {
  linje("");
  linje("");
  linje(" Feil ved }pning filen " + format_a(navn, 28));
  linje(" " + std::string(50, '-'));
  linje(boks(": Kode   :  Tast kode eller nytt filnavn"));
  linje(" :" + std::string(48, '-') + ":");
  linje(andre_linje ? boks(": ^      :   - Innlesing av magasingrenser i Gwh :") : boks(": ^      :   - Uthopp av datagruppen"));
  linje(boks(": EXIT   :   - Uthopp av programmet"));
  linje(" " + std::string(50, '-'));
  linje("");
}

// Tests the lowest bit, so 1 and -1 both count as on, while 0 and 2 count as off.
bool bryter(std::int32_t v) { return (v & 1) != 0; }

// The working state of one call.
struct Arbeid {
  // M is the number of modules and N the number of weeks; both must be set before `ekv` is used,
  // since N is its row length.
  std::int32_t M = 0;
  std::int32_t N = 0;
  std::vector<float> installert;          // per week
  std::vector<std::int32_t> modulnr;      // per module
  std::vector<std::int32_t> intern;       // per module
  std::vector<std::int32_t> nedstrom;     // per module
  std::vector<std::int32_t> rekkefolge;   // per module
  std::vector<float> akkumulert;          // per module
  std::vector<float> ekvivalent;          // (m, w) at (m - 1) * N + w - 1
  std::vector<float> andel;               // per module
  std::vector<float> maks_volum, maks_vannforing, maks_forbitapping;
  // 0 means the module has no unit row. reservoarsummer fills this from the owners in the unit
  // data.
  std::vector<std::int32_t> enhet;        // unit index per module
  std::vector<std::int32_t> serienr;      // gauge series number per module and kind 3-5
  Restriksjonskurver kurver;
  std::vector<std::int32_t> ukekart;      // week-to-curve map
  PQKurvesett kapasitet;                  // capacity work record
  Revisjonsdata revisjon;
  Revisjonsdata aggregat;
  DynIndekser indekser;
  Serienavnliste serienavn;
  // When true, the minimum reservoir sums came from the ENMIN file: reservoarsummer then adds no
  // minimum curves to them, and the mean-inflow correction is skipped.
  bool enmin_lest = false;
  std::int32_t sjekkstatus = 0;           // the check flag of the maximum-discharge curves
  // 0 when the call uses no unit data; see how LesDetdFil derives it from `modus`.
  std::int32_t b = 0;                     // unit-data position

  // Takes 1-based module and week. With N = 52, module 2 in week 3 lies at (2 - 1) * 52 + 3 - 1 =
  // 54.
  float& ekv(std::int32_t m, std::int32_t w) {
    return ekvivalent[static_cast<std::size_t>((m - 1) * N + w - 1)];
  }
};

// The curve the week's list names first (0: the null curve).
std::int32_t ukens_kurve(const PQKurvesett& kap, std::int32_t w) {
  // An empty week list gives curve 0, which LesDetdFil fills with MW 0 and PMax 0 before the
  // modules are run, so callers can use the index without a test.
  const auto& kart = kap.kurvekart(w);
  return kart.size() >= 1 ? kart(1) : 0;
}

// Looks at no more points than both the stated count and the array allow. A curve without points
// returns the lowest float, not 0.
float storste_mw(const PQKurve& k) {
  float v = kLavesteReell;
  for (std::int32_t i = 1; i <= k.nPkt && i <= k.MW.size(); ++i) v = std::max(v, k.MW(i));
  return v;
}

// Copies a week curve of the module into kind k (step 8's rule).
void kopier_kurve(Arbeid& a, std::int32_t m, std::int32_t k, const Ukekurve* kurve, float tom_verdi) {
  Restriksjonskurver& r = a.kurver;
  // The usable count is the smallest of the stated count and the two array lengths; a missing
  // curve counts as 0 points.
  const std::int32_t n = kurve != nullptr ? std::min<std::int32_t>({kurve->AntPkt, static_cast<std::int32_t>(kurve->Uker.size()), static_cast<std::int32_t>(kurve->Verdier.size())}) : 0;
  if (n >= 2) {
    // Points beyond the table's capacity are dropped. LesDetdFil sizes the table from the longest
    // restriction and reference curves to avoid that.
    const std::int32_t antall = std::min(n, r.Kapasitet);
    for (std::int32_t i = 1; i <= antall; ++i) {
      r.Uker(i, m, k) = kurve->Uker(i);
      r.Verdier(i, m, k) = kurve->Verdier(i);
    }
    r.AntPkt(m, k) = antall;
    return;
  }
  // Fewer than two points become a level line over the whole period: a single point of 80 in week
  // 20 with N = 156 is stored as (1, 80) and (156, 80). With no points the caller's `tom_verdi` is
  // used at both ends.
  const float v = n == 1 ? kurve->Verdier(1) : tom_verdi;
  r.Uker(1, m, k) = 1;
  r.Verdier(1, m, k) = v;
  r.Uker(2, m, k) = a.N;
  r.Verdier(2, m, k) = v;
  r.AntPkt(m, k) = 2;
}

// Applies the revision entries of one record that belong to module m.
void bruk_revisjoner(Arbeid& a, const Revisjonsdata& data, std::int32_t m, float faktor) {
  std::vector<std::int32_t> modul;
  std::vector<std::int32_t> fra;
  std::vector<std::int32_t> til;
  std::vector<float> ute;
  for (std::int32_t i = 0; i < data.nRev && static_cast<std::size_t>(i) < data.Modulindeks.size(); ++i) {
    const auto iu = static_cast<std::size_t>(i);
    if (data.Modulindeks[iu] != m) continue;
    // The capacity record holds one module at a time, as module 1, so the entries picked out for m
    // are renumbered to 1.
    modul.push_back(1);
    fra.push_back(data.StartUke[iu]);
    til.push_back(data.SluttUke[iu]);
    // The outage is scaled by the same ownership factor as the curves it is taken from: 40 MW out
    // with a factor of 0.25 counts as 10 MW.
    ute.push_back(data.MWUte[iu] * faktor);
  }
  if (modul.empty()) return;
  const std::int32_t K = std::min<std::int32_t>(data.nKurver, static_cast<std::int32_t>(data.KurveEier.size()));
  std::vector<std::int32_t> eier(static_cast<std::size_t>(std::max(K, 0)), 0);
  // Ownership is passed on as 1 for curves of this module and 0 for the others, to match the
  // renumbering above. K is held to the length of the owner list so that the loop stays inside it.
  for (std::int32_t c = 0; c < K; ++c) eier[static_cast<std::size_t>(c)] = data.KurveEier[static_cast<std::size_t>(c)] == m ? 1 : 0;
  std::vector<float> punkter(data.Virkningsgradskurve);
  // Each curve needs two numbers per breakpoint. The resize fills a short table with zeros and
  // cuts a long one, so the size agrees with K.
  punkter.resize(static_cast<std::size_t>(std::max(K, 0)) * 2 * kRevisjonKnekkpunkter, 0.0f);
  BeregnUkekapasitet(a.kapasitet, static_cast<std::int32_t>(modul.size()), modul, fra, til, ute, K, eier, punkter,
                     kRevisjonKnekkpunkter);
}

// The module step. Returns -1 when the gauge-name list is full.
int modultrinn(Arbeid& a, Vassdrag& v, std::int32_t m, std::int32_t systemdel,
               std::span<float> maks_prod, std::span<float> min_prod) {
  Vannkraftmodul& mod = v.modul(m);
  const std::int32_t N = a.N;
  const auto mu = static_cast<std::size_t>(m - 1);
  // Eierandel is a percentage. With 30, the factor is 0.30 for the own system, 0.70 for the rest
  // of the system and 1 for the total system.
  const float s = mod.Eierandel * 0.01f;
  const float faktor = systemdel == kEgetsystem ? s : (systemdel == kRestsystem ? 1.0f - s : 1.0f);
  Restriksjonskurver& r = a.kurver;

  // 1. Starting values.
  a.intern[mu] = m;
  a.modulnr[mu] = mod.Modulnr;
  a.maks_volum[mu] = mod.MaksVolum;
  a.maks_vannforing[mu] = mod.MaksVannforing;
  a.maks_forbitapping[mu] = mod.MaksForbitapping;
  // The kinds, as the steps below fill them: 1 maximum reservoir, 2 minimum reservoir, 3 maximum
  // discharge, 4 minimum discharge, 5 minimum bypass, 6 reference curve. The values set here stand
  // wherever no restriction group replaces them.
  r.Verdier(1, m, 1) = mod.MaksVolum;
  r.Verdier(1, m, 2) = 0.0f;
  r.AntPkt(m, 4) = 1;
  r.Uker(1, m, 4) = N;
  r.Verdier(1, m, 4) = 0.0f;
  r.Verdier(1, m, 5) = 100.0f;
  r.Verdier(1, m, 6) = 100.0f;

  // 2. The module's curves into the capacity record, and the week lists.
  PQKurvesett& kap = a.kapasitet;
  // One capacity record serves all modules in turn, so its curve count is cleared before this
  // module's curves are built.
  kap.AntKurver = 0;
  std::int32_t b = 0;
  std::int32_t e = 0;
  std::int32_t best = 0;
  float tapp = 0.0f;
  ByggStasjonPQKurver(mod, kap, 1, 1, N, kApenSluttuke, b, e, best, tapp);
  AllokerUkeliste(kap.Uker, kap.AntUker, N);
  MerkEndringsuker(kap, 1, N);
  AllokerUkekart(kap, 1);

  // 3. Kind 3 from the PQ curves.
  if (b == e) {
    r.AntPkt(m, 3) = 2;
    r.Uker(1, m, 3) = 1;
    r.Verdier(1, m, 3) = kap.kurve(b).QMax;
    r.Uker(2, m, 3) = N;
    r.Verdier(2, m, 3) = kap.kurve(b).QMax;
  } else {
    // Each curve gives two points, at its first and last week, which makes a step curve. QMax 50
    // in weeks 1-20 and 40 in weeks 21-52 gives (1, 50), (20, 50), (21, 40), (52, 40). A pair is
    // added only while both points fit.
    std::int32_t p = 0;
    for (std::int32_t k = b; k <= e && p + 2 <= r.Kapasitet; ++k) {
      r.Uker(++p, m, 3) = kap.kurve(k).first_week;
      r.Verdier(p, m, 3) = kap.kurve(k).QMax;
      r.Uker(++p, m, 3) = kap.kurve(k).last_week;
      r.Verdier(p, m, 3) = kap.kurve(k).QMax;
    }
    r.AntPkt(m, 3) = p;
  }

  // 4. Ownership.
  if ((systemdel == kEgetsystem || systemdel == kRestsystem) && faktor < 1.0f) {
    // The energy conversion, PMax and the MW points are scaled, but QMax and the discharge points
    // are not: a share takes part of the power, while the flow limits remain those of the whole
    // station. This must precede the energy equivalents, which read the scaled conversion.
    for (std::int32_t k = b; k <= e; ++k) {
      PQKurve& kurve = kap.kurve(k);
      kurve.local_conv_ *= faktor;
      kurve.PMax *= faktor;
      for (std::int32_t i = 1; i <= kurve.MW.size(); ++i) kurve.MW(i) *= faktor;
    }
  }

  // 5. Energy equivalents; 6. downstream index.
  for (std::int32_t w = 1; w <= N; ++w) a.ekv(m, w) = kap.kurve(ukens_kurve(kap, w)).local_conv_;
  // 0 means that no module receives the water. The ordering and the accumulation work on module
  // indexes, so the module number has to be translated here.
  a.nedstrom[mu] = mod.StasjonTilModul > 0 ? FinnModulIndeks(v, mod.StasjonTilModul) : 0;

  // 7. Week-to-curve map.
  std::fill(a.ukekart.begin(), a.ukekart.end(), 0);
  PQKurvePrUke(kap, kap.Kurver, b, e, N, a.ukekart);
  // A week outside the map, or a curve index out of range, falls back to curve 0, whose QMax of
  // 1e10 stands for no limit.
  auto qmax_uke = [&](std::int32_t w) {
    const std::int32_t k = (w >= 1 && static_cast<std::size_t>(w) <= a.ukekart.size()) ? a.ukekart[static_cast<std::size_t>(w - 1)] : 0;
    return kap.kurve(k >= 0 && k <= kap.MaksIndeks ? k : 0).QMax;
  };

  // 8. Kinds 1, 2, 4, 5 and 6 from the restriction groups.
  if (mod.MaksMagasinFlagg >= 1) kopier_kurve(a, m, 1, mod.MaksMagasin.get(), mod.MaksVolum);
  // When the flag is set but the curve is empty, the minimum becomes a level 0, whereas the
  // maximum above falls back to MaksVolum.
  if (mod.MinMagasinFlagg >= 1) kopier_kurve(a, m, 2, mod.MinMagasin.get(), 0.0f);
  if (er_sann(mod.HarReferansekurve)) kopier_kurve(a, m, 6, mod.Referansekurve.get(), 0.0f);
  // Finds or adds the gauge's name and stores its index in the module's group of three, one place
  // for each of kinds 3 to 5. Module 2, kind 5 goes to position 1 * 3 + 2 = 5. A non-zero status
  // makes the whole module step return -1.
  auto maaler = [&](std::string navn, std::int32_t kind) {
    std::int32_t indeks = 0;
    const int st = FinnEllerLeggTilSerienavn(indeks, a.serienavn, kMaksSerienavn, navn);
    a.serienr[mu * 3 + static_cast<std::size_t>(kind - 3)] = indeks;
    return st;
  };
  // Flag 1 takes the limit from a week curve and flag 2 from a gauge series with its mean value;
  // with any other flag the starting value from step 1 stays.
  if (mod.MinVannforingFlagg == 1) {
    kopier_kurve(a, m, 4, mod.MinVannforingKurve.get(), 0.0f);
  } else if (mod.MinVannforingFlagg == 2) {
    if (maaler(mod.MinVannforingVannmerke, 4) != 0) return -1;
    r.Verdier(1, m, 4) = mod.MinVannforingMiddel;
    r.AntPkt(m, 4) = 2;
  }
  if (mod.MinForbitappingFlagg == 1) {
    kopier_kurve(a, m, 5, mod.MinForbitappingKurve.get(), 0.0f);
  } else if (mod.MinForbitappingFlagg == 2) {
    if (maaler(mod.MinForbitappingVannmerke, 5) != 0) return -1;
    r.Verdier(1, m, 5) = mod.ForbitappingMiddel;
    r.AntPkt(m, 5) = 1;
  }

  // 9. Kind 3 from the maximum-discharge group.
  if (mod.MaksVannforingFlagg < 1) {
    r.AntPkt(m, 3) = 2;
  } else if (mod.MaksVannforingFlagg == 1 && mod.MaksVannforingKurve && mod.MaksVannforingKurve->AntPkt >= 1) {
    // A flag of 1 with a missing curve or one without points matches none of the branches, and
    // kind 3 then keeps the points from the PQ curves.
    const Ukekurve& kv = *mod.MaksVannforingKurve;
    const std::int32_t n0 = std::min<std::int32_t>({kv.AntPkt, static_cast<std::int32_t>(kv.Uker.size()), static_cast<std::int32_t>(kv.Verdier.size())});
    std::vector<std::int32_t> W;
    std::vector<float> V;
    for (std::int32_t i = 1; i <= n0; ++i) {
      W.push_back(kv.Uker(i));
      V.push_back(kv.Verdier(i));
    }
    // A single point is spread as a level line from week 1 to N, as in kopier_kurve, so that the
    // checks below have two ends to work with.
    if (n0 == 1) {
      W = {1, N};
      V = {V[0], V[0]};
    }
    const auto n = static_cast<std::int32_t>(W.size());
    // Each point of the variable curve is held against the physical QMax of the PQ curve valid in
    // that point's own week.
    for (std::int32_t i = 0; i < n; ++i) {
      SjekkIkkeUnder(qmax_uke(W[static_cast<std::size_t>(i)]), V[static_cast<std::size_t>(i)], W[static_cast<std::size_t>(i)],
                     i + 1, a.sjekkstatus, "VARIABEL MAKS.VANNF.", "FYSISK MAKS. VANNF.", mod.Navn);
    }
    // The variable curve is put in place only while the check flag is 0; otherwise kind 3 keeps
    // the physical points.
    if (a.sjekkstatus == 0) {
      // The second check goes the other way: it evaluates the variable curve at the weeks of the
      // physical points. It reads those points from kind 3, so it must run before the copy below
      // overwrites them.
      for (std::int32_t k = 1; k <= r.AntPkt(m, 3); ++k) {
        const float verdi = UkekurveVerdi(r.Uker(k, m, 3), W, V, n, N);
        SjekkIkkeMindre(verdi, r.Verdier(k, m, 3), a.sjekkstatus, "VARIABEL MAKS.VANNF.", "FYSISK MAKS. VANNF.",
                        mod.Navn);
      }
      const std::int32_t antall = std::min(n, r.Kapasitet);
      for (std::int32_t i = 1; i <= antall; ++i) {
        r.Uker(i, m, 3) = W[static_cast<std::size_t>(i - 1)];
        r.Verdier(i, m, 3) = V[static_cast<std::size_t>(i - 1)];
      }
      r.AntPkt(m, 3) = antall;
    }
  } else if (mod.MaksVannforingFlagg == 2) {
    if (maaler(mod.MaksVannforingVannmerke, 3) != 0) return -1;
    r.Verdier(1, m, 3) = mod.MaksVannforingMiddel;
    r.AntPkt(m, 3) = 2;
  }

  // 10. Installed capacity.
  for (std::int32_t w = 1; w <= N; ++w) {
    // Added before the revisions are applied, so installed capacity follows the ownership share
    // but is not lowered by outages.
    a.installert[static_cast<std::size_t>(w - 1)] += storste_mw(kap.kurve(ukens_kurve(kap, w)));
  }

  // 11. Revisions and units.
  bruk_revisjoner(a, a.revisjon, m, faktor);
  // Unit outages are applied to the same capacity record, on top of the revision plans. With no
  // entries for the module the record is left alone.
  bruk_revisjoner(a, a.aggregat, m, faktor);

  // 12. Production.
  for (std::int32_t w = 1; w <= N; ++w) {
    // The curve is looked up again after the revisions, so that the production sums use the record
    // as they left it.
    const PQKurve& k = kap.kurve(ukens_kurve(kap, w));
    const auto wu = static_cast<std::size_t>(w - 1);
    float p = 0.0f;
    float f = 0.0f;
    if (k.PMax > 0.01f) {
      // Discharge is held to the lower of the kind 3 limit and the curve's own QMax before it is
      // turned into power.
      const float q = std::min(r.verdi(w, m, 3, N), k.QMax);
      PQProduksjon(k, q, 1.0f, p, f);
      // `andel` keeps a shared station from being counted once per reservoir: with three
      // reservoirs discharging into it, each adds a third.
      maks_prod[wu] += a.andel[mu] * p;
    }
    if (r.AntPkt(m, 4) >= 1) {
      PQProduksjon(k, r.verdi(w, m, 4, N), 1.0f, p, f);
      min_prod[wu] += a.andel[mu] * p;
    }
  }
  return 0;
}

// Weeks in the year of running week w as the reservoir sums count them.
std::int32_t aarsuker(std::int32_t w) {
  // The fallback of 52 keeps the year length positive.
  const std::int32_t y = WEEKS_IN_YEAR(CAL_YEAR_OF_WEEK(w));
  return y > 0 ? y : 52;
}

// Sums the reservoir energy of all modules week by week. Each volume is weighted with the
// accumulated equivalent of the module and everything below it. Needs `rekkefolge` and `nedstrom`
// filled and the restriction curves merged; adds to `maks_mag` and `min_mag`, so their starting
// contents count.
void reservoarsummer(Arbeid& a, const Vassdrag& v, std::span<float> maks_mag, std::span<float> min_mag,
                     float& total) {
  const std::int32_t N = a.N;
  const std::int32_t M = a.M;
  // The weeks computed directly: the data cycle, or all N weeks when the cycle is not positive or
  // is longer than N.
  const std::int32_t D = std::min(N, v.AntUkerDatasyklus > 0 ? v.AntUkerDatasyklus : N);
  if (a.b >= 1) {
    // If two unit rows have the same owner, the later row wins. Owners outside 1..M are ignored.
    for (std::int32_t r = 1; r <= a.aggregat.nMaksmag && static_cast<std::size_t>(r) <= a.aggregat.MaksmagEier.size(); ++r) {
      const std::int32_t eier = a.aggregat.MaksmagEier[static_cast<std::size_t>(r - 1)];
      if (eier >= 1 && eier <= M) a.enhet[static_cast<std::size_t>(eier - 1)] = r;
    }
  }
  // Gives the available share of the maximum volume in percent. Without a unit row, or for a week
  // the table does not fully hold, the answer is 100, meaning no reduction.
  auto prosent = [&](std::int32_t m, std::int32_t w) {
    const std::int32_t r = a.enhet[static_cast<std::size_t>(m - 1)];
    if (r < 1 || w < 1 || static_cast<std::size_t>(w) * static_cast<std::size_t>(a.aggregat.MaksmagRader) >
                              a.aggregat.Maksmag.size()) {
      return 100.0f;
    }
    return a.aggregat.maksmag(r, w);
  };
  const std::int32_t Y = aarsuker(CAL_WEEK_IN_YEAR(N));
  total = 0.0f;
  for (std::int32_t w = 1; w <= D; ++w) {
    // The order lists upstream modules first, so walking it backwards has the receiver's sum ready
    // before it is needed. If module 1 (0.5) discharges into module 2 (0.3) and that into nothing,
    // module 2 gets 0.3 and module 1 gets 0.8.
    for (std::int32_t i = M; i >= 1; --i) {
      const std::int32_t m = a.rekkefolge[static_cast<std::size_t>(i - 1)];
      const std::int32_t ned = a.nedstrom[static_cast<std::size_t>(m - 1)];
      a.akkumulert[static_cast<std::size_t>(m - 1)] = a.ekv(m, w) + (ned > 0 ? a.akkumulert[static_cast<std::size_t>(ned - 1)] : 0.0f);
    }
    float S = 0.0f;
    for (std::int32_t m = 1; m <= M; ++m) S += a.akkumulert[static_cast<std::size_t>(m - 1)] * v.modul(m).MaksVolum;
    // The total is the largest weekly sum at full volumes, regardless of restriction curves and
    // unit outages.
    total = std::max(total, S);
    // The last year of the data cycle is repeated to the end of the period. With N = 156, D = 104
    // and 52-week years, weeks 53-104 qualify and week 60 is also added to week 112.
    const bool senere = D < N && w > D - Y;
    const std::int32_t Z = aarsuker(CAL_RUNNING_WEEK(w));
    for (std::int32_t m = 1; m <= M; ++m) {
      const float am = a.akkumulert[static_cast<std::size_t>(m - 1)];
      const bool har_enhet = a.enhet[static_cast<std::size_t>(m - 1)] >= 1;
      const float A = a.kurver.verdi(w, m, 1, N) * am;
      // Written as a negated comparison so that a NaN is skipped too. Skipping leaves out the
      // module's minimum as well as its maximum.
      if (!(A > 0.0001f)) continue;
      // With a unit row, this is the energy of the full volume times the week's percentage;
      // without one it equals A, so the minimum taken with A changes nothing.
      auto B = [&](std::int32_t uke) { return har_enhet ? am * v.modul(m).MaksVolum * prosent(m, uke) / 100.0f : A; };
      // Minimum curves are left out when the ENMIN file supplied the sums, since adding them would
      // count the minimum twice.
      const bool med_min = !a.enmin_lest && a.kurver.AntPkt(m, 2) > 0;
      const float min_ledd = med_min ? am * a.kurver.verdi(w, m, 2, N) : 0.0f;
      maks_mag[static_cast<std::size_t>(w - 1)] += std::min(A, B(w));
      if (med_min) min_mag[static_cast<std::size_t>(w - 1)] += min_ledd;
      if (senere && Z > 0) {
        // For the repeated weeks, the curve limit and the minimum come from week w, while the unit
        // percentage is that of w2 itself.
        for (std::int32_t w2 = w + Z; w2 <= N; w2 += Z) {
          maks_mag[static_cast<std::size_t>(w2 - 1)] += std::min(A, B(w2));
          if (med_min) min_mag[static_cast<std::size_t>(w2 - 1)] += min_ledd;
        }
      }
    }
    // The cap needs the week's finished sums, so it comes after every module has been added.
    float& mn = min_mag[static_cast<std::size_t>(w - 1)];
    mn = std::min(mn, maks_mag[static_cast<std::size_t>(w - 1)]);
  }
}

}  // namespace

// Orders the modules so that each comes after all those discharging into it, taking the lowest
// free index first: {3, 3, 0} gives 1, 2, 3. Returns 0 with the full order, or 1 with the modules
// that could not be placed in `syklus`.
int OppstromsRekkefolge(std::span<const std::int32_t> nedstrom, std::vector<std::int32_t>& rekkefolge,
                        std::vector<std::int32_t>& syklus) {
  const auto M = static_cast<std::int32_t>(nedstrom.size());
  std::vector<bool> plassert(static_cast<std::size_t>(M), false);
  rekkefolge.clear();
  syklus.clear();
  while (static_cast<std::int32_t>(rekkefolge.size()) < M) {
    std::int32_t neste = 0;
    for (std::int32_t m = 1; m <= M && neste == 0; ++m) {
      if (plassert[static_cast<std::size_t>(m - 1)]) continue;
      bool mottar = false;
      // Modules already placed no longer count as senders, which is how a receiver becomes free
      // once everything above it is in the order.
      for (std::int32_t o = 1; o <= M; ++o) {
        if (!plassert[static_cast<std::size_t>(o - 1)] && o != m && nedstrom[static_cast<std::size_t>(o - 1)] == m) {
          mottar = true;
          break;
        }
      }
      // A module sending its water to itself is a cycle of one.
      if (!mottar && nedstrom[static_cast<std::size_t>(m - 1)] != m) neste = m;
    }
    // No free module is left, so the rest run in rings. Since each module has one receiver at
    // most, those left are exactly the ring members: {2, 1, 0} places module 3 and reports 1 and
    // 2.
    if (neste == 0) {
      for (std::int32_t m = 1; m <= M; ++m) {
        if (!plassert[static_cast<std::size_t>(m - 1)]) syklus.push_back(m);
      }
      return 1;
    }
    plassert[static_cast<std::size_t>(neste - 1)] = true;
    rekkefolge.push_back(neste);
  }
  return 0;
}

// Runs the steps in a loop. With `modus` equal to kDetdSporFil a failed pass usually leads back to
// the file question; in the other modes the first failure is returned. `vassdrag` is replaced in
// every pass, and the result tables are not touched until a file has been read and the system part
// is settled.
int LesDetdFil(std::string& filnavn, std::int32_t N, std::int32_t& andre_uker, std::span<float> maks_magasin,
               std::span<float> min_magasin, std::span<float> maks_produksjon, std::span<float> min_produksjon,
               std::int32_t modus, bool grensetilbud, std::string_view tilsigsfil, Vassdrag& vassdrag,
               DetdGrenser& grenser) {
  int status = 0;
  grenser.flagg = 0;
  const bool uten_revisjon = modus == kDetdUtenRevisjon;
  // 0 means no unit data, 1 means unit data as read, and from 2 up position b - 1 in the list of
  // week shifts is applied to it. The mode without revisions forces 0.
  const std::int32_t b = (!uten_revisjon && modus >= kDetdAggregatBase) ? modus - kDetdAggregatBase : 0;
  const auto n_uker = static_cast<std::size_t>(std::max(N, 0));
  // Checked before anything is written, because the later steps index all four tables up to week N
  // without further tests.
  if (maks_magasin.size() < n_uker || min_magasin.size() < n_uker || maks_produksjon.size() < n_uker ||
      min_produksjon.size() < n_uker) {
    linje(" LesDetdFil: the result tables hold fewer than " + std::to_string(N) + " weeks.");
    return 1;
  }
  int linjemodus = 0;
  int inn = 5;
  int ut = 6;
  int batch = 0;
  CONSOLE_MODE(linjemodus, inn, ut, batch);
  const bool spor = modus == kDetdSporFil;
  if (spor) FLEX_CONTROL(0, 0, 0);

  // Raised again by each failure that should bring the question back; in the other modes it stays
  // false and `filnavn` is used as given.
  bool spor_fil = spor;
  for (;;) {
    // 2. The file question.
    if (spor_fil) {
      bool avbryt = false;
      for (;;) {
        std::string svar[1] = {filnavn};
        int antall = 1;
        // Codes 1 and 3 accept the answer, 2 leaves the routine, and any other code lists the DETD
        // files and asks again.
        const int kode = FLEX_TEXT(svar, "Fil for modul-data", ",", antall, 60);
        if (kode == 1 || kode == 3) {
          filnavn = std::string(trimmed(svar[0]));
          break;
        }
        if (kode == 2) {
          avbryt = true;
          break;
        }
        LIST_USER_FILES("DETD");
      }
      // Returns the status of the latest pass that failed after its file was read, or 0 when there
      // was none.
      if (avbryt) return status;
    }

    // 3. Reading.
    vassdrag = Vassdrag{};
    int st = LesDetdVassdrag(filnavn, vassdrag, 0, 0);
    if (st == 0 && vassdrag.Versjon < 100) st = KonverterInternnr(vassdrag);
    std::int32_t kst = st;
    // The read status is handed in and taken back through `kst`, so the call is also made after a
    // failed read, and the test below covers both steps.
    KlargjorVassdrag(vassdrag, N, andre_uker, kst);
    st = kst;
    if (st != 0) {
      if (!spor) {
        filfeiltabell(filnavn, false);
        return st;
      }
      filnavn = std::string(without_leading_blanks(filnavn));
      CLEAR_SCREEN();
      filfeiltabell(filnavn, grensetilbud);
      spor_fil = true;
      continue;
    }

    // 4. System part.
    auto fra_systemtype = [&] { grenser.systemdel = vassdrag.Systemtype == -1 ? kEgetsystem : kTotalsystem; };
    if (spor) {
      VelgSystemdel(vassdrag.Systemtype, grenser.systemdel);
      const int utgang = FLEX_EXIT_CODE('E');
      // Exit code 2 leaves with the last status and 1 goes back to the file question; anything
      // else continues with the chosen part.
      if (utgang == 2) return status;
      if (utgang == 1) {
        spor_fil = true;
        continue;
      }
    } else {
      fra_systemtype();
    }

    // 5. Working state of this pass (released on every way out).
    Arbeid a;
    const std::int32_t M = vassdrag.AntModuler;
    a.M = M;
    a.N = std::max(N, 0);
    a.b = b;
    const auto Mu = static_cast<std::size_t>(std::max(M, 0));
    a.installert.assign(n_uker, 0.0f);
    a.modulnr.assign(Mu, 0);
    a.intern.assign(Mu, 0);
    a.nedstrom.assign(Mu, 0);
    a.akkumulert.assign(Mu, 0.0f);
    a.ekvivalent.assign(Mu * n_uker, 0.0f);
    a.andel.assign(Mu, 1.0f);
    a.maks_volum.assign(Mu, 0.0f);
    a.maks_vannforing.assign(Mu, kUbegrenset);
    a.maks_forbitapping.assign(Mu, kUbegrenset);
    a.enhet.assign(Mu, 0);
    a.serienr.assign(Mu * 3, 0);
    // One point capacity serves every module and kind, so it must cover the largest need: the
    // merged restrictions, two points per PQ curve plus two, and the longest restriction or
    // reference curve. Five PQ curves ask for 12.
    std::int32_t kapasitet = flett_kapasitet(a.N);
    for (std::int32_t m = 1; m <= M; ++m) {
      const Vannkraftmodul& mod = vassdrag.modul(m);
      kapasitet = std::max(kapasitet, 2 * mod.AntPQKurver + 2);
      for (const Restriksjonsgruppe& g : kRestriksjonsgrupper) {
        if (const Ukekurve* k = (mod.*g.kurve).get()) kapasitet = std::max(kapasitet, k->AntPkt);
      }
      if (mod.Referansekurve) kapasitet = std::max(kapasitet, mod.Referansekurve->AntPkt);
    }
    a.kurver.tildel(M, kapasitet);
    // `min_magasin` is not cleared here; step 8 either fills it from the ENMIN file or sets it to
    // zero.
    std::fill_n(maks_magasin.begin(), n_uker, 0.0f);
    std::fill_n(maks_produksjon.begin(), n_uker, 0.0f);
    std::fill_n(min_produksjon.begin(), n_uker, 0.0f);
    UtvidPQKurver(a.kapasitet.Kurver, a.kapasitet.MaksIndeks, kGrensetillegg);
    {
      // Curve 0 stands in for weeks without a PQ curve: no power and unlimited flow. It has to
      // exist before the module step, which falls back on index 0 in several places.
      PQKurve& null = a.kapasitet.kurve(0);
      null.nPkt = 1;
      AllokerPQPunkter(null, 1);
      null.MW(1) = 0.0f;
      null.M3s(1) = kUbegrenset;
      null.iBest = 0;
      null.PMax = 0.0f;
      null.QMax = kUbegrenset;
      null.last_week = a.N;
    }
    AllokerDynIndekser(M, a.indekser);

    // 6. Coupled stations: n reservoirs discharging into one station count 1/n each.
    for (std::int32_t c = 1; c <= M; ++c) {
      const std::int32_t kode = vassdrag.modul(c).KoblingKode;
      if (kode != 100 && kode != 120 && kode != 130) continue;
      const std::int32_t nr = vassdrag.modul(c).Modulnr;
      std::int32_t n = 0;
      // The count uses the same condition as the assignment below, so n is at least 1 whenever the
      // division is made. Two reservoirs give 0.5 each.
      for (std::int32_t m = 1; m <= M; ++m) n += vassdrag.modul(m).StasjonTilModul == nr ? 1 : 0;
      for (std::int32_t m = 1; m <= M; ++m) {
        if (vassdrag.modul(m).StasjonTilModul == nr) a.andel[static_cast<std::size_t>(m - 1)] = 1.0f / static_cast<float>(n);
      }
    }

    // 7. Revision plans and unit data.
    std::vector<std::int32_t> nummer(Mu);
    std::vector<std::string> navn(Mu);
    for (std::int32_t m = 1; m <= M; ++m) {
      nummer[static_cast<std::size_t>(m - 1)] = vassdrag.modul(m).Modulnr;
      navn[static_cast<std::size_t>(m - 1)] = vassdrag.modul(m).Navn;
    }
    if (bryter(Miljobrytere.Revisjonsbryter) && !uten_revisjon) {
      const int rst = LesRevisjonsplaner(M, nummer, 1, a.N, std::max(M, 1), std::max(M, 1), navn, a.revisjon, false, 0);
      // A failure here ends the call in every mode; it does not lead back to the file question.
      if (rst != 0) {
        linje(" ERROR Reading REVISJONSPLAN.STAS");
        return rst;
      }
      if (b >= 1) {
        (void)LesAggregatdata(M, nummer, 1, a.N, std::max(M, 1), std::max(M, 1), navn, a.aggregat, false, 0);
      }
      if (b >= 2) {
        const std::int32_t pos = b - 1;
        // A position past the end of the shift list gives a shift of 0, which leaves the weeks as
        // read.
        const std::int32_t d = (pos <= a.aggregat.nForskyvninger && static_cast<std::size_t>(pos) <= a.aggregat.Ukeforskyvning.size())
                                   ? a.aggregat.Ukeforskyvning[static_cast<std::size_t>(pos - 1)]
                                   : 0;
        for (std::int32_t i = 0; i < a.aggregat.nRev && static_cast<std::size_t>(i) < a.aggregat.StartUke.size(); ++i) {
          // Start and end move by the same number of weeks, so an outage keeps its length.
          a.aggregat.StartUke[static_cast<std::size_t>(i)] += d;
          a.aggregat.SluttUke[static_cast<std::size_t>(i)] += d;
        }
        const std::int32_t rader = a.aggregat.MaksmagRader;
        if (rader > 0 && a.aggregat.Maksmag.size() >= static_cast<std::size_t>(rader) * n_uker) {
          for (std::int32_t w = a.N; w >= 1; --w) {
            for (std::int32_t r = 1; r <= rader; ++r) {
              // A week whose source falls outside 1..N gets 100 percent, that is no reduction.
              // With a shift of 2, week 5 takes the value of week 3, and weeks 1 and 2 become 100.
              a.aggregat.maksmag(r, w) = w - d >= 1 && w - d <= a.N ? a.aggregat.maksmag(r, w - d) : 100.0f;
            }
          }
        }
      }
    }

    // 8. ENMIN.
    int feil = 0;
    if (bryter(Miljobrytere.Enminbryter)) {
      std::string bar = filnavn.substr(0, std::min<std::size_t>(60, filnavn.size()));
      std::string katalog;
      std::string ext;
      SPLIT_FILENAME(bar, katalog, ext);
      const int est = LesEnminFil(bar, a.N, min_magasin);
      // Status 0 means the file's sums are used. Status 1 is no error: the sums start at zero and
      // are built from the minimum curves. Any other status skips the remaining steps and goes to
      // the error path.
      if (est == 0) {
        a.enmin_lest = true;
      } else if (est == 1) {
        std::fill_n(min_magasin.begin(), n_uker, 0.0f);
      } else {
        feil = est;
      }
    } else {
      std::fill_n(min_magasin.begin(), n_uker, 0.0f);
    }

    if (feil == 0) {
      // 9. Week-to-curve map; 10. modules.
      a.ukekart.assign(static_cast<std::size_t>(std::max(a.N, vassdrag.AntUkerDatasyklus)), 0);
      for (std::int32_t m = 1; m <= M; ++m) {
        // The module step fails only when the list of gauge names is full, and the remaining
        // modules are then not run.
        if (modultrinn(a, vassdrag, m, grenser.systemdel, maks_produksjon, min_produksjon) != 0) {
          feil = 1;
          break;
        }
      }
    }

    if (feil == 0) {
      // 11. Water restrictions.
      std::vector<Vannrestriksjon> poster(Mu);
      const int vst = LesVannrestriksjoner(M, a.modulnr, a.N, poster, a.maks_volum, a.maks_vannforing,
                                           a.maks_forbitapping);
      if (vst != 0) {
        feil = 1;
      } else {
        // The merge comes after the module step, so the production sums rest on the curves as they
        // were before it, while the reservoir sums in step 12 use the merged ones.
        FlettRestriksjoner(M, a.N, poster, a.kurver);
        FrigiVannrestriksjoner(M, poster);
        // The PQ curves can go now: the later steps use the energy equivalents and installed
        // capacities already copied out of them.
        FrigiPQKurver(a.kapasitet.Kurver, a.kapasitet.AntKurver);
        grenser.maks_kapasitet = kLavesteReell;
        for (std::size_t w = 0; w < n_uker; ++w) grenser.maks_kapasitet = std::max(grenser.maks_kapasitet, a.installert[w]);
      }
    }

    if (feil == 0) {
      // 12. Order and sums.
      std::vector<std::int32_t> syklus;
      // The order must be found before the sums, since reservoarsummer walks it to accumulate the
      // equivalents.
      if (OppstromsRekkefolge(a.nedstrom, a.rekkefolge, syklus) != 0) {
        linje("");
        linje(" FEIL: Stasjonsvannet g}r i ring; modulene kan ikke ordnes:");
        for (const std::int32_t m : syklus) {
          linje("   " + format_i(vassdrag.modul(m).Modulnr, 6) + " " + vassdrag.modul(m).Navn);
        }
        linje("");
        feil = 1;
      } else {
        reservoarsummer(a, vassdrag, maks_magasin, min_magasin, grenser.total_maks_magasin);
        // The correction is left out when `grensetilbud` is set or when the minimum sums came from
        // the ENMIN file.
        if (!grensetilbud && !a.enmin_lest) KorrigerMotMiddeltilsig(tilsigsfil, min_magasin, a.N);
        return status;
      }
    }

    // 13. Error path.
    status = feil;
    if (!spor) return status;
    ERMSG(0);
    // In batch the call ends with 1 instead of looping back to a question; `status` itself is not
    // returned on this way out.
    if (batch != 0) return 1;
    spor_fil = true;
  }
}

}  // namespace vardolin
