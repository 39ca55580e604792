// Market-object list: the flood-power object, growth by 50 with the step
// series carried over, the SDDP's price lookup, the free object number and
// the weekly pattern table of a flexible contract.
#include "market/objects/market_objects.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vardolin {
namespace {

// Exercises the market-object list in memory and the weekly pattern computed for a flexible
// contract. Helpers build step series and numbered object lists, which the tests change before
// calling the function under test. Two counts run through the list tests: Antall covers all
// objects, while AntallLest covers only those read from the area data, which come first. Objects
// are numbered from 1 through objekt(i), and each optional step series hangs on a pointer that may
// be null. The pattern tests use plain arrays and trace the weeks by hand.
std::unique_ptr<Trinnserie> series(std::vector<std::int32_t> ends, std::vector<float> values) {
  auto s = std::make_unique<Trinnserie>();
  s->Antall = static_cast<std::int32_t>(ends.size());
  s->AntallLest = s->Antall;
  s->SluttukerLest = ends;
  s->VerdierLest = values;
  s->Sluttuker = std::move(ends);
  s->Verdier = std::move(values);
  return s;
}

// A list of `count` objects read from the area data, object i numbered i
// with category `katnr(i)`.
Markedsobjekter list_of(std::int32_t count, std::int32_t katnr = 1) {
  // The list starts empty and grows by 50 at a time, so a count of 50 leaves no free place, and 51
  // would take two steps.
  Markedsobjekter liste;
  while (liste.Kapasitet < count) UtvidMarkedsobjekter(liste);
  for (std::int32_t i = 1; i <= count; ++i) {
    Markedsobjekt& o = liste.objekt(i);
    o.Nummer = i;
    o.Navn = "OBJ" + std::to_string(i);
    o.KATNR = katnr;
  }
  liste.Antall = count;
  // Marks every object as read from the area data; tests that append objects afterwards rely on
  // this count staying behind Antall.
  liste.AntallLest = count;
  return liste;
}

TEST(LeggTilFlomkraft, EmptyListGetsTheFloodObjectInAListOfFifty) {
  Markedsobjekter liste;
  const Kategoritabell kategorier;
  ASSERT_EQ(LeggTilFlomkraft(liste, kategorier, 156), 0);
  EXPECT_EQ(liste.Kapasitet, 50);
  EXPECT_EQ(liste.Objekter.size(), 50U);
  ASSERT_EQ(liste.Antall, 1);
  const Markedsobjekt& o = liste.objekt(1);
  // The appended object has a fixed number, 998, and takes its category from the table, whose
  // default here is 20.
  EXPECT_EQ(o.Nummer, 998);
  EXPECT_EQ(o.Navn, "Flomkraft");
  EXPECT_EQ(o.KATNR, 20);
  EXPECT_FALSE(o.Markert);
  EXPECT_TRUE(o.Profilnavn.empty());
  ASSERT_TRUE(o.Pris);
  EXPECT_EQ(o.Pris->Antall, 1);
  // The single price step ends at the week passed in, 156, with price 0, so it covers the whole
  // period.
  EXPECT_EQ(o.Pris->Sluttuker, std::vector<std::int32_t>{156});
  EXPECT_EQ(o.Pris->Verdier, std::vector<float>{0.0F});
}

TEST(LeggTilFlomkraft, AnExistingFloodCategoryObjectIsEnough) {
  Markedsobjekter liste = list_of(3);
  liste.objekt(2).KATNR = 20;
  // Number 17 instead of 998 shows that the existing object is recognised by its category, not by
  // its number or name.
  liste.objekt(2).Nummer = 17;
  ASSERT_EQ(LeggTilFlomkraft(liste, Kategoritabell{}, 52), 0);
  EXPECT_EQ(liste.Antall, 3);
  for (std::int32_t i = 1; i <= 3; ++i) EXPECT_NE(liste.objekt(i).Nummer, 998);
}

TEST(LeggTilFlomkraft, FollowsTheCategoryTableNotTheLiteralCode) {
  Kategoritabell kategorier;
  // The table's flood code is now 21, so the object with category 20 no longer counts as a flood
  // object and a new one is appended with 21.
  kategorier.Koder[14] = 21;  // entry 15
  Markedsobjekter liste = list_of(1);
  liste.objekt(1).KATNR = 20;
  ASSERT_EQ(LeggTilFlomkraft(liste, kategorier, 52), 0);
  ASSERT_EQ(liste.Antall, 2);
  EXPECT_EQ(liste.objekt(2).KATNR, 21);
}

TEST(UtvidMarkedsobjekter, TheFiftyFirstObjectGrowsTheListToHundredKeepingEverything) {
  Markedsobjekter liste = list_of(50, 3);
  for (std::int32_t i = 1; i <= 50; ++i) {
    Markedsobjekt& o = liste.objekt(i);
    o.Brenselnavn = "KULL";
    // Values that depend on i reveal an object that ends up in the wrong place after growth.
    o.Prosent1 = 40.0F + static_cast<float>(i);
    o.Parametre = {1.0F, 2.0F, static_cast<float>(i)};
    o.Vannkode = "VANN";
    o.Mengde = series({10, 52}, {static_cast<float>(i), -1.0F});
    o.Pris = series({52}, {30.0F + static_cast<float>(i)});
  }
  // Object 7: quantity steps without steps, and a weekly table and price
  // series without steps.
  liste.objekt(7).Mengde = std::make_unique<Trinnserie>();
  liste.objekt(7).Uketabell = std::make_unique<Trinnserie>();
  liste.objekt(7).Pris = std::make_unique<Trinnserie>();
  liste.objekt(8).Uketabell = series({5, 52}, {0.5F, 0.7F});

  // All 50 places are taken and no object has category 20, so appending the flood object forces
  // the growth.
  ASSERT_EQ(LeggTilFlomkraft(liste, Kategoritabell{}, 52), 0);
  EXPECT_EQ(liste.Kapasitet, 100);
  EXPECT_EQ(liste.Objekter.size(), 100U);
  EXPECT_EQ(liste.Antall, 51);
  // The appended object raises Antall but not AntallLest, which is what keeps it out of the price
  // lookup tested below.
  EXPECT_EQ(liste.AntallLest, 50);
  EXPECT_EQ(liste.objekt(51).Nummer, 998);
  for (std::int32_t i = 1; i <= 50; ++i) {
    SCOPED_TRACE(i);
    const Markedsobjekt& o = liste.objekt(i);
    EXPECT_EQ(o.Nummer, i);
    EXPECT_EQ(o.Navn, "OBJ" + std::to_string(i));
    EXPECT_EQ(o.KATNR, 3);
    EXPECT_EQ(o.Brenselnavn, "KULL");
    EXPECT_EQ(o.Prosent1, 40.0F + static_cast<float>(i));
    EXPECT_EQ(o.Parametre[2], static_cast<float>(i));
    EXPECT_EQ(o.Vannkode, "VANN");
    // Object 7 has series without steps and is checked on its own after the loop.
    if (i == 7) continue;
    ASSERT_TRUE(o.Mengde);
    EXPECT_EQ(o.Mengde->Antall, 2);
    // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(o.Mengde->Sluttuker, (std::vector<std::int32_t>{10, 52}));
    EXPECT_EQ(o.Mengde->Verdier, (std::vector<float>{static_cast<float>(i), -1.0F}));
    EXPECT_EQ(o.Mengde->AntallLest, 2);
    EXPECT_EQ(o.Mengde->VerdierLest, (std::vector<float>{static_cast<float>(i), -1.0F}));
    ASSERT_TRUE(o.Pris);
    EXPECT_EQ(o.Pris->Verdier, std::vector<float>{30.0F + static_cast<float>(i)});
  }
  const Markedsobjekt& seven = liste.objekt(7);
  // Growth treats empty series differently: an empty quantity series stays as an object with count
  // 0, while an empty weekly table or price series becomes a null pointer. Code using the latter
  // two must test the pointer first.
  ASSERT_TRUE(seven.Mengde);
  EXPECT_EQ(seven.Mengde->Antall, 0);
  EXPECT_FALSE(seven.Uketabell);
  EXPECT_FALSE(seven.Pris);
  ASSERT_TRUE(liste.objekt(8).Uketabell);
  EXPECT_EQ(liste.objekt(8).Uketabell->Verdier, (std::vector<float>{0.5F, 0.7F}));
  // The places beyond hold defaults.
  EXPECT_EQ(liste.objekt(52).Nummer, 0);
  EXPECT_EQ(liste.objekt(52).Prosent1, 100.0F);
  EXPECT_EQ(liste.objekt(52).Vannkode, "TAPP");
}

TEST(HentObjektPris, SearchesOnlyTheObjectsReadFromTheAreaData) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::int32_t, float>> read;  // (KATNR, first price) of objects read
    std::vector<std::pair<std::int32_t, float>> appended;
    float expected;
  };
  const std::vector<Case> cases = {
      {"no objects", {}, {}, 1000000.0F},
      {"rationing object read", {{1, 5.0F}, {40, 350.0F}}, {}, 350.0F},
      {"two of the category: the first", {{40, 300.0F}, {40, 999.0F}}, {}, 300.0F},
      {"only an appended object", {{1, 5.0F}}, {{40, 123.0F}}, 1000000.0F},
      {"no such category", {{1, 5.0F}, {2, 6.0F}}, {}, 1000000.0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Markedsobjekter liste;
    UtvidMarkedsobjekter(liste);
    std::int32_t i = 0;
    for (const auto& [katnr, price] : c.read) {
      Markedsobjekt& o = liste.objekt(++i);
      o.KATNR = katnr;
      o.Pris = series({52}, {price});
    }
    // Set between the two loops, so that i counts only the read objects here; the second loop goes
    // on from the same i and Antall then covers both groups.
    liste.AntallLest = i;
    for (const auto& [katnr, price] : c.appended) {
      Markedsobjekt& o = liste.objekt(++i);
      o.KATNR = katnr;
      o.Pris = series({52}, {price});
    }
    liste.Antall = i;
    // The default rationing category is 40. The lookup takes the first match among the read
    // objects and gives 1000000 when there is none, even if an appended object has the category.
    EXPECT_EQ(HentObjektPris(liste, Kategoritabell{}.rasjonering()), c.expected);
  }
}

