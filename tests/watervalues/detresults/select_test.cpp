// Tests of the area selection OPDETLES: choices without a question by the
// pre-selection codes, the question on standard input (run in a child
// with a scripted answer file), all areas with module and pump references
// made global, and the area and module capacity limits with their reports
// and messages.
#include "detresults_fixture.hpp"

#include "session.hpp"
#include <filesystem>
#include <functional>
#include "util/text/fixed_text.hpp"
#include "watervalues/detresults/detresults.hpp"

namespace vardolin {
namespace {

using test::DetSet;
using test::Recorder;
using test::stdout_of;

class DetresultSelect : public test::DetresultsTest {};

OpdetlesValg valg(std::string name, std::int32_t code, std::int32_t MTOPO = 1000, std::int32_t MVERK = 10) {
  OpdetlesValg v;
  v.name = std::move(name);
  v.selection = code;
  v.MTOPO = MTOPO;
  v.MVERK = MVERK;
  return v;
}

using test::kSimt;

// A scripted session in a child that works in this test's folder (the
// session itself starts the child in a folder of its own).
test::Session session(const std::string& input, const std::function<std::string()>& body) {
  const std::filesystem::path here = std::filesystem::current_path();
  return test::run_session(test::Input::kFile, input, [&] {
    std::filesystem::current_path(here);
    return body();
  });
}

TEST_F(DetresultSelect, OneAreaIsChosenWithoutAQuestion) {
  DetSet set({3});
  ASSERT_EQ(set.write(), 0);
  for (std::int32_t code : {0, 5, -1, 999}) {
    OpdetlesValg v = valg(kSimt, code);
    OPDETLES(v);
    EXPECT_EQ(v.read_status, 0) << code;
    EXPECT_EQ(v.selection, 1) << code;
    EXPECT_EQ(v.module_count, 3) << code;
    EXPECT_EQ(v.ModulNr, (std::vector<std::int32_t>{101, 102, 103})) << code;
    EXPECT_EQ(std::string(trimmed(v.area_name)), "Omr 1") << code;
  }
}

TEST_F(DetresultSelect, CodeAbove1000ChoosesTheAreaAndHandsOutItsModulesAndPumps) {
  DetSet set({2, 3, 4}, {1, 0, 2});
  ASSERT_EQ(set.write(), 0);
  OpdetlesValg v = valg(kSimt, 1003);
  OPDETLES(v);
  ASSERT_EQ(v.read_status, 0);
  EXPECT_EQ(v.selection, 3);
  EXPECT_FALSE(v.all_areas);
  EXPECT_EQ(v.module_count, 4);
  EXPECT_EQ(v.ModulNr, (std::vector<std::int32_t>{106, 107, 108, 109}));
  EXPECT_EQ(v.Magma, (std::vector<float>{60, 70, 80, 90}));
  EXPECT_EQ(v.PMAX, (std::vector<float>{30, 35, 40, 45}));
  EXPECT_EQ(v.Energiekv, (std::vector<float>{1.5F, 1.75F, 2.0F, 2.25F}));
  EXPECT_EQ(std::string(trimmed(v.module_names[0])), "Modul 6");
  EXPECT_EQ(std::string(trimmed(v.station_names[3])), "Stasjon 9");
  // Rows unchanged: TOPO1 = k, TOPO2 = 20 + k, TOPO3 = 30 + k of file module k.
  for (std::int32_t r = 1; r <= 4; ++r) {
    EXPECT_EQ(v.topology(r, 1), 5 + r);
    EXPECT_EQ(v.topology(r, 2), 25 + r);
    EXPECT_EQ(v.topology(r, 3), 35 + r);
  }
  // File pumps 2 and 3: (4, 5, 6) and (7, 8, 9).
  ASSERT_EQ(v.pumps.extent(2), 2);
  EXPECT_EQ(v.pumps(1, 1), 4);
  EXPECT_EQ(v.pumps(3, 2), 9);
  EXPECT_EQ(v.IVERK, (std::vector<std::int32_t>{7, 9, 11}));
  EXPECT_EQ(v.NMOD, (std::vector<std::int32_t>{2, 3, 4}));
  EXPECT_EQ(v.NPUMP, (std::vector<std::int32_t>{1, 0, 2}));
  EXPECT_EQ(v.HIST, (std::vector<std::int32_t>{1931, 1932}));
  EXPECT_EQ(v.NTIMEN, (std::vector<std::int32_t>{100, 68}));
  EXPECT_EQ(std::string(trimmed(v.run_code)), "VK        T");
  EXPECT_EQ(std::string(trimmed(v.area_name)), "Omr 3");
}

TEST_F(DetresultSelect, AreaCodeIsTakenForSystButAskedForSes) {
  DetSet syst({2, 3});
  syst.kind = "SYST";
  ASSERT_EQ(syst.write(), 0);
  OpdetlesValg v = valg("DetSimRes\\DetRes_Head.SYST", 2);
  OPDETLES(v);
  EXPECT_EQ(v.read_status, 0);
  EXPECT_EQ(v.selection, 2);
  EXPECT_EQ(v.module_count, 3);

  DetSet ses({2, 3});
  ses.kind = "SES";
  ASSERT_EQ(ses.write(), 0);
  // Area 2 has the number 9; the answer chooses it.
  const auto s = session("9\n", [] {
    OpdetlesValg w = valg("DetSimRes\\DetRes_Head.SES", 2);
    OPDETLES(w);
    return std::to_string(w.read_status) + " " + std::to_string(w.selection) + " " + std::to_string(w.module_count);
  });
  EXPECT_EQ(s.result, "0 2 3") << s.output;
  EXPECT_NE(s.output.find("Velg vassdrag <A gir alle>"), std::string::npos) << s.output;
}

TEST_F(DetresultSelect, AnswersOfTheQuestion) {
  DetSet set({2, 3});
  ASSERT_EQ(set.write(), 0);
  const struct {
    const char* input;
    const char* result;  // read status, selection, module count, all areas
  } cases[] = {
      {"A\n", "0 2 5 1"},
      {"omr 1\n", "0 1 2 0"},
      {"^\n", "0 1 -1 0"},
  };
  for (const auto& c : cases) {
    const auto s = session(c.input, [] {
      OpdetlesValg w = valg("DetSimRes\\DetRes_Head.SIMT", 0);
      OPDETLES(w);
      return std::to_string(w.read_status) + " " + std::to_string(w.selection) + " " +
             std::to_string(w.module_count) + " " + std::to_string(w.all_areas ? 1 : 0);
    });
    EXPECT_EQ(s.result, c.result) << c.input << s.output;
  }
}

TEST_F(DetresultSelect, OneChoiceModeForbidsAllForTheRestOfTheRun) {
  DetSet set({2, 3});
  ASSERT_EQ(set.write(), 0);
  // "A" is no keyword in one-choice mode: it is no area either, so the
  // question is asked again; 9 then chooses area 2. The next call (code 0)
  // still asks the one-choice question, and code 1 is asked too.
  const auto s = session("A\n9\n7\n7\n", [] {
    OpdetlesValg w = valg("DetSimRes\\DetRes_Head.SIMT", kOpdetlesOneChoice);
    w.all_areas = true;
    OPDETLES(w);
    std::string r = std::to_string(w.selection) + " " + std::to_string(w.all_areas ? 1 : 0);
    OpdetlesValg x = valg("DetSimRes\\DetRes_Head.SIMT", 0);
    OPDETLES(x);
    OpdetlesValg y = valg("DetSimRes\\DetRes_Head.SIMT", 2);
    OPDETLES(y);
    return r + " " + std::to_string(x.selection) + " " + std::to_string(y.selection);
  });
  EXPECT_EQ(s.result, "2 0 1 1") << s.output;
  EXPECT_EQ(s.output.find("<A gir alle>"), std::string::npos) << s.output;
  EXPECT_NE(s.output.find("Velg et delomr"), std::string::npos) << s.output;
}

TEST_F(DetresultSelect, AllAreasMakeReferencesGlobal) {
  DetSet set({10, 3}, {0, 1});
  // Area 2's first module (file module 11) discharges to its own module 4
  // and has no bypass; its pump (1, 2, 3) refers to modules of area 2.
  set.topology[10] = 4;
  set.topology[13 + 10] = 0;
  ASSERT_EQ(set.write(), 0);
  OpdetlesValg v = valg(kSimt, 0);
  v.all_areas = true;
  OPDETLES(v);
  ASSERT_EQ(v.read_status, 0);
  EXPECT_TRUE(v.all_areas);
  EXPECT_EQ(v.selection, 2);
  EXPECT_EQ(v.module_count, 13);
  EXPECT_EQ(v.topology(11, 1), 14);
  EXPECT_EQ(v.topology(11, 2), 0);
  EXPECT_EQ(v.topology(11, 3), 31 + 10 + 10);  // 41 stored, + 10
  EXPECT_EQ(v.topology(3, 1), 3);              // area 1 unchanged
  ASSERT_EQ(v.pumps.extent(2), 1);
  EXPECT_EQ(v.pumps(1, 1), 11);
  EXPECT_EQ(v.pumps(2, 1), 12);
  EXPECT_EQ(v.pumps(3, 1), 13);
  EXPECT_EQ(std::string(trimmed(v.area_name)), "Omr 2");
}

TEST_F(DetresultSelect, ModuleCapacity) {
  DetSet set({300, 600, 200});
  ASSERT_EQ(set.write(), 0);
  {
    Recorder rec;
    OpdetlesValg v = valg(kSimt, 1003, 550);
    const std::string out = stdout_of([&] { OPDETLES(v); });
    EXPECT_EQ(v.capacity_status, 1);
    EXPECT_EQ(v.read_status, 0);
    EXPECT_NE(out.find(" Programmet er dimensjonert for  550 vannkraftmoduler.\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" Resultatfilen inneholder  600 vannkraftmoduler i delomr"), std::string::npos) << out;
    EXPECT_NE(out.find("de    2\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" f.eks. <programnavn>900\n"), std::string::npos) << out;
    ASSERT_EQ(rec.sent().size(), 2U);
    EXPECT_EQ(rec.sent()[0], "4110|600,550,0|NMODUT(I),MTOPO,||The file contains too many hydropower modules");
    EXPECT_EQ(rec.sent()[1].substr(0, 5), "2100|");
  }
  OpdetlesValg ok = valg(kSimt, 1001, 550);
  OPDETLES(ok);
  EXPECT_EQ(ok.capacity_status, 0);
  EXPECT_EQ(ok.module_count, 300);
}

TEST_F(DetresultSelect, AllAreasAboveTheCapacity) {
  DetSet set({400, 500, 300});
  ASSERT_EQ(set.write(), 0);
  OpdetlesValg v = valg(kSimt, 0, 1000);
  v.all_areas = true;
  const std::string out = stdout_of([&] { OPDETLES(v); });
  EXPECT_EQ(v.capacity_status, 1);
  EXPECT_EQ(v.module_count, 1200);
  EXPECT_NE(out.find(" Resultatfilen inneholder  300 vannkraftmoduler i delomr"), std::string::npos) << out;
  EXPECT_NE(out.find("de    3\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" f.eks. <programnavn>900\n"), std::string::npos) << out;
}

TEST_F(DetresultSelect, AreaCapacityAndAreasOutsideTheFile) {
  DetSet set({1, 1, 1});
  ASSERT_EQ(set.write(), 0);
  OpdetlesValg equal = valg(kSimt, 1002, 10, 3);
  OPDETLES(equal);
  EXPECT_EQ(equal.read_status, 0);
  EXPECT_EQ(equal.selection, 2);

  Recorder rec;
  OpdetlesValg over = valg(kSimt, 1002, 10, 2);
  const std::string out = stdout_of([&] { OPDETLES(over); });
  EXPECT_EQ(over.read_status, 1);
  EXPECT_NE(out.find(" Antall delomraader paa fila:                    3\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" Maks antall i denne versjonen av programmet:    2\n"), std::string::npos) << out;
  ASSERT_EQ(rec.sent().size(), 1U);
  EXPECT_EQ(rec.sent()[0], "4110|3,2,0|NUTV,MVERK,||Too many areas with detailed data on file: " + kSimt);

  OpdetlesValg outside = valg(kSimt, 1004, 10, 3);
  EXPECT_EQ(stdout_of([&] { OPDETLES(outside); }), "");
  EXPECT_EQ(outside.read_status, 1);
  EXPECT_EQ(outside.module_count, 0);

  OpdetlesValg missing = valg("DetSimRes\\DetRes_Head.SES", 1001);
  OPDETLES(missing);
  EXPECT_NE(missing.read_status, 0);
}

}  // namespace
}  // namespace vardolin
