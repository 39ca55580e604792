// Evaluation of the water-value function.
#include "stage/watervalue/water_value.hpp"

#include <algorithm>
#include <cmath>

namespace vardolin::stage {
namespace {

// Turns a stored level into a marginal and an integrated water value. find_cell places the level
// in one grid interval, and column_values interpolates there and adds the value accumulated up to
// the interval's left point. EvaluerVerdikurve does this for a single level; BeregnKuttverdier
// forms each area's level from the state vector and subtracts the results from a cost and its
// gradient. EvaluerKutt runs that for one column and turns the sign back. No state is kept between
// calls, and callers own all output storage.
constexpr real4 kMinBredde = 1.0e-4F;  // smallest cell width (compared as a 4-byte real)

// The cell of a level: grid points j and j + 1, offset d from point j and
// the width w. False when the table has no usable cell.
struct Celle {
  // d is negative below the grid and can exceed w above it, so the same formula extends the edge
  // cell's line. w is a divisor and is therefore kept from reaching zero.
  std::int32_t j = 1;
  real8 d = 0.0;
  real8 w = 1.0;
};

bool find_cell(real8 s, real8 lo, real8 hi, std::int32_t iLo, std::int32_t iHi, bool explicit_bp,
               std::span<const real8> bp, std::int32_t n, Celle& c) {
  iLo = std::max(iLo, 1);
  iHi = std::min(iHi, n);
  // A cell needs two grid points, and the clamping above keeps both j and j + 1 inside the table.
  if (n < 2 || iHi - iLo < 1) return false;
  if (!explicit_bp) {
    // lo is point 1 and hi is point n, whatever iLo and iHi are. With n = 5, lo = 0 and hi = 100
    // the width is 25; level 60 gives 2.4, so j = 3 and d = 60 - 50 = 10.
    const real8 w = (hi - lo) / static_cast<real8>(n - 1);
    if (s >= hi) {
      c.j = iHi - 1;
      c.d = s - lo - static_cast<real8>(iHi - 2) * w;
    } else if (s <= lo) {
      c.j = iLo;
      c.d = s - lo - static_cast<real8>(iLo - 1) * w;
    } else {
      // Just below hi the quotient can round up to n - 1, which would make j = n and leave no
      // point j + 1; the clamp prevents that.
      c.j = std::clamp(static_cast<std::int32_t>((s - lo) / w) + 1, 1, n - 1);
      c.d = s - lo - static_cast<real8>(c.j - 1) * w;
    }
    c.w = static_cast<real4>(w) < kMinBredde ? static_cast<real8>(kMinBredde) : w;
    return true;
  }
  if (static_cast<std::int64_t>(bp.size()) < iHi) return false;
  auto b = [&](std::int32_t i) { return bp[static_cast<std::size_t>(i - 1)]; };
  if (s >= hi) {
    c.j = iHi - 1;
  } else if (s <= lo) {
    c.j = iLo;
  } else {
    // Search that guesses the cell from where s lies between the end breakpoints. For breakpoints
    // 0, 10, 40, 100 and s = 30 the first guess is cell 1; 30 lies above 10, so the search moves
    // to cell 2, which holds it: d = 20, w = 30.
    std::int32_t jl = iLo;
    std::int32_t jh = iHi;
    bool found = false;
    // The step bound ends the search even when the breakpoints are out of order.
    for (std::int32_t step = 0; step <= n && jl <= jh; ++step) {
      const real8 span = b(jh) - b(jl);
      std::int32_t j = span > 0.0 ? jl + static_cast<std::int32_t>(static_cast<real8>(jh - jl) * (s - b(jl)) / span) : jl;
      j = std::clamp(j, iLo, iHi - 1);
      if (s > b(j + 1)) {
        jl = j + 1;
      } else if (s < b(j)) {
        jh = j - 1;
      } else {
        c.j = j;
        found = true;
        break;
      }
    }
    if (!found) {
      // Breakpoints that are not ascending: the first cell holding s.
      c.j = iHi - 1;
      for (std::int32_t j = iLo; j < iHi; ++j)
        if (s >= b(j) && s <= b(j + 1)) {
          c.j = j;
          break;
        }
    }
  }
  c.d = s - b(c.j);
  // Two equal breakpoints would give width 0 and a division by zero in column_values.
  c.w = std::max(b(c.j + 1) - b(c.j), static_cast<real8>(kMinBredde));
  return true;
}

// Marginal and integrated value of column r (1-based) in the cell.
void column_values(const Vannverditabell& t, const Celle& c, std::int32_t r, bool explicit_bp,
                   const PArray<real8, 2>* C, std::int32_t iLo, real8 lo, real8 hi, real8& mv, real8& iv) {
  const real8 a0 = t.A(c.j, r);
  const real8 a1 = t.A(c.j + 1, r);
  // The marginal value is linear in the cell, so the trapezoid below is its exact integral. With
  // a0 = 8, a1 = 6, d = 20 and w = 30, mv is 6.667 and the part inside the cell 146.67.
  mv = a0 + (a1 - a0) * c.d / c.w;
  iv = (mv + a0) * c.d / 2.0;
  if (explicit_bp) {
    // C begins at the first point in use: with iLo = 3, point 5 is row 3. A row or column outside
    // C adds nothing.
    const std::int32_t row = c.j - std::max(iLo, 1) + 1;
    if (C != nullptr && C->has_storage() && row >= C->lower(1) && row <= C->upper(1) && r <= C->upper(2))
      iv += (*C)(row, r);
  } else {
    // B is stored divided by hi - lo, so the range is multiplied back in.
    iv += t.B(c.j, r) * (hi - lo);
  }
}

const Vannverditabell* table_of(const Vannverdifunksjon& f, const Vannverdiomraade& a) {
  if (a.tabell < 1 || static_cast<std::size_t>(a.tabell) > f.tabeller.size()) return nullptr;
  return &f.tabeller[static_cast<std::size_t>(a.tabell - 1)];
}

}  // namespace

void EvaluerVerdikurve(real8 s, real8 lo, real8 hi, std::int32_t iLo, std::int32_t iHi, bool explicit_bp,
                       std::span<const real8> bp, const Vannverditabell& t, const PArray<real8, 2>* C,
                       std::int32_t m, std::span<real8> mv, std::span<real8> iv) {
  Celle c;
  const bool ok = t.punkter >= 1 && t.kolonner >= 1 && find_cell(s, lo, hi, iLo, iHi, explicit_bp, bp, t.punkter, c);
  for (std::int32_t r = 1; r <= m; ++r) {
    real8 a = 0.0;
    real8 b = 0.0;
    // A table with fewer columns than m serves every r from column 1: two columns and m = 3 read
    // column 1 three times. Without a usable cell the outputs become 0 instead of keeping old
    // contents.
    if (ok) column_values(t, c, t.kolonner < m ? 1 : r, explicit_bp, C, iLo, lo, hi, a, b);
    mv[static_cast<std::size_t>(r - 1)] = a;
    iv[static_cast<std::size_t>(r - 1)] = b;
  }
}

void BeregnKuttverdier(std::int32_t p, std::int32_t q, std::int32_t m, const Vannverdifunksjon& f,
                       std::span<const real8> x, std::span<real8> value, std::span<real8> G) {
  if (m <= 0) return;
  const auto Q = static_cast<std::size_t>(q);
  // Column r starts at (r - 1) x q: with q = 4, entry 2 of column 3 is at 9.
  auto g = [&](std::int32_t i, std::int32_t r) -> real8& { return G[static_cast<std::size_t>(r - 1) * Q + static_cast<std::size_t>(i - 1)]; };
  auto term_ok = [&](std::int32_t i) { return i >= 1 && i <= q && static_cast<std::size_t>(i) <= x.size(); };
  for (std::int32_t r = 1; r <= m; ++r) {
    value[static_cast<std::size_t>(r - 1)] = 0.0;
    // Entries 1..p that no area touches keep what the caller had in them.
    for (std::int32_t i = std::max(p, 0) + 1; i <= q; ++i) g(i, r) = 0.0;
  }
  // Shared positions are summed over their areas: clear every touched one first.
  for (const Vannverdiomraade& a : f.omraader)
    for (std::int32_t k = 0; k < a.nk && static_cast<std::size_t>(k) < a.indeks.size(); ++k)
      if (term_ok(a.indeks[static_cast<std::size_t>(k)]))
        for (std::int32_t r = 1; r <= m; ++r) g(a.indeks[static_cast<std::size_t>(k)], r) = 0.0;
  for (const Vannverdiomraade& a : f.omraader) {
    const Vannverditabell* t = table_of(f, a);
    if (t == nullptr || t->punkter < 1) continue;
    // The shortest of the three lengths counts, and the level and the gradient use the same terms.
    const std::int32_t nk = std::min<std::int32_t>({a.nk, static_cast<std::int32_t>(a.indeks.size()),
                                                    static_cast<std::int32_t>(a.koef.size())});
    real8 s = 0.0;
    for (std::int32_t k = 0; k < nk; ++k) {
      const std::int32_t i = a.indeks[static_cast<std::size_t>(k)];
      if (term_ok(i)) s += a.koef[static_cast<std::size_t>(k)] * x[static_cast<std::size_t>(i - 1)];
    }
    Celle c;
    if (!find_cell(s, a.lo, a.hi, a.iLo, a.iHi, a.knekkpunkter, a.bp, t->punkter, c)) continue;
    for (std::int32_t r = 1; r <= m; ++r) {
      real8 mv = 0.0;
      real8 iv = 0.0;
      column_values(*t, c, t->kolonner < m ? 1 : r, a.knekkpunkter, a.C, a.iLo, a.lo, a.hi, mv, iv);
      value[static_cast<std::size_t>(r - 1)] -= iv;
      for (std::int32_t k = 0; k < nk; ++k) {
        const std::int32_t i = a.indeks[static_cast<std::size_t>(k)];
        // Chain rule on the cost: a marginal value of 6 and a coefficient of 0.5 add -3. A
        // position listed twice in an area counts twice here, just as it does in the level.
        if (term_ok(i)) g(i, r) -= mv * a.koef[static_cast<std::size_t>(k)];
      }
    }
  }
}

real8 EvaluerKutt(std::int32_t q, std::int32_t p, std::span<const real8> x, const Vannverdifunksjon& f,
                  std::span<real8> work) {
  real8 value = 0.0;
  // The order of p and q is reversed between the two functions.
  BeregnKuttverdier(p, q, 1, f, x, std::span<real8>(&value, 1), work);
  return -value;
}

// dst needs room for one entry even when n is 0, since f is then written. The entries of idx must
// lie within src.
void TilordneTilstand(std::int32_t n, std::span<const std::int32_t> idx, std::int32_t f,
                      std::span<const std::int32_t> src, std::span<std::int32_t> dst) {
  if (n < 2) {
    dst[0] = f;
    return;
  }
  for (std::int32_t i = 1; i <= n; ++i) dst[static_cast<std::size_t>(i - 1)] = src[static_cast<std::size_t>(idx[static_cast<std::size_t>(i - 1)] - 1)];
}

}  // namespace vardolin::stage
