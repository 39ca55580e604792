// The forward pass, the forward stage and the forward scenario solve.
#include "sddp/forward/forward_pass.hpp"

#include <mpi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "config/parameters/sddp_parameters.hpp"
#include "inflow/model/inflow_model.hpp"
#include "inflow/stage/stage_inflow.hpp"
#include "stage/lpbuild/stage_lp.hpp"
#include "stage/pass/pass_data.hpp"
#include "stage/week/week_input.hpp"
#include "util/files/files.hpp"
#include "util/format/format.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/mpi/mpi_wait.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/mpi/run_mode.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {

ForlengsdataRecord Forlengsdata;

void reset_forlengsdata() { Forlengsdata = ForlengsdataRecord{}; }

namespace {

std::size_t z(std::int64_t i) { return static_cast<std::size_t>(i); }

std::int32_t antall_prosesser() { return std::max<std::int32_t>(MPIProsess.AntProsesser, 1); }

// Whether the lock-step exchanges run: several processes, MPI running.
bool parallell_lasesteg() { return antall_prosesser() > 1 && !SDDPSkjema.MasterArbeider && mpi_active(); }

[[noreturn]] void stopp_prosess() {
  trace_finish(true, 1, MPIProsess.ProsessNr, false, TraceStop::RunError);
}

// The whole-week override of a forward build: the final simulation, and
// every forward pass while FRAMSOMSLUTTSIM is on, keeps the week's load
// periods in a week that the backward sweep merges into one.
bool heluke(const SDDPTilstand& t) { return t.Sluttsimulering || from_logical(SDDPParametre.FRAMSOMSLUTTSIM); }

// Ends the run after a stage error (the hook returns in tests).
void avslutt() {
  if (Forlengsdata.Avslutt) {
    Forlengsdata.Avslutt();
    return;
  }
  stopp_prosess();
}

// The failure of a forward solve: the lines on standard output, Feilstatus
// 1 and error 700 with the heading and the four labelled numbers.
void forlengs_feil(SDDPTilstand& t, int status) {
  const std::string linjer[5] = {
      " En feil er oppst}tt under forlengs beregning:",
      " Statusvariabel  ISTATE =" + format_i(status, 6),
      " Iterasjonstelle ITERA  =" + format_i(t.Iter, 6),
      " Uke             JUKE   =" + format_i(t.Uke, 6),
      " Tilsigsscenario ITRAJ  =" + format_i(t.Scenario, 6),
  };
  std::printf("\n");
  for (const std::string& l : linjer) std::printf("%s\n", l.c_str());
  std::printf("\n\n");
  std::printf("%s\n", list_line(" talprob= ", Forlengsdata.Talprob).c_str());
  std::fflush(stdout);
  std::string tekst;
  for (const std::string& l : linjer) tekst += l;
  if (tekst.size() > 200) tekst.resize(200);
  t.LPStatus = status;
  if (t.modell != nullptr && t.modell->Feilstatus != nullptr) *t.modell->Feilstatus = 1;
  trace_add_error(kFeilForlengsLosning, tekst);
}

// The work vectors of the solves, sized once per pass.
void forbered_arbeid(SDDPTilstand& t) {
  ForlengsdataRecord& F = Forlengsdata;
  const std::int32_t P = antall_prosesser();
  F.Forstescenario.resize(z(P + 1));
  F.Scenarioantall.resize(z(P));
  F.Sluttvolum.resize(z(std::max(t.AntTilstandsvar, 1)));
  F.Hoyreside1.resize(z(std::max(t.Lager.Kuttkapasitet, 1)));
  F.Hoyreside2.resize(z(std::max(t.Lager.Kuttkapasitet, 1)));
  F.Tilsigsledd.resize(z(std::max(t.Lager.AntTilsigsledd, 0)));
  if (t.ProveVolum.extent(1) < t.AntTilstandsvar || !t.ProveVolum.has_storage())
    t.ProveVolum.allocate_extents({t.AntTilstandsvar});
  if (t.Referansevolum.extent(1) < t.AntModuler || !t.Referansevolum.has_storage())
    t.Referansevolum.allocate_extents({t.AntModuler});
}

// A forward-pass data error: error 700 with the text, Feilstatus 1.
void data_feil(SDDPTilstand& t, const std::string& tekst) {
  if (t.modell != nullptr && t.modell->Feilstatus != nullptr) *t.modell->Feilstatus = 1;
  trace_add_error(kFeilForlengsLosning, tekst);
}

// Step 4 of the pass: the start energy of every trajectory. In series
// every trajectory starts from its own reservoirs, valued with the
// conversion factors of the week before the run's first week (the week
// the start reservoirs belong to, as for the run's total start energy); otherwise every trajectory takes the
// run's total start energy. False after an error naming what is missing.
bool startenergier(SDDPTilstand& t) {
  ForlengsdataRecord& F = Forlengsdata;
  const SDDPModell& m = *t.modell;
  const std::int32_t T = t.AntScenarier, S = t.AntPrisscenarier, M = t.AntModuler;
  if (F.Startenergi.extent(1) != T || F.Startenergi.extent(2) != S || !F.Startenergi.has_storage())
    F.Startenergi.allocate_extents({T, S});
  const bool serie = m.Kjorekontroll != nullptr && m.Kjorekontroll->SerieSimulering != 0;
  if (!serie) {
    for (float& e : F.Startenergi.span()) e = F.TotalStartenergi;
    return true;
  }
  const PArray<double, 4>* magvol = m.magvol;
  if (magvol == nullptr || !magvol->has_storage() || magvol->lower(4) > 0 || magvol->upper(2) < T ||
      magvol->upper(3) < S) {
    data_feil(t, "Final simulation: the trajectories hold no start plane for every scenario");
    return false;
  }
  if (m.Modulrad.size() < z(M) || F.Startvolum.size() < z(M)) {
    data_feil(t, "Final simulation: the module rows or the start reservoirs do not cover the " +
                     std::to_string(M) + " modules");
    return false;
  }
  const std::int32_t forste = SDDPPekere.Totalperiode->forste;
  if (!omregningsfaktorer(forste < 2 ? 1 : forste - 1, M)) {
    if (m.Feilstatus != nullptr) *m.Feilstatus = 1;
    return false;
  }
  auto rad = [&](std::int32_t k) { return m.Modulrad[z(k - 1)]; };
  for (std::int32_t p = 1; p <= S; ++p)
    for (std::int32_t s = 1; s <= T; ++s) {
      float e = 0.0f;
      for (std::int32_t k = 1; k <= M; ++k)
        e += F.Omregningsfaktor[z(k - 1)] * static_cast<float>((*magvol)(rad(k), s, p, 0));
      F.Startenergi(s, p) = e;
    }
  float total = 0.0f;
  for (std::int32_t k = 1; k <= M; ++k) {
    F.Startvolum[z(k - 1)] = static_cast<float>((*magvol)(rad(k), 1, 1, 0));
    total += F.Startvolum[z(k - 1)] * F.Omregningsfaktor[z(k - 1)];
  }
  F.TotalStartenergi = total;
  return true;
}

// Step 9 of the pass: every process's trajectories and forward costs to
// every other process.
void utveksle(SDDPTilstand& t) {
  ForlengsdataRecord& F = Forlengsdata;
  const std::int32_t P = antall_prosesser(), own = MPIProsess.ProsessNr;
  const std::int32_t N = t.AntScenarier, V = t.AntTilstandsvar;
  PArray<double, 4>& magvol = *t.modell->magvol;
  FordelScenarier(N, P, F.Forstescenario, F.Scenarioantall);
  const double start = mpi_wall_time();
  const std::int32_t planer = std::min(SDDPPekere.Kuttperiode->antall, magvol.upper(4));
  for (std::int32_t plan = 0; plan <= planer; ++plan)
    for (std::int32_t p = 1; p <= t.PassPrisscenarier; ++p) {
      std::span<double> blokk{&magvol(1, 1, p, plan), z(static_cast<std::int64_t>(V) * N)};
      (void)flytte_matrise(own, P, blokk, V, F.Forstescenario);
    }
  F.TidFlytteMagvol += mpi_wall_time() - start;
  (void)flytte_matrise(own, P, t.Fkostscen.span(), 1, F.Forstescenario);
}

}  // namespace

