// Category procedures of the price-dependent market: fuel before price
// steps, the fixed capacities of flood power and rationing, the preference
// objects' ranks, prices from two price series and water-value quantities,
// shares of a contract's volumes, the missing-series failures and a
// category outside the table's range.
#include "market/pricedep/categories.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

// The fixtures keep its address in both data and env, so it has static storage and outlives them.
const Kategoritabell kCodes;

// Each pair is an end week and the value valid up to it, and Antall always equals the length of
// both lists. An empty input gives an existing series with no steps, which is a different case
// from a null pointer.
std::unique_ptr<Trinnserie> category_steps(std::vector<std::pair<std::int32_t, float>> s) {
  auto t = std::make_unique<Trinnserie>();
  t->Antall = static_cast<std::int32_t>(s.size());
  for (auto [e, v] : s) {
    t->Sluttuker.push_back(e);
    t->Verdier.push_back(v);
  }
  return t;
}

// The number is built from the category, so category 7 becomes object 47 and can be recognised in
// the results. The price of 12 and the quantity of 10 hold through week 52 unless a test replaces
// them.
Markedsobjekt object(std::int32_t katnr) {
  Markedsobjekt o;
  o.Nummer = 40 + katnr;
  o.Navn = "OBJ";
  o.KATNR = katnr;
  o.Pris = category_steps({{52, 12.0F}});
  o.Mengde = category_steps({{52, 10.0F}});
  return o;
}

// Two load periods of 60 and 108 hours, one profile part of factors 1.0
// (part mean 1, T = 168, h = 0.168 for the power categories), NUKE 52.
struct Fixture {
  std::vector<std::int32_t> hours{60, 108};
  Brenselarkiv fuels;
  std::vector<Avtale> contracts;
  std::vector<float> thirty = std::vector<float>(52, 30.0F);
  std::vector<float> twenty = std::vector<float>(52, 20.0F);
  // Initialised from the two vectors above. Members are initialised in declaration order, so this
  // one has to stay below them.
  std::vector<Ukeprisvisning> series{{1, 52, thirty}, {1, 52, twenty}};
  Trinndata data;
  Trinnarbeid work;
  // Receives the address of the fuels member in the constructor. A copied or moved Fixture would
  // still point into the old one, so each test builds its own in place.
  Kategorimiljo env;
  std::string out;

  // intnr lists the end week of each price interval: {8, 52} makes two, weeks 1 to 8 and 9 to 52.
  // objects and prefs are the numbers of steps and preference objects the tables must have room
  // for.
  explicit Fixture(std::vector<std::int32_t> intnr = {52}, std::int32_t objects = 3, std::int32_t prefs = 2) {
    fuels.AntallBrensel = 1;
    fuels.Kapasitet = 2;
    fuels.Brensel.resize(2);
    fuels.brensel(1).Navn = "GASS";
    fuels.brensel(1).Energikoeffisient = 1.0F;
    fuels.brensel(1).AntallPerioder = 2;
    // The price changes after week 8, the same week at which the fuel test ends its first
    // interval, so each interval has a single fuel price.
    fuels.brensel(1).Perioder = {{.Sluttuke = 8, .Pris = 20.0F}, {.Sluttuke = 60, .Pris = 30.0F}};
    Avtale a;
    a.Nummer = 5;
    a.Type = 1;
    a.Avtalematrise.assign(2 * 52, 200.0F);
    contracts.push_back(std::move(a));

    data.Kategorier = &kCodes;
    data.NPRE = static_cast<std::int32_t>(intnr.size());
    data.INTNR.allocate_extents({data.NPRE});
    std::copy(intnr.begin(), intnr.end(), data.INTNR.begin());
    // Called once the interval count and end weeks are in data. The factor table and part limits
    // below are set afterwards, with one profile part covering all 52 weeks.
    KlargjorTrinndata(data, work, objects, 2, prefs);
    work.Faktortabell.allocate_extents({2, 1});
    std::fill(work.Faktortabell.begin(), work.Faktortabell.end(), 1.0F);
    work.Delgrenser.allocate_extents({1});
    work.Delgrenser(1) = 52;

    env.kategorier = &kCodes;
    env.NUKE = 52;
    env.nAvsnitt = 2;
    env.timer = hours;
    env.R = 168.0F;
    env.brensel = &fuels;
    env.avtaler = contracts;
    env.prisrekker = series;
    env.omraadenavn = "NORD";
  }

