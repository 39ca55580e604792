// Tests of the coupled-reservoir numerics: the equaliser by level and by
// filling on two coupled reservoirs (free, with a member at its transfer or
// volume limit, and the stopping rules), the group balancing (an inert code,
// curve scaling, a forced group, redistribution), the inverse filling,
// bound raising and the collection into the common module. Expected values
// are solved by hand from the linear reservoir curves of the fixture.
#include "assembly/numerics/coupled_numerics.hpp"
#include "straight_curve.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace vardolin {
namespace {

using test::rett_kurve;

// Module 1: level 100 + V; module 2: level 100 + V / 2.
Magasinkurvesett to_kurver() {
  Magasinkurvesett s;
  s.Magasinkurver.push_back(rett_kurve(100.0f, 100.0f, 200.0f));
  s.Magasinkurver.push_back(rett_kurve(200.0f, 100.0f, 200.0f));
  return s;
}

struct To {
  To(std::vector<float> v, std::vector<float> lo, std::vector<float> hi)
      : V(std::move(v)), Vlo(std::move(lo)), Vmax(std::move(hi)) {}
  std::vector<float> V, Vlo, Vmax;
  std::vector<std::int32_t> medl = {1, 2};
  std::vector<float> kap, ov = {0.0f, 0.0f};
  Magasinvolumer vol() { return {V, Vlo, Vmax}; }
};

TEST(UtjevnVannstand, LevelsMadeEqual) {
  // Equal levels with 120 in all: 100 + V1 = 100 + (120 - V1) / 2, V1 = 40.
  // The loop stops within 0.1 of level: |1.5 V1 - 60| <= 0.1.
  To t{{80.0f, 40.0f}, {0.0f, 0.0f}, {100.0f, 200.0f}};
  t.kap = {1000.0f, 1000.0f};
  UtjevnVannstand(2, t.vol(), to_kurver(), t.medl, t.kap, t.ov);
  EXPECT_NEAR(t.V[0] + t.V[1], 120.0f, 1e-3);
  EXPECT_NEAR(t.V[0], 40.0f, 0.1f / 1.5f + 1e-3);
  EXPECT_NEAR(t.ov[0], 80.0f - t.V[0], 1e-3);
  EXPECT_NEAR(t.ov[1], -t.ov[0], 1e-3);
  EXPECT_EQ(t.medl, (std::vector<std::int32_t>{1, 2}));
}

TEST(UtjevnVannstand, MembersAtTheirLimits) {
  struct Case {
    const char* navn;
    float kap1, vmax2;
    std::vector<float> V, ov;
    std::vector<std::int32_t> medl;
  };
  const std::vector<Case> cases = {
      // The first step (38.8) is held at the giver's capacity 20 and marks
      // it; the next step meets the same limit and drops it.
      {"giver capacity", 20.0f, 200.0f, {60.0f, 60.0f}, {20.0f, -20.0f}, {0, 2}},
      // The receiver fills to its upper volume 70 (step 30) and is marked;
      // the next step meets the same limit and drops it.
      {"receiver full", 1000.0f, 70.0f, {50.0f, 70.0f}, {30.0f, -30.0f}, {1, 0}},
  };
  for (const Case& c : cases) {
    To t{{80.0f, 40.0f}, {0.0f, 0.0f}, {100.0f, c.vmax2}};
    t.kap = {c.kap1, 1000.0f};
    UtjevnVannstand(2, t.vol(), to_kurver(), t.medl, t.kap, t.ov);
    EXPECT_EQ(t.V, c.V) << c.navn;
    EXPECT_EQ(t.ov, c.ov) << c.navn;
    EXPECT_EQ(t.medl, c.medl) << c.navn;
  }
}

TEST(UtjevnVannstand, CloseLevelsStopAtOnce) {
  // Levels 101.0 and 100.95 differ by no more than 0.1.
  To t{{1.0f, 1.9f}, {0.0f, 0.0f}, {100.0f, 200.0f}};
  t.kap = {1000.0f, 1000.0f};
  UtjevnVannstand(2, t.vol(), to_kurver(), t.medl, t.kap, t.ov);
  EXPECT_EQ(t.V, (std::vector<float>{1.0f, 1.9f}));
  EXPECT_EQ(t.ov, (std::vector<float>{0.0f, 0.0f}));
}

TEST(UtjevnFyllingsgrad, FillingsMadeEqual) {
  // Both with upper volume 100 and lower 0: equal relative fillings with 90
  // in all are 45 each; the levels (145 and 122.5) never meet on the way.
  // Each step is at most half the gap, so V1 stays above V2, and the loop
  // stops once a step falls below 0.05, a gap below 0.1.
  To t{{80.0f, 10.0f}, {0.0f, 0.0f}, {100.0f, 100.0f}};
  t.kap = {1000.0f, 1000.0f};
  UtjevnFyllingsgrad(2, t.vol(), to_kurver(), t.medl, t.kap, t.ov);
  EXPECT_NEAR(t.V[0] + t.V[1], 90.0f, 1e-3);
  EXPECT_GE(t.V[0], 45.0f - 1e-3);
  EXPECT_LE(t.V[0], 45.05f + 1e-3);
  EXPECT_NEAR(t.ov[0], 80.0f - t.V[0], 1e-3);
  EXPECT_EQ(t.medl, (std::vector<std::int32_t>{1, 2}));
}

TEST(UtjevnFyllingsgrad, GiverAtItsCapacity) {
  // First step min(level step 50, filling step 0.97 x 35 = 33.95) is held at
  // the capacity 20 and marks the giver; the next step is cut to 0.01,
  // below 0.05, and the loop stops with the giver still a member.
  To t{{80.0f, 10.0f}, {0.0f, 0.0f}, {100.0f, 100.0f}};
  t.kap = {20.0f, 1000.0f};
  UtjevnFyllingsgrad(2, t.vol(), to_kurver(), t.medl, t.kap, t.ov);
  EXPECT_EQ(t.V, (std::vector<float>{60.0f, 30.0f}));
  EXPECT_EQ(t.ov, (std::vector<float>{20.0f, -20.0f}));
  EXPECT_EQ(t.medl, (std::vector<std::int32_t>{1, 2}));
}

TEST(UtjevnFyllingsgrad, LevelsTogetherStop) {
  // Levels 140 and 140.05: nobody lies more than 0.1 below the highest, and
  // with two members nothing moves although the fillings differ.
  To t{{40.0f, 80.1f}, {0.0f, 0.0f}, {100.0f, 200.0f}};
  t.kap = {1000.0f, 1000.0f};
  UtjevnFyllingsgrad(2, t.vol(), to_kurver(), t.medl, t.kap, t.ov);
  EXPECT_EQ(t.V, (std::vector<float>{40.0f, 80.1f}));
}

TEST(VolumFraTomhet, InverseOfTheFilling) {
  std::vector<float> r = {1.0f, 0.0f, 0.5f}, Vlo = {10.0f, 0.0f, 0.0f}, Vmax = {100.0f, 100.0f, 100.0f}, v(3, -1.0f);
  VolumFraTomhet(3, 1, r, Vlo, Vmax, v);
  EXPECT_FLOAT_EQ(v[0], 10.0f);
  EXPECT_FLOAT_EQ(v[1], 101.0f);
  EXPECT_FLOAT_EQ(v[2], 50.5f);
  std::vector<float> w(3, -1.0f);
  VolumFraTomhet(1, 2, r, Vlo, Vmax, w);
  EXPECT_EQ(w, (std::vector<float>(3, -1.0f)));
}

// One group of modules 1 and 2 (entries 1 and 2) with the given code.
struct Gruppe {
  HydrauliskKobling kobl;
  Vassdragsmodell modell;
  Arbeidsliste arbeid;
  std::vector<float> Z = {0.0f, 0.0f}, S = {8.0f, 8.0f}, D = {0.0f, 0.0f}, P = {10.0f, 10.0f}, F = {0.0f};
  std::vector<std::int32_t> I = {0, 0};
  std::vector<float> V = {50.0f, 50.0f}, Vlo = {0.0f, 0.0f}, Vmax = {100.0f, 100.0f};
  std::vector<float> gverdi = {7.0f};

