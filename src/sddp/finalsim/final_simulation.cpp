// The final simulation's set-up and the week results of a scenario (see
// final_simulation.hpp).
#include "sddp/finalsim/final_simulation.hpp"

#include <mpi.h>

#include <algorithm>
#include <cstdio>
#include "util/screen/console_sink.hpp"
#include <string>
#include <utility>

#include "sddp/forward/forward_pass.hpp"
#include "stage/results/sequential_files.hpp"
#include "util/format/format.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {

// Prepares the state record for a last simulation pass and then turns each stage solve into week
// results. InitSluttsimulering resets the sums, flags and tables; UkeResultat then adds one
// probability-weighted share per solve, so the set-up must run before the first week result. Both
// share the process-wide records Sluttsimdata and Forlengsdata with the caller's state, and the
// expected values are complete only when the last stage of the last scenario has been added.
// Optional work goes through hooks that are tested before use. Failures are reported through the
// trace and the model's Feilstatus, not by exceptions.
SluttsimdataRecord Sluttsimdata;

// Assigning a fresh record also empties every hook and frees the tables, so hooks must be bound
// again afterwards. Modulserier becomes null, but what it points to is not released, since the
// record does not own it.
void reset_sluttsimdata() { Sluttsimdata = SluttsimdataRecord{}; }

namespace {

std::size_t z(std::int32_t i) { return static_cast<std::size_t>(i); }

void skriv(const std::string& tekst) {
  if (Sluttsimdata.Skriv) {
    Sluttsimdata.Skriv(tekst);
  } else {
    console_write(tekst);
  }
}

// MPI allows no rank query before MPI_Init or after MPI_Finalize, so both states are tested first.
// A process outside MPI counts as the master and therefore still prints and opens files.
bool er_master() {
  int init = 0, fin = 0;
  MPI_Initialized(&init);
  MPI_Finalized(&fin);
  if (!init || fin) return true;
  int rang = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rang);
  return rang == 0;
}

// Allocates on first use only. Storage already present keeps its bounds and its old contents, so a
// table that must start at a given value is filled by the caller after this call.
template <class A>
void alloker(A& a, const typename A::Bounds& ext) {
  if (!a.has_storage()) a.allocate_extents(ext);
}

}  // namespace

double sluttsim_klokke() {
  if (Sluttsimdata.Klokke) return Sluttsimdata.Klokke();
  return mpi_wall_time();
}

// Must precede InitSluttsimulering, which subtracts this start time from its own clock reading.
// Both readings go through sluttsim_klokke, so a Klokke hook should be bound before the first of
// them.
void MerkSDDPStart() { Sluttsimdata.SDDPStart = sluttsim_klokke(); }

std::vector<Restriksjonsgrupperesultat> bygg_restriksjonsgrupper(
    std::span<const Restriksjonspost> liste, std::span<const Restriksjonsgruppetekst> tekster) {
  const auto G = static_cast<std::int32_t>(tekster.size());
  std::vector<Restriksjonsgrupperesultat> ut(z(G));
  std::vector<std::size_t> storrelse(z(G), 0);
  // The members are counted first so that each group's lists get their full length before filling.
  // With restrictions of members {3, 4} and {7} in group 1, the length is 3.
  for (const Restriksjonspost& r : liste)
    if (r.gruppe >= 1 && r.gruppe <= G) storrelse[z(r.gruppe - 1)] += r.medlemmer.size();
  for (std::int32_t g = 1; g <= G; ++g) {
    Restriksjonsgrupperesultat& u = ut[z(g - 1)];
    u.gruppe = g;
    u.gruppe2 = g;
    u.medlemmer.assign(storrelse[z(g - 1)], 0);
    u.verdier.assign(storrelse[z(g - 1)], 0.0);
    u.antall = 0;
    u.verdi = tekster[z(g - 1)].verdi;
  }
  for (const Restriksjonspost& r : liste) {
    if (r.gruppe < 1 || r.gruppe > G) continue;
    Restriksjonsgrupperesultat& u = ut[z(r.gruppe - 1)];
    u.sum1 += r.sum1;
    u.sum2 += r.sum2;
    for (std::size_t i = 0; i < r.medlemmer.size(); ++i) {
      // While filling, antall is the next free position, so members of later restrictions follow
      // those of earlier ones; it ends equal to the length counted above. A member without a value
      // gets 0.0, which keeps the two lists aligned.
      u.medlemmer[z(u.antall)] = r.medlemmer[i];
      u.verdier[z(u.antall)] = i < r.verdier.size() ? r.verdier[i] : 0.0;
      ++u.antall;
    }
  }
  return ut;
}

