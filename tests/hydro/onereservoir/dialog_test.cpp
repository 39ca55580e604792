// Tests of the system-part question and of the gauge-name list and input
// checks, the dialog parts run in scripted console sessions (answers on
// standard input, output captured).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../util/terminal/session.hpp"
#include "har_text.hpp"
#include "config/environment/environment.hpp"
#include "hydro/onereservoir/input_checks.hpp"
#include "hydro/onereservoir/system_part.hpp"
#include "util/format/format.hpp"
#include "util/terminal/flex.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {
namespace {

using test::Input;
using test::run_session;

using test::har;

// This line is used just in lists of text that must be absent, so a session passes when the line
// is not printed.
constexpr const char* kHjelp = " Koden angir hvilken andel av det modellerte system som legges til grunn";

// Each row runs VelgSystemdel in its own session and packs the choice, the own-system flag and the
// exit code into one string, because a session hands back its result as text. Rows for EXIT and ^
// check that both variables keep their starting values: start 2 and 0, answer EXIT, expect
// "2:0:2".
TEST(VelgSystemdel, DefaultsHelpAndExit) {
  struct Tilfelle {
    const char* navn;
    std::int32_t rest;  // Restsystembryter
    std::int32_t valg;
    std::int32_t eget;
    std::string svar;
    std::string resultat;  // valg:eget:exit code
    std::vector<std::string> med;
    std::vector<std::string> uten;
  };
  // In the expected results the flag ends as 0 after TOTAL and as -1 after EGET or REST, whatever
  // it was before. A starting choice of 3 is offered as REST just when the switch is -1; with the
  // switch at 0 it falls back to EGET. The answers also cover lower case and shortened words, such
  // as "tot" for TOTALSYSTEM.
  const std::vector<Tilfelle> tilfeller = {
      {"choice 0, own flag: EGET offered", 0, 0, -1, "\n", "2:-1:0", {"(EGETSYSTEM)"}, {kHjelp}},
      {"choice 1, own flag: TOTAL offered and flag cleared", 0, 1, -1, "\n", "1:0:0", {"(TOTALSYSTEM)"}, {}},
      {"choice 3 with the switch: REST", -1, 3, 0, "\n", "3:-1:0", {"(RESTSYSTEM)"}, {}},
      {"choice 3 without the switch: EGET", 0, 3, 0, "\n", "2:-1:0", {"(EGETSYSTEM)"}, {}},
      {"answer REST with the switch", -1, 1, 0, "rest\n", "3:-1:0", {}, {}},
      // The terminal-input layer answers "?" with its list of legal codes and
      // asks again; an unknown word is asked again; a lone comma stands for
      // the default answer.
      {"help, then TOTAL", 0, 2, -1, "?\ntot\n", "1:0:0", {"Lovlige koder: TOTALSYSTEM EGETSYSTEM ,"}, {}},
      {"help with the switch lists REST", -1, 2, -1, "?\nrest\n", "3:-1:0",
       {"Lovlige koder: TOTALSYSTEM EGETSYSTEM RESTSYSTEM ,"}, {}},
      {"unknown word asks again", -1, 2, -1, "BLAH\neget\n", "2:-1:0", {}, {}},
      {"lone comma takes the default", 0, 2, 0, ",\n", "2:-1:0", {}, {}},
      {"EXIT leaves both", 0, 2, 0, "EXIT\n", "2:0:2", {}, {kHjelp}},
      {"^ leaves both", 0, 1, -1, "^\n", "1:-1:1", {}, {kHjelp}},
  };
  for (const Tilfelle& t : tilfeller) {
    SCOPED_TRACE(t.navn);
    const auto s = run_session(Input::kFile, t.svar, [&t] {
      Miljobrytere.Restsystembryter = t.rest;
      FLEX_CONTROL(0, 0, 1);
      // The row is const and VelgSystemdel changes its arguments, so it works on local copies.
      std::int32_t valg = t.valg;
      std::int32_t eget = t.eget;
      // The flag comes first in this call, but the result string below puts the choice first. Both
      // have the same type, so the compiler would not notice a swap.
      VelgSystemdel(eget, valg);
      return std::to_string(valg) + ":" + std::to_string(eget) + ":" + std::to_string(FLEX_EXIT_CODE('E'));
    });
    EXPECT_EQ(s.result, t.resultat) << s.output;
    for (const auto& m : t.med) EXPECT_TRUE(har(s.output, m)) << m << "\n" << s.output;
    for (const auto& m : t.uten) EXPECT_FALSE(har(s.output, m)) << m << "\n" << s.output;
  }
}

// ------------------------------------------------------------ gauge names

TEST(Serienavn, LeadingZerosAndBlanksGiveOneEntry) {
  // One list serves all the steps, so their order matters: "00 7" gives index 2 because "7" was
  // added earlier.
  Serienavnliste liste;
  struct Steg {
    std::string navn;
    std::int32_t indeks;
    std::string normalisert;
  };
  // Leading zeros and blanks are dropped even when mixed: "  0 042  " becomes "42" and finds entry
  // 1. A name of zeros or blanks alone becomes empty, and the empty name takes an entry of its
  // own, number 3.
  const std::vector<Steg> steg = {
      {"0042", 1, "42"}, {"42", 1, "42"}, {"  0 042  ", 1, "42"}, {"7", 2, "7"},
      {"000", 3, ""},    {"   ", 3, ""},   {"00 7", 2, "7"},
  };
  for (const Steg& s : steg) {
    // The lookup rewrites the name in place, so each step passes a copy and then checks the
    // normalised text in it.
    std::string navn = s.navn;
    std::int32_t indeks = 0;
    EXPECT_EQ(FinnEllerLeggTilSerienavn(indeks, liste, kMaksSerienavn, navn), 0);
    EXPECT_EQ(indeks, s.indeks) << s.navn;
    EXPECT_EQ(std::string(trimmed(navn)), s.normalisert);
    EXPECT_TRUE(navn.empty() || navn[0] != ' ') << navn;
  }
  // Seven lookups leave three entries: "42", "7" and the empty name.
  EXPECT_EQ(liste.antall, 3);
}

TEST(Serienavn, The281stNameIsRefusedWithTheReport) {
  Serienavnliste liste;
  // Fills the list exactly to its limit. Indexes count from 1, so name number i must get index i.
  for (int i = 1; i <= 280; ++i) {
    std::string navn = "VM" + std::to_string(i);
    std::int32_t indeks = 0;
    ASSERT_EQ(FinnEllerLeggTilSerienavn(indeks, liste, kMaksSerienavn, navn), 0);
    ASSERT_EQ(indeks, i);
  }
  std::string navn = "NYTT";
  std::int32_t indeks = 0;
  ::testing::internal::CaptureStdout();
  const int status = FinnEllerLeggTilSerienavn(indeks, liste, kMaksSerienavn, navn);
  const std::string ut = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, -1);
  // The counter includes the refused name while the vector does not grow, so after a refusal the
  // two differ by one. Use the vector's size, not the counter, as the bound for stored names.
  EXPECT_EQ(liste.antall, 281);
  EXPECT_EQ(liste.navn.size(), 280u);
  EXPECT_TRUE(har(ut, " *       Maksimalt 280 tilsigsserier kan leses inn           *\n")) << ut;
  // The name is right-justified in 40 columns: 36 blanks and the four letters of NYTT.
  EXPECT_TRUE(har(ut, " *    Serien " + std::string(36, ' ') + "NYTT er serie nr. 281 i ditt datasett         *\n"))
      << ut;
  EXPECT_TRUE(har(ut, " " + std::string(61, '*') + "\n"));
  // A known name is still found in the full list.
  std::string kjent = "VM17";
  // The counter already stands above the limit here, so the search for a known name has to come
  // before the refusal of a new one.
  EXPECT_EQ(FinnEllerLeggTilSerienavn(indeks, liste, kMaksSerienavn, kjent), 0);
  EXPECT_EQ(indeks, 17);
}

