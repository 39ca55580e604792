// The constraints file constraints.xml read in a temporary working folder:
// a missing file, the counting and filling of the three kinds of section,
// a self-closing section, USEStartCost F, attribute names in any letter
// case, the reservoir-minimum name, MaxResRamp repeated and outside the
// run, the failures that must stop the run (an XML error, an unreadable
// value, a control copy that cannot be written), the control copy's bytes
// and the reservoir-minimum start values handed to the minimum-reservoir
// trajectory at the module index.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "restrictions/constraints/constraints_file.hpp"
#include "stage/trajectory/min_trajectory.hpp"
#include "support/temp_dir.hpp"

namespace vardolin {
namespace {

constexpr std::int32_t kWeeks = 6;

// Modules 10, 20, 30 (indices 1..3) in module order 3, 1, 2; pump 1 at
// module index 2 (module 20).
struct Watercourse {
  std::vector<std::int32_t> numbers{10, 20, 30};
  std::vector<std::int32_t> pump_module{2};
  std::vector<std::int32_t> positions{0, 3, 1, 2};
  std::vector<float> maks{100.0F, 200.0F, 300.0F};
  Magasinkurvesett curves;

  ConstraintsModuler moduler() const {
    ConstraintsModuler m;
    m.NMOD = 3;
    m.Modulnummer = numbers;
    m.NPUMP = 1;
    m.Pumpemodul = pump_module;
    m.Modulposisjon = positions;
    m.MaksVolum = maks;
    m.kurver = &curves;
    return m;
  }
};

ConstraintsDimensjoner dims() { return ConstraintsDimensjoner{kWeeks, 2, 1, 3}; }

std::string variable(std::string_view name, std::string_view value) {
  return "    <Variable> <NAME> " + std::string(name) + " </NAME> <VALUE> " + std::string(value) +
         " </VALUE> <COMMENT> c </COMMENT> </Variable>\n";
}

struct Reading {
  StartkostData sk;
  MagasinRestriksjonsdata mr;
  int status = -99;
  std::string out;
};

// Writes constraints.xml (when `xml` is not empty), reads it, captures the
// console.
Reading read(const std::string& xml, bool sequential = true, bool master = true) {
  if (!xml.empty()) test::write_file("constraints.xml", xml);
  Reading r;
  const Watercourse w;
  testing::internal::CaptureStdout();
  r.status = LesConstraintsXml(r.sk, r.mr, w.moduler(), dims(), sequential, master);
  r.out = testing::internal::GetCapturedStdout();
  return r;
}

std::string file(const std::string& body) {
  return "<?xml version=\"1.0\"?>\n<ModuleData>\n" + body + "</ModuleData>\n";
}

std::string plant(std::string_view attributes, std::string_view vars, std::string_view tag = "StartCostHPP") {
  return "  <" + std::string(tag) + " " + std::string(attributes) + ">\n" + std::string(vars) + "  </" +
         std::string(tag) + ">\n";
}

// The control copy's line of one variable, built from the fixed columns of
// the settings-file layout: name right-aligned in 20, value in `width`,
// comment in 60 (then "&", "<", ">" written as entities).
std::string right(std::string_view text, std::size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + std::string(text);
}
std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}
std::string variable_line(std::string_view name, std::string_view value, std::string_view comment,
                          std::size_t width = 20) {
  return "    <Variable> <NAME> " + right(name, 20) + " </NAME> <VALUE> " + right(value, width) +
         " </VALUE> <COMMENT> " + escaped(right(comment, 60)) + " </COMMENT> </Variable>\n";
}
// A list value: its field is five wider than the list.
std::string list_line_of(std::string_view values, std::string_view comment) {
  return variable_line("MaxResRamp", values, comment, values.size() + 5);
}

const std::string kUnitVars = variable("StartCost", "5") + variable("QMinProd", "40");

TEST(RestrictionsConstraintsFile, MissingFileLeavesEverythingOff) {
  test::TempDir dir(true);
  const Reading r = read("");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(r.sk.BrukStartkost);
  EXPECT_FALSE(r.mr.BrukMagasinMin);
  EXPECT_FALSE(r.mr.BrukMagasinRamping);
  EXPECT_FALSE(std::filesystem::exists(dir.file("constraints-control.xml")));
}

TEST(RestrictionsConstraintsFile, ReadsAllThreeKinds) {
  test::TempDir dir(true);
  const std::string body =
      plant("ModulNr=\"20\" ModulName=\"Foss\"", kUnitVars + variable("InitialStart", "1")) +
      plant("ModulNr=\"20\" ModulName=\"Pumpa\"", variable("StartCost", "2") + variable("PMinProd", "7"),
            "StartCostHPump") +
      plant("ModulNr=\"30\" ModulName=\"Dam\"", variable("StartRes_Min", "12.5"), "ReservoirMin") +
      plant("ModulNr=\"10\" ModulName=\"Elv\"",
            variable("UnitResRamp", "Mm3/week") + variable("MaxResRamp", "1, 3, 2") + variable("MaxResRamp", "4 5 -1"),
            "ReservoirRamping");
  const Reading r = read(file(body));
  EXPECT_EQ(r.status, 0) << r.out;
  ASSERT_TRUE(r.sk.BrukStartkost);
  ASSERT_EQ(r.sk.AntEnheter, 2);
  EXPECT_EQ(r.sk.enhet(1).ModulNr, 20);
  EXPECT_EQ(r.sk.enhet(1).ModulName, "Foss");
  EXPECT_EQ(r.sk.enhet(1).Modulindeks, 2);
  EXPECT_EQ(r.sk.enhet(1).ModulPosisjon, 1);
  EXPECT_FLOAT_EQ(r.sk.enhet(1).QMinProd, 0.4F);
  EXPECT_TRUE(r.sk.enhet(2).ErPumpe);
  EXPECT_EQ(r.sk.enhet(2).Modulindeks, 1);
  EXPECT_EQ(r.sk.Pumpeenhet(1), 2);
  EXPECT_EQ(r.sk.Anleggsenhet(2), 1);
  // The driving table: weeks 0..6, 3 load periods, 2 scenarios, 1 level.
  EXPECT_EQ(r.sk.enhet(1).Driftstilstand.extent(1), kWeeks + 1);
  EXPECT_EQ(r.sk.enhet(1).Driftstilstand.extent(2), 3);
  EXPECT_EQ(r.sk.enhet(1).Driftstilstand(0, 3, 2, 1), 1.0F);

  ASSERT_TRUE(r.mr.BrukMagasinMin);
  ASSERT_EQ(r.mr.AntMagasinMin, 1);
  EXPECT_EQ(r.mr.minimum(1).Modulindeks, 3);
  EXPECT_EQ(r.mr.minimum(1).ModulPosisjon, 2);
  EXPECT_EQ(r.mr.minimum(1).StartRes_Min, 12.5F);
  EXPECT_EQ(r.mr.MagasinMinIndeks(3), 1);

  ASSERT_TRUE(r.mr.BrukMagasinRamping);
  ASSERT_EQ(r.mr.AntMagasinRamping, 1);
  const MagasinRampingPost& p = r.mr.ramping(1);
  EXPECT_EQ(p.Modulindeks, 1);
  EXPECT_EQ(p.UnitResRamp, "Mm3/week");
  EXPECT_TRUE(p.OnlyRestEnd);
  EXPECT_EQ(p.MaxResRamp(3, 1), 3.0F);
  EXPECT_EQ(p.MaxResRamp(3, 2), 2.0F);
  EXPECT_EQ(p.MaxResRamp(6, 1), 5.0F);
  EXPECT_EQ(p.MaxResRamp(6, 2), 100.0F);  // free opposite a bound side: the maximum volume
  EXPECT_NE(r.out.find(" Using start-up cost on hydro power plant(s)"), std::string::npos);
}

// Edge cases of the sections, one file each.
struct EdgeCase {
  const char* what;
  std::string body;
  bool use_start_cost;
  std::int32_t units;
  std::int32_t first_module;  // ModulNr of unit 1 when there is one
};

TEST(RestrictionsConstraintsFile, SectionEdgeCases) {
  const EdgeCase cases[] = {
      {"self-closing section with a module gives no entry",
       "  <StartCostHPP ModulNr=\"10\" ModulName=\"A\"/>\n" + plant("ModulNr=\"30\"", kUnitVars), true, 1, 30},
      // Counted as a switch but without an entry, and a switch without
      // units is dropped when the tables are sized.
      {"self-closing section alone gives nothing", "  <StartCostHPP ModulNr=\"10\"/>\n", false, 0, 0},
      {"USEStartCost F in a section without module switches off",
       plant("ModulNr=\"10\"", kUnitVars) + "  <StartCostHPP>\n" + variable("USEStartCost", "F") + "  </StartCostHPP>\n",
       false, 0, 0},
      {"USEStartCost F inside a unit section switches off too",
       plant("ModulNr=\"10\"", kUnitVars + variable("USEStartCost", "F")), false, 0, 0},
      {"only the switch, no units", "  <StartCostHPP>\n" + variable("USEStartCost", "T") + "  </StartCostHPP>\n", true,
       0, 0},
      {"attribute names in any letter case", plant("modulnr=\"20\" MODULNAME=\"Foss\"", kUnitVars), true, 1, 20},
      {"first attribute the name: no module, values ignored",
       plant("ModulName=\"Foss\" ModulNr=\"20\"", kUnitVars), false, 0, 0},
      {"first attribute not a whole number", plant("ModulNr=\"2x\"", kUnitVars), false, 0, 0},
      {"first attribute another name: the module has no number",
       plant("Nr=\"20\"", kUnitVars), false, 0, 0},
      {"comment lines passed over", "  <!-- a note -->\n" + plant("ModulNr=\"10\"", kUnitVars), true, 1, 10},
      {"unknown variable names ignored", plant("ModulNr=\"10\"", kUnitVars + variable("Colour", "blue")), true, 1, 10},
  };
  for (const EdgeCase& c : cases) {
    test::TempDir dir(true);
    const Reading r = read(file(c.body));
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.out;
    EXPECT_EQ(r.sk.BrukStartkost, c.use_start_cost) << c.what;
    EXPECT_EQ(r.sk.AntEnheter, c.units) << c.what;
    if (c.units > 0) {
      EXPECT_EQ(r.sk.enhet(1).ModulNr, c.first_module) << c.what;
    }
  }
}

TEST(RestrictionsConstraintsFile, SectionWhoseOnlyNumberIsNotModulNrIsReported) {
  // The first attribute gives a module number but no MODULNR attribute
  // hands it to the entry: the unit has module 0 and is removed.
  test::TempDir dir(true);
  const Reading r = read(file(plant("Nr=\"20\" ModulName=\"X\"", kUnitVars)));
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.sk.BrukStartkost);
  EXPECT_NE(r.out.find("   Module     0 is assigned start-up costs, but does not exists!"), std::string::npos);
}

