// Stage inflows of the fitted demo model, read back through its files:
// backward alternatives against the numbers written in TILSIG.SDDP, the
// week caches, the residual-noise weights, the forward history against the
// raw series and HentUkeTilsig, the split over load periods, the drawn
// states of -nytrekk and the new draw itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "config/options/model_options.hpp"
#include "config/parameters/sddp_parameters.hpp"
#include "hydro/weekly/weekly_flows.hpp"
#include "inflow/model/inflow_model.hpp"
#include "inflow/stage/stage_inflow.hpp"
#include "readback_fixture.hpp"

namespace vardolin::test {
namespace {

class StageInflowTest : public ReadBackTest {
 protected:
  void SetUp() override {
    ReadBackTest::SetUp();
    reset_model_options();
    reset_sddp_parameters();
  }
  void TearDown() override {
    reset_model_options();
    reset_sddp_parameters();
    ReadBackTest::TearDown();
  }
  // The demo with module 2's unregulated inflow from the series Q (not in
  // use by the model, scale 0.5) as variable 3; three scenarios in a chain.
  void prepare(int resstoy = 0) {
    fit_demo();
    set_.kobling(2).slot(kSlotUregulert) = set_.kobling(1).slot(kSlotMaksTapping);
    set_.kobling(2).slot(kSlotUregulert).Skala = 0.5;
    uregulert_ = {0, 3, 0};
    ntils_ = 3;
    set_.oppsett(kOppsettKjede) = -1;
    SDDPTilleggsparametre.RESSTOY = resstoy;
    int status = -1;
    const std::string out = stdout_of([&] { status = LesResidualstoy(arguments(3, resstoy), set_); });
    ASSERT_EQ(status, 0) << out;
    file_ = parse_model_file();
  }
  int call(int t, int i, int j, int a, bool backward, double& p, const Lastperiodevisning& lp = {}) {
    return StegTilsig(t, 1, kDemoWeeks, i, j, a, 3, set_, regulert_, per_module_, lp, p, backward);
  }
  double raw(int series, int year, int week) const {
    return values_[static_cast<std::size_t>(series)][static_cast<std::size_t>((year - 1) * kDemoWeeks + week - 1)];
  }
  double q_mean(int week) const {
    double sum = 0.0;
    for (int y = 1; y <= kDemoYears; ++y) sum += raw(1, y, week);
    return sum / kDemoYears;
  }

