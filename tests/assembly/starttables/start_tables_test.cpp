// Cut capacity by run code, the weekly price tables (plain copy and the
// three-way spread, checked against hand-worked values and against the
// probability each row must keep), and the start trial states on a
// three-module watercourse for one, three and five states.
#include "assembly/starttables/start_tables.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace vardolin {
namespace {

TEST(CutCapacity, ByRunCodeAndStoredCount) {
  struct Case {
    const char* what;
    std::int32_t kjorekode, lagrede, startkutt, haldkut, want;
  };
  const std::int32_t top = std::numeric_limits<std::int32_t>::max();
  const Case cases[] = {
      {"continuation, stored 600 above HALDKUT", 1, 600, 0, 500, 608},
      {"continuation, stored 100 below HALDKUT", 1, 100, 0, 500, 500},
      {"continuation, stored 492 gives exactly HALDKUT", 1, 492, 0, 500, 500},
      {"continuation without a cut file", 1, 0, 0, 500, 500},
      {"normal run in start-cut mode", 0, 600, 1, 500, 608},
      {"normal run keeps HALDKUT", 0, 600, 0, 500, 500},
      {"pure simulation below HALDKUT", 10, 300, 0, 500, 300},
      {"pure simulation above HALDKUT", 10, 700, 1, 500, 700},
      {"a sum past the 32-bit range is held at its top", 1, top - 3, 0, 500, top},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::int32_t kapasitet = c.haldkut;
    SettKuttkapasitet(c.kjorekode, 8, c.lagrede, c.startkutt, kapasitet);
    EXPECT_EQ(kapasitet, c.want);
  }
}

// A price model of two points over two weeks: prices 10/40 and 20/-5,
// transitions of week 1 (0.7 0.3; 0.4 0.6), of week 2 (1 0; 0.5 0.5).
struct PriceModel {
  std::int32_t NPUNKT = 0;
  std::int32_t JSLUTT = 0;
  PArray<double, 3> Overgang;
  PArray<double, 2> Punktpris;
};

PriceModel two_point_model() {
  PriceModel m;
  m.NPUNKT = 2;
  m.JSLUTT = 2;
  m.Punktpris.allocate_extents({2, 2});
  m.Punktpris(1, 1) = 10.0;
  m.Punktpris(2, 1) = 40.0;
  m.Punktpris(1, 2) = 20.0;
  m.Punktpris(2, 2) = -5.0;
  m.Overgang.allocate_extents({2, 2, 2});
  const double p[2][2][2] = {{{0.7, 0.3}, {0.4, 0.6}}, {{1.0, 0.0}, {0.5, 0.5}}};
  for (int w = 1; w <= 2; ++w)
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) m.Overgang(i, j, w) = p[w - 1][i - 1][j - 1];
  return m;
}

TEST(PriceTables, PlainCopyWhenShareOrWidthIsTiny) {
  const PriceModel m = two_point_model();
  struct Case {
    const char* what;
    float a, width;
  };
  const Case cases[] = {{"both zero (every run)", 0.0f, 0.0f},
                        {"share just below 1e-4", 0.00009f, 10.0f},
                        {"width just below 1e-4", 0.25f, 0.00009f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PArray<double, 3> overgang;
    PArray<double, 2> pris;
    std::int32_t points = 2;
    BeregnFordeling(m.NPUNKT, m.Overgang, m.Punktpris, 2, c.a, c.width, overgang, pris, points);
    EXPECT_EQ(points, 2);
    ASSERT_EQ(pris.extent(1), 2);
    ASSERT_EQ(pris.extent(2), 2);
    for (int w = 1; w <= 2; ++w)
      for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(pris(i, w), m.Punktpris(i, w));
        for (int j = 1; j <= 2; ++j) EXPECT_EQ(overgang(i, j, w), m.Overgang(i, j, w));
      }
  }
}

