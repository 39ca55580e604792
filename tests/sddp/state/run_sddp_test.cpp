// The SDDP top level with stand-in loop routines: the scheme choice, the
// head-correction pair (a rerun after a good first pass, none after a failed
// one, whichever process failed), the end after a refused set-up, and the
// start trial states from the model assembly's table, and the SDDP start
// time taken before the first pass.
#include "sddp/state/run_sddp.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "sddp/finalsim/final_simulation.hpp"

namespace vardolin {
namespace {

using test::SddpFixture;

// Stand-in routines that log their calls.
struct Log {
  std::vector<std::string> calls;
  SDDPRutiner routines() {
    SDDPRutiner r;
    r.SDDPUtenMaster = [this](SDDPTilstand& t) {
      calls.push_back("loop iter=" + std::to_string(t.Iter));
      t.Iter = 7;
    };
    r.SkrivKuttOgRapporter = [this](SDDPTilstand&) { calls.push_back("output"); };
    r.SjekkHogdekorreksjon = [this](SDDPTilstand& t) {
      calls.push_back("check");
      if (t.Hogdeomkjoring && *t.modell->Feilstatus == 0) t.Omkjoring = true;
    };
    r.SDDPMaster = [this](SDDPTilstand&) { calls.push_back("master"); };
    r.SDDPArbeider = [this](SDDPTilstand&) { calls.push_back("worker"); };
    r.FrigiPakker = [this](SDDPTilstand&) { calls.push_back("packs"); };
    r.FrigiTilsigsmodell = [this] { calls.push_back("inflow"); };
    r.AvsluttProsess = [this] { calls.push_back("end"); };
    r.FellesStatus = [](std::int32_t s) { return s; };
    return r;
  }
};

TEST(KjorSDDP, SchemeChoice) {
  struct Case {
    const char* name;
    std::int32_t processes, own;
    bool parallel, nomaster;
    std::vector<std::string> calls;
    bool master_worker;
  };
  const std::vector<std::string> lockstep{"loop iter=0", "output", "check", "inflow"};
  const Case cases[] = {
      {"one process", 1, 0, false, false, lockstep, false},
      {"parallel with -nomaster", 3, 1, true, true, lockstep, false},
      {"master", 3, 0, true, false, {"master", "packs", "inflow"}, true},
      {"worker", 3, 2, true, false, {"worker", "packs", "inflow"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SddpFixture f;
    MPIProsess.AntProsesser = c.processes;
    MPIProsess.ProsessNr = c.own;
    MPIProsess.Parallell = c.parallel ? -1 : 0;
    f.m.Nomaster = c.nomaster;
    Log log;
    SDDPTilstand t;
    KjorSDDP(f.m, log.routines(), t);
    EXPECT_EQ(log.calls, c.calls);
    EXPECT_EQ(SDDPSkjema.MasterArbeider, c.master_worker);
    EXPECT_EQ(SDDPSkjema.SluttsimFordelt, c.master_worker);
    // Every array is released at the end.
    EXPECT_FALSE(t.MagvolStart.has_storage());
    EXPECT_FALSE(t.Lager.Kuttkoeff.has_storage());
  }
  reset_mpi_prosess();
}

// A normal run without a head-correction file: the first pass of a pair.
void head_correction_pair(SddpFixture& f) {
  f.m.IngenHogde = false;
  f.m.Hogdebryter = true;
}

TEST(KjorSDDP, HeadCorrectionPairRunsTwiceFromAnEmptyStart) {
  SddpFixture f;
  head_correction_pair(f);
  Log log;
  SDDPRutiner r = log.routines();
  bool second_pass_checked = false;
  r.SDDPUtenMaster = [&](SDDPTilstand& t) {
    log.calls.push_back("loop iter=" + std::to_string(t.Iter) + (t.Hogdeomkjoring ? " pair" : ""));
    if (t.Omkjoring) {
      for (double v : t.Lager.Kuttkoeff) ASSERT_EQ(v, 0.0);
      second_pass_checked = true;
    }
    std::fill(t.Lager.Kuttkoeff.begin(), t.Lager.Kuttkoeff.end(), 4.0);
    t.Iter = 9;
  };
  SDDPTilstand t;
  KjorSDDP(f.m, r, t);
  const std::vector<std::string> expected{"loop iter=0 pair", "output", "check", "loop iter=0",
                                          "output",           "check",  "inflow"};
  EXPECT_EQ(log.calls, expected);
  EXPECT_TRUE(second_pass_checked);
  EXPECT_EQ(f.kjorestatus, 0);
  EXPECT_FALSE(trace_has_error());
}

TEST(KjorSDDP, FailedFirstPassOfThePairStartsNoRerun) {
  struct Case {
    const char* name;
    std::int32_t own_status;     // what this process's pass leaves
    std::int32_t other_status;   // the largest status of the other processes
  };
  const Case cases[] = {{"this process failed", 3, 0}, {"another process failed", 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SddpFixture f;
    head_correction_pair(f);
    Log log;
    SDDPRutiner r = log.routines();
    r.SkrivKuttOgRapporter = [&](SDDPTilstand& t) {
      log.calls.push_back("output");
      *t.modell->Feilstatus = c.own_status;
    };
    r.FellesStatus = [&](std::int32_t s) { return std::max(s, c.other_status); };
    SDDPTilstand t;
    KjorSDDP(f.m, r, t);
    const std::vector<std::string> expected{"loop iter=0", "output", "check", "inflow"};
    EXPECT_EQ(log.calls, expected);
    EXPECT_EQ(f.kjorestatus, std::max(c.own_status, c.other_status));
    ASSERT_EQ(trace_errors().count(), 1);
    EXPECT_EQ(trace_errors().code(1), 100);
  }
}

TEST(KjorSDDP, RefusedSetUpEndsTheProcessBeforeAnyPassOutput) {
  SddpFixture f;
  f.m.Kjorekode = kRenSimulering;
  f.kk.NyeKutt = -1;  // the cut file cannot be read
  Log log;
  SDDPTilstand t;
  KjorSDDP(f.m, log.routines(), t);
  const std::vector<std::string> expected{"end", "inflow"};
  EXPECT_EQ(log.calls, expected);
}

TEST(StartStates, TableOfTheAssemblyGoesIntoTheTrajectories) {
  // Two positions (module order 2, 1), five trial states, one price level,
  // weeks 0..2; position q, state j, week w holds 100q + 10j + w.
  PArray<double, 4> table;
  table.allocate({1, 1, 1, 0}, {2, 5, 1, 3});
  for (int q = 1; q <= 2; ++q)
    for (int j = 1; j <= 5; ++j)
      for (int w = 0; w <= 2; ++w) table(q, j, 1, w) = 100.0 * q + 10.0 * j + w;
  const std::vector<std::int32_t> order{2, 1};
  const std::vector<std::int32_t> row{1, 2};  // module m on row m

  struct Case {
    std::int32_t T;
  };
  for (const Case c : {Case{3}, Case{7}}) {
    SCOPED_TRACE(c.T);
    PArray<double, 4> magvol;
    magvol.allocate({1, 1, 1, 0}, {3, c.T, 2, 3});  // row 3 an inflow state
    std::fill(magvol.begin(), magvol.end(), -1.0);
    FyllStarttilstander(table, order, row, magvol);
    for (int s = 1; s <= 2; ++s) {
      for (int j = 1; j <= c.T; ++j) {
        // Week 0: trial state 1 for every scenario; position 1 is module 2.
        EXPECT_EQ(magvol(2, j, s, 0), 110.0);
        EXPECT_EQ(magvol(1, j, s, 0), 210.0);
        EXPECT_EQ(magvol(3, j, s, 0), 0.0);
        for (int w = 1; w <= 2; ++w) {
          EXPECT_EQ(magvol(2, j, s, w), j <= 5 ? 100.0 + 10.0 * j + w : 0.0) << j << " " << w;
          EXPECT_EQ(magvol(1, j, s, w), j <= 5 ? 200.0 + 10.0 * j + w : 0.0) << j << " " << w;
          EXPECT_EQ(magvol(3, j, s, w), 0.0);
        }
      }
    }
  }
}

TEST(StartStates, KjorSDDPStartsEveryPassFromTheTable) {
  SddpFixture f;
  PArray<double, 4> table;
  table.allocate({1, 1, 1, 0}, {2, 5, 1, 5});
  std::fill(table.begin(), table.end(), 8.0);
  const std::vector<std::int32_t> order{1, 2};
  f.m.Starttilstander = &table;
  f.m.Modulrekkefolge = order;
  Log log;
  SDDPRutiner r = log.routines();
  double seen = 0.0;
  r.SDDPUtenMaster = [&](SDDPTilstand&) { seen = f.magvol(2, 3, 2, 4); };
  SDDPTilstand t;
  KjorSDDP(f.m, r, t);
  EXPECT_EQ(seen, 8.0);
}

// KjorSDDP takes the SDDP start time from the final simulation's clock
// before the first pass, so the time to the final simulation counts from
// there (a stale start of an earlier run is replaced).
TEST(KjorSDDP, MarksTheSDDPStartBeforeTheFirstPass) {
  reset_sluttsimdata();
  Sluttsimdata.SDDPStart = -1.0;
  std::vector<double> ticks{42.0, 50.5};
  std::size_t next = 0;
  Sluttsimdata.Klokke = [&] { return ticks[std::min(next++, ticks.size() - 1)]; };
  SddpFixture f;
  Log log;
  SDDPRutiner r = log.routines();
  double start_in_pass = 0.0;
  r.SDDPUtenMaster = [&](SDDPTilstand& t) {
    start_in_pass = Sluttsimdata.SDDPStart;
    InitSluttsimulering(t);
  };
  SDDPTilstand t;
  KjorSDDP(f.m, r, t);
  EXPECT_EQ(start_in_pass, 42.0);
  EXPECT_EQ(Sluttsimdata.TidTilSluttsim, 8.5);
  reset_sluttsimdata();
}

}  // namespace
}  // namespace vardolin
