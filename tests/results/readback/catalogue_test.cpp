// The read-back catalogue: slots taken, found, reused after a release and
// refused past the 100th; releases by file and by list; the description
// loaded once per entry (same_periods, a missing series); and enmres_close
// emptying the catalogue and both series caches.
#include "readback_fixture.hpp"

#include "results/enmres/enmres_results.hpp"
#include "results/enmres/enmres_state.hpp"
#include "results/readback/resseries_catalogue.hpp"
#include "results/readback/resseries_read.hpp"
#include "results/readback/series_cache.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace vardolin {
namespace {

using test::ResultFileSpec;

// These tests drive the catalogue by its add, find and release calls and by the read routines,
// then check the shared module state directly: live_count, slot_count and the fields of single
// slots. Most entries name files that no test writes, since an entry is only a name triple until a
// read or resseries_prepare loads its description. Tests that need stored values make a real file
// first. Expected slot numbers depend on the order of the calls in a test, so moving an add or a
// release changes them.
class CatalogueTest : public test::EnmresTest {};

// Returns a pointer into the catalogue's own slots, not a copy, so the caller owns nothing. A
// failed add is reported but does not stop the test, and the pointer may then be null.
result_series_handle* add(std::string_view file, std::string_view group, std::string_view series) {
  result_series_handle* e = nullptr;
  EXPECT_EQ(resseries_add(e, file, group, series), 0);
  return e;
}

// Slot numbers count from 1: the entry at slots[0] gives 1. The subtraction holds only for a
// pointer into the slots array, so null must not be passed.
std::int32_t slot_of(const result_series_handle* e) {
  return static_cast<std::int32_t>(e - resseries_catalogue().slots.data()) + 1;
}

TEST_F(CatalogueTest, ReleasedSlotsAreTakenAgainBeforeTheCatalogueGrows) {
  const result_series_catalogue& c = resseries_catalogue();
  for (const char* s : {"price", "spillage", "reservoir"}) add("A.h5", "market_results", s);
  EXPECT_EQ(slot_of(add("B.h5", "market_results", "price")), 4);
  resseries_release("A.h5");
  // live_count counts entries in use, while slot_count reaches up to the highest used slot. With
  // slots 1 to 3 emptied and B.h5 in slot 4 they are 1 and 4.
  EXPECT_EQ(c.live_count, 1);
  EXPECT_EQ(c.slot_count, 4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c.slots[static_cast<std::size_t>(i)].series_name, "");
  // New entries take the lowest empty slot, so C.h5 gets 1 and 2 and slot 3 stays empty.
  EXPECT_EQ(slot_of(add("C.h5", "hydro_results", "spillage")), 1);
  EXPECT_EQ(slot_of(add("C.h5", "hydro_results", "reservoir")), 2);
  // Once the last entry goes, slot_count falls from 4 to 0 and numbering starts at 1 again.
  resseries_release("B.h5");
  resseries_release("C.h5");
  EXPECT_EQ(c.live_count, 0);
  EXPECT_EQ(c.slot_count, 0);
  EXPECT_EQ(slot_of(add("D.h5", "hydro_results", "spillage")), 1);
}

TEST_F(CatalogueTest, TheHundredAndFirstEntryIsRefused) {
  // The loop stops at 99 so that B.h5 takes the 100th slot; releasing that file later frees
  // exactly one known place.
  for (int i = 1; i < kCatalogueSlots; ++i) add("A.h5", "market_results", "s" + std::to_string(i));
  add("B.h5", "market_results", "price");
  result_series_handle* e = nullptr;
  const std::string text =
      test::stdout_of([&] { EXPECT_EQ(resseries_add(e, "A.h5", "market_results", "one_more"), kCatalogueFull); });
  EXPECT_EQ(text, " error: list of timeseries results is full (100 entries)\n");
  EXPECT_EQ(e, nullptr);
  EXPECT_EQ(resseries_catalogue().slot_count, kCatalogueSlots);
  EXPECT_EQ(resseries_catalogue().live_count, kCatalogueSlots);
  // A read-back routine reports it in its status and leaves its output.
  int status = 0;
  std::vector<float> out(2, -1.0F);
  // The call sits in stdout_of only to keep its error line out of the test output. The refusal
  // comes before any prefill, so the -1 values survive.
  test::stdout_of([&] { resseries_read_weekly("C.h5", "hydro_results", "reservoir", 2, 1, 1, 1, out, 3, status); });
  EXPECT_EQ(status, kCatalogueFull);
  EXPECT_EQ(out, (std::vector<float>{-1, -1}));
  // After a release the slot is taken again.
  resseries_release("B.h5");
  EXPECT_EQ(resseries_catalogue().live_count, kCatalogueSlots - 1);
  EXPECT_EQ(resseries_add(e, "A.h5", "market_results", "one_more"), 0);
  EXPECT_EQ(slot_of(e), kCatalogueSlots);
}

TEST_F(CatalogueTest, FindIgnoresTrailingBlanksAndAddsNothing) {
  int status = 0;
  result_series_handle* e = nullptr;
  resseries_find(status, e, "A.h5", "market_results", "price");
  EXPECT_EQ(status, -1);
  EXPECT_EQ(e, nullptr);
  const result_series_handle* added = add("A.h5", "market_results", "price");
  // Blanks are added to all three names, and the same entry must come back, not an equal one in
  // another slot.
  resseries_find(status, e, "A.h5   ", "market_results ", "price  ");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(e, added);
  resseries_find(status, e, "A.h5", "market_results", "spillage");
  EXPECT_EQ(status, -1);
  EXPECT_EQ(resseries_catalogue().live_count, 1);
}

TEST_F(CatalogueTest, ReleaseWithAListDropsOnlyListedResultGroupSeries) {
  add("A.h5", "price_el_power_results", "price_elastic_power");
  add("A.h5", "hydro_results", "spillage");
  add("A.h5", "market_results", "price");
  add("B.h5", "hydro_results", "spillage");
  // Only two of the ten elements are filled; the others stay empty strings.
  std::array<std::string, 10> list{"spillage", "price_elastic_power"};

  resseries_release("A.h5", list, false);  // the switch false drops nothing
  EXPECT_EQ(resseries_catalogue().live_count, 4);
  EXPECT_EQ(list[0], "spillage");

  // Of the A.h5 entries only spillage goes: price is not listed, and price_elastic_power is listed
  // but kept. The spillage of B.h5 stays because the file differs. Slot 2 is emptied in place, and
  // later entries do not move down.
  resseries_release("A.h5", list);
  EXPECT_EQ(resseries_catalogue().live_count, 3);
  EXPECT_EQ(list[0], "");                     // the used element is blanked
  EXPECT_EQ(list[1], "price_elastic_power");  // a group a list never drops
  const auto& slots = resseries_catalogue().slots;
  EXPECT_EQ(slots[0].series_name, "price_elastic_power");
  EXPECT_EQ(slots[1].series_name, "");
  EXPECT_EQ(slots[2].series_name, "price");
  EXPECT_EQ(slots[3].file_name, "B.h5");

  // This also drops price_elastic_power, which the list could not, and leaves only B.h5.
  resseries_release("A.h5");  // without a list: every entry of the file
  EXPECT_EQ(resseries_catalogue().live_count, 1);
}

TEST_F(CatalogueTest, SeriesIsReadOnceAndEvaluatedFromMemory) {
  const std::string f = file("ENMRES.h5");
  test::write_result_file(f, ResultFileSpec{});
  int status = 0;
  std::vector<float> first(4), second(4);
  resseries_read_range(f, "market_results", "price", 2, 2, 1, 1, 1, first, 3, status);
  // The file changes; the entry keeps what it read.
  PArray<float, 3> other;
  // Three stored periods in each of 2 weeks give 6 steps, for 2 scenarios and one column. The
  // array is left at zero, so a second reading of the file would show as zeros in the result.
  other.allocate_extents({6, 2, 1});
  test::overwrite_series(f, "market_results", "price", other);
  resseries_read_range(f, "market_results", "price", 2, 2, 1, 1, 1, second, 3, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(first, second);
  // Stored periods 1 and 2 both hold 1000 + 100 + 10 + 1 = 1111, so their hour-weighted mean is
  // 1111 as well.
  EXPECT_FLOAT_EQ(second[0], test::default_value(1, 1, 1, 1));
  EXPECT_EQ(resseries_catalogue().live_count, 1);
  const result_series_handle& e = resseries_catalogue().slots[0];
  EXPECT_EQ(e.JSTART, 1);
  EXPECT_EQ(e.JSLUTT, 2);
  EXPECT_EQ(e.NSIM, 2);
  EXPECT_EQ(e.map_count, 1);
  // The default file has 3 stored periods against 2 aggregated ones, so the cross table has 3
  // places and same_periods is false.
  EXPECT_EQ(e.NPENM_U(1), 3);
  EXPECT_EQ(e.identity_cross.extent(1), 3);
  EXPECT_FALSE(e.same_periods);
}

TEST_F(CatalogueTest, SamePeriodsWhenStoredAndAggregatedTablesAgree) {
  struct Case {
    std::vector<std::int32_t> map;
    bool same;
  };
  // The hour tables are equal in both cases. Only the map differs: {1, 1, 2} puts stored period 2
  // into aggregated period 1, so equal hours alone are not enough.
  for (const Case& c : {Case{{1, 2, 3}, true}, Case{{1, 1, 2}, false}}) {
    // Both cases use the name SAME.h5 and an entry keeps what it read, so the set-up is run again
    // before each case.
    test::EnmresTest::SetUp();
    const std::string f = file("SAME.h5");
    ResultFileSpec spec;
    spec.hours = {40, 40, 88};
    spec.seq_hours = {40, 40, 88};
    spec.map = c.map;
    test::write_result_file(f, spec);
    result_series_handle* e = add(f, "market_results", "price");
    int status = 0;
    resseries_prepare(*e, f, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(e->exists);
    EXPECT_EQ(e->same_periods, c.same);
  }
}

TEST_F(CatalogueTest, MissingSeriesGivesThreeLinesAndStatusOne) {
  const std::string f = file("ENMRES.h5");
  test::write_result_file(f, ResultFileSpec{});
  int status = 0;
  std::vector<float> out(4, -1.0F);
  const std::string text = test::stdout_of(
      [&] { resseries_read_range(f, "market_results", "wind_power", 2, 2, 1, 1, 1, out, 3, status); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(text, " cannot find timeseries : wind_power\n on                     : market_results\n"
                  " in file                : " + f + "\n");
  // A missing series leaves the output untouched, without even the prefill.
  EXPECT_EQ(out, (std::vector<float>(4, -1.0F)));
  EXPECT_TRUE(resseries_catalogue().slots[0].needs_open);  // tested again next time
}

TEST_F(CatalogueTest, CloseEmptiesTheCatalogueAndBothCaches) {
  const std::string f = file("ENMRES.h5");
  ResultFileSpec spec;
  spec.own = 1;
  test::write_result_file(f, spec);
  std::vector<float> values(10, 0.0F);
  // The two caches must really be filled here, or the checks after the close would prove nothing;
  // hence ASSERT, and own = 1 above for the own_ groups.
  ASSERT_EQ(enmres_series_values(f, 1, values, 1, 1, 1), 0);
  ASSERT_EQ(enmres_own_series_values(f, 1, values, 1, 1, 1), 0);
  int status = 0;
  std::vector<float> out(4);
  resseries_read_range(f, "market_results", "price", 2, 2, 1, 1, 1, out, 3, status);
  // This file is never written, yet the read leaves an entry for it in slot 2.
  resseries_read_range("OTHER.h5", "market_results", "price", 2, 2, 1, 1, 1, out, 3, status);
  EnmresState& s = enmres_state();
  EXPECT_FALSE(s.standard_series_cache.slots.empty());
  EXPECT_TRUE(s.own_series_cache.read[0]);
  EXPECT_TRUE(s.read_open);

  // Only this file's entry leaves the catalogue, whereas both series caches are emptied
  // completely, flags included.
  enmres_close(f);
  EXPECT_TRUE(s.standard_series_cache.slots.empty());
  EXPECT_TRUE(s.own_series_cache.slots.empty());
  for (const bool r : s.standard_series_cache.read) EXPECT_FALSE(r);
  for (const bool r : s.own_series_cache.read) EXPECT_FALSE(r);
  EXPECT_EQ(s.catalogue.live_count, 1);  // the other file's entry stays
  EXPECT_EQ(s.catalogue.slots[1].file_name, "OTHER.h5");
  EXPECT_FALSE(s.read_open);
  resseries_release("OTHER.h5");
  EXPECT_EQ(s.catalogue.slot_count, 0);
}

}  // namespace
}  // namespace vardolin
