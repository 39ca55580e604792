// Run period and stored-cut window.
#include "assembly/period/run_period.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace vardolin {
namespace {

// Checks how SettKjoreperiode turns the simulation and cut periods of a run control record into
// the whole period, the week counts, the stored-cut window and the water value weeks. A table
// drives it on hand-built period records; later tests let SettStandardUker create and fill those
// records first, an order that matters because the call leaves the window alone while they are
// absent. Table rows hold the inputs first, then the values expected in the record afterwards.
// Week counts run from the whole period's first week, not from the start of the period they belong
// to.
struct Case {
  const char* what;
  std::int32_t run_code;
  Ukeperiode sim;
  Ukeperiode cut;
  std::int32_t series;
  std::int32_t startcut_mode;
  // expected
  Ukeperiode whole;
  std::int32_t sim_count;
  std::int32_t cut_count;
  std::int32_t uses_stored_cuts;
  std::int32_t startcut_after;
  std::int32_t window_first, window_last, window_count;
  std::int32_t sim_end_first, sim_end_last;
};

TEST(RunPeriod, WholePeriodAndCutWindow) {
  // The cut file's window before the call: weeks 10..20.
  const Case cases[] = {
      {"parallel, cuts to the end", 0, {1, 104, 0}, {1, 104, 0}, 0, 0,
       {1, 104, 104}, 104, 104, 0, 0, 10, 20, 20, 100000, 0},
      {"parallel, new cuts end early", 0, {1, 104, 0}, {1, 52, 0}, 0, 0,
       {1, 104, 104}, 104, 52, -1, 1, 52, 104, 104, 104, 104},
      {"series, new cuts end early", 0, {1, 104, 0}, {1, 52, 0}, -1, 0,
       {1, 104, 104}, 104, 52, 0, 0, 10, 20, 20, 100000, 0},
      {"start-cut mode, cuts to the end", 0, {1, 104, 0}, {1, 104, 0}, 0, 1,
       {1, 104, 104}, 104, 104, -1, 1, 104, 104, 104, 104, 104},
      {"pure simulation", 10, {5, 56, 0}, {5, 30, 0}, 0, 0,
       {5, 56, 52}, 52, 26, -1, 0, 5, 56, 52, 100000, 0},
      {"continuation with start-cut mode", 1, {5, 56, 0}, {5, 30, 0}, 0, 1,
       {5, 56, 52}, 52, 26, -1, 1, 5, 56, 52, 56, 56},
      {"counts from the whole period's first week", 0, {10, 60, 0}, {5, 80, 0}, 0, 0,
       {5, 80, 76}, 56, 76, 0, 0, 10, 20, 16, 100000, 0},
      {"continuation without start-cut mode", 1, {5, 56, 0}, {5, 30, 0}, 0, 0,
       {5, 56, 52}, 52, 26, -1, 0, 5, 56, 52, 100000, 0},
      {"pure simulation with start-cut mode", 10, {5, 56, 0}, {5, 30, 0}, -1, 1,
       {5, 56, 52}, 52, 26, -1, 1, 5, 56, 52, 56, 56},
      {"series with start-cut mode, new cuts end early", 0, {1, 104, 0}, {1, 52, 0}, -1, 1,
       {1, 104, 104}, 104, 52, -1, 1, 52, 52, 52, 104, 104},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KjorekontrollRecord k = Kjorekontroll_mal();
    k.Simuleringsperiode = std::make_shared<Ukeperiode>(c.sim);
    k.Kuttperiode = std::make_shared<Ukeperiode>(c.cut);
    k.Totalperiode = std::make_shared<Ukeperiode>();
    k.SerieSimulering = c.series;
    k.Startkuttmodus = c.startcut_mode;
    // Cases that expect 10 and 20 afterwards show that the window was left alone. Its count is
    // still worked out: with a whole period from week 5 it is 20 - 5 + 1 = 16.
    k.KuttForsteUke = 10;
    k.KuttSisteUke = 20;
    // An inverted range, so a case that expects 100000 and 0 shows that no water value week was
    // set.
    k.ForsteVannverdiuke = 100000;
    k.SisteVannverdiuke = 0;
    // In a parallel run, new cuts that end before the simulation switch start-cut mode on: cuts to
    // week 52 of 104 move the window to 52..104 and both water value weeks to 104. In series the
    // same periods change nothing there, and with the mode already on they give the window 52..52.
    SettKjoreperiode(c.run_code, k);
    EXPECT_EQ(k.Totalperiode->forste, c.whole.forste);
    EXPECT_EQ(k.Totalperiode->siste, c.whole.siste);
    EXPECT_EQ(k.Totalperiode->antall, c.whole.antall);
    EXPECT_EQ(k.Simuleringsperiode->antall, c.sim_count);
    EXPECT_EQ(k.Kuttperiode->antall, c.cut_count);
    EXPECT_EQ(k.NyeKutt, c.uses_stored_cuts);
    EXPECT_EQ(k.Startkuttmodus, c.startcut_after);
    EXPECT_EQ(k.KuttForsteUke, c.window_first);
    EXPECT_EQ(k.KuttSisteUke, c.window_last);
    EXPECT_EQ(k.KuttAntallUker, c.window_count);
    EXPECT_EQ(k.ForsteVannverdiuke, c.sim_end_first);
    EXPECT_EQ(k.SisteVannverdiuke, c.sim_end_last);
  }
}

TEST(RunPeriod, NothingBeforeThePeriodRecordsExist) {
  KjorekontrollRecord k = Kjorekontroll_mal();
  const KjorekontrollRecord before = k;
  // With period records present, run code 10 moves the window to the whole period, so it would
  // show if the call went ahead here.
  SettKjoreperiode(10, k);
  EXPECT_EQ(k.NyeKutt, before.NyeKutt);
  EXPECT_EQ(k.KuttForsteUke, before.KuttForsteUke);
}

}  // namespace
}  // namespace vardolin

