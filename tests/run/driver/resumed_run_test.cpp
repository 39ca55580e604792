// A run with head correction killed in its rerun and run again in the same
// folder (one process, or three under the master/worker scheme): the next
// run finds the head terms and start reservoirs the first pass put in
// place and does the rerun alone, in fresh processes. Its files are those
// of the run that was never killed, byte for byte, once the clock readings
// they carry are blanked (the first line of the two head files, the time
// code in bytes 44-47 of the cut file): the LP layer keeps the bases it
// starts its loads from for one SDDP pass only, so the uninterrupted rerun
// in the processes of the first pass solves as fresh ones do.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "commit_runs.hpp"

namespace {

namespace fs = std::filesystem;
using vardolin::test::read_file;
using vardolin::test::write_file;

// A data set: the small demo (four inflow years, one year, three
// iterations) or the demo itself (twelve inflow years, three years, eight
// iterations).
enum class Datasett { Liten, Demo };

std::string beskrivelse(Datasett d) {
  return d == Datasett::Liten ? vardolin::test::liten_demospesifikasjon() : read_file(VARDOLIN_TEST_DEMO_SPEC);
}

// Makes the data set in `data` (the maker runs in `dir`).
bool lag(Datasett d, const fs::path& dir, const fs::path& data, std::string& out) {
  const std::string spec = beskrivelse(d);
  if (spec.empty()) {
    out = "the demo description cannot be read or made small";
    return false;
  }
  write_file(dir / "case.spec", spec);
  const int wstatus =
      vardolin::test::kjor_i_mappe(dir, {VARDOLIN_TEST_MKDATA, (dir / "case.spec").string(), data.string()}, "", out);
  return WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0;
}

// How the run is made: one process, or three under the master/worker
// scheme with the tasks handed out in a fixed order (in the order of
// answers the run would not repeat itself).
enum class Skjema { EnProsess, MasterArbeider };

// The program and its arguments for a run with head correction.
std::vector<std::string> kommando(Skjema s) {
  if (s == Skjema::EnProsess) return {VARDOLIN_TEST_PROGRAM};
  return {VARDOLIN_TEST_MPIEXEC, "--bind-to", "none", "--oversubscribe", "-n", "3", VARDOLIN_TEST_PROGRAM,
          "-fixedorder"};
}
// The group code that opens -fixedorder, for the scheme's runs.
const char* gruppekode(Skjema s) { return s == Skjema::EnProsess ? nullptr : "HPC"; }

// Runs the model program with head correction in `data` with the data
// set's answers, its output into `ut`: the wait status.
int kjor_med_hogde(Skjema s, const fs::path& data, const fs::path& ut) {
  vardolin::test::set_mpirun_environment();
  ::setenv("KWO_TEST", "1", 1);
  ::setenv("HDF5_USE_FILE_LOCKING", "FALSE", 1);
  ::unsetenv("TRAN");
  if (gruppekode(s) != nullptr) {
    ::setenv("VARDOPTS", gruppekode(s), 1);
  } else {
    ::unsetenv("VARDOPTS");
  }
  ::unsetenv("VARDOLIN_KILL_AT_COMMIT_STEP");
  const int wstatus =
      vardolin::test::spawn_and_wait(kommando(s), data.c_str(), (data / "answers.txt").c_str(), ut.string());
  ::unsetenv("VARDOPTS");
  return wstatus;
}

// The uninterrupted run of the data set (its first pass, then the rerun)
// in `data`, made once for every test that asks for it and copied.
// `out`: that run's output, or what failed.
bool uavbrutt(Datasett d, Skjema s, const fs::path& data, std::string& out) {
  const std::string spec = beskrivelse(d);
  if (spec.empty()) {
    out = "the description cannot be read";
    return false;
  }
  return vardolin::test::laget_en_gang(
      "head-correction-run", spec + "/head/" + std::to_string(static_cast<int>(s)),
      [&](const fs::path& ny, std::string& logg) {
        if (!lag(d, ny, ny / "data", logg)) return false;
        const int wstatus = kjor_med_hogde(s, ny / "data", ny / "run.out");
        logg = read_file(ny / "run.out");
        return WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0;
      },
      data, out);
}

// The bytes of every file of a run's folder but its lock (which holds the
// process id), with the clock readings blanked.
std::map<std::string, std::string> mappens_filer(const fs::path& data) {
  std::map<std::string, std::string> m;
  for (const auto& e : fs::directory_iterator(data)) {
    const std::string navn = e.path().filename().string();
    if (!e.is_regular_file() || navn == "vardolin.lock") continue;
    std::string b = read_file(e.path());
    if (navn == "HKORR.SDDP" || navn == "NY_HKORR.SDDP") {
      b.erase(0, b.find('\n'));
    } else if (navn == "KUTT.SDDP" && b.size() >= 48) {
      b.replace(44, 4, 4, '\0');
    }
    m[navn] = b;
  }
  return m;
}

// The names whose bytes differ between two folders' files, and those only
// one of them holds.
std::vector<std::string> ulike(const std::map<std::string, std::string>& a,
                               const std::map<std::string, std::string>& b) {
  std::vector<std::string> v;
  for (const auto& [f, bytes] : a)
    if (!b.contains(f) || b.at(f) != bytes) v.push_back(f);
  for (const auto& [f, bytes] : b)
    if (!a.contains(f)) v.push_back(f + " (only in the resumed run)");
  return v;
}

// Where the rerun is killed: once its output holds `tekst` after the line
// that starts the rerun (nullptr: that line itself), or, with `tekst`
// empty, where the rerun is about to put its files in place (one process
// holds itself still at the check of the folder's lock before its set, the
// second of the run; under mpirun process 0 kills itself there).
constexpr const char* kOmkjoring = "VARDOLIN blir kjoert paa nytt med hogdekorreksjon!";
struct Drepepunkt {
  const char* navn;
  Datasett datasett;
  const char* tekst;
  Skjema skjema = Skjema::EnProsess;
};

void PrintTo(const Drepepunkt& d, std::ostream* os) { *os << d.navn; }

const Drepepunkt kDrepepunkter[] = {
    {"small_demo_as_the_rerun_starts", Datasett::Liten, nullptr},
    {"small_demo_in_the_reruns_second_forward_pass", Datasett::Liten, "Forlengs gjennoml|p nummer   2"},
    {"small_demo_before_the_rerun_puts_its_files_in_place", Datasett::Liten, ""},
    {"demo_before_the_rerun_puts_its_files_in_place", Datasett::Demo, ""},
    {"small_demo_master_worker_before_the_rerun_puts_its_files_in_place", Datasett::Liten, "",
     Skjema::MasterArbeider},
};

// Waits until the output `ut` of the run `pid` holds `tekst` after
// `etter` (true), or the run has ended or holds itself still (false).
bool vent_pa_etter(pid_t pid, const fs::path& ut, const std::string& etter, const std::string& tekst) {
  for (;;) {
    const std::string s = read_file(ut);
    const std::size_t fra = s.find(etter);
    if (fra != std::string::npos && s.find(tekst, fra) != std::string::npos) return true;
    char state = 0;
    pid_t parent = 0;
    if (!vardolin::test::prosesstilstand(pid, state, parent) || state == 'T' || state == 'Z') return false;
    ::usleep(5000);
  }
}

class ResumedRerun : public testing::TestWithParam<Drepepunkt> {};

TEST_P(ResumedRerun, GivesTheFilesOfTheUninterruptedRun) {
  const Drepepunkt& p = GetParam();
  vardolin::test::TempDir dir;
  std::string out;
  ASSERT_TRUE(uavbrutt(p.datasett, p.skjema, dir.path() / "uninterrupted", out)) << out;
  ASSERT_NE(out.find(kOmkjoring), std::string::npos) << "the uninterrupted run made no rerun\n" << out;
  const fs::path data = dir.path() / "data";
  ASSERT_TRUE(lag(p.datasett, dir.path(), data, out)) << out;

  // The killed run: held still at its second set at the latest, killed at
  // its point.
  const fs::path drept = dir.path() / "killed.out";
  const bool mpi = p.skjema != Skjema::EnProsess;
  vardolin::test::set_mpirun_environment();
  const pid_t pid = vardolin::test::start_med_krok(data, kommando(p.skjema), data / "answers.txt", drept,
                                                   mpi ? "vardolin.lock 2" : "vardolin.lock 2 stop",
                                                   gruppekode(p.skjema));
  ASSERT_GT(pid, 0);
  if (mpi) {
    // Process 0 killed itself; the launcher ends the others.
    const int wstatus = vardolin::test::vent_pa_slutt(pid);
    ASSERT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) != 0) << read_file(drept);
    ASSERT_NE(read_file(drept).find(kOmkjoring), std::string::npos) << read_file(drept);
  } else {
    if (p.tekst != nullptr && *p.tekst == '\0') {
      EXPECT_EQ(vardolin::test::vent_til_holdt(pid, false), pid) << read_file(drept);
    } else {
      EXPECT_TRUE(vent_pa_etter(pid, drept, kOmkjoring, p.tekst != nullptr ? p.tekst : kOmkjoring))
          << read_file(drept);
    }
    (void)::kill(pid, SIGKILL);
    const int wstatus = vardolin::test::vent_pa_slutt(pid);
    ASSERT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGKILL) << read_file(drept);
  }
  // The first pass's pair is in place, none of the rerun's files.
  ASSERT_TRUE(fs::exists(data / "HKORR.SDDP") && fs::exists(data / "MAGVOL.SDDP")) << read_file(drept);
  ASSERT_FALSE(fs::exists(data / "ENMRES.h5")) << read_file(drept);

  // The run again in the folder: the rerun alone.
  const fs::path igjen = dir.path() / "resumed.out";
  const int status = kjor_med_hogde(p.skjema, data, igjen);
  const std::string resumed = read_file(igjen);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << resumed;
  EXPECT_NE(resumed.find("  Hogdekorreksjon innlest"), std::string::npos) << resumed;
  EXPECT_EQ(resumed.find(kOmkjoring), std::string::npos) << resumed;

  const auto filer = mappens_filer(data);
  for (const char* f : {"ENMRES.h5", "detsimres.h5", "KUTT.SDDP", "NY_HKORR.SDDP", "NY_MAGVOL.SDDP", "HKORR.SDDP"})
    EXPECT_TRUE(filer.contains(f)) << f;
  EXPECT_EQ(ulike(mappens_filer(dir.path() / "uninterrupted"), filer), std::vector<std::string>{})
      << vardolin::test::kostnad(resumed, "Framkost").value_or(0.0) << "\n" << resumed;
}

INSTANTIATE_TEST_SUITE_P(Points, ResumedRerun, testing::ValuesIn(kDrepepunkter),
                         [](const testing::TestParamInfo<Drepepunkt>& info) { return std::string(info.param.navn); });

}  // namespace