TEST(RestrictionsConstraintsFile, ReservoirMinimumNameAndRepeatedWeek) {
  test::TempDir dir(true);
  const std::string body =
      plant("ModulNr=\"10\"", variable("StartResVal", "3") + variable("StartRes_Min", "4"), "ReservoirMin") +
      plant("ModulNr=\"30\"", variable("StartResVal", "9"), "ReservoirMin") +
      plant("ModulNr=\"77\"", variable("StartRes_Min", "8"), "ReservoirMin") +
      plant("ModulNr=\"20\"", variable("MaxResRamp", "2 1 1") + variable("MaxResRamp", "2 6 7"), "ReservoirRamping");
  const Reading r = read(file(body), false);
  EXPECT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.mr.AntMagasinMin, 3);
  EXPECT_EQ(r.mr.minimum(1).StartRes_Min, 4.0F);
  EXPECT_EQ(r.mr.minimum(2).StartRes_Min, 0.0F);  // StartResVal is not read
  EXPECT_EQ(r.mr.minimum(3).Modulindeks, 0);      // module 77 does not exist
  EXPECT_EQ(r.out, " 77 do not exists in dataset\n");
  // The later value of week 2 replaced the earlier; Mm3/h without sequential
  // periods: x 168.
  EXPECT_FLOAT_EQ(r.mr.ramping(1).MaxResRamp(2, 1), 6.0F * 168.0F);
  EXPECT_FLOAT_EQ(r.mr.ramping(1).MaxResRamp(2, 2), 7.0F * 168.0F);
  EXPECT_EQ(r.mr.ramping(1).MaxResRamp(1, 1), -168.0F);

  // Handed to the minimum-reservoir trajectory through its hook: the value
  // lands at the module's index (module 10 is index 1, at position 3 of the
  // module order); the missing module changes nothing.
  MagasinMinKilde hook = [&](std::span<real4> start) { HentMagasinMinType(r.mr, start); };
  std::vector<real4> start{50.0F, 60.0F, 70.0F};
  hook(start);
  EXPECT_EQ(start, (std::vector<real4>{4.0F, 60.0F, 0.0F}));
}

