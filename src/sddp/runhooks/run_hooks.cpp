// The bindings of a real SDDP run (see run_hooks.hpp).
#include "sddp/runhooks/run_hooks.hpp"

#include "assembly/coupling/coupling_interpolation.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "results/enmres/resseries_tables.hpp"
#include "sddp/forward/forward_pass.hpp"
#include "sddp/reports/iteration_statistics.hpp"
#include "sddp/reports/tavo_water_values.hpp"
#include "sddp/reports/water_value_table.hpp"
#include "stage/lpbuild/stage_lp.hpp"
#include "stage/results/sequential_files.hpp"
#include "util/currency/currency.hpp"
#include "util/files/files.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/mpi/mpi_wait.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

// Binds the SDDP state, the global pass records and the report writers together through the hooks
// that the iteration loop and the final simulation call. The hooks hold a reference to one
// Kjorekoblinger, whose buffers also back spans given to the writers, so it must stay at its
// address while they are in use. In a final-simulation week the week quantities come first and
// note the solve's answer, which the breach sums and the detailed results then read. After the
// pass, the cost summary, price sum and process totals must be ready before the reports built on
// them.
std::size_t z(std::int32_t i) { return static_cast<std::size_t>(i); }

// Warning code of an export store that did not fit its arrays.
constexpr std::int32_t kVarselTavo = 131;

bool print_all(const SDDPTilstand& t) {
  return t.modell && t.modell->Kjorekontroll && from_logical(t.modell->Kjorekontroll->PrintAll);
}

std::int32_t price_scenarios(const SDDPTilstand& t) { return std::max(t.AntPrisscenarier, 1); }

// The stages of the pass period (the final simulation's when it has run).
std::int32_t pass_weeks(const SDDPTilstand& t) {
  // Also used as the week plane for the scenario probabilities and the mean end reservoirs, so it
  // is the index of the period's last stage as well as a count.
  return SDDPPekere.Passperiode ? SDDPPekere.Passperiode->antall : t.AntUker;
}

// The scenario probabilities of week plane W (Forlengsdata's hook, else 1/T).
std::span<const double> probabilities(const SDDPTilstand& t, std::int32_t W, Kjorekoblinger& k) {
  const std::int32_t T = std::max(t.AntScenarier, 0);
  k.Sannsynligheter.assign(z(T), T > 0 ? 1.0 / T : 0.0);
  if (Forlengsdata.Sannsynlighet) {
    for (std::int32_t j = 1; j <= T; ++j) k.Sannsynligheter[z(j - 1)] = Forlengsdata.Sannsynlighet(j, W);
  }
  return k.Sannsynligheter;
}

// Each module's capacity (kept per module number in the model).
void capacities(const SDDPModell& m, std::int32_t M, std::vector<float>& ut) {
  ut.assign(z(std::max(M, 0)), 0.0f);
  for (std::int32_t j = 1; j <= M && z(j) <= m.Modulnummer.size(); ++j) {
    const std::int32_t nr = m.Modulnummer[z(j - 1)];
    if (nr >= 1 && z(nr) <= m.Modulkapasitet.size()) ut[z(j - 1)] = m.Modulkapasitet[z(nr - 1)];
  }
}

// A later failure does not replace an earlier one, so the status kept belongs to the first writer
// that failed.
void keep_first_failure(int& status, int s) {
  if (status == 0 && s != 0) status = s;
}

}  // namespace

// The set holds pointers into t and no data of its own. Its users here call this first, so that
// the set refers to the state they were given.
void tavo_pek(SDDPTilstand& t, TavoKuttsett& sett) {
  sett.Kuttkoeff = &t.TavoKuttkoeff;
  sett.Kuttkonst = &t.TavoKuttkonst;
  sett.Kuttvolum = &t.TavoKuttvolum;
  sett.Referansevolum = &t.TavoReferansevolum;
}

// One cut per trial state and inflow outcome, held to R: 10 states with 3 outcomes make 30, but a
// limit of 25 gives 25. A count below 1 gives no cuts.
std::int32_t tavo_nye_kutt(std::int32_t J, std::int32_t E, std::int32_t R) {
  if (J < 1 || E < 1 || R < 1) return 0;
  return std::min(J * E, R);
}

