// Environment settings: accept rules of the run-mode table, paths, standard
// file names, the first-call rule and the run report.
#include "config/environment/environment.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "config/environment/separators.hpp"
#include "support/temp_dir.hpp"
#include "util/calendar/calendar.hpp"
#include "util/clock/today.hpp"
#include "util/screen/console_settings.hpp"

namespace vardolin {
namespace {

using test::ScopedEnv;
using test::TempDir;

// Every variable the reader knows, so that a test starts from an empty
// KWO_ environment whatever the caller's shell holds.
const char* const kAllNames[] = {
    "KWO_CURRENCY_PATH", "KWO_QZT_OSKREL_PATH", "KWO_SNOMOD_PARH", "KWO_SNOMOD_ARCH_PATH",
    "KWO_SNOMOD_INFLOW_FILES_PATH", "KWO_MORSIL_PATH", "KWO_XML_SCHEMA_PATH", "KWO_XML_STYLESHEET_PATH",
    "KWO_BRENSEL_PATH", "KWO_LASTPROFIL_PATH", "KWO_TEMPPROFIL_PATH", "KWO_EFFEKTPROFIL_PATH",
    "KWO_PATH_ARCKWO", "KWO_DATA_PATH", "KWO_ARCHIVE_PATH", "KWO_ARCHIVE", "KWO_TERM_LIST",
    "KWO_QZT_START_SKARVEL", "KWO_SNOMOD_MODTYP", "KWO_SNONFE_YEAR", "KWO_JQO_START_STFIL",
    "KWO_EXCEL_COMPRESS", "KWO_CLEAR_SCREEN", "KWO_VRELK_VDL", "KWO_DESIMALTEGN", "KWO_KOLONNETEGN",
    "KWO_UXR", "KWO_TRAN", "KWO_SERIES", "KWO_KJOR_SKRITT", "KWO_APNE_FILER", "KWO_FORBITAPPING",
    "KWO_DEBUG", "KWO_HENTFIL", "KWO_RELEASE", "KWO_HBV_VARKOEF_FIL", "KWO_JQO_CPLEX", "KWO_JQO_MPI",
    "KWO_FLEX_MODE", "KWO_EFFEKTPROFIL", "KWO_OSKREL_MAGVERDI_VV", "KWO_JQO_SES_OMR", "KWO_JQO_KORR_PRSYS",
    "KWO_TEMPFOR_TIME", "KWO_FILTEMPFOR_TIME", "KWO_SKARVEL_ALT", "KWO_IGNORER_SVANNVERDI", "KWO_TEST",
    "KWO_ROUND_DESIMAL", "KWO_NEWKALIB", "KWO_WRITESCENARIO", "KWO_IGNORER_BRUVTAPSTART", "KWO_HistCalUke",
    "KWO_WEEK_TO_DAY_YRK", "KWO_WIND_AS_ARCHIVE", "KWO_CLEAN_APP_NAMES", "KWO_HIST_PER_YRK_DATE",
    "KWO_SERIES_PER_YRK_DATE"};

// A clean KWO_ environment plus the given settings, for one test.
class Env {
 public:
  Env() : Env({}) {}
  explicit Env(std::initializer_list<std::pair<const char*, const char*>> settings) {
    // Clearing comes first, since a setting for the same name has to be applied on top of it. A
    // null value leaves a variable unset, which lets the tables below pass nullptr for "not
    // given".
    for (const char* name : kAllNames) vars_.push_back(std::make_unique<ScopedEnv>(name, nullptr));
    for (auto& [name, value] : settings) vars_.push_back(std::make_unique<ScopedEnv>(name, value));
    // LesMiljo reads the variables on its first call only. Without this reset it would keep what
    // an earlier test had read.
    reset_environment();
  }
  // The body runs before vars_ is destroyed, so the reader's state is dropped first and the guards
  // go after it. Tests that make no Env, such as those calling WRITE_RUNINFO directly, then start
  // without leftovers.
  ~Env() { reset_environment(); }

