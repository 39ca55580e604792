// Whole runs of the main program with a stand-in driver: for each ending,
// whether the control record is rewritten, the return file and its status,
// the elapsed-time line, the trace files and the exit status; and the start
// line of a parallel run on four processes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "run/program_run.hpp"
#include "support/temp_dir.hpp"

namespace {

using vardolin::test::read_file;
using vardolin::test::TempDir;
using vardolin::test::write_file;

using vardolin::test::kDriverStartFile;
using vardolin::test::run_in_folder;
using vardolin::test::two_record_control_file;

std::size_t count_of(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

struct Ending {
  const char* name;
  const char* mode;
  bool control_file;        // the control file exists at start
  bool rewritten;           // NMOD 7 and the rate 4.5 stored afterwards
  const char* return_line;  // second line of the return file ("" = the start file stays)
  bool elapsed;
  bool trace_files;
  int exit_code;
  const char* screen_line;  // a line the run must print ("" = none asked for)
};

const Ending kEndings[] = {
    {"normal", "normal", true, true, "   0,'0=Ok, 1=Programmet feiler'", true, false, 0, ""},
    {"run status 3", "kjorestatus3", true, false, "   3,'0=Ok, 1=Programmet feiler'", true, false, 1, ""},
    {"stop status", "stoppstatus", true, false, "", true, false, 1, ""},
    {"^ in the dialog", "exit", true, false, "   0,'0=Ok, 1=Programmet feiler'", false, false, 0,
     " The run dialog was left with ^: no run was made.\n"},
    {"EXIT in the dialog", "exitword", true, false, "   0,'0=Ok, 1=Programmet feiler'", false, false, 0,
     " The run dialog was left with EXIT: no run was made.\n"},
    {"missing control file", "normal", false, false, "", false, true, 2,
     " STYREFIL-PB027.YRK is missing: this folder holds no data set."},
};

TEST(MainProgram, EndingsTable) {
  for (const Ending& e : kEndings) {
    SCOPED_TRACE(e.name);
    TempDir dir;
    if (e.control_file) write_file(dir.file("STYREFIL-PB027.YRK"), two_record_control_file());
    write_file(dir.file("PARAMETER.TRAN"), kDriverStartFile);
    std::string out;
    const int wstatus = run_in_folder(dir, {VARDOLIN_TEST_HELPER, e.mode}, out);
    ASSERT_TRUE(WIFEXITED(wstatus)) << out;
    EXPECT_EQ(WEXITSTATUS(wstatus), e.exit_code) << out;

    // The driver ran with the record's items and the hand-over weeks (the
    // end week of the simulation is the file's end week of the seasonal model).
    if (e.control_file) {
      EXPECT_EQ(read_file(dir.file("driver.0")), "12 ELVA 5 1 70\n") << out;
    } else {
      EXPECT_FALSE(std::filesystem::exists(dir.file("driver.0")));
    }

    if (e.control_file) {
      const std::string after = read_file(dir.file("STYREFIL-PB027.YRK"));
      ASSERT_EQ(after.size(), 4096u);
      if (e.rewritten) {
        EXPECT_EQ(after[0], 7);
        EXPECT_EQ(static_cast<unsigned char>(after[190]), 0x90);  // 4.5f = 0x40900000
        EXPECT_EQ(after.substr(140, 20), "ELVA                ");  // the copy's change is not kept
      } else {
        EXPECT_EQ(after, two_record_control_file());
      }
    }

    const std::string tran = read_file(dir.file("PARAMETER.TRAN"));
    if (*e.return_line == '\0') {
      EXPECT_EQ(tran, kDriverStartFile);
    } else {
      EXPECT_NE(tran.find("'Ret Tindrel'\n"), std::string::npos) << tran;
      EXPECT_NE(tran.find(std::string("\n") + e.return_line + "\n"), std::string::npos) << tran;
    }

    EXPECT_EQ(out.find("  Elapsed time = ") != std::string::npos, e.elapsed) << out;
    EXPECT_EQ(std::filesystem::exists(dir.file("kwo_trace0.warn")), e.trace_files) << out;
    EXPECT_EQ(std::filesystem::exists(dir.file("kwo_trace0.err")), e.trace_files) << out;
    EXPECT_EQ(out.find("administering"), std::string::npos) << out;
    if (*e.screen_line != '\0') EXPECT_NE(out.find(e.screen_line), std::string::npos) << out;
    // Only a dialog left early says so.
    EXPECT_EQ(out.find("The run dialog was left") != std::string::npos,
              std::string(e.mode).rfind("exit", 0) == 0) << out;
    // A folder without a data set is left without a lock file; a data set's
    // folder keeps its lock file for the next run.
    EXPECT_EQ(std::filesystem::exists(dir.file("vardolin.lock")), e.control_file) << out;
  }
}

TEST(MainProgram, MissingControlFileIsError200NamingTheFile) {
  TempDir dir;
  std::string out;
  const int wstatus = run_in_folder(dir, {VARDOLIN_TEST_HELPER, "normal"}, out);
  ASSERT_TRUE(WIFEXITED(wstatus)) << out;
  EXPECT_EQ(WEXITSTATUS(wstatus), 2);
  const std::string err = read_file(dir.file("kwo_trace0.err"));
  EXPECT_EQ(err.substr(0, 28), "  200     STYREFIL-PB027.YRK") << err;
  EXPECT_NE(out.find("Warning(s) detected, please check for message(s) from proc"), std::string::npos) << out;
  // The screen says how a data set is made.
  EXPECT_NE(out.find("no data set. Make one with vardolin-mkdata <description> <folder>"), std::string::npos) << out;
}

TEST(MainProgram, EmptyControlFileIsReportedAndTheRunGoesOn) {
  TempDir dir;
  write_file(dir.file("STYREFIL-PB027.YRK"), "");
  std::string out;
  const int wstatus = run_in_folder(dir, {VARDOLIN_TEST_HELPER, "kjorestatus3"}, out);
  ASSERT_TRUE(WIFEXITED(wstatus)) << out;
  EXPECT_EQ(WEXITSTATUS(wstatus), 1);
  EXPECT_EQ(count_of(out, " feil ved lesing av styrefil"), 1u) << out;
  // Blank watercourse, rate 0, no hand-over file.
  EXPECT_EQ(read_file(dir.file("driver.0")), "0  0 0 0\n");
}

TEST(MainProgram, FourProcessesPrintTheStartLineOnceAndEndTogether) {
  TempDir dir;
  write_file(dir.file("STYREFIL-PB027.YRK"), two_record_control_file());
  std::string out;
  const int wstatus = run_in_folder(dir,
                          {VARDOLIN_TEST_MPIEXEC, "-np", "4", "--bind-to", "none", "--oversubscribe", "--wdir", dir.path().string(),
                           VARDOLIN_TEST_HELPER, "normal"},
                          out);
  ASSERT_TRUE(WIFEXITED(wstatus)) << out;
  EXPECT_EQ(WEXITSTATUS(wstatus), 0) << out;
  EXPECT_EQ(count_of(out, " administering "), 1u) << out;
  const std::size_t at = out.find("Process ");
  ASSERT_NE(at, std::string::npos);
  const std::string line = out.substr(at, out.find('\n', at) - at);
  EXPECT_NE(line.find(" 0 "), std::string::npos) << line;
  EXPECT_NE(line.find(" 3  worker processes."), std::string::npos) << line;
  for (int p = 0; p < 4; ++p) EXPECT_TRUE(std::filesystem::exists(dir.file("driver." + std::to_string(p)))) << p;
  EXPECT_EQ(read_file(dir.file("STYREFIL-PB027.YRK"))[0], 7);
}

// An empty control file on four processes: each reports it once, and the
// run status ends all of them with 1, none aborted.
TEST(MainProgram, FourProcessesWithAnEmptyControlFileAndARunStatus) {
  TempDir dir;
  write_file(dir.file("STYREFIL-PB027.YRK"), "");
  std::string out;
  const int wstatus = run_in_folder(dir,
                          {VARDOLIN_TEST_MPIEXEC, "-np", "4", "--bind-to", "none", "--oversubscribe", "--wdir", dir.path().string(),
                           VARDOLIN_TEST_HELPER, "kjorestatus3"},
                          out);
  ASSERT_TRUE(WIFEXITED(wstatus)) << out;
  EXPECT_EQ(WEXITSTATUS(wstatus), 1) << out;
  EXPECT_EQ(out.find("MPI_ABORT"), std::string::npos) << out;
  EXPECT_EQ(count_of(out, " feil ved lesing av styrefil"), 4u) << out;
  for (int p = 0; p < 4; ++p) {
    EXPECT_NE(out.find(" Process  " + std::to_string(p) + "  feil ved lesing av styrefil"), std::string::npos)
        << p << out;
  }
  EXPECT_EQ(read_file(dir.file("STYREFIL-PB027.YRK")), "");
}

}  // namespace