// Exports the cuts that the solves of stage s have just made for stage s - 1, which is why the
// trial volumes are read from plane s - 1 and stage 1 has nothing to store.
void TavoLagreKuttIBaklengs(SDDPTilstand& t, const Baklengsdata& b, Kjorekoblinger& k) {
  if (!t.modell || !t.modell->TavoUttak || !t.modell->magvol) return;
  const PArray<double, 4>& magvol = *t.modell->magvol;
  const std::int32_t s = t.Steg;
  const std::int32_t E = std::max(t.AntTilsigsutfall, 1);
  const std::int32_t V = t.TavoKuttvolum.has_storage() ? t.TavoKuttvolum.extent(1) : 0;
  std::int32_t n = tavo_nye_kutt(b.AntStegtilstander, E, t.Kuttgrense);
  // Also held to the length of the choice list, since the first n entries of that list become the
  // slots of the new cuts.
  n = std::min(n, t.Kuttvalgliste.has_storage() ? t.Kuttvalgliste.extent(1) : 0);
  // Done before the return below, so the set points at this state even when the stage yields no
  // cut.
  tavo_pek(t, k.Tavosett);
  if (s < 2 || n < 1) return;

  // Trial volumes of the new cuts, problem after problem.
  k.Provevolum.assign(z(V) * z(n), 0.0);
  // Set to false when the volumes cannot be read from the trial table. The store is then skipped
  // and reported as outside the table, instead of saving cuts with zero volumes.
  bool inside = V <= magvol.extent(1) && s - 1 >= magvol.lower(4) && s - 1 <= magvol.upper(4);
  for (std::int32_t p = 1; p <= n && inside; ++p) {
    // The outcome runs fastest within a trial state: with E = 3, problem 5 is state 4 / 3 + 1 = 2
    // and outcome 4 % 3 + 1 = 2. The numbering has to match the order in which the slots were
    // filled.
    const std::int32_t j = (p - 1) / E + 1, e = (p - 1) % E + 1;
    if (j > magvol.upper(2) || e > magvol.upper(3)) {
      inside = false;
      break;
    }
    for (std::int32_t r = 1; r <= V; ++r) k.Provevolum[z(p - 1) * z(V) + z(r - 1)] = magvol(r, j, e, s - 1);
  }
  const std::span<const std::int32_t> slots(t.Kuttvalgliste.data(), z(n));
  // Static, so the reference below stays valid and the empty model is built once.
  static const Prismodell ingen;  // no price model: the lower level's cuts
  const Prismodell& priser = k.Priser ? *k.Priser : ingen;
  const int status = inside ? TAVO_lagrekutt(k.Tavovalg, priser, t.Lager, s - 1, slots, k.Provevolum, t.Stoppet,
                                             k.Tavosett)
                            : kTavoUtenforTabell;
  if (status != 0) {
    trace_add_warning(kVarselTavo, "Short-term export: the cuts of stage " + std::to_string(s - 1) +
                                       " do not fit the kept-cut arrays; the earlier set is kept");
  }
}

// The hook is bound even when the export is off; the routine behind it returns at once if the
// model asks for no export. The export week and week list are filled in only where they are still
// blank, so values set beforehand win. Both b and k are held by reference.
void koble_tavo_lagring(Baklengsdata& b, Kjorekoblinger& k) {
  b.TavoLagreKutt = [&b, &k](SDDPTilstand& t) { TavoLagreKuttIBaklengs(t, b, k); };
  if (k.Tavovalg.GenererTavo == 0) return;
  if (b.Tavoeksportuke == 0) b.Tavoeksportuke = k.Tavovalg.JST_Sesong;
  if (b.Tavouker.empty()) b.Tavouker = k.TavokuttUker;
}

// Writes the water-value report and then the cut files, the second also when the first failed. The
// status starts at 0 and ends as the first failure met.
void SkrivTavoFiler(SDDPTilstand& t, Kjorekoblinger& k) {
  k.Tavostatus = 0;
  if (!t.modell) return;
  const SDDPModell& m = *t.modell;
  tavo_pek(t, k.Tavosett);
  // The reference volumes: the mean trial volume of the ordinary cuts.
  TAVO_lagrekutt(k.Tavosett);

  TavoVannverdiInndata v;
  v.Uke = k.Tavovalg.JST_Sesong;
  v.Forsteuke = SDDPPekere.Passperiode ? SDDPPekere.Passperiode->forste : t.Lager.Forsteuke;
  v.AntKutt = k.Tavosett.AntKutt;
  v.Kuttkoeff = &t.TavoKuttkoeff;
  v.Kuttkonst = &t.TavoKuttkonst;
  v.Kuttvolum = &t.TavoKuttvolum;
  v.Referansevolum = &t.TavoReferansevolum;
  v.AntKuttmagasin = t.Lager.AntKuttmagasin;
  v.Modulnummer = m.Modulnummer;
  v.Kuttmoduler = m.Kuttmoduler;
  v.Modulrad = m.Modulrad;
  if (t.TavoMaksvolum.has_storage()) v.Kapasitet = t.TavoMaksvolum.span();
  v.Energiekvivalent = k.Energiekvivalent;
  v.Omraadefil = k.Omraadefil;
  v.Eksklusjonsfil = k.Eksklusjonsfil;
  keep_first_failure(k.Tavostatus, SkrivVannverdirapport(v));

  TavoKuttfilInndata c;
  c.Lager = &t.Lager;
  c.TavokuttUker = k.TavokuttUker;
  c.TavoKuttdata = &t.TavoKuttdata;
  // Reuses the capacity view chosen for the report, so both writers see the same volumes, or both
  // an empty view when the state has no such table.
  c.Maksvolum = v.Kapasitet;
  c.Priser = k.Priser;
  c.Modulnummer = m.Modulnummer;
  c.Kuttmoduler = m.Kuttmoduler;
  c.RegulertSerie = k.RegulertSerie;
  c.UregulertSerie = k.UregulertSerie;
  c.Tilsigstabell1 = k.Tilsigstabell1;
  c.Tilsigstabell2 = k.Tilsigstabell2;
  c.Modulverdi = k.Modulverdi;
  c.Omraadefil = k.Omraadefil;
  // The cut files only when weeks were given; the writer reports its own failures.
  if (!k.TavokuttUker.empty()) keep_first_failure(k.Tavostatus, SkrivTavoKuttfiler(c));
}

