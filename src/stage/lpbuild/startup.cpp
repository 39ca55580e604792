// Start-up columns, rows, right-hand sides and unit-state storage; the
// mixed-integer segment rows and indicator columns; the ranked list.
#include "stage/lpbuild/startup.hpp"

#include <algorithm>
#include <string>

#include "util/files/units.hpp"

namespace vardolin {

namespace {

// Units are counted up to the smaller of the declared count and the number stored, so a unit
// number within this limit has an entry in Enheter. With AntEnheter 5 and 3 stored units the
// result is 3.
std::int32_t antall_enheter(const StartkostData& data) {
  return std::min<std::int32_t>(data.AntEnheter, static_cast<std::int32_t>(data.Enheter.size()));
}

// An index outside the table, or a table without storage, gives 0, which enhet_for reads as "no
// unit".
std::int32_t oppslag(const PArray<std::int32_t, 1>& t, std::int32_t i) {
  if (!t.has_storage() || i < t.lower(1) || i > t.upper(1)) return 0;
  return t(i);
}

// A period that has never been given storage counts as reference 0, so SettStartHoyresider can ask
// for every period of the stage.
double referanse(const Startkostenhet& e, std::int32_t p) {
  const auto& r = e.Periodeverdier;
  if (!r.has_storage() || p < r.lower(1) || p > r.upper(1)) return 0.0;
  return r(p);
}

// r1 of unit u in period p.
std::int32_t rad1(const Stegkontekst& ctx, std::int32_t P, std::int32_t u, std::int32_t p) {
  // Periods run inside units, three rows each: with P = 4, unit 2 in period 3 starts 12 + 6 = 18
  // rows after the first start-up row. The columns, the coupling and the row transfer share this
  // numbering, and SettStartHoyresider repeats it from its own first row.
  return ctx.rader.oppstart + 3 * P * (u - 1) + 3 * (p - 1);
}

// The indices are week, period, level and scenario. Callers test here before touching the table,
// so an index outside it means "no state" and not a read beyond the storage.
bool i_tabell(const PArray<float, 4>& d, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t e) {
  return d.has_storage() && a >= d.lower(1) && a <= d.upper(1) && b >= d.lower(2) && b <= d.upper(2) &&
         c >= d.lower(3) && c <= d.upper(3) && e >= d.lower(4) && e <= d.upper(4);
}

// The week and level of the previous week's states; false when there is
// none (week 1 without the previous-level rule).
bool forrige_uke(std::int32_t week, std::int32_t level, bool prev_level, std::int32_t& w, std::int32_t& l) {
  if (week != 1) {
    w = week - 1;
    l = level;
    return true;
  }
  // Week 1 of level 3 follows week 52 of level 2, while level 1 has no level before it. When the
  // result is false, w and l are left unchanged and the caller must choose them itself.
  if (prev_level && level != 1) {
    w = 52;
    l = level - 1;
    return true;
  }
  return false;
}

}  // namespace

// The on/off switch for start costs is applied here: with BrukStartkost off each lookup gives 0,
// and the column and coupling functions then add nothing. A unit number above the stored units is
// treated the same way.
std::int32_t enhet_for(const StartkostData& data, std::int32_t module, bool is_pump) {
  if (!data.BrukStartkost) return 0;
  const std::int32_t u = oppslag(is_pump ? data.Pumpeenhet : data.Anleggsenhet, module);
  return u >= 1 && u <= antall_enheter(data) ? u : 0;
}

void NullstillEnhetsreferanser(StartkostData& data) {
  for (Startkostenhet& e : data.Enheter)
    for (double& v : e.Periodeverdier) v = 0.0;
}

// The module is looked up as a plant, not as a pump. The value becomes the right-hand side of the
// unit's flow row for the period, through SettStartHoyresider.
void SettEnhetsreferanse(StartkostData& data, std::int32_t module, std::int32_t period, double value) {
  const std::int32_t u = enhet_for(data, module, false);
  if (u == 0 || period < 1) return;
  auto& r = data.enhet(u).Periodeverdier;
  if (!r.has_storage() || r.upper(1) < period) r.resize({period});
  r(period) = value;
}

// Splits the unit's flow into a minimum and the range above it. A positive QMinProd, a share of
// qmax, goes first; otherwise the power minimum is scaled by the maximum power: PMinProd 20, *pmax
// 80 and qmax 100 give a minimum of 25 and a range of 75. With neither available, `previous` is
// the minimum.
Enhetsstrom enhet_strom(const StartkostData& data, const Startkostenhet& unit, float qmax, const float* pmax,
                        float previous) {
  float qmin = previous;
  if (unit.QMinProd > 0.0F) {
    qmin = unit.QMinProd * qmax;
  } else if (data.BrukStartkost && pmax != nullptr) {
    // Maximum power 0 would divide by zero; the minimum is then the whole of qmax and the range is
    // 0.
    qmin = *pmax != 0.0F ? unit.PMinProd / *pmax * qmax : qmax;
  }
  // A minimum above qmax gives 0 for both parts, so the range is never negative.
  if (qmax - qmin < 0.0F) return Enhetsstrom{0.0F, 0.0F};
  return Enhetsstrom{qmin, qmax - qmin};
}

float enhet_qmin(const StartkostData& data, const Startkostenhet& unit, float qmax, const float* pmax,
                 float previous) {
  return enhet_strom(data, unit, qmax, pmax, previous).qmin;
}

// Puts the column last started in the builder into the unit's flow row, so it must be called while
// the discharge or pump column is still the current one. With -1 the row reads minimum flow x
// running + range x load - flow = reference. A module without a unit, or a build without start-up
// rows, is no error: nothing is added.
int LeggTilEnhetskobling(Stegkontekst& ctx, const StartkostData& data, std::int32_t period, std::int32_t P,
                         std::int32_t module, bool is_pump, bool negative) {
  const std::int32_t u = enhet_for(data, module, is_pump);
  if (u == 0 || ctx.rader.oppstart < 1 || period < 1 || period > P) return kByggOk;
  return LeggTilElement(ctx.bygg, negative ? -1.0F : 1.0F, rad1(ctx, P, u, period));
}

// Gives the running column of unit u in period p, or 0 when there is none. The table is laid out
// with the period count of the build that filled it, which is why that count is kept in the
// context.
std::int32_t enhetskolonne(const Stegkontekst& ctx, std::int32_t u, std::int32_t p) {
  const std::int32_t P = ctx.enhet_perioder;
  if (u < 1 || p < 1 || p > P) return 0;
  const auto i = static_cast<std::size_t>((u - 1) * P + p - 1);
  return i < ctx.enhetskolonne.size() ? ctx.enhetskolonne[i] : 0;
}

int LagStartkolonner(Stegkontekst& ctx, Kolonneinfo& info, const StartkostData& data, std::int32_t module,
                     std::int32_t P, std::int32_t S, bool is_pump, float qmax, float cost_factor,
                     std::int32_t price_scale, std::span<const float> h, const float* pmax, std::int32_t& column,
                     int& error) {
  error = 0;
  const std::int32_t u = enhet_for(data, module, is_pump);
  // The rows exist per load period only when every period is its own balance step; in other cases
  // the module gets no start-up columns and the build goes on.
  if (u == 0 || P != S || P < 1 || ctx.rader.oppstart < 1) return kByggOk;
  if (h.size() < static_cast<std::size_t>(P)) return kByggUgyldig;
  // The running states of the week are kept per period of this stage; a
  // table with fewer periods would read and lose the states unseen.
  const auto& tilstand = data.enhet(u).Driftstilstand;
  if (!tilstand.has_storage() || tilstand.upper(2) < P) {
    (void)write_line(6, " Start-up unit of module " + std::to_string(data.enhet(u).ModulNr) + ": running states for " +
                            std::to_string(tilstand.has_storage() ? tilstand.upper(2) : 0) +
                            " load periods, the stage has " + std::to_string(P));
    return kByggUgyldig;
  }
  const std::int32_t U = antall_enheter(data);
  // The period count is the table's stride, so a changed P would move every entry; the table is
  // then cleared. With the same shape each unit overwrites its own entries.
  if (ctx.enhet_perioder != P || ctx.enhetskolonne.size() < static_cast<std::size_t>(U * P)) {
    ctx.enhetskolonne.assign(static_cast<std::size_t>(U * P), 0);
    ctx.enhet_perioder = P;
  }
  auto kol = ctx.enhetskolonne.begin() + (u - 1) * P;
  if (pmax != nullptr && *pmax == 0.0F) std::fill(kol, kol + P, 0);
  const Startkostenhet& e = data.enhet(u);
  const auto [qmin, range] = enhet_strom(data, e, qmax, pmax, ctx.forrige_qmin);
  // Kept for the next unit, which takes it as its minimum when it has no minimum of its own to
  // compute from; the result therefore depends on the order in which modules are built.
  ctx.forrige_qmin = qmin;
  const float cost = static_cast<float>(price_scale) * e.StartCost * cost_factor / 10.0F;
  StegLPBygg& b = ctx.bygg;
  // With running y, load z, start s and volume factor h, the three rows of period p are: minimum x
  // h x y + range x h x z, with the coupled flow, = reference; y - z >= 0; y(p) - y(p-1) - s <= 0.
  // Going from y = 0 to y = 1 thus forces s = 1 and its cost.
  for (std::int32_t p = 1; p <= P; ++p) {
    const std::int32_t r1 = rad1(ctx, P, u, p);
    const float hp = h[static_cast<std::size_t>(p - 1)];
    struct Ny {
      float upper, cost;
      std::int32_t kind;
    };
    // The order running, load, start must be kept: the table stores just the running column, and
    // LagreEnhetstilstand finds the start column two places after it. The bound 2 on the load
    // column does not bind, since the second row holds it at or below the running column.
    for (const Ny& n : {Ny{1.0F, 0.0F, kKolEnhetPaa}, Ny{2.0F, 0.0F, kKolEnhetStrom}, Ny{1.0F, cost, kKolEnhetStart}}) {
      const std::int32_t c = column + 1;
      if (const int st = StartKolonne(b, c, 0.0F, n.upper, n.cost); st != kByggOk) return st;
      column = c;
      if (const int st = MerkKolonne(info, module, p, c, n.kind); st != kByggOk) return st;
      int st = kByggOk;
      if (n.kind == kKolEnhetPaa) {
        kol[p - 1] = c;
        st = LeggTilElement(b, qmin * hp, r1);
        if (st == kByggOk) st = LeggTilElement(b, 1.0F, r1 + 1);
        if (st == kByggOk) st = LeggTilElement(b, 1.0F, r1 + 2);
        // r1 + 5 is the third row of the next period, where this state counts as the one before.
        // In the last period that row would belong to the next unit or lie past the block, so the
        // state is carried on through the next week's right-hand side.
        if (st == kByggOk && p < P) st = LeggTilElement(b, -1.0F, r1 + 5);
      } else if (n.kind == kKolEnhetStrom) {
        st = LeggTilElement(b, range * hp, r1);
        if (st == kByggOk) st = LeggTilElement(b, -1.0F, r1 + 1);
      } else {
        st = LeggTilElement(b, -1.0F, r1 + 2);
      }
      if (st != kByggOk) return st;
    }
  }
  return kByggOk;
}

// Rows are passed on for each unit and period, even when a row has no elements, because
// SettStartHoyresider computes row positions from unit and period and a skipped row would shift
// the rest. The right-hand sides are 0 until it sets them.
int LeggTilStartrader(const Stegkontekst& ctx, StartkostData& data, std::int32_t P,
                      std::span<const std::int32_t> row_start, std::span<const std::int32_t> cols,
                      std::span<const double> values, std::vector<int>& rowmap, LPModell& lp) {
  if (!data.BrukStartkost || ctx.rader.oppstart < 1) return 0;
  constexpr int kTyper[3] = {kRowEqual, kRowGreater, kRowLess};
  for (std::int32_t u = 1; u <= antall_enheter(data); ++u)
    for (std::int32_t p = 1; p <= P; ++p)
      for (std::int32_t j = 0; j < 3; ++j) {
        const std::int32_t r = rad1(ctx, P, u, p) + j;
        // The end of row r is read from entry r of row_start, so the table needs one entry more
        // than there are rows.
        if (r < 1 || static_cast<std::size_t>(r) >= row_start.size()) return 1;
        const std::int32_t first = row_start[static_cast<std::size_t>(r - 1)];
        const std::int32_t end = row_start[static_cast<std::size_t>(r)];
        if (first < 1 || end < first || static_cast<std::size_t>(end - 1) > cols.size() ||
            static_cast<std::size_t>(end - 1) > values.size())
          return 1;
        const auto n = static_cast<std::size_t>(end - first);
        const auto off = static_cast<std::size_t>(first - 1);
        LEGG_TIL_RAD(lp, cols.subspan(off, n), values.subspan(off, n), 0.0, 0.0, kTyper[j]);
        if (rowmap.size() < static_cast<std::size_t>(lp.nrow)) rowmap.resize(static_cast<std::size_t>(lp.nrow));
        rowmap[static_cast<std::size_t>(lp.nrow - 1)] = 0;
        // Remembers the LP row number of the unit's flow row in the last period.
        if (p == P && j == 0) data.enhet(u).LPIndeks = lp.nrow;
      }
  return 0;
}

float enhet_tilstand(const Startkostenhet& unit, std::int32_t week, std::int32_t period, std::int32_t level,
                     std::int32_t scenario) {
  const auto& d = unit.Driftstilstand;
  return i_tabell(d, week, period, level, scenario) ? d(week, period, level, scenario) : 0.0F;
}

// `first` is the position in rhs of the first start-up row, counted from 1, which need not be its
// row number in the built matrix. Rows that do not fit in rhs are passed over.
void SettStartHoyresider(const StartkostData& data, std::int32_t P, std::int32_t level, std::int32_t scenario,
                         std::int32_t week, bool prev_level, std::int32_t first, std::span<double> rhs) {
  for (std::int32_t u = 1; u <= antall_enheter(data); ++u) {
    const Startkostenhet& e = data.enhet(u);
    std::int32_t w = 0;
    std::int32_t l = level;
    if (!forrige_uke(week, level, prev_level, w, l)) {
      // Without a week before, week 0 is looked up: a table that holds such a week supplies the
      // state, otherwise enhet_tilstand gives 0 and the unit counts as stopped.
      w = 0;
      l = level;
    }
    for (std::int32_t p = 1; p <= P; ++p) {
      const std::int32_t r1 = first + 3 * P * (u - 1) + 3 * (p - 1);
      if (r1 < 1 || static_cast<std::size_t>(r1 + 2) > rhs.size()) continue;
      rhs[static_cast<std::size_t>(r1 - 1)] = referanse(e, p);
      rhs[static_cast<std::size_t>(r1)] = 0.0;
      // The first period compares with the last period of the week before: y(1) - s(1) <= state.
      // State 1 lets the unit run on without a start; state 0 makes y(1) = 1 require s(1) = 1.
      // Later periods have the earlier state in the row itself and need 0.
      rhs[static_cast<std::size_t>(r1 + 1)] = p == 1 ? static_cast<double>(enhet_tilstand(e, w, P, l, scenario)) : 0.0;
    }
  }
}

// Stores the running states that the next week's right-hand sides read, so it must run before
// those are set. A unit without a column in the period is stored as stopped.
void LagreEnhetstilstand(const Stegkontekst& ctx, StartkostData& data, std::span<const double> x,
                         std::span<const float> objective, std::int32_t week, std::int32_t level,
                         std::int32_t scenario, bool accumulate, std::int32_t S, std::int32_t P) {
  if (S != P || !data.BrukStartkost) return;
  for (std::int32_t u = 1; u <= antall_enheter(data); ++u) {
    auto& d = data.enhet(u).Driftstilstand;
    for (std::int32_t p = 1; p <= P; ++p) {
      const std::int32_t y = enhetskolonne(ctx, u, p);
      // The test reaches to the start column, two after the running one: with y = 10 the state is
      // x[9] and the start x[11].
      const bool har = y >= 1 && static_cast<std::size_t>(y + 2) <= x.size();
      if (i_tabell(d, week, p, level, scenario))
        d(week, p, level, scenario) = har ? static_cast<float>(x[static_cast<std::size_t>(y - 1)]) : 0.0F;
      if (accumulate && har && static_cast<std::size_t>(y + 2) <= objective.size()) {
        const auto s = static_cast<std::size_t>(y + 1);  // the start column follows y and z
        data.SumStartkost += static_cast<double>(objective[s]) * x[s];
      }
    }
  }
}

// Moves the states of one week and level between the units and a flat buffer, periods innermost,
// then scenarios, then units. With P = 2, scenario 3 of the first unit has its second period 5
// places after the start. Both directions must use the same counts and flags, since the buffer
// holds no description of itself.
int HentEnhetstilstand(StartkostData& data, std::int32_t week, std::int32_t level, std::int32_t scenarios,
                       std::int32_t P, bool unpack, bool prev_week, bool with_cost, bool prev_level,
                       std::int32_t& position, std::span<double> pack) {
  if (!data.BrukStartkost) return 0;
  const std::int32_t U = antall_enheter(data);
  std::int32_t w = week;
  std::int32_t l = level;
  if (prev_week && !forrige_uke(week, level, prev_level, w, l)) {
    position += U;
    return 0;
  }
  auto slot = [&](std::int32_t pos) -> double* {
    return pos >= 1 && static_cast<std::size_t>(pos) <= pack.size() ? &pack[static_cast<std::size_t>(pos - 1)]
                                                                     : nullptr;
  };
  for (std::int32_t u = 1; u <= U; ++u) {
    auto& d = data.enhet(u).Driftstilstand;
    for (std::int32_t k = 1; k <= scenarios; ++k)
      for (std::int32_t j = 1; j <= P; ++j) {
        double* v = slot(position);
        // A buffer that is too short stops the transfer with 1; what came before has already been
        // moved, and `position` stays at the slot that did not fit.
        if (v == nullptr) return 1;
        // An entry outside the table is packed as 0 and ignored when unpacked, but still takes its
        // slot, so the following values keep their places.
        if (i_tabell(d, w, j, l, k)) {
          if (unpack)
            d(w, j, l, k) = static_cast<float>(*v);
          else
            *v = d(w, j, l, k);
        } else if (!unpack) {
          *v = 0.0;
        }
        ++position;
      }
  }
  // The cost is moved, not copied: packing clears the total and unpacking adds to it, so totals
  // from several buffers can be summed without counting one twice.
  if (with_cost && !prev_week) {
    double* v = slot(position);
    if (v == nullptr) return 1;
    if (unpack) {
      data.SumStartkost += *v;
    } else {
      *v = data.SumStartkost;
      data.SumStartkost = 0.0;
    }
    ++position;
  }
  return 0;
}

// Only segment indicators are marked as integer here; running and start columns get 0 like the
// rest. Entries beyond the shortest of n, the marks and the column kinds are left untouched.
void MerkHeltallskolonner(std::int32_t n, std::span<std::int32_t> marks, const Kolonneinfo& info) {
  const auto m = std::min({static_cast<std::size_t>(std::max(n, 0)), marks.size(), info.Kolonnetype.size()});
  for (std::size_t i = 0; i < m; ++i) marks[i] = info.Kolonnetype[i] == kKolSegment ? 1 : 0;
}

}  // namespace vardolin

