// Tests of the area containers: releases of empty and filled records (a
// shared week list freed once, owned parts gone), the growth of the
// partial-load and market-object lists (same size, smaller size with its
// warning block, unallocated list), and the drawing-object test by key.
#include "area/records/area_containers.hpp"
#include "support/stdout_capture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vardolin::test {
namespace {

// Builds a filled table for the tests below. The count follows the week list alone; the length of
// the values is not compared with it, so callers pass lists of equal length.
std::unique_ptr<Ukeverditabell> tabell(std::vector<std::int32_t> uker, std::vector<float> verdier) {
  auto t = std::make_unique<Ukeverditabell>();
  // The count is taken before the list is moved away, because the parameter no longer holds the
  // weeks afterwards.
  t->Antall = static_cast<std::int32_t>(uker.size());
  t->AntallLest = t->Antall;
  t->Sluttuker = std::move(uker);
  t->Verdier = std::move(verdier);
  // These copies are made from the members, not from the parameters, which have already been moved
  // from. The result is two separate lists with equal content.
  t->SluttukerLest = t->Sluttuker;
  t->VerdierLest = t->Verdier;
  return t;
}

// Each release function gets a null pointer or an empty vector, the state a record is in when its
// part was never read. The references must still be empty afterwards, and not a single character
// may be printed.
TEST(AreaContainers, ReleasingEmptyReferencesAndListsDoesNothingAndSaysNothing) {
  const std::string out = stdout_of([] {
    std::unique_ptr<Ukeverditabell> t;
    FrigiUkeverditabell(t);
    std::unique_ptr<Uketabellsett> s;
    FrigiUketabellsett(s);
    std::unique_ptr<Magasinpost> m;
    FrigiMagasinpost(m);
    std::unique_ptr<Seriepost> sp;
    FrigiSeriepost(sp);
    std::unique_ptr<Energiserier> e;
    FrigiEnergiserier(e);
    std::unique_ptr<Prisavhengighetskurve> k;
    FrigiDellasttabell(k);
    std::vector<Dellast> d;
    FrigiDellaster(d);
    std::vector<Seriepost> parker;
    FrigiVindparker(parker);
    std::vector<Profil> p;
    FrigiProfiler(p);
    std::vector<Profilarkiv> a;
    FrigiProfilarkiver(a);
    std::vector<PrisRekke> r;
    FrigiPrisrekker(r);
    EXPECT_FALSE(t || s || m || sp || e || k);
    EXPECT_TRUE(d.empty() && parker.empty() && p.empty() && a.empty() && r.empty());
  });
  EXPECT_EQ(out, "");
}

// A reservoir whose weekly-limit set shares one week list: the other three
// tables own no weeks and view the first table's list; the release frees
// the list once (a second free would be caught by the address sanitizer).
TEST(AreaContainers, ReservoirWithSharedWeekListIsReleasedOnce) {
  auto magasin = std::make_unique<Magasinpost>();
  magasin->Ukegrenser = lag_uketabellsett();
  auto& sett = *magasin->Ukegrenser;
  // Table numbers start at 1. The created set already holds its tables, so the loop below can fill
  // tables 2 to 4 without allocating them.
  sett.tabell(1) = tabell({1, 2, 3}, {10.0F, 11.0F, 12.0F});
  for (int k = 2; k <= 4; ++k) {
    sett.tabell(k)->Antall = 3;
    // For k = 2 this gives 2, 4 and 6. The weeks are left out on purpose of the test, so these
    // tables have a count of 3 but no list of their own.
    sett.tabell(k)->Verdier = {1.0F * k, 2.0F * k, 3.0F * k};
  }
  sett.DeltUkeliste = true;
  for (int k = 1; k <= 4; ++k) {
    // Comparing addresses, not contents, proves that every table views the list of table 1; an
    // equal copy would fail here.
    EXPECT_EQ(sett.uker(k).data(), sett.tabell(1)->Sluttuker.data()) << k;
    EXPECT_EQ(sett.uker(k).size(), 3U);
  }
  // A capacity of 0 shows that table 3 never got storage for weeks, so asking for its weeks did
  // not fill it in behind the scenes.
  EXPECT_EQ(sett.tabell(3)->Sluttuker.capacity(), 0U);
  magasin->Prosenttabeller = lag_uketabellsett();
  // This set leaves the sharing flag alone, so table 1 reports no weeks although table 2 has two.
  magasin->Prosenttabeller->tabell(2) = tabell({5, 52}, {80.0F, 90.0F});
  EXPECT_TRUE(magasin->Prosenttabeller->uker(1).empty());
  EXPECT_EQ(magasin->Prosenttabeller->uker(2).size(), 2U);  // own list when nothing is shared
  // One call has to take both sets with it, the one with the shared list and the one with separate
  // lists.
  FrigiMagasinpost(magasin);
  EXPECT_FALSE(magasin);
}

TEST(AreaContainers, ReleasedWeekTableHasItsCountsClearedFirst) {
  std::unique_ptr<Uketabellsett> sett = lag_uketabellsett();
  sett->tabell(1) = tabell({1, 52}, {1.0F, 2.0F});
  FrigiUketabellsett(sett);
  EXPECT_FALSE(sett);
  Seriepost park;
  park.Uketabell = tabell({10}, {0.5F});
  park.Tabell1 = {1.0F};
  // Only the middle one of three parks owns a week table, so the release has to pass parks with
  // and without one.
  std::vector<Seriepost> parker(3);
  parker[1] = std::move(park);
  FrigiVindparker(parker);
  EXPECT_TRUE(parker.empty());
  // Emptying the vector alone would keep room for three parks; a capacity of 0 means the storage
  // itself was given back.
  EXPECT_EQ(parker.capacity(), 0U);
}

TEST(AreaContainers, EnergySeriesSetIsCreatedWithThreeSeriesAndTenParksAndReleasedWhole) {
  auto serier = lag_energiserier();
  // The three series are dereferenced further down, so a missing one has to stop the test here.
  ASSERT_TRUE(serier->Regulert && serier->Uregulert && serier->Fastkraft);
  ASSERT_EQ(serier->Vindparker.size(), 10U);
  EXPECT_FLOAT_EQ(serier->Vindparker[9].Verdi, 1.0F);
  EXPECT_FALSE(serier->Vindparker[0].Uketabell);
  // Week tables are hung on three levels: on one of the named series, on a park in the middle of
  // the list and on the set itself. The single release below must reach them all.
  serier->Regulert->Uketabell = tabell({1, 52}, {1.0F, 1.0F});
  serier->Vindparker[4].Uketabell = tabell({7}, {2.0F});
  serier->Uketabell = tabell({3}, {3.0F});
  FrigiEnergiserier(serier);
  EXPECT_FALSE(serier);
}

TEST(AreaContainers, PriceSeriesWithOnePeriodReleasesTheViewedRowOnce) {
  std::vector<PrisRekke> rekker(2);
  // One load period: UkeM views the single row of Prisavsn.
  rekker[0].NPENM = 1;
  rekker[0].Prisavsn.allocate({1, 1}, {1, 4});
  // A span owns nothing, so the row belongs to Prisavsn alone and must be freed through it, not
  // through UkeM.
  rekker[0].UkeM = std::span<float>(rekker[0].Prisavsn.data(), 4);
  // Two load periods: UkeM has its own storage.
  rekker[1].NPENM = 2;
  rekker[1].Prisavsn.allocate({1, 1}, {2, 4});
  rekker[1].UkeM_storage.allocate({1}, {4});
  rekker[1].UkeM = std::span<float>(rekker[1].UkeM_storage.data(), 4);
  // Both kinds of record are released in one call, so the function has to tell them apart record
  // by record.
  const std::string out = stdout_of([&] { FrigiPrisrekker(rekker); });
  EXPECT_TRUE(rekker.empty());
  EXPECT_EQ(out, "");
}

TEST(AreaContainers, PartialLoadListReleaseTakesEveryOwnedPart) {
  std::vector<Dellast> d(kAntallDellaster);
  d[0].Perioder.resize(2);
  d[0].Kurve = std::make_unique<Prisavhengighetskurve>();
  d[0].Kurve->Priser = {1.0F, 2.0F};
  // Index 39 needs a list of at least 40 records. With parts on the first and the 40th record, a
  // release that stopped early would leave one behind.
  d[39].Tillegg.resize(1);
  FrigiDellaster(d);
  EXPECT_TRUE(d.empty());
}

// ----------------------------------------------------------- reallocation

TEST(AreaContainers, PartialLoadsReallocatedToTheSameSizeMoveEveryRecord) {
  std::vector<Dellast> d(3);
  for (int i = 0; i < 3; ++i) {
    d[static_cast<std::size_t>(i)].Nummer = 10 + i;
    d[static_cast<std::size_t>(i)].Navn = "Last" + std::to_string(i);
    // The records get 1, 2 and 3 periods, so records that were swapped or mixed up would show in
    // the sizes.
    d[static_cast<std::size_t>(i)].Perioder.resize(static_cast<std::size_t>(i + 1));
  }
  d[2].Kurve = std::make_unique<Prisavhengighetskurve>();
  // The addresses are noted before the call, since only they can tell a moved part from an equal
  // copy later.
  const auto* kurve = d[2].Kurve.get();
  const auto* perioder = d[1].Perioder.data();
  std::string out;
  // The start value is neither 0 nor -1, so the check below passes only if the call really set the
  // status.
  int status = -99;
  // An unchanged size, 3 to 3, counts as success: status 0 and no warning.
  out = stdout_of([&] { status = reallok_dellaster(d, 3); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "");
  ASSERT_EQ(d.size(), 3U);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d[static_cast<std::size_t>(i)].Nummer, 10 + i);
    EXPECT_EQ(d[static_cast<std::size_t>(i)].Perioder.size(), static_cast<std::size_t>(i + 1));
  }
  // Owned parts are handed over, not copied.
  EXPECT_EQ(d[2].Kurve.get(), kurve);
  EXPECT_EQ(d[1].Perioder.data(), perioder);

