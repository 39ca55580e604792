// The model program on stored cuts: a normal run of the small demo data
// set, then a pure simulation ("-sim") and a continued run ("-forts") on
// its cut file; and both on a cut file that is missing, empty, cut short or
// of another kind (a continued run without a usable header goes on as a
// normal run, a pure simulation stops).
#include <gtest/gtest.h>
#include <hdf5.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "small_demo.hpp"

namespace {

using vardolin::test::kjor_modell;
using vardolin::test::kostnad;
using vardolin::test::linjer_med;
using vardolin::test::read_file;
using vardolin::test::TempDir;
using vardolin::test::write_file;

constexpr auto npos = std::string::npos;

// True when `a` and `b` agree within `rel` relative (1 as the smallest scale).
bool naer(double a, double b, double rel) { return std::fabs(a - b) <= rel * std::max(1.0, std::fabs(b)); }

// True when the HDF5 library opens the file.
bool hdf5_apner(const std::filesystem::path& p) {
  const hid_t f = H5Fopen(p.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  if (f < 0) return false;
  H5Fclose(f);
  return true;
}

// The small demo data set in `data` after a normal run; its output in `out`.
void normal_kjoring(const std::filesystem::path& data, std::string& out) {
  ASSERT_TRUE(vardolin::test::kjort_liten_demo(data, out)) << out;
  ASSERT_TRUE(std::filesystem::exists(data / "KUTT.SDDP")) << out;
  ASSERT_TRUE(kostnad(out, "Framkost").has_value()) << out;
}

TEST(StoredCuts, PureSimulationAndContinuedRunTakeTheCutsOfANormalRun) {
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::string normal;
  normal_kjoring(data, normal);
  if (HasFatalFailure()) return;
  const std::string kutt = read_file(data / "KUTT.SDDP");
  std::filesystem::remove(data / "ENMRES.h5");

  // The pure simulation: no iteration, the final simulation with the stored
  // cuts only, no cut file written, the result file written.
  std::string sim;
  ASSERT_EQ(kjor_modell(data, {"-sim"}, sim), 0) << sim;
  EXPECT_EQ(linjer_med(sim, "Iter:"), 0) << sim;
  EXPECT_NE(sim.find("  Rein simulering, kutt uten hogdekorreksjon\n"), npos) << sim;
  EXPECT_NE(sim.find("  Avsluttende simulering\n"), npos) << sim;
  EXPECT_EQ(read_file(data / "KUTT.SDDP"), kutt);
  EXPECT_TRUE(hdf5_apner(data / "ENMRES.h5"));
  // Its final simulation is the normal run's: the same cuts value the same
  // weeks. The stage problems of a pure simulation hold the whole stored
  // capacity as cut rows (a normal run keeps room for its extra trial
  // states), so the solver may take another path to the same optimum: the
  // figures agree to the solver's tolerance, not bit for bit.
  for (const char* label : {"Framkost", "Driftkost"}) {
    const auto a = kostnad(normal, label);
    const auto b = kostnad(sim, label);
    ASSERT_TRUE(a && b) << label << "\n" << sim;
    EXPECT_TRUE(naer(*b, *a, 1e-9)) << label << ": " << *b << " against " << *a;
  }
  for (const char* line : {"  Verdi av sluttmagasin               :", "  Midlere simulert sluttmagasin       :"}) {
    const std::size_t a = normal.find(line);
    const std::size_t b = sim.find(line);
    ASSERT_TRUE(a != npos && b != npos) << line;
    EXPECT_EQ(sim.substr(b, sim.find('\n', b) - b), normal.substr(a, normal.find('\n', a) - a));
  }

  // The continued run starts from the stored cuts and only adds to them (the
  // small data set fills a small part of the cut store, so no stored cut is
  // replaced): every stage problem of its first backward sweeps holds all the
  // cuts it held at the end of the normal run, so the first backward cost
  // cannot lie below the normal run's last one. A run that lost cuts would
  // fall back towards the normal run's first, cold bound. The iteration line
  // prints the cost with two decimals: half a unit of its last digit is the
  // rounding, the relative 1e-9 the solver's tolerance.
  std::string forts;
  ASSERT_EQ(kjor_modell(data, {"-forts"}, forts), 0) << forts;
  EXPECT_NE(forts.find("  Fortsetter fra innleste kutt uten hogdekorreksjon\n"), npos) << forts;
  const auto forste_k = [](const std::string& out) -> std::optional<double> {
    const std::size_t k = out.find("K-kost:");
    if (k == npos) return std::nullopt;
    return std::stod(out.substr(k + 7, 30));
  };
  const auto bak = kostnad(normal, "Bak-kost");
  const auto kald = forste_k(normal);
  const auto fortsatt = forste_k(forts);
  ASSERT_TRUE(bak && kald && fortsatt) << normal << forts;
  ASSERT_GT(*bak - *kald, 1.0) << normal;
  EXPECT_GE(*fortsatt, *bak - 0.005 - 1e-9 * std::fabs(*bak)) << forts;
  EXPECT_TRUE(kostnad(forts, "Framkost").has_value()) << forts;
  EXPECT_NE(read_file(data / "KUTT.SDDP"), kutt);
  EXPECT_TRUE(hdf5_apner(data / "ENMRES.h5"));
}

// A damage of the cut file and how the run on it must end.
struct Kuttskade {
  const char* navn;
  const char* opsjon;   // "-forts" or "-sim"
  int skade;            // 0 removed, 1 empty, 2 first 3000 bytes, 3 the answer file
  int exit;             // the exit status
  const char* linje;    // a line of the output (from its start to its end)
  const char* neste;    // the line right after it, when one is asked for
  bool som_normal;      // a continued run gone on as a normal run: the normal run's figures
  bool resultatfil;     // a result file is left
};

void PrintTo(const Kuttskade& s, std::ostream* os) { *os << s.navn; }

const char kSimMissing[] =
    "  Avslutter beregning.\n KUTT.SDDP is missing: -sim simulates with the cuts an earlier run of this data set wrote "
    "to KUTT.SDDP in this folder; make such a run first (without -sim and -nocutsave).";
const char kSimUnreadable[] =
    "  Avslutter beregning.\n KUTT.SDDP cannot be read: -sim simulates with the cuts an earlier run of this data set "
    "wrote to KUTT.SDDP in this folder; make such a run first (without -sim and -nocutsave).";

const Kuttskade kKuttskader[] = {
    {"forts_missing", "-forts", 0, 0, "  Fortsetter uten gamle kutt ", nullptr, true, true},
    {"forts_empty", "-forts", 1, 0, "Feil ved lesing fra filen KUTT.SDDP", nullptr, true, true},
    {"forts_foreign", "-forts", 3, 0, "Feil ved lesing fra filen KUTT.SDDP", nullptr, true, true},
    // The header reads; the cuts themselves cannot be read at the SDDP's
    // set-up, which stops the run before any result.
    {"forts_truncated", "-forts", 2, 1, " Choose other options for running Vardolin", nullptr, false, false},
    {"sim_missing", "-sim", 0, 1, "  Feilstatus ved lesing av kuttfil =  5", kSimMissing, false, false},
    {"sim_empty", "-sim", 1, 1, "  Feilstatus ved lesing av kuttfil =  2", kSimUnreadable, false, false},
    {"sim_foreign", "-sim", 3, 1, "  Feilstatus ved lesing av kuttfil =  2", kSimUnreadable, false, false},
};

class DamagedCutFile : public testing::TestWithParam<Kuttskade> {};

TEST_P(DamagedCutFile, EndsAsTheCutFileAllows) {
  const Kuttskade& s = GetParam();
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::string normal;
  normal_kjoring(data, normal);
  if (HasFatalFailure()) return;
  const std::filesystem::path kutt = data / "KUTT.SDDP";
  const std::string bytes = read_file(kutt);
  if (s.skade == 0) std::filesystem::remove(kutt);
  if (s.skade == 1) write_file(kutt, "");
  if (s.skade == 2) write_file(kutt, bytes.substr(0, 3000));
  if (s.skade == 3) write_file(kutt, read_file(data / "answers.txt"));
  const std::string skadet = s.skade == 0 ? std::string() : read_file(kutt);
  std::filesystem::remove(data / "ENMRES.h5");

  std::string out;
  EXPECT_EQ(kjor_modell(data, {s.opsjon}, out), s.exit) << out;
  EXPECT_NE(out.find("\n" + std::string(s.linje) + "\n"), npos) << out;
  // -sim's stop: the lines as they stand, then one naming the cut file.
  if (s.neste != nullptr) {
    EXPECT_NE(out.find("\n" + std::string(s.linje) + "\n" + s.neste + "\n"), npos) << out;
  }
  if (s.som_normal) {
    // A normal run from no cuts: the same iterations and figures as the
    // normal run, and a new cut file.
    EXPECT_NE(out.find("  Start uten kutt\n"), npos) << out;
    EXPECT_EQ(linjer_med(out, "Iter:"), linjer_med(normal, "Iter:"));
    EXPECT_EQ(kostnad(out, "Framkost"), kostnad(normal, "Framkost"));
    EXPECT_EQ(kostnad(out, "Bak-kost"), kostnad(normal, "Bak-kost"));
    EXPECT_EQ(read_file(kutt), bytes);
  } else {
    // The run stops: the damaged file stays as it was.
    EXPECT_EQ(s.skade == 0 ? !std::filesystem::exists(kutt) : read_file(kutt) == skadet, true);
  }
  if (s.resultatfil) {
    EXPECT_TRUE(hdf5_apner(data / "ENMRES.h5"));
  } else {
    EXPECT_FALSE(std::filesystem::exists(data / "ENMRES.h5"));
  }
  EXPECT_FALSE(std::filesystem::exists(data / "ENMRES.h5.tmp"));
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedCutFile, testing::ValuesIn(kKuttskader),
                         [](const testing::TestParamInfo<Kuttskade>& info) { return std::string(info.param.navn); });

}  // namespace