  explicit Gruppe(std::int32_t kode) {
    NullstillHydrauliskKobling(kobl);
    kobl.AntGrupper = 1;
    kobl.AntKoblMag = 2;
    kobl.Gruppetabell(2, 1) = 1;
    kobl.GruppeKode(1) = kode;
    for (std::int32_t e = 1; e <= 2; ++e) {
      kobl.KoblMag(1, e) = e;
      kobl.KoblMag(2, e) = 1;
      kobl.ModulKoblIndeks(e) = 1;
    }
    modell.Magasinkurvesett = to_kurver();
    KlargjorArbeidsliste(arbeid, 2);
    modell.PQKurvesett.KoblKurver.resize(2);
    for (PQKurve& c : modell.PQKurvesett.KoblKurver) {
      c.nPkt = 2;
      c.MW.allocate_extents({2});
      c.M3s.allocate_extents({2});
      c.MW(1) = 10.0f;
      c.MW(2) = 20.0f;
      c.M3s(1) = 5.0f;
      c.M3s(2) = 20.0f;
      c.PMax = 20.0f;
      c.QMax = 20.0f;
    }
  }
  void balanser() {
    BalanserKoblGrupper(kobl, {Z, S, D, P, F, I, {V, Vlo, Vmax}}, gverdi, 1.0f, modell, arbeid);
  }
};

TEST(BalanserKoblGrupper, InertCodeChangesNothing) {
  Gruppe g(250);
  g.Z = {5.0f, 0.0f};
  g.balanser();
  EXPECT_EQ(g.S, (std::vector<float>{8.0f, 8.0f}));
  EXPECT_EQ(g.D, (std::vector<float>{0.0f, 0.0f}));
  EXPECT_EQ(g.V, (std::vector<float>{50.0f, 50.0f}));
  EXPECT_FLOAT_EQ(g.modell.PQKurvesett.KoblKurver[1].QMax, 20.0f);
}

TEST(BalanserKoblGrupper, UseFactorScalesLimitAndCurve) {
  // q = 1 - 5 / (10 x 1) = 0.5. Module 1 (m0) records its use 5 and is
  // marked 1; member 2 gets the group value 7, its limit min(0.5 x 10, 10 +
  // tolerance) = 5 and its curve the factor min(5 / 8, tolerance + 10 / 20).
  Gruppe g(150);
  g.Z = {5.0f, 0.0f};
  g.balanser();
  const float x = g.modell.Koblingstoleranse;
  EXPECT_FLOAT_EQ(x, kKoblingstoleranse);
  const float f = std::min(5.0f / 8.0f, x + 0.5f);
  EXPECT_EQ(g.D, (std::vector<float>{1.0f, 7.0f}));
  EXPECT_EQ(g.S, (std::vector<float>{8.0f, 5.0f}));
  EXPECT_FLOAT_EQ(g.arbeid.verdier[0], 5.0f);
  const PQKurve& c = g.modell.PQKurvesett.KoblKurver[1];
  EXPECT_FLOAT_EQ(c.QMax, 20.0f * f);
  EXPECT_FLOAT_EQ(c.PMax, 20.0f * f);
  EXPECT_FLOAT_EQ(c.MW(1), 10.0f * f);
  EXPECT_FLOAT_EQ(c.M3s(2), 20.0f * f);
  EXPECT_FLOAT_EQ(g.modell.PQKurvesett.KoblKurver[0].QMax, 20.0f);  // m0's own curve untouched
}

TEST(BalanserKoblGrupper, ForcedGroupSkipsScaling) {
  Gruppe g(150);
  g.Z = {5.0f, 0.0f};
  g.I = {1, 0};
  g.F = {2.0f};
  g.balanser();
  EXPECT_EQ(g.S, (std::vector<float>{8.0f, 8.0f}));
  EXPECT_EQ(g.D, (std::vector<float>{0.0f, 0.0f}));
  EXPECT_FLOAT_EQ(g.F[0], 2.0f);
  EXPECT_FLOAT_EQ(g.modell.PQKurvesett.KoblKurver[1].QMax, 20.0f);
}

TEST(BalanserKoblGrupper, TransfersRedistributed) {
  // Targets W = 10 each. Entry 1 has moved 15 (5 too much: the deficit),
  // entry 2 has room 10 - (-5) = 15 (the surplus); m = 5 goes back: entry 1
  // gets 5 x 5 / 5 into its volume, entry 2 gives 15 x 5 / 15.
  Gruppe g(101);
  g.kobl.KoblVolum(1) = 10.0f;
  g.kobl.KoblVolum(2) = 10.0f;
  g.kobl.KoblOverfort(1) = 15.0f;
  g.kobl.KoblOverfort(2) = -5.0f;
  g.balanser();
  EXPECT_FLOAT_EQ(g.kobl.KoblOverfort(1), 10.0f);
  EXPECT_FLOAT_EQ(g.kobl.KoblOverfort(2), 0.0f);
  EXPECT_EQ(g.V, (std::vector<float>{55.0f, 45.0f}));
  // BalanserKoblGruppe on a module in no group does nothing.
  g.kobl.ModulKoblIndeks(2) = 0;
  BalanserKoblGruppe(2, g.kobl, {g.Z, g.S, g.D, g.P, g.F, g.I, {g.V, g.Vlo, g.Vmax}}, g.gverdi, 1.0f, g.modell,
                     g.arbeid);
  EXPECT_EQ(g.V, (std::vector<float>{55.0f, 45.0f}));
}

TEST(BalanserKoblGrupper, LevelCodeEqualises) {
  Gruppe g(200);
  g.V = {80.0f, 40.0f};
  g.Vmax = {100.0f, 200.0f};
  g.kobl.KoblVolum(1) = 20.0f;
  g.kobl.KoblVolum(2) = 1000.0f;
  g.balanser();
  EXPECT_EQ(g.V, (std::vector<float>{60.0f, 60.0f}));
  EXPECT_FLOAT_EQ(g.kobl.KoblOverfort(1), 20.0f);
}

TEST(KlargjorArbeidsliste, SizesAndClears) {
  Arbeidsliste a;
  KlargjorArbeidsliste(a, 3);
  a.verdier[2] = 4.0f;
  KlargjorArbeidsliste(a, 2);
  EXPECT_EQ(a.verdier, (std::vector<float>(3, 0.0f)));
}

TEST(SamleKoblResultater, CommonModuleAndVolumes) {
  HydrauliskKobling k;
  NullstillHydrauliskKobling(k);
  // Group 1: common module 3 with members 1 and 2; group 2 (code 120):
  // modules 4 and 5 with transfer volumes 2 and 4.
  k.AntGrupper = 2;
  k.AntKoblMag = 4;
  k.Gruppetabell(1, 1) = 3;
  k.Gruppetabell(2, 1) = 1;
  k.Gruppetabell(2, 2) = 3;
  k.GruppeKode(1) = 150;
  k.GruppeKode(2) = 120;
  const std::int32_t rader[4][2] = {{1, 1}, {2, 1}, {4, 2}, {5, 2}};
  for (std::int32_t e = 1; e <= 4; ++e) {
    k.KoblMag(1, e) = rader[e - 1][0];
    k.KoblMag(2, e) = rader[e - 1][1];
  }
  k.KoblVolum(3) = 2.0f;
  k.KoblVolum(4) = 4.0f;
  std::vector<float> X = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f}, Y = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  SamleKoblResultater(k, X, Y, 0.5f, true);
  EXPECT_EQ(X, (std::vector<float>{0.0f, 0.0f, 6.0f, 4.0f, 5.0f}));
  EXPECT_EQ(Y, (std::vector<float>{1.0f, 1.0f, 3.0f, 2.0f, 3.0f}));
}