bool AapneSluttsimSekvFiler(SDDPTilstand& t) {
  // Closing comes before the test of Sekvensfiler, so files left open are closed even when this
  // run asks for none.
  LukkSluttsimSekvFiler(t);
  if (!t.Sekvensfiler) return true;
  const SDDPModell* m = t.modell;
  const std::int32_t M = t.AntModuler;
  // The header: the module number of every state row.
  std::vector<std::int32_t> hode(z(std::max(M, 0)), 0);
  if (m != nullptr)
    for (std::int32_t i = 1; i <= M; ++i) {
      const std::int32_t rad = z(i) <= m->Modulrad.size() ? m->Modulrad[z(i - 1)] : i;
      // Turns the module order into row order. With Modulrad {2, 1} and Modulnummer {101, 205} the
      // header becomes {205, 101}. A row that no module claims stays 0, and a module beyond the
      // end of either list falls back to its own index.
      if (rad >= 1 && rad <= M) hode[z(rad - 1)] = z(i) <= m->Modulnummer.size() ? m->Modulnummer[z(i - 1)] : i;
    }
  int u1 = 0, u2 = 0;
  int status = AapneSekvFiler(u1, u2);
  // Each step runs only while status is 0, so the first failure is the one reported.
  if (status == 0) status = SkrivSekvHode(u1, hode);
  if (status == 0) status = SkrivSekvHode(u2, hode);
  if (status != 0) {
    // A non-zero unit means the open got far enough to need closing. The units in t are set only
    // on full success, so after a failure LukkSluttsimSekvFiler finds nothing open.
    if (u1 != 0) (void)LukkSekvFiler();
    trace_add_error(206, std::string("The sequential result files ") + std::string(kDelvolFil) + " and " +
                             std::string(kPimagFil) + " could not be opened or written (status " +
                             std::to_string(status) + ")");
    if (m != nullptr && m->Feilstatus != nullptr) *m->Feilstatus = 1;
    return false;
  }
  t.Sekvenhet1 = u1;
  t.Sekvenhet2 = u2;
  return true;
}

bool LukkSluttsimSekvFiler(SDDPTilstand& t) {
  if (t.Sekvenhet1 == 0) return true;
  // The units are cleared before the close, so a failed close is reported once and not tried again
  // by a later call.
  t.Sekvenhet1 = t.Sekvenhet2 = 0;
  const int status = LukkSekvFiler();
  if (status == 0) return true;
  trace_add_error(206, std::string("The sequential result files ") + std::string(kDelvolFil) + " and " +
                           std::string(kPimagFil) + " could not be closed (status " + std::to_string(status) + ")");
  if (t.modell != nullptr && t.modell->Feilstatus != nullptr) *t.modell->Feilstatus = 1;
  return false;
}

