// Tests of the weekly results of a solved stage: a sequential week carried
// to its load periods with hour weights (hand values), a sequential week
// whose periods are the load periods against the same week on load
// periods, the week's energy figures, the zero-energy and no-module cases
// and the PQVALG switch.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "stage/results/results_fixture.hpp"
#include "stage/results/week_results.hpp"

namespace vardolin {
namespace {

constexpr double kWeekTol = 1e-4;

// One module, three sequential periods of 2, 3 and 5 hours in load periods
// 1, 2 and 1; a line of 1 MW per m3/s; flows 4, 6 and 10; prices 10, 20 and
// 40; spill 1, 0 and 2; energy equivalent 2; end volume 50 with water value
// -3; the week's first sequential column is 3.
struct Sekvensuke {
  std::vector<real8> x{8, 18, 50, 1, 0, 2};
  std::vector<std::int32_t> KolTapp{1, 2, 3}, KolFlom{4, 5, 6}, AntSegment{1};
  std::vector<PQKurve> Kurvesett{PQKurve{}, test::curve({{1.0F, 1.0F}}, 1)};
  std::vector<std::int32_t> Kurveindeks{1}, Tilstandsindeks{0, 1}, zero{0};
  std::vector<real4> one{1.0F}, eq{2.0F}, nil{0.0F};
  PArray<std::int32_t, 2> T;
  std::vector<real4> timer{2.0F, 3.0F, 5.0F}, andel{0.2F, 0.3F, 0.5F}, skala{1.0F, 1.0F, 1.0F};
  std::vector<std::int32_t> itimer{2, 3, 5}, kart{1, 2, 1};
  std::vector<real8> pris{10.0, 20.0, 40.0}, sluttvolum{50.0}, vannverdi{-3.0};
  std::vector<real4> last{1.0F, 2.0F, 3.0F};
  std::vector<real4> dP = std::vector<real4>(5, 99.0F), dQ = dP, dB = dP, dSp = dP, ek1 = dP, ek2 = dP, dE = dP,
                     dU = dP, dEp = dP, dEs = dP;
  std::vector<real4> P = std::vector<real4>(2), Q = P, B = P, pr = P, Eprod = P, U = P, Ep = P, Es = P, Eb = P;
  std::vector<real4> Sp = std::vector<real4>(1), Vend = Sp;

  Sekvensuke() { T.allocate_extents({1, 3}); }

