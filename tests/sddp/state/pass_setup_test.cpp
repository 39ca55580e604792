// Pass set-up and tear-down on a small model: the middle price level, the
// LP tolerances, the extra-trial-state factors, the trial-state counts, the
// inflow-state rows, the refused run modes and cut rooms, the start
// reservoirs of a series simulation and the empty start of a rerun.
#include "sddp/state/pass_setup.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixture.hpp"
#include "sddp/finalsim/final_simulation.hpp"
#include "sddp/state/run_sddp.hpp"
#include "support/temp_dir.hpp"

namespace vardolin {
namespace {

using test::SddpFixture;

bool has_error_text(const std::string& piece) {
  for (int i = 1; i <= trace_errors().count(); ++i) {
    if (trace_errors().text(i).find(piece) != std::string::npos) return true;
  }
  return false;
}

TEST(PassSetup, MiddlePriceLevelHeldToThePriceLevels) {
  struct Case {
    std::int32_t end_levels, levels, middle;
    bool warning;
  };
  const Case cases[] = {{3, 9, 5, false}, {5, 5, 3, false}, {1, 3, 2, false}, {7, 9, 9, true}, {9, 10, 10, true}};
  for (const Case& c : cases) {
    SddpFixture f;
    f.m.AntSluttprisnivaa = c.end_levels;
    f.m.AntPrisnivaa = c.levels;
    SDDPTilstand t;
    InitSDDPTilstand(f.m, t);
    InitSDDPPass(t);
    EXPECT_EQ(t.Midtnivaa, c.middle) << c.end_levels << " " << c.levels;
    EXPECT_EQ(trace_warnings().count() == 1, c.warning) << c.end_levels << " " << c.levels;
  }
}

TEST(PassSetup, TolerancesFactorsAndCounts) {
  struct Case {
    float first_tolinn;
    std::int32_t factors;
    double tol1, tol8;
    std::int32_t factors_after;
  };
  // A first value of 0 gives the eight defaults though the others are set.
  const Case cases[] = {{0.0f, 12, 1e-6, 1e-4, 8}, {0.5f, 3, 0.5, 7.0, 3}, {0.0f, 8, 1e-6, 1e-4, 8}};
  for (const Case& c : cases) {
    SddpFixture f;
    SDDPParametre.TOLINN = {c.first_tolinn, 2, 3, 4, 5, 6, 7, 7};
    SDDPParametre.ANTBRU1 = 4;
    f.m.AntTilleggsfaktorer = c.factors;
    f.m.Kuttkapasitet = 30;
    SDDPTilstand t;
    InitSDDPTilstand(f.m, t);
    InitSDDPPass(t);
    EXPECT_EQ(t.LPToleranser[0], c.tol1);
    EXPECT_EQ(t.LPToleranser[7], c.tol8);
    EXPECT_EQ(t.LPToleranse1, static_cast<float>(c.tol1));
    EXPECT_EQ(t.AntTilleggsfaktorer, c.factors_after);
    EXPECT_EQ(t.AntBru1, 4);
    EXPECT_EQ(t.AntProvetilstander, 5);
    EXPECT_EQ(t.LPSolVerdi, -1.0);
    // Cut length d + c + e; the room for cuts is C less the factors.
    EXPECT_EQ(t.Kuttlengde, 3);
    EXPECT_EQ(t.Kuttgrense, 30 - c.factors_after);
  }
}

TEST(PassSetup, TrialStatesPerStageAndTheConvergenceWeights) {
  SddpFixture f;
  SDDPTilstand t;
  InitSDDPTilstand(f.m, t);
  InitSDDPPass(t);
  ASSERT_EQ(t.StegTilstander.lower(1), 0);
  ASSERT_EQ(t.StegTilstander.upper(1), 4);
  EXPECT_EQ(t.StegTilstander(0), 1);
  for (int w = 1; w <= 4; ++w) EXPECT_EQ(t.StegTilstander(w), 3);
  // Reservoir 1 is module 2 (capacity 50, weight 3), reservoir 2 module 1
  // (100, 1): 50*3 + 100*1.
  EXPECT_EQ(t.Magasinkapasitet(1), 50.0f);
  EXPECT_EQ(t.Magasinvekt(1), 3.0f);
  EXPECT_EQ(t.VektetKapasitet, 250.0f);
  EXPECT_EQ(t.VektetKapasitet0, 250.0f);
  EXPECT_EQ(t.ForrigeMagvol.extents(), (std::array<std::int32_t, 4>{2, 3, 2, 4}));
  for (int j = 1; j <= 2; ++j) EXPECT_EQ(t.Modulfaktor(j), 1.0f);
  EXPECT_EQ(t.Ukemaks.lower(1), 10);
  EXPECT_EQ(t.Ukemaks.upper(1), 13);
  EXPECT_EQ(t.Hkorrdata.lower(2), 10);

  // A pure simulation has no convergence measure.
  SddpFixture g;
  g.m.Kjorekode = kRenSimulering;
  SDDPTilstand u;
  InitSDDPTilstand(g.m, u);
  InitSDDPPass(u);
  EXPECT_FALSE(u.Magasinkapasitet.has_storage());
  EXPECT_FALSE(u.ForrigeMagvol.has_storage());
}

TEST(PassSetup, InflowStateRowsOnlyWhenThereAreMoreRowsThanModules) {
  // V = 3 > M = 2 with module 2 on row 3: the row gets the second tolerance
  // plus the module's value, and its start state is cleared.
  SddpFixture f;
  f.modulrad = {1, 3};
  f.tillegg = {0.25f, 0.5f};
  f.m.Modulrad = f.modulrad;
  f.m.Modulrad_tillegg = f.tillegg;
  SDDPTilstand t;
  InitSDDPTilstand(f.m, t);
  t.MagvolStart(3, 1, 1, 0) = 9.0;
  t.MagvolStart(3, 2, 1, 0) = 9.0;
  InitSDDPPass(t);
  EXPECT_EQ(t.Tilstandsvektor4(3), 1e-5 + 0.5);
  EXPECT_EQ(t.Tilstandsvektor3(3), 0.0);
  EXPECT_EQ(f.magvol(3, 1, 1, 0), 0.0);
  EXPECT_EQ(f.magvol(3, 2, 1, 0), 9.0);  // only scenario 1, price scenario 1

  // V = M: nothing of that changes.
  SddpFixture g;
  g.m.AntTilstandsvar = 2;
  g.magvol.allocate({1, 1, 1, 0}, {2, 3, 2, 5});
  SDDPTilstand u;
  InitSDDPTilstand(g.m, u);
  u.Tilstandsvektor4(2) = 7.0;
  u.MagvolStart(2, 1, 1, 0) = 6.0;
  InitSDDPPass(u);
  EXPECT_EQ(u.Tilstandsvektor4(2), 7.0);
  EXPECT_EQ(g.magvol(2, 1, 1, 0), 6.0);
}

TEST(PassSetup, RefusedRunModeIsError100) {
  // A pure simulation whose cut file cannot be read.
  SddpFixture f;
  f.m.Kjorekode = kRenSimulering;
  f.kk.NyeKutt = -1;
  SDDPTilstand t;
  InitSDDPTilstand(f.m, t);
  InitSDDPPass(t);
  EXPECT_EQ(f.kuttfil_lest, 1);
  EXPECT_EQ(t.Modusstatus, kPlanUmulig);
  ASSERT_EQ(trace_errors().count(), 1);
  EXPECT_EQ(trace_errors().code(1), 100);
  EXPECT_EQ(trace_errors().text(1), "Avslutt pga inkonsistente Styr%ingsdata/manglande datafiler");
}

// Without readers of its own the set-up uses the real cut-file and
// work-file readers in the working folder (here empty).
TEST(PassSetup, RealReadersOfTheWorkingFolder) {
  test::TempDir dir(true);
  SddpFixture f;
  f.m.Kjormodusfiler = KjormodusFiler{};
  f.m.Kjorekode = kRenSimulering;
  f.kk.NyeKutt = -1;
  SDDPTilstand t;
  InitSDDPTilstand(f.m, t);
  InitSDDPPass(t);
  EXPECT_EQ(t.Modusstatus, kPlanUmulig);  // no KUTT.SDDP for a pure simulation
  EXPECT_TRUE(trace_has_error());

  // A normal run with head correction and no HKORR.SDDP: the first pass of
  // a head-correction pair.
  SddpFixture g;
  g.m.Kjormodusfiler = KjormodusFiler{};
  g.m.IngenHogde = false;
  SDDPTilstand u;
  InitSDDPTilstand(g.m, u);
  InitSDDPPass(u);
  EXPECT_TRUE(u.Hogdeomkjoring);
  EXPECT_FALSE(u.BrukerHkorr);
  EXPECT_FALSE(trace_has_error());
  // The rerun does not ask for a third pass.
  AvsluttSDDPPass(u);
  u.Omkjoring = true;
  InitSDDPPass(u);
  EXPECT_FALSE(u.Hogdeomkjoring);
}

TEST(PassSetup, CutRoomTooSmallForTheBackwardSweepNamesHaldkut) {
  struct Case {
    std::int32_t code, E, C;
    bool refused;
  };
  // T = 3 scenarios, 8 extra-trial-state factors.
  const Case cases[] = {{0, 2, 13, true}, {0, 2, 14, false}, {1, 1, 10, true},
                        {0, 1, 11, false}, {10, 2, 5, false}};
  for (const Case& c : cases) {
    SddpFixture f;
    f.m.Kjorekode = c.code;
    f.m.AntTilsigsutfall = c.E;
    f.m.Kuttkapasitet = c.C;
    f.m.AntPrisscenarier = 2;
    if (c.code != 0) f.kk.NyeKutt = -1;
    f.m.Kjormodusfiler.les_kuttfil = [](std::int32_t) {
      KuttfilSvar s;
      s.status = 0;
      s.startkutt = true;
      return s;
    };
    SDDPTilstand t;
    InitSDDPTilstand(f.m, t);
    InitSDDPPass(t);
    EXPECT_EQ(has_error_text("HALDKUT"), c.refused) << c.code << " " << c.E << " " << c.C;
    EXPECT_EQ(trace_has_error(), c.refused) << c.code << " " << c.E << " " << c.C;
  }
}

TEST(PassSetup, SimKonveksClearsThreeSwitchesForTheRun) {
  SddpFixture f;
  SDDPParametre.PQVALG = -1;
  SDDPParametre.PQVALG2 = -1;
  SDDPParametre.FRAMSOMSLUTTSIM = -1;
  f.kk.SimKonveks = -1;
  SDDPTilstand t;
  InitSDDPTilstand(f.m, t);
  EXPECT_EQ(SDDPParametre.PQVALG, 0);
  EXPECT_EQ(SDDPParametre.PQVALG2, 0);
  EXPECT_EQ(SDDPParametre.FRAMSOMSLUTTSIM, 0);
  EXPECT_TRUE(SDDPPekere.LPPerSteg);

  SddpFixture g;
  SDDPParametre.PQVALG = -1;
  SDDPParametre.FRAMSOMSLUTTSIM = -1;
  InitSDDPTilstand(g.m, t);
  EXPECT_EQ(SDDPParametre.PQVALG, -1);
  EXPECT_FALSE(SDDPPekere.LPPerSteg);
  SDDPParametre.FRAMSOMSLUTTSIM = 0;
  InitSDDPTilstand(g.m, t);
  EXPECT_TRUE(SDDPPekere.LPPerSteg);
}

// The final simulation announces its mixed-integer solver when the PQ
// choice reaches it: PQVALG2 as the run leaves it after -simconvex.
TEST(PassSetup, FinalSimulationTakesThePqChoiceOfTheRun) {
  struct Row {
    std::int32_t pqvalg2, simkonveks;
    bool want;
  };
  for (const Row& r : {Row{-1, 0, true}, Row{0, 0, false}, Row{-1, -1, false}}) {
    SddpFixture f;
    SDDPParametre.PQVALG = -1;
    SDDPParametre.PQVALG2 = r.pqvalg2;
    f.kk.SimKonveks = r.simkonveks;
    Sluttsimdata.PQVALG2 = !r.want;
    SDDPTilstand t;
    InitSDDPTilstand(f.m, t);
    EXPECT_EQ(Sluttsimdata.PQVALG2, r.want) << r.pqvalg2 << " " << r.simkonveks;
  }
  Sluttsimdata.PQVALG2 = false;
}

// StmagSerie.SDDP by hand: V, T, S, then the doubles from byte 12, and the
// four bytes of the record's tail.
std::string stmag_bytes(std::int32_t V, std::int32_t T, std::int32_t S, double first) {
  std::string b;
  for (std::int32_t v : {V, T, S}) b.append(reinterpret_cast<const char*>(&v), 4);
  for (std::int32_t i = 0; i < V * T * S; ++i) {
    const double x = first + i;
    b.append(reinterpret_cast<const char*>(&x), 8);
  }
  b.append(4, '\0');
  return b;
}

TEST(PassSetup, StartReservoirsOfASeriesSimulation) {
  struct Case {
    const char* name;
    std::int32_t code;
    bool serie;
    std::int32_t file_T;  // 0: no file
    const char* line;     // printed line ("" none)
    bool read;
  };
  const Case cases[] = {
      {"read", 10, true, 3, "", true},
      {"other scenario count", 10, true, 4, " Erroneous data on StmagSerie.SDDP", false},
      {"missing", 10, true, 0, " Cannot find StmagSerie.SDDP", false},
      {"not in series", 10, false, 3, "", false},
      {"normal run", 0, true, 3, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir(true);
    if (c.file_T > 0) test::write_file(dir.file("StmagSerie.SDDP"), stmag_bytes(3, c.file_T, 2, 100.0));
    SddpFixture f;
    f.m.Kjorekode = c.code;
    f.kk.SerieSimulering = c.serie ? -1 : 0;
    f.kk.NyeKutt = c.code == 10 ? -1 : 0;
    f.m.Kjormodusfiler.les_kuttfil = [](std::int32_t) {
      KuttfilSvar s;
      s.status = 0;
      s.startkutt = true;
      return s;
    };
    SDDPTilstand t;
    InitSDDPTilstand(f.m, t);
    t.MagvolStart(1, 1, 1, 0) = 5.0;
    testing::internal::CaptureStdout();
    InitSDDPPass(t);
    const std::string out = testing::internal::GetCapturedStdout();
    if (*c.line != '\0') {
      EXPECT_NE(out.find(c.line), std::string::npos) << out;
    } else {
      EXPECT_EQ(out.find("StmagSerie"), std::string::npos) << out;
    }
    if (c.read) {
      EXPECT_EQ(f.magvol(1, 1, 1, 0), 100.0);
      EXPECT_EQ(f.magvol(2, 1, 1, 0), 101.0);   // state row fastest
      EXPECT_EQ(f.magvol(1, 2, 1, 0), 103.0);   // then the scenario
      EXPECT_EQ(f.magvol(1, 1, 2, 0), 109.0);   // then the price scenario
    } else {
      EXPECT_EQ(f.magvol(1, 1, 1, 0), 5.0);
    }
    EXPECT_FALSE(trace_has_error());
  }
}

TEST(PassSetup, ARerunStartsEmptyFromTheSameTrialStates) {
  SddpFixture f;
  SDDPTilstand t;
  InitSDDPTilstand(f.m, t);
  t.MagvolStart(1, 2, 1, 3) = 33.0;
  InitSDDPPass(t);
  // What a first pass leaves behind.
  std::fill(t.Lager.Kuttkoeff.begin(), t.Lager.Kuttkoeff.end(), 1.5);
  std::fill(t.Lager.Kuttkonst.begin(), t.Lager.Kuttkonst.end(), 2.5);
  std::fill(t.Lager.Kuttaktivitet.begin(), t.Lager.Kuttaktivitet.end(), 7);
  std::fill(t.Lager.AntKutt.begin(), t.Lager.AntKutt.end(), 4);
  std::fill(t.Baklengsresultat.begin(), t.Baklengsresultat.end(), 3.0);
  f.magvol(1, 2, 1, 3) = -1.0;
  t.Iter = 12;
  t.Stoppet = true;
  t.Sluttsimulering = true;
  f.kjorestatus = 0;
  AvsluttSDDPPass(t);
  EXPECT_FALSE(t.Kuttbruk.has_storage());
  EXPECT_FALSE(t.Magasinkapasitet.has_storage());
  EXPECT_TRUE(t.Lager.Kuttkoeff.has_storage());  // kept for the next pass

  t.Omkjoring = true;
  InitSDDPPass(t);
  EXPECT_EQ(t.Iter, 0);
  EXPECT_FALSE(t.Stoppet);
  EXPECT_FALSE(t.Sluttsimulering);
  for (double v : t.Lager.Kuttkoeff) ASSERT_EQ(v, 0.0);
  for (double v : t.Lager.Kuttkonst) ASSERT_EQ(v, 0.0);
  for (std::int32_t v : t.Lager.Kuttaktivitet) ASSERT_EQ(v, 0);
  for (std::int32_t v : t.Lager.AntKutt) ASSERT_EQ(v, 0);
  for (double v : t.Baklengsresultat) ASSERT_EQ(v, 0.0);
  EXPECT_EQ(f.magvol(1, 2, 1, 3), 33.0);
  EXPECT_TRUE(t.Kuttbruk.has_storage());
}

}  // namespace
}  // namespace vardolin