TEST(HentObjektPris, AnObjectWithoutPriceStepsGivesTheFallback) {
  // list_of leaves Pris null, so both objects match the category but have no price to return.
  Markedsobjekter liste = list_of(2, 40);
  EXPECT_EQ(HentObjektPris(liste, 40), 1000000.0F);
}

TEST(FinnLedigObjektnummer, SmallestNumberNotCarried) {
  struct Case {
    std::vector<std::int32_t> numbers;
    std::int32_t count;
    std::int32_t expected;
  };
  // The count may be smaller than the vector, and only that many objects are looked at: for {1, 2}
  // with count 1 the answer is 2, because the second object is ignored. Order doesn't matter: {1,
  // 3, 2} gives 4, and {2, 3} gives 1.
  const std::vector<Case> cases = {
      {{}, 0, 1}, {{1, 2, 4}, 3, 3}, {{2, 3}, 2, 1}, {{1, 3, 2}, 3, 4}, {{3, 2, 1, 5}, 4, 4}, {{1, 2}, 1, 2},
  };
  for (const Case& c : cases) {
    std::vector<Markedsobjekt> objects(c.numbers.size());
    for (std::size_t i = 0; i < c.numbers.size(); ++i) objects[i].Nummer = c.numbers[i];
    EXPECT_EQ(FinnLedigObjektnummer(c.count, objects), c.expected) << ::testing::PrintToString(c.numbers);
  }
}

