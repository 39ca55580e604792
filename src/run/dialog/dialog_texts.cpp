// The fixed texts of the run dialog: help texts, the tables of codes,
// parameters and pumps, and the start-year prompt.
#include <algorithm>
#include <string>
#include <vector>

#include "run/dialog/run_dialog.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {

// The help shown by aar() when the start-year answer is none of its handled codes. forste_aar is
// also the lowest year that question accepts. The characters } | { ] in these texts stand for
// Norwegian letters, as in the national 7-bit character set, so they are part of the words.
std::vector<std::string> dialog_tekst_startaar(std::int32_t forste_aar, std::int32_t antall_aar) {
  return {"",
          " Hvis tilsigs}rene skal simuleres i samme rekkef|lge som de er innleste,",
          " tastes start}r og antall }r.",
          "     F|rste tillatte }r:" + format_i(forste_aar, 5),
          "     Antall innleste }r:" + format_i(antall_aar, 5),
          "",
          " VALG :  Tilsigs}rene kan simuleres i en fritt valgt rekkef|lge",
          ""};
}

std::vector<std::string> dialog_tekst_fri_rekkefolge(std::int32_t antall_aar) {
  // The limit applies to a file of years as well as to years typed on a line, so the sentence is
  // built once and shown under both.
  const std::string inntil = "   Inntil" + format_i(antall_aar, 4) + " }r kan da simuleres.";
  return {"",
          " Hvis simuleringsrekkef|lgen ligger lagret p} en fil i fritt format",
          " (komma mellom tallene) tastes filnavn her.",
          inntil,
          "",
          " Ellers kan du taste inn }rene som skal simuleres i vilk}rlig rekkef|lge",
          " p} en linje.",
          inntil,
          ""};
}

// nr counts from 1 in the order of the file. les_aarsfil adds 1900 to values below 1900 before it
// checks them, so a 31 in the file is reported here as 1931.
std::vector<std::string> dialog_tekst_ulovlig_aar(std::int32_t nr, std::int32_t aar, std::int32_t forste,
                                                  std::int32_t siste) {
  return {"",
          " ]r nr." + format_i(nr, 4) + " er utenfor tillatt omr}de: Innlest=" + format_i(aar, 4) +
              "; Tillatt omr}de" + format_i(forste, 5) + "-" + format_i(siste, 4),
          ""};
}

std::vector<std::string> dialog_tekst_pumper(std::span<const std::string> navn, std::span<const std::int32_t> fra,
                                             std::span<const std::int32_t> til) {
  std::vector<std::string> linjer = {" Pumper som er med i modellen:",
                                     "  Pumpestasjon" + std::string(16, ' ') + "Pumpingen g}r",
                                     "  Nr.    Navn          Fra     Til"};
  // The shortest list sets the number of rows, so lists of unequal length are never read past
  // their end; an empty one leaves only the headings.
  const std::size_t n = std::min({navn.size(), fra.size(), til.size()});
  for (std::size_t k = 0; k < n; ++k) {
    // Pumps are numbered by their place in the lists, from 1. Holding the name to 20 characters
    // keeps the two number columns in line from row to row.
    linjer.push_back(format_i(static_cast<std::int64_t>(k) + 1, 4) + "  " + fixed_width(navn[k], 20) +
                     format_i(fra[k], 8) + format_i(til[k], 8));
  }
  return linjer;
}

std::vector<std::string> dialog_tekst_detaljer() {
  return {"",
          " Hvis detaljerte resultat ikke lagres kan du ikke presentere disse senere",
          " vha programmene Oskrel, Vomrel eller Strelvik. V{r oppmerksom p} at resultatene",
          " evt. lagres p} filen \"DETSIMRES.SIMT\" og at denne kan ta mye plass.",
          "",
          " Sumresultater og individuelle vannverdier lagres uansett.",
          ""};
}

