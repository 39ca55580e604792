// Tests of the cut formation over plain arrays: the dual accumulation, the
// transition-weighted cuts of the week before with their slot choice and
// scores, and the end-value tangent cuts with the end-level mapping.
#include "sddp/backward/cut_formation.hpp"
#include "one_area_water_values.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vardolin {
namespace {

// A store of 2 weeks with L coefficients, C slots and K levels.
KuttLager store(std::int32_t c, std::int32_t d, std::int32_t e, std::int32_t C, std::int32_t K) {
  KuttLager s;
  s.AntKuttmagasin = c;
  s.AntTilsigsledd = d;
  s.AntStartledd = e;
  s.Kuttkapasitet = C;
  s.AntPrisnivaa = K;
  s.AntKuttuker = 2;
  s.Forsteuke = 1;
  s.Sisteuke = 2;
  AllokerKuttLager(s);
  return s;
}

TEST(AkkumulerKuttkoeff, MinusWeightedDualsWithTheInflowMatrixNotTransposed) {
  // c = 2, d = 2, e = 1; A = [1 2; 3 4] column-major {1, 3, 2, 4}.
  const std::vector<double> mag{2.0, -1.0}, tils{1.0, 10.0}, enh{5.0}, A{1.0, 3.0, 2.0, 4.0};
  std::vector<double> v{1.0, 1.0, 0.0, 0.0, 0.0};
  AkkumulerKuttkoeff(2, 2, 1, mag, tils, enh, v, 0.5, A);
  // A x tils = (1 + 20, 3 + 40) = (21, 43).
  const std::vector<double> want{1.0 - 1.0, 1.0 + 0.5, -10.5, -21.5, -2.5};
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_DOUBLE_EQ(v[i], want[i]) << i;
}

TEST(AkkumulerKuttkoeff, ShortVectorIsNotWrittenPast) {
  const std::vector<double> mag{1.0, 1.0}, tils{1.0}, enh{1.0}, A{1.0};
  std::vector<double> v(2, 0.0);
  AkkumulerKuttkoeff(2, 1, 1, mag, tils, enh, v, 1.0, A);
  EXPECT_DOUBLE_EQ(v[0], -1.0);
  EXPECT_DOUBLE_EQ(v[1], -1.0);
}

// Problem 1's cuts at stage level 1 (100; 2, 0.5) and level 2 (160; 3, 1).
struct TwoLevelResult {
  std::vector<double> koeff{2.0, 0.5, 3.0, 1.0};
  std::vector<double> konst{100.0, 160.0};
  Stegresultat r;
  TwoLevelResult() {
    r.L = 2;
    r.K = 2;
    r.problemer = 1;
    r.problemrom = 1;
    r.koeff = koeff;
    r.konst = konst;
  }
};

TEST(DannKuttForrigeUke, TransitionWeightsMixTheStageLevels) {
  TwoLevelResult res;
  // pi(1->1, 1->2; 2->1, 2->2) = (0.7, 0.3; 0.4, 0.6), (k, m) at (m-1)K + k-1.
  const std::vector<double> pi{0.7, 0.4, 0.3, 0.6};
  res.r.overgang = pi;
  KuttLager s = store(2, 0, 0, 4, 2);
  std::vector<std::int32_t> liste(4);
  std::int32_t m = 0;
  EXPECT_EQ(DannKuttForrigeUke(res.r, 1, 4, s, liste, m), 10);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(s.AntKutt(1), 1);
  EXPECT_NEAR(s.Kuttkonst(1, 1, 1), 118.0, 1e-12);
  EXPECT_NEAR(s.Kuttkoeff(1, 1, 1, 1), 2.3, 1e-12);
  EXPECT_NEAR(s.Kuttkoeff(2, 1, 1, 1), 0.65, 1e-12);
  EXPECT_NEAR(s.Kuttkonst(1, 2, 1), 136.0, 1e-12);
  EXPECT_NEAR(s.Kuttkoeff(1, 1, 2, 1), 2.6, 1e-12);
  EXPECT_NEAR(s.Kuttkoeff(2, 1, 2, 1), 0.8, 1e-12);
  EXPECT_EQ(s.Kuttaktivitet(1, 1, 1), 10);
  EXPECT_EQ(s.AntKutt(2), 0);  // the stage's own week is not touched
}

TEST(DannKuttForrigeUke, NoPriceModelSumsTheLevels) {
  TwoLevelResult res;
  KuttLager s = store(2, 0, 0, 4, 2);
  std::vector<std::int32_t> liste(4);
  std::int32_t m = 0;
  DannKuttForrigeUke(res.r, 1, 4, s, liste, m);
  for (std::int32_t k = 1; k <= 2; ++k) {
    EXPECT_DOUBLE_EQ(s.Kuttkonst(1, k, 1), 260.0);
    EXPECT_DOUBLE_EQ(s.Kuttkoeff(1, 1, k, 1), 5.0);
    EXPECT_DOUBLE_EQ(s.Kuttkoeff(2, 1, k, 1), 1.5);
  }
}

TEST(DannKuttForrigeUke, SlotChoiceAndScore) {
  struct Case {
    std::vector<std::int32_t> scores;  // slots 1..q
    std::int32_t q, R, C, problems;
    std::vector<std::int32_t> slots;
    std::int32_t antkutt, sigma;
  };
  const std::vector<Case> cases{
      {{5, 2, 9, 3}, 4, 6, 6, 3, {5, 6, 2}, 6, 10},   // free slots first, then the least used
      {{5, 2, 14, 3}, 4, 6, 6, 3, {5, 6, 2}, 6, 14},  // the highest score ends the list
      {{5}, 1, 6, 6, 3, {2, 3, 4}, 4, 10},            // room for all: appended
      {{5, 2, 9, 3}, 4, 6, 8, 3, {5, 6, 2}, 6, 10},   // slots beyond the room stay out
  };
  for (const Case& c : cases) {
    KuttLager s = store(1, 0, 0, c.C, 1);
    for (std::size_t i = 0; i < c.scores.size(); ++i) s.Kuttaktivitet(static_cast<std::int32_t>(i) + 1, 1, 1) = c.scores[i];
    s.AntKutt(1) = c.q;
    std::vector<double> koeff, konst;
    for (std::int32_t p = 1; p <= c.problems; ++p) {
      koeff.push_back(p);
      konst.push_back(100.0 * p);
    }
    Stegresultat r;
    r.L = 1;
    r.K = 1;
    r.problemer = c.problems;
    r.problemrom = c.problems;
    r.koeff = koeff;
    r.konst = konst;
    std::vector<std::int32_t> liste(static_cast<std::size_t>(c.C));
    std::int32_t m = 0;
    EXPECT_EQ(DannKuttForrigeUke(r, 1, c.R, s, liste, m), c.sigma);
    EXPECT_EQ(s.AntKutt(1), c.antkutt);
    for (std::size_t p = 0; p < c.slots.size(); ++p) {
      const std::int32_t i = c.slots[p];
      EXPECT_EQ(liste[p], i);
      EXPECT_DOUBLE_EQ(s.Kuttkonst(i, 1, 1), 100.0 * static_cast<double>(p + 1)) << "slot " << i;
      EXPECT_EQ(s.Kuttaktivitet(i, 1, 1), c.sigma);
    }
    for (std::int32_t i = c.R + 1; i <= c.C; ++i) EXPECT_DOUBLE_EQ(s.Kuttkonst(i, 1, 1), 0.0);
  }
}

TEST(DannKuttForrigeUke, ProblemsBeyondTheListAreNotStored) {
  // Room 2 and 3 problems: the list holds 2 slots; the third problem is
  // dropped rather than written past the list.
  KuttLager s = store(1, 0, 0, 3, 1);
  const std::vector<double> koeff{1.0, 2.0, 3.0}, konst{10.0, 20.0, 30.0};
  Stegresultat r;
  r.L = 1;
  r.K = 1;
  r.problemer = 3;
  r.problemrom = 3;
  r.koeff = koeff;
  r.konst = konst;
  std::vector<std::int32_t> liste(3);
  std::int32_t m = 0;
  DannKuttForrigeUke(r, 1, 2, s, liste, m);
  EXPECT_EQ(m, 2);
  EXPECT_EQ(s.AntKutt(1), 2);
  EXPECT_DOUBLE_EQ(s.Kuttkonst(3, 1, 1), 0.0);
  EXPECT_DOUBLE_EQ(s.Kuttkonst(1, 1, 1) + s.Kuttkonst(2, 1, 1), 30.0);
}

TEST(DannKuttForrigeUke, ResultTooSmallForTheCountsWritesNothing) {
  KuttLager s = store(1, 0, 0, 3, 1);
  const std::vector<double> koeff{1.0}, konst{10.0};
  Stegresultat r;
  r.L = 1;
  r.K = 1;
  r.problemer = 2;
  r.problemrom = 2;
  r.koeff = koeff;
  r.konst = konst;
  std::vector<std::int32_t> liste(3);
  std::int32_t m = 0;
  EXPECT_EQ(DannKuttForrigeUke(r, 1, 3, s, liste, m), 0);
  EXPECT_EQ(s.AntKutt(1), 0);
}

// End values of two levels over two reservoirs: v_m(x) = m (x1^2 + 2 x2^2),
// gradient m (2 x1, 4 x2); entry 3 of the state (an inflow row) has none.
Sluttverdivisning quadratic() {
  Sluttverdivisning f;
  f.nivaaer = 2;
  f.beregn = [](std::span<const double> x, std::span<double> v, std::span<double> G) {
    const std::size_t n = x.size();
    for (std::size_t m = 0; m < 2; ++m) {
      const double a = static_cast<double>(m + 1);
      v[m] = a * (x[0] * x[0] + 2.0 * x[1] * x[1]);
      G[m * n + 0] = a * 2.0 * x[0];
      G[m * n + 1] = a * 4.0 * x[1];
      G[m * n + 2] = 0.0;
    }
  };
  return f;
}

TEST(LagSluttverdikutt, TangentsAtTheTrialEndVolumes) {
  KuttLager s = store(2, 1, 1, 6, 2);
  // Two trial states (n = 3 rows each), E = 2: four slots asked for, two filled.
  const std::vector<double> x{3.0, 1.0, 7.0, 2.0, 5.0, 9.0};
  std::vector<std::int32_t> liste(6);
  std::vector<double> v(2), G(6);
  LagSluttverdikutt(quadratic(), 3, 2, 2, x, 2, 6, s, liste, v, G);
  EXPECT_EQ(s.AntKutt(2), 2);
  EXPECT_EQ(s.Kuttaktivitet(1, 1, 2), 10);
  EXPECT_EQ(s.Kuttaktivitet(3, 1, 2), 0);
  for (std::int32_t k = 1; k <= 2; ++k) {
    const double* xk = x.data() + (k - 1) * 3;
    for (std::int32_t m = 1; m <= 2; ++m) {
      const double value = m * (xk[0] * xk[0] + 2.0 * xk[1] * xk[1]);
      // The cut at the trial state equals the value; 1 unit away it follows the slope.
      const double at = s.Kuttkonst(k, m, 2) - s.Kuttkoeff(1, k, m, 2) * xk[0] - s.Kuttkoeff(2, k, m, 2) * xk[1];
      EXPECT_NEAR(at, value, 1e-12);
      EXPECT_DOUBLE_EQ(s.Kuttkoeff(1, k, m, 2), -m * 2.0 * xk[0]);
      EXPECT_DOUBLE_EQ(s.Kuttkoeff(2, k, m, 2), -m * 4.0 * xk[1]);
      EXPECT_DOUBLE_EQ(s.Kuttkoeff(3, k, m, 2), 0.0);  // no inflow term
      EXPECT_DOUBLE_EQ(s.Kuttkoeff(4, k, m, 2), 0.0);  // no start-up term
      // A tangent of a convex function never lies above it.
      const double x1 = xk[0] + 1.0, x2 = xk[1] - 1.0;
      const double cut = s.Kuttkonst(k, m, 2) - s.Kuttkoeff(1, k, m, 2) * x1 - s.Kuttkoeff(2, k, m, 2) * x2;
      EXPECT_LE(cut, m * (x1 * x1 + 2.0 * x2 * x2) + 1e-12);
    }
  }
}

TEST(LagSluttverdikutt, FewerStoreLevelsThanEndLevelsAreNotWrittenPast) {
  KuttLager s = store(2, 1, 1, 4, 1);
  const std::vector<double> x{3.0, 1.0, 7.0};
  std::vector<std::int32_t> liste(4);
  std::vector<double> v(2), G(6);
  LagSluttverdikutt(quadratic(), 3, 1, 1, x, 2, 4, s, liste, v, G);
  EXPECT_DOUBLE_EQ(s.Kuttkonst(1, 1, 2), 11.0 - 18.0 - 4.0);
}

TEST(LagSluttverdikutt, NoFunctionNoCuts) {
  KuttLager s = store(2, 1, 1, 4, 1);
  const std::vector<double> x{3.0, 1.0, 7.0};
  std::vector<std::int32_t> liste(4);
  std::vector<double> v(2), G(6);
  LagSluttverdikutt(Sluttverdivisning{}, 3, 1, 1, x, 2, 4, s, liste, v, G);
  EXPECT_EQ(s.AntKutt(2), 0);
}

TEST(LagSluttverdikutt, ThroughTheWaterValueFunction) {
  // One area: level x1 + 0.5 x2 on 0..100 with marginal values 10, 8, 6, 5,
  // 1 at 0, 25, .., 100; at level 50 the integral is 225 + 175 = 400 (as a
  // cost -400) and the gradient (-6, -3).
  const stage::Vannverdifunksjon f = test::en_omraade_vannverdier(1);
  KuttLager s = store(2, 1, 0, 4, 1);
  const std::vector<double> x{30.0, 40.0, 7.0};
  std::vector<std::int32_t> liste(4);
  std::vector<double> v(1), G(3);
  LagSluttverdikutt(sluttverdi_fra_vannverdier(f, 2, 1), 3, 1, 1, x, 2, 4, s, liste, v, G);
  EXPECT_DOUBLE_EQ(s.Kuttkoeff(1, 1, 1, 2), 6.0);
  EXPECT_DOUBLE_EQ(s.Kuttkoeff(2, 1, 1, 2), 3.0);
  EXPECT_DOUBLE_EQ(s.Kuttkoeff(3, 1, 1, 2), 0.0);
  EXPECT_DOUBLE_EQ(s.Kuttkonst(1, 1, 2), -100.0);
}

TEST(Sluttnivaa, LevelMapping) {
  struct Case {
    std::int32_t k, nivaaer, slutt, want;
  };
  const Case cases[] = {{1, 9, 3, 1}, {3, 9, 3, 1}, {4, 9, 3, 2}, {6, 9, 3, 2}, {7, 9, 3, 3}, {9, 9, 3, 3},
                        {2, 3, 3, 2}, {5, 5, 5, 5}, {5, 5, 7, 5}, {8, 8, 2, 2} /* held to the end levels */};
  for (const Case& c : cases) EXPECT_EQ(sluttnivaa(c.k, c.nivaaer, c.slutt), c.want) << c.k << " " << c.nivaaer;
}

}  // namespace
}  // namespace vardolin
