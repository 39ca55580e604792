// LesOpsjoner: defaults, hidden groups, conflicts and their warnings, the
// run code, help and version.
#include "config/options/model_options.hpp"

#include <gtest/gtest.h>

#include <cctype>

#include "config/options/option_package.hpp"
#include "support/temp_dir.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/process/stop.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

using test::ScopedEnv;
using test::TempDir;

// An access code of this build in upper case (form 0), lower case (1) or
// mixed case (2).
std::string spelled(std::string code, int form) {
  for (std::size_t i = 0; i < code.size(); ++i) {
    const bool lower = form == 1 || (form == 2 && i == 1);
    const auto c = static_cast<unsigned char>(code[i]);
    code[i] = static_cast<char>(lower ? std::tolower(c) : std::toupper(c));
  }
  return code;
}
std::string code_a(int form) { return spelled(VARDOLIN_TEST_CODE_A, form); }
std::string code_b(int form) { return spelled(VARDOLIN_TEST_CODE_B, form); }

class ModelOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_options();
    reset_model_options();
    reset_mpi_prosess();
    trace_init();
    set_stop_throws(true);
  }
  void TearDown() override {
    set_stop_throws(false);
    reset_options();
    reset_model_options();
    trace_init();
  }
  // Runs LesOpsjoner on the arguments with the driver's template record.
  KjorekontrollRecord run(std::vector<std::string> args) {
    set_command_arguments(std::move(args));
    KjorekontrollRecord k = Kjorekontroll_mal();
    LesOpsjoner(k);
    return k;
  }
  ScopedEnv no_defaults_{"DEFAULT_vardolin", nullptr};
  ScopedEnv no_vardopts_{"VARDOPTS", nullptr};
};

std::vector<std::string> warnings() {
  std::vector<std::string> texts;
  for (int i = 1; i <= trace_warnings().count(); ++i) {
    EXPECT_EQ(trace_warnings().code(i), 100);
    texts.push_back(trace_warnings().text(i));
  }
  return texts;
}

TEST_F(ModelOptions, NoOptions) {
  const KjorekontrollRecord k = run({});
  EXPECT_EQ(Programvalg.kjorekode, 0);
  EXPECT_EQ(k.FraLagredeKutt, 0);
  EXPECT_EQ(k.NyeKutt, -1);
  EXPECT_EQ(k.Startkuttmodus, 0);
  EXPECT_EQ(Programvalg.hogdekorreksjon, -1);
  ASSERT_TRUE(TavokuttUker.has_value());
  EXPECT_EQ(*TavokuttUker, std::vector<std::int32_t>{0});
  EXPECT_EQ(Programvalg.AntTavokuttUker, 1);
  EXPECT_FALSE(PrintIteraListe.has_value());
  EXPECT_EQ(Programvalg.AntPrintIteraListe, 0);
  EXPECT_TRUE(warnings().empty());
}