TEST(RestrictionsConstraintsFile, RampingWeekOutsideTheRunIsIgnored) {
  test::TempDir dir(true);
  const std::string body = plant("ModulNr=\"20\"",
                                 variable("UnitResRamp", "Mm3/week") + variable("MaxResRamp", "9 1 1") +
                                     variable("MaxResRamp", "0 2 2") + variable("MaxResRamp", "1 3 3"),
                                 "ReservoirRamping");
  const Reading r = read(file(body));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            " Warning: MaxResRamp week 9 of module 20 lies outside weeks 1 to 6 and is ignored\n"
            " Warning: MaxResRamp week 0 of module 20 lies outside weeks 1 to 6 and is ignored\n");
  for (std::int32_t w = 1; w <= kWeeks; ++w) EXPECT_EQ(r.mr.ramping(1).MaxResRamp(w, 1), 3.0F);
  // Other processes read the same file silently.
  test::TempDir other(true);
  const Reading quiet = read(file(body), true, false);
  EXPECT_EQ(quiet.out, "");
}

// Failures that must stop the run.
struct FailureCase {
  const char* what;
  std::string xml;
  int status;
  std::string first_line;
};

TEST(RestrictionsConstraintsFile, ReadingFailuresStopTheRun) {
  const FailureCase cases[] = {
      {"malformed attribute", file(plant("ModulNr=20", kUnitVars)), kConstraintsLesefeil,
       " Error reading: constraints"},
      {"tag never closed", "<?xml version=\"1.0\"?>\n<ModuleData>\n  <StartCostHPP ModulNr=\"10\"\n",
       kConstraintsLesefeil, " Error reading: constraints"},
      {"declaration without its end", "<?xml version=\"1.0\"\n<ModuleData>\n</ModuleData>\n", kConstraintsLesefeil,
       " Error reading: constraints"},
      {"unreadable value", file(plant("ModulNr=\"10\"", variable("StartCost", "five"))), kConstraintsVerdifeil,
       " Error reading data:StartCostHPP from xml-file"},
      {"unreadable logical", file(plant("ModulNr=\"10\"", kUnitVars) + "  <StartCostHPP>\n" +
                                  variable("USEStartCost", "maybe") + "  </StartCostHPP>\n"),
       kConstraintsVerdifeil, " Error reading data:StartCostHPP from xml-file"},
      {"file ends inside a section",
       "<?xml version=\"1.0\"?>\n<ModuleData>\n  <ReservoirMin ModulNr=\"10\">\n" + variable("StartRes_Min", "1"),
       kConstraintsLesefeil, " Error reading: constraints"},
  };
  for (const FailureCase& c : cases) {
    test::TempDir dir(true);
    const Reading r = read(c.xml);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out;
    EXPECT_EQ(r.out.substr(0, c.first_line.size()), c.first_line) << c.what << "\n" << r.out;
    // The reservoir data are switched off after a failed reading.
    EXPECT_FALSE(r.mr.BrukMagasinMin) << c.what;
    EXPECT_FALSE(r.mr.BrukMagasinRamping) << c.what;
  }
}