TEST(PriceTables, SpreadIntoThreeKeepsEveryRowsProbability) {
  const PriceModel m = two_point_model();
  PArray<double, 3> overgang;
  PArray<double, 2> pris;
  std::int32_t points = 2;
  BeregnFordeling(m.NPUNKT, m.Overgang, m.Punktpris, 2, 0.25f, 15.0f, overgang, pris, points);
  ASSERT_EQ(points, 6);
  ASSERT_EQ(overgang.extent(1), 6);
  ASSERT_EQ(overgang.extent(3), 2);
  // Half widths by hand: 10 -> min(10, 15) = 10; 40 -> 15; 20 -> 15; -5 -> 0.
  const double want_pris[2][6] = {{20, 10, 0, 55, 40, 25}, {35, 20, 5, -5, -5, -5}};
  for (int w = 1; w <= 2; ++w)
    for (int i = 1; i <= 6; ++i) EXPECT_DOUBLE_EQ(pris(i, w), want_pris[w - 1][i - 1]) << i << " " << w;
  // Week 1, from the middle point of point 1 (row 2): 0.7 x (0.25, 0.5, 0.25)
  // then 0.3 x (0.25, 0.5, 0.25).
  const double want_row2[6] = {0.175, 0.35, 0.175, 0.075, 0.15, 0.075};
  for (int j = 1; j <= 6; ++j) EXPECT_DOUBLE_EQ(overgang(2, j, 1), want_row2[j - 1]) << j;
  // High and low points keep to high and low.
  const double want_row4[6] = {0.4, 0, 0, 0.6, 0, 0};
  const double want_row6[6] = {0, 0, 0.4, 0, 0, 0.6};
  for (int j = 1; j <= 6; ++j) {
    EXPECT_DOUBLE_EQ(overgang(4, j, 1), want_row4[j - 1]) << j;
    EXPECT_DOUBLE_EQ(overgang(6, j, 1), want_row6[j - 1]) << j;
  }
  // Every new row carries the probability of the row it came from.
  for (int w = 1; w <= 2; ++w)
    for (int i = 1; i <= 6; ++i) {
      double sum = 0.0;
      for (int j = 1; j <= 6; ++j) sum += overgang(i, j, w);
      EXPECT_NEAR(sum, 1.0, 1e-12) << i << " " << w;
    }
}

TEST(PriceTables, WeeksPastTheModelStayZero) {
  const PriceModel m = two_point_model();
  PArray<double, 3> overgang;
  PArray<double, 2> pris;
  std::int32_t points = 2;
  BeregnFordeling(m.NPUNKT, m.Overgang, m.Punktpris, 3, 0.0f, 0.0f, overgang, pris, points);
  ASSERT_EQ(pris.extent(2), 3);
  EXPECT_EQ(pris(2, 2), -5.0);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(pris(i, 3), 0.0);
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(overgang(i, j, 3), 0.0);
  }
}

// Three modules; the module order puts module 3 first, then 1, then 2
// (Klasse1 = 1). Window weeks 10..12, the run starts in week 10 and runs
// 4 weeks (10..13); new cuts end in week 11.
//   module 3: max 80, min 20, control 50 % of MaksVolum 100 -> 50
//   module 1: max 30, min 10, control 200 % of 40 -> 80, held at max 30
//   module 2: coupling code 150 (common-module group) or 250 (code group)
struct Watercourse {
  static constexpr std::int32_t N = 3;
  DynRestriksjon tabell;
  std::vector<std::int32_t> order{3, 1, 2};
  std::vector<float> maks_volum{40.0f, 12.0f, 100.0f};
  std::vector<std::int32_t> koder{0, 150, 0};
  std::vector<float> start{11.0f, 5.5f, 64.25f};

  Watercourse() {
    tabell.Forsteuke = 10;
    tabell.Sisteuke = 12;
    tabell.AntUker = 3;
    tabell.VerdierPrModul = 8;
    tabell.VerdierPrPumpe = 2;
    tabell.VerdierPrUke = 8 * N;
    tabell.AntVerdier = tabell.AntUker * tabell.VerdierPrUke;
    tabell.Verdier.assign(static_cast<std::size_t>(tabell.AntVerdier), 0.0f);
    for (std::int32_t w = 10; w <= 12; ++w) {
      // Week 11 lowers every maximum by 2 so the weeks can be told apart.
      const float d = w == 11 ? 2.0f : 0.0f;
      set(w, 1, {30.0f - d, 12.0f - d, 80.0f - d});
      set(w, 2, {10.0f, 3.0f, 20.0f});
      set(w, 6, {200.0f, 50.0f, 50.0f});
    }
  }
  void set(std::int32_t w, std::int32_t type, std::vector<float> v) { Sett_iDynType(N, w, 1, N, type, v, tabell); }

  StarttilstandValg valg(std::int32_t S) const {
    StarttilstandValg v;
    v.Klasse1 = 1;
    v.N = N;
    v.M = N + 2;
    v.S = S;
    v.K = 2;
    v.Forsteuke = 10;
    v.SisteKuttuke = 11;
    v.W = 4;
    v.Modulrekkefolge = order;
    v.MaksVolum = maks_volum;
    v.Koblingskode = koder;
    v.Startvolum = start;
    return v;
  }
};