// One contract's periods and the arrays the pattern is written into.
struct Pattern {
  std::vector<std::int32_t> ends;
  std::vector<float> prices, volumes, powers, percents;
  // Room for four contract periods, against 20 points in the pattern arrays; a contract with more
  // periods needs its own array.
  std::array<std::int32_t, 4> reduced{};
  std::array<std::int32_t, 20> point_ends{};
  std::array<float, 20> point_prices{}, quantities{};
  std::array<float, 20> point_volumes{};
  std::int32_t points = -1;

  int make(std::int32_t N) {
    // Sets the volumes to -1 first, so that a volume the function leaves alone can be told from
    // one written as 0.
    point_volumes.fill(-1.0F);
    return LagUkemonstertabell(static_cast<std::int32_t>(ends.size()), {ends, prices, volumes, powers, percents}, N,
                               points, {reduced, point_ends, point_prices, quantities, point_volumes});
  }
};

TEST(LagUkemonstertabell, HalfOfTenGwhAtTenMwEndingInWeekTwenty) {
  // D = 5 GWh, G = 1.68 GWh a week: 2.98 weeks, rounded up to k = 3, q = 5/3.
  Pattern p{{20}, {7.0F}, {10.0F}, {10.0F}, {50.0F}};
  ASSERT_EQ(p.make(52), 0);
  ASSERT_EQ(p.points, 4);
  EXPECT_EQ(p.reduced[0], 17);
  // The three delivery weeks are 18 to 20, so the zero stretch ends at 20 - 3 = 17. Week 20 has a
  // point of its own because it alone carries the volume, 3 x 5/3 = 5; weeks 18 and 19 share the
  // point ending at 19. A last point with zeros fills up to week 52.
  const std::array<std::int32_t, 4> ends{17, 19, 20, 52};
  const std::array<float, 4> prices{0.0F, 7.0F, 7.0F, 0.0F};
  const std::array<float, 4> quantities{0.0F, 5.0F / 3.0F, 5.0F / 3.0F, 0.0F};
  const std::array<float, 4> volumes{0.0F, 0.0F, 5.0F, 0.0F};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(p.point_ends[i], ends[i]);
    EXPECT_FLOAT_EQ(p.point_prices[i], prices[i]);
    EXPECT_FLOAT_EQ(p.quantities[i], quantities[i]);
    EXPECT_FLOAT_EQ(p.point_volumes[i], volumes[i]);
  }
}

