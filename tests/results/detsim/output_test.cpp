// The DETSIMRES output layer: recording areas and its limits, the week
// record and the week block built from it, the header and curve calls with
// their failure reports, and a driver that records an area, writes the
// header and curves and hands in weeks, checked with an outside reader.
#include "detsim_area_tables.hpp"
#include "detsim_fixture.hpp"
#include "h5/resfile/resfile.hpp"
#include "results/detsim/detsim_output.hpp"
#include "results/detsim/detsim_series.hpp"
#include "results/enmres/resseries_tables.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace vardolin::test {
namespace {

class DetsimOutput : public DetsimTest {
 protected:
  void SetUp() override {
    DetsimTest::SetUp();
    NULLSTILLDET();
  }
  // Periods of 30 and 138 hours are cut into steps of 10, 20 and 138 hours. The last list gives
  // the period of each step: the first two lie in period 1, the third in period 2. The driver's
  // expected step values rest on this split.
  Prisavsnitt periods = periods_of({30, 138}, {10, 20, 138}, {1, 1, 2});
  std::vector<std::int32_t> hist = {1931, 1932};

  // The result refers to the fixture's periods through a pointer and a span, so it must not
  // outlive the fixture. Its two periods match the areas that the tests record before they write
  // the header.
  DetsimresHeaderInput header() {
    DetsimresHeaderInput h;
    h.first_week = 1;
    h.last_week = 3;
    h.NSIM = 2;
    h.HIST = hist;
    h.NPENM = 2;
    h.NTIMEN = std::span<const std::int32_t>(periods.NTIMEN.data(), 2);
    h.periods = &periods;
    h.startday = 1;
    return h;
  }
};

TEST_F(DetsimOutput, RecordingLimits) {
  struct Case {
    const char* what;
    std::int32_t IV, NVERK, nmod, npump, periods;
    int areas;  // recorded one after the other; the last one is tested
    bool fails;
    std::string line;  // console line of the failure
    std::int64_t LBLOKK;
  };
  // A block of K periods and n modules holds 2 + 4 K + 3 n + 3 K n values: 2 + 672 + 9000 +
  // 1512000 = 1521674 for 168 and 3000. The pump case fails but still leaves 2 + 4 + 3 + 3 = 12,
  // because the length is set before the pump limit stops the call. A bad IV or period count stops
  // it while the length is still 0; -1 means not checked.
  const std::vector<Case> cases = {
      {"3000 modules, 168 periods", 1, 1, 3000, 0, 168, 1, false, "", 1521674},
      {"3001 modules", 1, 1, 3001, 0, 1, 1, true, "   For stor parameter i  OPDETSKRIV :    NMODSUM =    3001",
       -1},
      {"51 pumps", 1, 1, 1, 51, 1, 1, true, "   For stor parameter i  OPDETSKRIV :    NPUMSUM =      51", 12},
      {"IV above NVERK", 2, 1, 1, 0, 1, 1, true, "   For stor parameter i  OPDETSKRIV :         IV =       2", 0},
      {"area number above 85", 86, 90, 1, 0, 1, 1, true,
       "   For stor parameter i  OPDETSKRIV :         IV =      86", 0},
      {"169 periods", 1, 1, 1, 0, 169, 1, true, "   For stor parameter i  OPDETSKRIV :      NPENM =     169", 0},
      {"86 areas", 1, 90, 0, 0, 1, 86, true, "   For stor parameter i  OPDETSKRIV :       NUTV =      86", -1},
  };
  for (const Case& c : cases) {
    NULLSTILLDET();
    reset_detsimres_buffer();
    NULLSTILLDET();
    // The loop has work in the last case alone, where areas 1 to 85 are accepted first. The tested
    // call then uses area number 1 again, so the failure comes from the count NUTV = 86 and not
    // from the area number. With no modules the module sum stays at 0.
    for (int a = 1; a < c.areas; ++a) {
      AreaTables ok(std::min(a, 85), c.nmod, 0, c.periods, c.NVERK);
      ASSERT_FALSE(OPDETSKRIV(ok.input)) << c.what;
    }
    AreaTables t(c.IV, c.nmod, c.npump, c.periods, c.NVERK);
    bool status = false;
    const std::string out = stdout_of([&] { status = OPDETSKRIV(t.input); });
    EXPECT_EQ(status, c.fails) << c.what;
    EXPECT_EQ(out, c.fails ? "\n" + c.line + "\n\n" : "") << c.what;
    if (c.LBLOKK >= 0) {
      EXPECT_EQ(detsimres_buffer().LBLOKK, c.LBLOKK) << c.what;
    }
  }
  // After the pump failure the counters had already been raised.
  EXPECT_EQ(detsimres_buffer().NUTV, 86);
}

TEST_F(DetsimOutput, TheLimitMessageNamesParameterAndLimit) {
  messages_on();
  AreaTables t(1, 1, 51, 1);
  (void)stdout_of([&] { EXPECT_TRUE(OPDETSKRIV(t.input)); });
  const std::string text = messages_off();
  for (const char* part : {"4110 ERROR", "NPUMSUM", "MAXPUM", "51", "50", "Routine OPDETSKRIVError when writing HIST"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  // Refusing the area does not take its counts back: its 51 pumps and 1 module stay in the sums
  // until they are cleared.
  EXPECT_EQ(detsimres_buffer().NPUMSUM, 51);
  EXPECT_EQ(detsimres_buffer().NMODSUM, 1);
}

TEST_F(DetsimOutput, NoDetailedOutputRecordsNothing) {
  AreaTables t(1, 2, 0, 2);
  // A true status means failure. Switched-off detailed output counts as success, so the caller
  // gets false although no area was recorded.
  t.input.detailed = false;
  EXPECT_FALSE(OPDETSKRIV(t.input));
  EXPECT_EQ(detsimres_buffer().NUTV, 0);
  EXPECT_EQ(detsimres_buffer().NMODSUM, 0);
}

TEST_F(DetsimOutput, CurvesBeforeTheHeaderAreAnError) {
  messages_on();
  bool status = false;
  const std::string out = stdout_of([&] { status = SKDETMAKURV(1, 1, 0, true, {}, "SIMT"); });
  EXPECT_TRUE(status);
  EXPECT_EQ(out, " OPDETSKRIV m} kalles f|r SKDETMAKURV\n");
  const std::string text = messages_off();
  EXPECT_NE(text.find("4000 ERROR"), std::string::npos) << text;
  EXPECT_NE(text.find("OPETSKRIV must be called before SKDETMAKURV"), std::string::npos) << text;
  EXPECT_TRUE(detsimres_buffer().curve_store.empty());
}

// The week record of K = 3 periods turned into a block: the sums, the
// reservoir at the last period and the period arrays unchanged.
TEST_F(DetsimOutput, WeekBlockFromThreePeriods) {
  // Each period value is 10 q + j for series q and period j, so a wrong position shows in the
  // number. The series follow the weekly reservoir one after the other: q = 4, j = 1 sits at index
  // 9 + 1 = 10 and holds 41.
  const std::vector<float> record_area = [] {
    std::vector<float> r(1 + 5 * 3);
    r[0] = 77.0F;                                                       // weekly reservoir
    for (int q = 1; q <= 5; ++q)
      for (int j = 1; j <= 3; ++j) r[static_cast<std::size_t>((q - 1) * 3 + j)] = 10.0F * q + j;
    return r;
  }();
  // Values are 100 q + 10 j + k for series q, period j and module k, with the module running
  // fastest. For q = 4, j = 2, k = 1 the index is 18 + 2 + 0 = 20 and the value 421.
  std::vector<float> record_modules(6 * 3 * 2);
  for (int q = 1; q <= 6; ++q)
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 2; ++k)
        record_modules[static_cast<std::size_t>((q - 1) * 6 + (j - 1) * 2 + k - 1)] = 100.0F * q + 10.0F * j + k;
  // The conversion call passes the module count but no period count, and no header call has run in
  // this test, so the period count is set by hand.
  detsimres_buffer().NPENM = 3;
  std::vector<float> section(static_cast<std::size_t>(AreaSectionIndex{3, 2}.length()), -1.0F);
  ASSERT_TRUE(detsimres_area_record_to_section(2, section, record_area, record_modules));
  const AreaSectionIndex s{3, 2};
  auto at = [&](std::int64_t p) { return section[static_cast<std::size_t>(p - 1)]; };
  EXPECT_EQ(at(AreaSectionIndex::totmag()), 77.0F);
  EXPECT_EQ(at(AreaSectionIndex::flosum()), 11.0F + 12.0F + 13.0F);  // spillage over the periods
  EXPECT_EQ(at(s.prsum(2)), 22.0F);
  EXPECT_EQ(at(s.forsum(3)), 33.0F);
  EXPECT_EQ(at(s.qpump(1)), 41.0F);
  EXPECT_EQ(at(s.elspump(2)), 52.0F);
  // A reservoir is a level, so the last period stands for the week. Summed like the flows below,
  // it would give 112 + 122 + 132 = 366.
  EXPECT_EQ(at(s.reservoir(2)), 132.0F);                      // reservoir at period 3
  EXPECT_EQ(at(s.spillage(1)), 211.0F + 221.0F + 231.0F);     // Flom
  EXPECT_EQ(at(s.inflow(2)), 312.0F + 322.0F + 332.0F);       // Tilsig
  EXPECT_EQ(at(s.production(2, 1)), 421.0F);
  EXPECT_EQ(at(s.draw_down(3, 2)), 532.0F);
  EXPECT_EQ(at(s.bypass(1, 2)), 612.0F);
  // Short spans are refused.
  EXPECT_FALSE(detsimres_area_record_to_section(2, std::span(section).first(10), record_area, record_modules));
}

TEST_F(DetsimOutput, PeriodRecordRefusalsWriteNothing) {
  AreaTables t(3, 2, 0, 2, 5);
  ASSERT_FALSE(OPDETSKRIV(t.input));
  const std::vector<float> two = {1.0F, 2.0F};
  DetsimresPeriodValues v{1, 2, 3, 4, 5, 6, two, two, two, two, two, two};
  EXPECT_TRUE(LAGREDETUKE(3, 2, 1, v)) << "before the header";
  resseries_alloc(periods, 1);
  ASSERT_FALSE(SKDETHODE(header()));
  // This copy, taken after the header call, is what the refused calls are compared with. A refusal
  // has to come before the first value is stored, or part of a period would stay in the week
  // record.
  const std::vector<float> before = detsimres_buffer().week_record;
  struct Case {
    const char* what;
    std::int32_t area, n, j;
    bool short_list;
  };
  for (const Case c : {Case{"unrecorded area", 2, 2, 1, false}, Case{"area 86", 86, 2, 1, false},
                       Case{"area 0", 0, 2, 1, false}, Case{"period 0", 3, 2, 0, false},
                       Case{"period K + 1", 3, 2, 3, false}, Case{"module count unlike the area's", 3, 1, 1, false},
                       Case{"short module list", 3, 2, 1, true}}) {
    DetsimresPeriodValues x = v;
    if (c.short_list) x.inflows = std::span(two).first(1);
    EXPECT_TRUE(LAGREDETUKE(c.area, c.n, c.j, x)) << c.what;
    EXPECT_EQ(detsimres_buffer().week_record, before) << c.what;
  }
  // Period 2 is the last one allowed. That the record changes here shows that the comparison above
  // can detect a write.
  EXPECT_FALSE(LAGREDETUKE(3, 2, 2, v));
  EXPECT_NE(detsimres_buffer().week_record, before);
}

TEST_F(DetsimOutput, AFailedCurveWriteIsReported) {
  AreaTables t(1, 1, 0, 2);
  ASSERT_FALSE(OPDETSKRIV(t.input));
  resseries_alloc(periods, 1);
  ASSERT_FALSE(SKDETHODE(header()));
  // The file cannot be written any more: a folder stands in its place.
  detsimres_close(1);
  // The old file has to go first, since a folder cannot take the name of an existing file. Opening
  // the path for writing then fails.
  std::filesystem::remove("detsimres.h5");
  std::filesystem::create_directory("detsimres.h5");
  std::vector<Magasinkurve> curves(1);
  curves[0].nPkt = 1;
  curves[0].Vol.allocate_extents({1});
  curves[0].Kote.allocate_extents({1});
  messages_on();
  bool status = false;
  const std::string out = stdout_of([&] { status = SKDETMAKURV(1, 1, 1, true, curves, "SIMT"); });
  EXPECT_TRUE(status);
  EXPECT_NE(out.find(" Feil ved skriving p} DETSIMRES - fil\n"), std::string::npos) << out;
  const std::string text = messages_off();
  EXPECT_NE(text.find("4012 ERROR"), std::string::npos) << text;
  EXPECT_NE(text.find("DETSIMRES.SIMT"), std::string::npos) << text;
}

TEST_F(DetsimOutput, AFailedHeaderIsReported) {
  AreaTables t(1, 1, 0, 2);
  ASSERT_FALSE(OPDETSKRIV(t.input));
  resseries_alloc(periods, 1);
  std::filesystem::create_directory("detsimres.h5");  // the file cannot be made
  messages_on();
  bool status = false;
  const std::string out = stdout_of([&] { status = SKDETHODE(header()); });
  EXPECT_TRUE(status);
  EXPECT_NE(out.find(" Feil ved skriving p} DETSIMRES - fil\n"), std::string::npos) << out;
  const std::string text = messages_off();
  // Number and file text are the same as for a failed curve write, so this part of the message
  // does not tell which of the two calls failed.
  EXPECT_NE(text.find("4012 ERROR"), std::string::npos) << text;
  EXPECT_NE(text.find("DETSIMRES.SIMT"), std::string::npos) << text;
}

// The driver: one area of two modules and one pump, the header, the curves,
// then weeks 1..3 of two simulated years handed in period by period.
TEST_F(DetsimOutput, DriverLeavesACompleteFile) {
  AreaTables t(1, 2, 1, 2);
  ASSERT_FALSE(OPDETSKRIV(t.input));
  resseries_alloc(periods, 1);
  ASSERT_FALSE(SKDETHODE(header()));
  // With a week count of 1 a week is written when SKDETUKE hands it in, without waiting for
  // further weeks.
  detsimres_week_count() = 1;
  // The first curve gets no points, so the file holds one curve, tied to module 2. The first point
  // of that curve is not set here and reads back as 0.
  std::vector<Magasinkurve> curves(2);
  curves[1].nPkt = 2;
  curves[1].Vol.allocate_extents({2});
  curves[1].Kote.allocate_extents({2});
  curves[1].Vol(2) = 9.0F;
  curves[1].Kote(2) = 300.0F;
  ASSERT_FALSE(SKDETMAKURV(1, 1, 2, true, curves, "SIMT"));
  for (int week = 1; week <= 3; ++week) {
    for (int year = 1; year <= 2; ++year) {
      const float base = 100.0F * year + 10.0F * week;
      for (int j = 1; j <= 2; ++j) {
        // Year, week and period can be read from b: year 2, week 3 gives 231 in period 1 and 232
        // in period 2.
        const float b = base + static_cast<float>(j);
        const std::vector<float> res = {b, b + 0.5F}, prod = {3 * b, 4 * b}, q = {b / 2, b / 4},
                                 byp = {1.0F, 2.0F}, spill = {0.25F, 0.75F}, inflow = {5.0F * j, 6.0F * j};
        // The fields are filled by position: b is the area reservoir, 2 j the pumped energy, 3 j
        // the spillage and 30 j the production. Swapping two of them still compiles. The module
        // lists are passed as views, so the vectors above must live until LAGREDETUKE returns.
        DetsimresPeriodValues v{b, 2.0F * j, 3.0F * j, 4.0F * j, 30.0F * j, 6.0F * j, res, prod, q, byp, spill, inflow};
        ASSERT_FALSE(LAGREDETUKE(1, 2, j, v));
      }
      ASSERT_FALSE(SKDETUKE(week, year, "SIMT"));
    }
  }
  detsimres_close(1);
  // The result arrays are indexed from 0 by year, then area or module, then time. Three steps make
  // a week, so 0:3 is week 1, 3:6 week 2 and 6:9 week 3, while the reservoir, spillage and inflow
  // series have one value per week.
  const std::string out = h5py(R"(
rd = f['result_description']
print(int(rd['SimData']['NMODSUM'][0]), int(rd['SimData']['NUTV'][0]), rd['RUNKODE']['Val'][0].decode()[:11], list(rd['AreaData']['IVERK']), rd['AreaData']['OMRNAVN'][0].decode().strip())
print(list(rd['ModulData']['ModulNr']), list(rd['ModulData']['TOPO1']), list(rd['IDPUMP'][0]))
k = rd['Magasinkurver']
print(k['AntKurver'][0], list(k['Kurver']['ModulIndeks']), list(k['Kurve_1/Vol'][:]), list(k['Kurve_1/Kote'][:]))
a = f['area_results']
print(list(a['reservoir/val'][1, 0, :]), list(a['spillage/val'][0, 0, :]))
print(list(a['hydro_prod/val'][1, 0, 3:6]), list(a['pumped_energy/val'][0, 0, 0:3]))
m = f['hydro_module_results']
print(list(m['reservoir/val'][1, :, 2]), list(m['spillage/val'][0, :, 0]), list(m['reservoir_inflow/val'][0, :, 1]))
print(list(m['hydro_prod/val'][1, 1, 6:9]), list(m['draw_down/val'][0, 0, 0:3]))
)");
  const std::vector<std::string> l = lines(out);
  ASSERT_EQ(l.size(), 7U) << out;
  EXPECT_EQ(l[0], "2 1 VK        T [1] Vassdraget med et la");
  EXPECT_EQ(l[1], "[201, 202] [2, 0] [1, 2, 3]");
  EXPECT_EQ(l[2], "1 [2] [0.0, 9.0] [0.0, 300.0]");
  // Area reservoir: the value of the last period (j = 2) of each week of
  // year 2; spillage: 3 + 6 GWh per week.
  EXPECT_EQ(l[3], "[212.0, 222.0, 232.0] [9.0, 9.0, 9.0]");
  // Area production 30 GWh in period 1 spread over 10 and 20 hours, 60 GWh
  // in period 2 in one step; pumped energy 2 GWh: 2/3 and 4/3, then 4.
  EXPECT_EQ(l[4].substr(0, 18), "[10.0, 20.0, 60.0]");
  EXPECT_EQ(l[4].substr(19), "[0.6666667, 1.3333334, 4.0]");
  // Module reservoirs at period 2 of week 3, year 2; spillage and inflow
  // summed over the periods.
  EXPECT_EQ(l[5], "[232.0, 232.5] [0.5, 1.5] [15.0, 18.0]");
  // Module 2's production in week 3 of year 2: 4 b at b = 231 (twice) and
  // 232; draw-down 111/2 split 1/3 and 2/3.
  EXPECT_EQ(l[6], "[924.0, 924.0, 928.0] [18.5, 37.0, 56.0]");
}

TEST_F(DetsimOutput, AFailedWeekIsReportedEveryWeekAfter) {
  AreaTables t(1, 1, 0, 2);
  ASSERT_FALSE(OPDETSKRIV(t.input));
  resseries_alloc(periods, 1);
  ASSERT_FALSE(SKDETHODE(header()));
  detsimres_week_count() = 1;
  detsimres_close(1);
  std::filesystem::remove("detsimres.h5");
  std::filesystem::create_directory("detsimres.h5");
  bool first = false;
  bool second = false;
  const std::string out = stdout_of([&] {
    first = SKDETUKE(1, 1, "SIMT");
    second = SKDETUKE(2, 1, "SIMT");
  });
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
  // The character } occurs once in the console line of a failed write. Two of them therefore mean
  // that both weeks were reported and the second failure was not held back.
  EXPECT_EQ(std::count(out.begin(), out.end(), '}'), 2) << out;
  EXPECT_TRUE(SKDETUKE(1, 1, "SES")) << "SES without an area";
}

}  // namespace
}  // namespace vardolin::test
