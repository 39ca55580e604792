// SIGTERM and SIGINT that reach a run while it puts a set of files in
// place: the run is held still (the commit hook's stop mode) before a step
// of the set, gets the signal there and goes on. The set is put in place
// whole first, then the run ends as a stop signal ends it (its line and
// 128 + the signal number): never a set of two runs, no temporary file and
// no list of renames left. One process and under mpirun (whose library
// threads must not take the signal).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "commit_runs.hpp"

namespace {

namespace fs = std::filesystem;
using vardolin::test::read_file;

// Where the signal reaches the run: before the step on `steg` (the n-th
// step of that name), which set that is, and how the run was started.
struct Signalpunkt {
  const char* navn;
  const char* steg;
  int signal;
  bool paret;           // the first pass's pair (a run with head correction), else the end's set
  const char* mpi = "";  // "" one process; "-n 3": master/worker; "nomaster": lock-step
};

void PrintTo(const Signalpunkt& p, std::ostream* os) { *os << p.navn; }

constexpr bool kSlutt = false;
constexpr bool kPar = true;

const Signalpunkt kSignalpunkter[] = {
    // The end's set of a run without head correction: every step of it.
    {"end_term_at_the_lock_check", "vardolin.lock", SIGTERM, kSlutt},
    {"end_int_at_the_lock_check", "vardolin.lock", SIGINT, kSlutt},
    {"end_term_before_ENMRES", "ENMRES.h5", SIGTERM, kSlutt},
    {"end_int_before_ENMRES", "ENMRES.h5", SIGINT, kSlutt},
    {"end_term_before_detsimres", "detsimres.h5", SIGTERM, kSlutt},
    {"end_int_before_detsimres", "detsimres.h5", SIGINT, kSlutt},
    {"end_term_before_the_cuts", "KUTT.SDDP", SIGTERM, kSlutt},
    {"end_int_before_the_cuts", "KUTT.SDDP", SIGINT, kSlutt},
    {"end_term_before_NY_MAGVOL", "NY_MAGVOL.SDDP", SIGTERM, kSlutt},
    {"end_int_before_NY_MAGVOL", "NY_MAGVOL.SDDP", SIGINT, kSlutt},
    {"end_term_before_NY_HKORR", "NY_HKORR.SDDP", SIGTERM, kSlutt},
    {"end_int_before_NY_HKORR", "NY_HKORR.SDDP", SIGINT, kSlutt},
    {"end_term_before_indvan", "indvan.vln", SIGTERM, kSlutt},
    {"end_int_before_indvan", "indvan.vln", SIGINT, kSlutt},
    {"end_term_before_the_list_goes", "vardolin.commit", SIGTERM, kSlutt},
    {"end_int_before_the_list_goes", "vardolin.commit", SIGINT, kSlutt},
    {"mpi_end_term_before_ENMRES", "ENMRES.h5", SIGTERM, kSlutt, "-n 3"},
    {"mpi_end_int_before_the_cuts", "KUTT.SDDP", SIGINT, kSlutt, "-n 3"},
    {"mpi_end_term_before_indvan", "indvan.vln", SIGTERM, kSlutt, "-n 3"},
    {"mpi_end_int_before_the_list_goes", "vardolin.commit", SIGINT, kSlutt, "-n 3"},
    {"lockstep_end_term_before_detsimres", "detsimres.h5", SIGTERM, kSlutt, "nomaster"},
    {"lockstep_end_int_before_NY_HKORR", "NY_HKORR.SDDP", SIGINT, kSlutt, "nomaster"},
    // The first pass's pair of a run with head correction.
    {"pair_term_at_the_lock_check", "vardolin.lock", SIGTERM, kPar},
    {"pair_int_at_the_lock_check", "vardolin.lock", SIGINT, kPar},
    {"pair_term_before_HKORR", "HKORR.SDDP", SIGTERM, kPar},
    {"pair_int_before_HKORR", "HKORR.SDDP", SIGINT, kPar},
    {"pair_term_before_MAGVOL", "MAGVOL.SDDP", SIGTERM, kPar},
    {"pair_int_before_MAGVOL", "MAGVOL.SDDP", SIGINT, kPar},
    {"pair_term_before_the_list_goes", "vardolin.commit", SIGTERM, kPar},
    {"pair_int_before_the_list_goes", "vardolin.commit", SIGINT, kPar},
    {"mpi_pair_term_at_the_lock_check", "vardolin.lock", SIGTERM, kPar, "-n 3"},
    {"mpi_pair_int_at_the_lock_check", "vardolin.lock", SIGINT, kPar, "-n 3"},
    {"mpi_pair_term_before_HKORR", "HKORR.SDDP", SIGTERM, kPar, "-n 3"},
    {"mpi_pair_int_before_HKORR", "HKORR.SDDP", SIGINT, kPar, "-n 3"},
    {"mpi_pair_term_before_MAGVOL", "MAGVOL.SDDP", SIGTERM, kPar, "-n 3"},
    {"mpi_pair_int_before_MAGVOL", "MAGVOL.SDDP", SIGINT, kPar, "-n 3"},
    {"mpi_pair_term_before_the_list_goes", "vardolin.commit", SIGTERM, kPar, "-n 3"},
    {"mpi_pair_int_before_the_list_goes", "vardolin.commit", SIGINT, kPar, "-n 3"},
    {"lockstep_pair_term_before_HKORR", "HKORR.SDDP", SIGTERM, kPar, "nomaster"},
    {"lockstep_pair_int_before_MAGVOL", "MAGVOL.SDDP", SIGINT, kPar, "nomaster"},
    {"lockstep_pair_term_before_the_list_goes", "vardolin.commit", SIGTERM, kPar, "nomaster"},
    {"lockstep_pair_int_at_the_lock_check", "vardolin.lock", SIGINT, kPar, "nomaster"},
};

class SignalInTheCommit : public testing::TestWithParam<Signalpunkt> {};

TEST_P(SignalInTheCommit, PutsTheSetInPlaceWholeThenEndsAsTheSignalEndsARun) {
  const Signalpunkt& p = GetParam();
  vardolin::test::TempDir dir;
  const fs::path data = dir.path() / "data";
  std::string out;
  ASSERT_TRUE(vardolin::test::kjort_liten_demo(data, out)) << out;
  const auto for_slutt = vardolin::test::filene(data, vardolin::test::sluttsettet());
  const auto for_par = vardolin::test::filene(data, vardolin::test::forste_paret());
  // The signalled run starts from other reservoirs: its files differ from
  // the earlier run's, every one of them.
  ASSERT_NO_FATAL_FAILURE(vardolin::test::sett_startfylling(data / "answers.txt", 60));
  const bool mpi = *p.mpi != '\0';
  const bool lockstep = std::string(p.mpi) == "nomaster";
  std::vector<std::string> args;
  if (mpi) {
    vardolin::test::set_mpirun_environment();
    args = {VARDOLIN_TEST_MPIEXEC, "--bind-to", "none", "--oversubscribe", "-n", "3"};
  }
  args.push_back(VARDOLIN_TEST_PROGRAM);
  if (!p.paret) args.push_back("-nohead");
  if (lockstep) args.push_back("-nomaster");
  const fs::path ut = dir.path() / "signalled.out";
  const pid_t pid =
      vardolin::test::start_med_krok(data, args, data / "answers.txt", ut, std::string(p.steg) + " stop",
                                     lockstep ? "HPC" : nullptr);
  ASSERT_GT(pid, 0);
  const pid_t holdt = vardolin::test::vent_til_holdt(pid, mpi);
  if (holdt == 0) (void)::kill(pid, SIGKILL);
  ASSERT_GT(holdt, 0) << "the run never stopped before " << p.steg << "\n" << read_file(ut);
  ASSERT_EQ(::kill(holdt, p.signal), 0);
  ASSERT_EQ(::kill(holdt, SIGCONT), 0);
  const int wstatus = vardolin::test::vent_pa_slutt(pid);
  const std::string stoppet = read_file(ut);
  const std::string linje = p.signal == SIGINT ? " The run was stopped by signal SIGINT (2)."
                                               : " The run was stopped by signal SIGTERM (15).";
  if (mpi) {
    EXPECT_TRUE(WIFSIGNALED(wstatus) || (WIFEXITED(wstatus) && WEXITSTATUS(wstatus) != 0)) << stoppet;
    EXPECT_GE(vardolin::test::linjer_med(stoppet, linje.substr(1)), 1) << stoppet;
  } else {
    ASSERT_TRUE(WIFEXITED(wstatus)) << "ended by signal " << (WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0)
                                    << "\n" << stoppet;
    EXPECT_EQ(WEXITSTATUS(wstatus), 128 + p.signal) << stoppet;
    EXPECT_EQ(vardolin::test::siste_utskrevne_linje(stoppet), linje) << stoppet;
  }
  // The set the signal met is the signalled run's, every file of it; the
  // other set is the earlier run's.
  const auto etter_slutt = vardolin::test::filene(data, vardolin::test::sluttsettet());
  const auto etter_par = vardolin::test::filene(data, vardolin::test::forste_paret());
  const auto& ny = p.paret ? etter_par : etter_slutt;
  const auto& for_ny = p.paret ? for_par : for_slutt;
  for (const auto& [f, bytes] : ny) {
    EXPECT_FALSE(bytes.empty()) << f << " is not there\n" << stoppet;
    EXPECT_TRUE(bytes != for_ny.at(f)) << f << " is the earlier run's beside the signalled run's files\n" << stoppet;
  }
  EXPECT_TRUE((p.paret ? etter_slutt : etter_par) == (p.paret ? for_slutt : for_par))
      << "the set the signal did not meet changed\n" << stoppet;
  EXPECT_EQ(vardolin::test::tmp_filer(data), std::vector<std::string>{}) << stoppet;
  EXPECT_FALSE(fs::exists(data / "vardolin.commit")) << stoppet;
}

INSTANTIATE_TEST_SUITE_P(Steps, SignalInTheCommit, testing::ValuesIn(kSignalpunkter),
                         [](const testing::TestParamInfo<Signalpunkt>& info) { return std::string(info.param.navn); });

}  // namespace