TEST(LagUkemonstertabell, FullDeliveryAndCutPeriods) {
  {
    SCOPED_TRACE("every period above 99.99 per cent: reduced end weeks equal the end weeks");
    // Both percentages exceed 99.99, so nothing is left to place and each period gives just one
    // point, followed by the one that fills up to week 52.
    Pattern p{{10, 30}, {5.0F, 6.0F}, {10.0F, 10.0F}, {10.0F, 10.0F}, {100.0F, 99.995F}};
    ASSERT_EQ(p.make(52), 0);
    EXPECT_EQ(p.reduced[0], 10);
    EXPECT_EQ(p.reduced[1], 30);
    ASSERT_EQ(p.points, 3);
    EXPECT_EQ(p.point_ends[0], 10);
    EXPECT_EQ(p.point_ends[1], 30);
    EXPECT_EQ(p.point_ends[2], 52);
    // Those points keep the volume the caller's array held.
    EXPECT_EQ(p.point_volumes[0], -1.0F);
    EXPECT_EQ(p.point_volumes[2], 0.0F);
  }
  {
    SCOPED_TRACE("a period ending after N, placed partly before N; later periods ignored");
    Pattern p{{53, 80}, {7.0F, 9.0F}, {10.0F, 10.0F}, {10.0F, 10.0F}, {50.0F, 50.0F}};
    ASSERT_EQ(p.make(52), 0);
    // The array starts as zeros in Pattern, so 0 is also what an entry left unwritten shows.
    EXPECT_EQ(p.reduced[0], 0);
    EXPECT_EQ(p.reduced[1], 0);
    ASSERT_EQ(p.points, 1);
    EXPECT_EQ(p.point_ends[0], 52);
    // The placement needs three weeks, 51 to 53, as in the first test. Week 53 lies beyond N, so
    // two weeks at 5/3 remain and the volume is 10/3, not 5.
    EXPECT_FLOAT_EQ(p.quantities[0], 5.0F / 3.0F);
    EXPECT_FLOAT_EQ(p.point_volumes[0], 5.0F / 3.0F * 2.0F);  // weeks 51 and 52
  }
  {
    SCOPED_TRACE("a period ending so late that nothing falls before N");
    Pattern p{{60}, {7.0F}, {10.0F}, {10.0F}, {50.0F}};
    ASSERT_EQ(p.make(52), 0);
    // 60 - 3 = 57 is already past week 52, so the pattern is a single point with quantity 0.
    EXPECT_EQ(p.reduced[0], 57);
    ASSERT_EQ(p.points, 1);
    EXPECT_EQ(p.quantities[0], 0.0F);
  }
  {
    SCOPED_TRACE("an unused share under half a week: nothing to place");
    // Half of 0.01 GWh is 0.005 GWh; at 1.68 GWh a week that is about 0.003 weeks. It is dropped
    // instead of being rounded up to one week, so the reduced end week stays 20.
    Pattern p{{20}, {7.0F}, {0.01F}, {10.0F}, {50.0F}};
    ASSERT_EQ(p.make(52), 0);
    EXPECT_EQ(p.reduced[0], 20);
    ASSERT_EQ(p.points, 2);
    EXPECT_EQ(p.quantities[0], 0.0F);
  }
}

TEST(LagUkemonstertabell, RefusesZeroPowerAndTooFewPoints) {
  // Power 0 would make the weekly energy 0, and the number of weeks is found by dividing by it, so
  // the call must return 1.
  Pattern zero{{20}, {7.0F}, {10.0F}, {0.0F}, {50.0F}};
  EXPECT_EQ(zero.make(52), 1);
  Pattern many;
  for (std::int32_t e = 4; e <= 52; e += 4) {  // 13 periods need more than 20 points
    many.ends.push_back(e);
    many.prices.push_back(1.0F);
    many.volumes.push_back(1.0F);
    many.powers.push_back(10.0F);
    many.percents.push_back(50.0F);
  }
  // Thirteen entries are needed and Pattern's own array has four, so the function is called
  // directly here instead of through make().
  std::vector<std::int32_t> reduced(many.ends.size());
  EXPECT_EQ(LagUkemonstertabell(static_cast<std::int32_t>(many.ends.size()),
                                {many.ends, many.prices, many.volumes, many.powers, many.percents}, 52, many.points,
                                {reduced, many.point_ends, many.point_prices, many.quantities, many.point_volumes}),
            1);
}

}  // namespace
}  // namespace vardolin
