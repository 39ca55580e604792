// Task packs packed on a master state and unpacked on a worker state of the
// same model, per task type: the head's encodings, the blocks each type
// carries and where its layout ends, the extra-state tail, the carry values
// and the start-up block.
#include "sddp/packs/task_pack.hpp"
#include "task_table_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "restrictions/startcost/start_cost_data.hpp"
#include "sddp/packs/pack_cursor.hpp"
#include "sddp/state/sddp_state.hpp"

namespace vardolin {
namespace {

// A small model: cuts of 3 coefficients in 2 slots and 2 price levels over
// 3 weeks; magvol of 3 rows, 2 scenarios, 2 price scenarios, weeks 0..3;
// the weekly reservoir table of 2 modules over absolute weeks 10..12.
struct Side {
  SDDPModell m;
  PArray<double, 4> magvol;
  SDDPTilstand t;
  PArray<std::int32_t, 2> tillegg;
  PArray<float, 2> startenergi, overforing;
  StartkostData startkost;
  Oppgavetillegg v;

  explicit Side(bool master) {
    magvol.allocate({1, 1, 1, 0}, {3, 2, 2, 4});
    m.magvol = &magvol;
    t.modell = &m;
    t.AntTilsigsutfall = 2;
    t.AntScenarier = 2;
    t.Lager.AntKuttmagasin = 2;
    t.Lager.AntTilsigsledd = 1;
    t.Lager.Kuttkapasitet = 2;
    t.Lager.AntPrisnivaa = 2;
    t.Lager.AntKuttuker = 3;
    AllokerKuttLager(t.Lager);
    t.StartkuttPerSteg.allocate_extents({3});
    t.Startkuttabell.allocate_extents({3, 3});
    t.Hkorrdata.allocate_bounds({1, 10}, {2, 12});
    startenergi.allocate_extents({2, 2});
    overforing.allocate_extents({2, 2});
    v.AntKuttuker = 3;
    v.Forsteuke = 10;
    v.Lastperioder = 3;
    v.Tilleggsscenario = &tillegg;
    v.Startenergi = &startenergi;
    v.Overforing = &overforing;
    v.Startkost = &startkost;
    if (!master) return;
    // Every value distinct and not a whole number.
    double x = 0.25;
    for (double& d : t.Lager.Kuttkoeff) d = (x += 1.0);
    for (double& d : t.Lager.Kuttkonst) d = (x += 1.0);
    for (double& d : magvol) d = (x += 1.0);
    for (double& d : t.Hkorrdata) d = (x += 1.0);
    float y = 0.5f;
    for (float& d : startenergi) d = (y += 1.0f);
    for (float& d : overforing) d = (y += 1.0f);
    for (std::int32_t w = 1; w <= 3; ++w) t.Lager.AntKutt(w) = w + 1;
    t.Startkuttabell(2, 1) = 7;
    tillegg.allocate_extents({2, 3});
    tillegg(2, 2) = 9;
  }
};

using test::finn;

// Packs task `indeks` on the master, hands the pack over and unpacks it on
// the worker; returns the end positions of both sides.
std::pair<std::int64_t, std::int64_t> round_trip(Side& master, Side& worker, MPIOppgavesett& s, std::int32_t indeks,
                                                 void (*change)(MPIOppgavesett&) = nullptr) {
  std::int64_t a = 0, b = 0;
  const std::int32_t type = oppgave(s, indeks).Type;
  EXPECT_EQ(PakkOppgave(master.t, master.v, s, 1, indeks, type, &a), 0);
  if (change != nullptr) change(s);
  EXPECT_EQ(LesOppgave(s, indeks, worker.t), type);
  EXPECT_EQ(PakkUtOppgave(worker.t, worker.v, s, type, &b), 0);
  return {a, b};
}

TEST(TaskPack, BackwardTaskCarriesItsLevelTrialStateAndWeeks) {
  reset_sddp_moduldata();
  MPIOppgavesett s = test::liten_tabell(1, 1);
  Side master(true), worker(false);
  SDDPSkjema.NyIterasjon = true;
  // Stage 2, problem 3 at level 2: trial state 2, price scenario 1.
  const std::int32_t i = finn(s, 1, 2, 3, 2);
  ASSERT_GT(i, 0);
  const auto [a, b] = round_trip(master, worker, s, i);
  // 4 head + the cut-block flag + 3*2 coefficients + 2 constants + 2*2*3 volumes + the flag.
  EXPECT_EQ(a, 27);
  EXPECT_EQ(b, 27);
  EXPECT_EQ(worker.t.Scenario, 2);
  EXPECT_EQ(worker.t.Prisscenario, 1);
  EXPECT_EQ(worker.t.Lager.AntKutt(2), 3);
  EXPECT_EQ(worker.t.StartkuttPerSteg(2), 7);
  for (std::int32_t l = 1; l <= 2; ++l)
    for (std::int32_t n = 1; n <= 2; ++n) {
      for (std::int32_t c = 1; c <= 3; ++c)
        EXPECT_EQ(worker.t.Lager.Kuttkoeff(c, n, l, 2), l == 2 ? master.t.Lager.Kuttkoeff(c, n, l, 2) : 0.0);
      EXPECT_EQ(worker.t.Lager.Kuttkonst(n, l, 2), l == 2 ? master.t.Lager.Kuttkonst(n, l, 2) : 0.0);
      EXPECT_EQ(worker.t.Lager.Kuttkonst(n, l, 3), 0.0);
    }
  for (std::int32_t w = 0; w <= 3; ++w)
    for (std::int32_t p = 1; p <= 2; ++p)
      for (std::int32_t r = 1; r <= 3; ++r) {
        const bool carried = w == 1 || w == 2;
        EXPECT_EQ(worker.magvol(r, 2, p, w), carried ? master.magvol(r, 2, p, w) : 0.0) << r << p << w;
        EXPECT_EQ(worker.magvol(r, 1, p, w), 0.0);
      }
  EXPECT_TRUE(SDDPSkjema.NyIterasjon);
  EXPECT_FALSE(worker.t.Stoppet);
  EXPECT_FALSE(worker.tillegg.has_storage());
  reset_sddp_moduldata();
}

TEST(TaskPack, ExtraStateSweepAddsTwoPositions) {
  reset_sddp_moduldata();
  MPIOppgavesett s = test::liten_tabell(1, 1);
  Side master(true), worker(false);
  master.t.Stoppet = true;
  master.t.AntProvetilstander = 2;
  const auto [a, b] = round_trip(master, worker, s, finn(s, 1, 2, 3, 2));
  EXPECT_EQ(a, 29);
  EXPECT_EQ(b, 29);
  EXPECT_TRUE(worker.t.Stoppet);
  EXPECT_EQ(worker.t.AntProvetilstander, 2);
  ASSERT_TRUE(worker.tillegg.has_storage());
  EXPECT_EQ(worker.tillegg.extent(1), 2);
  EXPECT_EQ(worker.tillegg.extent(2), 3);
  EXPECT_EQ(worker.tillegg(2, 2), 9);
}

TEST(TaskPack, HeadEncodingsAsTheWorkerReadsThem) {
  // Value in positions 1, 2 and 4 as the master sent it, and what the
  // worker takes from it (its start-cut count was 5 before).
  struct Case {
    double flag, count;
    bool set;
    std::int32_t startkutt;
  };
  const Case cases[] = {{0.2, 0.2, false, 5}, {0.21, 2.9, true, 2}, {1.0, 1.0, true, 1},
                        {0.0, 0.0, false, 5}, {-1.0, 0.21, false, 0}};
  for (const Case& c : cases) {
    reset_sddp_moduldata();
    MPIOppgavesett s = test::liten_tabell(1, 1);
    Side master(true), worker(false);
    worker.t.StartkuttPerSteg(2) = 5;
    const std::int32_t i = finn(s, 2, 2, 1, 0);
    ASSERT_EQ(PakkOppgave(master.t, master.v, s, 1, i, 2), 0);
    s.OppgavePakke(1) = c.flag;
    s.OppgavePakke(2) = c.flag;
    s.OppgavePakke(3) = 2.9;
    s.OppgavePakke(4) = c.count;
    ASSERT_EQ(LesOppgave(s, i, worker.t), 2);
    ASSERT_EQ(PakkUtOppgave(worker.t, worker.v, s, 2), 0);
    EXPECT_EQ(SDDPSkjema.OmkjoringHkorr, c.set) << c.flag;
    EXPECT_EQ(SDDPSkjema.NyIterasjon, c.set) << c.flag;
    EXPECT_EQ(worker.t.Lager.AntKutt(2), 2);
    EXPECT_EQ(worker.t.StartkuttPerSteg(2), c.startkutt) << c.count;
  }
  reset_sddp_moduldata();
}

TEST(TaskPack, ForwardTaskCarriesEveryLevelAndNoStartUpBlockWithoutStartUpCosts) {
  reset_sddp_moduldata();
  MPIOppgavesett s = test::liten_tabell(1, 1);
  Side master(true), worker(false);
  const auto [a, b] = round_trip(master, worker, s, finn(s, 2, 3, 2, 0));
  // 4 head + the cut-block flag + 3*2*2 coefficients + 2*2 constants + 2*2*3 volumes.
  EXPECT_EQ(a, 34);
  EXPECT_EQ(b, 34);
  EXPECT_EQ(worker.t.Scenario, 2);
  for (std::int32_t l = 1; l <= 2; ++l)
    for (std::int32_t n = 1; n <= 2; ++n) {
      EXPECT_EQ(worker.t.Lager.Kuttkonst(n, l, 3), master.t.Lager.Kuttkonst(n, l, 3));
      EXPECT_EQ(worker.t.Lager.Kuttkoeff(3, n, l, 3), master.t.Lager.Kuttkoeff(3, n, l, 3));
    }
  EXPECT_EQ(worker.magvol(3, 2, 2, 2), master.magvol(3, 2, 2, 2));
  EXPECT_EQ(worker.magvol(1, 2, 1, 3), master.magvol(1, 2, 1, 3));
  EXPECT_EQ(worker.magvol(1, 2, 1, 1), 0.0);
  EXPECT_FALSE(worker.t.Sluttsimulering);
}

TEST(TaskPack, ForwardTaskWithStartUpCostsCarriesTheStatesOfTheWeekBefore) {
  reset_sddp_moduldata();
  MPIOppgavesett s = test::liten_tabell(1, 1);
  Side master(true), worker(false);
  for (Side* side : {&master, &worker}) {
    side->startkost.AntEnheter = 1;
    AllokerStartkostenheter(side->startkost, 3, 2, 2, 3, true);
    side->startkost.BrukStartkost = true;
  }
  auto& d = master.startkost.enhet(1).Driftstilstand;  // (week, period, year, price scenario)
  for (std::int32_t p = 1; p <= 3; ++p)
    for (std::int32_t k = 1; k <= 2; ++k) d(1, p, 2, k) = 0.5f + static_cast<float>(10 * k + p);
  d(2, 1, 2, 1) = 99.0f;  // the task's own week stays behind
  const auto [a, b] = round_trip(master, worker, s, finn(s, 2, 2, 2, 0));
  EXPECT_EQ(a, 34 + 6);
  EXPECT_EQ(b, 34 + 6);
  auto& w = worker.startkost.enhet(1).Driftstilstand;
  for (std::int32_t p = 1; p <= 3; ++p)
    for (std::int32_t k = 1; k <= 2; ++k) EXPECT_EQ(w(1, p, 2, k), 0.5f + static_cast<float>(10 * k + p));
  EXPECT_EQ(w(2, 1, 2, 1), 0.0f);
}

// A backward task with start-up costs carries its trial state's unit
// states of the week before (every price scenario), after the volumes and
// before the extra-state tail; week 1 without a series run only passes
// over one position per unit. The worker's own states of that trial state
// (another task's) are overwritten; other trial states and weeks stay.
TEST(TaskPack, BackwardTaskWithStartUpCostsCarriesTheTrialStatesUnitStates) {
  struct Row {
    const char* what;
    std::int32_t steg, problem, nivaa;
    bool stoppet;
    std::int64_t slutt;
    bool tilstander;  // the states of week steg - 1 arrive
  };
  const Row rows[] = {
      {"stage 2, trial state 2", 2, 3, 2, false, 27 + 6, true},
      {"stage 3, trial state 1", 3, 2, 1, false, 27 + 6, true},
      {"stage 2 with the extra-state tail", 2, 3, 2, true, 29 + 6, true},
      {"stage 1: no week before", 1, 1, 1, false, 27 + 1, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    reset_sddp_moduldata();
    MPIOppgavesett s = test::liten_tabell(1, 1);
    Side master(true), worker(false);
    for (Side* side : {&master, &worker}) {
      side->startkost.AntEnheter = 1;
      AllokerStartkostenheter(side->startkost, 3, 2, 2, 3, true);
      side->startkost.BrukStartkost = true;
    }
    master.t.Stoppet = r.stoppet;
    master.t.AntProvetilstander = 2;
    auto& d = master.startkost.enhet(1).Driftstilstand;  // (week, period, year, price scenario)
    auto& w = worker.startkost.enhet(1).Driftstilstand;
    for (std::int32_t uke = 0; uke <= 3; ++uke)
      for (std::int32_t j = 1; j <= 2; ++j)
        for (std::int32_t p = 1; p <= 3; ++p)
          for (std::int32_t k = 1; k <= 2; ++k) {
            d(uke, p, j, k) = 0.5f + static_cast<float>(100 * uke + 10 * j + 3 * k + p);
            w(uke, p, j, k) = 77.0f;  // left by other tasks
          }
    const std::int32_t i = finn(s, 1, r.steg, r.problem, r.nivaa);
    ASSERT_GT(i, 0);
    const auto [a, b] = round_trip(master, worker, s, i);
    EXPECT_EQ(a, r.slutt);
    EXPECT_EQ(b, r.slutt);
    const std::int32_t j = worker.t.Scenario;
    EXPECT_EQ(j, (r.problem - 1) / 2 + 1);
    for (std::int32_t uke = 0; uke <= 3; ++uke)
      for (std::int32_t jj = 1; jj <= 2; ++jj)
        for (std::int32_t p = 1; p <= 3; ++p)
          for (std::int32_t k = 1; k <= 2; ++k) {
            const bool carried = r.tilstander && uke == r.steg - 1 && jj == j;
            EXPECT_EQ(w(uke, p, jj, k), carried ? d(uke, p, jj, k) : 77.0f) << uke << jj << p << k;
          }
    EXPECT_EQ(worker.t.Stoppet, r.stoppet);
    if (r.stoppet) {
      EXPECT_EQ(worker.t.AntProvetilstander, 2);
      ASSERT_TRUE(worker.tillegg.has_storage());
      EXPECT_EQ(worker.tillegg(2, 2), 9);
    }
  }
  reset_sddp_moduldata();
}

TEST(TaskPack, FinalSimulationTaskWithAndWithoutCarryValues) {
  reset_sddp_moduldata();
  {
    // Week 1: the weekly reservoir column of absolute week 10, no carry values.
    MPIOppgavesett s = test::liten_tabell(1, 1);
    Side master(true), worker(false);
    const auto [a, b] = round_trip(master, worker, s, finn(s, 3, 1, 2, 0));
    EXPECT_EQ(a, 36);
    EXPECT_EQ(b, 36);
    EXPECT_TRUE(worker.t.Sluttsimulering);
    EXPECT_EQ(worker.t.Uke, 10);
    EXPECT_EQ(worker.t.Hkorrdata(2, 10), master.t.Hkorrdata(2, 10));
    EXPECT_EQ(worker.t.Hkorrdata(2, 11), 0.0);
    EXPECT_EQ(worker.startenergi(2, 1), 0.0f);
  }
  {
    // Week 2: start energy and carry value per price scenario, narrowed to
    // single precision on the worker.
    MPIOppgavesett s = test::liten_tabell(1, 1);
    Side master(true), worker(false);
    const auto [a, b] = round_trip(master, worker, s, finn(s, 3, 2, 2, 0), [](MPIOppgavesett& p) {
      p.OppgavePakke(36) = 0.1;  // start energy of (2, 1), after 35 positions
    });
    EXPECT_EQ(a, 40);
    EXPECT_EQ(b, 40);
    EXPECT_EQ(worker.t.Uke, 11);
    EXPECT_EQ(worker.startenergi(2, 1), 0.1f);
    EXPECT_EQ(worker.overforing(1, 2), master.overforing(1, 2));
    EXPECT_EQ(worker.startenergi(2, 2), master.startenergi(2, 2));
    EXPECT_EQ(worker.overforing(2, 2), master.overforing(2, 2));
    EXPECT_EQ(worker.startenergi(1, 1), 0.0f);
  }
}

// Changes the cut store of week `uke` behind the memory's back (the
// constants and coefficient `koeff` of both cuts of both levels, new
// values from `x` on), then forgets the memory as the owner does.
void endre_kutt(Side& master, std::int32_t uke, std::int32_t koeff, double& x) {
  for (std::int32_t l = 1; l <= 2; ++l)
    for (std::int32_t n = 1; n <= 2; ++n) {
      master.t.Lager.Kuttkonst(n, l, uke) = (x += 1.0);
      master.t.Lager.Kuttkoeff(koeff, n, l, uke) = (x += 1.0);
    }
  glem_kuttblokk(master.v);
}

// With the cut-block memory the master's pack equals, value for value, a
// pack written afresh for every task, over a run of tasks that keep or
// change the week, the level or the type; a cut store changed behind the
// memory's back reaches the pack once the memory is forgotten.
TEST(TaskPack, CutBlockMemoryGivesTheSamePackAsAFreshPacking) {
  reset_sddp_moduldata();
  MPIOppgavesett med = test::liten_tabell(0, 2), uten = test::liten_tabell(0, 2);
  Side master(true);
  Oppgavetillegg fersk = master.v;  // the same supplement without the memory
  master.v.Kuttminne.bruk = true;
  struct Steg {
    const char* navn;
    std::int32_t type, uke, indeks, nivaa;
    bool endre_kutt;  // the cut store of the week changes first, then the memory is forgotten
  };
  const Steg steg[] = {
      {"first backward task", 1, 3, 1, 1, false},
      {"same week and level, next problem", 1, 3, 2, 1, false},
      {"same week, next level", 1, 3, 1, 2, false},
      {"back to the first level", 1, 3, 3, 1, false},
      {"the week below", 1, 2, 1, 1, false},
      {"the cuts of the week change", 1, 2, 2, 1, true},
      {"forward task", 2, 2, 1, 0, false},
      {"forward task of the same week", 2, 2, 2, 0, false},
      {"final-simulation task of the same week", 3, 2, 1, 0, false},
      {"forward task after the week's cuts change", 2, 2, 2, 0, true},
      {"backward task after forward ones", 1, 2, 1, 2, false},
  };
  double x = 1000.25;
  for (const Steg& g : steg) {
    SCOPED_TRACE(g.navn);
    if (g.endre_kutt) endre_kutt(master, g.uke, 2, x);
    const std::int32_t i = finn(med, g.type, g.uke, g.indeks, g.nivaa);
    ASSERT_GT(i, 0);
    std::int64_t a = 0, b = 0;
    master.v.Kuttminne.arbeidere.clear();  // the pack's memory alone: the worker takes every block
    ASSERT_EQ(PakkOppgave(master.t, master.v, med, 1, i, g.type, &a), 0);
    ASSERT_EQ(PakkOppgave(master.t, fersk, uten, 1, i, g.type, &b), 0);
    EXPECT_EQ(a, b);
    ASSERT_EQ(med.OppgavePakke.size(), uten.OppgavePakke.size());
    for (std::int32_t p = 1; p <= med.OppgavePakke.size(); ++p)
      EXPECT_EQ(med.OppgavePakke(p), uten.OppgavePakke(p)) << "position " << p;
  }
  // Another pack (a new allocation) is never taken for the one remembered.
  MPIOppgavesett annen = test::liten_tabell(0, 2);
  const std::int32_t i = finn(annen, 1, 2, 1, 2);
  master.v.Kuttminne.arbeidere.clear();
  ASSERT_EQ(PakkOppgave(master.t, master.v, annen, 1, i, 1), 0);
  EXPECT_EQ(annen.OppgavePakke(6), master.t.Lager.Kuttkoeff(1, 1, 2, 2));
  EXPECT_EQ(annen.OppgavePakke(6 + 6), master.t.Lager.Kuttkonst(1, 2, 2));
}

// The master packs into a few pack memories in turn (one per task in
// flight): each memory keeps its own block, so a memory is never taken
// for holding the block another one holds, and every pack equals one
// written afresh.
TEST(TaskPack, CutBlockMemoryFollowsEachPackMemory) {
  reset_sddp_moduldata();
  MPIOppgavesett med = test::liten_tabell(0, 2), uten = test::liten_tabell(0, 2);
  Side master(true);
  Oppgavetillegg fersk = master.v;
  master.v.Kuttminne.bruk = true;
  std::vector<PArray<double, 1>> minner(3);
  for (PArray<double, 1>& m : minner) {
    m.allocate_extents({med.OppgavePakke.size()});
    std::fill(m.begin(), m.end(), 0.0);  // as a new pack
  }
  struct Steg {
    const char* navn;
    int minne;
    std::int32_t type, uke, indeks, nivaa;
    bool endre_kutt;
  };
  const Steg steg[] = {
      {"memory 0 at level 1", 0, 1, 3, 1, 1, false},
      {"memory 1 at level 2", 1, 1, 3, 1, 2, false},
      {"memory 0 again at level 1", 0, 1, 3, 2, 1, false},
      {"memory 1 at level 1 (memory 0 holds it)", 1, 1, 3, 3, 1, false},
      {"memory 2, new, at level 1", 2, 1, 3, 2, 1, false},
      {"memory 0 after the cuts change", 0, 1, 3, 1, 1, true},
      {"memory 1 after the cuts change", 1, 1, 3, 2, 1, false},
      {"memory 2, forward", 2, 2, 3, 1, 0, false},
      {"memory 2, backward again", 2, 1, 3, 1, 1, false},
  };
  double x = 500.5;
  for (const Steg& g : steg) {
    SCOPED_TRACE(g.navn);
    if (g.endre_kutt) endre_kutt(master, g.uke, 1, x);
    const std::int32_t i = finn(med, g.type, g.uke, g.indeks, g.nivaa);
    ASSERT_GT(i, 0);
    std::swap(med.OppgavePakke, minner[static_cast<std::size_t>(g.minne)]);
    std::int64_t a = 0, b = 0;
    master.v.Kuttminne.arbeidere.clear();
    const int rc = PakkOppgave(master.t, master.v, med, 1, i, g.type, &a);
    std::swap(med.OppgavePakke, minner[static_cast<std::size_t>(g.minne)]);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(PakkOppgave(master.t, fersk, uten, 1, i, g.type, &b), 0);
    EXPECT_EQ(a, b);
    const PArray<double, 1>& pakke = minner[static_cast<std::size_t>(g.minne)];
    for (std::int32_t p = 1; p <= a; ++p) EXPECT_EQ(pakke(p), uten.OppgavePakke(p)) << "position " << p;
  }
}

// A worker's cut store keeps the block it took in: the master leaves the
// block out of a worker's next pack of the same week (backward: and level)
// and sends only the layout's other values, which land where a whole pack
// puts them; another week, level or worker, or a forgotten memory (the
// cuts changed), brings the block again. Each worker, with whole packs or
// short ones, ends with the master's cuts of the week.
TEST(TaskPack, AWorkerThatHoldsTheCutBlockGetsThePackWithoutIt) {
  reset_sddp_moduldata();
  MPIOppgavesett ms = test::liten_tabell(0, 2);
  MPIOppgavesett ws[2] = {test::liten_tabell(0, 2), test::liten_tabell(0, 2)};
  Side master(true);
  Side w1(false), w2(false);
  Side* workers[2] = {&w1, &w2};
  master.v.Kuttminne.bruk = true;
  struct Steg {
    const char* navn;
    std::int32_t arbeider, type, uke, indeks, nivaa;
    bool endre_kutt;  // the week's cuts change (and the memory is forgotten) first
    bool blokk;       // the cut block travels
  };
  const Steg steg[] = {
      {"worker 1, first backward task", 1, 1, 3, 1, 1, false, true},
      {"worker 1, same week and level", 1, 1, 3, 2, 1, false, false},
      {"worker 2, same week and level", 2, 1, 3, 3, 1, false, true},
      {"worker 1, next level", 1, 1, 3, 1, 2, false, true},
      {"worker 1, back to the first level", 1, 1, 3, 4, 1, false, true},
      {"worker 1, again", 1, 1, 3, 3, 1, false, false},
      {"worker 1 after the cuts change", 1, 1, 3, 2, 1, true, true},
      {"worker 1, the week below", 1, 1, 2, 1, 1, false, true},
      {"worker 2, forward", 2, 2, 2, 1, 0, false, true},
      {"worker 2, forward, same week", 2, 2, 2, 2, 0, false, false},
      {"worker 2, final simulation, same week", 2, 3, 2, 1, 0, false, false},
      {"worker 2, forward, next week", 2, 2, 3, 1, 0, false, true},
  };
  double x = 2000.75;
  for (const Steg& g : steg) {
    SCOPED_TRACE(g.navn);
    if (g.endre_kutt) endre_kutt(master, g.uke, 2, x);
    const std::int32_t i = finn(ms, g.type, g.uke, g.indeks, g.nivaa);
    ASSERT_GT(i, 0);
    std::int64_t slutt = 0;
    ASSERT_EQ(PakkOppgave(master.t, master.v, ms, g.arbeider, i, g.type, &slutt), 0);
    EXPECT_EQ(ms.OppgavePakke(5), g.blokk ? 1.0 : 0.0);
    EXPECT_EQ(ms.Sendelengde, g.blokk ? 0 : slutt - 1);
    const std::int64_t uten_blokk = slutt - 1;
    // What travels lands at the front of the worker's pack; the rest of
    // it holds what came before.
    MPIOppgavesett& w = ws[g.arbeider - 1];
    const std::int64_t n = ms.Sendelengde > 0 ? ms.Sendelengde : ms.OppgavePakke.size();
    std::copy_n(ms.OppgavePakke.begin(), n, w.OppgavePakke.begin());
    Side& worker = *workers[g.arbeider - 1];
    ASSERT_EQ(LesOppgave(w, i, worker.t), g.type);
    std::int64_t b = 0;
    ASSERT_EQ(PakkUtOppgave(worker.t, worker.v, w, g.type, &b), 0);
    EXPECT_EQ(b, slutt);
    if (!g.blokk) EXPECT_LT(uten_blokk, ms.Baklengslengde - 3 * 2) << "the short pack holds no cut block";
    for (std::int32_t l = 1; l <= 2; ++l) {
      if (g.type == 1 && l != g.nivaa) continue;
      for (std::int32_t k = 1; k <= 2; ++k) {
        EXPECT_EQ(worker.t.Lager.Kuttkonst(k, l, g.uke), master.t.Lager.Kuttkonst(k, l, g.uke)) << l << k;
        for (std::int32_t c = 1; c <= 3; ++c)
          EXPECT_EQ(worker.t.Lager.Kuttkoeff(c, k, l, g.uke), master.t.Lager.Kuttkoeff(c, k, l, g.uke)) << l << k << c;
      }
    }
    EXPECT_EQ(worker.magvol(1, worker.t.Scenario, 1, g.uke), master.magvol(1, master.t.Scenario, 1, g.uke));
  }
  // Without the memory in use every pack carries its block.
  master.v.Kuttminne.bruk = false;
  const std::int32_t i = finn(ms, 1, 3, 2, 1);
  ASSERT_EQ(PakkOppgave(master.t, master.v, ms, 1, i, 1), 0);
  EXPECT_EQ(ms.OppgavePakke(5), 1.0);
  EXPECT_EQ(ms.Sendelengde, 0);
  reset_sddp_moduldata();
}

TEST(TaskPack, RefusedTypesAndMissingArrays) {
  reset_sddp_moduldata();
  MPIOppgavesett s = test::liten_tabell(1, 1);
  Side master(true), worker(false);
  EXPECT_EQ(PakkOppgave(master.t, master.v, s, 1, finn(s, 2, 1, 1, 0), 1), 2);  // not of the phase
  EXPECT_EQ(PakkUtOppgave(worker.t, worker.v, s, 4), 2);
  EXPECT_EQ(LesOppgave(s, 0, worker.t), kOppgaveSlutt);
  EXPECT_EQ(LesOppgave(s, -3, worker.t), kOppgaveSlutt);
  master.v.Startenergi = nullptr;
  EXPECT_EQ(PakkOppgave(master.t, master.v, s, 1, finn(s, 3, 2, 1, 0), 3), 1);
  MPIOppgavesett kort = test::liten_tabell(1, 1);
  kort.OppgavePakke.allocate_extents({20});
  EXPECT_EQ(PakkOppgave(master.t, master.v, kort, 1, finn(kort, 1, 2, 1, 1), 1), 1);
}

TEST(PackCursor, EncodingsBothWays) {
  double pack[6] = {0.2, 0.21, 2.9, -2.9, 0.1, 7.0};
  PackCursor in(pack, false);
  bool f1 = true, f2 = false;
  std::int32_t i1 = 0, i2 = 0;
  float x = 0.0f;
  in.io(f1);
  in.io(f2);
  in.io(i1);
  in.io(i2);
  in.io(x);
  EXPECT_FALSE(f1);
  EXPECT_TRUE(f2);
  EXPECT_EQ(i1, 2);
  EXPECT_EQ(i2, -2);
  EXPECT_EQ(x, 0.1f);
  double y = 0.0;
  in.io(y);
  EXPECT_EQ(y, 7.0);
  EXPECT_TRUE(in.ok());
  in.io(y);  // past the end: nothing read, the cursor is failed
  EXPECT_FALSE(in.ok());
  EXPECT_EQ(in.position(), 8);

  PackCursor out(pack, true);
  bool t = true;
  std::int32_t n = -4;
  float z = 1.0f / 3.0f;
  out.io(t);
  out.io(n);
  out.io(z);
  EXPECT_EQ(pack[0], 1.0);
  EXPECT_EQ(pack[1], -4.0);
  EXPECT_EQ(pack[2], static_cast<double>(1.0f / 3.0f));
}


// Blocks move element for element what one call per element would: the
// part inside the pack, and a block that runs past the end moves its front
// part, fails the cursor and still advances the position by its length.
TEST(PackCursor, BlocksMoveTheirPartInsideThePack) {
  struct Fall {
    const char* navn;
    std::int64_t start;   // cursor position of the block
    std::size_t lengde;   // block length
    std::size_t flyttet;  // values moved
  };
  const Fall fall[] = {
      {"whole block inside", 2, 3, 3},
      {"block ends at the last double", 3, 3, 3},
      {"block runs past the end", 4, 3, 2},
      {"block starts past the end", 6, 2, 0},
      {"block starts before the first double", 0, 2, 0},
  };
  for (const Fall& f : fall) {
    SCOPED_TRACE(f.navn);
    const bool inne = f.flyttet == f.lengde;
    {  // doubles, packing
      double pack[5] = {-1, -1, -1, -1, -1};
      std::vector<double> v(f.lengde);
      for (std::size_t i = 0; i < v.size(); ++i) v[i] = 10.5 + static_cast<double>(i);
      PackCursor c(pack, true, f.start);
      c.io(std::span<double>(v));
      EXPECT_EQ(c.ok(), inne);
      EXPECT_EQ(c.position(), f.start + static_cast<std::int64_t>(f.lengde));
      for (std::int64_t p = 1; p <= 5; ++p) {
        const std::int64_t i = p - f.start;
        const bool skrevet = i >= 0 && i < static_cast<std::int64_t>(f.flyttet);
        EXPECT_EQ(pack[p - 1], skrevet ? v[static_cast<std::size_t>(i)] : -1.0) << p;
      }
    }
    {  // floats, integers and flags, reading
      double pack[5] = {0.5, 2.9, -2.9, 0.21, 0.2};
      std::vector<float> x(f.lengde, -7.0f);
      std::vector<std::int32_t> n(f.lengde, -7);
      std::unique_ptr<bool[]> b(new bool[f.lengde]);
      for (std::size_t i = 0; i < f.lengde; ++i) b[i] = true;
      PackCursor cx(pack, false, f.start), cn(pack, false, f.start), cb(pack, false, f.start);
      cx.io(std::span<float>(x));
      cn.io(std::span<std::int32_t>(n));
      cb.io(std::span<bool>(b.get(), f.lengde));
      EXPECT_EQ(cx.ok(), inne);
      EXPECT_EQ(cn.ok(), inne);
      EXPECT_EQ(cb.ok(), inne);
      for (std::size_t i = 0; i < f.lengde; ++i) {
        const bool lest = i < f.flyttet;
        const double d = lest ? pack[static_cast<std::size_t>(f.start - 1) + i] : 0.0;
        EXPECT_EQ(x[i], lest ? static_cast<float>(d) : -7.0f) << i;
        EXPECT_EQ(n[i], lest ? static_cast<std::int32_t>(d) : -7) << i;
        EXPECT_EQ(b[i], lest ? d > 0.2 : true) << i;
      }
    }
  }
  // After a failure nothing more moves, though the block lies inside.
  double pack[3] = {1, 2, 3};
  double v[2] = {8, 9};
  PackCursor c(pack, true);
  c.fail();
  c.io(std::span<double>(v));
  EXPECT_EQ(pack[0], 1.0);
  EXPECT_EQ(pack[1], 2.0);
  EXPECT_EQ(c.position(), 3);
}

}  // namespace
}  // namespace vardolin