  // i is the step number, counted from 1. The printed text is kept in out, so that a test can
  // check it or show it when an assertion fails.
  int run(Markedsobjekt& o, std::int32_t i, bool& outside) {
    ::testing::internal::CaptureStdout();
    const int s = KjorKategoriprosedyre(o, i, data, work, env, outside);
    out = ::testing::internal::GetCapturedStdout();
    return s;
  }
};

TEST(KjorKategoriprosedyre, FuelBeforePriceSteps) {
  Fixture f({8, 52});
  Markedsobjekt o = object(1);
  o.Brenselnavn = "GASS";
  o.Prosent1 = 40.0F;
  o.Tilleggskostnad = 5.0F;
  o.Avtalenummer = 77;
  // Starts as true to show that the call itself clears the flag for a known category.
  bool outside = true;
  ASSERT_EQ(f.run(o, 2, outside), 0) << f.out;
  EXPECT_FALSE(outside);
  // The fuel price is divided by the 40 percent and the extra cost added: 20 / 0.4 + 5 = 55 up to
  // week 8, and 30 / 0.4 + 5 = 80 after it. The object's own price steps of 12 are present but
  // must not be used.
  EXPECT_FLOAT_EQ(f.data.Pris(2, 1, 1), 55.0F);
  EXPECT_FLOAT_EQ(f.data.Pris(2, 2, 2), 80.0F);
  EXPECT_EQ(f.data.Avtalenr(2), 77);
  // The quantity follows the hours of the load period: 10 x 0.168 x 60 / 168 = 0.6.
  EXPECT_NEAR(f.data.Mengde(2, 1, 1), 10.0F * 0.168F * 60.0F / 168.0F, 1e-5F);
  EXPECT_EQ(f.data.Eier(2, 2, 2), 2);
}

TEST(KjorKategoriprosedyre, FixedCapacities) {
  struct Case {
    std::int32_t katnr;
    float value;
  };
  for (const Case& c : std::vector<Case>{{40, 10000000.0F}, {20, -9999.99F}}) {
    Fixture f;
    Markedsobjekt o = object(c.katnr);
    // Two steps of 500 that must be replaced by one step ending in week 52, so the object's own
    // quantity is changed by the call and not merely ignored.
    o.Mengde = category_steps({{10, 500.0F}, {52, 500.0F}});
    if (c.katnr == 20) o.Mengde.reset();  // made when missing
    bool outside = false;
    ASSERT_EQ(f.run(o, 1, outside), 0) << f.out;
    ASSERT_TRUE(o.Mengde);
    EXPECT_EQ(o.Mengde->Antall, 1);
    EXPECT_EQ(o.Mengde->Sluttuker, (std::vector<std::int32_t>{52}));
    EXPECT_EQ(o.Mengde->Verdier, (std::vector<float>{c.value}));
    // The factor is 0.168 x 60 / 168 = 0.06, giving 600000 for category 40. The tolerance is
    // relative because an absolute one fit for small quantities would be finer than single
    // precision here.
    EXPECT_NEAR(f.data.Mengde(1, 1, 1), c.value * 0.168F * 60.0F / 168.0F, std::fabs(c.value) * 1e-6F);
    EXPECT_FLOAT_EQ(f.data.Pris(1, 1, 1), 12.0F);
  }
}

