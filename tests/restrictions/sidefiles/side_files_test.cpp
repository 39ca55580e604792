// Tests of the start-up cost and reserve side files: for each reader a
// missing file, a good file and bad lines (unreadable fields, too many
// entries for the caller's lists), the duplicate and unknown-step checks,
// and the merging of days in the hourly load-period map.
#include "restrictions/sidefiles/side_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace vardolin {
namespace {

using test::TempDir;
using test::write_file;

// Step numbers are not positions: 12 is the second step of the first sub-area and 21 the first
// step of the second. The good-file test needs this difference to tell Trinn from Trinnposisjon.
std::vector<Delomraadetrinn> to_omrader() { return {{"Nord", {11, 12, 13}}, {"Sor", {21, 22}}}; }

TEST(LesStartkostnaderDat, GoodFile) {
  TempDir dir(true);
  // The last entry puts commas after its fields, so the reader has to accept both separators in
  // one file.
  write_file("startkostnader.dat",
             "3\n"
             "1 12 1.5 2.5 3.5 1\n"
             "2 21 4 5 6 2\n"
             "1 13, 7.0, 8.0, 9.0, 0\n");
  PArray<float, 3> tabell;
  tabell.allocate_extents({2, 3, 2});
  // A non-zero value is planted before the call, so the closing check proves that a successful
  // read clears what the table held.
  tabell(2, 3, 2) = 9.0f;
  Startkostliste ut;
  ASSERT_EQ(LesStartkostnaderDat(to_omrader(), tabell, false, 10, ut), 0);
  ASSERT_EQ(ut.antall, 3);
  EXPECT_EQ(ut.Delomraade, (std::vector<std::int32_t>{1, 2, 1}));
  EXPECT_EQ(ut.Trinn, (std::vector<std::int32_t>{12, 21, 13}));
  EXPECT_EQ(ut.Trinnposisjon, (std::vector<std::int32_t>{2, 1, 3}));
  EXPECT_EQ(ut.Verdi1, (std::vector<float>{1.5f, 4.0f, 7.0f}));
  EXPECT_EQ(ut.Verdi3, (std::vector<float>{3.5f, 6.0f, 9.0f}));
  EXPECT_EQ(ut.Gjelder, (std::vector<bool>{true, false, false}));  // 2 does not apply
  EXPECT_FLOAT_EQ(tabell(2, 3, 2), 0.0f);
}

// The expected count tells where a case fails. Errors met while reading leave antall at 0, while
// the duplicate and step checks run on lists already filled and leave the number of entries read.
TEST(LesStartkostnaderDat, FailuresAndEmptyFile) {
  struct Case {
    const char* navn;
    const char* innhold;  // nullptr: no file
    // -999 is not a status from the reader but a mark for "any non-zero status", used where the
    // file cannot be opened.
    int status;
    std::int32_t antall;
  };
  const std::vector<Case> cases = {
      {"missing file", nullptr, -999, 0},
      {"N zero", "0\n", 0, 0},
      {"unreadable N", "x\n", 1, 0},
      {"unreadable field", "1\n1 12 1.0 abc 3.0 1\n", 1, 0},
      {"too few lines", "2\n1 12 1 2 3 1\n", 1, 0},
      {"more entries than the lists hold", "4\n1 11 1 1 1 1\n1 12 1 1 1 1\n1 13 1 1 1 1\n2 21 1 1 1 1\n", 1, 0},
      {"same sub-area and step twice", "3\n1 12 1 1 1 1\n2 21 1 1 1 1\n1 12 2 2 2 1\n", 1, 3},
      {"step not among the sub-area's", "1\n2 12 1 1 1 1\n", 1, 1},
      {"sub-area outside the set", "1\n5 12 1 1 1 1\n", 1, 1},
  };
  for (const Case& c : cases) {
    TempDir dir(true);
    if (c.innhold != nullptr) write_file("startkostnader.dat", c.innhold);
    PArray<float, 3> tabell;
    Startkostliste ut;
    testing::internal::CaptureStdout();
    // The lists may hold 3 entries here, so the case with 4 lines exceeds the limit by one while
    // the duplicate case with 3 just fits.
    const int st = LesStartkostnaderDat(to_omrader(), tabell, false, 3, ut);
    const std::string tekst = testing::internal::GetCapturedStdout();
    if (c.status == -999) {
      EXPECT_NE(st, 0) << c.navn;
      EXPECT_NE(tekst.find("startkostnader.dat"), std::string::npos) << c.navn;
    } else {
      EXPECT_EQ(st, c.status) << c.navn;
    }
    EXPECT_EQ(ut.antall, c.antall) << c.navn;
    // Zero entries is a success, yet the lists still get length 1 rather than 0.
    if (std::string(c.navn) == "N zero") {
      EXPECT_EQ(ut.Delomraade.size(), 1u);
    }
    if (std::string(c.navn) == "same sub-area and step twice") {
      EXPECT_NE(tekst.find("Linje: 1 og linje :3"), std::string::npos) << tekst;
    }
  }
}

TEST(MerkStartkostOmraader, MarksSubAreasWithEntries) {
  TempDir dir(true);
  // Sub-areas 3 and 1 set flags 2 and 0. Sub-area 9 lies beyond the four flags and is passed over
  // without an error.
  write_file("startkostnader.dat", "3\n3 1 0 0 0 1\n1 2 0 0 0 1\n9 1 0 0 0 1\n");
  std::vector<bool> merket(4, false);
  ASSERT_EQ(MerkStartkostOmraader(10, merket), 0);
  EXPECT_EQ(merket, (std::vector<bool>{true, false, true, false}));
  std::vector<bool> for_lite(4, false);
  testing::internal::CaptureStdout();
  // With room for 2 entries and 3 in the file the call fails, and no flag may be set by the
  // entries that would have fitted.
  const int st = MerkStartkostOmraader(2, for_lite);
  (void)testing::internal::GetCapturedStdout();
  EXPECT_EQ(st, 1);
  EXPECT_EQ(for_lite, (std::vector<bool>(4, false)));
}

TEST(LesStyreparametreStartkost, Cases) {
  struct Case {
    const char* navn;
    const char* innhold;
    int status;
    bool bruk, vindu;
    std::int32_t fra, til, seks;
  };
  const std::vector<Case> cases = {
      {"missing file", nullptr, 0, false, false, 0, 0, 0},
      {"one line of 0", "0\n", 0, false, false, 0, 0, 0},
      {"whole file", "1\n5\n1\n8\n2\n3\n", 0, true, true, 8, 8 + 48 - 1, 3},
      {"no line 6: default", "1\n5\n1\n8\n2\n", 0, true, true, 8, 55, 77},
      {"window off", "1\n5\n0\n8\n2\n4\n", 0, true, false, 0, 0, 4},
      {"line 3 missing", "1\n5\n", 1, false, false, 0, 0, 0},
      {"unreadable line 2", "1\nabc\n1\n8\n2\n", 1, false, false, 0, 0, 0},
      {"unreadable line 6", "1\n5\n1\n8\n2\nx\n", 1, true, true, 8, 55, 0},
  };
  for (const Case& c : cases) {
    TempDir dir(true);
    if (c.innhold != nullptr) write_file("styreparametre-startkost.dat", c.innhold);
    Styreparametre rec;
    testing::internal::CaptureStdout();
    const int st = LesStyreparametreStartkost(77, 1, 1, rec);
    const std::string tekst = testing::internal::GetCapturedStdout();
    EXPECT_EQ(st, c.status) << c.navn;
    EXPECT_EQ(rec.BrukStartkost, c.bruk) << c.navn;
    EXPECT_EQ(rec.Timevindu, c.vindu) << c.navn;
    EXPECT_EQ(rec.Fratime, c.fra) << c.navn;
    EXPECT_EQ(rec.Tiltime, c.til) << c.navn;
    EXPECT_EQ(rec.Verdi6, c.seks) << c.navn;
    // A missing file is a valid way to run without these costs, so it gives status 0 and only a
    // notice on standard output.
    if (c.innhold == nullptr) {
      EXPECT_NE(tekst.find("Simulerer uten startkostnader"), std::string::npos);
    }
  }
}

TEST(LesReservekrav, Cases) {
  struct Case {
    const char* navn;
    const char* innhold;
    int status;
    bool bruk;
  };
  // The first line gives the number of groups and the first and last week. Then comes one line per
  // group, and one line per week with a count followed by that many values. A line starting with #
  // is skipped.
  const std::vector<Case> cases = {
      {"missing file", nullptr, 0, false},
      {"good file", "# reserve\n2;10;12\n7\n9\n2;1.5;2.5\n0\n1;3.25\n", 0, true},
      {"weeks not covered", "1;11;12\n7\n1;1\n1;1\n", 900, false},
      {"bad integer", "1;10;12\nx\n1;1\n1;1\n1;1\n", 1, false},
      {"bad real", "1;10;12\n7\n1;1\n1;zz\n1;1\n", 1, false},
      {"line missing", "1;10;12\n7\n1;1\n", 1, false},
      {"longer line than the list holds", "1;10;12\n7\n4;1;2;3;4\n1;1\n1;1\n", 1, false},
      {"more groups than the list holds", "5;10;12\n1\n2\n3\n4\n5\n", 1, false},
  };
  for (const Case& c : cases) {
    TempDir dir(true);
    if (c.innhold != nullptr) write_file("Reservekrav.csv", c.innhold);
    Reservekrav rec;
    testing::internal::CaptureStdout();
    // Weeks 10 to 12 are asked for, so a file that starts at week 11 gives status 900. Both list
    // limits are 3, which 4 values on a line or 5 groups exceed.
    const int st = LesReservekrav(10, 12, true, 3, 3, rec);
    const std::string tekst = testing::internal::GetCapturedStdout();
    EXPECT_EQ(st, c.status) << c.navn << tekst;
    EXPECT_EQ(rec.Bruk, c.bruk) << c.navn;
    if (c.status != 0) {
      EXPECT_NE(tekst.find(c.status == 900 ? "analyseperioden" : "Reservekrav.csv"), std::string::npos) << c.navn;
    }
  }
  TempDir dir(true);
  write_file("Reservekrav.csv", "2;10;12\n7\n9\n2;1.5;2.5\n0\n1;3.25\n");
  Reservekrav rec;
  ASSERT_EQ(LesReservekrav(10, 12, true, 3, 3, rec), 0);
  // StorsteGruppe is the highest group number, 9, and not the number of groups, 2.
  EXPECT_EQ(rec.Grupper, (std::vector<std::int32_t>{7, 9}));
  EXPECT_EQ(rec.StorsteGruppe, 9);
  // Krav has one list per week counted from the first week asked for, so Krav[1] is week 11. Its
  // count of 0 gives an empty list that still keeps its place.
  ASSERT_EQ(rec.Krav.size(), 3u);
  EXPECT_EQ(rec.Krav[0], (std::vector<float>{1.5f, 2.5f}));
  EXPECT_TRUE(rec.Krav[1].empty());
  EXPECT_EQ(rec.Krav[2], (std::vector<float>{3.25f}));
}

// A week of 7 days with periods 3 per day: hours 0-7, 8-19, 20-23 of day d
// are periods 3d - 2, 3d - 1, 3d.
std::vector<std::int32_t> ukekart() {
  std::vector<std::int32_t> k(168);
  // The index is the hour of the week from 0, the value a period from 1. Day 6 at hour 10 is index
  // 5 x 24 + 10 = 130 and gets 3 x 6 - 1 = 17.
  for (std::int32_t d = 1; d <= 7; ++d)
    for (std::int32_t t = 0; t < 24; ++t) k[static_cast<std::size_t>((d - 1) * 24 + t)] = 3 * d - (t < 8 ? 2 : t < 20 ? 1 : 0);
  return k;
}

TEST(AkkumulerStartkostPrisavsnitt, MergesDays) {
  // Days 6 and 7 merged: they take periods 16, 17, 18 of day 6; 21 periods
  // become 18, numbered 1..18 as before.
  const std::vector<std::int32_t> kart = ukekart();
  std::vector<std::int32_t> nytt(168, 0);
  ASSERT_EQ(AkkumulerStartkostPrisavsnitt(kart, 6, 2, nytt), 0);
  EXPECT_EQ(nytt[0], 1);
  EXPECT_EQ(nytt[5 * 24 + 10], 17);
  EXPECT_EQ(nytt[6 * 24 + 10], 17);
  EXPECT_EQ(nytt[6 * 24 + 23], 18);
  EXPECT_EQ(*std::max_element(nytt.begin(), nytt.end()), 18);
  // Days 2..4 merged: day 5 (old 13, 14, 15) follows directly as 7, 8, 9.
  ASSERT_EQ(AkkumulerStartkostPrisavsnitt(kart, 2, 3, nytt), 0);
  EXPECT_EQ(nytt[3 * 24 + 0], 4);
  EXPECT_EQ(nytt[4 * 24 + 0], 7);
  // Three days now share one set of three periods, so 21 - 2 x 3 = 15 remain. The list still held
  // the first merge, so this also shows that a new call overwrites it.
  EXPECT_EQ(*std::max_element(nytt.begin(), nytt.end()), 15);
}

TEST(AkkumulerStartkostPrisavsnitt, Refused) {
  std::vector<std::int32_t> kart = ukekart();
  // Hour 9 of day 3 goes from period 8 to period 7, the one of hour 0. Days 2 and 3 then change
  // period at different hours and cannot be merged.
  kart[2 * 24 + 9] = kart[2 * 24 + 0];  // day 3 gets another pattern
  struct Case {
    const char* navn;
    std::int32_t forste, antall;
    std::size_t timer;
    const char* melding;
  };
  // Each case breaks one rule: at least 2 days, last day within the week (6 + 3 - 1 = 8 is past
  // day 7), 168 hours in the map, and the same pattern on all merged days.
  const std::vector<Case> cases = {
      {"one day", 3, 1, 168, "minst 2"},
      {"past the week", 6, 3, 168, "ukeslutt"},
      {"short map", 1, 2, 167, "Antall timer"},
      {"days differ", 2, 2, 168, "ikke like"},
  };
  for (const Case& c : cases) {
    // The output is filled with -1, which is no period number, so a refused call that still wrote
    // to the first hour would be seen.
    std::vector<std::int32_t> nytt(168, -1);
    testing::internal::CaptureStdout();
    const int st =
        AkkumulerStartkostPrisavsnitt(std::span<const std::int32_t>(kart).first(c.timer), c.forste, c.antall, nytt);
    const std::string tekst = testing::internal::GetCapturedStdout();
    EXPECT_EQ(st, 1) << c.navn;
    EXPECT_NE(tekst.find(c.melding), std::string::npos) << c.navn << tekst;
    EXPECT_EQ(nytt[0], -1) << c.navn;
  }
}

}  // namespace
}  // namespace vardolin
