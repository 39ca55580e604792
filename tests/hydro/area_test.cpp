// Tests of an area's inflow series: the checks of a binary inflow-series
// file against the data period (console lines and messages), the year offset
// of the first year, factor tables, validity weeks, absent series and the
// mean year.
#include "hydro_fixture.hpp"
#include "support/message_switch.hpp"

#include "config/message/message.hpp"
#include "hydro/area/area_inflow.hpp"
#include "series/inflowfile/inflow_series_file.hpp"
#include "series/wind/series_wind.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"

#include <functional>
#include <limits>

namespace vardolin::test {
namespace {

class Area : public HydroTest {
 protected:
  void TearDown() override {
    reset_message_system();
    HydroTest::TearDown();
  }
};

// A binary inflow-series file of W weeks and N years whose header says
// `stored_first`; value of (year y, week w) = value(y, w). Written through
// the file's own writer (its bytes are tested with the file).
void inflow_file(const std::string& name, int W, int stored_first, int N, int code, int from, int to,
                 const std::function<float(int, int)>& value) {
  int unit = 0, error = 0;
  AapneSeriefil(name, W, "W", unit, error);
  ASSERT_EQ(error, 0);
  SeriefilHode h;
  h.W = W;
  h.first_year = stored_first;
  h.N = N;
  h.validity_code = code;
  h.first_valid_week = from;
  h.last_valid_week = to;
  ASSERT_EQ(SkrivSeriefilHode(unit, h), 0);
  std::vector<float> table(static_cast<std::size_t>(W * N));
  for (int y = 1; y <= N; ++y)
    for (int w = 1; w <= W; ++w) table[static_cast<std::size_t>((y - 1) * W + w - 1)] = value(y, w);
  ASSERT_EQ(SkrivSeriefilAar(unit, W, N, W, table), 0);
  ASSERT_EQ(CLOSE_UNIT(unit), 0);
}

float by_year(int y, int w) { return static_cast<float>(100 * y + w); }

TEST_F(Area, InflowFileChecksAgainstTheDataPeriod) {
  // Stored first year 31 counts as 1931; 80 years; valid 10..40 with code 2 in the last file.
  inflow_file("tils.bin", 52, 31, 80, 0, 0, 0, by_year);
  inflow_file("period.bin", 52, 1931, 80, 2, 10, 40, by_year);
  struct Case {
    const char* what;
    const char* file;
    std::int32_t first_year, years, first_week, last_week;
    int status;
    std::vector<std::string> lines;  // console lines that must appear
    std::vector<std::string> message;  // message-file texts that must appear
  };
  const std::vector<Case> cases{
      {"1931/80 covers 1950/61", "tils.bin", 1950, 61, 1, 52, 0, {}, {}},
      {"week 53", "tils.bin", 1950, 61, 1, 53, 1,
       {" Filnavn: tils.bin", " Antall uker i tilsigsserien:   52", " Antall uker i inngangsdata:   53",
        "                     Programmet termineres "},
       {"4110 ERROR", "JSLUTT", "53", "NNUKE", "52"}},
      {"62 years", "tils.bin", 1950, 62, 1, 52, 1,
       {" Antall }r i tilsigsserien:  80", " Antall }r i inngangsdata:  62"},
       {"4112 ERROR", "NAAR", "NNAAR", "Years in inflow series < years in input data"}},
      {"starts before the file", "tils.bin", 1930, 10, 1, 52, 1,
       {" Tilsigsserien starter i:   1931", " Den skal starte i:   1930"},
       {"4112 ERROR", "STAAR", "NSTAAR", "First year in inflow series erronous"}},
      {"valid only in weeks 10-40", "period.bin", 1950, 10, 1, 52, 1,
       {" Tilsigsdata p} fil period.bin", " Gjelder bare i perioden uke nr   10 -   40"},
       {"4214 ERROR", "Inflow data on file", "Only valid for this period"}},
      {"valid weeks cover the period", "period.bin", 1950, 10, 10, 40, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("Message_vardolin.TEST");
    ScopedEnv id("ID", "USED");
    messages_on();
    std::vector<float> table(52 * 62, -1.0F);
    Gyldighet validity;
    int status = -1;
    const std::string out = stdout_of([&] {
      status = LesTilsigsfil(1, 52, c.years, c.first_year, c.first_week, c.last_week, c.file, VindFaktorer{},
                             validity, 52, table);
    });
    const std::string messages = messages_off();
    EXPECT_EQ(status, c.status);
    for (const std::string& line : c.lines) EXPECT_NE(out.find(line + "\n"), std::string::npos) << line << "\n" << out;
    for (const std::string& text : c.message) EXPECT_NE(messages.find(text), std::string::npos) << text << messages;
    if (c.status == 0) {
      EXPECT_EQ(out, "");
      // Row 1 is the year of the data period's first year on the file.
      EXPECT_EQ(table[0], by_year(c.first_year - 1931 + 1, 1));
      EXPECT_EQ(table[static_cast<std::size_t>(52 * (c.years - 1) + 51)], by_year(c.first_year - 1931 + c.years, 52));
    }
    EXPECT_FALSE(unit_is_open(101));  // the file is closed on every path
  }
}

TEST_F(Area, FactorTableScalesWeeksUpToEachEndWeek) {
  inflow_file("f.bin", 52, 1990, 2, 0, 0, 0, by_year);
  struct Case {
    std::vector<std::int32_t> ends;
    std::vector<float> factors;
    std::function<float(int, int)> expected;
  };
  const std::vector<Case> cases{
      {{20, 52}, {1.1F, 1.0F}, [](int y, int w) { return w <= 20 ? by_year(y, w) * 1.1F : by_year(y, w); }},
      {{52}, {1.0F}, by_year},
      {{10, 30}, {2.0F, 0.5F},
       [](int y, int w) { return w <= 10 ? by_year(y, w) * 2.0F : w <= 30 ? by_year(y, w) * 0.5F : by_year(y, w); }},
      // An entry ending at the largest week number covers every later week;
      // the entry after it starts beyond every week and changes nothing.
      {{20, std::numeric_limits<std::int32_t>::max(), 52}, {1.1F, 2.0F, 3.0F},
       [](int y, int w) { return w <= 20 ? by_year(y, w) * 1.1F : by_year(y, w) * 2.0F; }},
  };
  for (const Case& c : cases) {
    VindFaktorer factors;
    factors.Antall = static_cast<std::int32_t>(c.ends.size());
    factors.Sluttuke = c.ends;
    factors.Faktor = c.factors;
    std::vector<float> table(104);
    Gyldighet validity;
    ASSERT_EQ(LesTilsigsfil(1, 52, 2, 1990, 1, 52, "f.bin", factors, validity, 52, table), 0);
    for (int y = 1; y <= 2; ++y)
      for (int w = 1; w <= 52; ++w)
        EXPECT_EQ(table[static_cast<std::size_t>((y - 1) * 52 + w - 1)], c.expected(y, w)) << y << " " << w;
  }
}

TEST_F(Area, SeriesSetReadsPresentSeriesZeroesAbsentOnesAndNarrowsValidity) {
  inflow_file("a.bin", 52, 1990, 5, 0, 0, 0, by_year);
  inflow_file("b.bin", 52, 1990, 5, 2, 3, 50, by_year);
  struct Case {
    const char* file;
    std::int32_t from_in, to_in;
    std::int32_t from, to;
  };
  // Code 0 caps the last valid week at the calendar's weeks; code 2 narrows both.
  for (const Case& c : std::vector<Case>{{"a.bin", 1, 60, 1, 52}, {"a.bin", 4, 30, 4, 30}, {"b.bin", 1, 60, 3, 50},
                                         {"b.bin", 5, 45, 5, 45}}) {
    Omraadeserier set;
    set.AntUkerSerie = 52;
    set.AntAarSerie = 4;
    set.GyldigFraUke = c.from_in;
    set.GyldigTilUke = c.to_in;
    set.HarTilsigsserie = {true, false, false};
    set.tilsig(1).Filnavn = c.file;
    set.tilsig(2).Ukedata.allocate_extents({52, 4});
    set.tilsig(2).Ukedata(7, 2) = 9.0F;
    ASSERT_EQ(LesTilsigsserier(set, 52, 3, 1991, 3, 45), 0);
    EXPECT_EQ(set.GyldigFraUke, c.from);
    EXPECT_EQ(set.GyldigTilUke, c.to);
    EXPECT_EQ(set.tilsig(1).Ukedata(1, 1), by_year(2, 1));
    EXPECT_EQ(set.tilsig(1).Ukedata(52, 3), by_year(4, 52));
    EXPECT_EQ(set.tilsig(2).Ukedata(7, 2), 0.0F);
    EXPECT_FALSE(set.tilsig(3).Ukedata.has_storage());
  }
  // A failing series ends the reading with status 1.
  Omraadeserier set;
  set.AntUkerSerie = 52;
  set.AntAarSerie = 4;
  set.HarTilsigsserie = {false, true, false};
  set.tilsig(2).Filnavn = "missing.bin";
  int status = 0;
  (void)stdout_of([&] { status = LesTilsigsserier(set, 52, 3, 1991, 1, 52); });
  EXPECT_EQ(status, 1);
  // Tables too small for the years asked are refused.
  set.tilsig(2).Filnavn = "a.bin";
  (void)stdout_of([&] { status = LesTilsigsserier(set, 52, 5, 1990, 1, 52); });
  EXPECT_EQ(status, 1);
}

TEST_F(Area, ValidWeeksOfThePresentSeries) {
  Omraadeserier set;
  set.HarTilsigsserie = {true, false, true};
  set.tilsig(1).GyldigFraUke = 5;
  set.tilsig(1).GyldigTilUke = 40;
  set.tilsig(2).GyldigFraUke = 20;  // absent: not counted
  set.tilsig(2).GyldigTilUke = 10;
  set.tilsig(3).GyldigFraUke = 8;
  set.tilsig(3).GyldigTilUke = 45;
  EXPECT_EQ(ForsteGyldigeUke(set), 8);
  EXPECT_EQ(SisteGyldigeUke(set, 52), 40);
  EXPECT_EQ(SisteGyldigeUke(set, 30), 30);
  EXPECT_EQ(ForsteGyldigeUke(Omraadeserier{}), 0);
}

TEST_F(Area, MeanYearNeedsARowAfterTheSimulatedYears) {
  for (const std::int32_t rows : {30, 31}) {
    SCOPED_TRACE(rows);
    Omraadeserier set;
    set.AntUkerSerie = 52;
    set.AntAarSerie = rows;
    set.HarTilsigsserie = {true, false, false};
    set.tilsig(1).Ukedata.allocate_extents({52, rows});
    for (int y = 1; y <= std::min(rows, 30); ++y)
      for (int w = 1; w <= 52; ++w) set.tilsig(1).Ukedata(w, y) = static_cast<float>(y + w);
    int status = -1;
    const std::string out = stdout_of([&] { status = LeggTilMiddel(set, 30); });
    if (rows == 30) {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(out, "\n Error in LeggTilMiddel\n\n");
    } else {
      EXPECT_EQ(status, 0);
      // Mean of y + w over y = 1..30: 15.5 + w.
      for (int w = 1; w <= 52; ++w) EXPECT_FLOAT_EQ(set.tilsig(1).Ukedata(w, 31), 15.5F + static_cast<float>(w));
    }
  }
  PArray<float, 2> small;
  small.allocate_extents({52, 3});
  EXPECT_EQ(LeggTilMiddelaar(52, 3, small), 1);
  EXPECT_EQ(LeggTilMiddelaar(52, 2, small), 0);
}

TEST_F(Area, WindParksAreReadWithTheSwitchOnAndGetAMeanYear) {
  // Park P1: weekly levels k in year k (1990 = 1), 3 years; a week's energy is 168 k.
  archive::WindEntry park;
  park.park = "P1";
  park.first_year = 1990;
  for (int k = 1; k <= 3; ++k) {
    archive::FixtureSeries s = weekly("P1", 52, [&](int) { return static_cast<double>(k); });
    s.akk = 2;
    park.years.push_back(s);
  }
  ASSERT_EQ(archive::write_wind_data(Standardfilnavn.wind_data, std::vector<archive::WindEntry>{park}), 0);
  struct Case {
    std::optional<std::int32_t> resolution;
    bool switch_on;
  };
  for (const Case& c : std::vector<Case>{{std::nullopt, true}, {2, true}, {std::nullopt, false}}) {
    SCOPED_TRACE(c.resolution.value_or(1) + (c.switch_on ? 0 : 10));
    Miljobrytere.Vindseriebryter = c.switch_on ? -1 : 0;
    Omraadeserier set;
    set.AntUkerSerie = 52;
    set.AntAarSerie = 3;
    set.HarParker = true;
    set.AntParker = 1;
    set.Parkliste.resize(1);
    set.Parkliste[0].Filnavn = "P1";
    ASSERT_EQ(LesTilsigsserier(set, 52, 2, 1990, 1, 52, c.resolution), 0);
    Seriekilde& p = set.Parkliste[0];
    if (!c.switch_on) {
      EXPECT_FALSE(p.Ukedata.has_storage());
      EXPECT_FALSE(p.Detaljdata.has_storage());
      // Parks left unread need no mean year; the run goes on.
      EXPECT_EQ(LeggTilMiddel(set, 2), 0);
      continue;
    }
    ASSERT_EQ(LeggTilMiddel(set, 2), 0);
    if (!c.resolution) {
      EXPECT_FALSE(p.Detaljdata.has_storage());
      EXPECT_EQ(p.Ukedata(1, 1), 168.0F);
      EXPECT_EQ(p.Ukedata(52, 2), 336.0F);
      EXPECT_EQ(p.Ukedata(10, 3), 252.0F);  // mean of 168 and 336
    } else {
      EXPECT_EQ(set.VerdierPerDag, 1);
      EXPECT_EQ(set.DagerPerUke, 7);
      EXPECT_EQ(p.Detaljdata(1, 1, 1, 1), 24.0F);
      EXPECT_EQ(p.Detaljdata(1, 7, 52, 2), 48.0F);
      EXPECT_EQ(p.Detaljdata(1, 4, 30, 3), 36.0F);
    }
  }
  // A park missing from the archive ends the reading with the reader's status.
  Miljobrytere.Vindseriebryter = -1;
  Omraadeserier set;
  set.AntUkerSerie = 52;
  set.AntAarSerie = 3;
  set.HarParker = true;
  set.AntParker = 1;
  set.Parkliste.resize(1);
  set.Parkliste[0].Filnavn = "NONE";
  int status = 0;
  (void)stdout_of([&] { status = LesTilsigsserier(set, 52, 2, 1990, 1, 52); });
  EXPECT_EQ(status, kWindParkMissing);
}

}  // namespace
}  // namespace vardolin::test
