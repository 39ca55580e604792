// The output at the end of an SDDP pass and its plan.
#include "sddp/endofpass/end_of_pass.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <span>
#include <string>
#include <vector>

#include "config/options/model_options.hpp"
#include "sddp/cutfile/cut_file.hpp"
#include "sddp/workfiles/week_files.hpp"
#include "util/files/files.hpp"
#include "util/files/folder_lock.hpp"
#include "util/files/staged_files.hpp"
#include "util/format/format.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/screen/console_sink.hpp"

namespace vardolin {
namespace {

// An empty routine is skipped, so a caller may leave out steps of the pass output it does not
// need.
void call(const std::function<void(SDDPTilstand&)>& f, SDDPTilstand& t) {
  if (f) f(t);
}

// A failed write is kept in the SDDP status unless an earlier failure is.
void note_failure(SDDPTilstand& t, int status) {
  // Feilstatus is reached through pointers; without a model or a status cell the failure is not
  // recorded.
  if (status == 0 || !t.modell || !t.modell->Feilstatus) return;
  if (*t.modell->Feilstatus == 0) *t.modell->Feilstatus = status;
}

// Frees an array by assigning an empty one. Nothing happens when it has no storage, so arrays this
// pass did not use need no test by the caller.
template <class A>
void release(A& a) {
  if (a.has_storage()) a = A{};
}

// The first week must match exactly, while the last may lie beyond the wanted one: for weeks
// 1..52, data for 1..60 cover and data for 2..60 do not.
bool covers(std::int32_t fra, std::int32_t til, std::int32_t forste, std::int32_t siste) {
  return fra == forste && til >= siste;
}

// Needs a model with Kjorekontroll and Totalperiode, which the caller tests. Without head data no
// file is written, and both arrays are released whether or not the write succeeded.
void write_hkorr(SDDPTilstand& t, const Passutdataplan& plan, std::int32_t kode) {
  const SDDPModell& m = *t.modell;
  const Ukeperiode& total = *m.Kjorekontroll->Totalperiode;
  const std::int32_t M = t.AntModuler;
  if (t.Hkorrdata.has_storage()) {
    const std::span<const double> verdier(t.Hkorrdata.data(), t.Hkorrdata.size());
    note_failure(t, SkrivSDDPUkefil(M, total.forste, total.siste, kode, verdier, m.Modulnummer, plan.HkorrPrefiks,
                                    "HKORR"));
  }
  release(t.Scenariomagasin);
  release(t.Hkorrdata);
}

void write_magvol(SDDPTilstand& t, const Passutdataplan& plan) {
  const SDDPModell& m = *t.modell;
  const Ukeperiode& total = *m.Kjorekontroll->Totalperiode;
  const std::int32_t M = t.AntModuler;
  // The trajectory has one week more than the run, as it starts at the week before the first:
  // weeks 1..52 give 0..52, which is 53 columns.
  const std::int32_t plan_uker = std::max(total.siste - total.forste + 2, 0);
  std::vector<double> bane(static_cast<std::size_t>(std::max(M, 0)) * static_cast<std::size_t>(plan_uker), 0.0);
  // If the weekly values cannot be gathered, status 1 is noted and no MAGVOL file is written from
  // the zero-filled buffer.
  if (!m.magvol || !AkkumulerUkeverdier(M, total.forste, total.siste, *m.magvol, t.AntScenarier,
                                        t.AntPrisscenarier, m.Modulrad, bane)) {
    note_failure(t, 1);
    return;
  }
  note_failure(t, SkrivSDDPUkefil(M, total.forste - 1, total.siste, 0, bane, m.Modulnummer, plan.MagvolPrefiks,
                                  "MAGVOL"));
}

// Hkorrkode is set in the state before the write because it goes into the cut file's header, where
// a later run reads it back; 0 marks cuts made without head correction.
void write_cuts(SDDPTilstand& t) {
  if (t.BrukerHkorr) {
    t.Hkorrkode = t.Hogdekode;
    console_write_line(list_line(" Skriver kutt beregna med hogdekorreksjon, kode:", t.Hkorrkode));
  } else {
    t.Hkorrkode = 0;
    console_write_line(list_line(" Skriver ut kutt ber. uten h-korreksjon, kode:", 0));
  }
  console_write_line("");
  note_failure(t, SkrivKuttfil(t.Lager, t.modell->Modulnummer, t.modell->Kuttmoduler, t.Hkorrkode));
}

// Must come last in the pass: write_cuts reads the store and the Tavo routine runs after
// TavoMaksvolum is filled. FrigiKuttLager leaves AntKutt and the sizes in place.
void release_pass_arrays(SDDPTilstand& t) {
  release(t.TavoKuttdata);
  release(t.TavoMaksvolum);
  FrigiKuttLager(t.Lager);
  release(t.StegKuttkoeff);
  release(t.StegKuttkonst);
  release(t.Baklengsresultat);
  release(t.Baklengskonst);
  release(t.TavoKuttkoeff);
  release(t.TavoKuttkonst);
  release(t.TavoKuttvolum);
  release(t.TavoReferansevolum);
}

// The export's maximum volumes: each module's capacity (kept per module
// number in the model).
void fill_tavo_volumes(SDDPTilstand& t) {
  const SDDPModell& m = *t.modell;
  const std::int32_t M = std::max(t.AntModuler, 0);
  t.TavoMaksvolum.allocate_extents({M});
  for (std::int32_t j = 1; j <= M; ++j) {
    // The lookup goes from position j to module number to capacity: number 7 at position 2 puts
    // Modulkapasitet[6] in TavoMaksvolum(2). A missing or out-of-range number gives 0.
    const std::int32_t nr = j <= static_cast<std::int32_t>(m.Modulnummer.size()) ? m.Modulnummer[j - 1] : 0;
    t.TavoMaksvolum(j) =
        nr >= 1 && nr <= static_cast<std::int32_t>(m.Modulkapasitet.size()) ? m.Modulkapasitet[nr - 1] : 0.0f;
  }
  t.Prisscenario = 1;
}

}  // namespace

// For each row, sums week W over the scenarios with weights p and takes the plain average over the
// S price scenarios. The weights are not normalised, so p must sum to 1 for a true mean.
bool middel_sluttmagasin(const PArray<double, 4>& magvol, std::span<const std::int32_t> rows, std::int32_t T,
                         std::int32_t S, std::int32_t W, std::span<const double> p, std::span<float> ut) {
  if (!magvol.has_storage() || T < 0 || S < 1 || static_cast<std::int32_t>(p.size()) < T ||
      ut.size() < rows.size()) {
    return false;
  }
  // With T = 0 the array bounds of scenario, price scenario and week are not tested, since no
  // element is read; each result is then 0.
  if (T > 0 && (magvol.lower(2) > 1 || magvol.upper(2) < T || magvol.lower(3) > 1 || magvol.upper(3) < S ||
                W < magvol.lower(4) || W > magvol.upper(4))) {
    return false;
  }
  // All rows are checked before the first result is stored, so a false return leaves ut unchanged.
  for (const std::int32_t r : rows) {
    if (r < magvol.lower(1) || r > magvol.upper(1)) return false;
  }
  for (std::size_t j = 0; j < rows.size(); ++j) {
    double sum = 0.0;
    for (std::int32_t s = 1; s <= S; ++s)
      for (std::int32_t t = 1; t <= T; ++t) sum += magvol(rows[j], t, s, W) * p[static_cast<std::size_t>(t - 1)];
    // Volumes 10 and 20, then 30 and 40 in the second price scenario, with p = 0.25 and 0.75, sum
    // to 17.5 + 37.5 = 55, and S = 2 gives 27.5.
    if (S > 1) sum /= S;
    ut[j] = static_cast<float>(sum);
  }
  return true;
}

// Decides from the flags alone what is written, without touching the state. Processes other than
// the master get a plan with no reports and no files.
Passutdataplan passutdata_plan(const Passutdatavalg& v) {
  Passutdataplan p;
  p.Kostnadssammendrag = v.Master;
  p.Bruddrapport = v.Master && !v.UtenSluttsim;
  p.Statistikk = v.Master && v.PrintAll;
  // Run code 10 still gets the master's summaries, but returns here before any file is planned.
  const bool filer = v.Master && v.Kjorekode != 10;
  if (!filer) return p;
  p.Hkorrfil = !v.UtenSluttsim;
  p.Magvolfil = !v.UtenSluttsim;
  p.Kuttfil = !v.IkkeLagreKutt && !v.Hogdeomkjoring;
  p.Indvan = !v.SerieSimulering;
  p.Tavo = v.Tavo;
  const bool ny = v.IngenHogde || v.Kjorekode == 1;
  // The NY prefix is also chosen when the head data already read span the whole run.
  if (ny || (v.BrukerHkorr && covers(v.HkorrFra, v.HkorrTil, v.TotalForste, v.TotalSiste))) p.HkorrPrefiks = "NY";
  // The wanted span starts one week earlier than for HKORR, matching the first week write_magvol
  // stores.
  if (ny || (v.MagvolInnlest && covers(v.MagvolFra, v.MagvolTil, v.TotalForste - 1, v.TotalSiste))) {
    p.MagvolPrefiks = "NY";
  }
  return p;
}

bool uten_sluttsimulering(const SDDPTilstand& t) {
  const std::int32_t kode = t.modell ? t.modell->Kjorekode : 0;
  // Tests the lowest bit of strategi: 3 has it set, 2 does not. Run code 10 keeps its final
  // simulation whatever the bit says.
  return (Programvalg.strategi & 1) != 0 && kode != 10;
}

Passutdatavalg passutdata_valg(const SDDPTilstand& t, bool master) {
  Passutdatavalg v;
  v.Master = master;
  v.UtenSluttsim = uten_sluttsimulering(t);
  v.Hogdeomkjoring = t.Hogdeomkjoring;
  v.BrukerHkorr = t.BrukerHkorr;
  v.HkorrFra = t.HkorrFra;
  v.HkorrTil = t.HkorrTil;
  v.MagvolInnlest = t.MagvolInnlest;
  v.MagvolFra = t.MagvolFra;
  v.MagvolTil = t.MagvolTil;
  if (const SDDPModell* m = t.modell) {
    v.Kjorekode = m->Kjorekode;
    v.IngenHogde = m->IngenHogde;
    v.Tavo = m->TavoUttak;
    if (const KjorekontrollRecord* k = m->Kjorekontroll) {
      v.PrintAll = from_logical(k->PrintAll);
      v.IkkeLagreKutt = from_logical(k->IkkeLagreKutt);
      v.SerieSimulering = from_logical(k->SerieSimulering);
      if (k->Totalperiode) {
        v.TotalForste = k->Totalperiode->forste;
        v.TotalSiste = k->Totalperiode->siste;
      }
    }
  }
  return v;
}

std::int32_t hkorr_tidskode() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  std::tm lt{};
  localtime_r(&secs, &lt);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  // Packs the local time of day as hours, minutes, seconds and milliseconds: 14:05:09.123 becomes
  // 140509123. The largest value stays below 236000000 and fits 32 bits.
  return lt.tm_hour * 10000000 + lt.tm_min * 100000 + lt.tm_sec * 1000 + static_cast<std::int32_t>(ms);
}

