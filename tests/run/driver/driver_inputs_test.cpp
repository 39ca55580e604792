// The model program on the demo data set with one input file missing or
// unreadable (the run ends with a non-zero status and a line naming the
// file), and the reservoir-minimum rerun after the constraints file: a
// constraints file whose ReservoirMin gives StartRes_Min moves the start of
// the weekly minimum-reservoir trajectory; and the check that every
// simulated year is a year of the price series, and the run's total start
// energy.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "price/series/price_series.hpp"
#include "restrictions/constraints/constraints_file.hpp"
#include "restrictions/startcost/start_cost_data.hpp"
#include "run/driver/run_driver.hpp"
#include "series/catalog/tidsserie.hpp"
#include "stage/stage_fixture.hpp"
#include "stage/trajectory/min_source.hpp"
#include "stage/trajectory/min_trajectory.hpp"
#include "support/temp_dir.hpp"

extern char** environ;

namespace {

using vardolin::test::read_file;
using vardolin::test::TempDir;
using vardolin::test::write_file;

// Runs `args` in the folder `dir` with standard input from the file
// `input` (/dev/null when empty) and output into "run.out" of the folder;
// returns the wait status.
int run(const std::filesystem::path& dir, std::vector<std::string> args, const std::string& input,
        std::string& out) {
  ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  ::setenv("KWO_TEST", "1", 1);
  ::setenv("HDF5_USE_FILE_LOCKING", "FALSE", 1);
  ::unsetenv("TRAN");
  ::unsetenv("VARDOPTS");
  const std::string output = (dir / "run.out").string();
  const std::string in = input.empty() ? std::string("/dev/null") : input;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(spawned, 0);
  int wstatus = 0;
  if (spawned == 0) {
    EXPECT_EQ(waitpid(pid, &wstatus, 0), pid);
  }
  out = read_file(output);
  return wstatus;
}

struct Damage {
  const char* file;
  bool garbage;         // false: removed; true: replaced by a few bytes of text
  const char* message;  // the line that names the file
  const char* program;  // the model program that runs
};

// Names the case in test output.
void PrintTo(const Damage& r, std::ostream* os) { *os << r.message; }

const Damage kDamages[] = {
    {"DYNMODELL.SIMT", false, " Missing input file: DYNMODELL.SIMT", VARDOLIN_TEST_PROGRAM},
    {"DYNMODELL.SIMT", true, " Cannot read input file: DYNMODELL.SIMT", VARDOLIN_TEST_PROGRAM},
    {"model.h5", false, " Missing input file: model.h5", VARDOLIN_TEST_PROGRAM},
    {"model.h5", true, " Error opening HDF5 file: model.h5", VARDOLIN_TEST_PROGRAM},
    {"VVERD_000.KIRO", false, " Missing input file: VVERD_000.KIRO", VARDOLIN_TEST_PROGRAM},
    // The second program runs the same driver.
    {"VVERD_000.KIRO", false, " Missing input file: VVERD_000.KIRO", VARDOLIN_TEST_PROGRAM_CPLEX},
};

class RunDriverInput : public testing::TestWithParam<Damage> {};

TEST_P(RunDriverInput, EndsTheRunNamingTheFile) {
  const Damage& d = GetParam();
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::string out;
  int wstatus = run(dir.path(), {VARDOLIN_TEST_MKDATA, VARDOLIN_TEST_DEMO_SPEC, data.string()}, "", out);
  ASSERT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << out;
  const std::string control = read_file(data / "STYREFIL-PB027.YRK");
  if (d.garbage) {
    write_file(data / d.file, "not this file\n");
  } else {
    std::filesystem::remove(data / d.file);
  }
  // The run works in the data folder with the data set's answers.
  wstatus = run(data, {d.program, "-nohead"}, (data / "answers.txt").string(), out);
  ASSERT_TRUE(WIFEXITED(wstatus)) << out;
  EXPECT_EQ(WEXITSTATUS(wstatus), 1) << out;
  EXPECT_NE(out.find(std::string(d.message) + "\n"), std::string::npos) << out;
  // The error ending leaves the control record as it was.
  EXPECT_EQ(read_file(data / "STYREFIL-PB027.YRK"), control);
}

INSTANTIATE_TEST_SUITE_P(Files, RunDriverInput, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) {
                           std::string n = info.param.file;
                           for (char& c : n) {
                             if (c == '.') c = '_';
                           }
                           n += info.param.garbage ? "_unreadable" : "_missing";
                           if (std::string(info.param.program) == VARDOLIN_TEST_PROGRAM_CPLEX) n += "_cplex";
                           return n;
                         });

