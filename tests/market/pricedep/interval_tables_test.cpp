// Price and quantity tables over the intervals: the step-spreading table
// (full steps, a late first step, an end week that is no interval end, an
// end week beyond the last interval, an empty series), fuel prices through
// efficiency and added cost, the quantity of each category against hand
// computations, interval means of week tables and weekly profiles, and
// interval prices from two price series.
#include "market/pricedep/interval_tables.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

const Kategoritabell kIntervalTableCodes;

// Lists the end week of each interval in order, so {4, 8, 52} stands for weeks 1-4, 5-8 and 9-52.
// The tests read and write these arrays with indices from 1.
PArray<std::int32_t, 1> intnr(std::vector<std::int32_t> weeks) {
  PArray<std::int32_t, 1> a;
  a.allocate_extents({static_cast<std::int32_t>(weeks.size())});
  std::copy(weeks.begin(), weeks.end(), a.begin());
  return a;
}

// Takes the count from the list itself, so count and lists agree. Tests that need a misfit change
// Antall afterwards.
Trinnserie series(std::vector<std::pair<std::int32_t, float>> steps) {
  Trinnserie s;
  s.Antall = static_cast<std::int32_t>(steps.size());
  for (auto [e, v] : steps) {
    s.Sluttuker.push_back(e);
    s.Verdier.push_back(v);
  }
  return s;
}

// A 2-row table over `cols` intervals filled with `fill`.
PArray<float, 2> table(std::int32_t cols, float fill = -1.0F, std::int32_t rows = 2) {
  PArray<float, 2> t;
  t.allocate_extents({rows, cols});
  // The default fill of -1 works as a marker: a cell that still holds it after a call was not
  // stored, which a fill of 0 could not tell from a computed 0.
  std::fill(t.begin(), t.end(), fill);
  return t;
}

// Reads row k by index across the intervals, so a whole row can be compared with a vector whatever
// the storage order of the table.
std::vector<float> row(const PArray<float, 2>& t, std::int32_t k) {
  std::vector<float> v;
  for (std::int32_t j = 1; j <= t.extent(2); ++j) v.push_back(t(k, j));
  return v;
}

// The 7 is the type number that comes back in the report; 3 intervals, 52 weeks and 2 load periods
// follow. A price does not depend on the load period, so both rows must hold the same columns.
TEST(FordelTrinnpris, StepSpreadingTable) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::int32_t, float>> steps;
    std::vector<float> columns;
    std::int32_t flag;
    const char* report;
  };
  // With steps ending at 8 and 52, the first step fills columns 1 and 2 with 20 and the second
  // fills column 3 with 30. An end week of 6 falls inside the interval of weeks 5-8: column 1 has
  // already received 5 when the step fails, and the columns after it keep -1. An end week of 60
  // matches no interval and leaves the whole table alone. Of two steps with the same end week, the
  // value of the later one stands.
  const std::vector<Case> cases{
      {"full steps", {{4, 10.0F}, {8, 20.0F}, {52, 30.0F}}, {10.0F, 20.0F, 30.0F}, 0, nullptr},
      {"late first step", {{8, 20.0F}, {52, 30.0F}}, {20.0F, 20.0F, 30.0F}, 0, nullptr},
      {"end week 6 fails at column 2", {{6, 5.0F}, {52, 30.0F}}, {5.0F, -1.0F, -1.0F}, 1,
       " Gitt pris for trinn nr:  7 og lest sluttuke nr   6\n er angitt feil.\n"},
      {"end week 60 fails first", {{60, 5.0F}}, {-1.0F, -1.0F, -1.0F}, 1, " og lest sluttuke nr  60\n"},
      {"empty series", {}, {-1.0F, -1.0F, -1.0F}, 0, nullptr},
      {"last step repeated", {{52, 3.0F}, {52, 4.0F}}, {4.0F, 4.0F, 4.0F}, 0, nullptr},
  };
  const PArray<std::int32_t, 1> weeks = intnr({4, 8, 52});
  for (const Case& c : cases) {
    PArray<float, 2> t = table(3);
    // Starts at a value that no case expects, so a flag of 0 proves that the function set it, also
    // for the empty series.
    std::int32_t flag = -9;
    ::testing::internal::CaptureStdout();
    FordelTrinnpris(7, 3, 52, 2, series(c.steps), weeks, tabell(t), flag);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(flag, c.flag) << c.name;
    EXPECT_EQ(row(t, 1), c.columns) << c.name;
    EXPECT_EQ(row(t, 2), c.columns) << c.name;
    if (c.report != nullptr) {
      // A reverse search limited to position 0 is a prefix test: the heading must open the output,
      // while the case's own text may stand further on.
      EXPECT_EQ(out.rfind("\n\n Feil ved lesing av preferansefunksjonen\n\n", 0), 0U) << c.name << out;
      EXPECT_NE(out.find(c.report), std::string::npos) << c.name << out;
    } else {
      EXPECT_EQ(out, "") << c.name;
    }
  }
}

