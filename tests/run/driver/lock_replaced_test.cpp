// The folder's run lock removed under a run: a second run takes the folder
// and ends normally while the first is held still before it puts its
// files in place; the first then puts none of them in place, names the
// lock file and ends with status 1, and the folder holds the second run's
// files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commit_runs.hpp"

namespace {

namespace fs = std::filesystem;
using vardolin::test::read_file;

TEST(RemovedFolderLock, RunWhoseLockWasReplacedPutsNothingInPlaceAndTheSecondRunsFilesStay) {
  vardolin::test::TempDir dir;
  const fs::path data = dir.path() / "data";
  std::string out;
  ASSERT_TRUE(vardolin::test::kjort_liten_demo(data, out)) << out;
  const auto tidligere = vardolin::test::filene(data, vardolin::test::sluttsettet());
  // The two runs start from other reservoirs than the earlier run and than
  // each other, so every file shows whose it is.
  const fs::path forste_svar = dir.path() / "first_answers.txt";
  const fs::path andre_svar = dir.path() / "second_answers.txt";
  fs::copy_file(data / "answers.txt", forste_svar);
  fs::copy_file(data / "answers.txt", andre_svar);
  ASSERT_NO_FATAL_FAILURE(vardolin::test::sett_startfylling(forste_svar, 60));
  ASSERT_NO_FATAL_FAILURE(vardolin::test::sett_startfylling(andre_svar, 70));
  // The first run is held still when it checks its lock before its set.
  const fs::path ut = dir.path() / "first.out";
  const pid_t forste = vardolin::test::start_med_krok(data, {VARDOLIN_TEST_PROGRAM, "-nohead"}, forste_svar, ut,
                                                      "vardolin.lock stop");
  ASSERT_GT(forste, 0);
  const pid_t holdt = vardolin::test::vent_til_holdt(forste, false);
  if (holdt == 0) (void)::kill(forste, SIGKILL);
  ASSERT_EQ(holdt, forste) << read_file(ut);
  // Someone removes the lock file; a second run takes the folder.
  ASSERT_TRUE(fs::remove(data / "vardolin.lock"));
  std::string andre;
  EXPECT_EQ(vardolin::test::kjor_modell(data, {}, andre, andre_svar.string()), 0) << andre;
  const auto andres = vardolin::test::filene(data, vardolin::test::sluttsettet());
  for (const auto& [f, bytes] : andres) EXPECT_NE(bytes, tidligere.at(f)) << f;
  ASSERT_EQ(::kill(forste, SIGCONT), 0);
  const int wstatus = vardolin::test::vent_pa_slutt(forste);
  const std::string forstes = read_file(ut);
  ASSERT_TRUE(WIFEXITED(wstatus)) << forstes;
  EXPECT_EQ(WEXITSTATUS(wstatus), 1) << forstes;
  EXPECT_EQ(vardolin::test::linjer_med(
                forstes, " The lock file vardolin.lock of this folder was removed or replaced while the run went on "
                         "(another run may be using the folder): none of this run's files is put in place; this run "
                         "stops."),
            1)
      << forstes;
  EXPECT_NE(forstes.find("\n  Elapsed time ="), std::string::npos) << forstes;
  EXPECT_EQ(vardolin::test::filene(data, vardolin::test::sluttsettet()), andres) << forstes;
  EXPECT_EQ(vardolin::test::tmp_filer(data), std::vector<std::string>{}) << forstes;
  EXPECT_FALSE(fs::exists(data / "vardolin.commit"));
}

}  // namespace
