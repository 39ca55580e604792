// End-of-pass output: the matrix of outputs per kind of pass (cost summary,
// work files with their prefix, cut file, individual water values, export)
// on a one-module model in a scratch folder, the work-file prefix for files
// that do or do not cover the period, the mean trajectory in MAGVOL.SDDP,
// the release of the cut store, and a cut-file write that fails under a
// file-size limit: the SDDP status becomes non-zero and the old file stays.
#include "sddp/endofpass/end_of_pass.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/temp_dir.hpp"
#include "config/options/model_options.hpp"
#include "pass_fixture.hpp"

namespace vardolin {
namespace {

namespace fs = std::filesystem;
using test::Pass;
using test::slurp;

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : " ") + x;
  return s;
}

// The outputs of each kind of pass on the master, as files in the folder
// and hooks called.
TEST(EndOfPass, MatrixOfOutputsPerKindOfPass) {
  struct Case {
    const char* name;
    std::int32_t code;
    bool nocutsave, first_of_pair, serie, nohead, tavo;
    const char* hooks;      // hooks called, in order
    const char* workfiles;  // "" none, "plain", "NY"
    bool kutt;
    bool strategi = false;  // the iterations ended without a final simulation
  };
  const Case cases[] = {
      {"normal", 0, false, false, false, false, false, "kost brudd indvan", "plain", true},
      {"-sim", 10, true, false, false, false, false, "kost brudd", "", false},
      {"-nocutsave", 0, true, false, false, false, false, "kost brudd indvan", "plain", false},
      {"head-correction first pass", 0, false, true, false, false, false, "kost brudd indvan", "plain", false},
      {"SERIE", 0, false, false, true, false, false, "kost brudd", "plain", true},
      {"-nohead", 0, false, false, false, true, false, "kost brudd indvan", "NY", true},
      {"code 1", 1, false, false, false, false, false, "kost brudd indvan", "NY", true},
      {"TAVO", 0, false, false, false, false, true, "kost brudd indvan tavo", "plain", true},
      {"TAVO with -nocutsave", 0, true, false, false, false, true, "kost brudd indvan tavo", "plain", false},
      // Without a final simulation: neither its breach report nor its work
      // files; the cuts and the water values stay.
      {"-strategi", 0, false, false, false, false, false, "kost indvan", "", true, true},
      {"-strategi -nohead", 0, false, false, false, true, false, "kost indvan", "", true, true},
      {"-strategi, TAVO", 0, false, false, false, false, true, "kost indvan tavo", "", true, true},
      {"-strategi, pure simulation", 10, true, false, false, false, false, "kost brudd", "", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir(true);
    Pass p;
    p.m.Kjorekode = c.code;
    p.k.IkkeLagreKutt = c.nocutsave ? -1 : 0;
    p.t.Hogdeomkjoring = c.first_of_pair;
    p.k.SerieSimulering = c.serie ? -1 : 0;
    p.m.IngenHogde = c.nohead;
    p.m.TavoUttak = c.tavo;
    Programvalg.strategi = c.strategi ? -1 : 0;
    const std::string out = p.run();
    Programvalg.strategi = 0;
    EXPECT_EQ(joined(p.kalt), c.hooks);
    const std::string w = c.workfiles;
    EXPECT_EQ(fs::exists("HKORR.SDDP"), w == "plain");
    EXPECT_EQ(fs::exists("MAGVOL.SDDP"), w == "plain");
    EXPECT_EQ(fs::exists("NY_HKORR.SDDP"), w == "NY");
    EXPECT_EQ(fs::exists("NY_MAGVOL.SDDP"), w == "NY");
    EXPECT_EQ(fs::exists("KUTT.SDDP"), c.kutt);
    EXPECT_EQ(out.find("Skriver ut kutt ber. uten h-korreksjon") != std::string::npos, c.kutt);
    EXPECT_EQ(p.status, 0);
    // Every kind of pass releases the cut store and the export arrays.
    EXPECT_FALSE(p.t.Lager.Kuttkoeff.has_storage());
    EXPECT_FALSE(p.t.TavoKuttkonst.has_storage());
  }
}

// A worker prints none of the master's output and writes no file, but still
// releases the pass's cut store; with "-printall" the master adds the
// statistics between the summary and the breach report.
TEST(EndOfPass, WorkerWritesNothingAndPrintAllAddsTheStatistics) {
  const Passutdataplan worker = passutdata_plan(Passutdatavalg{.Master = false});
  EXPECT_FALSE(worker.Kostnadssammendrag || worker.Hkorrfil || worker.Magvolfil || worker.Kuttfil ||
               worker.Indvan || worker.Tavo);
  test::TempDir dir(true);
  Pass p;
  p.k.PrintAll = -1;
  (void)p.run();
  EXPECT_EQ(joined(p.kalt), "kost stat brudd indvan");
}

// The prefix of a work file read at start: "NY" only when it covered the
// whole period (head correction from the first week, trajectories from the
// week before it, both to the last week or beyond).
TEST(EndOfPass, PrefixFollowsTheCoverageOfTheFileRead) {
  struct Case {
    bool read;
    std::int32_t fra, til;
    const char* hkorr;
    const char* magvol;
  };
  const Case cases[] = {
      {false, 10, 20, "  ", "  "},  // nothing read
      {true, 10, 20, "NY", "  "},   // from the first week: HKORR covers, MAGVOL lacks week 9
      {true, 9, 25, "  ", "NY"},    // from the week before, beyond the end
      {true, 11, 20, "  ", "  "},   // a later first week
      {true, 10, 19, "  ", "  "},   // ends before the last week
  };
  for (const Case& c : cases) {
    Passutdatavalg v;
    v.TotalForste = 10;
    v.TotalSiste = 20;
    v.BrukerHkorr = v.MagvolInnlest = c.read;
    v.HkorrFra = v.MagvolFra = c.fra;
    v.HkorrTil = v.MagvolTil = c.til;
    const Passutdataplan p = passutdata_plan(v);
    EXPECT_EQ(p.HkorrPrefiks, c.hkorr) << c.fra << ".." << c.til;
    EXPECT_EQ(p.MagvolPrefiks, c.magvol) << c.fra << ".." << c.til;
  }
}

// The work files' contents: the head-correction table with the time code,
// and the mean of the two scenarios' trajectories from week 0.
TEST(EndOfPass, WorkFilesHoldTheTableAndTheMeanTrajectory) {
  test::TempDir dir(true);
  Pass p;
  p.t.BrukerHkorr = true;
  p.t.Hogdekode = 4711;
  const std::string out = p.run();
  EXPECT_NE(out.find(" Skriver kutt beregna med hogdekorreksjon, kode:"), std::string::npos);
  EXPECT_NE(out.find("4711"), std::string::npos);
  EXPECT_EQ(p.t.Hkorrkode, 4711);
  const std::string h = slurp("HKORR.SDDP");
  EXPECT_NE(h.find("123456789"), std::string::npos);
  EXPECT_NE(h.find("    1     1.50000\n"), std::string::npos);
  EXPECT_NE(h.find("    2     2.50000\n"), std::string::npos);
  EXPECT_FALSE(p.t.Hkorrdata.has_storage());
  EXPECT_FALSE(p.t.Scenariomagasin.has_storage());
  // (10 + 20) / 2, (11 + 23) / 2, (12 + 26) / 2.
  const std::string mv = slurp("MAGVOL.SDDP");
  EXPECT_NE(mv.find("    0    15.00000\n"), std::string::npos) << mv;
  EXPECT_NE(mv.find("    1    17.00000\n"), std::string::npos) << mv;
  EXPECT_NE(mv.find("    2    19.00000\n"), std::string::npos) << mv;
}

// A cut file that cannot be written (the file-size limit stops it part-way)
// leaves the SDDP status non-zero and the earlier KUTT.SDDP as it was; the
// outputs after it still run.
TEST(EndOfPass, FailedCutFileWriteIsNotTakenForSuccess) {
  test::TempDir dir(true);
  Pass p;
  // A store whose file is far beyond the limit; the work files stay below it.
  p.t.Lager.Kuttkapasitet = 400;
  AllokerKuttLager(p.t.Lager);
  const std::string old = "an earlier run's cuts";
  { std::ofstream("KUTT.SDDP", std::ios::binary) << old; }

  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = before;
  limited.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const std::string out = p.run();
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous);

  EXPECT_NE(p.status, 0);
  EXPECT_EQ(slurp("KUTT.SDDP"), old);
  EXPECT_FALSE(fs::exists("KUTT.SDDP.tmp"));
  EXPECT_NE(out.find("Feil ved skriving til filen KUTT.SDDP"), std::string::npos) << out;
  EXPECT_EQ(joined(p.kalt), "kost brudd indvan");
  EXPECT_TRUE(fs::exists("HKORR.SDDP"));
}

