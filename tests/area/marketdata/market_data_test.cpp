// Tests of the market reading of an area: areas read from small area files
// (with a price archive and a series file written through the project's
// writers where a case needs them). Cases: a blank price-series name brings
// no series, an area without contracts never reads the result file, the
// "man" residual volume held within its bounds, a contract outside its
// periods left alone, failing steps passing their status up with the series
// file closed, an area without objects, and a small demo area that ends with
// a sorted price-dependent market.
#include "area/marketdata/market_data.hpp"

#include "area/enmd/area_file.hpp"
#include "area/records/area_table.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/read/h5_read_layer.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "market/contracts/partial_loads.hpp"
#include "price/periods/load_periods.hpp"
#include "util/calendar/calendar.hpp"
#include "util/clock/today.hpp"
#include "util/files/files.hpp"
#include "util/trace/trace.hpp"

#include "../demo_area_text.hpp"
#include "archive_fixture.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

// A working folder of its own with a fresh calendar, reading layers and a
// data set of one area.
struct Fixture {
  TempDir dir{true};
  Omraadedata data;
  Trinndata trinn;
  std::string out;
  Fixture() {
    reset_calendar();
    reset_files();
    reset_arkivnavn();
    reset_uketimer_switch();
    reset_h5_read_layer();
    reset_h5_write_layer();
    reset_resfile_state();
    reset_tidsseriefil();
    set_test_mode_level(1);
    ::testing::internal::CaptureStdout();
    const int status = InitOmraader(1, data);
    out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0) << out;
  }
  ~Fixture() {
    reset_h5_read_layer();
    reset_h5_write_layer();
    reset_resfile_state();
    reset_test_mode_level();
    reset_calendar();
    reset_files();
  }
  // Writes `text` to NAME.ENMD and reads it.
  void read_area(const std::string& text, std::string name = "TEST") {
    write_file(dir.file(name + ".ENMD"), text);
    ::testing::internal::CaptureStdout();
    const int status = LesEnmd(name, "", data);
    out = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0) << out;
    data.Omraadenavn[0] = name;
  }
  // The market reading with the console output kept in `out`.
  int market(std::int32_t first, std::int32_t last, std::optional<std::int32_t> sw = std::nullopt) {
    ::testing::internal::CaptureStdout();
    const int status = LesMarkedsdata(data, trinn, first, last, 1, sw);
    out = ::testing::internal::GetCapturedStdout();
    return status;
  }
  Omraade& area() { return data.omraade(1); }
  bool series_file_open() const { return h5r_find_file(tidsseriefil()) != nullptr; }
};

// One year of one load period, no price series, no objects.
constexpr const char* kBare = "0 .t.\n1 0 0 0 0 0 0 0\n1 'BAR'\n1 .t.\n1 2000\n1.0\n99 .t.\n";

// One year; a category-6 object names an own series, but the area names
// none (no block 17).
constexpr const char* kNoSeriesName =
    "0 .t.\n9 0 0 0 0 0 0 0 /\n1 'UTEN'\n1 .t.\n1 2000 /\n1.0 /\n1 /\n168 /\n'HELE UKA' /\n4 .t.\n"
    "2 6 'SPOT' .f. /\n1.0 /\n'EGEN.pri' /\n1.0 0.0 0.0 /\n52 -800.0 /\n52 -800.0 /\n0 0 /\n99 .t.\n";

// A contract with one period.
Avtale contract(std::int32_t number, std::int32_t type, std::int32_t start, std::int32_t end, float volume,
                float power, float percent, const char* mode, float given) {
  Avtale a;
  a.Nummer = number;
  a.Type = type;
  a.Navn = "K" + std::to_string(number);
  Avtaleperiode p;
  p.Startuke = start;
  p.Omslagsuke = start;
  p.Sluttuke = end;
  p.Leveringsslutt = end;
  p.Volum = volume;
  p.Effekt = power;
  p.Prosent = percent;
  p.Ulevert = (100.0F - percent) * volume / 100.0F;
  a.Perioder.push_back(p);
  a.AntallPerioder = 1;
  a.Modus = mode;
  a.Restvolum = given;
  return a;
}

