// The model program on the small demo data set (a price model of price
// points and market objects priced from the price series) with and without
// the price points' own load-period profiles (NODEPRISPROFIL): the run ends
// normally, and with the profiles on it writes the two profile reports,
// whose profiles average to 1 over the week's hours.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "small_demo.hpp"

namespace {

using vardolin::test::kjor_i_mappe;
using vardolin::test::kjor_modell;
using vardolin::test::kostnad;
using vardolin::test::read_file;
using vardolin::test::TempDir;
using vardolin::test::write_file;

// The demo's load periods: NATT weekdays 1-6 and 23-24, DAG weekdays 7-22,
// HELG the weekend; their shares of the week's 168 hours.
constexpr double kAndel[3] = {40.0 / 168.0, 80.0 / 168.0, 48.0 / 168.0};

// Makes the small demo data set in `data` with the SDDP switch line
// `bryter` added to its parameters; true when the maker ended with 0.
bool lag_demo(const TempDir& dir, const std::filesystem::path& data, const std::string& bryter, std::string& out) {
  std::string spec = vardolin::test::liten_demospesifikasjon();
  const std::string sddp = "STAITER=3 MINITER=2";
  const std::size_t at = spec.find(sddp);
  if (at == std::string::npos) {
    out = "the small demo description has no " + sddp;
    return false;
  }
  spec.insert(at + sddp.size(), " " + bryter);
  const std::filesystem::path path = dir.path() / "profile.spec";
  write_file(path, spec);
  const int wstatus = kjor_i_mappe(dir.path(), {VARDOLIN_TEST_MKDATA, path.string(), data.string()}, "", out);
  return WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0;
}

struct ProfileCase {
  const char* what;
  const char* bryter;
  bool rapporter;  // the two profile reports are written
};

TEST(PriceProfileRun, PointProfilesReachTheBackwardStages) {
  const std::vector<ProfileCase> cases{
      {"profiles per price point", "NODEPRISPROFIL=1", true},
      {"the series' factors", "NODEPRISPROFIL=0", true},
  };
  for (const ProfileCase& c : cases) {
    TempDir dir;
    const std::filesystem::path data = dir.path() / "data";
    std::string out;
    ASSERT_TRUE(lag_demo(dir, data, c.bryter, out)) << out;
    ASSERT_EQ(kjor_modell(data, {}, out), 0) << c.what << "\n" << out;
    EXPECT_EQ(out.find("En feil er oppst}tt under baklengs beregning"), std::string::npos) << c.what << "\n" << out;
    EXPECT_TRUE(kostnad(out, "Bak-kost").has_value()) << c.what << "\n" << out;
    ASSERT_EQ(std::filesystem::exists(data / "prisprofiler.txt"), c.rapporter) << c.what;
    ASSERT_EQ(std::filesystem::exists(data / "prisprofilSammenlikning.txt"), c.rapporter) << c.what;
    // prisprofiler.txt: two heading lines, then per week and price point
    // the week, the point, the series' three factors and the point's three.
    std::istringstream in(read_file(data / "prisprofiler.txt"));
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    int rader = 0;
    while (std::getline(in, line)) {
      std::istringstream felt(line);
      int uke = 0, punkt = 0;
      double original[3] = {}, ny[3] = {};
      if (!(felt >> uke >> punkt >> original[0] >> original[1] >> original[2] >> ny[0] >> ny[1] >> ny[2])) continue;
      ++rader;
      double snitt = 0.0;
      for (int k = 0; k < 3; ++k) snitt += kAndel[k] * ny[k];
      EXPECT_NEAR(snitt, 1.0, 2e-5) << c.what << ": week " << uke << " point " << punkt;
    }
    // The 52 weeks of the run, each with its price points.
    EXPECT_GE(rader, 52) << c.what;
  }
}

}  // namespace