void SkrivKuttOgRapporter(SDDPTilstand& t, const Passutdatarutiner& r) {
  // The plan is fixed before any step runs, so later changes to the state, such as the new
  // Hkorrkode, do not alter which files are written.
  const Passutdataplan plan = passutdata_plan(passutdata_valg(t, is_master()));

  // Every process: the final simulation's restriction-group records.
  call(r.Frigjorrestriksjonsgrupper, t);
  call(r.SamleProsessummer, t);

  // The master's summaries.
  if (plan.Kostnadssammendrag) {
    call(r.Kostnadssammendrag, t);
    if (plan.Statistikk) call(r.Iterasjonsstatistikk, t);
    if (plan.Bruddrapport) call(r.RapporterBrudd, t);
  }

  // Every process: floods from a reservoir that was not full.
  const bool print_all = t.modell && t.modell->Kjorekontroll && from_logical(t.modell->Kjorekontroll->PrintAll);
  // Not governed by the plan: each process reports its own count, and stays silent when it is 0.
  if (t.Sluttsimulering && print_all && SDDPPekere.Flomantall > 0) {
    console_write_line("");
    console_write_line("  Flom fra ikke fullt magasin, prosessor:" + format_i(MPIProsess.ProsessNr, 4));
    console_write_line("  Antall forekomster: " + format_i(SDDPPekere.Flomantall, 8));
    console_write_line("");
  }
  call(r.Prissum, t);

  // The master's files of a normal or continuation run.
  const bool perioder = t.modell && t.modell->Kjorekontroll && t.modell->Kjorekontroll->Totalperiode;
  if (plan.Hkorrfil && perioder) {
    write_hkorr(t, plan, r.Tidskode ? r.Tidskode() : hkorr_tidskode());
  }
  if (plan.Magvolfil && perioder) write_magvol(t, plan);
  // The first pass of a head-correction pair: the rerun reads these two
  // files on every process, so they cannot wait for the run's end.
  // They go in place as one set: a kill between the two renames must not
  // leave this pass's head terms beside an earlier trajectory.
  if (t.Hogdeomkjoring && perioder && t.modell->Feilstatus && *t.modell->Feilstatus == 0) {
    std::vector<std::string> par;
    // The names must be built from the same plan prefixes as the writes above. On processes
    // without planned files the list stays empty.
    if (plan.Hkorrfil) par.push_back(ukefil_navn(plan.HkorrPrefiks, "HKORR"));
    if (plan.Magvolfil) par.push_back(ukefil_navn(plan.MagvolPrefiks, "MAGVOL"));
    std::string feilet;
    const int status = publish_held_files(par, feilet);
    if (status == kFolderLockLost) {
      console_write_line(folder_lock_lost_line());
    } else if (status != 0) {
      console_write_line(" Error when putting " + feilet + " in place");
    }
    // Noted for both kinds of failure, so the run's status shows that the rerun's input files are
    // not in place.
    note_failure(t, status);
  }
  // Kuttfil is false in the first pass of a head-correction pair, so cuts are written from the
  // rerun or an ordinary pass.
  if (plan.Kuttfil && t.modell) write_cuts(t);
  if (plan.Indvan) call(r.Indvan, t);
  if (plan.Tavo && t.modell) {
    fill_tavo_volumes(t);
    call(r.Tavo, t);
  }

  // Every process: the cut store and the export arrays of this pass.
  release_pass_arrays(t);
}

void SkrivKuttOgRapporter(SDDPTilstand& t) { SkrivKuttOgRapporter(t, Passutdatarutiner{}); }

}  // namespace vardolin