// One module (number 101) with start volume 10, capacity 100, a week-1
// minimum of 20, regulated inflow 5 Mm3 a week and no minimum discharge.
struct OneModule {
  vardolin::Vassdragsmodell m;
  vardolin::Hydroinndata hydro;
  std::vector<float> start{10.0F};

  OneModule() {
    using namespace vardolin;
    test::model(m, 1, 0, {test::curve({{10, 5}}, 1)});
    m.MagRestrKode = std::make_unique<MagRestrKode>();
    m.MagRestrKode->Kode1.allocate_extents({1});
    m.MagRestrKode->Kode2.allocate_extents({1});
    m.MagRestrKode->Kode1(1) = 1;
    for (std::int32_t w = 1; w <= 52; ++w) {
      test::slot(m.DynRestriksjon, w, 1, 1) = 100;
      test::slot(m.DynRestriksjon, w, 1, 2) = 20;
      test::slot(m.DynRestriksjon, w, 1, 5) = 10;
      test::slot(m.DynRestriksjon, w, 1, 7) = 100;
    }
    DimSeriekatalog(1, 1);
    Seriekatalog& c = Tidsserietabell();
    c.rows_in_use = 1;
    Tidsserie& e = c(1, 1);
    e.Navn = "S1";
    e.TypeFunk = kTypeWeekly;
    e.AkkType = kAkkSum;
    e.TimeStep = 168;
    e.Val.assign(52, 5.0);
    e.NSteg = 52;
    test::no_links(hydro, 1);
    SerieRef& ref = hydro.kobling(1).slot(kSlotRegulert);
    ref.Navn = "S1";
    ref.Rad = 1;
    ref.Skala = 1.0;
    ref.Referanse = 1.0;
  }
  // The trajectory over weeks 1..2 with the reservoir-minimum source of `data`.
  int build(const vardolin::MagasinRestriksjonsdata& data) {
    vardolin::UkedataByggKilder k{hydro, vardolin::Effektgrenser{}, false, vardolin::magasin_min_kilde(data)};
    return vardolin::ByggUkedata(0, 1, 0, 1, 1, 1, 0, 1, 2, start, m, k);
  }
  float week1() { return vardolin::test::slot(m.DynRestriksjon, 1, 1, 2); }
};

