// The lock-step iteration loop, its stop rule and the head-correction check.
#include "sddp/loop/iteration_loop.hpp"

#include <mpi.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "config/parameters/sddp_parameters.hpp"
#include "lp/bridge/bridge.hpp"
#include "sddp/cutfile/start_states_file.hpp"
#include "sddp/loop/convergence.hpp"
#include "util/currency/currency.hpp"
#include "util/format/format.hpp"
#include "util/mpi/job_progress.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/mpi/mpi_wait.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/screen/console_sink.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

bool parallel_mpi() { return is_parallel() && mpi_active(); }

void barrier(const SDDPLoopRutiner& r) {
  if (r.Barriere) {
    r.Barriere();
  } else {
    (void)mpi_barrier();
  }
}

// Sum onto process 0 of one value; the other processes keep their own.
void reduce_sum(double& value) {
  double in = value;
  double out = 0.0;
  if (mpi_reduce_waiting(&in, &out, 1, MPI_DOUBLE, MPI_SUM, 0, MPI_COMM_WORLD) == MPI_SUCCESS && MPIProsess.ProsessNr == 0) {
    value = out;
  }
}

bool any_failed(const SDDPLoopRutiner& r, bool own) {
  if (r.NoenFeil) return r.NoenFeil(own);
  if (!parallel_mpi()) return own;
  int in = own ? 1 : 0;
  int out = in;
  // A failed reduction cannot be trusted to agree: count it as a failure.
  if (mpi_allreduce_waiting(&in, &out, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD) != MPI_SUCCESS) return true;
  return out != 0;
}

// A check point: every process learns whether any has an error in its list
// and, if so, every process ends (none is left at a later collective).
void check_point(const SDDPLoopRutiner& r) {
  if (!any_failed(r, trace_has_error())) return;
  if (!trace_has_error()) trace_add_error(kFeilLPLoser, "Another process of the SDDP failed; this process ends");
  if (r.AvsluttVedFeil) {
    r.AvsluttVedFeil();
    return;
  }
  mark_collective_stop();
  trace_finish(true, 1, MPIProsess.ProsessNr, is_parallel(), TraceStop::RunError);
}

void call(const std::function<void(SDDPTilstand&)>& f, SDDPTilstand& t) {
  if (f) f(t);
}

double kostskala() { return static_cast<double>(Valutaenhet.price_scale) * 100.0; }

void print_lines(std::span<const std::string> lines) {
  for (const std::string& l : lines) console_write_line(l);
}

void print_no_final_simulation() {
  if (!is_master()) return;
  console_write_line("");
  console_write_line("  Ikke avsluttende simulering");
}

bool flag(std::int32_t logical) { return (logical & 1) != 0; }

// Saves the first N rows of the trajectories of weeks 1..W as single
// precision. False, with error 100 naming what is missing, when either
// array does not hold the N rows, T scenarios, S price scenarios and W weeks.
bool save_trajectories(SDDPTilstand& t) {
  const std::int32_t N = t.AntMaalmagasin, T = t.AntScenarier, S = t.AntPrisscenarier, W = kuttperiode_uker(t);
  const auto dekker = [&](const auto& a) {
    return a.has_storage() && a.lower(1) <= 1 && a.upper(1) >= N && a.lower(2) <= 1 && a.upper(2) >= T &&
           a.lower(3) <= 1 && a.upper(3) >= S && a.lower(4) <= 1 && a.upper(4) >= W;
  };
  if (t.modell == nullptr || t.modell->magvol == nullptr || !dekker(*t.modell->magvol) || !dekker(t.ForrigeMagvol)) {
    trace_add_error(kFeilKonvergensdata, "Iteration " + std::to_string(t.Iter) +
                                             ": the trajectories cannot be saved for the convergence measure (" +
                                             std::to_string(N) + " reservoirs, " + std::to_string(T) +
                                             " scenarios, " + std::to_string(S) + " price scenarios, " +
                                             std::to_string(W) + " weeks)");
    if (t.modell != nullptr && t.modell->Feilstatus != nullptr) *t.modell->Feilstatus = kFeilKonvergensdata;
    return false;
  }
  const PArray<double, 4>& mv = *t.modell->magvol;
  PArray<float, 4>& fm = t.ForrigeMagvol;
  for (std::int32_t w = 1; w <= W; ++w)
    for (std::int32_t s = 1; s <= S; ++s)
      for (std::int32_t tt = 1; tt <= T; ++tt)
        for (std::int32_t i = 1; i <= N; ++i) fm(i, tt, s, w) = static_cast<float>(mv(i, tt, s, w));
  return true;
}