  // Growing from 3 to 5 keeps records 0 to 2 and adds records 3 and 4 with default values.
  status = reallok_dellaster(d, 5);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(d.size(), 5U);
  EXPECT_EQ(d[2].Navn, "Last2");
  EXPECT_EQ(d[4].Nummer, 0);
  EXPECT_EQ(d[4].Modus, "aut");  // a default record
}

TEST(AreaContainers, ReallocationToASmallerSizeKeepsTheListAndWarns) {
  std::vector<Dellast> d(4);
  d[3].Nummer = 7;
  int status = 0;
  // Going from 4 to 2 is refused with -1. The last record is checked as well, because it is among
  // those a real cut would have lost.
  std::string out = stdout_of([&] { status = reallok_dellaster(d, 2); });
  EXPECT_EQ(status, -1);
  EXPECT_EQ(d.size(), 4U);
  EXPECT_EQ(d[3].Nummer, 7);
  EXPECT_EQ(out,
            " \n"
            " Warning ENMDAT::reallok_dellaster():       old_size >= new_size\n"
            "   Will not reallocate, but keep the old size.\n"
            "   old_size: 4\n"
            "   new_size: 2\n"
            " \n");

  Markedsobjekter liste;
  // The capacity is a field of its own next to the vector, so the test has to set both to the same
  // number.
  liste.Objekter.resize(50);
  liste.Kapasitet = 50;
  liste.Antall = 3;
  // One less than the present capacity is already refused, which pins the limit from below.
  out = stdout_of([&] { status = reallok_trinn(liste, 49); });
  EXPECT_EQ(status, -1);
  EXPECT_EQ(liste.Kapasitet, 50);
  EXPECT_EQ(liste.Objekter.size(), 50U);
  // The whole text is compared. This block has no line naming the function, unlike the one for
  // partial loads.
  EXPECT_EQ(out,
            " \n"
            "   Will not reallocate, but keep the old size.\n"
            "   old_size: 50\n"
            "   new_size: 49\n"
            " \n");
}

