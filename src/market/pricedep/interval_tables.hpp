// Price and quantity tables of the price-dependent market over its
// intervals (one row per load period of the week, one column per interval):
// weekly step series of prices and fuel prices spread over the intervals,
// weekly step series of quantities shaped by an object's profile and
// converted by its power-type category, week tables and weekly profiles
// brought to interval means, and interval prices from two price series.
#pragma once

#include "market/contracts/volume_distribution.hpp"
#include "market/fuel/fuel_archive.hpp"
#include "market/objects/market_objects.hpp"
#include "util/arrays/parray.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace vardolin {

// A load period x interval table seen in place: a 2-D array, or the block
// of one object in a 3-D (object, load period, interval) table. Element
// (k, j) lies at start[(k-1) * radsteg + (j-1) * kolonnesteg].
template <class T>
struct Intervalltabell {
  T* start = nullptr;
  std::int64_t radsteg = 1;
  std::int64_t kolonnesteg = 0;
  std::int32_t rader = 0;
  std::int32_t kolonner = 0;

  T& operator()(std::int32_t k, std::int32_t j) const { return start[(k - 1) * radsteg + (j - 1) * kolonnesteg]; }
  // True when the table has at least `r` rows and `c` columns.
  bool rommer(std::int32_t r, std::int32_t c) const {
    return (r <= 0 || c <= 0) || (start != nullptr && r <= rader && c <= kolonner);
  }
};

// The whole of a 2-D array with lower bounds 1 (no storage: an empty view).
template <class T>
Intervalltabell<T> tabell(PArray<T, 2>& a) {
  if (!a.has_storage() || a.size() == 0) return {};
  return {&a(1, 1), 1, a.extent(1), a.extent(1), a.extent(2)};
}
template <class T>
Intervalltabell<const T> tabell(const PArray<T, 2>& a) {
  if (!a.has_storage() || a.size() == 0) return {};
  return {&a(1, 1), 1, a.extent(1), a.extent(1), a.extent(2)};
}
// Block i of a 3-D array (i, k, j) with lower bounds 1; empty when i is
// outside the first dimension.
template <class T>
Intervalltabell<T> blokk(PArray<T, 3>& a, std::int32_t i) {
  if (!a.has_storage() || a.size() == 0 || i < 1 || i > a.extent(1)) return {};
  return {&a(i, 1, 1), a.extent(1), static_cast<std::int64_t>(a.extent(1)) * a.extent(2), a.extent(2), a.extent(3)};
}

// The category-dependent inputs of the quantity spreading.
struct Mengdeinndata {
  std::int32_t X = 0;                        // owner number written into the owner table
  std::int32_t KATNR = 0;
  std::span<const std::int32_t> timer;       // hours of each load period (nAvsnitt)
  Intervalltabell<const float> P;            // interval table (contract volumes or weekly profile)
  std::int32_t nDel = 0;                     // profile parts
  std::span<const std::int32_t> etiketter;   // last week of each part (nDel)
  Intervalltabell<const float> F;            // factors: load period x part
  float a = 100.0F;                          // percentage
  float R = 168.0F;                          // hours of the week
  bool S = false;                            // multi-area switch
  bool H = false;                            // the object's second switch
};

// Spreads a weekly step series of prices over the intervals: step k covers
// the columns from the first one not yet covered up to the column whose
// INTNR equals its end week, every row getting its value. Columns no step
// reaches keep their contents; an empty series changes nothing. `NUKE` is
// not used. Error flag 0; 1 after the two reports (console and message
// 4100) when an end week is beyond INTNR(NPRE) or is not an INTNR week (the
// columns the failing step already reached hold its value); 1 after a
// console report and message 4100 naming what does not fit when the series'
// lists hold fewer steps than its count, or the interval list or the table
// is smaller than nAvsnitt x NPRE.
void FordelTrinnpris(std::int32_t KATNR, std::int32_t NPRE, std::int32_t NUKE, std::int32_t nAvsnitt,
                     const Trinnserie& serie, const PArray<std::int32_t, 1>& INTNR, Intervalltabell<float> pris,
                     std::int32_t& feil);

// Spreads the fuel's price periods as price steps: the fuel's CO2 factor,
// times 100 / efficiency, replaces `utslipp`; the first period ending at
// NUKE or later is cut to NUKE and ends the list; each price becomes price
// x 100 / efficiency + added cost. A fuel without periods changes no price.
// Error flag 0; 1 when the fuel is not in the archive (after the fuel
// lookup's message), when the efficiency is 0 or less (after a message),
// and as for FordelTrinnpris.
void FordelBrenselpris(std::int32_t KATNR, std::int32_t NPRE, std::int32_t NUKE, std::int32_t nAvsnitt,
                       const Brenselarkiv& arkiv, std::string_view brenselnavn, float virkningsgrad,
                       float tilleggskostnad, const PArray<std::int32_t, 1>& INTNR, Intervalltabell<float> pris,
                       float& utslipp, std::int32_t& feil);

