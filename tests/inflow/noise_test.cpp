// Weekly residual noise: every year once per week when NY = NSTOY, in a
// shuffled order; week 1 taking the residual of week 2; centring; the
// correction against negative inflow (hand-computed cases, never in week 1);
// too few years; the shuffle index at the top of its range.
#include "inflow/noise/residual_noise.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "inflow/random/uniform.hpp"
#include "inflow/statistics/statistics.hpp"
#include "support/temp_dir.hpp"
#include "util/files/files.hpp"

namespace vardolin {
namespace {

using ::testing::HasSubstr;

// A one-season, 52-week data set of one series whose residual in column p
// is p itself, so every alternative tells which step it came from.
struct NoiseCase {
  std::int32_t nser = 1, nuke = 52, ny = 4, nstoy = 4;
  PArray<double, 2> residualer;
  PArray<std::int32_t, 1> marks, start;
  PArray<double, 3> data, kov, noise;
  PArray<double, 2> mean, sd, lagg;
  PArray<std::int32_t, 1> slutt;
};

NoiseCase make_case(std::int32_t ny, std::int32_t nstoy) {
  NoiseCase c;
  c.ny = ny;
  c.nstoy = nstoy;
  const std::int32_t steps = c.nuke * ny;
  c.slutt.allocate_bounds({0}, {1});
  c.slutt(0) = 1;
  c.slutt(1) = 52;
  c.marks.allocate_extents({steps});
  c.start.allocate_extents({2});
  Sesongadresser(c.slutt, 1, c.marks, 1, c.nuke, 52, ny, c.start);
  c.residualer.allocate_extents({1, steps});
  for (std::int32_t p = 1; p <= steps; ++p) c.residualer(1, p) = p;
  c.data.allocate_extents({c.nuke, ny, 1});
  for (std::int32_t y = 1; y <= ny; ++y) {
    for (std::int32_t w = 1; w <= c.nuke; ++w) c.data(w, y, 1) = 100.0 + w + y;
  }
  c.mean.allocate_extents({c.nuke, 1});
  c.sd.allocate_extents({c.nuke, 1});
  for (std::int32_t w = 1; w <= c.nuke; ++w) {
    c.mean(w, 1) = 100.0;
    c.sd(w, 1) = 1.0;
  }
  c.lagg.allocate_extents({11, c.nuke});
  c.kov.allocate_extents({1, 1, c.nuke});
  c.noise.allocate_extents({nstoy, 1, c.nuke});
  return c;
}

int run(NoiseCase& c, std::int32_t iklipp, std::string* out = nullptr) {
  testing::internal::CaptureStdout();
  const int status = res_lagstoy(c.residualer, c.nser, c.nuke, c.ny, c.marks, 1, c.start, c.data, c.mean, c.sd,
                                 c.lagg, c.kov, iklipp, c.noise, c.nstoy, "residualstoy.dat");
  const std::string text = testing::internal::GetCapturedStdout();
  if (out != nullptr) *out = text;
  return status;
}

// With NY = NSTOY every year appears once per week; the order changes
// between weeks; week 1 of the first year (no lag) takes week 2's residual.
TEST(InflowNoise, EveryYearOncePerWeek) {
  test::TempDir dir(true);
  reset_files();
  reset_uniform();
  NoiseCase c = make_case(4, 4);
  std::string out;
  ASSERT_EQ(run(c, 0, &out), 0) << out;
  std::set<std::vector<std::int32_t>> orders;
  for (std::int32_t w = 1; w <= c.nuke; ++w) {
    // Column of step t = (y - 1) 52 + w is t - 1, except step 1 (column 1).
    std::vector<double> expected;
    for (std::int32_t y = 1; y <= c.ny; ++y) {
      const std::int32_t t = (y - 1) * c.nuke + w;
      expected.push_back(t == 1 ? 1.0 : t - 1.0);
    }
    const double mean = std::accumulate(expected.begin(), expected.end(), 0.0) / c.ny;
    std::vector<double> got;
    std::vector<std::int32_t> order;
    for (std::int32_t a = 1; a <= c.nstoy; ++a) {
      got.push_back(c.noise(a, 1, w) + mean);
      order.push_back(static_cast<std::int32_t>(std::lround((c.noise(a, 1, w) + mean - expected[0]) / c.nuke)));
    }
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    for (std::size_t y = 0; y < got.size(); ++y) EXPECT_NEAR(got[y], expected[y], 1e-9) << w;
    orders.insert(order);
  }
  EXPECT_GT(orders.size(), 1U);
  // Week 1 holds the residual of week 2 of the first year (column 1).
  bool week2 = false;
  const double week1_mean = (1 + 52 + 104 + 156) / 4.0;
  for (std::int32_t a = 1; a <= c.nstoy; ++a) week2 = week2 || std::abs(c.noise(a, 1, 1) + week1_mean - 1.0) < 1e-9;
  EXPECT_TRUE(week2);
  // The file holds the weeks, read back as written.
  const std::string text = test::read_file("residualstoy.dat");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 52 * 4);
}

TEST(InflowNoise, OneAlternativeIsCentredToZero) {
  test::TempDir dir(true);
  reset_files();
  NoiseCase c = make_case(3, 1);
  ASSERT_EQ(run(c, 0), 0);
  for (std::int32_t w = 1; w <= c.nuke; ++w) EXPECT_EQ(c.noise(1, 1, w), 0.0) << w;
}

TEST(InflowNoise, FewerYearsThanAlternatives) {
  test::TempDir dir(true);
  reset_files();
  test::write_file("residualstoy.dat", "an earlier fit\n");
  NoiseCase c = make_case(3, 4);
  std::string out;
  EXPECT_EQ(run(c, 0, &out), 1);
  EXPECT_EQ(out, "   Antall aar i dataperioden     3 kan ikke  vaere mindre enn NSTOY     4\n");
  EXPECT_FALSE(std::filesystem::exists("residualstoy.dat"));
}

// Hand-computed corrections of one series in week 2 with two years: the
// previous week's standardised states are -1 and 1, Phi = 0.5, week 2 has
// mean 6.5 and standard deviation 2.
TEST(InflowNoise, CorrectionAgainstNegativeInflow) {
  struct Case {
    const char* what;
    double week2_y1, week2_y2;  // historical inflows of week 2
    double e;                   // noise before
    double expected;            // noise after
    std::int32_t corrections;
  };
  const std::vector<Case> cases = {
      // Bound 0: year 1 predicts 2 (-0.5 - 4) + 6.5 = -2.5, raised by 2.5 / 2.
      {"positive minimum", 5.0, 8.0, -4.0, -2.75, 1},
      // Bound -3 (the historical minimum): -2.5 and -0.5 stay above it.
      {"negative minimum, inside", -3.0, 8.0, -4.0, -4.0, 0},
      // Bound -3: year 1 predicts -4.5, raised by 1.5 / 2.
      {"negative minimum, below", -3.0, 8.0, -5.0, -4.25, 1},
      // Both years predict 7.5 and 9.5, well above the bound.
      {"no correction needed", 5.0, 8.0, 1.0, 1.0, 0},
  };
  for (const Case& c : cases) {
    PArray<double, 3> data;
    data.allocate_extents({2, 2, 1});
    data(1, 1, 1) = 10.0;
    data(1, 2, 1) = 20.0;
    data(2, 1, 1) = c.week2_y1;
    data(2, 2, 1) = c.week2_y2;
    PArray<double, 2> mean, sd;
    mean.allocate_extents({2, 1});
    sd.allocate_extents({2, 1});
    mean(1, 1) = 15.0;
    sd(1, 1) = 5.0;
    mean(2, 1) = 6.5;
    sd(2, 1) = 2.0;
    const std::vector<double> lagg = {0.5};
    std::vector<double> e = {c.e};
    std::int32_t n = -1, years = -1;
    klipp_negative(data, 2, 2, 1, 1, 2, mean, sd, lagg, e, n, years);
    EXPECT_DOUBLE_EQ(e[0], c.expected) << c.what;
    EXPECT_EQ(n, c.corrections) << c.what;
  }
}

// Week 1 is never corrected: with large negative residuals the clipped and
// unclipped noise agree in week 1 only.
TEST(InflowNoise, WeekOneIsNeverCorrected) {
  test::TempDir dir(true);
  reset_files();
  NoiseCase plain = make_case(4, 4);
  NoiseCase clipped = make_case(4, 4);
  for (NoiseCase* c : {&plain, &clipped}) {
    for (auto& v : c->residualer) v = -50.0 - v;
  }
  reset_uniform();
  ASSERT_EQ(run(plain, 0), 0);
  reset_uniform();
  ASSERT_EQ(run(clipped, 1), 0);
  for (std::int32_t a = 1; a <= 4; ++a) EXPECT_EQ(clipped.noise(a, 1, 1), plain.noise(a, 1, 1)) << a;
  bool differs = false;
  for (std::int32_t w = 2; w <= 52; ++w) differs = differs || clipped.noise(1, 1, w) != plain.noise(1, 1, w);
  EXPECT_TRUE(differs);
}

TEST(InflowNoise, ShuffleStaysAPermutation) {
  EXPECT_EQ(permutasjonsindeks(0.0F, 5), 1);
  EXPECT_EQ(permutasjonsindeks(0.5F, 4), 3);
  EXPECT_EQ(permutasjonsindeks(0.9999999F, 7), 7);
  EXPECT_EQ(permutasjonsindeks(1.0F, 5), 5);  // the top of the range stays in the list
  reset_uniform();
  std::vector<std::int32_t> list(40);
  std::iota(list.begin(), list.end(), 1);
  std::int32_t counter = -1;
  PERMUTER(list, 40, counter);
  EXPECT_EQ(counter, 0);
  std::vector<std::int32_t> sorted = list;
  std::sort(sorted.begin(), sorted.end());
  for (std::int32_t i = 1; i <= 40; ++i) EXPECT_EQ(sorted[static_cast<std::size_t>(i - 1)], i);
  EXPECT_FALSE(std::is_sorted(list.begin(), list.end()));
}

}  // namespace
}  // namespace vardolin