// Turns the accumulated price into the one price the water-value table shows. With price points it
// is replaced by the middle level's price in the first week of the pass; otherwise the sum becomes
// a mean, so 90 over 3 scenarios gives 30. The division is done in place, so it must run once per
// accumulated sum.
void FullforPrissum(SDDPTilstand& t, const Kjorekoblinger& k) {
  if (!t.Prissum.has_storage() || t.Prissum.size() < 1) return;
  if (k.Priser && k.Priser->NPUNKT >= 1) {
    const PArray<double, 2>& pp = k.Priser->Punktpris;
    const std::int32_t uke = SDDPPekere.Passperiode ? SDDPPekere.Passperiode->forste : 0;
    const std::int32_t l = t.Midtnivaa;
    if (pp.has_storage() && l >= pp.lower(1) && l <= pp.upper(1) && uke >= pp.lower(2) && uke <= pp.upper(2)) {
      t.Prissum(1) = static_cast<float>(pp(l, uke));
    }
    // With a price model the mean is not used as a fallback: a level or week outside the table
    // leaves Prissum as it was.
    return;
  }
  if (t.AntScenarier >= 1) t.Prissum(1) /= static_cast<float>(t.AntScenarier);
}

// Collects the inputs of the water-value table from the state, the model and the couplings. The
// size checks come first because the per-module views below are cut to M without further tests.
int SkrivIndvanFraTilstand(SDDPTilstand& t, Kjorekoblinger& k) {
  if (!t.modell || !t.modell->magvol || !t.Startvannverdi.has_storage() || !t.Prissum.has_storage()) return 1;
  const SDDPModell& m = *t.modell;
  const std::int32_t M = t.AntModuler;
  if (M < 1 || t.Startvannverdi.extent(1) < M || z(M) > m.Modulrad.size() || z(M) > m.Startvolum.size()) return 1;
  const std::int32_t S = price_scenarios(t);
  const std::int32_t W = pass_weeks(t);
  capacities(m, M, k.Maksvolum);
  // Sized before the call, which receives it as a fixed span of M places to fill.
  k.Restvolum.assign(z(M), 0.0f);
  if (!middel_sluttmagasin(*m.magvol, m.Modulrad.first(z(M)), t.AntScenarier, S, W, probabilities(t, W, k),
                           k.Restvolum)) {
    return 1;
  }
  // The writer wants a table of modules by value sets, while the state keeps three dimensions. The
  // first week's plane is copied into a single value set, and K = 1 and the one price below agree
  // with that.
  k.Vannverdier.allocate_extents({M, 1});
  const std::int32_t plan = t.Startvannverdi.lower(3);
  for (std::int32_t j = 1; j <= M; ++j) k.Vannverdier(j, 1) = t.Startvannverdi(j, 1, plan);

  IndvanInndata inn;
  inn.Modulnavn = k.Modulnavn;
  inn.Sisteuke = m.Kjorekontroll && m.Kjorekontroll->Simuleringsperiode ? m.Kjorekontroll->Simuleringsperiode->siste
                                                                        : 0;
  inn.Forsteuke = SDDPPekere.Passperiode ? SDDPPekere.Passperiode->forste : 0;
  inn.n = M;
  inn.Modulnummer = m.Modulnummer;
  inn.K = 1;
  inn.Prissum = t.Prissum.span().first(1);
  inn.ForsteModul = 1;
  inn.SisteModul = M;
  inn.Begrens = k.Begrens;
  inn.Begrensverdi = k.Begrensverdi;
  inn.Maksvolum = k.Maksvolum;
  inn.Startvolum = m.Startvolum;
  inn.Restvolum = k.Restvolum;
  inn.Energiekvivalent = k.Energiekvivalent;
  // Read after the cost summary has put its own value back into the record, so the table and the
  // summary show the same market value.
  inn.Markedsverdi = Sluttsimdata.Markedsverdi;
  // A run that ended without a final simulation has no expected objective to show, so that line is
  // switched off.
  inn.Objektlinje = !uten_sluttsimulering(t);
  inn.m = S;
  inn.X = &k.Vannverdier;
  inn.Nedstrom = k.Nedstrom;
  return SkrivIndvan(inn);
}

// Swapping with an empty temporary gives the memory back, whereas clear() would keep the capacity.
// In the group texts just the two vectors are emptied; the entries themselves remain.
void FrigjorRestriksjonsgrupper() {
  std::vector<Restriksjonsgrupperesultat>().swap(Sluttsimdata.Grupperesultater);
  for (Restriksjonsgruppetekst& g : Sluttsimdata.Gruppetekster) {
    std::vector<double>().swap(g.vektor1);
    std::vector<double>().swap(g.vektor2);
  }
}

// Prints the statistics of the iteration and keeps the four figures in the state for later use.
// Without scenario costs the state's earlier figures stand.
void SkrivStatistikkFraTilstand(SDDPTilstand& t, Kjorekoblinger& k) {
  if (!t.Fkostscen.has_storage()) return;
  const std::span<const double> p = probabilities(t, pass_weeks(t), k);
  const Iterasjonsstatistikk r =
      SkrivIterasjonsstatistikk(t.Iter, price_scenarios(t), p, t.Fkostscen.span(), Valutaenhet.price_scale);
  t.StatMiddel = r.Middel;
  t.StatAvvik = r.Avvik;
  t.StatMinimum = r.Minimum;
  t.StatMaksimum = r.Maksimum;
}

void koble_iterasjonsstatistikk(SDDPLoopRutiner& loop, Kjorekoblinger& k) {
  loop.SkrivIterasjonsstatistikk = [&k](SDDPTilstand& t) { SkrivStatistikkFraTilstand(t, k); };
}

