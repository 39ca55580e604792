// The probe of the whole-run benchmark: the model program's own main
// routine, linked with wrappers (ld --wrap) around the stage solve, the
// LP layer's solve, the sweeps and the master's hand-out phases. The
// wrappers add up counts and wall seconds; at the end of the process one
// line per process goes to standard error, which bench/whole_run.sh reads.
// The run itself (inputs, outputs, log, exit status) is the model's.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lp/bridge/solver_layer.hpp"
#include "lp/coin/coin_layers.hpp"
#include "lp/coin/dense_kernels.hpp"
#include "sddp/backward/backward_stage.hpp"
#include "sddp/forward/forward_pass.hpp"
#include "sddp/master/task_handout.hpp"
#include "sddp/packs/result_pack.hpp"
#include "sddp/packs/task_pack.hpp"
#include "sddp/state/sddp_state.hpp"
#include "stage/solve/lp_sol.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// The timed parts of the master/worker scheme.
enum Part { kRecv, kSend, kPack, kUnpack, kStageWork, kStageBuild, kLevel, kProblem, kParts };
constexpr const char* kPartNames[kParts] = {"recv", "send", "pack", "unpack", "stagework", "stagebuild", "level",
                                            "problem"};
constexpr const char* kPhaseNames[4] = {"other", "bw", "fw", "fin"};

struct Probe {
  long long stage_solves = 0;   // LPSol calls
  long long lp_solves = 0;      // solver calls (cut rounds and retries)
  double lp_seconds = 0.0;      // wall seconds inside the solver calls
  double stage_seconds = 0.0;   // wall seconds inside LPSol
  double backward_seconds = 0.0;
  double forward_seconds = 0.0;
  double final_seconds = 0.0;
  int backward_sweeps = 0;
  int forward_passes = 0;
  Clock::time_point start = Clock::now();
  // The master/worker scheme's parts, per phase (0 outside a phase, 1
  // backward, 2 forward, 3 final simulation; a worker's phase is the type
  // of the task it unpacked last): wall seconds and calls.
  int phase = 0;
  double part_seconds[4][kParts] = {};
  long long part_calls[4][kParts] = {};
  long long sent_doubles[4] = {};  // doubles sent per phase
  // Solver calls by what the call asks of the layer (see call_kind):
  // count, wall seconds and simplex iterations.
  long long kind_calls[4] = {};
  double kind_seconds[4] = {};
  long long kind_iterations[4] = {};
  long long kind_rows[4] = {};  // rows of the problems, summed over the calls
};

// What a solver call asks: 0 a fresh load (rebuild or the whole problem
// new), 1 new cut rows, 2 changed right-hand sides or bounds only, 3 other.
enum CallKind { kLoad, kCuts, kBounds, kOther, kKinds };
constexpr const char* kKindNames[kKinds] = {"load", "cuts", "bounds", "other"};

Probe& probe() {
  static Probe p;
  return p;
}

// WHOLE_RUN_EVENTS=<prefix>: every send, receive and problem solve with
// its start and end on the machine's steady clock (seconds, the same for
// every process of a run), the tag, the partner and the phase, into
// <prefix>.<process> at the end of the process; for a timeline of where
// the master and the workers wait. Room for a fixed number of events,
// taken at the start; later events are dropped and counted.
struct Event {
  double t0, t1;
  int kind, tag, partner, phase;
};
struct Events {
  bool on = false;
  std::string prefix;
  std::vector<Event> list;
  long long dropped = 0;
};
Events& events() {
  static Events e;
  return e;
}
void record_event(int kind, double t0, double t1, int tag, int partner) {
  Events& e = events();
  if (!e.on) return;
  if (e.list.size() == e.list.capacity()) {
    ++e.dropped;
    return;
  }
  e.list.push_back(Event{t0, t1, kind, tag, partner, probe().phase});
}
double now_s() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

int process_number() {
  for (const char* name : {"OMPI_COMM_WORLD_RANK", "PMI_RANK"})
    if (const char* v = std::getenv(name)) return std::atoi(v);
  return 0;
}

// User and system seconds of the process so far.
double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

void write_events();