// UTS has no value because it is an action, not a setting; the other codes show their current 0 or
// 1.
std::vector<std::string> dialog_tekst_koder(int prognose, int detaljer, int kutt, int tavo, bool med_tavo) {
  std::vector<std::string> linjer = {
      "",
      std::string(13, ' ') + "----- Valg av utf|relseskoder -----",
      " Kode Verdi  Forklaring",
      "",
      " UTS  - - -  Utskrift av startmagasin p} skjerm",
      " PRO  -" + format_i(prognose, 2) + " -  Tilsigsprognose brukes",
      " DET  -" + format_i(detaljer, 2) + " -  Lagring av detaljerte resultat for senere presentasjon",
      " KUTT -" + format_i(kutt, 2) + " -  Sluttverdisetting basert paa tidligere beregnede kutt"};
  // koder() passes the same med_tavo that decides whether TAVO is an accepted keyword, so the
  // table and the keyword list must change together.
  if (med_tavo) linjer.push_back(" TAVO -" + format_i(tavo, 2) + " -  Utskrift av koblingsfil til TAVO");
  return linjer;
}

// Serves both the VAAR and the HOEST question. The weeks named are usual values, not limits:
// parametre() accepts 1 to HOEST for VAAR and VAAR to 52 for HOEST.
std::vector<std::string> dialog_tekst_sesonger() {
  return {"",
          "",
          " V}ruken er den f|rste uken i fyllingssesongen, dvs. den delen av",
          " }ret hvor magasinene fylles.  Vanlig verdi ligger mellom 17 og 19.",
          "",
          " H|stuken er den f|rste uken i tappesesongen.  Vanlig verdi",
          " liggen mellom 39 og 44"};
}

std::vector<std::string> dialog_tekst_skalering() {
  return {"",
          "",
          " Skaleringsfaktoren benyttes ved fordeling av sluttverdiene hvis siste uke",
          " ligger i tappesesongen. Hoyere verdi gir en forskyvning i retning av mindre",
          " vann i godt regulerte magasin, mer i daarlig regulerte. Lavere verdi gir",
          " omvendt virkning. Virkningen er stoerst i starten av tappesesongen, minst mot",
          " slutten av sesongen."};
}

// Label and field widths add up to 17 in each row (8 + 9 or 9 + 8), so the values end under the
// heading Verdi.
std::vector<std::string> dialog_tekst_parametre(std::int32_t vaar, std::int32_t hoest, float skal, float rente) {
  return {"",
          "",
          "  --------- Beregningsparametre ---------",
          "",
          "  Parameter Verdi  Stikkord",
          "    VAAR" + format_i(vaar, 9) + "  Forste uke i fyllingssesongen",
          "    HOEST" + format_i(hoest, 8) + "  Forste uke i tappesesongen",
          "    SKAL" + format_f(skal, 9, 1) + "  Skaleringsfaktor for vannverdi (benyttes i sluttverdisetting)",
          "    RENTE" + format_f(rente, 8, 1) + "  Realrente (%)",
          "",
          ""};
}

// The prompt carries both current values itself, since aar() hands FLEX_INT only the start year.
// An empty answer there keeps both.
std::string dialog_startaar_ledetekst(std::int32_t staarsim, std::int32_t nsim) {
  // The text is 46 characters long; padding it to 120 makes the fixed positions 54 to 63 exist
  // before they are written.
  std::string felt = fixed_width(" Tast start}r og antall simulerings}r <evt. V>", 120);
  felt[54] = '(';
  // The year fills positions 55-58 and the count 60-62, so 1931 and 70 give "(1931  70)". Each
  // replacement must be as long as the part it replaces, or the closing parenthesis lands in the
  // wrong place.
  felt.replace(55, 4, format_i(staarsim, 4));
  felt.replace(60, 3, format_i(nsim, 3));
  felt[63] = ')';
  return std::string(trimmed(felt));
}

}  // namespace vardolin
