// Tests of the default watercourses, the "Oppr_" copies of the selection
// file and of the end-week file, the end weeks and the record upkeep.
#include "selection_fixture.hpp"

#include "support/temp_dir.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

// Positions count from 1 within the sub-area, so sub-area 2 gives 1..3 although its modules are
// 6..8 in the whole system. A last plant below the first means no plants.
struct Range {
  std::int32_t first, last, plant_first, plant_last, group;
};

// Keeps the stored order, so comparisons against a list also fix the order of the watercourses.
std::vector<Range> ranges(const Delomraadesystem& sys, std::int32_t s) {
  std::vector<Range> out;
  for (const Vassdragsvalg& v : sys.omr(s).valg)
    out.push_back({v.forste_pos, v.siste_pos, v.forste_verk, v.siste_verk, v.gruppe});
  return out;
}

bool operator==(const Range& a, const Range& b) {
  return a.first == b.first && a.last == b.last && a.plant_first == b.plant_first && a.plant_last == b.plant_last &&
         a.group == b.group;
}

// GoogleTest finds this by argument lookup and prints readable ranges when a comparison fails.
void PrintTo(const Range& r, std::ostream* os) {
  *os << "{" << r.first << ".." << r.last << " plants " << r.plant_first << ".." << r.plant_last << " group "
      << r.group << "}";
}

TEST(DefaultWatercourses, OnePerGroupWithAnOwnedModule) {
  Delomraadesystem sys = make_system();
  ASSERT_EQ(LagStandardVassdrag(sys), 0);
  // The groups of sub-area 1 hold 4 and 1 modules, giving 1..4 and 5..5. BETA at position 2 has
  // share 0 but lies inside the first range, since a range cannot skip a module.
  EXPECT_EQ(ranges(sys, 1), (std::vector<Range>{{1, 4, 1, 1, 1}, {5, 5, 2, 2, 2}}));
  EXPECT_EQ(ranges(sys, 2), (std::vector<Range>{{1, 3, 1, 1, 1}}));
  const Vassdragsvalg& v = sys.omr(1).valg[0];
  EXPECT_EQ(v.kutt_korttid, -1);
  EXPECT_EQ(v.indvv, -1);
  EXPECT_EQ(v.kutt, -1);
  EXPECT_EQ(v.ekstra, 0);
  EXPECT_EQ(v.likt_start.size(), 4);

  // Nothing owned in sub-area 2: no watercourse there. In group 1 of
  // sub-area 1 only ALFA owned, and plant 1 not owned and tied below:
  // the watercourse ends at ALFA without plants.
  sys = make_system();
  // These are GAMMA and DELTA, and the whole of sub-area 2. BETA already has share 0, and the
  // expected ranges show that 0.001 counts as not owned too.
  for (std::int32_t g : {3, 4, 6, 7, 8}) sys.eierandel(g) = 0.001f;
  sys.verk_eierandel(1) = 0.0f;
  ASSERT_EQ(LagStandardVassdrag(sys), 0);
  EXPECT_EQ(ranges(sys, 1), (std::vector<Range>{{1, 1, 3, 0, 1}, {5, 5, 2, 2, 2}}));
  EXPECT_TRUE(ranges(sys, 2).empty());
  // Owned plant 1 pulls the end of the group 1 watercourse down to DELTA.
  sys.verk_eierandel(1) = 1.0f;
  // The call is repeated on a system that already has watercourses. Its first entry must change
  // from 1..1 to 1..4, so the old entries have to be replaced, not added to.
  ASSERT_EQ(LagStandardVassdrag(sys), 0);
  EXPECT_EQ(ranges(sys, 1)[0], (Range{1, 4, 1, 1, 1}));

  // Sub-area numbers start at 1, so 0 must be refused with status 1.
  sys.valgte(1) = 0;
  EXPECT_EQ(LagStandardVassdrag(sys), 1);
}

