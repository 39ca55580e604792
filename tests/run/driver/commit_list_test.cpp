// The list of renames (vardolin.commit) that the next run in a folder
// finds: a list a careless or hostile folder-mate wrote, naming files
// outside the folder, the run's inputs, or being itself a link or a pipe,
// stops the run with a line naming the list and the entry and changes
// nothing in or outside the folder; a killed set whose temporary files a
// user removed is said to be so, and a head-correction pair of two runs is
// never read as one (it is taken as missing, as a run without it).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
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

// A folder's entries (links not followed) with their kind and bytes,
// leaving out the lock file (it holds the last run's process id) and the
// output of the runs (written there).
std::map<std::string, std::string> mappen(const fs::path& folder) {
  std::map<std::string, std::string> m;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string navn = e.path().filename();
    if (navn == "vardolin.lock" || navn == "run.out") continue;
    if (e.is_symlink()) {
      m[navn] = "link to " + fs::read_symlink(e.path()).string();
    } else if (e.is_regular_file()) {
      m[navn] = read_file(e.path());
    } else {
      m[navn] = e.is_directory() ? "folder" : "other";
    }
  }
  return m;
}

// A list of renames of the earlier layout with these (temporary, name)
// lines.
std::string rename_liste(const std::vector<std::pair<std::string, std::string>>& par) {
  std::string s = "vardolin commit journal 1\n";
  for (const auto& [t, n] : par) s += t + "\n" + n + "\n";
  return s + "end " + std::to_string(par.size()) + "\n";
}

// A hostile list: written into `data` by `lag` (`ute` a folder beside it
// holding victim.h5 and victim.h5.tmp); the entry the line must name.
struct Fiendtlig {
  const char* navn;
  std::function<void(const fs::path& data, const fs::path& ute)> lag;
  std::function<std::string(const fs::path& ute)> entry;
};

void PrintTo(const Fiendtlig& f, std::ostream* os) { *os << f.navn; }

const Fiendtlig kFiendtlige[] = {
    {"a_name_above_the_folder",
     [](const fs::path& d, const fs::path&) {
       write_file(d / "vardolin.commit", rename_liste({{"ENMRES.h5.tmp", "ENMRES.h5"},
                                                       {"../outside/victim.h5.tmp", "../outside/victim.h5"}}));
       write_file(d / "ENMRES.h5.tmp", "a new ENMRES.h5");
     },
     [](const fs::path&) { return std::string("../outside/victim.h5"); }},
    {"an_absolute_name",
     [](const fs::path& d, const fs::path& u) {
       write_file(d / "vardolin.commit", rename_liste({{(u / "victim.h5.tmp").string(), (u / "victim.h5").string()}}));
     },
     [](const fs::path& u) { return (u / "victim.h5").string(); }},
    {"a_name_through_a_folder_link",
     [](const fs::path& d, const fs::path& u) {
       fs::create_directory_symlink(u, d / "out");
       write_file(d / "vardolin.commit", rename_liste({{"out/victim.h5.tmp", "out/victim.h5"}}));
     },
     [](const fs::path&) { return std::string("out/victim.h5"); }},
    {"a_list_that_is_a_link",
     [](const fs::path& d, const fs::path& u) {
       write_file(u / "list", rename_liste({{"KUTT.SDDP.tmp", "KUTT.SDDP"}}));
       write_file(d / "KUTT.SDDP.tmp", "other cuts");
       fs::create_symlink(u / "list", d / "vardolin.commit");
     },
     [](const fs::path&) { return std::string("vardolin.commit"); }},
    {"a_list_that_is_a_pipe", [](const fs::path& d, const fs::path&) { ASSERT_EQ(::mkfifo((d / "vardolin.commit").c_str(), 0644), 0); },
     [](const fs::path&) { return std::string("vardolin.commit"); }},
    {"the_model_input",
     [](const fs::path& d, const fs::path&) {
       write_file(d / "model.h5.tmp", "not a model");
       write_file(d / "vardolin.commit", rename_liste({{"model.h5.tmp", "model.h5"}}));
     },
     [](const fs::path&) { return std::string("model.h5"); }},
    {"the_control_input",
     [](const fs::path& d, const fs::path&) {
       write_file(d / "DYNMODELL.SIMT.tmp", "not a control file");
       write_file(d / "vardolin.commit", rename_liste({{"DYNMODELL.SIMT.tmp", "DYNMODELL.SIMT"}}));
     },
     [](const fs::path&) { return std::string("DYNMODELL.SIMT"); }},
    {"the_answers_moved_away",
     [](const fs::path& d, const fs::path&) {
       write_file(d / "vardolin.commit", rename_liste({{"answers.txt", "KUTT.SDDP"}}));
     },
     [](const fs::path&) { return std::string("answers.txt"); }},
};

