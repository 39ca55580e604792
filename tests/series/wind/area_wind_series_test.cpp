// The areas' wind series: the choice of the active series, the release
// routines (a shared sequential array freed once, release order, counts),
// the sums by sequential and load periods, the building from a list file
// and weekly wind files (factor tables, shares, the two switches, file
// names, refusals of sums that would overrun) and the writing of the
// areas' weekly totals.
#include "series/wind/area_wind_series.hpp"
#include "series/wind/wind_file.hpp"
#include "wind_file_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vardolin {
namespace {

using test::stdout_of;

// ------------------------------------------------------------ the records

Vindserie with_arrays(bool has_series) {
  // Each of the four arrays gets the smallest storage there is, so has_storage tells afterwards
  // whether a release routine touched it. Parker stays null here, and tests that need parks add
  // them.
  Vindserie s;
  s.HarSerie = has_series;
  s.TotPris.allocate_extents({1, 1, 1});
  s.TotSekv.allocate_extents({1, 1, 1});
  s.AndelPris.allocate_extents({1, 1, 1});
  s.AndelSekv.allocate_extents({1, 1, 1});
  return s;
}

// The fields a, b and own go to VelgVindserie in the same roles. Equal a and b pick a Pris array
// and unequal ones a Sekv array; own moves the choice from Tot to Andel. The expected array is a
// pointer to member, so one table row can be applied to whichever record the test builds.
struct ChoiceCase {
  std::int32_t a, b;
  bool own;
  Vindtabell Vindserie::*expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ChoiceCase. Without it a failing row would be shown as raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.a << "," << c.b << "," << c.own; }

class WindChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(WindChoice, PointsAtOneOfTheFourArrays) {
  const ChoiceCase& c = GetParam();
  std::vector<Vindserie> areas(2);
  areas[0].HarSerie = true;
  areas[1].HarSerie = false;
  // A preset target that belongs to no area shows the difference between a pointer left alone and
  // one reset to null or aimed at the area's own arrays.
  Vindtabell outside;
  areas[1].Aktiv = &outside;
  VelgVindserie(c.a, c.b, 2, c.own, areas);
  // Only addresses are compared, so the arrays need no storage for this test.
  EXPECT_EQ(areas[0].Aktiv, &(areas[0].*c.expected));
  EXPECT_EQ(areas[1].Aktiv, &outside);  // no series: left alone
}

INSTANTIATE_TEST_SUITE_P(Table, WindChoice,
                         ::testing::Values(ChoiceCase{4, 4, false, &Vindserie::TotPris},
                                           ChoiceCase{4, 4, true, &Vindserie::AndelPris},
                                           ChoiceCase{4, 5, false, &Vindserie::TotSekv},
                                           ChoiceCase{1, 0, true, &Vindserie::AndelSekv}));

// Aktiv points into its own record. A move that merely copied the pointer would leave it aimed at
// a member of the old, destroyed record, so the move has to aim it at the same array of the new
// one.
TEST(WindSeriesRecord, AMoveKeepsTheChoiceOnTheNewRecord) {
  std::vector<Vindserie> areas;
  areas.push_back(with_arrays(true));
  VelgVindserie(1, 2, 1, true, areas);
  for (int k = 0; k < 10; ++k) areas.push_back(Vindserie{});  // moves the first record
  EXPECT_EQ(areas[0].Aktiv, &areas[0].AndelSekv);
}

TEST(WindSeriesRecord, AnyAreaWithSeries) {
  std::vector<Vindserie> areas(3);
  EXPECT_FALSE(HarVindserier(0, areas));
  EXPECT_FALSE(HarVindserier(3, areas));
  areas[2].HarSerie = true;
  // The only area with a series has index 2 and lies just outside the first two, so the count must
  // bound the search.
  EXPECT_FALSE(HarVindserier(2, areas));
  EXPECT_TRUE(HarVindserier(3, areas));
  EXPECT_TRUE(HarVindserier(9, areas));  // limited to the records given
}

TEST(WindSeriesRecord, SharedSequentialArrayIsFreedOnce) {
  Vindparkserie park;
  park.Filnavn = "a.v30";
  park.Pris = std::make_shared<Vindtabell>();
  park.Pris->allocate_extents({2, 3, 1});
  park.Sekv = park.Pris;
  park.EierSekv = false;
  // A weak pointer watches the array without owning it. Pris and Sekv are two owners of one array,
  // so it expires only when the release lets go of both; resetting Pris alone would leave it
  // alive.
  const std::weak_ptr<Vindtabell> watch = park.Pris;
  FrigiVindparkserie(park);
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(park.Pris);
  EXPECT_FALSE(park.Sekv);
  EXPECT_TRUE(park.Filnavn.empty());
  FrigiVindparkserie(park);  // a second release does nothing
}

TEST(WindSeriesRecord, OwnSequentialArrayIsFreedWithItsPark) {
  std::vector<Vindparkserie> parks(2);
  for (Vindparkserie& p : parks) {
    p.Pris = std::make_shared<Vindtabell>();
    p.Sekv = std::make_shared<Vindtabell>();
    p.Sekv->allocate_extents({1, 1, 1});
    p.EierSekv = true;
  }
  // The watch is on the second park, as its array tells whether a count of 1 really stops after
  // the first park.
  const std::weak_ptr<Vindtabell> second = parks[1].Sekv;
  FrigiVindparkserier(1, parks);
  EXPECT_FALSE(parks[0].Sekv);
  EXPECT_FALSE(second.expired());  // only the first of the two
  // The count of 5 exceeds the two records and is limited to them. The first park is released for
  // the second time here, which must be harmless.
  FrigiVindparkserier(5, parks);
  EXPECT_TRUE(second.expired());
}

// The load-period release runs first and leaves the areas half emptied, so FrigiVindserier must
// cope with arrays that are already gone.
TEST(WindSeriesRecord, ReleaseAfterTheLoadPeriodReleaseFreesNothingTwice) {
  std::vector<Vindserie> areas;
  areas.push_back(with_arrays(true));
  areas.push_back(with_arrays(false));
  areas[0].Parker = std::make_unique<std::vector<Vindparkserie>>(1);
  areas[0].NParker = 1;
  FrigiPrisavsnittserier(2, areas);
  EXPECT_FALSE(areas[0].TotPris.has_storage());
  EXPECT_FALSE(areas[0].AndelPris.has_storage());
  EXPECT_TRUE(areas[1].TotPris.has_storage());  // no series: untouched
  FrigiVindserier(2, areas);
  EXPECT_FALSE(areas[0].TotSekv.has_storage());
  EXPECT_FALSE(areas[0].Parker);
  EXPECT_EQ(areas[0].NParker, 0);
  EXPECT_TRUE(areas[1].TotPris.has_storage());    // without series only the own shares go
  EXPECT_FALSE(areas[1].AndelPris.has_storage());
  EXPECT_FALSE(areas[1].AndelSekv.has_storage());
  // The flag survives the release, so the repeated calls below take the branch for areas with a
  // series again and meet empty arrays and a null list.
  EXPECT_TRUE(areas[0].HarSerie);
  // No expectation follows these two calls; the test passes if they return without a crash or a
  // double free.
  FrigiVindserier(2, areas);
  FrigiPrisavsnittserier(2, areas);
}

// With the last argument false the park lists outlive the arrays and must be released separately
// by FrigiVindparklister, which takes the areas before the count. NParker is left at its default
// although the list holds two parks.
TEST(WindSeriesRecord, ReleaseWithoutListsKeepsTheParks) {
  std::vector<Vindserie> areas;
  areas.push_back(with_arrays(true));
  areas[0].Parker = std::make_unique<std::vector<Vindparkserie>>(2);
  FrigiVindserier(1, areas, false);
  EXPECT_TRUE(areas[0].Parker);
  FrigiVindparklister(areas, 1);
  EXPECT_FALSE(areas[0].Parker);
}

// The area has a series and full arrays, so only the count of zero can keep the two release
// routines from freeing them.
TEST(WindSeriesRecord, NoAreasReleaseNothing) {
  std::vector<Vindserie> areas;
  areas.push_back(with_arrays(true));
  FrigiVindserier(0, areas);
  FrigiSekvensserier(false, false, 0, areas);
  EXPECT_TRUE(areas[0].TotPris.has_storage());
  EXPECT_TRUE(areas[0].TotSekv.has_storage());
}

// The first two fields are the leading flags of FrigiSekvensserier; z is passed on only when marks
// is set. In the table, x without y keeps all arrays, while x false, or both true, frees the
// sequential ones. The marked area follows the same rule but also keeps its array when z is true.
struct SequentialReleaseCase {
  bool x, y;
  bool marks;
  std::optional<bool> z;
  bool sequential_freed;  // the area with series
  bool marked_freed;      // TotSekv of the marked area without series
};

class WindSequentialRelease : public ::testing::TestWithParam<SequentialReleaseCase> {};

TEST_P(WindSequentialRelease, WhichArraysGo) {
  const SequentialReleaseCase& c = GetParam();
  std::vector<Vindserie> areas;
  areas.push_back(with_arrays(true));
  areas.push_back(with_arrays(false));
  areas[0].NSekv = 3;
  // The mark is set on the second area, the one without a series, which would otherwise be passed
  // over.
  const std::int32_t marks[] = {0, 1};
  if (c.marks) {
    FrigiSekvensserier(c.x, c.y, 2, areas, std::span<const std::int32_t>(marks), c.z);
  } else {
    // The short call relies on the default arguments, so it covers callers that have no marks to
    // give.
    FrigiSekvensserier(c.x, c.y, 2, areas);
  }
  EXPECT_EQ(!areas[0].TotSekv.has_storage(), c.sequential_freed);
  EXPECT_EQ(!areas[0].AndelSekv.has_storage(), c.sequential_freed);
  // The count of sequential periods must go to zero together with the arrays, and must stay at 3
  // when they are kept, so that it never describes storage that is not there.
  EXPECT_EQ(areas[0].NSekv, c.sequential_freed ? 0 : 3);
  EXPECT_TRUE(areas[0].TotPris.has_storage());
  EXPECT_EQ(!areas[1].TotSekv.has_storage(), c.marked_freed);
  // A mark reaches TotSekv only; the own share of the marked area stays in every row.
  EXPECT_TRUE(areas[1].AndelSekv.has_storage());
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindSequentialRelease,
    ::testing::Values(SequentialReleaseCase{true, false, true, std::nullopt, false, false},
                      SequentialReleaseCase{false, false, false, std::nullopt, true, false},
                      SequentialReleaseCase{true, true, false, std::nullopt, true, false},
                      SequentialReleaseCase{false, false, true, std::nullopt, true, true},
                      SequentialReleaseCase{false, false, true, false, true, true},
                      SequentialReleaseCase{false, false, true, true, true, false}));

// ------------------------------------------------------------------ sums

TEST(WindSums, SequentialAndLoadPeriodsOfAWeek) {
  // One week of 168 hours, hour h (1-based) = h; periods 50, 68, 50 hours
  // in load periods 1, 2, 1, plus an empty period.
  std::vector<float> hours(168);
  for (int h = 0; h < 168; ++h) hours[static_cast<std::size_t>(h)] = static_cast<float>(h + 1);
  // The third period has no hours. It must give 0 and use up no hour, so the fourth still starts
  // at hour 119.
  const std::int32_t timer[] = {50, 68, 0, 50};
  const std::int32_t avsnitt[] = {1, 2, 2, 1};
  // The start value of -1 shows that the sums are set and not added to what was there; adding
  // would give 1274 in place of 1275.
  std::vector<float> sekv(4, -1.0F), pris(2, -1.0F);
  ASSERT_EQ(SummerTilPrisavsnitt(1, 1, 24, 7, 2, 4, timer, avsnitt, hours, sekv, pris), 0);
  // Arithmetic series: 1..50, 51..118, 119..168.
  EXPECT_EQ(sekv, (std::vector<float>{1275.0F, 5746.0F, 0.0F, 7175.0F}));
  // Load period 1 gathers the first and last sequential periods, 1275 + 7175 = 8450. Load period 2
  // gets 5746 plus the 0 of the empty period.
  EXPECT_EQ(pris, (std::vector<float>{8450.0F, 5746.0F}));
}

TEST(WindSums, PeriodsBeyondTheWeekOrOutsideTheLoadPeriodsAreRefused) {
  std::vector<float> hours(168, 1.0F);
  std::vector<float> sekv(2, -1.0F), pris(2, -1.0F);
  // These add up to 169 hours, one more than the week holds, while 100 + 68 just fits.
  const std::int32_t too_long[] = {100, 69};
  const std::int32_t fits[] = {100, 68};
  // The sum is only 67, so a check of the total alone would let this through; each period has to
  // be checked for its sign.
  const std::int32_t negative[] = {-1, 68};
  const std::int32_t in_range[] = {1, 2};
  const std::int32_t out_of_range[] = {1, 3};
  EXPECT_EQ(SummerTilSekvensavsnitt(168, 1, 1, hours, 2, too_long, sekv), 1);
  EXPECT_EQ(SummerTilSekvensavsnitt(168, 1, 1, hours, 2, negative, sekv), 1);
  EXPECT_EQ(SummerTilPrisavsnitt(1, 1, 24, 7, 2, 2, fits, out_of_range, hours, sekv, pris), 1);
  // The refused calls left the start values in place, so the checks come before the first write.
  EXPECT_EQ(sekv, (std::vector<float>{-1.0F, -1.0F}));
  EXPECT_EQ(SummerTilSekvensavsnitt(168, 2, 1, hours, 2, fits, sekv), 1);  // arrays for one week only
  EXPECT_EQ(SummerTilPrisavsnitt(1, 1, 24, 7, 2, 2, fits, in_range, hours, sekv, pris), 0);
  EXPECT_EQ(pris, (std::vector<float>{100.0F, 68.0F}));
}

// -------------------------------------------------------------- building

class WindBuild : public test::WindFileTest {
 protected:
  // A weekly wind file of `weeks` slots for `years` years from 2000 with
  // value(year, week).
  void wind_file(const std::string& name, std::int32_t weeks, std::int32_t years,
                 const std::function<float(int, int)>& value) {
    // Years lie one after another with the weeks running fastest, both counted from 1. With 52
    // weeks, week 1 of year 2 lands at index 52.
    std::vector<float> v(static_cast<std::size_t>(weeks * years));
    for (int y = 1; y <= years; ++y)
      for (int w = 1; w <= weeks; ++w) v[static_cast<std::size_t>(weeks * (y - 1) + w - 1)] = value(y, w);
    std::string file_name = name;
    // A failed ASSERT in a helper ends only the helper, not the test that called it; the test then
    // goes on and fails at its own build.
    ASSERT_EQ(SkrivVindfil(years, 2000, weeks, 1, weeks, v, "x", file_name), 0);
  }
  void write_list(std::string_view text) { test::write_file(dir_.path() / "VINDSERIER.ZQM", text); }

