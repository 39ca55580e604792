// Tests of the element operations of the column-wise stage LP build: column
// layout, descriptor marks, storage coefficients, refusals and growth.
#include "stage/lpbuild/stage_build.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vardolin {
namespace {

// One column as a test writes it: bounds, objective, marks and its
// non-zeros as (row, base, storage).
struct Nz {
  std::int32_t row;
  float base;
  // Zero means that write stages no storage for this entry, unless the entry is the first of a
  // breach column.
  double storage;
};
struct Col {
  float lo, up, obj;
  std::int32_t module, period, kind, breach;  // breach < 0: MerkKolonne
  std::vector<Nz> nz;
};

// Writes the columns in order, numbered from 1, and closes the build. It returns void because the
// ASSERT macros return from the function they stand in.
void write(StegLPBygg& b, Kolonneinfo& info, const std::vector<Col>& cols) {
  std::int32_t c = 0;
  for (const Col& col : cols) {
    ++c;
    ASSERT_EQ(StartKolonne(b, c, col.lo, col.up, col.obj), kByggOk);
    // A breach column is marked together with its first non-zero instead, so with an empty nz it
    // would get no marks at all.
    if (col.breach < 0) {
      ASSERT_EQ(MerkKolonne(info, col.module, col.period, c, col.kind), kByggOk);
    }
    for (std::size_t j = 0; j < col.nz.size(); ++j) {
      if (j == 0 && col.breach >= 0) {
        // This one call sets the marks, the breach code and the storage of the element appended
        // next, so the first entry needs no sett_lager.
        ASSERT_EQ(MerkKolonneLager(info, b, col.nz[0].storage, col.module, col.period, c, col.kind, col.breach),
                  kByggOk);
      } else if (col.nz[j].storage != 0.0) {
        // The storage has to be set before LeggTilElement, which attaches it to the element it
        // appends.
        ASSERT_EQ(sett_lager(b, col.nz[j].storage), kByggOk);
      }
      ASSERT_EQ(LeggTilElement(b, col.nz[j].base, col.nz[j].row), kByggOk);
    }
  }
  ASSERT_EQ(close_columns(b), kByggOk);
}

TEST(StageBuild, ColumnsLayOutTheirNonZerosContiguously) {
  // Column 2 has no non-zeros; column 3 carries storage on its first and
  // third non-zero, like a breach column of a step before the last.
  const std::vector<Col> cols = {
      {0.0F, 10.5F, -2.0F, 1, 1, 1, -1, {{1, 1.0F, 0.0}, {7, -0.5F, 0.0}}},
      {0.0F, 3.0F, 0.0F, 2, 1, 9, -1, {}},
      {0.0F, 4.0F, 5.0F, 3, 2, 4, 102, {{3, 0.0F, 1.0}, {9, -1.0F, 0.0}, {6, 0.0F, -1.0}}},
  };
  StegLPBygg b;
  Kolonneinfo info;
  write(b, info, cols);
  ASSERT_EQ(b.antkol, 3);
  // nz is the next free 1-based position: 2 + 0 + 3 elements give 6.
  ASSERT_EQ(b.nz, 6);
  // Hand layout: column 1 at 1..2, column 2 empty (start 3 = next start),
  // column 3 at 3..5, closing start 6.
  EXPECT_EQ(std::vector<std::int32_t>(b.kolstart.begin(), b.kolstart.begin() + 4),
            (std::vector<std::int32_t>{1, 3, 3, 6}));
  EXPECT_EQ(std::vector<std::int32_t>(b.rad.begin(), b.rad.begin() + 5), (std::vector<std::int32_t>{1, 7, 3, 9, 6}));
  EXPECT_EQ(std::vector<double>(b.grunn.begin(), b.grunn.begin() + 5),
            (std::vector<double>{1.0, -0.5, 0.0, -1.0, 0.0}));
  // The 0 between 1.0 and -1.0 shows that storage applies to one element only and does not carry
  // over to the next.
  EXPECT_EQ(std::vector<double>(b.lager.begin(), b.lager.begin() + 5), (std::vector<double>{0, 0, 1.0, 0, -1.0}));
  EXPECT_EQ(b.ovre[0], 10.5F);
  EXPECT_EQ(b.objektiv[2], 5.0F);
  EXPECT_EQ(info.Modul[2], 3);
  EXPECT_EQ(info.Avsnitt[2], 2);
  // A column without non-zeros still keeps its descriptor marks.
  EXPECT_EQ(info.Kolonnetype[1], 9);
  EXPECT_EQ(std::vector<std::int32_t>(info.Bruddtype.begin(), info.Bruddtype.begin() + 3),
            (std::vector<std::int32_t>{0, 0, 102}));
}

TEST(StageBuild, LowerBoundIsWidenedExactly) {
  StegLPBygg b;
  ASSERT_EQ(StartKolonne(b, 1, 0.1F, 1.0F, 0.0F), kByggOk);
  // 0.1F widened to double is about 0.1000000015, so it equals the cast value and differs from the
  // double literal 0.1.
  EXPECT_EQ(b.nedre[0], static_cast<double>(0.1F));
  EXPECT_NE(b.nedre[0], 0.1);
}

TEST(StageBuild, MerkKolonneKeepsAnEarlierBreachCodeUntilTheNextBuild) {
  StegLPBygg b;
  Kolonneinfo info;
  ASSERT_EQ(StartKolonne(b, 1, 0, 1, 0), kByggOk);
  ASSERT_EQ(MerkKolonneLager(info, b, 1.0, 4, 1, 1, 4, 102), kByggOk);
  // Marking the same column again replaces its module but leaves the 102 in place; only the reset
  // below clears it.
  ASSERT_EQ(MerkKolonne(info, 5, 2, 1, 1), kByggOk);
  EXPECT_EQ(info.Bruddtype[0], 102);
  EXPECT_EQ(info.Modul[0], 5);
  nullstill_bygg(b, info);
  EXPECT_EQ(info.Bruddtype[0], 0);
}

TEST(StageBuild, RefusesOutOfOrderColumnsAndRows) {
  StegLPBygg b;
  Kolonneinfo info;
  EXPECT_EQ(LeggTilElement(b, 1.0F, 1), kByggUgyldig);  // no column open
  EXPECT_EQ(StartKolonne(b, 0, 0, 1, 0), kByggUgyldig);
  // Columns must be opened as antkol + 1. A refused call leaves antkol at 0, so column 1 can still
  // be opened afterwards.
  EXPECT_EQ(StartKolonne(b, 2, 0, 1, 0), kByggUgyldig);  // skips column 1
  EXPECT_EQ(b.antkol, 0);
  ASSERT_EQ(StartKolonne(b, 1, 0, 1, 0), kByggOk);
  EXPECT_EQ(LeggTilElement(b, 1.0F, 0), kByggUgyldig);
  // Still the first free position: the refused element with row 0 took no space.
  EXPECT_EQ(b.nz, 1);
  EXPECT_EQ(MerkKolonne(info, 1, 1, 0, 1), kByggUgyldig);
  EXPECT_EQ(MerkKolonneLager(info, b, 1.0, 1, 1, -3, 1, 101), kByggUgyldig);
}

TEST(StageBuild, GrowsFromEmptyAndReusesItsStorageOnTheNextBuild) {
  constexpr std::int32_t kCols = 5000;
  StegLPBygg b;
  Kolonneinfo info;
  auto build = [&](bool with_storage) {
    nullstill_bygg(b, info);
    for (std::int32_t c = 1; c <= kCols; ++c) {
      ASSERT_EQ(StartKolonne(b, c, 0.0F, static_cast<float>(c), 0.0F), kByggOk);
      if (with_storage) {
        // The storage of 2.0 lands on the first of the three elements appended below, in row c.
        ASSERT_EQ(MerkKolonneLager(info, b, 2.0, c, 1, c, 2, 101), kByggOk);
      } else {
        ASSERT_EQ(MerkKolonne(info, c, 1, c, 2), kByggOk);
      }
      for (std::int32_t j = 0; j < 3; ++j) ASSERT_EQ(LeggTilElement(b, 1.0F, c + j), kByggOk);
    }
    ASSERT_EQ(close_columns(b), kByggOk);
  };
  build(true);
  ASSERT_EQ(b.nz, 3 * kCols + 1);
  ASSERT_GE(info.n, kCols);
  // The last column starts after 4999 columns of three elements: 3 x 4999 + 1 = 14998 = 3 x 5000 -
  // 2.
  EXPECT_EQ(b.kolstart[kCols - 1], 3 * kCols - 2);
  EXPECT_EQ(b.rad[3 * kCols - 1], kCols + 2);
  EXPECT_EQ(b.lager[3 * (kCols - 1)], 2.0);
  // Taken after the first build has grown the arrays; unchanged addresses after the second build
  // show that they were not reallocated.
  const auto* rows = b.rad.data();
  const auto* store = b.lager.data();
  const auto* kinds = info.Kolonnetype.data();
  // The second build (no storage) leaves no storage or breach code behind
  // and allocates nothing.
  build(false);
  EXPECT_EQ(b.rad.data(), rows);
  EXPECT_EQ(b.lager.data(), store);
  EXPECT_EQ(info.Kolonnetype.data(), kinds);
  // The first build left 2.0 at positions 1, 4, 7 and so on, which the second build reuses, so a
  // value not overwritten or cleared would show up here.
  for (std::int32_t n = 1; n < b.nz; ++n) ASSERT_EQ(b.lager[static_cast<std::size_t>(n - 1)], 0.0) << n;
  for (std::int32_t c = 1; c <= kCols; ++c) ASSERT_EQ(info.Bruddtype[static_cast<std::size_t>(c - 1)], 0) << c;
}

}  // namespace
}  // namespace vardolin
