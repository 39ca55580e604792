// Start and return hand-over files.
#include "config/handover/handover.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.hpp"
#include "util/clock/today.hpp"
#include "util/files/files.hpp"

namespace vardolin {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using test::read_file;
using test::write_file;

const std::string kFullStart =
    "1,2024,3,5,9,7,3,'Start tindrel run 7'\n"
    "30, Startuke for simulering\n"
    "80 , Sluttuke for simulering\n"
    "70,Sluttuke for sessongmodellen\n"
    "40\n"
    "1,Flagg tilsigsprognose\n"
    "12.5,Straff for brudd\n"
    "7.25 comment after a blank\n";

// Values the caller starts with (its defaults).
struct Values {
  std::int32_t w1 = -1, w2 = -2, w3 = -3, w4 = -4, flag = -5;
  float p1 = -6.0f, p2 = -7.0f;
  std::int32_t status = 0;
  void read() { TranFiler(true, w1, w2, w3, w4, flag, p1, p2, status); }
  bool untouched() const {
    return w1 == -1 && w2 == -2 && w3 == -3 && w4 == -4 && flag == -5 && p1 == -6.0f && p2 == -7.0f;
  }
};

TEST(TranStartFile, FullFileUnderEitherName) {
  struct Case {
    const char* tran;  // nullptr: unset
    const char* file;
  };
  const Case cases[] = {
      {nullptr, "PARAMETER.TRAN"},
      {"individual", "PARAMETER.TRAN"},
      {"INDIVIDUAL", "Start-tindrel.TRAN"},
      {"INDIVIDUALS", "PARAMETER.TRAN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    test::TempDir dir(true);
    test::ScopedEnv env("TRAN", c.tran);
    reset_files();
    reset_handover();
    write_file(c.file, kFullStart);
    Values v;
    testing::internal::CaptureStdout();
    v.read();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.w1, 30);
    EXPECT_EQ(v.w2, 80);
    EXPECT_EQ(v.w3, 70);
    EXPECT_EQ(v.w4, 40);
    EXPECT_EQ(v.flag, 1);
    EXPECT_FLOAT_EQ(v.p1, 12.5f);
    EXPECT_FLOAT_EQ(v.p2, 7.25f);
    EXPECT_EQ(FREE_UNIT(), 101) << "the start file must be closed";
  }
}

TEST(TranStartFile, BrokenFilesKeepEveryDefault) {
  struct Case {
    const char* what;
    std::string text;  // empty: no file
    std::int32_t status;
    const char* line_text;  // nullptr: silent
  };
  const Case cases[] = {
      {"no file", "", -2, nullptr},
      {"no marker", "1,2024,3,5,9,7,3,'Start tindre'\n30\n80\n70\n40\n1\n1.0\n2.0\n", 1, nullptr},
      {"five lines", "1,2024,3,5,9,7,3,'Start tindrel'\n30\n80\n70\n40\n", -1,
       " Sjette linje med flagg for tilsigsprognose."},
      {"bad value in line 3", "1,2024,3,5,9,7,3,'Start tindrel'\n30\nabc\n70\n40\n1\n1.0\n2.0\n", -1,
       " Tredje linje med sluttuke for simulering."},
      {"empty file", "\n", -1, " F|rste linje med generell informasjon."},
      {"real for a week", "1,2024,3,5,9,7,3,'Start tindrel'\n30.5\n80\n70\n40\n1\n1.0\n2.0\n", -1,
       " Andre linje med startuke for simulering."},
      {"last line missing", kFullStart.substr(0, kFullStart.rfind("7.25")), -1,
       " ]ttende linje med straff for brudd p} forbitapping."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir(true);
    test::ScopedEnv env("TRAN", nullptr);
    reset_files();
    if (!c.text.empty()) write_file("PARAMETER.TRAN", c.text);
    Values v;
    testing::internal::CaptureStdout();
    v.read();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(v.status, c.status);
    EXPECT_TRUE(v.untouched()) << "values of a broken file must not stay in use";
    if (c.line_text == nullptr) {
      EXPECT_EQ(out, "");
    } else {
      EXPECT_THAT(out, HasSubstr("\n KJ\\RE  FEIL, Feil ved lesing av oppstartfil i Tindrel.\n"));
      EXPECT_THAT(out, HasSubstr("\n Filnavn  :PARAMETER.TRAN" + std::string(46, ' ') + "\n"));
      EXPECT_THAT(out, HasSubstr(std::string("\n") + c.line_text + "\n"));
      EXPECT_THAT(out, HasSubstr(" (PARAMETER.TRAN: "));
      EXPECT_THAT(out, HasSubstr("\n 1,YYYY,MM,DD,tt,mm,ss,'', Start tindrel'\n"));
      EXPECT_THAT(out, HasSubstr("\n Programmet kj|rer videre med defaultverdier\n\n\n"));
    }
    EXPECT_EQ(FREE_UNIT(), 101);
  }
}

TEST(TranStartFile, DashesFollowTheFailingLine) {
  test::TempDir dir(true);
  test::ScopedEnv env("TRAN", nullptr);
  reset_files();
  write_file("PARAMETER.TRAN", "1,2024,3,5,9,7,3,'Start tindrel'\n");
  Values v;
  testing::internal::CaptureStdout();
  v.read();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("\n " + std::string(54, '-') + "\n"));  // line 2
  write_file("PARAMETER.TRAN", "1,2024,3,5,9,7,3,'Start tindrel'\n1\n2\n");
  testing::internal::CaptureStdout();
  v.read();
  out = testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("\n " + std::string(44, '-') + "\n"));  // line 4
  EXPECT_THAT(out, Not(HasSubstr(std::string(45, '-'))));
}