TEST(KjorKategoriprosedyre, PreferenceObjects) {
  Fixture f({52}, 3, 2);
  f.data.OmrPrisrekke = 0;  // raised to 1 where it is used
  Markedsobjekt a = object(6);
  a.Parametre = {2.0F, 0.5F, 10.0F};
  a.Prisrekkeindeks = 2;
  Markedsobjekt b = object(7);
  b.Uketabell = category_steps({{52, 4.0F}});
  Markedsobjekt c = object(2);
  bool outside = false;
  ASSERT_EQ(f.run(a, 1, outside), 0) << f.out;
  // The category 2 object runs between the two preference objects. Preference numbers follow the
  // order of the calls and skip it, so step 3 gets number 2 and step 2 gets 0.
  ASSERT_EQ(f.run(c, 2, outside), 0) << f.out;
  ASSERT_EQ(f.run(b, 3, outside), 0) << f.out;
  EXPECT_EQ(f.data.AntPref, 2);
  EXPECT_FLOAT_EQ(f.data.PrefRang(1), 11.3191F);
  EXPECT_FLOAT_EQ(f.data.PrefRang(2), 11.5191F);
  EXPECT_EQ(f.data.PrefNr(1), 1);
  EXPECT_EQ(f.data.PrefNr(2), 0);
  EXPECT_EQ(f.data.PrefNr(3), 2);
  EXPECT_EQ(f.data.PrefObjektNr(2), 47);
  EXPECT_EQ(f.data.PrefPrisrekke(1), 2);
  EXPECT_EQ(f.data.OmrPrisrekke, 1);
  // 2.0 x 30 + 10.0 + 0.5 x 20 in every load period.
  EXPECT_FLOAT_EQ(f.data.Pris(1, 1, 1), 80.0F);
  EXPECT_FLOAT_EQ(f.data.Pris(1, 2, 1), 80.0F);
  // Without a weekly table the water-value quantities stay 0; with one
  // they are spread like the quantities.
  EXPECT_FLOAT_EQ(f.data.MengdeVV(1, 1, 1), 0.0F);
  EXPECT_NEAR(f.data.Mengde(1, 1, 1), 10.0F * 0.168F * 60.0F / 168.0F, 1e-5F);
  // The first index is the preference number, not the step: object b is step 3 but preference 2.
  // Its weekly value gives 4 x 0.06 = 0.24.
  EXPECT_NEAR(f.data.MengdeVV(2, 1, 1), 4.0F * 0.168F * 60.0F / 168.0F, 1e-5F);
}

TEST(KjorKategoriprosedyre, MissingSeries) {
  struct Case {
    const char* name;
    std::int32_t katnr;
    bool price, quantity;
    const char* line;
    bool empty_price = false;  // a price-step series of no step, as the area reader gives every object
  };
  const std::vector<Case> cases{
      {"no price steps", 1, false, true, " Det er ikke lagt inn noen prisbeskrivelse for dette trinnet.\n"},
      {"an empty price-step series", 1, true, true, " Det er ikke lagt inn noen prisbeskrivelse for dette trinnet.\n",
       true},
      {"rationing with an empty price-step series", 40, true, true, "prisbeskrivelse", true},
      {"rationing without price steps", 40, false, true, "prisbeskrivelse"},
      {"no quantity steps", 3, true, false, " Det er ikke lagt inn noen mengde til simulering for dette trinnet.\n"},
      {"preference object without quantity steps", 6, true, false,
       " Det er ikke lagt inn noen mengde til vannverdiberegninger for dette trinnet.\n"},
  };
  for (const Case& c : cases) {
    Fixture f;
    Markedsobjekt o = object(c.katnr);
    if (!c.price) o.Pris.reset();
    // A series without steps must fail just like a missing one, so testing the pointer for null is
    // not enough. Rationing makes its own quantity but no price, which is why it appears among the
    // failing rows.
    if (c.empty_price) o.Pris = category_steps({});
    if (!c.quantity) o.Mengde.reset();
    bool outside = false;
    EXPECT_EQ(f.run(o, 1, outside), 1) << c.name;
    EXPECT_NE(f.out.find(" Feil ved bruk av pref/trinndata\n\n Trinn nr:"), std::string::npos) << c.name << f.out;
    EXPECT_NE(f.out.find(c.line), std::string::npos) << c.name << f.out;
    EXPECT_NE(f.out.find(" Beregningene avsluttes.\n"), std::string::npos) << c.name;
  }
}