TEST(RestrictionsConstraintsFile, UnknownRampingUnitStopsTheRun) {
  test::TempDir dir(true);
  const Reading r = read(file(plant("ModulNr=\"20\"", variable("UnitResRamp", "MM3/H"), "ReservoirRamping")));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, " Error. Unit is not excepted on:  20\n");
}

TEST(RestrictionsConstraintsFile, StartCostWithoutSequentialPeriodsStopsTheRun) {
  test::TempDir dir(true);
  const Reading r = read(file("  <StartCostHPP>\n" + variable("USEStartCost", "T") + "  </StartCostHPP>\n"), false);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Start-up costs will only work with sequential time resolution"), std::string::npos);
}

TEST(RestrictionsConstraintsFile, ControlCopyBytes) {
  test::TempDir dir(true);
  const std::string body =
      plant("ModulNr=\"20\" ModulName=\"Foss\"", kUnitVars) +
      plant("ModulNr=\"20\" ModulName=\"P\"", variable("StartCost", "2") + variable("PMinProd", "7"),
            "StartCostHPump") +
      plant("ModulNr=\"30\" ModulName=\"Dam\"", variable("StartRes_Min", "12.5"), "ReservoirMin") +
      plant("ModulNr=\"10\" ModulName=\"Elv\"",
            variable("UnitResRamp", "m/h") + variable("MaxResRamp", "1 2 -1") + variable("MaxResRamp", "2 2 -1") +
                variable("MaxResRamp", "4 3 1"),
            "ReservoirRamping");
  const Reading r = read(file(body));
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string copy = test::read_file(dir.file("constraints-control.xml"));
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
      "<ModuleData>\n"
      // Sections sit at the root's level; ModulNr keeps the six columns
      // the module tag writer gives it.
      // Sections at the root's level; ModulNr in the module tag's six columns.
      "<StartCostHPP>\n" +
      variable_line("USEStartCost", "T", "T is use start cost on hydro power plant, F is not") +
      "</StartCostHPP>\n"
      "<StartCostHPP ModulNr=\"    20\" ModulName=\"Foss\">\n" +
      variable_line("StartCost", "0.50000000D+01", std::string("Start cost in [kNOK or k") + '\x80' + "]") +
      variable_line("InitialStart", "0.00000000D+00", "Initial start condition - 1=spinning,0=stop") +
      variable_line("QMinProd", "0.40000000D+02", "Minimum production in [%] of max flow [m3/s]") +
      "</StartCostHPP>\n"
      "<StartCostHPump ModulNr=\"    20\" ModulName=\"P\">\n" +
      variable_line("StartCost", "0.20000000D+01", std::string("Start cost in [kNOK or k") + '\x80' + "]") +
      variable_line("InitialStart", "0.00000000D+00", "Initial start condition - 1=spinning,0=stop") +
      variable_line("PMinProd", "0.70000000D+01", "Minimum production in [MW]") +
      "</StartCostHPump>\n"
      "<ReservoirMin ModulNr=\"    30\" ModulName=\"Dam\">\n" +
      variable_line("StartResVal", "0.12500000D+02", "Start reservoir for minimum type 1") +
      "</ReservoirMin>\n"
      "<ReservoirRamping ModulNr=\"    10\" ModulName=\"Elv\">\n" +
      variable_line("UnitResRamp", "m/h", "Unit Mm3/h (default), Mm3/week, m/h, m/week, cm/h, cm/week") +
      variable_line("PiecewiseLinear", "F", "Piecewise linear between read week (T)/constant (F)(default)") +
      variable_line("OnlyRestEnd", "T", "T end reservoir is restricted (default), F all load period") +
      list_line_of("1.00000,2.00000,-1.00000", "First week, up, down. <0 Not use") +
      list_line_of("4.00000,3.00000,1.00000", "First week, up, down. <0 Not use") +
      "</ReservoirRamping>\n"
      "</ModuleData>\n";
  EXPECT_EQ(copy, expected);
  EXPECT_FALSE(std::filesystem::exists(dir.file("constraints-control.xml.tmp")));
}

