// Running the fitted model forward: the two linear combinations against
// hand-computed products, the draw of an alternative at the edges of the
// cumulative probabilities, the control simulation against the closed form
// of a lag-1 recursion with one certain alternative, and the new draws of the
// forward states (seeds, seasons starting after week 1, invalid weeks).
#include "inflow/simulation/simulation.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "inflow/random/uniform.hpp"
#include "support/temp_dir.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"

namespace vardolin {
namespace {

using ::testing::HasSubstr;

TEST(InflowSimulation, LinearCombinations) {
  // Phi = [[0.5, 0.1], [0.2, 0.3]] stored row by row.
  const std::vector<double> lagg = {0.5, 0.1, 0.2, 0.3};
  const std::vector<double> x = {1.0, 2.0};
  // B: 3 rows (alternatives) x 2 series, column-major; row 2 = (10, 20).
  const std::vector<double> b = {1.0, 10.0, 100.0, 2.0, 20.0, 200.0};
  std::vector<double> y(2, -1.0);
  TilsigLinKomb(2, lagg, x, y, b, 3, 2);
  EXPECT_DOUBLE_EQ(y[0], 10.0 + 0.5 * 1.0 + 0.1 * 2.0);
  EXPECT_DOUBLE_EQ(y[1], 20.0 + 0.2 * 1.0 + 0.3 * 2.0);

  // y = A1 M(2, :) + A2 v with A1 = [[1, 2], [3, 4]], M row 2 = (5, 6),
  // A2 = 2 I, v = (1, -1).
  const std::vector<double> a1 = {1.0, 3.0, 2.0, 4.0};
  const std::vector<double> a2 = {2.0, 0.0, 0.0, 2.0};
  const std::vector<double> m = {0.0, 5.0, 0.0, 0.0, 6.0, 0.0};
  const std::vector<double> v = {1.0, -1.0};
  std::vector<double> w(2, 99.0);
  TilsigLinKomb2(v, 2, 2, m, 3, a1, a2, 2, w);
  EXPECT_DOUBLE_EQ(w[0], 1.0 * 5 + 2.0 * 6 + 2.0);
  EXPECT_DOUBLE_EQ(w[1], 3.0 * 5 + 4.0 * 6 - 2.0);
}

TEST(InflowSimulation, AlternativeOfADraw) {
  struct Case {
    float u;
    std::vector<double> p;
    std::int32_t expected;
  };
  const std::vector<Case> cases = {
      {0.0F, {0.2, 0.8}, 1},    // a draw of 0
      {0.0F, {0.0, 1.0}, 1},    // cumulative 0 is still >= 0
      {0.2F, {0.25, 0.75}, 1},  // at most the first cumulative sum
      {0.5F, {0.25, 0.75}, 2},
      {0.95F, {0.3, 0.6}, 2},   // the sum stays below the draw: the last
      {0.9999999F, {1.0}, 1},   // one alternative of probability 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(alternativ_for_trekk(c.u, static_cast<std::int32_t>(c.p.size()), c.p), c.expected) << c.u;
  }
  reset_uniform();
  const std::vector<double> certain = {1.0};
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(trekk_alternativ(1, certain), 1);
  const std::vector<double> short_sum = {0.0, 0.0, 0.0};
  for (int i = 0; i < 100; ++i) EXPECT_GE(trekk_alternativ(3, short_sum), 1);
}

// One series, one alternative e of probability 1, Phi = 0.5: z_t = e + 0.5
// z_(t-1) from z_0 = 0, so z_t = 2 e (1 - 0.5^t) over both simulated years.
TEST(InflowSimulation, ControlSimulationFollowsTheRecursion) {
  test::TempDir dir(true);
  reset_files();
  const std::int32_t nuke = 52;
  PArray<double, 3> e;
  e.allocate_extents({1, 1, nuke});
  PArray<double, 2> p, mean, sd, lagg;
  p.allocate_extents({1, nuke});
  mean.allocate_extents({nuke, 1});
  sd.allocate_extents({nuke, 1});
  lagg.allocate_extents({11, 1});
  lagg(1, 1) = 0.5;
  for (std::int32_t w = 1; w <= nuke; ++w) {
    e(1, 1, w) = 1.0;
    p(1, w) = 1.0;
    mean(w, 1) = 10.0;
    sd(w, 1) = 2.0;
  }
  PArray<std::int32_t, 1> marks;
  marks.allocate_extents({nuke});
  for (auto& m : marks) m = 1;
  marks(1) = -1;
  const int unit = FREE_UNIT();
  ASSERT_EQ(opeseq(unit, "resmodsim.ut", "UNKNOWN", "WRITE"), 0);
  ASSERT_EQ(simuler_tilsig(e, nuke, 30, 1, 1, mean, sd, lagg, p, 1, marks, 2, unit), 0);
  EXPECT_FALSE(unit_is_open(unit));
  const std::string text = test::read_file("resmodsim.ut");
  std::vector<std::string> lines;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t nl = text.find('\n', pos);
    lines.push_back(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
  ASSERT_EQ(lines.size(), 4U + 104U);
  EXPECT_EQ(lines[0], " Sim. tilsig fraa residual, serie");
  EXPECT_EQ(lines[1], "  naarsim, nstoy, nsesong ");
  EXPECT_EQ(lines[2], "  2");
  EXPECT_EQ(lines[3], "  1 1");
  EXPECT_EQ(lines[4], "        12.0000");
  EXPECT_EQ(lines[5], "        13.0000");
  EXPECT_EQ(lines[6], "        13.5000");
  for (int t = 1; t <= 104; ++t) {
    const double z = 2.0 * (1.0 - std::pow(0.5, t));
    EXPECT_NEAR(std::stod(lines[static_cast<std::size_t>(3 + t)]), 10.0 + 2.0 * z, 0.5e-4) << t;
  }
}

TEST(InflowSimulation, ControlSimulationStopsAtAWeekWithoutSeason) {
  test::TempDir dir(true);
  reset_files();
  const std::int32_t nuke = 10;  // shorter than 52: only its own weeks are simulated
  PArray<double, 3> e;
  e.allocate_extents({1, 1, nuke});
  PArray<double, 2> p, mean, sd, lagg;
  p.allocate_extents({1, nuke});
  mean.allocate_extents({nuke, 1});
  sd.allocate_extents({nuke, 1});
  lagg.allocate_extents({1, 1});
  for (auto& v : p) v = 1.0;
  PArray<std::int32_t, 1> marks;
  marks.allocate_extents({nuke});
  for (auto& m : marks) m = 1;
  int unit = FREE_UNIT();
  ASSERT_EQ(opeseq(unit, "stmodsim.ut", "UNKNOWN", "WRITE"), 0);
  ASSERT_EQ(simuler_tilsig(e, nuke, 30, 1, 1, mean, sd, lagg, p, 1, marks, 3, unit), 0);
  const std::string text = test::read_file("stmodsim.ut");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4 + 3 * nuke);

  marks(4) = 0;
  unit = FREE_UNIT();
  ASSERT_EQ(opeseq(unit, "stmodsim.ut", "UNKNOWN", "WRITE"), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(simuler_tilsig(e, nuke, 30, 1, 1, mean, sd, lagg, p, 1, marks, 3, unit), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " Ugyldig verdi ses_naa:  0\n");
  EXPECT_FALSE(unit_is_open(unit));
}

// A model of two series and two seasons for the new draws; alternatives
// with probability 1 where the case asks for a certain draw.
struct DrawModel {
  std::int32_t nseralle = 2, nstoy = 3, nsesong = 2, nintv = 52, scen = 3;
  PArray<std::int32_t, 1> slutt;
  PArray<double, 3> stoy;
  PArray<double, 2> lagg, sanns;
  PArray<double, 3> state;
};

DrawModel draw_model(std::int32_t first_week, bool certain) {
  DrawModel m;
  m.slutt.allocate_bounds({0}, {2});
  m.slutt(0) = first_week - 1;  // run-time form: the week before the first season
  m.slutt(1) = 20;
  m.slutt(2) = 52;
  m.stoy.allocate_extents({m.nstoy, m.nseralle, m.nsesong});
  m.sanns.allocate_extents({m.nstoy, m.nsesong});
  m.lagg.allocate_extents({m.nseralle * m.nseralle + 10, m.nsesong});
  for (std::int32_t k = 1; k <= m.nsesong; ++k) {
    for (std::int32_t a = 1; a <= m.nstoy; ++a) {
      m.sanns(a, k) = certain ? (a == 1 ? 1.0 : 0.0) : 1.0 / 3.0;
      for (std::int32_t s = 1; s <= m.nseralle; ++s) m.stoy(a, s, k) = k * 10.0 + a + 0.1 * s;
    }
  }
  m.state.allocate_bounds({1, 1, 0}, {m.nseralle, m.scen, m.nintv});
  return m;
}

int draw(DrawModel& m, std::int32_t first, std::int32_t last, std::optional<std::uint64_t> seed, std::string* out) {
  testing::internal::CaptureStdout();
  const int status = nytt_trekk(m.nintv, first, last, m.scen, 1, m.nseralle, m.nstoy, m.nsesong, m.slutt, m.stoy,
                                m.lagg, m.sanns, m.state, seed);
  *out = testing::internal::GetCapturedStdout();
  return status;
}

TEST(InflowSimulation, SameSeedDrawsTheSameStates) {
  DrawModel a = draw_model(1, false);
  DrawModel b = draw_model(1, false);
  DrawModel c = draw_model(1, false);
  std::string out;
  ASSERT_EQ(draw(a, 1, 52, 20261217, &out), 0) << out;
  ASSERT_EQ(draw(b, 1, 52, 20261217, &out), 0);
  ASSERT_EQ(draw(c, 1, 52, 7, &out), 0);
  EXPECT_TRUE(std::equal(a.state.begin(), a.state.end(), b.state.begin()));
  EXPECT_FALSE(std::equal(a.state.begin(), a.state.end(), c.state.begin()));
  // Without a seed the clock seeds; the draw still fills every week.
  DrawModel d = draw_model(1, false);
  ASSERT_EQ(draw(d, 1, 52, std::nullopt, &out), 0);
  EXPECT_NE(d.state(1, 3, 52), 0.0);
}

// The first season starts in week 5: weeks 5..20 draw season 1 and 21..52
// season 2, and week 4 lies in no season.
TEST(InflowSimulation, FirstSeasonStartingAfterWeekOne) {
  DrawModel m = draw_model(5, true);
  // Phi = 0.5 I in both seasons.
  for (std::int32_t k = 1; k <= 2; ++k) {
    m.lagg(1, k) = 0.5;
    m.lagg(4, k) = 0.5;
  }
  std::string out;
  ASSERT_EQ(draw(m, 5, 52, 1, &out), 0) << out;
  EXPECT_EQ(out, "");
  for (std::int32_t s = 1; s <= m.scen; ++s) {
    EXPECT_DOUBLE_EQ(m.state(1, s, 5), 11.1);               // season 1, alternative 1, from z = 0
    EXPECT_DOUBLE_EQ(m.state(2, s, 6), 11.2 + 0.5 * 11.2);  // and on
    const double z20 = m.state(1, s, 20);
    EXPECT_DOUBLE_EQ(m.state(1, s, 21), 21.1 + 0.5 * z20);  // season 2
    EXPECT_EQ(m.state(1, s, 4), 0.0);
  }
  DrawModel early = draw_model(5, true);
  EXPECT_EQ(draw(early, 4, 52, 1, &out), 1);
  EXPECT_EQ(out, " Ugyldig verdi ses_naa:  0\n Nytt trekk ikke utfort \n");
}

TEST(InflowSimulation, OneSeasonGivesEveryWeekSeasonOne) {
  DrawModel m = draw_model(1, true);
  m.nsesong = 1;
  m.slutt(0) = 0;
  m.slutt(1) = 52;
  std::string out;
  ASSERT_EQ(draw(m, 1, 52, 3, &out), 0) << out;
  for (std::int32_t t = 1; t <= 52; ++t) EXPECT_DOUBLE_EQ(m.state(2, 2, t), 11.2) << t;  // Phi = 0
}

TEST(InflowSimulation, DrawBeyondTheStatesIsRefused) {
  DrawModel m = draw_model(1, true);
  std::string out;
  EXPECT_EQ(draw(m, 1, 53, 3, &out), 1);
  EXPECT_EQ(out, " Nytt trekk ikke utfort \n");
}

}  // namespace
}  // namespace vardolin
