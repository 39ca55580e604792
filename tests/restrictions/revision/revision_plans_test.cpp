// Tests of the revision-plan and outage reader: entry forms, dropping and
// clamping, module lookup, curve sections and the unit line, the first-line
// rules across files, statuses.
#include "restrictions/revision/revision_plans.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/temp_dir.hpp"

namespace vardolin {
namespace {

using test::TempDir;
using test::write_file;

// Bundles what one read yields, so that a test can check the status, the stored data and the
// printed text together.
struct Lesing {
  int status = 0;
  Revisjonsdata data;
  std::string out;
};

// Modulindeks holds the 1-based position in this list, not the module number: module 12 gives 3.
// The names run parallel to the numbers.
const std::vector<std::int32_t> kModules = {5, 8, 12};
const std::vector<std::string> kNames = {"Aa", "Bb", "Cc"};

// The defaults give the whole year as period and room for 3 entries with increments of 3. The mode
// decides which file is read, so the tests must write the file name that goes with it.
Lesing read_plans(const TempDir& dir, std::int32_t modus, std::int32_t first = 1, std::int32_t last = 52,
               bool liste = false, std::int32_t cap = 3, std::int32_t inc = 3) {
  Lesing r;
  // The capture has to start before the read and be fetched after it, since googletest allows one
  // stdout capture at a time.
  testing::internal::CaptureStdout();
  r.status = LesRevisjonsplaner(3, kModules, first, last, cap, inc, kNames, r.data, liste, modus, dir.path());
  r.out = testing::internal::GetCapturedStdout();
  return r;
}

// The example block: module 12, two entries, then an empty curve section.
constexpr const char* kExample =
    "12 'Stasjon tolv'\n"
    "'tekst'\n"
    "2\n"
    "10 20 35.5\n"
    "30, 40, 0\n"
    "0\n"
    "0\n";

TEST(LesRevisjonsplaner, ExampleBlockKeepsOneClampedEntryAndDropsZeroMW) {
  TempDir dir;
  write_file(dir.path() / "REVISJONSPLAN.STAS", kExample);
  // The period 15 to 35 turns weeks 10-20 into 15-20. The second entry lies partly inside the
  // period too, but its 0 MW drops it. Of the closing zeros, the first ends the blocks and opens
  // the curve section, and the second ends that section.
  Lesing r = read_plans(dir, 0, 15, 35);
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.data.nRev, 1);
  EXPECT_EQ(r.data.StartUke[0], 15);
  EXPECT_EQ(r.data.SluttUke[0], 20);
  EXPECT_FLOAT_EQ(r.data.MWUte[0], 35.5f);
  // An entry with three numbers stores its third number in both MWUte and Verdi2.
  EXPECT_FLOAT_EQ(r.data.Verdi2[0], 35.5f);
  EXPECT_EQ(r.data.Modulindeks[0], 3);
  EXPECT_EQ(r.data.nKurver, 0);
  EXPECT_EQ(r.data.nMaksmag, 0);
}

struct EntryCase {
  const char* name;
  const char* entries;  // entry lines of one block of module 8
  int count;            // entry count written
  int status;
  std::vector<std::array<float, 4>> kept;  // first, last, MWUte, Verdi2
};

class EntryTable : public testing::TestWithParam<EntryCase> {};

TEST_P(EntryTable, KeepsDropsAndClamps) {
  const EntryCase& c = GetParam();
  TempDir dir;
  // A negative number where a module number is expected ends the file's blocks without a curve
  // section, whereas 0 would open one.
  write_file(dir.path() / "REVISJONSPLAN.STAS", "8 'B'\n'x'\n" + std::to_string(c.count) + "\n" + c.entries + "-1\n");
  Lesing r = read_plans(dir, 0, 10, 52);
  EXPECT_EQ(r.status, c.status);
  // Checking the count first matters: the loop below reads only the expected entries and would not
  // notice extra ones.
  ASSERT_EQ(r.data.nRev, static_cast<std::int32_t>(c.kept.size()));
  for (std::size_t i = 0; i < c.kept.size(); ++i) {
    EXPECT_EQ(r.data.StartUke[i], static_cast<std::int32_t>(c.kept[i][0]));
    EXPECT_EQ(r.data.SluttUke[i], static_cast<std::int32_t>(c.kept[i][1]));
    EXPECT_FLOAT_EQ(r.data.MWUte[i], c.kept[i][2]);
    EXPECT_FLOAT_EQ(r.data.Verdi2[i], c.kept[i][3]);
    EXPECT_EQ(r.data.Modulindeks[i], 2);
  }
}

// A negative third number announces a fourth: "12 14 -2.5 7" stores 7 in MWUte and 2.5, with the
// sign turned, in Verdi2. Without the fourth number the read fails with status 1. Dropped entries
// are no failure and leave the status at 0; in the four-number form a zero MWUte is kept, as in
// the first case, while a negative one is dropped. In EndOfFileInBlock the block promises 3
// entries and has one, and that one is not kept either.
INSTANTIATE_TEST_SUITE_P(
    Entries, EntryTable,
    testing::Values(
        EntryCase{"FourNumbers", "10 20 -5 0\n", 1, 0, {{10, 20, 0, 5}}},
        EntryCase{"FourNumbersBoth", "12 14 -2.5 7\n", 1, 0, {{12, 14, 7, 2.5f}}},
        EntryCase{"ThreeNegativeIsReadFailure", "10 20 -5\n", 1, 1, {}},
        EntryCase{"Reversed", "50 45 3\n", 1, 0, {}},
        EntryCase{"ClampedBothEnds", "1 60 3\n", 1, 0, {{10, 52, 3, 3}}},
        EntryCase{"BeforePeriod", "1 9 3\n", 1, 0, {}},
        EntryCase{"AfterPeriod", "53 60 3\n", 1, 0, {}},
        EntryCase{"NegativeMW", "20 30 -1 -2\n", 1, 0, {}},
        EntryCase{"KeptAfterDropMoveForward", "20 30 0\n40 41 1.5\n", 2, 0, {{40, 41, 1.5f, 1.5f}}},
        EntryCase{"EndOfFileInBlock", "20 30 1\n", 3, 1, {}},
        EntryCase{"CommentAfterColumn60",
                  "20 30 1                                                     x y z\n", 1, 0,
                  {{20, 30, 1, 1}}}),
    [](const testing::TestParamInfo<EntryCase>& i) { return std::string(i.param.name); });

TEST(LesRevisjonsplaner, UnknownModuleIsSkippedAndNextBlockRead) {
  TempDir dir;
  write_file(dir.path() / "REVISJONSPLAN.STAS",
             "99 'ukjent'\n'x'\n2\n10 20 5\n11 12 6\n"
             "5 'A'\n'y'\n1\n30 31 7\n-5\n");
  // The entry lines of unknown module 99 must still be consumed. Otherwise "10 20 5" would be
  // taken for the start of the next block and module 5 would be missed.
  Lesing r = read_plans(dir, 0);
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.data.nRev, 1);
  EXPECT_EQ(r.data.Modulindeks[0], 1);
  EXPECT_EQ(r.data.StartUke[0], 30);
}