// Appends a contract to the area's list.
void add_contract(Omraade& a, Avtale c) {
  a.Dellaster.resize(static_cast<std::size_t>(std::max(a.AntallDellaster, 0)));
  a.Dellaster.push_back(std::move(c));
  a.AntallDellaster = static_cast<std::int32_t>(a.Dellaster.size());
}

// A price series of weeks J..L at `price` in every load period, placed in
// the data set's list as series 1 and named by the area.
void put_series(Omraadedata& d, std::int32_t J, std::int32_t L, float price) {
  UtvidPrisrekker(d.Prisrekker, 1);
  d.Prisrekker.Antall = 1;
  PrisRekke& r = d.Prisrekker.rekke(1);
  r.Serienavn = "HAND.pri";
  r.NPENM = d.AntallLastperioder;
  r.JSTART = J;
  r.JSLUTT = L;
  r.Prisavsn.allocate_extents({d.AntallLastperioder, L});
  for (float& v : r.Prisavsn) v = price;
  r.UkeM_storage.allocate_extents({L});
  for (float& v : r.UkeM_storage) v = price;
  r.UkeM = std::span<float>(r.UkeM_storage.begin(), static_cast<std::size_t>(L));
  d.omraade(1).Prisserienavn = "HAND.pri";
  d.omraade(1).Prisserieindeks = 1;
}

TEST(LesMarkedsdata, BlankSeriesNameBringsNoSeries) {
  Fixture f;
  f.read_area(kNoSeriesName);
  ASSERT_EQ(f.area().Objekter.AntallLest, 1);
  EXPECT_EQ(f.market(1, 52), 0) << f.out;
  // Neither the area's series nor the object's own was read.
  EXPECT_EQ(f.data.Prisrekker.Antall, 0);
  EXPECT_EQ(f.area().Prisserieindeks, 0);
  EXPECT_EQ(f.out.find("EGEN"), std::string::npos) << f.out;
  // The object and the flood power made the market.
  EXPECT_EQ(f.trinn.AntObjekter, 2);
  EXPECT_EQ(f.trinn.AntPref, 1);
}

TEST(LesMarkedsdata, ResultFileReadOnlyForAreasWithContracts) {
  // No ENMRES.h5 exists: reading it would fail the reading.
  struct Case {
    const char* what;
    bool with_contract;
    std::int32_t sw;
    bool fails;
  };
  const std::vector<Case> cases = {
      {"no contracts, switch 1", false, 1, false},
      {"a contract, switch 1", true, 1, true},
      {"a contract, switch -1", true, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.read_area(kBare);
    if (c.with_contract) add_contract(f.area(), contract(1, 3, 30, 40, 10.0F, 10.0F, 100.0F, "aut", 0.0F));
    const int status = f.market(1, 52, c.sw);
    EXPECT_EQ(status != 0, c.fails) << f.out;
    EXPECT_EQ(f.out.find("ENMRES") != std::string::npos, c.fails) << f.out;
  }
}

TEST(LesMarkedsdata, ManualResidualVolumeHeldWithinItsBounds) {
  // A type-5 contract of 500 GWh over weeks 1..20 at 40 GWh a week, first
  // week 11. The area's prices cover weeks 12..15 only, so nothing of the
  // window is placed and the whole 500 is left; the bounds are
  // max(500 - 40 x 10, 0) = 100 and min(500, 40 x 10) = 400.
  struct Case {
    const char* mode;
    float given;
    float expected;
  };
  const std::vector<Case> cases = {
      {"man", 250.0F, 250.0F}, {"man", 600.0F, 400.0F}, {"man", 50.0F, 100.0F}, {"aut", 50.0F, 500.0F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.given));
    Fixture f;
    f.read_area(kBare);
    put_series(f.data, 12, 15, 30.0F);
    // A second contract outside its periods at week 11 (weeks 30..40).
    add_contract(f.area(), contract(1, 5, 1, 20, 500.0F, 40.0F / 0.168F, 100.0F, c.mode, c.given));
    add_contract(f.area(), contract(2, 3, 30, 40, 10.0F, 10.0F, 100.0F, "man", 7.0F));
    ASSERT_EQ(f.market(11, 52, -1), 0) << f.out;
    const Avtale& a = f.area().Dellaster[0];
    EXPECT_EQ(a.GjeldendePeriode, 1);
    EXPECT_NEAR(a.Restvolum, c.expected, 1e-3);
    EXPECT_EQ(a.Perioder[0].Startuke, 11);
    EXPECT_NEAR(a.Perioder[0].Volum, c.expected, 1e-3);
    // The contract without a current period is left as it was.
    const Avtale& b = f.area().Dellaster[1];
    EXPECT_EQ(b.GjeldendePeriode, 0);
    EXPECT_FLOAT_EQ(b.Restvolum, 7.0F);
    EXPECT_EQ(b.Perioder[0].Startuke, 30);
    EXPECT_FLOAT_EQ(b.Perioder[0].Volum, 10.0F);
    EXPECT_EQ(f.area().Restvolumuke, 11);
  }
}