  // The 52 weeks and two years from 2000 must agree with the files the tests write through
  // wind_file; only the periods and the two switches vary.
  static VindserieOppsett setup(std::int32_t NPris, std::int32_t NSekv, bool medSekv, bool fraTimer) {
    VindserieOppsett o;
    o.NPris = NPris;
    o.NSekv = NSekv;
    o.nUker = 52;
    o.nAar = 2;
    o.forsteAar = 2000;
    o.medSekv = medSekv;
    o.fraTimer = fraTimer;
    return o;
  }
  // The area count is taken from the areas, so names needs at least as many entries. The span of
  // weeks is the whole year.
  int build(const VindserieOppsett& o, std::span<const std::int32_t> timer, std::span<const std::int32_t> avsnitt,
            std::span<std::string> names, std::span<Vindserie> areas) {
    std::int32_t start = 1, end = 52;
    return LesVindserier(static_cast<std::int32_t>(areas.size()), o, timer, avsnitt, start, end, names, areas);
  }
  // The index order is period, week, year, each counted from 1.
  static float at3(const Vindtabell& a, int p, int w, int y) { return a(p, w, y); }
};

TEST_F(WindBuild, WeeklyParksSumIntoTheAreaAndNameTheSinglePark) {
  // The values of this park depend on both year and week, so a mix-up of the two indices shows in
  // the comparisons below.
  wind_file("a.v30", 52, 2, [](int y, int w) { return 10.0F * y + w; });
  wind_file("b.v30", 52, 2, [](int, int w) { return 1000.0F + w; });
  wind_file("c.v30", 52, 2, [](int, int) { return 5.0F; });
  // Two areas are listed, 1 and 3. Each park has a line with file name and share in percent, then
  // lines of end week and factor up to week 52, and '#Slutt' closes the area's parks.
  write_list("2\n1 2\na.v30 100\n52 1\nb.v30 100\n52 1\n'#Slutt' 0\n3 1\nc.v30 100\n52 1\n'#Slutt' 0\n");
  std::vector<Vindserie> areas(3);
  std::vector<std::string> names(3, "stale");
  const std::int32_t timer[] = {1};
  const std::int32_t avsnitt[] = {1};
  ASSERT_EQ(build(setup(1, 1, false, false), timer, avsnitt, names, areas), 0);

  // A name is given only to an area with exactly one park. Area 1 has two and area 2 none, and
  // both must lose the old text instead of keeping it.
  EXPECT_EQ(names, (std::vector<std::string>{"", "", "c.v30"}));
  ASSERT_TRUE(areas[0].HarSerie);
  EXPECT_FALSE(areas[1].HarSerie);
  ASSERT_EQ(areas[0].NParker, 2);
  const Vindparkserie& a = (*areas[0].Parker)[0];
  EXPECT_EQ(a.Filnavn, "a.v30");
  EXPECT_FALSE(a.EierSekv);
  EXPECT_EQ(a.Sekv, a.Pris);  // weekly: one array
  for (int y = 1; y <= 2; ++y) {
    for (int w = 1; w <= 52; ++w) {
      EXPECT_EQ(at3(*a.Pris, 1, w, y), 10.0F * y + w);
      // For year 2 and week 3 this is 23 from the first park and 1003 from the second, 1026 in
      // all.
      EXPECT_EQ(at3(areas[0].TotPris, 1, w, y), 10.0F * y + w + 1000.0F + w);
      EXPECT_EQ(at3(areas[2].TotPris, 1, w, y), 5.0F);
    }
  }
  EXPECT_FALSE(areas[0].TotSekv.has_storage());
  EXPECT_FALSE(areas[0].AndelPris.has_storage());
  FrigiVindserier(3, areas);
  expect_no_open_unit();
}

TEST_F(WindBuild, FactorTableHalvesTheFirstTenWeeksAndDoublesTheRest) {
  wind_file("f.v30", 52, 2, [](int, int) { return 8.0F; });
  wind_file("g.v30", 52, 2, [](int, int) { return 8.0F; });
  // A factor holds from the week after the previous end week up to and including its own. Park f
  // takes 0.5 in weeks 1 to 10, giving 4, and 2.0 in weeks 11 to 52, giving 16.
  write_list("1\n1 2\nf.v30 100\n10 0.5\n52 2.0\ng.v30 100\n20 1.0\n52 1.0\n'#Slutt' 0\n");
  std::vector<Vindserie> areas(1);
  std::vector<std::string> names(1);
  const std::int32_t timer[] = {1};
  const std::int32_t avsnitt[] = {1};
  ASSERT_EQ(build(setup(1, 1, false, false), timer, avsnitt, names, areas), 0);
  for (int y = 1; y <= 2; ++y) {
    for (int w = 1; w <= 52; ++w) {
      EXPECT_EQ(at3(*(*areas[0].Parker)[0].Pris, 1, w, y), w <= 10 ? 4.0F : 16.0F) << w;
      EXPECT_EQ(at3(*(*areas[0].Parker)[1].Pris, 1, w, y), 8.0F) << w;  // all factors 1.0
    }
  }
}

TEST_F(WindBuild, HalfShareGoesToTheOwnShareAndAllToTheTotal) {
  wind_file("s.v30", 52, 2, [](int, int w) { return static_cast<float>(2 * w); });
  write_list("1\n1 1\ns.v30 50\n52 1\n'#Slutt' 0\n");
  std::vector<Vindserie> areas(1);
  // The flag must be set before the build, since it decides whether the own-share arrays are made
  // and filled.
  areas[0].MedEgenandel = true;
  std::vector<std::string> names(1);
  const std::int32_t timer[] = {1};
  const std::int32_t avsnitt[] = {1};
  ASSERT_EQ(build(setup(1, 1, false, false), timer, avsnitt, names, areas), 0);
  for (int w = 1; w <= 52; ++w) {
    EXPECT_EQ(at3(areas[0].TotPris, 1, w, 2), 2.0F * w);
    // The share of 50 is a percentage: in week 30 the total is 60 and the own share 30.
    EXPECT_EQ(at3(areas[0].AndelPris, 1, w, 2), 1.0F * w);
  }
  EXPECT_FALSE(areas[0].AndelSekv.has_storage());
}

struct SwitchCase {
  bool medSekv, fraTimer;
  bool park_has_sekv;
  bool area_has_sekv;
};

// WindBuild already derives from the GoogleTest base class, so the parameter comes from
// WithParamInterface; TestWithParam would bring in that base a second time.
class WindSwitches : public WindBuild, public ::testing::WithParamInterface<SwitchCase> {};

// A weekly value of 168 x 7 read hourly is 7 an hour: sequential periods of
// 50, 68 and 50 hours in load periods 1, 2, 1 hold 350, 476 and 350, the
// load periods 700 and 476.
TEST_P(WindSwitches, HourlyReadingAndTheSequentialArrays) {
  const SwitchCase& c = GetParam();
  wind_file("h.v30", 52, 2, [](int, int) { return 168.0F * 7.0F; });
  write_list("1\n1 1\nh.v30 50\n52 1\n'#Slutt' 0\n");
  std::vector<Vindserie> areas(1);
  areas[0].MedEgenandel = true;
  std::vector<std::string> names(1);
  const std::int32_t timer[] = {50, 68, 50};
  const std::int32_t avsnitt[] = {1, 2, 1};
  ASSERT_EQ(build(setup(2, 3, c.medSekv, c.fraTimer), timer, avsnitt, names, areas), 0);
  const Vindparkserie& park = (*areas[0].Parker)[0];
  EXPECT_EQ(static_cast<bool>(park.Sekv), c.park_has_sekv);
  // The sequential arrays follow medSekv alone. With only fraTimer set, the hours are still read
  // and summed into load periods, but no sequential array is kept.
  EXPECT_EQ(areas[0].TotSekv.has_storage(), c.area_has_sekv);
  EXPECT_EQ(areas[0].AndelSekv.has_storage(), c.area_has_sekv);
  for (int w : {1, 30, 52}) {
    // A tolerance is used because the weekly value is divided into hours and summed again in float
    // arithmetic.
    EXPECT_NEAR(at3(*park.Pris, 1, w, 2), 700.0F, 1e-3);
    EXPECT_NEAR(at3(*park.Pris, 2, w, 2), 476.0F, 1e-3);
    EXPECT_NEAR(at3(areas[0].TotPris, 1, w, 1), 700.0F, 1e-3);
    EXPECT_NEAR(at3(areas[0].AndelPris, 2, w, 1), 238.0F, 1e-3);
    // The guard also protects the dereference of park.Sekv, which is null in the row without
    // sequential arrays; the two expected flags agree in every row.
    if (c.area_has_sekv) {
      EXPECT_NEAR(at3(*park.Sekv, 3, w, 2), 350.0F, 1e-3);
      EXPECT_NEAR(at3(areas[0].TotSekv, 2, w, 1), 476.0F, 1e-3);
      EXPECT_NEAR(at3(areas[0].AndelSekv, 1, w, 1), 175.0F, 1e-3);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, WindSwitches,
                         ::testing::Values(SwitchCase{false, true, false, false}, SwitchCase{true, false, true, true},
                                           SwitchCase{true, true, true, true}));

TEST_F(WindBuild, ParksMarkedButNoneGiveZeroSeriesAndAnEmptyList) {
  write_list("1\n1 4\n'#Slutt' 0\n");
  std::vector<Vindserie> areas(1);
  std::vector<std::string> names(1);
  const std::int32_t timer[] = {1};
  const std::int32_t avsnitt[] = {1};
  ASSERT_EQ(build(setup(1, 1, false, false), timer, avsnitt, names, areas), 0);
  EXPECT_TRUE(areas[0].HarSerie);
  EXPECT_EQ(areas[0].NParker, 0);
  // An area that is listed without parks gets an empty list, not a null one, so HarSerie and a
  // null Parker do not occur together after a build.
  ASSERT_TRUE(areas[0].Parker);
  EXPECT_TRUE(areas[0].Parker->empty());
  for (float v : areas[0].TotPris) EXPECT_EQ(v, 0.0F);
  // One load period times 52 weeks times 2 years gives 104 values.
  EXPECT_EQ(areas[0].TotPris.size(), 52 * 2);
}

// Each row breaks one rule on the periods, while the list and the wind file are valid, so the
// status of 1 can only come from the check of the setup.
struct OverrunCase {
  const char* what;
  std::int32_t NPris, NSekv;
  bool medSekv;
  std::vector<std::int32_t> timer, avsnitt;
};

class WindOverrun : public WindBuild, public ::testing::WithParamInterface<OverrunCase> {};

TEST_P(WindOverrun, RefusedBeforeAnythingIsBuilt) {
  const OverrunCase& c = GetParam();
  wind_file("o.v30", 52, 2, [](int, int) { return 1.0F; });
  write_list("1\n1 1\no.v30 100\n52 1\n'#Slutt' 0\n");
  std::vector<Vindserie> areas(1);
  // A successful build would overwrite this name, so finding it unchanged shows that the refusal
  // comes before the names are cleared.
  std::vector<std::string> names(1, "kept");
  EXPECT_EQ(build(setup(c.NPris, c.NSekv, c.medSekv, false), c.timer, c.avsnitt, names, areas), 1) << c.what;
  EXPECT_FALSE(areas[0].HarSerie) << c.what;
  EXPECT_FALSE(areas[0].TotPris.has_storage()) << c.what;
  EXPECT_EQ(names[0], "kept");
  expect_no_open_unit();
}

// The rows in turn: 100 + 69 = 169 hours in a week of 168; two values wanted where a weekly
// reading has one; two sequential periods that would share an array sized for one load period;
// load period 3 with only 2 allowed; and 3 periods announced with 2 entries given.
INSTANTIATE_TEST_SUITE_P(
    Table, WindOverrun,
    ::testing::Values(OverrunCase{"hours beyond the week", 2, 2, true, {100, 69}, {1, 2}},
                      OverrunCase{"two values of a weekly week", 1, 1, false, {2}, {1}},
                      OverrunCase{"more sequential than load periods, one array", 1, 2, false, {1, 0}, {1, 1}},
                      OverrunCase{"load period beyond NPris", 2, 2, true, {84, 84}, {1, 3}},
                      OverrunCase{"fewer hours given than periods", 2, 3, true, {84, 84}, {1, 2}}));

TEST_F(WindBuild, MissingParkFileEndsTheCallWithItsName) {
  wind_file("ok.v30", 52, 2, [](int, int) { return 3.0F; });
  write_list("2\n1 1\nok.v30 100\n52 1\n'#Slutt' 0\n2 1\nnone.v30 100\n52 1\n'#Slutt' 0\n");
  std::vector<Vindserie> areas(2);
  std::vector<std::string> names(2);
  const std::int32_t timer[] = {1};
  const std::int32_t avsnitt[] = {1};
  // The start value is neither success nor failure, so it also shows that the captured call ran.
  int status = -1;
  const std::string text = stdout_of([&] { status = build(setup(1, 1, false, false), timer, avsnitt, names, areas); });
  EXPECT_EQ(status, 1);
  EXPECT_NE(text.find("\n Finner ikke filen: none.v30"), std::string::npos) << text;
  EXPECT_EQ(at3(areas[0].TotPris, 1, 7, 1), 3.0F);  // the area before keeps its series
  // The release has to work on a set where the build stopped at the second area.
  FrigiVindserier(2, areas);
  expect_no_open_unit();
}

// No list is written in this test, so the build fails at its first file and must leave the area
// without arrays.
TEST_F(WindBuild, MissingListFileBuildsNothing) {
  std::vector<Vindserie> areas(1);
  std::vector<std::string> names(1);
  const std::int32_t timer[] = {1};
  const std::int32_t avsnitt[] = {1};
  (void)stdout_of([&] { EXPECT_EQ(build(setup(1, 1, false, false), timer, avsnitt, names, areas), 1); });
  EXPECT_FALSE(areas[0].TotPris.has_storage());
}

// --------------------------------------------------------------- writing

class WindWriteAreas : public test::WindFileTest {
 protected:
  // TotPris (3 load periods, 10 weeks, 2 years) of value p + 10 w + 1000 y,
  // so every sum is easy to form by hand.
  static Vindserie area() {
    // Period 2 of week 3 in year 1 holds 2 + 30 + 1000 = 1032. All values and their sums are small
    // whole numbers, exact in float, so the tests can compare for equality.
    Vindserie s;
    s.HarSerie = true;
    s.NPris = 3;
    s.TotPris.allocate_extents({3, 10, 2});
    for (int y = 1; y <= 2; ++y)
      for (int w = 1; w <= 10; ++w)
        for (int p = 1; p <= 3; ++p) s.TotPris(p, w, y) = static_cast<float>(p + 10 * w + 1000 * y);
    return s;
  }
  static std::vector<float> read_back(const std::string& name) {
    // The 20 values are 10 weeks for each of 2 years, the size written by the tests; the -1 marks
    // a value that was not read.
    std::vector<float> v(20, -1.0F);
    std::int32_t V = 0, D = 0, N = 0, years = 0;
    EXPECT_EQ(LesVindfilData(name, V, D, N, years, v), 0);
    return v;
  }
};

struct LoadPeriodsCase {
  std::int32_t m;
  float summed_offset;  // sum over p = 1..m of p
  float m_factor;       // m
};

class WindWriteM : public WindWriteAreas, public ::testing::WithParamInterface<LoadPeriodsCase> {};

// With m = 2, week 3 of year 1 becomes 1031 + 1032 = 2063, which the formula gives as 3 + 2 x
// 1030. The row with m = 0 expects the same result as m = 1.
TEST_P(WindWriteM, LoadPeriodOneCarriesTheSumOfTheFirstM) {
  const LoadPeriodsCase& c = GetParam();
  std::vector<Vindserie> areas;
  areas.push_back(area());
  const std::vector<std::string> area_names = {"NORD"};
  const std::int32_t marks[] = {1};
  // An empty name asks the writer to form one from the area name, and the name formed is handed
  // back here for reading the file.
  std::vector<std::string> files(1);
  const VindfilPeriode p{2, 1990, 10, 1, 10};
  ASSERT_EQ(SkrivVindfiler(1, p, c.m, areas, area_names, marks, files), 0);
  EXPECT_EQ(files[0], "NORD.V30");
  const std::vector<float> v = read_back(files[0]);
  for (int y = 1; y <= 2; ++y) {
    for (int w = 1; w <= 10; ++w) {
      const float expected = c.summed_offset + c.m_factor * (10.0F * w + 1000.0F * y);
      EXPECT_EQ(v[static_cast<std::size_t>(10 * (y - 1) + w - 1)], expected);
      // The call changes load period 1 of the caller's record, so a second call on the same areas
      // starts from the summed values and not from the original ones.
      EXPECT_EQ(areas[0].TotPris(1, w, y), expected);  // kept in the record
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, WindWriteM,
                         ::testing::Values(LoadPeriodsCase{1, 1.0F, 1.0F}, LoadPeriodsCase{0, 1.0F, 1.0F},
                                           LoadPeriodsCase{2, 3.0F, 2.0F}, LoadPeriodsCase{3, 6.0F, 3.0F}));

// The writer goes on after a failed area but must still report the failure at the end, and a later
// success must not reset the status to 0.
TEST_F(WindWriteAreas, FirstFailingAreaDecidesTheStatus) {
  std::vector<Vindserie> areas;
  areas.push_back(Vindserie{});  // no totals: fails
  areas.push_back(area());
  areas.push_back(area());
  const std::vector<std::string> area_names = {"A", "B", "C"};
  const std::int32_t marks[] = {1, 1, 0};
  std::vector<std::string> files = {"", "", ""};
  const VindfilPeriode p{2, 1990, 10, 1, 10};
  int status = -1;
  const std::string text = stdout_of([&] { status = SkrivVindfiler(3, p, 1, areas, area_names, marks, files); });
  EXPECT_EQ(status, 1);
  EXPECT_NE(text.find("omr}de: A"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "B.V30"));  // the next area is still written
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "C.V30"));  // not marked
  EXPECT_EQ(files[1], "B.V30");
  EXPECT_EQ(files[2], "");

  // A writer failure (a folder that does not exist) of the first area
  // survives a good second one.
  std::vector<Vindserie> two;
  two.push_back(area());
  two.push_back(area());
  // Names that are already filled in are used as they stand, without the area name or the .V30
  // ending.
  std::vector<std::string> named = {"no/such/folder/first.v30", "second.v30"};
  const std::int32_t both[] = {1, 1};
  const std::string lines = stdout_of([&] { EXPECT_EQ(SkrivVindfiler(2, p, 1, two, area_names, both, named), 1); });
  EXPECT_NE(lines.find(" Feil ved }pning av fil for lagring av vindenergi.\n Filnavn: no/such/folder/first.v30\n"
                       " Lagring avbrytes.\n"),
            std::string::npos)
      << lines;
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "second.v30"));
  // With a count of zero nothing is attempted, so even the name that failed above gives status 0.
  EXPECT_EQ(SkrivVindfiler(0, p, 1, two, area_names, both, named), 0);
  expect_no_open_unit();
}

}  // namespace
}  // namespace vardolin
