// Series catalogue growth, series references, change-point segments and the
// run-length routines.
#include "series/catalog/tidsserie.hpp"
#include "series_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vardolin {
namespace {

using test::SeriesTest;

// Checks the catalogue, the series references, the segment lookup, the hand-over of a series and
// the run-length lists against values worked out by hand. The catalogue tests share one table,
// reached through Tidsserietabell(), so what one call leaves in its counters or storage decides
// what the next DimSeriekatalog does. They fix the shape first, fill entries or release the
// storage, then ask for a new shape and read the result. The other tests work on local objects and
// also check which fields a call leaves alone.
class CatalogTest : public SeriesTest {};

// Fills every entry of a rows x columns catalogue with recognisable data.
void fill_catalog(int rows, int columns, Prisavsnitt& link) {
  // Indices start at 1, and the storage must already hold rows x columns. Each entry keeps the
  // address of link, not a copy, so link must outlive every use of Prisavsn. Name, year and values
  // differ between cells, so an entry that lands in the wrong cell during growth shows up.
  Seriekatalog& c = Tidsserietabell();
  for (int r = 1; r <= rows; ++r) {
    for (int k = 1; k <= columns; ++k) {
      Tidsserie& e = c(r, k);
      e.Navn = "s" + std::to_string(r) + "_" + std::to_string(k);
      e.StartAar = 1990 + k;
      e.TypeFunk = kTypeFlexible;
      e.NSteg = 2;
      e.Val = {1.0 * r, 1.0 * k};
      e.Steg = {1, 100};
      e.Prisavsn = &link;
    }
  }
}

// Each case starts from 5 x 3. Rows grow by 100 for each missing row: asking for 8 misses 3,
// giving 5 + 3 * 100 = 305. Columns grow to just the number asked for.
struct GrowCase {
  int rows, columns;            // asked for
  int want_rows, want_columns;  // storage afterwards
};

TEST_F(CatalogTest, GrowsByHundredRowsPerMissingRowAndNeverShrinks) {
  const GrowCase cases[] = {
      {6, 3, 105, 3},  // one row missing: 100 new rows
      {8, 3, 305, 3},  // three rows missing
      {5, 4, 5, 4},    // columns grow alone
      {3, 2, 5, 3},    // fewer rows and columns: nothing changes
      {5, 3, 5, 3},
  };
  for (const GrowCase& g : cases) {
    SCOPED_TRACE(std::to_string(g.rows) + "x" + std::to_string(g.columns));
    // Since the table never shrinks, the 305 rows of one case would otherwise carry over and spoil
    // the wanted 5 of a later one.
    reset_series_catalog();
    Prisavsnitt link = test::two_period_definition(100);
    DimSeriekatalog(5, 3);
    fill_catalog(5, 3, link);
    // Set by hand to tell the rows in use from the rows stored: growth must leave it at 5 even
    // when storage reaches 105 or 305.
    Tidsserietabell().rows_in_use = 5;
    DimSeriekatalog(g.rows, g.columns);
    Seriekatalog& c = Tidsserietabell();
    EXPECT_EQ(c.rows, g.want_rows);
    EXPECT_EQ(c.columns, g.want_columns);
    EXPECT_EQ(c.rows_in_use, 5);
    for (int r = 1; r <= 5; ++r) {
      for (int k = 1; k <= 3; ++k) {
        const Tidsserie& e = c(r, k);
        EXPECT_EQ(e.Navn, "s" + std::to_string(r) + "_" + std::to_string(k));
        EXPECT_EQ(e.StartAar, 1990 + k);
        EXPECT_EQ(e.Val, (std::vector<double>{1.0 * r, 1.0 * k}));
        EXPECT_EQ(e.Steg, (std::vector<std::int32_t>{1, 100}));
        EXPECT_EQ(e.Prisavsn, &link);
      }
    }
    // Every new entry is a default series object.
    for (int r = 1; r <= g.want_rows; ++r) {
      for (int k = 1; k <= g.want_columns; ++k) {
        // The old 5 x 3 corner was checked above; what remains are added rows and, in the old
        // rows, added columns.
        if (r <= 5 && k <= 3) continue;
        const Tidsserie& e = c(r, k);
        EXPECT_EQ(e.Navn, "dummy");
        EXPECT_EQ(e.Enhet, "dummy");
        EXPECT_EQ(e.TimeStep, 1);
        EXPECT_EQ(e.NSteg, 0);
        EXPECT_TRUE(e.Val.empty());
        EXPECT_EQ(e.Prisavsn, nullptr);
      }
    }
  }
}

TEST_F(CatalogTest, CounterResetLeavesNoRowInUse) {
  DimSeriekatalog(3, 2);
  Tidsserietabell().rows_in_use = 2;
  // Zeroed counters make the next request count as a first one, so 2 x 2 comes out exactly, with
  // no hundred-row step.
  NullstillSerieteller();
  EXPECT_EQ(Tidsserietabell().rows, 0);
  EXPECT_EQ(Tidsserietabell().columns, 0);
  EXPECT_EQ(Tidsserietabell().rows_in_use, 0);
  // The next request takes exactly the shape asked for.
  DimSeriekatalog(2, 2);
  EXPECT_EQ(Tidsserietabell().rows, 2);
  EXPECT_EQ(Tidsserietabell().columns, 2);
  DimSeriekatalog(4, 6);  // larger than the old storage
  EXPECT_EQ(Tidsserietabell().rows, 2 + 100 * (4 - 2));  // counters 2 x 2 after the reset
  EXPECT_EQ(Tidsserietabell().columns, 6);
}

TEST_F(CatalogTest, ReleasedStorageIsMadeAgainInsteadOfBeingRead) {
  DimSeriekatalog(3, 2);
  Tidsserietabell()(1, 1).Navn = "inflow";
  Tidsserietabell().rows_in_use = 2;
  FrigiSeriekatalog();
  // This reference is used across the later release and sizing calls, which relies on the table
  // object staying the same while its storage comes and goes.
  Seriekatalog& c = Tidsserietabell();
  EXPECT_EQ(c.rows, 3);  // the counters stay
  EXPECT_EQ(c.columns, 2);
  EXPECT_EQ(c.rows_in_use, 2);
  // The counters still say 3 x 2 here, so they can't tell whether an entry may be read; holds()
  // can.
  EXPECT_FALSE(c.holds(1, 1));
  // A request within the old counters still makes storage of that shape.
  DimSeriekatalog(2, 2);
  ASSERT_TRUE(c.holds(2, 2));
  EXPECT_EQ(c(1, 1).Navn, "dummy");
  // A larger one grows it with nothing of the released storage.
  FrigiSeriekatalog();
  DimSeriekatalog(4, 3);
  ASSERT_TRUE(c.holds(4, 3));
  // Exactly 4 rows: with no storage left to extend, the step of 100 per missing row does not
  // apply.
  EXPECT_EQ(c.rows, 4);
  EXPECT_EQ(c.columns, 3);
  EXPECT_EQ(c(1, 1).Navn, "dummy");
}

TEST_F(CatalogTest, InitSerieRefScalesByTheSeriesReference) {
  SerieRef ref;
  // Preset to nonzero values so that the checks below can tell "left alone" from "set to zero".
  ref.Rad = 7;
  ref.Omregning = 13;
  ASSERT_EQ(InitSerieRef(ref, "Inflow A  ", 250.0, 100.0, 4, true, 3), 0);
  EXPECT_EQ(ref.Navn, "Inflow A");
  EXPECT_DOUBLE_EQ(ref.Referanse, 250.0);
  // The scale is reference over divisor: 250 / 100 = 2.5.
  EXPECT_DOUBLE_EQ(ref.Skala, 2.5);
  EXPECT_EQ(ref.Nokkel, 4);
  EXPECT_TRUE(ref.BrukPrognose);
  ASSERT_EQ(ref.Kolonner.extent(1), 3);
  EXPECT_EQ(ref.Kolonner(3), 0);
  EXPECT_EQ(ref.Rad, 7);  // untouched
  EXPECT_EQ(ref.Omregning, 13);

  // A name longer than 100 characters is cut.
  ASSERT_EQ(InitSerieRef(ref, std::string(120, 'x'), 1.0, 1.0), 0);
  EXPECT_EQ(ref.Navn.size(), 100U);
}

TEST_F(CatalogTest, InitSerieRefRefusesAZeroDivisorAndIgnoresABlankName) {
  SerieRef ref;
  // Gives the reference a known state (scale 50 / 10 = 5) that each call below must leave whole,
  // key included.
  ASSERT_EQ(InitSerieRef(ref, "inflow", 50.0, 10.0, 2), 0);
  const struct {
    const char* name;
    double divisor;
    int status;
  } cases[] = {{"   ", 0.0, 0}, {"other", 0.0, 1}, {"other", std::numeric_limits<double>::denorm_min(), 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The blank name returns 0 even with a zero divisor, so it takes precedence over the divisor
    // check. In the last case the divisor is not zero, but 1e300 over it would overflow to
    // infinity, and that is refused too.
    EXPECT_EQ(InitSerieRef(ref, c.name, 1e300, c.divisor, 9), c.status);
    EXPECT_EQ(ref.Navn, "inflow");
    EXPECT_DOUBLE_EQ(ref.Referanse, 50.0);
    EXPECT_DOUBLE_EQ(ref.Skala, 5.0);
    EXPECT_EQ(ref.Nokkel, 2);
  }
}

TEST_F(CatalogTest, NullstillSerieRefKeepsTheKeyAndColumns) {
  SerieRef ref;
  ASSERT_EQ(InitSerieRef(ref, "inflow", 2.0, 1.0, 12, true, 2), 0);
  ref.Rad = 3;
  NullstillSerieRef(ref, 3);
  EXPECT_TRUE(ref.Navn.empty());
  EXPECT_EQ(ref.Rad, 0);
  // The optional second argument ends up here; left out, as in the last call, it gives 0.
  EXPECT_EQ(ref.Omregning, 3);
  EXPECT_FALSE(ref.BrukPrognose);
  EXPECT_EQ(ref.Referanse, 0.0);
  EXPECT_EQ(ref.Skala, 0.0);
  EXPECT_EQ(ref.Nokkel, 12);
  EXPECT_EQ(ref.Kolonner.extent(1), 2);
  NullstillSerieRef(ref);
  EXPECT_EQ(ref.Omregning, 0);
}

TEST_F(CatalogTest, FinnStegFindsTheSegmentOfAnHour) {
  // A segment runs from its own step up to the hour before the next: hour 24 is still in segment
  // 1, hour 25 opens segment 2. The last one has no end, so hour 500 is in segment 3.
  const Tidsserie s = test::make_series(kTypeFlexible, kAkkMean, {5, 6, 7}, {1, 25, 49});
  const struct {
    int hour, segment, next;
  } cases[] = {{1, 1, 2}, {24, 1, 2}, {25, 2, 3}, {30, 2, 3}, {48, 2, 3}, {49, 3, 4}, {500, 3, 4}};
  for (const auto& c : cases) {
    std::int32_t seg = 0, next = 0;
    FinnSteg(s, c.hour, seg, next);
    EXPECT_EQ(seg, c.segment) << "hour " << c.hour;
    // In the last segment next is one past the final point (4 of 3), so it must not index Steg
    // unchecked.
    EXPECT_EQ(next, c.next) << "hour " << c.hour;
  }
  const Tidsserie one = test::make_series(kTypeFlexible, kAkkMean, {5}, {1});
  std::int32_t seg = 0, next = 0;
  FinnSteg(one, 1000, seg, next);
  EXPECT_EQ(seg, 1);
  EXPECT_EQ(next, 2);
}

TEST_F(CatalogTest, FlyttTidsserieHandsArraysOverAndResetsTheSource) {
  Prisavsnitt link;
  Tidsserie source = test::make_series(kTypeDaily, kAkkSum, {1, 2, 3});
  source.Id = 9;
  source.StartAar = 2001;
  source.Prisavsn = &link;
  source.Reserve1 = 4;
  source.ReserveA = {1.5};
  Tidsserie target;
  FlyttTidsserie(source, target);
  EXPECT_EQ(target.Navn, "inflow");
  EXPECT_EQ(target.Id, 9);
  EXPECT_EQ(target.StartAar, 2001);
  EXPECT_EQ(target.NSteg, 3);
  EXPECT_EQ(target.Val, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(target.Prisavsn, &link);
  EXPECT_EQ(target.Reserve1, 0);  // not asked for
  EXPECT_EQ(source.Navn, "dummy");
  EXPECT_EQ(source.TimeStep, 1);
  EXPECT_EQ(source.NSteg, 0);
  EXPECT_TRUE(source.Val.empty());
  EXPECT_EQ(source.Prisavsn, nullptr);
  // The reserve fields stay behind with their values when not asked for, while the rest of the
  // source goes back to defaults.
  EXPECT_EQ(source.Reserve1, 4);

  Tidsserie kept = test::make_series(kTypeDaily, kAkkSum, {7, 8});
  Tidsserie other;
  FlyttTidsserie(kept, other, true, true);
  EXPECT_EQ(kept.NSteg, 2);  // the arrays stay with the source
  EXPECT_EQ(kept.Val.size(), 2U);
  EXPECT_TRUE(other.Val.empty());
  // The count follows the arrays: a target that got no values must not claim any steps.
  EXPECT_EQ(other.NSteg, 0);
}

TEST_F(CatalogTest, RunLengthListsAndTheirMean) {
  PArray<std::int32_t, 1> runs;
  runs.allocate_extents({2});
  PArray<std::int32_t, 2> repeats;
  repeats.allocate_extents({2, 4});
  PArray<double, 2> values;
  values.allocate_extents({2, 4});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Gives the runs 2 x 2.0, 1 x 3.0 and one NaN; the second NaN below opens a fourth, as NaN
  // equals nothing, itself included. That fills the four columns.
  for (double x : {2.0, 2.0, 3.0, nan}) ASSERT_EQ(TellRepetisjon(1, runs, repeats, values, x), 0);
  ASSERT_EQ(TellRepetisjon(1, runs, repeats, values, nan), 0);  // a NaN never extends a run
  EXPECT_EQ(runs(1), 4);
  EXPECT_EQ(repeats(1, 1), 2);
  EXPECT_EQ(repeats(1, 2), 1);
  EXPECT_EQ(TellRepetisjon(1, runs, repeats, values, 9.0), 1);  // no room for a fifth run
  EXPECT_EQ(TellRepetisjon(3, runs, repeats, values, 9.0), 1);  // no series 3

  for (double x : {4.0, 4.0, 4.0, 1.0}) ASSERT_EQ(TellRepetisjon(2, runs, repeats, values, x), 0);
  PArray<std::int32_t, 1> divisors;
  divisors.allocate_extents({2});
  divisors(2) = 5;
  divisors(1) = 1;
  PArray<double, 1> sums;
  sums.allocate_extents({2});
  sums(2) = 2.0;
  // It also keeps the NaN runs stored above out of the sum.
  runs(1) = 0;  // series 1 without runs is only divided
  sums(1) = 6.0;
  RepetisjonMiddel(2, divisors, runs, repeats, values, sums);
  // The runs are added to what the sum already holds, then divided: (2 + 12 + 1) / 5 = 3.
  EXPECT_DOUBLE_EQ(sums(2), (2.0 + 3 * 4.0 + 1.0) / 5);
  EXPECT_DOUBLE_EQ(sums(1), 6.0);
}

}  // namespace
}  // namespace vardolin
