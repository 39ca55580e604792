// The dialog step for the short-term model's results and its two halves.
#include "assembly/tavo/tavo_selection.hpp"

#include "util/screen/console_sink.hpp"
#include "util/terminal/prompts.hpp"

#include <initializer_list>
#include <string_view>

namespace vardolin {
namespace {

constexpr std::string_view kYesNoQuestion = "Skal det genereres resultater til TAVO";
// The result codes follow the places in this list: the empty answer before the comma is 1, J, JA
// and YES are 2 to 4, N, NEI and NO are 5 to 7. Adding or moving a word shifts the bounds
// kLastYes, kLastNo and kEscapeYesNo.
constexpr std::string_view kYesNoAnswers = ", J JA YES N NEI NO";
constexpr std::string_view kHorizonPrompt = "/ Planleggingshorisont i korttidsmodellen (TAVO)";
// In the Norwegian 7-bit character set "}", "{" and "|" are the letters å, æ and ø, so here and in
// the help boxes they are part of the words.
constexpr std::string_view kPricePrompt = "/ Velg referanse-prisniv} for beregning av vannverdier (TAVO)";
constexpr std::string_view kValueFormat = ",<> , ";

// Logicals are kept as -1 and 0, so a stored true has its lowest bit set.
constexpr std::int32_t kTrue = -1;
constexpr std::int32_t kFalse = 0;

// Result codes of the yes/no question.
constexpr int kHelp = 0;
constexpr int kEmpty = 1;
constexpr int kLastYes = 4;
constexpr int kLastNo = 7;
constexpr int kEscapeYesNo = 8;
// Result codes of the value questions.
constexpr int kValueKept = 1;
constexpr int kValueBack = 2;
constexpr int kValueTyped = 3;

// A help box: a blank line, a rule, the lines, a rule; every line indented
// by two blanks.
void help_box(std::initializer_list<std::string_view> lines) {
  // The rule is 71 characters long, the same as a framed text line with its two colons, so the
  // right edge lines up only while the box lines keep that length.
  const std::string rule = "  " + std::string(71, '-');
  console_write_line("");
  console_write_line(rule);
  for (std::string_view l : lines) console_write_line("  " + std::string(l));
  console_write_line(rule);
}

constexpr std::string_view kEmptyFramed = ":                                                                     :";

void help_yes_no() { help_box({": For utskrift av vannverdier til TAVO velg J JA YES, N NEI NO:"}); }

void help_horizon() {
  help_box({": Kommentarer: Startuke for beregning av ind. vannverdier for TAVO    :",
            kEmptyFramed,
            ": Det gis et p}slag p} inntil 2 uker fram i tid i forhold til start-  :",
            ": uke for simuleringsperioden. Dette p}slaget er |nsket datahorisont  :",
            ": i korttidsmodellen som skal benyttes (TAVO).                        :",
            kEmptyFramed,
            ":  JST_Sesong = JSTSIM + DELTAUKE                                     :",
            kEmptyFramed,
            ":  hvor:                                                              :",
            ":  JSTSIM    = Startuke for simuleringsperioden.                      :",
            ":  DELTAUKE  = Antall uker frem i tid i forhold til JSTSIM            :"});
}

void help_price() {
  help_box({": Kommentarer: Prisniv} som individuelle vannverdier refereres til    :",
            kEmptyFramed,
            ": Vannverdier inntekt beregnes for alle prispunkter i prismodellen.   :",
            ": Prisniv}et kan velges mellom h|yeste og laveste pris i gitt uke.    :",
            ": Resulterende vannverdier og inntekt til Tavo finnes ved }           :",
            ": linearisere mellom vannverdiene for prispunktene n{rmest            :",
            ": referanseprisen.                                                    :"});
}

// How one question ended.
enum class Outcome { kAccepted, kBack, kOther };

// Question 2: DELTAUKE in 1..2; accepted sets JST_Sesong.
Outcome ask_horizon(std::int32_t JSTSIM, TavoValgpost& valg, TavoKontekst& kontekst) {
  // Only a help answer repeats the loop. The record and the context are written on acceptance
  // alone, so leaving by escape keeps the last accepted DELTAUKE as the next default.
  for (;;) {
    int value[1] = {kontekst.DELTAUKE};
    int count = 1;
    const int code = FLEX_INT(value, kHorizonPrompt, kValueFormat, count, 1, 2);
    if (code == kHelp) {
      help_horizon();
      continue;
    }
    // An empty answer leaves the shown default in value[0], so both codes can be handled alike.
    // With JSTSIM = 10 and DELTAUKE = 2, JST_Sesong becomes 12.
    if (code == kValueKept || code == kValueTyped) {
      kontekst.DELTAUKE = value[0];
      valg.JST_Sesong = JSTSIM + kontekst.DELTAUKE;
      return Outcome::kAccepted;
    }
    return code == kValueBack ? Outcome::kBack : Outcome::kOther;
  }
}

// The week's point prices are there: week w of the model's table and of the
// series' weekly mean, and at least one point.
bool prices_of_week(const PrisRekke& rekke, const Prismodell& modell, std::int32_t w) {
  // The storage test comes before the bounds are asked for, and w >= 1 before the cast, so a
  // negative week cannot turn into a huge unsigned number in the comparison with UkeM.
  const PArray<double, 2>& p = modell.Punktpris;
  return modell.NPUNKT >= 1 && p.has_storage() && p.lower(1) <= 1 && p.upper(1) >= modell.NPUNKT &&
         w >= p.lower(2) && w <= p.upper(2) && w >= 1 && static_cast<std::size_t>(w) <= rekke.UkeM.size();
}

// How the price part ended.
enum class PriceOutcome { kNotAsked, kAccepted, kBack, kOther, kNoPrices };

void both_points_1(TavoValgpost& valg) {
  valg.PrisnivaaLav = 1;
  valg.PrisnivaaHoy = 1;
}

// Steps 3 and 4 of the dialog step for the selection's JST_Sesong.
PriceOutcome ask_price(const PrisRekke& rekke, const Prismodell& modell, std::int32_t antall, TavoValgpost& valg) {
  // This test comes before the look at the price tables, so a run without such market objects
  // returns no missing-price status even when the week lies outside them. Referansepris then keeps
  // its value.
  if (antall < 1) {
    both_points_1(valg);
    return PriceOutcome::kNotAsked;
  }
  // The prices are those of the week before the first computed one: JST_Sesong = 12 reads week 11.
  // JST_Sesong must therefore be set before this function is called.
  const std::int32_t w = valg.JST_Sesong - 1;
  if (!prices_of_week(rekke, modell, w)) {
    both_points_1(valg);
    return PriceOutcome::kNoPrices;
  }
  const std::int32_t n = modell.NPUNKT;
  // Set before the one-point case is sorted out, so a model with a single point still gets the
  // weekly mean as its reference price.
  valg.Referansepris = rekke.ukem(w);
  // Points 1 and n serve as the lower and upper limit of the answer, which relies on the prices
  // rising with the point number.
  const auto low = static_cast<float>(modell.Punktpris(1, w));
  const auto high = static_cast<float>(modell.Punktpris(n, w));
  if (n == 1) {
    both_points_1(valg);
    return PriceOutcome::kNotAsked;
  }
  for (;;) {
    float value[1] = {valg.Referansepris};
    int count = 1;
    const int code = FLEX_REAL(value, kPricePrompt, kValueFormat, count, low, high);
    if (code == kHelp) {
      help_price();
      continue;
    }
    if (code == kValueKept || code == kValueTyped) {
      valg.Referansepris = value[0];
      // Count the points below the price, stopping at n - 1 so that k + 1 is still a point. With
      // prices 10, 20, 30, 40 a reference of 25 gives k = 2 and points 2 and 3; a reference of 40
      // gives k = 3 and points 3 and 4.
      std::int32_t k = 0;
      while (k < n - 1 && modell.Punktpris(k + 1, w) < static_cast<double>(valg.Referansepris)) ++k;
      // A price equal to point 1 has no point below it; raising k to 1 gives the pair 1 and 2
      // instead of a point 0.
      if (k == 0) k = 1;
      valg.PrisnivaaLav = k;
      valg.PrisnivaaHoy = k + 1;
      return PriceOutcome::kAccepted;
    }
    return code == kValueBack ? PriceOutcome::kBack : PriceOutcome::kOther;
  }
}

}  // namespace

int TavoValg(TavoValgpost& valg, std::int32_t JSTSIM, const PrisRekke& rekke, const Prismodell& modell,
             std::int32_t antall, TavoKontekst& kontekst) {
  // The number of the question to ask next; it goes up on acceptance and down on escape, and 3
  // stands for the price part.
  int question = 1;
  for (;;) {
    if (question == 1) {
      // The question works on a copy, so an answer that is refused or empty does not change the
      // default kept in the context.
      std::string answer = kontekst.svar;
      const int code = FLEX_YESNO(answer, kYesNoQuestion, kYesNoAnswers, 0);
      if (code == kHelp) {
        help_yes_no();
        continue;
      }
      if (code > kEmpty && code <= kLastYes) {
        kontekst.svar = "Ja ";
        valg.GenererTavo = kTrue;
        question = 2;
        continue;
      }
      if (code > kLastYes && code <= kLastNo) {
        kontekst.svar = "Nei";
        valg.GenererTavo = kFalse;
        return 0;
      }
      if (code == kEscapeYesNo) kontekst.svar = "Nei";
      return 0;
    }
    if (question == 2) {
      const Outcome o = ask_horizon(JSTSIM, valg, kontekst);
      if (o == Outcome::kOther) return 0;
      // After an escape question 1 is asked again with "Ja " as its default, since the yes that
      // led here was stored.
      question = o == Outcome::kAccepted ? 3 : 1;
      continue;
    }
    const PriceOutcome p = ask_price(rekke, modell, antall, valg);
    if (p == PriceOutcome::kBack) {
      question = 2;
      continue;
    }
    // An accepted price, a price that was not asked for and any other ending of the question give
    // 0 alike.
    return p == PriceOutcome::kNoPrices ? kTavoUtenPriser : 0;
  }
}

void VelgTavoHorisont(std::int32_t JSTSIM, TavoValgpost& valg, std::int32_t& status, TavoKontekst& kontekst) {
  status = 0;
  const Outcome o = ask_horizon(JSTSIM, valg, kontekst);
  if (o == Outcome::kAccepted) status = -1;
  if (o == Outcome::kBack) status = 2;
}

// Uses the JST_Sesong already in the selection, so the horizon must be settled first, for instance
// by VelgTavoHorisont with status -1.
int VelgTavoPrisnivaa(const PrisRekke& rekke, const Prismodell& modell, std::int32_t antall, TavoValgpost& valg,
                      std::int32_t& status) {
  status = 0;
  const PriceOutcome p = ask_price(rekke, modell, antall, valg);
  if (p == PriceOutcome::kAccepted) status = -1;
  if (p == PriceOutcome::kBack) status = 1;
  return p == PriceOutcome::kNoPrices ? kTavoUtenPriser : 0;
}

}  // namespace vardolin