TEST(StartStates, FirstClassStatesForOneThreeAndFiveStates) {
  struct Case {
    std::int32_t S;
    // first-class position (module 3) per state in week 10 (slot 1) and week 11 (slot 2)
    std::vector<double> week10, week11;
  };
  // Week 10: min 20, control 50, max 80; week 11: max 78.
  const Case cases[] = {
      {1, {20}, {20}},
      {3, {20, 50, 80}, {20, 50, 78}},
      {5, {20, 50, 80, 35, 65}, {20, 50, 78, 35, 64}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.S);
    Watercourse wc;
    PArray<double, 4> V;
    V.allocate({1, 1, 1, 0}, {Watercourse::N + 2, c.S, 2, 5});
    std::int32_t antall = 0;
    ByggStarttilstander(wc.valg(c.S), V, antall, wc.tabell);
    EXPECT_EQ(antall, 5);
    for (std::int32_t k = 1; k <= 2; ++k)
      for (std::int32_t s = 1; s <= c.S; ++s) {
        EXPECT_EQ(V(1, s, k, 1), c.week10[static_cast<std::size_t>(s - 1)]) << s;
        EXPECT_EQ(V(1, s, k, 2), c.week11[static_cast<std::size_t>(s - 1)]) << s;
        // Week slot 0: the start volumes in module order.
        EXPECT_EQ(V(1, s, k, 0), 64.25);
        EXPECT_EQ(V(2, s, k, 0), 11.0);
        EXPECT_EQ(V(3, s, k, 0), 5.5);
        // Position 2 (module 1): control 200 % of 40 held at the week's max.
        EXPECT_EQ(V(2, s, k, 1), 30.0);
        EXPECT_EQ(V(2, s, k, 2), 28.0);
        // Position 3 (module 2, coupling code 150): 0.
        EXPECT_EQ(V(3, s, k, 1), 0.0);
        // Weeks after the last cut week and the further state variables: 0.
        for (std::int32_t t = 3; t <= 4; ++t)
          for (std::int32_t i = 1; i <= 3; ++i) EXPECT_EQ(V(i, s, k, t), 0.0);
        for (std::int32_t t = 0; t <= 4; ++t) {
          EXPECT_EQ(V(4, s, k, t), 0.0);
          EXPECT_EQ(V(5, s, k, t), 0.0);
        }
      }
  }
}

TEST(StartStates, LaterPositionsFollowTheControlCurveUnlessCommonModuleGroup) {
  struct Case {
    const char* what;
    std::int32_t code;
    double want;
  };
  // Module 2: control 50 % of 12 = 6, inside 3..12.
  const Case cases[] = {{"no coupling", 0, 6.0},
                        {"common-module group 100", 100, 0.0},
                        {"common-module group 199", 199, 0.0},
                        {"code group 200", 200, 6.0},
                        {"code 99", 99, 6.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Watercourse wc;
    wc.koder[1] = c.code;
    PArray<double, 4> V;
    std::int32_t antall = 0;
    ByggStarttilstander(wc.valg(3), V, antall, wc.tabell);
    for (std::int32_t s = 1; s <= 3; ++s) EXPECT_EQ(V(3, s, 2, 1), c.want) << s;
  }
}

TEST(StartStates, TableOfAnotherShapeIsMadeToFitAndStaysClearedPastTheCutPeriod) {
  Watercourse wc;
  StarttilstandValg v = wc.valg(5);
  v.SisteKuttuke = 9;  // before the first week: no week is written
  PArray<double, 4> V;
  V.allocate_extents({1, 1, 1, 1});
  std::int32_t antall = 0;
  ByggStarttilstander(v, V, antall, wc.tabell);
  ASSERT_EQ(V.lower(4), 0);
  ASSERT_EQ(V.upper(4), 4);
  ASSERT_EQ(V.extent(1), Watercourse::N + 2);
  double sum = 0.0;
  for (std::int32_t t = 1; t <= 4; ++t)
    for (std::int32_t i = 1; i <= 5; ++i)
      for (std::int32_t s = 1; s <= 5; ++s) sum += V(i, s, 1, t) + V(i, s, 2, t);
  EXPECT_EQ(sum, 0.0);
  EXPECT_EQ(V(1, 5, 2, 0), 64.25);
}

}  // namespace
}  // namespace vardolin
