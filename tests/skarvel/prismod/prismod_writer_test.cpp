// Tests of the PRISMOD writer: the layouts for one point, for 29 points
// (continuation lines) and for a blank series name, a whole file against a
// hand-written golden copy (creation stamp masked; the fixed stamp of test
// mode), the read-back through
// the model's price-model reader, and the refusals (value outside F11.5,
// unopenable file) that leave no file or the earlier file behind.
#include "skarvel/prismod/prismod_writer.hpp"

#include "price/model/price_model.hpp"
#include "support/temp_dir.hpp"
#include "util/clock/today.hpp"
#include "util/files/files.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace vardolin::test {
namespace {

std::vector<std::string> lines_of_file(const std::string& path) {
  std::istringstream in(read_file(path));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// A price model of n points for weeks js..jl with values v(i, w) = 10 w + i
// and matrix elements m(i, k, w) = (i + 2 k) / 100 + w / 1000.
struct Model {
  PArray<double, 2> values;
  PArray<double, 3> matrices;
  Model(std::int32_t n, std::int32_t js, std::int32_t jl) {
    values.allocate_bounds({0, js}, {n + 1, jl + 1});
    matrices.allocate_bounds({0, 0, js}, {n + 1, n + 1, jl + 1});
    for (std::int32_t w = js; w <= jl + 1; ++w)
      for (std::int32_t i = 0; i <= n + 1; ++i) {
        values(i, w) = 10.0 * w + i;
        for (std::int32_t k = 0; k <= n + 1; ++k) matrices(i, k, w) = (i + 2.0 * k) / 100.0 + w / 1000.0;
      }
  }
};

TEST(Prismod, OnePointWritesSlotOneOnly) {
  TempDir dir;
  Model m(1, 1, 2);
  const std::int32_t hours[] = {168};
  const std::string file = dir.file("a.PRISMOD");
  ASSERT_EQ(SkrivPrismod(1, 1, m.matrices, file, m.values, 1, 10, 1990, 1, 2, hours, "a.pri"), 0);
  const auto l = lines_of_file(file);
  ASSERT_EQ(l.size(), 16U);
  EXPECT_EQ(l[0], "  1,  1,'a.pri'");
  EXPECT_EQ(l[2], " 2 1 10 1990 1 2");
  EXPECT_EQ(l[3], " 168");
  EXPECT_EQ(l[4], "");
  EXPECT_EQ(l[5], "     1   11.00000");
  EXPECT_EQ(l[6], "");
  EXPECT_EQ(l[7], "FROM    1 TO    2");
  EXPECT_EQ(l[8], "  0.03100");  // (1 + 2) / 100 + 1 / 1000
  EXPECT_EQ(l[9], "");
  EXPECT_EQ(l[10], "     2   21.00000");
  EXPECT_EQ(l[14], "");
  EXPECT_EQ(l[15], "     3   31.00000");  // last point line, no empty line after it
}

TEST(Prismod, TwentyNinePointsContinueOnSecondLines) {
  TempDir dir;
  Model m(29, 5, 5);
  const std::int32_t hours[] = {100, 68};
  const std::string file = dir.file("b.PRISMOD");
  ASSERT_EQ(SkrivPrismod(29, 1, m.matrices, file, m.values, 2, 31, 1990, 5, 5, hours, "b"), 0);
  const auto l = lines_of_file(file);
  EXPECT_EQ(l[0], " 31,  1,'b'");
  // Point line: week and 30 values, then one value alone.
  EXPECT_EQ(l[5].size(), 2U + 4U + 30U * 11U);
  EXPECT_EQ(l[5].substr(0, 17), "     5   50.00000");
  EXPECT_EQ(l[6], "   80.00000");  // slot 30 of week 5
  EXPECT_EQ(l[8], "FROM    5 TO    6");
  // 31 rows of two lines each: 30 values then 1.
  for (int r = 0; r < 31; ++r) {
    EXPECT_EQ(l[9 + 2 * r].size(), 30U * 9U) << r;
    EXPECT_EQ(l[10 + 2 * r].size(), 9U) << r;
  }
  EXPECT_EQ(l[9 + 62], "");
  EXPECT_EQ(l[10 + 62], "     6   60.00000" + std::string(l[10 + 62].substr(17)));
  EXPECT_EQ(l[11 + 62], "   90.00000");
  EXPECT_EQ(l.size(), 12U + 62U);
}

TEST(Prismod, BlankNameAndGoldenFile) {
  TempDir dir;
  Model m(2, 1, 1);
  const std::int32_t hours[] = {84, 84};
  const std::string file = dir.file("c.PRISMOD");
  ASSERT_EQ(SkrivPrismod(2, 10, m.matrices, file, m.values, 2, 20, 1995, 1, 1, hours, "   \t  "), 0);
  std::string text = read_file(file);
  const auto l = lines_of_file(file);
  ASSERT_GE(l.size(), 2U);
  // Line 2: two blanks, the stamp of 8 digits, blank, 6 digits, point, 3 digits, padded to 24, quoted.
  ASSERT_EQ(l[1].size(), 28U);
  EXPECT_EQ(l[1].substr(0, 3), "  '");
  EXPECT_EQ(l[1][11], ' ');
  EXPECT_EQ(l[1][18], '.');
  EXPECT_EQ(l[1].substr(22), "     '");
  text.replace(text.find(l[1]), l[1].size(), "  'MASKED'");
  const std::string golden =
      "  4, 10,'Prisrekkefil mangler'\n"
      "  'MASKED'\n"
      " 1 2 20 1995 1 1\n"
      " 84 84\n"
      "\n"
      "     1   10.00000   11.00000   12.00000   13.00000\n"
      "\n"
      "FROM    1 TO    2\n"
      "  0.00100  0.02100  0.04100  0.06100\n"
      "  0.01100  0.03100  0.05100  0.07100\n"
      "  0.02100  0.04100  0.06100  0.08100\n"
      "  0.03100  0.05100  0.07100  0.09100\n"
      "\n"
      "     2   20.00000   21.00000   22.00000   23.00000\n";
  EXPECT_EQ(text, golden);
}

TEST(Prismod, TestModeWritesTheFixedStamp) {
  TempDir dir;
  Model m(2, 1, 1);
  const std::int32_t hours[] = {84, 84};
  const std::string file = dir.file("c.PRISMOD");
  set_test_mode_level(1);
  const int status = SkrivPrismod(2, 10, m.matrices, file, m.values, 2, 20, 1995, 1, 1, hours, "c.pri");
  reset_test_mode_level();
  ASSERT_EQ(status, 0);
  const auto l = lines_of_file(file);
  ASSERT_GE(l.size(), 2U);
  EXPECT_EQ(l[1], "  '20200101 000000.000     '");
}

TEST(Prismod, EmptyPeriodHoldsHeadAndOnePointLine) {
  TempDir dir;
  Model m(3, 4, 3);
  const std::int32_t hours[] = {168};
  const std::string file = dir.file("d.PRISMOD");
  ASSERT_EQ(SkrivPrismod(3, 2, m.matrices, file, m.values, 1, 6, 1990, 4, 3, hours, "d"), 0);
  const auto l = lines_of_file(file);
  ASSERT_EQ(l.size(), 6U);
  EXPECT_EQ(l[2], " 0 1 6 1990 4 3");
  EXPECT_EQ(l[5].substr(0, 6), "     4");
}

// The model's reader takes back every week block of a written file.
TEST(Prismod, ReadsBackThroughTheModelReader) {
  TempDir dir(true);
  Model m(3, 1, 3);
  m.values(2, 2) = -999.99999;  // the widest values that keep a blank in front
  m.values(3, 3) = 9999.99999;
  const std::int32_t hours[] = {60, 48, 60};
  ASSERT_EQ(SkrivPrismod(3, 2, m.matrices, "serie1.PRISMOD", m.values, 3, 12, 1990, 1, 3, hours, "serie1.pri"), 0);
  Prismodell model;
  ASSERT_EQ(LesPrismodellHode("serie1.pri", model, true), 0);
  EXPECT_EQ(model.NPUNKT, 5);
  EXPECT_EQ(model.JSTART, 1);
  EXPECT_EQ(model.JSLUTT, 3);
  EXPECT_EQ(model.NPENM, 3);
  EXPECT_EQ(model.NSCENTOT, 12);
  EXPECT_EQ(model.STARTAAR, 1990);
  ASSERT_EQ(LesPrismodell(model, false), 0);
  for (std::int32_t w = 1; w <= 3; ++w)
    for (std::int32_t i = 0; i <= 4; ++i) {
      EXPECT_NEAR(model.Punktpris(i + 1, w), m.values(i, w), 5e-6) << i << " " << w;
      for (std::int32_t k = 0; k <= 4; ++k)
        EXPECT_NEAR(model.Overgang(i + 1, k + 1, w), m.matrices(i, k, w), 5e-6) << i << k << w;
    }
}

TEST(Prismod, RefusalsLeaveNoFileOrTheEarlierOne) {
  TempDir dir;
  const std::int32_t hours[] = {168};
  const std::string file = dir.file("e.PRISMOD");
  write_file(file, "earlier\n");
  // A value the file cannot hold is named by its week and point (slot 1 of
  // week 2 is the second value of the week's line), not reported as a file
  // that could not be opened; the first such value in the file's order.
  struct Case {
    const char* what;
    double value;
    bool transition;  // the value replaces a transition of week 1 instead
    const char* line;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case& c :
       {Case{"fills F11.5", 10000.0, false, "(uke 2, prispunkt 2): 10000\n"},
        Case{"fills F11.5 below", -1000.0, false, "(uke 2, prispunkt 2): -1000\n"},
        Case{"not a number", nan, false, "(uke 2, prispunkt 2): nan\n"},
        Case{"a transition", nan, true, "(uke 1, overgang fra prispunkt 1 til 4): nan\n"}}) {
    Model m(2, 1, 2);
    if (c.transition) {
      m.matrices(0, 3, 1) = c.value;
      m.values(1, 2) = nan;  // later in the file
    } else {
      m.values(1, 2) = c.value;
    }
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(SkrivPrismod(2, 1, m.matrices, file, m.values, 1, 4, 1990, 1, 2, hours, "e"), 1) << c.what;
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(" Ugyldig verdi i prismodellen for SDDP-modellen " + std::string(c.line)), std::string::npos)
        << c.what << out;
    EXPECT_EQ(out.find("Feil ved }pning"), std::string::npos) << c.what << out;
    EXPECT_NE(out.find(" Beregningene avbrytes."), std::string::npos) << c.what;
    EXPECT_EQ(read_file(file), "earlier\n") << c.what;
  }
  // A folder that does not exist cannot hold the file.
  Model m(2, 1, 2);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(SkrivPrismod(2, 1, m.matrices, dir.file("none/f.PRISMOD"), m.values, 1, 4, 1990, 1, 2, hours, "f"), 1);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" Feil ved }pning av fil som skriver alle modelldata for"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.file("none")));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A link planted at the temporary name of the file (the process number is
// easy to guess) is never written through: the file outside stays as it
// was and the price model is written in the folder.
TEST(Prismod, NeverWritesThroughALinkAtTheTemporaryName) {
  TempDir dir;
  const std::int32_t hours[] = {168};
  const std::string victim = dir.file("victim");
  write_file(victim, "a file outside\n");
  const std::string file = dir.file("l.PRISMOD");
  const std::string tmp = file + ".tmp" + std::to_string(static_cast<long>(::getpid()));
  for (const std::string& target : {victim, dir.file("made-through-the-link")}) {
    SCOPED_TRACE(target);
    std::filesystem::create_symlink(target, tmp);
    Model m(1, 1, 2);
    ASSERT_EQ(SkrivPrismod(1, 1, m.matrices, file, m.values, 1, 10, 1990, 1, 2, hours, "l.pri"), 0);
    EXPECT_EQ(read_file(victim), "a file outside\n");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.file("made-through-the-link"))));
    EXPECT_FALSE(std::filesystem::is_symlink(file));
    EXPECT_EQ(lines_of_file(file).size(), 16U);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(tmp)));
  }
}

TEST(Prismod, FileNameLiesBesideTheSeries) {
  EXPECT_EQ(PrismodFilnavn("serie1.pri"), "serie1.PRISMOD");
  EXPECT_EQ(os_path(PrismodFilnavn("data/serie1.pri")), "data/serie1.PRISMOD");
  EXPECT_EQ(PrismodFilnavn("serie1"), "serie1.PRISMOD");
}

}  // namespace
}  // namespace vardolin::test
