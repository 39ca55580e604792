// The run dialog's selection of results for the short-term model TAVO: the
// selection record, the dialog step `TavoValg` (whether to generate results,
// the weeks ahead of the simulation start, a reference price between the
// price points of the week before) and its two halves as separate questions.
//
// Result codes of the terminal questions as used here: the yes/no question
// (answers ", J JA YES N NEI NO") gives 0 for help, 1 for an empty answer,
// 2..4 for J/JA/YES, 5..7 for N/NEI/NO and 8 for the escape "^" or EXIT; the
// integer and real questions (format ",<> , ") give 0 for help, 1 (empty
// answer, the shown value kept) or 3 (a value typed) for an accepted value
// and 2 for the escape, which goes back to the question before.
#pragma once

#include "price/model/price_model.hpp"
#include "price/series/price_series.hpp"

#include <cstdint>
#include <string>

namespace vardolin {

// TavoValgpost: the selection for the short-term model (one per run, owned
// by the run driver; all fields 0 until the dialog step sets them).
struct TavoValgpost {
  std::int32_t GenererTavo = 0;    // logical: results for TAVO are generated (true = -1)
  std::int32_t JST_Sesong = 0;     // first week of the computation: JSTSIM + DELTAUKE
  std::int32_t PrisnivaaLav = 0;   // the lower of the two price points around the reference price
  std::int32_t PrisnivaaHoy = 0;   // the upper one (PrisnivaaLav + 1, or 1 with the lower one)
  float Referansepris = 0.0F;      // the reference price, in the run's price unit
};

// What the dialog step keeps between its calls within a run: the answer
// text of the first question (3 characters, shown as the default) and
// DELTAUKE, the weeks ahead of the simulation's start week.
struct TavoKontekst {
  std::string svar = "Nei";
  std::int32_t DELTAUKE = 1;
};

// The dialog step's status when the week whose prices it needs lies outside
// the price model's or the price series' weekly tables (or the model has no
// price point): both price points are then 1 and the price is not asked.
inline constexpr int kTavoUtenPriser = 1;

// TavoValg: the dialog step, on the master. Question 1 "Skal det genereres
// resultater til TAVO" (J/JA/YES: answer "Ja ", GenererTavo true, on to
// question 2; N/NEI/NO: answer "Nei", GenererTavo false, return; escape:
// answer "Nei", return with GenererTavo unchanged; an empty answer returns
// with everything unchanged). Question 2 asks DELTAUKE (1..2): accepted,
// JST_Sesong = JSTSIM + DELTAUKE; escape goes back to question 1. Then, with
// `antall` (the run area's market objects of type codes 6, 7, 12 and 13)
// below 1, both price points are 1. Otherwise, for the week w = JST_Sesong
// - 1 and the model's NPUNKT points: Referansepris defaults to the series'
// weekly mean UkeM(w), limited to the prices of point 1 and point NPUNKT in
// week w (as 4-byte reals); with one point both points are 1 and nothing is
// asked; else question 3 asks the price, and the points become k and k + 1
// with k the number of points below the price (compared in double
// precision), at least 1 and at most NPUNKT - 1; escape goes back to
// question 2. A help answer writes the question's help box and asks again.
// Returns 0, or kTavoUtenPriser (points 1 and 1, nothing asked) when week w
// lies outside the tables; answers outside the limits are refused by the
// terminal input, which asks again.
[[nodiscard]] int TavoValg(TavoValgpost& valg, std::int32_t JSTSIM, const PrisRekke& rekke,
                           const Prismodell& modell, std::int32_t antall, TavoKontekst& kontekst);

// VelgTavoHorisont: question 2 alone. status: 0 at entry, -1 when accepted
// (JST_Sesong = JSTSIM + DELTAUKE), 2 after the escape; any other result
// leaves 0.
void VelgTavoHorisont(std::int32_t JSTSIM, TavoValgpost& valg, std::int32_t& status, TavoKontekst& kontekst);

// VelgTavoPrisnivaa: the price part of TavoValg alone, for the selection's
// JST_Sesong. status: 0 at entry and when nothing is asked (antall below 1
// or one price point: both points 1), -1 when a price was accepted, 1 after
// the escape. Returns 0, or kTavoUtenPriser as TavoValg does.
[[nodiscard]] int VelgTavoPrisnivaa(const PrisRekke& rekke, const Prismodell& modell, std::int32_t antall,
                                    TavoValgpost& valg, std::int32_t& status);

}  // namespace vardolin