TEST(RunDriver, ReservoirMinimumStartValueMovesTheTrajectoryStart) {
  using namespace vardolin;
  for (const bool with_file : {true, false}) {
    SCOPED_TRACE(with_file);
    TempDir dir(true);
    if (with_file) {
      write_file("constraints.xml",
                 "<?xml version=\"1.0\"?>\n<ModuleData>\n  <ReservoirMin ModulNr=\"101\" ModulName=\"Dam\">\n"
                 "    <Variable> <NAME> StartRes_Min </NAME> <VALUE> 19 </VALUE> <COMMENT> c </COMMENT> "
                 "</Variable>\n  </ReservoirMin>\n</ModuleData>\n");
    }
    const std::vector<std::int32_t> numbers{101};
    const std::vector<std::int32_t> positions{0, 1};
    const std::vector<float> maks{100.0F};
    Magasinkurvesett curves;
    ConstraintsModuler mods;
    mods.NMOD = 1;
    mods.Modulnummer = numbers;
    mods.Modulposisjon = positions;
    mods.MaksVolum = maks;
    mods.kurver = &curves;
    StartkostData sk;
    MagasinRestriksjonsdata mr;
    testing::internal::CaptureStdout();
    ASSERT_EQ(LesConstraintsXml(sk, mr, mods, ConstraintsDimensjoner{52, 1, 1, 1}, false, true), 0);
    (void)testing::internal::GetCapturedStdout();

    // The assembly's first trajectory: from the start volume 10 the week-1
    // minimum 20 is cut to 10 - 0.001 + 5.
    OneModule one;
    ASSERT_EQ(one.build(MagasinRestriksjonsdata{}), 0);
    EXPECT_NEAR(one.week1(), 14.999F, 1e-4);

    // The rerun after the constraints file: from StartRes_Min 19 the water
    // reaches 23.999, so the minimum 20 stands. Without the file nothing
    // is rebuilt.
    for (std::int32_t w = 1; w <= 52; ++w) test::slot(one.m.DynRestriksjon, w, 1, 2) = 20;
    int calls = 0;
    ASSERT_EQ(MagasinMinPaNytt(mr,
                               [&](const MagasinRestriksjonsdata& d) {
                                 ++calls;
                                 return one.build(d);
                               }),
              0);
    EXPECT_EQ(calls, with_file ? 1 : 0);
    EXPECT_EQ(one.week1(), 20.0F);
  }
}

}  // namespace

namespace vardolin {
namespace {

TEST(RunDriver, EverySimulatedYearMustBeAPriceSeriesYear) {
  // Three series years from 1994, or given year by year.
  PrisRekke plain;
  plain.NSIM = 3;
  plain.STARTAAR = 1994;
  PrisRekke listed;
  listed.NSIM = 3;
  listed.STARTAAR = 1994;
  listed.hist.allocate_extents({3});
  listed.hist(1) = 2000;
  listed.hist(2) = 1995;
  listed.hist(3) = 1990;
  struct Case {
    const PrisRekke* series;
    std::vector<std::int32_t> years;
    int status;
  };
  const Case cases[] = {
      {&plain, {1994, 1995, 1996}, 0}, {&plain, {1996}, 0},        {&plain, {1994, 1997}, 1},
      {&plain, {1993}, 1},             {&listed, {1990, 2000}, 0}, {&listed, {1994}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.years.back());
    testing::internal::CaptureStdout();
    EXPECT_EQ(SjekkPrisaar(c.years, *c.series), c.status);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, c.status == 0 ? std::string()
                                 : std::string("\n Prisrekken inneholder ikke alle }rene som simuleres.\n"
                                               " Simulering avbrytes\n\n"));
  }
}

}  // namespace
}  // namespace vardolin

namespace vardolin {
namespace {

TEST(RunDriver, StartEnergyIsEnergyEquivalentTimesStartReservoir) {
  // Two modules: energy equivalents 1.2 and 0.5 kWh/m3 in week 3 (other
  // weeks 9), start reservoirs 10 and 20 Mm3: 1.2 x 10 + 0.5 x 20 = 22 GWh.
  DynRestriksjon t = test::dyn_table(2, 0);
  for (std::int32_t w = 1; w <= 52; ++w) {
    test::slot(t, w, 1, 4) = 9.0F;
    test::slot(t, w, 2, 4) = 9.0F;
  }
  test::slot(t, 3, 1, 4) = 1.2F;
  test::slot(t, 3, 2, 4) = 0.5F;
  const std::vector<float> start{10.0F, 20.0F};
  std::vector<float> ekv(2, 0.0F);
  EXPECT_NEAR(Startenergi(t, 2, 3, start, ekv), 22.0, 1e-5);
  EXPECT_EQ(ekv, (std::vector<float>{1.2F, 0.5F}));
  // A start list shorter than the modules counts the rest as empty.
  EXPECT_NEAR(Startenergi(t, 2, 3, std::vector<float>{10.0F}, ekv), 12.0, 1e-5);
}

}  // namespace
}  // namespace vardolin
