// Penalty file "straff.CPAR": units, clipping to the run's weeks, unknown
// names and modules, and the errors that end the set-up.
#include "config/penalty/penalty_file.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "util/files/files.hpp"
#include "util/format/format.hpp"

namespace vardolin {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr int kFirst = 30;
constexpr int kLast = 33;
// Module numbers as the file gives them. The lists are indexed by position from 1, so 205 is
// element 2 and 310 is element 3.
const std::vector<std::int32_t> kModules = {101, 205, 310};

// Weeks 30..33, three modules, every element (1.0, flag) except CQMIN, which
// the model does not use (no storage). The week's highest price is 100 + week.
struct PenaltyRun {
  std::vector<Ukestraff> weeks;
  // Neither of the statuses checked below, 0 and 1, so a reader that never sets it is noticed.
  int status = -9;
  std::string out;

  PenaltyRun() {
    weeks.resize(kLast - kFirst + 1);
    for (int w = kFirst; w <= kLast; ++w) {
      Ukestraff& rec = week(w);
      for (int k = 0; k < kAntallStraffarter; ++k) {
        // Left without storage on purpose: lines for this kind must be skipped, and must not
        // allocate the list.
        if (k == static_cast<int>(Straffart::CQMIN)) continue;
        rec.straff[static_cast<std::size_t>(k)].allocate(3);
        // The second member tells the unit: -1 for a penalty per energy, 0 for one per volume.
        // Starting from -1 makes a line in unit V visible through the flag as well as the value.
        for (int m = 1; m <= 3; ++m) rec.straff[static_cast<std::size_t>(k)](m) = {1.0f, -1};
      }
      // Gives 130 to 133 for weeks 30 to 33, a different price each week, so that a price taken
      // from the wrong week shows in unit D.
      rec.makspris = 100.0f + static_cast<float>(w);
    }
  }
  // No range check: w must lie in 30..33, with week 30 at index 0.
  Ukestraff& week(int w) { return weeks[static_cast<std::size_t>(w - kFirst)]; }
  Straffpost post(int w, Straffart kind, int m) { return week(w)[kind](m); }

