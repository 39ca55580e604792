// Tests of the revision record's release and the list growth helper.
#include "restrictions/revision/revision_data.hpp"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <vector>

namespace vardolin {
namespace {

TEST(UtvidListe, GrowsWithMarginKeepsElementsAndWritesSizeBack) {
  std::vector<std::int32_t> list = {1, 2, 3, 4, 5, 6, 7, 8};
  std::int32_t wanted = 10;
  // With 8 elements held and 10 wanted the list is short, so the margin is added: 10 + 5 = 15. The
  // sum is written back through the argument, so a caller that still needs the plain count must
  // keep its own copy.
  UtvidListe(list, wanted, 5);
  EXPECT_EQ(wanted, 15);
  ASSERT_EQ(list.size(), 15u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(list[static_cast<std::size_t>(i)], i + 1);
}

TEST(UtvidListe, LargeEnoughListChangesNothingNotEvenTheSize) {
  std::vector<float> list(8, 2.5f);
  std::int32_t wanted = 8;
  // Holding 8 when 8 are wanted counts as enough, so the margin of 5 is not applied and the
  // argument stays 8.
  UtvidListe(list, wanted, 5);
  EXPECT_EQ(wanted, 8);
  EXPECT_EQ(list.size(), 8u);
  std::vector<double> empty;
  std::int32_t want2 = 3;
  UtvidListe(empty, want2);  // unallocated: allocated with the wanted size
  EXPECT_EQ(want2, 3);
  EXPECT_EQ(empty.size(), 3u);
}

TEST(FrigiRevisjonsdata, ReleasesListsKeepsCountsAndIsSafeTwice) {
  Revisjonsdata d;
  FrigiRevisjonsdata(d);  // never allocated
  d.StartUke.assign(4, 1);
  d.Virkningsgradskurve.assign(18, 1.0f);
  d.Maksmag.assign(52, 100.0f);
  d.nRev = 3;
  FrigiRevisjonsdata(d);
  // Capacity is tested rather than size, because clear() alone would empty a list and still keep
  // its storage.
  EXPECT_EQ(d.StartUke.capacity(), 0u);
  EXPECT_EQ(d.Virkningsgradskurve.capacity(), 0u);
  EXPECT_EQ(d.Maksmag.capacity(), 0u);
  // The counts outlive the lists. After a release nRev no longer says how many entries can be
  // read, so a loop up to nRev would index empty lists.
  EXPECT_EQ(d.nRev, 3);
  FrigiRevisjonsdata(d);
}

TEST(UtvidTabell, KeepsTheOldBlockAtItsPositionsAndAddsMarginsOnlyToShortDimensions) {
  // 2 x 3 table, column-major: (i, j) holds 10 * i + j.
  std::vector<std::int32_t> table = {11, 21, 12, 22, 13, 23};
  std::int32_t rows = 2, cols = 3, want_rows = 4, want_cols = 3;
  // Only the rows are short: 2 < 4 gives 4 + 1 = 5, while 3 columns meet the 3 wanted and their
  // margin of 7 is left out, so the table becomes 5 x 3 = 15. With more rows per column, a plain
  // resize would misplace the old values: element (2, 3) must move from index 5 to index 11.
  ASSERT_EQ(UtvidTabell(table, rows, cols, want_rows, want_cols, 1, 7), 0);
  EXPECT_EQ(want_rows, 5);  // short: margin added
  EXPECT_EQ(want_cols, 3);  // long enough: margin not added
  EXPECT_EQ(rows, 5);
  EXPECT_EQ(cols, 3);
  ASSERT_EQ(table.size(), 15u);
  for (int j = 1; j <= 3; ++j) {
    for (int i = 1; i <= 2; ++i) EXPECT_EQ(table[static_cast<std::size_t>((j - 1) * 5 + i - 1)], 10 * i + j);
    // The added rows of every column must read as zero, including the places where old values lay
    // before they moved.
    for (int i = 3; i <= 5; ++i) EXPECT_EQ(table[static_cast<std::size_t>((j - 1) * 5 + i - 1)], 0);
  }
}

TEST(UtvidTabell, LargeEnoughTableChangesNothingAndAnEmptyTableIsRefused) {
  std::vector<double> table(6, 1.5);
  std::int32_t rows = 2, cols = 3, want_rows = 2, want_cols = 1;
  // One wanted column against 3 held neither shrinks the table nor raises the wanted count to the
  // real one. After the call the true dimensions are in rows and cols, not in the wanted pair.
  ASSERT_EQ(UtvidTabell(table, rows, cols, want_rows, want_cols, 4, 4), 0);
  EXPECT_EQ(want_rows, 2);
  EXPECT_EQ(want_cols, 1);
  EXPECT_EQ(table.size(), 6u);

  std::vector<double> empty;
  std::int32_t r0 = 0, c0 = 0, wr = 3, wc = 3;
  // Unlike UtvidListe, which allocates an empty list, the table growth answers an empty table with
  // status 1 and leaves the wanted counts as they were.
  EXPECT_EQ(UtvidTabell(empty, r0, c0, wr, wc), 1);
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(wr, 3);
}

TEST(UtvidTabell, NamedMembersGrowTheirElementTypes) {
  std::vector<double> t8 = {1.0, 2.0};  // 2 x 1
  std::int32_t r = 2, c = 1, wr = 2, wc = 2;
  // The rows suffice and the columns grow to 2 + 3 = 5, giving 2 x 5 = 10 values. As the column
  // length is unchanged, the old values keep their indices.
  ASSERT_EQ(UtvidTabell8(t8, r, c, wr, wc, 0, 3), 0);
  EXPECT_EQ(wc, 5);
  EXPECT_EQ(t8.size(), 10u);
  EXPECT_EQ(t8[1], 2.0);

  std::vector<std::int32_t> t4 = {5};
  std::int32_t r4 = 1, c4 = 1, wr4 = 3, wc4 = 1;
  ASSERT_EQ(UtvidTabell4B(t4, r4, c4, wr4, wc4), 0);
  EXPECT_EQ(t4, (std::vector<std::int32_t>{5, 0, 0}));

  std::vector<double> l8 = {4.0};
  std::int32_t w8 = 3;
  UtvidListe8(l8, w8, 2);
  EXPECT_EQ(w8, 5);
  EXPECT_EQ(l8.size(), 5u);
  EXPECT_EQ(l8[0], 4.0);
}

TEST(ReleaseHelpers, ListSetIsReleasedOnlyWhenItsFirstListHoldsStorage) {
  std::array<std::vector<float>, 6> lists;
  for (auto& l : lists) l.assign(4, 1.0f);
  lists[0].clear();
  // clear() keeps the capacity, so the storage has to be given back separately before the list
  // counts as unallocated.
  lists[0].shrink_to_fit();
  FrigiListesett(std::span<std::vector<float>, 6>(lists));
  EXPECT_EQ(lists[1].size(), 4u);  // first list without storage: nothing released

  // The other five lists still hold their 4 elements from the first round. Giving storage to the
  // first one alone is enough to have the whole set released, whatever its length.
  lists[0].assign(2, 0.0f);
  FrigiListesett(std::span<std::vector<float>, 6>(lists));
  for (const auto& l : lists) EXPECT_EQ(l.capacity(), 0u);
}

TEST(ReleaseHelpers, TwoListEntriesReleaseTheCountedEntriesThenTheList) {
  std::vector<ToListepost<std::int32_t>> entries(3);
  for (auto& e : entries) {
    e.Forste.assign(2, 1);
    e.Andre.assign(2, 2);
  }
  FrigiToListeposter(7, entries);  // a count beyond the entries is clamped
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(entries.capacity(), 0u);

  std::vector<ToListepost<std::int32_t>> none;
  FrigiToListeposter(2, none);  // a list without storage: nothing to do
  EXPECT_TRUE(none.empty());
}

TEST(ReleaseHelpers, IndexSetSharesTheFirstListWhenTheSwitchIsOff) {
  struct Case {
    bool own_third;
  };
  for (const Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.own_third);
    Indeksrecord rec;
    rec.Antall = 4;
    rec.Bryter = c.own_third;
    rec.Heltall = {7, 8, 9};
    ByggIndekssett(rec);
    ASSERT_TRUE(rec.Sett.Bygget);
    EXPECT_EQ(rec.Sett.Forste.size(), 4u);
    EXPECT_EQ(rec.Sett.Andre.size(), 4u);
    // Comparing data() pointers proves that a view lies on the list itself and not on an equal
    // copy. The views own nothing, so reallocating a list would leave its view dangling.
    EXPECT_EQ(rec.Sett.Visninger[1].data(), rec.Sett.Forste.data());
    EXPECT_EQ(rec.Sett.Visninger[2].data(), rec.Heltall.data());
    if (c.own_third) {
      EXPECT_EQ(rec.Sett.Tredje.size(), 4u);
      EXPECT_EQ(rec.Sett.Visninger[0].data(), rec.Sett.Tredje.data());
    } else {
      EXPECT_TRUE(rec.Sett.Tredje.empty());
      EXPECT_EQ(rec.Sett.Visninger[0].data(), rec.Sett.Forste.data());
    }
    // Writing through the third view reaches the first list when shared.
    rec.Sett.Visninger[0][0] = 42;
    // Both sides are truth values: with a shared list the 42 must show up in Forste, and with a
    // list of its own it must not.
    EXPECT_EQ(rec.Sett.Forste[0] == 42, !c.own_third);

    // Rebuilding releases and builds anew with the new count.
    rec.Antall = 2;
    ByggIndekssett(rec);
    EXPECT_EQ(rec.Sett.Forste.size(), 2u);
    // The view must be set again along with the lists; one left from the first build would still
    // report 4 elements.
    EXPECT_EQ(rec.Sett.Visninger[0].size(), 2u);

    FrigiIndekssett(rec);
    EXPECT_FALSE(rec.Sett.Bygget);
    EXPECT_TRUE(rec.Sett.Forste.empty());
    EXPECT_TRUE(rec.Sett.Andre.empty());
    EXPECT_TRUE(rec.Sett.Tredje.empty());
    EXPECT_TRUE(rec.Sett.Visninger[0].empty());
    EXPECT_EQ(rec.Heltall.size(), 3u);  // the record's own list stays
    FrigiIndekssett(rec);               // a second release does nothing
  }
}

}  // namespace
}  // namespace vardolin