TEST_F(ModelOptions, ConflictsAndRunCode) {
  struct Case {
    std::vector<std::string> args;
    std::string vardopts;
    std::int32_t kjorekode;
    std::int32_t forts, newhead, nohead, strategi, hogdekorreksjon;
    std::int32_t nocutsave, fra_lagrede;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {{"-sim", "-forts"}, "", 10, 0, 0, 0, 0, -1, -1, -1,
       {"incompatible options: SIM and FORT - FORT reset to .FALSE."}},
      {{"-sim", "-nocutsave", ".f."}, "", 10, 0, 0, 0, 0, -1, -1, -1, {}},
      {{"-forts", "-newhead"}, "", 1, -1, 0, 0, 0, -1, 0, -1,
       {"incompatible options: FORT and NEWHEAD - NEWHEAD reset to .FALSE."}},
      {{"-newhead", "-nohead"}, "", 0, 0, -1, 0, 0, -1, 0, 0,
       {"incompatible options: NEWHEAD and NOHEAD - NOHEAD reset to .FALSE."}},
      {{"-nohead"}, "", 0, 0, 0, -1, 0, 0, 0, 0, {}},
      {{"-sim", "-strategi"}, code_a(0), 10, 0, 0, 0, 0, -1, -1, -1,
       {"incompatible options: SIM and STRATEGI - STRATEGI reset to .FALSE., running ONLY SIM"}},
      {{"-forts", "-newhead", "-nohead"}, "", 1, -1, 0, 0, 0, -1, 0, -1,
       {"incompatible options: NEWHEAD and NOHEAD - NOHEAD reset to .FALSE.",
        "incompatible options: FORT and NEWHEAD - NEWHEAD reset to .FALSE."}},
      {{"-sim", "-forts", "-newhead"}, "", 10, 0, -1, 0, 0, -1, -1, -1,
       {"incompatible options: SIM and FORT - FORT reset to .FALSE."}},
  };
  for (const Case& c : cases) {
    SetUp();
    ScopedEnv vardopts("VARDOPTS", c.vardopts.empty() ? nullptr : c.vardopts.c_str());
    std::string label;
    for (const auto& a : c.args) label += a + " ";
    const KjorekontrollRecord k = run(c.args);
    EXPECT_EQ(Programvalg.kjorekode, c.kjorekode) << label;
    EXPECT_EQ(Programvalg.forts, c.forts) << label;
    EXPECT_EQ(Programvalg.newhead, c.newhead) << label;
    EXPECT_EQ(Programvalg.nohead, c.nohead) << label;
    EXPECT_EQ(Programvalg.strategi, c.strategi) << label;
    EXPECT_EQ(Programvalg.hogdekorreksjon, c.hogdekorreksjon) << label;
    EXPECT_EQ(k.IkkeLagreKutt, c.nocutsave) << label;
    EXPECT_EQ(k.FraLagredeKutt, c.fra_lagrede) << label;
    EXPECT_EQ(k.NyeKutt, -1) << label;
    EXPECT_EQ(warnings(), c.warnings) << label;
  }
}

TEST_F(ModelOptions, OptionFieldsOfTheRunControlRecord) {
  const KjorekontrollRecord k =
      run({"-printall", "-simconvex", "yes", "-kalib", "t", "-sekv", "-bruv", "-startcut", "-tavokutt", "10,20"});
  EXPECT_EQ(k.PrintAll, -1);
  EXPECT_EQ(k.SimKonveks, -1);
  EXPECT_EQ(k.Kalibrering, -1);
  EXPECT_EQ(k.Sekvensiell, -1);
  EXPECT_EQ(k.BruvKobling, -1);
  EXPECT_EQ(k.StartKutt, -1);
  EXPECT_EQ(k.Startkuttmodus, 1);
  EXPECT_EQ(k.IkkeLagreKutt, 0);
  EXPECT_EQ(k.SerieSimulering, 0);
  EXPECT_EQ(k.KuttForsteUke, 100000);
  EXPECT_EQ(*TavokuttUker, (std::vector<std::int32_t>{10, 20}));
  EXPECT_EQ(Programvalg.AntTavokuttUker, 2);
}