namespace {

// Whether the restriction table holds restriction type 7 of modules 1..M
// in every week of a non-empty window.
bool har_omregning(const DynRestriksjon& r, std::int32_t M) {
  const std::int32_t slot = DynLeser::slot_of(7);
  if (r.Forsteuke > r.Sisteuke || r.VerdierPrModul < slot) return false;
  const std::int64_t i_uka = static_cast<std::int64_t>(M - 1) * r.VerdierPrModul + slot;
  const std::int64_t alle = static_cast<std::int64_t>(r.Sisteuke - r.Forsteuke + 1) * r.VerdierPrUke;
  return i_uka <= r.VerdierPrUke && alle <= static_cast<std::int64_t>(r.Verdier.size());
}

}  // namespace

bool omregningsfaktorer(std::int32_t uke, std::int32_t M) {
  ForlengsdataRecord& F = Forlengsdata;
  bool ok = F.Omregningsfaktor.size() >= z(M);
  if (F.Restriksjoner != nullptr && M >= 1) {
    ok = har_omregning(*F.Restriksjoner, M);
    F.Omregningsfaktor.resize(z(M));  // no allocation after the first week
    if (ok) Tolk_iDynType(M, uke, 1, M, 7, F.Omregningsfaktor, *F.Restriksjoner);
  }
  if (ok) return true;
  trace_add_error(kFeilForlengsLosning, "Final simulation: no volume-to-energy conversion factors of the " +
                                            std::to_string(M) + " modules for week " + std::to_string(uke));
  return false;
}

