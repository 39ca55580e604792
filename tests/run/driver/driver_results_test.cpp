// The run driver's result writing after the SDDP (SkrivResultatfil) and the
// creation of the aggregate result file (OpprettResultatfil): a small
// hand-filled aggregate store and two partial loads written into ENMRES.h5,
// read back with the model's own readers and with /usr/bin/python3 h5py;
// an empty store after a failed and after a normal SDDP; a blocked file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "h5/read/h5_read_file.hpp"
#include "market/objects/market_objects.hpp"
#include "market/residual/residual_files.hpp"
#include "price/periods/load_periods.hpp"
#include "results/enmres/enmres_create.hpp"
#include "results/enmres/enmres_results.hpp"
#include "results/enmres/enmres_state.hpp"
#include "results/enmres/resseries_tables.hpp"
#include "results/getters/aggregate_readback.hpp"
#include "run/driver/run_driver.hpp"
#include "series/periods/prisavsnitt.hpp"
#include "support/temp_dir.hpp"

extern char** environ;

namespace vardolin {
namespace {

using test::read_file;
using test::TempDir;

constexpr const char* kPython = "/usr/bin/python3";

// Runs /usr/bin/python3 -c `script` `arg` in the working folder; its
// standard output, or "" when it did not end with 0.
std::string python_output(const std::string& script, const std::string& arg) {
  const std::string out = "python.out";
  std::vector<std::string> args{kPython, "-c", script, arg};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, kPython, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return "";
  int wstatus = 0;
  if (waitpid(pid, &wstatus, 0) != pid || !WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0) return "";
  return read_file(out);
}

bool have_h5py() { return !python_output("import h5py; print('ok')", "").empty(); }

// Two simulated years of one price scenario, weeks 1-3, the one-period week.
constexpr int kYears = 2;
constexpr int kWeeks = 3;

// The hand value of result id `id` in week w of scenario s.
float hand_value(int id, int w, int s) { return static_cast<float>(100 * id + 10 * s + w); }

// The aggregate set-up of the small run.
EnmresCreateInput small_setup() {
  EnmresCreateInput in;
  in.NSIM = kYears;
  in.NSCEN = 1;
  in.NSIMSCEN = kYears;
  in.NVERK = 1;
  in.NUKE = kWeeks;
  in.JSTART = 1;
  in.JSLUTT = kWeeks;
  in.NPENM = 1;
  in.NPENM_A = 1;
  in.NPENM_U = 7;
  in.NTRINN = {0};
  in.HIST = {1994, 1995};
  in.HISTSIM = {1994, 1995};
  in.NAAR = kYears;
  in.STAAR = 1994;
  in.NTIMEN_A = {168};
  in.NTIMEN_U = std::vector<std::int32_t>(7, 24);
  in.NFOR = 1;
  in.RUNKODE = enmres_runkode(false);
  in.JSLUTT_ST = kWeeks;
  in.area_name = "DEMO";
  in.area_file = "DEMO.dat";
  in.inflow_prognosis = false;
  in.start_mag_gwh = 10.0F;
  in.start_year_datper = 1994;
  return in;
}

class DriverResults : public testing::Test {
 protected:
  void SetUp() override {
    reset_enmres_module();
    Prisavsnitt def;
    StandardPrisavsnitt(def);
    resseries_alloc(def, 1);
    setup_ = small_setup();
    ASSERT_EQ(OpprettResultatfil(kResultatfil, setup_), 0);
    dellaster_[0].Restvolum = 1.5F;
    dellaster_[1].Restvolum = 2.5F;
  }
  void TearDown() override {
    enmres_close(kResultatfil);
    h5r_close_file(kResultatfil);  // the residual-volume reader's hold
    reset_enmres_module();
  }

  void fill_store() {
    for (int s = 1; s <= kYears; ++s)
      for (int w = 1; w <= kWeeks; ++w) {
        std::vector<float> v;
        for (int id = 1; id <= 12; ++id) v.push_back(hand_value(id, w, s));
        ASSERT_EQ(enmres_store_period(1, kWeeks, kYears, 1, w, s, v), 0);
      }
  }

