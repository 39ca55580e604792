// Tests of the transfer files of the price-series tool: the start-file cases
// (missing, good, a bad line, a text without the marker), the file names
// chosen by KWO_TRAN, and the exact bytes of the return file in test mode.
#include "skarvel/shell/transfer_files.hpp"

#include "config/environment/environment.hpp"
#include "support/temp_dir.hpp"
#include "util/clock/today.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace vardolin::test {
namespace {

// The starting values are markers that the start files in these tests don't carry as name and
// control number. If a read finds no start file or fails, they must come back unchanged, so a
// partly filled result shows up in the comparison.
struct Read {
  std::string name = "dflt";
  std::int32_t control = 7;
  bool flag = false;
  std::int32_t status = 0;
  std::string out;
};

// The members go in by reference, so TranFilerSkarvel overwrites the markers directly. Its console
// report is captured around this one call and kept in out.
Read read_start() {
  Read r;
  ::testing::internal::CaptureStdout();
  TranFilerSkarvel(true, r.name, r.control, r.flag, r.status);
  r.out = ::testing::internal::GetCapturedStdout();
  return r;
}

// TearDown runs after the locals of the test body are destroyed, so the reset comes when ScopedEnv
// and TempDir are already gone. A test may therefore raise the test mode level without putting it
// back itself.
class Transfer : public ::testing::Test {
 protected:
  void SetUp() override { reset_environment(); }
  void TearDown() override {
    reset_environment();
    reset_test_mode_level();
  }
};

TEST_F(Transfer, StartFileCases) {
  TempDir dir(true);
  ScopedEnv tran("KWO_TRAN", nullptr);
  // Status 0 means all four lines were read, -2 that there is no start file for this program,
  // which is no error and prints nothing, and -1 that a line could not be read, which is reported.
  struct Case {
    const char* what;
    const char* text;  // nullptr: no file
    std::int32_t status;
    const char* name;
    std::int32_t control;
    bool flag;
    const char* report;  // a line of the console report, or nullptr for none
  };
  const Case cases[] = {
      {"no file", nullptr, -2, "dflt", 7, false, nullptr},
      {"good", "1,2024,3,5,9,7,3,'Start skarvel'\nserie1\n1\n.TRUE.\n", 0, "serie1", 1, true, nullptr},
      {"blank separated", "1 2024 3 5 9 7 3 'Oppstart: Start skarvel nå'\n'min serie.pri'\n2\nF\n", 0,
       "min serie.pri", 2, false, nullptr},
      {"other program", "1,2024,3,5,9,7,3,'Start tindrel'\nserie1\n1\nT\n", -2, "dflt", 7, false, nullptr},
      {"marker outside the text", "1,2024,3,5,9,7,3,'', Start skarvel\nserie1\n1\nT\n", -2, "dflt", 7, false,
       nullptr},
      {"bad line 1", "1,2024,x\n", -1, "dflt", 7, false, " F|rste linje med generell informasjon."},
      {"bad line 3", "1,2024,3,5,9,7,3,'Start skarvel'\nserie1\nabc\nT\n", -1, "dflt", 7, false,
       " Tredje linje verdi p} styreparameter."},
      {"missing line 4", "1,2024,3,5,9,7,3,'Start skarvel'\nserie1\n1\n", -1, "dflt", 7, false,
       " Fjerde linje med logisk variabel til prismodell SDDP."},
  };
  for (const Case& c : cases) {
    // Clears what the round before left, so a row without text finds no file wherever it stands in
    // the table.
    std::filesystem::remove("PARAMETER.TRAN");
    if (c.text != nullptr) write_file("PARAMETER.TRAN", c.text);
    const Read r = read_start();
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.name, c.name) << c.what;
    EXPECT_EQ(r.control, c.control) << c.what;
    EXPECT_EQ(r.flag, c.flag) << c.what;
    if (c.report == nullptr) {
      EXPECT_EQ(r.out, "") << c.what;
    } else {
      // The heading is the same for each failing row; the row's own report line tells which line
      // of the file was bad.
      EXPECT_NE(r.out.find(" KJ\\RE  FEIL, Feil ved lesing av oppstartfil i skarvel."), std::string::npos) << c.what;
      EXPECT_NE(r.out.find(c.report), std::string::npos) << c.what;
    }
    if (c.text != nullptr) {
      EXPECT_EQ(read_file("PARAMETER.TRAN"), c.text) << c.what;  // only read
    }
  }
}

