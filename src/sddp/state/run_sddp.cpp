// KjorSDDP: state record, scheme choice and the pass loop.
#include "sddp/state/run_sddp.hpp"

#include <mpi.h>

#include <algorithm>
#include <string>

#include "config/parameters/sddp_parameters.hpp"
#include "sddp/finalsim/final_simulation.hpp"
#include "sddp/state/pass_setup.hpp"
#include "util/files/files.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/mpi/mpi_wait.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/screen/console_sink.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

void call(const std::function<void(SDDPTilstand&)>& f, SDDPTilstand& t) {
  if (f) f(t);
}

// The largest status over the processes of a parallel run.
std::int32_t largest_status(std::int32_t own) {
  if (!is_parallel() || !mpi_active()) return own;
  int in = own;
  int out = own;
  if (mpi_allreduce_waiting(&in, &out, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD) != MPI_SUCCESS) return own != 0 ? own : 1;
  return out;
}

// Ends the process after a failed lock-step pass set-up: every process of
// the run meets the same refusal, so each writes its own trace files.
[[noreturn]] void end_process() {
  mark_collective_stop();
  trace_finish(true, 1, MPIProsess.ProsessNr, is_parallel(), TraceStop::RunError);
}

// Releases every array of the record.
void release_all(SDDPTilstand& t) {
  LukkSluttsimSekvFiler(t);
  SDDPTilstand empty;
  empty.modell = t.modell;
  // Copy back what the caller may still read: the counters and flags.
  empty.Iter = t.Iter;
  empty.Sluttsimulering = t.Sluttsimulering;
  empty.Hogdeomkjoring = t.Hogdeomkjoring;
  empty.Omkjoring = t.Omkjoring;
  empty.Modusstatus = t.Modusstatus;
  empty.Objektpris = t.Objektpris;
  t = std::move(empty);
}

}  // namespace

void InitSDDPTilstand(SDDPModell& m, SDDPTilstand& t) {
  t = SDDPTilstand{};
  t.modell = &m;
  t.Sekvensfiler = m.Sekvensfiler;
  const std::int32_t P = std::max(MPIProsess.AntProsesser, 1);
  const Ukeperiode total =
      m.Kjorekontroll && m.Kjorekontroll->Totalperiode ? *m.Kjorekontroll->Totalperiode : Ukeperiode{1, 0, 0};

  // 1. Counts and the work arrays of the whole SDDP.
  t.AntModuler = m.AntModuler;
  t.AntTilstandsvar = m.AntTilstandsvar;
  t.AntScenarier = m.AntScenarier;
  t.AntPrisscenarier = m.AntPrisscenarier;
  t.AntTilsigsutfall = m.AntTilsigsutfall;
  t.AntPrisnivaa = m.AntPrisnivaa;
  t.Kuttkapasitet = m.Kuttkapasitet;
  t.AntStartledd = m.AntStartledd;
  t.AntMaalmagasin = m.AntMaalmagasin;
  t.AntTilleggsfaktorer = m.AntTilleggsfaktorer;
  t.AntUker = std::max(total.antall, 0);
  const std::int32_t M = t.AntModuler;
  const std::int32_t V = t.AntTilstandsvar;
  const std::int32_t W = t.AntUker;
  const std::int32_t C = t.Kuttkapasitet;
  t.StegTilstander.allocate_bounds({0}, {W});
  t.Kuttiterasjon.allocate_extents({C});
  t.Kuttvalgliste.allocate_extents({C});
  t.Periodetabell.allocate_extents({m.Periodetabellengde});
  t.Magvoldata.allocate_bounds({1, total.forste - 1}, {M, total.siste});
  t.Referansevolum.allocate_extents({M});
  t.Modulfaktor.allocate_extents({M});
  t.Tilstandsvektor1.allocate_extents({V});
  t.Tilstandsvektor2.allocate_extents({V});
  t.Tilstandsvektor3.allocate_extents({V});
  t.Tilstandsvektor4.allocate_extents({V});
  t.Omkjoringsvarsel.allocate_extents({P});
  t.Fkostscen.allocate_extents({m.AntScenarier});

  // 2. Empty solver state; the start trial states in the trajectories and
  // their copy, from which every pass starts.
  t.Kontekst = Stegkontekst{};
  t.Iterasjonsdata = Kolonneinfo{};
  if (m.magvol) {
    if (m.Starttilstander) FyllStarttilstander(*m.Starttilstander, m.Modulrekkefolge, m.Modulrad, *m.magvol);
    t.MagvolStart.allocate(m.magvol->lowers(), m.magvol->extents());
    std::copy(m.magvol->begin(), m.magvol->end(), t.MagvolStart.begin());
  }

  // 3. No worker has been told of a rerun.
  std::fill(t.Omkjoringsvarsel.begin(), t.Omkjoringsvarsel.end(), 0);

  // 4. Build mode of the stage problems.
  if (m.Kjorekontroll && from_logical(m.Kjorekontroll->SimKonveks)) {
    SDDPPekere.LPPerSteg = true;
    SDDPParametre.PQVALG = 0;
    SDDPParametre.PQVALG2 = 0;
    SDDPParametre.FRAMSOMSLUTTSIM = 0;
  } else {
    SDDPPekere.LPPerSteg = !from_logical(SDDPParametre.FRAMSOMSLUTTSIM);
  }
  // The final simulation's switches as the build mode left them: the
  // mixed-integer solve with the curves as read, and the full print-out.
  Sluttsimdata.PQVALG2 = from_logical(SDDPParametre.PQVALG2);
  Sluttsimdata.PrintAll = m.Kjorekontroll && from_logical(m.Kjorekontroll->PrintAll);

  // 5. References and flags.
  if (m.Kjorekontroll) {
    SDDPPekere.Passperiode = m.Kjorekontroll->Simuleringsperiode.get();
    SDDPPekere.Kuttperiode = m.Kjorekontroll->Kuttperiode.get();
    SDDPPekere.Totalperiode = m.Kjorekontroll->Totalperiode.get();
  }
  SDDPPekere.Flomantall = 0;
  SDDPSkjema.OmkjoringHkorr = false;
  SDDPSkjema.NyIterasjon = false;
  t.Omkjoring = false;
  t.MagvolInnlest = false;
  t.Hogdebryter = m.Hogdebryter;

  // 7. The market object's price.
  t.Objektpris = m.Objektpris ? m.Objektpris() : 1.0e6f;
}

