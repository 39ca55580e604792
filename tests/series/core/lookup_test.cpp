// Series lookup in the archives (dates, weeks, statuses and messages) and the
// archive link of references to catalogue rows.
#include "h5/read/h5_read_layer.hpp"
#include "series/lookup/series_lookup.hpp"
#include "series_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace vardolin {
namespace {

using test::ArchiveFile;
using test::Attrs;
using test::epoch_seconds;
using test::series_attrs;
using test::stdout_of;

// Each test reaches FinnSerieObjekt through find, which fixes the file names, the group
// historical_series and the area WC. Test archives must therefore use exactly these names,
// relative to the current folder, or the lookup will not meet them.
class LookupTest : public test::SeriesTest {
 protected:
  // The status leaves the lambda by reference because stdout_of returns the captured text. Each
  // call overwrites output, so a test has to check the message before it calls find again. The out
  // argument is passed on untouched, which lets a test preset fields and see which ones survive.
  int find(const std::string& name, SerieAttributter& out, bool& found, bool report = true) {
    int status = 0;
    output = stdout_of([&] {
      status = FinnSerieObjekt(report, name, found, std::string("historical.h5"), std::string("ScenarioData.h5"),
                               std::string("historical_series"), std::string("WC"), out);
    });
    return status;
  }
  std::string output;
};

// Initialised by position: start year, month, day, then end year, month, day.
struct Dates {
  int sy, sm, sd, ey, em, ed;
};

// Uses EXPECT rather than ASSERT, so one run shows every date field that differs.
void expect_dates(const SerieAttributter& a, const Dates& d) {
  EXPECT_EQ(a.start_year, d.sy);
  EXPECT_EQ(a.start_month, d.sm);
  EXPECT_EQ(a.start_day, d.sd);
  EXPECT_EQ(a.end_year, d.ey);
  EXPECT_EQ(a.end_month, d.em);
  EXPECT_EQ(a.end_day, d.ed);
}

TEST_F(LookupTest, HistoricalSeriesAreCutToWholeYears) {
  {
    ArchiveFile f("historical.h5");
    f.series("historical_series", "weekly", std::vector<double>(1000, 1.0),
             series_attrs("weekly", 123, epoch_seconds(1980, 3, 1)));
    // 1980, 1984 and 1988 are leap years, so ten years make 10 * 365 + 3 = 3653 days. The series
    // fills 1980 to 1989 exactly and no partial year has to be cut.
    f.series("historical_series", "daily", std::vector<double>(3653, 1.0),
             series_attrs("daily", 124, epoch_seconds(1980, 1, 1), "sum", 86400, "m3/s", 42));
    // The two sources disagree on purpose, 1985 in the start time and 1990 in STAAR, so the checks
    // can tell which one feeds which field.
    Attrs both = series_attrs("both", 124, epoch_seconds(1985, 1, 1));
    both.emplace_back("STAAR", "1990");
    f.series("historical_series", "both", std::vector<double>(365, 1.0), both);
  }
  SerieAttributter a;
  bool found = false;
  // 1 March 1980 plus 1000 weeks ends 1 May 1999: 1981 to 1998.
  ASSERT_EQ(find("weekly", a, found), 0);
  EXPECT_TRUE(found);
  expect_dates(a, {1981, 1, 1, 1998, 12, 31});
  EXPECT_EQ(a.type, 123);
  EXPECT_EQ(a.akk_type, 2);
  EXPECT_EQ(a.first_week, 1);
  // Both week fields are 520000 although 1000 values were written, so neither can be used as the
  // number of stored steps.
  EXPECT_EQ(a.last_week, 520000);
  EXPECT_EQ(a.weeks, 520000);
  EXPECT_EQ(a.scenarios, 1);
  EXPECT_EQ(a.start_hour, 1);
  EXPECT_EQ(output, "");
  // 3653 days from 1 January 1980: the day after the last is 1 January 1990.
  ASSERT_EQ(find("daily", a, found), 0);
  expect_dates(a, {1980, 1, 1, 1989, 12, 31});
  EXPECT_EQ(a.id, 42);
  // The step was written as 86400 seconds and comes back in hours: 86400 / 3600 = 24.
  EXPECT_EQ(a.step, 24);
  EXPECT_EQ(a.akk_type, 1);
  // STAAR gives the first year, TS_start_time the start date.
  ASSERT_EQ(find("both", a, found), 0);
  EXPECT_EQ(a.first_year, 1990);
  EXPECT_EQ(a.start_year, 1985);
}

TEST_F(LookupTest, PrimaryGroupAttributesGiveTheYears) {
  {
    ArchiveFile f("ScenarioData.h5");
    f.group_attributes("WC/inflow",
                       {{"STAAR", "1991"}, {"NAAR", "30"}, {"JSTART", "1"}, {"JSLUTT", "52"}, {"NUKE", "52"}});
    // Only 52 values of 1991 are stored. An end in 2020 can thus come only from the group
    // attributes: 1991 + 30 - 1 = 2020.
    f.series("WC/inflow", "1991", std::vector<double>(52, 1.0), series_attrs("inflow", 123, epoch_seconds(1991, 1, 1)));
  }
  SerieAttributter a;
  a.id = -5;  // the primary file leaves the id alone
  a.simulated_years = 33;  // absent NSIM keeps the caller's value
  bool found = false;
  ASSERT_EQ(find("inflow", a, found), 0);
  EXPECT_TRUE(found);
  expect_dates(a, {1991, 1, 1, 2020, 12, 31});
  EXPECT_EQ(a.first_year, 1991);
  EXPECT_EQ(a.years, 30);
  EXPECT_EQ(a.first_week, 1);
  EXPECT_EQ(a.last_week, 52);
  EXPECT_EQ(a.id, -5);
  EXPECT_EQ(a.simulated_years, 33);
}

TEST_F(LookupTest, MissingFilesAndObjects) {
  SerieAttributter a;
  // Starts as true so that the check below proves the lookup clears it on failure.
  bool found = true;
  EXPECT_EQ(find("inflow", a, found), 91);
  EXPECT_FALSE(found);
  EXPECT_EQ(output, " No file with name: historical.h5 or ScenarioData.h5\n");
  // Turning the report off silences the message but leaves the status at 91.
  EXPECT_EQ(find("inflow", a, found, false), 91);
  EXPECT_EQ(output, "");
  // A name of blanks gives status 0 even though neither file exists. Status 0 alone therefore does
  // not mean that a series was found; the caller must look at found too.
  EXPECT_EQ(find("  ", a, found), 0);
  EXPECT_FALSE(found);

  {
    ArchiveFile f("historical.h5");
    f.series("historical_series", "inflow", {1.0}, series_attrs("inflow", 124, 0));
  }
  EXPECT_EQ(find("other", a, found), 78);
  EXPECT_EQ(output, " Objecthistorical_series/other does not exist in historical.h5\n");

  // An existing primary file is never left for the historical one, which is
  // not even read (here it is not an HDF5 file at all).
  std::filesystem::remove("historical.h5");
  test::write_file("historical.h5", "not an HDF5 file");
  {
    ArchiveFile f("ScenarioData.h5");
    // The group WC exists but holds another series, so what is missing is the object and not the
    // file: status 78 instead of 91.
    f.series("WC/present", "2000", {1.0}, series_attrs("present", 123, 0));
  }
  EXPECT_EQ(find("inflow", a, found), 78);
  EXPECT_FALSE(found);
  EXPECT_EQ(output, " Object WC/inflow does not exist in ScenarioData.h5\n");

  // A number attribute that is not a whole number fails the read.
  reset_h5_read_layer();
  {
    ArchiveFile f("ScenarioData.h5");
    f.group_attributes("WC/bad", {{"STAAR", "19x1"}, {"NAAR", "30"}});
  }
  // This failure prints nothing even with the report on, so the status is the only sign of it.
  EXPECT_EQ(find("bad", a, found), 1);
  EXPECT_FALSE(found);
  EXPECT_EQ(output, "");
}

// The module-series arguments asking for the mean year.
SerieHenting mean_module_args() {
  SerieHenting a = test::module_args();
  a.middel = true;
  return a;
}

// Each value encodes its year and week as 100 * year + week, so week 5 of 2001 is 200105 and a
// mix-up of years or weeks shows in the number. The archive object is destroyed on return, before
// the caller starts to read.
void write_weekly_years(const std::string& name, std::vector<int> years) {
  ArchiveFile f("ScenarioData.h5");
  for (int y : years) {
    std::vector<double> v;
    for (int w = 1; w <= 52; ++w) v.push_back(100.0 * y + w);
    f.series("WC/" + name, std::to_string(y), v, series_attrs(name, 123, epoch_seconds(y, 1, 1), "average", 604800));
  }
}

TEST_F(LookupTest, ArchiveLinkFetchesEachSeriesOnce) {
  write_weekly_years("inflow", {2000, 2001});
  SerieRef ref;
  ASSERT_EQ(InitSerieRef(ref, "inflow", 1.0, 1.0, 7), 0);
  ref.Omregning = 0;
  SerieHenting args = mean_module_args();
  args.nokkel = ref.Nokkel;
  NullstillSerieteller();
  // One row and three columns: two data years plus the column for their mean.
  DimSeriekatalog(1, 3);
  ASSERT_EQ(HentArkivserie(false, ref, 52, 2000, 2, args), 0);
  EXPECT_EQ(ref.Rad, 1);
  const Seriekatalog& c = Tidsserietabell();
  EXPECT_EQ(c.rows_in_use, 1);
  EXPECT_EQ(c.columns, 3);
  // Rows and columns count from 1, so column 2 is the second year, 2001. Val counts from 0, so
  // Val[4] is week 5.
  const Tidsserie& y2001 = Tidsserietabell()(1, 2);
  EXPECT_EQ(y2001.Id, 7);
  EXPECT_EQ(y2001.NSteg, 52);
  EXPECT_EQ(y2001.Val[4], 200105.0);
  EXPECT_EQ(Tidsserietabell()(1, 3).Val[0], (200001.0 + 200101.0) / 2);  // the mean column
  EXPECT_FALSE(standard_avsnitt().to_be_made);
  EXPECT_EQ(TimeUkeAvsnitt().NPENM, 168);
  EXPECT_EQ(HelUkeAvsnitt().NTIMEN(1), 168);

  // Again for the same name and key: the row is found, no file is read.
  reset_h5_read_layer();
  // With the archive gone, status 0 below can only come from the row already in the catalogue. The
  // reference has 2.0 where the first had 1.0, which shows that this number plays no part in the
  // match.
  std::filesystem::remove("ScenarioData.h5");
  SerieRef same;
  ASSERT_EQ(InitSerieRef(same, "inflow", 2.0, 1.0, 7), 0);
  ASSERT_EQ(HentArkivserie(true, same, 52, 2000, 2, args), 0);
  EXPECT_EQ(same.Rad, 1);
  EXPECT_EQ(Tidsserietabell().rows_in_use, 1);

  // Another key is another row (100 rows are added for it).
  SerieRef other;
  ASSERT_EQ(InitSerieRef(other, "inflow", 2.0, 1.0, 8), 0);
  args.nokkel = 8;
  ASSERT_EQ(HentArkivserie(false, other, 52, 2000, 2, args), 0);
  EXPECT_EQ(other.Rad, 2);
  EXPECT_EQ(Tidsserietabell().rows, 101);
}

TEST_F(LookupTest, ArchiveLinkAfterTheCatalogueWasReleasedFetchesIntoNewStorage) {
  write_weekly_years("inflow", {2000, 2001});
  SerieHenting args = mean_module_args();
  args.nokkel = 7;
  NullstillSerieteller();
  DimSeriekatalog(1, 3);
  SerieRef ref;
  ASSERT_EQ(InitSerieRef(ref, "inflow", 1.0, 1.0, 7), 0);
  ref.Omregning = 0;
  ASSERT_EQ(HentArkivserie(false, ref, 52, 2000, 2, args), 0);
  FrigiSeriekatalog();  // one row still counted in use, none stored

  SerieRef again;
  ASSERT_EQ(InitSerieRef(again, "inflow", 1.0, 1.0, 7), 0);
  again.Omregning = 0;
  ASSERT_EQ(HentArkivserie(false, again, 52, 2000, 2, args), 0);
  // Releasing the storage does not set the row count back, so the same name and key get row 2
  // instead of reusing row 1.
  EXPECT_EQ(again.Rad, 2);
  // An ASSERT, because the next line indexes the row and must not run if it has no storage.
  ASSERT_TRUE(Tidsserietabell().holds(2, 3));
  EXPECT_EQ(Tidsserietabell()(2, 2).Val[4], 200105.0);
}

TEST_F(LookupTest, StandardArgumentsOfTheThreeKinds) {
  const SerieHenting m = arkiv_argumenter(SerieSort::Modul, "Vassdrag nord", 12);
  EXPECT_EQ(m.historisk_fil, "historical.h5");
  EXPECT_EQ(m.primaer_fil, "ScenarioData.h5");
  EXPECT_EQ(m.prognose_fil, "ForecastData.h5");
  EXPECT_EQ(m.historisk_gruppe, "historical_series");
  EXPECT_EQ(m.omraade, "VASSDRAG NORD");
  EXPECT_EQ(m.prognose_gruppe, "inflow/prog_scenario/VASSDRAG NORD");
  EXPECT_EQ(m.nokkel, 12);
  EXPECT_FALSE(m.suffiks.has_value());
  EXPECT_TRUE(m.middel);
  // The area is put in upper case and cut to 20 characters.
  EXPECT_EQ(arkiv_argumenter(SerieSort::Modul, "a_name_longer_than_twenty").omraade, "A_NAME_LONGER_THAN_T");
  const SerieHenting w = arkiv_argumenter(SerieSort::Vind);
  EXPECT_EQ(w.primaer_fil, "wind_data.h5");
  EXPECT_FALSE(w.prognose_fil.has_value());
  EXPECT_EQ(w.historisk_gruppe, "WIND");
  EXPECT_FALSE(w.omraade.has_value());
  EXPECT_FALSE(w.middel);
  const SerieHenting p = arkiv_argumenter(SerieSort::Pris, {}, 3);
  EXPECT_EQ(p.primaer_fil, "exogenous_prices.h5");
  EXPECT_EQ(p.prognose_gruppe, "PRICE");
  EXPECT_EQ(p.nokkel, 3);
  EXPECT_EQ(p.suffiks, 3);
}

TEST_F(LookupTest, PriceSeriesAreFetchedWithTheirNumberAsSuffix) {
  {
    ArchiveFile f("exogenous_prices.h5");
    for (int y : {2000, 2001}) {
      std::vector<double> v(52, 10.0 * y);
      // Objects are named year_number, here 2000_3 and 2001_3, which is why the key must also
      // arrive as the suffix.
      f.series("PRICE_A", std::to_string(y) + "_3", v, series_attrs("PRICE_A", 123, epoch_seconds(y, 1, 1)));
    }
  }
  SerieRef ref;
  ASSERT_EQ(InitSerieRef(ref, "PRICE_A", 1.0, 1.0, 3), 0);
  SerieHenting args = arkiv_argumenter(SerieSort::Pris, {}, ref.Nokkel);
  args.referanseaar = 2000;
  ASSERT_EQ(HentArkivserie(true, ref, 52, 2000, 2, args), 0);
  const Tidsserie& second = Tidsserietabell()(ref.Rad, 2);
  EXPECT_EQ(second.Id, 3);
  EXPECT_EQ(second.Val[51], 20010.0);
  EXPECT_EQ(Tidsserietabell()(ref.Rad, 3).NSteg, 0);  // no mean for prices
  // The number 4 names other objects, which do not exist.
  SerieRef other;
  ASSERT_EQ(InitSerieRef(other, "PRICE_A", 1.0, 1.0, 4), 0);
  EXPECT_EQ(HentArkivserie(false, other, 52, 2000, 2, arkiv_argumenter(SerieSort::Pris, {}, 4)), 1);
}

TEST_F(LookupTest, StandardDefinitionsWaitForTheFirstSuccess) {
  write_weekly_years("inflow", {2000});
  SerieRef ref;
  ASSERT_EQ(InitSerieRef(ref, "inflow", 1.0, 1.0, 1), 0);
  SerieHenting args = mean_module_args();
  args.nokkel = 1;
  // 2001 is missing: the fetch fails, the row stays.
  EXPECT_EQ(HentArkivserie(false, ref, 52, 2000, 2, args), 1);
  // The failed reference still gets a row number, so a Rad above 0 does not prove that data was
  // fetched; check the status.
  EXPECT_EQ(ref.Rad, 1);
  EXPECT_TRUE(standard_avsnitt().to_be_made);
  SerieRef one;
  ASSERT_EQ(InitSerieRef(one, "inflow", 1.0, 1.0, 2), 0);
  args.nokkel = 2;
  ASSERT_EQ(HentArkivserie(false, one, 52, 2000, 1, args), 0);
  // Row 1 stays taken by the failed fetch, so this one gets row 2.
  EXPECT_EQ(one.Rad, 2);
  EXPECT_FALSE(standard_avsnitt().to_be_made);

  // A blank reference changes nothing.
  SerieRef blank;
  EXPECT_EQ(HentArkivserie(false, blank, 52, 2000, 1, args), 0);
  EXPECT_EQ(blank.Rad, 0);
  EXPECT_EQ(Tidsserietabell().rows_in_use, 2);
}

}  // namespace
}  // namespace vardolin
