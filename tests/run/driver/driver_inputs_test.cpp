// The model program on the demo data set with one input file missing or
// unreadable (the run ends with a non-zero status and a line naming the
// file), and the reservoir-minimum rerun after the constraints file: a
// constraints file whose ReservoirMin gives StartRes_Min moves the start of
// the weekly minimum-reservoir trajectory, rebuilt from the minima as read;
// and the check that every simulated year is a year of the price series,
// the run's total start energy, the stage problem's row bound, and what the
// model assembly hands the SDDP on the demo data set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "price/series/price_series.hpp"
#include "restrictions/constraints/constraints_file.hpp"
#include "restrictions/startcost/start_cost_data.hpp"
#include "run/driver/run_driver.hpp"
#include "run/program_run.hpp"
#include "series/catalog/tidsserie.hpp"
#include "stage/stage_fixture.hpp"
#include "stage/trajectory/min_source.hpp"
#include "stage/trajectory/min_trajectory.hpp"
#include "support/stdout_capture.hpp"
#include "util/trace/trace.hpp"
#include "support/temp_dir.hpp"
#include "demo_record.hpp"
#include "driver_record.hpp"
#include "config/parameters/sddp_parameters.hpp"
#include "price/model/price_model.hpp"

namespace {

using vardolin::test::read_file;
using vardolin::test::TempDir;
using vardolin::test::write_file;

using vardolin::test::kjor_i_mappe;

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
  int wstatus = vardolin::test::lag_demodata(dir.path(), data, out);
  ASSERT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << out;
  const std::string control = read_file(data / "STYREFIL-PB027.YRK");
  if (d.garbage) {
    write_file(data / d.file, "not this file\n");
  } else {
    std::filesystem::remove(data / d.file);
  }
  // The run works in the data folder with the data set's answers.
  wstatus = kjor_i_mappe(data, {d.program, "-nohead"}, (data / "answers.txt").string(), out);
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

// A constraints file giving module 101 ("Dam") the StartRes_Min 19.
const char* const kStartResMin19 =
    "<?xml version=\"1.0\"?>\n<ModuleData>\n  <ReservoirMin ModulNr=\"101\" ModulName=\"Dam\">\n"
    "    <Variable> <NAME> StartRes_Min </NAME> <VALUE> 19 </VALUE> <COMMENT> c </COMMENT> "
    "</Variable>\n  </ReservoirMin>\n</ModuleData>\n";

// Reads "constraints.xml" of the current folder for the one module 101
// (capacity 100) into `mr`, its console lines dropped; returns the
// reader's status.
int les_constraints_101(vardolin::MagasinRestriksjonsdata& mr) {
  using namespace vardolin;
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
  testing::internal::CaptureStdout();
  const int status = LesConstraintsXml(sk, mr, mods, ConstraintsDimensjoner{52, 1, 1, 1}, false, true);
  (void)testing::internal::GetCapturedStdout();
  return status;
}

TEST(RunDriver, ReservoirMinimumStartValueMovesTheTrajectoryStart) {
  using namespace vardolin;
  for (const bool with_file : {true, false}) {
    SCOPED_TRACE(with_file);
    TempDir dir(true);
    if (with_file) {
      write_file("constraints.xml", kStartResMin19);
    }
    MagasinRestriksjonsdata mr;
    ASSERT_EQ(les_constraints_101(mr), 0);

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

TEST(RunDriver, TrajectoryRebuildStartsFromTheMinimaAsRead) {
  using namespace vardolin;
  // StartRes_Min 19 for module 101.
  MagasinRestriksjonsdata mr;
  {
    TempDir dir(true);
    write_file("constraints.xml", kStartResMin19);
    ASSERT_EQ(les_constraints_101(mr), 0);
  }
  // The driver's routine over the same table: the first build cuts the
  // week-1 minimum 20 to 14.999 (start 10); the rebuild from 19 reaches
  // 23.999, so the minimum as read (20) stands again, not the earlier cut.
  OneModule one;
  const auto bygg = gjenoppbyggbar_trajektorie(one.m.DynRestriksjon, [&](const MagasinRestriksjonsdata& d) {
    return one.build(d);
  });
  ASSERT_EQ(bygg(MagasinRestriksjonsdata{}), 0);
  EXPECT_NEAR(one.week1(), 14.999F, 1e-4);
  ASSERT_EQ(MagasinMinPaNytt(mr, bygg), 0);
  EXPECT_EQ(one.week1(), 20.0F);
  // A rebuild without start values cuts again as the first build did.
  ASSERT_EQ(bygg(MagasinRestriksjonsdata{}), 0);
  EXPECT_NEAR(one.week1(), 14.999F, 1e-4);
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
  double e = -1.0;
  ASSERT_EQ(Startenergi(t, 2, 3, start, ekv, e), 0);
  EXPECT_NEAR(e, 22.0, 1e-5);
  EXPECT_EQ(ekv, (std::vector<float>{1.2F, 0.5F}));
  // A start list shorter than the modules is an error naming the counts,
  // not a module left out of the start energy.
  trace_init();
  std::string ut = test::stdout_of([&] { EXPECT_EQ(Startenergi(t, 2, 3, std::vector<float>{10.0F}, ekv, e), 1); });
  EXPECT_EQ(e, 0.0);
  EXPECT_NE(ut.find("start reservoirs for 1 of 2 modules"), std::string::npos) << ut;
  ASSERT_EQ(trace_errors().count(), 1);
  EXPECT_NE(trace_errors().text(1).find("start reservoirs for 1 of 2 modules"), std::string::npos);
  trace_init();
}

}  // namespace
}  // namespace vardolin

namespace vardolin {
namespace {

TEST(RunDriver, RowBoundAddsEveryTermOfTheStageRows) {
  // Hand-worked: N 2, Q 1, P 3, Ps 2, U 4, C 5, G 6, M1 1, M2 2, S 1, R 3:
  // (4+2+5+1)3 = 36, (6+2+4)2 = 24, (6+12)2 = 36, 3, 3*1*2 = 6, 2, 2*3*2 = 12.
  Radgrensetall t;
  t.N = 2;
  t.Q = 1;
  t.P = 3;
  t.Ps = 2;
  t.U = 4;
  t.C = 5;
  t.G = 6;
  t.M1 = 1;
  t.M2 = 2;
  t.S = 1;
  t.R = 3;
  EXPECT_EQ(Radgrense(t), 119);
  // Non-convex PQ curves in the final simulation add U N 2 P = 48.
  t.PQ = true;
  EXPECT_EQ(Radgrense(t), 167);
  // An empty model still holds the two fixed rows and the period rows.
  EXPECT_EQ(Radgrense(Radgrensetall{}), 3);
}

TEST(RunDriver, DemoRunReachesTheSDDPWithTheModelAssembled) {
  // The standard steps on the demo data set (four modules HOGVATN,
  // SIDEVATN, NEDREVATN and the run-of-river ELVEKRAFT with 420, 110, 60
  // and 1.5 Mm3, one pump, three load periods, twelve years from 1994,
  // weeks 1-156 of a data period of three years, every reservoir 65 per
  // cent full, interest 4 per cent,
  // HALDKUT 200, a price model of four points, one spot object), the SDDP
  // step replaced by a writer of what the assembly hands it.
  TempDir dir(false);
  const std::filesystem::path data = dir.path() / "demo";
  std::string out;
  ASSERT_EQ(test::lag_demodata(dir.path(), data, out), 0) << out;
  // A constraints file with one reservoir minimum, for HOGVATN by number.
  write_file((data / "constraints.xml").string(),
             "<?xml version=\"1.0\"?>\n<ModuleData>\n  <ReservoirMin ModulNr=\"101\" ModulName=\"HOGVATN\">\n"
             "    <Variable> <NAME> StartRes_Min </NAME> <VALUE> 300 </VALUE> <COMMENT> c </COMMENT> "
             "</Variable>\n  </ReservoirMin>\n</ModuleData>\n");
  const int wstatus = test::kjor_driverpost(data, out);
  ASSERT_TRUE(WIFEXITED(wstatus)) << out;
  EXPECT_EQ(WEXITSTATUS(wstatus), 0) << out;
  auto r = test::driverposter(data);

  EXPECT_EQ(r["NMOD"], (std::vector<double>{4}));
  // Regulated reservoirs of at least 2 Mm3 come first, then ELVEKRAFT.
  EXPECT_EQ(r["Modulrekkefolge"], (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(r["Klasse"], (std::vector<double>{3, 4}));
  // Weeks 0..156; week 1 discounted by 1.04^(-1/52), week 2 by 1.04^(-2/52).
  ASSERT_EQ(r["Diskontering"].size(), 3U);
  EXPECT_EQ(r["Diskontering"][0], 157);
  EXPECT_NEAR(r["Diskontering"][1], std::pow(1.04, -1.0 / 52.0), 1e-6);
  EXPECT_NEAR(r["Diskontering"][2], std::pow(1.04, -2.0 / 52.0), 1e-6);
  EXPECT_EQ(r["Kuttkapasitet"], (std::vector<double>{200}));
  EXPECT_EQ(r["Prispunkter"], (std::vector<double>{4}));
  // V(4 positions, 5 states, 4 price levels, week slots 0..156), 5 kinds.
  EXPECT_EQ(r["V"], (std::vector<double>{4, 5, 4, 157, 5}));
  // Plane 0: the start reservoirs, 65 per cent of each maximum volume.
  const double vmax[] = {420.0, 110.0, 60.0, 1.5};
  ASSERT_EQ(r["V0"].size(), 4U);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(r["V0"][i], 0.65 * vmax[i], 1e-4) << i;
  // Week 1: every first-class reservoir's state 3 is its maximum volume;
  // the run-of-river module takes one value (its control level) in every state.
  ASSERT_EQ(r["V1"].size(), 20U);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(r["V1"][5 * i + 2], vmax[i], 1e-4) << i;
  for (int s = 1; s < 5; ++s) EXPECT_EQ(r["V1"][15 + s], r["V1"][15]);
  // The constraints file's minimum matched module 101.
  EXPECT_EQ(r["Magasinmin"], (std::vector<double>{1, 1}));
  // Row bound with N 4, Q 1, P 3, no sequential window, no units, the spot
  // object's two steps (C 2), M1 3, M2 4, no start-up costs, one reservoir
  // restriction: 7x3 + 10 + 27x4 + 3 + 2 + 2 = 146.
  EXPECT_EQ(r["Radgrense"], (std::vector<double>{146}));
  // Level ranges of the reservoir curves: the demo's curves run from 0.95
  // to 1.05 of each nominal head (420, 200, 60, 17 m; as h5dump shows them
  // in model.h5) above the nominal level of the receiver: HOGVATN and
  // SIDEVATN over NEDREVATN (60 + 17 m), NEDREVATN over ELVEKRAFT (17 m),
  // ELVEKRAFT over the sea.
  const double hnom[] = {420.0, 200.0, 60.0, 17.0};
  const double base[] = {77.0, 77.0, 17.0, 0.0};
  ASSERT_EQ(r["Kotegrenser"].size(), 8U);
  for (int m = 0; m < 4; ++m) {
    EXPECT_NEAR(r["Kotegrenser"][2 * m], base[m] + 0.95 * hnom[m], 1e-3) << m;
    EXPECT_NEAR(r["Kotegrenser"][2 * m + 1], base[m] + 1.05 * hnom[m], 1e-3) << m;
  }
  // The one pump P1 lifts water from NEDREVATN (module 3) into HOGVATN
  // (module 1) at HOGVATN's station; list ranges (first, last), (0, -1) none.
  EXPECT_EQ(r["FraPumpe"], (std::vector<double>{0, -1, 0, -1, 1, 1, 0, -1}));
  EXPECT_EQ(r["TilPumpe"], (std::vector<double>{1, 1, 0, -1, 0, -1, 0, -1}));
  EXPECT_EQ(r["ModulPumpe"], (std::vector<double>{1, 0, 0, 0}));
  // No coupling codes: no coupled-reservoir groups.
  EXPECT_EQ(r["Koblinger"], (std::vector<double>{0, 0}));
  // Load periods NATT (weekdays 8 h), DAG (weekdays 16 h), HELG (weekend):
  // 40, 80 and 48 hours; twelve price-series years.
  EXPECT_EQ(r["Lastperioder"], (std::vector<double>{3, 12}));
  const double hours[] = {40.0, 80.0, 48.0};
  ASSERT_EQ(r["Periodeenergifaktor"].size(), 3U);
  ASSERT_EQ(r["Periodeandel"].size(), 3U);
  ASSERT_EQ(r["Periodevolumfaktor"].size(), 3U);
  double volum = 0.0;
  for (int p = 0; p < 3; ++p) {
    EXPECT_NEAR(r["Periodeenergifaktor"][p], hours[p] / 1000.0, 1e-7) << p;  // GWh per MW
    EXPECT_NEAR(r["Periodeandel"][p], hours[p] / 168.0, 1e-7) << p;
    EXPECT_NEAR(r["Periodevolumfaktor"][p], hours[p] * 3600.0 / 1e6, 1e-6) << p;  // Mm3 per m3/s
    volum += r["Periodevolumfaktor"][p];
  }
  EXPECT_NEAR(volum, 0.6048, 1e-6);  // the week's volume factor
  // The PQ curves' week list covers every week of the run, 1..156, each week
  // with its own map, and every station keeps its one curve (module m:
  // curve m) throughout, in the last week too.
  EXPECT_EQ(r["Ukeliste"], (std::vector<double>{156, 4}));
  EXPECT_EQ(r["Ukekart1"], (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(r["UkekartN"], (std::vector<double>{1, 2, 3, 4}));
  std::vector<double> years;
  for (int y = 1994; y <= 2005; ++y) years.push_back(y);
  EXPECT_EQ(r["Resultataar"], years);
  // The energy equivalents handed on are those down to the sea (kWh/m3):
  // each station's Pmax / (3.6 Qmax) summed along its discharge chain
  // HOGVATN, SIDEVATN -> NEDREVATN -> ELVEKRAFT -> sea, not the stations'
  // own values.
  const double egen[] = {160.0 / (3.6 * 30.0), 40.0 / (3.6 * 15.0), 90.0 / (3.6 * 55.0), 40.0 / (3.6 * 70.0)};
  const double havet[] = {egen[0] + egen[2] + egen[3], egen[1] + egen[2] + egen[3], egen[2] + egen[3], egen[3]};
  ASSERT_EQ(r["Energiekvivalent"].size(), 4U);
  for (int m = 0; m < 4; ++m) EXPECT_NEAR(r["Energiekvivalent"][m], havet[m], 1e-5) << m;
  EXPECT_EQ(r["SDDPSummer"], (std::vector<double>{13, 0}));
  // The detailed-result set-up record: 4 modules, 1 pump, 12 years of one
  // price scenario, 3 load periods of 17 sequential pieces (each weekday
  // NATT 1-6, DAG, NATT 23-24; Saturday, Sunday), weeks 1-156 (156 x 17 =
  // 2652 steps), the master, the week-block road (SUPRESS_SEQ_RES by
  // default).
  EXPECT_EQ(r["Detaljoppsett"], (std::vector<double>{4, 1, 12, 1, 12, 3, 17, 1, 156, 2652, 1, 1}));
  // The detailed file takes each week block at once: the final simulation
  // writes week by week over all years, which a year-long buffer refuses.
  EXPECT_EQ(r["Detaljuker"], (std::vector<double>{1}));
  EXPECT_EQ(r["DetaljHIST"], years);
  // Module number, maximum volume and start reservoir (65 per cent).
  const std::vector<double> moduler = r["Detaljmoduler"];
  ASSERT_EQ(moduler.size(), 12U);
  for (int m = 0; m < 4; ++m) {
    EXPECT_EQ(moduler[3 * m], 101 + m) << m;
    EXPECT_NEAR(moduler[3 * m + 1], vmax[m], 1e-4) << m;
    EXPECT_NEAR(moduler[3 * m + 2], 0.65 * vmax[m], 1e-4) << m;
  }
  EXPECT_NE(read_file((data / "driverdata.txt").string()).find("Detaljomraade [DEMO" + std::string(36, ' ') + "]"),
            std::string::npos);
  EXPECT_EQ(r["Resultatkontroll"], (std::vector<double>{1, 156}));
  // The aggregate set-up: NSIM, NSCEN, NSIMSCEN, weeks, NPENM, NPENM_U.
  EXPECT_EQ(r["Resultatoppsett"], (std::vector<double>{12, 1, 12, 1, 156, 3, 17}));
  // The result steps wrote the aggregate file (over the store the record
  // step filled) and, with detailed results chosen, the detailed file.
  EXPECT_TRUE(std::filesystem::is_regular_file(data / "ENMRES.h5"));
  EXPECT_TRUE(std::filesystem::is_regular_file(data / "detsimres.h5"));
  // Read with h5py: the reservoir series holds 17 steps a week for the 12
  // scenarios, each step of week w the level 3 + w / 100 stored for it.
  const std::string script =
      "import sys, h5py\n"
      "f = h5py.File(sys.argv[1], 'r')\n"
      "v = f['hydro_results/reservoir/val'][()]\n"
      "print(list(v.shape), round(float(v[0, 0, 0]), 4), round(float(v[0, 11, 17]), 4), "
      "round(float(v[0, 5, 883]), 4), round(float(v[0, 3, 2651]), 4))\n";
  if (kjor_i_mappe(data, {"/usr/bin/python3", "-c", "import h5py"}, "", out) != 0) GTEST_SKIP() << "no h5py";
  ASSERT_EQ(kjor_i_mappe(data, {"/usr/bin/python3", "-c", script, "ENMRES.h5"}, "", out), 0) << out;
  EXPECT_EQ(out, "[1, 12, 2652] 3.01 3.02 3.52 4.56\n");
}

}  // namespace
}  // namespace vardolin

namespace vardolin {
namespace {

// The price scenarios every backward trial state is solved for (step 41):
// all scenarios of an inflow year when the logical switch is on (its true
// value is -1), else one; never the price levels of the price model.
TEST(RunDriver, BackwardPriceScenariosFollowTheSwitchAndTheSeriesScenarios) {
  struct Case {
    std::int32_t bryter;  // PRISSCENSTRATEGI as the parameter reader stores it
    std::int32_t scenarier;
    std::int32_t punkter;  // price levels of the price model
    std::int32_t forventet;
  };
  const Case cases[] = {{0, 8, 4, 1}, {-1, 8, 4, 8}, {-1, 3, 4, 3}, {-1, 1, 4, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bryter << " " << c.scenarier);
    reset_sddp_parameters();
    SDDPParametre.PRISSCENSTRATEGI = c.bryter;
    test::Driverpost f;
    f.d.Prisrekke->NSCEN = c.scenarier;
    f.d.Prismodell->NPUNKT = c.punkter;
    bool kjort = false;
    for (const Drivertrinn& t : standard_drivertrinn()) {
      if (t.nr != 41) continue;
      ASSERT_EQ(t.kjor(f.d), 0);
      kjort = true;
    }
    ASSERT_TRUE(kjort);
    EXPECT_EQ(f.d.PrisscenPerTilstand, c.forventet);
  }
  reset_sddp_parameters();
}

}  // namespace
}  // namespace vardolin