void statistics(SDDPTilstand& t, const SDDPLoopRutiner& r) {
  const bool print_all = t.modell && t.modell->Kjorekontroll && flag(t.modell->Kjorekontroll->PrintAll);
  if (is_master() && print_all) call(r.SkrivIterasjonsstatistikk, t);
}

// Step 13: the stop rule has fired.
Iterasjonsutfall stop_rule_fires(SDDPTilstand& t, const SDDPLoopRutiner& r) {
  t.Stoppet = true;
  t.Kuttgrense = t.Kuttkapasitet;
  t.AntTilleggsfaktorer = std::max(0, std::min(t.AntTilleggsfaktorer, t.AntScenarier));
  const std::int32_t n = std::min<std::int32_t>(t.AntTilleggsfaktorer, kTilleggsfaktorer.size());
  if (r.LagTilleggstilstander) r.LagTilleggstilstander(t, std::span<const float>(kTilleggsfaktorer.data(), n));
  t.AntProvetilstander = t.AntTilleggsfaktorer;
  if (flag(Programvalg.strategi)) {
    t.Sluttsimulering = false;
    print_no_final_simulation();
    return Iterasjonsutfall::IngenSluttsim;
  }
  return Iterasjonsutfall::Ekstrasveip;
}

}  // namespace

void SkrivSerieStartmagasin(const SDDPTilstand& t) {
  if (MPIProsess.ProsessNr != 0 || !t.modell || !t.modell->magvol || !t.modell->magvol->has_storage()) return;
  const PArray<double, 4>& mv = *t.modell->magvol;
  const std::int32_t V = t.AntTilstandsvar;
  const std::int32_t T = t.AntScenarier;
  const std::int32_t S = t.AntPrisscenarier;
  if (V > mv.extent(1) || T > mv.extent(2) || S > mv.extent(3) || mv.lower(4) > 0) return;
  std::vector<double> start;
  start.reserve(static_cast<std::size_t>(std::max(V, 0)) * std::max(T, 0) * std::max(S, 0));
  for (std::int32_t s = 1; s <= S; ++s)
    for (std::int32_t tt = 1; tt <= T; ++tt)
      for (std::int32_t i = 1; i <= V; ++i) start.push_back(mv(i, tt, s, 0));
  // A file that cannot be written is skipped; the run goes on.
  (void)SkrivStmagSerie(V, T, S, start);
}

std::array<std::int32_t, 2> iterasjonsgrenser(const SDDPTilstand& t) {
  if (t.Hogdeomkjoring) return {SDDPParametre.STAITER1, SDDPParametre.MINITER1};
  return {SDDPParametre.STAITER, SDDPParametre.MINITER};
}

std::int32_t kuttperiode_uker(const SDDPTilstand& t) {
  if (t.modell && t.modell->Kjorekontroll && t.modell->Kjorekontroll->Kuttperiode) {
    return std::max(t.modell->Kjorekontroll->Kuttperiode->antall, 0);
  }
  if (SDDPPekere.Kuttperiode) return std::max(SDDPPekere.Kuttperiode->antall, 0);
  return std::max(t.AntUker, 0);
}

std::string baklengs_linje(std::int32_t iter) {
  std::string s = "  Baklengs gjennoml|p nummer ";
  append_i(s, iter, 3);
  return s;
}

std::string forlengs_linje(std::int32_t iter) {
  std::string s = "  Forlengs gjennoml|p nummer ";
  append_i(s, iter, 3);
  return s;
}

