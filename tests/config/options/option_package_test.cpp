// Option package: the parser's quirks, the dictionary's limits and the
// getters' rules.
#include "config/options/option_package.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/process/stop.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

using test::ScopedEnv;
using test::TempDir;

class OptionPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_options();
    reset_mpi_prosess();
    trace_init();
    set_stop_throws(true);
  }
  void TearDown() override {
    set_stop_throws(false);
    reset_options();
    trace_init();
  }
  ScopedEnv no_defaults_{"DEFAULT_vardolin", nullptr};
};

std::string value_of(const std::string& name) {
  std::string value;
  int length = 0;
  int status = 0;
  get_text(name, value, length, status);
  return value;
}

constexpr const char* kDefaults = " -forts .f. -tavokutt 0 -name Plain -nocutsave .f.";

TEST_F(OptionPackage, ParserQuirks) {
  struct Case {
    const char* command;
    const char* name;
    const char* value;
  };
  const Case cases[] = {
      {"-tavokutt -5", "vardolin_tavokutt", "-5"},
      {"-tavokutt .5", "vardolin_tavokutt", ".5"},
      {"--forts", "vardolin_forts", ""},
      {"-forts yes", "vardolin_forts", "yes"},
      {"-forts   spaced   words  ", "vardolin_forts", "spaced   words"},
      {"-forts # a comment -tavokutt 3", "vardolin_forts", ""},
      {"-tavokutt 1#2", "vardolin_tavokutt", "1"},
      {"-name \"a -b #c\"", "vardolin_name", "a -b #c"},
      {"-name \"say \"\"hi\"\" x\"", "vardolin_name", "say \"hi\" x"},
      {"-name well-known", "vardolin_name", "well-known"},
  };
  for (const Case& c : cases) {
    reset_options();
    int status = 99;
    options_from_text("vardolin", kDefaults, c.command, status);
    EXPECT_EQ(status, 0) << c.command;
    EXPECT_EQ(value_of(c.name), c.value) << c.command;
  }
}

TEST_F(OptionPackage, CommandLineIsLowerCasedButDefaultsKeepTheirCase) {
  set_command_arguments({"-FORTS", ".T.", "-NAME", "MiXed"});
  options("vardolin", kDefaults);
  EXPECT_EQ(value_of("vardolin_forts"), ".t.");
  EXPECT_EQ(value_of("vardolin_name"), "mixed");
  reset_options();
  set_command_arguments({});
  options("vardolin", kDefaults);
  EXPECT_EQ(value_of("vardolin_name"), "Plain");
}

TEST_F(OptionPackage, TextBeforeTheFirstOptionEndsTheRun) {
  set_command_arguments({"stray", "-forts"});
  TempDir dir(true);
  testing::internal::CaptureStdout();
  try {
    options("vardolin", kDefaults);
    FAIL() << "the run went on";
  } catch (const ProcessStopped& stop) {
    EXPECT_EQ(stop.exit_code, kExitError);
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" #options>:*parse* please use - or -- to specify options, stray not accepted\n"),
            std::string::npos);
  EXPECT_NE(out.find(" #options>:*options* STOPPING: error parsing arguments\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists("kwo_trace0.err"));
}

TEST_F(OptionPackage, TextBeforeTheFirstOptionInTheDefaultsIsIgnored) {
  int status = 0;
  options_from_text("vardolin", std::string("stray ") + kDefaults, "", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(value_of("vardolin_name"), "Plain");
}

TEST_F(OptionPackage, UnknownOptionListsTheVerbsOptionsInTableOrder) {
  testing::internal::CaptureStdout();
  int status = 0;
  options_from_text("vardolin", kDefaults, "-bogus 1", status);
  EXPECT_EQ(status, -10);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " #options>:ERROR: unknown option vardolin_bogus\n"
            " #options>:vardolin parameters are\n"
            " #options>: -tavokutt\n"
            " #options>: -nocutsave\n"
            " #options>: -name\n"
            " #options>: -forts\n");
}

// A mistyped option is answered with the nearest option's name when one
// lies close and no other as close; otherwise the list alone.
TEST_F(OptionPackage, UnknownOptionNamesTheNearestOptionWhenOneIsClose) {
  struct Case {
    const char* command;
    const char* hint;  // "" = no hint line
  };
  const Case cases[] = {
      {"-frots 1", " #options>:did you mean -forts?\n"},        // two letters swapped
      {"-tavokut 1", " #options>:did you mean -tavokutt?\n"},   // one left out
      {"-nocuttsav 1", " #options>:did you mean -nocutsave?\n"},  // two changes in a long name
      {"-FORTS 1", " #options>:did you mean -forts?\n"},        // case alone
      {"-nam 1", " #options>:did you mean -name?\n"},           // one change in a short name
      {"-nxmo 1", ""},                                            // two changes in a short name
      {"-bogus 1", ""},                                           // nothing near
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    reset_options();
    testing::internal::CaptureStdout();
    int status = 0;
    options_from_text("vardolin", kDefaults, c.command, status);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, -10);
    if (*c.hint == '\0') {
      EXPECT_EQ(out.find("did you mean"), std::string::npos) << out;
    } else {
      // The hint comes last, after the whole list.
      ASSERT_GE(out.size(), std::string(c.hint).size()) << out;
      EXPECT_EQ(out.substr(out.size() - std::string(c.hint).size()), c.hint) << out;
      EXPECT_NE(out.find(" #options>: -nocutsave\n"), std::string::npos) << out;
    }
  }
}

