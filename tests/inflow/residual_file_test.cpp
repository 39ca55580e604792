// The residual-noise file: golden bytes, every record read back without a
// message, shorter and longer week counts, wrong record numbers, an
// alternative count other than the model's, values that would fill their
// fields, weeks without a season, failed opens and early ends, and the
// read-back's choice of noise model.
#include "inflow/residualfile/residual_file.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "util/files/files.hpp"

namespace vardolin {
namespace {

using ::testing::HasSubstr;

// One mark per week, counted from 1. A week listed in zero_weeks gets 0, meaning it has no season,
// and the writer then gives it no records.
PArray<std::int32_t, 1> marks(std::int32_t nuke, std::vector<std::int32_t> zero_weeks = {}) {
  PArray<std::int32_t, 1> m;
  m.allocate_extents({nuke});
  for (std::int32_t w = 1; w <= nuke; ++w) m(w) = 1;
  for (const std::int32_t w : zero_weeks) m(w) = 0;
  return m;
}

// Noise whose value tells alternative, series and week apart.
PArray<double, 3> noise(std::int32_t nstoy, std::int32_t nser, std::int32_t nuke) {
  // Series lie 10 apart, alternatives 1.123456 and weeks 0.01, so a value read into the wrong cell
  // shows up at the sizes used here. Example: r(1, 2, 3) = -0.561728 + 20 - 0.03 = 19.408272,
  // which has more decimals than the file keeps.
  PArray<double, 3> r;
  r.allocate_extents({nstoy, nser, nuke});
  for (std::int32_t w = 1; w <= nuke; ++w) {
    for (std::int32_t s = 1; s <= nser; ++s) {
      for (std::int32_t a = 1; a <= nstoy; ++a) r(a, s, w) = (a - 1.5) * 1.123456 + s * 10.0 - w * 0.01;
    }
  }
  return r;
}

struct ResidualRead {
  int status = -99;
  PArray<double, 3> values;
  std::string out;
};

// Marks cells the reader did not write. It differs from the 0 the reader stores itself and from
// the noise in these tests, and it is exact in a double, so EXPECT_EQ can compare it.
constexpr double kUntouchedResidual = -555.0;

// Reads into an array with one series more than nser, so that the treatment of series outside the
// model can be checked. room_weeks sizes the array apart from the week count passed to the reader;
// a negative value makes the two equal.
ResidualRead read(std::int32_t nser, std::int32_t nstoy, std::int32_t weeks, std::int32_t room_weeks = -1) {
  ResidualRead r;
  r.values.allocate_extents({nstoy, nser + 1, room_weeks < 0 ? weeks : room_weeks});
  for (auto& v : r.values) v = kUntouchedResidual;
  testing::internal::CaptureStdout();
  r.status = LesResidualfil(r.values, nser, nstoy, weeks, "residualstoy.dat");
  r.out = testing::internal::GetCapturedStdout();
  return r;
}

// The count order here is series, weeks, alternatives, while read() takes series, alternatives,
// weeks. All are plain integers, so a swap compiles without complaint.
int write(const PArray<double, 3>& values, std::int32_t nser, std::int32_t nuke, std::int32_t nstoy,
          const PArray<std::int32_t, 1>& m, std::string* out = nullptr) {
  testing::internal::CaptureStdout();
  const int status = SkrivResidualfil("residualstoy.dat", values, nser, nuke, nstoy, m);
  const std::string text = testing::internal::GetCapturedStdout();
  if (out != nullptr) *out = text;
  return status;
}

TEST(InflowResidualFile, GoldenBytes) {
  test::TempDir dir(true);
  reset_files();
  PArray<double, 3> v;
  v.allocate_extents({2, 2, 2});
  // The values test rounding to four decimals: 0.12345 gives 0.1235, 99999.99994 stays at
  // 99999.9999 instead of growing a digit, and -0.00004 keeps its sign as -0.0000.
  v(1, 1, 1) = 0.12345;
  v(1, 2, 1) = -2.0;
  v(2, 1, 1) = 99999.99994;
  v(2, 2, 1) = -0.00004;
  // Week 2 is marked 0: the header still counts 2 weeks, but only the two alternatives of week 1
  // follow.
  ASSERT_EQ(write(v, 2, 2, 2, marks(2, {2})), 0);
  EXPECT_EQ(test::read_file("residualstoy.dat"),
            "           2           2\n"
            "      1    1      0.1235     -2.0000\n"
            "      1    2  99999.9999     -0.0000\n");
}

TEST(InflowResidualFile, EveryRecordReadBackSilently) {
  test::TempDir dir(true);
  reset_files();
  const std::int32_t nser = 3, nstoy = 4, nuke = 52;
  const PArray<double, 3> v = noise(nstoy, nser, nuke);
  ASSERT_EQ(write(v, nser, nuke, nstoy, marks(nuke)), 0);
  const std::string text = test::read_file("residualstoy.dat");
  // One header line and 52 x 4 = 208 records.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + nuke * nstoy);
  const ResidualRead r = read(nser, nstoy, nuke);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  for (std::int32_t w = 1; w <= nuke; ++w) {
    for (std::int32_t s = 1; s <= nser; ++s) {
      // Four decimals move a value by at most 0.00005; the extra 1e-12 absorbs floating-point
      // error.
      for (std::int32_t a = 1; a <= nstoy; ++a) EXPECT_NEAR(r.values(a, s, w), v(a, s, w), 0.5e-4 + 1e-12);
    }
    for (std::int32_t a = 1; a <= nstoy; ++a) EXPECT_EQ(r.values(a, nser + 1, w), 0.0);  // beyond the model
  }
}

TEST(InflowResidualFile, ShorterAndLongerWeekCounts) {
  test::TempDir dir(true);
  reset_files();
  const PArray<double, 3> v = noise(2, 1, 5);
  // A file of 3 weeks read by a caller of 5: weeks 4 and 5 are not touched.
  ASSERT_EQ(write(v, 1, 3, 2, marks(3)), 0);
  const ResidualRead shorter = read(1, 2, 5);
  ASSERT_EQ(shorter.status, 0) << shorter.out;
  EXPECT_NEAR(shorter.values(2, 1, 3), v(2, 1, 3), 1e-4);
  EXPECT_EQ(shorter.values(1, 1, 4), kUntouchedResidual);
  EXPECT_EQ(shorter.values(2, 1, 5), kUntouchedResidual);
  // A file of 5 weeks read by a caller of 3: only 3 weeks are read.
  ASSERT_EQ(write(v, 1, 5, 2, marks(5)), 0);
  // The array has room for just 3 weeks, so the reader must stop at the caller's count and not at
  // the 5 in the header.
  const ResidualRead longer = read(1, 2, 3, 3);
  ASSERT_EQ(longer.status, 0) << longer.out;
  EXPECT_EQ(longer.out, "");
  EXPECT_NEAR(longer.values(1, 1, 3), v(1, 1, 3), 1e-4);
}

TEST(InflowResidualFile, WrongRecordNumbersAreReportedAndUsed) {
  test::TempDir dir(true);
  reset_files();
  test::write_file("residualstoy.dat",
                   "           2           1\n"
                   "      1    1      1.5000\n"
                   "      7    1      2.5000\n");
  ResidualRead r = read(1, 1, 2);
  ASSERT_EQ(r.status, 0);
  // The number found comes first, then the one expected. The record's place in the file decides
  // where its value goes, so 2.5 lands in week 2 although the record says 7.
  EXPECT_EQ(r.out, " IVEKEFEIL RESIDUALFIL 7 2\n");
  EXPECT_EQ(r.values(1, 1, 2), 2.5);
  test::write_file("residualstoy.dat",
                   "           1           2\n"
                   "      1    1      1.5000\n"
                   "      1    5      2.5000\n");
  // The same rule for the alternative number: the second record says 5 but fills alternative 2.
  r = read(1, 2, 1);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out, " IVEKEFEIL RESIDUALFIL 5 2\n");
  EXPECT_EQ(r.values(2, 1, 1), 2.5);
}

TEST(InflowResidualFile, RefusedFiles) {
  test::TempDir dir(true);
  reset_files();
  struct Case {
    const char* what;
    const char* text;  // nullptr: no file
    int status;
    const char* message;
  };
  // Each case is read as 1 series, 2 alternatives and 1 week. In the last two, a value takes all
  // 12 columns of its field and leaves no blank after the alternative number.
  const std::vector<Case> cases = {
      {"no file", nullptr, kIoMissing, "\n Feil ved lesing av residual fra\n residualstoy.dat"},
      {"other alternative count", "           1           3\n", 1,
       " Antall stoyalternativer i fila    3 er ulikt tilsigsmodellens    2\n"},
      {"early end", "           1           2\n      1    1      1.5000\n", 1, " Feil ved lesing av residual fra"},
      {"fields that touch", "           1           2\n      1    1-100000.0000\n      1    2      1.0\n", 1,
       " Feil ved lesing av residual fra"},
      {"asterisks", "           1           2\n      1    1************\n      1    2      1.0\n", 1,
       " Feil ved lesing av residual fra"},
  };
  for (const Case& c : cases) {
    // Clears the file of the case before, so that a case without text really meets a missing file.
    std::filesystem::remove("residualstoy.dat");
    if (c.text != nullptr) test::write_file("residualstoy.dat", c.text);
    const ResidualRead r = read(1, 2, 1);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_THAT(r.out, HasSubstr(c.message)) << c.what;
  }
}

// A value that would fill its F12.4 field fails the write and leaves no file,
// not even the one of an earlier fit.
TEST(InflowResidualFile, ValueFillingItsFieldFailsTheWrite) {
  test::TempDir dir(true);
  reset_files();
  struct Case {
    double value;
    int status;
  };
  // A value may take at most 11 of the 12 columns, leaving a blank for the reader: -99999.9999 has
  // 11 characters and passes, -100000.0000 has 12 and fails. The minus sign costs a column, so the
  // positive limit is ten times higher.
  const std::vector<Case> cases = {{-99999.9999, 0}, {-100000.0, 1}, {999999.9999, 0},
                                   {1000000.0, 1},   {-1.0e9, 1},    {std::numeric_limits<double>::quiet_NaN(), 1}};
  for (const Case& c : cases) {
    // The old file makes the later existence check meaningful: it must have been removed, not
    // merely never written.
    test::write_file("residualstoy.dat", "an earlier fit\n");
    PArray<double, 3> v;
    v.allocate_extents({1, 2, 1});
    v(1, 1, 1) = 1.0;
    // The tested value follows a good one in the same record, so the message has to name series 2.
    v(1, 2, 1) = c.value;
    std::string out;
    EXPECT_EQ(write(v, 2, 1, 1, marks(1), &out), c.status) << c.value;
    if (c.status == 0) {
      const ResidualRead r = read(2, 1, 1);
      EXPECT_EQ(r.status, 0) << c.value;
      EXPECT_NEAR(r.values(1, 2, 1), c.value, 1e-4);
    } else {
      EXPECT_FALSE(std::filesystem::exists("residualstoy.dat")) << c.value;
      EXPECT_THAT(out, HasSubstr("Verdien fyller feltet F12.4: uke    1, alternativ    1, serie    2"));
    }
  }
}

TEST(InflowResidualFile, FailedOpenOfTheWriteIsAFailure) {
  test::TempDir dir(true);
  reset_files();
  const PArray<double, 3> v = noise(1, 1, 1);
  testing::internal::CaptureStdout();
  // The message gives the bare file name first and then the path as passed.
  const int status = SkrivResidualfil("missing_folder\\residualstoy.dat", v, 1, 1, 1, marks(1));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(status, 0);
  EXPECT_THAT(out, HasSubstr("\n Feil ved aapning av fil residualstoy.dat\n missing_folder\\residualstoy.dat"));
}

TEST(InflowResidualFile, NoiseModelZeroNeverOpensTheFile) {
  test::TempDir dir(true);
  reset_files();
  PArray<double, 3> v;
  v.allocate_extents({2, 1, 1});
  testing::internal::CaptureStdout();
  // No file exists here, so status 0 without output shows that model 0 did not try to read. The
  // same call with model 1 fails with kIoMissing.
  EXPECT_EQ(HentResidualstoy(0, v, 1, 2, 1, "residualstoy.dat"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  testing::internal::CaptureStdout();
  EXPECT_EQ(HentResidualstoy(1, v, 1, 2, 1, "residualstoy.dat"), kIoMissing);
  EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr(" Feil ved lesing av residual fra"));
}

}  // namespace
}  // namespace vardolin
