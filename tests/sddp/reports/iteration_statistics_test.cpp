// Iteration statistics: the scaled costs and their spread for no, one and
// several scenarios, and the lines of the statistics file (E15.5, the name
// from FORT57, long lines continued).
#include "sddp/reports/iteration_statistics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "../../support/temp_dir.hpp"
#include "util/files/files.hpp"

namespace vardolin {
namespace {

// Each test clears the file layer's shared state on both sides. The writer keeps its output file
// open between calls, so a test calls reset_files() itself before it reads the text back.
class StatistikkTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_files(); }
  void TearDown() override { reset_files(); }
};

TEST_F(StatistikkTest, NoScenario) {
  test::TempDir dir(true);
  test::ScopedEnv env("FORT57", nullptr);
  std::vector<double> p, c;
  const auto r = SkrivIterasjonsstatistikk(3, 1, p, c, 1);
  EXPECT_EQ(r.Middel, 0.0);
  EXPECT_EQ(r.Avvik, 0.0);
  // With no cost to compare, both extremes keep their start values, the lowest and highest double,
  // while mean and deviation are 0.
  EXPECT_EQ(r.Maksimum, -1.7976931348623157e308);
  EXPECT_EQ(r.Minimum, 1.7976931348623157e308);
  reset_files();
  EXPECT_EQ(test::read_file(dir.file("fort.57")), "     3\n");
}

TEST_F(StatistikkTest, OneScenario) {
  test::TempDir dir(true);
  test::ScopedEnv env("FORT57", nullptr);
  std::vector<double> p{0.5}, c{2.0e5};
  const auto r = SkrivIterasjonsstatistikk(1, 1, p, c, 1);
  // The cost vector is scaled in place: 2.0e5 / 100 = 2000.
  EXPECT_DOUBLE_EQ(c[0], 2000.0);
  EXPECT_DOUBLE_EQ(r.Middel, 1000.0);  // the cost times its probability
  // One scenario makes T (T - 1) zero, so the deviation is set to 0 instead of being divided.
  EXPECT_EQ(r.Avvik, 0.0);
  EXPECT_DOUBLE_EQ(r.Minimum, 2000.0);
  EXPECT_DOUBLE_EQ(r.Maksimum, 2000.0);
  reset_files();
  EXPECT_EQ(test::read_file(dir.file("fort.57")), "     1    0.20000E+04\n");
}

TEST_F(StatistikkTest, PriceScaleAndPriceScenariosDivideBy2000) {
  test::TempDir dir(true);
  test::ScopedEnv env("FORT57", "stat.txt");
  // Equal probabilities: deviation = sqrt(sum of squared deviations / (T (T - 1))).
  std::vector<double> p{0.25, 0.25, 0.25, 0.25}, c{2000.0, 4000.0, -6000.0, 8000.0};
  // The divisor is 100 * 2 * 10 = 2000, so 2000 becomes 1 and -6000 becomes -3.
  const auto r = SkrivIterasjonsstatistikk(12, 2, p, c, 10);
  EXPECT_DOUBLE_EQ(c[0], 1.0);
  EXPECT_DOUBLE_EQ(c[1], 2.0);
  EXPECT_DOUBLE_EQ(c[2], -3.0);
  EXPECT_DOUBLE_EQ(c[3], 4.0);
  // 0.25 * (1 + 2 - 3 + 4) = 1.
  EXPECT_DOUBLE_EQ(r.Middel, 1.0);
  // deviations 0, 1, -4, 3: squares 26, / (4 * 3).
  EXPECT_DOUBLE_EQ(r.Avvik, std::sqrt(26.0 / 12.0));
  EXPECT_DOUBLE_EQ(r.Minimum, -3.0);
  EXPECT_DOUBLE_EQ(r.Maksimum, 4.0);
  // A second call appends (and scales again).
  std::vector<double> c2{123456.0};
  // 123456 / 100 = 1234.56 prints as 0.12346E+04. The number 10000 needs five digits in a field of
  // four, which gives the stars.
  std::vector<double> p2{1.0};
  (void)SkrivIterasjonsstatistikk(10000, 1, p2, c2, 1);
  reset_files();
  EXPECT_EQ(test::read_file(dir.file("stat.txt")),
            "    12    0.10000E+01    0.20000E+01   -0.30000E+01    0.40000E+01\n"
            "  ****    0.12346E+04\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("fort.57")));
}

TEST_F(StatistikkTest, MoreThanHundredCostsContinueOnFurtherLines) {
  test::TempDir dir(true);
  test::ScopedEnv env("FORT57", nullptr);
  // 250 costs fill lines of 100, 100 and 50. Continuation lines start with six blanks in place of
  // the iteration number.
  std::vector<double> p(250, 1.0 / 250), c(250, 100.0);
  (void)SkrivIterasjonsstatistikk(2, 1, p, c, 1);
  reset_files();
  const std::string text = test::read_file(dir.file("fort.57"));
  std::string one;
  for (int i = 0; i < 100; ++i) one += "    0.10000E+01";
  std::string half;
  for (int i = 0; i < 50; ++i) half += "    0.10000E+01";
  EXPECT_EQ(text, "     2" + one + "\n      " + one + "\n      " + half + "\n");
}

}  // namespace
}  // namespace vardolin
