// The lock-step iteration loop with stand-in sweeps and passes: the stop
// rule (sweeps, forward passes, extra sweep, final iteration) over a table
// of limits and scripted trajectory changes, "-strategi", the limits of a
// head-correction first pass, the cost lines, the ring of start states, the
// end after a failed sweep or pass, and the head-correction check.
#include "sddp/loop/iteration_loop.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "../state/fixture.hpp"
#include "loop_fixture.hpp"
#include "../../support/temp_dir.hpp"
#include "sddp/cutfile/start_states_file.hpp"
#include "util/currency/currency.hpp"

namespace vardolin {
namespace {

using test::LoopEnded;
using test::LoopFixture;

struct StopCase {
  const char* name;
  std::int32_t sta, min;
  float fkonv;
  bool hode;      // a head-correction first pass (STAITER1/MINITER1 apply)
  bool strategi;  // "-strategi"
  std::vector<double> changes;
  // Expected.
  int sweeps, forward;
  bool extra;
  std::int32_t final_iter;  // -1: no final simulation
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopRule : public testing::TestWithParam<StopCase> {};

TEST_P(StopRule, Counts) {
  const StopCase& c = GetParam();
  LoopFixture f;
  f.changes = c.changes;
  if (c.hode) {
    SDDPParametre.STAITER1 = c.sta;
    SDDPParametre.MINITER1 = c.min;
    SDDPParametre.STAITER = 40;  // must not apply
    SDDPParametre.MINITER = 20;
    f.t.Hogdeomkjoring = true;
  } else {
    SDDPParametre.STAITER = c.sta;
    SDDPParametre.MINITER = c.min;
  }
  SDDPParametre.FKONV = c.fkonv;
  Programvalg.strategi = c.strategi ? -1 : 0;
  testing::internal::CaptureStdout();
  SDDPUtenMaster(f.t, f.routines());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(f.sweeps, c.sweeps);
  EXPECT_EQ(f.forward, c.forward);
  EXPECT_EQ(f.extra_sweeps, c.extra ? 1 : 0);
  EXPECT_EQ(f.final_iter, c.final_iter);
  EXPECT_EQ(f.final_runs, c.final_iter > 0 ? 1 : 0);
  // The solver stays open for the rerun of a head-correction pair.
  EXPECT_EQ(f.closed, c.hode ? 0 : 1);
  const std::size_t no_final = out.find(" Ikke avsluttende simulering");
  EXPECT_EQ(no_final != std::string::npos, c.strategi);
  if (no_final != std::string::npos) {
    EXPECT_EQ(out.find(" Ikke avsluttende", no_final + 1), std::string::npos);
  }
  EXPECT_FALSE(trace_has_error());
}

// Changes are per forward pass; a change of x is a weighted change x / 100.
INSTANTIATE_TEST_SUITE_P(
    Table, StopRule,
    testing::Values(
        // STAITER not above MINITER: stop at STAITER, no measure, no extra sweep.
        StopCase{"ShortStop", 3, 5, 3.0f, false, false, {50, 50, 50, 50, 50}, 4, 3, false, 4},
        // The change of pass 3 equals FKONV / 100 exactly: it stops.
        StopCase{"ChangeAtLimit", 10, 2, 3.0f, false, false, {50, 50, 3, 50}, 5, 3, true, 4},
        // Just above the limit it goes on; pass 4 stops below it.
        StopCase{"ChangeAboveLimit", 10, 2, 3.0f, false, false, {50, 50, 3.5, 1}, 6, 4, true, 5},
        // STAITER reached with a change still above the limit: extra sweep.
        StopCase{"StaiterAboveLimit", 4, 1, 3.0f, false, false, {50, 50, 50, 50, 50}, 6, 4, true, 5},
        // "-strategi": extra trial states, but no extra sweep or final simulation.
        StopCase{"Strategi", 4, 1, 3.0f, false, true, {50, 50, 50, 50, 50}, 5, 4, false, -1},
        StopCase{"StrategiShortStop", 3, 5, 3.0f, false, true, {50, 50, 50}, 4, 3, false, -1},
        // A head-correction first pass uses STAITER1 / MINITER1.
        StopCase{"HeadCorrectionLimits", 3, 1, 3.0f, true, false, {50, 50, 50, 50}, 5, 3, true, 4},
        StopCase{"HeadCorrectionShortStop", 2, 2, 3.0f, true, false, {50, 50, 50}, 3, 2, false, 3}),
    [](const testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

TEST(SDDPUtenMaster, ExtraTrialStatesGetTheFactorsCutToTheScenarios) {
  LoopFixture f(3);
  SDDPParametre.STAITER = 2;
  SDDPParametre.MINITER = 1;
  f.changes = {50, 50, 50};
  testing::internal::CaptureStdout();
  SDDPUtenMaster(f.t, f.routines());
  (void)testing::internal::GetCapturedStdout();
  EXPECT_EQ(f.extra_states, 1);
  EXPECT_EQ(f.faktorer, (std::vector<float>{-1.0f, 1.0f, -0.2f}));
  EXPECT_EQ(f.t.AntTilleggsfaktorer, 3);
  EXPECT_EQ(f.t.AntProvetilstander, 3);
  EXPECT_EQ(f.t.Kuttgrense, 20);  // the extra sweep may use every slot
}

TEST(SDDPUtenMaster, PureSimulationGoesStraightToTheFinalSimulation) {
  LoopFixture f;
  f.t.Sluttsimulering = true;
  testing::internal::CaptureStdout();
  SDDPUtenMaster(f.t, f.routines());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(f.sweeps, 0);
  EXPECT_EQ(f.final_runs, 1);
  EXPECT_EQ(f.final_iter, 1);
  EXPECT_EQ(out.find("Baklengs"), std::string::npos);
}

TEST(SDDPUtenMaster, CostLinesScaleAndDivide) {
  // Two price scenarios, E = 2, price scale 10: F-kost = Fkost / 1000 / S,
  // K-kost = Kkost / 1000 / E.
  LoopFixture f(2, 2);
  f.t.AntTilsigsutfall = 2;
  Valutaenhet.price_scale = 10;
  SDDPParametre.STAITER = 2;
  SDDPParametre.MINITER = 1;
  f.changes = {50, 20, 50};
  f.fkost = 400000.0;
  f.kkost = 90000.0;
  testing::internal::CaptureStdout();
  SDDPUtenMaster(f.t, f.routines());
  const std::string out = testing::internal::GetCapturedStdout();
  Valutaenhet = ValutaenhetRecord{};
  EXPECT_NE(out.find("  Baklengs gjennoml|p nummer   0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n  Forlengs gjennoml|p nummer   1\n"), std::string::npos) << out;
  // Iteration 1 (short line) and 2 (long line, weighted change 20 %).
  EXPECT_NE(out.find("  Iter:  1" + std::string(35, ' ') + "F-kost:         200.00\n" + std::string(45, ' ') +
                     "K-kost:          45.00\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("  Iter:   2  Vektet Mag.endring:  20.00 %    F-kost:         200.00\n" +
                     std::string(13, ' ') + "Endring summagasin:  20.00 %    K-kost:          45.00\n"),
            std::string::npos)
      << out;
}

TEST(IterationLines, ColumnsAndOverflow) {
  const auto k = kort_iterasjonslinje(1000, 1.0, 2.0);
  EXPECT_EQ(k[0].substr(0, 10), "  Iter:***");
  EXPECT_EQ(k[0].find("F-kost:"), 45u);
  EXPECT_EQ(k[1].find("K-kost:"), 45u);
  const auto l = lang_iterasjonslinje(1000, 0.5f, 0.25f, 1.0, 2.0);
  EXPECT_EQ(l[0].substr(0, 11), "  Iter:1000");
  EXPECT_EQ(l[0].find("F-kost:"), 45u);
  EXPECT_EQ(l[1].find("K-kost:"), 45u);
  EXPECT_EQ(l[0].substr(32, 7), "  50.00");
  EXPECT_EQ(l[1].substr(32, 7), "  25.00");
  EXPECT_EQ(baklengs_linje(1000), "  Baklengs gjennoml|p nummer ***");
}

TEST(RingAvStarttilstander, ChainsTheTrajectories) {
  // V = 2, T = 3, S = 2, W = 4: a pass shorter than 52 weeks reads its last week.
  LoopFixture f(3, 2, 4);
  auto& mv = f.magvol;
  for (std::int32_t s = 1; s <= 2; ++s)
    for (std::int32_t t = 1; t <= 3; ++t)
      for (std::int32_t i = 1; i <= 2; ++i) {
        mv(i, t, s, 4) = 100 * t + 10 * s + i;
        mv(i, t, s, 0) = -1;
      }
  f.t.PassPrisscenarier = 2;
  RingAvStarttilstander(f.t);
  EXPECT_EQ(mv(1, 1, 1, 0), 321);  // the last trajectory's end
  EXPECT_EQ(mv(2, 1, 1, 0), 322);
  EXPECT_EQ(mv(1, 1, 2, 0), 111);  // price scenario 2 of scenario 1 from price scenario 1
  EXPECT_EQ(mv(1, 2, 1, 0), 121);  // scenario 2 from the last price scenario of scenario 1
  EXPECT_EQ(mv(2, 3, 1, 0), 222);
  EXPECT_EQ(mv(1, 2, 2, 0), -1);  // t >= 2 and s >= 2 keep their start
  EXPECT_EQ(mv(1, 3, 2, 0), -1);
}

TEST(RingAvStarttilstander, ReadsWeek52OfALongerPass) {
  LoopFixture f(1, 1, 60);
  f.magvol(1, 1, 1, 52) = 5.0;
  f.magvol(1, 1, 1, 60) = 6.0;
  f.t.PassPrisscenarier = 1;
  RingAvStarttilstander(f.t);
  EXPECT_EQ(f.magvol(1, 1, 1, 0), 5.0);
}

TEST(SDDPUtenMaster, SeriesRingRunsAfterEachOrdinaryPass) {
  LoopFixture f(2, 1, 2);
  f.kk.SerieSimulering = -1;
  SDDPParametre.STAITER = 1;
  SDDPParametre.MINITER = 1;
  f.changes = {7};
  test::TempDir dir(true);
  testing::internal::CaptureStdout();
  SDDPUtenMaster(f.t, f.routines());
  (void)testing::internal::GetCapturedStdout();
  // Pass 1 left 17 in week 2 of both scenarios; the ring took it as start.
  EXPECT_EQ(f.magvol(1, 1, 1, 0), 17.0);
  EXPECT_EQ(f.magvol(1, 2, 1, 0), 17.0);
  // The final simulation in series leaves the start-reservoir file.
  std::vector<double> start(4, -1.0);
  ASSERT_EQ(LesStmagSerie(2, 2, 1, start), 0);
  EXPECT_EQ(start, (std::vector<double>{17.0, 0.0, 17.0, 0.0}));
}

TEST(SDDPUtenMaster, FailedSweepEndsTheProcess) {
  LoopFixture f;
  SDDPParametre.STAITER = 5;
  SDDPParametre.MINITER = 1;
  f.changes = {50, 50, 50, 50, 50};
  SDDPLoopRutiner r = f.routines();
  r.BaklengsGjennomlop = [&](SDDPTilstand&) {
    if (++f.sweeps == 2) trace_add_error(700, "stage solve failed");
  };
  testing::internal::CaptureStdout();
  EXPECT_THROW(SDDPUtenMaster(f.t, r), LoopEnded);
  (void)testing::internal::GetCapturedStdout();
  EXPECT_EQ(f.sweeps, 2);
  EXPECT_EQ(f.forward, 1);
  trace_init();
}

// Reference trajectories that are missing, or hold fewer weeks than a
// pass, end the loop with error 100 naming the counts when they are to be
// saved (at MINITER), rather than a convergence measure taken against
// stale values.
TEST(SDDPUtenMaster, TrajectoriesThatCannotBeSavedEndTheLoop) {
  for (const bool mangler : {true, false}) {
    SCOPED_TRACE(mangler ? "no reference array" : "a reference array of two weeks");
    LoopFixture f;
    SDDPParametre.STAITER = 5;
    SDDPParametre.MINITER = 1;
    f.changes = {50, 50, 50, 50, 50};
    if (mangler) {
      f.t.ForrigeMagvol.release();
    } else {
      f.t.ForrigeMagvol.allocate_extents({1, 2, 1, 2});
    }
    testing::internal::CaptureStdout();
    EXPECT_THROW(SDDPUtenMaster(f.t, f.routines()), LoopEnded);
    (void)testing::internal::GetCapturedStdout();
    EXPECT_EQ(f.sweeps, 2);
    EXPECT_EQ(f.forward, 1);
    EXPECT_EQ(f.feilstatus, 100);
    ASSERT_EQ(trace_errors().count(), 1);
    EXPECT_EQ(trace_errors().code(1), 100);
    EXPECT_NE(trace_errors().text(1).find("Iteration 1: the trajectories cannot be saved for the convergence measure "
                                          "(1 reservoirs, 2 scenarios, 1 price scenarios, 3 weeks)"),
              std::string::npos)
        << trace_errors().text(1);
    trace_init();
  }
}

TEST(SDDPUtenMaster, FailureOfAnotherProcessEndsThisOne) {
  // This process has no error; the agreement reports one elsewhere after
  // the first forward pass.
  LoopFixture f;
  SDDPParametre.STAITER = 5;
  SDDPParametre.MINITER = 1;
  f.changes = {50, 50, 50};
  SDDPLoopRutiner r = f.routines();
  int checks = 0;
  r.NoenFeil = [&](bool own) { return own || ++checks == 2; };
  testing::internal::CaptureStdout();
  EXPECT_THROW(SDDPUtenMaster(f.t, r), LoopEnded);
  (void)testing::internal::GetCapturedStdout();
  EXPECT_EQ(f.forward, 1);
  // The process records why it ends.
  EXPECT_TRUE(trace_has_error());
  trace_init();
}

TEST(SDDPUtenMaster, SolverThatDoesNotOpenEndsAfterTheFirstSweep) {
  LoopFixture f;
  SDDPLoopRutiner r = f.routines();
  r.AapneLPLoser = [] { return 4; };
  testing::internal::CaptureStdout();
  EXPECT_THROW(SDDPUtenMaster(f.t, r), LoopEnded);
  (void)testing::internal::GetCapturedStdout();
  EXPECT_EQ(f.sweeps, 1);
  EXPECT_EQ(f.feilstatus, 4);
  ASSERT_EQ(trace_errors().count(), 1);
  EXPECT_EQ(trace_errors().code(1), 100);
  EXPECT_EQ(trace_errors().text(1), "Error opening LP-solver.");
  trace_init();
}

TEST(SDDPUtenMaster, PrintIterationListSetsThePrintFlag) {
  LoopFixture f;
  SDDPParametre.STAITER = 3;
  SDDPParametre.MINITER = 5;
  f.changes = {1, 1, 1};
  PrintIteraListe = std::vector<std::int32_t>{2};
  std::vector<std::int32_t> printlp;
  SDDPLoopRutiner r = f.routines();
  auto forward = r.ForlengsGjennomlop;
  r.ForlengsGjennomlop = [&](SDDPTilstand& t) {
    if (!t.Sluttsimulering) printlp.push_back(Programvalg.printlp);
    forward(t);
  };
  testing::internal::CaptureStdout();
  SDDPUtenMaster(f.t, r);
  (void)testing::internal::GetCapturedStdout();
  EXPECT_EQ(printlp, (std::vector<std::int32_t>{0, -1, 0}));
  PrintIteraListe.reset();
}

TEST(SDDPUtenMaster, JobProgressAtEachCycleStart) {
  LoopFixture f;
  SDDPParametre.STAITER = 3;
  SDDPParametre.MINITER = 5;
  f.changes = {1, 1, 1};
  Programvalg.job = -1;
  std::vector<int> pct;
  SDDPLoopRutiner r = f.routines();
  r.Jobbframdrift = [&](int p) { pct.push_back(p); };
  testing::internal::CaptureStdout();
  SDDPUtenMaster(f.t, r);
  (void)testing::internal::GetCapturedStdout();
  // Iter x 100 / (STAITER + 2) at cycles 0..3; never 100 per cent.
  EXPECT_EQ(pct, (std::vector<int>{0, 20, 40, 60}));
}

TEST(SjekkHogdekorreksjon, PreparesTheRerunOnlyAfterAGoodFirstPass) {
  struct Case {
    bool hode;
    std::int32_t status;
    bool rerun;
  };
  for (const Case c : {Case{true, 0, true}, Case{true, 3, false}, Case{false, 0, false}}) {
    LoopFixture f;
    f.t.Hogdeomkjoring = c.hode;
    f.feilstatus = c.status;
    Programvalg.newhead = -1;
    double startkost = 55.0;
    testing::internal::CaptureStdout();
    SjekkHogdekorreksjon(f.t, &startkost);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(f.t.Omkjoring, c.rerun);
    EXPECT_EQ(startkost, c.rerun ? 0.0 : 55.0);
    EXPECT_EQ(Programvalg.newhead, c.rerun ? 0 : -1);
    EXPECT_EQ(out, c.rerun ? "  Filen HKORR.SDDP eksisterte ikke/ feil i inndata.\n"
                             "  VARDOLIN blir kjoert paa nytt med hogdekorreksjon!\n"
                           : "");
  }
}

}  // namespace
}  // namespace vardolin

namespace vardolin {
namespace {

TEST(KjorSDDPWithTheLoop, HeadCorrectionPairRunsBothPassesWithTheirLimits) {
  // No head-correction file: the first pass runs with STAITER1/MINITER1 and
  // keeps the solver open, the rerun with STAITER/MINITER closes it.
  test::SddpFixture f;
  f.m.IngenHogde = false;
  SDDPParametre.STAITER1 = 2;
  SDDPParametre.MINITER1 = 2;
  SDDPParametre.STAITER = 3;
  SDDPParametre.MINITER = 3;
  std::vector<int> forward_per_pass{0};
  std::vector<bool> hode_per_pass;
  int closed = 0, finals = 0;
  SDDPLoopRutiner loop;
  loop.AapneLPLoser = [] { return 0; };
  loop.LukkLPLoser = [&] { ++closed; };
  loop.BaklengsGjennomlop = [&](SDDPTilstand& t) {
    if (t.Iter == 0) {
      if (!hode_per_pass.empty()) forward_per_pass.push_back(0);
      hode_per_pass.push_back(t.Hogdeomkjoring);
    }
  };
  loop.ForlengsGjennomlop = [&](SDDPTilstand& t) {
    if (t.Sluttsimulering) {
      ++finals;
    } else {
      ++forward_per_pass.back();
    }
  };
  SDDPRutiner r;
  double startkost = 9.0;
  sett_laasesteg_rutiner(r, loop, &startkost);
  r.FellesStatus = [](std::int32_t s) { return s; };
  SDDPTilstand t;
  testing::internal::CaptureStdout();
  KjorSDDP(f.m, r, t);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(hode_per_pass, (std::vector<bool>{true, false}));
  EXPECT_EQ(forward_per_pass, (std::vector<int>{2, 3}));
  EXPECT_EQ(finals, 2);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(startkost, 0.0);
  EXPECT_NE(out.find("VARDOLIN blir kjoert paa nytt med hogdekorreksjon!"), std::string::npos);
  EXPECT_FALSE(trace_has_error());
}

}  // namespace
}  // namespace vardolin