TEST(LesRevisjonsplaner, UnitModeKeysByUnitNumberAndOwnPosition) {
  TempDir dir;
  write_file(dir.path() / "REVISJONSPLAN.STAS", "77 'E'\n'x'\n2\n1 2 3\n4 5 6\n-1\n");
  // Unit 77 is not in kModules, yet both entries are kept, because this mode does no module
  // lookup. Modulindeks then carries the entry's own position, 1 and 2, instead of a module
  // position.
  Lesing r = read_plans(dir, kRevisjonEnhetsmodus);
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.data.nRev, 2);
  EXPECT_EQ(r.data.Enhetsnr[0], 77);
  EXPECT_EQ(r.data.Enhetsnr[1], 77);
  EXPECT_EQ(r.data.Modulindeks[0], 1);
  EXPECT_EQ(r.data.Modulindeks[1], 2);
}

TEST(LesRevisjonsplaner, EntryListsGrowByWholeIncrements) {
  TempDir dir;
  write_file(dir.path() / "REVISJONSPLAN.STAS", "5 'A'\n'x'\n4\n1 2 1\n3 4 1\n5 6 1\n7 8 1\n-1\n");
  // The lists end up longer than the number of entries in use, so readers of the data must stop at
  // nRev and not at the list size.
  Lesing r = read_plans(dir, 0, 1, 52, false, 1, 2);
  ASSERT_EQ(r.data.nRev, 4);
  EXPECT_EQ(r.data.post_kapasitet(), 5);  // 1 + 2 * ceil(3 / 2)
  EXPECT_EQ(r.data.SluttUke[3], 8);
}

