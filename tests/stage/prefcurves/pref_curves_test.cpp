// Tests of the preference-curve compaction: steps without quantity
// dropped, neighbouring steps merged, empty curves, protected key steps,
// padding to a common length, and padding beyond the step capacity.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "stage/prefcurves/pref_curves.hpp"

namespace vardolin::test {
namespace {

void step(Preferansekurvesett& s, std::int32_t j, std::int32_t c, std::int32_t g, real4 p2, real4 q2) {
  s.P1[s.pos(j, c, g)] = 100.0F + static_cast<real4>(j);
  s.P2[s.pos(j, c, g)] = p2;
  s.Q1[s.pos(j, c, g)] = 200.0F + static_cast<real4>(j);
  s.Q2[s.pos(j, c, g)] = q2;
}

// Steps 1, 2, ... of curve c in group g as (price, quantity) pairs.
void steps(Preferansekurvesett& s, std::int32_t c, std::int32_t g, std::initializer_list<std::pair<real4, real4>> list) {
  std::int32_t j = 0;
  for (const auto& [p2, q2] : list) step(s, ++j, c, g, p2, q2);
}

// The compacted step counts and the padded length.
struct Compacted {
  std::vector<std::int32_t> counts;
  std::int32_t T = -1;
};
Compacted compact(Preferansekurvesett& s) {
  Compacted r;
  FinnModulkobling(s, r.counts, r.T);
  return r;
}

struct Step {
  real4 p1, p2, q1, q2;
};
Step at(const Preferansekurvesett& s, std::int32_t j, std::int32_t c, std::int32_t g) {
  const std::size_t i = s.pos(j, c, g);
  return {s.P1[i], s.P2[i], s.Q1[i], s.Q2[i]};
}

TEST(StagePreferenceCurves, DropMergeAndPad) {
  Preferansekurvesett s;
  s.alloker(5, 2, 1, 1);
  // Curve 1: 1 and 2 share price and sign (merged to 8); 3 has no quantity;
  // 4 has the same price but the other sign; 5 the same price as 1 but is
  // no neighbour of it in the list.
  steps(s, 1, 1, {{10, 5}, {10, 3}, {15, 0}, {10, -2}, {10, 1}});
  s.nokkel(1, 1, 1) = 4;
  // Curve 2: no step at all.
  const auto [counts, T] = compact(s);
  EXPECT_EQ(counts, (std::vector<std::int32_t>{3, 1}));
  EXPECT_EQ(T, 3);  // at most 2 positive and 1 negative steps
  const Step a = at(s, 1, 1, 1), b = at(s, 2, 1, 1), c = at(s, 3, 1, 1);
  EXPECT_EQ(a.p2, 10.0F);
  EXPECT_EQ(a.q2, 8.0F);
  EXPECT_EQ(a.p1, 101.0F);
  EXPECT_EQ(b.q2, -2.0F);
  EXPECT_EQ(b.p1, 104.0F);  // carried with its step
  EXPECT_EQ(b.q1, 204.0F);
  EXPECT_EQ(c.q2, 1.0F);
  EXPECT_EQ(s.nokkel(1, 1, 1), 2);  // the key step followed its step
  // The empty curve: one step of price and quantity 1e6, then one positive
  // and one negative pad.
  EXPECT_EQ(at(s, 1, 2, 1).p2, 1.0e6F);
  EXPECT_EQ(at(s, 1, 2, 1).q2, 1.0e6F);
  const Step p = at(s, 2, 2, 1), n = at(s, 3, 2, 1);
  EXPECT_EQ(p.p1, 0.0F);
  EXPECT_EQ(p.p2, 0.0F);
  EXPECT_EQ(p.q1, 1.0e-7F);
  EXPECT_EQ(p.q2, 1.0e-7F);
  EXPECT_EQ(n.q1, -1.0e-7F);
  EXPECT_EQ(n.q2, -1.0e-7F);
}

TEST(StagePreferenceCurves, EmptyKeyStepSurvives) {
  Preferansekurvesett s;
  s.alloker(3, 1, 1, 2);
  steps(s, 1, 1, {{1, 0}, {2, 3}, {3, -0.0F}});
  s.nokkel(1, 1, 1) = 3;
  s.nokkel(2, 1, 1) = 1;
  const auto [counts, T] = compact(s);
  // Both key steps got 2e-7 and stay; all three remain in place.
  EXPECT_EQ(counts, (std::vector<std::int32_t>{3}));
  EXPECT_EQ(at(s, 1, 1, 1).q2, 2.0e-7F);
  EXPECT_EQ(at(s, 3, 1, 1).q2, 2.0e-7F);
  EXPECT_EQ(s.nokkel(1, 1, 1), 3);
  EXPECT_EQ(s.nokkel(2, 1, 1), 1);
  EXPECT_EQ(T, 3);
}

TEST(StagePreferenceCurves, KeyIndexFollowsACompactedStep) {
  Preferansekurvesett s;
  s.alloker(4, 1, 1, 1);
  steps(s, 1, 1, {{1, 0}, {2, 0}, {3, 0}, {4, -5}});
  s.nokkel(1, 1, 1) = 3;
  const auto [counts, T] = compact(s);
  EXPECT_EQ(counts, (std::vector<std::int32_t>{2}));
  EXPECT_EQ(s.nokkel(1, 1, 1), 1);
  EXPECT_EQ(at(s, 1, 1, 1).p2, 3.0F);
  EXPECT_EQ(at(s, 2, 1, 1).q2, -5.0F);
  EXPECT_EQ(T, 2);
}

TEST(StagePreferenceCurves, PaddingBeyondTheStepCapacity) {
  // Two steps of room; one curve has two positive steps, the other two
  // negative ones, so every curve needs 2 + 2 positions.
  Preferansekurvesett s;
  s.alloker(2, 2, 1, 0);
  steps(s, 1, 1, {{1, 1}, {2, 1}});
  steps(s, 2, 1, {{1, -1}, {2, -1}});
  const auto [counts, T] = compact(s);
  EXPECT_EQ(T, 4);
  ASSERT_GE(s.Plasser, 4);
  EXPECT_EQ(s.P2.size(), static_cast<std::size_t>(s.Plasser) * 2);
  EXPECT_EQ(counts, (std::vector<std::int32_t>{2, 2}));
  // Steps stay in place; curve 1 gets two negative pads, curve 2 two positive.
  EXPECT_EQ(at(s, 2, 1, 1).p2, 2.0F);
  EXPECT_EQ(at(s, 3, 1, 1).q2, -1.0e-7F);
  EXPECT_EQ(at(s, 4, 1, 1).q2, -1.0e-7F);
  EXPECT_EQ(at(s, 2, 2, 1).q2, -1.0F);
  EXPECT_EQ(at(s, 3, 2, 1).q2, 1.0e-7F);
  EXPECT_EQ(at(s, 4, 2, 1).q2, 1.0e-7F);
}

TEST(StagePreferenceCurves, NoCurves) {
  Preferansekurvesett s;
  s.alloker(3, 0, 2, 1);
  const auto [counts, T] = compact(s);
  EXPECT_EQ(T, 0);
  EXPECT_TRUE(counts.empty());
}

}  // namespace
}  // namespace vardolin::test
