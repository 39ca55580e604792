// A folder-mate's links and swaps in a run's folder: a link planted at a
// name the run creates (its temporary files, its result and work files,
// the lock file, the list of renames), before the run or while it is held
// still at a step of its commits, never makes the run write the file
// outside the folder that the link gives; the run ends normally with its
// own files in place or ends with status 1 and a line naming the link. A
// temporary file removed or swapped for another's file before a set is put
// in place is a failed write of its file: nothing of its set is renamed,
// one line names the file, status 1. A failed commit of the first pass's
// pair puts nothing more in place, a run whose lock was replaced removes
// no other run's files, and SIGHUP ends a run as SIGTERM does.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "commit_runs.hpp"

namespace {

namespace fs = std::filesystem;
using vardolin::test::read_file;

// The temporary names a run with head correction makes in the small demo
// folder: its work files, cut file, water values, result files, the list of
// renames, the control record, the run's description, the inflow model,
// the power profile archive and its listings.
const std::vector<std::string>& midlertidige_navn() {
  static const std::vector<std::string> v{
      "KUTT.SDDP.tmp",      "HKORR.SDDP.tmp",         "NY_HKORR.SDDP.tmp",     "MAGVOL.SDDP.tmp",
      "NY_MAGVOL.SDDP.tmp", "indvan.vln.tmp",         "vardolin.commit.tmp",   "STYREFIL-PB027.YRK.tmp",
      "RunInfo.txt.tmp",    "TILSIG.SDDP.tmp",        "EFFEKTPROFIL.ARCH.tmp", "ENMRES.h5.tmp",
      "detsimres.h5.tmp",   "hdf5_copywrite.dat.tmp", "prisprofiler.txt.tmp",  "prisprofilSammenlikning.txt.tmp",
      "residualstoy.dat.tmp"};
  return v;
}

// The names those temporary files are put in place under.
const std::vector<std::string>& filnavn() {
  static const std::vector<std::string> v{
      "KUTT.SDDP",   "HKORR.SDDP",        "NY_HKORR.SDDP", "MAGVOL.SDDP",       "NY_MAGVOL.SDDP",
      "indvan.vln",  "STYREFIL-PB027.YRK", "RunInfo.txt",  "TILSIG.SDDP",       "EFFEKTPROFIL.ARCH",
      "ENMRES.h5",   "detsimres.h5",      "hdf5_copywrite.dat", "prisprofiler.txt", "prisprofilSammenlikning.txt",
      "residualstoy.dat"};
  return v;
}

// The names whose bytes differ between two readings of the same files.
std::vector<std::string> endrede(const std::map<std::string, std::string>& a,
                                 const std::map<std::string, std::string>& b) {
  std::vector<std::string> v;
  for (const auto& [f, bytes] : a)
    if (b.at(f) != bytes) v.push_back(f);
  return v;
}

bool er_lenke(const fs::path& p) {
  struct stat sb {};
  return ::lstat(p.c_str(), &sb) == 0 && S_ISLNK(sb.st_mode);
}

// The links planted in `data`, each to a file of its own in `ute` holding
// the bytes the folder's file of the name held (so that a run reads what
// it would have read) or a text of its own: the files outside and their
// bytes, to be found unchanged.
struct Utenfor {
  std::map<fs::path, std::string> filer;
};

void plant_lenker(const fs::path& data, const fs::path& ute, const std::vector<std::string>& navn, Utenfor& u) {
  fs::create_directories(ute);
  for (const std::string& n : navn) {
    const fs::path mal = ute / (n + ".outside");
    const std::string bytes =
        fs::is_regular_file(data / n) ? read_file(data / n) : "a file outside the run folder: " + n + "\n";
    vardolin::test::write_file(mal, bytes);
    u.filer[mal] = bytes;
    std::error_code ec;
    fs::remove(data / n, ec);
    fs::create_symlink(fs::relative(mal, data), data / n);
  }
}

// The files outside whose bytes changed, or that are gone.
std::vector<std::string> endret_utenfor(const Utenfor& u) {
  std::vector<std::string> v;
  for (const auto& [p, bytes] : u.filer)
    if (!fs::is_regular_file(p) || read_file(p) != bytes) v.push_back(p.filename());
  return v;
}

// A run of the table: the links it plants, when, and how it must end.
struct Planting {
  const char* navn;
  std::vector<std::string> lenker;  // planted before the run
  const char* punkt;                // held still at this commit step ("" for none) ...
  bool sene;                        // ... where every name of the run not there yet gets a link
  int status;                       // the exit status
  const char* linje;                // a line the output holds (status 1)
};

void PrintTo(const Planting& p, std::ostream* os) { *os << p.navn; }

const char* const kLaasLinje = " The lock file vardolin.lock of this folder is a link or not a regular file; this run stops.";
const char* const kListeLinje =
    " The list of renames vardolin.commit left by a stopped run cannot be this program's (vardolin.commit: it is a "
    "link, not a regular file): nothing is renamed; vardolin.commit is kept; this run stops.";

std::vector<Planting> plantinger() {
  return {
      {"every_temporary_name_before_the_run", midlertidige_navn(), "", false, 0, ""},
      {"every_file_name_before_the_run", filnavn(), "", false, 0, ""},
      {"the_lock_file", {"vardolin.lock"}, "", false, 1, kLaasLinje},
      {"the_list_of_renames", {"vardolin.commit"}, "", false, 1, kListeLinje},
      // Held at the first pass's lock check: the end set's files, the
      // rerun's and the list of renames are made after it.
      {"names_made_after_the_first_pass_commit", {}, "vardolin.lock stop", true, 0, ""},
      // Held at the end set's lock check: the list of renames comes next.
      {"names_made_after_the_end_sets_lock_check", {}, "vardolin.lock 2 stop", true, 0, ""},
  };
}

class PlantedLink : public testing::TestWithParam<Planting> {};

TEST_P(PlantedLink, NeverWritesTheFileOutsideAndEndsWithItsOwnFilesOrNamesTheLink) {
  const Planting& p = GetParam();
  vardolin::test::TempDir dir;
  const fs::path data = dir.path() / "data";
  const fs::path ute = dir.path() / "outside";
  std::string out;
  ASSERT_TRUE(vardolin::test::kjort_liten_demo(data, out)) << out;
  const auto tidligere = vardolin::test::filene(data, vardolin::test::sluttsettet());
  Utenfor u;
  plant_lenker(data, ute, p.lenker, u);
  const fs::path utskrift = dir.path() / "run.out";
  // With head correction: the first pass's pair and the rerun's files too.
  const pid_t pid =
      vardolin::test::start_med_krok(data, {VARDOLIN_TEST_PROGRAM}, data / "answers.txt", utskrift, p.punkt);
  ASSERT_GT(pid, 0);
  if (*p.punkt != '\0') {
    const pid_t holdt = vardolin::test::vent_til_holdt(pid, false);
    if (holdt == 0) (void)::kill(pid, SIGKILL);
    ASSERT_EQ(holdt, pid) << read_file(utskrift);
    std::vector<std::string> sene;
    for (const auto& liste : {midlertidige_navn(), filnavn()})
      for (const std::string& n : liste) {
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(data / n, ec))) sene.push_back(n);
      }
    EXPECT_FALSE(sene.empty());
    plant_lenker(data, ute, sene, u);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
  }
  const int wstatus = vardolin::test::vent_pa_slutt(pid);
  const std::string kjort = read_file(utskrift);
  ASSERT_TRUE(WIFEXITED(wstatus)) << kjort;
  EXPECT_EQ(WEXITSTATUS(wstatus), p.status) << kjort;
  EXPECT_EQ(endret_utenfor(u), std::vector<std::string>{}) << kjort;
  if (p.status == 0) {
    // The run's own files: regular files of the folder, every one of the
    // end set new.
    for (const std::string& n : filnavn()) {
      EXPECT_TRUE(fs::is_regular_file(data / n) && !er_lenke(data / n)) << n << "\n" << kjort;
    }
    const auto nye = vardolin::test::filene(data, vardolin::test::sluttsettet());
    EXPECT_EQ(endrede(nye, tidligere).size(), nye.size()) << kjort;
  } else {
    EXPECT_EQ(vardolin::test::linjer_med(kjort, p.linje), 1) << kjort;
    EXPECT_EQ(endrede(vardolin::test::filene(data, vardolin::test::sluttsettet()), tidligere),
              std::vector<std::string>{})
        << kjort;
  }
}

