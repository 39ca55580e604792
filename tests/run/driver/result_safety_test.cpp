// What a run leaves when it is killed, and the folder's run lock: a run of
// the small demo data set killed at several points leaves the result files
// of the run before it whole (read back with the HDF5 library) or complete
// new ones, never a file cut off; a second run in a folder that a run holds
// refuses to start and touches nothing, and the lock goes with the process
// that held it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <hdf5.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include "small_demo.hpp"

namespace {

using vardolin::test::kjor_modell;
using vardolin::test::read_file;
using vardolin::test::StartetKjoring;
using vardolin::test::TempDir;

// The objects of an HDF5 file counted by the library's visit, -1 when the
// library cannot open the file or the visit fails.
herr_t tell_objekt(hid_t, const char*, const H5O_info_t*, void* n) {
  ++*static_cast<long*>(n);
  return 0;
}
long hdf5_objekter(const std::filesystem::path& p) {
  const hid_t f = H5Fopen(p.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  if (f < 0) return -1;
  long n = 0;
  const herr_t st = H5Ovisit2(f, H5_INDEX_NAME, H5_ITER_NATIVE, tell_objekt, &n, H5O_INFO_BASIC);
  H5Fclose(f);
  return st < 0 ? -1 : n;
}

// Where a run is killed: once its output holds this text.
struct Drepepunkt {
  const char* navn;
  const char* tekst;
};

void PrintTo(const Drepepunkt& d, std::ostream* os) { *os << d.navn; }

const Drepepunkt kDrepepunkter[] = {
    {"at_the_dialog_end", "Tast parameter og tilh|rende verdi"},
    {"in_the_first_pass", "Forlengs gjennoml|p nummer   1"},
    {"in_the_final_simulation", "  Avsluttende simulering"},
    {"at_the_cost_summary", "  Framkost  :"},
};

class KilledRun : public testing::TestWithParam<Drepepunkt> {};

TEST_P(KilledRun, LeavesTheEarlierResultFilesWholeOrCompleteNewOnes) {
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::string out;
  ASSERT_TRUE(vardolin::test::lag_liten_demo(dir.path(), data, out)) << out;
  ASSERT_EQ(kjor_modell(data, {}, out), 0) << out;
  // The earlier run's files, byte for byte, and their object counts.
  std::map<std::string, std::string> for_;
  std::map<std::string, long> objekter;
  for (const char* f : {"ENMRES.h5", "detsimres.h5"}) {
    for_[f] = read_file(data / f);
    objekter[f] = hdf5_objekter(data / f);
    ASSERT_GT(objekter[f], 0) << f;
  }
  {
    StartetKjoring kjoring(data, dir.path() / "killed.out");
    ASSERT_TRUE(kjoring.vent_pa(GetParam().tekst)) << read_file(dir.path() / "killed.out");
    kjoring.drep();
  }
  // Each result file is the earlier one, or a complete new one of the same
  // make-up: the library opens it and finds every object.
  for (const char* f : {"ENMRES.h5", "detsimres.h5"}) {
    ASSERT_TRUE(std::filesystem::exists(data / f)) << f;
    if (read_file(data / f) == for_[f]) continue;
    EXPECT_EQ(hdf5_objekter(data / f), objekter[f]) << f << " was changed and is not whole";
  }
  // The next run in the folder starts afresh and ends normally.
  std::string neste;
  EXPECT_EQ(kjor_modell(data, {}, neste), 0) << neste;
  for (const char* f : {"ENMRES.h5", "detsimres.h5"}) {
    EXPECT_EQ(hdf5_objekter(data / f), objekter[f]) << f;
    EXPECT_FALSE(std::filesystem::exists(data / (std::string(f) + ".tmp"))) << f;
  }
}

INSTANTIATE_TEST_SUITE_P(Points, KilledRun, testing::ValuesIn(kDrepepunkter),
                         [](const testing::TestParamInfo<Drepepunkt>& info) { return std::string(info.param.navn); });

// Runs the model program in `data` with no answers (a run that gets the
// folder ends at once with status 0); its output goes outside the folder.
int kjor_uten_svar(const std::filesystem::path& data, const std::filesystem::path& ut, std::string& out) {
  const int wstatus =
      vardolin::test::spawn_and_wait({VARDOLIN_TEST_PROGRAM, "-nohead"}, data.c_str(), "/dev/null", ut.string());
  out = read_file(ut);
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

// The files of a folder with their times of last change.
std::map<std::string, std::filesystem::file_time_type> mappeinnhold(const std::filesystem::path& p) {
  std::map<std::string, std::filesystem::file_time_type> m;
  for (const auto& e : std::filesystem::directory_iterator(p)) m[e.path().filename()] = e.last_write_time();
  return m;
}

TEST(FolderLock, RunRefusesAFolderWhoseLockIsHeldAndTouchesNothing) {
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::string out;
  ASSERT_TRUE(vardolin::test::lag_liten_demo(dir.path(), data, out)) << out;
  // This process holds the folder as a run would.
  const int fd = ::open((data / "vardolin.lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(::write(fd, "4711\n", 5), 5);
  const auto for_ = mappeinnhold(data);
  EXPECT_EQ(kjor_uten_svar(data, dir.path() / "refused.out", out), 1) << out;
  EXPECT_NE(out.find(" Another run is using this folder (lock file vardolin.lock held by process 4711); this run "
                    "stops.\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Fil med enmagasinmodelldata"), std::string::npos) << out;
  EXPECT_EQ(mappeinnhold(data), for_);
  EXPECT_EQ(read_file(data / "vardolin.lock"), "4711\n");
  // Released: the run gets the folder and writes its own process id.
  ::close(fd);
  EXPECT_EQ(kjor_uten_svar(data, dir.path() / "taken.out", out), 0) << out;
  EXPECT_EQ(out.find("Another run is using this folder"), std::string::npos) << out;
  EXPECT_NE(read_file(data / "vardolin.lock"), "4711\n");
}

TEST(FolderLock, SecondRunRefusesWhileTheFirstRunsAndStartsOnceItIsKilled) {
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::string out;
  ASSERT_TRUE(vardolin::test::lag_liten_demo(dir.path(), data, out)) << out;
  StartetKjoring forste(data, dir.path() / "first.out");
  // The first run holds the folder once it asks its first question.
  ASSERT_TRUE(forste.vent_pa("Fil med enmagasinmodelldata")) << read_file(dir.path() / "first.out");
  EXPECT_EQ(read_file(data / "vardolin.lock"), std::to_string(forste.pid()) + "\n");
  EXPECT_EQ(kjor_uten_svar(data, dir.path() / "second.out", out), 1) << out;
  EXPECT_NE(out.find(" Another run is using this folder (lock file vardolin.lock held by process " +
                     std::to_string(forste.pid()) + "); this run stops.\n"),
            std::string::npos)
      << out;
  // The system releases the lock of a killed run.
  forste.drep();
  EXPECT_EQ(kjor_uten_svar(data, dir.path() / "third.out", out), 0) << out;
  EXPECT_EQ(out.find("Another run is using this folder"), std::string::npos) << out;
}

}  // namespace
