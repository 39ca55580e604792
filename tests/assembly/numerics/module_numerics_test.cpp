// Tests of the module-array numerics on small module tables: relative sums,
// weekly curve values, topology numbering and ranks, surplus routing, week
// weights, relative fillings, curve stretching and the segment table. Every
// expected value below is worked out by hand from the fixture.
#include "assembly/numerics/module_numerics.hpp"
#include "straight_curve.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vardolin {
namespace {

// A (N, 3) topology from rows {discharge, bypass, spill}.
PArray<std::int32_t, 2> topologi(const std::vector<std::array<std::int32_t, 3>>& rader) {
  PArray<std::int32_t, 2> t;
  const auto n = static_cast<std::int32_t>(rader.size());
  t.allocate_extents({n, 3});
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t c = 1; c <= 3; ++c) t(i, c) = rader[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(c - 1)];
  return t;
}

using test::rett_kurve;

TEST(SummerRelativ, SmallTables) {
  struct Case {
    const char* navn;
    std::vector<std::int32_t> ref;
    std::vector<float> vekt, verdi;
    std::int32_t N;
    float forventet;
  };
  const std::vector<Case> cases = {
      // 2 x (10 - 4) + 1 x 4 = 16 (module 2 references none)
      {"chain", {2, 0}, {2.0f, 1.0f}, {10.0f, 4.0f}, 2, 16.0f},
      // zero weight left out: only 3 x (6 - 1)
      {"zero weight", {3, 3, 0}, {0.0f, 3.0f, 0.0f}, {100.0f, 6.0f, 1.0f}, 3, 15.0f},
      // negative reference counts as none: 0.5 x 8
      {"negative reference", {-1}, {0.5f}, {8.0f}, 1, 4.0f},
      // a reference beyond the list counts as none: 1 x 5
      {"reference outside", {7}, {1.0f}, {5.0f}, 1, 5.0f},
      // N above the lists is cut: 1 x (5 - 2) + 1 x 2
      {"N cut", {2, 0}, {1.0f, 1.0f}, {5.0f, 2.0f}, 9, 5.0f},
      {"N zero", {0}, {1.0f}, {5.0f}, 0, 0.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(SummerRelativ(c.N, c.ref, c.vekt, c.verdi), c.forventet) << c.navn;
}

TEST(UkeKurveverdier, LevelDifferenceAndCutOffs) {
  // Modules 1 and 2 with levels 100 + V and 50 + V / 2.
  Magasinkurvesett sett;
  sett.Magasinkurver.push_back(rett_kurve(100.0f, 100.0f, 200.0f));
  sett.Magasinkurver.push_back(rett_kurve(200.0f, 50.0f, 150.0f));
  PArray<std::int32_t, 2> poster;
  poster.allocate_extents({3, 3});
  for (std::int32_t j = 1; j <= 3; ++j) {
    poster(2, j) = 1;
    poster(3, j) = 2;
  }
  PArray<float, 2> koeff;
  koeff.allocate_extents({2, 2});
  koeff(1, 1) = 2.0f;  // c0
  koeff(2, 1) = 0.5f;  // c1
  koeff(1, 2) = -1.0f;
  koeff(2, 2) = 1.0f;
  const std::vector<std::int32_t> kindeks = {1, 2, 1};
  const std::vector<float> volum = {40.0f, 60.0f};  // levels 140 and 80
  const std::vector<float> A = {40.0f, 60.0f};
  const std::vector<float> B = {40.0f, 60.0f};
  // Entry 3: A(1) = 40 >= lower 30 gives 0; entry 2: upper 60 >= B(2) = 60 gives 0.
  const std::vector<float> nedre = {50.0f, 50.0f, 30.0f};
  const std::vector<float> ovre = {10.0f, 60.0f, 10.0f};
  std::vector<float> res(3, -9.0f);
  UkeKurveverdier(A, B, 3.0f, 1, 3, poster, kindeks, koeff, sett, volum, nedre, ovre, res);
  EXPECT_FLOAT_EQ(res[0], ((140.0f - 80.0f) * 0.5f + 2.0f) * 3.0f);  // 96
  EXPECT_FLOAT_EQ(res[1], 0.0f);
  EXPECT_FLOAT_EQ(res[2], 0.0f);
  // Only the given range is touched.
  std::vector<float> del(3, -9.0f);
  UkeKurveverdier(A, B, 1.0f, 2, 2, poster, kindeks, koeff, sett, volum, nedre, ovre, del);
  EXPECT_FLOAT_EQ(del[0], -9.0f);
  EXPECT_FLOAT_EQ(del[2], -9.0f);
}

TEST(Toppnummerering, LowestReachingModule) {
  // 1 -> 3 (discharge), 2 -> 3 (spill), 3 -> 4, 5 alone, 6 <-> 7 (a cycle through bypass).
  auto t = topologi({{3, 0, 0}, {0, 0, 3}, {4, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 7, 0}, {0, 6, 0}});
  std::vector<std::int32_t> nr(7);
  Toppnummerering(7, t, nr);
  EXPECT_EQ(nr, (std::vector<std::int32_t>{1, 2, 1, 1, 5, 6, 6}));
}

TEST(TopologiRang, LargestRankDownstream) {
  // 1 -> 2 and 3 (bypass), 2 -> 4, 3 -> 5, 4 and 5 without links.
  auto t = topologi({{2, 3, 0}, {4, 0, 0}, {5, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  std::vector<std::int32_t> rang(5);
  TopologiRang(5, t, rang);
  EXPECT_EQ(rang, (std::vector<std::int32_t>{5, 4, 5, 4, 5}));
}

TEST(AkkumulerNedstroms, SumsAlongTheChain) {
  // 1 -> 2 -> 3, 4 alone: out(3) = 6, out(2) = 2 + 6, out(1) = 1 + 8.
  std::vector<std::int32_t> ref = {2, 3, 0, 0};
  std::vector<float> a = {1.0f, 2.0f, 3.0f, 4.0f}, b = {1.0f, 1.0f, 2.0f, 0.5f}, ut(4);
  AkkumulerNedstroms(4, ref, a, b, ut);
  EXPECT_EQ(ut, (std::vector<float>{9.0f, 8.0f, 6.0f, 2.0f}));
  std::vector<float> netto(4);
  NettoNedstroms(4, ref, a, netto);
  EXPECT_EQ(netto, (std::vector<float>{-1.0f, -1.0f, 3.0f, 4.0f}));
}

TEST(RuteOverskudd, SecondaryThenTertiary) {
  // Module 1 (lower 10, volume 50, secondary room 15) discharges to 2 and
  // spills to 3: 15 go to the secondary store and module 2, the other 25 to
  // the tertiary store and module 3. Module 2 (0.5 above its lower limit,
  // within the tolerance of 1) is handled after it: the 15 it received make
  // 15.5 of surplus, which its own secondary store takes (it has no receiver).
  auto t = topologi({{2, 0, 3}, {0, 0, 0}, {0, 0, 0}});
  std::vector<float> V = {50.0f, 10.5f, 0.0f}, nedre = {10.0f, 10.0f, 0.0f};
  std::vector<float> l2 = {5.0f, 0.0f, 0.0f}, k2 = {20.0f, 100.0f, 0.0f}, l3(3, 0.0f);
  std::vector<std::int32_t> krokbryter = {1, 0, 0};
  std::vector<std::int32_t> kalt;
  RuteOverskudd(1, 2, 1.0f, t, V, nedre, l2, k2, l3, krokbryter, [&](std::int32_t m) { kalt.push_back(m); });
  EXPECT_EQ(V, (std::vector<float>{10.0f, 10.0f, 25.0f}));
  EXPECT_EQ(l2, (std::vector<float>{20.0f, 15.5f, 0.0f}));
  EXPECT_EQ(l3, (std::vector<float>{25.0f, 0.0f, 0.0f}));
  EXPECT_EQ(kalt, (std::vector<std::int32_t>{1}));
}

TEST(FlyttVann, LimitedByTargetOrAvailable) {
  auto t = topologi({{3, 0, 0}, {3, 0, 0}, {0, 0, 0}});
  // Module 1: store 2 of target 5 moves 3; module 2: only 1 above its minimum.
  std::vector<float> lager = {2.0f, 0.0f, 0.0f}, mal = {5.0f, 10.0f, 0.0f};
  std::vector<float> V = {20.0f, 4.0f, 0.0f}, Vmin = {0.0f, 3.0f, 0.0f};
  FlyttVann(1, 3, 1, t, lager, mal, V, Vmin);
  EXPECT_EQ(lager, (std::vector<float>{5.0f, 1.0f, 0.0f}));
  EXPECT_EQ(V, (std::vector<float>{17.0f, 3.0f, 4.0f}));
}

TEST(Ukevekt, SeasonCases) {
  struct Case {
    std::int32_t uke, s, e;
    float f;
  };
  // Season weeks 10..30: inside (1 - s + w) / (e - s); before it and after
  // it the weight runs back over the 52 - (e - s) weeks around the turn.
  const std::vector<Case> cases = {
      {10, 10, 30, 1.0f / 20.0f}, {20, 10, 30, 11.0f / 20.0f}, {29, 10, 30, 1.0f},
      {30, 10, 30, 31.0f / 32.0f}, {5, 10, 30, 4.0f / 32.0f},  {57, 10, 30, 4.0f / 32.0f},
      {52, 10, 30, 9.0f / 32.0f}, {1, 30, 30, 28.0f / 52.0f},   {5, 10, 62, 0.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ukevekt(c.uke, c.s, c.e), c.f) << c.uke << " " << c.s << " " << c.e;
  std::vector<float> P = {10.0f}, Q = {30.0f}, ut(1);
  InterpolerUkeverdi(20, 10, 30, 1, 1, P, Q, ut);
  EXPECT_FLOAT_EQ(ut[0], 10.0f + 20.0f * 11.0f / 20.0f);
}

TEST(RelativFylling, Cases) {
  // f = 1 - (x - y) / (1.01 V - y)
  std::vector<float> x = {50.5f, 0.0f, 200.0f, 5.0f, 10.0f}, y = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  std::vector<float> V = {100.0f, 100.0f, 100.0f, 0.0f, 101.0f / 1.01f}, d = {1.0f, 2.0f, 1.0f, 1.0f, 0.0f};
  std::vector<float> ut(5);
  RelativFylling(1, 5, x, y, V, d, ut);
  EXPECT_FLOAT_EQ(ut[0], 0.5f);
  EXPECT_FLOAT_EQ(ut[1], 0.5f);   // 1 / 2
  EXPECT_FLOAT_EQ(ut[2], 0.0f);   // overfull: clamped
  EXPECT_FLOAT_EQ(ut[3], 1.0f);   // no reservoir
  EXPECT_FLOAT_EQ(ut[4], 1.0f - 10.0f / 101.0f);  // divisor 0 read as 1
  std::vector<float> c = {2.0f, 1.0f}, p = {1.0f, 1.0f}, q = {1.0f, 1.0f}, vut(2);
  std::vector<float> xv = {200.0f, 0.0f}, vv = {100.0f, 0.0f};
  RelativFyllingVektet(1, 2, xv, y, vv, c, p, q, vut);
  EXPECT_NEAR(vut[0], 2.0f * (1.0f - 200.0f / 101.0f), 1e-5);  // not clamped
  EXPECT_FLOAT_EQ(vut[1], 1.0f);
}

TEST(JusterKurve, LastPointScaledAndStepKept) {
  // x = 0, 10, 20 stretched by a / b = 2: r = 1 / 20, x(2) = 10 x 1.5, x(3) = 40.
  std::vector<float> x = {0.0f, 10.0f, 20.0f};
  JusterKurve(3, x, 4.0f, 2.0f, 0.5f);
  EXPECT_EQ(x, (std::vector<float>{0.0f, 15.0f, 40.0f}));
  // Shrinking by 1/4 makes 5 -> 3.75 and 10 -> 2.5; the step of 1 lifts it to 4.75.
  std::vector<float> y = {0.0f, 5.0f, 10.0f};
  JusterKurve(3, y, 1.0f, 4.0f, 1.0f);
  EXPECT_FLOAT_EQ(y[1], 5.0f * (5.0f * (-0.75f / 10.0f) + 1.0f));
  EXPECT_FLOAT_EQ(y[2], y[1] + 1.0f);
  // b = 0: no scaling, only the step rule.
  std::vector<float> z = {1.0f, 1.0f, 3.0f};
  JusterKurve(3, z, 5.0f, 0.0f, 0.25f);
  EXPECT_EQ(z, (std::vector<float>{1.0f, 1.25f, 3.0f}));
}

TEST(Samle, GatherAndSixTables) {
  std::vector<float> kilde = {10.0f, 20.0f, 30.0f}, ut(3, -1.0f);
  std::vector<std::int32_t> indeks = {3, 1, 9};
  Samle(3, kilde, indeks, ut);
  EXPECT_EQ(ut, (std::vector<float>{30.0f, 10.0f, -1.0f}));
  std::vector<std::vector<float>> t(6, std::vector<float>{1.0f, 2.0f, 3.0f});
  t[5] = {7.0f, 8.0f, 9.0f};
  Modultabellsett sett;
  for (std::size_t k = 0; k < 6; ++k) sett.tabell[k] = t[k];
  const std::vector<std::int32_t> perm = {3, 1, 2};
  SamleModultabeller(3, perm, sett);
  EXPECT_EQ(t[0], (std::vector<float>{3.0f, 1.0f, 2.0f}));
  EXPECT_EQ(t[5], (std::vector<float>{9.0f, 7.0f, 8.0f}));
}

TEST(Statuser, OverUnderAndMaximum) {
  std::vector<float> ovre = {10.0f, 10.0f}, nedre = {0.0f, 0.0f}, verdi = {9.5f, 5.0f};
  std::vector<std::int32_t> st(2, 0);
  SettStatusOver(false, 1, 2, ovre, verdi, 0.5f, st);
  EXPECT_EQ(st, (std::vector<std::int32_t>{2, 1}));
  SettStatusOver(true, 1, 2, ovre, verdi, 100.0f, st);
  EXPECT_EQ(st, (std::vector<std::int32_t>{2, 1}));
  std::vector<float> lav = {0.5f, 5.0f};
  SettStatusUnder(1, 2, nedre, lav, 0.5f, st);
  EXPECT_EQ(st, (std::vector<std::int32_t>{1, 2}));
  std::vector<float> a = {1.0f, 5.0f}, b = {3.0f, 2.0f}, ut(2, 0.0f);
  storste_av_to(false, 2, a, b, ut);
  EXPECT_EQ(ut, (std::vector<float>{0.0f, 0.0f}));
  storste_av_to(true, 2, a, b, ut);
  EXPECT_EQ(ut, (std::vector<float>{3.0f, 5.0f}));
}

TEST(OppdaterMaksverdier, CodesAndGroupMembers) {
  // Module 1 (code 2, second code 1): 7 replaces 4 and raises maks; module 2
  // (code 1) is left; module 3 (code 5, second code 2): 6 replaces 2, maks
  // stays; its group members 1 and 2 are raised to at least 6.
  std::vector<std::int32_t> kode = {2, 1, 5}, kode2 = {1, 1, 2};
  std::vector<float> ny = {7.0f, 9.0f, 6.0f}, gj = {4.0f, 1.0f, 2.0f}, maks = {5.0f, 0.0f, 3.0f};
  std::vector<std::int32_t> fra = {0, 0, 1}, til = {-1, -1, 2}, medl = {1, 2};
  OppdaterMaksverdier(1, 3, kode, kode2, ny, gj, maks, true, fra, til, medl);
  EXPECT_EQ(gj, (std::vector<float>{7.0f, 6.0f, 6.0f}));
  EXPECT_EQ(maks, (std::vector<float>{7.0f, 0.0f, 3.0f}));
}

TEST(AkkumulerFaktor, ChainAndLimits) {
  // 1 -> 2 -> 3; module 2 at its upper limit in the limit mode.
  auto t = topologi({{2, 0, 0}, {3, 0, 0}, {0, 0, 0}});
  std::vector<float> a = {1.0f, 2.0f, 0.0f}, b = {1.0f, 1.0f, 5.0f}, c = {1.0f, 1.0f, 1.0f};
  std::vector<float> V = {5.0f, 10.0f, 5.0f}, Vlo = {0.0f, 0.0f, 0.0f}, Vmax = {10.0f, 10.0f, 10.0f};
  std::vector<float> korr = {0.5f, 0.5f, 0.0f}, f(3), s(3);
  std::vector<std::int32_t> st(3, 0);
  AkkumulerFaktor(3, t, a, b, c, false, V, Vlo, Vmax, korr, f, s, st);
  EXPECT_FLOAT_EQ(f[2], 1.0e-20f);  // product 0 held at 1e-20
  EXPECT_FLOAT_EQ(f[1], 2.0f - 0.5f);
  EXPECT_FLOAT_EQ(f[0], 3.0f - 0.5f);
  EXPECT_EQ(s, (std::vector<float>{3.0f, 2.0f, 1.0f}));
  EXPECT_EQ(st, (std::vector<std::int32_t>{0, 0, 0}));
  AkkumulerFaktor(3, t, a, b, c, true, V, Vlo, Vmax, korr, f, s, st);
  EXPECT_EQ(st, (std::vector<std::int32_t>{1, 2, 1}));
  EXPECT_FLOAT_EQ(f[1], 0.0f);
  EXPECT_FLOAT_EQ(f[0], 1.0f - 0.5f);  // nothing passed on from the module at its limit
}

TEST(SummerProduksjon, EnergyAndRemainder) {
  std::vector<float> q = {10.0f, 20.0f}, p(2);
  float energi = 0.0f, rest = 0.0f;
  SummerProduksjon(1, 2, q, [](std::int32_t m, float x) { return x * static_cast<float>(m); }, 168.0f, 10000.0f, p,
                   energi, rest);
  EXPECT_EQ(p, (std::vector<float>{10.0f, 40.0f}));
  EXPECT_FLOAT_EQ(energi, 50.0f * 168.0f);
  EXPECT_FLOAT_EQ(rest, 10000.0f - 8400.0f);
}

TEST(OppdaterKurvesegment, EnterReplaceAndReject) {
  Kurvesegmenter tab;
  tab.segmenter.allocate_extents({3, 3});
  // Empty table: segment 1 with A = 2, B = (3 - 1) x 4 / 2 = 4, X = 5 + 1e6.
  OppdaterKurvesegment(tab, 2.0f, 3.0f, 4.0f, 5.0f, 0.1f);
  ASSERT_EQ(tab.antall, 1);
  EXPECT_FLOAT_EQ(tab.segmenter(2, 1), 2.0f);
  EXPECT_FLOAT_EQ(tab.segmenter(3, 1), 4.0f);
  // Rejected: q r / p = 1 x 4 / 2 = 2 is not above r / A + B = 2 + 4.
  OppdaterKurvesegment(tab, 2.0f, 1.0f, 4.0f, 7.0f, 0.1f);
  EXPECT_EQ(tab.antall, 1);
  // Entered after segment 1: q r / p = 10 x 4 / 1 = 40 > 6; X(1) becomes 7.
  OppdaterKurvesegment(tab, 1.0f, 10.0f, 4.0f, 7.0f, 0.1f);
  ASSERT_EQ(tab.antall, 2);
  EXPECT_FLOAT_EQ(tab.segmenter(1, 1), 7.0f);
  EXPECT_FLOAT_EQ(tab.segmenter(2, 2), 1.0f);
  EXPECT_FLOAT_EQ(tab.segmenter(3, 2), 36.0f);
  // Within the tolerance of X(1) = 7: segment 2 replaced; small p takes the
  // floor A = 0.0001 and B = r (q / p - 10000).
  OppdaterKurvesegment(tab, 0.00005f, 1.0f, 1.0f, 7.05f, 0.1f);
  ASSERT_EQ(tab.antall, 2);
  EXPECT_FLOAT_EQ(tab.segmenter(2, 2), 0.0001f);
  EXPECT_FLOAT_EQ(tab.segmenter(3, 2), 1.0f / 0.00005f - 10000.0f);
}

}  // namespace
}  // namespace vardolin
