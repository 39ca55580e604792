// The model program asked only for help or its version: it answers in any
// folder (one without a data set, one that looks like a source checkout, a
// data set's folder), with one process and under mpirun, ends with status
// 0, and leaves the folder exactly as it was (no run report, trace files or
// run lock).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "demo_record.hpp"
#include "run/program_run.hpp"
#include "support/temp_dir.hpp"

namespace {

using vardolin::test::read_file;
using vardolin::test::TempDir;
using vardolin::test::write_file;

// Every entry of the folder, files and folders, by path below it.
std::set<std::string> entries(const std::filesystem::path& dir) {
  std::set<std::string> s;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    s.insert(std::filesystem::relative(e.path(), dir).string());
  }
  return s;
}

enum class Folder { Empty, Checkout, DataSet };

void fill(Folder kind, const std::filesystem::path& dir, const std::filesystem::path& scratch) {
  if (kind == Folder::Checkout) {
    std::filesystem::create_directories(dir / "src");
    std::filesystem::create_directories(dir / "build");
    write_file(dir / "README.md", "# notes\n");
    write_file(dir / "CMakeLists.txt", "project(x)\n");
  } else if (kind == Folder::DataSet) {
    std::string out;
    const int wstatus = vardolin::test::lag_demodata(scratch, dir, out);
    ASSERT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << out;
    std::filesystem::remove(scratch / "run.out");
  }
}

struct Case {
  const char* name;
  std::vector<std::string> args;
  const char* wanted;  // a piece of the answer
};

const std::string kHelp = "Please consult the provided documentation";
const std::string kVersion = " vardolin-10.2.0/";

TEST(HelpAndVersion, AnswerAnywhereAndLeaveTheFolderAsItWas) {
  const Case cases[] = {
      {"-h", {"-h"}, kHelp.c_str()},
      {"-help", {"-help"}, kHelp.c_str()},
      {"-v", {"-v"}, kVersion.c_str()},
      {"-version", {"-version"}, kVersion.c_str()},
      {"-help .t.", {"-help", ".t."}, kHelp.c_str()},
      {"-nohead -version", {"-nohead", "-version"}, kVersion.c_str()},
  };
  for (Folder kind : {Folder::Empty, Folder::Checkout, Folder::DataSet}) {
    TempDir scratch;
    const std::filesystem::path dir = scratch.path() / "folder";
    std::filesystem::create_directories(dir);
    fill(kind, dir, scratch.path());
    const std::set<std::string> before = entries(dir);
    for (const Case& c : cases) {
      for (int np : {1, 2}) {
        if (np == 2 && kind != Folder::Checkout) continue;
        SCOPED_TRACE(std::string(c.name) + " in folder kind " + std::to_string(static_cast<int>(kind)) + ", " +
                     std::to_string(np) + " process(es)");
        vardolin::test::set_mpirun_environment();
        ::unsetenv("TRAN");
        ::unsetenv("VARDOPTS");
        std::vector<std::string> args;
        if (np > 1) args = {VARDOLIN_TEST_MPIEXEC, "-np", "2", "--bind-to", "none", "--oversubscribe"};
        args.push_back(VARDOLIN_TEST_PROGRAM);
        args.insert(args.end(), c.args.begin(), c.args.end());
        const std::string output = (scratch.path() / "answer.out").string();
        const int wstatus = vardolin::test::spawn_and_wait(args, dir.c_str(), "/dev/null", output);
        const std::string out = read_file(output);
        ASSERT_TRUE(WIFEXITED(wstatus)) << out;
        EXPECT_EQ(WEXITSTATUS(wstatus), 0) << out;
        EXPECT_NE(out.find(c.wanted), std::string::npos) << out;
        EXPECT_EQ(out.find("Warning(s) detected"), std::string::npos) << out;
        EXPECT_EQ(entries(dir), before) << out;
      }
    }
  }
}

// An unknown option beside -help is still the error it was: in a data
// set's folder the run stops with status 1 and the list of options.
TEST(HelpAndVersion, AnUnknownOptionBesideHelpIsStillRefused) {
  TempDir scratch;
  const std::filesystem::path dir = scratch.path() / "data";
  fill(Folder::DataSet, dir, scratch.path());
  std::string out;
  const int wstatus = vardolin::test::kjor_i_mappe(dir, {VARDOLIN_TEST_PROGRAM, "-help", "-bogus"}, "", out);
  ASSERT_TRUE(WIFEXITED(wstatus)) << out;
  EXPECT_EQ(WEXITSTATUS(wstatus), 1) << out;
  EXPECT_NE(out.find("ERROR: unknown option vardolin_bogus"), std::string::npos) << out;
  EXPECT_EQ(out.find(kHelp), std::string::npos) << out;
}

}  // namespace

// The start line of a run under mpirun names the scheme the run takes: the
// master/worker scheme by default, the lock-step scheme with -nomaster
// (hidden group A). The empty folder then ends the run at the control record.
TEST(StartLine, NamesTheSchemeOfTheRun) {
  struct Case {
    const char* name;
    const char* vardopts;  // nullptr: unset
    std::vector<std::string> args;
    const char* wanted;
    const char* not_wanted;
  };
  const Case cases[] = {
      {"master/worker", nullptr, {}, "Process  0  administering  2  worker processes.", "Lock-step"},
      {"lock-step", "DEV", {"-nomaster"}, "Lock-step scheme: each of the  3  processes solves its share", "administering"},
      {"-nomaster .f.", "DEV", {"-nomaster", ".f."}, "administering  2  worker processes.", "Lock-step"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    vardolin::test::set_mpirun_environment();
    ::unsetenv("TRAN");
    vardolin::test::ScopedEnv vardopts("VARDOPTS", c.vardopts);
    std::vector<std::string> args{VARDOLIN_TEST_MPIEXEC, "-np", "3", "--bind-to", "none", "--oversubscribe",
                                  VARDOLIN_TEST_PROGRAM};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string out;
    (void)vardolin::test::run_in_folder(dir, args, out);
    EXPECT_NE(out.find(c.wanted), std::string::npos) << out;
    EXPECT_EQ(out.find(c.not_wanted), std::string::npos) << out;
  }
}