void InitSluttsimulering(SDDPTilstand& t) {
  SluttsimdataRecord& D = Sluttsimdata;
  ForlengsdataRecord& F = Forlengsdata;
  const std::int32_t M = t.AntModuler, T = t.AntScenarier;
  // At least one price scenario is assumed, so the tables below always have a price dimension.
  const std::int32_t S = std::max(t.AntPrisscenarier, 1);
  // 1. One more iteration; the pass sums cleared.
  t.Iter += 1;
  t.AntProvetilstander = T;
  t.Fkost = 0.0;
  std::fill(t.Fkostscen.begin(), t.Fkostscen.end(), 0.0);
  F.Sluttverdi = 0.0;
  F.Sluttverdi1 = 0.0;
  F.Sluttverdi2 = 0.0;
  // 2. Calibration copies the inflow model.
  if (D.Kalibrering && D.HarPrisnivaaer && D.KopierTilsigsmodell) D.KopierTilsigsmodell(t);
  // 3. The lock-step processes meet.
  if (!SDDPSkjema.MasterArbeider && D.Barriere) D.Barriere();
  // 4. Time to the final simulation.
  D.TidTilSluttsim = sluttsim_klokke() - D.SDDPStart;
  // 5. The announcement.
  if (er_master()) {
    std::string tekst = "\n  Avsluttende simulering\n";
    if (D.PQVALG2) tekst += "\n  MIP solver Cbc+Clp\n";
    skriv(tekst);
    AapneSluttsimSekvFiler(t);
  }
  // 6. Stage flags and the pass's price scenarios.
  D.VidereSteg = true;
  D.ManglendeReferanse = false;
  t.Segment = 1;
  D.Markedsverdi = 0.0f;
  t.PassPrisscenarier = S;
  // 7. One stage LP per stage only with -simconvex.
  const bool simkonveks = t.modell && t.modell->Kjorekontroll && t.modell->Kjorekontroll->SimKonveks != 0;
  SDDPPekere.LPPerSteg = simkonveks;
  // 8. Tables.
  alloker(F.Sluttsimtabell, {S, T});
  // The table may survive from an earlier call, so it is cleared here whether or not it was just
  // allocated.
  std::fill(F.Sluttsimtabell.begin(), F.Sluttsimtabell.end(), 0.0f);
  const std::int32_t K = std::max(D.K, 0);
  alloker(D.Modultabell1, {M, K});
  alloker(D.Modultabell2, {M, K});
  alloker(D.Modultabell3, {M, K});
  alloker(D.Modulvektor, {M});
  alloker(D.Kvektor1, {K});
  alloker(D.Kvektor2, {K});
  alloker(F.Startenergi, {T, S});
  std::fill(F.Startenergi.begin(), F.Startenergi.end(), F.TotalStartenergi);
  for (std::size_t g = 0; g < D.Gruppetekster.size(); ++g) {
    std::size_t n = 0;
    // Groups are numbered from 1 while the vector counts from 0, hence g + 1.
    for (const Restriksjonspost& r : D.Restriksjoner)
      if (r.gruppe == static_cast<std::int32_t>(g + 1)) n += r.medlemmer.size();
    D.Gruppetekster[g].vektor1.resize(n, 0.0);
    D.Gruppetekster[g].vektor2.resize(n, 0.0);
  }
  // Built only when the list is empty; results already present are kept as they are.
  if (D.Grupperesultater.empty()) D.Grupperesultater = bygg_restriksjonsgrupper(D.Restriksjoner, D.Gruppetekster);
  // The end stored energy and the breach sums.
  D.Sluttenergi = 0.0;
  if (D.NullstillBruddsummer) D.NullstillBruddsummer();
}

// Worked example from a value of 100 with q = 0.5: without price points and C = 2, 100 - 2 x 10 x
// 0.5 = 90. With one load period of gross production 5, pumping energy 1 and price 3, 100 + (5 -
// 1) x 3 x 0.5 x 10 = 160.
float ny_markedsverdi(float markedsverdi, bool prispunkter, double C, double q, const Ukemengder& u) {
  if (!prispunkter) return static_cast<float>(static_cast<double>(markedsverdi) - C * 10.0 * q);
  double sum = 0.0;
  for (std::int32_t k = 1; k <= u.nper; ++k) {
    const std::size_t i = z(k - 1);
    sum += (static_cast<double>(u.brutto[i]) - u.pumpeforbruk[i]) * u.pris[i] * q * 10.0;
  }
  return static_cast<float>(static_cast<double>(markedsverdi) + sum);
}