namespace {

// In a lock-step run every process counts the draw-down uses of its own
// cut solves: the counts and amounts are added over the processes, the
// largest amount and the last iteration with a use are the largest of
// any. Every process of the run calls it at the same point.
void samle_kuttstatistikk(Kjorekoblinger& k) {
  k.KuttstatistikkAlle.reset();
  if (SDDPSkjema.MasterArbeider || !is_parallel()) return;
  const double summer[2] = {k.Brudd[9], k.Brudd[10]};
  const double storst[2] = {k.Brudd[11], k.Brudd[12]};
  double sum[2] = {0.0, 0.0}, maks[2] = {0.0, 0.0};
  // Both reductions are collective, so a process that skipped this routine would leave the others
  // waiting.
  if (mpi_allreduce_waiting(summer, sum, 2, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD) != MPI_SUCCESS ||
      mpi_allreduce_waiting(storst, maks, 2, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD) != MPI_SUCCESS)
    return;
  k.KuttstatistikkAlle = std::array<double, 4>{sum[0], sum[1], maks[0], maks[1]};
}

}  // namespace

// Builds the table of end-of-pass routines; nothing runs here. Some depend on others having run:
// the cost summary and the price sum come before the water-value table, and the process totals
// before the breach report.
Passutdatarutiner passutdata_rutiner(Kjorekoblinger& k) {
  Passutdatarutiner r;
  r.Frigjorrestriksjonsgrupper = [](SDDPTilstand&) { FrigjorRestriksjonsgrupper(); };
  r.Kostnadssammendrag = [&k](SDDPTilstand& t) {
    Kostnadssummer sum;
    sum.Fkost = t.Fkost;
    // The backward cost as the iteration lines show it: the lock-step sweep
    // sums the first stage over the E price scenarios of its trial state,
    // the master/worker sweep answers one problem there.
    sum.Kkost = SDDPSkjema.MasterArbeider ? t.Kkost : t.Kkost / std::max(t.AntTilsigsutfall, 1);
    sum.Sluttverdi = Forlengsdata.Sluttverdi;
    sum.Markedsverdi = Sluttsimdata.Markedsverdi;
    sum.Sluttenergi = Sluttsimdata.Sluttenergi;
    sum.Sluttverdi1 = Forlengsdata.Sluttverdi1;
    sum.Sluttverdi2 = Forlengsdata.Sluttverdi2;
    // Without a final simulation the other sums describe nothing, so the backward cost is printed
    // alone and the global records are left unscaled.
    if (uten_sluttsimulering(t)) {
      SkrivBakkostsammendrag(sum.Kkost);
      return;
    }
    const std::int32_t kode = t.modell ? t.modell->Kjorekode : 0;
    SkrivKostnadssammendrag(kode, price_scenarios(t), Valutaenhet.price_scale, Valutaenhet.currency,
                            k.Priser ? k.Priser->NPUNKT : 0, sum);
    // The water-value table reads the market value as the summary leaves it.
    Sluttsimdata.Markedsverdi = sum.Markedsverdi;
    // The summary replaces the sums by scaled values, and these go back into the global records.
    // Readers that come later therefore see the scaled figures and must not scale them again.
    Sluttsimdata.Sluttenergi = sum.Sluttenergi;
    Forlengsdata.Sluttverdi1 = sum.Sluttverdi1;
    Forlengsdata.Sluttverdi2 = sum.Sluttverdi2;
  };
  r.Iterasjonsstatistikk = [&k](SDDPTilstand& t) { SkrivStatistikkFraTilstand(t, k); };
  r.SamleProsessummer = [&k](SDDPTilstand&) { samle_kuttstatistikk(k); };
  r.RapporterBrudd = [&k](SDDPTilstand& t) {
    // Works on a copy, so the process's own sums in k.Brudd survive. The totals over the
    // processes, when there are any, replace entries 9 to 12 in the order in which they were
    // gathered.
    Bruddsummer sum = k.Brudd;
    if (k.KuttstatistikkAlle) std::copy(k.KuttstatistikkAlle->begin(), k.KuttstatistikkAlle->end(), sum.begin() + 9);
    RapporterBrudd(price_scenarios(t), sum, print_all(t), Valutaenhet.currency);
  };
  r.Prissum = [&k](SDDPTilstand& t) { FullforPrissum(t, k); };
  // The status is dropped on purpose: the writer reports a file failure itself, and a missing
  // table does not stop the run.
  r.Indvan = [&k](SDDPTilstand& t) { (void)SkrivIndvanFraTilstand(t, k); };
  r.Tavo = [&k](SDDPTilstand& t) { SkrivTavoFiler(t, k); };
  return r;
}

