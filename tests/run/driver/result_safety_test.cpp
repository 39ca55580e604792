// What a run leaves when it is killed, stopped by a signal or meets a full
// disk, and the folder's run lock: a run of the small demo data set killed
// at several points leaves the result files of the run before it whole
// (read back with the HDF5 library) or complete new ones, never a file cut
// off; SIGTERM and SIGINT leave the earlier files, no temporary file and a
// last line naming the signal; a rerun on a disk that fills up keeps every
// earlier file and ends with the error status; a second run in a folder
// that a run holds refuses to start and touches nothing, and the lock goes
// with the process that held it; a folder where no lock file can be made
// stops the run at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <hdf5.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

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

// Every dataset of an HDF5 file read in full with the library; false with
// the reason in `feil` when the file cannot be opened or a read fails.
struct Lesing {
  hid_t fil;
  std::string feil;
  long datasett = 0;
};
herr_t les_datasett(hid_t, const char* navn, const H5O_info_t* info, void* arg) {
  auto& l = *static_cast<Lesing*>(arg);
  if (info->type != H5O_TYPE_DATASET) return 0;
  const hid_t d = H5Dopen2(l.fil, navn, H5P_DEFAULT);
  if (d < 0) {
    l.feil = std::string("cannot open ") + navn;
    return -1;
  }
  const hid_t ftype = H5Dget_type(d);
  const hid_t mtype = H5Tget_native_type(ftype, H5T_DIR_ASCEND);
  const hid_t rom = H5Dget_space(d);
  const hssize_t n = H5Sget_simple_extent_npoints(rom);
  std::vector<unsigned char> buf(static_cast<std::size_t>(std::max<hssize_t>(n, 1)) * H5Tget_size(mtype));
  const herr_t st = n > 0 ? H5Dread(d, mtype, H5S_ALL, H5S_ALL, H5P_DEFAULT, buf.data()) : 0;
  if (st >= 0 && n > 0 && H5Tdetect_class(mtype, H5T_VLEN) > 0) (void)H5Dvlen_reclaim(mtype, rom, H5P_DEFAULT, buf.data());
  H5Sclose(rom);
  H5Tclose(mtype);
  H5Tclose(ftype);
  H5Dclose(d);
  if (st < 0) {
    l.feil = std::string("cannot read ") + navn;
    return -1;
  }
  ++l.datasett;
  return 0;
}
bool hdf5_les_alt(const std::filesystem::path& p, std::string& feil) {
  Lesing l{-1, {}};
  H5E_BEGIN_TRY { l.fil = H5Fopen(p.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT); }
  H5E_END_TRY;
  if (l.fil < 0) {
    feil = "the library cannot open it";
    return false;
  }
  herr_t st = 0;
  H5E_BEGIN_TRY { st = H5Ovisit2(l.fil, H5_INDEX_NAME, H5_ITER_NATIVE, les_datasett, &l, H5O_INFO_BASIC); }
  H5E_END_TRY;
  H5Fclose(l.fil);
  feil = st < 0 ? (l.feil.empty() ? "the visit failed" : l.feil) : "";
  return st >= 0 && l.datasett > 0;
}

// The files one run leaves, which go in place together.
const char* const kKjoringsfiler[] = {"ENMRES.h5", "detsimres.h5", "KUTT.SDDP", "NY_MAGVOL.SDDP", "NY_HKORR.SDDP",
                                      "indvan.vln"};

// The bytes of each of the run's files in `data`.
std::map<std::string, std::string> kjoringsfiler(const std::filesystem::path& data) {
  std::map<std::string, std::string> m;
  for (const char* f : kKjoringsfiler) m[f] = read_file(data / f);
  return m;
}

// The names in `data` that end in ".tmp".
std::vector<std::string> midlertidige(const std::filesystem::path& data) {
  std::vector<std::string> v;
  for (const auto& e : std::filesystem::directory_iterator(data))
    if (e.path().extension() == ".tmp") v.push_back(e.path().filename());
  return v;
}

// The last line of `out` that is not empty.
std::string siste_linje(const std::string& out) {
  std::istringstream in(out);
  std::string siste;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) siste = line;
  return siste;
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

