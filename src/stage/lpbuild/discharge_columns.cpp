// Discharge and production columns of one module: the three modes and the
// one column writer they share.
#include "stage/lpbuild/discharge_columns.hpp"

#include <algorithm>

#include "stage/lpbuild/startup.hpp"

namespace vardolin {

// Builds a module's discharge columns for each period and keeps the tables that map module and
// period to column numbers. LagTappekolonner resets the result and picks a mode: non-producing
// when the energy per volume is negligible, otherwise segment or minimum-block. The modes split
// the allowed discharge into minimum columns and columns above the minimum, and pass each to
// skriv_kolonne, which writes its rows, reference amount and start-up link. The producing modes
// also add the energy of the minimum to fast_energi. The tables must be shaped before use, because
// writes outside them are dropped.
void Indekstabell::forme(std::int32_t r, std::int32_t c) {
  rader = std::max(r, 0);
  kolonner = std::max(c, 0);
  // Assigning clears earlier entries too, so reshaping to the same size resets the table.
  v.assign(static_cast<std::size_t>(rader) * static_cast<std::size_t>(kolonner), 0);
}

std::int32_t Indekstabell::operator()(std::int32_t i, std::int32_t j) const {
  // A position outside the table reads as 0, the same value as an entry with no column.
  if (i < 1 || i > rader || j < 1 || j > kolonner) return 0;
  // Storage runs down the rows first: with 4 rows, entry (2, 3) is at offset 2 * 4 + 1 = 9.
  return v[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(rader) + static_cast<std::size_t>(i - 1)];
}

void Indekstabell::sett(std::int32_t i, std::int32_t j, std::int32_t value) {
  if (i < 1 || i > rader || j < 1 || j > kolonner) return;
  v[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(rader) + static_cast<std::size_t>(i - 1)] = value;
}

// Interpolates linearly from an implied starting point (0, 0). With points (10, 5) and (20, 8), q
// = 4 gives 2 and q = 15 gives 6.5; beyond the last point production stays at 8.
float kurve_produksjon(const PQKurve& curve, float q) {
  const std::int32_t n = curve.nPkt;
  if (n < 1) return 0.0F;
  float q0 = 0.0F;
  float p0 = 0.0F;
  for (std::int32_t i = 1; i <= n; ++i) {
    const float q1 = curve.M3s(i);
    const float p1 = curve.MW(i);
    if (q <= q1) {
      // A point that does not advance the discharge would make the divisor zero or negative, so
      // its own production is returned.
      if (q1 <= q0) return p1;
      return p0 + (p1 - p0) * (q - q0) / (q1 - q0);
    }
    q0 = q1;
    p0 = p1;
  }
  return curve.MW(n);
}

namespace {

// One discharge column as the modes describe it.
struct Tappekolonne {
  float upper = 0.0F;
  float objective = 0.0F;
  bool minimum = false;     // a minimum column (kind 10), else above the minimum (kind 9)
  std::int32_t breach = 0;  // breach code (minimum columns only)
  std::int32_t modul = 0;   // Modul of the descriptor
  float e = 0.0F;           // energy per unit volume (0: no energy entry)
};

// Adds `value` to the start-up unit's reference amount of the period.
void legg_til_referanse(StartkostData* data, std::int32_t m, std::int32_t p, double value) {
  if (data == nullptr) return;
  const std::int32_t u = enhet_for(*data, m, false);
  if (u == 0) return;
  const auto& r = data->enhet(u).Periodeverdier;
  // The old amount is read first because a period can have several minimum columns, whose amounts
  // must add up. A period not yet stored counts as 0.
  const double old = r.has_storage() && p >= r.lower(1) && p <= r.upper(1) ? r(p) : 0.0;
  SettEnhetsreferanse(*data, m, p, old + value);
}

// The one column writer of the three modes.
int skriv_kolonne(Stegkontekst& ctx, const Tappeinndata& in, Tappeutdata& out, std::int32_t p,
                  const Tappekolonne& k, std::int32_t& column) {
  StegLPBygg& b = ctx.bygg;
  const std::int32_t c = column + 1;
  if (const int st = StartKolonne(b, c, 0.0F, k.upper, k.objective); st != kByggOk) return st;
  column = c;
  const std::int32_t kind = k.minimum ? kKolTappMin : kKolTapp;
  if (const int st = MerkKolonneLager(out.info, b, 0.0, k.modul, p, c, kind, k.minimum ? k.breach : 0);
      st != kByggOk)
    return st;
  // A minimum column measures how much of the forced discharge is given up, so raising it returns
  // water to the module and takes it from the receiver. A column above the minimum does the
  // opposite.
  const float sign = k.minimum ? 1.0F : -1.0F;
  // Each period has G balance rows: with G = 6, period 3 and g = 2, the row is 14.
  const std::int32_t base = (p - 1) * in.G;
  if (const int st = LeggTilElement(b, sign, base + in.g); st != kByggOk) return st;
  if (in.rr > 0) {
    if (const int st = LeggTilElement(b, -sign, base + in.rr); st != kByggOk) return st;
  }
  // The minimum's energy is already counted in fast_energi in the producing modes, so giving it up
  // subtracts energy, while discharge above it adds.
  if (k.e != 0.0F) {
    if (const int st = LeggTilElement(b, k.minimum ? -k.e : k.e, in.forste_lastrad + p - 1); st != kByggOk)
      return st;
  }
  // The vector is indexed by LP column number, so growing it also fills zeros for columns that
  // were added elsewhere.
  if (out.referanse.size() < static_cast<std::size_t>(c)) out.referanse.resize(static_cast<std::size_t>(c), 0.0);
  out.referanse[static_cast<std::size_t>(c - 1)] = k.minimum ? static_cast<double>(k.upper) : 0.0;
  if (k.minimum) legg_til_referanse(in.startdata, in.m, p, static_cast<double>(k.upper));
  if (in.startdata != nullptr) return LeggTilEnhetskobling(ctx, *in.startdata, p, in.P, in.m, false, !k.minimum);
  return kByggOk;
}

bool for_kort(const Tappeinndata& in) {
  return in.P < 0 || in.vf.size() < static_cast<std::size_t>(in.P) || in.ef.size() < static_cast<std::size_t>(in.P);
}

float vf_(const Tappeinndata& in, std::int32_t p) { return in.vf[static_cast<std::size_t>(p - 1)]; }
float ef_(const Tappeinndata& in, std::int32_t p) { return in.ef[static_cast<std::size_t>(p - 1)]; }
std::int32_t punkter(const Tappeinndata& in) { return in.kurve != nullptr ? std::max(in.kurve->nPkt, 0) : 0; }

// There is no bounds test here, so fast_energi must hold at least P entries before a producing
// mode runs.
float& fast(Tappeutdata& out, std::int32_t p) { return out.fast_energi[static_cast<std::size_t>(p - 1)]; }

// A non-producing station: at most a minimum column and one column above.
int ingen_produksjon(Stegkontekst& ctx, const Tappeinndata& in, Tappeutdata& out, Tapperesultat& res,
                     std::int32_t& column) {
  for (std::int32_t p = 1; p <= in.P; ++p) {
    std::int32_t antall = 0;
    const float v = vf_(in, p);
    if (in.tau < in.qmin) {
      const Tappekolonne k{v * in.qmin, in.pq, true, kBruddTappMin, in.k, 0.0F};
      if (const int st = skriv_kolonne(ctx, in, out, p, k, column); st != kByggOk) return st;
      // The entry points at the minimum column for now and stays there when one exists; without
      // one, the column above the minimum takes it over below, or it is cleared.
      out.KolTapp.sett(in.m, p, column);
      out.KolTappMin.sett(in.m, p, column);
      antall = 1;
    }
    if (in.tau < in.qmax - in.qmin) {
      const Tappekolonne k{v * (in.qmax - in.qmin), 0.0F, false, 0, in.k, 0.0F};
      if (const int st = skriv_kolonne(ctx, in, out, p, k, column); st != kByggOk) return st;
      ++antall;
      if (in.tau > in.qmin) out.KolTapp.sett(in.m, p, column);
    } else if (in.tau > in.qmin) {
      out.KolTapp.sett(in.m, p, 0);
    }
    res.antall_segment = antall;
  }
  return kByggOk;
}

// The period loop of the minimum-block mode. With `tell` set nothing is
// written: `antall` and `over` receive the period's column count and the
// number of columns above the minimum.
int blokk_periode(Stegkontekst& ctx, const Tappeinndata& in, Tappeutdata* out, Tapperesultat& res,
                  std::int32_t& column, std::int32_t p, float b, float tvunget, bool tell, std::int32_t& antall,
                  std::int32_t& over) {
  const PQKurve* kv = in.kurve;
  const std::int32_t n = punkter(in);
  const float v = vf_(in, p);
  const float q1 = n >= 1 ? kv->M3s(1) : 0.0F;
  float r = in.qmin;
  float c = in.qmax;
  float u = 0.0F;
  float w0 = 0.0F;
  float pf = 0.0F;
  float qf = 0.0F;
  std::int32_t h = 0;
  std::int32_t j = 0;
  over = 0;
  if (!tell) out->KolTapp.sett(in.m, p, column + 1);
  // A minimum reaching past the first curve point becomes one block column, and u remembers how
  // much of it that column covers.
  if (b > q1) {
    if (!tell) {
      // This is the average energy per volume of the whole minimum, so giving up the full block b
      // * v removes exactly the energy that was added to fast_energi for it.
      const float e = tvunget * ef_(in, p) / (b * v);
      const Tappekolonne k{b * v, in.pq, true, kBruddTappMin, in.g, e};
      if (const int st = skriv_kolonne(ctx, in, *out, p, k, column); st != kByggOk) return st;
      out->KolTappMin.sett(in.m, p, column);
    }
    h = 1;
    u = b;
  }
  for (std::int32_t i = 1; i <= n; ++i) {
    // r, u and c are the minimum, block and maximum still left, measured from the start of this
    // segment. With maximum 30 and first point 10, c is 30 and then 20.
    r = std::max(r - w0, 0.0F);
    u = std::max(u - w0, 0.0F);
    c = std::max(c - w0, 0.0F);
    const float dP = (kv->MW(i) - pf) * in.fall;
    const float w = kv->M3s(i) - qf;
    // These are updated before the skip tests below, so a skipped segment still shortens what is
    // left for the next one.
    w0 = w;
    pf = kv->MW(i);
    qf = kv->M3s(i);
    if (r >= w) continue;
    if (c <= in.tau) break;
    // A segment without width is skipped before its width is used as a divisor.
    if (w <= in.tau) continue;
    if (dP <= -in.tau) res.fallende = true;
    const float e = ef_(in, p) * dP / (w * v);
    // Only the minimum not covered by the block gets a column here. With v = 1, minimum 4, maximum
    // 20 and points 10 and 25, the columns are 4 and 6 in the first segment and 10 in the second,
    // 20 in all.
    float N = r > 0.0F ? (r - u) * v : 0.0F;
    if (!(N > in.tau)) N = 0.0F;
    // The width starts after the block and ends at the maximum: with minimum 14 in that example,
    // the block takes 14 and the second segment gives 10 - 4 = 6.
    const float seg = c >= w ? v * (w - u) : v * (c - u);
    if (N > 0.0F) {
      if (!tell) {
        const Tappekolonne k{N, in.pq - static_cast<float>(h) * kSegmentsteg, true, kBruddTappMin, in.g, e};
        if (const int st = skriv_kolonne(ctx, in, *out, p, k, column); st != kByggOk) return st;
        if (w >= r - u) out->KolTappMin.sett(in.m, p, column);
      }
      ++h;
    }
    if (seg - N > in.tau) {
      // The count is raised in the counting pass too, and when writing it serves as the segment
      // number for the start-up link.
      ++over;
      if (!tell) {
        const Tappekolonne k{seg - N, static_cast<float>(j) * kSegmentsteg, false, 0, in.g, e};
        if (const int st = skriv_kolonne(ctx, in, *out, p, k, column); st != kByggOk) return st;
        if (in.oppstart && in.redusert) {
          if (const int st = KoblSegmentstrom(ctx, p, in.m, over); st != kByggOk) return st;
        }
      }
      ++j;
      ++h;
    }
  }
  antall = h;
  return kByggOk;
}

}  // namespace

int LagSegmentTappekolonner(Stegkontekst& ctx, const Tappeinndata& in, Tappeutdata& out, Tapperesultat& res,
                            std::int32_t& column, float step) {
  if (for_kort(in)) return kByggUgyldig;
  const PQKurve* kv = in.kurve;
  const std::int32_t n = punkter(in);
  res.antall_segment = n + (in.qmin > 0.0F ? 1 : 0);
  for (std::int32_t p = 1; p <= in.P; ++p) {
    const float v = vf_(in, p);
    const float efp = ef_(in, p);
    out.KolTapp.sett(in.m, p, column + 1);
    float r = in.qmin;
    float c = in.qmax;
    float w0 = 0.0F;
    float pf = 0.0F;
    float qf = 0.0F;
    std::int32_t j = 0;
    const std::int32_t for_periode = column;
    for (std::int32_t i = 1; i <= n; ++i) {
      r = w0 >= r ? 0.0F : r - w0;
      c = w0 >= c ? 0.0F : c - w0;
      const float dP = (kv->MW(i) - pf) * in.fall;
      float w = kv->M3s(i) - qf;
      float e = 0.0F;
      if (w > 0.0F) {
        e = efp * dP / (v * w);
      } else {
        // A tiny positive width replaces one that is zero or negative, so the column is kept with
        // energy 0 and no division by zero.
        w = 0.9F * in.tau;
      }
      if (dP <= -1.0e-5F) res.fallende = true;
      w0 = w;
      pf = kv->MW(i);
      qf = kv->M3s(i);
      float minimum = 0.0F;
      bool har_min = false;
      bool over = true;
      float seg = 0.0F;
      // A segment wholly inside the minimum has all its energy fixed and no column above it. With
      // v = 1, minimum 14, maximum 20 and points 10 and 25, segment 1 gives a minimum of 10, and
      // segment 2 a minimum of 4 plus 6 above.
      if (r > w) {
        minimum = w * v;
        har_min = true;
        fast(out, p) += dP * efp;
        over = false;
      } else {
        if (r > 0.0F) {
          minimum = r * v;
          har_min = true;
          fast(out, p) += e * r * v;
        }
        seg = c >= w ? v * w : v * c;
      }
      if (har_min) {
        const Tappekolonne k{minimum, in.pq - static_cast<float>(i - 1) * step, true, 0, in.g, e};
        if (const int st = skriv_kolonne(ctx, in, out, p, k, column); st != kByggOk) return st;
        // Only the column that completes the minimum is recorded when the minimum spans several
        // segments.
        if (w >= r) out.KolTappMin.sett(in.m, p, column);
      }
      if (over) {
        // The column is written even when its upper bound is 0, as for segments beyond the
        // maximum, so the number of columns does not depend on the maximum.
        const Tappekolonne k{std::max(seg - minimum, 0.0F), static_cast<float>(j) * step, false, 0, in.g, e};
        if (const int st = skriv_kolonne(ctx, in, out, p, k, column); st != kByggOk) return st;
        ++j;
      }
    }
    if (column == for_periode) out.KolTapp.sett(in.m, p, 0);
  }
  return kByggOk;
}

int LagBlokkTappekolonner(Stegkontekst& ctx, const Tappeinndata& in, Tappeutdata& out, Tapperesultat& res,
                          std::int32_t& column) {
  if (for_kort(in)) return kByggUgyldig;
  if (in.qmax <= in.tau && in.qmin >= -in.tau) {
    for (std::int32_t p = 1; p <= in.P; ++p) out.KolTapp.sett(in.m, p, 0);
    res.antall_segment = 0;
    return kByggOk;
  }
  const std::int32_t n = punkter(in);
  float tvunget = 0.0F;
  if (in.qmin > 0.0F && in.kurve != nullptr) tvunget = kurve_produksjon(*in.kurve, in.qmin) * in.fall;
  // The whole minimum's energy is booked once per period here, before any column is written;
  // blokk_periode adds none itself.
  for (std::int32_t p = 1; p <= in.P; ++p) fast(out, p) += tvunget * ef_(in, p);
  const float q1 = n >= 1 ? in.kurve->M3s(1) : 0.0F;
  // The block is used only when the minimum exceeds the first curve point; otherwise 0 leaves the
  // minimum to the segment columns.
  const float b = q1 < in.qmin ? in.qmin : 0.0F;
  for (std::int32_t p = 1; p <= in.P; ++p) {
    std::int32_t antall = 0;
    std::int32_t over = 0;
    if (p == 1 && in.oppstart && in.redusert) {
      // The segment rows must be known before the first period's columns
      // link into them: count the period's columns first.
      Tapperesultat tom;
      std::int32_t ingen = column;
      // The counting pass works on a scratch result and a copy of the column number, so it changes
      // neither. It may pass a null output because every write is skipped.
      if (const int st = blokk_periode(ctx, in, nullptr, tom, ingen, 1, b, tvunget, true, antall, over);
          st != kByggOk)
        return st;
      SettSegmentdata(ctx, in.m, antall, over, in.P);
    }
    const std::int32_t for_periode = column;
    if (const int st = blokk_periode(ctx, in, &out, res, column, p, b, tvunget, false, antall, over); st != kByggOk)
      return st;
    if (column == for_periode) out.KolTapp.sett(in.m, p, 0);  // no column: do not point at the next one
    res.antall_segment = antall;
  }
  return kByggOk;
}

int LagTappekolonner(Stegkontekst& ctx, const Tappeinndata& in, Tappeutdata& out, Tapperesultat& res,
                     std::int32_t& column) {
  if (for_kort(in)) return kByggUgyldig;
  res.fallende = false;
  res.antall_segment = 0;
  const std::int32_t n = punkter(in);
  // This is the energy per volume at the first curve point in period 1, and it alone decides
  // whether the station counts as producing.
  float eq = 0.0F;
  if (n >= 1 && in.P >= 1 && in.kurve->M3s(1) > 0.0F)
    eq = ef_(in, 1) * in.kurve->MW(1) / (vf_(in, 1) * in.kurve->M3s(1));
  // With start-up, a curve of several points may begin at zero production. Lifting the value to
  // 0.002 puts it above the 0.001 threshold, so the later points still get producing columns.
  if (in.oppstart && eq <= 0.001F && n > 1) eq = 0.002F;
  if (eq <= 0.001F) return ingen_produksjon(ctx, in, out, res, column);
  if (in.segmentmodus) return LagSegmentTappekolonner(ctx, in, out, res, column, kSegmentsteg);
  return LagBlokkTappekolonner(ctx, in, out, res, column);
}

}  // namespace vardolin
