// Tests of the unit revision file reader: week offsets from intervals, unit
// blocks with curves, maximum-reservoir curves by week, and the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../support/temp_dir.hpp"
#include "restrictions/revision/revision_plans.hpp"

namespace vardolin {
namespace {

using test::TempDir;
using test::write_file;

struct EnhetLesing {
  int status = 0;
  Revisjonsdata data;
  std::string out;
};

// Units 7 and 9, used in the files below, are not in this list; unit mode stores their entries and
// curves all the same.
const std::vector<std::int32_t> kUnitModules = {5, 8};
const std::vector<std::string> kUnitNames = {"A", "B"};

// With write set to false the directory has no file at all, which is a different case from an
// empty file. Each call gets its own directory, so no text remains from an earlier read.
EnhetLesing read_units(const std::string& text, std::int32_t modus = kRevisjonEnhetsmodus, bool write = true) {
  TempDir dir;
  if (write) write_file(dir.path() / "REVISJON.STAS", text);
  EnhetLesing r;
  testing::internal::CaptureStdout();
  r.status = LesAggregatdata(2, kUnitModules, 1, 52, 2, 2, kUnitNames, r.data, false, modus, dir.path());
  r.out = testing::internal::GetCapturedStdout();
  return r;
}

TEST(LesAggregatdata, MissingFileLeavesCountsAtZeroSilently) {
  EnhetLesing r = read_units("", kRevisjonEnhetsmodus, false);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.data.nRev, 0);
  EXPECT_EQ(r.data.nKurver, 0);
  EXPECT_EQ(r.data.nForskyvninger, 0);
  EXPECT_EQ(r.data.nMaksmag, 0);
  EXPECT_TRUE(r.out.empty());
}

TEST(LesAggregatdata, IntervalsGiveOffsetsUnitsCurvesAndEntries) {
  EnhetLesing r = read_units(
      "1\n2\n1 3 10 11\n"
      "3\n"
      "7\n2\n1 4 20\n6 9 -3 2\n4\n1 10\n2 20\n3 30\n4 40\n"  // unit 7, curve of 4 points
      "8\n1\n60 70 5\n0\n"                                 // unit 8: no curve, entry outside
      "9\n0\n2\n1 1\n2 2\n"                                // unit 9: no entries, a curve
      "0\n");
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.data.nForskyvninger, 4);
  // The intervals 1-3 and 10-11 cover weeks 1, 2, 3, 10 and 11. Each offset is counted from the
  // first start week, which is itself left out: 2 - 1 = 1, 3 - 1 = 2, 10 - 1 = 9 and 11 - 1 = 10.
  EXPECT_EQ(r.data.Ukeforskyvning, (std::vector<std::int32_t>{1, 2, 9, 10}));
  ASSERT_EQ(r.data.nRev, 2);
  EXPECT_EQ(r.data.Enhetsnr[0], 7);
  // The second entry, "6 9 -3 2", has the four-number form: 3 goes to Verdi2 and 2 to MWUte.
  EXPECT_FLOAT_EQ(r.data.Verdi2[1], 3.0f);
  EXPECT_FLOAT_EQ(r.data.MWUte[1], 2.0f);
  ASSERT_EQ(r.data.nKurver, 2);
  EXPECT_EQ(r.data.KurveEier[0], 7);
  EXPECT_EQ(r.data.KurveEier[1], 9);
  EXPECT_FLOAT_EQ(r.data.kurve(9, 2, 1), 40.0f);
  EXPECT_EQ(r.data.nMaksmag, 0);
}

TEST(LesAggregatdata, SingleIntervalHasNoOffsetsAndNoStartWeekTest) {
  // The interval 5-5 holds just its start week, so no offset remains. The entry starts in week 3,
  // not 5, and is still accepted; with two intervals such a mismatch is a failure.
  EnhetLesing r = read_units("1\n1\n5 5\n1\n7\n1\n3 4 1\n0\n0\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.data.nForskyvninger, 0);
  EXPECT_EQ(r.data.nRev, 1);
}

TEST(LesAggregatdata, MaximumReservoirCurvesByWeek) {
  // An interval count of 0 is still followed by one record, which is passed over whatever it says.
  // The 4 after the unit block is the number of maximum-reservoir curves.
  EnhetLesing r = read_units(
      "1\n0\nskipped\n1\n7\n1\n1 2 3\n0\n"
      "4\n"
      "7\n2\n10 80\n14 60\n"
      "7\n1\n20 50\n"
      "7\n2\n0 10\n60 20\n"   // weeks 1..52 of the segment from 0 to 60 only
      "7\n2\n30 40\n30 90\n");  // two points in one week: the later value
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.data.nMaksmag, 4);
  const float expect[] = {80, 75, 70, 65, 60};
  // Values between two points lie on a straight line: from 80 in week 10 to 60 in week 14 is -5 a
  // week, so week 12 gives 70.
  for (int w = 10; w <= 14; ++w) EXPECT_FLOAT_EQ(r.data.maksmag(1, w), expect[w - 10]);
  // Weeks that no segment covers hold 100.
  for (int w : {1, 9, 15, 52}) EXPECT_FLOAT_EQ(r.data.maksmag(1, w), 100.0f);
  EXPECT_FLOAT_EQ(r.data.maksmag(2, 20), 50.0f);
  EXPECT_FLOAT_EQ(r.data.maksmag(2, 19), 100.0f);
  EXPECT_FLOAT_EQ(r.data.maksmag(2, 21), 100.0f);
  // Points outside the year still shape the line. From (0, 10) to (60, 20) it rises 10/60 a week,
  // which gives about 10.17 in week 1 and 18.67 in week 52.
  EXPECT_FLOAT_EQ(r.data.maksmag(3, 1), 10.0f + 10.0f / 60.0f);
  EXPECT_FLOAT_EQ(r.data.maksmag(3, 52), 10.0f + 520.0f / 60.0f);
  // Both points lie in week 30, so the segment has zero width and a slope taken across it would
  // divide by zero.
  EXPECT_TRUE(std::isfinite(r.data.maksmag(4, 30)));
  EXPECT_FLOAT_EQ(r.data.maksmag(4, 30), 90.0f);
  EXPECT_FLOAT_EQ(r.data.maksmag(4, 31), 100.0f);
}