TEST(TranReturnFile, LineLayout) {
  const DateTimeRecord stamp{0, 3, 7, 9, 5, 3, 2024};
  EXPECT_EQ(tran_return_line1(stamp), " 1,2024, 3, 5, 9, 7, 3,'Ret Tindrel'");
  const DateTimeRecord late{0, 59, 45, 23, 31, 12, 1999};
  EXPECT_EQ(tran_return_line1(late), " 1,1999,12,31,23,45,59,'Ret Tindrel'");
  EXPECT_EQ(tran_return_line2(0), "   0,'0=Ok, 1=Programmet feiler'");
  EXPECT_EQ(tran_return_line2(1), "   1,'0=Ok, 1=Programmet feiler'");
}

TEST(TranReturnFile, ReplacesTheFileWhole) {
  struct Case {
    const char* tran;
    const char* file;
    std::int32_t outcome;
  };
  const Case cases[] = {
      {nullptr, "PARAMETER.TRAN", 0},
      {"INDIVIDUAL", "Ret-tindrel.TRAN", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    test::TempDir dir(true);
    test::ScopedEnv env("TRAN", c.tran);
    test::ScopedEnv test_mode("KWO_TEST", "1");
    reset_test_mode_level();
    reset_files();
    reset_handover();
    write_file("PARAMETER.TRAN", kFullStart);
    write_file("Start-tindrel.TRAN", kFullStart);
    write_file("Ret-tindrel.TRAN", kFullStart + "old tail\nmore\n");
    TranVerdierRecord values;
    tran_start(values);
    ASSERT_TRUE(values.startfil_brukt);
    EXPECT_EQ(values.siste_uke_simulering, 70) << "the seasonal model's last week";
    EXPECT_EQ(tran_finish(values, c.outcome), 0);
    EXPECT_EQ(read_file(c.file), " 1,2020, 1, 1, 0, 0, 0,'Ret Tindrel'\n" + tran_return_line2(c.outcome) + "\n");
    EXPECT_FALSE(std::filesystem::exists(std::string(c.file) + ".tmp"));
    if (c.tran != nullptr) {
      EXPECT_EQ(read_file("Start-tindrel.TRAN"), kFullStart);
    }
    reset_test_mode_level();
  }
}

TEST(TranReturnFile, NoReturnFileAfterABrokenStartFile) {
  test::TempDir dir(true);
  test::ScopedEnv env("TRAN", nullptr);
  reset_files();
  reset_handover();
  const std::string broken = "1,2024,3,5,9,7,3,'Start tindrel'\n30\n80\n70\n40\n";
  write_file("PARAMETER.TRAN", broken);
  TranVerdierRecord values;
  values.siste_uke_tavo = 12;
  values.tilsigsprognose = 1;
  testing::internal::CaptureStdout();
  tran_start(values);
  (void)testing::internal::GetCapturedStdout();
  EXPECT_FALSE(values.startfil_brukt);
  EXPECT_EQ(values.status, 0);
  EXPECT_EQ(values.forste_uke, 0) << "no value of the broken file";
  EXPECT_EQ(values.siste_uke_tavo, 0);
  EXPECT_EQ(values.tilsigsprognose, 0);
  EXPECT_EQ(tran_finish(values, 1), 0);
  EXPECT_EQ(read_file("PARAMETER.TRAN"), broken);
}

TEST(TranReturnFile, UnwritableFileReportsFailure) {
  test::TempDir dir(true);
  test::ScopedEnv env("TRAN", nullptr);
  reset_files();
  reset_handover();
  std::filesystem::create_directory("PARAMETER.TRAN.tmp");  // the temporary cannot be made
  std::int32_t w = 0, f = 0;
  float p = 0.0f;
  std::int32_t status = 0;
  testing::internal::CaptureStdout();
  TranFiler(false, w, w, w, w, f, p, p, status);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1);
  EXPECT_THAT(out, HasSubstr("\n\n Feil ved }pning av returfil i programmet Tindrel\n Filnavn PARAMETER.TRAN"));
  EXPECT_THAT(out, HasSubstr("\n Programmet avsluttes.\n\n\n"));
  EXPECT_FALSE(std::filesystem::exists("PARAMETER.TRAN"));
}

}  // namespace
}  // namespace vardolin