std::array<std::string, 2> kort_iterasjonslinje(std::int32_t iter, double fkost, double kkost) {
  std::string a = "  Iter:";
  append_i(a, iter, 3);
  a += std::string(35, ' ');
  a += "F-kost:";
  append_f(a, fkost, 15, 2);
  std::string b(45, ' ');
  b += "K-kost:";
  append_f(b, kkost, 15, 2);
  return {a, b};
}

std::array<std::string, 2> lang_iterasjonslinje(std::int32_t iter, float vektet, float summag, double fkost,
                                                double kkost) {
  std::string a = "  Iter:";
  append_i(a, iter, 4);
  a += "  Vektet Mag.endring:";
  append_f(a, static_cast<double>(vektet * 100.0f), 7, 2);
  a += " %    F-kost:";
  append_f(a, fkost, 15, 2);
  std::string b(13, ' ');
  b += "Endring summagasin:";
  append_f(b, static_cast<double>(summag * 100.0f), 7, 2);
  b += " %    K-kost:";
  append_f(b, kkost, 15, 2);
  return {a, b};
}

Iterasjonsutfall VurderIterasjon(SDDPTilstand& t, const Iterasjonsskjema& skjema, const SDDPLoopRutiner& r) {
  const auto [STA, MIN] = iterasjonsgrenser(t);
  // 5.-7. Costs.
  t.Kkost = t.Kkost / kostskala();
  if (t.Iter <= 0) return Iterasjonsutfall::Fortsett;
  t.Fkost = t.Fkost / kostskala();
  if (skjema.MasterArbeider) {
    // The result packs brought the sums.
  } else if (r.SummerKostnader) {
    r.SummerKostnader(t.Fkost, t.FkostSum, t.Kkost);
  } else if (parallel_mpi()) {
    t.FkostSum = t.Fkost;
    reduce_sum(t.FkostSum);
    reduce_sum(t.Kkost);
  } else {
    t.FkostSum = t.Fkost;
  }
  const double S = std::max(t.AntPrisscenarier, 1);
  const double E = std::max(t.AntTilsigsutfall, 1);
  const double fkost_vist = (skjema.MasterArbeider ? t.Fkost : t.FkostSum) / S;
  const double kkost_vist = skjema.MasterArbeider ? t.Kkost : t.Kkost / E;

  // 8. No test up to MIN.
  if (t.Iter <= MIN) {
    if (is_master()) print_lines(kort_iterasjonslinje(t.Iter, fkost_vist, kkost_vist));
    statistics(t, r);
    if (t.Iter >= MIN && !save_trajectories(t)) return Iterasjonsutfall::Feil;
    if (t.Iter >= STA) t.Sluttsimulering = true;
    return Iterasjonsutfall::Fortsett;
  }
  // 9. The extra-trial-state sweep has run.
  if (t.Stoppet) {
    t.Stoppet = false;
    t.Sluttsimulering = true;
    return Iterasjonsutfall::Fortsett;
  }
  // 10. Convergence measure and the long line.
  Konvergensdata d;
  d.Iter = t.Iter;
  d.W = kuttperiode_uker(t);
  d.N = t.AntMaalmagasin;
  d.T = t.AntScenarier;
  d.S = t.AntPrisscenarier;
  d.ForsteUke = t.modell && t.modell->Kjorekontroll && t.modell->Kjorekontroll->Kuttperiode
                    ? t.modell->Kjorekontroll->Kuttperiode->forste
                    : 1;
  d.magvol = t.modell ? t.modell->magvol : nullptr;
  d.ForrigeMagvol = &t.ForrigeMagvol;
  d.Magasinvekt = t.Magasinvekt.span();
  d.Magasinkapasitet = t.Magasinkapasitet.span();
  if (t.modell) d.Maalmagasin = t.modell->Maalmagasin;
  d.VektetKapasitet = t.VektetKapasitet;
  if (Konvergensmaal(d, t.VektetMagEndring, t.EndringSummagasin).status != 0) {
    if (t.modell != nullptr && t.modell->Feilstatus != nullptr) *t.modell->Feilstatus = kFeilKonvergensdata;
    return Iterasjonsutfall::Feil;
  }
  if (is_master()) {
    print_lines(lang_iterasjonslinje(t.Iter, t.VektetMagEndring, t.EndringSummagasin, fkost_vist, kkost_vist));
  }
  statistics(t, r);
  // 11. Stop test: a change exactly at the limit stops.
  const float grense = SDDPParametre.FKONV / 100.0f;
  if (t.Iter < STA && t.VektetMagEndring > grense) {
    return save_trajectories(t) ? Iterasjonsutfall::Fortsett : Iterasjonsutfall::Feil;
  }
  return stop_rule_fires(t, r);
}

