// Tests of the water-value writers and batch readers: the record-length
// example byte for byte, round trips, rewriting with another record length,
// refused tables, the readers over all areas and over all price levels.
#include "watervalues/vverd/vverd_batch.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "util/files/files.hpp"
#include "vverd_fixture.hpp"

namespace vardolin {
namespace {

// Runs the writers and readers on real files in a temporary directory and compares bytes, sizes,
// status codes and values. The tables come mainly from tabell, whose values encode their own
// indices, so a value that lands in the wrong place shows which index slipped. Files are named
// without a directory, so the tests depend on dir_ being the current one. Where the head and week
// routines are called separately, the unit number set by the head call must be handed to the week
// call. Open units are state outside the fixture, and TearDown resets them while dir_ still
// exists, because members are destroyed after it.
class VannverdiSkriving : public testing::Test {
 protected:
  void TearDown() override { reset_files(); }
  test::TempDir dir_{true};
};

// A table with value(p, s, n, w) = 1000 w + 100 n + 10 s + p.
Vannverditabell tabell(std::int32_t punkt, std::int32_t pris, std::int32_t sno, std::int32_t forste,
                       std::int32_t siste, float tillegg = 0.0f) {
  Vannverditabell t;
  t.AntPunkt = punkt;
  t.AntPristilstander = pris;
  t.AntSnotilstander = sno;
  t.AntTilsigstilstander = 1;
  t.ForsteUke = forste;
  t.SisteUke = siste;
  t.Realparameter = 2.5f;
  // The first list holds the lower bounds and the second the extents, so the last index is the
  // week number itself. Weeks 10..12 give lower bound 10 and extent 3, and Verdier(p, s, n, 10) is
  // the first week.
  t.Verdier.allocate({1, 1, 1, forste}, {punkt, pris, sno, siste - forste + 1});
  // The sums and the fractions used as tillegg (0.25, 0.5, multiples of 0.125) are exact in a
  // float, which is why the tests may compare with EXPECT_EQ instead of a tolerance.
  for (int w = forste; w <= siste; ++w)
    for (int n = 1; n <= sno; ++n)
      for (int s = 1; s <= pris; ++s)
        for (int p = 1; p <= punkt; ++p) t.Verdier(p, s, n, w) = 1000.0f * w + 100.0f * n + 10.0f * s + p + tillegg;
  return t;
}

TEST_F(VannverdiSkriving, RecordLength48ExampleByteForByte) {
  // The record length follows from the table: 4 bytes x 4 points x 3 price states = 48.
  ASSERT_EQ(SkrivVannverdifil(1, 1, 1, 1, tabell(4, 3, 1, 10, 12)), 0);
  // Expected file, built by hand: 14 records of 48 bytes; record 1 the head,
  // records 2..11 never written (zeros), records 12..14 weeks 10..12 with
  // the 4 points of price state 1, then 2, then 3.
  std::string forventet(14 * 48, '\0');
  // Seven 32-bit integers fill bytes 0..27 of record 1, so the real parameter follows at byte 28
  // and the head needs 32 bytes in all.
  const std::int32_t hode[7] = {48, 4, 3, 1, 1, 10, 12};
  std::memcpy(forventet.data(), hode, sizeof hode);
  const float real = 2.5f;
  std::memcpy(forventet.data() + 28, &real, 4);
  for (int w = 10; w <= 12; ++w)
    for (int s = 1; s <= 3; ++s)
      for (int p = 1; p <= 4; ++p) {
        const float v = 1000.0f * w + 100.0f + 10.0f * s + p;
        // Week w is record w + 2 and so starts at byte (w + 1) * 48. Week 10, state 2, point 3
        // lands at 528 + 16 + 8 = 552 and holds 10123.
        std::memcpy(forventet.data() + (w + 1) * 48 + 16 * (s - 1) + 4 * (p - 1), &v, 4);
      }
  EXPECT_EQ(test::read_file("VVERD_000.KIRO"), forventet);
  EXPECT_FALSE(std::filesystem::exists("VVERD_000.KIRO.ny"));
}

TEST_F(VannverdiSkriving, RoundTripThroughTheWholeFileReader) {
  const Vannverditabell skrevet = tabell(5, 1, 3, 1, 52);
  ASSERT_EQ(SkrivVannverdifil(3, 2, 1, 1, skrevet), 0);
  Vannverditabell lest;
  ASSERT_EQ(LesHeleVannverdifil(3, 2, 1, 1, lest, 1, 52, false), 0);
  // The whole-file reader takes the price states into the records; a file of
  // snow states is read here through the head and week readers instead.
  Vannverditabell sno;
  int enhet = -1;
  ASSERT_EQ(LesVannverdihode(enhet, 3, 2, 1, 1, sno, 1, 52, true), 0);
  // With false the states in a record are taken as snow states, and the next argument is the fixed
  // price index they are stored under, here 1. The unit must be the one the head reader just set.
  ASSERT_EQ(LesVannverdier(enhet, false, 1, sno, 1, 52), 0);
  EXPECT_EQ(sno.AntPunkt, 5);
  EXPECT_EQ(sno.AntSnotilstander, 3);
  EXPECT_EQ(sno.Realparameter, 2.5f);
  for (int w : {1, 26, 52})
    for (int n = 1; n <= 3; ++n)
      for (int p = 1; p <= 5; ++p) EXPECT_EQ(sno.Verdier(p, 1, n, w), skrevet.Verdier(p, 1, n, w));
}

TEST_F(VannverdiSkriving, RoundTripOfPriceStates) {
  const Vannverditabell skrevet = tabell(7, 4, 1, 20, 30);
  ASSERT_EQ(SkrivVannverdifil(1, 1, 1, 1, skrevet), 0);
  Vannverditabell lest;
  ASSERT_EQ(LesHeleVannverdifil(1, 1, 1, 1, lest, 22, 30, true), 0);
  EXPECT_EQ(lest.AntTilstander, 4);
  EXPECT_EQ(lest.Verdier(7, 4, 1, 30), skrevet.Verdier(7, 4, 1, 30));
  EXPECT_EQ(lest.Verdier(1, 2, 1, 22), skrevet.Verdier(1, 2, 1, 22));
  // The file starts at week 20 but only 22..30 are requested. Week 21 must still be a valid index
  // and hold zero, not the 21121 that is in the file.
  EXPECT_EQ(lest.Verdier(1, 2, 1, 21), 0.0f);  // not asked for
}

TEST_F(VannverdiSkriving, RewriteWithAnotherRecordLengthReplacesTheFile) {
  ASSERT_EQ(SkrivVannverdifil(1, 1, 1, 1, tabell(4, 3, 1, 1, 52)), 0);  // L = 48
  const Vannverditabell ny = tabell(10, 3, 1, 1, 20, 0.5f);              // L = 120
  ASSERT_EQ(SkrivVannverdifil(1, 1, 1, 1, ny), 0);
  // Weeks 1..20 need 20 + 2 records, giving 2640 bytes. The earlier file had 54 records of 48
  // bytes, 2592 in all, so the exact size shows that nothing of the old layout remains.
  EXPECT_EQ(std::filesystem::file_size("VVERD_000.KIRO"), 22u * 120u);
  Vannverditabell lest;
  ASSERT_EQ(LesHeleVannverdifil(1, 1, 1, 1, lest, 1, 20, true), 0);
  EXPECT_EQ(lest.AntPunkt, 10);
  EXPECT_EQ(lest.Verdier(10, 3, 1, 20), ny.Verdier(10, 3, 1, 20));
}

TEST_F(VannverdiSkriving, HeadWriterReplacesAFileOfAnotherLength) {
  ASSERT_EQ(SkrivVannverdifil(1, 1, 1, 1, tabell(4, 3, 1, 1, 52)), 0);  // L = 48
  const Vannverditabell ny = tabell(10, 2, 1, 1, 3);                     // L = 80
  int enhet = -1;
  // The status is -1, as for a newly created file, although VVERD_000.KIRO exists: the stored
  // length 48 differs from the 80 that the new table needs, so the old records cannot be kept.
  EXPECT_EQ(SkrivVannverdihode(enhet, 1, 1, 1, 1, ny), -1);
  ASSERT_EQ(SkrivVannverdier(enhet, ny), 0);
  // Size and file names are checked only after the unit is closed. Weeks 1..3 then give 5 records
  // of 80 bytes, against the 54 records of the file that was replaced.
  ASSERT_EQ(CLOSE_UNIT(enhet), 0);
  EXPECT_EQ(std::filesystem::file_size("VVERD_000.KIRO"), 5u * 80u);
  EXPECT_FALSE(std::filesystem::exists("VVERD_000.KIRO.ny"));
  Vannverditabell lest;
  ASSERT_EQ(LesHeleVannverdifil(1, 1, 1, 1, lest, 1, 3, true), 0);
  EXPECT_EQ(lest.Verdier(10, 2, 1, 3), ny.Verdier(10, 2, 1, 3));
}

TEST_F(VannverdiSkriving, HeadWriterKeepsWeeksOfAFileOfTheSameLength) {
  ASSERT_EQ(SkrivVannverdifil(1, 1, 1, 1, tabell(4, 3, 1, 1, 10)), 0);
  Vannverditabell hode = tabell(4, 3, 1, 1, 10);
  hode.Realparameter = 7.0f;
  int enhet = -1;
  // Equal record lengths, 48 in both, give status 0 and an update in place. Only the head is
  // written here, so the week 10 value read back below, 10000 + 100 + 30 + 4, must come from the
  // first write.
  EXPECT_EQ(SkrivVannverdihode(enhet, 1, 1, 1, 1, hode), 0);
  ASSERT_EQ(CLOSE_UNIT(enhet), 0);
  Vannverditabell lest;
  ASSERT_EQ(LesHeleVannverdifil(1, 1, 1, 1, lest, 1, 10, true), 0);
  EXPECT_EQ(lest.Realparameter, 7.0f);
  EXPECT_EQ(lest.Verdier(4, 3, 1, 10), 10134.0f);
}

TEST_F(VannverdiSkriving, TwoStateDimensionsAreRefusedAndNothingIsLeft) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(SkrivVannverdifil(2, 4, 1, 1, tabell(3, 2, 2, 1, 2)), 3);
  // The literal is split after \xE5 because a hex escape takes in every hex digit that follows,
  // and the d and e of the next word are hex digits. The area number is right-aligned in five
  // characters.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n Feil ved skriving til filen VVERD_004.BRUV for delomr\xE5" "de    4\n\n\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(VannverdiSkriving, RefusedTableKeepsTheEarlierFile) {
  ASSERT_EQ(SkrivVannverdifil(1, 1, 1, 1, tabell(4, 3, 1, 1, 5)), 0);
  const std::string foer = test::read_file("VVERD_000.KIRO");
  testing::internal::CaptureStdout();
  EXPECT_EQ(SkrivVannverdifil(1, 1, 1, 1, tabell(3, 2, 2, 1, 2)), 3);
  (void)testing::internal::GetCapturedStdout();
  // A refusal has to come before the existing file is touched: the comparison covers the whole
  // content, not just the status.
  EXPECT_EQ(test::read_file("VVERD_000.KIRO"), foer);
}

TEST_F(VannverdiSkriving, SmallTableGetsARecordThatHoldsTheHead) {
  // The 8 bytes of values are fewer than the 32 bytes of the head, so the record length is raised
  // to 32. Weeks 1 and 2 then give 4 records.
  ASSERT_EQ(SkrivVannverdifil(1, 1, 1, 1, tabell(2, 1, 1, 1, 2)), 0);  // 4 x 2 x 1 = 8 bytes of values
  EXPECT_EQ(std::filesystem::file_size("VVERD_000.KIRO"), 4u * 32u);
  Vannverditabell lest;
  ASSERT_EQ(LesHeleVannverdifil(1, 1, 1, 1, lest, 1, 2, true), 0);
  EXPECT_EQ(lest.Verdier(2, 1, 1, 2), 2112.0f);
}

TEST_F(VannverdiSkriving, AllAreasContinuePastAMissingFile) {
  std::vector<Vannverditabell> tab(3);
  ASSERT_EQ(SkrivVannverdifil(3, 1, 1, 1, tabell(2, 2, 1, 1, 3)), 0);
  ASSERT_EQ(SkrivVannverdifil(3, 3, 1, 1, tabell(2, 2, 1, 1, 3, 0.25f)), 0);
  testing::internal::CaptureStdout();
  // The missing area 2 prints its message and leaves its table without storage, yet the result is
  // 0, because the status returned is that of the last area. A caller cannot tell from 0 alone
  // that all areas were read.
  EXPECT_EQ(LesAlleVannverdifiler(3, 1, 1, tab, 1, 3, true), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n Feil ved \xE5pning av filen VVERD_002.BRUV for delomr\xE5" "de    2\n\n\n");
  EXPECT_EQ(tab[0].Verdier(2, 2, 1, 3), 3122.0f);
  EXPECT_FALSE(tab[1].Verdier.has_storage());
  EXPECT_EQ(tab[2].Verdier(2, 2, 1, 3), 3122.25f);

  // The last area missing: its status is returned.
  std::filesystem::remove("VVERD_003.BRUV");
  testing::internal::CaptureStdout();
  EXPECT_EQ(LesAlleVannverdifiler(3, 1, 1, tab, 1, 3, true), 1);
  (void)testing::internal::GetCapturedStdout();
}

// Price-level file of n levels with no values per level.
void skriv_prisnivaaer(std::int32_t n) {
  std::string bytes(static_cast<std::size_t>(n + 1) * 64, '\0');
  const std::int32_t hode[3] = {64, n, 0};
  std::memcpy(bytes.data(), hode, sizeof hode);
  test::write_file("PRICE_LEVELS.BRUV", bytes);
}

TEST_F(VannverdiSkriving, AllAreasAndPriceLevels) {
  skriv_prisnivaaer(3);
  // Area k, level j: 2 points, 2 snow states, weeks 1..2; value offset j.
  for (int k = 1; k <= 2; ++k)
    for (int j = 1; j <= 3; ++j) {
      // The offset separates both area and level: area 2, level 3 adds 2.375, so point 2, snow
      // state 2, week 2 holds 2214.375. Reading the wrong file therefore changes the value.
      Vannverditabell t = tabell(2, 1, 2, 1, 2, 0.125f * j + k);
      ASSERT_EQ(SkrivVannverdifil(2, k, 3, j, t), 0);
    }
  EXPECT_TRUE(std::filesystem::exists("VVERD_002_03.BRUV"));
  std::vector<Vannverditabell> tab(2);
  const std::int32_t skip[] = {0, 0};
  const std::int32_t punkt[] = {0, 0};
  std::int32_t tilstander[] = {9, 9};
  Prisnivaaer nivaaer;
  // Each level file has one price state, and the reader stores level j under price index j. Three
  // levels and two snow states make the 6 states expected per area. The 9s in tilstander show that
  // the reader sets the counts.
  ASSERT_EQ(LesPrisnivaaVannverdier(2, skip, punkt, 1, 2, tab, tilstander, nivaaer), 0);
  EXPECT_EQ(nivaaer.AntNivaaer, 3);
  for (int k = 1; k <= 2; ++k) {
    const auto& t = tab[k - 1];
    EXPECT_EQ(tilstander[k - 1], 6);
    EXPECT_EQ(t.AntPristilstander, 3);
    for (int j = 1; j <= 3; ++j)
      for (int n = 1; n <= 2; ++n)
        EXPECT_EQ(t.Verdier(2, j, n, 2), 2000.0f + 100.0f * n + 10.0f + 2.0f + 0.125f * j + k) << k << j << n;
    EXPECT_TRUE(t.Punktverdier1.has_storage());
    EXPECT_EQ(t.Punktverdier2.extent(1), 2);
  }
  FrigiVannverdier(2, tab, nivaaer);
  EXPECT_FALSE(tab[0].Verdier.has_storage());
  EXPECT_FALSE(tab[1].Punktverdier1.has_storage());
  // Releasing sets the level count back to 1, the value for a run without price levels, and not to
  // 0.
  EXPECT_EQ(nivaaer.AntNivaaer, 1);
  EXPECT_FALSE(nivaaer.Navn.has_storage());
}

TEST_F(VannverdiSkriving, SkippedAreaIsNotOpened) {
  // No price-level file: one level, so the files carry no level number.
  ASSERT_EQ(SkrivVannverdifil(2, 2, 1, 1, tabell(3, 1, 1, 1, 2)), 0);
  std::vector<Vannverditabell> tab(2);
  const std::int32_t skip[] = {-1, 0};
  const std::int32_t punkt[] = {0, 1};
  std::int32_t tilstander[] = {9, 9};
  Prisnivaaer nivaaer;
  // No file was written for area 1, so status 0 is possible only if the skip value -1 keeps the
  // reader from opening it. The skipped area is marked by AntPunkt -1 and a state count of 0.
  ASSERT_EQ(LesPrisnivaaVannverdier(2, skip, punkt, 1, 2, tab, tilstander, nivaaer), 0);
  EXPECT_EQ(tilstander[0], 0);
  EXPECT_EQ(tab[0].AntPunkt, -1);
  EXPECT_FALSE(tab[0].Verdier.has_storage());
  EXPECT_EQ(tilstander[1], 1);
  EXPECT_EQ(tab[1].Verdier(3, 1, 1, 2), 2113.0f);
  EXPECT_TRUE(tab[1].Punktverdier1.has_storage());  // asked for by its request
}

TEST_F(VannverdiSkriving, PriceLevelReaderStopsAtAMissingFile) {
  skriv_prisnivaaer(2);
  ASSERT_EQ(SkrivVannverdifil(1, 1, 2, 1, tabell(3, 1, 1, 1, 2)), 0);  // one area: VVERD_000.KIRO
  std::vector<Vannverditabell> tab(2);
  const std::int32_t skip[] = {0, 0};
  const std::int32_t punkt[] = {0, 0};
  std::int32_t tilstander[] = {9, 9};
  Prisnivaaer nivaaer;
  testing::internal::CaptureStdout();
  // The writer was told of one area and the reader of two, so the reader looks for
  // VVERD_001_01.BRUV and fails on its first file. Unlike the reader over all areas, it ends with
  // the error.
  EXPECT_EQ(LesPrisnivaaVannverdier(2, skip, punkt, 1, 2, tab, tilstander, nivaaer), 1);
  const std::string ut = testing::internal::GetCapturedStdout();
  EXPECT_NE(ut.find(" Feil ved \xE5pning av filen VVERD_001_01.BRUV for delomr\xE5" "de    1"), std::string::npos)
      << ut;
}

}  // namespace
}  // namespace vardolin