  Periodeinndata inn() const {
    Periodeinndata i;
    i.nmod = 1;
    i.S = 3;
    i.kol.KolTapp = {KolTapp, 1};
    i.kol.KolFlom = {KolFlom, 1};
    i.kol.AntSegment = AntSegment;
    i.x = x;
    i.sluttvolum = sluttvolum;
    i.vannverdi = vannverdi;
    i.pris = pris;
    i.mod = {{}, Kurvesett, Kurveindeks, one, eq, nil, nil, Tilstandsindeks, zero, zero, &T, nullptr, nullptr};
    i.steg = {timer, timer, andel, skala, kart, {}};
    return i;
  }
  Ukeresultatoppsett oppsett() const { return {2, true, 3, 3, itimer, kart}; }
  Detaljvisning detalj() { return {dP, dQ, dB, dSp, ek1, ek2, dE, dU, dEp, dEs}; }
  Ukeresultat ut() {
    Ukeresultat u{.Q = {Q, 1, 1}, .P = {P, 1, 1}, .B = {B, 1, 1}, .Sp = Sp, .Vend = Vend, .pris = pr,
                  .Eprod = Eprod, .U = U, .Ep = Ep, .Es = Es, .Eb = Eb, .hd = {}};
    u.ubalanse = 1.0F;
    u.lagret_energi = 80.0F;
    return u;
  }
};

TEST(WeekResults, SequentialWeekCarriedToLoadPeriods) {
  Sekvensuke w;
  Periodearbeid arbeid;
  Ukeresultat ut = w.ut();
  ASSERT_EQ(BeregnUkeresultat(w.inn(), w.oppsett(), w.last, w.detalj(), arbeid, ut), kUkeOk);

  // Load period 1 = sequential 1 and 3 (7 hours), period 2 = sequential 2.
  EXPECT_NEAR(w.pr[0], 220.0 / 7.0, kWeekTol);  // (2 x 10 + 5 x 40) / 7
  EXPECT_NEAR(w.pr[1], 20.0, kWeekTol);
  EXPECT_NEAR(w.P[0], 58.0 / 7.0, kWeekTol);  // (2 x 4 + 5 x 10) / 7
  EXPECT_NEAR(w.P[1], 6.0, kWeekTol);
  EXPECT_NEAR(w.Q[0], 58.0, kWeekTol);
  EXPECT_NEAR(w.Q[1], 18.0, kWeekTol);
  EXPECT_NEAR(w.Eprod[0], 58.0, kWeekTol);  // 2 x 4 + 5 x 10
  EXPECT_NEAR(w.Eprod[1], 18.0, kWeekTol);
  EXPECT_NEAR(w.Sp[0], 3.0, kWeekTol);
  EXPECT_NEAR(w.Vend[0], 50.0, kWeekTol);

  // The loads, first raised by the previous imbalance 1 x share, then summed
  // per load period; the new imbalance is the sum of the balances
  // (-1 + 8) + (-2 + 18) + (-3 + 50).
  EXPECT_NEAR(w.last[0], 1.2 + 3.5, kWeekTol);
  EXPECT_NEAR(w.last[1], 2.3, kWeekTol);
  EXPECT_NEAR(ut.ubalanse, 70.0, kWeekTol);

  // Week figures: production 76, spill energy 3 x 2, stored 50 x 2 = 100,
  // inflow 6 + 76 + 0 + 100 - 80 - 0, mean water value -(50 x -3) / 100.
  EXPECT_NEAR(ut.produksjonsenergi, 76.0, kWeekTol);
  EXPECT_NEAR(ut.flomenergi, 6.0, kWeekTol);
  EXPECT_NEAR(ut.lagret_energi, 100.0, kWeekTol);
  EXPECT_NEAR(ut.tilsigsenergi, 102.0, kWeekTol);
  EXPECT_NEAR(ut.midlere_vannverdi, 1.5, kWeekTol);

  // The record: columns before c cleared (one more for the second further
  // array), the week's columns filled, nothing beyond touched.
  EXPECT_EQ(w.dP, (std::vector<real4>{0, 0, 4, 6, 10}));
  EXPECT_EQ(w.dSp, (std::vector<real4>{0, 0, 1, 0, 2}));
  EXPECT_EQ(w.ek1, (std::vector<real4>{0, 0, 99, 99, 99}));
  EXPECT_EQ(w.ek2, (std::vector<real4>{0, 0, 0, 99, 99}));
  EXPECT_EQ(w.dE, (std::vector<real4>{0, 0, 8, 18, 50}));
}

TEST(WeekResults, LoadPeriodWithoutHoursGetsZeroPriceAndProduction) {
  Sekvensuke w;
  w.kart = {1, 1, 1};  // load period 2 gets no sequential period
  Periodearbeid arbeid;
  Ukeresultat ut = w.ut();
  ASSERT_EQ(BeregnUkeresultat(w.inn(), w.oppsett(), w.last, w.detalj(), arbeid, ut), kUkeOk);
  EXPECT_EQ(w.pr[1], 0.0F);
  EXPECT_EQ(w.P[1], 0.0F);
  EXPECT_EQ(w.Q[1], 0.0F);
  EXPECT_EQ(w.Eprod[1], 0.0F);
  EXPECT_NEAR(w.pr[0], (20.0 + 60.0 + 200.0) / 10.0, kWeekTol);
}

TEST(WeekResults, SequentialFirstColumnOneClearsNothing) {
  Sekvensuke w;
  w.dP = {99, 99, 99, 7, 7};
  Ukeresultatoppsett o = w.oppsett();
  o.c = 1;
  Periodearbeid arbeid;
  Ukeresultat ut = w.ut();
  ASSERT_EQ(BeregnUkeresultat(w.inn(), o, w.last, w.detalj(), arbeid, ut), kUkeOk);
  EXPECT_EQ(w.dP, (std::vector<real4>{4, 6, 10, 7, 7}));
  EXPECT_EQ(w.ek2, std::vector<real4>(5, 99.0F));
}

// The hand-solved two-module week, once on its load periods and once as a
// sequential week whose two sequential periods are the load periods: the
// results must agree.
TEST(WeekResults, SequentialWeekWithLoadPeriodsMatchesLoadPeriodWeek) {
  struct Run {
    std::vector<real4> P = std::vector<real4>(4), Q = P, B = P, Sp = std::vector<real4>(2), Vend = Sp,
                       pr = Sp, Eprod = Sp, U = Sp, Ep = Sp, Es = Sp, Eb = Sp, last{960.0F, 2000.0F};
    Ukeresultat ut;
  };
  const auto run = [](bool sekv, Run& r) {
    test::ToModulUke w;
    std::vector<std::int32_t> timer{50, 118}, kart{1, 2};
    std::vector<real4> dP(4), dQ(4), dB(4), dSp(4), ek1(4), ek2(4), e1(2), e2(2), e3(2), e4(2);
    r.ut = Ukeresultat{.Q = {r.Q, 2, 1}, .P = {r.P, 2, 1}, .B = {r.B, 2, 1}, .Sp = r.Sp, .Vend = r.Vend,
                       .pris = r.pr, .Eprod = r.Eprod, .U = r.U, .Ep = r.Ep, .Es = r.Es, .Eb = r.Eb, .hd = {}};
    r.ut.ubalanse = 3.0F;
    r.ut.lagret_energi = 50.0F;
    Periodearbeid arbeid;
    return BeregnUkeresultat(w.inn(), {2, sekv, 2, 1, timer, kart}, r.last,
                             {dP, dQ, dB, dSp, ek1, ek2, e1, e2, e3, e4}, arbeid, r.ut);
  };
  Run a, b;
  ASSERT_EQ(run(false, a), kUkeOk);
  ASSERT_EQ(run(true, b), kUkeOk);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(a.P[i], b.P[i], 1e-5) << i;
    EXPECT_NEAR(a.Q[i], b.Q[i], 1e-5) << i;
    EXPECT_NEAR(a.B[i], b.B[i], 1e-5) << i;
  }
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(a.Sp[i], b.Sp[i], 1e-5) << i;
    EXPECT_NEAR(a.pr[i], b.pr[i], 1e-5) << i;
    EXPECT_NEAR(a.Eprod[i], b.Eprod[i], 1e-3) << i;
    EXPECT_NEAR(a.U[i], b.U[i], 1e-5) << i;
    EXPECT_NEAR(a.Ep[i], b.Ep[i], 1e-5) << i;
    EXPECT_NEAR(a.Es[i], b.Es[i], 1e-5) << i;
    EXPECT_NEAR(a.Eb[i], b.Eb[i], 1e-5) << i;
    EXPECT_NEAR(a.last[i], b.last[i], 1e-3) << i;
  }
  EXPECT_NEAR(a.ut.ubalanse, b.ut.ubalanse, 1e-3);
  EXPECT_NEAR(a.ut.tilsigsenergi, b.ut.tilsigsenergi, 1e-3);
  // The load-period week by hand: market U as in the period tests, bypass
  // energy 50 x (1.2 - 0.4) in period 1, spill energy 7 x (1.2 - 0.4),
  // stored energy 100 x 1.2 + 25 x 0.4 = 130; balances 0 and 241 after the
  // cover; loads raised by 3 x share.
  EXPECT_NEAR(a.U[0], 45.0, 1e-3);
  EXPECT_NEAR(a.Eb[0], 40.0, 1e-4);
  EXPECT_EQ(a.Eb[1], 0.0F);
  EXPECT_NEAR(a.ut.flomenergi, 5.6, 1e-4);
  EXPECT_NEAR(a.ut.lagret_energi, 130.0, 1e-4);
  EXPECT_NEAR(a.ut.ubalanse, 241.0, 1e-2);
  EXPECT_NEAR(a.last[0], 960.0 + 3.0 * 50.0 / 168.0, 1e-3);
  EXPECT_NEAR(a.pr[0], 30.0, kWeekTol);
  // Inflow: spill 5.6 + production 3276 + bypass 40 + stored 130 - 50 -
  // pumping 60; mean water value -(100 x 30 + 25 x 12) / 130.
  EXPECT_NEAR(a.ut.produksjonsenergi, 3276.0, 1e-2);
  EXPECT_NEAR(a.ut.tilsigsenergi, 5.6 + 3276.0 + 40.0 + 130.0 - 50.0 - 60.0, 1e-2);
  EXPECT_NEAR(a.ut.midlere_vannverdi, -3300.0 / 130.0, 1e-4);
}