// A stop signal sent to a run of a program at a point of it, the line it
// must end with and its exit status.
struct Stoppunkt {
  const char* navn;
  int signal;
  const char* tekst;
  const char* linje;
  int status;
  const char* program = VARDOLIN_TEST_PROGRAM;
};

void PrintTo(const Stoppunkt& p, std::ostream* os) { *os << p.navn; }

const Stoppunkt kStoppunkter[] = {
    {"term_in_the_second_pass", SIGTERM, "Forlengs gjennoml|p nummer   2",
     " The run was stopped by signal SIGTERM (15).", 128 + SIGTERM},
    {"int_in_the_second_pass", SIGINT, "Forlengs gjennoml|p nummer   2", " The run was stopped by signal SIGINT (2).",
     128 + SIGINT},
    {"term_in_the_final_simulation", SIGTERM, "  Avsluttende simulering",
     " The run was stopped by signal SIGTERM (15).", 128 + SIGTERM},
    // The second LP layer's program keeps its own interrupt line and status.
    {"second_layer_int_in_the_second_pass", SIGINT, "Forlengs gjennoml|p nummer   2", "Signal interrupt", 2,
     VARDOLIN_TEST_PROGRAM_CPLEX},
    {"second_layer_term_in_the_second_pass", SIGTERM, "Forlengs gjennoml|p nummer   2",
     " The run was stopped by signal SIGTERM (15).", 128 + SIGTERM, VARDOLIN_TEST_PROGRAM_CPLEX},
};

class SignalledRun : public testing::TestWithParam<Stoppunkt> {};

TEST_P(SignalledRun, KeepsTheEarlierFilesLeavesNoTemporaryFileAndSaysWhichSignal) {
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::string out;
  ASSERT_TRUE(vardolin::test::lag_liten_demo(dir.path(), data, out)) << out;
  ASSERT_EQ(kjor_modell(data, {}, out), 0) << out;
  const auto for_ = kjoringsfiler(data);
  const Stoppunkt& p = GetParam();
  StartetKjoring kjoring(data, dir.path() / "stopped.out", vardolin::test::Svar::Fil, p.program);
  ASSERT_TRUE(kjoring.vent_pa(p.tekst)) << read_file(dir.path() / "stopped.out");
  const int wstatus = kjoring.stopp(p.signal);
  const std::string stoppet = read_file(dir.path() / "stopped.out");
  ASSERT_TRUE(WIFEXITED(wstatus)) << "ended by signal " << (WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0);
  EXPECT_EQ(WEXITSTATUS(wstatus), p.status);
  EXPECT_EQ(siste_linje(stoppet), p.linje) << stoppet;
  EXPECT_EQ(kjoringsfiler(data), for_);
  EXPECT_EQ(midlertidige(data), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Points, SignalledRun, testing::ValuesIn(kStoppunkter),
                         [](const testing::TestParamInfo<Stoppunkt>& info) { return std::string(info.param.navn); });

// Under mpirun a SIGTERM to the launcher (what a batch scheduler sends at
// the end of a job's time) ends every process of the run, each removing its
// temporary files and saying so, and the earlier files stay.
TEST(SignalledMpiRun, EveryProcessEndsAndTheEarlierFilesStay) {
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::string out;
  ASSERT_TRUE(vardolin::test::lag_liten_demo(dir.path(), data, out)) << out;
  ASSERT_EQ(kjor_modell(data, {}, out), 0) << out;
  const auto for_ = kjoringsfiler(data);
  vardolin::test::set_mpirun_environment();
  const std::filesystem::path ut = dir.path() / "mpi.out";
  StartetKjoring kjoring(data, ut, vardolin::test::Svar::Fil, VARDOLIN_TEST_PROGRAM,
                         {VARDOLIN_TEST_MPIEXEC, "--bind-to", "none", "--oversubscribe", "-n", "3"});
  ASSERT_TRUE(kjoring.vent_pa("Forlengs gjennoml|p nummer   2")) << read_file(ut);
  // The run's processes are held still before the launcher gets the signal
  // (it wakes them before it passes the signal on): a fast build on a busy
  // machine would otherwise end its run before the signal reached it.
  ASSERT_EQ(kjoring.hold_children(), 3) << read_file(ut);
  const int wstatus = kjoring.stopp(SIGTERM);
  const std::string stoppet = read_file(ut);
  // The launcher has ended, so have its processes; each wrote the line.
  EXPECT_TRUE(WIFSIGNALED(wstatus) || (WIFEXITED(wstatus) && WEXITSTATUS(wstatus) != 0)) << stoppet;
  EXPECT_EQ(vardolin::test::linjer_med(stoppet, "The run was stopped by signal SIGTERM (15)."), 3) << stoppet;
  // The launcher passes the signal on late enough for a fast build to have
  // put all its files in place (that step is not interrupted): the earlier
  // files, or the complete new ones.
  const auto etter = kjoringsfiler(data);
  if (etter != for_) {
    for (const char* f : {"ENMRES.h5", "detsimres.h5"}) {
      std::string feil;
      EXPECT_TRUE(hdf5_les_alt(data / f, feil)) << f << ": " << feil;
    }
    EXPECT_NE(etter.at("ENMRES.h5"), for_.at("ENMRES.h5")) << "files of two runs side by side";
  }
  EXPECT_EQ(midlertidige(data), std::vector<std::string>{});
}

// A rerun of a finished folder on a file system with this much room left.
struct Ledig {
  const char* navn;
  long kilobyte;
  bool lykkes;  // the rerun has room for all its files
};

void PrintTo(const Ledig& l, std::ostream* os) { *os << l.navn; }

const Ledig kLedig[] = {
    {"100_kB_free", 100, false},
    {"1_MB_free", 1000, false},
    {"1_5_MB_free", 1500, false},
    {"8_MB_free", 8000, true},
};

// Runs `arbeid` in a child process with a mount namespace of its own (the
// mounts it makes stay there). The child's exit status: what `arbeid`
// returns, or 77 when a mount namespace is not permitted here.
int i_eget_monteringsrom(const std::function<int()>& arbeid) {
  const pid_t barn = ::fork();
  if (barn < 0) return 1;
  if (barn == 0) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid == 0) {
      if (::unshare(CLONE_NEWNS) != 0) ::_exit(77);
    } else {
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(77);
      std::ofstream("/proc/self/setgroups") << "deny";
      std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
      std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    // The mounts must not reach the system's own name space.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(77);
    ::_exit(arbeid());
  }
  int wstatus = 0;
  if (::waitpid(barn, &wstatus, 0) != barn) return 1;
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 1;
}

