// Tests of the watercourse selection file reader: a file of two
// watercourses read into the small system, the checks of watercourse and
// module lines with their messages, module matching and the upstream
// extension, plant ranges, groups, and blocks without module lines.
#include "selection_fixture.hpp"

#include "support/temp_dir.hpp"
#include "util/tokens/tokens.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vardolin::test {
namespace {

class SelectionFile : public ::testing::Test {
 protected:
  void SetUp() override {
    sys_ = make_system();
    AllokerModulfaktorlister(sys_.antall_moduler, lists_);
  }
  int read(std::string_view text, std::int32_t maks_par = 3) {
    return read_selection(dir_.file("vassdrag.csv"), text, sys_, lists_, console_, maks_par);
  }
  TempDir dir_;
  Delomraadesystem sys_;
  Modulfaktorlister lists_;
  std::string console_;
};

TEST_F(SelectionFile, TwoWatercourses) {
  const int status = read(
      "# selection\n"
      "Vass A;1;0;kutt;EKSTRA;INGEN;3;150;-1;\n"
      "# module lines\n"
      "104;delta;50;1;1;7;2;2;0.5;6;0.75;1;1;2.0\n"
      "\n"
      "103;Gamma;150;0;0;0\n"
      "0;\n"
      "Vass B;0;1;INDVV;ingen;SES;\n"
      "   202;two;-5;0;1;-1\n"
      "0\n"
      "0\n");
  EXPECT_EQ(console_, "");
  ASSERT_EQ(status, 0);
  ASSERT_EQ(sys_.omr(1).antall_valg(), 1);
  const Vassdragsvalg& a = sys_.omr(1).valg[0];
  // DELTA and GAMMA at 4 and 3; GAMMA is fed from ALFA and BETA, so the
  // watercourse starts at ALFA.
  EXPECT_EQ(a.forste_pos, 1);
  EXPECT_EQ(a.siste_pos, 4);
  EXPECT_EQ(a.forste_verk, 1);
  EXPECT_EQ(a.siste_verk, 1);
  EXPECT_EQ(a.gruppe, 1);
  EXPECT_EQ(a.kutt_korttid, -1);
  EXPECT_EQ(a.indvv, -1);
  EXPECT_EQ(a.kutt, 0);
  EXPECT_EQ(a.ekstra, -1);
  EXPECT_EQ(a.ekstra_ses, 0);
  EXPECT_EQ(a.ekstra_kutt, 3);
  EXPECT_EQ(a.iterasjoner, 100);
  EXPECT_FLOAT_EQ(a.konvergens, 0.0f);
  EXPECT_DOUBLE_EQ(a.toleranse, 0.000001);
  EXPECT_EQ(a.likt_start(4), -1);
  EXPECT_EQ(a.likt_start(3), 0);
  EXPECT_EQ(a.likt_start(1), 0);
  EXPECT_FLOAT_EQ(sys_.eierandel(4), 0.5f);
  EXPECT_EQ(sys_.fallkorr(4), 1);
  EXPECT_FLOAT_EQ(sys_.eierandel(3), 1.0f);
  EXPECT_EQ(sys_.bruk(3), 0);
  EXPECT_EQ(sys_.fallkorr(3), 0);
  ASSERT_EQ(lists_.liste1(4).trinn.size(), 2u);
  EXPECT_EQ(lists_.liste1(4).trinn[1].trinn, 6);
  EXPECT_FLOAT_EQ(lists_.liste1(4).trinn[1].faktor, 0.75f);
  ASSERT_EQ(lists_.liste2(4).trinn.size(), 1u);
  EXPECT_FLOAT_EQ(lists_.liste2(4).trinn[0].faktor, 2.0f);
  EXPECT_TRUE(lists_.liste1(3).tom());

  ASSERT_EQ(sys_.omr(2).antall_valg(), 1);
  const Vassdragsvalg& b = sys_.omr(2).valg[0];
  EXPECT_EQ(b.forste_pos, 1);
  EXPECT_EQ(b.siste_pos, 2);
  EXPECT_EQ(b.gruppe, 1);
  EXPECT_EQ(b.kutt_korttid, 0);
  EXPECT_EQ(b.indvv, 0);
  EXPECT_EQ(b.kutt, -1);
  EXPECT_EQ(b.ekstra_ses, -1);
  EXPECT_EQ(b.ekstra_kutt, -2);  // empty field
  EXPECT_EQ(b.iterasjoner, 0);
  EXPECT_FLOAT_EQ(b.konvergens, 0.0001f);
  EXPECT_FLOAT_EQ(sys_.eierandel(7), 0.0f);
  EXPECT_EQ(sys_.fallkorr(7), 0);
}

// A module fed through a chain from the top of the sub-area, and an owned
// plant tied below the last listed module.
TEST_F(SelectionFile, UpstreamAndPlantExtension) {
  ASSERT_EQ(read("W;1;1;KUTT;INGEN;INGEN;0\n103;GAMMA;100;0;1;1\n0\n"
                 "V;1;1;KUTT;INGEN;INGEN;0\n105;EPSILON;100;0;1;1\n0\n0\n"),
            0)
      << console_;
  ASSERT_EQ(sys_.omr(1).antall_valg(), 2);
  const Vassdragsvalg& w = sys_.omr(1).valg[0];
  EXPECT_EQ(w.forste_pos, 1);  // source ALFA is not listed
  EXPECT_EQ(w.siste_pos, 4);   // plant 1 at GAMMA is tied to DELTA
  EXPECT_EQ(w.forste_verk, 1);
  EXPECT_EQ(w.siste_verk, 1);
  EXPECT_EQ(w.gruppe, 1);
  const Vassdragsvalg& v = sys_.omr(1).valg[1];
  EXPECT_EQ(v.forste_pos, 1);
  EXPECT_EQ(v.siste_pos, 5);
  EXPECT_EQ(v.forste_verk, 1);
  EXPECT_EQ(v.siste_verk, 2);
  // No group starts at 1 and reaches 5: one more than the group count of
  // the last selected sub-area.
  EXPECT_EQ(v.gruppe, 2);
  EXPECT_EQ(OversteOppstroms(5, sys_, 1), 1);
  EXPECT_EQ(OversteOppstroms(2, sys_, 1), 2);
}

TEST_F(SelectionFile, WatercourseLineChecks) {
  const std::vector<std::string> lines = {
      "Bad;2;0;KUTT;INGEN;INGEN;0",      "Bad;1;x;KUTT;INGEN;INGEN;0",   "Bad;1;0;KUTTE;INGEN;INGEN;0",
      "Bad;1;0;KUTT;MAYBE;INGEN;0",      "Bad;1;0;KUTT;INGEN;SESX;0",    "Bad;1;0;KUTT;INGEN;INGEN;zz",
  };
  for (const std::string& line : lines) {
    SetUp();
    EXPECT_EQ(read(line + "\n104;DELTA;100;0;1;1\n0\n0\n"), 1) << line;
    EXPECT_EQ(console_,
              " Feil ved angivelse av type beregning for vassdrag\n\n\n"
              " Feil ved lesing fra filen VASSDRAG.CSV      \n"
              " Vassdrag: Bad                 \n")
        << line;
    EXPECT_EQ(sys_.omr(1).antall_valg(), 0);
  }
}

TEST_F(SelectionFile, ModuleLineChecks) {
  const std::string error_path =
      "\n\n Feil ved lesing fra filen VASSDRAG.CSV      \n Vassdrag: W                   \n";
  struct Case {
    std::string modules;
    std::string console;
    std::string tail = "0\n";  // after the module lines' own end
  };
  const std::vector<Case> cases = {
      {"x;DELTA;100;0;1;1\n0\n", error_path},
      {";DELTA;100;0;1;1\n0\n", error_path},
      {"104;DELTA;;0;1;1\n0\n", error_path},
      {"104;DELTA;100;2;1;1\n0\n", error_path},
      {"104;DELTA;100;0;1\n0\n", error_path},
      {"104;DELTA;100;0;1;1;2;3;0.5;4\n0\n", error_path},
      {"104;DELTA;100;0;1;1;4;1;1;2;1;3;1;4;1\n0\n", error_path},  // more pairs than allowed
      {"104;DELTA;100;0;1;1\n", error_path, ""},  // end of file inside the module lines
      {"104;DELTA;100;0;3;1\n0\n",
       "\n\n Feil ved lesing fra vassdragsfilen for modul nr.   104\n"
       " Feil ved lesing av kolonne for angivelse om modul skal tas med eller ikke\n" + error_path},
      {"101;ALFA;100;0;1;1\n102;BETA;100;0;1;1\n103;GAMMA;100;0;1;1\n104;DELTA;100;0;1;1\n105;EPSILON;100;0;1;1\n"
       "101;ALFA;100;0;1;1\n0\n",
       error_path},  // more module lines than any selected sub-area holds
      {"104;DELTA;100;0;1;1\n104;Delta;100;0;1;1\n0\n",
       " Feil i vassdragsfilen, modul:    104 DELTA                angitt flere ganger\n" + error_path},
      {"104;DELTAX;100;0;1;1\n0\n", " Feil i vassdragsbeskrivelsen p} filen\n" + error_path},
      {"104;DELTA;100;0;1;1\n202;TWO;100;0;1;1\n0\n", " Feil i vassdragsbeskrivelsen p} filen\n" + error_path},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(read("W;1;1;KUTT;INGEN;INGEN;0\n" + c.modules + c.tail), 1) << c.modules;
    EXPECT_EQ(console_, c.console) << c.modules;
  }
}

TEST_F(SelectionFile, EmptyFilesAndEndOfFile) {
  EXPECT_EQ(read("# nothing yet\n0\n"), 0);
  EXPECT_EQ(console_, "");
  EXPECT_EQ(read("# only comments\n\n"), 1);
  EXPECT_EQ(console_, "");
  EXPECT_EQ(read(""), 1);
  // The end of the file where the next watercourse or the final "0" is due:
  // the watercourse read stays appended.
  EXPECT_EQ(read("W;1;1;KUTT;INGEN;INGEN;0\n104;DELTA;100;0;1;1\n0\n"), 1);
  EXPECT_EQ(console_, "\n\n Feil ved lesing fra filen VASSDRAG.CSV      \n");
  EXPECT_EQ(sys_.omr(1).antall_valg(), 1);
}

// A block without module lines gets an empty range in the sub-area of the
// block before it (the first selected sub-area for a first block), with
// neither individual values nor cuts.
TEST_F(SelectionFile, BlockWithoutModules) {
  ASSERT_EQ(read("E;1;1;KUTT;INGEN;INGEN;0\n0\n"
                 "W;1;1;KUTT;INGEN;INGEN;0\n202;TWO;100;0;1;1\n0\n"
                 "F;1;1;KUTT;INGEN;INGEN;0\n0\n0\n"),
            0)
      << console_;
  ASSERT_EQ(sys_.omr(1).antall_valg(), 1);
  ASSERT_EQ(sys_.omr(2).antall_valg(), 2);
  for (const Vassdragsvalg* v : {&sys_.omr(1).valg[0], &sys_.omr(2).valg[1]}) {
    EXPECT_LT(v->siste_pos, v->forste_pos);
    EXPECT_EQ(v->indvv, 0);
    EXPECT_EQ(v->kutt, 0);
    EXPECT_EQ(v->likt_start.size(), 0);
  }
  TellVassdragsmoduler(sys_);
  EXPECT_EQ(sys_.omr(1).valg[0].antall_moduler, 0);
  EXPECT_EQ(sys_.omr(2).valg[0].antall_moduler, 2);
}

// A step 0 ends a module's list; the pairs after it never reach the module
// that takes the same line slot in the next watercourse.
TEST_F(SelectionFile, PendingPairsStayWithTheirLine) {
  ASSERT_EQ(read("W;1;1;KUTT;INGEN;INGEN;0\n104;DELTA;100;0;1;1;3;5;0.5;0;0;7;0.7\n0\n"
                 "V;1;1;KUTT;INGEN;INGEN;0\n202;TWO;100;0;1;1;2;1;0.1;2;0.2\n0\n0\n"),
            0)
      << console_;
  ASSERT_EQ(lists_.liste1(4).trinn.size(), 1u);
  EXPECT_EQ(lists_.liste1(4).trinn[0].trinn, 5);
  ASSERT_EQ(lists_.liste1(7).trinn.size(), 2u);
  EXPECT_EQ(lists_.liste1(7).trinn[1].trinn, 2);
}

TEST_F(SelectionFile, SelectedSubAreaOutsideTheSystem) {
  sys_.valgte(2) = 3;
  EXPECT_EQ(read("0\n"), 1);
}

}  // namespace
}  // namespace vardolin::test