INSTANTIATE_TEST_SUITE_P(Names, PlantedLink, testing::ValuesIn(plantinger()),
                         [](const testing::TestParamInfo<Planting>& info) { return std::string(info.param.navn); });

// A dangling link at the lock file's name creates nothing through it.
TEST(PlantedLockLink, ADanglingLinkCreatesNothingAndTheRunStopsNamingIt) {
  vardolin::test::TempDir dir;
  const fs::path data = dir.path() / "data";
  std::string out;
  ASSERT_TRUE(vardolin::test::kjort_liten_demo(data, out)) << out;
  fs::create_directories(dir.path() / "outside");
  const fs::path mal = dir.path() / "outside" / "made-through-the-link";
  std::error_code ec;
  fs::remove(data / "vardolin.lock", ec);
  fs::create_symlink(fs::relative(mal, data), data / "vardolin.lock");
  EXPECT_EQ(vardolin::test::kjor_modell(data, {}, out), 1) << out;
  EXPECT_FALSE(fs::exists(fs::symlink_status(mal)));
  EXPECT_EQ(vardolin::test::linjer_med(out, kLaasLinje), 1) << out;
}

// What is done to a temporary file of the end set while the run is held at
// the set's lock check.
enum class Inngrep { Fjernet, AnnenFil, Lenke, Hardlenke };