  ModelFileValues file_;
  std::vector<std::int32_t> per_module_{0, 3};  // module 1: none; module 2: variable 3
};

struct BackwardCase {
  int t, a, i, resstoy;
};

TEST_F(StageInflowTest, BackwardIsAlternativePlusLagOfTheTrialState) {
  for (const BackwardCase c : {BackwardCase{1, 1, 2, 0}, BackwardCase{20, 3, 1, 0}, BackwardCase{52, 4, 3, 0},
                               BackwardCase{30, 2, 2, 1}, BackwardCase{1, 4, 1, 1}}) {
    SCOPED_TRACE("week " + std::to_string(c.t) + " alternative " + std::to_string(c.a) + " state " +
                 std::to_string(c.i) + " RESSTOY " + std::to_string(c.resstoy));
    prepare(c.resstoy);
    const Tilsigsmodelldata& d = Tilsigsmodell();
    double p = -1.0;
    ASSERT_EQ(call(c.t, c.i, 1, c.a, true, p), 0);
    // The lag value is the trial state of the week before (week 0: the start
    // state, here the last week of the scenario before).
    std::array<double, 2> zprev{d.Tilsigstilstand(1, c.i, c.t - 1), d.Tilsigstilstand(2, c.i, c.t - 1)};
    if (c.t == 1) {
      const int before = c.i == 1 ? 3 : c.i - 1;
      EXPECT_EQ(zprev[0], d.Tilsigstilstand(1, before, 52));
      EXPECT_NE(zprev[0], 0.0);
    }
    const auto w = static_cast<std::size_t>(c.t - 1);
    for (int r = 0; r < 2; ++r) {
      const double e = c.resstoy == 0 ? file_.noise[static_cast<std::size_t>(c.a - 1)][static_cast<std::size_t>(r)]
                                       : d.Residualstoy(c.a, r + 1, c.t);
      const double z = e + file_.lag[static_cast<std::size_t>(r)][0] * zprev[0] +
                       file_.lag[static_cast<std::size_t>(r)][1] * zprev[1];
      EXPECT_NEAR(d.Stoyvektor(r + 1), z, 1e-9) << r;
      const double scale = r == 0 ? 1.0 : 2.0;
      const double W = scale * (file_.mean[static_cast<std::size_t>(r)][w] + file_.sd[static_cast<std::size_t>(r)][w] * z);
      EXPECT_EQ(d.Periodetilsig(r + 1), static_cast<double>(static_cast<float>(W))) << r;
    }
    // The series outside the model: no noise, only its weekly mean.
    EXPECT_EQ(d.Stoyvektor(3), 0.0);
    EXPECT_NEAR(d.Periodetilsig(3), 0.5 * q_mean(c.t), 1e-4);
    EXPECT_EQ(p, c.resstoy == 0 ? file_.prob[static_cast<std::size_t>(c.a - 1)] : 0.25);
    for (int m = 1; m <= 2; ++m) EXPECT_EQ(d.Modultilsig(m), 0.0F);
  }
}

TEST_F(StageInflowTest, WeekAlternativesAreCopiedOnlyWhenTheWeekChanges) {
  prepare();
  Tilsigsmodelldata& d = Tilsigsmodell();
  double p = 0.0;
  ASSERT_EQ(call(20, 1, 1, 1, true, p), 0);
  const double first = d.Stoyvektor(1);
  d.StoyAlternativ(1, 1, 1) += 100.0;
  ASSERT_EQ(call(20, 1, 1, 1, true, p), 0);
  EXPECT_EQ(d.Stoyvektor(1), first);  // the week's copy is reused
  ASSERT_EQ(call(21, 1, 1, 1, true, p), 0);
  const double lag = file_.lag[0][0] * d.Tilsigstilstand(1, 1, 20) + file_.lag[0][1] * d.Tilsigstilstand(2, 1, 20);
  EXPECT_NEAR(d.Stoyvektor(1) - lag, file_.noise[0][0] + 100.0, 1e-9);  // another week copies again
  // The weights follow the week's standard deviations.
  EXPECT_DOUBLE_EQ(d.TilsigsvektUke(2, 2), 2.0 * file_.sd[1][20]);
  EXPECT_EQ(d.TilsigsvektUke(3, 3), 0.0);
}

TEST_F(StageInflowTest, ForwardHistoryKeepsTheProbability) {
  prepare();
  const Tilsigsmodelldata& d = Tilsigsmodell();
  Lastperiodevisning lp;
  lp.maks_perioder = 3;
  for (const auto& [t, j] : {std::pair{1, 1}, std::pair{17, 4}, std::pair{52, 6}}) {
    double p = 0.77;
    ASSERT_EQ(call(t, 1, j, 2, false, p, lp), 0);
    EXPECT_EQ(p, 0.77);
    ASSERT_EQ(d.Periodetilsig.extent(1), 9);
    EXPECT_EQ(d.Periodetilsig(1), static_cast<double>(static_cast<float>(raw(0, j, t))));
    EXPECT_EQ(d.Periodetilsig(2), static_cast<double>(static_cast<float>(2.0 * raw(2, j, t))));
    EXPECT_EQ(d.Periodetilsig(3), static_cast<double>(static_cast<float>(0.5 * raw(1, j, t))));
    for (int k = 4; k <= 9; ++k) EXPECT_EQ(d.Periodetilsig(k), 0.0) << k;
    std::vector<float> reg(2), ureg(2);
    ASSERT_EQ(HentUkeTilsig(set_, 2, 1, 2, t, j, reg, ureg), 0);
    EXPECT_EQ(d.Modultilsig(1), reg[0] + ureg[0]);
    EXPECT_EQ(d.Modultilsig(2), reg[1] + ureg[1]);
  }
}

TEST_F(StageInflowTest, SplitOverLoadPeriods) {
  prepare();
  const Tilsigsmodelldata& d = Tilsigsmodell();
  const std::vector<std::int32_t> hours{84, 84};
  const std::vector<double> shares{0.25, 0.75};
  Lastperiodevisning lp;
  lp.maks_perioder = 2;
  double p = 0.0;
  // Backward: W split by the period shares.
  ASSERT_EQ(call(12, 2, 1, 3, true, p), 0);
  const std::vector<double> whole{d.Periodetilsig(1), d.Periodetilsig(2), d.Periodetilsig(3)};
  lp.per_periode = true;
  lp.uke_perioder = 2;
  lp.uke_timer = hours;
  lp.uke_andel = shares;
  ASSERT_EQ(call(12, 2, 1, 3, true, p, lp), 0);
  for (int v = 1; v <= 3; ++v) {
    EXPECT_NEAR(d.Periodetilsig(v), 0.25 * whole[static_cast<std::size_t>(v - 1)], 1e-4) << v;
    EXPECT_NEAR(d.Periodetilsig(3 + v), 0.75 * whole[static_cast<std::size_t>(v - 1)], 1e-4) << v;
  }
  // Forward history: each period's hours of the week's amount.
  ASSERT_EQ(call(12, 1, 2, 1, false, p, lp), 0);
  EXPECT_NEAR(d.Periodetilsig(1), 0.5 * raw(0, 2, 12), 1e-4);
  EXPECT_NEAR(d.Periodetilsig(4), 0.5 * raw(0, 2, 12), 1e-4);
  EXPECT_NEAR(d.Periodetilsig(3), 0.5 * 0.5 * raw(1, 2, 12), 1e-4);
  EXPECT_NEAR(d.Periodetilsig(6), 0.5 * 0.5 * raw(1, 2, 12), 1e-4);
  EXPECT_NEAR(d.Modultilsig(1), raw(0, 2, 12), 1e-3);
}

// The run's weeks on the one-year state table of the draw.
TEST(DrawWeeks, RunWeeksMapOntoTheInflowYear) {
  struct Tilfelle {
    const char* hva;
    std::int32_t NINTV, forste, siste;
    Trekkuker ventet;
  };
  for (const Tilfelle& t : {Tilfelle{"weeks 1-8", 52, 1, 8, {1, 8}},
                            Tilfelle{"a whole year", 52, 1, 52, {1, 52}},
                            Tilfelle{"weeks of the second year", 52, 53, 60, {1, 8}},
                            Tilfelle{"from mid-year to the year's end", 52, 27, 52, {27, 52}},
                            Tilfelle{"across the end of the year", 52, 40, 60, {1, 52}},
                            Tilfelle{"three years", 52, 1, 156, {1, 52}},
                            Tilfelle{"one week", 52, 105, 105, {1, 1}},
                            Tilfelle{"no inflow model", 0, 1, 8, {1, 0}},
                            Tilfelle{"no weeks", 52, 9, 8, {1, 0}}}) {
    SCOPED_TRACE(t.hva);
    const Trekkuker u = trekkuker(t.NINTV, t.forste, t.siste);
    EXPECT_EQ(u.forste, t.ventet.forste);
    EXPECT_EQ(u.siste, t.ventet.siste);
  }
}

TEST_F(StageInflowTest, ForwardDrawnStateAndTheNewDraw) {
  prepare();
  Tilsigsmodelldata& d = Tilsigsmodell();
  // Without -nytrekk the draw does nothing.
  const std::vector<double> before(d.Tilsigstilstand.span().begin(), d.Tilsigstilstand.span().end());
  ASSERT_EQ(TrekkNyStoy(kDemoWeeks, 1, kDemoWeeks, 3, 1, 7), 0);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), d.Tilsigstilstand.span().begin()));

  Programvalg.nytrekk = -1;
  std::string out = stdout_of([&] { ASSERT_EQ(TrekkNyStoy(kDemoWeeks, 1, kDemoWeeks, 3, 1, 7), 0); });
  const std::vector<double> drawn(d.Tilsigstilstand.span().begin(), d.Tilsigstilstand.span().end());
  EXPECT_FALSE(std::equal(before.begin(), before.end(), drawn.begin()));
  out = stdout_of([&] { ASSERT_EQ(TrekkNyStoy(kDemoWeeks, 1, kDemoWeeks, 3, 1, 7), 0); });
  EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), d.Tilsigstilstand.span().begin()));  // one seed, one draw
  EXPECT_EQ(d.Tilsigstilstand(3, 2, 30), 0.0);  // the series outside the model draws nothing

  // The forward stage takes the drawn state.
  double p = 0.5;
  ASSERT_EQ(call(30, 1, 2, 1, false, p), 0);
  const double z1 = d.Tilsigstilstand(1, 2, 30), z2 = d.Tilsigstilstand(2, 2, 30);
  EXPECT_EQ(d.Stoyvektor(1), z1);
  const float w1 = static_cast<float>(file_.mean[0][29] + file_.sd[0][29] * z1);
  const float w2 = static_cast<float>(2.0 * (file_.mean[1][29] + file_.sd[1][29] * z2));
  EXPECT_EQ(d.Periodetilsig(1), static_cast<double>(w1));
  EXPECT_EQ(d.Modultilsig(1), w1);
  EXPECT_NEAR(d.Modultilsig(2), w2 + 0.5 * q_mean(30), 1e-3);
  EXPECT_EQ(p, 0.5);
}

}  // namespace
}  // namespace vardolin::test
