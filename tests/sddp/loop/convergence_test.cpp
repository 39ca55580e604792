// The convergence measure: the four measures and their places on small
// hand-solved trajectories, ties, a weighted capacity of 0, and the print
// lines; the timing table's lines and modes.
#include "sddp/loop/convergence.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <span>

#include "sddp/loop/timing_table.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

// Two reservoirs (capacities 100 and 50, weights 1 and 2, so D = 200; module
// numbers 11 and 12) with trajectories of T scenarios, one price scenario
// and W weeks; both passes start equal.
struct Baner {
  std::int32_t T, W;
  PArray<double, 4> magvol;
  PArray<float, 4> forrige;
  std::vector<float> vekt{1.0f, 2.0f};
  std::vector<float> kap{100.0f, 50.0f};
  std::vector<std::int32_t> modul{11, 12};
  Baner(std::int32_t t, std::int32_t w) : T(t), W(w) {
    magvol.allocate({1, 1, 1, 0}, {3, T, 1, W + 1});  // a third (inflow) state row
    forrige.allocate({1, 1, 1, 1}, {2, T, 1, W});
    for (std::int32_t ww = 1; ww <= W; ++ww)
      for (std::int32_t tt = 1; tt <= T; ++tt)
        for (std::int32_t i = 1; i <= 2; ++i) {
          magvol(i, tt, 1, ww) = 30.0;
          forrige(i, tt, 1, ww) = 30.0f;
        }
  }
  Konvergensdata data(float D = 200.0f) {
    Konvergensdata d;
    d.Iter = 7;
    d.W = W;
    d.N = 2;
    d.T = T;
    d.S = 1;
    d.ForsteUke = 20;
    d.magvol = &magvol;
    d.ForrigeMagvol = &forrige;
    d.Magasinvekt = vekt;
    d.Maalmagasin = modul;
    d.Magasinkapasitet = kap;
    d.VektetKapasitet = D;
    return d;
  }
};

TEST(Konvergensmaal, OneChangeInOneReservoir) {
  Baner b(2, 2);
  b.magvol(2, 1, 1, 2) += 10.0;  // +10 in reservoir 2, week 2, scenario 1
  float m1 = -1, m3 = -1;
  const Konvergensresultat r = BeregnKonvergensmaal(b.data(), m1, m3);
  // |d| v / D = 10 * 2 / 200; |d| / c / (T S) = 10 / 50 / 2; M4 = M1 / (T S).
  EXPECT_FLOAT_EQ(r.maal[0], 0.10f);
  EXPECT_FLOAT_EQ(r.maal[1], 0.10f);
  EXPECT_FLOAT_EQ(r.maal[2], 0.10f);
  EXPECT_FLOAT_EQ(r.maal[3], 0.05f);
  EXPECT_FLOAT_EQ(m1, 0.10f);
  EXPECT_FLOAT_EQ(m3, 0.10f);
  using L = std::array<std::int32_t, 4>;
  EXPECT_EQ(r.sted[0], (L{21, 1, 1, 0}));
  EXPECT_EQ(r.sted[1], (L{21, 0, 0, 12}));
  EXPECT_EQ(r.sted[2], (L{21, 1, 1, 0}));
  EXPECT_EQ(r.sted[3], (L{21, 0, 0, 0}));
}

TEST(Konvergensmaal, OppositeChangesCancelInTheMeans) {
  Baner b(2, 1);
  b.magvol(1, 1, 1, 1) += 8.0;
  b.magvol(1, 2, 1, 1) -= 8.0;
  float m1 = 0, m3 = 0;
  const Konvergensresultat r = BeregnKonvergensmaal(b.data(), m1, m3);
  EXPECT_FLOAT_EQ(r.maal[0], 8.0f / 200.0f);
  EXPECT_FLOAT_EQ(r.maal[2], 8.0f / 200.0f);
  EXPECT_EQ(r.maal[1], 0.0f);
  EXPECT_EQ(r.maal[3], 0.0f);
  // A measure that never rose keeps the place 0.
  EXPECT_EQ(r.sted[1], (std::array<std::int32_t, 4>{0, 0, 0, 0}));
}

TEST(Konvergensmaal, TiesKeepTheEarlierWeek) {
  Baner b(1, 3);
  b.magvol(1, 1, 1, 2) -= 5.0;
  b.magvol(1, 1, 1, 3) += 5.0;  // the same size of change a week later
  float m1 = 0, m3 = 0;
  const Konvergensresultat r = BeregnKonvergensmaal(b.data(), m1, m3);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(r.sted[static_cast<std::size_t>(k)][0], 21) << "measure " << k + 1;
  EXPECT_EQ(r.sted[1][3], 11);
}

TEST(Konvergensmaal, IdenticalTrajectoriesGiveZero) {
  Baner b(2, 2);
  float m1 = -1, m3 = -1;
  const Konvergensresultat r = BeregnKonvergensmaal(b.data(), m1, m3);
  EXPECT_EQ(m1, 0.0f);
  EXPECT_EQ(m3, 0.0f);
  for (float m : r.maal) EXPECT_EQ(m, 0.0f);
}

TEST(Konvergensmaal, ZeroWeightedCapacityGivesZeroAndAWarning) {
  trace_init();
  Baner b(2, 2);
  b.magvol(1, 1, 1, 1) += 40.0;
  float m1 = -1, m3 = -1;
  const Konvergensresultat r = BeregnKonvergensmaal(b.data(0.0f), m1, m3);
  EXPECT_EQ(m1, 0.0f);
  EXPECT_EQ(m3, 0.0f);
  for (float m : r.maal) EXPECT_EQ(m, 0.0f);
  ASSERT_EQ(trace_warnings().count(), 1);
  EXPECT_NE(trace_warnings().text(1).find("weighted reservoir capacity"), std::string::npos);
  EXPECT_FALSE(trace_has_error());
  trace_init();
}

