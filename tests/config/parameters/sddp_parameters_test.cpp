// SDDP parameter file: keys, caps, rounding, all-or-nothing rejection and
// the standard file "Std_vardolin.CPAR".
#include "config/parameters/sddp_parameters.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include "support/temp_dir.hpp"
#include "util/files/files.hpp"

namespace vardolin {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using test::read_file;
using test::write_file;

// Everything one call of LesStyredata leaves behind, copied out so that the checks don't depend on
// the process-wide records, which the next run() resets. The three -1 values lie outside the
// standards (5, 1 and 9999), so a reader that leaves one of the caller's variables unset is caught
// by expect_standard().
struct Result {
  SDDPParametreRecord p;
  SDDPTilleggsparametreRecord t;
  float str_magbr = -1.0f;
  std::int32_t start = -1;
  std::int32_t slutt = -1;
  std::string out;
  bool std_written = false;
};

// Reads `text` as "vardolin.CPAR" (no file when text is null) with X = 1234.5.
Result run(const char* text, bool master = true, float x = 1234.5f) {
  // The files are named by relative path, so the directory has to be in place before the first
  // write. It must also outlive the exists() checks further down, which is why their results are
  // stored in the Result and not looked up later.
  test::TempDir dir(true);
  // Both resets make a run independent of the one before it: the closing check expects unit 101
  // exactly, and a record value set by an earlier case would otherwise pass for one read here.
  reset_files();
  reset_sddp_parameters();
  if (text != nullptr) write_file("vardolin.CPAR", text);
  Result r;
  // Only the reader's own output falls between the two capture calls, so a check can compare r.out
  // as a whole and not just search it.
  testing::internal::CaptureStdout();
  LesStyredata(x, r.str_magbr, r.start, r.slutt, master);
  r.out = testing::internal::GetCapturedStdout();
  r.p = SDDPParametre;
  r.t = SDDPTilleggsparametre;
  r.std_written = std::filesystem::exists("Std_vardolin.CPAR");
  // Holds for every run, whether the standard file was written or not: the temporary name must
  // never be left behind.
  EXPECT_FALSE(std::filesystem::exists("Std_vardolin.CPAR.tmp"));
  EXPECT_EQ(FREE_UNIT(), 101) << "the parameter file must be closed";
  return r;
}

// Every value standard for X = 1234.5.
void expect_standard(const Result& r) {
  // A default-constructed record carries the standards except CTANK, which depends on the maximum
  // cost: 1234.5 holds 12 whole hundreds, and 12 x 100 + 100 = 1300.
  SDDPParametreRecord standard;
  standard.CTANK = 1300.0f;
  EXPECT_EQ(r.p.STAITER, standard.STAITER);
  EXPECT_EQ(r.p.MINITER, standard.MINITER);
  EXPECT_EQ(r.p.STAITER1, standard.STAITER1);
  EXPECT_EQ(r.p.TOMMAX, standard.TOMMAX);
  EXPECT_EQ(r.p.HALDKUT, standard.HALDKUT);
  EXPECT_EQ(r.p.CTANK, 1300.0f);
  // From here most values are written out as numbers. Comparing with the default record alone
  // would also pass if a default were changed by mistake.
  EXPECT_EQ(r.p.CFLOM_STYR, 0.002f);
  EXPECT_EQ(r.p.FKONV, 3.0f);
  EXPECT_EQ(r.p.SLETTE_TOL, 0.2);
  EXPECT_EQ(r.p.TOLINN, standard.TOLINN);
  // Switches are held as -1 for on and 0 for off, whereas the file writes 1 for on. Fields such as
  // STOR, ALFASTOR and MAGBAL are not compared in this function; a test that needs them adds its
  // own lines.
  EXPECT_EQ(r.p.PQVALG, -1);
  EXPECT_EQ(r.p.PQVALG2, 0);
  EXPECT_EQ(r.p.NODEPRISPROFIL, 0);
  EXPECT_EQ(r.t.RESSTOY, 0);
  EXPECT_EQ(r.t.JUKE_AGGR_PRAVSN, 9999);
  EXPECT_EQ(r.str_magbr, 5.0f);
  EXPECT_EQ(r.start, 1);
  EXPECT_EQ(r.slutt, 9999);
}

TEST(SddpParameterFile, StandardCtankFollowsTheMaximumCost) {
  // The cost is cut to whole hundreds toward zero and one hundred is added. An exact 1200
  // therefore still moves up to 1300, and -250 gives -2 x 100 + 100 = -100, where rounding down
  // would give -200. For 1e30 the count of hundreds stops at the largest 32-bit integer, and the
  // added 100 is lost in the precision of a float.
  const std::pair<float, float> cases[] = {{1234.5f, 1300.0f}, {1200.0f, 1300.0f}, {0.0f, 100.0f},
                                           {99.9f, 100.0f},    {-250.0f, -100.0f}, {1e30f, 214748364800.0f}};
  for (auto [x, ctank] : cases) EXPECT_EQ(standard_ctank(x), ctank) << x;
}

// The standard values of the parameter table, written out here, replace
// whatever the caller's variables held; the records of the process stay.
TEST(SddpParameterFile, StandardStyredataFillsTheCallersVariables) {
  reset_sddp_parameters();
  // A marker in the process-wide record. It is compared again after the call, to show that only
  // the variables passed in are written.
  SDDPParametre.STAITER = 77;
  SDDPParametreRecord p;
  // 9 is the standard of none of these fields, so one the function forgets to fill shows up as a
  // 9.
  p.ANTBRU1 = 9;
  p.SLETTE_FREKV = 9;
  p.SLETTE_TOL = 9.0;
  p.STAITER = 9;
  p.MINITER = 9;
  p.STAITER1 = 9;
  p.MINITER1 = 9;
  p.TOMMAX = 9;
  p.HALDKUT = 9;
  p.STOR = 9.0f;
  p.ALFASTOR = 9.0f;
  p.CFLOM_STYR = 9.0f;
  p.CFORB_STYR = 9.0f;
  p.FKONV = 9.0f;
  p.TOLINN.fill(9.0f);
  // The switches start at the opposite of their standard, 0 where -1 must come out and the
  // reverse, because a field that already held its standard would prove nothing.
  p.PQVALG = 0;
  p.PQVALG2 = -1;
  p.MAGBAL = 0;
  p.MAGBAL2 = -1;
  p.FRAMSOMSLUTTSIM = 0;
  p.PRISSCENSTRATEGI = -1;
  p.NODEPRISPROFIL = -1;
  p.SUPRESS_SEQ_RES = 0;
  // RESSTOY 1 and JUKE_AGGR_PRAVSN 5, against the standards 0 and 9999.
  SDDPTilleggsparametreRecord t{1, 5};
  float str_magbr = 9.0f;
  std::int32_t start = 9;
  std::int32_t slutt = 9;
  EXPECT_TRUE(StandardStyredata(1234.5f, p, t, str_magbr, start, slutt));
  EXPECT_EQ(p.ANTBRU1, 1);
  EXPECT_EQ(p.SLETTE_FREKV, 30);
  EXPECT_EQ(p.SLETTE_TOL, 0.2);
  EXPECT_EQ(p.STAITER, 50);
  EXPECT_EQ(p.MINITER, 5);
  EXPECT_EQ(p.STAITER1, 50);
  EXPECT_EQ(p.MINITER1, 5);
  EXPECT_EQ(p.TOMMAX, 100);
  EXPECT_EQ(p.HALDKUT, 500);
  EXPECT_EQ(p.STOR, 1e20f);
  EXPECT_EQ(p.ALFASTOR, 1e35f);
  EXPECT_EQ(p.CTANK, 1300.0f);  // 1234.5 / 100 -> 12, x 100, + 100
  EXPECT_EQ(p.CFLOM_STYR, 0.002f);
  EXPECT_EQ(p.CFORB_STYR, 0.001f);
  EXPECT_EQ(p.FKONV, 3.0f);
  // All eight places must return to zero, not just the first.
  EXPECT_EQ(p.TOLINN, (std::array<float, 8>{}));
  EXPECT_EQ(p.PQVALG, -1);
  EXPECT_EQ(p.PQVALG2, 0);
  EXPECT_EQ(p.MAGBAL, -1);
  EXPECT_EQ(p.MAGBAL2, 0);
  EXPECT_EQ(p.FRAMSOMSLUTTSIM, -1);
  EXPECT_EQ(p.PRISSCENSTRATEGI, 0);
  EXPECT_EQ(p.NODEPRISPROFIL, 0);
  EXPECT_EQ(p.SUPRESS_SEQ_RES, -1);
  EXPECT_EQ(t.RESSTOY, 0);
  EXPECT_EQ(t.JUKE_AGGR_PRAVSN, 9999);
  EXPECT_EQ(str_magbr, 5.0f);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(slutt, 9999);
  EXPECT_EQ(SDDPParametre.STAITER, 77);
  // No maximum cost makes the set invalid: a NaN gives the CTANK of 0, one
  // beyond the integer range saturates.
  EXPECT_TRUE(StandardStyredata(std::numeric_limits<float>::quiet_NaN(), p, t, str_magbr, start, slutt));
  // The NaN counts as 0 hundreds, so only the added 100 remains.
  EXPECT_EQ(p.CTANK, 100.0f);
  EXPECT_TRUE(StandardStyredata(1e30f, p, t, str_magbr, start, slutt));
  EXPECT_EQ(p.CTANK, 214748364800.0f);
  // Clears the marker 77, which would otherwise stay in the record for whatever runs next in this
  // process.
  reset_sddp_parameters();
}

TEST(SddpParameterFile, KeysCapsAndRounding) {
  // One file text and the check of what it gives. The loop at the end adds a condition common to
  // all rows: none of them counts as a rejection, so no standard file may appear.
  struct Case {
    const char* what;
    const char* text;
    std::function<void(const Result&)> check;
  };
  const Case cases[] = {
      {"cap of STAITER, reading goes on", "STAITER 20000\nHALDKUT 7\n",
       [](const Result& r) {
         // A value above the range is replaced by the limit and reading goes on, as the HALDKUT
         // line after it shows. A value below the range rejects the whole file instead; see
         // AnyRejectionGivesStandardValuesEverywhere.
         EXPECT_EQ(r.p.STAITER, 10000);
         EXPECT_EQ(r.p.HALDKUT, 7);
         // The characters } and | in these messages are the bytes the reader prints in place of
         // Norwegian letters; the comparison fails if they are tidied up here.
         EXPECT_THAT(r.out, HasSubstr(" Den innleste verdien for variabelen STAITER ligger utenfor \n"
                                      " gyldighetsomr}det og er derfor byttet ut med grenseverdien(10000).\n"));
       }},
      {"caps of the other counts", "MINITER 101\nMINITER1 500\nTOMMAX 10001\nSTAITER1 10000\n",
       [](const Result& r) {
         // 101 and 10001 are one past their limits, the smallest whole numbers that have to be
         // changed; STAITER1 is given exactly its limit.
         EXPECT_EQ(r.p.MINITER, 100);
         EXPECT_EQ(r.p.MINITER1, 100);
         EXPECT_EQ(r.p.TOMMAX, 10000);
         EXPECT_EQ(r.p.STAITER1, 10000);
         // The limit is printed right-aligned in five places, hence the two blanks before 100. The
         // 10000 of STAITER fills the field.
         EXPECT_THAT(r.out, HasSubstr("grenseverdien(  100)."));
       }},
      {"truncation and rounding of halves", "STAITER 50.9\nJSEKV_STARTUKE 2.5\nJSEKV_SLUTTUKE -2.5\n",
       [](const Result& r) {
         // Counts are truncated, so 50.9 gives 50, while the two week numbers are rounded with
         // halves going away from zero: 2.5 gives 3 and -2.5 gives -3.
         EXPECT_EQ(r.p.STAITER, 50);
         EXPECT_EQ(r.start, 3);
         EXPECT_EQ(r.slutt, -3);
       }},
      {"keys in any case, commas, empty lines, comments", "staiter, 12, a comment\n\n  Fkonv   0\nsTOR 5 7\n",
       [](const Result& r) {
         // Key names match in any case, blanks and commas both separate, and what follows the
         // number a key needs is ignored: the 7 after "sTOR 5" has no effect.
         EXPECT_EQ(r.p.STAITER, 12);
         // 0 is accepted for FKONV; only a negative value is rejected.
         EXPECT_EQ(r.p.FKONV, 0.0f);
         EXPECT_EQ(r.p.STOR, 5.0f);
       }},
      {"a key without its number continues onto the next line", "HALDKUT\n\n33\nANTBRU1 4\n",
       [](const Result& r) {
         // The search for the number passes over the empty line and uses up the line holding 33.
         // Reading goes on after it, so 33 is not taken for a key and ANTBRU1 is still found.
         EXPECT_EQ(r.p.HALDKUT, 33);
         EXPECT_EQ(r.p.ANTBRU1, 4);
       }},
      {"the last of a repeated key", "HALDKUT 1\nHALDKUT 2\n", [](const Result& r) { EXPECT_EQ(r.p.HALDKUT, 2); }},
      {"PQVALG 2", "PQVALG 2\n",
       [](const Result& r) {
         // The file value 2 turns on both switches, 1 only the first.
         EXPECT_EQ(r.p.PQVALG, -1);
         EXPECT_EQ(r.p.PQVALG2, -1);
       }},
      {"PQVALG 1", "PQVALG 1\n",
       [](const Result& r) {
         EXPECT_EQ(r.p.PQVALG, -1);
         EXPECT_EQ(r.p.PQVALG2, 0);
       }},
      {"PQVALG 0 after 2", "PQVALG 2\nPQVALG 0\n",
       [](const Result& r) {
         // 0 clears PQVALG but leaves PQVALG2 as the earlier line set it. For this key the result
         // depends on all its lines, not just on the last one.
         EXPECT_EQ(r.p.PQVALG, 0);
         EXPECT_EQ(r.p.PQVALG2, -1);
       }},
      {"switches", "MAGBAL 0\nFRAMSOMSLUTTSIM -1\nPRISSCENSTRATEGI 1\nNODEPRISPROFIL 1\nSUPRESS_SEQ_RES 0\n",
       [](const Result& r) {
         EXPECT_EQ(r.p.MAGBAL, 0);
         // The file's -1 does not mean on, although the record stores on as -1: here the -1 gives
         // 0, and the 1 of the standard file gives -1.
         EXPECT_EQ(r.p.FRAMSOMSLUTTSIM, 0);
         EXPECT_EQ(r.p.PRISSCENSTRATEGI, -1);
         EXPECT_EQ(r.p.NODEPRISPROFIL, -1);
         EXPECT_EQ(r.p.SUPRESS_SEQ_RES, 0);
         EXPECT_THAT(r.out, HasSubstr("\n  Bruker intraweek prisprofil tilpasset prispunktene\n\n"));
         EXPECT_THAT(r.out, HasSubstr("\n\n  Use new routines for writing result file.\n\n"));
       }},
      {"STR_MAGBR before CTANK is capped by the standard CTANK", "STR_MAGBR 2000\nCTANK 100\n",
       [](const Result& r) {
         // The limit is 0.9 times the CTANK known when the line is read, here the standard 1300,
         // which gives 1170. The CTANK of 100 on the next line does not lower it afterwards, so
         // the order of the two keys matters.
         EXPECT_EQ(r.str_magbr, 0.9f * 1300.0f);
         EXPECT_EQ(r.p.CTANK, 100.0f);
         EXPECT_THAT(r.out, HasSubstr(" Den innleste verdien for variabelen STR_MAGBR er for h|y; den settes til "
                                      "      1170.0\n"));
         // A CTANK below the maximum cost of 1234.5 only draws this advice; the value 100 is kept.
         EXPECT_THAT(r.out, HasSubstr(" Den innleste verdien for variabelen CTANK er uheldig; den b|r minst settes til "
                                      "      1234.5\n"));
       }},
      {"STR_MAGBR after CTANK is capped by the file's CTANK", "CTANK 100\nSTR_MAGBR 2000\n",
       [](const Result& r) { EXPECT_EQ(r.str_magbr, 0.9f * 100.0f); }},
      {"TOLINN with eight numbers", "TOLINN 1e-6, 2e-6 3 4 5 6 7 8 comment\nSTAITER 9\n",
       [](const Result& r) {
         // Reading stops at the eighth number, so the word after it does no harm, and the next key
         // starts on a fresh line.
         EXPECT_EQ(r.p.TOLINN, (std::array<float, 8>{1e-6f, 2e-6f, 3, 4, 5, 6, 7, 8}));
         EXPECT_EQ(r.p.STAITER, 9);
       }},
      {"TOLINN over two lines", "TOLINN 1 2 3\n4 5 6 7 8\nSTAITER 9\n",
       [](const Result& r) {
         // With only three numbers on the key's line, the other five come from the next one, which
         // is then used up.
         EXPECT_EQ(r.p.TOLINN, (std::array<float, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
         EXPECT_EQ(r.p.STAITER, 9);
       }},
      {"RESSTOY and JUKE_AGGR_PRAVSN present", "RESSTOY 1\nJUKE_AGGR_PRAVSN 20.7\nSLETTE_TOL 1e-15\n",
       [](const Result& r) {
         EXPECT_EQ(r.t.RESSTOY, 1);
         EXPECT_EQ(r.t.JUKE_AGGR_PRAVSN, 20);
         // 1e-15 is accepted while the rejection test has 1e-16 refused, so the lower limit lies
         // between the two.
         EXPECT_EQ(r.p.SLETTE_TOL, 1e-15);
         EXPECT_THAT(r.out, HasSubstr("\n  Bruker residualmodell for tilsig (ikke standard)\n\n"));
         // The "ikke angitt" notices are for absent keys. Both keys are present here, so neither
         // notice may be printed.
         EXPECT_THAT(r.out, Not(HasSubstr("ikke angitt")));
       }},
      {"only an unknown key", "UKJENT 5\n",
       [](const Result& r) {
         // An unknown key is reported and skipped. The standards hold here because nothing else
         // was set, not because the file was rejected.
         expect_standard(r);
         // The whole output is compared: the key padded to 17 characters, then one notice for each
         // of the two keys that are absent.
         EXPECT_EQ(r.out,
                   "\n  Filen vardolin.CPAR: ukjent data UKJENT           \n\n"
                   "\n  Resstoy ikke angitt, bruker standard tilsigsmodell\n\n"
                   "\n  Startuke aggregering prisavsnitt ikke angitt,  ingen aggregering foretas \n\n");
         EXPECT_FALSE(r.std_written);
       }},
      {"a key longer than 17 characters matches nothing", "STAITER_AND_MORE_TEXT 9\n",
       [](const Result& r) {
         // The name is cut to 17 characters before it is compared, and the cut name is what the
         // message shows. Beginning with STAITER is not enough for a match, so the standard 50
         // stays.
         EXPECT_EQ(r.p.STAITER, 50);
         EXPECT_THAT(r.out, HasSubstr("ukjent data STAITER_AND_MORE_\n"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = run(c.text);
    c.check(r);
    EXPECT_FALSE(r.std_written);
  }
}

TEST(SddpParameterFile, AnyRejectionGivesStandardValuesEverywhere) {
  struct Case {
    const char* text;
    const char* key;  // named in the rejection message
  };
  // In the first text three acceptable values come before the bad MINITER and one after it; none
  // may survive. "STAITER 0.9" is rejected because the truncated count is 0, below the least
  // allowed value of 1.
  const Case cases[] = {
      {"JSEKV_STARTUKE 3\nSTR_MAGBR 2\nSTAITER 70\nMINITER 0\nHALDKUT 3\n", "MINITER"},
      {"STAITER 0.9\n", "STAITER"},
      {"FKONV -0.1\n", "FKONV"},
      {"STOR 0\n", "STOR"},
      {"ALFASTOR -1\n", "ALFASTOR"},
      {"CTANK -1\n", "CTANK"},
      {"TOMMAX 0\n", "TOMMAX"},
      {"HALDKUT -1\n", "HALDKUT"},
      // Beyond the five-digit field: it would size the cut store.
      {"HALDKUT 100000\n", "HALDKUT"},
      {"HALDKUT 2147483647\n", "HALDKUT"},
      {"STR_MAGBR -1\n", "STR_MAGBR"},
      {"ANTBRU1 0\n", "ANTBRU1"},
      {"SLETTE_FREKV 0\n", "SLETTE_FREKV"},
      {"SLETTE_TOL 1e-16\n", "SLETTE_TOL"},
      {"RESSTOY 2\n", "RESSTOY"},
      {"PQVALG 2\nRESSTOY -1\n", "RESSTOY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Result r = run(c.text);
    // Covers the variables of the caller as well as the records, since a rejection has to undo
    // JSEKV_STARTUKE and STR_MAGBR too.
    expect_standard(r);
    EXPECT_TRUE(r.std_written);
    EXPECT_THAT(r.out, HasSubstr(std::string("\n Den innleste verdien for variabelen ") + c.key + " er ugyldig.\n"));
    EXPECT_THAT(r.out, HasSubstr("\n\n Benytter standardverdier for alle styredata,\n se fil Std_vardolin.CPAR\n\n\n"));
  }
}

TEST(SddpParameterFile, ReadErrorNamesTheLineOnEveryProcess) {
  // The flag must not change the values read, or the processes would go on with different
  // parameters. It decides only who writes the standard file and announces it.
  for (bool master : {true, false}) {
    const Result r = run("STAITER 7\n\nMINITER abc\n", master);
    expect_standard(r);
    EXPECT_EQ(r.std_written, master);
    EXPECT_THAT(r.out, HasSubstr("\n Feil ved lesing av fila vardolin.CPAR.\n"));
    EXPECT_THAT(r.out, HasSubstr("vardolin.CPAR, linje 3: bad real 'abc'"));
    EXPECT_EQ(r.out.find("Benytter") != std::string::npos, master);
  }
  // A number beyond the range of a 4-byte real is no number for the file.
  const Result r = run("STAITER 7\nCTANK 1e50\n");
  expect_standard(r);
  EXPECT_THAT(r.out, HasSubstr("vardolin.CPAR, linje 2: value out of range"));
  // Here the message about the value comes together with the one about the line, because the key
  // was already known when its number failed.
  EXPECT_THAT(r.out, HasSubstr(" Den innleste verdien for variabelen CTANK er ugyldig."));
  EXPECT_TRUE(r.std_written);
}

TEST(SddpParameterFile, MissingFileOnMasterAndWorker) {
  // A missing file is not an error. A worker takes the standards silently; the master also writes
  // them out and says so.
  const Result worker = run(nullptr, false);
  expect_standard(worker);
  EXPECT_EQ(worker.out, "");
  EXPECT_FALSE(worker.std_written);
  const Result master = run(nullptr, true);
  expect_standard(master);
  // Full equality shows that no rejection message comes before the notice.
  EXPECT_EQ(master.out, "\n\n Benytter standardverdier for alle styredata,\n se fil Std_vardolin.CPAR\n\n\n");
  EXPECT_TRUE(master.std_written);
}

TEST(SddpParameterFile, ReadsAtMostTenThousandLines) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "HALDKUT 4\n";
  text += "STAITER 0\n";  // line 10001: never read, so no rejection
  const Result r = run(text.c_str());
  // Reaching the line limit is not a rejection: what the first 10000 lines set stays in force.
  EXPECT_EQ(r.p.HALDKUT, 4);
  EXPECT_EQ(r.p.STAITER, 50);
  EXPECT_FALSE(r.std_written);
}

// Blanks are given as a count, so that the column widths in the text below can be read and
// changed. The count must not be negative, since the cast would turn it into a huge length.
std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// "Std_vardolin.CPAR" for X = 1234.5, byte for byte (ISO 8859-1 in lines 19
// and 26).
const std::string kStandardFile =
    "STAITER" + sp(12) + "50," + sp(10) + "< Maksimalt iterasjonstall\n" +
    "MINITER" + sp(13) + "5," + sp(10) + "< Minste iterasjonstall \n" +
    "STAITER1" + sp(11) + "50," + sp(10) + "< Maksimalt iterasjonstall foerste kjoering \n" +
    "MINITER1" + sp(12) + "5," + sp(10) + "< Minste iterasjonstall foerste kjoering \n" +
    "FKONV" + sp(12) + "3.000000," + sp(6) + "< Konvergenskriterium \n" +
    "STOR" + sp(13) + "0.10E+21," + sp(6) + "< Ubegrenset \n" +
    "ALFASTOR" + sp(9) + "0.10E+36," + sp(6) + "< \\vre grense for ALFA (kostfunksjonen)\n" +
    "CTANK" + sp(15) + "1300.0," + sp(5) + "< Kostnad for rasjering av vann \n" +
    "CFORB_STYR" + sp(8) + "0.10E-02," + sp(5) + "< Kostnad for forbitapping\n" +
    "CFLOM_STYR" + sp(8) + "0.20E-02," + sp(5) + "< Kostnad for for flom\n" +
    "TOMMAX" + sp(12) + "100," + sp(10) + "< Maks. iterasjoner i relaksasjonsprosess \n" +
    "HALDKUT" + sp(11) + "500," + sp(10) + "< Maks antall kutt som lagres \n" +
    "TOLINN" + sp(11) + "0.00, 0.00, 0.00, 0.00, 0.00, 0.00, 0.00, 0.00,< Toleranser i LPSOL \n" +
    "STR_MAGBR" + sp(14) + "5.0," + sp(5) + "< Kostnad for } bryte maksimalmagasin av type 1 \n" +
    "ANTBRU1" + sp(13) + "1," + sp(10) + "< Parameter relaksasjonsprosessen \n" +
    "SLETTE_FREKV" + sp(7) + "30," + sp(10) + "< Parameter i relaksasjonsprosessen \n" +
    "SLETTE_TOL" + sp(12) + "0.200000, < Toleranse i relaksasjonsprosessen \n" +
    "RESSTOY" + sp(13) + "0," + sp(10) + "< 1 angir residualmodell for tilsig, 0 standard\n" +
    "JUKE_AGGR_PRAVSN 9999," + sp(10) + "< F\xf8rste uke med aggregering av prisavsnitt \n" +
    "JSEKV_STARTUKE" + sp(6) + "1," + sp(10) + "< Foerste uke med sekvensielle prisavsnitt \n" +
    "JSEKV_SLUTTUKE" + sp(3) + "9999," + sp(10) + "< Siste uke med sekvensielle prisavsnitt \n" +
    "PQValg" + sp(14) + "1," + sp(10) +
    "< 2 - Avregne og Sluttsim med innlest PQ-kurve, 1 - Avregne med innlest PQ-kurve, 0 - Fjern ikke-konvekse punkt\n" +
    "MagBal" + sp(14) + "1," + sp(10) + "< 1 - Magasinbalanse mellom prisavsnittene, 0 - Magasinbalanse kun for uken\n" +
    "FramSomSluttsim" + sp(5) + "1," + sp(10) +
    "< 1 - Framoversimulering som sluttsimulering, 0 - Konveks framovermodell\n" +
    "PrisScenStrategi" + sp(4) + "0," + sp(10) +
    "< 1 - Mag.vol. for alle prisscenarier ved strategietab., 0 - Mag.vol. for prisscen. no. 1 ved strategietab.\n" +
    "NodePrisProfil" + sp(5) + "0," + sp(10) +
    "< 1 - bruk prisprofiler fordel p\xe5 prisnodene., 0 - bruk tradisjonell uniform prisprofil.\n" +
    "supress_seq_res" + sp(5) + "1," + sp(10) +
    "< 1 - supress the new result writing from v10.2.0., 0 - Use the new result writing from v10.2.0.\n";

TEST(SddpParameterFile, StandardFileBytesAndReadBack) {
  test::TempDir dir(true);
  reset_files();
  reset_sddp_parameters();
  write_file("Std_vardolin.CPAR", std::string(5000, 'x'));  // an older, longer file is replaced
  float str_magbr = 0.0f;
  std::int32_t start = 0;
  std::int32_t slutt = 0;
  testing::internal::CaptureStdout();
  // No "vardolin.CPAR" exists yet, so this call on the master is what makes the standard file
  // appear.
  LesStyredata(1234.5f, str_magbr, start, slutt, true);
  (void)testing::internal::GetCapturedStdout();
  const std::string bytes = read_file("Std_vardolin.CPAR");
  EXPECT_EQ(bytes, kStandardFile);
  EXPECT_FALSE(std::filesystem::exists("Std_vardolin.CPAR.tmp"));

  // Copied to "vardolin.CPAR" it is read back without a rejection.
  std::filesystem::remove("Std_vardolin.CPAR");
  // The round trip depends on the reader's leniency: the file has commas, remarks after the values
  // and names such as PQValg in mixed case.
  write_file("vardolin.CPAR", bytes);
  SDDPParametre.STAITER = 3;  // the reader must set everything again
  testing::internal::CaptureStdout();
  LesStyredata(1234.5f, str_magbr, start, slutt, true);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(std::filesystem::exists("Std_vardolin.CPAR"));
  EXPECT_THAT(out, Not(HasSubstr("ugyldig")));
  EXPECT_THAT(out, Not(HasSubstr("ukjent")));
  // The file holds RESSTOY 0, so the model is reported from the key and not as "ikke angitt".
  EXPECT_THAT(out, HasSubstr("  Bruker standardmodell for tilsig"));
  // Filled by hand because run() would start in a new directory. The fields out and std_written
  // keep their defaults; expect_standard() doesn't look at them.
  Result r;
  r.p = SDDPParametre;
  r.t = SDDPTilleggsparametre;
  r.str_magbr = str_magbr;
  r.start = start;
  r.slutt = slutt;
  expect_standard(r);
  // The file shows 0.10E+21 and 0.10E+36, which must come back as exactly these floats.
  EXPECT_EQ(r.p.STOR, 1e20f);
  EXPECT_EQ(r.p.ALFASTOR, 1e35f);
  EXPECT_EQ(r.p.CFORB_STYR, 0.001f);
  // The switches are written as 1 and have to come back as -1.
  EXPECT_EQ(r.p.SUPRESS_SEQ_RES, -1);
  EXPECT_EQ(r.p.MAGBAL, -1);
  EXPECT_EQ(r.p.FRAMSOMSLUTTSIM, -1);
}

TEST(SddpParameterFile, WriterShowsValuesOfTheRecords) {
  test::TempDir dir(true);
  reset_files();
  reset_sddp_parameters();
  SDDPParametre.TOLINN = {0.5f, 1.25f, 0, 0, 0, 0, 0, 99.99f};
  SDDPParametre.PQVALG = 0;
  SDDPParametre.PQVALG2 = -1;  // not written
  // Six digits for a column of five, so the writer must fill it with stars rather than push the
  // rest of the line aside.
  SDDPParametre.STAITER = 123456;
  const auto lines = sddp_parameter_lines(5.0f, 12, 345);
  // Stops the test if the count is off, since the indices below would then reach the wrong lines
  // or run past the end.
  ASSERT_EQ(lines.size(), 27u);
  EXPECT_EQ(lines[0].substr(0, 21), "STAITER" + sp(9) + "*****");
  // 99.99 fills its five places, so there is no blank before it as there is before the shorter
  // numbers.
  EXPECT_EQ(lines[12], "TOLINN" + sp(11) + "0.50, 1.25, 0.00, 0.00, 0.00, 0.00, 0.00,99.99,< Toleranser i LPSOL ");
  EXPECT_EQ(lines[19].substr(0, 21), "JSEKV_STARTUKE     12");
  EXPECT_EQ(lines[21].substr(0, 22), "PQValg" + sp(14) + "0,");
}

}  // namespace
}  // namespace vardolin