// ----------------------------------------------------------------- checks

const std::string kBoks = "     " + std::string(64, '*');

TEST(Inndatasjekk, NotUnderWithinAndBeyondTheTolerance) {
  const auto s = run_session(Input::kFile, "", [] {
    std::int32_t status = 0;
    float y = 10.0f;
    // The value 10.0 lies 0.0005 above the limit 9.9995. That is accepted, but the value is moved
    // to 0.0005 below the limit, 9.9990, and the status stays 0.
    SjekkIkkeUnder(9.9995f, y, 3, 1, status, "VARIABEL MAKS.VANNF.", "FYSISK MAKS. VANNF.", "MODUL A");
    std::string r = std::to_string(status) + ":" + format_f(y, 8, 4) + "|";
    float y2 = 10.0f;
    // Here the excess is 0.01, so the status becomes -1 and the value stays at 10.0. A fresh
    // variable is needed because the first call has changed y.
    SjekkIkkeUnder(9.99f, y2, 3, 1, status, "VARIABEL MAKS.VANNF.", "FYSISK MAKS. VANNF.", "MODUL A");
    return r + std::to_string(status) + ":" + format_f(y2, 8, 4);
  });
  EXPECT_EQ(s.result, "0:  9.9990|-1: 10.0000");
  const std::string& u = s.output;
  EXPECT_TRUE(har(u, kBoks + "\n     *         FEIL I INNGANGSDATA FOR MODUL A                      *\n")) << u;
  EXPECT_TRUE(har(u, "     *                 INNLEST VERDI       :     10.00              *\n")) << u;
  EXPECT_TRUE(har(u, "     *                  FYSISK MAKS. VANNF.:      9.99              *\n")) << u;
  // The label line belongs to the report of SjekkIkkeMindre, tested next, and must not appear in
  // this one.
  EXPECT_FALSE(har(u, "FEIL INNLEST VERDI:")) << u;
  // Batch: no wait for RETURN.
  EXPECT_FALSE(har(u, "+TAST RETURN")) << u;
}

