// The model program on the demo data set made for a run of weeks 1-4 only
// (the data period stays three whole years): the run reaches the SDDP, ends
// normally with its cost summary and writes its results. The market
// reader and the inflow-model fit both read weeks beyond the run's last.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/temp_dir.hpp"
#include "demo_record.hpp"

namespace {

using vardolin::test::read_file;
using vardolin::test::TempDir;
using vardolin::test::write_file;

TEST(KortKjoring, DemoUkene1til4NaarSDDPOgSlutterNormalt) {
  TempDir dir(false);
  const std::string spec = read_file(VARDOLIN_TEST_DEMO_SPEC);
  const std::regex run_line(R"(\[run\] start=1 end=156)");
  ASSERT_TRUE(std::regex_search(spec, run_line));
  write_file(dir.path() / "short.spec", std::regex_replace(spec, run_line, "[run] start=1 end=4"));
  const std::filesystem::path data = dir.path() / "demo";
  std::string out;
  int wstatus = vardolin::test::kjor_i_mappe(
      dir.path(), {VARDOLIN_TEST_MKDATA, (dir.path() / "short.spec").string(), data.string()}, "", out);
  ASSERT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << out;
  // The answers ask for weeks 1 to 4.
  EXPECT_NE(read_file(data / "answers.txt").find("PARALLELL\n1\n4\n4\n"), std::string::npos);

  wstatus = vardolin::test::kjor_i_mappe(data, {VARDOLIN_TEST_PROGRAM, "-nohead"}, (data / "answers.txt").string(), out);
  ASSERT_TRUE(WIFEXITED(wstatus)) << out;
  EXPECT_EQ(WEXITSTATUS(wstatus), 0) << out;
  EXPECT_EQ(out.find("sluttuke nr"), std::string::npos) << out;
  // SDDP iterations with both bounds, then the cost summary.
  EXPECT_TRUE(std::regex_search(out, std::regex(R"(Iter: +1 +F-kost: +-?[0-9]+\.[0-9]+)"))) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex(R"(K-kost: +-?[0-9]+\.[0-9]+)"))) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex(R"(\n +Framkost  : +-?[0-9]+\.[0-9]+)"))) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex(R"(\n +Bak-kost  : +-?[0-9]+\.[0-9]+)"))) << out;
  EXPECT_TRUE(std::filesystem::is_regular_file(data / "ENMRES.h5"));
  EXPECT_TRUE(std::filesystem::is_regular_file(data / "KUTT.SDDP"));
}

}  // namespace