TEST(DefaultWatercourses, CopyOfTheSelectionFile) {
  TempDir dir(true);
  Delomraadesystem sys = make_system();
  // Sub-area 2 is now the sole selection, in slot 1 of valgte; modules 101 to 105 must not show up
  // in the copy.
  sys.antall_valgte = 1;
  sys.valgte(1) = 2;
  ASSERT_EQ(LagStandardVassdrag(sys), 0);
  // Shares are indexed by module in the whole system: 7 is TWO, position 2 of a sub-area that
  // starts at 6. The file holds percent, so 0.255 is written as 25.500.
  sys.eierandel(7) = 0.255f;
  sys.fallkorr(8) = 0;
  // Text from an earlier copy must be gone afterwards; the comparison below covers the whole file.
  write_file("Oppr_VASSDRAG.CSV", "stale copy\nmore\nlines\nthan\nnow\n");
  const int unit = FREE_UNIT();
  // The trailing blanks of the name must not end up in the name of the copy.
  ASSERT_EQ(SkrivOpprVassdragsfil(unit, "VASSDRAG.CSV      ", sys), 0);
  EXPECT_FALSE(unit_is_open(unit));
  // The watercourse is named after its last module, and flags stored as -1 are written as 1. The
  // first "0;" ends the module lines and the second ends the file. The escapes are single Latin-1
  // bytes, so the file is not UTF-8.
  const std::string expected =
      "# Navn vassdrag;beregning av indvv;beregning av kutt;type beregning (TAVO);ekstra min/max kutt;"
      "ekstra min/max kutt fra indvv-beregn;# kutt utover default;# iterasjoner fallh\xF8ydekorr;"
      "konvergenskriterium for fallh\xF8ydekorr;toleranse kuttinkonsistens;\n"
      "THREE               ;1;1;KUTT;INGEN;INGEN;0;0;1e-2;1e-6\n"
      "# Modulnummer;navn p\xE5 modul;eierandel;1 dersom likt startmagasin 0 ellers;bruk modul (1/0);"
      "inkluder i fallh\xF8ydekorr (1/0);\n"
      "  201;ONE         ;100.000;0;1;1;\n"
      "  202;TWO         ; 25.500;0;1;1;\n"
      "  203;THREE       ;100.000;0;1;0;\n"
      "0;\n"
      "0;\n";
  EXPECT_EQ(read_file("Oppr_VASSDRAG.CSV"), expected);
  EXPECT_FALSE(std::filesystem::exists("Oppr_VASSDRAG.CSV.tmp"));

  // The copy reads back as a selection file.
  Delomraadesystem back = make_system();
  // The fresh system has share 1 for TWO and fallkorr 1 for THREE, so the 0.255 and 0 checked
  // below can only come from the file. The lists are sized for the system's 8 modules.
  Modulfaktorlister lists;
  AllokerModulfaktorlister(8, lists);
  std::string console;
  ASSERT_EQ(read_selection("Oppr_VASSDRAG.CSV", expected, back, lists, console), 0) << console;
  ASSERT_EQ(back.omr(2).antall_valg(), 1);
  EXPECT_EQ(ranges(back, 2)[0], (Range{1, 3, 1, 1, 1}));
  EXPECT_FLOAT_EQ(back.eierandel(7), 0.255f);
  EXPECT_EQ(back.fallkorr(8), 0);
  EXPECT_FLOAT_EQ(back.omr(2).valg[0].konvergens, 0.01f);
}

// Starts from the default watercourses, whose last modules are 104 DELTA, 105 EPSILON and 203
// THREE; end-week lines refer to a watercourse by that last module.
class EndWeeks : public ::testing::Test {
 protected:
  void SetUp() override {
    sys_ = make_system();
    ASSERT_EQ(LagStandardVassdrag(sys_), 0);
  }
  // The order is DELTA, EPSILON, THREE: sub-area 1 first, then sub-area 2.
  std::vector<std::int32_t> weeks() const {
    std::vector<std::int32_t> w;
    for (std::int32_t s = 1; s <= 2; ++s)
      for (const Vassdragsvalg& v : sys_.omr(s).valg) w.push_back(v.sluttuke);
    return w;
  }
  // In these tests 20 is the week a watercourse gets when the file gives none it can use. An own
  // of 0 acts as the master process and 1 as a worker. The status leaves through the captured
  // variable because stdout_of returns the text.
  int run(bool read_file, std::int32_t own, std::string& console) {
    int status = 0;
    console = stdout_of([&] { status = LesVassdragssluttuker(largest_, 10, 20, 52, changed_, read_file, sys_, own, 0); });
    return status;
  }
  TempDir dir_{true};
  Delomraadesystem sys_;
  // Start values that the expected results differ from in the test without the file flag, so
  // outputs left unset would show there.
  std::int32_t largest_ = -1;
  bool changed_ = true;
};

TEST_F(EndWeeks, WithoutTheFileFlag) {
  // The file offers week 30 for DELTA, which must be ignored as long as the flag is false.
  write_file("indvv_var_sluttuke.csv", "104;DELTA;30;\n");
  std::string console;
  ASSERT_EQ(run(false, 0, console), 0);
  EXPECT_EQ(weeks(), (std::vector<std::int32_t>{20, 20, 20}));
  EXPECT_EQ(largest_, 20);
  EXPECT_FALSE(changed_);
  EXPECT_EQ(console, "");
}