class HostileCommitList : public testing::TestWithParam<Fiendtlig> {};

TEST_P(HostileCommitList, StopsTheRunNamingTheListAndTheEntryAndChangesNothing) {
  vardolin::test::TempDir dir;
  const fs::path data = dir.path() / "data";
  const fs::path ute = dir.path() / "outside";
  std::string out;
  ASSERT_TRUE(vardolin::test::kjort_liten_demo(data, out)) << out;
  fs::create_directory(ute);
  write_file(ute / "victim.h5", "a file outside the folder");
  write_file(ute / "victim.h5.tmp", "moved in from outside");
  ASSERT_NO_FATAL_FAILURE(GetParam().lag(data, ute));
  const auto for_ = mappen(data);
  const auto for_ute = mappen(ute);
  // The answers follow: a run that went on would end normally.
  EXPECT_EQ(vardolin::test::kjor_modell(data, {}, out), 1) << out;
  const std::string linje = " The list of renames vardolin.commit left by a stopped run cannot be this program's (" +
                            GetParam().entry(ute) + ": ";
  EXPECT_EQ(out.rfind(linje, 0), 0) << out;
  EXPECT_NE(out.find("): nothing is renamed; vardolin.commit is kept; this run stops.\n"), std::string::npos) << out;
  EXPECT_EQ(mappen(data), for_);
  EXPECT_EQ(mappen(ute), for_ute);
}

INSTANTIATE_TEST_SUITE_P(Lists, HostileCommitList, testing::ValuesIn(kFiendtlige),
                         [](const testing::TestParamInfo<Fiendtlig>& info) { return std::string(info.param.navn); });

// A run with head correction killed while it puts a set in place, after
// which the user removes the left temporary files; the next run's line
// and what it reads. The reference run is the same folder without the
// list and without the files the next run must take as missing.
struct Fjernet {
  const char* navn;
  const char* punkt;          // where the run was killed
  const char* linje;          // the line the next run starts with
  std::vector<std::string> mangler;  // the reference run has none of these
  bool forste_pass;                  // the next run finds no head terms: it runs the first pass again
  // Files whose earlier copy is, when the next run comes, of the size of the
  // stopped run's file but not its bytes (the stopped run's with one byte
  // changed): only their checksum tells them from the stopped run's.
  std::vector<std::string> samme_storrelse = {};
  // Temporary files the user changed (one byte, the size kept) instead of
  // removing them: they are not the stopped run's any more.
  std::vector<std::string> endrede = {};
};

void PrintTo(const Fjernet& f, std::ostream* os) { *os << f.navn; }

const Fjernet kFjernede[] = {
    {"pair_split_by_the_kill", "MAGVOL.SDDP",
     " The files of a run stopped while it put them in place are not all its own (MAGVOL.SDDP is not the stopped "
     "run's); the others are in place (0 renamed after vardolin.commit).\n Removed, to be taken as missing (files "
     "read together that were left from two runs): HKORR.SDDP.\n",
     {"HKORR.SDDP", "MAGVOL.SDDP"},
     true},
    {"pair_killed_before_its_first_rename", "HKORR.SDDP",
     " The files of a run stopped while it put them in place are not all there (HKORR.SDDP, MAGVOL.SDDP are not "
     "the stopped run's): none of them is put in place, the earlier files are kept (vardolin.commit).\n",
     {},
     true},
    {"end_set_split_by_the_kill", "detsimres.h5",
     " The files of a run stopped while it put them in place are not all its own (detsimres.h5, indvan.vln are not "
     "the stopped run's); the others are in place (0 renamed after vardolin.commit).\n",
     {},
     false},
    {"end_set_split_with_a_file_of_the_same_size", "detsimres.h5",
     " The files of a run stopped while it put them in place are not all its own (detsimres.h5, indvan.vln are not "
     "the stopped run's); the others are in place (0 renamed after vardolin.commit).\n",
     {},
     false,
     {"indvan.vln"}},
    {"end_set_split_with_a_changed_temporary_file", "detsimres.h5",
     " The files of a run stopped while it put them in place are not all its own (detsimres.h5, indvan.vln are not "
     "the stopped run's); the others are in place (0 renamed after vardolin.commit).\n",
     {},
     false,
     {},
     {"detsimres.h5"}},
};

