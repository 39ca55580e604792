// The reader of an area's price-dependent market: an area without objects,
// a small market of a power step, flood power and rationing read and
// sorted (the last interval stretched to the area's weeks), power profiles
// of 168 hours, of one value per load period and of another width, a
// category out of range read to the end, a missing profile that ends the
// reader, and a failed rationing check.
#include "market/pricedep/reader.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

const Kategoritabell kReaderCodes;

// A series of one part that holds v up to week 52. Each call makes a new one, since an object owns
// its series and the reader may rewrite the values.
std::unique_ptr<Trinnserie> reader_steps(float v) {
  auto t = std::make_unique<Trinnserie>();
  t->Antall = 1;
  t->Sluttuker = {52};
  t->Verdier = {v};
  return t;
}

struct Profile {
  // Has to equal the number of values, which are copied into an array of `columns` by 1.
  std::int32_t columns;
  std::vector<float> values;
};

// Power profiles of one part ending at week 52.
Profilfinner power(std::map<std::string, Profile> profiles) {
  // The map is captured by value, so the finder stays valid after the argument is gone.
  return [profiles](std::string_view name, std::int32_t& k, std::int32_t& d, PArray<float, 2>& v,
                    PArray<std::int32_t, 1>& e) {
    const auto it = profiles.find(std::string(name));
    // An unknown name leaves the outputs alone; the reader hands this 4 on as its own status.
    if (it == profiles.end()) return 4;
    k = it->second.columns;
    d = 1;
    v.allocate_extents({k, 1});
    std::copy(it->second.values.begin(), it->second.values.end(), v.begin());
    e.allocate_extents({1});
    e(1) = 52;
    return 0;
  };
}

// Load periods of 60 and 108 hours.
struct Market {
  // `ds` and `area` point at `def` and `objects` in this same struct, so a Market is used where it
  // was built; a copy would still point into the source.
  Prisavsnitt def;
  Markedsobjekter objects;
  Markedsdatasett ds;
  Markedsomraade area;
  Trinndata data;
  Trinnarbeid work;
  std::string out;

  Market() {
    std::vector<std::int32_t> map(168);
    for (int h = 1; h <= 168; ++h) map[static_cast<std::size_t>(h - 1)] = h <= 60 ? 1 : 2;
    const std::vector<std::int32_t> hours{60, 108};
    def = make_period_definition(2, hours, map);
    std::vector<float> hourly(168, 1.0F);
    // The value 2 covers exactly the hours of load period 1, which makes the period factors 2 and
    // 1.
    for (int h = 1; h <= 60; ++h) hourly[static_cast<std::size_t>(h - 1)] = 2.0F;
    ds.prisavsnitt = &def;
    ds.kategorier = &kReaderCodes;
    ds.profiler.Effekt =
        power({{"FLAT", {2, {1.0F, 1.0F}}}, {"HOURLY", {168, hourly}}, {"WEEKS", {52, std::vector<float>(52, 1.0F)}}});
    ds.profiler.Effektarkivnavn = "EFFEKTPROFIL.ARCH";
    area.Navn = "NORD";
    area.objekter = &objects;
    data.NPRE = 1;
    data.INTNR.allocate_extents({1});
    // Ends before the 52 weeks passed in read(), so that the stretching of the last interval
    // shows.
    data.INTNR(1) = 50;
  }

  Markedsobjekt& add(std::int32_t number, std::int32_t katnr, float price, const char* profile = "FLAT") {
    if (objects.Antall >= objects.Kapasitet) UtvidMarkedsobjekter(objects);
    // Objects are numbered from 1 in the order added. Eier holds this place, not `Nummer`.
    Markedsobjekt& o = objects.objekt(++objects.Antall);
    o.Nummer = number;
    o.Navn = "OBJ " + std::to_string(number);
    o.KATNR = katnr;
    o.Profilnavn = profile;
    o.Pris = reader_steps(price);
    o.Mengde = reader_steps(100.0F);
    return o;
  }

  int read() {
    ::testing::internal::CaptureStdout();
    const int s = LesPrisavhengigMarked(ds, area, 52, data, work);
    out = ::testing::internal::GetCapturedStdout();
    return s;
  }
};

TEST(LesPrisavhengigMarked, AreaWithoutObjects) {
  Market m;
  EXPECT_EQ(m.read(), 0) << m.out;
  EXPECT_EQ(m.data.AntObjekter, 0);
  EXPECT_EQ(m.data.Pris.size(), 0);
  // The interval is stretched even when there is no object to read.
  EXPECT_EQ(m.data.INTNR(1), 52);
}

