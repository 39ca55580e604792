// The model program on the small demo data set with the dialog's services
// that only a whole run shows: the damping distribution of the
// start-reservoir entry (code D) over the regulated reservoirs sorted by
// regulation degree, the execution codes TAVO (the short-term model's
// water-value file) and PRO (the inflow forecast), and a run started from a
// hand-over file whose forecast flag switches the forecast on.
#include <gtest/gtest.h>
#include <hdf5.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "small_demo.hpp"

namespace {

using vardolin::test::kjor_modell;
using vardolin::test::lag_liten_demo;
using vardolin::test::read_file;
using vardolin::test::TempDir;
using vardolin::test::write_file;

// The data set's answers with `fra` (its first occurrence) replaced by
// `til`, written to `navn` in `dir`; empty when `fra` is not there.
std::string svarfil(const std::filesystem::path& data, const std::filesystem::path& dir, const std::string& navn,
                    const std::string& fra, const std::string& til) {
  std::string svar = read_file(data / "answers.txt");
  const std::size_t at = svar.find(fra);
  if (at == std::string::npos) return {};
  svar.replace(at, fra.size(), til);
  const std::filesystem::path fil = dir / navn;
  write_file(fil, svar);
  return fil.string();
}

// The fillings of the last start-reservoir listing in `out`, by module
// number (the unit the listing shows).
std::map<int, double> listede_fyllinger(const std::string& out) {
  std::map<int, double> f;
  const std::size_t at = out.rfind("Sum magasinfylling:");
  if (at == std::string::npos) return f;
  const std::string listing = out.substr(at, out.find("Startmagasin :", at) - at);
  const std::regex felt(R"(:\s*(\d+): \S+\s*:\s*([-0-9.]+) :)");
  for (auto it = std::sregex_iterator(listing.begin(), listing.end(), felt); it != std::sregex_iterator(); ++it)
    f[std::stoi((*it)[1])] = std::stod((*it)[2]);
  return f;
}

// The regulated reservoirs of the demo description: number, volume (Mm3)
// and yearly inflow (Mm3). The data-set maker gives each the regulation
// degree volume / inflow; ELVEKRAFT (104) is a buffer reservoir.
struct Magasin {
  int nr;
  double vmax, tilsig;
};
constexpr Magasin kRegulerte[] = {{101, 420.0, 260.0}, {102, 110.0, 90.0}, {103, 60.0, 180.0}};

TEST(DialogServicesRun, DampingGivesEveryRegulatedReservoirTheSameDeficitInYearsOfInflow) {
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::string out;
  ASSERT_TRUE(lag_liten_demo(dir.path(), data, out)) << out;
  for (const char* total : {"50", "80"}) {
    // Code D with the total in per cent, the minimum filling kept, then
    // the listing.
    const std::string svar =
        svarfil(data, dir.path(), std::string("answers_d") + total + ".txt", "A\n65\n", std::string("D\n") + total + "\n\nU\n");
    ASSERT_FALSE(svar.empty()) << read_file(data / "answers.txt");
    ASSERT_EQ(kjor_modell(data, {}, out, svar), 0) << total << "\n" << out;
    const std::map<int, double> f = listede_fyllinger(out);
    ASSERT_EQ(f.size(), 4U) << total << "\n" << out;
    // Equal damping by regulation degree: a reservoir below its full
    // volume by (1 - p) vmax holds that deficit as (1 - p) vmax / inflow
    // years of inflow, the same for every reservoir no limit holds; one
    // held at its lower limit (empty here) would have gone deeper.
    std::vector<double> frie;
    for (const Magasin& m : kRegulerte) {
      const double p = f.at(m.nr) / 100.0;
      if (p > 0.0005 && p < 0.9995) frie.push_back((1.0 - p) * m.vmax / m.tilsig);
    }
    ASSERT_GE(frie.size(), 2U) << total << "\n" << out;
    for (double k : frie) EXPECT_NEAR(k, frie.front(), 0.01) << total << "\n" << out;
    for (const Magasin& m : kRegulerte) {
      if (f.at(m.nr) <= 0.05) {
        EXPECT_LE(m.vmax / m.tilsig, frie.front() + 0.01) << total << ": " << m.nr;
      }
    }
  }
}

// The water-value file of the short-term model: "TAVO_WATER_VALUES", the
// cut count N and the module count n, per cut its number and constant,
// n coefficients and n volumes in per cent, the n energy equivalents, the
// module numbers and -1.
void sjekk_tavofil(const std::string& tekst) {
  std::istringstream in(tekst);
  std::string hode;
  int N = 0, n = 0;
  ASSERT_TRUE(in >> hode >> N >> n) << tekst;
  EXPECT_EQ(hode, "TAVO_WATER_VALUES");
  EXPECT_GE(N, 2) << tekst;
  ASSERT_EQ(n, 4) << tekst;
  for (int k = 1; k <= N; ++k) {
    int nr = 0;
    double b = 0.0, v = 0.0;
    ASSERT_TRUE(in >> nr >> b) << "cut " << k << "\n" << tekst;
    EXPECT_EQ(nr, k);
    for (int l = 0; l < n; ++l) ASSERT_TRUE(in >> v) << "cut " << k;
    for (int l = 0; l < n; ++l) {
      ASSERT_TRUE(in >> v) << "cut " << k;
      EXPECT_GE(v, -1e-6) << "cut " << k;
      EXPECT_LE(v, 100.0 + 1e-6) << "cut " << k;
    }
  }
  double e = 0.0;
  for (int l = 0; l < n; ++l) {
    ASSERT_TRUE(in >> e) << tekst;
    EXPECT_GT(e, 0.0);
  }
  std::vector<int> nummer(static_cast<std::size_t>(n));
  for (int& m : nummer) ASSERT_TRUE(in >> m) << tekst;
  EXPECT_EQ(nummer, (std::vector<int>{101, 102, 103, 104}));
  int slutt = 0;
  ASSERT_TRUE(in >> slutt) << tekst;
  EXPECT_EQ(slutt, -1);
}

constexpr const char* kPrognosemerke = "TILSIGSPROGNOSE BRUKES FOR TAPPEFORDELINGS-MODELLEN AV  1 DEMO";

struct KodeCase {
  const char* what;
  const char* koder;  // typed after DET JA at the code menu
  int status;
  bool tavofil, prognose;
  bool prognosefil = false;  // an HDF5 file ForecastData.h5 with no forecast in it
};

TEST(DialogServicesRun, ExecutionCodesReachTheRun) {
  const std::vector<KodeCase> cases{
      {"no further code", "", 0, false, false},
      // Results for the short-term model, one week ahead, the price kept.
      {"TAVO", "TAVO\nJ\n1\n\n", 0, true, false},
      // The module series are fetched with the inflow forecast, which the
      // data set does not hold: the run ends naming the forecast file.
      {"PRO", "PRO\n", 1, false, true},
      // A forecast file without a forecast for the data set's series: the
      // fetch lists the series and keeps their recorded inflow, so the run
      // ends as the run without the code does.
      {"PRO with an empty forecast file", "PRO\n", 0, false, true, true},
  };
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::string out;
  ASSERT_TRUE(lag_liten_demo(dir.path(), data, out)) << out;
  std::optional<double> framkost;  // the run without a further code
  for (const KodeCase& c : cases) {
    std::filesystem::remove(data / "tavo-DEMO.dat");
    std::filesystem::remove(data / "ForecastData.h5");
    if (c.prognosefil) {
      const hid_t f = H5Fcreate((data / "ForecastData.h5").c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
      ASSERT_GE(f, 0);
      H5Fclose(f);
    }
    const std::string svar = svarfil(data, dir.path(), "answers_codes.txt", "DET\nJA\n", std::string("DET\nJA\n") + c.koder);
    ASSERT_FALSE(svar.empty()) << read_file(data / "answers.txt");
    EXPECT_EQ(kjor_modell(data, {}, out, svar), c.status) << c.what << "\n" << out;
    ASSERT_EQ(std::filesystem::exists(data / "tavo-DEMO.dat"), c.tavofil) << c.what << "\n" << out;
    if (c.tavofil) sjekk_tavofil(read_file(data / "tavo-DEMO.dat"));
    EXPECT_EQ(out.find(kPrognosemerke) != std::string::npos, c.prognose) << c.what << "\n" << out;
    EXPECT_EQ(out.find("Cannot read input file: ForecastData.h5") != std::string::npos, c.prognose && !c.prognosefil)
        << c.what << "\n" << out;
    EXPECT_EQ(out.find("Inflow prognoses information") != std::string::npos, c.prognosefil) << c.what << "\n" << out;
    if (c.status != 0) continue;
    const std::optional<double> f = vardolin::test::kostnad(out, "Framkost");
    ASSERT_TRUE(f.has_value()) << c.what << "\n" << out;
    if (!framkost) framkost = f;
    if (c.prognosefil) {
      EXPECT_DOUBLE_EQ(*f, *framkost) << c.what;
    }
  }
}

// Every whitespace-separated token of a file that is a number as a whole,
// in order (the words of comment and key lines left out).
std::vector<double> alle_tall(const std::string& tekst) {
  std::istringstream in(tekst);
  std::vector<double> v;
  std::string ord;
  while (in >> ord) {
    char* slutt = nullptr;
    const double x = std::strtod(ord.c_str(), &slutt);
    if (slutt != ord.c_str() && *slutt == '\0') v.push_back(x);
  }
  return v;
}

TEST(DialogServicesRun, TavoSelectionReachesEveryProcess) {
  // The master asks; the workers, which solve the backward stages whose
  // cuts the export keeps, get the selection with the dialog's answers.
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::string out;
  ASSERT_TRUE(lag_liten_demo(dir.path(), data, out)) << out;
  const std::string svar = svarfil(data, dir.path(), "answers_tavo.txt", "DET\nJA\n", "DET\nJA\nTAVO\nJ\n1\n\n");
  ASSERT_FALSE(svar.empty());
  // The water-value file and, with "-tavokutt", the cut file of store
  // week 2 (its trial volumes kept by the process that forms the cuts) and
  // the module-coupling file.
  const char* filer[] = {"tavo-DEMO.dat", "tavo-DEMO-kuttuke2.dat", "tavo-DEMO-modulserie.dat"};
  ASSERT_EQ(kjor_modell(data, {"-tavokutt", "2"}, out, svar), 0) << out;
  std::vector<std::vector<double>> en;
  for (const char* f : filer) {
    ASSERT_TRUE(std::filesystem::exists(data / f)) << f << "\n" << out;
    en.push_back(alle_tall(read_file(data / f)));
    std::filesystem::remove(data / f);
  }
  vardolin::test::set_mpirun_environment();
  const int wstatus = vardolin::test::kjor_i_mappe(
      data,
      {VARDOLIN_TEST_MPIEXEC, "--bind-to", "none", "--oversubscribe", "-n", "3", VARDOLIN_TEST_PROGRAM, "-nohead",
       "-tavokutt", "2"},
      svar, out);
  ASSERT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << out;
  for (std::size_t k = 0; k < std::size(filer); ++k) {
    SCOPED_TRACE(filer[k]);
    ASSERT_TRUE(std::filesystem::exists(data / filer[k])) << out;
    const std::vector<double> tre = alle_tall(read_file(data / filer[k]));
    ASSERT_EQ(tre.size(), en[k].size());
    ASSERT_GE(en[k].size(), 2U);
    for (std::size_t i = 0; i < en[k].size(); ++i)
      EXPECT_NEAR(tre[i], en[k][i], 1e-6 * (1.0 + std::abs(en[k][i]))) << i;
  }
}

struct OverleveringCase {
  const char* what;
  int prognoseflagg;  // line 6 of the hand-over file
  int status;
};

TEST(DialogServicesRun, HandOverForecastFlagSwitchesTheForecastOn) {
  const std::vector<OverleveringCase> cases{
      {"forecast flag 0", 0, 0},
      {"forecast flag 1", 1, 1},
  };
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::string out;
  ASSERT_TRUE(lag_liten_demo(dir.path(), data, out)) << out;
  // The start reservoirs of a hand-over run.
  write_file(data / "DEMO.SMAG",
             "     1,     1,     0,\n"
             " 'HOGVATN             ',    200.0000\n"
             " 'SIDEVATN            ',     55.0000\n"
             " 'NEDREVATN           ',     30.0000\n"
             " 'ELVEKRAFT           ',      0.7500\n");
  const std::filesystem::path tom = dir.path() / "no_answers.txt";
  write_file(tom, "");
  for (const OverleveringCase& c : cases) {
    write_file(data / "PARAMETER.TRAN", "1,2026,12,28,15,0,0,'Start tindrel'\n1\n52\n52\n0\n" +
                                            std::to_string(c.prognoseflagg) + "\n0.5\n0.2\n");
    EXPECT_EQ(kjor_modell(data, {}, out, tom.string()), c.status) << c.what << "\n" << out;
    // No question is asked in a hand-over run.
    EXPECT_EQ(out.find("Fil med enmagasinmodelldata"), std::string::npos) << c.what << "\n" << out;
    const bool prognose = c.prognoseflagg == 1;
    EXPECT_EQ(out.find(kPrognosemerke) != std::string::npos, prognose) << c.what << "\n" << out;
    EXPECT_EQ(out.find("Cannot read input file: ForecastData.h5") != std::string::npos, prognose)
        << c.what << "\n" << out;
  }
}

}  // namespace