// A list that the chosen calculation does not use is given the length n, so it can never be
// reported as short. With nper = 3, a price sum wanted, three prices and two factors, the answer
// is "load-period factors".
std::string manglende_periodeverdier(const Ukemengder& u, bool prispunkter, bool prissum) {
  const auto n = z(std::max(u.nper, 0));
  const std::pair<const char*, std::size_t> felt[] = {
      {"prices", prispunkter || prissum ? u.pris.size() : n},
      {"gross production", prispunkter ? u.brutto.size() : n},
      {"pumping energy", prispunkter ? u.pumpeforbruk.size() : n},
      {"load-period factors", prissum ? u.h.size() : n},
  };
  for (const auto& [navn, antall] : felt)
    if (antall < n) return navn;
  return {};
}

std::int32_t tell_flom(std::span<const Flompost> flom, std::int32_t aar, std::int32_t uke, bool skriv,
                       std::string& tekst) {
  std::int32_t n = 0;
  for (const Flompost& f : flom) {
    // Written as negated comparisons, so a NaN figure is skipped as well. A flood of 3 with
    // maximum volume 100 is counted at reference 95 but not at 99.995.
    if (!(f.flom > 0.0f) || !(f.maksvolum - f.referanse > 0.01f)) continue;
    ++n;
    if (!skriv) continue;
    std::string navn = f.navn;  // a 20-character name, blank-filled
    // Pads short names and cuts longer ones, so the columns stay aligned.
    navn.resize(20, ' ');
    tekst += "\n  Flom fra ikke fullt magasin:\n";
    tekst += "  Simulert aar " + format_i(aar, 4) + ", uke nr" + format_i(uke, 4) + ", magasin" +
             format_i(f.modulnummer, 7) + " " + navn + "\n";
    tekst += "  Maksimalt volum =" + format_f(f.maksvolum, 10, 2) + "\n";
    tekst += "  Magasinfylling  =" + format_f(f.fylling, 10, 2) + "\n";
    tekst += "  Flom            =" + format_f(f.flom, 10, 2) + "\n";
  }
  return n;
}

namespace {

// A week result that cannot be formed: error 700 naming the week, the
// scenario and what is missing; Feilstatus 1. The pass ends after the stage.
void ukeresultat_feil(const SDDPTilstand& t, const std::string& hva) {
  if (t.modell != nullptr && t.modell->Feilstatus != nullptr) *t.modell->Feilstatus = 1;
  trace_add_error(kFeilForlengsLosning, "Final simulation, week " + std::to_string(t.Uke) + ", scenario " +
                                            std::to_string(t.Scenario) + ", price scenario " +
                                            std::to_string(t.Prisscenario) + ": " + hva);
}

}  // namespace