void report() {
  write_events();
  const Probe& p = probe();
  std::fprintf(stderr,
               "whole-run probe: process %d wall %.6f cpu %.6f stage_solves %lld lp_solves %lld lp_seconds %.6f "
               "stage_seconds %.6f backward_sweeps %d backward_seconds %.6f forward_passes %d "
               "forward_seconds %.6f final_seconds %.6f record_solves %ld\n",
               process_number(), since(p.start), cpu_seconds(), p.stage_solves, p.lp_solves, p.lp_seconds, p.stage_seconds,
               p.backward_sweeps, p.backward_seconds, p.forward_passes, p.forward_seconds, p.final_seconds,
               vardolin::clp_layer_counts().record_solves);
  // The parts as "<phase>_<part> seconds" and "<phase>_<part>_n calls"
  // pairs (those with calls) on a second line, written in one piece so
  // that the lines of several processes do not mix.
  std::string line = "whole-run parts: process " + std::to_string(process_number());
  char pair[160];
  for (int f = 0; f < 4; ++f) {
    for (int k = 0; k < kParts; ++k) {
      if (p.part_calls[f][k] == 0) continue;
      std::snprintf(pair, sizeof pair, " %s_%s %.6f %s_%s_n %lld", kPhaseNames[f], kPartNames[k],
                    p.part_seconds[f][k], kPhaseNames[f], kPartNames[k], p.part_calls[f][k]);
      line += pair;
    }
    if (p.sent_doubles[f] > 0) {
      std::snprintf(pair, sizeof pair, " %s_sent_doubles %lld", kPhaseNames[f], p.sent_doubles[f]);
      line += pair;
    }
  }
  line += " end 0\n";
  std::fputs(line.c_str(), stderr);
  line = "whole-run calls: process " + std::to_string(process_number());
  for (int k = 0; k < kKinds; ++k) {
    std::snprintf(pair, sizeof pair, " %s %lld %s_seconds %.6f %s_iterations %lld", kKindNames[k], p.kind_calls[k],
                  kKindNames[k], p.kind_seconds[k], kKindNames[k], p.kind_iterations[k]);
    line += pair;
  }
  line += " end 0\n";
  std::fputs(line.c_str(), stderr);
  line = "whole-run rows: process " + std::to_string(process_number());
  for (int k = 0; k < kKinds; ++k) {
    std::snprintf(pair, sizeof pair, " %s %.1f", kKindNames[k],
                  p.kind_calls[k] > 0 ? static_cast<double>(p.kind_rows[k]) / static_cast<double>(p.kind_calls[k]) : 0.0);
    line += pair;
  }
  line += " end 0\n";
  std::fputs(line.c_str(), stderr);
}

void write_events() {
  Events& e = events();
  if (!e.on) return;
  const std::string name = e.prefix + "." + std::to_string(process_number());
  std::FILE* f = std::fopen(name.c_str(), "wx");
  if (f == nullptr) return;
  for (const Event& v : e.list)
    std::fprintf(f, "%d %.7f %.7f %d %d %d\n", v.kind, v.t0, v.t1, v.tag, v.partner, v.phase);
  std::fprintf(f, "dropped %lld\n", e.dropped);
  std::fclose(f);
}

// Times one call of a wrapped routine as part `k` of the current phase.
template <class F>
auto timed(Part k, F&& f) {
  const auto t0 = Clock::now();
  struct Add {
    Part k;
    Clock::time_point t0;
    ~Add() {
      Probe& p = probe();
      p.part_seconds[p.phase][k] += since(t0);
      ++p.part_calls[p.phase][k];
    }
  } add{k, t0};
  return f();
}

// WHOLE_RUN_LIBRARY_ALONE=1 leaves every solve to the LP library's own
// simplex (the layer's dense dual simplex off), for the comparison of the
// two paths on the same run; WHOLE_RUN_COLD_LOADS=1 starts every load from
// the slack basis.
const bool registered = [] {
  probe();
  if (const char* v = std::getenv("WHOLE_RUN_LIBRARY_ALONE"); v != nullptr && std::string(v) == "1")
    vardolin::set_clp_dense_resolve(false);
  // WHOLE_RUN_PLAIN_RATIO=1: the dense dual simplex without bound flips.
  if (const char* v = std::getenv("WHOLE_RUN_PLAIN_RATIO"); v != nullptr && std::string(v) == "1")
    vardolin::set_clp_bound_flips(false);
  // WHOLE_RUN_NARROW=1: the dense dual simplex's inner products in their
  // base build even where the processor has the wide one (same answers).
  if (const char* v = std::getenv("WHOLE_RUN_NARROW"); v != nullptr && std::string(v) == "1")
    vardolin::coin::kernels::set_wide(false);
  // WHOLE_RUN_COLD_LOADS=1: every load starts from the slack basis.
  if (const char* v = std::getenv("WHOLE_RUN_COLD_LOADS"); v != nullptr && std::string(v) == "1")
    vardolin::set_clp_warm_loads(false);
  if (const char* v = std::getenv("WHOLE_RUN_EVENTS"); v != nullptr && *v != 0) {
    events().on = true;
    events().prefix = v;
    events().list.reserve(4000000);
  }
  return std::atexit(report) == 0;
}();

}  // namespace