// A series whose lists hold fewer steps than its count, and an interval
// list or price table smaller than the intervals, fail with a report naming
// what does not fit; the table keeps its contents.
TEST(FordelTrinnpris, MisfitSeriesAndTablesAreReported) {
  // Each case breaks one thing only. The count of 3 meets lists of two steps, and the other two
  // cases keep a matching count and shrink either the price table or the interval list.
  struct Case {
    const char* name;
    std::int32_t antall;   // the series' count (its lists hold two steps)
    std::int32_t kolonner; // columns of the price table
    std::vector<std::int32_t> uker;
    const char* report;
  };
  const std::vector<Case> cases{
      {"count beyond the lists", 3, 3, {4, 8, 52}, "Type nr:  7: the step series holds 2 of its 3 steps"},
      {"a table of two intervals", 2, 2, {4, 8, 52},
       "the interval list or the price table does not hold 2 load periods x 3 intervals"},
      {"an interval list of two weeks", 2, 3, {4, 52},
       "the interval list or the price table does not hold 2 load periods x 3 intervals"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trinnserie s = series({{8, 20.0F}, {52, 30.0F}});
    // Set after the series is built, so that the count can disagree with the two steps that the
    // lists hold.
    s.Antall = c.antall;
    PArray<float, 2> t = table(c.kolonner);
    std::int32_t flag = -9;
    ::testing::internal::CaptureStdout();
    FordelTrinnpris(7, 3, 52, 2, s, intnr(c.uker), tabell(t), flag);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(flag, 1);
    EXPECT_NE(out.find(" Feil ved lesing av preferansefunksjonen\n"), std::string::npos) << out;
    EXPECT_NE(out.find(c.report), std::string::npos) << out;
    // Every cell must be untouched, including those a step could have filled: the sizes are
    // checked before the first price is stored, unlike an unmatched end week, which is found only
    // when its step is reached.
    for (const float v : t) EXPECT_EQ(v, -1.0F);
  }
}

// One fuel in an archive with room for two. Its periods end at 8, 60 and 70, so with 52 weeks the
// second already reaches past the end and the third must not be used. Its price of 90 would give
// 90 x 100 / 40 + 5 = 230, which is easy to recognise in a table.
Brenselarkiv fuels() {
  Brenselarkiv a;
  a.AntallBrensel = 1;
  a.Kapasitet = 2;
  a.Brensel.resize(2);
  BrenselPost& f = a.brensel(1);
  f.Navn = "GASS";
  f.Utslipp = 0.5F;
  f.Energikoeffisient = 1.0F;
  f.AntallPerioder = 3;
  f.Perioder = {{.Sluttuke = 8, .Pris = 20.0F}, {.Sluttuke = 60, .Pris = 30.0F}, {.Sluttuke = 70, .Pris = 90.0F}};
  return a;
}

// The price is divided by the efficiency in per cent before the added cost comes on top. For the
// second interval that is 30 x 100 / 40 + 5 = 80.
TEST(FordelBrenselpris, EfficiencyAndAddedCost) {
  const Brenselarkiv archive = fuels();
  PArray<float, 2> t = table(2);
  float emission = 0.0F;
  std::int32_t flag = -9;
  FordelBrenselpris(1, 2, 52, 2, archive, "GASS", 40.0F, 5.0F, intnr({8, 52}), tabell(t), emission, flag);
  EXPECT_EQ(flag, 0);
  // 20 x 100 / 40 + 5; the period ending at 60 is cut to 52 and ends the list.
  EXPECT_EQ(row(t, 1), (std::vector<float>{55.0F, 80.0F}));
  // The emission follows the efficiency as the price does, but takes no added cost: 0.5 x 100 / 40
  // = 1.25.
  EXPECT_FLOAT_EQ(emission, 0.5F * 100.0F / 40.0F);

  for (const char* name : {"KULL", ""}) {
    // The successful call above filled the table, so it is reset to -1 to show that a failed
    // lookup stores no price.
    t = table(2);
    ::testing::internal::CaptureStdout();
    FordelBrenselpris(1, 2, 52, 2, archive, name, 40.0F, 5.0F, intnr({8, 52}), tabell(t), emission, flag);
    (void)::testing::internal::GetCapturedStdout();
    EXPECT_EQ(flag, 1) << name;
    EXPECT_EQ(row(t, 1), (std::vector<float>{-1.0F, -1.0F}));
  }
  ::testing::internal::CaptureStdout();
  // The efficiency is the divisor of the price, so 0 has to be refused and not calculated with.
  FordelBrenselpris(1, 2, 52, 2, archive, "GASS", 0.0F, 5.0F, intnr({8, 52}), tabell(t), emission, flag);
  (void)::testing::internal::GetCapturedStdout();
  EXPECT_EQ(flag, 1);
}

// Two load periods of 60 and 108 hours (R = 168), one profile part with
// factors 1.0 and 0.5: the part mean is (60 + 54) / 168 = 114 / 168 and the
// hours of the positive load periods T = 168.
struct QuantityRun {
  std::vector<std::int32_t> hours{60, 108};
  PArray<float, 2> F;
  std::vector<std::int32_t> labels{52};
  // A test may fill this before calling run. If it is left without storage, run supplies zeros,
  // which is enough for the categories that do not read it.
  PArray<float, 2> P;
  PArray<float, 2> Q;
  PArray<std::int32_t, 2> owners;
  std::int32_t flag = -9;
  std::string out;

  QuantityRun() {
    F.allocate_extents({2, 1});
    F(1, 1) = 1.0F;
    F(2, 1) = 0.5F;
  }

  // Runs one series through FordelTrinnmengde and keeps table, owners, flag and output for the
  // checks. The complement is a reference because the function may change it, and the caller has
  // to see the new value.
  void run(std::int32_t katnr, Trinnserie s, std::vector<std::int32_t> ends, float& c, bool S = false, bool H = false,
           float a = 100.0F) {
    const auto npre = static_cast<std::int32_t>(ends.size());
    // Renewed on each run, so a cell that still holds -1 was not stored by this call. The owners
    // get no fill here; a cell that no step stored is expected to read 0.
    Q = table(npre, -1.0F);
    owners.allocate_extents({2, npre});
    if (!P.has_storage()) P = table(npre, 0.0F);
    Mengdeinndata in;
    // The number that the tests expect back in the owners of each stored cell.
    in.X = 3;
    in.KATNR = katnr;
    in.timer = hours;
    in.P = tabell(std::as_const(P));
    // Taken from the profile itself, so a test that releases F hands over a profile of 0 parts.
    in.nDel = F.extent(2);
    in.etiketter = labels;
    in.F = tabell(std::as_const(F));
    in.a = a;
    // The hours of both load periods together, 60 + 108.
    in.R = 168.0F;
    in.S = S;
    in.H = H;
    ::testing::internal::CaptureStdout();
    FordelTrinnmengde(in, npre, 52, 2, c, s, intnr(ends), kIntervalTableCodes, tabell(Q), tabell(owners), flag);
    out = ::testing::internal::GetCapturedStdout();
  }
};

// One step over one interval for each case, so the expected values depend on the category, the two
// switches and the percentage alone. The complement starts at 0.5 and must come back unchanged in
// all of them.
TEST(FordelTrinnmengde, QuantityByCategory) {
  struct Case {
    const char* name;
    std::int32_t katnr;
    float v;
    bool S, H;
    float a;
    float q1, q2;
  };
  // The 168 hours cancel out: 1 / (114 / 168) x 0.168 x 60 / 168 = 0.168 x 60 / 114, about 0.0884.
  // Together with row 2, about 0.0796, this gives 0.168, so the profile moves quantity between the
  // load periods without changing the sum.
  const float k1 = 0.168F * 60.0F / 114.0F;        // F/M x h x hrs/R per unit, row 1
  const float k2 = 0.168F * 0.5F * 108.0F / 114.0F;  // row 2
  // With the second switch the mean of the profile is left out: 10 x 1.0 x 60 / 1000 = 0.6 and 10
  // x 0.5 x 108 / 1000 = 0.54. Where the quantity comes to nothing, the cell gets 1e-7 with the
  // sign of the step value, not 0, and a value of 0 counts as positive.
  const std::vector<Case> cases{
      {"1, per mille of the hours", 1, 10.0F, false, false, 100.0F, 10.0F * k1, 10.0F * k2},
      {"2 selling", 2, -10.0F, false, false, 100.0F, -10.0F * k1, -10.0F * k2},
      {"6", 6, 10.0F, false, false, 100.0F, 10.0F * k1, 10.0F * k2},
      {"1 with the second switch: MW", 1, 10.0F, false, true, 100.0F, 0.6F, 0.54F},
      {"7 with the second switch", 7, 10.0F, false, true, 100.0F, 0.6F, 0.54F},
      {"3 scaled by 40 %", 3, 10.0F, false, false, 40.0F, 4.0F * k1, 4.0F * k2},
      {"3 multi-area, complement 0.5", 3, 10.0F, true, false, 40.0F, 10.0F * k1, 10.0F * k2},
      {"20 flood power", 20, -9999.99F, false, false, 100.0F, -9999.99F * k1, -9999.99F * k2},
      {"40 rationing", 40, 10000000.0F, false, false, 100.0F, 10000000.0F * k1, 10000000.0F * k2},
      {"5 weekly pattern, h = 1", 5, 10.0F, false, false, 100.0F, 600.0F / 114.0F, 540.0F / 114.0F},
      {"10 has no quantity", 10, 10.0F, false, false, 100.0F, 1e-7F, 1e-7F},
      {"10 selling has no quantity", 10, -2.0F, false, false, 100.0F, -1e-7F, -1e-7F},
      {"1 with value 0", 1, 0.0F, false, false, 100.0F, 1e-7F, 1e-7F},
  };
  for (const Case& c : cases) {
    QuantityRun r;
    float complement = 0.5F;
    r.run(c.katnr, series({{52, c.v}}), {52}, complement, c.S, c.H, c.a);
    EXPECT_EQ(r.flag, 0) << c.name;
    // The tolerance follows the expected value, because the cases run from 1e-7 to almost a
    // million. A fixed one would either accept 0 in place of 1e-7 or be finer than a float can
    // hold at the upper end.
    EXPECT_NEAR(r.Q(1, 1), c.q1, std::fabs(c.q1) * 1e-5F) << c.name;
    EXPECT_NEAR(r.Q(2, 1), c.q2, std::fabs(c.q2) * 1e-5F) << c.name;
    EXPECT_EQ(r.owners(1, 1), 3) << c.name;
    EXPECT_EQ(r.owners(2, 1), 3) << c.name;
    EXPECT_FLOAT_EQ(complement, 0.5F) << c.name;
  }
}

// With the first switch on, a complement of 0.5 gave category 3 its full quantity in the case
// above. A complement of 1 leaves nothing: the cells get the 1e-7 stand for no quantity, and the
// complement is handed back as 0.
TEST(FordelTrinnmengde, FullComplementClearsCategoryThree) {
  QuantityRun r;
  float complement = 1.0F;
  r.run(3, series({{52, 10.0F}}), {52}, complement, true, false, 40.0F);
  EXPECT_EQ(r.flag, 0);
  EXPECT_FLOAT_EQ(complement, 0.0F);
  EXPECT_FLOAT_EQ(r.Q(1, 1), 1e-7F);
  EXPECT_FLOAT_EQ(r.Q(2, 1), 1e-7F);
}

TEST(FordelTrinnmengde, ShareOfTheIntervalTable) {
  // Categories 4, 14 and 30: table value x v / 100 x factor.
  for (std::int32_t katnr : {4, 14, 30}) {
    QuantityRun r;
    // Has to be set before run, which puts in zeros only when the table has no storage.
    r.P = table(1, 0.0F);
    r.P(1, 1) = 200.0F;
    r.P(2, 1) = 50.0F;
    float complement = 0.0F;
    r.run(katnr, series({{52, 10.0F}}), {52}, complement);
    // 200 x 10 / 100 x 1.0 = 20 and 50 x 10 / 100 x 0.5 = 2.5. The factor is used as it is,
    // without division by the part mean and without the hours.
    EXPECT_FLOAT_EQ(r.Q(1, 1), 20.0F) << katnr;
    EXPECT_FLOAT_EQ(r.Q(2, 1), 2.5F) << katnr;
  }
}

TEST(FordelTrinnmengde, WeeklyProfileCategories) {
  // Intervals of weeks 1-2 and 3-4 with profile means 1 and 3: L = 1 x 2 +
  // 3 x 2 = 8, shares 12.5 and 37.5 per cent of the step.
  for (std::int32_t katnr : {8, 9}) {
    QuantityRun r;
    r.P = table(2, 0.0F);
    r.P(1, 1) = r.P(2, 1) = 1.0F;
    r.P(1, 2) = r.P(2, 2) = 3.0F;
    float complement = 0.0F;
    // A single step to week 4 covers both intervals, so its 10 units have to be shared between
    // them by the profile.
    r.run(katnr, series({{4, 10.0F}}), {2, 4}, complement);
    EXPECT_EQ(r.flag, 0);
    // 12.5 per cent of 10 is 1.25 for each week of the first interval and 37.5 per cent is 3.75
    // for each week of the second. Over two weeks each this makes 2.5 + 7.5 = 10, the whole step.
    // The fraction in front is factor x hours over 114.
    EXPECT_NEAR(r.Q(1, 1), 60.0F / 114.0F * 1.25F, 1e-5F) << katnr;
    EXPECT_NEAR(r.Q(1, 2), 60.0F / 114.0F * 3.75F, 1e-5F) << katnr;
    EXPECT_NEAR(r.Q(2, 1), 54.0F / 114.0F * 1.25F, 1e-5F) << katnr;
    EXPECT_NEAR(r.Q(2, 2), 54.0F / 114.0F * 3.75F, 1e-5F) << katnr;
  }
}

// Only positive factors count towards the mean of a part. Here there are none, and a mean of 0
// could not be divided by, so 1 is used: row 2 becomes -1 x 10 x 108 / 168, about -6.43, and the
// factor of 0 in row 1 ends as 1e-7.
TEST(FordelTrinnmengde, PartOfNoPositiveFactorHasMeanOne) {
  QuantityRun r;
  r.F(1, 1) = 0.0F;
  r.F(2, 1) = -1.0F;
  float complement = 0.0F;
  r.run(5, series({{52, 10.0F}}), {52}, complement);
  EXPECT_FLOAT_EQ(r.Q(1, 1), 1e-7F);
  EXPECT_NEAR(r.Q(2, 1), -10.0F * 108.0F / 168.0F, 1e-5F);
}

TEST(FordelTrinnmengde, FailingStepStoresNothing) {
  QuantityRun r;
  float complement = 0.0F;
  // The second step ends at 6, inside the interval of weeks 5-8. The first step is stored before
  // that is found and stays in the table.
  r.run(1, series({{4, 10.0F}, {6, 5.0F}, {52, 1.0F}}), {4, 8, 52}, complement);
  EXPECT_EQ(r.flag, 1);
  EXPECT_NEAR(r.Q(1, 1), 10.0F * 0.168F * 60.0F / 114.0F, 1e-5F);
  EXPECT_FLOAT_EQ(r.Q(1, 2), -1.0F);  // reached by the failing step, not stored
  EXPECT_EQ(r.owners(1, 2), 0);
  EXPECT_NE(r.out.find(" Gitt mengde for type nr:  1og lest sluttuke nr   6\n finnes ikke i INTNR\n"),
            std::string::npos)
      << r.out;
}

// A profile that does not fit the load periods, a series whose lists hold
// fewer steps than its count, or a quantity table smaller than the
// intervals fail with a report naming what does not fit.
TEST(FordelTrinnmengde, MisfitProfileSeriesAndTablesAreReported) {
  // Each case starts from a valid run and a valid one-step series, and endre then spoils one of
  // the two.
  struct Case {
    const char* name;
    std::function<void(QuantityRun&, Trinnserie&)> endre;
    const char* report;
  };
  const std::vector<Case> cases{
      {"no profile part", [](QuantityRun& r, Trinnserie&) { r.F.release(); }, "the profile (0 parts"},
      {"count beyond the lists", [](QuantityRun&, Trinnserie& s) { s.Antall = 2; },
       "the step series holds 1 of its 2 steps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuantityRun r;
    Trinnserie s = series({{52, 10.0F}});
    c.endre(r, s);
    float complement = 0.0F;
    r.run(1, s, {52}, complement);
    EXPECT_EQ(r.flag, 1);
    EXPECT_NE(r.out.find(" Feil ved lesing av preferansefunksjonen\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.report), std::string::npos) << r.out;
    EXPECT_FLOAT_EQ(r.Q(1, 1), -1.0F);
  }
}

// Calls the single-step function directly, with 77 as the type number for the report. Factors and
// mean are all 1, so only the value and the share of the hours remain.
TEST(FordelMengdeForTrinn, OneStep) {
  const std::vector<std::int32_t> hours{60, 108};
  PArray<float, 2> F = table(1, 1.0F);
  const std::vector<std::int32_t> labels{52};
  const std::vector<float> M{1.0F};
  PArray<float, 2> T = table(3, 0.0F);
  PArray<float, 2> Q = table(3);
  std::int32_t column = 0;
  std::int32_t flag = -9;
  const PArray<std::int32_t, 1> weeks = intnr({4, 8, 52});
  // Beginning at column 2 with end week 52, the step fills columns 2 and 3. Column 1 keeps -1, and
  // the returned column is 3, the last one filled.
  FordelMengdeForTrinn(3, 2, 5, 77, weeks, kIntervalTableCodes, 2, 52, hours, 168.0F, tabell(std::as_const(T)), 1, labels,
                       tabell(std::as_const(F)), M, 10.0F, 1.0F, false, column, tabell(Q), flag);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(column, 3);
  EXPECT_FLOAT_EQ(Q(1, 1), -1.0F);
  EXPECT_NEAR(Q(1, 2), 10.0F * 60.0F / 168.0F, 1e-5F);
  EXPECT_NEAR(Q(2, 3), 10.0F * 108.0F / 168.0F, 1e-5F);

  ::testing::internal::CaptureStdout();
  FordelMengdeForTrinn(3, 2, 5, 77, weeks, kIntervalTableCodes, 1, 6, hours, 168.0F, tabell(std::as_const(T)), 1, labels,
                       tabell(std::as_const(F)), M, 10.0F, 1.0F, false, column, tabell(Q), flag);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // A single step tells of an unmatched end week with -1, whereas FordelTrinnmengde gives 1 to its
  // caller.
  EXPECT_EQ(flag, -1);
  EXPECT_NE(out.find("nr: 77og lest sluttuke nr   6"), std::string::npos) << out;
}

TEST(NormerTrinnandel, SharesAndClearing) {
  PArray<float, 2> P = table(3, 0.0F, 1);
  P(1, 1) = 2.0F;
  P(1, 2) = 6.0F;
  PArray<float, 2> N = table(3, -1.0F, 1);
  // Step of weeks 3 to 8 over intervals ending at 4 and 8: 2 x 2 + 6 x 4 = 28.
  NormerTrinnandel(1, 3, 3, 8, 1, intnr({4, 8, 52}), tabell(std::as_const(P)), tabell(N));
  // Weeks 3-4 fall in the first interval and weeks 5-8 in the second, hence the weights 2 and 4.
  // The shares are per cent per week: 2 x 7.14 + 4 x 21.43 = 100.
  EXPECT_NEAR(N(1, 1), 200.0F / 28.0F, 1e-5F);
  EXPECT_NEAR(N(1, 2), 600.0F / 28.0F, 1e-5F);
  EXPECT_FLOAT_EQ(N(1, 3), -1.0F);
  // A profile of zeros clears the step's columns.
  P(1, 1) = P(1, 2) = 0.0F;
  // The weighted sum is 0 here and cannot be divided by, so columns 1 and 2 are set to 0. Column 3
  // lies beyond the step and keeps -1.
  NormerTrinnandel(1, 3, 1, 8, 1, intnr({4, 8, 52}), tabell(std::as_const(P)), tabell(N));
  EXPECT_EQ(row(N, 1), (std::vector<float>{0.0F, 0.0F, -1.0F}));
}

// Each interval gets the plain mean of its weeks: (1 + 3) / 2 = 2 and (5 + 7) / 2 = 6.
TEST(UkerTilIntervaller, IntervalMeans) {
  PArray<float, 2> W = table(4, 0.0F, 1);
  W(1, 1) = 1.0F;
  W(1, 2) = 3.0F;
  W(1, 3) = 5.0F;
  W(1, 4) = 7.0F;
  PArray<float, 2> out = table(2, -1.0F, 1);
  EXPECT_EQ(UkerTilIntervaller(2, 4, 1, intnr({2, 4}), tabell(std::as_const(W)), tabell(out)), 0);
  EXPECT_EQ(row(out, 1), (std::vector<float>{2.0F, 6.0F}));

  struct Bad {
    const char* name;
    std::vector<std::int32_t> ends;
  };
  // Equal or falling end weeks would leave an interval without weeks to average, and week 5 lies
  // outside a table of four.
  for (const Bad& b : std::vector<Bad>{{"equal neighbours", {2, 2}}, {"falling", {3, 1}}, {"beyond the table", {2, 5}}}) {
    PArray<float, 2> o = table(2, -1.0F, 1);
    EXPECT_EQ(UkerTilIntervaller(2, 4, 1, intnr(b.ends), tabell(std::as_const(W)), tabell(o)), 1) << b.name;
    // In {2, 5} the first interval would be valid by itself, yet its column stays -1 too: a bad
    // list stores nothing at all.
    EXPECT_EQ(row(o, 1), (std::vector<float>{-1.0F, -1.0F})) << b.name;
  }
}

TEST(PrisFraPrisrekker, IntervalPrices) {
  const std::vector<float> thirty(52, 30.0F);
  const std::vector<float> twenty(52, 20.0F);
  std::vector<float> rising;
  for (int w = 1; w <= 52; ++w) rising.push_back(static_cast<float>(w));
  // First week, last week and one price per week. In the rising series the price equals the week
  // number, so a mean shows which weeks went into it.
  const std::vector<Ukeprisvisning> list{{1, 52, thirty}, {1, 52, twenty}, {1, 52, rising}, {3, 52, rising}};
  std::int32_t flag = -9;
  PArray<float, 2> t = table(1);
  std::int32_t a = 1;
  PrisFraPrisrekker(1, 2, 2.0F, 0.5F, 10.0F, a, 2, list, intnr({52}), tabell(t), flag);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(row(t, 1), (std::vector<float>{80.0F}));  // 2 x 30 + 10 + 0.5 x 20
  EXPECT_EQ(row(t, 2), (std::vector<float>{80.0F}));

  // Neighbouring windows share a week: weeks 1-2 and 2-4. Index 0 for A is
  // taken as 1; B of index 0 counts nothing.
  t = table(2);
  a = 3;
  PrisFraPrisrekker(2, 2, 1.0F, 1.0F, 0.0F, a, 0, list, intnr({2, 4}), tabell(t), flag);
  // (1 + 2) / 2 = 1.5 and (2 + 3 + 4) / 3 = 3. Without the shared week the second would be 3.5.
  // The factor for B is 1 here, so only its index of 0 keeps it out.
  EXPECT_EQ(row(t, 1), (std::vector<float>{1.5F, 3.0F}));
  a = 0;
  PrisFraPrisrekker(2, 2, 1.0F, 1.0F, 0.0F, a, 0, list, intnr({2, 4}), tabell(t), flag);
  EXPECT_EQ(row(t, 1), (std::vector<float>{30.0F, 30.0F}));
  // The index is passed by reference, and the corrected value is written back to the caller.
  EXPECT_EQ(a, 1);
  // A series that starts at week 3 gives 0 to windows reaching before it.
  a = 4;
  PrisFraPrisrekker(2, 2, 1.0F, 0.0F, 0.0F, a, 0, list, intnr({2, 4}), tabell(t), flag);
  // The second window, weeks 2-4, does have prices for weeks 3 and 4, but one week before the
  // start of the series is enough to make the whole price 0.
  EXPECT_EQ(row(t, 1), (std::vector<float>{0.0F, 0.0F}));
}

TEST(ProfilTilIntervaller, YearsAskedAndScaled) {
  std::int32_t asked = -1;
  const Profilfinner archive = [&asked](std::string_view name, std::int32_t& k, std::int32_t& d, PArray<float, 2>& v,
                                        PArray<std::int32_t, 1>& e) {
    // Noted before the name is looked at, so the tests can see how many years were asked for.
    asked = d;
    if (name != "TO") return 3;
    k = 52;
    v.allocate_extents({52, d});
    std::fill(v.begin(), v.end(), 2.0F);
    e.allocate_extents({d});
    return 0;
  };
  const float share = 200.0F / 104.0F;  // 2 x 100 / (52 x 2)
  PArray<float, 2> t = table(1);
  EXPECT_EQ(ProfilTilIntervaller(1, 104, 2, intnr({104}), "TO", archive, tabell(t)), 0);
  EXPECT_EQ(asked, 2);
  EXPECT_NEAR(t(1, 1), share, 1e-5F);

  t = table(2);
  // 100 weeks hold only one full year, so one year is asked for. The 52 values of 2 give the same
  // share in the first interval as two years did over 104 weeks.
  EXPECT_EQ(ProfilTilIntervaller(2, 100, 2, intnr({52, 100}), "TO", archive, tabell(t)), 0);
  EXPECT_EQ(asked, 1);
  EXPECT_NEAR(t(2, 1), share, 1e-5F);
  EXPECT_FLOAT_EQ(t(2, 2), 0.0F);  // weeks 53 to 100 stay 0

  t = table(1);
  // A blank name means no profile: the table is cleared to 0 and the status is 0. An unknown name
  // below passes on the lookup's status 3 and leaves the table as it was.
  EXPECT_EQ(ProfilTilIntervaller(1, 52, 2, intnr({52}), "   ", archive, tabell(t)), 0);
  EXPECT_FLOAT_EQ(t(1, 1), 0.0F);

  t = table(1);
  EXPECT_EQ(ProfilTilIntervaller(1, 52, 2, intnr({52}), "MANGLER", archive, tabell(t)), 3);
  EXPECT_FLOAT_EQ(t(1, 1), -1.0F);
}

}  // namespace
}  // namespace vardolin::test