TEST(LesMarkedsdata, FailingStepEndsTheReadingAndClosesTheSeriesFile) {
  struct Case {
    const char* what;
    bool missing_series;  // the area names a price series nobody wrote
    const char* message;
  };
  const std::vector<Case> cases = {
      {"a partial load missing from the series file", false, "finner ikke dellast"},
      {"a price series that cannot be read", true, "HAND.pri"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.read_area(kBare);
    // The series file holds the area's group with partial load 7 only.
    archive::FixtureSeries s;
    s.name = "DELLAST";
    s.id = 7;
    s.per_week = 1;
    s.values.assign(52, 5.0);
    archive::MarketArea m;
    m.area = "BAR";
    m.partial_loads.push_back({7, {s}});
    ASSERT_EQ(archive::write_market_series("TidsserieData.h5", std::vector<archive::MarketArea>{m}), 0);
    if (c.missing_series) f.area().Prisserienavn = "HAND.pri";
    Avtale load;
    load.Nummer = 8;
    load.Type = 6;
    load.Navn = "LAST8";
    add_contract(f.area(), std::move(load));
    const int status = f.market(1, 52, -1);
    EXPECT_NE(status, 0) << f.out;
    EXPECT_NE(f.out.find(c.message), std::string::npos) << f.out;
    EXPECT_FALSE(f.series_file_open());
    // Nothing after the failing step ran: no flood power, no intervals.
    EXPECT_EQ(f.area().Objekter.Antall, 0);
    EXPECT_EQ(f.trinn.NPRE, 0);
  }
}

// A named price series whose index lies outside the data set's list, and
// an area outside the table, end the reading with a line and an error
// naming them, not with contract prices left empty.
TEST(LesMarkedsdata, SeriesOrAreaOutsideTheTablesIsAnError) {
  struct Case {
    const char* name;
    std::int32_t omraade, indeks;
    const char* line;
  };
  const std::vector<Case> cases{
      {"series index beyond the list", 1, 2,
       " Market data: the price series HAND.pri of area 1 has index 2 in a list of 1 series\n"},
      {"area beyond the table", 3, 1, " Market data: area 3 of 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    trace_init();
    f.read_area(kBare);
    put_series(f.data, 1, 52, 30.0F);
    f.area().Prisserieindeks = c.indeks;
    ::testing::internal::CaptureStdout();
    const int status = LesMarkedsdata(f.data, f.trinn, 1, 52, c.omraade);
    f.out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_NE(f.out.find(c.line), std::string::npos) << f.out;
    ASSERT_EQ(trace_errors().count(), 1);
    EXPECT_EQ(trace_errors().code(1), kMarkedsdataFeilkode);
    EXPECT_EQ(" " + trace_errors().text(1) + "\n", std::string(c.line));
    EXPECT_FALSE(f.series_file_open());
    trace_init();
  }
}

TEST(LesMarkedsdata, AreaWithoutObjects) {
  Fixture f;
  f.read_area(kBare);
  ASSERT_EQ(f.market(1, 52), 0) << f.out;
  // Only the flood-power object (998, price 0) is in the market.
  ASSERT_EQ(f.area().Objekter.Antall, 1);
  EXPECT_EQ(f.area().Objekter.objekt(1).Nummer, 998);
  EXPECT_EQ(f.trinn.AntObjekter, 1);
  EXPECT_EQ(f.trinn.AntPref, 0);
  ASSERT_GE(f.trinn.NPRE, 1);
  EXPECT_EQ(f.trinn.INTNR(f.trinn.NPRE), 52);
  for (std::int32_t j = 1; j <= f.trinn.NPRE; ++j) {
    EXPECT_EQ(f.trinn.Eier(1, 1, j), 1);
    EXPECT_FLOAT_EQ(f.trinn.Pris(1, 1, j), 0.0F);
  }
  // The contract tables exist, empty of volume.
  EXPECT_EQ(f.area().Avtalematrise1, std::vector<float>(52, 0.0F));
  EXPECT_EQ(f.area().DellastAvsnitt, 1);
  EXPECT_FALSE(f.series_file_open());
}

// The demo area of two years: a sale at 25.0, a spot object priced from the
// area's series, rationing at 3000.0 and a partial load of 7.0 a week from
// the series file.
const std::string kDemo = std::string(kDemoAreaHead) + R"(16 .t.
5 6 'FORBRUK' .f.
1.0
0
0
99 0 'SLUTT' .f.
17 .t. /
'DEMO.pri' /
99 .t. /
)";

TEST(LesMarkedsdata, DemoAreaEndsSorted) {
  Fixture f;
  f.read_area(kDemo, "DEMO");
  // The price archive: 1990 and 1991 at 40.0 a week; the series file: the
  // partial load of contract 5 at 7.0 in every week.
  {
    archive::PriceEntry e;
    e.name = "DEMO.PRI";  // the reader looks the group up in upper case
    e.first_year = 1990;
    e.hist = {1990, 1991};
    e.psann = {1.0F};
    e.definition = f.data.Definisjon.get();
    e.prices.assign(2, std::vector<double>(52, 40.0));
    ASSERT_EQ(archive::write_price_archive("exogenous_prices.h5", std::vector<archive::PriceEntry>{e}), 0);
    archive::FixtureSeries s;
    s.name = "DELLAST";
    s.id = 5;
    s.per_week = 1;
    s.values.assign(104, 7.0);
    archive::MarketArea m;
    m.area = "DEMO";
    m.partial_loads.push_back({5, {s}});
    ASSERT_EQ(archive::write_market_series("TidsserieData.h5", std::vector<archive::MarketArea>{m}), 0);
  }
  ASSERT_EQ(f.market(1, 104), 0) << f.out;
  EXPECT_FALSE(f.series_file_open());
  EXPECT_EQ(f.data.Prisrekker.Antall, 1);
  EXPECT_EQ(f.area().Prisserieindeks, 1);
  EXPECT_EQ(f.data.Restvolumfilnavn, "DEMO.RVOL");

  // The partial load filled the contracts' table.
  ASSERT_EQ(f.area().Avtalematrise1.size(), 104U);
  for (float v : f.area().Avtalematrise1) EXPECT_FLOAT_EQ(v, 7.0F);

  // Three objects read and flood power; the spot object is the one
  // preference object, ranked 1 x 0.2 + 11.1191.
  const Trinndata& t = f.trinn;
  ASSERT_EQ(t.AntObjekter, 4);
  EXPECT_EQ(t.AntAvsnitt, 1);
  ASSERT_EQ(t.AntPref, 1);
  EXPECT_FLOAT_EQ(t.PrefRang(1), 11.3191F);
  ASSERT_GE(t.NPRE, 1);
  EXPECT_EQ(t.INTNR(t.NPRE), 104);
  // Every column: prices falling, every object once, rationing first and
  // flood power (price 0) last.
  for (std::int32_t j = 1; j <= t.NPRE; ++j) {
    SCOPED_TRACE(j);
    std::vector<int> seen(5, 0);
    for (std::int32_t i = 1; i <= 4; ++i) {
      if (i > 1) {
        EXPECT_GE(t.Pris(i - 1, 1, j), t.Pris(i, 1, j));
      }
      const std::int32_t o = t.Eier(i, 1, j);
      ASSERT_GE(o, 1);
      ASSERT_LE(o, 4);
      ++seen[static_cast<std::size_t>(o)];
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(t.Pris(1, 1, j), 3000.0F);
    EXPECT_EQ(t.ObjektNr(t.Eier(1, 1, j)), 40);
    EXPECT_EQ(t.ObjektNr(t.Eier(4, 1, j)), 998);
    EXPECT_FLOAT_EQ(t.Pris(4, 1, j), 0.0F);
  }
}

}  // namespace
}  // namespace vardolin::test
