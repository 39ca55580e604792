// Series writing: SkrivTidsserie read back by the series object reader and
// by h5dump, times and dates, units, replacement of an object, the file's
// load-period group, and the naming of a series set.
#include "series/build/series_build.hpp"
#include "series/reader/series_reader.hpp"
#include "series/write/series_write.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/resfile/resfile.hpp"
#include "util/clock/today.hpp"
#include "writers_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace vardolin {
namespace {

using test::dump_attribute;
using test::dump_attribute_names;
using test::dump_has;
using test::dump_values;

// Writes single series with SkrivTidsserie and whole sets with SkrivTidsseriesett, then compares
// names, attributes and values in the file with what was asked for. Most checks go through h5dump,
// and the round trip also uses LesSerieObjekt. Tests that look inside a file call close first,
// because the dump helpers open it independently of the writing layer. The fixed test-mode date
// makes time stamps and the default start predictable: 1577836800 is 1 January 2020 in seconds
// since 1970.
class SeriesWrite : public test::SeriesFileTest {
 protected:
  void SetUp() override {
    // The base class gives fresh layers first; TearDown undoes the two steps in the opposite
    // order.
    test::SeriesFileTest::SetUp();
    set_test_mode_level(1);  // TODAY gives 1 January 2020
  }
  void TearDown() override {
    // The level is set through a free function and would outlive this fixture, so a later test
    // could otherwise see the fixed date.
    reset_test_mode_level();
    test::SeriesFileTest::TearDown();
  }
  // Closes the file in the writing layer so that readers see it whole.
  void close(const std::string& f) { resfile_close(1, f); }
};

Tidsserie make_series(std::int32_t type, std::int32_t akk, std::vector<double> val,
                      std::vector<std::int32_t> steg = {}) {
  Tidsserie s;
  s.Navn = "INFLOW A";
  s.Id = 42;
  s.TypeFunk = type;
  s.AkkType = akk;
  s.Val = std::move(val);
  s.NSteg = static_cast<std::int32_t>(s.Val.size());
  s.Steg = std::move(steg);
  // Hours per step: a week, a day or one hour. Types 121 and 122 also get 1 here, yet their step
  // size in the file is expected to be "0".
  s.TimeStep = type == 123 ? 168 : type == 124 ? 24 : 1;
  return s;
}

TEST(SeriesDates, SecondsSince1970AndHumanText) {
  const struct {
    std::int32_t y, m, d;
    std::int64_t seconds;
  } cases[] = {
      {1970, 1, 1, 0},
      {1970, 1, 2, 86400},
      {1969, 12, 31, -86400},
      {1900, 1, 1, -2208988800LL},  // outside the 4-byte day counter's span
      {2020, 1, 1, 1577836800LL},
      {2038, 1, 20, 2147558400LL},  // beyond 2^31 seconds
  };
  for (const auto& c : cases) {
    // The starting value 7 shows whether the function wrote its output argument.
    std::int64_t s = 7;
    ASSERT_TRUE(date_to_series_seconds(c.y, c.m, c.d, s)) << c.y;
    EXPECT_EQ(s, c.seconds) << c.y << "-" << c.m << "-" << c.d;
  }
  std::int64_t s = 7;
  EXPECT_FALSE(date_to_series_seconds(2021, 2, 29, s));
  EXPECT_FALSE(date_to_series_seconds(2021, 13, 1, s));
  // Both refused dates, 29 February in a common year and month 13, must leave the output as it
  // was.
  EXPECT_EQ(s, 7);
  // Month and day are padded with a blank to two places, which keeps the text at 10 characters for
  // one-digit and two-digit dates alike.
  EXPECT_EQ(series_human_date(2021, 3, 5), "2021. 3. 5");
  EXPECT_EQ(series_human_date(2021, 3, 5).size(), 10U);
  EXPECT_EQ(series_human_date(1999, 12, 31), "1999.12.31");
}

TEST_F(SeriesWrite, RoundTripOfEveryTypeCode) {
  Prisavsnitt equal = test::equal_forms_definition({100, 68});
  // AkkType 1 is expected as "instant" and 2 as "average". The step size is in seconds, for
  // example 168 * 3600 = 604800 for weekly values. The fractions 2.5 and -1.25 are exact in
  // binary, so they survive h5dump's text and can be compared without a tolerance.
  const struct {
    std::int32_t type;
    std::int32_t akk;
    std::vector<double> val;
    std::vector<std::int32_t> steg;
    const char* step;
    const char* point;
  } cases[] = {
      {121, 2, {5, 7, 3}, {1, 10, 200}, "0", "average"},
      {122, 1, {1, 2, 3, 4}, {}, "0", "instant"},
      {123, 1, {10, 20, 30}, {}, "604800", "instant"},
      {124, 2, std::vector<double>(14, 2.5), {}, "86400", "average"},
      {125, 2, std::vector<double>(168, -1.25), {}, "3600", "average"},
  };
  // All five types go into one file, so each later write also has to work on a file that already
  // holds the group and earlier series.
  const std::string f = file("series.h5");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    Tidsserie s = make_series(c.type, c.akk, c.val, c.steg);
    s.Prisavsn = &equal;
    std::string unit = "MW";
    const std::string name = "S" + std::to_string(c.type);
    ASSERT_EQ(SkrivTidsserie(f, "grp/sub", name, s, 2021, 3, 5, &unit), 0);
    close(f);

    // The outside reader.
    EXPECT_EQ(dump_values(f, "grp/sub/" + name), c.val);
    const std::string obj = "grp/sub/" + name;
    EXPECT_EQ(dump_attribute(f, obj, "TS_name"), "INFLOW A");
    EXPECT_EQ(dump_attribute(f, obj, "TS_id"), "42");
    EXPECT_EQ(dump_attribute(f, obj, "Last_updated_utc"), "1577836800");
    EXPECT_EQ(dump_attribute(f, obj, "measurement_unit"), "MW");
    EXPECT_EQ(dump_attribute(f, obj, "point_tx"), c.point);
    // 5 March 2021 at midnight, as given in the call: 1 January 2021 is 1609459200, and 63 days of
    // 86400 seconds are added.
    EXPECT_EQ(dump_attribute(f, obj, "TS_start_time"), "1614902400");
    EXPECT_EQ(dump_attribute(f, obj, "TS_start_time_human"), "2021. 3. 5");
    EXPECT_EQ(dump_attribute(f, obj, "TS_time_axis_step_size"), c.step);
    EXPECT_EQ(dump_attribute(f, obj, "TS_object_type"), std::to_string(c.type));
    // The nine attributes in the order they were written, as h5dump and the
    // library's creation-order index list them.
    const std::vector<std::string> in_order{"TS_name",       "TS_id",         "Last_updated_utc",
                                            "measurement_unit", "point_tx",   "TS_start_time",
                                            "TS_start_time_human", "TS_time_axis_step_size", "TS_object_type"};
    EXPECT_EQ(dump_attribute_names(f, obj), in_order);
    EXPECT_EQ(test::api_attribute_names_by_creation(f, obj), in_order);
    // Step numbers count hours from 1, so step 1 is the start itself and step 10 lies 9 * 3600 =
    // 32400 seconds after it. The axis is a dataset of its own, named after the series, and the
    // evenly spaced types must not have one.
    if (c.type == 121) {
      // Seconds of the start of each change point's hour.
      EXPECT_EQ(dump_values(f, obj + "_TS_time_axis_steps"),
                (std::vector<double>{1614902400, 1614902400 + 9 * 3600.0, 1614902400 + 199 * 3600.0}));
    } else {
      EXPECT_FALSE(dump_has(f, obj + "_TS_time_axis_steps"));
    }

    // Our own reader.
    Tidsserie r;
    // The reader is given the same definition as the writer; for type 122 the four values are two
    // weeks of two periods.
    r.Prisavsn = &equal;
    ASSERT_EQ(LesSerieObjekt(f, "grp/sub", name, r), 0);
    EXPECT_EQ(r.Val, c.val);
    EXPECT_EQ(r.NSteg, static_cast<std::int32_t>(c.val.size()));
    EXPECT_EQ(r.TypeFunk, c.type);
    EXPECT_EQ(r.AkkType, c.akk);
    EXPECT_EQ(r.Navn, "INFLOW A");
    EXPECT_EQ(r.Id, 42);
    EXPECT_EQ(r.Enhet, "MW");
    EXPECT_EQ(r.StartAar, 2021);
    EXPECT_EQ(r.StartMnd, 3);
    EXPECT_EQ(r.StartDag, 5);
    // The update year comes from the fixed test date, not from the start date of the series.
    EXPECT_EQ(r.OppdatertAar, 2020);
    if (c.type == 121) {
      // The reader has to turn the stored seconds back into hour numbers counted from 1.
      EXPECT_EQ(r.Steg, c.steg);
    }
    // Lets go of the file in the reading layer before the next round writes to it again.
    h5r_close_file(f);
  }
}

