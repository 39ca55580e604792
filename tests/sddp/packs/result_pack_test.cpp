// Result packs filled on a worker state and taken apart on a master state:
// the backward answer at stage 1 and at a later stage, forward answers that
// add their binding counts, and final-simulation answers with one week
// chunk per price scenario, with and without detailed results; the unit
// start-up states of forward and final-simulation answers, and the
// start-up costs of a final-simulation answer; a failed task's answer
// changes nothing.
#include "sddp/packs/result_pack.hpp"
#include "task_table_fixture.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "restrictions/startcost/start_cost_data.hpp"
#include "sddp/state/sddp_state.hpp"

namespace vardolin {
namespace {

// n 2 modules, L 3 coefficients, f 2 slots, u 2 levels, 3 weeks, N 2
// scenarios, nS 2 price scenarios, 3 state rows, P 3 load periods.
struct ResultSide {
  SDDPModell m;
  PArray<double, 4> magvol;
  SDDPTilstand t;
  Resultattillegg v;
  std::vector<float> energi{0.0f, 0.0f};
  // Week results of one solve.
  float overforing = 0, vannverdi = 0, lagret = 0, spill = 0, markedsverdi = 0;
  std::vector<float> pris = std::vector<float>(3), periodespill = std::vector<float>(3), uke = std::vector<float>(3),
                     fast = std::vector<float>(3), brutto = std::vector<float>(3), pforbruk = std::vector<float>(3),
                     prisavh = std::vector<float>(3), pumpet = std::vector<float>(3), ref = std::vector<float>(2),
                     flom = std::vector<float>(2);
  PArray<float, 2> tab[3];
  PArray<float, 1> tilsig;
  PArray<float, 2> pr_a1, pr_a4, pr_a5, pr_a6, pr_a7;
  PArray<float, 1> pr_a2, pr_a3, pr_a8, pr_a9;
  PArray<double, 2> pr_a10, pr_a11;
  double sluttverdi = 0, sluttenergi = 0, sluttverdi1 = 0, sluttverdi2 = 0;
  Bruddsummer brudd{};
  std::int32_t teller = 0;

