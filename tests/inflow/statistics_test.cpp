// Moments (DSTAT4), season marks and start positions, the season of a week,
// the split at a start week, weekly standardisation, annual sums and the
// fit report.
#include "inflow/statistics/statistics.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "util/files/files.hpp"

namespace vardolin {
namespace {

using ::testing::HasSubstr;

TEST(InflowDstat4, MomentsOfHandSolvedSamples) {
  struct Case {
    std::vector<double> x;
    int status;
    double mean, sd, cv, skew, kurt;  // skew/kurt checked only for status 0
  };
  const double sd1234 = std::sqrt(5.0 / 3.0);
  const std::vector<Case> cases = {
      // d = -1.5, -0.5, 0.5, 1.5: sum d^4 = 10.25, sd^4 = 25/9.
      {{1, 2, 3, 4}, 0, 2.5, sd1234, sd1234 / 2.5, 0.0, 10.25 * 9.0 / 25.0 / 3.0 - 3.0},
      // d = -1/4 (3 times), 3/4: sd = 1/2, sum d^3 = 3/8, sum d^4 = 21/64.
      {{0, 0, 0, 1}, 0, 0.25, 0.5, 2.0, 1.0, 1.75 - 3.0},
      {{-1, 1}, 0, 0.0, std::sqrt(2.0), 0.0, 0.0, 2.0 / 4.0 - 3.0},
      {{2, 2, 2}, 2, 2.0, 0.0, 0.0, 0, 0},
      {{5}, 2, 5.0, 0.0, 0.0, 0, 0},
  };
  for (const auto& c : cases) {
    double mean = -9, sd = -9, cv = -9, skew = -9, kurt = -9;
    const int status = DSTAT4(c.x, static_cast<std::int32_t>(c.x.size()), mean, sd, cv, skew, kurt);
    EXPECT_EQ(status, c.status);
    EXPECT_NEAR(mean, c.mean, 1e-14);
    EXPECT_NEAR(sd, c.sd, 1e-14);
    EXPECT_NEAR(cv, c.cv, 1e-14);
    if (c.status == 0) {
      EXPECT_NEAR(skew, c.skew, 1e-14);
      EXPECT_NEAR(kurt, c.kurt, 1e-14);
    } else {
      EXPECT_EQ(skew, -9) << "not set without spread";
      EXPECT_EQ(kurt, -9);
    }
  }
  double mean = -9, sd = -9, cv = -9, skew = -9, kurt = -9;
  EXPECT_EQ(DSTAT4({}, 0, mean, sd, cv, skew, kurt), 1);
  EXPECT_EQ(mean, -9);
  EXPECT_EQ(sd, -9);
}

struct Marks {
  std::vector<std::int32_t> marks;
  std::vector<std::int32_t> starts;
};

Marks addresses(std::vector<std::int32_t> bounds, std::int32_t nuke, std::int32_t ny) {
  const auto nses = static_cast<std::int32_t>(bounds.size()) - 1;
  PArray<std::int32_t, 1> slutt;
  slutt.allocate_bounds({0}, {nses});
  for (std::int32_t k = 0; k <= nses; ++k) slutt(k) = bounds[static_cast<std::size_t>(k)];
  PArray<std::int32_t, 1> merke;
  merke.allocate_extents({nuke * ny});
  PArray<std::int32_t, 1> start;
  start.allocate_extents({nses + 1});
  Sesongadresser(slutt, nses, merke, 1, nuke, 52, ny, start);
  for (std::int32_t k = 0; k <= nses; ++k) EXPECT_EQ(slutt(k), bounds[static_cast<std::size_t>(k)]) << "restored";
  Marks m;
  m.marks.assign(merke.begin(), merke.end());
  m.starts.assign(start.begin(), start.end());
  return m;
}

// The expected marks of one year repeated over ny years.
std::vector<std::int32_t> repeat_year(const std::vector<std::int32_t>& year, std::int32_t ny) {
  std::vector<std::int32_t> all;
  for (std::int32_t y = 0; y < ny; ++y) all.insert(all.end(), year.begin(), year.end());
  return all;
}

TEST(InflowSeasons, MarksAndStartPositions) {
  const std::int32_t ny = 3;
  std::vector<std::int32_t> one_series(52 * ny, 1);
  one_series[0] = -1;
  std::vector<std::int32_t> halves(52, 1);
  halves[0] = -1;
  for (int w = 27; w <= 52; ++w) halves[static_cast<std::size_t>(w - 1)] = 2;
  // One season of weeks 1-52 in a data year of 104 weeks (a two-year data
  // period): no lag runs from week 52 into week 53, the next year's week 1;
  // every record's week 1 has no lag and weeks 53-104 are in no season.
  std::vector<std::int32_t> two_years(104, 0);
  two_years[0] = -1;
  for (int w = 2; w <= 52; ++w) two_years[static_cast<std::size_t>(w - 1)] = 1;
  struct Case {
    const char* name;
    std::vector<std::int32_t> bounds;
    std::int32_t nuke;
    std::vector<std::int32_t> marks;
    std::vector<std::int32_t> starts;
  };
  const std::vector<Case> cases = {
      {"one season of 52 weeks", {0, 0}, 52, one_series, {1, 52 * ny}},
      {"bounds 10, 40 have no effect with one season", {10, 40}, 52, one_series, {1, 52 * ny}},
      {"bounds 0, 0 with 53 weeks exclude every week", {0, 0}, 53, std::vector<std::int32_t>(53 * ny, 0), {1, 1}},
      {"two seasons 1, 26, 52", {1, 26, 52}, 52, repeat_year(halves, ny), {1, 25 * ny + 1, 51 * ny + 1}},
      {"one season 1, 52 in a 104-week data year", {1, 52}, 104, repeat_year(two_years, ny), {1, 51 * ny + 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Marks m = addresses(c.bounds, c.nuke, ny);
    EXPECT_EQ(m.marks, c.marks);
    EXPECT_EQ(m.starts, c.starts);
  }
}

TEST(InflowSeasons, WeeksOutsideTheSeasonsAndStartPositionsFromMarks) {
  // Seasons 10..20 and 21..40 in a 52-week year: weeks before and after get
  // 0, the first week of the year is negated.
  const Marks m = addresses({10, 20, 40}, 52, 2);
  std::vector<std::int32_t> year(52, 0);
  for (int w = 10; w <= 20; ++w) year[static_cast<std::size_t>(w - 1)] = 1;
  for (int w = 21; w <= 40; ++w) year[static_cast<std::size_t>(w - 1)] = 2;
  EXPECT_EQ(m.marks, repeat_year(year, 2));
  EXPECT_EQ(m.starts, (std::vector<std::int32_t>{1, 23, 63}));

  PArray<std::int32_t, 1> slutt;
  slutt.allocate_bounds({0}, {2});
  slutt(0) = 10;
  slutt(1) = 20;
  slutt(2) = 40;
  const std::vector<std::pair<std::int32_t, std::int32_t>> weeks = {{1, 0},  {9, 0},  {10, 1}, {20, 1},
                                                                    {21, 2}, {40, 2}, {41, 0}};
  for (const auto& [week, season] : weeks) EXPECT_EQ(SesongForUke(slutt, 2, week), season) << week;
  // A first week of the smallest 32-bit value puts week 1 in season 1.
  slutt(0) = std::numeric_limits<std::int32_t>::min();
  EXPECT_EQ(SesongForUke(slutt, 2, 1), 1);

  // Start positions from marks alone, negative marks and 0 not counted.
  PArray<std::int32_t, 1> merke;
  merke.allocate_extents({8});
  const std::vector<std::int32_t> marks = {-1, 1, 1, 0, -2, 2, 1, 2};
  for (std::int32_t t = 1; t <= 8; ++t) merke(t) = marks[static_cast<std::size_t>(t - 1)];
  PArray<std::int32_t, 1> start;
  start.allocate_extents({3});
  SesongStartposisjoner(2, merke, 2, 4, start);
  EXPECT_EQ(std::vector<std::int32_t>(start.begin(), start.end()), (std::vector<std::int32_t>{1, 4, 6}));
}

TEST(InflowSeasons, SplitAtAStartWeek) {
  struct Case {
    std::int32_t start_week;
    std::int32_t nses;
    std::vector<std::int32_t> bounds;  // 1..nses
    std::int32_t start_season;
  };
  const std::vector<Case> cases = {
      {1, 2, {2, 52}, 1}, {2, 2, {2, 52}, 1}, {53, 2, {2, 52}, 1}, {10, 3, {9, 10, 52}, 2}, {52, 2, {51, 52}, 2},
  };
  for (const auto& c : cases) {
    PArray<std::int32_t, 1> slutt;
    slutt.allocate_bounds({0}, {3});
    slutt(0) = 7;
    std::int32_t nses = 0;
    std::int32_t season = 0;
    SesongerFraStartuke(52, nses, slutt, c.start_week, season);
    EXPECT_EQ(nses, c.nses) << c.start_week;
    EXPECT_EQ(season, c.start_season) << c.start_week;
    for (std::int32_t k = 1; k <= nses; ++k) EXPECT_EQ(slutt(k), c.bounds[static_cast<std::size_t>(k - 1)]);
    EXPECT_EQ(slutt(0), 7) << "the first week is kept";
  }
}

TEST(InflowStandardisation, WeeklyMeansDeviationsAndStandardisedValues) {
  // Two series, two weeks, three years. Series 1 week 1: 1, 2, 3 (mean 2,
  // sd 1); week 2: 5 in every year (no spread). Series 2 doubles series 1.
  const std::int32_t nuke = 2, ny = 3, nser = 2;
  PArray<double, 3> data;
  data.allocate_extents({nuke, ny, nser});
  for (std::int32_t s = 1; s <= nser; ++s) {
    for (std::int32_t y = 1; y <= ny; ++y) {
      data(1, y, s) = s * static_cast<double>(y);
      data(2, y, s) = s * 5.0;
    }
  }
  PArray<double, 2> mean, sd;
  PArray<double, 3> z;
  mean.allocate_extents({nuke, nser});
  sd.allocate_extents({nuke, nser});
  z.allocate_extents({nuke, ny, nser});
  std::vector<double> work(ny);
  testing::internal::CaptureStdout();
  StandardiserSerier(nser, data, mean, sd, z, nuke, ny, work);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a week without spread passes silently";
  for (std::int32_t s = 1; s <= nser; ++s) {
    EXPECT_DOUBLE_EQ(mean(1, s), 2.0 * s);
    EXPECT_DOUBLE_EQ(sd(1, s), 1.0 * s);
    EXPECT_EQ(mean(2, s), 5.0 * s);
    EXPECT_EQ(sd(2, s), 0.0);
    for (std::int32_t y = 1; y <= ny; ++y) {
      EXPECT_DOUBLE_EQ(z(1, y, s), y - 2.0);
      EXPECT_EQ(z(2, y, s), 0.0);
    }
  }
}

struct Tilstat {
  int status = -1;
  std::string out;
  std::vector<double> sums;
};

Tilstat tilstat(std::int32_t ny, bool equal_years) {
  const std::int32_t nuke = 3, nser = 2;
  PArray<double, 3> data;
  data.allocate_extents({nuke, ny, nser});
  for (std::int32_t s = 1; s <= nser; ++s) {
    for (std::int32_t y = 1; y <= ny; ++y) {
      for (std::int32_t w = 1; w <= nuke; ++w) data(w, y, s) = w + s + (equal_years ? 0 : y);
    }
  }
  PArray<double, 2> sums;
  sums.allocate_extents({ny, nser});
  std::vector<double> work(static_cast<std::size_t>(ny));
  const std::vector<std::string> names = {"A", "B"};
  Tilstat t;
  testing::internal::CaptureStdout();
  t.status = TILSTAT(data, nuke, ny, nser, sums, work, names, 0);
  t.out = testing::internal::GetCapturedStdout();
  t.sums.assign(sums.begin(), sums.end());
  return t;
}

TEST(InflowTilstat, AnnualSumsAndSeriesWithoutSpread) {
  // Weeks 1..3 of series s in year y: w + s + y; the sum is 6 + 3s + 3y.
  Tilstat t = tilstat(2, false);
  EXPECT_EQ(t.status, 0);
  EXPECT_EQ(t.out, "");
  EXPECT_EQ(t.sums, (std::vector<double>{12, 15, 15, 18}));
  // Equal annual sums over two years: the message per series, the fit goes on.
  t = tilstat(2, true);
  EXPECT_EQ(t.status, 0);
  EXPECT_THAT(t.out, HasSubstr(" FEIL I TILSTAT,DSTAT4,KONTAKT Talvex E. ,IFEIL= 2\n"));
  // A single year: the message, and the fit cannot go on.
  t = tilstat(1, false);
  EXPECT_EQ(t.status, 1);
  EXPECT_THAT(t.out, HasSubstr(" FEIL I TILSTAT,DSTAT4,KONTAKT Talvex E. ,IFEIL= 2\n"));
}

TEST(InflowTilstat, ReportFileIsPutInPlaceWhenClosed) {
  test::TempDir dir(true);
  reset_files();
  int unit = -1;
  ASSERT_EQ(AapneTilsigsrapport(true, unit), 0);
  ASSERT_GT(unit, 0);
  EXPECT_FALSE(std::filesystem::exists("tils.ut")) << "written under a temporary name first";
  PArray<double, 3> data;
  data.allocate_extents({2, 2, 1});
  data(1, 1, 1) = 1.0;
  data(2, 1, 1) = 2.0;
  data(1, 2, 1) = 4.0;
  data(2, 2, 1) = 5.0;
  PArray<double, 2> sums;
  sums.allocate_extents({2, 1});
  std::vector<double> work(2);
  const std::vector<std::string> names = {"  Elv"};
  EXPECT_EQ(TILSTAT(data, 2, 2, 1, sums, work, names, unit), 0);
  ASSERT_EQ(LukkTilsigsrapport(), 0);
  // Annual sums 3 and 9: mean 6, standard deviation sqrt(18).
  const std::string expected =
      "  \n\n A N A L Y S E   A V  T I L S I G \n\n\n\n\n"
      "  NR" +
      std::string(8, ' ') + "SERIENAMN" + std::string(33, ' ') +
      "MIDDELVERDI   ST.AVVIK   MINST   ST\\RST\n\n\n"
      "   1     " +
      std::string(20, ' ') + "Elv" + std::string(17, ' ') + "       6.000000      4.24\n";
  EXPECT_EQ(test::read_file("tils.ut"), expected);
  EXPECT_FALSE(std::filesystem::exists("tils.ut.tmp"));

  // Switched off: no report unit and no file.
  ASSERT_EQ(AapneTilsigsrapport(false, unit), 0);
  EXPECT_EQ(unit, 0);
  EXPECT_EQ(LukkTilsigsrapport(), 0);
  EXPECT_EQ(FREE_UNIT(), 101);
}

}  // namespace
}  // namespace vardolin
