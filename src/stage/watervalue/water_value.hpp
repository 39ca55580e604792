// The water-value function (`Vannverdifunksjon`): per area of reservoirs
// marginal water values on a grid of the area's stored level, whose
// integral is the value of the stored water; its evaluation at a state
// vector (value as a cost, and gradient) for one or several value columns.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "util/arrays/parray.hpp"
#include "util/arrays/real_kinds.hpp"

// The stage's water-value function has a namespace of its own: the
// water-value files have a table record of the same name
// (watervalues/vverd), and both end up in one program.
namespace vardolin::stage {

// One value table (Norwegian: water-value table): A(i, j) marginal value at
// grid point i in column j, B(i, j) the integrated value at point i divided
// by (hi - lo).
struct Vannverditabell {
  std::int32_t kolonner = 0;  // m'
  std::int32_t punkter = 0;   // n
  PArray<real8, 2> A;         // (n, m')
  PArray<real8, 2> B;         // (n, m')
};

// One area (Norwegian: water-value area): the level is the weighted sum of
// its terms; grid points iLo..iHi are in use.
struct Vannverdiomraade {
  std::int32_t tabell = 0;       // table number (1-based)
  std::int32_t tabell2 = 0;      // second number (not read here)
  std::int32_t nk = 0;           // terms
  std::int32_t iLo = 1;
  std::int32_t iHi = 1;
  std::vector<std::int32_t> indeks;  // state positions of the terms (1-based)
  bool knekkpunkter = false;     // explicit breakpoints, else a uniform grid
  real8 lo = 0.0;
  real8 hi = 0.0;
  std::vector<real8> bp;         // breakpoints 1..n at 0..n-1
  const PArray<real8, 2>* C = nullptr;  // cumulative values (iHi - iLo + 1, columns): C2 or C3
  PArray<real8, 2> C2;
  PArray<real8, 2> C3;
  std::vector<real8> koef;       // term coefficients
};

// The function (Norwegian: water-value function).
struct Vannverdifunksjon {
  std::vector<Vannverdiomraade> omraader;
  std::vector<Vannverditabell> tabeller;
};

// Evaluates the function at state x (q entries, x(i) at i - 1) for value
// columns 1..m: value(j) is the cost (minus the integrated water value of
// all areas) and G (q x m, column j from (j - 1) x q) its gradient. Entries
// p+1..q of every gradient column are 0; entries 1..p are written where an
// area has a term. Where several areas share a state position their
// gradients are summed. An area whose table has no points adds nothing and
// leaves zero gradient at its terms. m <= 0 computes nothing. Areas with a
// table number outside the table list, or terms outside the state, are
// passed over.
void BeregnKuttverdier(std::int32_t p, std::int32_t q, std::int32_t m, const Vannverdifunksjon& f,
                       std::span<const real8> x, std::span<real8> value, std::span<real8> G);

// The integrated water value of column 1 at state x (minus value(1));
// `work` holds the one-column gradient (q entries).
real8 EvaluerKutt(std::int32_t q, std::int32_t p, std::span<const real8> x, const Vannverdifunksjon& f,
                  std::span<real8> work);

// One area's marginal value mv(r) and integrated value iv(r), r = 1..m, at
// level s (the single-area evaluation with its parts passed apart): C is
// the cumulative table used with explicit breakpoints.
void EvaluerVerdikurve(real8 s, real8 lo, real8 hi, std::int32_t iLo, std::int32_t iHi, bool explicit_bp,
                       std::span<const real8> bp, const Vannverditabell& t, const PArray<real8, 2>* C,
                       std::int32_t m, std::span<real8> mv, std::span<real8> iv);

// dst(1) = f when n < 2, else dst(i) = src(idx(i)) for i = 1..n.
void TilordneTilstand(std::int32_t n, std::span<const std::int32_t> idx, std::int32_t f,
                      std::span<const std::int32_t> src, std::span<std::int32_t> dst);

}  // namespace vardolin::stage
