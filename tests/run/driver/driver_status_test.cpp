// The run driver's status table over whole program runs: for a failing
// step, the exit status, whether the control record is rewritten, the
// return file's status, whether the SDDP and the result step ran and the
// line the driver prints; the model program on the demo data set with an
// answer file that runs dry in the dialog (a normal ending without the
// SDDP); and a step failing on one process of three ends every process
// with a non-zero status instead of leaving one waiting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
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

struct Row {
  const char* name;
  const char* step;        // the failing step, "0" for none
  const char* mode;        // "exit": the step leaves the dialog; "throw": it throws; "real": its
                           // own routine runs (the others are stand-ins); "": it fails
  int exit_code;
  bool rewritten;          // the control record holds the rate 6.5 afterwards
  const char* return_line; // second line of the return file; "" = the start file stays
  bool sddp;               // the SDDP step ran
  bool results;            // the result step ran
  const char* line;        // a line the run prints ("" = none checked)
};

// Names the case in test output.
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

const Row kTable[] = {
    {"no failure", "0", "", 0, true, "   0,'0=Ok, 1=Programmet feiler'", true, true,
     ""},
    {"cut-file header", "7", "", 1, false, "   5,'0=Ok, 1=Programmet feiler'", false, false,
     ""},
    {"DYNMODELL", "8", "", 1, false, "", false, false,
     ""},
    {"model.h5", "14", "", 1, false, "   5,'0=Ok, 1=Programmet feiler'", false, false,
     ""},
    {"dialog", "16", "", 1, false, "", false, false,
     ""},
    {"market reader left", "25", "exit", 0, false, "   0,'0=Ok, 1=Programmet feiler'", false, false,
     ""},
    {"revision plans", "29", "", 0, true, "   0,'0=Ok, 1=Programmet feiler'", true, true,
     " ERROR Reading REVISJONSPLAN.STAS"},
    {"coupled reservoirs", "33", "", 1, false, "   5,'0=Ok, 1=Programmet feiler'", false, false,
     ""},
    {"module order and trajectory", "34", "", 0, true, "   0,'0=Ok, 1=Programmet feiler'", true, true,
     ""},
    {"VVERD_000.KIRO", "35", "", 1, false, "   5,'0=Ok, 1=Programmet feiler'", false, false,
     ""},
    {"load-period types", "40", "", 1, false, "   5,'0=Ok, 1=Programmet feiler'", false, false,
     " Feil ved innhenting av data fra dognkobling.dat"},
    {"constraints file", "42", "", 1, false, "   5,'0=Ok, 1=Programmet feiler'", false, false,
     ""},
    {"detailed output", "47", "", 0, true, "   0,'0=Ok, 1=Programmet feiler'", true, true,
     ""},
    {"load-period copy of the results", "48", "", 1, false, "   5,'0=Ok, 1=Programmet feiler'", false, false,
     ""},
    // The step's own routine, the result file blocked by a folder of its name.
    {"aggregate result file", "48", "real", 1, false, "", false, false,
     " Unable to write results correctly to file: ENMRES.h5"},
    {"penalty file", "53", "", 1, false, "", false, false,
     ""},
    {"level ranges throwing", "9", "throw", 1, false, "   1,'0=Ok, 1=Programmet feiler'", false, false,
     " KoteGrenser: stand-in failure"},
    {"SDDP throwing", "54", "throw", 1, false, "   1,'0=Ok, 1=Programmet feiler'", false, true,
     ""},
    {"SDDP", "54", "", 1, false, "   1,'0=Ok, 1=Programmet feiler'", false, true,
     ""},
    {"result writing", "55", "", 1, false, "   5,'0=Ok, 1=Programmet feiler'", true, false,
     ""},
    // The step's own routine with nothing stored although the SDDP ended
    // normally: the aggregate series cannot be written.
    {"result writing without results", "55", "real", 1, false, " 300,'0=Ok, 1=Programmet feiler'", true, false,
     ""},
};

class RunDriverStatus : public testing::TestWithParam<Row> {};