// Cuts one load period out of the week's tables. The result is made of views, and its spillages
// and inflows lie in w, so v must be used before the next call with the same w. Returns false when
// the period is outside 1..P or a table is too short for the cuts.
bool detaljperiode(const Detaljukedata& d, const Ukemengder& u, std::int32_t k, Detaljarbeid& w,
                   DetsimresPeriodValues& v) {
  const std::int32_t n = d.n, P = u.nper;
  const auto nn = z(std::max(n, 0));
  const auto tabell = nn * z(std::max(P, 0));
  if (k < 1 || k > P || n < 0 || d.referansevolum.size() < nn || d.flom.size() < nn || d.tilsig.size() < nn ||
      d.produksjon.size() < tabell || d.tapping.size() < tabell || d.forbislipp.size() < tabell) {
    return false;
  }
  // A missing or short list reads as 0, so optional area quantities need no test of their own.
  auto at = [](std::span<const float> s, std::int32_t i) { return z(i) <= s.size() ? s[z(i - 1)] : 0.0f; };
  const float h = at(u.h, k);
  w.flom.resize(nn);
  w.tilsig.resize(nn);
  for (std::size_t i = 0; i < nn; ++i) {
    // Spillage and inflow are known for the whole week and are spread by the period's share: a
    // flood of 40 with a share of 0.25 puts 10 in this period.
    w.flom[i] = d.flom[i] * h;
    w.tilsig[i] = d.tilsig[i] * h;
  }
  // The tables hold n modules per period, one period after another: with n = 5, period 3 starts at
  // index 10.
  const std::size_t kol = z(k - 1) * nn;
  v.area_reservoir = u.magasin;
  v.area_pumped = at(u.pumpet, k);
  v.area_spillage = u.flom * h;
  v.area_bypass = at(u.periodeflom, k);
  v.area_production = at(u.brutto, k);
  v.area_pump_energy = at(u.pumpeforbruk, k);
  v.reservoirs = d.referansevolum.first(nn);
  v.productions = d.produksjon.subspan(kol, nn);
  v.draw_downs = d.tapping.subspan(kol, nn);
  v.bypasses = d.forbislipp.subspan(kol, nn);
  v.spillages = w.flom;
  v.inflows = w.tilsig;
  return true;
}

namespace {

// The layout's periods gathered onto the K load periods of the detailed
// record (see SkrivDetaljuke). False when a period's load period lies
// outside 1..K or a period's values do not fit.
bool samle_dataperioder(const Detaljukedata& d, const Ukemengder& u, std::int32_t K, Detaljarbeid& w) {
  const std::int32_t P = u.nper, n = d.n;
  if (n < 0 || u.dataperiode.size() < z(P)) return false;
  // The whole map is checked before the first record is stored, so a bad period number does not
  // leave half a week in the detailed buffer.
  for (std::int32_t k = 1; k <= P; ++k)
    if (u.dataperiode[z(k - 1)] < 1 || u.dataperiode[z(k - 1)] > K) return false;
  const auto nn = z(n);
  // The periods' shares of the week's own hours: the week's spillage and
  // inflow are those of its own hours already (a part week's too), so the
  // shares that spread them must add up to 1.
  double sum = 0.0;
  for (std::int32_t k = 1; k <= P; ++k) sum += z(k) <= u.h.size() ? u.h[z(k - 1)] : 0.0f;
  w.andeler.resize(z(P));
  // Shares of 0.2 and 0.3 add up to 0.5 and become 0.4 and 0.6. If the shares add up to nothing
  // they are set to 0, which avoids the division.
  for (std::int32_t k = 1; k <= P; ++k)
    w.andeler[z(k - 1)] = sum > 0.0 && z(k) <= u.h.size() ? static_cast<float>(u.h[z(k - 1)] / sum) : 0.0f;
  // A copy of the week with its own view of the shares, so the caller's quantities are untouched.
  // The view points at w.andeler, which detaljperiode leaves alone when it resizes its work lists.
  Ukemengder egne = u;
  egne.h = w.andeler;
  // A load period that no layout period maps to is stored too, with zero flows and the week's
  // reservoirs, so the record gets its full K periods.
  for (std::int32_t j = 1; j <= K; ++j) {
    for (std::vector<float>* a : {&w.produksjon, &w.tapping, &w.forbislipp, &w.sumflom, &w.sumtilsig})
      a->assign(nn, 0.0f);
    DetsimresPeriodValues sum;
    sum.area_reservoir = u.magasin;
    float andel = 0.0f;
    for (std::int32_t k = 1; k <= P; ++k) {
      if (u.dataperiode[z(k - 1)] != j) continue;
      DetsimresPeriodValues v;
      if (!detaljperiode(d, egne, k, w, v)) return false;
      const float h = egne.h[z(k - 1)];
      andel += h;
      // The area's quantities are amounts for the period and are simply added. The spillage was
      // spread by the share already.
      sum.area_pumped += v.area_pumped;
      sum.area_spillage += v.area_spillage;
      sum.area_bypass += v.area_bypass;
      sum.area_production += v.area_production;
      sum.area_pump_energy += v.area_pump_energy;
      for (std::size_t i = 0; i < nn; ++i) {
        // Production, discharge and bypass are averaged by share, unlike spillage and inflow,
        // which are added. Shares of 0.1 and 0.3 with production 50 and 90 give 5 + 27 = 32, and
        // 32 / 0.4 = 80 after the division below.
        w.produksjon[i] += v.productions[i] * h;
        w.tapping[i] += v.draw_downs[i] * h;
        w.forbislipp[i] += v.bypasses[i] * h;
        w.sumflom[i] += v.spillages[i];
        w.sumtilsig[i] += v.inflows[i];
      }
    }
    if (andel > 0.0f)
      for (std::size_t i = 0; i < nn; ++i) {
        w.produksjon[i] /= andel;
        w.tapping[i] /= andel;
        w.forbislipp[i] /= andel;
      }
    if (d.referansevolum.size() < nn) return false;
    sum.reservoirs = d.referansevolum.first(nn);
    sum.productions = w.produksjon;
    sum.draw_downs = w.tapping;
    sum.bypasses = w.forbislipp;
    sum.spillages = w.sumflom;
    sum.inflows = w.sumtilsig;
    if (LAGREDETUKE(d.omraade, n, j, sum)) return false;
  }
  return true;
}

}  // namespace