TEST(AreaContainers, UnallocatedListsReallocatedGetDefaultRecords) {
  std::vector<Dellast> d;
  EXPECT_EQ(reallok_dellaster(d, 40), 0);
  ASSERT_EQ(d.size(), 40U);
  EXPECT_EQ(d[39].Nummer, 0);
  EXPECT_FALSE(d[39].Kurve);

  Markedsobjekter liste;
  // Here the call also has to set the capacity field, not only fill the vector.
  EXPECT_EQ(reallok_trinn(liste, 50), 0);
  EXPECT_EQ(liste.Kapasitet, 50);
  ASSERT_EQ(liste.Objekter.size(), 50U);
  // Object numbers start at 1, so 50 is the last object and the defaults reach the end of the
  // list.
  EXPECT_EQ(liste.objekt(50).Vannkode, "TAPP");
  EXPECT_FLOAT_EQ(liste.objekt(50).Prosent1, 100.0F);
}

TEST(AreaContainers, MarketObjectsGrownKeepTheirCountsAndTables) {
  Markedsobjekter liste;
  liste.Objekter.resize(2);
  liste.Kapasitet = 2;
  liste.Antall = 2;
  liste.AntallLest = 2;
  liste.objekt(2).Nummer = 42;
  liste.objekt(2).Pris = tabell({52}, {31.5F});
  const auto* pris = liste.objekt(2).Pris.get();
  // The capacity goes from 2 to 52, while the two counts stay at 2, since growth adds room and not
  // objects.
  ASSERT_EQ(reallok_trinn(liste, 52), 0);
  EXPECT_EQ(liste.Kapasitet, 52);
  EXPECT_EQ(liste.Antall, 2);
  EXPECT_EQ(liste.AntallLest, 2);
  EXPECT_EQ(liste.objekt(2).Nummer, 42);
  // The price table keeps its address: it was handed over to the new list, not rebuilt.
  EXPECT_EQ(liste.objekt(2).Pris.get(), pris);
}

