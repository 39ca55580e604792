// Tests of the week readers of the detailed results: the week and
// load-period checks of LESDET and LESDETMAG with their reports and
// messages, the reservoir contents of LESDETMAG against the values the
// fixture stores, the start reservoirs of LESDETSTARTMAG and the load
// period taken out of a week record by DETPERIODE (a hand-built record).
#include "detresults_fixture.hpp"

#include "results/detsim/detsim_readers.hpp"
#include "watervalues/detresults/detresults.hpp"

namespace vardolin {
namespace {

using test::DetSet;
using test::Recorder;
using test::stdout_of;

class DetresultWeeks : public test::DetresultsTest {};

struct Outputs {
  std::vector<float> v[6];
  explicit Outputs(std::size_t n) {
    for (auto& x : v) x.assign(n, -1.0F);
  }
  LesdetModuler spans() { return {v[0], v[1], v[2], v[3], v[4], v[5]}; }
};

TEST_F(DetresultWeeks, LesdetChecksWeekAndLoadPeriod) {
  DetSet set({2, 3});  // weeks 10..13, two load periods
  ASSERT_EQ(set.write(), 0);
  Recorder rec;
  Outputs out(5);
  std::array<float, 6> area{};
  LesdetArgs a;
  a.MPENM = 2;
  a.area = 1;
  a.year = 1;
  const struct {
    std::int32_t week, period;
    int status;
    const char* message;  // the message sent, or nullptr
  } cases[] = {
      {14, 1, 1, "4114|14,10,13|Initial week,Initial week on file,Final week on file||"},
      {9, 1, 1, "4114|9,10,13|Initial week,Initial week on file,Final week on file||"},
      {13, 3, 1,
       "4110|3,2,0|IPENM,NPENM,||DETSIMRES.SIMT, routine LESDET: More load periods in program than on file"},
  };
  for (const auto& c : cases) {
    reset_detresults();
    bool first = true;
    int status = 0;
    a.week = c.week;
    a.period = c.period;
    const std::size_t before = rec.sent().size();
    const std::string text = stdout_of([&] { LESDET(a, first, area, out.spans(), status); });
    EXPECT_EQ(status, c.status) << c.week << " " << c.period;
    EXPECT_TRUE(first) << "block 2 is read only after the checks pass";
    ASSERT_EQ(rec.sent().size(), before + 1) << text;
    EXPECT_EQ(rec.sent().back(), c.message);
    if (c.message[3] == '4') {
      const std::string week = std::to_string(c.week);
      EXPECT_NE(text.find(" Gitt uke for lesing er:" + std::string(5 - week.size(), ' ') + week + "\n"),
                std::string::npos)
          << text;
    }
  }
}

TEST_F(DetresultWeeks, LesdetLaterCallsKeepTheFirstCallsValues) {
  DetSet set({2, 3});
  ASSERT_EQ(set.write(), 0);
  Outputs out(5);
  std::array<float, 6> area{};
  LesdetArgs a;
  a.MPENM = 2;
  a.area = 1;
  a.year = 1;
  a.week = 13;  // JSLUTT and NPENM pass
  a.period = 2;
  a.codes = {};
  bool first = true;
  int status = 0;
  (void)stdout_of([&] { LESDET(a, first, area, out.spans(), status); });
  EXPECT_FALSE(first);
  // A status left non-zero makes a later call return at once.
  status = 7;
  a.week = 99;
  LESDET(a, first, area, out.spans(), status);
  EXPECT_EQ(status, 7);
  // The week is checked against the first call's file on every call.
  status = 0;
  const std::string text = stdout_of([&] { LESDET(a, first, area, out.spans(), status); });
  EXPECT_EQ(status, 1);
  EXPECT_NE(text.find(" Startuke p"), std::string::npos) << text;
  // An override of the load periods is checked instead of NPENM.
  reset_detresults();
  first = true;
  status = 0;
  a.week = 12;
  a.period = 3;
  a.override_periods = true;
  a.period_count = 3;
  a.hours = 56;
  (void)stdout_of([&] { LESDET(a, first, area, out.spans(), status); });
  EXPECT_FALSE(first);
}

TEST_F(DetresultWeeks, LesdetReadsOneAreaOrSumsAllAreas) {
  DetSet set({5, 7, 2});
  ASSERT_EQ(set.write_weeks(), 0);
  const std::vector<std::int32_t> codes = {1, 7};  // area reservoir total, module reservoirs
  LesdetArgs a;
  a.MPENM = 2;
  a.week = 12;
  a.year = 2;
  a.period = 1;
  a.codes = codes;
  // All three areas: area 2's modules from element 6, area 3's from 13;
  // the totals summed over the areas.
  {
    Outputs out(14);
    std::array<float, 6> area{};
    a.all_areas = true;
    a.area = 3;
    bool first = true;
    int status = 0;
    LESDET(a, first, area, out.spans(), status);
    ASSERT_EQ(status, 0);
    for (int m = 1; m <= 14; ++m) EXPECT_EQ(out.v[0][static_cast<std::size_t>(m - 1)], DetSet::reservoir(m, 12, 2)) << m;
    EXPECT_FLOAT_EQ(area[0], DetSet::total(1, 12, 2) + DetSet::total(2, 12, 2) + DetSet::total(3, 12, 2));
  }
  // One area: its modules from element 1, its own total.
  reset_detsimres_readers();
  reset_detresults();
  {
    Outputs out(14);
    std::array<float, 6> area{};
    a.all_areas = false;
    a.area = 2;
    bool first = true;
    int status = 0;
    LESDET(a, first, area, out.spans(), status);
    ASSERT_EQ(status, 0);
    for (int k = 1; k <= 7; ++k)
      EXPECT_EQ(out.v[0][static_cast<std::size_t>(k - 1)], DetSet::reservoir(5 + k, 12, 2)) << k;
    EXPECT_EQ(out.v[0][7], -1.0F);
    EXPECT_EQ(area[0], DetSet::total(2, 12, 2));
    // Module outputs too short for the area.
    Outputs small(6);
    a.week = 13;
    LESDET(a, first, area, small.spans(), status);
    EXPECT_EQ(status, 1);
  }
}

TEST_F(DetresultWeeks, LesdetMissingFileGivesTheBlock1Failure) {
  Recorder rec;
  Outputs out(1);
  std::array<float, 6> area{};
  LesdetArgs a;
  a.kind_text = "SES";
  a.week = 1;
  a.period = 1;
  a.MPENM = 2;
  a.area = 1;
  bool first = true;
  int status = 0;
  (void)stdout_of([&] { LESDET(a, first, area, out.spans(), status); });
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(first);
  ASSERT_EQ(rec.sent().size(), 1U);
  EXPECT_EQ(rec.sent()[0], "4011|0,0,0|,,|DetSimRes\\DetRes_Head.SES| Routine OPDETLES, block 1");
}

TEST_F(DetresultWeeks, LesdetmagReadsTheReservoirsOfAWeekAndYear) {
  DetSet set({2, 3});
  ASSERT_EQ(set.write(true), 0);
  std::vector<float> v(5, -1.0F);
  int status = -1;
  // Lower-case code; week 11 is time step 2; year 2.
  LESDETMAG("mag", 11, 2, 1, 2, v, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(v, (std::vector<float>{20102, 20202, 20302, 20402, 20502}));
  // Another code leaves the values alone.
  std::vector<float> w(5, -1.0F);
  LESDETMAG("FLO", 11, 1, 1, 2, w, status);
  EXPECT_EQ(w, std::vector<float>(5, -1.0F));
  // Later calls check nothing: a week beyond the file is the series
  // reader's failure.
  (void)stdout_of([&] { LESDETMAG("MAG", 14, 1, 1, 2, w, status); });
  EXPECT_EQ(status, 1);
}

TEST_F(DetresultWeeks, LesdetmagFirstCallChecksTheWeek) {
  DetSet set({2});
  ASSERT_EQ(set.write(true), 0);
  Recorder rec;
  std::vector<float> v(2, -1.0F);
  int status = 0;
  (void)stdout_of([&] { LESDETMAG("MAG", 14, 1, 1, 2, v, status); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(v, std::vector<float>(2, -1.0F));
  ASSERT_EQ(rec.sent().size(), 1U);
  EXPECT_EQ(rec.sent()[0].substr(0, 14), "4114|14,10,13|");
  // The second call goes straight to the read.
  LESDETMAG("MAG", 10, 1, 1, 2, v, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(v, (std::vector<float>{10101, 10201}));
}

TEST_F(DetresultWeeks, StartReservoirsOfOneAreaOrAll) {
  DetSet set({4, 3});
  ASSERT_EQ(set.write(), 0);
  const std::string name = "DetSimRes\\DetRes_Head.SIMT";
  std::vector<float> v(7, -1.0F);
  int status = -1;
  LESDETSTARTMAG(name, 2, false, 2, v, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(v, (std::vector<float>{5.5F, 6.5F, 7.5F, -1, -1, -1, -1}));
  LESDETSTARTMAG(name, 2, true, 0, v, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(v, (std::vector<float>{1.5F, 2.5F, 3.5F, 4.5F, 5.5F, 6.5F, 7.5F}));
  LESDETSTARTMAG(name, 2, false, 3, v, status);
  EXPECT_EQ(status, 1);
  (void)stdout_of([&] { LESDETSTARTMAG(name, 1, false, 1, v, status); });
  EXPECT_EQ(status, 1);  // NPENM 2 above MPENM 1
}

TEST(Detperiode, OneLoadPeriodOfAWeekRecord) {
  // Two modules, two load periods. A: two week values, then per period the
  // four series (10s, 20s, 30s, 40s); B: reservoir, spillage, inflow;
  // C: per period production, draw-down, bypass.
  const std::vector<float> A = {1, 2, 11, 12, 21, 22, 31, 32, 41, 42};
  const std::vector<float> B = {100, 101, 200, 202, 300, 304};
  const std::vector<float> C = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::vector<std::int32_t> NTIMEN = {84, 84};
  Outputs out(2);
  std::array<float, 6> area{};
  ASSERT_EQ(DETPERIODE(2, A, B, C, area, out.spans(), 2, 2, NTIMEN), 0);
  EXPECT_FLOAT_EQ(detperiode_share(), 0.5F);
  // A(1), A(e + 3N + 2) = A(10), A(2) / 2, A(e + N + 2) = A(6), A(e + 2) = A(4), A(e + 2N + 2) = A(8).
  EXPECT_EQ(area, (std::array<float, 6>{1, 42, 1, 22, 12, 32}));
  EXPECT_EQ(out.v[0], (std::vector<float>{100, 101}));
  EXPECT_EQ(out.v[1], (std::vector<float>{7, 8}));
  EXPECT_EQ(out.v[2], (std::vector<float>{9, 10}));
  EXPECT_EQ(out.v[3], (std::vector<float>{11, 12}));
  EXPECT_EQ(out.v[4], (std::vector<float>{100, 101}));
  EXPECT_EQ(out.v[5], (std::vector<float>{150, 152}));
  // Period outside 1..NPENM, a short record: nothing written.
  Outputs none(2);
  EXPECT_EQ(DETPERIODE(2, A, B, C, area, none.spans(), 3, 2, NTIMEN), 1);
  EXPECT_EQ(DETPERIODE(2, A, B, std::span<const float>(C).first(11), area, none.spans(), 1, 2, NTIMEN), 1);
  EXPECT_EQ(none.v[0], std::vector<float>(2, -1.0F));
  // No modules: only the area values.
  ASSERT_EQ(DETPERIODE(0, A, {}, {}, area, none.spans(), 1, 2, NTIMEN), 0);
  EXPECT_EQ(area, (std::array<float, 6>{1, 41, 1, 21, 11, 31}));
}

}  // namespace
}  // namespace vardolin