// Two options as near as each other: neither is named.
TEST_F(OptionPackage, NoNearestOptionWhenTwoAreAsClose) {
  testing::internal::CaptureStdout();
  int status = 0;
  options_from_text("vardolin", " -kutta 0 -kuttb 0", "-kuttc 1", status);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, -10);
  EXPECT_EQ(out.find("did you mean"), std::string::npos) << out;
}

TEST_F(OptionPackage, OnlyTheMasterWritesMessages) {
  MPIProsess.Master = 0;
  MPIProsess.ProsessNr = 1;
  testing::internal::CaptureStdout();
  int status = 0;
  options_from_text("vardolin", kDefaults, "-bogus", status);
  EXPECT_EQ(status, -10);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(OptionPackage, UnknownKeywordInDefaultVariableIsReportedTwiceAndTheRunGoesOn) {
  ScopedEnv defaults("DEFAULT_vardolin", "-FORTS yes -name Given");
  testing::internal::CaptureStdout();
  int status = 0;
  options_from_text("vardolin", kDefaults, "", status);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find(" #options>:ERROR: unknown option _vardolin_FORTS\n #options>: parameters are\n"),
            std::string::npos);
  EXPECT_NE(out.find(" #options>: -vardolin_tavokutt\n"), std::string::npos);
  EXPECT_NE(out.find(" #options>:ERROR: unknown option vardolin_FORTS\n #options>:vardolin parameters are\n"),
            std::string::npos);
  EXPECT_EQ(value_of("vardolin_name"), "Given");
  EXPECT_EQ(value_of("_vardolin_name"), "Given");
  EXPECT_EQ(value_of("vardolin_forts"), ".f.");
}

TEST_F(OptionPackage, LongKeywordsAreCutToTwentyCharacters) {
  int status = 0;
  options_from_text("vardolin", " -averyveryverylongkeyword 1", "-averyveryverylongkeyXYZ 2", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(value_of("vardolin_averyveryve"), "2");
}

TEST_F(OptionPackage, LogicalValues) {
  const std::pair<const char*, std::int32_t> cases[] = {
      {"", -1},      {"yes", -1}, {"true", -1}, {"t", -1},     {".true.", -1}, {".t.", -1},
      {"  Y", -1},   {"no", 0},   {"nei", 0},   {"false", 0},  {"f", 0},       {".f.", 0},
      {".false.", 0}, {"#N#", 0},
  };
  for (const auto& [value, expected] : cases) {
    reset_options();
    int status = 0;
    const std::string text = std::string(value) == "#N#" ? "\"#N#\"" : std::string(value);
    parse("vardolin", " -forts " + text, "add", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(lget("vardolin_forts"), expected) << "[" << value << "]";
  }
}

TEST_F(OptionPackage, BadLogicalEndsTheRun) {
  for (const char* value : {"1", ".x.", "maybe"}) {
    reset_options();
    int status = 0;
    parse("vardolin", std::string(" -forts ") + value, "add", &status);
    TempDir dir(true);
    testing::internal::CaptureStdout();
    EXPECT_THROW(lget("vardolin_forts"), ProcessStopped) << value;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(std::string("*lget* bad logical expression for vardolin_forts: ") + value), std::string::npos)
        << out;
    EXPECT_NE(out.find("*lget* STOPPING: error parsing arguments"), std::string::npos);
  }
}

TEST_F(OptionPackage, UndefinedNameReadsBlankAndSoTrue) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(lget("vardolin_never"), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " #options>:*igets* variable vardolin_never undefined\n");
}

TEST_F(OptionPackage, IntegerLists) {
  struct Case {
    const char* value;
    std::vector<std::int32_t> expected;
  };
  const Case cases[] = {
      {"10 20 30", {10, 20, 30}}, {"10,20,30", {10, 20, 30}}, {"10:20:30", {10, 20, 30}},
      {"10.9", {10}},             {"10,20,", {10, 20}},       {"-3,4", {-3, 4}},
      {"10, 20", {10, 20}},
  };
  for (const Case& c : cases) {
    reset_options();
    int status = 0;
    parse("vardolin", std::string(" -list \"") + c.value + "\"", "add", &status);
    std::int32_t count = 0;
    std::optional<std::vector<std::int32_t>> list;
    get_int_list(count, list, "vardolin_list");
    ASSERT_TRUE(list.has_value()) << c.value;
    EXPECT_EQ(*list, c.expected) << c.value;
    EXPECT_EQ(count, static_cast<std::int32_t>(c.expected.size()));
  }
}