std::uint64_t passfro(bool del) {
  ForlengsdataRecord& F = Forlengsdata;
  if (F.GittFro) return *F.GittFro;
  auto fro = F.Klokkefro ? F.Klokkefro()
                         : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  int storrelse = 1;
  if (del && mpi_active() && mpi_world_size(storrelse) == 0 && storrelse > 1)
    mpi_bcast_waiting(&fro, 1, MPI_UINT64_T, 0, MPI_COMM_WORLD);
  return fro;
}

void PeriodiskHkorrdata(PArray<double, 2>& Hkorrdata, std::int32_t siste_simuleringsuke,
                        std::int32_t siste_kuttuke) {
  if (!Hkorrdata.has_storage()) return;
  const std::int32_t F = Hkorrdata.lower(2), L = siste_simuleringsuke;
  if (L < F) return;
  const std::int32_t lengde = L - F + 1;
  const std::int32_t siste = std::min(siste_kuttuke, Hkorrdata.upper(2));
  // Sources lie at or before L, which no step changes, so one pass in week
  // order needs no copy of the table.
  for (std::int32_t w = L + 1; w <= siste; ++w) {
    const std::int32_t kilde = F + (w - F) % lengde;
    for (std::int32_t i = Hkorrdata.lower(1); i <= Hkorrdata.upper(1); ++i) Hkorrdata(i, w) = Hkorrdata(i, kilde);
  }
}

bool SettHogdeledd(SDDPTilstand& t, std::int32_t w) {
  if (t.Stegseam == nullptr) return true;
  if (!t.BrukerHkorr) {
    t.Stegseam->SettHogdeledd({});
    return true;
  }
  const std::int32_t M = t.AntModuler;
  const Ukeperiode* total = SDDPPekere.Totalperiode;
  const PArray<double, 2>& H = t.Hkorrdata;
  const std::span<const std::int32_t> rad = t.modell != nullptr ? t.modell->Modulrad : std::span<const std::int32_t>{};
  if (total == nullptr || !H.has_storage() || H.lower(1) != 1 || H.extent(1) != M || H.lower(2) != total->forste ||
      H.upper(2) < total->siste || !t.Tilstandsvektor1.has_storage() || rad.size() < z(M)) {
    trace_add_error(kFeilForlengsLosning, "Week " + std::to_string(w) + ": the head-correction terms do not cover the " +
                                              std::to_string(M) + " modules of the run's weeks");
    if (t.modell != nullptr && t.modell->Feilstatus != nullptr) *t.modell->Feilstatus = 1;
    return false;
  }
  // The table holds the M modules of each week, weeks from the first of
  // Totalperiode on.
  std::span<double> mal = t.Tilstandsvektor1.span();
  SettStartvolum(M, mal, total->forste, total->siste, {H.data(), z(H.size())}, rad.first(z(M)), w);
  t.Stegseam->SettHogdeledd(mal);
  return true;
}

