// The data set's price-series list: a blank area series name brings in
// nothing, a series named twice is read once, the fit checks with their
// console block, growth by 50 beyond the 50th series, and the status of a
// failing read (a stand-in reader records the reads; one case goes through
// the price-series reader itself).
#include "market/contracts/price_series_list.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vardolin {
namespace {

// The defaults meet the demands the tests build by default: years 2020 to 2024 cover 2021 to 2023,
// and the two 84-hour periods equal kHours. A test that is not about the fit can therefore leave
// the series table empty.
struct FakeSeries {
  std::int32_t start_year = 2020;
  std::int32_t years = 5;
  std::vector<std::int32_t> hours{84, 84};
};

// Stands in for the price-series reader and logs the name and week count of each call in order, so
// a test can tell how often and in what sequence series were read. A name missing from the table
// gets the default FakeSeries and is not an error.
struct Reader {
  std::map<std::string, FakeSeries> series;
  std::vector<std::string> reads;
  std::vector<std::int32_t> weeks;
  int fail = 0;
  // The returned function captures this object by pointer, so the Reader must stay in place for as
  // long as the function is used. Changes a test makes to the table or to fail afterwards still
  // take effect.
  Prisrekkeleser fn() {
    return [this](std::int32_t w, std::int32_t years, std::string_view name, PrisRekke& r) {
      EXPECT_EQ(years, 0);
      reads.emplace_back(name);
      weeks.push_back(w);
      r.Serienavn = std::string(name);
      // The failure comes after the call is logged and the name is set, so a failed read still
      // counts in reads.
      if (fail != 0) return fail;
      const auto it = series.find(std::string(name));
      const FakeSeries s = it == series.end() ? FakeSeries{} : it->second;
      r.STARTAAR = s.start_year;
      r.NSIM = s.years;
      r.NPENM = static_cast<std::int32_t>(s.hours.size());
      r.Ntimen.allocate({1}, {r.NPENM});
      // Ntimen is indexed from 1 and the hours vector from 0.
      for (std::int32_t k = 1; k <= r.NPENM; ++k) r.Ntimen(k) = s.hours[static_cast<std::size_t>(k - 1)];
      return 0;
    };
  }
};

const std::vector<std::int32_t> kHours{84, 84};

// Weeks 1 to 156 are three years of 52 weeks. They stay the same when a test passes other years.
Prisrekkekrav demands(std::int32_t first_year = 2021, std::int32_t years = 3) {
  Prisrekkekrav k;
  k.Startaar = first_year;
  k.Aar = years;
  k.Startuke = 1;
  k.Sluttuke = 156;
  k.Timer = kHours;
  return k;
}

// Builds the object table from pairs of category number and series name. Two spare default objects
// follow the ones counted as read, so the capacity is always larger than AntallLest.
Markedsobjekter objects(std::vector<std::pair<std::int32_t, std::string>> list) {
  Markedsobjekter o;
  o.Kapasitet = static_cast<std::int32_t>(list.size()) + 2;
  o.Objekter.resize(static_cast<std::size_t>(o.Kapasitet));
  o.AntallLest = static_cast<std::int32_t>(list.size());
  o.Antall = o.AntallLest;
  for (std::size_t i = 0; i < list.size(); ++i) {
    o.Objekter[i].KATNR = list[i].first;
    o.Objekter[i].Prisrekkenavn = list[i].second;
  }
  return o;
}

// With a null object pointer only the area's own series is in play. Otherwise the tests read the
// resulting indexes back from the objects pointed to.
Prisrekkeomraade area(std::string name, Markedsobjekter* obj) {
  Prisrekkeomraade a;
  a.Uker = 156;
  a.Timer = kHours;
  a.Prisserienavn = std::move(name);
  a.Objekter = obj;
  return a;
}

// The tests rely on the default categories: objects numbered 6 and 7 can name a series, those
// numbered 8 cannot.
const Kategoritabell kKat;

// The object has a category and a name that would otherwise be read, yet its index stays 0 too:
// the blank area name stops the whole pass, not just the area's own series.
TEST(InkluderPrisrekker, BlankAreaNameBringsInNothing) {
  Reader r;
  Markedsobjekter o = objects({{7, "OWN"}});
  Prisrekkeliste liste;
  Prisrekkeomraade a = area("   ", &o);
  EXPECT_EQ(InkluderPrisrekker(liste, demands(), a, kKat, r.fn()), 0);
  EXPECT_EQ(liste.Kapasitet, 0);
  EXPECT_TRUE(r.reads.empty());
  EXPECT_EQ(o.objekt(1).Prisrekkeindeks, 0);
}

TEST(InkluderPrisrekker, EachNamedSeriesIsReadOnce) {
  Reader r;
  Markedsobjekter o = objects({{7, "B"},
                               {6, "AREA  "},  // the area's own series, trailing blanks ignored
                               {7, "B"},
                               {6, " "},       // blank: no series
                               {8, "C"},       // another category: no series
                               {6, "C"}});
  o.Kapasitet += 1;
  // The table now holds nine objects, of which six count as read. "D" sits in the ninth, and its
  // absence from the reads shows that the search stops at AntallLest.
  o.Objekter.resize(static_cast<std::size_t>(o.Kapasitet));
  o.Objekter.back().KATNR = 7;  // beyond the objects read: not looked at
  o.Objekter.back().Prisrekkenavn = "D";
  Prisrekkeliste liste;
  Prisrekkeomraade a = area("AREA", &o);
  ASSERT_EQ(InkluderPrisrekker(liste, demands(), a, kKat, r.fn()), 0);
  EXPECT_EQ(r.reads, std::vector<std::string>({"AREA", "B", "C"}));
  EXPECT_EQ(r.weeks, std::vector<std::int32_t>({156, 156, 156}));  // the area's weeks
  EXPECT_EQ(liste.Antall, 3);
  EXPECT_EQ(liste.Kapasitet, 50);
  EXPECT_EQ(a.Prisserieindeks, 1);
  // The places are AREA 1, B 2 and C 3. Object 5 also names C but keeps 0 because of its category,
  // and object 7 is an unread spare.
  const std::int32_t expected[] = {2, 1, 2, 0, 0, 3, 0};
  for (std::int32_t i = 1; i <= 7; ++i) EXPECT_EQ(o.objekt(i).Prisrekkeindeks, expected[i - 1]) << i;
}

// Three years from 2021 need a series reaching through 2023: four years from 2020 do, three end in
// 2022. The 80 and 88 hours also add up to 168, so that row passes only if the periods are
// compared one by one.
TEST(InkluderPrisrekker, FitChecks) {
  const struct {
    const char* name;
    std::int32_t ds_year, ds_years;
    FakeSeries s;
    int status;
  } cases[] = {
      {"fits", 2021, 3, {2020, 4, {84, 84}}, 0},
      {"starts after the data period", 2021, 3, {2022, 9, {84, 84}}, 1},
      {"ends before the data period", 2021, 3, {2020, 3, {84, 84}}, 1},
      {"first year 0 and 0 years skip both", 0, 0, {2030, 1, {84, 84}}, 0},
      {"other number of load periods", 2021, 3, {2021, 3, {168}}, 1},
      {"other hours", 2021, 3, {2021, 3, {80, 88}}, 1},
  };
  for (const auto& c : cases) {
    Reader r;
    r.series["AREA"] = c.s;
    Prisrekkeliste liste;
    Prisrekkeomraade a = area("AREA", nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(InkluderPrisrekker(liste, demands(c.ds_year, c.ds_years), a, kKat, r.fn()), c.status) << c.name;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find(" Feil ved inkludering av prisrekke i datasett.") != std::string::npos, c.status == 1) << c.name;
    EXPECT_EQ(liste.Antall, 1) << c.name;  // a refused series stays counted
  }
}

// Years and number of periods fit here, and the first period agrees at 84 hours. The hours
// printed, 84 against 80, are those of the second period, where the two differ.
TEST(InkluderPrisrekker, MessageBlockOfTheHoursCheck) {
  Reader r;
  r.series["AREA"] = {2021, 3, {84, 80}};
  Prisrekkeliste liste;
  Prisrekkeomraade a = area("AREA", nullptr);
  testing::internal::CaptureStdout();
  ASSERT_EQ(InkluderPrisrekker(liste, demands(), a, kKat, r.fn()), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "\n"
            " Feil ved inkludering av prisrekke i datasett.\n"
            " Prisrekka dekker ikke kravene i datasett.\n"
            " Navn prisrekke:               AREA\n"
            " Start}r datasett:             2021\n"
            " Start}r prisrekke:            2021\n"
            " Antall }r datasett:              3\n"
            " Antall }r prisrekke:             3\n"
            " Startuke datasett:               1\n"
            " Startuke prisrekke:              0\n"
            " Sluttuke datasett:             156\n"
            " Sluttuke prisrekke:              0\n"
            " Antall prisavsnitt datasett:     2\n"
            " Antall prisavsnitt prisrekke:    2\n"
            " Antall timer i prisavsnitt:      2\n"
            " Antall timer datasett:          84\n"
            " Antall timer prisrekke:         80\n"
            " Beregningene avbrytes\n"
            "\n");
}

// The third row tells this rule from growth on a full list: 52 series give 150 places, where a
// list grown only when full would stay at 100.
TEST(InkluderPrisrekker, ListGrowsByFiftyForEverySeriesBeyondTheFiftieth) {
  // The area's series plus n object series: 50 fit the first 50 places,
  // the 51st grows the list to 100 and the 52nd to 150.
  const struct {
    int objects;
    std::int32_t capacity;
  } cases[] = {{49, 50}, {50, 100}, {51, 150}};
  for (const auto& c : cases) {
    Reader r;
    std::vector<std::pair<std::int32_t, std::string>> list;
    for (int i = 1; i <= c.objects; ++i) list.emplace_back(7, "S" + std::to_string(i));
    Markedsobjekter o = objects(list);
    Prisrekkeliste liste;
    Prisrekkeomraade a = area("AREA", &o);
    ASSERT_EQ(InkluderPrisrekker(liste, demands(), a, kKat, r.fn()), 0);
    EXPECT_EQ(liste.Antall, c.objects + 1);
    EXPECT_EQ(liste.Kapasitet, c.capacity) << c.objects;
    EXPECT_EQ(static_cast<std::int32_t>(liste.Rekker.size()), c.capacity);
    // Series moved by the growth keep their fields.
    EXPECT_EQ(liste.rekke(1).Serienavn, "AREA");
    EXPECT_EQ(liste.rekke(1).Ntimen(2), 84);
    EXPECT_EQ(liste.rekke(c.objects + 1).Serienavn, "S" + std::to_string(c.objects));
    // The area's series holds place 1, so object n gets place n + 1.
    EXPECT_EQ(o.objekt(c.objects).Prisrekkeindeks, c.objects + 1);
  }
}

// The second call starts from a fresh area with no index of its own, so place 1 can only come from
// finding the name in the list. The list carries over between calls, and the next new series gets
// place 2.
TEST(InkluderPrisrekker, CalledAgainTheAreaSeriesIsLookedUpByName) {
  Reader r;
  Prisrekkeliste liste;
  Prisrekkeomraade a = area("AREA", nullptr);
  ASSERT_EQ(InkluderPrisrekker(liste, demands(), a, kKat, r.fn()), 0);
  Prisrekkeomraade b = area("AREA", nullptr);
  ASSERT_EQ(InkluderPrisrekker(liste, demands(), b, kKat, r.fn()), 0);
  EXPECT_EQ(b.Prisserieindeks, 1);
  EXPECT_EQ(r.reads.size(), 1U);
  // A new area series is checked against the data set's hours, not the
  // area's.
  r.series["OTHER"] = {2021, 3, {84, 84}};
  // These hours also fill a week but differ from the series' 84 and 84, so a check against the
  // area's hours would refuse it.
  const std::vector<std::int32_t> area_hours{100, 68};
  Prisrekkeomraade c = area("OTHER", nullptr);
  c.Timer = area_hours;
  EXPECT_EQ(InkluderPrisrekker(liste, demands(), c, kKat, r.fn()), 0);
  EXPECT_EQ(c.Prisserieindeks, 2);
}

// Status 3 differs from the 1 of a refused series, which shows that the reader's own status is
// passed on. The area's series is read first, so B is never tried.
TEST(InkluderPrisrekker, FailingReadEndsWithItsStatus) {
  Reader r;
  r.fail = 3;
  Markedsobjekter o = objects({{7, "B"}});
  Prisrekkeliste liste;
  Prisrekkeomraade a = area("AREA", &o);
  EXPECT_EQ(InkluderPrisrekker(liste, demands(), a, kKat, r.fn()), 3);
  EXPECT_EQ(r.reads.size(), 1U);
}

TEST(InkluderPrisrekker, DefaultReaderIsThePriceSeriesReader) {
  test::TempDir dir(true);  // neither the archive nor a price file exists here
  Prisrekkeliste liste;
  Prisrekkeomraade a = area("NOSUCHSERIES", nullptr);
  testing::internal::CaptureStdout();
  const int status = InkluderPrisrekker(liste, demands(), a, kKat);
  // The text is dropped, but the call is needed: it ends the capture, and only one can be active
  // at a time.
  testing::internal::GetCapturedStdout();
  EXPECT_NE(status, 0);
  // The series is counted and named even though its read failed.
  EXPECT_EQ(liste.Antall, 1);
  EXPECT_EQ(liste.rekke(1).Serienavn, "NOSUCHSERIES");
}

}  // namespace
}  // namespace vardolin
