// Violated-cut search, cut rows, fixed right-hand sides and the cut data.
#include "stage/solve/cut_rows.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "stage/lpbuild/breach_columns.hpp"
#include "stage/lpbuild/startup.hpp"
#include "stage/solve/blas.hpp"
#include "util/format/format.hpp"
#include "util/sort/sparse.hpp"

namespace vardolin {

namespace {

std::size_t z(std::int64_t i) { return static_cast<std::size_t>(i); }

// The list-directed line of a message with one value.
void melding(const char* tekst, std::int64_t verdi) { std::printf("%s\n", list_line(tekst, verdi).c_str()); }

}  // namespace

bool gyldig_matrise(const Radmatrise& a, std::int32_t ncol) {
  if (a.m < 0 || a.IA.size() < z(a.m) + 1) return false;
  if (a.IA[0] != 1) return false;
  for (std::int32_t i = 1; i <= a.m; ++i)
    if (a.IA[z(i)] < a.IA[z(i - 1)]) return false;
  const std::int32_t last = a.IA[z(a.m)] - 1;
  if (a.JA.size() < z(last) || a.A.size() < z(last)) return false;
  for (std::int32_t p = 1; p <= last; ++p)
    if (a.JA[z(p - 1)] < 1 || a.JA[z(p - 1)] > ncol) return false;
  return true;
}

namespace {

// Two doubles side by side, one lane per cut: each lane multiplies and
// adds as the scalar code does, so the lanes give the scalar numbers.
// Loads and stores go through memcpy (no alignment asked).
using To = double __attribute__((vector_size(16)));

inline To par(const double* a, const double* b) { return To{*a, *b}; }

inline To last(const double* p) {
  To v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void lagre(double* p, To v) { std::memcpy(p, &v, sizeof v); }

// ut[c] = sum_{i < m} koef(off + i, c) x(i) for the n cuts of the block,
// each sum taken in the order i = 0, 1, ... from 0.0 (the numbers do not
// depend on how the cuts are grouped). Eight cuts at a time, two to a
// lane pair, give eight independent chains of additions instead of one.
void kuttsummer(const double* koef, std::int32_t L, std::int32_t off, std::int32_t m, const double* x,
                std::int32_t n, double* ut) {
  std::int32_t c = 0;
  const std::size_t l = z(L);
  for (; c + 8 <= n; c += 8) {
    const double* k = koef + z(c) * l + z(off);
    To s0{0.0, 0.0}, s1{0.0, 0.0}, s2{0.0, 0.0}, s3{0.0, 0.0};
    for (std::int32_t i = 0; i < m; ++i) {
      const To xi{x[i], x[i]};
      const double* q = k + i;
      s0 += par(q, q + l) * xi;
      s1 += par(q + 2 * l, q + 3 * l) * xi;
      s2 += par(q + 4 * l, q + 5 * l) * xi;
      s3 += par(q + 6 * l, q + 7 * l) * xi;
    }
    lagre(ut + c, s0);
    lagre(ut + c + 2, s1);
    lagre(ut + c + 4, s2);
    lagre(ut + c + 6, s3);
  }
  for (; c + 2 <= n; c += 2) {
    const double* k = koef + z(c) * l + z(off);
    To s{0.0, 0.0};
    for (std::int32_t i = 0; i < m; ++i) s += par(k + i, k + l + i) * To{x[i], x[i]};
    lagre(ut + c, s);
  }
  for (; c < n; ++c) {
    const double* k = koef + z(c) * l + z(off);
    double s = 0.0;
    for (std::int32_t i = 0; i < m; ++i) s += k[i] * x[i];
    ut[c] = s;
  }
}

// v[c] = konst[c] - alpha - vs[c], less es[c] when es is given, two cuts
// at a time.
void brudd_alle(const double* kn, double alpha, const double* vs, const double* es, std::int32_t n, double* v) {
  const To a{alpha, alpha};
  std::int32_t c = 0;
  if (es != nullptr) {
    for (; c + 2 <= n; c += 2) lagre(v + c, last(kn + c) - a - last(vs + c) - last(es + c));
    for (; c < n; ++c) v[c] = kn[c] - alpha - vs[c] - es[c];
  } else {
    for (; c + 2 <= n; c += 2) lagre(v + c, last(kn + c) - a - last(vs + c));
    for (; c < n; ++c) v[c] = kn[c] - alpha - vs[c];
  }
}

// The first cut (1-based) with the largest value above `terskel`, 0 when
// none: four lanes of cuts c = j mod 4, each its own first largest, then
// the largest of the lanes with the lower number on equal values; the
// same cut as one pass in cut order.
std::int32_t storst(const double* v, std::int32_t n, double terskel, double& verdi) {
  double b0 = terskel, b1 = terskel, b2 = terskel, b3 = terskel;
  std::int32_t h0 = 0, h1 = 0, h2 = 0, h3 = 0;
  std::int32_t c = 0;
  for (; c + 4 <= n; c += 4) {
    const double v0 = v[c], v1 = v[c + 1], v2 = v[c + 2], v3 = v[c + 3];
    if (v0 > b0) {
      b0 = v0;
      h0 = c + 1;
    }
    if (v1 > b1) {
      b1 = v1;
      h1 = c + 2;
    }
    if (v2 > b2) {
      b2 = v2;
      h2 = c + 3;
    }
    if (v3 > b3) {
      b3 = v3;
      h3 = c + 4;
    }
  }
  // The rest (fewer than four) go to lanes 0, 1, 2 in order, each above
  // every cut its lane holds.
  if (c < n && v[c] > b0) {
    b0 = v[c];
    h0 = c + 1;
  }
  if (c + 1 < n && v[c + 1] > b1) {
    b1 = v[c + 1];
    h1 = c + 2;
  }
  if (c + 2 < n && v[c + 2] > b2) {
    b2 = v[c + 2];
    h2 = c + 3;
  }
  const double b[4] = {b0, b1, b2, b3};
  const std::int32_t h[4] = {h0, h1, h2, h3};
  std::int32_t hvem = 0;
  double best = terskel;
  for (int j = 0; j < 4; ++j) {
    if (h[j] == 0) continue;
    if (hvem == 0 || b[j] > best || (b[j] == best && h[j] < hvem)) {
      best = b[j];
      hvem = h[j];
    }
  }
  verdi = best;
  return hvem;
}

}  // namespace

std::int32_t FinnBrutteKutt(std::int32_t R, std::int32_t H, std::int32_t U, std::int32_t L,
                            std::span<std::int32_t> liste, double alpha, std::span<const double> koef,
                            std::span<const double> konst, std::int32_t antkut, std::int32_t C,
                            std::span<const double> vol, std::span<const double> enhet,
                            std::span<const int> radkart, std::int32_t nrow, Kuttradarbeid& arbeid) {
  const std::int32_t plasser = std::min<std::int32_t>(C, static_cast<std::int32_t>(liste.size()));
  if (plasser < 1) return 0;
  // Cuts the block really holds.
  std::int32_t n = std::max(antkut, 0);
  n = std::min<std::int32_t>(n, static_cast<std::int32_t>(konst.size()));
  if (L > 0) n = std::min<std::int32_t>(n, static_cast<std::int32_t>(koef.size() / z(L)));
  const std::int32_t Rv = std::max(R, 0);
  const std::int32_t Uv = std::max(U, 0);
  // The sums of the last search serve when the block and the point are
  // the same; otherwise they are made anew for this point, for every cut
  // of the block (cuts already rows included: a straight pass over the
  // coefficient columns costs less than skipping them one by one).
  const std::size_t punkt = z(Rv) + z(Uv);
  bool samme = arbeid.summer_gyldig && arbeid.sum_koef == koef.data() && arbeid.sum_L == L && arbeid.sum_R == R &&
               arbeid.sum_H == H && arbeid.sum_U == U && arbeid.sum_tilstand.size() == punkt &&
               arbeid.sum_antall >= n;
  if (samme && Rv > 0) samme = std::memcmp(arbeid.sum_tilstand.data(), vol.data(), z(Rv) * sizeof(double)) == 0;
  if (samme && Uv > 0)
    samme = std::memcmp(arbeid.sum_tilstand.data() + Rv, enhet.data(), z(Uv) * sizeof(double)) == 0;
  if (arbeid.volumsum.size() < z(n)) {
    arbeid.volumsum.resize(z(n));
    arbeid.enhetsum.resize(z(n));
  }
  if (!samme) {
    arbeid.sum_tilstand.resize(punkt);
    if (Rv > 0) std::copy_n(vol.begin(), Rv, arbeid.sum_tilstand.begin());
    if (Uv > 0) std::copy_n(enhet.begin(), Uv, arbeid.sum_tilstand.begin() + Rv);
    arbeid.sum_koef = koef.data();
    arbeid.sum_L = L;
    arbeid.sum_R = R;
    arbeid.sum_H = H;
    arbeid.sum_U = U;
    kuttsummer(koef.data(), L, 0, Rv, vol.data(), n, arbeid.volumsum.data());
    if (Uv > 0) kuttsummer(koef.data(), L, Rv + std::max(H, 0), Uv, enhet.data(), n, arbeid.enhetsum.data());
    arbeid.sum_antall = n;
  }
  arbeid.summer_gyldig = true;
  // The violation of every cut; a cut already a row gets minus infinity,
  // which never passes the entry threshold.
  if (arbeid.alle.size() < z(n)) arbeid.alle.resize(z(n));
  double* v = arbeid.alle.data();
  brudd_alle(konst.data(), alpha, arbeid.volumsum.data(), U >= 1 ? arbeid.enhetsum.data() : nullptr, n, v);
  const std::int32_t rader = std::min<std::int32_t>(nrow, static_cast<std::int32_t>(radkart.size()));
  for (std::int32_t r = 0; r < rader; ++r) {
    // Cut rows carry -c in the row map, 1 <= c <= n.
    const std::uint32_t c = 0U - static_cast<std::uint32_t>(radkart[z(r)]) - 1U;
    if (c < static_cast<std::uint32_t>(n)) v[c] = -std::numeric_limits<double>::infinity();
  }
  // The list: a cut enters above 1e-7 and, once the list is full, above its
  // smallest value; equal values keep the lower cut number first.
  std::int32_t* ls = liste.data();
  if (plasser == 1) {
    double best = 0.0;
    const std::int32_t hvem = storst(v, n, 1e-7, best);
    if (hvem == 0) return 0;
    ls[0] = hvem;
    return best <= 1e-6 ? 0 : 1;
  }
  arbeid.brudd.resize(z(plasser));
  double* b = arbeid.brudd.data();
  b[0] = 1e-7;
  std::int32_t antall = 0;
  double terskel = 1e-7;
  for (std::int32_t c = 0; c < n; ++c) {
    const double vc = v[c];
    if (!(vc > terskel)) continue;
    std::int32_t pos = antall < plasser ? antall++ : plasser - 1;
    b[pos] = vc;
    ls[pos] = c + 1;
    while (pos > 0 && vc > b[pos - 1]) {
      std::swap(b[pos], b[pos - 1]);
      std::swap(ls[pos], ls[pos - 1]);
      --pos;
    }
    if (antall == plasser) terskel = b[plasser - 1];
  }
  return b[0] <= 1e-6 ? 0 : antall;
}

void LeggTilKuttrader(const Kuttradstage& st, std::int32_t L, std::vector<int>& radkart,
                      std::span<const std::int32_t> liste, std::int32_t n, std::span<const double> koef,
                      std::span<const double> konst, LPModell& lp, std::int32_t d, Kuttradarbeid& arbeid) {
  // The row over the volume columns is (end-of-week rows of the volume
  // definition)^T coef(1..R): only the R rows of the last step carry a
  // coefficient, so only their positions are visited, row by row in
  // order as a product over all S M rows would add them (the other rows
  // add zeros). `rad` is zero outside a row's making; `merket` marks the
  // columns the row touches.
  const std::int32_t ncol = st.ncol;
  if (arbeid.rad.size() < z(std::max(ncol, 2))) {
    arbeid.rad.assign(z(std::max(ncol, 2)), 0.0);
    arbeid.merket.assign(z(std::max(ncol, 2)), std::uint8_t{0});
  }
  arbeid.kol.reserve(z(ncol) + 1);
  arbeid.verdi.reserve(z(ncol) + 1);
  arbeid.berort.reserve(z(ncol));
  const std::int32_t forste = (st.S - 1) * st.M;  // volumes of the last step
  const std::int32_t R = std::min(st.R, st.voldef.m - forste);
  // The unit-state columns (kind 19 in period P) in column order, when the
  // stage has start-up rows.
  arbeid.enhetkol.clear();
  if (st.nstart > 0 && st.info != nullptr) {
    const Kolonneinfo& info = *st.info;
    const std::int32_t nk =
        std::min<std::int32_t>(ncol, static_cast<std::int32_t>(std::min(info.Kolonnetype.size(), info.Avsnitt.size())));
    for (std::int32_t col = 1; col <= nk; ++col)
      if (info.Kolonnetype[z(col - 1)] == kKolEnhetPaa && info.Avsnitt[z(col - 1)] == st.P) arbeid.enhetkol.push_back(col);
  }
  double* rad = arbeid.rad.data();
  std::uint8_t* merket = arbeid.merket.data();
  for (std::int32_t j = 0; j < n && z(j) < liste.size(); ++j) {
    const std::int32_t c = liste[z(j)];
    const double* k = koef.data() + z(c - 1) * z(L);
    arbeid.berort.clear();
    for (std::int32_t r = 1; r <= R; ++r) {
      const std::int32_t i = forste + r;  // row of the volume definition
      const double xi = k[r - 1];
      for (std::int32_t p = st.voldef.IA[z(i - 1)]; p < st.voldef.IA[z(i)]; ++p) {
        const std::int32_t col = st.voldef.JA[z(p - 1)];
        if (merket[col - 1] == 0) {
          merket[col - 1] = 1;
          arbeid.berort.push_back(col);
        }
        rad[col - 1] += xi * st.voldef_slutt[z(p - 1)];
      }
    }
    std::sort(arbeid.berort.begin(), arbeid.berort.end());
    // Columns 1 and 2 (the future-cost columns) carry only the 1 of
    // column d, which comes first.
    arbeid.kol.clear();
    arbeid.verdi.clear();
    arbeid.kol.push_back(d);
    arbeid.verdi.push_back(1.0);
    for (const std::int32_t col : arbeid.berort) {
      const double v = rad[col - 1];
      rad[col - 1] = 0.0;
      merket[col - 1] = 0;
      if (col <= 2 || v == 0.0) continue;
      arbeid.kol.push_back(col);
      arbeid.verdi.push_back(v);
    }
    for (std::size_t e = 0; e < arbeid.enhetkol.size(); ++e) {
      arbeid.kol.push_back(arbeid.enhetkol[e]);
      arbeid.verdi.push_back(k[st.R + st.H + static_cast<std::int32_t>(e)]);
    }
    LEGG_TIL_RAD(lp, arbeid.kol, arbeid.verdi, konst[z(c - 1)], 0.0, kRowGreater);
    if (radkart.size() < z(lp.nrow)) radkart.resize(z(lp.nrow));
    radkart[z(lp.nrow - 1)] = -c;
  }
}

void SettHoyresider(const Hoyresidedata& d, std::span<double> rhs) {
  const std::int32_t SM = d.S * d.M;
  const auto faste = std::min(z(std::max(d.faste, d.P + SM)), rhs.size());
  std::fill(rhs.begin(), rhs.begin() + static_cast<std::ptrdiff_t>(faste), 0.0);
  for (std::int32_t p = 1; p <= d.P; ++p) rhs[z(p - 1)] = d.lastperiode[z(p - 1)];
  DSPARMULT(d.P, d.lastmatrise.IA, d.lastmatrise.JA, d.lastmatrise.A, d.referanse, rhs);
  for (std::int32_t s = 1; s <= d.S; ++s) {
    for (std::int32_t k = 1; k <= d.M; ++k) {
      const std::size_t i = z((s - 1) * d.M + k - 1);
      double v = -d.tilsig[i];
      if (s == 1) v -= d.startvolum[z(k - 1)];
      rhs[z(d.P) + i] = v;
    }
  }
  DSPARMULT(SM, d.vannbalanse.IA, d.vannbalanse.JA, d.vannbalanse.A, d.referanse, rhs.subspan(z(d.P)));
  if (d.tillegg != nullptr) d.tillegg->hoyresider(rhs);
}

void legg_til_likhetsrader(LPModell& lp, const Radmatrise& mat, std::vector<int>& radkart, int kart) {
  for (std::int32_t i = 1; i <= mat.m; ++i) {
    const std::int32_t p0 = mat.IA[z(i - 1)];
    const std::int32_t p1 = mat.IA[z(i)];
    const auto len = z(p1 - p0);
    LEGG_TIL_RAD(lp, mat.JA.subspan(z(p0 - 1), len), mat.A.subspan(z(p0 - 1), len), 0.0, 0.0, kRowEqual);
    if (radkart.size() < z(lp.nrow)) radkart.resize(z(lp.nrow));
    radkart[z(lp.nrow - 1)] = kart == 0 ? 0 : kart + i - 1;
  }
}

void LeggTilTilstandsrader(LPModell& lp, const Radmatrise& vannbalanse, std::vector<int>& radkart) {
  legg_til_likhetsrader(lp, vannbalanse, radkart, 1);
}

void BeregnTilstandsverdier(const Radmatrise& voldef, std::span<const double> x, std::int32_t M,
                            std::span<double> volumes, std::span<double> slutt) {
  const std::int32_t SM = voldef.m;
  std::fill(volumes.begin(), volumes.begin() + SM, 0.0);
  DSPARMULT(SM, voldef.IA, voldef.JA, voldef.A, x, volumes);
  for (std::int32_t k = 1; k <= M; ++k) slutt[z(k - 1)] = volumes[z(SM - M + k - 1)];
}

void KolonneStatistikk(const Kolonneinfo& info, std::span<const double> x, std::int32_t ncol, bool to_kolonner,
                       double iterasjon, std::span<double, 4> stat) {
  if (to_kolonner) return;
  const auto n = std::min({z(std::max(ncol, 0)), x.size(), info.Kolonnetype.size()});
  for (std::size_t c = 0; c < n; ++c) {
    if (info.Kolonnetype[c] != kKolTapping || !(x[c] > static_cast<double>(0.001F))) continue;
    stat[0] += 1.0;
    stat[1] += x[c];
    stat[2] = std::max(stat[2], x[c]);
    stat[3] = std::max(stat[3], iterasjon);
  }
}

void BeregnKuttgradient(const Kuttgradientdata& d, const LPModell& lp, std::span<const int> radkart,
                        std::span<const std::int32_t> kuttype, std::int32_t& iStartKutt, Kuttgradient& ut) {
  const int en = 1;
  const double* dual = lp.row_dual.data();
  const std::int32_t SM = d.S * d.M;
  // a. duals of the load-period rows.
  for (std::int32_t p = 1; p <= d.P; ++p) ut.lastdual[z(p - 1)] = dual[p - 1];
  // b. g = sum over steps of the step's share of the week x the water-balance
  // duals of nodes 1..I: the derivative by the week's inflow volumes.
  ut.g.resize(z(std::max(d.I, 1)));
  std::fill(ut.g.begin(), ut.g.end(), 0.0);
  for (std::int32_t s = 1; s <= d.S && d.I > 0; ++s) {
    const double f = d.stegfaktor[z(s - 1)];
    daxpy_(&d.I, &f, dual + d.P + (s - 1) * d.M, &en, ut.g.data(), &en);
  }
  // c. inflow part of the binding cuts; the highest binding row gives the
  // next start cut.
  ut.h.resize(z(std::max(d.H, 1)));
  std::fill(ut.h.begin(), ut.h.end(), 0.0);
  iStartKutt = 0;
  const std::int32_t rader = std::min<std::int32_t>(lp.nrow, static_cast<std::int32_t>(radkart.size()));
  for (std::int32_t r = d.P + SM + 1; r <= rader; ++r) {
    const int c = -radkart[z(r - 1)];
    if (c < 1) continue;
    const double dv = dual[r - 1];
    if (dv == 0.0) continue;
    const double* koef = d.koef.data();
    if (d.to_kolonner) {
      const std::int32_t t = z(r - 1) < kuttype.size() ? kuttype[z(r - 1)] : 0;
      if (t != 1 && t != 2) {
        melding(" feil i kuttyp ", t);
        continue;
      }
      if (t == 2 && !d.koef2.empty()) koef = d.koef2.data();
    }
    iStartKutt = c;
    if (d.H > 0) daxpy_(&d.H, &dv, koef + z(c - 1) * z(d.L) + z(d.R), &en, ut.h.data(), &en);
  }
  // d. inflow-term gradient = -h + A^T (-g).
  for (std::int32_t j = 0; j < d.H; ++j) ut.tilsig[z(j)] = -ut.h[z(j)];
  if (d.H > 0 && d.I > 0) {
    for (double& v : ut.g) v = -v;
    const char trans = 'T';
    const double a1 = 1.0;
    const double b1 = 1.0;
    dgemv_(&trans, &d.I, &d.H, &a1, d.tilsigsmatrise.data(), &d.I, ut.g.data(), &en, &b1, ut.tilsig.data(), &en, 1);
  }
  // e. unit states: the third start-up row of each unit's first period.
  ut.enhetsum = 0.0;
  for (std::int32_t u = 1; u <= d.U; ++u) {
    double g = 0.0;
    if (d.nstart > 0) {
      const std::int32_t r = d.P + SM + 3 + 3 * d.P * (u - 1);
      if (r <= lp.nrow) g = dual[r - 1];
      if (z(u - 1) < d.enhetsverdi.size()) ut.enhetsum += g * static_cast<double>(d.enhetsverdi[z(u - 1)]);
    }
    ut.enhet[z(u - 1)] = g;
  }
  // f. volume gradient: minus the water-balance duals of step 1, plus the
  // ramping rows.
  for (std::int32_t k = 1; k <= d.M; ++k) ut.volum[z(k - 1)] = -dual[d.P + k - 1];
  if (d.tillegg != nullptr) d.tillegg->volumgradient(lp.row_dual.span(), ut.volum);
}

}  // namespace vardolin