void ForlengsGjennomlop(SDDPTilstand& t) {
  ForlengsdataRecord& F = Forlengsdata;
  SDDPModell& m = *t.modell;
  const Ukeperiode& total = *SDDPPekere.Totalperiode;
  // 1. The inflow noise of the pass; a lock-step ordinary pass shares
  // process 0's seed, so every process draws the same noise.
  F.Fro = passfro(!t.Sluttsimulering && !SDDPSkjema.MasterArbeider);
  if (F.TrekkStoy) {
    (void)F.TrekkStoy(F.Fro);
  } else {
    // The run's weeks drawn on the inflow model's one-year state table. A
    // failed draw prints its own message; the pass keeps the last states.
    const std::int32_t NINTV = Tilsigsmodell().NINTV;
    const Trekkuker uker = trekkuker(NINTV, total.forste, total.siste);
    (void)TrekkNyStoy(NINTV, uker.forste, uker.siste, t.AntScenarier, 1, F.Fro);
  }
  // 2.
  F.Sluttverdi1 = 0.0;
  F.Sluttverdi2 = 0.0;
  // 3.
  if (t.Sluttsimulering) {
    SDDPPekere.Passperiode = m.Kjorekontroll->Simuleringsperiode.get();
    SDDPPekere.Flomantall = 0;
  } else {
    SDDPPekere.Passperiode = SDDPPekere.Kuttperiode;
  }
  // 4.
  if (t.Sluttsimulering && !startenergier(t)) {
    avslutt();
    return;
  }
  // 5.
  if (SDDPSkjema.MasterArbeider) return;
  forbered_arbeid(t);
  // 6.
  const std::int32_t uker = SDDPPekere.Passperiode->antall;
  if (m.magvol == nullptr || !m.magvol->has_storage() || m.magvol->upper(4) < uker || m.magvol->lower(4) > 0) {
    // The trajectories must hold a plane for every stage of the pass.
    trace_add_error(kFeilForlengsLosning, "Forward pass: the trajectories hold no plane for some week of the pass");
    if (m.Feilstatus != nullptr) *m.Feilstatus = 1;
    avslutt();
    return;
  }
  for (std::int32_t s = 1; s <= uker; ++s) {
    t.Steg = s;
    ForlengsSteg(t);
    if (trace_has_error()) {
      avslutt();
      return;
    }
  }
  // 7.
  if (t.Sluttsimulering && m.Kjorekontroll->SerieSimulering != 0 && m.Kjorekode < 2)
    PeriodiskHkorrdata(t.Hkorrdata, m.Kjorekontroll->Simuleringsperiode->siste, SDDPPekere.Kuttperiode->siste);
  // 8.
  F.Sluttsimtabell.release();
  // 9.
  if (!t.Sluttsimulering && parallell_lasesteg()) utveksle(t);
}