TEST_F(Transfer, ReturnFileBytesInTestMode) {
  TempDir dir(true);
  ScopedEnv tran("KWO_TRAN", nullptr);
  // Test mode gives the fixed head 2020, 1, 1, 0, 0, 0, whatever the start file holds, so the
  // whole file can be compared byte for byte.
  set_test_mode_level(1);
  write_file("PARAMETER.TRAN", "1,2024,3,5,9,7,3,'Start skarvel'\nserie1\n1\nT\n");
  // The first round replaces the start file, the later ones an earlier return file. A successful
  // write leaves the status as it was passed in.
  for (std::int32_t s : {0, 1, 10}) {
    std::string name = "serie1";
    std::int32_t control = 1;
    bool flag = true;
    std::int32_t status = s;
    TranFilerSkarvel(false, name, control, flag, status);
    EXPECT_EQ(status, s);
    // The status is right-aligned in four columns: 1 gives three blanks and the digit, 10 gives
    // two blanks and both digits.
    const std::string line2 = (s == 10 ? "  10" : "   " + std::to_string(s)) + ",'0=Ok, 1=Programmet feiler'\n";
    EXPECT_EQ(read_file("PARAMETER.TRAN"), " 1,2020, 1, 1, 0, 0, 0,'Ret skarvel'\n" + line2);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);  // no temporary file left
}

TEST_F(Transfer, IndividualNamesAndUnwritableReturnFile) {
  TempDir dir(true);
  ScopedEnv tran("KWO_TRAN", "INDIVIDUAL");
  EXPECT_EQ(skarvel_start_file_name(), "Start-skarvel.TRAN");
  EXPECT_EQ(skarvel_return_file_name(), "Ret-skarvel.TRAN");
  write_file("Start-skarvel.TRAN", "1,2024,3,5,9,7,3,'Start skarvel'\ns2\n1\nT\n");
  // Here start and return file have different names, so writing the return file does not replace
  // the start file.
  const Read r = read_start();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.name, "s2");
  // A folder in the place of the return file: status 1.
  std::filesystem::create_directory("Ret-skarvel.TRAN");
  std::string name = "s2";
  std::int32_t control = 1;
  bool flag = true;
  std::int32_t status = 0;
  TranFilerSkarvel(false, name, control, flag, status);
  // The status went in as 0 and comes back as 1, which is how the caller learns that the return
  // file was not written.
  EXPECT_EQ(status, 1);
  // The two entries are the start file and the folder, so the failed write leaves no temporary
  // file behind either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2);
}

// A link planted at the return file's temporary name (the process number is
// easy to guess) is never written through: the file outside stays as it
// was and the return file is written in the folder.
TEST_F(Transfer, ReturnFileIsNeverWrittenThroughALinkAtItsTemporaryName) {
  TempDir dir(true);
  ScopedEnv tran("KWO_TRAN", nullptr);
  set_test_mode_level(1);
  std::filesystem::create_directory("outside");
  write_file("outside/victim", "a file outside\n");
  // Must match the name TranFilerSkarvel builds: return file name, ".tmp" and the number of this
  // process, as the call runs in it. If the two drift apart, the link stays in the folder and the
  // last check of the loop fails.
  const std::string tmp = "PARAMETER.TRAN.tmp" + std::to_string(static_cast<long>(::getpid()));
  for (const char* target : {"../outside/victim", "../outside/made-through-the-link"}) {
    SCOPED_TRACE(target);
    write_file("PARAMETER.TRAN", "1,2024,3,5,9,7,3,'Start skarvel'\nserie1\n1\nT\n");
    std::filesystem::create_symlink(target, tmp);
    std::string name = "serie1";
    std::int32_t control = 1;
    bool flag = true;
    std::int32_t status = 0;
    TranFilerSkarvel(false, name, control, flag, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file("outside/victim"), "a file outside\n");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("outside/made-through-the-link")));
    EXPECT_EQ(read_file("PARAMETER.TRAN"), " 1,2020, 1, 1, 0, 0, 0,'Ret skarvel'\n   0,'0=Ok, 1=Programmet feiler'\n");
    // symlink_status looks at the link itself. A plain exists would follow it and report a link
    // without a target as absent.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(tmp)));
  }
}

// The value is compared with upper and lower case kept apart: "individual" is not "INDIVIDUAL" and
// gives the shared name for both directions.
TEST_F(Transfer, OtherTranValuesShareOneFile) {
  ScopedEnv tran("KWO_TRAN", "individual");
  EXPECT_EQ(skarvel_start_file_name(), "PARAMETER.TRAN");
  EXPECT_EQ(skarvel_return_file_name(), "PARAMETER.TRAN");
}

}  // namespace
}  // namespace vardolin::test