TEST(LesPrisavhengigMarked, SmallMarketSorted) {
  Market m;
  m.add(1, 1, 50.0F).Komplement = 0.25F;
  // The 100 given by add() does not survive for this category: the reader puts -9999.99 in its
  // place.
  m.add(998, 20, 0.0F);
  m.add(3, 40, 3000.0F);
  ASSERT_EQ(m.read(), 0) << m.out;
  EXPECT_EQ(m.data.INTNR(1), 52);  // stretched to the area's weeks
  EXPECT_EQ(m.data.AntObjekter, 3);
  // ObjektNavn keeps the order of reading, padded to 70 characters, whereas row 1 of Pris belongs
  // to object 3 after the sort.
  EXPECT_EQ(std::string(std::as_const(m.data).ObjektNavn(1)), "OBJ 1" + std::string(65, ' '));
  EXPECT_FLOAT_EQ(m.data.Komplement(1), 0.25F);
  // Part mean 1, h = 0.168: 0.168 x v x hours / 168.
  const std::vector<float> hours{60.0F, 108.0F};
  for (std::int32_t k = 1; k <= 2; ++k) {
    // 0.168 x 60 / 168 = 0.06 and 0.168 x 108 / 168 = 0.108, so the power step of 100 becomes 6
    // and 10.8.
    const float share = 0.168F * hours[static_cast<std::size_t>(k - 1)] / 168.0F;
    EXPECT_FLOAT_EQ(m.data.Pris(1, k, 1), 3000.0F);
    EXPECT_EQ(m.data.Eier(1, k, 1), 3);
    EXPECT_NEAR(m.data.Mengde(1, k, 1), 10000000.0F * share, 1.0F);
    EXPECT_FLOAT_EQ(m.data.Pris(2, k, 1), 50.0F);
    EXPECT_EQ(m.data.Eier(2, k, 1), 1);
    EXPECT_NEAR(m.data.Mengde(2, k, 1), 100.0F * share, 1e-4F);
    EXPECT_FLOAT_EQ(m.data.Pris(3, k, 1), 0.0F);
    // Owner 2 is the object numbered 998, which was added second.
    EXPECT_EQ(m.data.Eier(3, k, 1), 2);
    EXPECT_NEAR(m.data.Mengde(3, k, 1), -9999.99F * share, 1e-2F);
  }
  // The replacement is written into the market object itself, not just into the record.
  EXPECT_EQ(m.objects.objekt(2).Mengde->Verdier, (std::vector<float>{-9999.99F}));
  // The work arrays must be released once the reader returns.
  EXPECT_FALSE(m.work.Faktortabell.has_storage());
  EXPECT_FALSE(m.work.Delgrenser.has_storage());
}

TEST(LesPrisavhengigMarked, PowerProfileWidths) {
  struct Case {
    const char* profile;
    float q1, q2;
    bool warning;
  };
  // HOURLY: factors 2 and 1, part mean (2 x 60 + 108) / 168.
  const std::vector<Case> cases{
      {"HOURLY", 2.0F * 0.168F * 6000.0F / 228.0F, 0.168F * 10800.0F / 228.0F, false},
      {"FLAT", 0.168F * 6000.0F / 168.0F, 0.168F * 10800.0F / 168.0F, false},
      {"WEEKS", 0.168F * 6000.0F / 168.0F, 0.168F * 10800.0F / 168.0F, true},
  };
  // HOURLY gives about 8.84 and 7.96, FLAT 6 and 10.8; both add up to 16.8, so a profile only
  // shifts quantity between load periods. WEEKS has 52 columns, neither 168 nor the 2 load
  // periods, and gets factor 1.0 with a warning.
  for (const Case& c : cases) {
    // A new market per case, because read() changes the interval and fills the record.
    Market m;
    m.add(7, 1, 20.0F, c.profile);
    ASSERT_EQ(m.read(), 0) << c.profile << m.out;
    EXPECT_NEAR(m.data.Mengde(1, 1, 1), c.q1, 1e-4F) << c.profile;
    EXPECT_NEAR(m.data.Mengde(1, 2, 1), c.q2, 1e-4F) << c.profile;
    EXPECT_EQ(m.out.find(" Using 1.0 in all price section\n") != std::string::npos, c.warning) << c.profile << m.out;
  }
}

TEST(LesPrisavhengigMarked, CategoryOutOfRangeReadToTheEnd) {
  Market m;
  m.add(5, 45, 10.0F);
  m.add(6, 1, 20.0F);
  // The bad category sets the status without stopping the loop over the objects.
  EXPECT_EQ(m.read(), 1);
  EXPECT_NE(m.out.find(" KATNR =  45"), std::string::npos) << m.out;
  // The next object was read and the column sorted.
  EXPECT_FLOAT_EQ(m.data.Pris(1, 1, 1), 20.0F);
  // Second in order of reading, first by price: 20 lies above the 10 of the refused object.
  EXPECT_EQ(m.data.Eier(1, 1, 1), 2);
}

TEST(LesPrisavhengigMarked, MissingProfileEndsTheReader) {
  Market m;
  // Wrong in two ways, category and profile, to show which one is met first.
  m.add(5, 45, 10.0F, "NONE");
  m.add(6, 1, 20.0F);
  EXPECT_EQ(m.read(), 4);
  EXPECT_NE(m.out.find(" Feil ved henting av effektfaktorer fra profilarkiv Trinn nr:    5 Navn OBJ 5"),
            std::string::npos)
      << m.out;
  // The profile is fetched before the category is tested, so category 45 goes unreported.
  EXPECT_EQ(m.out.find("KATNR"), std::string::npos);
  EXPECT_FLOAT_EQ(m.data.Pris(2, 1, 1), 0.0F);  // never reached
  // The early exit releases the work arrays too.
  EXPECT_FALSE(m.work.Faktortabell.has_storage());
}

TEST(LesPrisavhengigMarked, RationingCheckFails) {
  Market m;
  m.add(3, 40, 3000.0F);
  m.add(4, 2, 3000.5F);
  EXPECT_EQ(m.read(), 1);
  EXPECT_NE(m.out.find(" Rasjoneringspris er ikke h/yeste pris i systemet\n"), std::string::npos);
  // A sort would have put 3000.5 first. Unlike a bad category, a failed check leaves the rows in
  // order of reading.
  EXPECT_FLOAT_EQ(m.data.Pris(1, 1, 1), 3000.0F);  // not sorted
}

}  // namespace
}  // namespace vardolin::test
