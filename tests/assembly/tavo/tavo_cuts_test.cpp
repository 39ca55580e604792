// Tests of the cuts for the short-term model: collecting a cut into the
// lower or upper table, interpolating two cuts of two coefficients at a
// reference price (below, between and at the two points' prices) against
// hand-worked values, the same for one week followed by the state copy, and
// the refused calls that leave every table as it was.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "assembly/tavo/tavo_cuts.hpp"

namespace vardolin {
namespace {

// Price points of week 12: 10, 20, 40 (week 11: 1, 2, 4).
Prismodell price_model() {
  Prismodell m;
  m.NPUNKT = 3;
  m.Punktpris.allocate_extents({3, 12});
  const double week12[] = {10.0, 20.0, 40.0};
  for (std::int32_t l = 1; l <= 3; ++l) {
    m.Punktpris(l, 11) = week12[l - 1] / 10.0;
    m.Punktpris(l, 12) = week12[l - 1];
  }
  return m;
}

TavoValgpost selection(float price) {
  TavoValgpost v;
  v.GenererTavo = -1;
  v.JST_Sesong = 12;
  v.PrisnivaaLav = 2;
  v.PrisnivaaHoy = 3;
  v.Referansepris = price;
  return v;
}

// Two cuts of two coefficients: table 1 (lower point) and table 2 (upper).
//   cut 1: (1, 2) and (5, 10), constants 100 and 200;
//   cut 2: (-3, 0.5) and (1, 0.5), constants -8 and 0.
struct Cuts {
  PArray<float, 3> c;
  PArray<float, 2> k;
  std::vector<float> out = std::vector<float>(6, 99.0F);  // M = 1: cut j at 2j, 2j + 1

  Cuts() {
    c.allocate_extents({2, 2, 2});
    k.allocate_extents({2, 2});
    const float v[2][2][2] = {{{1, 2}, {5, 10}}, {{-3, 0.5F}, {1, 0.5F}}};  // [cut][table][coefficient]
    for (int j = 1; j <= 2; ++j)
      for (int t = 1; t <= 2; ++t)
        for (int i = 1; i <= 2; ++i) c(i, j, t) = v[j - 1][t - 1][i - 1];
    k(1, 1) = 100;
    k(1, 2) = 200;
    k(2, 1) = -8;
    k(2, 2) = 0;
  }

