// Tests of LesDetdHode: the head kinds, a file without head (rewound), a head
// over two lines, a failed read and the name width.
#include "watervalues/detd_head/detd_head.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "support/temp_dir.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"

namespace vardolin {
namespace {

// A row holds the file text and everything the call must give back. The last field is checked by
// reading one more line after the call, which is how a rewound unit is told from one left behind
// the head.
struct Tilfelle {
  const char* navn;
  const char* innhold;       // the file
  int status;                // read status: 0, or non-zero (any)
  const char* systemnavn;
  std::int32_t systemtype;
  std::int32_t versjon;
  std::array<std::int32_t, 7> lagret;
  std::int32_t gammelt_format;  // the flag comes in as 0
  const char* neste_linje;      // the line the unit stands on afterwards ("" = end of file)
};

// Expected when no time item could be read. Items read before a failure replace these one by one:
// in EndInsideTimeKeepsItemsRead 0 and 1 are read, and the other five keep the values from here.
constexpr std::array<std::int32_t, 7> kStandardTid{0, 0, 0, 0, 30, 11, 1988};

const Tilfelle kTilfeller[] = {
    {"OwnAnyCase", "'Sys A',own,2,00,12,30,14,05,06,2024\nNESTE\n", 0, "Sys A", -1, 2, {0, 12, 30, 14, 5, 6, 2024}, 0,
     "NESTE"},
    {"EgetQuotedLeadingBlanks", "'Vest','  eget',1,0,0,0,0,1,2,2003\nNESTE\n", 0, "Vest", -1, 1, {0, 0, 0, 0, 1, 2, 2003},
     0, "NESTE"},
    {"TotalSystem", "'Nord   ','   TOTAL',3, 00,01,02,03,04,05,2020,\nNESTE\n", 0, "Nord", 0, 3,
     {0, 1, 2, 3, 4, 5, 2020}, 0, "NESTE"},
    {"TotalVersionZeroFlagsOldWithoutRewind", "'Nord','TOTAL',0,0,0,0,0,1,1,2020\nNESTE\n", 0, "Nord", 0, 0,
     {0, 0, 0, 0, 1, 1, 2020}, 1, "NESTE"},
    {"NoHeadRewinds", "'Nord','TOTALSYSTEM',3,0,0,0,0,1,1,2020\nNESTE\n", 0, "Nord", -1, 0, {0, 0, 0, 0, 1, 1, 2020},
     1, "'Nord','TOTALSYSTEM',3,0,0,0,0,1,1,2020"},
    {"TimeContinuesOnNextLine", "Sor EGET 4 0 1 2\n 3 4 5 2021\nNESTE\n", 0, "Sor", -1, 4, {0, 1, 2, 3, 4, 5, 2021}, 0,
     "NESTE"},
    {"EmptyFile", "", -1, "", -1, 0, kStandardTid, 1, ""},
    {"EndInsideTimeKeepsItemsRead", "'Sys',OWN,5,0,1\n", -1, "Sys", -1, 5, {0, 1, 0, 0, 30, 11, 1988}, 1, ""},
    {"BadVersionIsReadError", "'Sys','OWN',x1,0,0,0,0,1,1,2020\nNESTE\n", 39, "Sys", -1, 0, kStandardTid, 1, "NESTE"},
};

class DetdHode : public testing::TestWithParam<Tilfelle> {
 protected:
  // Runs before dir_ is destroyed, so the file layer is reset while the directory still exists.
  void TearDown() override { reset_files(); }
  test::TempDir dir_;
};

TEST_P(DetdHode, ReadsHeadAndLeavesTheUnitWhereTheBodyStarts) {
  const Tilfelle& t = GetParam();
  const std::string fil = dir_.file("vassdrag.DETD");
  test::write_file(fil, t.innhold);
  const int unit = FREE_UNIT();
  ASSERT_EQ(opeseq(unit, fil, "OLD", "READ"), 0);

  // Start values that no row expects, so an output the reader leaves untouched fails the
  // comparison. The flag is the exception: it starts at 0, and DetdHodeFlag below covers the
  // untouched case with 1.
  std::string navn = "x";
  std::int32_t type = 7, versjon = 7, flagg = 0;
  std::array<std::int32_t, 7> lagret{9, 9, 9, 9, 9, 9, 9};
  const int st = LesDetdHode(unit, navn, type, versjon, lagret, flagg);

  // Both branches compare for equality, so a failing row must give the exact status, such as -1 or
  // 39.
  if (t.status == 0)
    EXPECT_EQ(st, 0);
  else
    EXPECT_EQ(st, t.status);
  EXPECT_EQ(navn, t.systemnavn);
  EXPECT_EQ(type, t.systemtype);
  EXPECT_EQ(versjon, t.versjon);
  EXPECT_EQ(lagret, t.lagret);
  EXPECT_EQ(flagg, t.gammelt_format);
  std::string linje;
  if (std::string(t.neste_linje).empty()) {
    EXPECT_NE(read_line(unit, linje), 0) << linje;
  } else {
    ASSERT_EQ(read_line(unit, linje), 0);
    EXPECT_EQ(linje, t.neste_linje);
  }
}

// The row name becomes part of the test name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Tilfeller, DetdHode, testing::ValuesIn(kTilfeller),
                         [](const testing::TestParamInfo<Tilfelle>& i) { return std::string(i.param.navn); });

TEST(DetdHodeFlag, CallersFlagStaysWhenTheHeadIsCurrent) {
  test::TempDir dir;
  const std::string fil = dir.file("a.DETD");
  test::write_file(fil, "'A','OWN',2,0,0,0,0,1,1,2020\n");
  const int unit = FREE_UNIT();
  ASSERT_EQ(opeseq(unit, fil, "OLD", "READ"), 0);
  std::string navn;
  // The flag starts at 1 because the reader only ever raises it here: a current head does not
  // clear it, so a caller must set it to 0 before the call.
  std::int32_t type = 0, versjon = 0, flagg = 1;
  std::array<std::int32_t, 7> lagret{};
  EXPECT_EQ(LesDetdHode(unit, navn, type, versjon, lagret, flagg), 0);
  EXPECT_EQ(flagg, 1);
  reset_files();
}

TEST(DetdHodeName, NameIsCutToTheCallersWidth) {
  test::TempDir dir;
  const std::string fil = dir.file("a.DETD");
  test::write_file(fil, "'A long watercourse system name',TOTAL,1,0,0,0,0,1,1,2020\n");
  const int unit = FREE_UNIT();
  ASSERT_EQ(opeseq(unit, fil, "OLD", "READ"), 0);
  std::string navn;
  std::int32_t type = 5, versjon = 0, flagg = 0;
  std::array<std::int32_t, 7> lagret{};
  // The last argument is the name width: of the 30 characters in the file the first 12 remain. The
  // type starts at 5, so the 0 below must come from the unquoted TOTAL.
  EXPECT_EQ(LesDetdHode(unit, navn, type, versjon, lagret, flagg, 12), 0);
  EXPECT_EQ(navn, "A long water");
  EXPECT_EQ(type, 0);
  reset_files();
}

}  // namespace
}  // namespace vardolin