// A small file system mounted at `mnt` gets a copy of `data` and a filler
// file that leaves `kilobyte` free; the model program reruns there (output
// to `ut`, its wait status to `status_fil`) and the folder is copied back
// to `tilbake`. 0 done, 77 when mounting is not permitted, 1 a set-up that
// failed.
int kjor_pa_lite_filsystem(const std::filesystem::path& data, const std::filesystem::path& mnt, long kilobyte,
                           const std::filesystem::path& ut, const std::filesystem::path& tilbake,
                           const std::filesystem::path& status_fil) {
  return i_eget_monteringsrom([&] {
    if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=16m") != 0) return 77;
    std::error_code ec;
    const std::filesystem::path kopi = mnt / "data";
    std::filesystem::copy(data, kopi, std::filesystem::copy_options::recursive, ec);
    if (ec) return 1;
    struct statvfs sv {};
    if (::statvfs(mnt.c_str(), &sv) != 0) return 1;
    const long long fri = static_cast<long long>(sv.f_bavail) * static_cast<long long>(sv.f_frsize);
    const long long fyll = fri - kilobyte * 1024LL;
    if (fyll <= 0) return 1;
    {
      std::ofstream fyller(mnt / "filler", std::ios::binary);
      const std::string blokk(1 << 16, '\0');
      for (long long n = 0; n < fyll; n += static_cast<long long>(blokk.size()))
        fyller.write(blokk.data(), static_cast<std::streamsize>(std::min<long long>(fyll - n, blokk.size())));
      if (!fyller) return 1;
    }
    const int wstatus = vardolin::test::spawn_and_wait({VARDOLIN_TEST_PROGRAM, "-nohead"}, kopi.c_str(),
                                                       (kopi / "answers.txt").c_str(), ut.string());
    std::ofstream(status_fil) << wstatus;
    std::filesystem::copy(kopi, tilbake, std::filesystem::copy_options::recursive, ec);
    return ec ? 1 : 0;
  });
}

class FullDisk : public testing::TestWithParam<Ledig> {};