  // Runs the reader once on `text`, or without a file when it is null, and keeps its output and
  // status. With the default price count of 0 the highest prices set by the constructor stay in
  // use.
  void read(const char* text, bool master = true, int price_count = 0,
            const PArray<float, 4>& prices = PArray<float, 4>(), int c1 = 0, int c2 = 0, int c3 = 0) {
    test::TempDir dir(true);
    reset_files();
    if (text != nullptr) {
      // Binary mode keeps the bytes as written, including the line ends and any bytes above 127.
      std::ofstream f("straff.CPAR", std::ios::binary);
      f << text;
    }
    testing::internal::CaptureStdout();
    LesStraffCPAR(weeks, kFirst, kLast, 3, price_count, prices, c1, c2, c3, kModules, master, status);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(FREE_UNIT(), 101) << "straff.CPAR must be closed";
  }
};

bool same(const Straffpost& p, float value, std::int32_t flag) { return p.verdi == value && p.energi == flag; }

// Every element of every used list of every week still (1.0, flag).
bool untouched(PenaltyRun& r) {
  // Week and kind run over everything, and the bound of the innermost loop comes from the list
  // itself, so the kind without storage adds no comparison.
  for (int w = kFirst; w <= kLast; ++w) {
    for (int k = 0; k < kAntallStraffarter; ++k) {
      const Straffliste& list = r.week(w).straff[static_cast<std::size_t>(k)];
      for (int m = 1; m <= list.size(); ++m) {
        if (!same(list(m), 1.0f, -1)) return false;
      }
    }
  }
  return true;
}

const char* const kErrorEnd = "\n --- Lesing av straff.CPAR avsluttes ---\n";

TEST(PenaltyFile, StandardValuesAndUnits) {
  struct Case {
    const char* what;
    const char* text;
    std::function<void(PenaltyRun&)> check;
  };
  const Case cases[] = {
      {"unit V: value without flag everywhere", "1\nCMAMAX 7.5 V\n",
       [](PenaltyRun& r) {
         for (int w = kFirst; w <= kLast; ++w) {
           // Unit V stores the number as it stands and clears the flag. CMAMIN, which the file
           // does not name, has to keep its start value.
           for (int m = 1; m <= 3; ++m) EXPECT_TRUE(same(r.post(w, Straffart::CMAMAX, m), 7.5f, 0));
           EXPECT_TRUE(same(r.post(w, Straffart::CMAMIN, 1), 1.0f, -1));
         }
       }},
      {"unit d: highest price plus value", "1\ncmamin, 2.5, d\n",
       [](PenaltyRun& r) {
         for (int w = kFirst; w <= kLast; ++w) {
           // The sum differs by week: 130 + 2.5 = 132.5 in week 30 and 135.5 in week 33. The flag
           // stays -1, as for a penalty per energy.
           EXPECT_TRUE(same(r.post(w, Straffart::CMAMIN, 2), 100.0f + static_cast<float>(w) + 2.5f, -1));
         }
       }},
      {"quoted long units, the later line wins",
       "2\nCSTYRBUF 7.5 'STRAFF/ENERGI'\n CSTYRBUF 3 \"straff/volum\" comment\n",
       [](PenaltyRun& r) { EXPECT_TRUE(same(r.post(31, Straffart::CSTYRBUF, 3), 3.0f, 0)); }},
      {"long unit without quotes reads as STRAFF", "1\nCFLOMBAK 7.5 STRAFF/ENERGI\n",
       [](PenaltyRun& r) {
         // Without quotes the slash ends the word, and STRAFF alone is no known unit. That draws a
         // message and leaves the values alone, but it is not an error.
         EXPECT_TRUE(untouched(r));
         // The name is printed padded to 80 characters: 6 letters and 74 blanks here, 4 and 76 for
         // CXXX in the next row.
         EXPECT_EQ(r.out, " Ukjent enhet for straffeverdi i straff.CPAR: STRAFF" + std::string(74, ' ') + "\n");
       }},
      {"unknown penalty name, shown once", "1\nCXXX 1 E\n",
       [](PenaltyRun& r) {
         EXPECT_TRUE(untouched(r));
         EXPECT_EQ(r.out, " Ukjent straffeverdi i straff.CPAR: CXXX" + std::string(76, ' ') + "\n");
       }},
      {"a kind the model does not use", "1\nCQMIN 5 E\n0\n0\n",
       [](PenaltyRun& r) {
         EXPECT_TRUE(untouched(r));
         EXPECT_FALSE(r.week(kFirst)[Straffart::CQMIN].allocated());
       }},
      {"N = 0 and no module blocks", "0\n", [](PenaltyRun& r) { EXPECT_TRUE(untouched(r)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PenaltyRun r;
    r.read(c.text);
    EXPECT_EQ(r.status, 0);
    // Unknown names and units must not end the set-up; that is kept for text that can't be read.
    EXPECT_THAT(r.out, Not(HasSubstr("avsluttes")));
    c.check(r);
  }
}

// One standard line at a time from an open unit: applied to every module of
// the weeks asked for; the end of the file and an unreadable line change
// nothing.
TEST(PenaltyFile, StandardLineReadFromAnOpenUnit) {
  test::TempDir dir(true);
  reset_files();
  {
    // The inner block closes the stream, so that all three lines are in the file before the unit
    // opens it. Each call below uses up one of them.
    std::ofstream f("standard.txt", std::ios::binary);
    f << "CMAMAX 7.5 V\n'cflomfram', 2, 'straff/energi'\nCMAMIN x E\n";
  }
  const int unit = FREE_UNIT();
  ASSERT_EQ(opeseq(unit, "standard.txt", "OLD", "READ"), 0);
  PenaltyRun r;
  // Weeks 30..31 only, though the records run to 33.
  EXPECT_EQ(LesStandardstraff(unit, r.weeks, kFirst, kFirst + 1), 0);
  for (int m = 1; m <= 3; ++m) {
    EXPECT_TRUE(same(r.post(30, Straffart::CMAMAX, m), 7.5f, 0));
    EXPECT_TRUE(same(r.post(31, Straffart::CMAMAX, m), 7.5f, 0));
    EXPECT_TRUE(same(r.post(32, Straffart::CMAMAX, m), 1.0f, -1));
  }
  // A span shorter than the weeks asked for limits them.
  EXPECT_EQ(LesStandardstraff(unit, std::span<Ukestraff>(r.weeks).first(1), kFirst, kLast), 0);
  // The span holds only week 30, so week 31 is left alone although the call asks for weeks up to
  // 33.
  EXPECT_TRUE(same(r.post(30, Straffart::CFLOMFRAM, 2), 2.0f, -1));
  EXPECT_TRUE(same(r.post(31, Straffart::CFLOMFRAM, 2), 1.0f, -1));
  // Letters where the value stands: an error status, nothing applied.
  const int bad = LesStandardstraff(unit, r.weeks, kFirst, kLast);
  // The two checks together let a caller tell an unreadable line from the end of the file.
  EXPECT_NE(bad, 0);
  EXPECT_NE(bad, kIoEnd);
  EXPECT_TRUE(same(r.post(30, Straffart::CMAMIN, 1), 1.0f, -1));
  // The bad line was used up by the failed call, so this one meets the end and not the same
  // letters again.
  EXPECT_EQ(LesStandardstraff(unit, r.weeks, kFirst, kLast), kIoEnd);
  (void)CLOSE_UNIT(unit);
}

TEST(PenaltyFile, SpecialValuesClippedToTheRun) {
  PenaltyRun r;
  // After the number of standard lines come blocks: a module number and its number of groups, then
  // for each group a name with unit, a number of ranges and the ranges as first week, last week
  // and value.
  r.read(
      "0\n"
      "205\n1\n"
      "CFLOMFRAM E\n1\n1 9999 4.5\n"
      "999\n2\n"                       // a module the model does not have
      "CFLOMFRAM E\n1\n40 35 4.5\n"    // ignored, even with weeks reversed
      "CMAMAX V\n0\n"
      "310\n2\n"
      "CFORBFRAM, 'STRAFF/VOLUM'\n2\n31 31 8\n33,40,9\n"
      "cmamax D\n1\n20 30 0.5\n");
  EXPECT_EQ(r.status, 0);
  for (int w = kFirst; w <= kLast; ++w) {
    // The range 1 to 9999 is cut to the weeks of the run, 30 to 33, and reaches only module 205,
    // which is element 2.
    EXPECT_TRUE(same(r.post(w, Straffart::CFLOMFRAM, 2), 4.5f, -1)) << w;
    EXPECT_TRUE(same(r.post(w, Straffart::CFLOMFRAM, 1), 1.0f, -1)) << w;
    EXPECT_TRUE(same(r.post(w, Straffart::CFLOMFRAM, 3), 1.0f, -1)) << w;
  }
  EXPECT_TRUE(same(r.post(30, Straffart::CFORBFRAM, 3), 1.0f, -1));
  EXPECT_TRUE(same(r.post(31, Straffart::CFORBFRAM, 3), 8.0f, 0));
  EXPECT_TRUE(same(r.post(32, Straffart::CFORBFRAM, 3), 1.0f, -1));
  // The range 33 to 40 leaves just week 33. Week 32 lies between the two ranges and keeps its
  // start value.
  EXPECT_TRUE(same(r.post(33, Straffart::CFORBFRAM, 3), 9.0f, 0));
  // Of 20 to 30 only week 30 is inside the run, and unit D adds its highest price: 130 + 0.5.
  EXPECT_TRUE(same(r.post(30, Straffart::CMAMAX, 3), 130.5f, -1));
  EXPECT_TRUE(same(r.post(31, Straffart::CMAMAX, 3), 1.0f, -1));
  // Only the module is reported. The reversed weeks inside its block draw no message, but the
  // block still has to be read to its end for module 310 to be found.
  EXPECT_EQ(r.out, " Ugyldig modulnummer i straff.CPAR: 999\n");
}

TEST(PenaltyFile, UnknownNamesAndUnitsInSpecialGroups) {
  PenaltyRun r;
  // Each group is unusable for a different reason: an unknown name, an unknown unit, and a kind
  // without storage. Their ranges must be read past all the same, or the next group would start in
  // the wrong place.
  r.read("0\n101\n3\nCNONE E\n1\n30 33 5\nCMAMIN X\n1\n31 33 5\nCQMIN E\n1\n30 33 5\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(untouched(r));
  EXPECT_THAT(r.out, HasSubstr(" Ukjent straffeverdi i straff.CPAR: CNONE"));
  EXPECT_THAT(r.out, HasSubstr(" Ukjent enhet for straffeverdi i straff.CPAR: X"));
  // Each shown once, not once per week.
  EXPECT_EQ(r.out.find("CNONE"), r.out.rfind("CNONE"));
  EXPECT_EQ(r.out.find("enhet"), r.out.rfind("enhet"));
}

TEST(PenaltyFile, ErrorsEndTheSetUp) {
  struct Case {
    const char* what;
    const char* text;
    const char* message;  // shown on the master
  };
  // The messages keep two causes apart: "Manglende verdi" when the file ends too early, "Feil"
  // when something stands there that can't be read. For reversed weeks a message of its own comes
  // first.
  const Case cases[] = {
      {"empty file", "", " Manglende verdi ved lesing av antall standarverdier fra straff.CPAR\n"},
      {"N unreadable", "x\n", " Feil ved lesing av antall standarverdier fra straff.CPAR\n"},
      {"standard line unreadable", "1\nCMAMAX abc V\n", " Feil ved lesing av standardverdier fra straff.CPAR\n"},
      {"end in the standard lines", "2\nCMAMAX 3 V\n",
       " Manglende verdi ved lesing av standardverdier fra straff.CPAR\n"},
      {"module number unreadable", "0\n2.5\n", " Feil ved lesing av modulnummer fra straff.CPAR\n"},
      {"M unreadable", "0\n205\nq\n", " Feil ved lesing av antall spesialverdier for modul 205 fra straff.CPAR\n"},
      {"end instead of M", "0\n205\n",
       " Manglende verdi ved lesing av antall spesialverdier for modul 205 fra straff.CPAR\n"},
      {"end inside a group", "0\n205\n1\nCMAMAX V\n2\n31 31 8\n",
       " Manglende verdi ved lesing av spesialverdier for modul 205 fra straff.CPAR\n"},
      {"range unreadable", "0\n205\n1\nCMAMAX V\n1\n31 x 8\n",
       " Feil ved lesing av spesialverdier for modul 205 fra straff.CPAR\n"},
      {"last week before first week", "0\n205\n1\nCMAMAX V\n1\n40 35 8\n",
       " Feil ved innlesning av straffeverdier for modul 205 fra straff.CPAR\n"
       " Sluttuke m\xe5 v\xe6re st\xf8rre enn startuke (40 vs 35)\n"
       " Feil ved lesing av spesialverdier for modul 205 fra straff.CPAR\n (straff.CPAR: line 6)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PenaltyRun r;
    r.read(c.text);
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.out, HasSubstr(c.message));
    EXPECT_THAT(r.out, HasSubstr(kErrorEnd));
    EXPECT_THAT(r.out, HasSubstr("(straff.CPAR: ")) << "the line must be named";
  }
}

TEST(PenaltyFile, WhatWasAppliedBeforeAnErrorStays) {
  PenaltyRun r;
  // Two lines are promised and one is given, so the error comes after the first has been applied.
  // Lines take effect one by one, with nothing rolled back.
  r.read("2\nCMAMAX 3 V\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(same(r.post(32, Straffart::CMAMAX, 1), 3.0f, 0));
}

TEST(PenaltyFile, WorkerShowsOnlyTheErrorEnd) {
  PenaltyRun missing;
  missing.read(nullptr, false);
  EXPECT_EQ(missing.status, 0);
  EXPECT_EQ(missing.out, "");
  PenaltyRun master;
  master.read(nullptr, true);
  // Only the master says that the original penalties are kept; the worker above prints nothing for
  // the same missing file.
  EXPECT_EQ(master.out, " Opprinnelige straffeverdier brukes\n");
  EXPECT_TRUE(untouched(master));

  PenaltyRun reversed;
  reversed.read("0\n205\n1\nCMAMAX V\n1\n40 35 8\n", false);
  EXPECT_EQ(reversed.status, 1);
  // Compared as a whole: the closing line that names the place in the file, which the master
  // prints for the same text, is absent here.
  EXPECT_EQ(reversed.out,
            " Feil ved innlesning av straffeverdier for modul 205 fra straff.CPAR\n"
            " Sluttuke m\xe5 v\xe6re st\xf8rre enn startuke (40 vs 35)\n"
            "\n --- Lesing av straff.CPAR avsluttes ---\n\n\n\n");
}

TEST(PenaltyFile, HighestPriceOfEachWeek) {
  // Prices for weeks 30..32 only; week 33 has none.
  PArray<float, 4> prices;
  // The second index is the week itself, 30 to 32, not a position counted from 1.
  prices.allocate_bounds({1, 30, 1, 1}, {2, 32, 2, 1});
  for (int w = 30; w <= 32; ++w) {
    for (int i = 1; i <= 2; ++i) {
      for (int j = 1; j <= 2; ++j) prices(i, w, j, 1) = static_cast<float>(w * 10 + i * j);
    }
  }
  PenaltyRun r;
  // The last count is 5 while the table holds 1 in that dimension, so the reader has to limit
  // itself to the table.
  r.read("1\nCMAMAX 1 D\n", true, 1, prices, 2, 2, 5);  // count3 beyond the table is not read
  EXPECT_EQ(r.status, 0);
  // The largest product i x j is 4, so week 30 gives 30 x 10 + 4 = 304.
  EXPECT_EQ(r.week(30).makspris, 304.0f);
  EXPECT_EQ(r.week(32).makspris, 324.0f);
  // The lowest float, which is what a search for the maximum starts from; with no price for week
  // 33 nothing replaces it.
  EXPECT_EQ(r.week(33).makspris, -3.4028235e38f);
  // Unit D uses the price just found and not the 131 of the constructor: 314 + 1 = 315.
  EXPECT_TRUE(same(r.post(31, Straffart::CMAMAX, 2), 315.0f, -1));

  PenaltyRun zero;  // price count 0: the highest prices stay
  zero.read("0\n", true, 0, prices, 2, 2, 1);
  EXPECT_EQ(zero.week(33).makspris, 133.0f);
}

}  // namespace
}  // namespace vardolin