TEST(Inndatasjekk, NotLessHasTheLabelLine) {
  const auto s = run_session(Input::kFile, "", [] {
    std::int32_t status = 0;
    // As a float the second value is the nearest one below 5.0, about 4.8E-07 away. The check must
    // let such a rounding difference pass, while 4.9 in the next call fails.
    SjekkIkkeMindre(5.0f, 4.9999995f, status, "KURVEPUNKT", "RESTRIKSJON", "M");
    std::string r = std::to_string(status);
    SjekkIkkeMindre(5.0f, 4.9f, status, "KURVEPUNKT", "RESTRIKSJON", "M");
    return r + ":" + std::to_string(status);
  });
  EXPECT_EQ(s.result, "0:-1");
  EXPECT_TRUE(har(s.output, "     *    FEIL INNLEST VERDI:" + std::string(28, ' ') + "KURVEPUNKT *\n")) << s.output;
  EXPECT_TRUE(har(s.output, ":      5.00              *\n")) << s.output;
  EXPECT_TRUE(har(s.output, "         RESTRIKSJON:      4.90              *\n")) << s.output;
}

TEST(Inndatasjekk, SmallValuesAreWrittenInExponentForm) {
  const auto s = run_session(Input::kFile, "", [] {
    std::int32_t status = 0;
    // The code is both input and output: 702 comes back as 704 and 711 as 703, so it needs a
    // variable that is set again before the second call.
    std::int32_t kode = 702;
    RapporterInndatafeil(kode, "M", "ABC", 4, 2, "ETIKETT", "ANDRE", 0.005f, 3.0f, status);
    std::string r = std::to_string(kode) + ":" + std::to_string(status);
    kode = 711;
    RapporterInndatafeil(kode, "M", "ABC", 4, 2, "ETIKETT", "ANDRE", 0.5f, 3.0f, status);
    return r + "|" + std::to_string(kode);
  });
  EXPECT_EQ(s.result, "704:-1|703");
  // Both reports land in the same captured output, so these searches do not tell which of the two
  // calls wrote a line.
  EXPECT_TRUE(har(s.output, ":  0.5000000E-02         *\n")) << s.output;
  EXPECT_TRUE(har(s.output, ":  0.3000000E+01         *\n")) << s.output;
  EXPECT_TRUE(har(s.output, "     *    I UKE NR.   4  (KNEKKPUNKT NR.  2) ER              ETIKETT*\n")) << s.output;
  EXPECT_TRUE(har(s.output, "     *    FOR ABC  :" + std::string(48, ' ') + "*\n")) << s.output;
}