 private:
  // Held by pointer so that the vector can grow without moving or copying a guard.
  std::vector<std::unique_ptr<ScopedEnv>> vars_;
};

TEST(LesMiljo, DefaultsWithNothingSet) {
  Env env;
  LesMiljo("Vardolin");
  EXPECT_EQ(Miljostier.KWO_CURRENCY_PATH, "");
  EXPECT_EQ(Miljostier.KWO_DATA_PATH, "");
  // These four fall back to the current folder, while the paths checked above stay empty when
  // unset.
  EXPECT_EQ(Miljostier.KWO_BRENSEL_PATH, ".");
  EXPECT_EQ(Miljostier.KWO_LASTPROFIL_PATH, ".");
  EXPECT_EQ(Miljostier.KWO_TEMPPROFIL_PATH, ".");
  EXPECT_EQ(Miljostier.KWO_EFFEKTPROFIL_PATH, ".");
  EXPECT_EQ(Miljobrytere.KWO_HENTFIL, -1);
  EXPECT_EQ(Miljobrytere.KWO_WRITESCENARIO, -1);
  EXPECT_EQ(Miljobrytere.KWO_WEEK_TO_DAY_YRK, -1);
  EXPECT_EQ(Miljobrytere.KWO_JQO_MPI, 5);
  EXPECT_EQ(Miljobrytere.KWO_TEST, 0);
  // Here -1 means "no digit", not "on": 0 is a valid setting of its own, as the first
  // KWO_ROUND_DESIMAL case in the switch table shows.
  EXPECT_EQ(Miljobrytere.KWO_ROUND_DESIMAL, -1);
  EXPECT_EQ(Miljobrytere.ISO_CALENDAR, 0);
  EXPECT_EQ(Miljobrytere.Revisjonsbryter, -1);
  EXPECT_EQ(Miljoverdier.KWO_FLEX_MODE, 0);
  EXPECT_EQ(Miljoverdier.KWO_DESIMALTEGN, "");
  EXPECT_EQ(Miljoverdier.KWO_KOLONNETEGN, "");
  // Neither preset is a possible separator, so the checks below prove that the call fills in both.
  char decimal = 0;
  char column = 0;
  // The stored texts are empty when nothing is set; the defaults "." and ";" are supplied by this
  // call.
  environment_separators(decimal, column);
  EXPECT_EQ(decimal, '.');
  EXPECT_EQ(column, ';');
  EXPECT_EQ(Standardfilnavn.wind_data, "wind_data.h5");
  EXPECT_EQ(Standardfilnavn.ScenarioData, "ScenarioData.h5");
  EXPECT_EQ(Standardfilnavn.historical, "historical.h5");
  EXPECT_EQ(Standardfilnavn.ForecastData, "ForecastData.h5");
  EXPECT_EQ(Standardfilnavn.model, "model.h5");
}

// One variable set to one value, and the field it should give.
struct SwitchCase {
  const char* name;
  const char* value;
  // A pointer to member lets one table reach different fields; the loop applies it to the global
  // record with .* after each read.
  std::int32_t MiljobrytereRecord::*field;
  std::int32_t expected;
};

TEST(LesMiljo, SwitchAndDigitRules) {
  // Switches hold -1 for on and 0 for off, and differ in what counts. KWO_HENTFIL is on unless the
  // value is exactly FALSE, so "NO" leaves it on. KWO_WRITESCENARIO is on when unset, but a value
  // other than TRUE turns it off, even "true". KWO_NEWKALIB and KWO_IGNORER_BRUVTAPSTART go on
  // with a value that is no switch word, even "no". Digits lose trailing blanks but not leading
  // ones: "3   " gives 3, " 3" gives -1.
  const SwitchCase cases[] = {
      {"KWO_TEST", "3", &MiljobrytereRecord::KWO_TEST, 3},
      {"KWO_TEST", "3   ", &MiljobrytereRecord::KWO_TEST, 3},
      {"KWO_TEST", "6", &MiljobrytereRecord::KWO_TEST, -1},
      {"KWO_TEST", "03", &MiljobrytereRecord::KWO_TEST, -1},
      {"KWO_TEST", " 3", &MiljobrytereRecord::KWO_TEST, -1},
      {"KWO_TEST", "   ", &MiljobrytereRecord::KWO_TEST, 0},  // blanks only: not set
      {"KWO_ROUND_DESIMAL", "0", &MiljobrytereRecord::KWO_ROUND_DESIMAL, 0},
      {"KWO_ROUND_DESIMAL", "x", &MiljobrytereRecord::KWO_ROUND_DESIMAL, -1},
      {"KWO_HENTFIL", "FALSE", &MiljobrytereRecord::KWO_HENTFIL, 0},
      {"KWO_HENTFIL", "false", &MiljobrytereRecord::KWO_HENTFIL, -1},
      {"KWO_HENTFIL", "NO", &MiljobrytereRecord::KWO_HENTFIL, -1},
      {"KWO_JQO_CPLEX", "TRUE", &MiljobrytereRecord::KWO_JQO_CPLEX, -1},
      {"KWO_JQO_CPLEX", " TRUE", &MiljobrytereRecord::KWO_JQO_CPLEX, 0},
      {"KWO_JQO_SES_OMR", "YES", &MiljobrytereRecord::KWO_JQO_SES_OMR, 0},
      {"KWO_JQO_SES_OMR", "TRUE", &MiljobrytereRecord::KWO_JQO_SES_OMR, -1},
      {"KWO_WRITESCENARIO", "FALSE", &MiljobrytereRecord::KWO_WRITESCENARIO, 0},
      {"KWO_WRITESCENARIO", "true", &MiljobrytereRecord::KWO_WRITESCENARIO, 0},
      {"KWO_WRITESCENARIO", "TRUE", &MiljobrytereRecord::KWO_WRITESCENARIO, -1},
      {"KWO_WEEK_TO_DAY_YRK", "1", &MiljobrytereRecord::KWO_WEEK_TO_DAY_YRK, 0},
      {"KWO_NEWKALIB", "anything", &MiljobrytereRecord::KWO_NEWKALIB, -1},
      {"KWO_IGNORER_BRUVTAPSTART", "no", &MiljobrytereRecord::KWO_IGNORER_BRUVTAPSTART, -1},
      {"KWO_JQO_MPI", "5", &MiljobrytereRecord::KWO_JQO_MPI, 5},
      {"KWO_JQO_MPI", "7", &MiljobrytereRecord::KWO_JQO_MPI, 5},
      {"KWO_HistCalUke", "TRUE", &MiljobrytereRecord::KWO_HistCalUke, -1},
      {"KWO_WIND_AS_ARCHIVE", "TRUE", &MiljobrytereRecord::KWO_WIND_AS_ARCHIVE, -1},
  };
  for (const SwitchCase& c : cases) {
    Env env({{c.name, c.value}});
    // The refused KWO_JQO_MPI code has an error line of its own, tested separately; capturing
    // keeps such output out of the test log.
    testing::internal::CaptureStdout();
    LesMiljo("Vardolin");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Miljobrytere.*(c.field), c.expected) << c.name << "=[" << c.value << "]";
  }
}

struct TextCase {
  const char* name;
  const char* value;
  std::string MiljoverdierRecord::*field;
  const char* expected;
};

TEST(LesMiljo, TextRules) {
  // Must outlive the table, which keeps only the pointer from c_str(). Its 100 characters exceed
  // the 80 that are kept.
  const std::string long_value(100, 'r');
  // Three kinds of rule are mixed here. Word settings such as KWO_ARCHIVE take exact words and are
  // otherwise left empty, so "MORSILX" and "api" both give "". KWO_SNONFE_YEAR is cut to four
  // characters, "2021xyz" to "2021". Free texts such as KWO_SNOMOD_MODTYP keep their leading
  // blanks.
  const TextCase cases[] = {
      {"KWO_ARCHIVE", "PELKAN", &MiljoverdierRecord::KWO_ARCHIVE, "PELKAN"},
      {"KWO_ARCHIVE", "API", &MiljoverdierRecord::KWO_ARCHIVE, "API"},
      {"KWO_ARCHIVE", "api", &MiljoverdierRecord::KWO_ARCHIVE, ""},
      {"KWO_ARCHIVE", "MORSILX", &MiljoverdierRecord::KWO_ARCHIVE, ""},
      {"KWO_VRELK_VDL", "Vrelk_Data", &MiljoverdierRecord::KWO_VRELK_VDL, "Vrelk_Data"},
      {"KWO_VRELK_VDL", "VRELK_DATA", &MiljoverdierRecord::KWO_VRELK_VDL, ""},
      {"KWO_TRAN", "INDIVIDUAL", &MiljoverdierRecord::KWO_TRAN, "INDIVIDUAL"},
      {"KWO_SNONFE_YEAR", "2021xyz", &MiljoverdierRecord::KWO_SNONFE_YEAR, "2021"},
      {"KWO_SNOMOD_MODTYP", "  two", &MiljoverdierRecord::KWO_SNOMOD_MODTYP, "  two"},
      {"KWO_RELEASE", long_value.c_str(), &MiljoverdierRecord::KWO_RELEASE, nullptr},
      {"KWO_EFFEKTPROFIL", "PRIS", &MiljoverdierRecord::KWO_EFFEKTPROFIL, "PRIS"},
      {"KWO_EFFEKTPROFIL", "pris", &MiljoverdierRecord::KWO_EFFEKTPROFIL, ""},
      {"KWO_APNE_FILER", "JA", &MiljoverdierRecord::KWO_APNE_FILER, "JA"},
      {"KWO_QZT_START_SKARVEL", "FALSE", &MiljoverdierRecord::KWO_QZT_START_SKARVEL, "FALSE"},
  };
  for (const TextCase& c : cases) {
    Env env({{c.name, c.value}});
    LesMiljo("Vardolin");
    // A null expectation stands for the long value cut to 80 characters.
    const std::string expected = c.expected != nullptr ? c.expected : std::string(80, 'r');
    EXPECT_EQ(Miljoverdier.*(c.field), expected) << c.name << "=[" << c.value << "]";
  }
}

// The whole value is compared after trailing blanks are dropped: "PARAL  " matches, while " PARAL"
// and the longer "PARALLEL" do not.
TEST(LesMiljo, FlexModeWordsAreExactAndCaseSensitive) {
  const std::pair<const char*, std::int32_t> cases[] = {
      {"PARAL", -1}, {"CYGWIN", -1}, {"paral", 0}, {"PARALLEL", 0}, {" PARAL", 0}, {"PARAL  ", -1}};
  for (const auto& [value, expected] : cases) {
    Env env({{"KWO_FLEX_MODE", value}});
    LesMiljo("Vardolin");
    EXPECT_EQ(Miljoverdier.KWO_FLEX_MODE, expected) << "[" << value << "]";
  }
}

TEST(LesMiljo, ConsoleReadsTheLiveSettingsAfterwards) {
  Env env({{"KWO_CLEAR_SCREEN", "TRUE"}, {"KWO_RELEASE", "R1"}});
  LesMiljo("Vardolin");
  EXPECT_FALSE(console_settings().flex_mode());
  EXPECT_EQ(console_settings().clear_screen(), "TRUE");
  EXPECT_EQ(console_settings().release(), "R1");
  // The dialog switches echo mode on later in a parallel run.
  Miljoverdier.KWO_FLEX_MODE = -1;
  // Holds only because the console asks the record at each call; a copy taken when LesMiljo ran
  // would still say false.
  EXPECT_TRUE(console_settings().flex_mode());
}

TEST(LesMiljo, DecimalSignAndColumnSeparator) {
  struct Case {
    const char* decimal;
    const char* column;
    char want_decimal;
    char want_column;
  };
  const Case cases[] = {
      {",", ",", ',', ';'},      // "," refused as separator when it is the decimal sign
      {",", ";", ',', ';'},
      {".", ",", '.', ','},
      {",", ".", ',', '.'},      // "." is taken whatever the decimal sign
      {nullptr, ".", '.', '.'},
      {"x", nullptr, '.', ';'},  // any other decimal sign stores "."
      {nullptr, "|", '.', ';'},  // any other separator stores ";"
      {nullptr, nullptr, '.', ';'},
  };
  for (const Case& c : cases) {
    // A null entry in the table leaves that variable unset, so its default is tested.
    Env env({{"KWO_DESIMALTEGN", c.decimal}, {"KWO_KOLONNETEGN", c.column}});
    LesMiljo("Vardolin");
    char decimal = 0;
    char column = 0;
    environment_separators(decimal, column);
    // The "-" stands in for a null pointer, which must not be streamed as a C string.
    EXPECT_EQ(decimal, c.want_decimal) << (c.decimal ? c.decimal : "-") << " " << (c.column ? c.column : "-");
    EXPECT_EQ(column, c.want_column) << (c.decimal ? c.decimal : "-") << " " << (c.column ? c.column : "-");
  }
}

TEST(LesMiljo, MpiCodeMessageOnlyOnTheMaster) {
  {
    Env env({{"KWO_JQO_MPI", "7"}});
    // The master's call also writes RunInfo.txt, so it needs a folder of its own; the call as
    // process 2 below writes no report.
    TempDir dir(true);
    testing::internal::CaptureStdout();
    LesMiljo("Vardolin", 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " ERROR in \"KWO_JQO_MPI\" uses MS-mpi as default\n");
  }
  {
    Env env({{"KWO_JQO_MPI", "7"}});
    testing::internal::CaptureStdout();
    LesMiljo("Vardolin", 2, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The fallback to 5 applies in every process; only the message is limited to the master.
    EXPECT_EQ(Miljobrytere.KWO_JQO_MPI, 5);
  }
}

TEST(LesMiljo, PathsAreCutToTheirFieldWidth) {
  // Longer than the widest field, so each of the three widths, 200, 255 and 256, shows as a cut.
  const std::string long_path(300, 'p');
  Env env({{"KWO_CURRENCY_PATH", long_path.c_str()},
           {"KWO_BRENSEL_PATH", long_path.c_str()},
           {"KWO_DATA_PATH", long_path.c_str()},
           {"KWO_PATH_ARCKWO", "/arch  "}});
  LesMiljo("Vardolin");
  EXPECT_EQ(Miljostier.KWO_CURRENCY_PATH.size(), 200U);
  EXPECT_EQ(Miljostier.KWO_BRENSEL_PATH.size(), 255U);
  EXPECT_EQ(Miljostier.KWO_DATA_PATH.size(), 256U);
  EXPECT_EQ(Miljostier.KWO_PATH_ARCKWO, "/arch");
  EXPECT_EQ(Miljostier.KWO_LASTPROFIL_PATH, ".");
}

TEST(LesMiljo, StandardFileNames) {
  struct Case {
    const char* data;
    const char* archive;
    const char* wind_as_archive;
    const char* wind;
    const char* historical;
    const char* model;
  };
  // The wind file follows the data path unless KWO_WIND_AS_ARCHIVE is TRUE; then it follows the
  // archive path alone. In the second case the archive path is unset, so the name stays bare
  // although D:\data is given. The historical file goes with the archive path and the model file
  // with the data path, whatever the switch says.
  const Case cases[] = {
      {"D:\\data", nullptr, nullptr, "D:\\data\\wind_data.h5", "historical.h5", "D:\\data\\model.h5"},
      {"D:\\data", nullptr, "TRUE", "wind_data.h5", "historical.h5", "D:\\data\\model.h5"},
      {"D:\\data", "A:\\arch", "TRUE", "A:\\arch\\wind_data.h5", "A:\\arch\\historical.h5", "D:\\data\\model.h5"},
      {nullptr, "A:\\arch", nullptr, "wind_data.h5", "A:\\arch\\historical.h5", "model.h5"},
  };
  for (const Case& c : cases) {
    Env env({{"KWO_DATA_PATH", c.data}, {"KWO_ARCHIVE_PATH", c.archive}, {"KWO_WIND_AS_ARCHIVE", c.wind_as_archive}});
    LesMiljo("Vardolin");
    EXPECT_EQ(Standardfilnavn.wind_data, c.wind);
    EXPECT_EQ(Standardfilnavn.historical, c.historical);
    EXPECT_EQ(Standardfilnavn.model, c.model);
    // Stays without a folder in all four cases, even when both paths are set.
    EXPECT_EQ(Standardfilnavn.ScenarioData, "ScenarioData.h5");
    if (c.data != nullptr) {
      EXPECT_EQ(Standardfilnavn.ForecastData, std::string(c.data) + "\\ForecastData.h5");
    }
  }
}

TEST(LesMiljo, LaterCallsNeitherRereadNorRewrite) {
  Env env({{"KWO_TEST", "1"}});
  TempDir dir(true);
  LesMiljo("Vardolin", 0, 0);
  // Stops the test here if no report was written, since its absence at the end would then prove
  // nothing.
  ASSERT_TRUE(std::filesystem::exists("RunInfo.txt"));
  std::filesystem::remove("RunInfo.txt");
  // Changed after the first read; a second read would give 4 instead of 1.
  ScopedEnv changed("KWO_TEST", "4");
  LesMiljo("Other", 0, 0);
  EXPECT_EQ(Miljobrytere.KWO_TEST, 1);
  EXPECT_FALSE(std::filesystem::exists("RunInfo.txt"));
}

TEST(RunInfo, ReportListsEverySetVariableInTableOrder) {
  // The settings are given in another order than the report lists them, so the order checked
  // cannot come from the environment. KWO_TEST at 1 gives the fixed date that lets the whole text
  // be compared. KWO_ARCHIVE has a value that the text rules refuse, yet the report shows it as it
  // was set.
  Env env({{"KWO_TEST", "1"},
           {"KWO_JQO_SES_OMR", "YES"},
           {"KWO_DEBUG", "on  "},
           {"KWO_DATA_PATH", "/data/set"},
           {"KWO_CURRENCY_PATH", "locale"},
           {"KWO_ARCHIVE", "nonsense"}});
  TempDir dir(true);
  // The program name keeps its trailing blanks in the report, unlike the value of KWO_DEBUG, which
  // loses them.
  LesMiljo("SKARVEL   ", 0, 0);
  EXPECT_EQ(test::read_file("RunInfo.txt"),
            " Program type: SKARVEL   \n"
            " Date: 2020- 1- 1\n"
            " Time:  0: 0: 0\n"
            "\n"
            " Paths:\n"
            " KWO_CURRENCY_PATH=locale\n"
            " KWO_DATA_PATH=/data/set\n"
            "\n"
            " Run modes:\n"
            " KWO_ARCHIVE=nonsense\n"
            " KWO_DEBUG=on\n"
            " KWO_JQO_SES_OMR=YES\n"
            " KWO_TEST=1\n");
}

TEST(RunInfo, EmptyPathListWhenNoPathIsSet) {
  Env env({{"KWO_TEST", nullptr}});
  TempDir dir(true);
  {
    // Set after Env has reset the reader and still seen, because the variables are read when
    // LesMiljo is called, not at the reset.
    ScopedEnv test_level("KWO_TEST", "2");
    LesMiljo("Vardolin", 0, 0);
  }
  const std::string report = test::read_file("RunInfo.txt");
  EXPECT_EQ(report.substr(report.find("\n\n")),
            "\n\n Paths:\n\n Run modes:\n KWO_TEST=2\n");
}

TEST(RunInfo, NothingSetGivesTheHeaderAndTwoEmptyLists) {
  Env env;
  TempDir dir(true);
  LesMiljo("Vardolin", 0, 0);
  const std::string report = test::read_file("RunInfo.txt");
  // With KWO_TEST unset the date and time are not fixed, so only the parts around them are
  // compared: the first line, 24 characters with its line break, and the text from the first blank
  // line on.
  EXPECT_EQ(report.substr(0, 24), " Program type: Vardolin\n");
  // Must stop the test on failure: substr with npos as its start throws.
  ASSERT_NE(report.find("\n\n"), std::string::npos);
  EXPECT_EQ(report.substr(report.find("\n\n")), "\n\n Paths:\n\n Run modes:\n");
}

TEST(RunInfo, OnlyTheMasterWritesIt) {
  Env env({{"KWO_TEST", "1"}});
  TempDir dir(true);
  LesMiljo("Vardolin", 1, 0);
  EXPECT_FALSE(std::filesystem::exists("RunInfo.txt"));
  // Without this reset the next call would count as a later call and write nothing for that
  // reason, whatever numbers it got.
  reset_environment();
  LesMiljo("Vardolin");  // numbers not given: no report
  EXPECT_FALSE(std::filesystem::exists("RunInfo.txt"));
}

TEST(RunInfo, UnwritableFolderIsReportedAndSettingsStay) {
  Env env({{"KWO_TEST", "1"}, {"KWO_HENTFIL", "FALSE"}});
  TempDir dir(true);
  std::filesystem::create_directory("RunInfo.txt");  // a folder in the way
  testing::internal::CaptureStdout();
  LesMiljo("Vardolin", 0, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " File opening failure: RunInfo.txt\n");
  // The default is -1, so 0 shows that the variable was read and stored although the report
  // failed.
  EXPECT_EQ(Miljobrytere.KWO_HENTFIL, 0);
}

// The report routine on its own: lists given by the caller, values cut and
// trimmed, names without a value or flag left out.
TEST(RunInfo, WrittenFromTheCallersLists) {
  TempDir dir(true);
  set_test_mode_level(1);  // the clock's fixed test date
  const std::vector<std::string> paths{"KWO_A_PATH", "KWO_B_PATH", "KWO_C_PATH"};
  // Paths have no flags, so the value decides: the blank second one counts as unset and its name
  // is left out. The third is cut from 1030 to 1024 characters.
  const std::vector<std::string> path_values{"/x/y   ", "   ", std::string(1030, 'p')};
  const std::vector<std::string> modes{"KWO_ONE", "KWO_TWO", "KWO_THREE", "KWO_FOUR"};
  // An array of real bool objects is needed, as std::vector<bool> has no contiguous storage for a
  // span. The flag decides, not the value: "hidden" is left out, while KWO_THREE is listed with
  // nothing after its equals sign.
  const std::array<bool, 4> set{true, false, true, true};
  const std::vector<std::string> mode_values{std::string(300, 'v'), "hidden", "", "ja "};
  test::write_file("RunInfo.txt", "an older report\n");
  ASSERT_EQ(WRITE_RUNINFO(paths, path_values, modes, set, mode_values, "Prog  "), 0);
  EXPECT_EQ(test::read_file("RunInfo.txt"),
            " Program type: Prog  \n"
            " Date: 2020- 1- 1\n"
            " Time:  0: 0: 0\n"
            "\n"
            " Paths:\n"
            " KWO_A_PATH=/x/y\n"
            " KWO_C_PATH=" + std::string(1024, 'p') + "\n"
            "\n"
            " Run modes:\n"
            " KWO_ONE=" + std::string(256, 'v') + "\n"
            " KWO_THREE=\n"
            " KWO_FOUR=ja\n");
  // The temporary name must be gone once the new report has taken the place of the older one.
  EXPECT_FALSE(std::filesystem::exists("RunInfo.txt.tmp"));
  // Lists shorter than their names: the names beyond them count as unset.
  ASSERT_EQ(WRITE_RUNINFO(paths, std::span<const std::string>(path_values).first(1), modes,
                          std::span<const bool>(set).first(1), {}, "P"),
            0);
  const std::string report = test::read_file("RunInfo.txt");
  // One path value and one flag were passed, so KWO_C_PATH, KWO_THREE and KWO_FOUR drop out
  // although they were listed before. KWO_ONE has its flag but no entry in the empty value list,
  // so it appears without text, not left out.
  EXPECT_EQ(report.substr(report.find("\n\n")), "\n\n Paths:\n KWO_A_PATH=/x/y\n\n Run modes:\n KWO_ONE=\n");
  // The level is process-wide; left at 1 it would hold the clock at the fixed date in later tests.
  reset_test_mode_level();
}

TEST(RunInfo, ReportThatCannotBeWrittenLeavesTheOldOne) {
  TempDir dir(true);
  test::write_file("RunInfo.txt", "an older report\n");
  std::filesystem::create_directory("RunInfo.txt.tmp");  // the temporary name is taken
  const std::vector<std::string> names{"KWO_A_PATH"};
  const std::vector<std::string> values{"/x"};
  testing::internal::CaptureStdout();
  // The message names the report itself, although it is the temporary name that is blocked.
  EXPECT_EQ(WRITE_RUNINFO(names, values, {}, {}, {}, "Prog"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " File opening failure: RunInfo.txt\n");
  EXPECT_EQ(test::read_file("RunInfo.txt"), "an older report\n");
}

TEST(LesMiljo, HandsTheTestLevelToTheClockAndTheSwitchToTheCalendar) {
  {
    Env env({{"KWO_TEST", "2"}});
    LesMiljo("Vardolin");
    ScopedEnv changed("KWO_TEST", "0");  // the run's level was read at start
    // The clock keeps the level that LesMiljo handed over, so the 0 set just above has no effect
    // on it.
    EXPECT_EQ(test_mode_level(), 2);
    DateTimeRecord now{};
    TODAY(now);
    EXPECT_EQ(now, (DateTimeRecord{0, 0, 0, 0, 1, 1, 2020}));
    EXPECT_FALSE(iso_calendar());
    set_ISO_CALENDAR(true);
    // Both sides share one state: the calendar's setter writes to the settings record, in its form
    // of -1 for on.
    EXPECT_EQ(Miljobrytere.ISO_CALENDAR, -1);
    EXPECT_TRUE(iso_calendar());
  }
  // The inner Env is gone by now, and the reset in its destructor has switched the calendar back
  // off.
  EXPECT_FALSE(iso_calendar());
}

TEST(DigitValue, OneDigitZeroToFive) {
  const std::pair<const char*, int> cases[] = {{"0", 0}, {"5", 5}, {"5 ", 5}, {"6", -1}, {"", -1},
                                               {"-1", -1}, {"12", -1}, {" 1", -1}, {"a", -1}};
  // -1 means refused, and an empty text is refused too. That differs from a blank KWO_TEST in
  // LesMiljo, which counts as not set and gives 0.
  for (const auto& [text, expected] : cases) EXPECT_EQ(DIGIT_VALUE(text), expected) << "[" << text << "]";
}

}  // namespace
}  // namespace vardolin