// Spreads a weekly step series of quantities over the intervals as
// FordelTrinnpris does, each cell's quantity computed from the step value by
// the category's rule with the profile part of the column, the part means
// (load periods with a positive factor, hour-weighted, over R; 0 becomes
// 1.0) and the factor h (per-mille of the hours of the last part's positive
// load periods, for category 3 scaled by the percentage, or 0 with the
// multi-area switch and a complement of 0.999 or more, which then clears
// the complement). Categories 8 and 9 scale each step by its share of the
// interval table over the step's weeks. A cell nearer 0 than 1e-7 gets
// +/-1e-7 by the value's sign. Covered columns of the owner table get X.
// `NUKE` is not used. Error flag 0; 1 after the two reports when a step's
// end week is beyond INTNR(NPRE) or not an INTNR week (nothing of that step
// is stored); 1 after a console report and message 4100 naming what does
// not fit when there is no profile part, R is not above 0, the series'
// lists hold fewer steps than its count, or a table is smaller than its use.
void FordelTrinnmengde(const Mengdeinndata& inn, std::int32_t NPRE, std::int32_t NUKE, std::int32_t nAvsnitt,
                       float& c, const Trinnserie& serie, const PArray<std::int32_t, 1>& INTNR,
                       const Kategoritabell& kategorier, Intervalltabell<float> Q, Intervalltabell<std::int32_t> eier,
                       std::int32_t& feil);

// One quantity step on its own: columns from `forste_kolonne` up to the one
// whose INTNR equals E get the step's quantities (as in FordelTrinnmengde,
// with the given part means M, factor h and one table T standing for both
// the interval table and the normalised table); `kolonne` returns that
// column. Error flag 0; -1 after the two reports (showing `nummer`) when E
// is beyond INTNR(NPRE) or not reached exactly; -1 without a report when a
// table is smaller than its use.
void FordelMengdeForTrinn(std::int32_t NPRE, std::int32_t nAvsnitt, std::int32_t KATNR, std::int32_t nummer,
                          const PArray<std::int32_t, 1>& INTNR, const Kategoritabell& kategorier,
                          std::int32_t forste_kolonne, std::int32_t E, std::span<const std::int32_t> timer, float R,
                          Intervalltabell<const float> T, std::int32_t nDel, std::span<const std::int32_t> etiketter,
                          Intervalltabell<const float> F, std::span<const float> M, float v, float h, bool H,
                          std::int32_t& kolonne, Intervalltabell<float> Q, std::int32_t& feil);

// The share table of a category 8 or 9 step from week `forste_uke` to
// `sluttuke`, starting at column `forste_kolonne`: L is the sum of row 1 of
// P times the weeks each interval of the step holds; with L above 0 the
// counted columns get 100 x P / L, otherwise the columns from the first
// one to the last counted are cleared.
void NormerTrinnandel(std::int32_t nAvsnitt, std::int32_t NPRE, std::int32_t forste_uke, std::int32_t sluttuke,
                      std::int32_t forste_kolonne, const PArray<std::int32_t, 1>& INTNR,
                      Intervalltabell<const float> P, Intervalltabell<float> N);

// Interval means of a week table W (nAvsnitt x weeks): column j is the
// mean of W over weeks INTNR(j-1)+1 .. INTNR(j) (INTNR(0) = 0). `NUKE` is
// not used. Status 0; 1 (the output unchanged) when an interval holds no
// week (INTNR not increasing), reaches beyond W, or a table is too small.
[[nodiscard]] int UkerTilIntervaller(std::int32_t NPRE, std::int32_t NUKE, std::int32_t nAvsnitt,
                                     const PArray<std::int32_t, 1>& INTNR, Intervalltabell<const float> W,
                                     Intervalltabell<float> ut);

// Ukeprisvisning: a price series as the interval prices read it: its first
// and last week and its weekly values (week w at verdier[w - forste]).
struct Ukeprisvisning {
  std::int32_t forste = 0;
  std::int32_t siste = 0;
  std::span<const float> verdier;
};

// Interval prices from two series of `serier` (1-based positions): for
// interval i the window runs from INTNR(i-1) (week 1 for the first) to
// INTNR(i), both included; A and B are the means of the series' weekly
// values over the window (0 when the window is not within the series'
// weeks, and B is 0 when its index is 0 or less); every row of column i
// gets f x A + u + g x B. An index of A below 1 is raised to 1 (in the
// caller's variable too). Error flag 0; a series index beyond the list
// gives 0 for that series.
void PrisFraPrisrekker(std::int32_t NPRE, std::int32_t nAvsnitt, float f, float g, float u, std::int32_t& indeksA,
                       std::int32_t indeksB, std::span<const Ukeprisvisning> serier,
                       const PArray<std::int32_t, 1>& INTNR, Intervalltabell<float> pris, std::int32_t& feil);

// A weekly profile of the load archive as interval means: NUKE / 52 years
// of 52 values, each year scaled to per cent of its sum, laid into a week
// table (every row alike; weeks beyond the years stay 0) and averaged over
// the intervals (a year whose values sum to 0 gives 0 for its weeks). A
// blank name gives a table of 0. Returns the lookup's status; the output is
// left untouched when the lookup fails or the profile has other counts than
// asked (status 0 then), and status 1 when the output table is too small.
[[nodiscard]] int ProfilTilIntervaller(std::int32_t NPRE, std::int32_t NUKE, std::int32_t nAvsnitt,
                                       const PArray<std::int32_t, 1>& INTNR, std::string_view profilnavn,
                                       const Profilfinner& lastarkiv, Intervalltabell<float> ut);

}  // namespace vardolin