TEST(Inndatasjekk, InteractiveConsoleWaitsForReturnAndEndOfInputEndsTheWait) {
  // The first script answers the wait with an empty line. The second has no input at all, so the
  // wait must also end at end of input or the session would never return.
  for (const std::string& inn : {std::string("\nNESTE\n"), std::string()}) {
    const auto s = run_session(Input::kPipe, inn, [] {
      std::int32_t status = 0;
      SjekkIkkeStorre(1.0f, 2.0f, status, "A", "B", "M");
      // The status is still -1 from the failed check above, and this accepted one must not reset
      // it. The value 1.0 is 0.0005 below the limit 1.0005 and is raised to 0.0005 above it,
      // 1.001.
      float x = 1.0f;
      SjekkIkkeOver(x, 1.0005f, 0, 0, status, "A", "B", "M");
      return std::to_string(status) + ":" + format_f(x, 6, 3);
    });
    EXPECT_EQ(s.result, "-1: 1.001");
    EXPECT_TRUE(har(s.output, "+TAST RETURN...................:")) << s.output;
  }
}

TEST(Inndatasjekk, CurveOverCurveAndPumpModule) {
  const auto s = run_session(Input::kFile, "", [] {
    // Two modules, 2-point curves over 4 weeks: module 1 A = 10 everywhere,
    // B = 10.0005 (passes within the tolerance); module 2 A = 5, B = 6 fails.
    const std::vector<std::int32_t> uker{1, 4, 1, 4};
    // The curves of the modules lie end to end: the first two points belong to OVRE and the next
    // two to NEDRE, as the point counts in n say.
    const std::vector<float> a{10, 10, 5, 5};
    const std::vector<float> b{10.0005f, 10.0005f, 6, 6};
    const std::vector<std::int32_t> n{2, 2};
    const std::vector<std::string> navn{"OVRE", "NEDRE"};
    std::int32_t status = 0;
    SjekkKurveOverKurve(2, 2, uker, a, n, uker, b, n, status, navn, 4, "MAKS", "MIN");
    std::string r = std::to_string(status);
    std::int32_t st2 = 0;
    const std::vector<std::int32_t> sok{11, 12};
    const std::vector<float> mag{1.0f, -1.0f};
    // Module 11 has the value 1.0 and passes, leaving the status 0, so the -1 after the next call
    // must come from module 12 with its -1.0.
    SjekkPumpemodulKurve(2, sok, sok, navn, mag, 11, st2);
    r += ":" + std::to_string(st2);
    SjekkPumpemodulKurve(2, sok, sok, navn, mag, 12, st2);
    r += ":" + std::to_string(st2);
    // A new status is needed because st2 is already -1 and would hide a missing failure for the
    // unknown number 99.
    std::int32_t st3 = 0;
    SjekkPumpemodulKurve(2, sok, sok, navn, mag, 99, st3);
    return r + ":" + std::to_string(st3);
  });
  EXPECT_EQ(s.result, "-1:0:-1:-1");
  EXPECT_TRUE(har(s.output, "FEIL I INNGANGSDATA FOR NEDRE")) << s.output;
  EXPECT_FALSE(har(s.output, "FEIL I INNGANGSDATA FOR OVRE")) << s.output;
  EXPECT_TRUE(har(s.output, " Mangelful data innlest for modul    12 NEDRE")) << s.output;
  EXPECT_TRUE(har(s.output, " Modul nr.    99 er ikke innlest!")) << s.output;
}

}  // namespace
}  // namespace vardolin