void ForlengsSteg(SDDPTilstand& t) {
  ForlengsdataRecord& F = Forlengsdata;
  SDDPModell& m = *t.modell;
  const Ukeperiode& total = *SDDPPekere.Totalperiode;
  // 1.
  t.Uke = total.forste + t.Steg - 1;
  const std::int32_t w = t.Uke;
  // 2. The load-period segment moves forward only.
  if (!F.Segmentslutt.empty()) {
    const auto antall = static_cast<std::int32_t>(F.Segmentslutt.size());
    t.Segment = std::max(t.Segment, 1);
    while (t.Segment < antall && F.Segmentslutt[z(t.Segment - 1)] < w) ++t.Segment;
    if (t.Segment != t.ForrigeSegment) {
      F.Prisdata_endret = true;
      t.ForrigeSegment = t.Segment;
    }
  }
  // 4. The week's head-correction terms for every build of the stage.
  if (!SettHogdeledd(t, w)) return;
  // 3-5. The week layout, the week data and the LP behind the seam; built
  // here when one LP serves the stage.
  if (SDDPPekere.LPPerSteg) {
    const std::int32_t M = t.AntModuler;
    std::span<float> ref = t.Referansevolum.span();
    bool ingen = false;
    if (t.Steg == 1) {
      if (ref.size() < z(M) || m.Startvolum.size() < z(M)) {
        data_feil(t, "Forward pass: the start reservoirs do not cover the " + std::to_string(M) + " modules");
        return;
      }
      std::copy_n(m.Startvolum.begin(), M, ref.begin());
    } else if (w < t.MagvolFra || w > t.MagvolTil || !t.Magvoldata.has_storage() ||
               w - 1 < t.Magvoldata.lower(2) || w - 1 > t.Magvoldata.upper(2)) {
      ingen = true;
    } else {
      if (ref.size() < z(M) || t.Magvoldata.lower(1) > 1 || t.Magvoldata.upper(1) < M) {
        data_feil(t, "Forward pass: the reservoir trajectory of the trajectory file does not cover the " +
                         std::to_string(M) + " modules");
        return;
      }
      for (std::int32_t k = 1; k <= M; ++k) ref[z(k - 1)] = static_cast<float>(t.Magvoldata(k, w - 1));
    }
    t.Stegseam->SettHeluke(heluke(t));
    const int status = t.Stegseam->ByggSteg(t.Steg, w, ref, ingen);
    if (status != 0) {
      forlengs_feil(t, status);
      return;
    }
    F.NyttLP = true;
  }
  // 6.
  std::fill(t.LokalKuttbruk.begin(), t.LokalKuttbruk.end(), 0);
  F.Losninger = 0;
  // 7.
  if (SDDPSkjema.MasterArbeider) return;
  // 8.1 The scenario split (the final simulation runs all on this process).
  const std::int32_t P = t.Sluttsimulering ? 1 : antall_prosesser();
  const std::int32_t own = t.Sluttsimulering ? 0 : MPIProsess.ProsessNr;
  const std::int32_t N = t.StegTilstander.has_storage() && t.Steg <= t.StegTilstander.upper(1)
                             ? t.StegTilstander(t.Steg)
                             : t.AntScenarier;
  forbered_arbeid(t);
  FordelScenarier(N, P, F.Forstescenario, F.Scenarioantall);
  // 8.2
  for (std::int32_t s = F.Forstescenario[z(own)]; s < F.Forstescenario[z(own + 1)]; ++s) {
    t.Scenario = s;
    LosForlengsScenario(t);
  }
  // 8.3 The cut use of every process, in process order.
  if (!t.Sluttsimulering) {
    const std::int32_t C = t.LokalKuttbruk.extent(1);
    const std::int32_t Pa = antall_prosesser();
    const bool plass = t.Kuttbruk.has_storage() && t.Kuttbruk.extent(1) == C && t.Kuttbruk.extent(2) >= Pa;
    if (plass && C > 0) {
      if (Pa == 1 || !parallell_lasesteg()) {
        std::copy(t.LokalKuttbruk.begin(), t.LokalKuttbruk.end(), &t.Kuttbruk(1, 1));
      } else {
        const int ierr = mpi_allgather_waiting(t.LokalKuttbruk.data(), C, MPI_INT, t.Kuttbruk.data(), C, MPI_INT, MPI_COMM_WORLD);
        if (ierr != MPI_SUCCESS) std::printf("%s\n", list_line("plan 3399, ierr, myid ", ierr, MPIProsess.ProsessNr).c_str());
      }
      PArray<std::int32_t, 3>& aktivitet = t.Lager.Kuttaktivitet;
      if (aktivitet.has_storage() && t.Steg <= aktivitet.upper(3) && C <= aktivitet.upper(1)) {
        const std::int32_t prosesser = parallell_lasesteg() ? Pa : 1;
        for (std::int32_t i = 1; i <= C; ++i) {
          std::int32_t sum = 0;
          for (std::int32_t p = 1; p <= prosesser; ++p) sum += t.Kuttbruk(i, p);
          aktivitet(i, 1, t.Steg) += sum;
        }
      }
    }
  }
  // 8.4 The week's mean end volumes.
  if (t.Sluttsimulering && m.Kjorekode < 2 && t.Hkorrdata.has_storage() && w >= t.Hkorrdata.lower(2) &&
      w <= t.Hkorrdata.upper(2) && t.Scenariomagasin.has_storage() && N >= 1) {
    const std::int32_t M = t.Hkorrdata.extent(1);
    SummerScenarier(N, M, t.Scenariomagasin.span(), {&t.Hkorrdata(1, w), z(M)});
  }
}