// Puts one week of one series into the module series. It checks the sizes, finds out how the
// periods map to result steps, fills the week buffers and then stores the week under its year and
// week index. Returns 0 when this process keeps no series or there are no modules, and 1 on
// failure.
int LagreModuluke(Modulstruktur& r, const Detaljukedata& d, const Ukemengder& u, std::int32_t uke,
                  std::int32_t teller, Detaljarbeid& w) {
  if (!r.master || r.NMOD < 1) return 0;
  const std::int32_t n = r.NMOD, P = u.nper, S = r.steps_per_week;
  const auto nn = z(n), tabell = nn * z(std::max(P, 0));
  if (d.n != n || P < 1 || S < 1 || P > S || u.h.size() < z(P) || d.referansevolum.size() < nn ||
      d.flom.size() < nn || d.tilsig.size() < nn || d.produksjon.size() < tabell || d.tapping.size() < tabell ||
      d.forbislipp.size() < tabell)
    return 1;
  // The kind of layout: the data set's own load periods (or one merged
  // period), or sequential stretches ending at the week's last step.
  bool egne = u.dataperiode.empty() || u.dataperiode.size() >= z(P);
  // The map counts as the data set's own periods when it is empty or reads 1, 2, ..., P. The count
  // must also equal NPENM, or a shorter week could pass for a complete one.
  for (std::int32_t k = 1; egne && k <= P && !u.dataperiode.empty(); ++k) egne = u.dataperiode[z(k - 1)] == k;
  egne = egne && P == r.NPENM;
  const ResseriesBuffers& res = resseries_buffers();
  // Otherwise the layout may be sequential, which holds when the map equals the last P entries of
  // the step map. With S = 10 and P = 4, periods 1 to 4 are compared with steps 7 to 10. A week
  // whose own periods are fewer than the steps is not treated as sequential.
  bool sekvensiell = !(egne && P < S) && u.dataperiode.size() >= z(P) && res.period_map.size() >= S;
  for (std::int32_t j = 1; sekvensiell && j <= P; ++j)
    sekvensiell = u.dataperiode[z(j - 1)] == res.period_map(S - P + j);
  // A single period that fits neither kind is accepted as the merged week; several unmatched
  // periods have no known place in the buffers and are refused.
  if (!sekvensiell && !egne && P != 1) return 1;

  // The week buffers: one column per result step of the week, cleared.
  PArray<float, 2>* tabeller[] = {&r.hydro_prod, &r.draw_down, &r.bypass, &r.spillage, &r.reservoir_inflow};
  // The buffers are kept from week to week while their shape fits. They must be cleared then,
  // since a short sequential week fills just the last columns and the rest would show the week
  // before.
  if (!r.reservoir.has_storage() || r.reservoir.extent(1) != n || r.reservoir.extent(2) != S ||
      !r.hydro_prod.has_storage() || r.hydro_prod.extent(1) != n || r.hydro_prod.extent(2) != S) {
    detsimres_alloc_week_buffers(r, S);
  } else {
    for (PArray<float, 2>* b : tabeller) std::fill(b->begin(), b->end(), 0.0F);
    std::fill(r.reservoir.begin(), r.reservoir.end(), 0.0);
  }
  // The periods' shares of the week's own hours: a part week's shares of
  // the whole week add up to less than 1, and its spillage and inflow are
  // the part week's.
  double sum = 0.0;
  for (std::int32_t j = 1; j <= P; ++j) sum += u.h[z(j - 1)];
  // Without a positive sum the shares cannot be formed. Written as a negated test, it also stops a
  // sum that is not a number.
  if (!(sum > 0.0)) return 1;
  w.andeler.resize(z(P));
  for (std::int32_t j = 1; j <= P; ++j) w.andeler[z(j - 1)] = static_cast<float>(u.h[z(j - 1)] / sum);
  DetsimWeekLayout lag;
  lag.P = P;
  lag.factors = w.andeler;
  int status = 0;
  if (!sekvensiell) {
    // The periods start in column 1, and the week's spillage and inflow go in as totals along with
    // the shares.
    lag.f = 1;
    status = detsimres_store_module_values(r, lag, d.referansevolum, d.produksjon.first(tabell),
                                           d.tapping.first(tabell), d.forbislipp.first(tabell), d.flom, d.tilsig);
  } else {
    // The stretches end at the week's last step: with S = 10 and P = 4 they fill columns 7 to 10,
    // and columns 1 to 6 stay zero.
    lag.f = S - P + 1;
    lag.inflow_columns = P;
    lag.take_inflows = true;
    w.stegtilsig.assign(tabell, 0.0);
    for (std::int32_t j = 1; j <= P; ++j) {
      const float h = w.andeler[z(j - 1)];
      const std::int32_t c = lag.f + j - 1;
      for (std::int32_t m = 1; m <= n; ++m) {
        const std::size_t i = z(j - 1) * nn + z(m - 1);
        // The end volume of the week is repeated in each column, as the block holds one reservoir
        // value per module. Spillage and inflow are spread by the share, while production,
        // discharge and bypass are taken per period as they stand.
        r.reservoir(m, c) = static_cast<double>(d.referansevolum[z(m - 1)]);
        r.spillage(m, c) = d.flom[z(m - 1)] * h;
        r.hydro_prod(m, c) = d.produksjon[i];
        r.draw_down(m, c) = d.tapping[i];
        r.bypass(m, c) = d.forbislipp[i];
        w.stegtilsig[i] = static_cast<double>(d.tilsig[z(m - 1)]) * h;
      }
    }
    r.inflow_leading = n;  // the leading dimension of the table just made
    status = detsimres_store_week(r, lag, w.stegtilsig);
  }
  if (status != 0) return 1;
  // With several series per year, the counter runs through them year by year: with 3 series,
  // counter 7 gives 6 / 3 + 1 = 3. With one series the counter is the year itself.
  r.year_index = r.series_per_year > 1 ? (teller - 1) / r.series_per_year + 1 : teller;
  // Counted from 1 at the start week: with JSTART = 10, week 12 becomes index 3.
  r.week_index = uke - r.JSTART + 1;
  return detsimres_store_series_values(r, lag) != 0 ? 1 : 0;
}