// The data checks come before any sum is changed, so a solve rejected there leaves no partial
// share. The checks of the last week come later, when the market value and flood count already
// include this solve.
void UkeResultat(SDDPTilstand& t, const Stegsvar& svar) {
  SluttsimdataRecord& D = Sluttsimdata;
  ForlengsdataRecord& F = Forlengsdata;
  const std::int32_t T = std::max(t.AntScenarier, 1);
  // Without a probability hook the scenarios weigh equally: T = 4 gives q = 0.25.
  const double q = F.Sannsynlighet ? F.Sannsynlighet(t.Scenario, t.Steg) : 1.0 / T;
  const std::int32_t siste = SDDPPekere.Passperiode ? SDDPPekere.Passperiode->antall : 0;
  const bool siste_uke = t.Steg == siste;
  // The future cost is added in the last stage only. In earlier stages it covers weeks whose own
  // immediate costs are added later, so including it would count them twice.
  const double C = siste_uke ? svar.umiddelbar + svar.fremtidig : svar.umiddelbar;

  // The week quantities of the solve. A stage seam that forms none (no
  // source, or one that says so) leaves the market value of a week without price points,
  // the end stored energy and the end values; a bound source that fails is
  // an error.
  Ukeresultatdata data;
  // A false return from the hook is an error, whereas true with formet false means that there is
  // simply nothing to store. Only the latter lets the calculation go on.
  if (D.Ukedata && !D.Ukedata(t, svar, data)) {
    ukeresultat_feil(t, "the stage gave no week results");
    return;
  }
  const bool har = D.Ukedata && data.formet;
  const bool prissum = har && t.Steg == 1 && !data.prispunkter && t.Prissum.has_storage() && t.Prissum.size() >= 1;
  if (har) {
    const std::string mangler = manglende_periodeverdier(data.mengder, data.prispunkter, prissum);
    if (!mangler.empty()) {
      ukeresultat_feil(t, "the week results hold " + mangler + " for fewer than the week's " +
                              std::to_string(data.mengder.nper) + " load periods");
      return;
    }
  }
  // Without week data the forward record is asked instead, because the market value still has to
  // know which of its two formulas applies.
  const bool punkter = har ? data.prispunkter : F.Prispunkter && !F.Prispunkter(t.Uke).empty();
  // The week's head terms as the scenario's column of Scenariomagasin, from
  // which the stage's mean (Hkorrdata) is formed; the price scenarios of a
  // scenario overwrite it in turn, the last one stays.
  if (har && !data.hogdeledd.empty()) {
    const std::int32_t M = t.AntModuler;
    PArray<double, 2>& S = t.Scenariomagasin;
    if (!S.has_storage() || S.extent(1) < M || t.Scenario < S.lower(2) || t.Scenario > S.upper(2) ||
        data.hogdeledd.size() < z(M)) {
      ukeresultat_feil(t, "the head terms of the " + std::to_string(M) + " modules have no place in the scenarios' " +
                              "table, or the week results hold " + std::to_string(data.hogdeledd.size()));
      return;
    }
    for (std::int32_t k = 1; k <= M; ++k) S(S.lower(1) + k - 1, t.Scenario) = data.hogdeledd[z(k - 1)];
  }
  // Breaches, market value, floods.
  if (har && D.SummerBrudd) D.SummerBrudd(t, data);
  if (har || !punkter) D.Markedsverdi = ny_markedsverdi(D.Markedsverdi, punkter, C, q, data.mengder);
  if (har) {
    std::string tekst;
    // The count grows whether or not PrintAll is set; the switch only decides if text is produced.
    SDDPPekere.Flomantall += tell_flom(data.flom, data.tilsigsaar, t.Uke, D.PrintAll, tekst);
    if (!tekst.empty()) skriv(tekst);
  }
  // The last week: end stored energy (with the conversion factors of the
  // week) and the two end values.
  if (siste_uke) {
    const SDDPModell* m = t.modell;
    const std::int32_t M = t.AntModuler;
    if (m == nullptr || m->magvol == nullptr || m->Modulrad.size() < z(M)) {
      ukeresultat_feil(t, "no end reservoirs of the " + std::to_string(M) + " modules");
      return;
    }
    if (!omregningsfaktorer(t.Uke, M)) {
      if (m->Feilstatus != nullptr) *m->Feilstatus = 1;
      return;
    }
    double e = 0.0;
    for (std::int32_t k = 1; k <= M; ++k)
      e += static_cast<double>(F.Omregningsfaktor[z(k - 1)]) *
           (*m->magvol)(m->Modulrad[z(k - 1)], t.Scenario, t.Prisscenario, t.Steg);
    D.Sluttenergi += q * e;
    if (D.Sluttverdi) {
      F.Sluttverdi1 += q * D.Sluttverdi(t, svar.sluttvolum, false);
      F.Sluttverdi2 += q * D.Sluttverdi(t, svar.sluttvolum, true);
    }
  }
  if (!har) return;
  // Stage 1 of a week without price points: the first-week price sum.
  if (prissum) {
    double sum = 0.0;
    for (std::int32_t k = 1; k <= data.mengder.nper; ++k)
      sum += static_cast<double>(data.mengder.pris[z(k - 1)]) * data.mengder.h[z(k - 1)];
    t.Prissum(1) += static_cast<float>(sum);
  }
  // The week into the stores (a local final simulation).
  if (!SDDPSkjema.SluttsimFordelt) (void)SkrivDetsimUke(t, data.mengder, data.utdata);
}

void bind_ukeresultat() { Forlengsdata.UkeResultat = [](SDDPTilstand& t, const Stegsvar& s) { UkeResultat(t, s); }; }

}  // namespace vardolin