namespace vardolin {
namespace {

TEST(RunPeriod, DialogWeeksStoredInReusedPeriodRecords) {
  KjorekontrollRecord k = Kjorekontroll_mal();
  SettStandardUker(1, 104, 52, 0, k);
  ASSERT_TRUE(k.Simuleringsperiode && k.Kuttperiode && k.Totalperiode);
  const Ukeperiode* sim = k.Simuleringsperiode.get();
  const Ukeperiode* cut = k.Kuttperiode.get();
  const Ukeperiode* whole = k.Totalperiode.get();
  EXPECT_EQ(sim->forste, 1);
  EXPECT_EQ(sim->siste, 104);
  EXPECT_EQ(sim->antall, 0);
  EXPECT_EQ(cut->forste, 1);
  EXPECT_EQ(cut->siste, 52);
  // Until the run period is worked out, the whole period holds an inverted range and a zero count.
  EXPECT_EQ(whole->forste, 100000);
  EXPECT_EQ(whole->siste, 0);
  EXPECT_EQ(whole->antall, 0);
  EXPECT_EQ(k.SerieSimulering, 0);

  // The dialog asks again: the same records take the new answers.
  SettStandardUker(5, 60, 80, -1, k);
  // The records must be refilled in place: the raw pointers taken above are read again below and
  // would not follow a replacement.
  EXPECT_EQ(k.Simuleringsperiode.get(), sim);
  EXPECT_EQ(k.Kuttperiode.get(), cut);
  EXPECT_EQ(k.Totalperiode.get(), whole);
  EXPECT_EQ(sim->forste, 5);
  EXPECT_EQ(sim->siste, 60);
  EXPECT_EQ(cut->siste, 80);
  EXPECT_EQ(k.SerieSimulering, -1);

  // The run period from the stored answers: weeks 5..80, counts from week 5.
  SettKjoreperiode(0, k);
  EXPECT_EQ(whole->forste, 5);
  EXPECT_EQ(whole->siste, 80);
  EXPECT_EQ(whole->antall, 76);
  // The last week minus 5 plus 1: 60 gives 56, and 80 gives 76.
  EXPECT_EQ(sim->antall, 56);
  EXPECT_EQ(cut->antall, 76);
}

TEST(RunPeriod, ParallelRunWithEarlyEndOfNewCutsThroughTheDialog) {
  KjorekontrollRecord k = Kjorekontroll_mal();
  k.KuttForsteUke = 10;
  k.KuttSisteUke = 20;
  SettStandardUker(1, 104, 52, 0, k);
  // The stored answers alone must trigger the switch to start-cut mode, since cuts end in week 52,
  // the simulation in week 104, and series is 0.
  SettKjoreperiode(0, k);
  EXPECT_EQ(k.Startkuttmodus, 1);
  EXPECT_EQ(k.NyeKutt, -1);
  EXPECT_EQ(k.KuttForsteUke, 52);
  EXPECT_EQ(k.KuttSisteUke, 104);
  EXPECT_EQ(k.KuttAntallUker, 104);
  EXPECT_EQ(k.ForsteVannverdiuke, 104);
  EXPECT_EQ(k.SisteVannverdiuke, 104);
}

}  // namespace
}  // namespace vardolin