TEST_F(EndWeeks, ReadFromTheFile) {
  // The name matches despite case and trailing blanks, giving DELTA 30. Week 53 is refused and
  // EPSILON gets 20. The line for 203 works without a final semicolon. The unknown 999 gives a
  // message but does not fail the read.
  write_file("indvv_var_sluttuke.csv",
             "# last module;name;end week\n"
             "104;delta  ;30;\n"
             "105;EPSILON;53;\n"
             "  203;Three;10\n"
             "999;NOPE;20;\n");
  std::string console;
  ASSERT_EQ(run(true, 0, console), 0);
  EXPECT_EQ(weeks(), (std::vector<std::int32_t>{30, 20, 10}));
  EXPECT_EQ(largest_, 30);
  EXPECT_TRUE(changed_);
  EXPECT_EQ(console,
            " Sluttuke for beregning i sesongmodell for vassdrag EPSILON              for h|y, settes til:   20\n"
            "\n\n"
            " Finner ikke vassdraget:    999 NOPE                \n"
            "\n\n"
            " Filen indvv_var_sluttuke.csv er innlest og brukt\n");
  // A worker process writes only the lines every process writes.
  ASSERT_EQ(run(true, 1, console), 0);
  EXPECT_EQ(console, " Finner ikke vassdraget:    999 NOPE                \n");
}

TEST_F(EndWeeks, MissingFileWritesTheCopyOnTheMaster) {
  std::string console;
  // The worker has to run first: once the master has written the copy, its absence could no longer
  // be checked.
  ASSERT_EQ(run(true, 1, console), 0);
  EXPECT_EQ(console, "");
  EXPECT_FALSE(std::filesystem::exists("Oppr_indvv_var_sluttuke.csv"));
  ASSERT_EQ(run(true, 0, console), 0);
  EXPECT_EQ(console,
            "\n\n Filen: indvv_var_sluttuke.csv finnes ikke.\n"
            " Sluttuke leses fra ID-KVILD.ADM og skrives til: Oppr_indvv_var_sluttuke.csv\n");
  // The copy has the same three columns as the input file, with the fallback week 20 on every
  // line.
  EXPECT_EQ(read_file("Oppr_indvv_var_sluttuke.csv"),
            "     104;DELTA               ;    20;\n"
            "     105;EPSILON             ;    20;\n"
            "     203;THREE               ;    20;\n");
  EXPECT_EQ(weeks(), (std::vector<std::int32_t>{20, 20, 20}));
}

TEST(WatercourseUpkeep, EndWeekByNameAndRecordUpkeep) {
  Delomraadesystem sys = make_system();
  ASSERT_EQ(LagStandardVassdrag(sys), 0);
  // A second watercourse ending at DELTA: only the first gets the week.
  Vassdragsvalg& extra = sys.omr(1).valg.emplace_back();
  // This entry comes after the two default ones, as valg[2], and shares its last position 4 with
  // valg[0].
  extra.forste_pos = 3;
  extra.siste_pos = 4;
  extra.likt_start.allocate({3}, {2});
  bool found = false;
  Vassdragsvalg* v = SettSluttukeForVassdrag(sys, 104, "delta ", 33, found);
  ASSERT_TRUE(found);
  // The result points into the valg vector, so it must not be used after entries are added or
  // freed.
  EXPECT_EQ(v, &sys.omr(1).valg[0]);
  EXPECT_EQ(sys.omr(1).valg[0].sluttuke, 33);
  EXPECT_EQ(sys.omr(1).valg[2].sluttuke, 0);
  // Number and name must both fit the same last module. ALFA is module 101, so the call returns
  // null and sets found back to false.
  EXPECT_EQ(SettSluttukeForVassdrag(sys, 104, "ALFA", 33, found), nullptr);
  EXPECT_FALSE(found);

  TellVassdragsmoduler(sys);
  EXPECT_EQ(sys.omr(1).valg[0].antall_moduler, 4);
  EXPECT_EQ(sys.omr(1).valg[0].antall_verk, 1);

  MerkUeideModuler(sys);  // BETA is not owned
  EXPECT_EQ(sys.omr(1).valg[0].likt_start(2), -1);
  EXPECT_EQ(sys.omr(1).valg[0].likt_start(1), 0);

  // Sub-area 2 has a single watercourse, so clearing its flag clears beregn(2), while sub-area 1
  // still has watercourses with -1.
  sys.omr(2).valg[0].indvv = 0;
  OppdaterIndvvFlagg(sys);
  EXPECT_EQ(sys.beregn(1), -1);
  EXPECT_EQ(sys.beregn(2), 0);

  FrigiVassdragsvalg(sys);
  EXPECT_EQ(sys.omr(1).antall_valg(), 0);
  // With no watercourses left the flag must fall from -1 to 0, not keep its old value.
  OppdaterIndvvFlagg(sys);
  EXPECT_EQ(sys.beregn(1), 0);
}

}  // namespace
}  // namespace vardolin::test
