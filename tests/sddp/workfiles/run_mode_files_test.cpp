// The run plan over the real files: the cut file loaded into the cut store,
// the head-correction and trajectory files read (and the "NY_" copies
// written back under the plain names), and the refusals that stop a run.
#include "sddp/workfiles/run_mode_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../support/temp_dir.hpp"
#include "sddp/cutfile/cut_file.hpp"
#include "sddp/workfiles/week_files.hpp"

namespace vardolin {
namespace {

namespace fs = std::filesystem;

const std::vector<std::int32_t> kModulnr{11, 12, 13};
const std::vector<std::int32_t> kKuttmoduler{1, 3};
const std::vector<std::int32_t> kMagasiner{11, 13};

// A store of weeks 1-4: two cut modules, one inflow term, 6 slots, 1 level.
KuttLager store() {
  KuttLager l;
  l.AntKuttmagasin = 2;
  l.AntTilsigsledd = 1;
  l.Kuttkapasitet = 6;
  l.AntPrisnivaa = 1;
  l.Forsteuke = 1;
  l.Sisteuke = 4;
  l.AntKuttuker = 4;
  AllokerKuttLager(l);
  return l;
}

// Writes KUTT.SDDP for weeks 1-4 with all 6 slots in use and the head code.
void write_cuts(std::int32_t code) {
  KuttLager l = store();
  for (int w = 1; w <= 4; ++w) {
    l.AntKutt(w) = 6;
    for (int n = 1; n <= 6; ++n) l.Kuttkonst(n, 1, w) = 10.0 * w + n;
  }
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(SkrivKuttfil(l, kModulnr, kKuttmoduler, code), 0);
  (void)::testing::internal::GetCapturedStdout();
}

void write_week_file(std::string_view prefix, std::string_view stem, std::int32_t first, std::int32_t last,
                     std::int32_t code, double base) {
  std::vector<double> v;
  for (std::int32_t w = first; w <= last; ++w) {
    v.push_back(base + w);
    v.push_back(base + w + 0.5);
  }
  ASSERT_EQ(SkrivSDDPUkefil(2, first, last, code, v, kMagasiner, prefix, stem), 0);
}

struct PlanRun {
  int status = -1;
  Kjormodusplan plan;
  std::vector<std::int32_t> antkut{6, 6, 6, 6};
  std::string out;
};

PlanRun run(KuttLager& l, std::int32_t code, bool newhead = false, int own = 0) {
  const std::vector<float> start{1.0F, 2.0F};
  KjormodusValg v;
  v.KJORMODUS = code;
  v.les_kutt = code != 0;
  v.periode = Ukeperiode{1, 4, 4};
  v.NMAG = 2;
  v.kuttkapasitet = 6;
  v.reserve = 2;
  v.newhead = newhead;
  v.startvolum = start;
  v.egen_prosess = own;
  PlanRun r;
  const KjormodusFiler f = kjormodus_filer(l, 1, 4, kModulnr, kKuttmoduler, kMagasiner);
  ::testing::internal::CaptureStdout();
  r.status = VelgKjormodus(v, f, r.antkut, r.plan);
  r.out = ::testing::internal::GetCapturedStdout();
  return r;
}

TEST(RunModeFiles, PureSimulationLoadsTheStoredCuts) {
  test::TempDir dir(true);
  write_cuts(0);
  KuttLager l = store();
  const PlanRun r = run(l, 10);
  EXPECT_EQ(r.status, 300);
  EXPECT_TRUE(r.plan.RenSimulering);
  EXPECT_TRUE(r.plan.startkutt);
  EXPECT_EQ(l.Kuttkonst(6, 1, 3), 36.0);  // a pure simulation takes every slot
  EXPECT_EQ(l.AntKutt(3), 6);
}

TEST(RunModeFiles, ContinuationTakesSlotsUpToTheLimitAndTheHeadCorrection) {
  test::TempDir dir(true);
  write_cuts(4711);
  write_week_file("", "HKORR", 1, 4, 4711, 100.0);
  write_week_file("", "MAGVOL", 0, 4, 0, 200.0);
  KuttLager l = store();
  const PlanRun r = run(l, 1);
  EXPECT_EQ(r.status, 300);
  EXPECT_EQ(r.plan.Kuttkode, 4711);
  EXPECT_EQ(r.plan.Hogdekode, 4711);
  EXPECT_TRUE(r.plan.HkorrInnlest);
  // Slot limit 6 - 2: slots 5 and 6 are not taken, the counts are capped.
  EXPECT_EQ(l.Kuttkonst(4, 1, 2), 24.0);
  EXPECT_EQ(l.Kuttkonst(5, 1, 2), 0.0);
  EXPECT_EQ(r.antkut, (std::vector<std::int32_t>{4, 4, 4, 4}));
  ASSERT_EQ(r.plan.Hogdekorreksjon.size(), 8u);
  EXPECT_EQ(r.plan.Hogdekorreksjon[0], 101.0);
  EXPECT_EQ(r.plan.Hogdekorreksjon[7], 104.5);
  // The trajectory from week 0, the start line replaced by the start volumes.
  EXPECT_TRUE(r.plan.VolumInnlest);
  EXPECT_EQ(r.plan.VolumForste, 0);
  EXPECT_EQ(r.plan.VolumSiste, 4);
  ASSERT_GE(r.plan.Magasinbane.size(), 10u);
  EXPECT_EQ(r.plan.Magasinbane[0], 1.0);
  EXPECT_EQ(r.plan.Magasinbane[1], 2.0);
  EXPECT_EQ(r.plan.Magasinbane[9], 204.5);
}

TEST(RunModeFiles, NewHeadFilesAreCopiedToThePlainNamesByTheMaster) {
  test::TempDir dir(true);
  write_week_file("NY", "HKORR", 1, 4, 99, 300.0);
  write_week_file("NY", "MAGVOL", 0, 4, 0, 400.0);
  KuttLager l = store();
  const PlanRun r = run(l, 0, true);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.plan.HkorrInnlest);
  EXPECT_EQ(test::read_file(dir.file("HKORR.SDDP")), test::read_file(dir.file("NY_HKORR.SDDP")));
  EXPECT_EQ(test::read_file(dir.file("MAGVOL.SDDP")), test::read_file(dir.file("NY_MAGVOL.SDDP")));

