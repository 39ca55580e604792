// Tests of the exogenous price series: archive groups written by the archive
// fixture generator (upper-case group keys, member names per year and
// scenario, the week adjustment, missing datasets, start years), an ASCII
// series, and the weekly means and load-period factors against hand sums.
#include "price/periods/load_period_files.hpp"
#include "price/series/price_series.hpp"
#include "support/stdout_capture.hpp"
#include "support/temp_dir.hpp"

#include "archive_fixture.hpp"

#include <gtest/gtest.h>
#include <hdf5.h>

#include <string>
#include <vector>

namespace vardolin::test {
namespace {

// Price of load period k in week w of scenario s of historical year y.
double price(int y, int s, int k, int w) { return (y - 1900) * 10.0 + s + 0.5 * k + w; }

// Two load periods: night (hours 1-6 and 23-24) and day, written to
// PRISAVSNITT.DATA and read back for the generator.
Prisavsnitt write_two_periods() {
  write_file("PRISAVSNITT.DATA",
             "1\n2\n1 'Natt'\n2 'Dag'\n"
             "1 1 1 1 1 1 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 1 1\n1 1 1 1 1 1 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 1 1\n"
             "1 1 1 1 1 1 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 1 1\n1 1 1 1 1 1 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 1 1\n"
             "1 1 1 1 1 1 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 1 1\n1 1 1 1 1 1 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 1 1\n"
             "1 1 1 1 1 1 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 1 1\n");
  Prisavsnitt def;
  EXPECT_EQ(LesPrisavsnitt(def), 0);
  return def;
}

archive::PriceEntry entry(const std::string& name, Prisavsnitt& def, std::vector<std::int32_t> hist, int scenarios,
                          int jstart, int jslutt, int first_year = 1931) {
  archive::PriceEntry e;
  e.name = name;
  e.first_year = first_year;
  e.jstart = jstart;
  e.jslutt = jslutt;
  e.scenarios = scenarios;
  e.hist = hist;
  e.psann.assign(static_cast<std::size_t>(scenarios), 1.0F / static_cast<float>(scenarios));
  e.definition = &def;
  for (int y : hist)
    for (int s = 1; s <= scenarios; ++s) {
      std::vector<double> table;
      for (int w = 1; w <= jslutt; ++w)
        for (int k = 1; k <= def.NPENM; ++k) table.push_back(price(y, s, k, w));
      e.prices.push_back(table);
    }
  return e;
}

TEST(PriceSeries, ArchiveGroupsAndMemberNames) {
  TempDir dir(true);
  Prisavsnitt def = write_two_periods();
  const std::vector<archive::PriceEntry> entries{entry("SYS_PRICE", def, {1931, 1932}, 1, 1, 52),
                                                 entry("THREE", def, {1931}, 3, 1, 52, 85)};
  ASSERT_EQ(archive::write_price_archive("exogenous_prices.h5", entries), 0);
  {
    // The group key is upper case; the name is kept as given.
    PrisRekke r;
    std::string out;
    int status = -1;
    out = stdout_of([&] { status = LesPrisdata(52, 2, "sys_price", r); });
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, "");  // JSTART 1: no start-week line
    EXPECT_EQ(r.Serienavn, "sys_price");
    EXPECT_EQ(r.NSIM, 2);
    EXPECT_EQ(r.NSCEN, 1);
    EXPECT_EQ(r.NPENM, 2);
    EXPECT_EQ(r.STARTAAR, 1931);
    EXPECT_EQ(r.Ntimen(1), 56);
    EXPECT_EQ(r.Ntimen(2), 112);
    EXPECT_FALSE(r.Psann.has_storage());
    EXPECT_FLOAT_EQ(r.Val(2, 10, 1, 2), static_cast<float>(price(1932, 1, 2, 10)));
  }
  {
    // Three scenarios: members 1931_1 .. 1931_3; start year 85 becomes 1985.
    PrisRekke r;
    ASSERT_EQ(LesPrisdata(52, 0, "three", r), 0);
    EXPECT_EQ(r.NSCEN, 3);
    EXPECT_EQ(r.STARTAAR, 1985);
    for (int s = 1; s <= 3; ++s) EXPECT_FLOAT_EQ(r.Val(1, 5, s, 1), static_cast<float>(price(1931, s, 1, 5)));
  }
}

TEST(PriceSeries, WeekAdjustment) {
  TempDir dir(true);
  Prisavsnitt def = write_two_periods();
  struct Case {
    const char* what;
    int jstart, jslutt, last_week, years;
    int status;
    int jslutt_after;
  };
  const std::vector<Case> cases{
      {"104 extended to 160", 1, 104, 160, 1, 0, 160},
      {"200 cut to 150 for too few series", 1, 200, 150, 5, 0, 150},
      {"long enough, enough series", 1, 200, 150, 1, 0, 200},
      {"30 weeks cannot reach 60", 1, 30, 60, 1, 1, 30},
      {"start 27: 52 weeks from 27", 27, 78, 120, 1, 0, 120},
      {"start 27: 51 weeks", 27, 77, 120, 1, 1, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<archive::PriceEntry> entries{entry("PRIS", def, {1931}, 1, c.jstart, c.jslutt)};
    ASSERT_EQ(archive::write_price_archive("exogenous_prices.h5", entries), 0);
    PrisRekke r;
    int status = -1;
    const std::string out = stdout_of([&] { status = LesPrisdata(c.last_week, c.years, "Pris", r); });
    EXPECT_EQ(status, c.status) << out;
    EXPECT_EQ(r.JSLUTT, c.jslutt_after);
    EXPECT_EQ(out.find("Price data for: PRIS start in week:  27\n") != std::string::npos, c.jstart == 27) << out;
    if (c.status != 0) {
      EXPECT_FALSE(r.PUkeFakt.has_storage());
      continue;
    }
    EXPECT_EQ(r.Val.extent(2), c.jslutt_after);
    if (c.jslutt == 104) {
      // Week 157 holds week 105, which holds week 53.
      EXPECT_FLOAT_EQ(r.Val(1, 157, 1, 1), static_cast<float>(price(1931, 1, 1, 53)));
      EXPECT_FLOAT_EQ(r.Val(2, 105, 1, 1), static_cast<float>(price(1931, 1, 2, 53)));
      EXPECT_FLOAT_EQ(r.Val(2, 104, 1, 1), static_cast<float>(price(1931, 1, 2, 104)));
    }
    if (c.jstart == 27) {
      EXPECT_FLOAT_EQ(r.Val(1, 79, 1, 1), static_cast<float>(price(1931, 1, 1, 27)));
    }
  }
}

TEST(PriceSeries, ArchiveFailures) {
  TempDir dir(true);
  Prisavsnitt def = write_two_periods();
  {
    // No years at all: nothing to average.
    const std::vector<archive::PriceEntry> entries{entry("EMPTY", def, {}, 1, 1, 52)};
    ASSERT_EQ(archive::write_price_archive("exogenous_prices.h5", entries), 0);
    PrisRekke r;
    int status = 0;
    (void)stdout_of([&] { status = LesPrisdata(52, 0, "EMPTY", r); });
    EXPECT_EQ(status, 1);
  }
  {
    // A group without HIST ends the reading; one without PSANN reads.
    const std::vector<archive::PriceEntry> entries{entry("NOHIST", def, {1931}, 1, 1, 52),
                                                   entry("NOPSANN", def, {1931}, 1, 1, 52)};
    ASSERT_EQ(archive::write_price_archive("exogenous_prices.h5", entries), 0);
    const hid_t f = H5Fopen("exogenous_prices.h5", H5F_ACC_RDWR, H5P_DEFAULT);
    ASSERT_GE(f, 0);
    EXPECT_GE(H5Ldelete(f, "NOHIST/misc/HIST", H5P_DEFAULT), 0);
    EXPECT_GE(H5Ldelete(f, "NOPSANN/misc/PSANN", H5P_DEFAULT), 0);
    H5Fclose(f);
    PrisRekke a;
    int status = 0;
    (void)stdout_of([&] { status = LesPrisdata(52, 0, "NOHIST", a); });
    EXPECT_NE(status, 0);
    PrisRekke b;
    (void)stdout_of([&] { status = LesPrisdata(52, 0, "NOPSANN", b); });
    EXPECT_EQ(status, 0);
  }
  {
    // The load periods come from PRISAVSNITT.DATA: a missing file fails.
    std::filesystem::remove("PRISAVSNITT.DATA");
    PrisRekke r;
    int status = 0;
    const std::string out = stdout_of([&] { status = LesPrisdata(52, 0, "NOPSANN", r); });
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("Feil ved }pning av prisavsnittfil."), std::string::npos);
  }
}

TEST(PriceSeries, AsciiSeriesIsNotAdjusted) {
  TempDir dir(true);
  // No archive: the name is the ASCII file's name.
  write_file("demo.pri",
             "';.'\n     1;'Prisrekke';\n     3;'a';'b';'c';\n     3;     3;     0;     2;\n"
             "2;1.0 ;2.0 ;\n2;85.0 ;86.0 ;\n2;84.0 ;84.0 ;\n;;1;2;\n"
             "85;1;10;20;\n85;2;30;40;\n86;1;50;60;\n86;2;70;80;\n");
  PrisRekke r;
  ASSERT_EQ(LesPrisdata(10, 2, "demo.pri", r), 0);
  EXPECT_EQ(r.JSLUTT, 2);
  EXPECT_EQ(r.STARTAAR, 1985);
  EXPECT_FALSE(r.SERIE);
  EXPECT_FLOAT_EQ(r.Val(2, 1, 1, 2), 70.0F);
  // Week 1: sums (60, 100), D = 80: factors 0.75 and 1.25.
  EXPECT_FLOAT_EQ(r.PUkeFakt(1, 1), 0.75F);
  EXPECT_FLOAT_EQ(r.PUkeFakt(2, 1), 1.25F);
  // A year missing from the file ends the reading with no derived arrays.
  write_file("short.pri",
             "';.'\n     1;'Prisrekke';\n     3;'a';'b';'c';\n     3;     3;     0;     2;\n"
             "2;1.0 ;2.0 ;\n2;85.0 ;86.0 ;\n2;84.0 ;84.0 ;\n;;1;2;\n85;1;10;20;\n85;2;30;40;\n");
  PrisRekke s;
  int status = 0;
  (void)stdout_of([&] { status = LesPrisdata(2, 2, "short.pri", s); });
  EXPECT_EQ(status, 2);
  EXPECT_FALSE(s.PUkeFakt.has_storage());
  EXPECT_EQ(s.STARTAAR, 1985);
}

// A record filled by hand for the derived arrays.
PrisRekke hand_series(int periods, std::vector<int> hours, std::vector<std::vector<float>> prices) {
  PrisRekke r;
  r.NSIM = static_cast<int>(prices.size());
  r.NSCEN = 1;
  r.NPENM = periods;
  r.JSTART = 1;
  r.JSLUTT = 2;
  r.Ntimen.allocate_extents({periods});
  for (int k = 1; k <= periods; ++k) r.Ntimen(k) = hours[static_cast<std::size_t>(k - 1)];
  r.Val.allocate_extents({periods, 2, 1, r.NSIM});
  for (int y = 1; y <= r.NSIM; ++y)
    for (int k = 1; k <= periods; ++k) r.Val(k, 1, 1, y) = prices[static_cast<std::size_t>(y - 1)][static_cast<std::size_t>(k - 1)];
  return r;
}

TEST(PriceSeries, FactorsAndMeans) {
  {
    // Two years, two periods of 84 hours; week 2 all zero (D < 0.01).
    PrisRekke r = hand_series(2, {84, 84}, {{10, 30}, {20, 40}});
    BeregnPrisfaktorer(r);
    // Sums (30, 70); D = 15 + 35 = 50.
    EXPECT_FLOAT_EQ(r.PUkeFakt(1, 1), 0.6F);
    EXPECT_FLOAT_EQ(r.PUkeFakt(2, 1), 1.4F);
    EXPECT_FLOAT_EQ(r.PUkeFakt(1, 2), 1.0F);
    EXPECT_FLOAT_EQ(r.PUkeFakt(2, 2), 1.0F);
    EXPECT_FLOAT_EQ(r.Prisavsn(1, 1), 15.0F);
    EXPECT_FLOAT_EQ(r.Prisavsn(2, 1), 35.0F);
    EXPECT_FLOAT_EQ(r.UkeV(1, 1, 1), 20.0F);
    EXPECT_FLOAT_EQ(r.UkeV(1, 1, 2), 30.0F);
    EXPECT_FLOAT_EQ(r.ukem(1), 25.0F);
    EXPECT_FLOAT_EQ(r.ukem(2), 0.0F);
  }
  {
    // Sum just below 0.01 over all series: factor 1.
    PrisRekke r = hand_series(2, {84, 84}, {{0.004F, 0.005F}, {0.004F, 0.005F}});
    BeregnPrisfaktorer(r);
    EXPECT_FLOAT_EQ(r.PUkeFakt(1, 1), 1.0F);
  }
  {
    // One period: factors 1, UkeM is the row of Prisavsn itself.
    PrisRekke r = hand_series(1, {168}, {{12}, {18}});
    BeregnPrisfaktorer(r);
    EXPECT_FLOAT_EQ(r.PUkeFakt(1, 1), 1.0F);
    EXPECT_FLOAT_EQ(r.ukem(1), 15.0F);
    EXPECT_EQ(r.UkeM.data(), r.Prisavsn.data());
    EXPECT_FALSE(r.UkeM_storage.has_storage());
    PrisRekke moved = std::move(r);
    EXPECT_FLOAT_EQ(moved.ukem(1), 15.0F);
  }
}

}  // namespace
}  // namespace vardolin::test