void KjorSDDP(SDDPModell& m, const SDDPRutiner& r, SDDPTilstand& t) {
  // The start of the SDDP: the final simulation's time and the timing
  // table count from here.
  MerkSDDPStart();
  const int own = MPIProsess.ProsessNr;
  InitSDDPTilstand(m, t);

  // 8. Scheme and passes.
  if (!is_parallel() || m.Nomaster) {
    SDDPSkjema.MasterArbeider = false;
    SDDPSkjema.SluttsimFordelt = false;
    for (;;) {
      InitSDDPPass(t);
      if (trace_has_error()) {
        if (r.AvsluttProsess) {
          r.AvsluttProsess();
        } else {
          end_process();
        }
        break;
      }
      call(r.SDDPUtenMaster, t);
      call(r.SkrivKuttOgRapporter, t);
      (void)mpi_barrier();
      // Only process 0 writes the cut file and the work files, so only its
      // status may show a failed write: every process takes the largest one
      // before the rerun decision, so all decide alike.
      const std::int32_t own_status = m.Feilstatus ? *m.Feilstatus : 0;
      const std::int32_t status = r.FellesStatus ? r.FellesStatus(own_status) : largest_status(own_status);
      if (t.Hogdeomkjoring && m.Feilstatus) *m.Feilstatus = status;
      call(r.SjekkHogdekorreksjon, t);
      AvsluttSDDPPass(t);
      if (!t.Hogdeomkjoring) break;
      if (status != 0) {
        trace_add_error(kFeilPassoppsett, "The first pass of the head-correction pair ended with status " +
                                              std::to_string(status) + ": no rerun");
        if (is_master()) console_write_line(" No head-correction rerun: the first pass failed.");
        break;
      }
      // The second pass of the pair never asks for a third.
      t.Omkjoring = true;
    }
  } else {
    SDDPSkjema.MasterArbeider = true;
    SDDPSkjema.SluttsimFordelt = true;
    // With more processes than cores, each keeps to a core of its own turn.
    (void)mpi_keep_to_spread_core();
    call(own == 0 ? r.SDDPMaster : r.SDDPArbeider, t);
    call(r.FrigiPakker, t);
    (void)mpi_barrier();
  }

  // 9.-10.
  if (r.FrigiTilsigsmodell) r.FrigiTilsigsmodell();
  release_all(t);
}

}  // namespace vardolin