TEST(KjorKategoriprosedyre, ContractShares) {
  // Category 14: the file's quantity 50 times the contract's mean volume
  // 200 / 100.
  Fixture f;
  // Stands in for the reader of preference steps. It fills the single interval for both load
  // periods and enters the step number X as owner; returning 0 reports success.
  f.env.preferansetrinn = [](std::int32_t, std::int32_t, std::int32_t, std::int32_t X, Intervalltabell<float> pris,
                             Intervalltabell<float> mengde, Intervalltabell<std::int32_t> eier, const Markedsobjekt&,
                             std::string_view, Intervalltabell<float>*) {
    for (std::int32_t k = 1; k <= 2; ++k) {
      pris(k, 1) = 33.0F;
      mengde(k, 1) = 50.0F;
      eier(k, 1) = X;
    }
    return 0;
  };
  Markedsobjekt o = object(14);
  o.Avtalenummer = 5;
  bool outside = false;
  ASSERT_EQ(f.run(o, 3, outside), 0) << f.out;
  // 50 x 200 / 100 = 100, the same in both load periods, since this share is not spread over the
  // hours.
  EXPECT_FLOAT_EQ(f.data.Mengde(3, 1, 1), 100.0F);
  EXPECT_FLOAT_EQ(f.data.Mengde(3, 2, 1), 100.0F);
  EXPECT_EQ(o.Avtaleindeks, 1);

  // Category 4 towards no contract: no volume, the smallest quantity.
  Markedsobjekt r = object(4);
  r.Avtalenummer = 9;
  // An unknown contract number is not an error: the status is 0 and the quantity becomes 1e-7
  // instead of exactly zero.
  ASSERT_EQ(f.run(r, 1, outside), 0);
  EXPECT_FLOAT_EQ(f.data.Mengde(1, 1, 1), 1e-7F);
  // Category 4 towards contract 5: 200 x 10 / 100.
  r.Avtalenummer = 5;
  // The same object is run again at the same step, so the new quantity must replace the 1e-7 left
  // by the first run.
  ASSERT_EQ(f.run(r, 1, outside), 0);
  EXPECT_FLOAT_EQ(f.data.Mengde(1, 1, 1), 20.0F);
  // Category 5: the index is set, the volumes are not used.
  Markedsobjekt p = object(5);
  p.Avtalenummer = 5;
  ASSERT_EQ(f.run(p, 2, outside), 0);
  EXPECT_EQ(p.Avtaleindeks, 1);
  // Spread by hours but without the factor 0.168 of the power categories: 10 x 60 / 168 is about
  // 3.57.
  EXPECT_NEAR(f.data.Mengde(2, 1, 1), 10.0F * 60.0F / 168.0F, 1e-5F);
}

TEST(KjorKategoriprosedyre, WeeklyProfileNameBlank) {
  Fixture f;
  // Filled with 7 so that old factors would show. With no profile name the table must be cleared,
  // and the resulting zero quantity is then raised to 1e-7.
  std::fill(f.work.Periodetabell.begin(), f.work.Periodetabell.end(), 7.0F);
  Markedsobjekt o = object(8);
  bool outside = false;
  ASSERT_EQ(f.run(o, 1, outside), 0) << f.out;
  EXPECT_FLOAT_EQ(f.work.Periodetabell(1, 1), 0.0F);
  EXPECT_FLOAT_EQ(f.data.Mengde(1, 1, 1), 1e-7F);
}

TEST(KjorKategoriprosedyre, CategoryOutsideTheRange) {
  Fixture f;
  Markedsobjekt o = object(45);
  bool outside = false;
  // The status is 0 although nothing was computed, so a caller has to look at the outside flag as
  // well.
  EXPECT_EQ(f.run(o, 1, outside), 0);
  EXPECT_TRUE(outside);
  EXPECT_EQ(f.out, "\n\n Innlesealternativ m} v{re mellom 1 og 11. KATNR =  45\n");
  o.KATNR = 15;  // inside the range, not in the table: no procedure
  EXPECT_EQ(f.run(o, 1, outside), 0);
  EXPECT_FALSE(outside);
  EXPECT_EQ(f.out, "");
  // The object has a price of 12, so the 0 shows that no category procedure ran for it.
  EXPECT_FLOAT_EQ(f.data.Pris(1, 1, 1), 0.0F);
}

}  // namespace
}  // namespace vardolin::test