// ------------------------------------------------------------ ErTappeobjekt

struct TappeCase {
  // Also used as the suffix of the test name, so it must be unique and consist of letters, digits
  // and underscores.
  const char* navn;
  std::int32_t key;
  bool forste;                       // first week table present
  bool andre;                        // second week table present
  // Used only when the second table is present; the cases without one leave both lists empty.
  std::vector<std::int32_t> uker2;   // second table's weeks (first: 1, 20, 52)
  std::vector<float> verdier2;       // second table's values (first: 5, 6, 7)
  const char* kode;
  bool tapp;
};

class ErTappeobjektTable : public ::testing::TestWithParam<TappeCase> {};

TEST_P(ErTappeobjektTable, GivesTheDrawingFlagByKey) {
  const TappeCase& c = GetParam();
  Markedsobjekt o;
  o.KATNR = c.key;
  o.Vannkode = c.kode;
  // A table that is not present stays a null pointer, which is a different input from an empty
  // table.
  if (c.forste) o.Uketabell = tabell({1, 20, 52}, {5.0F, 6.0F, 7.0F});
  if (c.andre) o.Mengde = tabell(c.uker2, c.verdier2);
  EXPECT_EQ(ErTappeobjekt(o), c.tapp);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ErTappeobjektTable,
    ::testing::Values(
        TappeCase{"key6_equal", 6, true, true, {1, 20, 52}, {5.0F, 6.0F, 7.0F}, "TAPP", true},
        TappeCase{"key6_one_value_differs", 6, true, true, {1, 20, 52}, {5.0F, 6.5F, 7.0F}, "TAPP", false},
        TappeCase{"key6_one_week_differs", 6, true, true, {1, 21, 52}, {5.0F, 6.0F, 7.0F}, "TAPP", false},
        TappeCase{"key7_other_count", 7, true, true, {1, 20}, {5.0F, 6.0F}, "TAPP", false},
        TappeCase{"key6_no_second", 6, true, false, {}, {}, "TAPP", false},
        TappeCase{"key7_no_first", 7, false, true, {1}, {1.0F}, "VANN", true},
        TappeCase{"key7_neither", 7, false, false, {}, {}, "TAPP", false},
        TappeCase{"key12_vann", 12, false, false, {}, {}, "VANN", false},
        TappeCase{"key13_tapp", 13, false, false, {}, {}, "TAPP", true},
        TappeCase{"key13_blank", 13, false, false, {}, {}, "", true},
        TappeCase{"key1_vann", 1, false, false, {}, {}, "VANN", true},
        TappeCase{"key40", 40, true, false, {}, {}, "VANN", true}),
    [](const ::testing::TestParamInfo<TappeCase>& info) { return std::string(info.param.navn); });

}  // namespace
}  // namespace vardolin::test