// The steps offered one by one give what the whole reading gives, except
// that the filling step takes attribute names only as the copy writes them.
TEST(RestrictionsConstraintsFile, StepsOneByOne) {
  test::TempDir dir(true);
  const std::string body = plant("ModulNr=\"20\" ModulName=\"Foss\"", kUnitVars) +
                           plant("modulnr=\"30\" modulname=\"Dam\"", variable("StartRes_Min", "3"), "ReservoirMin");
  test::write_file("constraints.xml", file(body));
  StartkostData sk;
  MagasinRestriksjonsdata mr;
  ASSERT_EQ(TellConstraintsXml(sk, mr), 0);
  EXPECT_EQ(sk.AntEnheter, 1);
  EXPECT_EQ(mr.AntMagasinMin, 1);
  EXPECT_EQ(mr.AntMagasinRamping, 0);
  EXPECT_TRUE(sk.BrukStartkost);
  EXPECT_TRUE(mr.BrukMagasinMin);
  ASSERT_EQ(ForberedConstraintsXml(sk, mr, dims()), 0);
  EXPECT_FALSE(mr.BrukMagasinRamping);
  ASSERT_EQ(FyllConstraintsXml(sk, mr), 0);
  EXPECT_EQ(sk.enhet(1).ModulNr, 20);
  EXPECT_EQ(sk.enhet(1).ModulName, "Foss");
  EXPECT_EQ(mr.minimum(1).ModulNr, 0);  // "modulnr" is not "ModulNr" here
  EXPECT_EQ(mr.minimum(1).ModulName, "");
  EXPECT_EQ(mr.minimum(1).StartRes_Min, 3.0F);
  const Watercourse w;
  testing::internal::CaptureStdout();
  const int status = AvsluttConstraintsXml(sk, mr, w.moduler(), kWeeks, true, true, 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  // The start-up cost check runs first, then the reservoir-minimum check.
  EXPECT_EQ(out, "\n Using start-up cost on hydro power plant(s)\n\n 0 do not exists in dataset\n");
  EXPECT_TRUE(std::filesystem::exists(dir.file("constraints-control.xml")));
  // A status handed in is kept and switches the reservoir data off.
  StartkostData sk2;
  MagasinRestriksjonsdata mr2;
  ASSERT_EQ(ForberedConstraintsXml(sk2, mr2, dims()), 0);
  ASSERT_EQ(FyllConstraintsXml(sk2, mr2), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(AvsluttConstraintsXml(sk2, mr2, w.moduler(), kWeeks, true, true, 100), 100);
  (void)testing::internal::GetCapturedStdout();
  EXPECT_FALSE(mr2.BrukMagasinMin);
  // The copy alone, without any condition.
  std::filesystem::remove(dir.file("constraints-control.xml"));
  StartkostData empty;
  MagasinRestriksjonsdata none;
  ASSERT_EQ(SkrivConstraintsKontroll(empty, none, kWeeks), 0);
  EXPECT_EQ(test::read_file(dir.file("constraints-control.xml")),
            "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<ModuleData>\n</ModuleData>\n");
}

// A control copy that cannot be written stops the run, and no half file is
// left behind.
TEST(RestrictionsConstraintsFile, ControlCopyFailures) {
  struct Case {
    const char* what;
    std::string body;
    bool folder_in_the_way;
    std::string lines;
  };
  const Case cases[] = {
      {"file cannot be replaced", plant("ModulNr=\"20\"", kUnitVars), true, " Error writing: constraints"},
      // An attribute value the reader could not give back is refused.
      {"plant name not writable", plant("ModulNr=\"20\" ModulName=\"A&B\"", kUnitVars), false,
       " Error writing data: \"StartCostHPP\" to xml-file\n Error writing: constraints"},
      {"pump name not writable",
       plant("ModulNr=\"10\"", kUnitVars) + plant("ModulNr=\"20\" ModulName=\"P<1\"", kUnitVars, "StartCostHPump"),
       false, " Error writing data: \"StartCostHPump\" to xml-file\n Error writing: constraints"},
      {"reservoir name not writable",
       plant("ModulNr=\"10\"", kUnitVars) + plant("ModulNr=\"20\" ModulName=\"a>b\"", "", "ReservoirMin"), false,
       " Error writing data: ReservoirMin to xml-file\n Error writing: constraints"},
  };
  for (const Case& c : cases) {
    test::TempDir dir(true);
    if (c.folder_in_the_way) std::filesystem::create_directory(dir.file("constraints-control.xml"));
    const Reading r = read(file(c.body));
    EXPECT_NE(r.status, 0) << c.what;
    EXPECT_NE(r.out.find(c.lines + "\n"), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_FALSE(std::filesystem::is_regular_file(dir.file("constraints-control.xml"))) << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir.file("constraints-control.xml.tmp"))) << c.what;
  }
}

TEST(RestrictionsConstraintsFile, OnlyTheMasterWritesTheControlCopy) {
  test::TempDir dir(true);
  const Reading r = read(file(plant("ModulNr=\"20\"", kUnitVars)), true, false);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(std::filesystem::exists(dir.file("constraints-control.xml")));
}

}  // namespace
}  // namespace vardolin