TEST_F(SeriesWrite, StartTimesAndDefaults) {
  const std::string f = file("dates.h5");
  Tidsserie s = make_series(123, 1, {1, 2});
  // Four series are written in a row without closing in between; one close before the first dump
  // is enough.
  ASSERT_EQ(SkrivTidsserie(f, "g", "epoch", s, 1970, 1, 1), 0);
  ASSERT_EQ(SkrivTidsserie(f, "g", "second_day", s, 1970, 1, 2), 0);
  ASSERT_EQ(SkrivTidsserie(f, "g", "before", s, 1969, 12, 31), 0);
  ASSERT_EQ(SkrivTidsserie(f, "g", "default", s), 0);
  close(f);
  EXPECT_EQ(dump_attribute(f, "g/epoch", "TS_start_time"), "0");
  EXPECT_EQ(dump_attribute(f, "g/second_day", "TS_start_time"), "86400");
  // Dates before 1970 are stored as negative seconds.
  EXPECT_EQ(dump_attribute(f, "g/before", "TS_start_time"), "-86400");
  EXPECT_EQ(dump_attribute(f, "g/before", "TS_start_time_human"), "1969.12.31");
  // Test mode: the current year is 2020, so the default start is 1 January 2020.
  EXPECT_EQ(dump_attribute(f, "g/default", "TS_start_time"), "1577836800");
  EXPECT_EQ(dump_attribute(f, "g/default", "Last_updated_utc"), "1577836800");
  // A missing unit is written as "Unknown".
  EXPECT_EQ(dump_attribute(f, "g/default", "measurement_unit"), "Unknown");
}