  std::vector<float> constants() const { return {k(1, 1), k(2, 1)}; }
};

TEST(TavoCuts, InterpolationAtTheReferencePrice) {
  struct Case {
    const char* what;
    float price;
    std::vector<float> out;        // the six output values
    std::vector<float> constants;  // constant (1, 1), (2, 1) afterwards
  };
  const Case cases[] = {
      // t = (25 - 20) / (40 - 20) = 0.25: 1 + 4 x 0.25 = 2, 2 + 8 x 0.25 = 4; -3 + 4 x 0.25 = -2, 0.5;
      // constants 100 + 100 x 0.25 = 125, -8 + 8 x 0.25 = -6.
      {"between the points", 25.0F, {99, 99, 2, 4, -2, 0.5F}, {125, -6}},
      // t = 0.75: 1 + 3 = 4, 2 + 6 = 8; -3 + 3 = 0, 0.5; 175, -2.
      {"three quarters", 35.0F, {99, 99, 4, 8, 0, 0.5F}, {175, -2}},
      {"at the upper point: table 2 and its constants", 40.0F, {99, 99, 5, 10, 1, 0.5F}, {200, 0}},
      {"above the upper point", 400.0F, {99, 99, 5, 10, 1, 0.5F}, {200, 0}},
      {"at the lower point: table 1, constants kept", 20.0F, {99, 99, 1, 2, -3, 0.5F}, {100, -8}},
      {"below the lower point", 0.0F, {99, 99, 1, 2, -3, 0.5F}, {100, -8}},
  };
  const Prismodell m = price_model();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Cuts t;
    ASSERT_EQ(InterpolerTavoKutt(selection(c.price), m, 2, 2, 1, t.c, t.out, t.k), 0);
    EXPECT_EQ(t.out, c.out);
    EXPECT_EQ(t.constants(), c.constants);
    EXPECT_EQ(t.k(1, 2), 200.0F);  // table 2's constants stay
  }
}

// With M = 2 cut j starts 4j values in: cut 1 at 4, 5; cut 2 at 8, 9.
TEST(TavoCuts, OutputStride) {
  Cuts t;
  t.out.assign(10, 99.0F);
  ASSERT_EQ(InterpolerTavoKutt(selection(25.0F), price_model(), 2, 2, 2, t.c, t.out, t.k), 0);
  EXPECT_EQ(t.out, (std::vector<float>{99, 99, 99, 99, 2, 4, 99, 99, -2, 0.5F}));
}

TEST(TavoCuts, InterpolationRefused) {
  struct Case {
    const char* what;
    std::int32_t week, low, high, M;
    std::size_t out_size;
  };
  const Case cases[] = {
      {"week beyond the price model", 13, 2, 3, 1, 6},
      {"week 0", 0, 2, 3, 1, 6},
      {"upper point beyond the model", 12, 3, 4, 1, 6},
      {"output one value short", 12, 2, 3, 1, 5},
      {"negative stride", 12, 2, 3, -1, 6},
  };
  const Prismodell m = price_model();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Cuts t;
    t.out.assign(c.out_size, 99.0F);
    TavoValgpost v = selection(25.0F);
    v.JST_Sesong = c.week;
    v.PrisnivaaLav = c.low;
    v.PrisnivaaHoy = c.high;
    EXPECT_EQ(InterpolerTavoKutt(v, m, 2, 2, c.M, t.c, t.out, t.k), kTavoKuttAvvist);
    EXPECT_EQ(t.out, std::vector<float>(c.out_size, 99.0F));
    EXPECT_EQ(t.constants(), (std::vector<float>{100, -8}));
  }
  // A coefficient table smaller than three cuts.
  Cuts t;
  t.out.assign(20, 99.0F);
  EXPECT_EQ(InterpolerTavoKutt(selection(25.0F), m, 2, 3, 1, t.c, t.out, t.k), kTavoKuttAvvist);
}

// Collecting: solution (0.5, 3, -2, 7), index list (unused, 4, 2), factor
// 0.5, cut constant 4, slot 2. Coefficients start at 1: 1 - 7 x 0.5 =
// -2.5 and 1 - 3 x 0.5 = -0.5; the constant 10 + 4 x 0.5 = 12.
TEST(TavoCuts, Collecting) {
  struct Case {
    const char* what;
    std::int32_t point, week;
    int table;  // the table that changes, 0 for none
  };
  const Case cases[] = {
      {"lower point", 2, 12, 1},
      {"upper point", 3, 12, 2},
      {"another point", 1, 12, 0},
      {"another week", 2, 11, 0},
  };
  const std::vector<double> solution = {0.5, 3.0, -2.0, 7.0};
  const std::vector<std::int32_t> index = {-99, 4, 2};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PArray<float, 3> coef;
    coef.allocate_extents({2, 3, 2});
    for (float& x : coef) x = 1.0F;
    PArray<float, 2> constants;
    constants.allocate_extents({3, 2});
    for (float& x : constants) x = 10.0F;
    ASSERT_EQ(SamleTavoKutt(2, c.point, 2, c.week, selection(25.0F), 4.0, 0.5, solution, index, coef, constants), 0);
    for (int t = 1; t <= 2; ++t) {
      const bool changed = t == c.table;
      EXPECT_EQ(coef(1, 2, t), changed ? -2.5F : 1.0F);
      EXPECT_EQ(coef(2, 2, t), changed ? -0.5F : 1.0F);
      EXPECT_EQ(constants(2, t), changed ? 12.0F : 10.0F);
      EXPECT_EQ(coef(1, 1, t), 1.0F);  // other slots untouched
      EXPECT_EQ(constants(3, t), 10.0F);
    }
  }
}