void LosForlengsScenario(SDDPTilstand& t) {
  ForlengsdataRecord& F = Forlengsdata;
  // A worker calls this without the pass's set-up; sizing is a no-op once
  // the vectors have their sizes.
  forbered_arbeid(t);
  SDDPModell& m = *t.modell;
  Stegmodell& seam = *t.Stegseam;
  PArray<double, 4>& magvol = *m.magvol;
  const std::int32_t s = t.Scenario, steg = t.Steg, w = t.Uke;
  const std::int32_t V = t.AntTilstandsvar, M = t.AntModuler;
  const std::int32_t siste = SDDPPekere.Passperiode->antall;
  KuttLager& lager = t.Lager;
  const std::int32_t L = lager.Kuttlengde, c = lager.AntKuttmagasin, d = lager.AntTilsigsledd;
  const std::int32_t antkut =
      lager.AntKutt.has_storage() && steg <= lager.AntKutt.upper(1) ? std::min(lager.AntKutt(steg), lager.Kuttkapasitet) : 0;
  std::span<float> ref = t.Referansevolum.span();
  // BrukGamleKutt: the end of the cut period is valued by stored cuts (the
  // run-control record's start-cut mode).
  const bool bruk_gamle_kutt = m.Kjorekontroll != nullptr && m.Kjorekontroll->Startkuttmodus == 1;

  for (std::int32_t p = 1; p <= t.PassPrisscenarier; ++p) {
    t.Prisscenario = p;
    // 2.
    ++F.Losninger;
    // 4. The LP of this solve, from the trajectory's own start reservoirs.
    if (!SDDPPekere.LPPerSteg) {
      for (std::int32_t k = 1; k <= M && z(k) <= ref.size() && z(k) <= m.Modulrad.size(); ++k)
        ref[z(k - 1)] = static_cast<float>(magvol(m.Modulrad[z(k - 1)], s, p, steg - 1));
      if (!SettHogdeledd(t, w)) return;
      seam.SettHeluke(heluke(t));
      const int status = seam.ByggSteg(steg, w, ref, false);
      if (status != 0) {
        forlengs_feil(t, status);
        return;
      }
      F.NyttLP = true;
    }
    // 1. The trajectory's own weekly price (and price-dependent market),
    // given after the build so that a stage LP built for this solve takes
    // it as well as one built for the whole stage.
    seam.SettScenariopris(s, p);
    // 6. The scenario's inflows and the inflow terms of the week's end.
    double vekt = 1.0;
    if (const int status = seam.Tilsig(false, s, 0, vekt, F.Tilsigsledd); status != 0) {
      forlengs_feil(t, status);
      return;
    }
    // 8. The start state.
    std::copy_n(&magvol(1, s, p, steg - 1), V, t.ProveVolum.begin());
    // 9. The two cut sets bracketing the weekly price.
    double vekter[2] = {1.0, 0.0};
    std::int32_t i1 = 1, i2 = 1;
    const std::span<const double> punkter = F.Prispunkter ? F.Prispunkter(w) : std::span<const double>{};
    if (!punkter.empty()) {
      const std::int32_t n = t.AntSluttprisnivaa;
      const std::int32_t nref = steg < siste ? t.AntPrisnivaa : n;
      const float pris = F.Ukepris ? F.Ukepris(s, p, w) : 0.0f;
      FinnKnekkpunkt(n, nref, punkter, pris, vekter, i1, i2);
      // A cut set beyond the week's price levels is never read.
      i1 = std::clamp(i1, 1, std::max(lager.AntPrisnivaa, 1));
      i2 = std::clamp(i2, 1, std::max(lager.AntPrisnivaa, 1));
    }
    // 10. The right-hand sides of each weighted bracket.
    Kuttsett sett[2];
    const std::int32_t nivaa[2] = {i1, i2};
    std::vector<double>* hoyre[2] = {&F.Hoyreside1, &F.Hoyreside2};
    int feil = 0;
    for (int b = 0; b < 2 && feil == 0; ++b) {
      if (!(vekter[b] > 0.0) || antkut <= 0) continue;
      const std::int32_t k = nivaa[b];
      const std::span<const double> konst{&lager.Kuttkonst(1, k, steg), z(antkut)};
      const std::span<const double> koef{&lager.Kuttkoeff(1, 1, k, steg), z(static_cast<std::int64_t>(L) * antkut)};
      std::span<double> y{hoyre[b]->data(), z(antkut)};
      if (steg < SDDPPekere.Kuttperiode->antall || bruk_gamle_kutt) {
        feil = MatriseVektorSum(konst, antkut, c, d, F.Tilsigsledd, koef, y, L);
      } else {
        std::copy(konst.begin(), konst.end(), y.begin());
      }
      sett[b] = Kuttsett{antkut, L, koef, y};
    }
    if (feil != 0) {
      forlengs_feil(t, feil);
      return;
    }
    // 11. The solve.
    const bool nytt = F.NyttLP;
    std::int32_t start =
        nytt && t.StartkuttPerSteg.has_storage() && steg <= t.StartkuttPerSteg.upper(1) ? t.StartkuttPerSteg(steg) : 0;
    Stegoppgave o;
    o.startvolum = {t.ProveVolum.begin(), z(V)};
    o.kutt1 = sett[0];
    o.kutt2 = sett[1];
    o.w1 = vekter[0];
    o.w2 = vekter[1];
    o.to_kolonner = true;
    o.kuttdata = false;
    o.sluttsimulering = t.Sluttsimulering;
    o.scenario = s;
    o.prisscenario = p;
    o.iStartKutt = &start;
    o.kuttbruk = t.LokalKuttbruk.span();
    Stegsvar svar;
    svar.sluttvolum = {F.Sluttvolum.data(), z(V)};
    const double tid = mpi_wall_time();
    seam.Los(o, svar);
    F.NyttLP = false;
    // 13.
    if (antall_prosesser() > 1) {
      const double brukt = mpi_wall_time() - tid;
      F.TidLpsolFram += brukt;
      if (nytt) F.TidLpsolFramNymod += brukt;
    }
    // 14. A failed solve ends the scenario; the end state is not stored.
    if (svar.status != 0) {
      forlengs_feil(t, svar.status);
      return;
    }
    // 12. The end state.
    std::copy_n(F.Sluttvolum.begin(), V, &magvol(1, s, p, steg));
    // 15. Costs; the last stage of the pass adds the future cost.
    const double q = F.Sannsynlighet ? F.Sannsynlighet(s, steg) : 1.0 / std::max(t.AntScenarier, 1);
    double C = svar.umiddelbar;
    if (steg == siste) {
      C += svar.fremtidig;
      svar.umiddelbar = C;
      F.Sluttverdi += q * svar.fremtidig;
    }
    t.Fkost += q * C;
    t.Fkostscen(s) += C;
    // 17.
    if (t.Sluttsimulering && F.UkeResultat) F.UkeResultat(t, svar);
  }
}

}  // namespace vardolin
