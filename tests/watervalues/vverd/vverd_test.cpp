// Tests of the water-value file routines: file names, the opener (record
// length check, missing and new files, area numbers that do not fit), the
// head checks and the week-record reader.
#include "watervalues/vverd/vverd_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.hpp"
#include "util/files/files.hpp"
#include "vverd_fixture.hpp"

namespace vardolin {
namespace {

// Gives prepared files and arguments to the opener, the head reader and the week reader, and
// checks status, messages and the table they fill. The files come from RaVannverdifil and not from
// the writers, so a mistake shared by writer and reader cannot cancel out. The calls follow the
// order a caller must keep: the opener yields a unit and its record length, the head reader fills
// the counts and weeks, and the week reader needs both. Status 1 stands for a refused name or
// failed open, 2 for unreadable data, 4 for the state counts, 5 for the weeks and -1 for a newly
// created file.
class VannverdiFil : public testing::Test {
 protected:
  void TearDown() override { reset_files(); }
  test::TempDir dir_{true};
};

// ---------------------------------------------------------------- names

struct Navnetilfelle {
  int omrader, omrade, nivaaer, nivaa;
  int status;
  const char* navn;
};

TEST(VannverdiNavn, NamesFollowAreasAndPriceLevels) {
  // With zero or one area the name is fixed, and area and level are ignored, so even area 1000
  // passes. With more areas, 999 and 99 are the highest numbers that fit the three and two digits.
  // The level is added only when there is more than one, and -1, 1000 and level 100 give status 1.
  const Navnetilfelle tilfeller[] = {
      {1, 7, 1, 1, 0, "VVERD_000.KIRO"},      {0, 0, 1, 1, 0, "VVERD_000.KIRO"},
      {1, 1000, 3, 2, 0, "VVERD_000.KIRO"},   {2, 5, 1, 1, 0, "VVERD_005.BRUV"},
      {2, 7, 3, 2, 0, "VVERD_007_02.BRUV"},   {2, 5, 3, 2, 0, "VVERD_005_02.BRUV"},
      {12, 999, 99, 99, 0, "VVERD_999_99.BRUV"}, {2, 1000, 1, 1, 1, ""},
      {2, -1, 1, 1, 1, ""},                   {2, 5, 3, 100, 1, ""},
  };
  for (const auto& t : tilfeller) {
    // The starting text shows that a refused name is cleared and not left as it was.
    std::string navn = "x";
    EXPECT_EQ(LagVannverdifilnavn(t.omrader, t.omrade, t.nivaaer, t.nivaa, navn), t.status) << t.omrade;
    EXPECT_EQ(navn, t.navn) << t.omrade;
  }
}

TEST_F(VannverdiFil, AreaAboveNineHundredNinetyNineIsRefused) {
  int enhet = 0, lengde = 16;
  std::string navn;
  testing::internal::CaptureStdout();
  EXPECT_EQ(AapneVannverdifil(enhet, navn, 1200, 1000, 1, 1, "UNKNOWN", lengde), 1);
  const std::string ut = testing::internal::GetCapturedStdout();
  EXPECT_NE(ut.find("Delomr\xE5" "de 1000"), std::string::npos) << ut;
  // Fortran-style output fills a field with asterisks when the number is too wide for it. The
  // message must show 1000 in full.
  EXPECT_EQ(ut.find("***"), std::string::npos) << ut;
  // Opening as UNKNOWN would create a missing file, so the refusal must come before any open.
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

// --------------------------------------------------------------- opener

TEST_F(VannverdiFil, ReopensWithTheStoredRecordLength) {
  // 100 points x 4 price states x 4 bytes give the record length 1600, which the 400 floats of
  // week 1 fill exactly.
  test::RaVannverdifil f(1600, 100, 4, 1, 1, 1, 2);
  f.uke(1, std::vector<float>(400, 1.0f));
  test::write_file("VVERD_003.BRUV", f.bytes());
  int enhet = 0, lengde = 16;
  std::string navn;
  // The length is both input and output: the requested 16 is replaced by the 1600 stored in the
  // file, and the unit is opened with it. A unit left at 16 would look for each week at the wrong
  // offset.
  EXPECT_EQ(AapneVannverdifil(enhet, navn, 4, 3, 1, 1, "OLD", lengde), 0);
  EXPECT_EQ(navn, "VVERD_003.BRUV");
  EXPECT_GE(enhet, 101);
  EXPECT_EQ(lengde, 1600);
  EXPECT_EQ(UNIT_RECL_TABLE(enhet), 1600);
}

TEST_F(VannverdiFil, SkipFlagKeepsTheRequestedLength) {
  test::write_file("VVERD_003.BRUV", test::RaVannverdifil(1600, 100, 4, 1, 1, 1, 2).bytes());
  int enhet = 0, lengde = 16;
  std::string navn;
  // The last argument turns off the look at the stored length, so the unit keeps 16 although the
  // file says 1600. The caller then answers for the length being right.
  EXPECT_EQ(AapneVannverdifil(enhet, navn, 4, 3, 1, 1, "OLD", lengde, true), 0);
  EXPECT_EQ(lengde, 16);
  EXPECT_EQ(UNIT_RECL_TABLE(enhet), 16);
}

TEST_F(VannverdiFil, OldAndMissingGivesStatusOneAndTheOpenMessage) {
  int enhet = 0, lengde = 16;
  std::string navn;
  testing::internal::CaptureStdout();
  EXPECT_EQ(AapneVannverdifil(enhet, navn, 4, 3, 1, 1, "OLD", lengde), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n Feil ved \xE5pning av filen VVERD_003.BRUV for delomr\xE5" "de    3\n\n\n");
}

TEST_F(VannverdiFil, NewFileGivesMinusOne) {
  int enhet = 0, lengde = 48;
  std::string navn;
  // Here -1 is not an error: it tells the caller that the file was created and has no head yet.
  // With nothing stored to read, the requested 48 stands.
  EXPECT_EQ(AapneVannverdifil(enhet, navn, 1, 1, 1, 1, "UNKNOWN", lengde), -1);
  EXPECT_TRUE(std::filesystem::exists("VVERD_000.KIRO"));
  EXPECT_EQ(UNIT_RECL_TABLE(enhet), 48);
}

TEST_F(VannverdiFil, EmptyOrDamagedExistingFileGivesTheReadMessage) {
  // Neither content can supply a head of 32 bytes, and the eight zero bytes also give a record
  // length of 0. The file exists, so the status is 2 with the read message, not 1 with the open
  // message.
  for (const std::string& innhold : {std::string(), std::string(8, '\0')}) {
    test::write_file("VVERD_000.KIRO", innhold);
    int enhet = 0, lengde = 16;
    std::string navn;
    testing::internal::CaptureStdout();
    EXPECT_EQ(AapneVannverdifil(enhet, navn, 1, 1, 1, 1, "OLD", lengde), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n Feil ved lesing fra filen VVERD_000.KIRO for delomr\xE5" "de    1\n\n\n");
  }
}

// ----------------------------------------------------------- head reader

struct Hodetilfelle {
  // The name becomes part of the test name, so it may hold only letters, digits and underscores
  // and must be unique. pris, sno and tilsig go into the file, nivaaer is an argument of the call,
  // and the ut_ fields are expected in the table afterwards.
  const char* navn;
  std::int32_t pris, sno, tilsig;
  int nivaaer;
  bool kontroll;
  int status;
  std::int32_t ut_pris, ut_sno, ut_tilsig, ut_tilstander;
};

class Vannverdihode : public testing::TestWithParam<Hodetilfelle> {
 protected:
  void TearDown() override { reset_files(); }
  test::TempDir dir_{true};
};

TEST_P(Vannverdihode, StateChecks) {
  const auto& t = GetParam();
  // The record length of 120 bytes has room for 5 points and 6 states, the largest product among
  // the cases. A smaller one would make some heads unreadable and hide the state check.
  test::write_file("VVERD_000.KIRO", test::RaVannverdifil(4 * 5 * 6, 5, t.pris, t.sno, t.tilsig, 1, 52).bytes());
  int enhet = -1;
  Vannverditabell tab;
  testing::internal::CaptureStdout();
  EXPECT_EQ(LesVannverdihode(enhet, 1, 1, t.nivaaer, 1, tab, 1, 52, t.kontroll), t.status);
  const std::string ut = testing::internal::GetCapturedStdout();
  // The counts are compared for failing cases too: status 4 still leaves the counts in the table,
  // but with AntTilstander 0.
  EXPECT_EQ(tab.AntPunkt, 5);
  EXPECT_EQ(tab.AntPristilstander, t.ut_pris);
  EXPECT_EQ(tab.AntSnotilstander, t.ut_sno);
  EXPECT_EQ(tab.AntTilsigstilstander, t.ut_tilsig);
  EXPECT_EQ(tab.AntTilstander, t.ut_tilstander);
  EXPECT_EQ(ut.empty(), t.status == 0) << ut;
}

// With the check on, a count of 0 becomes 1 and several price levels raise the price states to
// their number, as 1 becomes 4. Only one count may then exceed 1. With it off the counts stay as
// stored, and AntTilstander is their product, 3 x 2 x 1 = 6.
const Hodetilfelle kHoder[] = {
    {"ThreePriceStatesPass", 3, 1, 0, 1, true, 0, 3, 1, 1, 3},
    {"ThreePriceTwoSnowFail", 3, 2, 1, 1, true, 4, 3, 2, 1, 0},
    {"SnowAndInflowAboveOneFail", 0, 2, 3, 1, true, 4, 1, 2, 3, 0},
    {"SnowStatesAlone", 1, 6, 1, 1, true, 0, 1, 6, 1, 6},
    {"PriceLevelsRaisePriceStates", 1, 1, 1, 4, true, 0, 4, 1, 1, 4},
    {"WithoutCheckNothingIsCorrected", 3, 2, 1, 1, false, 0, 3, 2, 1, 6},
};
INSTANTIATE_TEST_SUITE_P(Hoder, Vannverdihode, testing::ValuesIn(kHoder),
                         [](const testing::TestParamInfo<Hodetilfelle>& i) { return std::string(i.param.navn); });

TEST_F(VannverdiFil, StateMessage) {
  test::write_file("VVERD_002.BRUV", test::RaVannverdifil(72, 3, 3, 2, 1, 1, 52).bytes());
  int enhet = -1;
  Vannverditabell tab;
  testing::internal::CaptureStdout();
  EXPECT_EQ(LesVannverdihode(enhet, 2, 2, 1, 1, tab, 1, 52, true), 4);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n P\xE5 vannverdifilen VVERD_002.BRUV for delomr\xE5" "de    2er antall tilstander \n"
            "   3, for pris    2 for sn\xF8magasin og    1 for tilsig.Kun en av disse kan v\xE6re st\xF8rre enn 1.\n\n");
}

TEST_F(VannverdiFil, WeekOutsideTheFileGivesFiveAndTheWeekMessage) {
  test::write_file("VVERD_000.KIRO", test::RaVannverdifil(32, 4, 2, 1, 1, 1, 52).bytes());
  // The requests end after the file's weeks 1..52, start before them, and lie wholly outside. Each
  // must give status 5; the message text is compared only for the first.
  const int onsket[][2] = {{1, 53}, {0, 52}, {53, 60}};
  for (const auto& uker : onsket) {
    int enhet = -1;
    Vannverditabell tab;
    testing::internal::CaptureStdout();
    EXPECT_EQ(LesVannverdihode(enhet, 1, 1, 1, 1, tab, uker[0], uker[1], true), 5);
    const std::string ut = testing::internal::GetCapturedStdout();
    if (uker[1] == 53) {
      EXPECT_EQ(ut, "\n Dataene p\xE5 filen VVERD_000.KIRO for delomr\xE5" "de    1omfatter ukeintervallet    1-  52"
                    "som ikke beregningsintervallet    1-  53.\n\n");
    }
    // The next round opens the same file again, so the units are reset first.
    reset_files();
  }
}

// The internal opener always checks the stored length of an existing file
// (where the skip flag of the public one would keep the requested length),
// creates a missing file for writing, and refuses a missing file for reading.
TEST_F(VannverdiFil, InternalOpenerChecksTheStoredLength) {
  test::write_file("VVERD_003.BRUV", test::RaVannverdifil(1600, 100, 4, 1, 1, 1, 2).bytes());
  struct Tilfelle {
    int omrade;
    const char* aapning;
    int status, lengde;
  };
  // The last case creates the file for area 4, which is why the refusal of a missing file is
  // tested below with area 5.
  const Tilfelle tilfeller[] = {{3, "OLD", 0, 1600}, {3, "UNKNOWN", 0, 1600}, {4, "UNKNOWN", -1, 16}};
  for (const Tilfelle& t : tilfeller) {
    int enhet = 0, lengde = 16;
    std::string navn;
    EXPECT_EQ(AapneVannverdifilIntern(enhet, navn, 4, t.omrade, 1, 1, t.aapning, lengde), t.status) << t.omrade;
    EXPECT_EQ(lengde, t.lengde) << t.omrade;
    EXPECT_EQ(UNIT_RECL_TABLE(enhet), t.lengde) << t.omrade;
    reset_files();
  }
  int enhet = 0, lengde = 16;
  std::string navn;
  testing::internal::CaptureStdout();
  EXPECT_EQ(AapneVannverdifilIntern(enhet, navn, 4, 5, 1, 1, "OLD", lengde), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n Feil ved \xE5pning av filen VVERD_005.BRUV for delomr\xE5" "de    5\n\n\n");
}

// The control form of the head reader makes the week and state checks
// whatever flag it is given; the plain form skips them when the flag is off.
TEST_F(VannverdiFil, ControlHeadReaderAlwaysChecks) {
  test::write_file("VVERD_000.KIRO", test::RaVannverdifil(32, 4, 2, 1, 1, 1, 52).bytes());
  struct Tilfelle {
    bool kontroll_form, flagg;
    int forste, siste, status;
  };
  // The first and third rows differ only in the form called: with the flag off and week 53
  // requested, the control form gives 5 and the plain form 0.
  const Tilfelle tilfeller[] = {
      {true, false, 1, 53, 5}, {true, true, 1, 53, 5}, {false, false, 1, 53, 0}, {true, false, 1, 52, 0}};
  for (const Tilfelle& t : tilfeller) {
    int enhet = -1;
    Vannverditabell tab;
    testing::internal::CaptureStdout();
    const int st = t.kontroll_form ? LesVannverdihodeKontroll(enhet, 1, 1, 1, 1, tab, t.forste, t.siste, t.flagg)
                                   : LesVannverdihode(enhet, 1, 1, 1, 1, tab, t.forste, t.siste, t.flagg);
    const std::string ut = testing::internal::GetCapturedStdout();
    EXPECT_EQ(st, t.status) << t.kontroll_form << t.flagg << t.siste;
    EXPECT_EQ(ut.find("omfatter ukeintervallet") != std::string::npos, t.status == 5) << ut;
    if (t.status == 0) {
      EXPECT_EQ(tab.AntTilstander, 2);
    }
    reset_files();
  }
  // A missing file: the opener's status and message.
  int enhet = -1;
  Vannverditabell tab;
  std::filesystem::remove("VVERD_000.KIRO");
  testing::internal::CaptureStdout();
  EXPECT_EQ(LesVannverdihodeKontroll(enhet, 1, 1, 1, 1, tab, 1, 52, false), 1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Feil ved \xE5pning av filen VVERD_000.KIRO"),
            std::string::npos);
}

TEST_F(VannverdiFil, ImplausibleHeadsAreUnreadable) {
  // points 0; a state count that with the points does not fit in L; weeks
  // reversed; negative first week.
  const test::RaVannverdifil filer[] = {
      {48, 0, 3, 1, 1, 1, 52}, {48, 4, 1000000, 1, 1, 1, 52}, {48, 4, 3, 1, 1, 52, 1}, {48, 4, 3, 1, 1, -5, 52}};
  for (const auto& f : filer) {
    test::write_file("VVERD_000.KIRO", f.bytes());
    int enhet = -1;
    Vannverditabell tab;
    // The flag is off, yet the status is 2: these tests of the head do not depend on it. In the
    // second head 4 points x 1000000 states x 4 bytes is far beyond the record length 48, so the
    // counts are refused before they can set the size of an array.
    EXPECT_EQ(LesVannverdihode(enhet, 1, 1, 1, 1, tab, 1, 52, false), 2);
    reset_files();
  }
}

// ----------------------------------------------------------- week reader

TEST_F(VannverdiFil, MissingTrailingWeeksLeaveZeros) {
  // The head promises weeks 1..4, but the file ends after week 2, at record 4. Each record has 24
  // bytes of values and 8 of padding.
  test::RaVannverdifil f(32, 3, 2, 1, 1, 1, 4);
  f.uke(1, {1, 2, 3, 4, 5, 6});
  f.uke(2, {7, 8, 9, 10, 11, 12});
  test::write_file("VVERD_000.KIRO", f.bytes());
  int enhet = -1;
  Vannverditabell tab;
  ASSERT_EQ(LesVannverdihode(enhet, 1, 1, 1, 1, tab, 1, 4, true), 0);
  // Records beyond the end of the file are not an error. The weeks keep their place in the array
  // and hold zeros, so a caller cannot tell them from weeks stored as zero.
  ASSERT_EQ(LesVannverdier(enhet, true, 1, tab, 1, 4), 0);
  ASSERT_EQ(tab.Verdier.lower(4), 1);
  ASSERT_EQ(tab.Verdier.upper(4), 4);
  EXPECT_EQ(tab.Verdier(3, 1, 1, 1), 3.0f);
  // Points run fastest within a record: the first three values belong to state 1, and the fourth
  // is point 1 of state 2.
  EXPECT_EQ(tab.Verdier(1, 2, 1, 1), 4.0f);
  EXPECT_EQ(tab.Verdier(3, 2, 1, 2), 12.0f);
  for (int w = 3; w <= 4; ++w)
    for (int s = 1; s <= 2; ++s)
      for (int p = 1; p <= 3; ++p) EXPECT_EQ(tab.Verdier(p, s, 1, w), 0.0f);
}

TEST_F(VannverdiFil, SnowStatesGoToTheFixedPriceIndex) {
  test::RaVannverdifil f(32, 3, 1, 2, 1, 5, 6);
  f.uke(5, {1, 2, 3, 4, 5, 6});
  f.uke(6, {7, 8, 9, 10, 11, 12});
  test::write_file("VVERD_000.KIRO", f.bytes());
  int enhet = -1;
  Vannverditabell tab;
  // The file has one price state, but two price levels are requested, so the table gets two price
  // indices. The week reader can then fill one of them from each level's file.
  ASSERT_EQ(LesVannverdihode(enhet, 1, 1, 2, 1, tab, 5, 6, true), 0);
  ASSERT_EQ(tab.AntPristilstander, 2);
  ASSERT_EQ(LesVannverdier(enhet, false, 2, tab, 6, 6), 0);
  // The record of week 6 holds 7..12, three points for each snow state, so 10 is point 1 of snow
  // state 2. All of it goes under price index 2, the fixed index in the call.
  EXPECT_EQ(tab.Verdier(1, 2, 2, 6), 10.0f);
  EXPECT_EQ(tab.Verdier(3, 2, 1, 6), 9.0f);
  EXPECT_EQ(tab.Verdier(1, 2, 1, 5), 0.0f);  // week 5 not asked for
  EXPECT_EQ(tab.Verdier(1, 1, 1, 6), 0.0f);  // price index 1 not read
}

TEST_F(VannverdiFil, WeekReaderRefusals) {
  test::RaVannverdifil f(32, 3, 2, 1, 1, 1, 4);
  f.uke(1, {1, 2, 3, 4, 5, 6});
  test::write_file("VVERD_000.KIRO", f.bytes());
  int enhet = -1;
  Vannverditabell tab;
  ASSERT_EQ(LesVannverdihode(enhet, 1, 1, 1, 1, tab, 1, 4, false), 0);
  EXPECT_EQ(LesVannverdier(enhet, true, 1, tab, 1, 5), 2);  // week beyond the head
  EXPECT_EQ(LesVannverdier(enhet, true, 2, tab, 1, 1), 2);  // snow index 2 of 1
  // A later head with more points than the stored values hold.
  tab.AntPunkt = 4;
  EXPECT_EQ(LesVannverdier(enhet, true, 1, tab, 1, 1), 2);
}

}  // namespace
}  // namespace vardolin