TEST(TavoCuts, CollectingRefused) {
  const std::vector<double> solution = {0.5, 3.0, -2.0, 7.0};
  struct Case {
    const char* what;
    std::vector<std::int32_t> index;
    std::int32_t slot;
  };
  const Case cases[] = {
      {"index beyond the solution", {0, 5, 2}, 2},
      {"index 0", {0, 0, 2}, 2},
      {"index list short", {0, 4}, 2},
      {"slot beyond the table", {0, 4, 2}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PArray<float, 3> coef;
    coef.allocate_extents({2, 3, 2});
    PArray<float, 2> constants;
    constants.allocate_extents({3, 2});
    EXPECT_EQ(SamleTavoKutt(2, 2, c.slot, 12, selection(25.0F), 4.0, 0.5, solution, c.index, coef, constants),
              kTavoKuttAvvist);
    for (float x : coef) EXPECT_EQ(x, 0.0F);
    for (float x : constants) EXPECT_EQ(x, 0.0F);
  }
}

// One week with the state copy: state (i, j, c, b) = 1000 i + 100 j + 10 c +
// b, index list (unused, 3, 1), m = 2, c = 2, b = 1: column 2 gets states
// (3, 1, 2, 1) = 3121 and (1, 1, 2, 1) = 1121, column 3 3221 and 1221;
// column 1 is not written. Another week or no count changes nothing.
TEST(TavoCuts, InterpolationWithStates) {
  PArray<double, 4> states;
  states.allocate_extents({3, 2, 2, 2});
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j)
      for (int c = 1; c <= 2; ++c)
        for (int b = 1; b <= 2; ++b) states(i, j, c, b) = 1000 * i + 100 * j + 10 * c + b;
  const std::vector<std::int32_t> index = {0, 3, 1};
  const Prismodell m = price_model();
  struct Case {
    const char* what;
    std::int32_t week, antall;
    bool done;
  };
  const Case cases[] = {{"the week", 12, 1, true}, {"another week", 11, 1, false}, {"no count", 12, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Cuts t;
    std::vector<float> out(6, -1.0F);
    ASSERT_EQ(InterpolerTavoKuttOgTilstand(selection(25.0F), m, 2, 2, 1, 2, c.week, c.antall, 1, 2, t.c, t.out, t.k,
                                           index, states, out),
              0);
    if (c.done) {
      EXPECT_EQ(t.out, (std::vector<float>{99, 99, 2, 4, -2, 0.5F}));
      EXPECT_EQ(t.constants(), (std::vector<float>{125, -6}));
      EXPECT_EQ(out, (std::vector<float>{-1, -1, 3121, 1121, 3221, 1221}));
    } else {
      EXPECT_EQ(t.out, std::vector<float>(6, 99.0F));
      EXPECT_EQ(out, std::vector<float>(6, -1.0F));
    }
  }
  // An index beyond the state table, a state column beyond it, a short output.
  for (const auto& [idx, mm, size] : {std::tuple{std::vector<std::int32_t>{0, 4, 1}, 2, 6},
                                      std::tuple{std::vector<std::int32_t>{0, 3, 1}, 3, 8},
                                      std::tuple{std::vector<std::int32_t>{0, 3, 1}, 2, 5}}) {
    Cuts t;
    std::vector<float> out(static_cast<std::size_t>(size), -1.0F);
    EXPECT_EQ(InterpolerTavoKuttOgTilstand(selection(25.0F), m, 2, 2, 1, mm, 12, 1, 1, 2, t.c, t.out, t.k, idx,
                                           states, out),
              kTavoKuttAvvist);
    EXPECT_EQ(t.out, std::vector<float>(6, 99.0F));
  }
}

}  // namespace
}  // namespace vardolin
