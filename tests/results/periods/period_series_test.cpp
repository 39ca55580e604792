// Result series from load-period values: the layouts by type code against
// hand-worked weeks, the spreading of quantities and the repeating of prices
// over a week's period sequence, and outputs too small for the layout.
#include "results/periods/period_series.hpp"

#include "series/periods/prisavsnitt.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace vardolin {
namespace {

constexpr float kJunk = -7.0F;      // what the caller left in the outputs
constexpr std::int32_t kJunkI = -7;
constexpr std::int32_t kTrue = -1;  // logical true

// One call's inputs and outputs; outputs start as junk so that untouched
// entries show.
struct Call {
  std::vector<std::int32_t> M = std::vector<std::int32_t>(168, 1);
  std::vector<std::int32_t> t, r;
  std::vector<float> f;
  std::int32_t L = 1, wa = 1, wb = 1, W = 1, S = 1;
  std::vector<float> x;
  std::int32_t P = 0;
  std::vector<std::int32_t> c, s;
  std::vector<float> v;
  std::int32_t per_period = 0, type = 121, divide = 0;
  bool same_layout = false;

  void outputs(std::size_t counts, std::size_t values) {
    c.assign(counts, kJunkI);
    s.assign(values, kJunkI);
    v.assign(values, kJunk);
  }
  int run() {
    return AvsnittTilTidsserie(M, static_cast<std::int32_t>(t.size()), t, r, f, L, wa, wb, W, S, x, P, c, v, s,
                               per_period, type, divide, same_layout);
  }
};

// Hours 1..100 of the week in row 1, the rest in row 2.
std::vector<std::int32_t> peak_then_offpeak() {
  std::vector<std::int32_t> map(168, 2);
  for (int h = 0; h < 100; ++h) map[static_cast<std::size_t>(h)] = 1;
  return map;
}

TEST(AvsnittTilTidsserie, FlexibleConstantSeriesIsOnePointAndZeros) {
  Call k;
  k.M = peak_then_offpeak();
  k.L = 2;
  k.W = 2;
  k.x = {4, 4, 4, 4};
  k.P = 168 * 2;
  k.outputs(1, 336);
  ASSERT_EQ(k.run(), 0);
  EXPECT_EQ(k.c[0], 1);
  EXPECT_EQ(k.s[0], 1);
  EXPECT_EQ(k.v[0], 4.0F);
  for (std::size_t i = 1; i < 336; ++i) {
    ASSERT_EQ(k.s[i], 0) << i;
    ASSERT_EQ(k.v[i], 0.0F) << i;
  }
}

TEST(AvsnittTilTidsserie, FlexiblePerPeriodDividedByHours) {
  // Period 1: 10 hours, 50 in row 1 -> 5 an hour; period 2: 158 hours, 316
  // in row 2 -> 2 an hour; week 2 repeats week 1 but for period 2 (158 -> 1).
  Call k;
  k.t = {10, 158};
  k.r = {1, 2};
  k.f = {1.0F, 1.0F};
  k.L = 2;
  k.W = 2;
  k.x = {50, 316, 50, 158};
  k.P = 4;
  k.per_period = kTrue;
  k.divide = 1;
  k.outputs(1, 4);
  ASSERT_EQ(k.run(), 0);
  EXPECT_EQ(k.c[0], 4);
  EXPECT_EQ(k.s, (std::vector<std::int32_t>{1, 11, 169, 179}));
  EXPECT_EQ(k.v, (std::vector<float>{5, 2, 5, 1}));
}

TEST(AvsnittTilTidsserie, FlexibleStepsRestartForEverySeries) {
  Call k;
  k.M = peak_then_offpeak();
  k.L = 2;
  k.W = 2;
  k.S = 2;
  k.x = {1, 1, 2, 2,   // series 1: one change, at week 2
         3, 4, 3, 4};  // series 2: changes within both weeks
  k.P = 336;
  k.outputs(2, 672);
  ASSERT_EQ(k.run(), 0);
  EXPECT_EQ(k.c, (std::vector<std::int32_t>{2, 4}));
  EXPECT_EQ(k.s[0], 1);
  EXPECT_EQ(k.s[1], 169);
  EXPECT_EQ(k.v[1], 2.0F);
  const std::vector<std::int32_t> second(k.s.begin() + 336, k.s.begin() + 340);
  EXPECT_EQ(second, (std::vector<std::int32_t>{1, 101, 169, 269}));
  EXPECT_EQ(k.v[336], 3.0F);
  EXPECT_EQ(k.v[337], 4.0F);
}

// Type 122 through the period sequence (no factors): wa = wb writes n values
// at 1..n and clears the rest; wa > wb only clears; c and s are not touched.
TEST(AvsnittTilTidsserie, PeriodSequenceWeeksAndClearing) {
  const struct {
    const char* what;
    std::int32_t wa, wb;
    std::vector<float> v;
  } cases[] = {
      {"wa = wb", 5, 5, {30, 30, 40, 0, 0, 0, 0, 0}},
      {"wa > wb", 6, 5, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Call k;
    k.type = 122;
    k.t = {60, 60, 48};
    k.r = {1, 1, 2};
    k.f = {0.5F, 0.5F, 1.0F};
    k.L = 2;
    k.W = 1;
    k.S = 2;
    k.wa = c.wa;
    k.wb = c.wb;
    k.x = {30, 40, 50, 60};
    k.P = 4;
    k.outputs(2, 8);
    ASSERT_EQ(k.run(), 0);
    std::vector<float> want = c.v;
    if (c.wa == c.wb) {  // series 2 in column 2
      want[4] = 50;
      want[5] = 50;
      want[6] = 60;
    }
    EXPECT_EQ(k.v, want);
    EXPECT_EQ(k.c, (std::vector<std::int32_t>{kJunkI, kJunkI}));
    EXPECT_EQ(k.s, std::vector<std::int32_t>(8, kJunkI));
  }
}

// The week's sequential periods of a definition with three load periods:
// 42 hours of period 1 split in two, 42 hours of period 2, 84 hours of
// period 3 split as 21 and 63. The factors are the hours of the sequential
// period over those of its load period.
struct Sequence {
  std::vector<std::int32_t> t, r;
  std::vector<float> f;
};

Sequence sequence_of(const Prisavsnitt& def) {
  Sequence q;
  for (std::int32_t u = 1; u <= def.NPENM_U; ++u) {
    const std::int32_t p = def.KryssTilLAkkAvsn(u);
    q.t.push_back(def.NTIMEN_U(u));
    q.r.push_back(p);
    q.f.push_back(static_cast<float>(def.NTIMEN_U(u)) / static_cast<float>(def.period_hours(p)));
  }
  return q;
}

Prisavsnitt three_periods_five_steps() {
  const std::int32_t hours[] = {42, 42, 84};
  std::vector<std::int32_t> map;
  for (int p = 1; p <= 3; ++p) map.insert(map.end(), static_cast<std::size_t>(hours[p - 1]), p);
  Prisavsnitt def = make_period_definition(3, hours, map);
  def.NPENM_U = 5;
  def.NTIMEN_U.allocate_extents({5});
  def.KryssTilLAkkAvsn.allocate_extents({5});
  const std::int32_t u_hours[] = {21, 21, 42, 21, 63};
  const std::int32_t u_period[] = {1, 1, 2, 3, 3};
  for (int u = 1; u <= 5; ++u) {
    def.NTIMEN_U(u) = u_hours[u - 1];
    def.KryssTilLAkkAvsn(u) = u_period[u - 1];
  }
  return def;
}

// Quantities are spread by the factors, prices repeated; weeks follow one
// another n apart. The divide switch 1000 (what the writers pass) divides
// nothing.
TEST(AvsnittTilTidsserie, ExpansionsOfQuantitiesAndPrices) {
  const Sequence q = sequence_of(three_periods_five_steps());
  const struct {
    const char* what;
    std::int32_t per_period;
    std::vector<float> week1, week2;
    std::vector<float> want;
  } cases[] = {
      {"spillage", kTrue, {10, 20, 40}, {4, 8, 80}, {5, 5, 20, 10, 30, 2, 2, 8, 20, 60}},
      {"price", 0, {30, 40, 50}, {31, 41, 51}, {30, 30, 40, 50, 50, 31, 31, 41, 51, 51}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Call k;
    k.type = 122;
    k.t = q.t;
    k.r = q.r;
    k.f = q.f;
    k.L = 3;
    k.W = 2;
    k.wa = 10;
    k.wb = 11;
    k.x = c.week1;
    k.x.insert(k.x.end(), c.week2.begin(), c.week2.end());
    k.P = 10;
    k.per_period = c.per_period;
    k.divide = 1000;
    k.outputs(1, 10);
    ASSERT_EQ(k.run(), 0);
    EXPECT_EQ(k.v, c.want);
  }
}

TEST(AvsnittTilTidsserie, QuantityStepsOfAWeekSumToTheWeek) {
  const Sequence q = sequence_of(three_periods_five_steps());
  const std::vector<float> weeks = {7.3F, 11.1F, 0.9F, 123.25F, 0.0F, 64.5F, 3.7F, 2.2F, 19.6F};
  Call k;
  k.type = 122;
  k.t = q.t;
  k.r = q.r;
  k.f = q.f;
  k.L = 3;
  k.W = 3;
  k.wb = 3;
  k.x = weeks;
  k.P = 15;
  k.per_period = kTrue;
  k.divide = 1000;
  k.outputs(1, 15);
  ASSERT_EQ(k.run(), 0);
  for (std::size_t w = 0; w < 3; ++w) {
    const double stored = std::accumulate(k.v.begin() + 5 * w, k.v.begin() + 5 * (w + 1), 0.0);
    const double total = std::accumulate(weeks.begin() + 3 * w, weeks.begin() + 3 * (w + 1), 0.0);
    EXPECT_NEAR(stored, total, 1e-4) << "week " << w + 1;
  }
}

// Type 122 per period with the divide switch 1: each value an hour.
TEST(AvsnittTilTidsserie, PeriodSequenceDividedByHours) {
  const Sequence q = sequence_of(three_periods_five_steps());
  Call k;
  k.type = 122;
  k.t = q.t;
  k.r = q.r;
  k.f = q.f;
  k.L = 3;
  k.x = {42, 84, 168};
  k.P = 5;
  k.per_period = kTrue;
  k.divide = 1;
  k.outputs(1, 5);
  ASSERT_EQ(k.run(), 0);
  EXPECT_EQ(k.v, (std::vector<float>{1, 1, 2, 2, 2}));
}

// One load period a week (NPENM = 1): type 123 copies the W values of every
// series as they stand, T = W; counts and steps stay as they were.
TEST(AvsnittTilTidsserie, WeeklyOneRowCopiedAsItStands) {
  Call k;
  k.type = 123;
  k.L = 1;
  k.W = 3;
  k.S = 2;
  k.x = {1.5F, 2.5F, 3.5F, 4.5F, 5.5F, 6.5F};
  k.P = 3;
  k.outputs(2, 6);
  ASSERT_EQ(k.run(), 0);
  EXPECT_EQ(k.v, k.x);
  EXPECT_EQ(k.c, (std::vector<std::int32_t>{kJunkI, kJunkI}));
  EXPECT_EQ(k.s, std::vector<std::int32_t>(6, kJunkI));
}

// Type 123 with more than one row compacts without clearing first.
TEST(AvsnittTilTidsserie, WeeklyManyRowsCompactedWithoutClearing) {
  Call k;
  k.type = 123;
  k.M = peak_then_offpeak();
  k.L = 2;
  k.W = 1;
  k.x = {4, 4};
  k.P = 168;
  k.outputs(1, 168);
  ASSERT_EQ(k.run(), 0);
  EXPECT_EQ(k.c[0], 1);
  EXPECT_EQ(k.s[0], 1);
  EXPECT_EQ(k.v[0], 4.0F);
  EXPECT_EQ(k.s[1], kJunkI);
  EXPECT_EQ(k.v[1], kJunk);
}

TEST(AvsnittTilTidsserie, OtherTypeCodesTouchNothing) {
  for (std::int32_t type : {124, 125, 0}) {
    Call k;
    k.type = type;
    k.L = 1;
    k.x = {9};
    k.P = 168;
    k.outputs(1, 168);
    ASSERT_EQ(k.run(), 0) << type;
    EXPECT_EQ(k.c[0], kJunkI);
    EXPECT_EQ(k.v, std::vector<float>(168, kJunk));
    EXPECT_EQ(k.s, std::vector<std::int32_t>(168, kJunkI));
  }
}

// Outputs smaller than the layout needs, and inputs that would be read past
// their end, are refused with status 1 and nothing written.
TEST(AvsnittTilTidsserie, TooSmallOrInconsistentIsRefused) {
  const Sequence q = sequence_of(three_periods_five_steps());
  auto hourly = [] {
    Call k;
    k.M = peak_then_offpeak();
    k.L = 2;
    k.W = 2;
    k.x = {1, 2, 3, 4};
    k.P = 336;
    k.outputs(1, 336);
    return k;
  };
  auto by_period = [&] {
    Call k;
    k.t = q.t;
    k.r = q.r;
    k.f = q.f;
    k.L = 3;
    k.W = 2;
    k.x = {1, 2, 3, 4, 5, 6};
    k.P = 10;
    k.per_period = kTrue;
    k.outputs(1, 10);
    return k;
  };
  auto sequence = [&] {
    Call k = by_period();
    k.type = 122;
    k.wa = 3;
    k.wb = 4;
    return k;
  };
  const struct {
    std::string what;
    std::function<Call()> make;
  } cases[] = {
      {"121 hourly P below 168 W", [&] { Call k = hourly(); k.P = 335; return k; }},
      {"121 per period P below n W", [&] { Call k = by_period(); k.P = 9; return k; }},
      {"123 per period P below n W", [&] { Call k = by_period(); k.type = 123; k.P = 9; return k; }},
      {"122 P below n (wb - wa + 1)", [&] { Call k = sequence(); k.P = 9; return k; }},
      {"121 values shorter than P S", [&] { Call k = hourly(); k.v.resize(335); return k; }},
      {"121 steps shorter than P S", [&] { Call k = hourly(); k.s.resize(335); return k; }},
      {"121 counts shorter than S", [&] { Call k = hourly(); k.S = 2; k.x.resize(8, 1); k.v.resize(672, kJunk);
                                          k.s.resize(672, kJunkI); return k; }},
      {"122 values shorter than P S", [&] { Call k = sequence(); k.v.resize(9); return k; }},
      {"123 copy values shorter than W S", [&] { Call k; k.type = 123; k.W = 3; k.x = {1, 2, 3}; k.outputs(1, 2);
                                                 return k; }},
      {"input shorter than W L S", [&] { Call k = hourly(); k.x.resize(3); return k; }},
      {"122 more weeks than the input holds", [&] { Call k = sequence(); k.wb = 5; k.P = 15; k.outputs(1, 15);
                                                    return k; }},
      {"row outside 1..L", [&] { Call k = sequence(); k.r[2] = 4; return k; }},
      {"hour map outside 1..L", [&] { Call k = hourly(); k.M[167] = 3; return k; }},
      {"121 per period with a factor missing", [&] { Call k = by_period(); k.f.resize(4); return k; }},
      {"division by a period of 0 hours", [&] { Call k = sequence(); k.divide = 1; k.t[4] = 0; return k; }},
      {"negative series count", [&] { Call k = hourly(); k.S = -1; return k; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Call k = c.make();
    const std::vector<std::int32_t> c0 = k.c, s0 = k.s;
    const std::vector<float> v0 = k.v;
    EXPECT_EQ(k.run(), 1);
    EXPECT_EQ(k.c, c0);
    EXPECT_EQ(k.s, s0);
    EXPECT_EQ(k.v, v0);
  }
}

}  // namespace
}  // namespace vardolin