TEST_F(SeriesWrite, BlankUnitBecomesUnknownForFileAndCaller) {
  const std::string f = file("unit.h5");
  Tidsserie s = make_series(123, 1, {1});
  std::string unit = "   ";
  ASSERT_EQ(SkrivTidsserie(f, "g", "x", s, 2000, 1, 1, &unit), 0);
  // The unit is passed by pointer and replaced in the caller's string too, so the caller sees the
  // text that went into the file.
  EXPECT_EQ(unit, "Unknown");
  close(f);
  EXPECT_EQ(dump_attribute(f, "g/x", "measurement_unit"), "Unknown");
}

TEST_F(SeriesWrite, InvalidStartDateWritesNothing) {
  const std::string f = file("bad.h5");
  Tidsserie s = make_series(123, 1, {1});
  EXPECT_EQ(SkrivTidsserie(f, "g", "x", s, 2021, 2, 30), 1);
  // The date has to be checked before the file is created, since a refused call must not leave
  // even an empty file.
  EXPECT_FALSE(std::filesystem::exists(f));
}

TEST_F(SeriesWrite, RewritingReplacesDatasetAttributesAndStaleTimeAxis) {
  const std::string f = file("replace.h5");
  Tidsserie first = make_series(121, 2, {5, 7}, {1, 10});
  first.Navn = "OLD";
  std::string unit = "OLDUNIT";
  // A change-point series leaves two datasets, x and its time axis; the second write below has to
  // deal with both.
  ASSERT_EQ(SkrivTidsserie(f, "g", "x", first, 2000, 1, 1, &unit), 0);
  close(f);
  ASSERT_TRUE(dump_has(f, "g/x_TS_time_axis_steps"));

  Tidsserie second = make_series(123, 1, {1, 2, 3, 4});
  second.Navn = "NEW";
  // No unit is passed this time, so finding "Unknown" proves that the old unit was not carried
  // over.
  ASSERT_EQ(SkrivTidsserie(f, "g", "x", second, 2001, 1, 1), 0);
  close(f);
  EXPECT_EQ(dump_values(f, "g/x"), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(dump_attribute(f, "g/x", "TS_name"), "NEW");
  EXPECT_EQ(dump_attribute(f, "g/x", "measurement_unit"), "Unknown");
  EXPECT_EQ(dump_attribute(f, "g/x", "TS_object_type"), "123");
  // A left-over axis would give the weekly series the change points of the series it replaced.
  EXPECT_FALSE(dump_has(f, "g/x_TS_time_axis_steps"));
  // Nine names means that nothing was added twice and nothing old remained.
  EXPECT_EQ(dump_attribute_names(f, "g/x").size(), 9U);
}

TEST_F(SeriesWrite, FirstPeriodSeriesMakesTheLoadPeriodGroupLaterOnesLeaveIt) {
  const std::string f = file("periods.h5");
  Prisavsnitt first = test::equal_forms_definition({100, 68});
  // The second definition has the same number of periods but other hours (24 and 144), so NTIMEN
  // tells which of the two was stored.
  Prisavsnitt other = test::equal_forms_definition({24, 144});
  Tidsserie a = make_series(122, 2, {1, 2});
  a.Prisavsn = &first;
  Tidsserie b = make_series(122, 2, {3, 4});
  b.Prisavsn = &other;
  ASSERT_EQ(SkrivTidsserie(f, "g", "a", a, 2000, 1, 1), 0);
  ASSERT_EQ(SkrivTidsserie(f, "g", "b", b, 2000, 1, 1), 0);
  close(f);
  EXPECT_EQ(dump_values(f, "PRISAVSNITT.DATA/NPENM"), std::vector<double>{2});
  EXPECT_EQ(dump_values(f, "PRISAVSNITT.DATA/NPENM_U"), std::vector<double>{2});
  EXPECT_EQ(dump_values(f, "PRISAVSNITT.DATA/NTIMEN"), (std::vector<double>{100, 68}));
  EXPECT_EQ(dump_values(f, "PRISAVSNITT.DATA/NTIMEN_U"), (std::vector<double>{100, 68}));
  EXPECT_EQ(dump_values(f, "PRISAVSNITT.DATA/KryssTilsLAkkAvsn"), (std::vector<double>{1, 2}));
  // One entry for each of the 24 * 7 hours of the week.
  EXPECT_EQ(dump_values(f, "PRISAVSNITT.DATA/TIMDOGN").size(), 168U);
  EXPECT_EQ(dump_values(f, "PRISAVSNITT.DATA/TIMDOGN_U").size(), 168U);
}

TEST_F(SeriesWrite, PeriodSeriesWithoutDefinitionSaysFeilAndIsWritten) {
  const std::string f = file("nodef.h5");
  Tidsserie a = make_series(122, 2, {1, 2});
  // The message goes to standard output, so it is captured around the call alone.
  testing::internal::CaptureStdout();
  const int status = SkrivTidsserie(f, "g", "a", a, 2000, 1, 1);
  const std::string out = testing::internal::GetCapturedStdout();
  // A missing definition is reported but does not stop the write: the status is 0 and the values
  // are stored, while the load-period group is left out.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, " feil\n");
  close(f);
  EXPECT_FALSE(dump_has(f, "PRISAVSNITT.DATA"));
  EXPECT_EQ(dump_values(f, "g/a"), (std::vector<double>{1, 2}));
}

TEST_F(SeriesWrite, SetNamesYearsAndScenariosAndCarriesDimensions) {
  // With one scenario a member is named by its year alone; with two, the scenario number is added
  // after an underscore.
  const struct {
    std::int32_t nscen;
    std::vector<std::string> names;
  } cases[] = {
      {1, {"2021", "2022"}},
      {2, {"2021_1", "2021_2", "2022_1", "2022_2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nscen);
    const std::string f = file(("set" + std::to_string(c.nscen) + ".h5").c_str());
    // NAAR + 1 entries per scenario; entry i of scenario j is year i.
    std::vector<Tidsserie> table(static_cast<std::size_t>(3 * c.nscen));
    for (int j = 1; j <= c.nscen; ++j) {
      for (int i = 1; i <= 2; ++i) {
        // Each scenario takes 3 slots for 2 years, so year 1 of scenario 2 sits at index 3. The
        // last slot of each scenario stays default-made and must not appear as a member.
        Tidsserie& e = table[static_cast<std::size_t>((j - 1) * 3 + i - 1)];
        // The value encodes its place: 102 is scenario 1, year 2 and must turn up as 2022_1, while
        // 201 is scenario 2, year 1 and belongs in 2021_2. A mix-up of the two loops would swap
        // them.
        e = make_series(123, 1, {100.0 * j + i});
        e.Enhet = "";
      }
    }
    ASSERT_EQ(SkrivTidsseriesett(1, 52, 2021, 2, c.nscen, f, "WC", "SERIES", table, true), 0);
    close(f);
    EXPECT_EQ(dump_attribute(f, "WC/SERIES", "NAAR"), "2");
    EXPECT_EQ(dump_attribute(f, "WC/SERIES", "STAAR"), "2021");
    EXPECT_EQ(dump_attribute(f, "WC/SERIES", "NUKE"), "52");
    EXPECT_EQ(dump_attribute(f, "WC/SERIES", "JSTART"), "1");
    EXPECT_EQ(dump_attribute(f, "WC/SERIES", "JSLUTT"), "52");
    // NSIM counts the series of the set, years times scenarios: 2 or 4 here.
    EXPECT_EQ(dump_attribute(f, "WC/SERIES", "NSIM"), std::to_string(2 * c.nscen));
    EXPECT_EQ(dump_attribute(f, "WC/SERIES", "NSCEN"), std::to_string(c.nscen));
    EXPECT_EQ(test::api_attribute_names_by_creation(f, "WC/SERIES"),
              (std::vector<std::string>{"NAAR", "STAAR", "NUKE", "JSTART", "JSLUTT", "NSIM", "NSCEN"}));
    for (const std::string& n : c.names) EXPECT_TRUE(dump_has(f, "WC/SERIES/" + n)) << n;
    if (c.nscen == 2) {
      EXPECT_EQ(dump_values(f, "WC/SERIES/2022_1"), std::vector<double>{102});
      EXPECT_EQ(dump_values(f, "WC/SERIES/2021_2"), std::vector<double>{201});
    }
    EXPECT_EQ(dump_attribute(f, "WC/SERIES/" + c.names.back(), "measurement_unit"), "Unknown");
    EXPECT_EQ(dump_attribute(f, "WC/SERIES/" + c.names.front(), "TS_start_time_human"), "2021. 1. 1");
    // Released entries.
    EXPECT_EQ(table[0].Navn, "dummy");
    EXPECT_TRUE(table[0].Val.empty());
    EXPECT_EQ(table[0].TypeFunk, 0);
  }
}

TEST_F(SeriesWrite, SetRewriteDropsOldMembersAndShortTableIsRefused) {
  const std::string f = file("reset.h5");
  // Three years need 3 + 1 slots, even though the last one is not written.
  std::vector<Tidsserie> three(4);
  for (auto& e : three) e = make_series(123, 1, {1});
  ASSERT_EQ(SkrivTidsseriesett(1, 52, 2000, 3, 1, f, "WC", "S", three), 0);
  std::vector<Tidsserie> one(2);
  for (auto& e : one) e = make_series(123, 1, {2});
  // The same group is written again with one year, which must remove the members of the earlier,
  // longer set.
  ASSERT_EQ(SkrivTidsseriesett(1, 52, 2005, 1, 1, f, "WC", "S", one), 0);
  // Two years would need 3 slots. The refusal has to come before the group is made, as the check
  // on WC/T shows.
  std::vector<Tidsserie> short_table(2);
  EXPECT_EQ(SkrivTidsseriesett(1, 52, 2005, 2, 1, f, "WC", "T", short_table), 1);
  close(f);
  EXPECT_FALSE(dump_has(f, "WC/S/2000"));
  EXPECT_TRUE(dump_has(f, "WC/S/2005"));
  EXPECT_FALSE(dump_has(f, "WC/T"));
}

}  // namespace
}  // namespace vardolin