// Whether the user named -tavokutt: the default week 0 stands in every run
// and is not the user's choice; the environment's defaults are. A second
// parse of the same dictionary starts again from the default string.
TEST_F(ModelOptions, TavokuttGivenOnlyWhenTheUserNamesIt) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* defaults;  // DEFAULT_vardolin, nullptr: unset
    bool given;
    std::vector<std::int32_t> weeks;
  };
  const Case cases[] = {
      {"no option", {}, nullptr, false, {0}},
      {"other options only", {"-printall"}, "-nohead", false, {0}},
      {"on the command line", {"-tavokutt", "3"}, nullptr, true, {3}},
      {"week 0 on the command line", {"-tavokutt", "0"}, nullptr, true, {0}},
      {"in the environment's defaults", {}, "-tavokutt 2,4", true, {2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    ScopedEnv defaults("DEFAULT_vardolin", c.defaults);
    (void)run(c.args);
    EXPECT_EQ(TavokuttOppgitt, c.given);
    ASSERT_TRUE(TavokuttUker.has_value());
    EXPECT_EQ(*TavokuttUker, c.weeks);
    // The same dictionary parsed again without the option.
    (void)run({});
    EXPECT_EQ(TavokuttOppgitt, c.defaults != nullptr && c.given);
  }
}

TEST_F(ModelOptions, TavokuttWithoutValueLeavesTheListUnset) {
  run({"-tavokutt"});
  EXPECT_FALSE(TavokuttUker.has_value());
  EXPECT_EQ(Programvalg.AntTavokuttUker, 0);
}

// Which hidden options VARDOPTS unlocks.
TEST_F(ModelOptions, HiddenGroupsOnlyWithTheAccessCode) {
  struct Case {
    std::string vardopts;  // empty: unset
    const char* option;
    bool accepted;
  };
  const Case cases[] = {
      {"", "-nomaster", false},
      {code_a(0), "-nomaster", true},
      {code_a(1), "-nomaster", true},
      {code_a(2), "-nomaster", false},  // mixed case
      {code_b(0), "-nomaster", true},
      {code_b(1) + "-more", "-job", true},
      {code_b(2), "-job", false},
      {code_a(0), "-job", false},
      {code_b(0), "-strategi", false},
      {code_a(0), "-printitera", true},
      {"X" + code_a(0), "-coldstart", false},
      {code_a(0).substr(0, 2), "-printlp", false},
  };
  for (const Case& c : cases) {
    SetUp();
    ScopedEnv vardopts("VARDOPTS", c.vardopts.empty() ? nullptr : c.vardopts.c_str());
    TempDir dir(true);
    testing::internal::CaptureStdout();
    bool accepted = true;
    try {
      run({c.option});
    } catch (const ProcessStopped& stop) {
      EXPECT_EQ(stop.exit_code, kExitError);
      accepted = false;
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(accepted, c.accepted) << "[" << c.vardopts << "] " << c.option << "\n" << out;
    if (!c.accepted) {
      EXPECT_NE(out.find("ERROR: unknown option vardolin_"), std::string::npos);
    }
  }
}

// The first steps alone: the default strings of the option table, the
// switches reset, and nothing parsed.
TEST_F(ModelOptions, LesOpsjonerKopiBuildsTheDefaultsOnly) {
  const std::string base =
      " -forts .f. -sim .f. -newhead .f. -nohead .f. -tavokutt 0 -printall .f. -simconvex .f. -kalib .f."
      " -sekv .f. -bruv .f. -nocutsave .f. -startcut .f.";
  const std::string group_a =
      " -printitera 0 -strategi .f. -coldstart .f. -nomaster .f. -fixedorder .f. -printlp .f.";
  const std::string group_b = " -nytrekk .f. -nomaster .f. -fixedorder .f. -job .f.";
  ASSERT_EQ(base.size(), 146u);
  ASSERT_EQ(group_a.size(), 86u);
  ASSERT_EQ(group_b.size(), 52u);
  struct Case {
    std::string vardopts;  // empty: unset
    std::string defaults;
    bool a;
    bool b;
  };
  const Case cases[] = {
      {"", base, false, false},
      {code_a(1), base + group_a, true, false},
      {code_b(0) + "xyz", base + group_b, false, true},
      {code_a(2), base, false, false},  // mixed case unlocks nothing
  };
  for (const Case& c : cases) {
    SetUp();
    ScopedEnv vardopts("VARDOPTS", c.vardopts.empty() ? nullptr : c.vardopts.c_str());
    Programvalg.forts = Programvalg.sim = Programvalg.nomaster = Programvalg.job = -1;
    Programvalg.AntTavokuttUker = 4;
    Programvalg.hogdekorreksjon = 0;
    Programvalg.kjorekode = 10;
    KjorekontrollRecord k = Kjorekontroll_mal();
    k.PrintAll = -1;
    EXPECT_EQ(LesOpsjonerKopi(k), c.defaults) << c.vardopts;
    EXPECT_EQ(option_group_a_active(), c.a);
    EXPECT_EQ(option_group_b_active(), c.b);
    EXPECT_EQ(Programvalg.forts, 0);
    EXPECT_EQ(Programvalg.sim, 0);
    EXPECT_EQ(Programvalg.nomaster, 0);
    EXPECT_EQ(Programvalg.job, 0);
    EXPECT_EQ(Programvalg.AntTavokuttUker, 0);
    EXPECT_EQ(Programvalg.hogdekorreksjon, -1);
    EXPECT_EQ(Programvalg.kjorekode, 10);  // the run code is set later
    EXPECT_EQ(k.PrintAll, -1);
    EXPECT_EQ(option_entry_count(), 0);  // nothing declared or parsed
  }
}

TEST_F(ModelOptions, GroupBOptionsReachProgramvalg) {
  ScopedEnv vardopts("VARDOPTS", code_b(0).c_str());
  run({"-job", "-nytrekk", "-nomaster", "-fixedorder"});
  EXPECT_EQ(Programvalg.job, -1);
  EXPECT_EQ(Programvalg.nytrekk, -1);
  EXPECT_EQ(Programvalg.nomaster, -1);
  EXPECT_EQ(Programvalg.fixedorder, -1);
  EXPECT_EQ(Programvalg.master_sluttsim, 0);
  EXPECT_TRUE(option_group_b_active());
  EXPECT_FALSE(option_group_a_active());
}

TEST_F(ModelOptions, GroupAListsDefaultToIterationZero) {
  ScopedEnv vardopts("VARDOPTS", code_a(0).c_str());
  run({"-coldstart", "-printlp"});
  EXPECT_EQ(Programvalg.coldstart, -1);
  EXPECT_EQ(Programvalg.printlp, -1);
  ASSERT_TRUE(PrintIteraListe.has_value());
  EXPECT_EQ(*PrintIteraListe, std::vector<std::int32_t>{0});
  reset_options();
  run({"-printitera", "3:5"});
  EXPECT_EQ(*PrintIteraListe, (std::vector<std::int32_t>{3, 5}));
  EXPECT_EQ(Programvalg.AntPrintIteraListe, 2);
}

TEST_F(ModelOptions, HelpAndVersionEndTheRunNormally) {
  struct Case {
    std::vector<std::string> args;
    std::string output;
  };
  const std::string version = " vardolin-" + vardolin_version_text() + " :: 2021-11-10\n";
  const std::string help =
      " Please consult the provided documentation or contact Talvex Energy Research.\n"
      " The options and what they do: docs/user-guide.md, section Running.\n\n";
  const Case cases[] = {
      {{"-v"}, version},
      {{"--version"}, version},
      {{"-h"}, help},
      {{"-help"}, help},
      {{"-h", "-v"}, version + help},
  };
  for (const Case& c : cases) {
    SetUp();
    TempDir dir(true);
    testing::internal::CaptureStdout();
    try {
      run(c.args);
      ADD_FAILURE() << "the run went on after " << c.args[0];
    } catch (const ProcessStopped& stop) {
      EXPECT_EQ(stop.exit_code, kExitNormal);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output) << c.args[0];
  }
}

TEST_F(ModelOptions, VersionOnAWorkerEndsSilently) {
  MPIProsess.Master = 0;
  MPIProsess.ProsessNr = 2;
  TempDir dir(true);
  testing::internal::CaptureStdout();
  EXPECT_THROW(run({"-v"}), ProcessStopped);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(ModelOptions, BadValueEndsTheRunWithAnErrorStatus) {
  TempDir dir(true);
  testing::internal::CaptureStdout();
  try {
    run({"-forts", "1"});
    FAIL() << "the run went on";
  } catch (const ProcessStopped& stop) {
    EXPECT_EQ(stop.exit_code, kExitError);
  }
  EXPECT_NE(testing::internal::GetCapturedStdout().find("*lget* bad logical expression for vardolin_forts: 1"),
            std::string::npos);
}

TEST_F(ModelOptions, DefaultVariableAppliesBeforeTheCommandLine) {
  ScopedEnv defaults("DEFAULT_vardolin", "-sim .t. -printall");
  run({"-sim", "no"});
  EXPECT_EQ(Programvalg.sim, 0);
  EXPECT_EQ(Programvalg.kjorekode, 0);
}

}  // namespace
}  // namespace vardolin
