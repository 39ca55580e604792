// Change-point compaction: the hourly, per-period and block rules in their
// 8-byte and 4-byte forms, checked against hand-counted steps, the 1e-9
// tolerance of the per-period rule, and outputs too small for the rule.
#include "series/compact/series_compact.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vardolin {
namespace {

// The points a rule produced, in 8 bytes whatever the form.
struct Points {
  int status = -1;
  std::int32_t count = -1;
  std::vector<std::int32_t> steps;
  std::vector<double> values;
};

template <typename V>
Points keep(int status, std::int32_t count, const std::vector<std::int32_t>& s, const std::vector<V>& v) {
  Points p{status, count, {}, {}};
  for (std::int32_t i = 0; i < count; ++i) {
    p.steps.push_back(s[static_cast<std::size_t>(i)]);
    p.values.push_back(static_cast<double>(v[static_cast<std::size_t>(i)]));
  }
  return p;
}

// Rule B through either form; outputs sized n d unless `room` says otherwise.
template <typename V>
Points scaled(const std::vector<std::int32_t>& H, const std::vector<std::int32_t>& K, const std::vector<float>& f,
              std::int32_t c, std::int32_t d, const std::vector<double>& table, std::int32_t akk, int room = -1) {
  const auto n = static_cast<std::int32_t>(H.size());
  const std::size_t size = room >= 0 ? static_cast<std::size_t>(room) : static_cast<std::size_t>(n * d);
  std::vector<V> x(table.begin(), table.end());
  std::vector<std::int32_t> s(size, -7);
  std::vector<V> v(size, V(-7));
  std::int32_t count = -1;
  int status = 0;
  if constexpr (std::is_same_v<V, double>) {
    status = KomprimerSkalertSerie(n, H, K, f, c, d, x, count, s, v, akk);
  } else {
    status = KomprimerSkalertSerieR4(n, H, K, f, c, d, x, count, s, v, akk);
  }
  Points p = keep(status, count, s, v);
  if (status != 0) p.steps = s;  // untouched outputs show through
  return p;
}

template <typename V>
Points hourly(const std::vector<std::int32_t>& map, std::int32_t c, std::int32_t d, const std::vector<double>& table,
              int room = -1) {
  const std::size_t size = room >= 0 ? static_cast<std::size_t>(room) : static_cast<std::size_t>(168 * d);
  std::vector<V> x(table.begin(), table.end());
  std::vector<std::int32_t> s(size, -7);
  std::vector<V> v(size, V(-7));
  std::int32_t count = -1;
  int status = 0;
  if constexpr (std::is_same_v<V, double>) {
    status = KomprimerTimeserie(map, c, d, x, count, s, v);
  } else {
    status = KomprimerTimeserieR4(map, c, d, x, count, s, v);
  }
  Points p = keep(status, count, s, v);
  if (status != 0) p.steps = s;
  return p;
}

template <typename V>
Points blocks(std::int32_t a, std::int32_t n, std::int32_t B, const std::vector<double>& table, int room = -1) {
  const std::size_t size =
      room >= 0 ? static_cast<std::size_t>(room) : static_cast<std::size_t>(n * (B < 1 ? 1 : B));
  std::vector<V> x(table.begin(), table.end());
  std::vector<std::int32_t> s(size, -7);
  std::vector<V> v(size, V(-7));
  std::int32_t count = -1;
  int status = 0;
  if constexpr (std::is_same_v<V, double>) {
    status = KomprimerSerie(a, n, B, x, count, s, v);
  } else {
    status = KomprimerSerieR4(a, n, B, x, count, s, v);
  }
  Points p = keep(status, count, s, v);
  if (status != 0) p.steps = s;
  return p;
}

// Hours 1..100 of the week in row 2, the rest in row 1.
std::vector<std::int32_t> row_two_first() {
  std::vector<std::int32_t> map(168, 1);
  for (int h = 0; h < 100; ++h) map[static_cast<std::size_t>(h)] = 2;
  return map;
}

struct Case {
  std::string what;
  std::function<Points()> run;
  std::vector<std::int32_t> steps;
  std::vector<double> values;
};

// Every case in the 8-byte and the 4-byte form: the values are exact in
// both, so the points must agree.
template <typename V>
std::vector<Case> rule_cases() {
  const std::vector<float> ones3 = {1.0F, 1.0F, 1.0F};
  return {
      // A constant input keeps its first point under every rule.
      {"A constant", [] { return hourly<V>(row_two_first(), 2, 3, {4, 4, 4, 4, 4, 4}); }, {1}, {4}},
      {"B constant", [=] { return scaled<V>({100, 40, 28}, {1, 2, 3}, ones3, 3, 2, {6, 6, 6, 6, 6, 6}, 2); },
       {1},
       {6}},
      // 0.1 is not exact as a 4-byte real: the later periods must be formed
      // in the same precision as the first point, or the constant would
      // change by 1.5e-9 at once.
      {"B constant 0.1 over 3 hours",
       [] { return scaled<V>({3, 165}, {1, 1}, {1.0F, 55.0F}, 1, 3, {0.3, 0.3, 0.3}, 1); },
       {1},
       {static_cast<double>(static_cast<V>(0.3) / V(3))}},
      {"C constant", [] { return blocks<V>(24, 7, 2, std::vector<double>(14, 2.5)); }, {1}, {2.5}},
      // The first hour lies in row 2: the series starts with row 2's value,
      // so a week whose hours all read row 2 is one point.
      {"A week starting in row 2",
       [] { return hourly<V>(std::vector<std::int32_t>(168, 2), 2, 2, {7, 3, 7, 3}); },
       {1},
       {3}},
      {"A row 2 then row 1", [] { return hourly<V>(row_two_first(), 2, 2, {7, 3, 7, 3}); }, {1, 101, 169, 269},
       {3, 7, 3, 7}},
      // 100 + 40 + 28 hours; only the third period of week 2 changes:
      // step 168 + 100 + 40 + 1.
      {"B step 309", [=] { return scaled<V>({100, 40, 28}, {1, 2, 3}, ones3, 3, 2, {5, 5, 5, 5, 5, 9}, 2); },
       {1, 309},
       {5, 9}},
      // 3.0 over 3 hours and 2.0 over 2 hours are both 1.0 an hour.
      {"B divide 3 hours / 2 hours",
       [] { return scaled<V>({3, 2}, {1, 2}, {1.0F, 1.0F}, 2, 1, {3.0, 2.0}, 1); },
       {1},
       {1}},
      // Without the division the same week changes at hour 4.
      {"B no divide", [] { return scaled<V>({3, 2}, {1, 2}, {1.0F, 1.0F}, 2, 1, {3.0, 2.0}, 0); }, {1, 4}, {3, 2}},
      // The factor scales the row: 0.5 of 8 equals 0.25 of 16, until row 2
      // holds 24 in week 2.
      {"B factors", [] { return scaled<V>({84, 84}, {1, 2}, {0.5F, 0.25F}, 2, 2, {8, 16, 8, 24}, 2); },
       {1, 253},
       {4, 6}},
      // Daily values of two weeks, the third value of the second block
      // changes: step 1 + 24 (7 + 2).
      {"C step 217",
       [] {
         return blocks<V>(24, 7, 2, {1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2});
       },
       {1, 217},
       {1, 2}},
      {"C back and forth", [] { return blocks<V>(1, 3, 2, {1, 2, 1, 1, 3, 3}); }, {1, 2, 3, 5}, {1, 2, 1, 3}},
      {"C no blocks: first point only", [] { return blocks<V>(24, 7, 0, {5, 6, 7, 8, 9, 10, 11}); }, {1}, {5}},
  };
}

template <typename V>
void check_rule_cases() {
  for (const Case& c : rule_cases<V>()) {
    SCOPED_TRACE(c.what);
    const Points p = c.run();
    ASSERT_EQ(p.status, 0);
    EXPECT_EQ(p.count, static_cast<std::int32_t>(c.steps.size()));
    EXPECT_EQ(p.steps, c.steps);
    EXPECT_EQ(p.values, c.values);
  }
}

TEST(CompactionRules, StepsAndValuesEightByteForms) { check_rule_cases<double>(); }
TEST(CompactionRules, StepsAndValuesFourByteForms) { check_rule_cases<float>(); }

// Rule B compares with the last stored point, not with the previous period:
// a drift of 4e-10 a week adds a point each time it has passed 1e-9, in
// both forms (the values lie near 0, where a 4-byte real resolves them).
TEST(CompactionRules, PerPeriodToleranceAgainstLastStoredPoint) {
  // Weeks 5 and 6 lie within 1e-9 of the point of week 4, week 7 beyond it.
  const std::vector<double> drift = {0.0, 4e-10, 8e-10, 1.2e-9, 1.6e-9, 2.0e-9, 2.4e-9};
  const Points wide = scaled<double>({168}, {1}, {1.0F}, 1, 7, drift, 2);
  const Points narrow = scaled<float>({168}, {1}, {1.0F}, 1, 7, drift, 2);
  for (const Points* p : {&wide, &narrow}) {
    ASSERT_EQ(p->status, 0);
    EXPECT_EQ(p->steps, (std::vector<std::int32_t>{1, 505, 1009}));
    ASSERT_EQ(p->values.size(), 3U);
    EXPECT_NEAR(p->values[1], 1.2e-9, 1e-16);
    EXPECT_NEAR(p->values[2], 2.4e-9, 1e-16);
  }
  // A step of exactly 1e-9 as a 4-byte real is not above the threshold.
  const double at_threshold = static_cast<double>(1.0e-9F);
  const Points edge = scaled<double>({168}, {1}, {1.0F}, 1, 2, {0.0, at_threshold}, 2);
  EXPECT_EQ(edge.count, 1);
}

// Outputs smaller than the rule needs (n d, 168 d, n B) are refused with
// status 1, count 0 and nothing written.
TEST(CompactionRules, OutputTooSmallIsRefused) {
  const std::vector<Case> cases = {
      {"B 8-byte n d - 1",
       [] { return scaled<double>({100, 68}, {1, 2}, {1.0F, 1.0F}, 2, 2, {1, 2, 3, 4}, 2, 3); }, {}, {}},
      {"B 4-byte n d - 1",
       [] { return scaled<float>({100, 68}, {1, 2}, {1.0F, 1.0F}, 2, 2, {1, 2, 3, 4}, 2, 3); }, {}, {}},
      {"A 8-byte 168 d - 1", [] { return hourly<double>(row_two_first(), 2, 2, {1, 2, 3, 4}, 335); }, {}, {}},
      {"A 4-byte 168 d - 1", [] { return hourly<float>(row_two_first(), 2, 2, {1, 2, 3, 4}, 335); }, {}, {}},
      {"C 8-byte n B - 1", [] { return blocks<double>(24, 7, 2, std::vector<double>(14, 1.0), 13); }, {}, {}},
      {"C 4-byte n B - 1", [] { return blocks<float>(24, 7, 2, std::vector<double>(14, 1.0), 13); }, {}, {}},
      {"C input shorter than n B", [] { return blocks<double>(24, 7, 2, std::vector<double>(13, 1.0)); }, {}, {}},
      {"C no steps per value", [] { return blocks<float>(0, 7, 1, std::vector<double>(7, 1.0)); }, {}, {}},
      {"C last step past the 4-byte range",
       [] { return blocks<double>(1 << 30, 2, 2, {1, 2, 3, 4}); }, {}, {}},
      {"B amount of a period of 0 hours",
       [] { return scaled<float>({0, 168}, {1, 1}, {1.0F, 1.0F}, 1, 1, {5}, 1); }, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Points p = c.run();
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(p.count, 0);
    for (std::int32_t s : p.steps) ASSERT_EQ(s, -7);
  }
}

}  // namespace
}  // namespace vardolin
