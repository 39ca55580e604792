// The second example description (two cascades) made by the generator and
// run by the model program; and the cut file of one data set in the folder
// of another: the run says which file does not fit and why.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "small_demo.hpp"

namespace {

using vardolin::test::kjor_i_mappe;
using vardolin::test::kjor_modell;
using vardolin::test::kostnad;
using vardolin::test::TempDir;



// Makes the data set of the description `spec` in `data`; true on status 0.
bool lag(const std::filesystem::path& dir, const std::string& spec, const std::filesystem::path& data,
         std::string& out) {
  const int wstatus = kjor_i_mappe(dir, {VARDOLIN_TEST_MKDATA, spec, data.string()}, "", out);
  return WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0;
}

TEST(ExampleDescriptions, TheTwoCascadeDataSetIsMadeAndRuns) {
  TempDir dir;
  const std::filesystem::path data = dir.path() / "two-cascade";
  std::string out;
  ASSERT_TRUE(lag(dir.path(), VARDOLIN_TEST_TWO_CASCADE_SPEC, data, out)) << out;
  ASSERT_EQ(kjor_modell(data, {}, out), 0) << out;
  EXPECT_TRUE(kostnad(out, "Framkost").has_value()) << out;
  EXPECT_TRUE(kostnad(out, "Bak-kost").has_value()) << out;
  EXPECT_NE(out.find("Midlere simulert sluttmagasin"), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::exists(data / "ENMRES.h5")) << out;
  EXPECT_TRUE(std::filesystem::exists(data / "detsimres.h5")) << out;
}

TEST(CutFileOfAnotherDataSet, TheRunSaysWhichFileDoesNotFitAndWhy) {
  TempDir dir;
  // The cut files: the two-cascade data set (four reservoirs, weeks 1-52)
  // and the small demo (three reservoirs, weeks 1-52).
  const std::filesystem::path cascade = dir.path() / "two-cascade";
  const std::filesystem::path small = dir.path() / "small";
  const std::filesystem::path demo = dir.path() / "demo";
  std::string out;
  ASSERT_TRUE(lag(dir.path(), VARDOLIN_TEST_TWO_CASCADE_SPEC, cascade, out)) << out;
  ASSERT_EQ(kjor_modell(cascade, {}, out), 0) << out;
  ASSERT_TRUE(vardolin::test::lag_liten_demo(dir.path(), small, out)) << out;
  ASSERT_EQ(kjor_modell(small, {}, out), 0) << out;
  ASSERT_TRUE(lag(dir.path(), VARDOLIN_TEST_DEMO_SPEC, demo, out)) << out;

  struct Case {
    const char* name;
    std::filesystem::path cuts_of;  // whose KUTT.SDDP
    std::filesystem::path run_in;   // the data set run on it
    const char* option;
    std::vector<std::string> wanted;  // pieces of the output, in order
  };
  const std::string refit = " KUTT.SDDP does not fit this data set: its cuts have 4 reservoir modules, this data set's 3";
  const std::string weeks = " The cuts of KUTT.SDDP cover weeks 1-52 only (the data set's weeks run to 156)";
  const std::string pointer = "Warning(s) detected, please check for message(s) from proc  0";
  const Case cases[] = {
      {"four reservoirs' cuts, continued run", cascade, small, "-forts", {refit, "Choose other options", pointer}},
      {"four reservoirs' cuts, pure simulation", cascade, small, "-sim", {refit, "Choose other options", pointer}},
      {"cuts of one year in a data set of three, continued run", small, demo, "-forts",
       {weeks, "Answer refused on line 4", pointer}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::copy_file(c.cuts_of / "KUTT.SDDP", c.run_in / "KUTT.SDDP",
                               std::filesystem::copy_options::overwrite_existing);
    const int status = kjor_modell(c.run_in, {c.option}, out);
    EXPECT_EQ(status, 1) << out;
    vardolin::test::expect_in_order(out, c.wanted);
  }
}

}  // namespace