  // A worker reads the same files and writes nothing.
  test::TempDir other(true);
  write_week_file("NY", "HKORR", 1, 4, 99, 300.0);
  KuttLager l2 = store();
  const PlanRun w = run(l2, 0, true, 1);
  EXPECT_TRUE(w.plan.HkorrInnlest);
  EXPECT_FALSE(fs::exists(other.file("HKORR.SDDP")));
}

TEST(RunModeFiles, RunsThatCannotGoOnAreRefused) {
  struct Case {
    const char* name;
    std::int32_t code;
    bool cut_file;
    std::int32_t cut_code, head_code;
    int status;
  };
  const std::vector<Case> cases{
      {"pure simulation without a cut file", 10, false, 0, 0, 9900},
      {"continuation whose head code differs", 1, true, 5, 6, 9900},
      {"continuation without a cut file goes on without cuts", 1, false, 0, 0, 95},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir(true);
    if (c.cut_file) write_cuts(c.cut_code);
    if (c.head_code != 0) write_week_file("", "HKORR", 1, 4, c.head_code, 1.0);
    KuttLager l = store();
    EXPECT_EQ(run(l, c.code).status, c.status);
  }
}

TEST(RunModeFiles, CutFileOfAnotherModelStopsTheRun) {
  test::TempDir dir(true);
  write_cuts(0);
  KuttLager l = store();
  l.AntTilsigsledd = 2;  // the model has two inflow terms, the file one
  AllokerKuttLager(l);
  const PlanRun r = run(l, 10);
  EXPECT_EQ(r.status, 9900);
  EXPECT_NE(r.out.find("Kutt-filen er ikke gyldig"), std::string::npos);
  EXPECT_NE(r.out.find("Choose other options for running Vardolin"), std::string::npos);
}

}  // namespace
}  // namespace vardolin