TEST_F(OptionPackage, EmptyListValueLeavesTheListUnset) {
  int status = 0;
  parse("vardolin", " -list", "add", &status);
  std::int32_t count = 0;
  std::optional<std::vector<std::int32_t>> list;
  get_int_list(count, list, "vardolin_list");
  EXPECT_FALSE(list.has_value());
  EXPECT_EQ(count, 0);
}

TEST_F(OptionPackage, ListFieldThatIsNoNumberEndsTheRun) {
  int status = 0;
  parse("vardolin", " -list 10,abc", "add", &status);
  std::int32_t count = 0;
  std::optional<std::vector<std::int32_t>> list;
  TempDir dir(true);
  testing::internal::CaptureStdout();
  EXPECT_THROW(get_int_list(count, list, "vardolin_list"), ProcessStopped);
  EXPECT_NE(testing::internal::GetCapturedStdout().find(
                "*string_to_dble* - cannot produce number from this string[abc]"),
            std::string::npos);
}

// Fills the dictionary with 400 names n001..n400 (descending order holds
// them as n400 ... n001).
void fill_dictionary() {
  for (int i = 1; i <= kOptionEntries; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "n%03d", i);
    int status = 0;
    store(name, "v", "add", status);
    ASSERT_EQ(status, 0) << name;
  }
}

TEST_F(OptionPackage, FullDictionaryStaysSortedAndEveryNameIsFound) {
  fill_dictionary();
  EXPECT_EQ(option_entry_count(), kOptionEntries);
  for (int p = 1; p < kOptionEntries; ++p) EXPECT_GT(option_name(p), option_name(p + 1));
  for (int i = 1; i <= kOptionEntries; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "n%03d", i);
    int position = 0;
    int status = 0;
    std::string message;
    bounce(name, position, status, message);
    EXPECT_EQ(status, 0) << name << " " << message;
    EXPECT_EQ(position, kOptionEntries + 1 - i) << name;
  }
}

TEST_F(OptionPackage, The401stNameIsRefused) {
  fill_dictionary();
  struct Case {
    const char* name;
    const char* first_message;
    const char* second_message;
  };
  const Case cases[] = {
      {"n200a", "*add_string* no room left to add more string variable names", "*store* could not add n200a"},
      {"a", "error occurred in *store*", "error 03 in bounce"},  // sorts after every name
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    int status = 0;
    store(c.name, "v", "add", status);
    EXPECT_EQ(status, -1) << c.name;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(" #options>:") + c.first_message +
                                                          "\n #options>:" + c.second_message + "\n");
    EXPECT_EQ(option_entry_count(), kOptionEntries);
  }
}

TEST_F(OptionPackage, AddStringRefusesPositionsBeyondTheTable) {
  testing::internal::CaptureStdout();
  int status = 0;
  add_string("vardolin_x", kOptionEntries + 1, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " #options>:*add_string* dictionary size exceeded\n");
  add_string("vardolin_x", 1, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(option_name(1), "vardolin_x");
}

TEST_F(OptionPackage, CaseCopiesCutToTheirWidth) {
  EXPECT_EQ(uppers("abZ-\xe6", 6), "ABZ-\xe6 ");
  EXPECT_EQ(lowers("ABz", 3), "abz");
  testing::internal::CaptureStdout();
  EXPECT_EQ(uppers("abcdef", 3), "ABC");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " #options>:*uppers* - input string longer than output string\n");
}

TEST_F(OptionPackage, ArgumentTooLongEndsTheRun) {
  set_command_arguments({"-name", std::string(4097, 'x')});
  TempDir dir(true);
  testing::internal::CaptureStdout();
  EXPECT_THROW(options("vardolin", kDefaults), ProcessStopped);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " #options>:*get_command_arguments* argument too big\n");
}

TEST_F(OptionPackage, NumbersFromNamedValues) {
  int status = 0;
  parse("vardolin", " -rate 2.5D1 -weeks -7.9 -empty -spaced \"1 2\"", "add", &status);
  ASSERT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(get_double("vardolin_rate"), 25.0);
  EXPECT_FLOAT_EQ(get_real("vardolin_rate"), 25.0F);
  EXPECT_EQ(get_int("vardolin_weeks"), -7);
  EXPECT_EQ(get_int("vardolin_empty"), 0);
  EXPECT_EQ(get_int("vardolin_spaced"), 12);  // blanks inside a numeric field are ignored
}

TEST_F(OptionPackage, DelimCountsLeadingAndDoubleDelimiters) {
  const DelimResult r = delim(",a,,b", 10, ",");
  ASSERT_EQ(r.count, 4);
  EXPECT_EQ(r.first[0], 0);
  EXPECT_EQ(r.fields[1], "a");
  EXPECT_EQ(r.first[2], 0);
  EXPECT_EQ(r.fields[3], "b");
  EXPECT_EQ(r.first[3], 5);
  EXPECT_EQ(r.last[3], 5);
  EXPECT_EQ(delim("1 2 3 4", 2, " ").count, 2);
}

}  // namespace
}  // namespace vardolin