class RemovedTemporaryFiles : public testing::TestWithParam<Fjernet> {};

TEST_P(RemovedTemporaryFiles, NextRunNamesTheFilesNotTheStoppedRunsAndNeverReadsAPairOfTwoRuns) {
  const Fjernet& p = GetParam();
  vardolin::test::TempDir dir;
  const fs::path data = dir.path() / "data";
  std::string out;
  ASSERT_TRUE(vardolin::test::kjort_liten_demo(data, out)) << out;
  // No head terms and no trajectory: the killed run's first pass writes
  // both as one set.
  ASSERT_NO_FATAL_FAILURE(vardolin::test::sett_startfylling(data / "answers.txt", 60));
  const fs::path ut = dir.path() / "killed.out";
  const pid_t pid = vardolin::test::start_med_krok(data, {VARDOLIN_TEST_PROGRAM}, data / "answers.txt", ut, p.punkt);
  ASSERT_GT(pid, 0);
  const int wstatus = vardolin::test::vent_pa_slutt(pid);
  ASSERT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGKILL) << read_file(ut);
  ASSERT_TRUE(fs::exists(data / "vardolin.commit"));
  for (const std::string& f : p.samme_storrelse) {
    std::string bytes = read_file(data / (f + ".tmp"));
    ASSERT_FALSE(bytes.empty()) << f << ".tmp";
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 1);
    fs::remove(data / f);
    write_file(data / f, bytes);
  }
  for (const std::string& f : p.endrede) {
    std::string bytes = read_file(data / (f + ".tmp"));
    ASSERT_FALSE(bytes.empty()) << f << ".tmp";
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 1);
    fs::remove(data / (f + ".tmp"));
    write_file(data / (f + ".tmp"), bytes);
  }
  for (const std::string& f : vardolin::test::tmp_filer(data))
    if (std::find(p.endrede.begin(), p.endrede.end(), f.substr(0, f.size() - 4)) == p.endrede.end())
      fs::remove(data / f);
  // The reference: the same folder with no list, and without the files the
  // next run must take as missing.
  const fs::path kopi = dir.path() / "reference";
  fs::copy(data, kopi, fs::copy_options::recursive);
  fs::remove(kopi / "vardolin.commit");
  for (const std::string& f : p.mangler) fs::remove(kopi / f);
  std::string neste;
  ASSERT_EQ(vardolin::test::kjor_i_mappe(data, {VARDOLIN_TEST_PROGRAM}, (data / "answers.txt").string(), neste), 0)
      << neste;
  EXPECT_EQ(neste.rfind(p.linje, 0), 0) << neste;
  // Without head terms (none before, or a pair taken as missing) the run
  // starts with the first pass again.
  EXPECT_EQ(neste.find("  Filen HKORR.SDDP eksisterte ikke") != std::string::npos, p.forste_pass) << neste;
  std::string referanse;
  ASSERT_EQ(vardolin::test::kjor_i_mappe(kopi, {VARDOLIN_TEST_PROGRAM}, (kopi / "answers.txt").string(), referanse), 0)
      << referanse;
  const auto framkost = vardolin::test::kostnad(neste, "Framkost");
  ASSERT_TRUE(framkost.has_value()) << neste;
  EXPECT_EQ(framkost, vardolin::test::kostnad(referanse, "Framkost")) << neste << "\n" << referanse;
  EXPECT_EQ(vardolin::test::kostnad(neste, "Driftkost"), vardolin::test::kostnad(referanse, "Driftkost"));
  EXPECT_FALSE(fs::exists(data / "vardolin.commit"));
}

INSTANTIATE_TEST_SUITE_P(Points, RemovedTemporaryFiles, testing::ValuesIn(kFjernede),
                         [](const testing::TestParamInfo<Fjernet>& info) { return std::string(info.param.navn); });

}  // namespace