// The mean end reservoir, by hand: two scenarios of probability 1/4 and
// 3/4, two price scenarios, plane 2 of two modules.
TEST(EndOfPass, MeanEndReservoirWeighsScenariosAndDividesByPriceScenarios) {
  PArray<double, 4> mv;
  mv.allocate_bounds({1, 1, 1, 0}, {2, 2, 2, 2});
  // Row 1: scenario 1 -> 8 and 16 (price scenarios 1, 2), scenario 2 -> 4 and 12.
  mv(1, 1, 1, 2) = 8.0;
  mv(1, 1, 2, 2) = 16.0;
  mv(1, 2, 1, 2) = 4.0;
  mv(1, 2, 2, 2) = 12.0;
  mv(2, 1, 1, 2) = 100.0;  // row 2 differs only in scenario 1, price scenario 1
  const std::vector<double> p{0.25, 0.75};
  std::vector<float> ut(2, -1.0f);
  const std::vector<std::int32_t> rows{1, 2};
  ASSERT_TRUE(middel_sluttmagasin(mv, rows, 2, 2, 2, p, ut));
  // (0.25 (8 + 16) + 0.75 (4 + 12)) / 2 = (6 + 12) / 2 = 9; row 2: 0.25 * 100 / 2.
  EXPECT_FLOAT_EQ(ut[0], 9.0f);
  EXPECT_FLOAT_EQ(ut[1], 12.5f);
  // One price scenario: no division.
  ASSERT_TRUE(middel_sluttmagasin(mv, rows, 2, 1, 2, p, ut));
  EXPECT_FLOAT_EQ(ut[0], 0.25f * 8.0f + 0.75f * 4.0f);
  // Refused: a row, a plane or a scenario beyond the array, too few probabilities.
  std::vector<float> kept(1, -1.0f);
  EXPECT_FALSE(middel_sluttmagasin(mv, std::vector<std::int32_t>{3}, 2, 2, 2, p, kept));
  EXPECT_FALSE(middel_sluttmagasin(mv, std::vector<std::int32_t>{1}, 2, 2, 3, p, kept));
  EXPECT_FALSE(middel_sluttmagasin(mv, std::vector<std::int32_t>{1}, 3, 2, 2, std::vector<double>{1, 1, 1}, kept));
  EXPECT_FALSE(middel_sluttmagasin(mv, std::vector<std::int32_t>{1}, 2, 2, 2, std::vector<double>{1}, kept));
  EXPECT_EQ(kept[0], -1.0f);
}