namespace {

// The sequential result files' records of the week (see SkrivDetaljuke).
int skriv_sekvensfiler(const Detaljukedata& d, std::int32_t uke, std::int32_t teller, Detaljarbeid& w) {
  if (d.sekvenhet1 == 0 || d.sekvenhet2 == 0 || d.sekv_timer.empty()) return 0;
  const std::int32_t a = static_cast<std::int32_t>(d.sekv_timer.size()), r = d.sekv_rader;
  // Stretches have one boundary more than their number: 3 stretches and 5 rows need 4 * 5 = 20
  // volumes but 3 * 5 = 15 water values.
  if (r < d.n || d.sekv_volum.size() < z(a + 1) * z(r) || d.sekv_verdi.size() < z(a) * z(r)) return 1;
  w.delvol.resize(z(a + 1) * z(r));
  w.pimag.resize(z(a) * z(r));
  // The writer takes single precision, so the stage's doubles are narrowed into the work lists
  // first.
  for (std::size_t i = 0; i < w.delvol.size(); ++i) w.delvol[i] = static_cast<real4>(d.sekv_volum[i]);
  for (std::size_t i = 0; i < w.pimag.size(); ++i) w.pimag[i] = static_cast<real4>(d.sekv_verdi[i]);
  Sekvensiellvisning v;
  v.sekvensiell = true;
  v.antall = a;
  v.timer = d.sekv_timer;
  return SkrivDetsimTillegg(uke, teller, d.n, v, d.sekvenhet1, d.sekvenhet2, w.delvol, w.pimag, r) != 0 ? 1 : 0;
}

}  // namespace

// Writes the sequential files first, then sends the week one of two ways: into the module series
// when these are kept, otherwise into the detailed period buffer followed by the record. A failure
// along the way returns 1 before the record is written.
int SkrivDetaljuke(const Detaljukedata& d, const Ukemengder& u, std::int32_t uke, std::int32_t teller,
                   Detaljarbeid& w) {
  if (skriv_sekvensfiler(d, uke, teller, w) != 0) return 1;
  if (Sluttsimdata.Modulserier != nullptr) return LagreModuluke(*Sluttsimdata.Modulserier, d, u, uke, teller, w);
  const std::int32_t K = detsimres_buffer().NPENM;
  // Periods go in one for one when their number equals the buffer's, or when there is no map to
  // gather them by. A different number with a map is gathered onto the K load periods.
  if (u.nper != K && !u.dataperiode.empty()) {
    if (!samle_dataperioder(d, u, K, w)) return 1;
    return SKDETUKE(uke, teller, "SIMT") ? 1 : 0;
  }
  for (std::int32_t k = 1; k <= u.nper; ++k) {
    DetsimresPeriodValues v;
    if (!detaljperiode(d, u, k, w, v)) return 1;
    if (LAGREDETUKE(d.omraade, d.n, k, v)) return 1;
  }
  // The record is written after the last period has been stored, since the periods above are
  // gathered in the buffer it is written from.
  return SKDETUKE(uke, teller, "SIMT") ? 1 : 0;
}

// Binds the final simulation to the week sources in k. The sources are looked up when a hook runs
// and not here, so they may be bound before or after this call.
void koble_sluttsimulering(Kjorekoblinger& k) {
  Sluttsimdata.Ukedata = [&k](SDDPTilstand& t, const Stegsvar& svar, Ukeresultatdata& data) {
    // Keeps the address of the answer, not a copy. The breach sums and the detailed writer use it
    // later, so the answer must live until the week is finished.
    k.Svar = &svar;
    // No week-quantity source bound: a stage that forms none.
    if (!k.Ukedata) {
      data.formet = false;
      return true;
    }
    if (!k.Ukedata(t, svar, data)) return false;
    // A detailed writer that is set already is kept. The new one captures t by reference and
    // builds its block when called, so it must be called while the state still stands at this week
    // and scenario.
    if (data.utdata.detaljert && !data.utdata.Detaljer) {
      data.utdata.Detaljer = [&k, &t](const Ukemengder& u, std::int32_t indeks, std::int32_t) {
        Detaljukedata d;
        if (!k.Detaljdata || !k.Svar || !k.Detaljdata(t, *k.Svar, d)) return 1;
        return SkrivDetaljuke(d, u, t.Uke, indeks, k.Detaljer);
      };
    }
    return true;
  };
  Sluttsimdata.SummerBrudd = [&k](SDDPTilstand& t, const Ukeresultatdata&) {
    // Without a breach source the week is skipped silently. A source that is bound but gives
    // nothing is treated as an error below.
    if (!k.Brudddata || !k.Svar) return;
    Bruddgrunnlag g;
    if (!k.Brudddata(t, *k.Svar, g) || !g.info) {
      // A solve whose breaches cannot be read would count as one without.
      if (t.modell != nullptr && t.modell->Feilstatus != nullptr) *t.modell->Feilstatus = 1;
      trace_add_error(kFeilForlengsLosning, "Final simulation, week " + std::to_string(t.Uke) + ", scenario " +
                                                std::to_string(t.Scenario) + ": the solve gave no breach data");
      return;
    }
    const std::int32_t T = std::max(t.AntScenarier, 1);
    // Weights the week's breaches by the scenario's probability; without the hook 4 scenarios
    // count 0.25 each.
    const double q = Forlengsdata.Sannsynlighet ? Forlengsdata.Sannsynlighet(t.Scenario, t.Steg) : 1.0 / T;
    SummerBrudd(g.visning, k.Brudd, g.x, q, g.ncol, g.ovre, *g.info);
  };
  // The final simulation starts its breach sums afresh; the cut solves'
  // draw-down statistics beside them stay for the report.
  Sluttsimdata.NullstillBruddsummer = [&k] { NullstillBruddsummer(k.Brudd); };
}

