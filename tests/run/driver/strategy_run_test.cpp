// A run made for the cuts alone ("-strategi", hidden group A): no final
// simulation, so the summary holds the backward cost only and no file that
// only that simulation fills is written; the cut file and the water values
// are those of an ordinary run of the same iterations. With one process and
// under mpirun with two (master and one worker).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "small_demo.hpp"

namespace {

namespace fs = std::filesystem;
using vardolin::test::kjor_modell;
using vardolin::test::kostnad;
using vardolin::test::read_file;
using vardolin::test::ScopedEnv;
using vardolin::test::TempDir;

// The module lines of indvan.vln ("number;name;seven values;"), by module
// number: the values after the name.
std::map<int, std::vector<double>> indvan_moduler(const std::string& tekst) {
  std::map<int, std::vector<double>> m;
  std::istringstream in(tekst);
  std::string linje;
  while (std::getline(in, linje)) {
    std::vector<std::string> felt;
    std::istringstream f(linje);
    for (std::string s; std::getline(f, s, ';');) felt.push_back(s);
    if (felt.size() < 9) continue;
    char* slutt = nullptr;
    const long nr = std::strtol(felt[0].c_str(), &slutt, 10);
    if (slutt == felt[0].c_str() || *slutt != '\0') continue;
    std::vector<double> v;
    for (std::size_t i = 2; i < felt.size(); ++i) v.push_back(std::strtod(felt[i].c_str(), nullptr));
    m[static_cast<int>(nr)] = v;
  }
  return m;
}

void kopier_inndata(const fs::path& fra, const fs::path& til) {
  fs::create_directories(til);
  for (const auto& e : fs::directory_iterator(fra))
    if (e.is_regular_file()) fs::copy_file(e.path(), til / e.path().filename());
}

TEST(StrategyRun, ReportsOnlyWhatTheIterationsGaveInOneProcessAndInTwo) {
  TempDir dir;
  const fs::path vanlig = dir.path() / "vanlig";
  std::string out;
  ASSERT_TRUE(vardolin::test::lag_liten_demo(dir.path(), vanlig, out)) << out;
  const fs::path en = dir.path() / "en";
  const fs::path to = dir.path() / "to";
  kopier_inndata(vanlig, en);
  kopier_inndata(vanlig, to);

  // The ordinary run: its backward cost and water values are what the
  // strategy runs must reproduce (the same iterations, then the final
  // simulation that they leave out).
  ASSERT_EQ(kjor_modell(vanlig, {}, out), 0) << out;
  const std::optional<double> bak = kostnad(out, "Bak-kost");
  ASSERT_TRUE(bak.has_value()) << out;
  const std::map<int, std::vector<double>> vannverdier = indvan_moduler(read_file(vanlig / "indvan.vln"));
  ASSERT_EQ(vannverdier.size(), 4U);

  vardolin::test::set_mpirun_environment();
  ::setenv("KWO_TEST", "1", 1);
  ::setenv("HDF5_USE_FILE_LOCKING", "FALSE", 1);
  ::unsetenv("TRAN");
  ScopedEnv gruppe("VARDOPTS", VARDOLIN_TEST_CODE_A);
  struct Case {
    const char* what;
    fs::path data;
    std::vector<std::string> foran;  // the launcher before the program
  };
  const Case cases[] = {
      {"one process", en, {}},
      {"two processes", to, {VARDOLIN_TEST_MPIEXEC, "--bind-to", "none", "--oversubscribe", "-n", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = c.foran;
    for (const char* a : {VARDOLIN_TEST_PROGRAM, "-nohead", "-strategi"}) args.emplace_back(a);
    // As kjor_i_mappe, but with the access code of group A kept.
    const int wstatus = vardolin::test::spawn_and_wait(args, c.data.c_str(), (c.data / "answers.txt").c_str(),
                                                       (c.data / "run.out").string());
    out = read_file(c.data / "run.out");
    ASSERT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << out;
    vardolin::test::expect_in_order(out, {"  Ikke avsluttende simulering", "  Bak-kost  : "});
    for (const char* ikke : {"  Avsluttende simulering", "Framkost", "Driftkost", "Midlere simulert sluttmagasin",
                             "Verdi av sluttmagasin", "Verdi regnet uavhengig", "sluttsimulering",
                             "Warning(s) detected"}) {
      EXPECT_EQ(out.find(ikke), std::string::npos) << ikke << "\n" << out;
    }
    const std::optional<double> b = kostnad(out, "Bak-kost");
    ASSERT_TRUE(b.has_value()) << out;
    EXPECT_NEAR(*b, *bak, 1e-9 * std::abs(*bak)) << out;

    for (const char* f : {"KUTT.SDDP", "ENMRES.h5", "indvan.vln"}) EXPECT_TRUE(fs::exists(c.data / f)) << f;
    for (const char* f : {"NY_HKORR.SDDP", "NY_MAGVOL.SDDP", "HKORR.SDDP", "MAGVOL.SDDP", "detsimres.h5"})
      EXPECT_FALSE(fs::exists(c.data / f)) << f;

    // The water values (columns 6 to 9 of a module line) are the
    // ordinary run's; the expected objective, a final-simulation figure,
    // is left out.
    const std::string indvan = read_file(c.data / "indvan.vln");
    EXPECT_EQ(indvan.find("Forventningsverdi objektfunksjon"), std::string::npos) << indvan;
    EXPECT_NE(indvan.find("Prisnivaa vannverdiene gjelder for"), std::string::npos) << indvan;
    const std::map<int, std::vector<double>> m = indvan_moduler(indvan);
    ASSERT_EQ(m.size(), vannverdier.size()) << indvan;
    for (const auto& [nr, v] : vannverdier) {
      ASSERT_EQ(m.at(nr).size(), v.size()) << nr;
      for (std::size_t i = 3; i < v.size(); ++i) EXPECT_NEAR(m.at(nr)[i], v[i], 1e-9) << nr << " column " << i + 3;
    }
  }
  // Both processes' cut files hold the same cuts.
  EXPECT_EQ(read_file(en / "KUTT.SDDP"), read_file(to / "KUTT.SDDP"));
}

}  // namespace