// The export finds the capacities of the modules (by module number) and
// price scenario 1 when its routine runs; the arrays are gone afterwards.
TEST(EndOfPass, ExportGetsTheCapacitiesAndPriceScenarioOne) {
  test::TempDir dir(true);
  Pass p;
  const std::vector<float> kapasitet{0, 0, 0, 0, 0, 0, 55.5f};  // module number 7
  p.m.Modulkapasitet = kapasitet;
  p.m.TavoUttak = true;
  p.t.Prisscenario = 3;
  float seen = -1.0f;
  std::int32_t price_scenario = 0;
  Passutdatarutiner r = p.rutiner();
  r.Tavo = [&](SDDPTilstand& t) {
    seen = t.TavoMaksvolum(1);
    price_scenario = t.Prisscenario;
  };
  ::testing::internal::CaptureStdout();
  SkrivKuttOgRapporter(p.t, r);
  (void)::testing::internal::GetCapturedStdout();
  EXPECT_FLOAT_EQ(seen, 55.5f);
  EXPECT_EQ(price_scenario, 1);
  EXPECT_FALSE(p.t.TavoMaksvolum.has_storage());
}

// An earlier failure keeps its status: a later failed write does not
// overwrite it.
TEST(EndOfPass, EarlierStatusIsKept) {
  test::TempDir dir(true);
  Pass p;
  p.status = 42;
  p.m.magvol = nullptr;  // the mean trajectory cannot be formed
  (void)p.run();
  EXPECT_EQ(p.status, 42);
}

}  // namespace
}  // namespace vardolin