void ForberedForlengsPass(SDDPTilstand& t, const SDDPLoopRutiner& r) {
  t.Fkost = 0.0;
  t.AntProvetilstander = t.AntScenarier;
  t.Iter += 1;
  std::fill(t.Fkostscen.begin(), t.Fkostscen.end(), 0.0);
  t.Segment = 1;
  const bool kalibrering = t.modell && t.modell->Kjorekontroll && flag(t.modell->Kjorekontroll->Kalibrering);
  if (kalibrering && t.AntPrisnivaa >= 1) call(r.KopierTilsigsmodell, t);
  t.PassPrisscenarier = t.AntPrisscenarier;
  if (is_master()) {
    console_write_line("");
    console_write_line(forlengs_linje(t.Iter));
  }
  call(r.ForberedForlengs, t);
  if (PrintIteraListe) {
    const auto& liste = *PrintIteraListe;
    Programvalg.printlp = std::find(liste.begin(), liste.end(), t.Iter) != liste.end() ? -1 : 0;
  }
}

void RingAvStarttilstander(SDDPTilstand& t) {
  if (!t.modell || !t.modell->magvol || !t.modell->magvol->has_storage()) return;
  PArray<double, 4>& mv = *t.modell->magvol;
  const std::int32_t V = std::min(t.AntTilstandsvar, mv.upper(1));
  const std::int32_t T = std::min(t.AntScenarier, mv.upper(2));
  const std::int32_t S = std::min(t.PassPrisscenarier, mv.upper(3));
  // Plane 52 when the pass has it; a shorter pass takes its last week.
  const std::int32_t plane = std::min({52, kuttperiode_uker(t), mv.upper(4)});
  if (V < 1 || T < 1 || S < 1 || plane < mv.lower(4) || mv.lower(4) > 0) return;
  auto copy = [&](std::int32_t t_to, std::int32_t s_to, std::int32_t t_from, std::int32_t s_from) {
    for (std::int32_t i = 1; i <= V; ++i) mv(i, t_to, s_to, 0) = mv(i, t_from, s_from, plane);
  };
  copy(1, 1, T, S);
  for (std::int32_t s = 2; s <= S; ++s) copy(1, s, 1, s - 1);
  for (std::int32_t tt = 2; tt <= T; ++tt) copy(tt, 1, tt - 1, S);
}