TEST(WeekResults, ZeroStoredEnergyGivesZeroMeanWaterValue) {
  Sekvensuke w;
  w.sluttvolum = {0.0};
  Periodearbeid arbeid;
  Ukeresultat ut = w.ut();
  ASSERT_EQ(BeregnUkeresultat(w.inn(), w.oppsett(), w.last, w.detalj(), arbeid, ut), kUkeOk);
  EXPECT_EQ(ut.lagret_energi, 0.0F);
  EXPECT_EQ(ut.midlere_vannverdi, 0.0F);
  EXPECT_FALSE(std::isnan(ut.midlere_vannverdi));
  EXPECT_NEAR(ut.tilsigsenergi, 6.0 + 76.0 - 80.0, kWeekTol);
}

TEST(WeekResults, EmptyReservoirsGiveZeroMeanWaterValue) {
  // Reservoirs that end the week empty but for the LP's round-off: a stored
  // energy of a few 1e-12 GWh (either sign) would give a mean water value
  // made of round-off alone (here 1.5 from the one module, anything with
  // several). Below 1e-6 GWh it is 0; above, the quotient stands.
  const struct {
    double volume;
    bool zero;
  } cases[] = {{1e-12, true}, {-3e-13, true}, {4e-7, true}, {1e-4, false}};
  for (const auto& c : cases) {
    Sekvensuke w;
    w.sluttvolum = {c.volume};
    Periodearbeid arbeid;
    Ukeresultat ut = w.ut();
    ASSERT_EQ(BeregnUkeresultat(w.inn(), w.oppsett(), w.last, w.detalj(), arbeid, ut), kUkeOk);
    if (c.zero) {
      EXPECT_EQ(ut.midlere_vannverdi, 0.0F) << c.volume << " stored " << ut.lagret_energi;
    } else {
      ASSERT_GE(ut.lagret_energi, 1e-6F);
      EXPECT_NE(ut.midlere_vannverdi, 0.0F) << c.volume;
    }
  }
}