// ------------------------------------------------------------ segment rows

namespace vardolin {

namespace {

// ForberedSegmentrader sizes the five per-module segment arrays together, so this one test covers
// them all. `tab` itself checks nothing and relies on it.
bool i_modul(const Stegkontekst& ctx, std::int32_t m) {
  return m >= 1 && static_cast<std::size_t>(m) <= ctx.seg_deltar.size();
}
std::int32_t tab(const std::vector<std::int32_t>& v, std::int32_t m) { return v[static_cast<std::size_t>(m - 1)]; }
std::int32_t& tab(std::vector<std::int32_t>& v, std::int32_t m) { return v[static_cast<std::size_t>(m - 1)]; }

// Positions of row r in the row-wise matrix; false when it lies outside.
bool rad_i_matrise(std::span<const std::int32_t> row_start, std::size_t ncols, std::size_t nvalues, std::int32_t r,
                   std::size_t& off, std::size_t& n) {
  if (r < 1 || static_cast<std::size_t>(r) >= row_start.size()) return false;
  const std::int32_t first = row_start[static_cast<std::size_t>(r - 1)];
  const std::int32_t end = row_start[static_cast<std::size_t>(r)];
  if (first < 1 || end < first || static_cast<std::size_t>(end - 1) > ncols ||
      static_cast<std::size_t>(end - 1) > nvalues)
    return false;
  // Turns the row table's positions, counted from 1, into an offset from 0: with row_start 1, 4,
  // 6, row 2 has offset 3 and length 2.
  off = static_cast<std::size_t>(first - 1);
  n = static_cast<std::size_t>(end - first);
  return true;
}

}  // namespace

// Must run first in a build, after the first segment row number is set. The first flagged module
// gets that row; the later ones get theirs in SettSegmentdata, when the sizes before them are
// known.
void ForberedSegmentrader(Stegkontekst& ctx, std::span<const std::int32_t> flags, std::int32_t nmod) {
  const auto n = static_cast<std::size_t>(std::max(nmod, 0));
  if (ctx.seg_deltar.size() != n) {
    for (auto* v : {&ctx.seg_deltar, &ctx.seg_forste_rad, &ctx.seg_antall, &ctx.seg_rader, &ctx.seg_under})
      v->assign(n, 0);
  }
  // A segment count of 0 keeps a module out of the column, coupling and row functions below, so
  // first rows left from an earlier build are not used for it.
  std::fill(ctx.seg_antall.begin(), ctx.seg_antall.end(), 0);
  std::fill(ctx.seg_rader.begin(), ctx.seg_rader.end(), 0);
  ctx.seg_antall_moduler = 0;
  ctx.seg_forste_modul = 0;
  ctx.seg_forrige = 0;
  for (std::size_t i = 0; i < n; ++i) {
    ctx.seg_deltar[i] = i < flags.size() && flags[i] != 0 ? 1 : 0;
    if (ctx.seg_deltar[i] == 0) continue;
    ++ctx.seg_antall_moduler;
    if (ctx.seg_forste_modul == 0) {
      ctx.seg_forste_modul = static_cast<std::int32_t>(i) + 1;
      ctx.seg_forste_rad[i] = ctx.rader.segment;
    }
  }
}

void SettSegmentdata(Stegkontekst& ctx, std::int32_t m, std::int32_t n, std::int32_t d, std::int32_t P) {
  if (!i_modul(ctx, m) || tab(ctx.seg_deltar, m) == 0) (void)write_line(6, " ERROR IN MIP FORMULATION! ");
  if (!i_modul(ctx, m)) return;
  tab(ctx.seg_under, m) = d < n ? 1 : 0;
  tab(ctx.seg_antall, m) = d;
  tab(ctx.seg_rader, m) = 2 * d - 1;
  if (m == ctx.seg_forste_modul) {
    ctx.seg_forrige = m;
  } else if (ctx.seg_forste_modul != 0 && m > ctx.seg_forste_modul && d > 0 && ctx.seg_forrige != 0) {
    // Starts right after the rows of the module set last, so modules must be set in ascending
    // order, beginning with the first flagged one. With first row 200, 3 segments and P = 4, that
    // module takes 5 x 4 = 20 rows and the next starts at 220.
    tab(ctx.seg_forste_rad, m) = tab(ctx.seg_rader, ctx.seg_forrige) * P + tab(ctx.seg_forste_rad, ctx.seg_forrige);
    ctx.seg_forrige = m;
  }
}

std::int32_t segmentrad(const Stegkontekst& ctx, std::int32_t m, std::int32_t p, std::int32_t g) {
  if (!i_modul(ctx, m)) return 0;
  // Segment 1 has one row and each later segment two, which makes 2d - 1 per period. Within a
  // period segments 1, 2 and 3 begin at offsets 0, 1 and 3.
  return tab(ctx.seg_forste_rad, m) + (p - 1) * tab(ctx.seg_rader, m) + (g == 1 ? 0 : 2 * g - 3);
}

// Gives each segment an indicator that lets the next segment be used only when its own is full.
// With capacities 50 and 30 the rows are 50 i1 - q1 <= 0 and q2 - 30 i1 <= 0: q2 stays 0 until q1
// reaches 50. The flow columns must already exist, with their capacities still as upper bounds.
int LagSegmentkolonner(Stegkontekst& ctx, Kolonneinfo& info, std::int32_t m, std::int32_t P,
                       std::span<const std::int32_t> first_col, std::int32_t& column, int& error) {
  error = 0;
  if (!i_modul(ctx, m)) return kByggOk;
  const std::int32_t d = tab(ctx.seg_antall, m);
  if (d < 1) return kByggOk;
  if (first_col.size() < static_cast<std::size_t>(P)) return kByggUgyldig;
  StegLPBygg& b = ctx.bygg;
  for (std::int32_t p = 1; p <= P; ++p) {
    // When there are fewer segments than columns, the first column of the period is no segment and
    // is stepped over: first column 40 with 3 segments then gives 41 to 43.
    std::int32_t k = first_col[static_cast<std::size_t>(p - 1)] + tab(ctx.seg_under, m);
    if (k < 1 || k + d - 1 > b.antkol) return kByggUgyldig;
    for (std::int32_t g = 1; g <= d; ++g, ++k) {
      const std::int32_t c = column + 1;
      if (const int st = StartKolonne(b, c, 0.0F, 1.0F, 0.0F); st != kByggOk) return st;
      column = c;
      if (const int st = MerkKolonne(info, m, p, c, kKolSegment); st != kByggOk) return st;
      float& cap = b.ovre[static_cast<std::size_t>(k - 1)];
      if (const int st = LeggTilElement(b, cap, segmentrad(ctx, m, p, g)); st != kByggOk) return st;
      if (g < d) {
        // The next column's capacity has to be read now, before its own turn in the loop replaces
        // the bound.
        const float neste = b.ovre[static_cast<std::size_t>(k)];
        if (const int st = LeggTilElement(b, -neste, segmentrad(ctx, m, p, g + 1) + 1); st != kByggOk) return st;
      }
      // From segment 2 on, the row with the previous indicator limits the flow, so the column
      // bound is opened up. Segment 1 has no such row and keeps its bound.
      if (g >= 2) cap = 1.0e6F;
    }
  }
  return kByggOk;
}

// Adds the flow side of the segment rows to the column last started. The call belongs between
// SettSegmentdata, which fixes the row numbers, and LagSegmentkolonner, which adds the indicator
// side.
int KoblSegmentstrom(Stegkontekst& ctx, std::int32_t p, std::int32_t m, std::int32_t g) {
  if (!i_modul(ctx, m) || tab(ctx.seg_antall, m) < 1 || g < 1) return kByggOk;
  const std::int32_t r = segmentrad(ctx, m, p, g);
  if (const int st = LeggTilElement(ctx.bygg, -1.0F, r); st != kByggOk) return st;
  if (g >= 2) return LeggTilElement(ctx.bygg, 1.0F, r + 1);
  return kByggOk;
}

// A module's rows are contiguous over its periods, so one run of row numbers covers them. All are
// passed on as <= 0, the form that both the fill rule and the opening rule are written in.
int LeggTilSegmentrader(const Stegkontekst& ctx, std::int32_t P, std::span<const std::int32_t> row_start,
                        std::span<const std::int32_t> cols, std::span<const double> values, std::vector<int>& rowmap,
                        LPModell& lp) {
  for (std::int32_t m = 1; i_modul(ctx, m); ++m) {
    if (tab(ctx.seg_deltar, m) == 0 || tab(ctx.seg_antall, m) < 1) continue;
    const std::int32_t first = tab(ctx.seg_forste_rad, m);
    for (std::int32_t r = first; r < first + P * tab(ctx.seg_rader, m); ++r) {
      std::size_t off = 0;
      std::size_t n = 0;
      if (!rad_i_matrise(row_start, cols.size(), values.size(), r, off, n)) return 1;
      LEGG_TIL_RAD(lp, cols.subspan(off, n), values.subspan(off, n), 0.0, 0.0, kRowLess);
      if (rowmap.size() < static_cast<std::size_t>(lp.nrow)) rowmap.resize(static_cast<std::size_t>(lp.nrow));
      rowmap[static_cast<std::size_t>(lp.nrow - 1)] = 0;
    }
  }
  return 0;
}

void SettInnRangert(std::span<double> values, std::int32_t capacity, std::span<std::int32_t> ids, double value,
                    std::int32_t id, std::int32_t& count, std::int32_t& next) {
  if (capacity < 1 || values.size() < static_cast<std::size_t>(capacity) ||
      ids.size() < static_cast<std::size_t>(capacity))
    return;
  // The last slot is compared even while the list is not full, so unused slots must hold a value
  // lower than those to be inserted. With zeros there, values of 0 or less are turned away.
  if (!(value > values[static_cast<std::size_t>(capacity - 1)])) return;
  std::int32_t pos = capacity;
  if (count < capacity) {
    ++count;
    pos = count;
  }
  // `next` follows the first free slot and keeps its old value once the list is full.
  if (count < capacity) next = count + 1;
  // Shifts smaller entries down; in a full list the last one drops out. With values 9, 5, 0, count
  // 2 and capacity 3, inserting 7 gives 9, 7, 5. Equal values are not shifted, so the earlier one
  // keeps the better rank.
  while (pos > 1 && values[static_cast<std::size_t>(pos - 2)] < value) {
    values[static_cast<std::size_t>(pos - 1)] = values[static_cast<std::size_t>(pos - 2)];
    ids[static_cast<std::size_t>(pos - 1)] = ids[static_cast<std::size_t>(pos - 2)];
    --pos;
  }
  values[static_cast<std::size_t>(pos - 1)] = value;
  ids[static_cast<std::size_t>(pos - 1)] = id;
}

}  // namespace vardolin
