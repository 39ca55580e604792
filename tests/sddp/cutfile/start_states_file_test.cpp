// Start-reservoir file StmagSerie.SDDP: its bytes, the read-back, and the
// refusals of a missing file and of a file written for other counts (told
// by process 0 only).
#include "sddp/cutfile/start_states_file.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../../support/temp_dir.hpp"
#include "util/mpi/mpi_prosess.hpp"

namespace vardolin {
namespace {

std::string le32(std::int32_t v) {
  std::string s;
  for (int k = 0; k < 4; ++k) s.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xFF));
  return s;
}
std::string le64(double v) {
  std::uint64_t u = 0;
  std::memcpy(&u, &v, 8);
  std::string s;
  for (int k = 0; k < 8; ++k) s.push_back(static_cast<char>((u >> (8 * k)) & 0xFF));
  return s;
}

TEST(StartStatesFile, OneRecordOfCountsAndStatesReadBack) {
  test::TempDir dir(true);
  // V = 2 rows, T = 3 scenarios, S = 1 price scenario; row fastest.
  const std::vector<double> states{1.5, 2.5, 3.5, 4.5, 5.5, 6.5};
  ASSERT_EQ(SkrivStmagSerie(2, 3, 1, states), 0);
  EXPECT_EQ(stmagserie_navn(), "StmagSerie.SDDP");
  std::string expected = le32(2) + le32(3) + le32(1);
  for (const double v : states) expected += le64(v);
  expected.resize((2 * 6 + 4) * 4, '\0');  // one record of (2 V T S + 4) x 4 bytes
  EXPECT_EQ(test::read_file(dir.file("StmagSerie.SDDP")), expected);

  std::vector<double> back(6, -1.0);
  ASSERT_EQ(LesStmagSerie(2, 3, 1, back), 0);
  EXPECT_EQ(back, states);
}

TEST(StartStatesFile, MissingFileOrOtherCountsKeepTheCallersStates) {
  struct Case {
    const char* name;
    bool write;
    std::int32_t V, T, S;
    int status;
    std::string first_line;
  };
  const std::vector<Case> cases{
      {"missing file", false, 2, 3, 1, 1, " Cannot find StmagSerie.SDDP"},
      {"other scenario count", true, 2, 2, 1, 2, " Erroneous data on StmagSerie.SDDP"},
      {"other row count", true, 3, 3, 1, 2, " Erroneous data on StmagSerie.SDDP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir(true);
    if (c.write) {
      ASSERT_EQ(SkrivStmagSerie(2, 3, 1, std::vector<double>(6, 9.0)), 0);
    }
    std::vector<double> keep(static_cast<std::size_t>(c.V * c.T * c.S), 7.0);
    ::testing::internal::CaptureStdout();
    const int st = LesStmagSerie(c.V, c.T, c.S, keep);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(st, c.status);
    EXPECT_EQ(out.substr(0, out.find('\n')), c.first_line + std::string(60 - 15, ' '));
    for (const double v : keep) EXPECT_EQ(v, 7.0);
  }
}

// On a process other than 0 the refusals keep their statuses but print
// nothing (the notice of a parallel run comes once, from process 0).
TEST(StartStatesFile, RefusalsPrintOnlyOnProcessZero) {
  struct Case {
    const char* name;
    bool write;
    int status;
  };
  const std::vector<Case> cases{{"missing file", false, 1}, {"other scenario count", true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir(true);
    if (c.write) {
      ASSERT_EQ(SkrivStmagSerie(2, 3, 1, std::vector<double>(6, 9.0)), 0);
    }
    reset_mpi_prosess();
    MPIProsess.Master = 0;
    MPIProsess.Parallell = -1;
    MPIProsess.AntProsesser = 3;
    MPIProsess.ProsessNr = 1;
    std::vector<double> keep(4, 7.0);
    ::testing::internal::CaptureStdout();
    const int st = LesStmagSerie(2, 2, 1, keep);
    const std::string out = ::testing::internal::GetCapturedStdout();
    reset_mpi_prosess();
    EXPECT_EQ(st, c.status);
    EXPECT_EQ(out, "");
    for (const double v : keep) EXPECT_EQ(v, 7.0);
  }
}

TEST(StartStatesFile, FailedWriteKeepsTheOldFile) {
  test::TempDir dir(true);
  test::write_file(dir.file("StmagSerie.SDDP"), "old states");
  std::filesystem::create_directory(dir.file("StmagSerie.SDDP.tmp"));
  EXPECT_EQ(SkrivStmagSerie(1, 1, 1, std::vector<double>{3.0}), 1);
  EXPECT_EQ(test::read_file(dir.file("StmagSerie.SDDP")), "old states");
  EXPECT_EQ(SkrivStmagSerie(1, 2, 1, std::vector<double>{3.0}), 1);  // counts and values disagree
}

}  // namespace
}  // namespace vardolin