TEST(HevGrenserIKoblGrupper, FullestMembersRaised) {
  HydrauliskKobling k;
  NullstillHydrauliskKobling(k);
  // One group (code 110) of modules 1, 2, 3; relative values 0.5, ~0.01 and
  // 1 - 100 (module 3 above the threshold): order 3, 2, 1. Module 2 (flag 0)
  // raises bound 3; module 1 (flag 1) raises bound 2 above its Vlo.
  k.AntGrupper = 1;
  k.AntKoblMag = 3;
  k.Gruppetabell(2, 1) = 1;
  k.GruppeKode(1) = 110;
  for (std::int32_t e = 1; e <= 3; ++e) {
    k.KoblMag(1, e) = e;
    k.KoblMag(2, e) = 1;
  }
  std::vector<std::int32_t> flagg = {1, 0, 0};
  std::vector<float> V = {50.5f, 100.0f, 0.0f}, S = {0.0f, 0.0f, 9.0f}, d = {1.0f, 1.0f, 1.0f};
  std::vector<float> Vmax = {100.0f, 100.0f, 100.0f}, kand = {7.0f, 8.0f, 9.0f}, Vlo = {0.0f, 0.0f, 0.0f};
  std::vector<float> g2(3, 0.0f), g3(3, 0.0f);
  Grenseheving ut{g2, g3};
  HevGrenserIKoblGrupper(k, flagg, V, S, d, Vmax, kand, Vlo, 10, 1.0f, ut);
  EXPECT_EQ(g3, (std::vector<float>{0.0f, 8.0f, 0.0f}));
  EXPECT_EQ(g2, (std::vector<float>{7.0f, 0.0f, 0.0f}));
  EXPECT_EQ(ut.antall3, 1);
  EXPECT_EQ(ut.antall2, 1);
}

TEST(SummerGruppeverdier, SumsOverColumns) {
  HydrauliskKobling k;
  NullstillHydrauliskKobling(k);
  k.AntGrupper = 1;
  k.AntKoblMag = 2;
  k.Gruppetabell(2, 1) = 1;
  k.GruppeKode(1) = 130;
  k.KoblMag(1, 1) = 2;
  k.KoblMag(1, 2) = 1;
  k.KoblMag(2, 1) = 1;
  k.KoblMag(2, 2) = 1;
  PArray<float, 2> T;
  T.allocate_extents({2, 3});
  T(1, 1) = 1.0f;
  T(1, 3) = 3.0f;
  T(2, 1) = 10.0f;
  T(2, 3) = 30.0f;
  T(2, 2) = 99.0f;
  const std::vector<std::int32_t> kol = {1, 3};
  SummerGruppeverdier(1, 2, kol, k, T);
  EXPECT_FLOAT_EQ(k.KoblSum(1), 40.0f);
  EXPECT_FLOAT_EQ(k.KoblSum(2), 4.0f);
  EXPECT_EQ(k.Medlemsliste(1), 2);
  EXPECT_EQ(k.Medlemsliste(2), 1);
}

}  // namespace
}  // namespace vardolin
