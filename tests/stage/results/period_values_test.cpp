// Tests of the period quantities of a solved stage: a hand-solved
// two-module week (discharge and production through the PQ curves, bypass,
// spill, pump energy, the market cover under PQVALG), the coupled groups,
// the channel flows and the reservoirs' head terms with and without pumps.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "stage/results/results_fixture.hpp"

namespace vardolin {
namespace {

using test::ToModulUke;

constexpr double kTol = 1e-4;

struct HandCase {
  const char* name;
  bool PQVALG;
  real4 P11, P12, P21, P22;  // production (module, period)
  real4 Eprod1, Eprod2;
  real4 U1, U2, E1, E2;
};

void PrintTo(const HandCase& c, std::ostream* os) { *os << c.name; }

class HandWeek : public ::testing::TestWithParam<HandCase> {};

// Flows (column value / hours): module 1 15 and 5 m3/s, module 2 20 and 40.
// PQVALG on: the set's curves (module 1 8 MW at 10, 14 MW at 20; module 2
// 10 at 10, 24 at 30, head 0.5): 11, 4, 8.5 and 15.5 MW. Off: the week's
// line of 0.5 MW per m3/s: 7.5, 2.5, 5 and 10. The pump (100 units in
// period 1, capacity 10, power 6) draws 6 x 100 / (50 x 10) = 1.2 MW from
// module 1. Period 1's balance is -960 + Eprod - 60 + U; with PQVALG the
// deficit -50 is covered by stopping the 25 sold on marginal step 2 and
// buying 25 more on marginal step 1.
TEST_P(HandWeek, AgainstHandValues) {
  const HandCase& c = GetParam();
  ToModulUke w;
  w.PQVALG = c.PQVALG;
  Periodearbeid arbeid;
  Perioderesultat ut = w.ut();
  ASSERT_EQ(BeregnPeriodeverdier(w.inn(), arbeid, ut), kPeriodeOk);

  EXPECT_NEAR(w.q(1, 1), 650.0, kTol);  // 750 less the 100 pumped
  EXPECT_NEAR(w.q(1, 2), 590.0, kTol);
  EXPECT_NEAR(w.q(2, 1), 1000.0, kTol);
  EXPECT_NEAR(w.q(2, 2), 4720.0, kTol);
  EXPECT_NEAR(w.p(1, 1), c.P11 - 1.2, kTol);
  EXPECT_NEAR(w.p(1, 2), c.P12, kTol);
  EXPECT_NEAR(w.p(2, 1), c.P21, kTol);
  EXPECT_NEAR(w.p(2, 2), c.P22, kTol);
  EXPECT_NEAR(w.b(1, 1), 50.0, kTol);  // bypass 40 plus the delivered minimum 10
  EXPECT_EQ(w.b(1, 2), 0.0F);
  EXPECT_EQ(w.b(2, 1), 0.0F);
  EXPECT_NEAR(w.Sp[0], 7.0, kTol);
  EXPECT_EQ(w.Sp[1], 0.0F);
  EXPECT_NEAR(w.Eprod[0], c.Eprod1, 1e-2);
  EXPECT_NEAR(w.Eprod[1], c.Eprod2, 1e-2);
  EXPECT_NEAR(w.Ep[0], 60.0, kTol);   // 1.2 MW x 50
  EXPECT_NEAR(w.Es[0], 120.0, kTol);  // 100 x (eq 1.2 above - 0 below)
  EXPECT_EQ(w.Ep[1], 0.0F);
  EXPECT_EQ(w.Es[1], 0.0F);
  EXPECT_NEAR(w.U[0], c.U1, 1e-3);
  EXPECT_NEAR(w.U[1], c.U2, 1e-3);
  EXPECT_NEAR(w.E[0], c.E1, 1e-2);
  EXPECT_NEAR(w.E[1], c.E2, 1e-2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandWeek,
    ::testing::Values(HandCase{"PQVALG_on", true, 11.0F, 4.0F, 8.5F, 15.5F, 975.0F, 2301.0F, 45.0F, -60.0F, 0.0F,
                               241.0F},
                      HandCase{"PQVALG_off", false, 7.5F, 2.5F, 5.0F, 10.0F, 625.0F, 1475.0F, -5.0F, -60.0F, -400.0F,
                               -585.0F}),
    [](const ::testing::TestParamInfo<HandCase>& i) { return std::string(i.param.name); });

// The deficit cover of a later week: the period's price is the load row's
// dual, discounted; a step is marginal when its coefficient in the stage
// objective meets it. Period 1 of the hand week (deficit -50, both steps
// listed at 30, columns 14 and 15) with the period price 30 x 0.9: covered
// when the solve's objective gives the steps 27 (also for a price-dependent
// step whose listed price is only a marker), or, without the objective,
// when the week's discount factor is given; left at -50 when the steps'
// undiscounted price is compared or the factor is another week's.
TEST(PeriodValues, DeficitCoverComparesTheStepsDiscountedPrice) {
  struct Row {
    const char* what;
    real4 diskonto;
    std::vector<real8> kostnad;  // objective of columns 1..16, empty: none
    real8 liste;                 // the steps' listed price
    real8 pris;
    real4 U1, E1;
  };
  std::vector<real8> objektiv(16, 0.0);
  objektiv[13] = 27.0;   // column 14: the buying step
  objektiv[14] = -27.0;  // column 15: the selling step
  const Row rows[] = {
      {"objective of the solve", 1.0F, objektiv, 30.0, 30.0 * 0.9F, 45.0F, 0.0F},
      {"objective of a price-dependent step", 1.0F, objektiv, 11.3, 30.0 * 0.9F, 45.0F, 0.0F},
      {"listed price, the week's factor", 0.9F, {}, 30.0, 30.0 * 0.9F, 45.0F, 0.0F},
      {"listed price undiscounted", 1.0F, {}, 30.0, 30.0 * 0.9F, -5.0F, -50.0F},
      {"undiscounted week", 1.0F, {}, 30.0, 30.0, 45.0F, 0.0F},
      {"factor of another week", 0.8F, {}, 30.0, 30.0 * 0.9F, -5.0F, -50.0F},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ToModulUke w;
    w.pris[0] = r.pris;
    w.trinnpris[0] = w.trinnpris[1] = r.liste;
    Periodeinndata inn = w.inn();
    inn.marked.diskonto = r.diskonto;
    inn.marked.kostnad = r.kostnad;
    Periodearbeid arbeid;
    Perioderesultat ut = w.ut();
    ASSERT_EQ(BeregnPeriodeverdier(inn, arbeid, ut), kPeriodeOk);
    EXPECT_NEAR(w.U[0], r.U1, 1e-3);
    EXPECT_NEAR(w.E[0], r.E1, 1e-2);
  }
}

TEST(PeriodValues, NegativeDischargeAndMissingColumnsGiveNoProduction) {
  ToModulUke w;
  w.x[4] = -0.001;             // module 2, period 1: slightly below 0
  w.KolTapp[3] = 0;            // module 2, period 2: no column
  Periodearbeid arbeid;
  Perioderesultat ut = w.ut();
  ASSERT_EQ(BeregnPeriodeverdier(w.inn(), arbeid, ut), kPeriodeOk);
  EXPECT_NEAR(w.q(2, 1), -0.001, 1e-7);
  EXPECT_EQ(w.p(2, 1), 0.0F);
  EXPECT_EQ(w.q(2, 2), 0.0F);
  EXPECT_EQ(w.p(2, 2), 0.0F);
}

TEST(PeriodValues, CoupledGroupMovesProductionToTheGroupModule) {
  ToModulUke w;
  w.kobling.AntGrupper = 1;
  w.kobling.Gruppetabell(1, 1) = 2;  // the group's module
  w.kobling.Gruppetabell(2, 1) = 1;  // its members from entry 1
  w.kobling.AntKoblMag = 1;
  w.kobling.KoblMag(1, 1) = 1;
  w.kobling.KoblMag(2, 1) = 1;
  Periodearbeid arbeid;
  Perioderesultat ut = w.ut();
  ASSERT_EQ(BeregnPeriodeverdier(w.inn(), arbeid, ut), kPeriodeOk);
  EXPECT_EQ(w.p(1, 1), 0.0F);
  EXPECT_EQ(w.p(1, 2), 0.0F);
  EXPECT_NEAR(w.p(2, 1), 8.5 + 9.8, kTol);
  EXPECT_NEAR(w.p(2, 2), 15.5 + 4.0, kTol);
  // The energy of the periods is counted before the move.
  EXPECT_NEAR(w.Eprod[0], 975.0, 1e-2);
}

TEST(PeriodValues, EleventhGroupMemberKeepsItsProduction) {
  // Twelve modules, each producing 1 MW (10 units over 10 hours on a line
  // of 1 MW per m3/s); module 12 heads a group of the other eleven.
  constexpr std::int32_t n = 12;
  std::vector<real8> x(n, 10.0);
  std::vector<std::int32_t> KolTapp(n), AntSegment(n, 1), zeros(n, 0), Tilst(n + 1, 0);
  for (std::int32_t m = 1; m <= n; ++m) KolTapp[static_cast<std::size_t>(m - 1)] = m;
  std::vector<PQKurve> kurver{PQKurve{}, test::curve({{1.0F, 1.0F}}, 1)};
  std::vector<std::int32_t> indeks(n, 1);
  std::vector<real4> ones(n, 1.0F), h{10.0F}, w1{1.0F};
  std::vector<std::int32_t> lp{1};
  PArray<std::int32_t, 2> T;
  T.allocate_extents({n, 3});
  HydrauliskKobling kob;
  NullstillHydrauliskKobling(kob);
  kob.AntGrupper = 1;
  kob.Gruppetabell(1, 1) = 12;
  kob.Gruppetabell(2, 1) = 1;
  kob.AntKoblMag = 11;
  for (std::int32_t e = 1; e <= 11; ++e) {
    kob.KoblMag(1, e) = e;
    kob.KoblMag(2, e) = 1;
  }
  Periodeinndata inn;
  inn.nmod = n;
  inn.np = 1;
  inn.kol.KolTapp = {KolTapp, n};
  inn.kol.AntSegment = AntSegment;
  inn.x = x;
  std::vector<real8> pris{0.0};
  inn.pris = pris;
  inn.mod = {{}, kurver, indeks, ones, ones, ones, ones, Tilst, zeros, zeros, &T, nullptr, &kob};
  inn.steg = {h, h, w1, w1, lp, {}};
  std::vector<real4> P(n), Q(n), B(n), Sp(n), e1(1), e2(1), e3(1), e4(1), E(1);
  Perioderesultat ut{{P, n, 1}, {Q, n, 1}, {B, n, 1}, {Sp, n, 1}, e1, e2, e3, e4, E, {}};
  Periodearbeid arbeid;
  ASSERT_EQ(BeregnPeriodeverdier(inn, arbeid, ut), kPeriodeOk);
  for (std::int32_t m = 1; m <= 10; ++m) EXPECT_EQ(P[static_cast<std::size_t>(m - 1)], 0.0F) << m;
  EXPECT_NEAR(P[10], 1.0, kTol);  // the 11th member
  EXPECT_NEAR(P[11], 11.0, kTol);
}

TEST(PeriodValues, ChannelFlowsMoveDischargeOnlyWithTheRecordFlag) {
  for (const bool flag : {false, true}) {
    ToModulUke w;
    w.Kanalpartner = {2, 1};
    w.KolKanal = {14, 14};  // forward column 14 (20 units), backward 15 (25 units)
    Periodearbeid arbeid;
    Perioderesultat ut = w.ut();
    Periodeinndata inn = w.inn();
    inn.kanalflagg = flag;
    ASSERT_EQ(BeregnPeriodeverdier(inn, arbeid, ut), kPeriodeOk);
    // d = 20 - 25 = -5 spread over the periods by their shares (S = 1).
    const double d1 = flag ? -5.0 * 50.0 / 168.0 : 0.0;
    const double d2 = flag ? -5.0 * 118.0 / 168.0 : 0.0;
    // 4-byte sums: a tolerance of a few units in the last place at 4720.
    EXPECT_NEAR(w.q(1, 1), 650.0 + d1, 1e-3) << flag;
    EXPECT_NEAR(w.q(1, 2), 590.0 + d2, 1e-3) << flag;
    EXPECT_NEAR(w.q(2, 1), 1000.0 - d1, 1e-3) << flag;
    EXPECT_NEAR(w.q(2, 2), 4720.0 - d2, 2e-3) << flag;
  }
}

TEST(PeriodValues, ShortListsAreRefusedWithoutWriting) {
  ToModulUke w;
  w.Fallfaktor.resize(1);
  w.E = {-1.0F, -2.0F};
  Periodearbeid arbeid;
  Perioderesultat ut = w.ut();
  EXPECT_EQ(BeregnPeriodeverdier(w.inn(), arbeid, ut), kPeriodeForKort);
  EXPECT_EQ(w.E[0], -1.0F);
  EXPECT_EQ(w.q(1, 1), 0.0F);
}

// Head terms. Reservoirs: module 1 from 500 m (0 Mm3) to 600 m (200 Mm3),
// area 2, level 550 at 100 Mm3, nominal head 300, outlet 210; module 2 from
// 200 m to 250 m over 50 Mm3, area 1, level 225 at 25 Mm3, nominal head 100.
// Weighted production values R = sum P x price x share: module 1 (11 x 30 x
// 50 + 4 x 12 x 118) / 168 = 22164 / 168 (the pump's 1.2 MW added back),
// module 2 (8.5 x 30 x 50 + 15.5 x 12 x 118) / 168 = 34698 / 168.
// Own terms: -168 R / (area 1000 a): module 1 -22164 / 600000, module 2
// -34698 / 50000; module 1 passes +22164 / 300000 to module 2 (level 225
// above its outlet 210). The pump moves k F d / cap = 0.5 x 100 x 18 / 10
// = 90: +90 / 2 on module 1, -90 / 1 on module 2.
struct HeadCase {
  const char* name;
  std::int32_t pumps;
  std::int32_t own_module;   // of the pump
  float level1_top;          // module 1's top level
  std::int32_t code2;        // coupling code of module 2
  double hd1, hd2;
  real4 P11;                 // module 1, period 1 after the call
};

void PrintTo(const HeadCase& c, std::ostream* os) { *os << c.name; }

class HeadTerms : public ::testing::TestWithParam<HeadCase> {};

TEST_P(HeadTerms, AgainstHandValues) {
  const HeadCase& c = GetParam();
  ToModulUke w;
  w.hodemodus = 1;
  w.reservoir(1, 200.0F, 500.0F, c.level1_top, 300.0F, 210.0F);
  w.reservoir(2, 50.0F, 200.0F, 250.0F, 100.0F, 100.0F);
  w.Pumpekobling(1, 1) = c.own_module;
  w.Koblingskode[1] = c.code2;
  Periodeinndata inn = w.inn();
  inn.npump = c.pumps;
  Periodearbeid arbeid;
  Perioderesultat ut = w.ut();
  ASSERT_EQ(BeregnPeriodeverdier(inn, arbeid, ut), kPeriodeOk);
  EXPECT_NEAR(w.hd[0], c.hd1, 1e-5);
  EXPECT_NEAR(w.hd[1], c.hd2, 1e-5);
  EXPECT_NEAR(w.p(1, 1), c.P11, kTol);
}

constexpr double kOwn1 = -22164.0 / 600000.0;
constexpr double kPass = 22164.0 / 300000.0;
constexpr double kOwn2 = -34698.0 / 50000.0;

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadTerms,
    ::testing::Values(
        HeadCase{"without_pumps", 0, 1, 600.0F, 0, kOwn1, kPass + kOwn2, 11.0F},
        HeadCase{"with_pump", 1, 1, 600.0F, 0, 45.0 + kOwn1, -90.0 + kPass + kOwn2, 9.8F},
        // No producing module: the pump's flow still moves head, nothing is
        // taken from or added back to a production.
        HeadCase{"pump_without_module", 1, 0, 600.0F, 0, 45.0 + kOwn1, -90.0 + kPass + kOwn2, 11.0F},
        // Module 1's levels span 0.0625 m, below z = 0.1: no own term; its
        // area is 200 / 0.0625 = 3200.
        HeadCase{"flat_reservoir", 1, 1, 500.0625F, 0, 90.0 / 3200.0, -90.0 + kPass + kOwn2, 9.8F},
        // Module 2 coupled (code 150): module 1's term goes one step further,
        // where there is no module.
        HeadCase{"coupled_receiver", 0, 1, 600.0F, 150, kOwn1, kOwn2, 11.0F}),
    [](const ::testing::TestParamInfo<HeadCase>& i) { return std::string(i.param.name); });

// One producing module with the curve (0 Mm3, 100 m), (50, 105), (100,
// 106), nominal head 50 m, outlet 60 m and a relative head of 0.9 (a = 45
// m), selling 100 MW at 30 over the whole week (R = 3000): its term is
// -168 R / (area 1000 a), the area 10 Mm3/m below half full and 50 above
// it; a nominal head of 0 gives no term. Its receiver has no curve, so
// nothing passes on.
struct ProducerCase {
  const char* name;
  double end_volume;
  float nominal_head;
  double hd;
};

void PrintTo(const ProducerCase& c, std::ostream* os) { *os << c.name; }

class ProducerHeadTerm : public ::testing::TestWithParam<ProducerCase> {};

TEST_P(ProducerHeadTerm, FromTheReservoirCurveAtTheEndVolume) {
  const ProducerCase& c = GetParam();
  ToModulUke w;
  w.hodemodus = 1;
  Magasinkurve& k = w.magasin.kurve(1);
  k.nPkt = 3;
  k.Vol.allocate_extents({3});
  k.Kote.allocate_extents({3});
  const float vol[3] = {0.0F, 50.0F, 100.0F}, kote[3] = {100.0F, 105.0F, 106.0F};
  for (int i = 1; i <= 3; ++i) {
    k.Vol(i) = vol[i - 1];
    k.Kote(i) = kote[i - 1];
  }
  w.magasin.Nominellfallhoyde(1) = c.nominal_head;
  w.magasin.Utlopskote(1) = 60.0F;
  w.Fallfaktor[0] = 0.9F;
  w.sluttvolum[0] = c.end_volume;
  w.pris[0] = 30.0;
  w.andel[0] = 1.0F;
  Periodeinndata inn = w.inn();
  inn.np = 1;
  inn.npump = 0;
  Periodearbeid arbeid;
  Perioderesultat ut = w.ut();
  w.P.assign(w.P.size(), 0.0F);
  w.P[0] = 100.0F;  // module 1, period 1
  BeregnHogdeledd(inn, arbeid, ut);
  EXPECT_NEAR(w.hd[0], c.hd, 1e-6);  // the curve's slope is single precision
  EXPECT_EQ(w.hd[1], 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProducerHeadTerm,
    ::testing::Values(ProducerCase{"below_half_full", 40.0, 50.0F, -1.12},
                      ProducerCase{"above_half_full", 60.0, 50.0F, -0.224},
                      ProducerCase{"no_nominal_head", 40.0, 0.0F, 0.0}),
    [](const ::testing::TestParamInfo<ProducerCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace vardolin
