// Tests of the series links: the alignment code, the set-up switches, one
// catalogue entry per series name and watercourse, and the forecast marks.
#include "hydro_fixture.hpp"

#include "hydro/links/series_links.hpp"
#include "series/catalog/tidsserie.hpp"
#include "series/wind/series_wind.hpp"
#include "util/files/files.hpp"

namespace vardolin::test {
namespace {

using Links = HydroTest;

ModuleRow regulated(int id, const std::string& name) {
  ModuleRow m;
  m.id = id;
  m.names[0] = name;
  m.values[0] = 2.0F;
  return m;
}

// Watercourses A (two modules naming S) and B (one module naming S), S in
// historical.h5 weekly from 1950 for ten years; the set read.
void read_two_watercourses(Hydroinndata& set, const std::vector<std::string>& names) {
  WatercourseData a;
  a.group = "A";
  a.modules = {regulated(1, "S"), regulated(2, "S")};
  a.list = {{"S", 4.0F, 1.0F}};
  WatercourseData b;
  b.group = "B";
  b.modules = {regulated(3, "S")};
  b.list = {{"S", 4.0F, 1.0F}};
  write_model(Standardfilnavn.model, {a, b});
  archive::HistoricalEntry e;
  e.group = "historical_series";
  e.name = "S";
  e.start_year = 1950;
  e.series = weekly("S", 520, [](int) { return 3.0; });
  ASSERT_EQ(archive::write_historical(Standardfilnavn.historical, std::vector<archive::HistoricalEntry>{e}), 0);
  std::int32_t first = 0, years = 0, fw = 0, lw = 0;
  HydroTilsigsvariable inflows;
  const std::vector<float> storage(3, 5.0F);
  ASSERT_EQ(LesHydroData(set, false, first, years, fw, lw, names, inflows, storage), 0);
}

TEST_F(Links, CodeFollowsChainFlagAndIsoCalendar) {
  struct Case {
    bool chain, iso;
    std::int32_t code;
  };
  const std::vector<std::string> names{"A", "B"};
  for (const Case& c : std::vector<Case>{{true, true, 3}, {false, true, 0}, {true, false, 13}, {false, false, 13}}) {
    SCOPED_TRACE(std::to_string(c.chain) + std::to_string(c.iso));
    EXPECT_EQ(tidskode(c.chain, c.iso), c.code);
    reset_layers();
    NullstillHydroinndata(set_);
    read_two_watercourses(set_, names);
    set_ISO_CALENDAR(c.iso);
    EXPECT_EQ(KoblTidsserier(set_, c.chain, 52, 52, 52, 1951, 1951, 3, names, false), 0);
    for (int m = 1; m <= 3; ++m) EXPECT_EQ(set_.kobling(m).slot(kSlotRegulert).Omregning, c.code);
    EXPECT_EQ(set_.oppsett(kOppsettKalenderVind), c.chain && c.iso ? -1 : 0);
  }
}

// The fetch keeps the run's weeks, and at least the weeks of the inflow
// year that the inflow model is fitted to, as far as the calendar goes:
// each year holds as many values as a fetch of just that many weeks.
TEST_F(Links, FetchKeepsTheRunsWeeksAndTheInflowYearWithinTheCalendar) {
  struct Case {
    std::int32_t last, inflow_year, calendar, kept;
  };
  const std::vector<std::string> names{"A", "B"};
  auto values = [&](std::int32_t last, std::int32_t calendar, std::int32_t inflow_year) {
    reset_layers();
    NullstillHydroinndata(set_);
    read_two_watercourses(set_, names);
    set_ISO_CALENDAR(false);
    std::vector<std::int32_t> n;
    EXPECT_EQ(KoblTidsserier(set_, false, last, calendar, inflow_year, 1951, 1951, 3, names, false), 0);
    const std::int32_t rad = set_.kobling(1).slot(kSlotRegulert).Rad;
    for (int y = 1; y <= 3; ++y) n.push_back(Tidsserietabell().holds(rad, y) ? Tidsserietabell()(rad, y).NSteg : -1);
    return n;
  };
  for (const Case& c : std::vector<Case>{{52, 52, 52, 52}, {4, 52, 52, 52}, {4, 52, 30, 30}, {40, 20, 52, 40}}) {
    SCOPED_TRACE(std::to_string(c.last) + " " + std::to_string(c.inflow_year) + " " + std::to_string(c.calendar));
    const std::vector<std::int32_t> ventet = values(c.kept, c.kept, c.kept);
    EXPECT_GE(ventet[0], c.kept);
    EXPECT_EQ(values(c.last, c.calendar, c.inflow_year), ventet);
  }
  // A run's weeks alone keep fewer values than the inflow year.
  EXPECT_LT(values(4, 52, 4)[0], values(52, 52, 52)[0]);
}

TEST_F(Links, OneCatalogueEntryPerNameAndWatercourse) {
  const std::vector<std::string> names{"A", "B"};
  read_two_watercourses(set_, names);
  set_ISO_CALENDAR(false);
  ASSERT_EQ(KoblTidsserier(set_, true, 52, 52, 52, 1950, 1950, 3, names, false), 0);
  EXPECT_EQ(Tidsserietabell().rows_in_use, 2);
  EXPECT_EQ(set_.oppsett(kOppsettSerierAlle), 2);
  const SerieRef& a1 = set_.kobling(1).slot(kSlotRegulert);
  const SerieRef& a2 = set_.kobling(2).slot(kSlotRegulert);
  const SerieRef& b = set_.kobling(3).slot(kSlotRegulert);
  EXPECT_EQ(a1.Rad, a2.Rad);
  EXPECT_NE(a1.Rad, b.Rad);
  EXPECT_GT(b.Rad, 0);
  // Without the ISO-week calendar every link gets code 13, chain or not.
  for (const SerieRef* r : {&a1, &a2, &b}) {
    EXPECT_EQ(r->Omregning, 13);
    EXPECT_FALSE(r->BrukPrognose);
  }
  EXPECT_EQ(set_.oppsett(kOppsettKjede), -1);
  EXPECT_EQ(set_.oppsett(kOppsettKalenderVind), 0);
  EXPECT_FALSE(wind_calendar_alignment());
}

TEST_F(Links, WithoutTheLinkFlagNothingIsFetchedButTheSwitchesAreSet) {
  const std::vector<std::string> names{"A", "B"};
  read_two_watercourses(set_, names);
  set_ISO_CALENDAR(true);
  set_.oppsett(kOppsettSerierAlle) = 77;
  ASSERT_EQ(KoblTidsserier(set_, true, 52, 52, 52, 1950, 1950, 3, names, false, false), 0);
  EXPECT_EQ(Tidsserietabell().rows_in_use, 0);
  EXPECT_EQ(set_.kobling(1).slot(kSlotRegulert).Rad, 0);
  EXPECT_EQ(set_.kobling(1).slot(kSlotRegulert).Omregning, 0);
  EXPECT_EQ(set_.oppsett(kOppsettSerierAlle), 77);
  EXPECT_EQ(set_.oppsett(kOppsettKjede), -1);
  EXPECT_EQ(set_.oppsett(kOppsettKalenderVind), -1);
  EXPECT_TRUE(wind_calendar_alignment());
}

TEST_F(Links, ForecastMarkMadeBeforeTheHydroDataStays) {
  const std::string out = stdout_of([&] { SettOmraadeIndekser(set_, 2, 2, "B", true); });
  EXPECT_EQ(out, "\n TILSIGSPROGNOSE BRUKES FOR TAPPEFORDELINGS-MODELLEN AV  2 B                   \n " +
                     std::string(78, '-') + "\n\n");
  ASSERT_EQ(set_.Prognoseomraader.size(), 2);
  EXPECT_EQ(set_.Prognoseomraader(1), 0);
  EXPECT_EQ(set_.Prognoseomraader(2), -1);
  const std::vector<std::string> names{"A", "B"};
  read_two_watercourses(set_, names);
  EXPECT_EQ(set_.Prognoseomraader.size(), 2);
  EXPECT_EQ(set_.Prognoseomraader(2), -1);
  // The forecast of B is asked for, and its forecast file is missing.
  set_ISO_CALENDAR(false);
  EXPECT_NE(KoblTidsserier(set_, false, 52, 52, 52, 1950, 1950, 3, names, false), 0);
  EXPECT_FALSE(set_.kobling(1).slot(kSlotRegulert).BrukPrognose);
  EXPECT_TRUE(set_.kobling(3).slot(kSlotRegulert).BrukPrognose);
  EXPECT_EQ(set_.kobling(3).slot(kSlotRegulert).Omregning, 13);
}

}  // namespace
}  // namespace vardolin::test