TEST(LesAggregatdata, UnknownUnitOfMaximumReservoirWarnsAndIsStored) {
  EnhetLesing r = read_units("1\n0\nx\n1\n7\n1\n1 2 3\n0\n2\n0\n1\n5 50\n0\n1\n6 60\n");
  EXPECT_EQ(r.status, 0);
  // The two curves have the same owner, 0, but are stored by their order in the file, so the
  // second does not replace the first.
  ASSERT_EQ(r.data.nMaksmag, 2);
  EXPECT_EQ(r.data.MaksmagEier[0], 0);
  EXPECT_EQ(r.data.MaksmagEier[1], 0);
  EXPECT_FLOAT_EQ(r.data.maksmag(2, 6), 60.0f);
  EXPECT_NE(r.out.find(" for ikke-eksisterende modul nummer:            0"), std::string::npos);
}

TEST(LesAggregatdata, NoValidEntryPrintsTheBox) {
  // One entry lies outside the year and the other has 0 MW. Having nothing left is reported in
  // print only, and the status stays 0.
  EnhetLesing r = read_units("1\n0\nx\n1\n7\n2\n60 70 5\n3 4 0\n0\n0\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.data.nRev, 0);
  EXPECT_NE(r.out.find(" : Ingen GYLDIGE revisjoner er funnet p} filen.:"), std::string::npos);
}

struct FailCase {
  const char* name;
  const char* text;
};

class ReadFailure : public testing::TestWithParam<FailCase> {};

// Every malformed file gives the read-failure message and status 1 and
// leaves no entries and no maximum-reservoir curves.
TEST_P(ReadFailure, GivesStatusOneAndKeepsNoEntries) {
  EnhetLesing r = read_units(GetParam().text);
  EXPECT_EQ(r.status, 1);
  // Several of the files hold a valid entry, "1 2 3", before the faulty place. It must not remain,
  // unlike in LesRevisjonsplaner, where blocks completed before a failure in the curve section are
  // kept.
  EXPECT_EQ(r.data.nRev, 0);
  EXPECT_EQ(r.data.nMaksmag, 0);
  EXPECT_NE(r.out.find(" Feil ved lesing av revisjonsplaner; sjekk filen."), std::string::npos);
  EXPECT_NE(r.out.find("  Filnavn: REVISJON.STAS"), std::string::npos);
}

// The cases follow the order of the file, from the first number to the last curve. In
// EndInsideUnitBlock unit 8 promises two entries and has one; in FirstEntryNotAtIntervalStart the
// entry begins in week 2, while the intervals begin in weeks 1 and 10.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadFailure,
    testing::Values(FailCase{"FirstNumber", "abc\n0\nx\n0\n"},
                    FailCase{"IntervalCount", "1\nzz\nx\n0\n"},
                    FailCase{"SkippedRecordMissing", "1\n0\n"},
                    FailCase{"UnitCount", "1\n0\nx\nq\n"},
                    FailCase{"EndInsideIntervalList", "1\n2\n1 3 10\n"},
                    FailCase{"ReversedInterval", "1\n1\n8 4\n1\n7\n1\n8 9 1\n0\n0\n"},
                    FailCase{"FirstEntryNotAtIntervalStart", "1\n2\n1 3 10 11\n1\n7\n1\n2 3 1\n0\n0\n"},
                    FailCase{"EndInsideUnitBlock", "1\n0\nx\n2\n7\n1\n1 2 3\n0\n8\n2\n1 2 3\n"},
                    FailCase{"BadBreakpoint", "1\n0\nx\n1\n7\n1\n1 2 3\n2\n1 1\nx y\n0\n"},
                    FailCase{"BadMaximumReservoirCurve", "1\n0\nx\n1\n7\n1\n1 2 3\n0\n1\n7\n2\n10 80\n"}),
    [](const testing::TestParamInfo<FailCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace vardolin