  TempDir dir_{true};
  EnmresCreateInput setup_;
  std::array<Avtale, 2> dellaster_;
};

TEST_F(DriverResults, StoreAndResidualVolumesReadBackFromTheResultFile) {
  fill_store();
  ASSERT_EQ(SkrivResultatfil(kResultatfil, dellaster_, 1, 1, kWeeks, kYears, false), 0);

  // The model's readers: the residual volumes into fresh contracts, the
  // aggregate series per simulated year.
  std::array<Avtale, 2> lest;
  ASSERT_EQ(LesRestvolum(lest), 0);
  EXPECT_FLOAT_EQ(lest[0].Restvolum, 1.5F);
  EXPECT_FLOAT_EQ(lest[1].Restvolum, 2.5F);
  EXPECT_EQ(lest[0].Modus, "man");
  for (int s = 1; s <= kYears; ++s) {
    PArray<float, 3> v;
    v.allocate_extents({12, 1, kWeeks});
    int status = 0;  // a read that succeeds leaves the status as it was
    enmres_read_back_aggregates(kResultatfil, 1, 1, kWeeks, v, s, status);
    ASSERT_EQ(status, 0) << s;
    for (int w = 1; w <= kWeeks; ++w) {
      EXPECT_FLOAT_EQ(v(3, 1, w), hand_value(3, w, s)) << "reservoir " << w << ' ' << s;
      EXPECT_FLOAT_EQ(v(4, 1, w), hand_value(4, w, s)) << "spillage " << w << ' ' << s;
    }
  }
  enmres_close(kResultatfil);

  const std::string text = python_output(
      "import sys, h5py\n"
      "f = h5py.File(sys.argv[1], 'r')\n"
      "g = f['Rest_volum_dellaster']\n"
      "print(int(g['N_Dellaster'][()].flatten()[0]), [float(x) for x in g['Dellast_Rest_Volum'][()].flatten()])\n"
      "print([float(x) for x in f['hydro_results/reservoir/val'][()].flatten()])\n",
      dir_.file("ENMRES.h5"));
  if (text.empty() && !have_h5py()) GTEST_SKIP() << "/usr/bin/python3 has no h5py";
  // Weekly series: scenario after scenario, weeks inside.
  EXPECT_EQ(text, "2 [1.5, 2.5]\n[311.0, 312.0, 313.0, 321.0, 322.0, 323.0]\n");
}

TEST_F(DriverResults, EmptyStoreAfterAFailedSDDPWritesTheResidualVolumesOnly) {
  // The run ends through the SDDP's own status; the file keeps the
  // residual volumes.
  EXPECT_EQ(SkrivResultatfil(kResultatfil, dellaster_, 1, 1, kWeeks, kYears, true), 0);
  std::array<Avtale, 2> lest;
  EXPECT_EQ(LesRestvolum(lest), 0);
  EXPECT_FLOAT_EQ(lest[1].Restvolum, 2.5F);
}

// The failure is reported, not only returned: a run that ends on it must
// not end without a word.
TEST_F(DriverResults, EmptyStoreAfterANormalSDDPFailsTheSeriesWriting) {
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(SkrivResultatfil(kResultatfil, dellaster_, 1, 1, kWeeks, kYears, false), kEnmresWriteError);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" Unable to write results correctly to file: ENMRES.h5"), std::string::npos) << out;
  EXPECT_NE(out.find(" Error code: 300"), std::string::npos) << out;
}

TEST_F(DriverResults, ResultFileThatCannotBeMadeReturnsOne) {
  enmres_close(kResultatfil);
  reset_enmres_module();
  Prisavsnitt def;
  StandardPrisavsnitt(def);
  resseries_alloc(def, 1);
  std::filesystem::remove(dir_.file("ENMRES.h5"));
  std::filesystem::create_directory(dir_.file("ENMRES.h5"));
  EnmresCreateInput in = small_setup();
  EXPECT_EQ(OpprettResultatfil(kResultatfil, in), 1);
}

}  // namespace
}  // namespace vardolin