void SDDPUtenMaster(SDDPTilstand& t, const SDDPLoopRutiner& r) {
  const Iterasjonsskjema skjema{};
  const bool serie = t.modell && t.modell->Kjorekontroll && flag(t.modell->Kjorekontroll->SerieSimulering);
  // 1. The LP solver. Left open by a first pass for its rerun, it forgets
  // the bases it kept in that pass: this pass's loads start as they would
  // in a fresh process, so a run resumed at this pass repeats the
  // uninterrupted one.
  {
    const int status = r.AapneLPLoser ? r.AapneLPLoser() : AAPNE_LPLOSER("");
    if (t.modell && t.modell->Feilstatus) *t.modell->Feilstatus = status;
    if (status != 0) trace_add_error(kFeilLPLoser, "Error opening LP-solver.");
    NY_LPPASS();
  }
  bool ekstrasveip = false;
  for (;;) {
    // 2. Cycle start.
    if (!t.Sluttsimulering) {
      // 3. Backward line and job progress (not before the extra sweep).
      if (!ekstrasveip && is_master()) {
        console_write_line(baklengs_linje(t.Iter));
        if (flag(Programvalg.job)) {
          const int pct = t.Iter * 100 / std::max(SDDPParametre.STAITER + 2, 1);
          if (r.Jobbframdrift) {
            r.Jobbframdrift(pct);
          } else {
            hpc_job_progress(pct);
          }
        }
      }
      ekstrasveip = false;
      // 4. Backward sweep, then the check point and the barrier.
      call(r.BaklengsGjennomlop, t);
      check_point(r);
      barrier(r);
      // 5.-13.
      const Iterasjonsutfall utfall = VurderIterasjon(t, skjema, r);
      if (utfall == Iterasjonsutfall::Feil) {
        // Every process holds the same trajectories and fails alike.
        check_point(r);
        break;
      }
      if (utfall == Iterasjonsutfall::IngenSluttsim) break;
      if (utfall == Iterasjonsutfall::Ekstrasveip) {
        ekstrasveip = true;
        continue;
      }
      // 14. The next ordinary forward pass.
      if (!t.Sluttsimulering) ForberedForlengsPass(t, r);
    }
    // 16. Final simulation.
    if (t.Sluttsimulering) {
      if (flag(Programvalg.strategi)) {
        t.Sluttsimulering = false;
        print_no_final_simulation();
        break;
      }
      if (r.InitSluttsimulering) {
        r.InitSluttsimulering(t);
      } else {
        // What the final simulation needs of its set-up in the loop's own fields.
        t.Iter += 1;
        t.AntProvetilstander = t.AntScenarier;
        t.Fkost = 0.0;
        std::fill(t.Fkostscen.begin(), t.Fkostscen.end(), 0.0);
      }
    }
    // 17. Forward pass (the final simulation on process 0 alone).
    barrier(r);
    if (!t.Sluttsimulering || MPIProsess.ProsessNr == 0) call(r.ForlengsGjennomlop, t);
    check_point(r);
    barrier(r);
    // 18.
    if (t.Sluttsimulering) {
      if (serie) SkrivSerieStartmagasin(t);
      break;
    }
    if (serie) RingAvStarttilstander(t);
  }
  // 19.
  if (!t.Hogdeomkjoring) {
    if (r.LukkLPLoser) {
      r.LukkLPLoser();
    } else {
      LUKK_LPLOSER();
    }
  }
}

SDDPLoopRutiner standard_looprutiner() { return SDDPLoopRutiner{}; }

void SDDPUtenMaster(SDDPTilstand& t) { SDDPUtenMaster(t, standard_looprutiner()); }

void SjekkHogdekorreksjon(SDDPTilstand& t, double* sum_startkost) {
  const std::int32_t status = t.modell && t.modell->Feilstatus ? *t.modell->Feilstatus : 0;
  if (!t.Hogdeomkjoring || status != 0) return;
  if (is_master()) {
    console_write_line(list_line(" Filen HKORR.SDDP eksisterte ikke/ feil i inndata."));
    console_write_line(list_line(" VARDOLIN blir kjoert paa nytt med hogdekorreksjon!"));
  }
  // The rerun reads the plain HKORR.SDDP and MAGVOL.SDDP that this pass
  // wrote: the option and the pass set-up's copy of it are both cleared.
  if (flag(Programvalg.newhead)) Programvalg.newhead = 0;
  if (t.modell) t.modell->NyHogde = false;
  t.Omkjoring = true;
  if (sum_startkost) *sum_startkost = 0.0;
}

void sett_laasesteg_rutiner(SDDPRutiner& r, SDDPLoopRutiner loop, double* sum_startkost) {
  r.SDDPUtenMaster = [loop = std::move(loop)](SDDPTilstand& t) { SDDPUtenMaster(t, loop); };
  r.SjekkHogdekorreksjon = [sum_startkost](SDDPTilstand& t) { SjekkHogdekorreksjon(t, sum_startkost); };
}

}  // namespace vardolin