TEST(WeekResults, NoModulesGiveZeroEnergies) {
  Sekvensuke w;
  Periodeinndata inn = w.inn();
  inn.nmod = 0;
  Ukeresultatoppsett o = w.oppsett();
  o.sekvensiell = false;
  Periodearbeid arbeid;
  Ukeresultat ut = w.ut();
  ASSERT_EQ(BeregnUkeresultat(inn, o, w.last, w.detalj(), arbeid, ut), kUkeOk);
  EXPECT_EQ(ut.lagret_energi, 0.0F);
  EXPECT_EQ(ut.flomenergi, 0.0F);
  EXPECT_EQ(w.Eb[0], 0.0F);
  EXPECT_EQ(ut.midlere_vannverdi, 0.0F);
  EXPECT_NEAR(ut.tilsigsenergi, -80.0, kWeekTol);
}

TEST(WeekResults, PQVALGOffLeavesTheLoadAndGivesNoImbalance) {
  Sekvensuke w;
  Periodeinndata inn = w.inn();
  inn.PQVALG = false;
  inn.mod.UkePQ = w.Kurvesett;  // module 1 uses entry 0 of the list: no production
  Ukeresultatoppsett o = w.oppsett();
  o.sekvensiell = false;
  o.nper = 3;
  std::vector<real4> P(3), Q(3), B(3), pr(3), e1(3), e2(3), e3(3), e4(3), e5(3);
  Ukeresultat ut{.Q = {Q, 1, 1}, .P = {P, 1, 1}, .B = {B, 1, 1}, .Sp = w.Sp, .Vend = w.Vend, .pris = pr,
                 .Eprod = e1, .U = e2, .Ep = e3, .Es = e4, .Eb = e5, .hd = {}};
  ut.ubalanse = 5.0F;
  Periodearbeid arbeid;
  ASSERT_EQ(BeregnUkeresultat(inn, o, w.last, w.detalj(), arbeid, ut), kUkeOk);
  EXPECT_EQ(w.last, (std::vector<real4>{1.0F, 2.0F, 3.0F}));
  EXPECT_EQ(ut.ubalanse, 0.0F);
  EXPECT_EQ(P, (std::vector<real4>{0.0F, 0.0F, 0.0F}));
  EXPECT_NEAR(pr[2], 40.0, kWeekTol);
}

TEST(WeekResults, ShortListsAreRefused) {
  Sekvensuke w;
  Periodearbeid arbeid;
  Ukeresultat ut = w.ut();
  Detaljvisning d = w.detalj();
  d.P = d.P.first(4);  // the week's columns need 5 values
  EXPECT_EQ(BeregnUkeresultat(w.inn(), w.oppsett(), w.last, d, arbeid, ut), kUkeForKort);
  EXPECT_EQ(w.dQ[0], 99.0F);
  EXPECT_EQ(w.last[0], 1.0F);
}

}  // namespace
}  // namespace vardolin
