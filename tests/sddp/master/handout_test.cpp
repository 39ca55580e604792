// The master's hand-out over the scripted transport in one process: stages
// never overlap and each stage's work follows its last answer; every task
// goes out once; in the default order a worker works down its own run of a
// stage's tasks and holds up to its share in flight, in the fixed order one
// task at a time; workers without a task at the start of a phase are
// left waiting and learn of a new iteration and of a rerun with their first
// task; a rerun notice reaches each worker once across phases; the fixed
// order hands a task only to its owner; one worker solves the block in
// table order; a failed task stops the hand-out after the outstanding
// answers; a send that fails returns at once.
#include "sddp/master/task_handout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sddp/packs/pack_transport.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

Oppgavedimensjoner dimensjoner(std::int32_t P, std::int32_t N, std::int32_t Tk = 3, std::int32_t Ts = 2,
                               std::int32_t u = 2) {
  Oppgavedimensjoner d;
  d.Tk = Tk;
  d.Ts = Ts;
  d.N = N;
  d.R = 5;
  d.X = 8;
  d.u = u;
  d.q = 1;
  d.f = 2;
  d.m = 1;
  d.s = 1;
  d.r = 1;
  d.h = 1;
  d.k = 1;
  d.P = P;
  d.Master = true;
  return d;
}

// One task as the master sent it.
struct Sendt {
  int arbeider = 0, oppgave = 0, steg = 0;
  bool ny = false, omkjoring = false;
};

// Answers arrive in the order the tasks went out (fifo) or the last one
// first (lifo); `feil_ved` answers that task under tag 0.
struct Skript {
  SkriptPakketransport tr;
  MPIOppgavesett sett;
  SDDPTilstand t;
  Fordelingsrutiner r;
  std::vector<Sendt> sendt;
  std::vector<int> besvart;                 // tasks unpacked, in order
  std::vector<std::pair<int, int>> arbeid;  // (phase, stage) of the stage work
  bool lifo = false;
  int feil_ved = -1;
  int endings = 0;

  explicit Skript(const Oppgavedimensjoner& d) {
    trace_init();
    reset_fordeling();
    SDDPSkjema = SDDPSkjemaRecord{};
    EXPECT_EQ(AllokerMPIPakker(d, 1 << 20, sett), 0);
    t.Omkjoringsvarsel.allocate_extents({d.P});
    std::fill(t.Omkjoringsvarsel.begin(), t.Omkjoringsvarsel.end(), 0);
    set_pakketransport(&tr);
    set_pakkefeil_avslutning([this] { ++endings; });
    r.Pakk = [this](SDDPTilstand& ts, std::int32_t w, std::int32_t j, std::int32_t) {
      (void)LesOppgave(sett, j, ts);
      sendt.push_back({w, j, ts.Steg, SDDPSkjema.NyIterasjon, SDDPSkjema.OmkjoringHkorr});
      return 0;
    };
    r.PakkUt = [this](SDDPTilstand& ts, std::int32_t merke, std::int32_t) {
      if (merke >= 1) {
        (void)LesOppgave(sett, merke, ts);
        besvart.push_back(merke);
      }
      return 0;
    };
    r.Stegarbeid = [this](SDDPTilstand& ts, std::int32_t fase) { arbeid.emplace_back(fase, ts.Steg); };
    tr.ved_sending = [this](const SkriptPakketransport::Melding& m, SkriptPakketransport& s) {
      SkriptPakketransport::Melding svar{m.prosess, m.merke == feil_ved ? 0 : m.merke, {}};
      if (lifo) {
        s.innboks.push_front(svar);
      } else {
        s.innboks.push_back(svar);
      }
    };
  }
  ~Skript() {
    set_pakketransport(nullptr);
    set_pakkefeil_avslutning({});
    trace_init();
  }
  // One phase as the master loop starts it.
  int fase(std::int32_t f, bool omkjoring = false) {
    t.Steg = f == kFaseBaklengs ? sett.Storrelser.AntForlengs / std::max(sett.Stadieoppgaver[3].extent(1), 1) + 1 : 0;
    SDDPSkjema.NyIterasjon = true;
    SDDPSkjema.OmkjoringHkorr = omkjoring;
    sendt.clear();
    besvart.clear();
    arbeid.clear();
    return FordelOppgaver(t, f, sett, r);
  }
};