// Gives the end value at one price by reading the value at each price level and reducing it to the
// given price. The view's values are negated on the way out. A full evaluation, or one without
// price points, returns the first level's value, and a view without a routine or levels gives 0.
double sluttverdi_ved_pris(const Sluttverdivisning& f, std::span<const double> x, std::span<const double> punkter,
                           float pris, bool full, std::vector<double>& verdi, std::vector<double>& G,
                           KoblingsTabell& tabell) {
  const std::int32_t N = f.nivaaer;
  if (!f.beregn || N < 1) return 0.0;
  // The work lists grow but do not shrink, so repeated calls do not allocate again. The spans
  // passed on are therefore cut to this call's size; the gradient list needs a place per state and
  // level.
  if (verdi.size() < z(N)) verdi.resize(z(N));
  if (G.size() < x.size() * z(N)) G.resize(x.size() * z(N));
  f.beregn(x, std::span<double>(verdi.data(), z(N)), std::span<double>(G.data(), x.size() * z(N)));
  // Levels and price points are paired by position, so the shorter list sets how many take part.
  const std::int32_t n = std::min<std::int32_t>(N, static_cast<std::int32_t>(punkter.size()));
  if (full || n < 1) return -verdi[0];
  // The levels' values as one row of a coupling table over the points,
  // reduced to the column of the price.
  if (!tabell.A.has_storage() || tabell.A.extent(2) < n) {
    tabell.A.allocate_extents({1, n});
    tabell.B.allocate_extents({1, n});
    tabell.A_target.allocate_extents({1});
    tabell.B_target.allocate_extents({1});
  }
  tabell.rows = 1;
  tabell.last_column = n;
  // Both sides of the row get the same value, so whichever the interpolation uses, the result is
  // the end value at the price.
  for (std::int32_t l = 1; l <= n; ++l) tabell.A(1, l) = tabell.B(1, l) = -verdi[z(l - 1)];
  // A failed interpolation is returned as an end value of 0, with no separate sign to the caller.
  if (interpolate_coupling_tables(n, pris, punkter, std::span<KoblingsTabell>(&tabell, 1), 2, {}) != 0) return 0.0;
  return tabell.A_target(1);
}

// Holds f by reference as well as k, so the view must outlive the hook. The work lists belong to k
// and are shared by successive calls.
void koble_sluttverdi(Kjorekoblinger& k, const Sluttverdivisning& f) {
  Sluttsimdata.Sluttverdi = [&k, &f](SDDPTilstand& t, std::span<const double> x, bool full) {
    // The solution may be longer than the state; the end value depends on the leading state
    // variables, so the rest is cut off.
    if (t.AntTilstandsvar > 0 && x.size() > z(t.AntTilstandsvar)) x = x.first(z(t.AntTilstandsvar));
    const std::span<const double> punkter =
        Forlengsdata.Prispunkter ? Forlengsdata.Prispunkter(t.Uke) : std::span<const double>{};
    const float pris = Forlengsdata.Ukepris ? Forlengsdata.Ukepris(t.Scenario, t.Prisscenario, t.Uke) : 0.0f;
    return sluttverdi_ved_pris(f, x, punkter, pris, full, k.Sluttverdier, k.Sluttgradient, k.Sluttverditabell);
  };
}

// Binds the parts common to the ways of running. The cut export and the end value need the
// backward data and are left out when there is none; the end-value hook then refers into that
// data, which must stay in place.
void KobleKjorerutiner(Kjorekoblinger& k, SDDPRutiner& r, Laasestegdata& d) {
  if (d.Baklengs) koble_tavo_lagring(*d.Baklengs, k);
  sett_passutdata(r, passutdata_rutiner(k));
  koble_sluttsimulering(k);
  if (d.Baklengs) koble_sluttverdi(k, d.Baklengs->Sluttverdi);
}

void KobleLaasestegkjoring(Kjorekoblinger& k, SDDPRutiner& r, Laasestegdata& d, double* sum_startkost,
                           SDDPLoopRutiner* bundet) {
  SDDPLoopRutiner loop = laasesteg_rutiner(d);
  // Must come before the copy and the move below, or neither set of routines would print the
  // iteration statistics.
  koble_iterasjonsstatistikk(loop, k);
  // The caller's copy is taken here because the next line moves the routines away.
  if (bundet) *bundet = loop;
  sett_laasesteg_rutiner(r, std::move(loop), sum_startkost);
  KobleKjorerutiner(k, r, d);
}

}  // namespace vardolin