TEST_P(RunDriverStatus, EndingOfAFailingStep) {
  {
    const Row& r = GetParam();
    TempDir dir;
    write_file(dir.file("STYREFIL-PB027.YRK"), two_record_control_file());
    write_file(dir.file("PARAMETER.TRAN"), kDriverStartFile);
    const bool real48 = std::string(r.mode) == "real" && std::string(r.step) == "48";
    if (real48) std::filesystem::create_directory(dir.file("ENMRES.h5"));
    std::vector<std::string> args{VARDOLIN_TEST_HELPER, r.step, "-1"};
    if (*r.mode != '\0') args.emplace_back(r.mode);
    std::string out;
    const int wstatus = run_in_folder(dir, args, out);
    ASSERT_TRUE(WIFEXITED(wstatus)) << out;
    EXPECT_EQ(WEXITSTATUS(wstatus), r.exit_code) << out;

    const std::string after = read_file(dir.file("STYREFIL-PB027.YRK"));
    ASSERT_EQ(after.size(), 4096u);
    if (r.rewritten) {
      EXPECT_EQ(static_cast<unsigned char>(after[190]), 0xD0);  // 6.5f = 0x40D00000
    } else {
      EXPECT_EQ(after, two_record_control_file());
    }
    const std::string tran = read_file(dir.file("PARAMETER.TRAN"));
    if (*r.return_line == '\0') {
      EXPECT_EQ(tran, kDriverStartFile);
    } else {
      EXPECT_NE(tran.find(std::string("\n") + r.return_line + "\n"), std::string::npos) << tran;
    }
    EXPECT_EQ(std::filesystem::exists(dir.file("sddp.0")), r.sddp) << out;
    EXPECT_EQ(std::filesystem::exists(dir.file("results")), r.results) << out;
    if (*r.line != '\0') {
      EXPECT_NE(out.find(std::string(r.line) + "\n"), std::string::npos) << out;
    }
    if (real48) {
      EXPECT_NE(out.find(" Error code: 300\n"), std::string::npos) << out;
    }
    // The SDDP's failure is in the trace list; the error ending writes it.
    if (std::string(r.step) == "54" && *r.mode == '\0') {
      EXPECT_NE(read_file(dir.file("kwo_trace0.err")).find("SDDP ended with status 5"), std::string::npos);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, RunDriverStatus, testing::ValuesIn(kTable),
                         [](const testing::TestParamInfo<Row>& info) {
                           std::string n = std::string("step") + info.param.step;
                           if (*info.param.mode != '\0') n += std::string("_") + info.param.mode;
                           return n;
                         });

// An answer file that runs dry in the dialog: the model program on the demo
// data set with only the first `answers` lines of the data set's answers on
// standard input. Past the end of input the terminal layer hands out empty
// answers once and then leaves the dialog with EXIT: the run ends with the
// error ending (exit 1) and a line naming the last line read, without the
// SDDP, without result files and without rewriting the control record.
class RunDriverDryAnswers : public testing::TestWithParam<int> {};

TEST_P(RunDriverDryAnswers, EndWithAnErrorWithoutTheSDDPAndWithoutRewrite) {
  const int answers = GetParam();
  TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  vardolin::test::set_mpirun_environment();
  ::setenv("KWO_TEST", "1", 1);
  ::setenv("HDF5_USE_FILE_LOCKING", "FALSE", 1);
  ::unsetenv("TRAN");
  ::unsetenv("VARDOPTS");
  const std::string out_file = dir.file("run.out");
  int wstatus = vardolin::test::spawn_and_wait({VARDOLIN_TEST_MKDATA, VARDOLIN_TEST_DEMO_SPEC, data.string()},
                                               nullptr, "/dev/null", out_file);
  ASSERT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << read_file(out_file);
  // The first lines of the answers.
  const std::string all = read_file(data / "answers.txt");
  std::size_t end = 0;
  for (int i = 0; i < answers; ++i) end = all.find('\n', end) + 1;
  write_file(dir.file("dry.txt"), all.substr(0, end));
  const std::string control = read_file(data / "STYREFIL-PB027.YRK");

  wstatus = vardolin::test::spawn_and_wait({VARDOLIN_TEST_PROGRAM, "-nohead"}, data.c_str(),
                                           dir.file("dry.txt").c_str(), out_file);
  const std::string out = read_file(out_file);
  ASSERT_TRUE(WIFEXITED(wstatus)) << out;
  EXPECT_EQ(WEXITSTATUS(wstatus), 1) << out;
  EXPECT_NE(out.find("***EOF fra standard input andre gang"), std::string::npos) << out;
  EXPECT_NE(out.find(" Answers ended after line " + std::to_string(answers) + " of standard input before the dialog "
                     "was done (question: "),
            std::string::npos)
      << out;
  EXPECT_EQ(read_file(data / "STYREFIL-PB027.YRK"), control);
  for (const char* file : {"TILSIG.SDDP", "KUTT.SDDP", "ENMRES.h5", "detsimres.h5"})
    EXPECT_FALSE(std::filesystem::exists(data / file)) << file;
}

// No answer at all, and an end in the week questions.
INSTANTIATE_TEST_SUITE_P(Lines, RunDriverDryAnswers, testing::Values(0, 3));

TEST(RunDriver, AStepFailingOnOneProcessEndsEveryProcess) {
  // Step 7 fails on process 2 only, the SDDP on process 1 only: neither
  // run may leave a process waiting (the test's timeout would catch it),
  // and both end with a non-zero status.
  for (const char* step : {"7", "54"}) {
    SCOPED_TRACE(step);
    TempDir dir;
    write_file(dir.file("STYREFIL-PB027.YRK"), two_record_control_file());
    const std::string on = std::string(step) == "7" ? "2" : "1";
    std::string out;
    const int wstatus = run_in_folder(dir,
                            {VARDOLIN_TEST_MPIEXEC, "-np", "3", "--bind-to", "none", "--oversubscribe", "--wdir", dir.path().string(),
                             VARDOLIN_TEST_HELPER, step, on},
                            out);
    ASSERT_TRUE(WIFEXITED(wstatus)) << out;
    EXPECT_NE(WEXITSTATUS(wstatus), 0) << out;
  }
}

}  // namespace