// The tasks of block `blokk` in table order.
std::vector<int> blokk_oppgaver(const Skript& s, std::int32_t f) {
  std::int32_t o = 0, B = 0;
  (void)Oppgaveblokk(s.t, s.sett, f, o, B);
  std::vector<int> v;
  for (int j = o + 1; j <= o + B; ++j) v.push_back(j);
  return v;
}

struct Tilfelle {
  int P, N;
  bool lifo;
};

class Stagesync : public testing::TestWithParam<Tilfelle> {};

// Every phase: each task of the block goes out once, a stage's tasks
// before the next stage's; no task of a stage leaves before every task of
// the stage before is answered, and the stage work of that stage ran in
// between.
TEST_P(Stagesync, StagesNeverOverlapAndFollowTableOrder) {
  const Tilfelle c = GetParam();
  Skript s(dimensjoner(c.P, c.N));
  s.lifo = c.lifo;
  for (const std::int32_t f : {kFaseBaklengs, kFaseForlengs, kFaseBaklengs, kFaseSluttsim}) {
    ASSERT_EQ(s.fase(f), 0);
    std::vector<int> ut, ut_steg;
    for (const Sendt& x : s.sendt) {
      ut.push_back(x.oppgave);
      ut_steg.push_back(x.steg);
    }
    EXPECT_TRUE(std::is_sorted(ut_steg.begin(), ut_steg.end(), [f](int a, int b) {
      return f == kFaseBaklengs ? a > b : a < b;
    })) << "phase " << f;
    std::sort(ut.begin(), ut.end());
    EXPECT_EQ(ut, blokk_oppgaver(s, f)) << "phase " << f;
    std::vector<int> svar = s.besvart;
    std::sort(svar.begin(), svar.end());
    EXPECT_EQ(svar, blokk_oppgaver(s, f));
    // Stage order of the answers: a stage's answers all come before any
    // answer of the next stage.
    std::vector<int> steg;
    for (int j : s.besvart) {
      const int st = oppgave(s.sett, j).Steg;
      if (steg.empty() || steg.back() != st) steg.push_back(st);
    }
    std::vector<int> unike = steg;
    std::sort(unike.begin(), unike.end());
    unike.erase(std::unique(unike.begin(), unike.end()), unike.end());
    EXPECT_EQ(steg.size(), unike.size()) << "a stage was answered in two runs in phase " << f;
    // Stage work: backward for stages Tk..1, final simulation 1..Ts, none forward.
    std::vector<std::pair<int, int>> forventet;
    if (f == kFaseBaklengs)
      for (int st = 3; st >= 1; --st) forventet.emplace_back(f, st);
    if (f == kFaseSluttsim)
      for (int st = 1; st <= 2; ++st) forventet.emplace_back(f, st);
    EXPECT_EQ(s.arbeid, forventet) << "phase " << f;
    // At most P tasks outstanding; every worker idle at the end.
    EXPECT_TRUE(s.tr.innboks.empty());
    if (f == kFaseForlengs) s.t.Iter = 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Stagesync,
                         testing::Values(Tilfelle{3, 4, false}, Tilfelle{3, 4, true}, Tilfelle{4, 2, false},
                                         Tilfelle{2, 6, true}, Tilfelle{1, 3, false}),
                         [](const testing::TestParamInfo<Tilfelle>& i) {
                           return "P" + std::to_string(i.param.P) + "N" + std::to_string(i.param.N) +
                                  (i.param.lifo ? "Lifo" : "Fifo");
                         });

// A task goes out only after the answers of every earlier stage are in
// (checked against the live sequence of sends and answers).
TEST(Handout, NoTaskOfTheNextStageWhileOneIsOutstanding) {
  Skript s(dimensjoner(3, 5));
  s.lifo = true;
  std::set<int> ute;
  auto pakk = s.r.Pakk;
  s.r.Pakk = [&](SDDPTilstand& ts, std::int32_t w, std::int32_t j, std::int32_t f) {
    const int steg = oppgave(s.sett, j).Steg;
    for (int k : ute) EXPECT_EQ(oppgave(s.sett, k).Steg, steg) << "task " << j << " while " << k << " is out";
    ute.insert(j);
    return pakk(ts, w, j, f);
  };
  auto pakkut = s.r.PakkUt;
  s.r.PakkUt = [&](SDDPTilstand& ts, std::int32_t merke, std::int32_t w) {
    ute.erase(merke);
    return pakkut(ts, merke, w);
  };
  ASSERT_EQ(s.fase(kFaseForlengs), 0);
  ASSERT_EQ(s.fase(kFaseBaklengs), 0);
}

// Forward pass with N = 2 scenarios and four workers: workers 3 and 4 get
// nothing and stay idle since the start; in the next phase their first
// task carries the new-iteration notice, as every first task does.
TEST(Handout, FewerScenariosThanWorkersLeavesWorkersIdle) {
  Skript s(dimensjoner(4, 2));
  s.t.Iter = 1;
  ASSERT_EQ(s.fase(kFaseForlengs), 0);
  std::set<int> med;
  for (const Sendt& x : s.sendt) med.insert(x.arbeider);
  EXPECT_EQ(med, (std::set<int>{1, 2}));
  EXPECT_EQ(Fordeling.Arbeiderstatus[2], kArbeiderNy);
  EXPECT_EQ(Fordeling.Arbeiderstatus[3], kArbeiderNy);
  // Only the first task of each worker carries NyIterasjon.
  std::set<int> sett_ny;
  for (const Sendt& x : s.sendt) {
    EXPECT_EQ(x.ny, sett_ny.insert(x.arbeider).second) << "task " << x.oppgave;
  }
  ASSERT_EQ(s.fase(kFaseBaklengs), 0);
  std::map<int, bool> forste;
  for (const Sendt& x : s.sendt) forste.emplace(x.arbeider, x.ny);
  ASSERT_EQ(forste.size(), 4u);
  for (const auto& [w, ny] : forste) EXPECT_TRUE(ny) << "worker " << w;
}

// A rerun starts with a forward pass of N = 1 over three workers: worker
// 1 learns of it with its first task; workers 2 and 3 are told with their
// first task of the next phase (a backward sweep of three price levels);
// nobody is told twice.
TEST(Handout, RerunNoticeReachesEachWorkerOnce) {
  Skript s(dimensjoner(3, 1, 3, 2, 3));
  s.t.Iter = 1;
  std::map<int, int> varsler;
  ASSERT_EQ(s.fase(kFaseForlengs, true), 0);
  for (const Sendt& x : s.sendt) varsler[x.arbeider] += x.omkjoring ? 1 : 0;
  EXPECT_EQ(varsler[1], 1);
  EXPECT_EQ(s.t.Omkjoringsvarsel(1), 0);
  EXPECT_EQ(s.t.Omkjoringsvarsel(2), 1);
  EXPECT_EQ(s.t.Omkjoringsvarsel(3), 1);
  EXPECT_FALSE(SDDPSkjema.OmkjoringHkorr);
  ASSERT_EQ(s.fase(kFaseBaklengs), 0);
  std::map<int, bool> forste;
  for (const Sendt& x : s.sendt) {
    varsler[x.arbeider] += x.omkjoring ? 1 : 0;
    forste.emplace(x.arbeider, x.omkjoring);
  }
  EXPECT_FALSE(forste[1]);
  EXPECT_TRUE(forste[2]);
  EXPECT_TRUE(forste[3]);
  ASSERT_EQ(s.fase(kFaseForlengs), 0);
  for (const Sendt& x : s.sendt) varsler[x.arbeider] += x.omkjoring ? 1 : 0;
  EXPECT_EQ(varsler, (std::map<int, int>{{1, 1}, {2, 1}, {3, 1}}));
  for (int w = 1; w <= 3; ++w) EXPECT_EQ(s.t.Omkjoringsvarsel(w), 0);
}

// One worker: every task of every phase in table order, one at a time.
TEST(Handout, OneWorkerSolvesTheBlockInTableOrder) {
  Skript s(dimensjoner(1, 3));
  for (const std::int32_t f : {kFaseBaklengs, kFaseForlengs, kFaseSluttsim}) {
    ASSERT_EQ(s.fase(f), 0);
    std::vector<int> ut;
    for (const Sendt& x : s.sendt) {
      EXPECT_EQ(x.arbeider, 1);
      ut.push_back(x.oppgave);
    }
    EXPECT_EQ(ut, blokk_oppgaver(s, f));
    EXPECT_EQ(s.besvart, blokk_oppgaver(s, f));
    s.t.Iter = 1;
  }
}

// Fixed order: each task only to its owner; the final simulation, owned
// by the last worker, goes to it one task at a time.
TEST(Handout, FixedOrderHandsTasksOnlyToTheirOwners) {
  Skript s(dimensjoner(3, 5));
  Fordeling.FastRekkefolge = true;
  for (const std::int32_t f : {kFaseBaklengs, kFaseForlengs, kFaseSluttsim}) {
    ASSERT_EQ(s.fase(f), 0);
    for (const Sendt& x : s.sendt) EXPECT_EQ(x.arbeider, s.sett.Oppgavefordeling(x.oppgave, 2)) << x.oppgave;
    std::vector<int> svar = s.besvart;
    std::sort(svar.begin(), svar.end());
    EXPECT_EQ(svar, blokk_oppgaver(s, f));
    s.t.Iter = 1;
  }
  for (const Sendt& x : s.sendt) EXPECT_EQ(x.arbeider, 3);
  EXPECT_EQ(s.besvart, blokk_oppgaver(s, kFaseSluttsim));
  Fordeling.FastRekkefolge = false;
}

// A tag-0 answer: error 600 once, nothing more goes out, the answers
// still outstanding are collected (workers left idle), no stage work after
// it, status 600.
TEST(Handout, FailedTaskStopsTheHandOut) {
  Skript s(dimensjoner(3, 4));
  s.t.Iter = 1;
  s.feil_ved = blokk_oppgaver(s, kFaseForlengs)[4];  // the second stage's first task
  EXPECT_EQ(s.fase(kFaseForlengs), kFeilArbeider);
  EXPECT_TRUE(trace_has_error());
  EXPECT_TRUE(s.tr.innboks.empty());
  int hoyeste = 0;
  for (const Sendt& x : s.sendt) hoyeste = std::max(hoyeste, x.oppgave);
  EXPECT_LT(hoyeste, blokk_oppgaver(s, kFaseForlengs)[8]);  // nothing of the third stage
  EXPECT_FALSE(SDDPSkjema.NyIterasjon);
}

// A send that fails ends the phase at once with status 5 (the transport's
// ending ran and returned).
TEST(Handout, FailedSendReturnsAtOnce) {
  Skript s(dimensjoner(2, 3));
  s.tr.sendefeil = 1;
  EXPECT_EQ(s.fase(kFaseForlengs), kFeilPakketransport);
  EXPECT_EQ(s.endings, 1);
  EXPECT_TRUE(s.tr.innboks.empty());
}

// Tasks in flight per worker, followed live (answers come in the order the
// tasks went out, or the last one first): never more than the share, and
// the share reached while a stage has tasks enough; the fixed order holds
// one at a time whatever the share.
TEST(Handout, TasksInFlightPerWorker) {
  struct Fall {
    const char* navn;
    bool fast;
    std::int32_t dybde, P;
    bool lifo;
    int forventet;  // most tasks a worker held at once
  };
  const Fall fall[] = {
      {"two in flight", false, 2, 3, false, 2},  {"two in flight, last answer first", false, 2, 3, true, 2},
      {"three in flight", false, 3, 2, false, 3}, {"one in flight", false, 1, 3, false, 1},
      {"fixed order", true, 2, 3, false, 1},     {"fixed order, last answer first", true, 3, 3, true, 1},
  };
  for (const Fall& c : fall) {
    SCOPED_TRACE(c.navn);
    // Four price levels over two trial states: 8 tasks a backward stage.
    Skript s(dimensjoner(c.P, 8, 3, 2, 4));
    s.lifo = c.lifo;
    Fordeling.FastRekkefolge = c.fast;
    Fordeling.IFlukt = c.dybde;
    std::map<int, int> ute;
    int mest = 0;
    auto pakk = s.r.Pakk;
    s.r.Pakk = [&](SDDPTilstand& ts, std::int32_t w, std::int32_t j, std::int32_t f) {
      mest = std::max(mest, ++ute[w]);
      return pakk(ts, w, j, f);
    };
    auto pakkut = s.r.PakkUt;
    s.r.PakkUt = [&](SDDPTilstand& ts, std::int32_t merke, std::int32_t w) {
      --ute[w];
      return pakkut(ts, merke, w);
    };
    for (const std::int32_t f : {kFaseBaklengs, kFaseForlengs, kFaseBaklengs}) {
      ASSERT_EQ(s.fase(f), 0);
      std::vector<int> svar = s.besvart;
      std::sort(svar.begin(), svar.end());
      EXPECT_EQ(svar, blokk_oppgaver(s, f));
      s.t.Iter = 1;
    }
    EXPECT_EQ(mest, c.forventet);
    for (const auto& [w, n] : ute) EXPECT_EQ(n, 0) << "worker " << w;
    Fordeling.FastRekkefolge = false;
  }
}

// The default order keeps a worker on its own run of a stage's tasks, so
// it sets few price levels: with two workers and four levels of equal
// task counts, worker 1 starts each stage at level 1 and worker 2 at level 3,
// and the workers together change level at most once per level more than
// one worker alone (table order: levels 1, 1, 2, 2, ...). Handing out in
// table order, as before, made each worker visit every level.
TEST(Handout, DefaultOrderKeepsAWorkerOnItsOwnRun) {
  for (const bool lifo : {false, true}) {
    SCOPED_TRACE(lifo ? "last answer first" : "answers in order");
    Skript s(dimensjoner(2, 8, 3, 2, 4));
    s.lifo = lifo;
    s.t.Iter = 1;
    ASSERT_EQ(s.fase(kFaseBaklengs), 0);
    std::map<std::pair<int, int>, std::vector<int>> nivaaer;  // (stage, worker): levels in the order sent
    for (const Sendt& x : s.sendt) nivaaer[{x.steg, x.arbeider}].push_back(oppgave(s.sett, x.oppgave).Prisnivaa);
    std::set<int> stadier;
    for (const auto& [nokkel, liste] : nivaaer) stadier.insert(nokkel.first);
    ASSERT_EQ(stadier.size(), 3u);
    for (const int steg : stadier) {
      SCOPED_TRACE("stage " + std::to_string(steg));
      const std::vector<int>& en = nivaaer[{steg, 1}];
      const std::vector<int>& to = nivaaer[{steg, 2}];
      ASSERT_FALSE(en.empty());
      ASSERT_FALSE(to.empty());
      EXPECT_EQ(en.front(), 1);
      EXPECT_EQ(to.front(), 3);
      int skift = 0;
      for (const std::vector<int>* v : {&en, &to})
        for (std::size_t i = 0; i < v->size(); ++i) skift += i == 0 || (*v)[i] != (*v)[i - 1] ? 1 : 0;
      EXPECT_LE(skift, 4 + 2) << "level changes of the stage";
    }
  }
}

// Workers of unequal speed on a simulated clock: a task takes a worker 1
// unit at the price level it solved last in the stage and 5 units where it
// must set a new level (its stage LP loaded anew), the slow workers three
// times as long; answers come in the order they are done. The fast
// workers use up their runs first and take work of the slow workers' runs.
// The level changes of each stage, counted as the workers see them, stay
// at one per worker and run plus one per run another worker takes part of:
// with three slow workers the fast one, taking single tasks from whichever
// run had most left, went back and forth between the slow runs' levels
// (ten changes a stage instead of seven). Every task still goes out once.
TEST(Handout, DefaultOrderTakesOverWholeRunsAtAnotherLevel) {
  struct Fall {
    const char* navn;
    std::int32_t P, N, u;
    std::vector<int> sakte;  // workers three times as slow
    int hoyst;               // most level changes in a stage of all workers together
  };
  const Fall fall[] = {
      {"four workers, four levels, two slow", 4, 8, 4, {3, 4}, 4 + 2},
      {"four workers, four levels, three slow", 4, 12, 4, {2, 3, 4}, 4 + 3},
      {"three workers, two levels, one slow", 3, 12, 2, {3}, 3 + 2},
  };
  for (const Fall& c : fall) {
    SCOPED_TRACE(c.navn);
    Skript s(dimensjoner(c.P, c.N, 3, 2, c.u));
    s.t.Iter = 1;
    struct Svar {
      double ferdig;
      int arbeider, oppgave;
    };
    std::vector<Svar> ute;  // answers not yet taken in, in the order they are done
    std::map<int, double> fri;  // worker: when it is done with what it holds
    std::map<int, int> nivaa;  // worker: level of its last task of the stage
    std::map<int, int> steg_av;
    double naa = 0.0;
    std::map<int, int> skift;  // stage: level changes
    s.tr.ved_sending = [&](const SkriptPakketransport::Melding& m, SkriptPakketransport& tr) {
      const MPIOppgave o = oppgave(s.sett, m.merke);
      const int w = m.prosess;
      const bool ny = steg_av[w] != o.Steg || nivaa[w] != o.Prisnivaa;
      if (ny) ++skift[o.Steg];
      steg_av[w] = o.Steg;
      nivaa[w] = o.Prisnivaa;
      const bool treg = std::find(c.sakte.begin(), c.sakte.end(), w) != c.sakte.end();
      const double start = std::max(naa, fri[w]);
      fri[w] = start + (ny ? 5.0 : 1.0) * (treg ? 3.0 : 1.0);
      // The inbox in the order the answers are done (ties: the earlier send first).
      ute.push_back({fri[w], w, m.merke});
      std::stable_sort(ute.begin(), ute.end(), [](const Svar& a, const Svar& b) { return a.ferdig < b.ferdig; });
      tr.innboks.clear();
      for (const Svar& x : ute) tr.innboks.push_back({x.arbeider, x.oppgave, {}});
    };
    auto pakkut = s.r.PakkUt;
    s.r.PakkUt = [&](SDDPTilstand& ts, std::int32_t merke, std::int32_t w) -> int {
      if (ute.empty()) return 1;
      EXPECT_EQ(ute.front().oppgave, merke);
      naa = ute.front().ferdig;
      ute.erase(ute.begin());
      return pakkut(ts, merke, w);
    };
    ASSERT_EQ(s.fase(kFaseBaklengs), 0);
    std::vector<int> svar = s.besvart;
    std::sort(svar.begin(), svar.end());
    EXPECT_EQ(svar, blokk_oppgaver(s, kFaseBaklengs));
    ASSERT_EQ(skift.size(), 3u);
    for (const auto& [steg, n] : skift) {
      if (steg == 1) continue;  // one task per level
      EXPECT_LE(n, c.hoyst) << "stage " << steg;
    }
  }
}

// The pass seed travels in the two doubles beyond the task layout, exactly.
TEST(Handout, PassSeedRoundTrip) {
  SDDPTilstand t;
  MPIOppgavesett s;
  trace_init();
  ASSERT_EQ(AllokerMPIPakker(dimensjoner(2, 3), 1 << 20, s), 0);
  s.OppgavePakke.allocate_extents({s.Storrelser.Oppgavelengde + 2});
  for (const std::uint64_t fro : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{0xfedcba9876543210ULL}}) {
    oppgavefro_pakk(s, fro);
    EXPECT_EQ(oppgavefro_les(s), fro);
  }
}

}  // namespace
}  // namespace vardolin