// Arrays that are missing or hold less than the counts ask for are an
// error naming them (status and error 100, every measure 0), not a measure
// over what they hold, which would stop the iterations on a part of the
// trajectories.
TEST(Konvergensmaal, MissingOrShortArraysAreAnError) {
  struct Rad {
    const char* navn;
    std::function<void(Baner&, Konvergensdata&)> endre;
    const char* melding;
  };
  const Rad rader[] = {
      {"more scenarios than the arrays hold", [](Baner&, Konvergensdata& d) { d.T = 5; },
       "current trajectories too small for 2 reservoirs, 5 scenarios"},
      {"more weeks than the arrays hold", [](Baner&, Konvergensdata& d) { d.W = 10; }, "trajectories too small"},
      {"a previous pass of fewer weeks", [](Baner& b, Konvergensdata&) { b.forrige.allocate({1, 1, 1, 1}, {2, 1, 1, 1}); },
       "trajectories of the previous pass too small"},
      {"no current trajectories", [](Baner&, Konvergensdata& d) { d.magvol = nullptr; }, "no current trajectories"},
      {"no previous trajectories", [](Baner& b, Konvergensdata&) { b.forrige.release(); },
       "no trajectories of the previous pass"},
      {"a short weight list", [](Baner& b, Konvergensdata& d) { d.Magasinvekt = std::span<const float>(b.vekt).first(1); },
       "reservoir weights or capacities for fewer than 2 reservoirs"},
  };
  for (const Rad& r : rader) {
    SCOPED_TRACE(r.navn);
    trace_init();
    Baner b(1, 2);
    b.magvol(1, 1, 1, 2) += 20.0;
    Konvergensdata d = b.data();
    r.endre(b, d);
    float m1 = -1, m3 = -1;
    const Konvergensresultat k = BeregnKonvergensmaal(d, m1, m3);
    EXPECT_EQ(k.status, kFeilKonvergensdata);
    EXPECT_EQ(m1, 0.0f);
    EXPECT_EQ(m3, 0.0f);
    ASSERT_EQ(trace_errors().count(), 1);
    EXPECT_EQ(trace_errors().code(1), 100);
    EXPECT_NE(trace_errors().text(1).find("Convergence measure, iteration 7: "), std::string::npos);
    EXPECT_NE(trace_errors().text(1).find(r.melding), std::string::npos) << trace_errors().text(1);
  }
  trace_init();
}

// No scenario, price scenario or week forms no candidate: both outputs 0
// and no error (the stop rule then stops at its first test).
TEST(Konvergensmaal, ZeroCountsFormNoCandidate) {
  for (const int k : {0, 1, 2}) {
    SCOPED_TRACE(k);
    trace_init();
    Baner b(1, 2);
    b.magvol(1, 1, 1, 2) += 20.0;
    Konvergensdata d = b.data();
    (k == 0 ? d.T : k == 1 ? d.S : d.W) = 0;
    float m1 = -1, m3 = -1;
    const Konvergensresultat r = BeregnKonvergensmaal(d, m1, m3);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(m1, 0.0f);
    EXPECT_EQ(m3, 0.0f);
    EXPECT_FALSE(trace_has_error());
  }
}

TEST(Konvergensmaal, PrintLines) {
  Konvergensresultat r;
  r.maal = {0.1234f, 0.5f, 0.0f, 0.05f};
  r.sted[0] = {21, 3, 1, 0};
  r.sted[1] = {22, 0, 0, 1012};
  const std::vector<std::string> l = konvergens_linjer(12, r);
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[0], std::string(49, ' ') + "  juke  t-sc  p_sc   mag");
  EXPECT_EQ(l[1], "  Iter:  12      Maks. vektet magendr     12.34 %    21     3     1     0");
  // Longer names print cut to 20 characters, right-aligned in 24 columns.
  EXPECT_EQ(l[2], "  Iter:  12      Maks. endr_mid_enkel     50.00 %    22     0     0  1012");
  EXPECT_EQ(l[3], "  Iter:  12      Maks. endr_summag         0.00 %     0     0     0     0");
  EXPECT_EQ(l[4], "  Iter:  12      Maks. endr_mid_summa      5.00 %     0     0     0     0");
}

TEST(SkrivTidsbruk, LinesAndModes) {
  Tidsbruk tider;
  tider.FramTilSluttsim = 12.5;
  tider.Kuttoverforing = 1.25;
  tider.VentetidBak = 3.0;
  const std::vector<std::string> l = tidsbruk_linjer(3, tider);
  ASSERT_EQ(l.size(), 10u);
  EXPECT_EQ(l[0], "   Tid fram til start sluttsimulering           12.5000sek, pros    3");
  EXPECT_EQ(l[2], std::string("   Tid overf\xF8re kutt") + std::string(23, ' ') + "      1.2500sek, pros    3");
  EXPECT_EQ(l[1].size(), l[9].size());
  SkrivTidsbruk(1, 3, tider);
  EXPECT_EQ(tider.FramTilSluttsim, 12.5);
  EXPECT_EQ(tider.Kuttoverforing, 0.0);
  EXPECT_EQ(tider.VentetidBak, 0.0);
  Tidsbruk igjen = tider;
  SkrivTidsbruk(7, 3, igjen);  // any other mode leaves the timers
  EXPECT_EQ(igjen.FramTilSluttsim, 12.5);
}

}  // namespace
}  // namespace vardolin