TEST_P(FullDisk, RerunKeepsEveryEarlierFileOrPutsAllNewOnesInPlace) {
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::string out;
  ASSERT_TRUE(vardolin::test::lag_liten_demo(dir.path(), data, out)) << out;
  ASSERT_EQ(kjor_modell(data, {}, out), 0) << out;
  const auto for_ = kjoringsfiler(data);
  std::filesystem::create_directory(dir.path() / "mnt");
  const std::filesystem::path tilbake = dir.path() / "after";
  const int barn = kjor_pa_lite_filsystem(data, dir.path() / "mnt", GetParam().kilobyte, dir.path() / "rerun.out",
                                          tilbake, dir.path() / "status");
  if (barn == 77) GTEST_SKIP() << "mounting a small file system in a private mount namespace is not permitted here";
  ASSERT_EQ(barn, 0);
  const std::string rerun = read_file(dir.path() / "rerun.out");
  int wstatus = 0;
  std::istringstream(read_file(dir.path() / "status")) >> wstatus;
  ASSERT_TRUE(WIFEXITED(wstatus)) << "ended by signal " << (WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0) << "\n"
                                  << rerun;
  EXPECT_EQ(midlertidige(tilbake), std::vector<std::string>{});
  if (!GetParam().lykkes) {
    EXPECT_EQ(WEXITSTATUS(wstatus), 1) << rerun;
    EXPECT_NE(rerun.find("No space left on device"), std::string::npos) << rerun;
    // Every earlier file is there as it was, and reads back whole.
    EXPECT_EQ(kjoringsfiler(tilbake), for_);
  } else {
    EXPECT_EQ(WEXITSTATUS(wstatus), 0) << rerun;
    for (const char* f : kKjoringsfiler) EXPECT_TRUE(std::filesystem::exists(tilbake / f)) << f;
  }
  for (const char* f : {"ENMRES.h5", "detsimres.h5"}) {
    std::string feil;
    EXPECT_TRUE(hdf5_les_alt(tilbake / f, feil)) << f << ": " << feil;
  }
}

INSTANTIATE_TEST_SUITE_P(Room, FullDisk, testing::ValuesIn(kLedig),
                         [](const testing::TestParamInfo<Ledig>& info) { return std::string(info.param.navn); });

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
  // The first run waits at its first question for answers that never come,
  // so it is still running (a fast build would otherwise finish it before
  // the second run starts). It holds the folder once it asks.
  StartetKjoring forste(data, dir.path() / "first.out", vardolin::test::Svar::Ventes);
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

TEST(FolderLock, ReadOnlyFolderStopsTheRunAtOnceNamingTheFolderAndTheReason) {
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::string out;
  ASSERT_TRUE(vardolin::test::lag_liten_demo(dir.path(), data, out)) << out;
  const auto for_ = mappeinnhold(data);
  const std::filesystem::path ut = dir.path() / "readonly.out";
  const std::filesystem::path status_fil = dir.path() / "status";
  // The folder made read-only for this run alone.
  const int barn = i_eget_monteringsrom([&] {
    if (::mount(data.c_str(), data.c_str(), nullptr, MS_BIND, nullptr) != 0) return 77;
    if (::mount(nullptr, data.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) return 77;
    const int wstatus = vardolin::test::spawn_and_wait({VARDOLIN_TEST_PROGRAM, "-nohead"}, data.c_str(),
                                                       (data / "answers.txt").c_str(), ut.string());
    std::ofstream(status_fil) << wstatus;
    return 0;
  });
  if (barn == 77) GTEST_SKIP() << "a read-only mount in a private mount namespace is not permitted here";
  ASSERT_EQ(barn, 0);
  out = read_file(ut);
  int wstatus = 0;
  std::istringstream(read_file(status_fil)) >> wstatus;
  ASSERT_TRUE(WIFEXITED(wstatus)) << out;
  EXPECT_EQ(WEXITSTATUS(wstatus), 1) << out;
  EXPECT_NE(out.find(" Cannot create the lock file vardolin.lock in the folder " + data.string() +
                     ": Read-only file system; this run stops.\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("DEMO.ENMD"), std::string::npos) << out;
  EXPECT_EQ(out.find("Fil med enmagasinmodelldata"), std::string::npos) << out;
  EXPECT_EQ(mappeinnhold(data), for_);
}

}  // namespace