struct Skade {
  const char* navn;
  const char* fil;  // the file whose temporary file is touched
  Inngrep inngrep;
};

void PrintTo(const Skade& s, std::ostream* os) { *os << s.navn; }

const Skade kSkader[] = {
    {"removed_work_file", "NY_HKORR.SDDP", Inngrep::Fjernet},
    {"removed_result_file", "ENMRES.h5", Inngrep::Fjernet},
    {"another_file_at_the_cut_file", "KUTT.SDDP", Inngrep::AnnenFil},
    {"link_at_the_water_values", "indvan.vln", Inngrep::Lenke},
    {"second_name_at_the_volumes", "NY_MAGVOL.SDDP", Inngrep::Hardlenke},
};

// Does the harm to `tmp`; a file outside for the link and the second name
// goes into `u`.
void gjor_inngrep(Inngrep i, const fs::path& tmp, const fs::path& ute, Utenfor& u) {
  std::error_code ec;
  const fs::path mal = ute / "victim";
  fs::create_directories(ute);
  switch (i) {
    case Inngrep::Fjernet:
      ASSERT_TRUE(fs::remove(tmp)) << tmp;
      break;
    case Inngrep::AnnenFil: {
      // The same bytes in another file: not the one the run wrote.
      const std::string bytes = read_file(tmp);
      ASSERT_TRUE(fs::remove(tmp));
      vardolin::test::write_file(tmp, bytes);
      break;
    }
    case Inngrep::Lenke:
      vardolin::test::write_file(mal, "outside\n");
      u.filer[mal] = "outside\n";
      ASSERT_TRUE(fs::remove(tmp));
      fs::create_symlink(fs::relative(mal, tmp.parent_path()), tmp);
      break;
    case Inngrep::Hardlenke:
      vardolin::test::write_file(mal, "outside\n");
      u.filer[mal] = "outside\n";
      ASSERT_TRUE(fs::remove(tmp));
      fs::create_hard_link(mal, tmp, ec);
      ASSERT_FALSE(ec) << ec.message();
      break;
  }
}

class DamagedTemporary : public testing::TestWithParam<Skade> {};