using vardolin::LPModell;
using vardolin::LPSolFlagg;
using vardolin::LPSolInn;
using vardolin::LPSolParametre;
using vardolin::LPSolTilstand;
using vardolin::LPSolUt;
using vardolin::MPIOppgavesett;
using vardolin::Baklengsdata;
using vardolin::Fordelingsrutiner;
using vardolin::SDDPTilstand;

extern "C" {

int __real__ZN8vardolin8lp_solveERNS_13lp_solve_argsE(vardolin::lp_solve_args& a);
int __wrap__ZN8vardolin8lp_solveERNS_13lp_solve_argsE(vardolin::lp_solve_args& a) {
  const int kind = *a.rebuild != 0 || *a.new_rows >= *a.nrow ? kLoad
                   : *a.new_rows > 0                            ? kCuts
                   : *a.rows_changed != 0 || *a.upper_changed != 0 || *a.lower_changed != 0 ? kBounds
                                                                                           : kOther;
  const auto t0 = Clock::now();
  const double e0 = events().on ? now_s() : 0.0;
  const int s = __real__ZN8vardolin8lp_solveERNS_13lp_solve_argsE(a);
  const double dt = since(t0);
  if (events().on) record_event(10 + kind, e0, now_s(), *a.iterations, *a.nrow);
  Probe& p = probe();
  p.lp_seconds += dt;
  ++p.lp_solves;
  p.kind_seconds[kind] += dt;
  ++p.kind_calls[kind];
  p.kind_iterations[kind] += *a.iterations;
  p.kind_rows[kind] += *a.nrow;
  return s;
}

// LPSol
int __real__ZN8vardolin5LPSolERNS_13LPSolTilstandERNS_8LPModellERSt6vectorIiSaIiEERKNS_8LPSolInnERNS_10LPSolFlaggERKNS_14LPSolParametreERiRNS_7LPSolUtE(
    LPSolTilstand&, LPModell&, std::vector<int>&, const LPSolInn&, LPSolFlagg&, const LPSolParametre&, std::int32_t&,
    LPSolUt&);
int __wrap__ZN8vardolin5LPSolERNS_13LPSolTilstandERNS_8LPModellERSt6vectorIiSaIiEERKNS_8LPSolInnERNS_10LPSolFlaggERKNS_14LPSolParametreERiRNS_7LPSolUtE(
    LPSolTilstand& st, LPModell& lp, std::vector<int>& radkart, const LPSolInn& d, LPSolFlagg& f,
    const LPSolParametre& par, std::int32_t& start, LPSolUt& ut) {
  const auto t0 = Clock::now();
  const int s =
      __real__ZN8vardolin5LPSolERNS_13LPSolTilstandERNS_8LPModellERSt6vectorIiSaIiEERKNS_8LPSolInnERNS_10LPSolFlaggERKNS_14LPSolParametreERiRNS_7LPSolUtE(
          st, lp, radkart, d, f, par, start, ut);
  probe().stage_seconds += since(t0);
  ++probe().stage_solves;
  return s;
}

// BaklengsGjennomlop: the whole sweep with one process or in lock-step; the
// master's share of a master/worker sweep (the rest is its hand-out phase).
void __real__ZN8vardolin18BaklengsGjennomlopERNS_12SDDPTilstandERNS_12BaklengsdataE(SDDPTilstand&, Baklengsdata&);
void __wrap__ZN8vardolin18BaklengsGjennomlopERNS_12SDDPTilstandERNS_12BaklengsdataE(SDDPTilstand& t, Baklengsdata& b) {
  const auto t0 = Clock::now();
  // One process (or lock-step): the sweep's solves count as backward.
  const int fase = probe().phase;
  if (!vardolin::SDDPSkjema.MasterArbeider) probe().phase = 1;
  __real__ZN8vardolin18BaklengsGjennomlopERNS_12SDDPTilstandERNS_12BaklengsdataE(t, b);
  probe().phase = fase;
  probe().backward_seconds += since(t0);
  if (!vardolin::SDDPSkjema.MasterArbeider) ++probe().backward_sweeps;
}

// ForlengsGjennomlop: a forward pass or the final simulation.
void __real__ZN8vardolin18ForlengsGjennomlopERNS_12SDDPTilstandE(SDDPTilstand&);
void __wrap__ZN8vardolin18ForlengsGjennomlopERNS_12SDDPTilstandE(SDDPTilstand& t) {
  const bool final = t.Sluttsimulering;
  const auto t0 = Clock::now();
  const int fase = probe().phase;
  if (!vardolin::SDDPSkjema.MasterArbeider) probe().phase = final ? 3 : 2;
  __real__ZN8vardolin18ForlengsGjennomlopERNS_12SDDPTilstandE(t);
  probe().phase = fase;
  if (vardolin::SDDPSkjema.MasterArbeider) return;  // a worker's set-up of its pass
  (final ? probe().final_seconds : probe().forward_seconds) += since(t0);
  if (!final) ++probe().forward_passes;
}

// FordelOppgaver: the master's hand-out of one phase.
int __real__ZN8vardolin14FordelOppgaverERNS_12SDDPTilstandEiRNS_14MPIOppgavesettERKNS_17FordelingsrutinerE(
    SDDPTilstand&, std::int32_t, MPIOppgavesett&, const Fordelingsrutiner&);
int __wrap__ZN8vardolin14FordelOppgaverERNS_12SDDPTilstandEiRNS_14MPIOppgavesettERKNS_17FordelingsrutinerE(
    SDDPTilstand& t, std::int32_t fase, MPIOppgavesett& sett, const Fordelingsrutiner& r) {
  const auto t0 = Clock::now();
  probe().phase = fase >= 1 && fase <= 3 ? fase : 0;
  const int s =
      __real__ZN8vardolin14FordelOppgaverERNS_12SDDPTilstandEiRNS_14MPIOppgavesettERKNS_17FordelingsrutinerE(
          t, fase, sett, r);
  probe().phase = 0;
  const double dt = since(t0);
  if (fase == vardolin::kFaseBaklengs) {
    probe().backward_seconds += dt;
    ++probe().backward_sweeps;
  } else if (fase == vardolin::kFaseForlengs) {
    probe().forward_seconds += dt;
    ++probe().forward_passes;
  } else if (fase == vardolin::kFaseSluttsim) {
    probe().final_seconds += dt;
  }
  return s;
}

// The pack transport.
int __real__ZN8vardolin12SendMPIPakkeEiiSt4spanIKdLm18446744073709551615EESt8optionalIlE(
    int, int, std::span<const double>, std::optional<std::int64_t>);
int __wrap__ZN8vardolin12SendMPIPakkeEiiSt4spanIKdLm18446744073709551615EESt8optionalIlE(
    int til, int merke, std::span<const double> pakke, std::optional<std::int64_t> n) {
  probe().sent_doubles[probe().phase] += n ? std::min<std::int64_t>(*n, static_cast<std::int64_t>(pakke.size()))
                                           : static_cast<std::int64_t>(pakke.size());
  return timed(kSend, [&] {
    return __real__ZN8vardolin12SendMPIPakkeEiiSt4spanIKdLm18446744073709551615EESt8optionalIlE(til, merke, pakke, n);
  });
}
int __real__ZN8vardolin20SendMPIPakkeUtenVentEiiSt4spanIKdLm18446744073709551615EESt8optionalIlE(
    int, int, std::span<const double>, std::optional<std::int64_t>);
int __wrap__ZN8vardolin20SendMPIPakkeUtenVentEiiSt4spanIKdLm18446744073709551615EESt8optionalIlE(
    int til, int merke, std::span<const double> pakke, std::optional<std::int64_t> n) {
  probe().sent_doubles[probe().phase] += n ? std::min<std::int64_t>(*n, static_cast<std::int64_t>(pakke.size()))
                                           : static_cast<std::int64_t>(pakke.size());
  const double t0 = now_s();
  const int rc = timed(kSend, [&] {
    return __real__ZN8vardolin20SendMPIPakkeUtenVentEiiSt4spanIKdLm18446744073709551615EESt8optionalIlE(til, merke,
                                                                                                        pakke, n);
  });
  record_event(0, t0, now_s(), merke, til);
  return rc;
}
int __real__ZN8vardolin19SendMPIPakkeFraEgenEiiSt4spanIKdLm18446744073709551615EElRi(int, int, std::span<const double>,
                                                                                    std::int64_t, int&);
int __wrap__ZN8vardolin19SendMPIPakkeFraEgenEiiSt4spanIKdLm18446744073709551615EElRi(int til, int merke,
                                                                                    std::span<const double> pakke,
                                                                                    std::int64_t n, int& id) {
  probe().sent_doubles[probe().phase] += std::clamp<std::int64_t>(n, 0, static_cast<std::int64_t>(pakke.size()));
  const double t0 = now_s();
  const int rc = timed(kSend, [&] {
    return __real__ZN8vardolin19SendMPIPakkeFraEgenEiiSt4spanIKdLm18446744073709551615EElRi(til, merke, pakke, n, id);
  });
  record_event(0, t0, now_s(), merke, til);
  return rc;
}
// The test of a pack's send for its reuse counts as sending.
int __real__ZN8vardolin14FerdigMPIPakkeEiRb(int, bool&);
int __wrap__ZN8vardolin14FerdigMPIPakkeEiRb(int id, bool& ferdig) {
  return timed(kSend, [&] { return __real__ZN8vardolin14FerdigMPIPakkeEiRb(id, ferdig); });
}
int __real__ZN8vardolin13MottaMPIPakkeEiRiS0_St4spanIdLm18446744073709551615EESt8optionalIlE(
    int, int&, int&, std::span<double>, std::optional<std::int64_t>);
int __wrap__ZN8vardolin13MottaMPIPakkeEiRiS0_St4spanIdLm18446744073709551615EESt8optionalIlE(
    int egen, int& kilde, int& merke, std::span<double> pakke, std::optional<std::int64_t> n) {
  const double t0 = now_s();
  const int rc = timed(kRecv, [&] {
    return __real__ZN8vardolin13MottaMPIPakkeEiRiS0_St4spanIdLm18446744073709551615EESt8optionalIlE(egen, kilde, merke,
                                                                                                      pakke, n);
  });
  record_event(1, t0, now_s(), merke, kilde);
  return rc;
}

// The packs: the master packs tasks and unpacks answers, a worker the
// other way round (its phase follows the task type it unpacks).
int __real__ZN8vardolin11PakkOppgaveERNS_12SDDPTilstandERNS_14OppgavetilleggERNS_14MPIOppgavesettEiiiPl(
    SDDPTilstand&, vardolin::Oppgavetillegg&, MPIOppgavesett&, std::int32_t, std::int32_t, std::int32_t,
    std::int64_t*);
int __wrap__ZN8vardolin11PakkOppgaveERNS_12SDDPTilstandERNS_14OppgavetilleggERNS_14MPIOppgavesettEiiiPl(
    SDDPTilstand& t, vardolin::Oppgavetillegg& v, MPIOppgavesett& sett, std::int32_t w, std::int32_t j,
    std::int32_t fase, std::int64_t* pos) {
  return timed(kPack, [&] {
    return __real__ZN8vardolin11PakkOppgaveERNS_12SDDPTilstandERNS_14OppgavetilleggERNS_14MPIOppgavesettEiiiPl(
        t, v, sett, w, j, fase, pos);
  });
}
int __real__ZN8vardolin13PakkUtOppgaveERNS_12SDDPTilstandERNS_14OppgavetilleggERNS_14MPIOppgavesettEiPl(
    SDDPTilstand&, vardolin::Oppgavetillegg&, MPIOppgavesett&, std::int32_t, std::int64_t*);
int __wrap__ZN8vardolin13PakkUtOppgaveERNS_12SDDPTilstandERNS_14OppgavetilleggERNS_14MPIOppgavesettEiPl(
    SDDPTilstand& t, vardolin::Oppgavetillegg& v, MPIOppgavesett& sett, std::int32_t type, std::int64_t* pos) {
  probe().phase = type >= 1 && type <= 3 ? type : 0;
  return timed(kUnpack, [&] {
    return __real__ZN8vardolin13PakkUtOppgaveERNS_12SDDPTilstandERNS_14OppgavetilleggERNS_14MPIOppgavesettEiPl(
        t, v, sett, type, pos);
  });
}
int __real__ZN8vardolin12PakkResultatERNS_12SDDPTilstandERNS_15ResultattilleggERNS_14MPIOppgavesettEiPl(
    SDDPTilstand&, vardolin::Resultattillegg&, MPIOppgavesett&, std::int32_t, std::int64_t*);
int __wrap__ZN8vardolin12PakkResultatERNS_12SDDPTilstandERNS_15ResultattilleggERNS_14MPIOppgavesettEiPl(
    SDDPTilstand& t, vardolin::Resultattillegg& v, MPIOppgavesett& sett, std::int32_t type, std::int64_t* pos) {
  return timed(kPack, [&] {
    return __real__ZN8vardolin12PakkResultatERNS_12SDDPTilstandERNS_15ResultattilleggERNS_14MPIOppgavesettEiPl(
        t, v, sett, type, pos);
  });
}
int __real__ZN8vardolin14PakkUtResultatERNS_12SDDPTilstandERNS_15ResultattilleggERNS_14MPIOppgavesettEiiPl(
    SDDPTilstand&, vardolin::Resultattillegg&, MPIOppgavesett&, std::int32_t, std::int32_t, std::int64_t*);
int __wrap__ZN8vardolin14PakkUtResultatERNS_12SDDPTilstandERNS_15ResultattilleggERNS_14MPIOppgavesettEiiPl(
    SDDPTilstand& t, vardolin::Resultattillegg& v, MPIOppgavesett& sett, std::int32_t merke, std::int32_t w,
    std::int64_t* pos) {
  return timed(kUnpack, [&] {
    return __real__ZN8vardolin14PakkUtResultatERNS_12SDDPTilstandERNS_15ResultattilleggERNS_14MPIOppgavesettEiiPl(
        t, v, sett, merke, w, pos);
  });
}

// The master's backward stage work (the cuts of the week before).
void __real__ZN8vardolin18BaklengsStegarbeidERNS_12SDDPTilstandERNS_12BaklengsdataEii(SDDPTilstand&, Baklengsdata&,
                                                                                      std::int32_t, std::int32_t);
void __wrap__ZN8vardolin18BaklengsStegarbeidERNS_12SDDPTilstandERNS_12BaklengsdataEii(SDDPTilstand& t,
                                                                                      Baklengsdata& b,
                                                                                      std::int32_t problemer,
                                                                                      std::int32_t besvart) {
  timed(kStageWork, [&] {
    __real__ZN8vardolin18BaklengsStegarbeidERNS_12SDDPTilstandERNS_12BaklengsdataEii(t, b, problemer, besvart);
  });
}

// A backward stage (a worker: the stage LP's build), a price level and one
// backward problem.
void __real__ZN8vardolin12BaklengsStegERNS_12SDDPTilstandERNS_12BaklengsdataE(SDDPTilstand&, Baklengsdata&);
void __wrap__ZN8vardolin12BaklengsStegERNS_12SDDPTilstandERNS_12BaklengsdataE(SDDPTilstand& t, Baklengsdata& b) {
  const double t0 = now_s();
  timed(kStageBuild, [&] { __real__ZN8vardolin12BaklengsStegERNS_12SDDPTilstandERNS_12BaklengsdataE(t, b); });
  record_event(4, t0, now_s(), t.Steg, 0);
}
void __real__ZN8vardolin13SettPrisnivaaERNS_12SDDPTilstandERKNS_12BaklengsdataE(SDDPTilstand&, const Baklengsdata&);
void __wrap__ZN8vardolin13SettPrisnivaaERNS_12SDDPTilstandERKNS_12BaklengsdataE(SDDPTilstand& t,
                                                                               const Baklengsdata& b) {
  const double t0 = now_s();
  timed(kLevel, [&] { __real__ZN8vardolin13SettPrisnivaaERNS_12SDDPTilstandERKNS_12BaklengsdataE(t, b); });
  record_event(5, t0, now_s(), t.Steg, t.Prisnivaa);
}
void __real__ZN8vardolin19LosBaklengsScenarioERNS_12SDDPTilstandERNS_12BaklengsdataEi(SDDPTilstand&, Baklengsdata&,
                                                                                     std::int32_t);
void __wrap__ZN8vardolin19LosBaklengsScenarioERNS_12SDDPTilstandERNS_12BaklengsdataEi(SDDPTilstand& t,
                                                                                     Baklengsdata& b,
                                                                                     std::int32_t lokal) {
  const double t0 = now_s();
  timed(kProblem, [&] { __real__ZN8vardolin19LosBaklengsScenarioERNS_12SDDPTilstandERNS_12BaklengsdataEi(t, b, lokal); });
  record_event(2, t0, now_s(), lokal, 0);
}

}  // extern "C"
