// Tests of the proposal of the price-model control parameters: the standard
// values adjusted to the number of price scenarios, the pair of an earlier
// price-model file, and the notices when that pair does not fit.
#include "skarvel/prismod/model_parameters.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vardolin::test {
namespace {

// The in and out arguments of one call, with the standard values 5 points and 6 scenarios per
// group already set.
struct Proposal {
  std::int32_t NPPKT = 0;
  std::int32_t MINGRP = 0;
  std::int32_t MPKT = 5;
  std::int32_t MGRP = 6;
  // No real limit is negative, so -7 shows up if the call leaves this argument unset.
  std::int32_t largest = -7;
  std::string out;
};

// Each call starts from a fresh Proposal, so no result of an earlier call can pass for a new one.
// S fills two arguments of the call, and the printed notices are captured for the caller to
// search.
Proposal propose(const std::string& file, std::int32_t S) {
  Proposal p;
  ::testing::internal::CaptureStdout();
  LesPrismodellParametre(file, p.MPKT, p.MGRP, 1, S, p.largest, S, p.NPPKT, p.MINGRP);
  p.out = ::testing::internal::GetCapturedStdout();
  return p;
}

TEST(ModelParameters, StandardValuesAdjustedToScenarios) {
  TempDir dir;
  struct Case {
    std::int32_t S, nppkt, mingrp;
    bool notice;
  };
  // The group size may be at most S / points: 50 / 5 = 10 and 30 / 5 = 6 leave 6 alone, 20 / 5 = 4
  // lowers it. With S = 3 the points drop to 3 first, and 3 / 3 leaves groups of 1.
  for (const Case& c : {Case{50, 5, 6, false}, Case{20, 5, 4, true}, Case{3, 3, 1, true}, Case{30, 5, 6, false}}) {
    // The folder is new and empty, so there is no earlier pair to read and the standard values
    // apply.
    const Proposal p = propose(dir.file("none.PRISMOD"), c.S);
    EXPECT_EQ(p.NPPKT, c.nppkt) << c.S;
    EXPECT_EQ(p.MINGRP, c.mingrp) << c.S;
    EXPECT_EQ(p.out.find("JUSTERING AV STANDARDVERDIER") != std::string::npos, c.notice) << c.S;
  }
  // The notice for S = 20 shows 20, 5, 5, 6 and 4.
  const Proposal p = propose(dir.file("none.PRISMOD"), 20);
  for (const char* line : {" Antall prisscenarier:                                     20",
                           " Standardverdi for antall grupper (MPKT):                   5",
                           " Justert standardverdi for MPKT:                            5",
                           " Standardverdi for minste antall prisscenarier (MGRP):      6",
                           " Justert standardverdi for MGRP:                            4"})
    EXPECT_NE(p.out.find(line), std::string::npos) << line;
}

TEST(ModelParameters, EarlierFileGivesItsPairWhenItFits) {
  TempDir dir;
  const std::string file = dir.file("serie1.PRISMOD");
  // The first number counts the two extreme slots as well, so 7 means 5 points; the second, 8, is
  // the group size and is taken as it stands.
  write_file(file, "  7,  8,'serie1.pri'\n  '20200101 000000.000     '\n");
  Proposal p = propose(file, 50);
  EXPECT_EQ(p.NPPKT, 5);
  EXPECT_EQ(p.MINGRP, 8);
  // 50 scenarios / 5 points = 10, the largest group size allowed; 8 is within it.
  EXPECT_EQ(p.largest, 10);
  EXPECT_EQ(p.out, "");
  // 8 is above 30 / 5 = 6: the second-parameter notice, then the standard
  // values, which fit 30 unchanged (no adjustment notice).
  p = propose(file, 30);
  EXPECT_EQ(p.NPPKT, 5);
  EXPECT_EQ(p.MINGRP, 6);
  EXPECT_NE(p.out.find(" Feil st|rrelse p} andre styreparameter i resultatfil"), std::string::npos);
  EXPECT_NE(p.out.find(" St|rste lovlige verdi er:                           6"), std::string::npos);
  EXPECT_EQ(p.out.find("JUSTERING"), std::string::npos);
  // One point: NPPKT 1 with its group size.
  write_file(file, "  1,  1,'serie1.pri'\n");
  // A model of one point has no extreme slots, so the 1 is not reduced by two.
  p = propose(file, 50);
  EXPECT_EQ(p.NPPKT, 1);
  EXPECT_EQ(p.MINGRP, 1);
}

TEST(ModelParameters, UnusableFirstLineGivesStandardValues) {
  TempDir dir;
  const std::string file = dir.file("x.PRISMOD");
  struct Case {
    const char* text;
    const char* notice;
  };
  // The cases are an empty file, text in place of numbers, 60 slots or 58 points against 50
  // scenarios, no slots, and a group size of 0.
  for (const Case& c : {Case{"", " Feil ved lesing av styreparameter i resultatfil"},
                        Case{"  x,  y\n", " Feil ved lesing av styreparameter i resultatfil"},
                        Case{" 60,  1\n", " Feil st|rrelse p} f|rste styreparameter i resultatfil"},
                        Case{"  0,  1\n", " Feil st|rrelse p} f|rste styreparameter i resultatfil"},
                        Case{"  7,  0\n", " Feil st|rrelse p} andre styreparameter i resultatfil"}}) {
    write_file(file, c.text);
    const Proposal p = propose(file, 50);
    // The result is the full standard pair even where just one number is bad: the 7 in the last
    // case is valid, but its partner is not.
    EXPECT_EQ(p.NPPKT, 5) << c.text;
    EXPECT_EQ(p.MINGRP, 6) << c.text;
    EXPECT_NE(p.out.find(c.notice), std::string::npos) << c.text;
  }
}

}  // namespace
}  // namespace vardolin::test