TEST(LesRevisjonsplaner, CurvesPaddedCutAndOwnedByModulePosition) {
  TempDir dir;
  // Starting with 0 means there are no blocks and the curve section follows at once. A unit line
  // holding only the number takes its point count from the next line; text after column 12
  // supplies the count on the same line.
  std::string text = "0\n";
  text += "           8\n4\n1 10\n2 20\n3 30\n4 40\n";           // unit line: 8 in columns 1-12
  text += "          12\n12\n";                                  // 12 breakpoints
  for (int i = 1; i <= 12; ++i) text += std::to_string(i * 10) + " " + std::to_string(i * 100) + "\n";
  text += "          99  2\n5 50\n6 60\n";                      // 3 after column 12: n = 2
  text += "0\n";
  write_file(dir.path() / "REVISJONSPLAN.STAS", text);
  Lesing r = read_plans(dir, 0);
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.data.nKurver, 3);
  EXPECT_EQ(r.data.KurveEier[0], 2);
  EXPECT_EQ(r.data.KurveEier[1], 3);
  EXPECT_EQ(r.data.KurveEier[2], 4);  // not a module: count + 1
  // A curve occupies 9 points whatever the file gives. Here 4 points are read, and points 5 to 9
  // repeat the last one, (4, 40).
  for (int i = 5; i <= 9; ++i) {
    EXPECT_FLOAT_EQ(r.data.kurve(i, 1, 1), 4.0f);
    EXPECT_FLOAT_EQ(r.data.kurve(i, 2, 1), 40.0f);
  }
  // Of 12 points the first 9 are stored. The other three lines must still be read past, or the
  // next unit line would not be found.
  for (int i = 1; i <= 9; ++i) {
    EXPECT_FLOAT_EQ(r.data.kurve(i, 1, 2), static_cast<float>(i * 10));
    EXPECT_FLOAT_EQ(r.data.kurve(i, 2, 2), static_cast<float>(i * 100));
  }
  EXPECT_FLOAT_EQ(r.data.kurve(2, 1, 3), 6.0f);
  EXPECT_FLOAT_EQ(r.data.kurve(9, 2, 3), 60.0f);
  // The odd characters in these messages are part of the printed text and are matched byte for
  // byte, so changing them in the reader breaks the test.
  EXPECT_NE(r.out.find("For mange knekkpunkt p} virkninggradskurven"), std::string::npos);
  EXPECT_NE(r.out.find("for enhet:           12"), std::string::npos);
  EXPECT_NE(r.out.find("Kun de 9 f|rste punktene vil bli brukt"), std::string::npos);
}

TEST(LesRevisjonsplaner, UnitLineNumberAloneThenCountOnNextLine) {
  TempDir dir;
  write_file(dir.path() / "REVISJONSPLAN.STAS", "0\n7\n3\n1 1\n2 2\n3 3\n           7 1\n9 9\n-3\n");
  Lesing r = read_plans(dir, kRevisjonEnhetsmodus);
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.data.nKurver, 2);
  // In unit mode a curve is owned by the unit number itself. Two curves for unit 7 stay two
  // separate curves and are not merged.
  EXPECT_EQ(r.data.KurveEier[0], 7);
  EXPECT_FLOAT_EQ(r.data.kurve(3, 1, 1), 3.0f);
  EXPECT_FLOAT_EQ(r.data.kurve(9, 1, 1), 3.0f);
  EXPECT_EQ(r.data.KurveEier[1], 7);
  EXPECT_FLOAT_EQ(r.data.kurve(1, 2, 2), 9.0f);
}

TEST(LesRevisjonsplaner, FailedCurveSectionKeepsEarlierCurvesAndNextFileIsRead) {
  TempDir dir;
  write_file(dir.path() / "REVISJONSPLAN.STAS", "0\n5\n1\n1 1\n0\n");
  // The curve section of this file fails on its point count of 0, after the block for module 8 has
  // been read in full. That differs from a failure inside a block, which loses the entries of that
  // block.
  write_file(dir.path() / "REVISJONSPLAN_2.STAS", "8 'B'\n'x'\n1\n2 3 4\n0\n5\n0\n");  // 0 breakpoints
  Lesing r = read_plans(dir, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.data.nKurver, 1);
  EXPECT_EQ(r.data.nRev, 1);  // the second file's block before the section stays
  EXPECT_NE(r.out.find(" Feil ved lesing av revisjonsplaner; sjekk filen."), std::string::npos);
}