  ResultSide() {
    magvol.allocate({1, 1, 1, 0}, {3, 2, 2, 4});
    m.magvol = &magvol;
    t.modell = &m;
    t.AntModuler = 2;
    t.Kuttlengde = 3;
    t.Kuttkapasitet = 2;
    t.PassPrisscenarier = 2;
    t.Lager.AntKuttmagasin = 3;
    t.Lager.Kuttkapasitet = 2;
    t.Lager.AntPrisnivaa = 2;
    t.Lager.AntKuttuker = 3;
    AllokerKuttLager(t.Lager);
    t.LokalKuttkoeff.allocate_extents({3, 4});
    t.LokalKuttkonst.allocate_extents({4});
    t.LokalKuttbruk.allocate_extents({2});
    t.Startvannverdi.allocate({1, 1, 0}, {2, 1, 1});
    t.Startvannverdisum.allocate({1, 1, 0}, {2, 1, 1});
    t.StartkuttPerSteg.allocate_extents({3});
    t.Startkuttabell.allocate_extents({3, 3});
    t.Baklengsresultat.allocate_extents({3, 4, 2, 3});
    t.Baklengskonst.allocate_extents({4, 2, 3});
    t.Fkostscen.allocate_extents({2});
    t.Scenariomagasin.allocate_extents({2, 2});
    t.Prissum.allocate_extents({3});
    v.Forsteuke = 20;
    v.Lastperioder = 3;
    v.Energiekvivalent = energi;
    Ukeresultatvisning& u = v.Uke;
    u.Lastperioder = 3;
    u.Overforing = &overforing;
    u.Pris = pris;
    u.Vannverdi = &vannverdi;
    u.Lagretenergi = &lagret;
    u.Spill = &spill;
    u.Periodespill = periodespill;
    u.Ukemengder = uke;
    u.Fastkraft = fast;
    u.Brutto = brutto;
    u.Pumpeforbruk = pforbruk;
    u.Prisavhengig = prisavh;
    u.Pumpet = pumpet;
    u.Referansevolum = ref;
    for (int i = 0; i < 3; ++i) {
      tab[i].allocate_extents({2, 3});
      u.Modultabell[i] = &tab[i];
    }
    u.Flom = flom;
    u.Tilsig = &tilsig;
    // Price-result record of 2 and 3 units over 3 periods.
    for (auto* a : {&pr_a1, &pr_a4, &pr_a5, &pr_a6, &pr_a7}) a->allocate_extents({2, 3});
    for (auto* a : {&pr_a2, &pr_a3, &pr_a8, &pr_a9}) a->allocate_extents({3});
    for (auto* a : {&pr_a10, &pr_a11}) a->allocate_extents({3, 3});
    u.Prisresultat = {&pr_a1, &pr_a2, &pr_a3, &pr_a4, &pr_a5, &pr_a6, &pr_a7, &pr_a8, &pr_a9, &pr_a10, &pr_a11};
    u.Prisresultat_n1 = 2;
    u.Prisresultat_n2 = 3;
    u.Sluttverdi = &sluttverdi;
    u.Markedsverdi = &markedsverdi;
    u.Sluttenergi = &sluttenergi;
    u.Sluttverdi1 = &sluttverdi1;
    u.Sluttverdi2 = &sluttverdi2;
    u.Brudd = &brudd;
    u.Losningsteller = &teller;
  }
};

using test::finn;

// A worker that solved backward problem j at level 2 of week `steg`.
void backward_worker(ResultSide& w, std::int32_t steg, std::int32_t j) {
  w.t.Steg = steg;
  w.t.Problem = j;
  w.t.Prisnivaa = 2;
  for (std::int32_t i = 1; i <= 3; ++i) w.t.LokalKuttkoeff(i, j) = 10.5 + i;
  w.t.LokalKuttkonst(j) = -4.25;
  w.t.LokalKuttbruk(1) = 3;
  w.t.LokalKuttbruk(2) = 1;
  w.t.Startvannverdi(1, 1, 0) = 1.5f;
  w.t.Startvannverdi(2, 1, 0) = 2.5f;
  w.t.Kkost = 8.0;
  w.t.StartkuttPerSteg(steg) = 6;
}

TEST(ResultPack, BackwardAnswerAtStageOneAddsTheWaterValuesAndLaterStagesSkipThem) {
  for (const std::int32_t steg : {1, 2}) {
    MPIOppgavesett s = test::liten_tabell(0, 2);
    ResultSide w, m;
    const std::int32_t j = steg == 1 ? 1 : 3;  // stage 1 has problem 1 only
    backward_worker(w, steg, j);
    std::int64_t a = 0, b = 0;
    ASSERT_EQ(PakkResultat(w.t, w.v, s, 1, &a), 0);
    EXPECT_EQ(a, 1 + 3 + 1 + 2 + 2 + 2);  // L + 1 + f + n + 2 values
    if (steg != 1) {
      // The water-value positions keep what they held.
      EXPECT_EQ(s.ResultatPakke(7), 0.0);
      s.ResultatPakke(7) = 99.0;
      s.ResultatPakke(8) = 98.0;
    }
    m.t.Kkost = 1.0;
    m.t.Startvannverdisum(1, 1, 0) = 0.5f;
    m.t.Lager.Kuttaktivitet(1, 1, steg) = 10;
    ASSERT_EQ(PakkUtResultat(m.t, m.v, s, finn(s, 1, steg, j, 2), 2, &b), 0);
    EXPECT_EQ(b, a);
    for (std::int32_t i = 1; i <= 3; ++i) EXPECT_EQ(m.t.Baklengsresultat(i, j, 2, steg), 10.5 + i);
    EXPECT_EQ(m.t.Baklengskonst(j, 2, steg), -4.25);
    EXPECT_EQ(m.t.Lager.Kuttaktivitet(1, 1, steg), 13);
    EXPECT_EQ(m.t.Lager.Kuttaktivitet(2, 1, steg), 1);
    EXPECT_EQ(m.t.Lager.Kuttaktivitet(1, 2, steg), 0);
    EXPECT_EQ(m.t.Startvannverdisum(1, 1, 0), steg == 1 ? 2.0f : 0.5f);
    EXPECT_EQ(m.t.Startvannverdisum(2, 1, 0), steg == 1 ? 2.5f : 0.0f);
    EXPECT_EQ(m.t.Kkost, 9.0);
    EXPECT_EQ(m.t.Startkuttabell(steg, 2), 6);
    EXPECT_EQ(m.t.Problem, j);
    // The worker sent its sums once.
    EXPECT_EQ(w.t.Kkost, 0.0);
    EXPECT_EQ(w.t.LokalKuttbruk(1), 0);
    EXPECT_EQ(w.t.Startvannverdi(1, 1, 0), steg == 1 ? 0.0f : 1.5f);
  }
}

TEST(ResultPack, ForwardAnswersAddTheirBindingCounts) {
  MPIOppgavesett s = test::liten_tabell(0, 2);
  ResultSide w1, w2, m;
  for (ResultSide* w : {&w1, &w2}) {
    w->t.Steg = 2;
    w->t.Scenario = 2;
  }
  w1.t.LokalKuttbruk(2) = 3;
  w2.t.LokalKuttbruk(2) = 2;
  w1.t.Fkostscen(2) = 4.0;
  w1.t.Fkost = 4.0;
  w2.t.Fkostscen(2) = 6.0;
  w2.t.Fkost = 6.0;
  w1.magvol(2, 2, 2, 2) = 33.5;
  w1.magvol(3, 2, 2, 2) = 77.0;  // an inflow row: not carried
  const std::int32_t task = finn(s, 2, 2, 2, 0);
  std::int64_t a = 0;
  ASSERT_EQ(PakkResultat(w1.t, w1.v, s, 2, &a), 0);
  EXPECT_EQ(a, 1 + 2 + 2 * 2 + 2);
  ASSERT_EQ(PakkUtResultat(m.t, m.v, s, task, 1), 0);
  EXPECT_EQ(m.magvol(2, 2, 2, 2), 33.5);
  EXPECT_EQ(m.magvol(3, 2, 2, 2), 0.0);
  EXPECT_EQ(m.t.Fkostscen(2), 4.0);
  ASSERT_EQ(PakkResultat(w2.t, w2.v, s, 2), 0);
  ASSERT_EQ(PakkUtResultat(m.t, m.v, s, task, 2), 0);
  EXPECT_EQ(m.t.Lager.Kuttaktivitet(2, 1, 2), 5);
  EXPECT_EQ(m.t.Fkostscen(2), 10.0);  // the weeks of a scenario add up like Fkost
  EXPECT_EQ(m.t.Fkost, 10.0);
  EXPECT_EQ(w1.t.Fkost, 0.0);
  EXPECT_EQ(w1.t.Fkostscen(2), 0.0);
  EXPECT_EQ(w1.t.LokalKuttbruk(2), 0);
}

// Fills the week results of price scenario p with values that tell the
// price scenario apart.
void fill_week(ResultSide& w, std::int32_t p) {
  const float b = 100.0f * static_cast<float>(p);
  w.overforing = b + 0.5f;
  w.vannverdi = b + 1.5f;
  w.lagret = b + 2.5f;
  w.spill = b + 3.5f;
  for (std::size_t k = 0; k < 3; ++k) {
    w.pris[k] = b + 10.0f + static_cast<float>(k);
    w.pumpet[k] = b + 20.0f + static_cast<float>(k);
  }
  w.t.Scenariomagasin(1, 2) = b + 0.25;
  w.t.Prissum(1) = p == 1 ? 4.5f : 1.0f;
  w.sluttverdi = 2.0;
  w.markedsverdi = 0.5f;
  for (std::size_t i = 0; i < 13; ++i) w.brudd[i] = static_cast<double>(i + 1);
  w.tilsig.allocate_extents({2});
  w.tilsig(2) = b + 7.0f;
  w.tab[2](2, 3) = b + 8.0f;
  w.pr_a11(3, 3) = b + 9.0;
}

TEST(ResultPack, FinalSimulationAnswerHoldsOneWeekChunkPerPriceScenario) {
  for (const bool detaljert : {false, true}) {
    MPIOppgavesett s = test::liten_tabell(0, 2);
    ResultSide w, m;
    w.t.Steg = 2;
    w.t.Scenario = 2;
    w.v.Uke.Detaljert = detaljert;
    m.v.Uke.Detaljert = detaljert;
    std::span<double> pack(s.ResultatPakke.data(), static_cast<std::size_t>(s.ResultatPakke.size()));
    w.v.Pakkeposisjon = 1;
    for (std::int32_t p = 1; p <= 2; ++p) {
      w.t.Prisscenario = p;
      fill_week(w, p);
      ASSERT_EQ(SamleScenarioResultat(w.t, w.v, pack, w.v.Pakkeposisjon, true), 0);
      EXPECT_EQ(w.t.Prissum(1), 0.0f);
      EXPECT_EQ(w.sluttverdi, 0.0);
      EXPECT_EQ(w.brudd[12], 0.0);
    }
    // n + 26 + 7P = 49 per chunk; detailed 4n + 26 + (2r + 11 + 8n) P with
    // r = 3: 133.
    const std::int64_t chunk = detaljert ? 133 : 49;
    EXPECT_EQ(w.v.Pakkeposisjon, 1 + 2 * chunk);
    w.t.LokalKuttbruk(1) = 4;
    w.t.Fkostscen(2) = 3.0;
    w.t.Fkost = 3.0;
    std::int64_t a = 0;
    ASSERT_EQ(PakkResultat(w.t, w.v, s, 3, &a), 0);
    EXPECT_EQ(a, 1 + 2 * chunk + 2 + 4 + 2);  // stage 2: no energy equivalents

    m.t.Prissum(1) = 1.0f;
    m.t.Prissum(2) = 2.0f;
    m.t.Prissum(3) = 3.0f;
    m.brudd.fill(1.0);
    m.brudd[12] = 50.0;
    int chosen = 0;
    std::vector<std::pair<int, int>> written;
    std::vector<float> seen_vannverdi, seen_prissum2;
    std::vector<std::int32_t> seen_teller;
    m.v.VelgUke = [&](std::int32_t uke, Ukeresultatvisning&) {
      chosen = uke;
      return 0;
    };
    m.v.SkrivUke = [&](std::int32_t sc, std::int32_t p) {
      written.emplace_back(sc, p);
      seen_vannverdi.push_back(m.vannverdi);
      seen_prissum2.push_back(m.t.Prissum(2));
      seen_teller.push_back(m.teller);
      return 0;
    };
    std::int64_t b = 0;
    ASSERT_EQ(PakkUtResultat(m.t, m.v, s, finn(s, 3, 2, 2, 0), 1, &b), 0);
    EXPECT_EQ(b, a);
    EXPECT_EQ(chosen, 21);
    EXPECT_EQ(m.t.Uke, 21);
    EXPECT_EQ(written, (std::vector<std::pair<int, int>>{{2, 1}, {2, 2}}));
    EXPECT_EQ(seen_vannverdi, (std::vector<float>{101.5f, 201.5f}));
    EXPECT_EQ(seen_prissum2, (std::vector<float>{6.5f, 7.5f}));  // item 24 added to every entry
    EXPECT_EQ(seen_teller, (std::vector<std::int32_t>{3, 4}));  // (s - 1) nS + p
    EXPECT_EQ(m.t.Prissum(3), 8.5f);
    EXPECT_EQ(m.overforing, 200.5f);
    EXPECT_EQ(m.pumpet[2], 222.0f);
    EXPECT_EQ(m.t.Scenariomagasin(1, 2), 200.25);
    EXPECT_EQ(m.sluttverdi, 4.0);
    EXPECT_EQ(m.markedsverdi, 1.0f);
    for (std::size_t i = 0; i < 11; ++i) EXPECT_EQ(m.brudd[i], 1.0 + 2.0 * static_cast<double>(i + 1)) << i;
    EXPECT_EQ(m.brudd[11], 12.0);  // the largest draw-down: the larger, not a sum
    EXPECT_EQ(m.brudd[12], 50.0);  // the larger
    EXPECT_EQ(m.t.Lager.Kuttaktivitet(1, 1, 2), 4);
    EXPECT_EQ(m.t.Fkost, 3.0);
    if (detaljert) {
      ASSERT_EQ(m.tilsig.extent(1), 2);
      EXPECT_EQ(m.tilsig(2), 207.0f);
      EXPECT_EQ(m.tab[2](2, 3), 208.0f);
      EXPECT_EQ(m.pr_a11(3, 3), 209.0);
    } else {
      EXPECT_FALSE(m.tilsig.has_storage());
    }
  }
}

TEST(ResultPack, FinalSimulationAtStageOneCarriesTheEnergyEquivalents) {
  MPIOppgavesett s = test::liten_tabell(0, 2);
  ResultSide w, m;
  w.t.Steg = 1;
  w.t.Scenario = 1;
  w.energi = {0.75f, 1.25f};
  w.v.Energiekvivalent = w.energi;
  w.v.Pakkeposisjon = 1;
  std::span<double> pack(s.ResultatPakke.data(), static_cast<std::size_t>(s.ResultatPakke.size()));
  for (std::int32_t p = 1; p <= 2; ++p) {
    w.t.Prisscenario = p;
    ASSERT_EQ(SamleScenarioResultat(w.t, w.v, pack, w.v.Pakkeposisjon, true), 0);
  }
  w.t.Fkostscen(1) = 2.5;
  std::int64_t a = 0;
  ASSERT_EQ(PakkResultat(w.t, w.v, s, 3, &a), 0);
  EXPECT_EQ(a, 1 + 2 * 49 + 2 + 4 + 2 + 2);
  ASSERT_EQ(PakkUtResultat(m.t, m.v, s, finn(s, 3, 1, 1, 0), 1), 0);
  EXPECT_EQ(m.energi, (std::vector<float>{0.75f, 1.25f}));
  EXPECT_EQ(m.t.Fkostscen(1), 2.5);
}

// Answers of a run with one start-up unit (2 years, 2 price levels, 3
// load periods): a forward answer carries the unit's states of the week
// (year 2 = the task's scenario, both price scenarios, 6 values); a
// final-simulation answer carries them too and then the start-up costs its
// solves added: 25 on the worker, added to the master's 10 (the master's
// sum is then what one process would have added), and the worker's sum is
// zeroed so that no cost travels twice.
TEST(ResultPack, AnswersCarryTheUnitStatesAndTheFinalSimulationItsStartUpCosts) {
  struct Tilfelle {
    std::int32_t type;
    std::int64_t lengde;  // positions of the answer
    double master_sum, worker_sum;
  };
  const Tilfelle tilfeller[] = {{2, 2 + 2 * 2 + 2 + 6, 10.0, 25.0}, {3, 2 * 49 + 2 + 4 + 2 + 6 + 1, 35.0, 0.0}};
  for (const Tilfelle& c : tilfeller) {
    SCOPED_TRACE(c.type);
    MPIOppgavesett s = test::liten_tabell(1, 2);
    ResultSide w, m;
    StartkostData ws, ms;
    for (StartkostData* sk : {&ws, &ms}) {
      sk->AntEnheter = 1;
      AllokerStartkostenheter(*sk, 3, 2, 2, 3, true);
      sk->BrukStartkost = true;
    }
    w.v.Startkost = &ws;
    m.v.Startkost = &ms;
    w.t.Steg = 2;
    w.t.Scenario = 2;
    PArray<float, 4>& d = ws.enhet(1).Driftstilstand;  // (week, period, year, price scenario)
    for (std::int32_t k = 1; k <= 2; ++k)
      for (std::int32_t p = 1; p <= 3; ++p) d(2, p, 2, k) = 0.25f * static_cast<float>(k) + static_cast<float>(p);
    d(2, 1, 1, 1) = 9.0f;  // another year stays behind
    ws.SumStartkost = 25.0;
    ms.SumStartkost = 10.0;
    if (c.type == 3) {
      std::span<double> pack(s.ResultatPakke.data(), static_cast<std::size_t>(s.ResultatPakke.size()));
      w.v.Pakkeposisjon = 1;
      for (std::int32_t p = 1; p <= 2; ++p) {
        w.t.Prisscenario = p;
        ASSERT_EQ(SamleScenarioResultat(w.t, w.v, pack, w.v.Pakkeposisjon, true), 0);
      }
    }
    std::int64_t a = 0;
    ASSERT_EQ(PakkResultat(w.t, w.v, s, c.type, &a), 0);
    EXPECT_EQ(a, 1 + c.lengde);
    if (c.type == 3) {
      EXPECT_EQ(s.ResultatPakke(static_cast<std::int32_t>(a - 1)), 25.0) << "the last value";
    }
    EXPECT_EQ(ws.SumStartkost, c.worker_sum);
    std::int64_t b = 0;
    ASSERT_EQ(PakkUtResultat(m.t, m.v, s, finn(s, c.type, 2, 2, 0), 1, &b), 0);
    EXPECT_EQ(b, a);
    EXPECT_EQ(ms.SumStartkost, c.master_sum);
    const PArray<float, 4>& e = ms.enhet(1).Driftstilstand;
    for (std::int32_t k = 1; k <= 2; ++k)
      for (std::int32_t p = 1; p <= 3; ++p)
        EXPECT_EQ(e(2, p, 2, k), 0.25f * static_cast<float>(k) + static_cast<float>(p)) << p << ' ' << k;
    EXPECT_EQ(e(2, 1, 1, 1), 0.0f);
  }
}

TEST(ResultPack, FailedTaskAnswerChangesNothing) {
  MPIOppgavesett s = test::liten_tabell(0, 2);
  ResultSide m;
  for (double& x : s.ResultatPakke) x = 3.0;
  m.t.Kkost = 1.0;
  EXPECT_EQ(PakkUtResultat(m.t, m.v, s, 0, 1), 0);
  EXPECT_EQ(m.t.Kkost, 1.0);
  EXPECT_EQ(m.t.Steg, 0);
  for (const std::int32_t x : m.t.Lager.Kuttaktivitet) EXPECT_EQ(x, 0);
  EXPECT_EQ(PakkUtResultat(m.t, m.v, s, s.Storrelser.AntOppgaver + 1, 1), 2);
}

}  // namespace
}  // namespace vardolin
