// The inflow models fitted for the short-term model TAVO ("TILSIG-TAVO" and
// "TILPRO-TAVO"), read and checked against the data set, and one season of
// their noise tables copied into the caller's tables. No step of a run calls
// this yet.
#pragma once

#include "util/arrays/parray.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace vardolin {

// The arguments of LesTavoTilsigsmodeller.
struct TavoTilsigArgumenter {
  std::int32_t K = 1;            // model kinds: 1 "TILSIG-TAVO", 2 also "TILPRO-TAVO"
  std::int32_t S = 0;            // largest number of series (side of the read tables)
  std::int32_t P = 0;            // components copied per series
  std::int32_t q = 1;            // output slot
  std::int32_t antall_aar = 0;   // expected number of inflow years
  std::int32_t antall_serier = 0;  // expected number of series
  std::span<const std::string> serienavn;  // the data set's series names (40 characters)
  std::span<const std::int32_t> posisjon;  // per model series: position (1-based) of its name in serienavn
  std::span<const std::int32_t> flagg;     // per model series: its name is checked when non-zero
  std::int32_t A = 0;            // noise alternatives copied
  std::int32_t U = 0;            // weeks of the models
  std::int32_t s = 1;            // the season copied
};

// LesTavoTilsigsmodeller: reads the dimensions of the "TILSIG-TAVO" model
// (series S at most, U weeks), then for kind k = 1..K the model of kind
// "TILSIG-TAVO" (k = 1) or "TILPRO-TAVO" (k = 2) with the inflow model's
// reader, and checks it: the years (last - first + 1) equal antall_aar, the
// series read equal antall_serier, and the name of every flagged model
// series equals the data set's name at its position (blanks around them not
// counting); each mismatch writes its lines to standard output (an empty
// line before and after) and ends with status 1. Then season s of kind k is
// copied to slot q:
//   T3 (1..A, q, k) = the noise probabilities (1..A, s);
//   T4 (1..P, q, k) = the lag coefficients (1..P, s) (element (c, r) of the
//                     lag matrix at (r - 1) S + c);
//   T5 (1..P, i, q, k) = the noise alternatives (1..P, i, s), i = 1..S.
// `lest` receives the number of series of the last model read. Returns 0,
// the reader's status 1 after its own messages, or 1 without writing the
// tables when K is not 1 or 2, S, U, A or P is out of range for the models
// (A or P above the model's noise alternatives, P above S x S), s is not a
// season of the model, or the caller's tables do not hold (A, q, K), (P, q,
// K) and (P, S, q, K). The work tables are released on every way out.
[[nodiscard]] int LesTavoTilsigsmodeller(const TavoTilsigArgumenter& a, std::int32_t& lest, PArray<double, 3>& T3,
                                         PArray<double, 3>& T4, PArray<double, 4>& T5);

}  // namespace vardolin