TEST(LesRevisjonsplaner, SecondFileAccumulatesAndFirstLineRulesCarryOver) {
  TempDir dir;
  // The first file begins with 0 and an empty curve section: the first-line
  // rules still hold for the second file, which begins with an offset list.
  write_file(dir.path() / "REVISJONSPLAN.STAS", "0\n0\n");
  // A first line of -2 announces a list of week offsets, here 3 of them, before the ordinary
  // blocks. It must not be confused with -1, which says that the file holds nothing.
  write_file(dir.path() / "REVISJONSPLAN_2.STAS", "-2\n3\n4 5 6\n5 'A'\n'x'\n1\n7 8 9\n-1\n");
  Lesing r = read_plans(dir, 0);
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.data.nForskyvninger, 3);
  EXPECT_EQ(r.data.Ukeforskyvning[2], 6);
  EXPECT_EQ(r.data.nRev, 1);

  TempDir two;
  write_file(two.path() / "REVISJONSPLAN.STAS", "5 'A'\n'x'\n1\n1 2 3\n-1\n");
  write_file(two.path() / "REVISJONSPLAN_2.STAS", "8 'B'\n'x'\n1\n3 4 5\n-1\n");
  Lesing r2 = read_plans(two, 0);
  EXPECT_EQ(r2.status, 0);
  // The second file adds to the entries of the first instead of starting over, and the entries
  // keep the order of the files.
  ASSERT_EQ(r2.data.nRev, 2);
  EXPECT_EQ(r2.data.Modulindeks[0], 1);
  EXPECT_EQ(r2.data.Modulindeks[1], 2);
}

TEST(LesRevisjonsplaner, EmptyOrMinusOneFirstLineOrMissingFilesHoldNothing) {
  TempDir none;
  Lesing r = read_plans(none, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.data.nRev, 0);
  EXPECT_EQ(r.data.nKurver, 0);

  TempDir dir;
  write_file(dir.path() / "REVISJONSPLAN.STAS", "-1\n5 'A'\n'x'\n1\n1 2 3\n");
  Lesing r2 = read_plans(dir, 0);
  // The block after the leading -1 is well formed, but it is never read, so nothing is stored and
  // the status stays 0.
  EXPECT_EQ(r2.status, 0);
  EXPECT_EQ(r2.data.nRev, 0);

  TempDir empty;
  write_file(empty.path() / "REVISJONSPLAN.STAS", "");
  write_file(empty.path() / "REVISJONSPLAN_2.STAS", "");
  // An empty first file does not use up the first-line rules, so the empty second file is accepted
  // as well.
  Lesing r3 = read_plans(empty, 0);
  EXPECT_EQ(r3.status, 0);

  // A first -1 clears the first-line rules: an empty second file then ends early.
  write_file(dir.path() / "REVISJONSPLAN_2.STAS", "");
  EXPECT_EQ(read_plans(dir, 0).status, -1);
}

TEST(LesRevisjonsplaner, EndAfterLastBlockIsFineForPlansButEarlyForOutages) {
  TempDir dir;
  const char* text = "5 'A'\n'x'\n1\n1 2 3\n";
  write_file(dir.path() / "REVISJONSPLAN.STAS", text);
  write_file(dir.path() / "HAVARI.STAS", text);
  // Both files have the same text and lie in the same directory, so the mode alone accounts for
  // the different statuses. The file ends where another block or an end mark could stand.
  Lesing plans = read_plans(dir, 0);
  EXPECT_EQ(plans.status, 0);
  EXPECT_EQ(plans.data.nRev, 1);
  Lesing outage = read_plans(dir, kRevisjonHavarimodus, 1, 52, true);
  EXPECT_EQ(outage.status, -1);
  // The early end is reported by the status only; the entry read before it is still delivered.
  EXPECT_EQ(outage.data.nRev, 1);
  EXPECT_NE(outage.out.find(" Havarihendelser leses; gyldige havarier funnet for:"), std::string::npos);
  // The listing line: R in 7, name in 20, MW in 11.1, weeks.
  EXPECT_NE(outage.out.find("      5 Aa                          3.0            1 -   2"), std::string::npos);
}

TEST(LesRevisjonsplaner, UnreadableHeadLineGivesItsStatusWithoutMessage) {
  TempDir dir;
  write_file(dir.path() / "HAVARI.STAS", "abc\n");
  Lesing r = read_plans(dir, kRevisjonHavarimodus);
  EXPECT_NE(r.status, 0);
  // Status 1 is the read failure that comes with a message. Here the reader's own status is passed
  // on, and the test fixes no more than that it is neither 0 nor 1.
  EXPECT_NE(r.status, 1);
  EXPECT_EQ(r.out.find("Feil ved lesing"), std::string::npos);
}

}  // namespace
}  // namespace vardolin