TEST_P(DamagedTemporary, IsAFailedWriteOfItsFileAndNothingOfTheSetIsRenamed) {
  const Skade& s = GetParam();
  vardolin::test::TempDir dir;
  const fs::path data = dir.path() / "data";
  std::string out;
  ASSERT_TRUE(vardolin::test::kjort_liten_demo(data, out)) << out;
  const auto tidligere = vardolin::test::filene(data, vardolin::test::sluttsettet());
  const fs::path utskrift = dir.path() / "run.out";
  const pid_t pid = vardolin::test::start_med_krok(data, {VARDOLIN_TEST_PROGRAM, "-nohead"}, data / "answers.txt",
                                                   utskrift, "vardolin.lock stop");
  ASSERT_GT(pid, 0);
  const pid_t holdt = vardolin::test::vent_til_holdt(pid, false);
  if (holdt == 0) (void)::kill(pid, SIGKILL);
  ASSERT_EQ(holdt, pid) << read_file(utskrift);
  Utenfor u;
  gjor_inngrep(s.inngrep, data / (std::string(s.fil) + ".tmp"), dir.path() / "outside", u);
  ASSERT_EQ(::kill(pid, SIGCONT), 0);
  const int wstatus = vardolin::test::vent_pa_slutt(pid);
  const std::string kjort = read_file(utskrift);
  ASSERT_TRUE(WIFEXITED(wstatus)) << kjort;
  EXPECT_EQ(WEXITSTATUS(wstatus), 1) << kjort;
  EXPECT_EQ(vardolin::test::linjer_med(kjort, std::string(" Unable to write results correctly to file: ") + s.fil), 1)
      << kjort;
  EXPECT_EQ(endrede(vardolin::test::filene(data, vardolin::test::sluttsettet()), tidligere),
            std::vector<std::string>{})
      << kjort;
  EXPECT_EQ(endret_utenfor(u), std::vector<std::string>{}) << kjort;
  EXPECT_FALSE(fs::exists(data / "vardolin.commit"));
  // The run's own temporary files are gone; another's file is left alone.
  const std::vector<std::string> igjen = vardolin::test::tmp_filer(data);
  if (s.inngrep == Inngrep::AnnenFil) {
    EXPECT_EQ(igjen, std::vector<std::string>{std::string(s.fil) + ".tmp"});
  } else {
    EXPECT_EQ(igjen, std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(Harms, DamagedTemporary, testing::ValuesIn(kSkader),
                         [](const testing::TestParamInfo<Skade>& info) { return std::string(info.param.navn); });

// A temporary file of the first pass's pair removed at that pair's lock
// check: the pair is not put in place, no rerun starts, and nothing more of
// the run is put in place either.
TEST(FailedFirstPassCommit, PutsNothingMoreInPlaceAndTheEarlierFilesStay) {
  for (const char* fil : {"HKORR.SDDP", "MAGVOL.SDDP"}) {
    SCOPED_TRACE(fil);
    vardolin::test::TempDir dir;
    const fs::path data = dir.path() / "data";
    std::string out;
    ASSERT_TRUE(vardolin::test::kjort_liten_demo(data, out)) << out;
    std::vector<std::string> alle = vardolin::test::sluttsettet();
    alle.insert(alle.end(), vardolin::test::forste_paret().begin(), vardolin::test::forste_paret().end());
    const auto tidligere = vardolin::test::filene(data, alle);
    const fs::path utskrift = dir.path() / "run.out";
    const pid_t pid = vardolin::test::start_med_krok(data, {VARDOLIN_TEST_PROGRAM}, data / "answers.txt", utskrift,
                                                     "vardolin.lock stop");
    ASSERT_GT(pid, 0);
    const pid_t holdt = vardolin::test::vent_til_holdt(pid, false);
    if (holdt == 0) (void)::kill(pid, SIGKILL);
    ASSERT_EQ(holdt, pid) << read_file(utskrift);
    ASSERT_TRUE(fs::remove(data / (std::string(fil) + ".tmp")));
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    const int wstatus = vardolin::test::vent_pa_slutt(pid);
    const std::string kjort = read_file(utskrift);
    ASSERT_TRUE(WIFEXITED(wstatus)) << kjort;
    EXPECT_EQ(WEXITSTATUS(wstatus), 1) << kjort;
    EXPECT_EQ(vardolin::test::linjer_med(kjort, std::string(" Error when putting ") + fil + " in place"), 1) << kjort;
    EXPECT_EQ(vardolin::test::linjer_med(kjort, " No head-correction rerun: the first pass failed."), 1) << kjort;
    EXPECT_EQ(endrede(vardolin::test::filene(data, alle), tidligere), std::vector<std::string>{}) << kjort;
    EXPECT_EQ(vardolin::test::tmp_filer(data), std::vector<std::string>{}) << kjort;
    EXPECT_FALSE(fs::exists(data / "vardolin.commit"));
  }
}

// Run A held at its lock check, its lock removed; run B takes the folder
// and is held at its own lock check with every file of its set made. A
// then stops naming its lock and removes none of B's files; B ends
// normally with its own set in place.
TEST(ReplacedLock, TheRunThatLostItsLockRemovesNoFileOfTheOtherRun) {
  vardolin::test::TempDir dir;
  const fs::path data = dir.path() / "data";
  std::string out;
  ASSERT_TRUE(vardolin::test::kjort_liten_demo(data, out)) << out;
  const auto tidligere = vardolin::test::filene(data, vardolin::test::sluttsettet());
  const fs::path forste_svar = dir.path() / "first_answers.txt";
  const fs::path andre_svar = dir.path() / "second_answers.txt";
  fs::copy_file(data / "answers.txt", forste_svar);
  fs::copy_file(data / "answers.txt", andre_svar);
  ASSERT_NO_FATAL_FAILURE(vardolin::test::sett_startfylling(forste_svar, 60));
  ASSERT_NO_FATAL_FAILURE(vardolin::test::sett_startfylling(andre_svar, 70));
  const fs::path ut_a = dir.path() / "a.out";
  const fs::path ut_b = dir.path() / "b.out";
  const pid_t a = vardolin::test::start_med_krok(data, {VARDOLIN_TEST_PROGRAM, "-nohead"}, forste_svar, ut_a,
                                                 "vardolin.lock stop");
  ASSERT_GT(a, 0);
  const pid_t holdt_a = vardolin::test::vent_til_holdt(a, false);
  if (holdt_a == 0) (void)::kill(a, SIGKILL);
  ASSERT_EQ(holdt_a, a) << read_file(ut_a);
  ASSERT_TRUE(fs::remove(data / "vardolin.lock"));
  const pid_t b = vardolin::test::start_med_krok(data, {VARDOLIN_TEST_PROGRAM, "-nohead"}, andre_svar, ut_b,
                                                 "vardolin.lock stop");
  ASSERT_GT(b, 0);
  const pid_t holdt_b = vardolin::test::vent_til_holdt(b, false);
  if (holdt_b == 0) {
    (void)::kill(a, SIGKILL);
    (void)::kill(b, SIGKILL);
  }
  ASSERT_EQ(holdt_b, b) << read_file(ut_b);
  const std::vector<std::string> bs_midlertidige = vardolin::test::tmp_filer(data);
  ASSERT_EQ(::kill(a, SIGCONT), 0);
  const int status_a = vardolin::test::vent_pa_slutt(a);
  const std::string as = read_file(ut_a);
  ASSERT_TRUE(WIFEXITED(status_a)) << as;
  EXPECT_EQ(WEXITSTATUS(status_a), 1) << as;
  EXPECT_EQ(vardolin::test::linjer_med(as, " The lock file vardolin.lock of this folder was removed or replaced while "
                                           "the run went on (another run may be using the folder): none of this "
                                           "run's files is put in place; this run stops."),
            1)
      << as;
  EXPECT_EQ(vardolin::test::tmp_filer(data), bs_midlertidige) << as;
  ASSERT_EQ(::kill(b, SIGCONT), 0);
  const int status_b = vardolin::test::vent_pa_slutt(b);
  const std::string bs = read_file(ut_b);
  ASSERT_TRUE(WIFEXITED(status_b)) << bs;
  EXPECT_EQ(WEXITSTATUS(status_b), 0) << bs;
  const auto nye = vardolin::test::filene(data, vardolin::test::sluttsettet());
  EXPECT_EQ(endrede(nye, tidligere).size(), nye.size()) << bs;
  EXPECT_EQ(vardolin::test::tmp_filer(data), std::vector<std::string>{}) << bs;
}

// The cut file's temporary file swapped for a link or a second name of a
// file outside while the run is held just before its rename: the outside
// file does not take the name, the run ends with status 1 naming the cut
// file, and the next run ends normally.
TEST(SwappedBeforeItsRename, TheSwappedFileIsNotPutInPlace) {
  for (const Inngrep i : {Inngrep::Lenke, Inngrep::Hardlenke}) {
    SCOPED_TRACE(i == Inngrep::Lenke ? "link" : "second name");
    vardolin::test::TempDir dir;
    const fs::path data = dir.path() / "data";
    std::string out;
    ASSERT_TRUE(vardolin::test::kjort_liten_demo(data, out)) << out;
    const fs::path utskrift = dir.path() / "run.out";
    const pid_t pid = vardolin::test::start_med_krok(data, {VARDOLIN_TEST_PROGRAM, "-nohead"}, data / "answers.txt",
                                                     utskrift, "KUTT.SDDP stop");
    ASSERT_GT(pid, 0);
    const pid_t holdt = vardolin::test::vent_til_holdt(pid, false);
    if (holdt == 0) (void)::kill(pid, SIGKILL);
    ASSERT_EQ(holdt, pid) << read_file(utskrift);
    Utenfor u;
    gjor_inngrep(i, data / "KUTT.SDDP.tmp", dir.path() / "outside", u);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    const int wstatus = vardolin::test::vent_pa_slutt(pid);
    const std::string kjort = read_file(utskrift);
    ASSERT_TRUE(WIFEXITED(wstatus)) << kjort;
    EXPECT_EQ(WEXITSTATUS(wstatus), 1) << kjort;
    EXPECT_EQ(vardolin::test::linjer_med(kjort, " Unable to write results correctly to file: KUTT.SDDP"), 1) << kjort;
    EXPECT_EQ(endret_utenfor(u), std::vector<std::string>{}) << kjort;
    EXPECT_FALSE(er_lenke(data / "KUTT.SDDP"));
    EXPECT_NE(read_file(data / "KUTT.SDDP"), "outside\n");
    std::string neste;
    EXPECT_EQ(vardolin::test::kjor_modell(data, {}, neste), 0) << neste;
    EXPECT_EQ(endret_utenfor(u), std::vector<std::string>{}) << neste;
    EXPECT_EQ(vardolin::test::tmp_filer(data), std::vector<std::string>{}) << neste;
  }
}

}  // namespace
