// The stage LP of one week: ByggStegLP and its finishing into row-wise
// forms, the loading into the LP problem, the market steps of the week, and
// the small numeric helpers of the build.
#include "stage/lpbuild/stage_lp.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "stage/lpbuild/breach_columns.hpp"
#include "stage/lpbuild/ramping_rows.hpp"
#include "stage/lpbuild/startup.hpp"
#include "util/files/units.hpp"
#include "util/sort/sparse.hpp"

namespace vardolin {

namespace {

template <class T>
void minst(std::vector<T>& v, std::size_t n) {
  if (v.size() < n) v.resize(n);
}

// Reads a 1-based entry and falls back to standard when the index lies outside the span. An empty
// optional array thus acts as one filled with defaults: for three entries, index 3 gives the last
// one, while 0 and 4 give standard.
template <class T>
T hent(std::span<const T> v, std::int32_t i, T standard = T{}) {
  return i >= 1 && static_cast<std::size_t>(i) <= v.size() ? v[static_cast<std::size_t>(i - 1)] : standard;
}

template <class T>
T hent(const std::vector<T>& v, std::int32_t i) {
  return i >= 1 && static_cast<std::size_t>(i) <= v.size() ? v[static_cast<std::size_t>(i - 1)] : T{};
}

// A module without an entry gets a zero penalty with an even energi, so StraffVerdi returns 0 for
// it whatever the factor.
Straffpost straff(std::span<const Straffpost> list, std::int32_t m) {
  return hent(list, m, Straffpost{0.0F, 0});
}

// An array that may be empty or must hold at least n entries.
template <class T>
bool valgfri(std::span<const T> v, std::int32_t n) {
  return v.empty() || v.size() >= static_cast<std::size_t>(std::max(n, 0));
}
template <class T>
bool paakrevd(std::span<const T> v, std::int32_t n) {
  return v.size() >= static_cast<std::size_t>(std::max(n, 0));
}
template <class T>
bool paakrevd(const std::vector<T>& v, std::int32_t n) {
  return v.size() >= static_cast<std::size_t>(std::max(n, 0));
}

// Checks counts, pointers and array lengths before anything is indexed. The contents, such as the
// state order and the receiver numbers, are tested afterwards in ByggStegLP, which relies on these
// lengths. Arrays under valgfri may be left empty, but a partly filled one is rejected.
bool sjekk_storrelser(const Steginndata& in) {
  const std::int32_t N = in.N;
  const std::int32_t M = in.M;
  const std::int32_t P = in.P;
  // The week is solved either as one step (S = 1) or with one step per period (S = P). The choice
  // of row offset G and the use of the period factors depend on there being no case in between.
  if (N < 0 || M < N || P < 1 || (in.S != 1 && in.S != P) || in.A < 1 || in.A > 2 || in.K < 0) return false;
  if (in.uke_data == nullptr || in.topologi == nullptr) return false;
  const Ukeinndata& u = *in.uke_data;
  const PArray<std::int32_t, 2>& t = *in.topologi;
  // The topology array may be larger than needed, but must cover modules 1..N and the three
  // receiver columns: discharge, bypass and spill.
  if (N > 0 && (!t.has_storage() || t.lower(1) > 1 || t.upper(1) < N || t.lower(2) > 1 || t.upper(2) < 3))
    return false;
  if (!paakrevd(in.Tilstandsrekkefolge, N) || !paakrevd(u.UkeQMin, N) || !paakrevd(u.UkeQMaks, N) ||
      !paakrevd(u.UkeForbiMin, N) || !paakrevd(u.UkeForbiMaks, N) || !paakrevd(u.UkePQ, N) ||
      !paakrevd(u.Fallfaktor, N) || !paakrevd(u.AkkEnergiekvivalent, N) || !paakrevd(u.UkePQRedusert, N) ||
      !paakrevd(u.Pumpekapasitet, in.K))
    return false;
  if (!paakrevd(in.volumfaktor, P) || !paakrevd(in.energifaktor, P) || !paakrevd(in.andel, P) ||
      !valgfri(in.timer, P) || !valgfri(in.trinnsett, P) || !valgfri(in.mengdeskala, P) || !valgfri(in.fast_ledd, P))
    return false;
  if (!paakrevd(in.VolMinSlutt, M) || !paakrevd(in.VolMaksSlutt, M) || !paakrevd(in.VolMinStart, M) ||
      !paakrevd(in.VolMaksStart, M) || !paakrevd(in.Referansevolum, M) || !valgfri(in.hogdeledd, M))
    return false;
  if (!valgfri(in.gruppenode, N) || !valgfri(in.kanalpartner, N) || !valgfri(in.kanalkapasitet, N) ||
      !valgfri(in.kanal_L1, N) || !valgfri(in.kanal_L2, N) || !valgfri(in.flomkapasitet, N) ||
      !valgfri(in.segmentflagg1, N) || !valgfri(in.segmentflagg2, N) || !valgfri(in.magasinkapasitet, N) ||
      !valgfri(in.tappeflagg, N) || !valgfri(in.overfyllkode, N) || !valgfri(in.mip_kurver, N))
    return false;
  if (!paakrevd(in.pumpe_ovre, in.K) || !paakrevd(in.pumpe_nedre, in.K) || !paakrevd(in.pumpeeffekt, in.K))
    return false;
  for (const auto* l : {&in.straff.CQMIN, &in.straff.CQFOMIN, &in.straff.CMAMAX, &in.straff.CMAMIN,
                        &in.straff.CSTYRBUF, &in.straff.flom, &in.straff.forbi})
    if (!valgfri(*l, N)) return false;
  return true;
}

// Node of module x (its state position); module numbers above N stand for
// nodes themselves. 0 for x = 0.
std::int32_t node(const StegLP& lp, std::int32_t N, std::int32_t x) {
  // Needs lp.node_av_modul to be filled. Example: with N = 5 and module 2 third in the state
  // order, x = 2 gives 3, while x = 7 gives 7.
  if (x <= 0) return 0;
  if (x > N) return x;
  return lp.node_av_modul[static_cast<std::size_t>(x - 1)];
}

// The writer of the plain columns of the build: bounds, objective, marks
// (Bruddtype only with breach != 0) and its non-zeros (coefficient, row).
struct Element {
  float a;
  std::int32_t rad;
};

// Opens the next column, marks it, stores its reference value and adds its non-zeros. The caller's
// column counter moves on once StartKolonne has succeeded, so after a normal return it holds the
// number of the new column. The first status other than kByggOk is passed straight back.
int ny_kolonne(Stegkontekst& ctx, Kolonneinfo& info, StegLP& lp, std::int32_t& column, float lower, float upper,
               float objective, std::int32_t modul, std::int32_t periode, std::int32_t kind, std::int32_t breach,
               double referanse, std::initializer_list<Element> nz) {
  StegLPBygg& b = ctx.bygg;
  const std::int32_t c = column + 1;
  if (const int st = StartKolonne(b, c, lower, upper, objective); st != kByggOk) return st;
  column = c;
  if (const int st = breach != 0 ? MerkKolonneLager(info, b, 0.0, modul, periode, c, kind, breach)
                                 : MerkKolonne(info, modul, periode, c, kind);
      st != kByggOk)
    return st;
  // The reference array is indexed by column number and has to follow each new column; it may
  // already be longer from an earlier build.
  minst(lp.referanse, static_cast<std::size_t>(c));
  lp.referanse[static_cast<std::size_t>(c - 1)] = referanse;
  for (const Element& e : nz) {
    if (e.rad < 1) continue;  // a receiver that does not exist
    if (const int st = LeggTilElement(b, e.a, e.rad); st != kByggOk) return st;
  }
  return kByggOk;
}

// The bypass columns of module m at position k flowing from node g: a
// minimum-bypass column per period when the minimum is above 0, then the
// bypass above it (or the whole range) when there is room up to bmax.
int forbikolonner(Stegkontekst& ctx, Kolonneinfo& info, StegLP& lp, const Steginndata& in, std::int32_t k,
                  std::int32_t m, std::int32_t g, float bmax, float forbistraff, float qfomin, std::int32_t& col) {
  const Ukeinndata& u = *in.uke_data;
  const std::int32_t P = in.P;
  // With one step all periods share the same water-balance rows, so the offset is 0. With one step
  // per period, period p uses the rows after (p - 1) * M.
  const std::int32_t G = in.S == 1 ? 0 : in.M;
  auto mod = [](std::int32_t i) { return static_cast<std::size_t>(i - 1); };
  const float bmin = u.UkeForbiMin[mod(m)];
  const std::int32_t rb = node(lp, in.N, (*in.topologi)(m, 2));
  // Without a positive maximum the range closes at the minimum. For bmin = 5 and bmax = 0 the
  // width below becomes 0 and just the minimum columns are made; for bmin = 5 and bmax = 20 the
  // ordinary columns get the remaining 15.
  if (bmax <= 0.0F) bmax = std::max(0.0F, bmin);
  const bool minforbi = bmin > 0.0F;
  if (minforbi) {
    for (std::int32_t p = 1; p <= P; ++p) {
      const std::int32_t base = (p - 1) * G;
      const float ub = bmin * in.volumfaktor[mod(p)];
      // This column measures how much of the minimum is missing. Its signs are the reverse of
      // ordinary bypass, so raising it returns water to node g and takes it from the receiver, at
      // the cost qfomin. The full minimum ub is both its upper bound and its reference value.
      if (const int st = ny_kolonne(ctx, info, lp, col, 0.0F, ub, qfomin, k, p, kKolForbiMin, kBruddForbiMin, ub,
                                    {{1.0F, base + g}, {-1.0F, rb > 0 ? base + rb : 0}});
          st != kByggOk)
        return st;
      lp.KolForbiMin.sett(m, p, col);
    }
  }
  const float bredde = minforbi ? bmax - bmin : bmax;
  if (bredde > 0.0F) {
    for (std::int32_t p = 1; p <= P; ++p) {
      const std::int32_t base = (p - 1) * G;
      // Ordinary bypass takes water from g and delivers it to the receiver's node in the same
      // step. With no receiver the row becomes 0 and ny_kolonne skips that element, so the water
      // leaves the system.
      if (const int st = ny_kolonne(ctx, info, lp, col, 0.0F, bredde * in.volumfaktor[mod(p)], forbistraff, k, p,
                                    kKolForbi, 0, 0.0, {{-1.0F, base + g}, {1.0F, rb > 0 ? base + rb : 0}});
          st != kByggOk)
        return st;
      lp.KolForbi.sett(m, p, col);
    }
  }
  return kByggOk;
}

void melding_kopi(std::int32_t antall) {
  (void)write_line(6, " DSPARKOPI, feil i mtemp " + std::to_string(antall));
}

}  // namespace

// The lowest bit of energi tells whether the penalty is given per unit of energy and must be
// multiplied by the energy factor. With verdi 2 and factor 1.5 the result is 3 when the bit is set
// and 2 otherwise.
float StraffVerdi(const Straffpost& penalty, float factor) {
  return (penalty.energi & 1) != 0 ? penalty.verdi * factor : penalty.verdi;
}

// Makes the bypass columns of the module at position k alone, with the ordinary bypass penalty and
// the weekly maximum. It reads ctx.Forbitapfaktor and lp.node_av_modul and writes to the column
// tables in lp, which ByggStegLP fills and shapes, so those must be in place first.
int LagForbikolonner(Stegkontekst& ctx, Kolonneinfo& info, const Steginndata& in, StegLP& lp, std::int32_t k,
                     std::int32_t& column) {
  if (in.uke_data == nullptr || in.topologi == nullptr || k < 1 || k > in.N ||
      in.Tilstandsrekkefolge.size() < static_cast<std::size_t>(in.N) || lp.node_av_modul.size() < static_cast<std::size_t>(in.N) ||
      in.volumfaktor.size() < static_cast<std::size_t>(in.P) || ctx.Forbitapfaktor.size() < static_cast<std::size_t>(in.N))
    return kStegTopologi;
  const std::int32_t m = in.Tilstandsrekkefolge[static_cast<std::size_t>(k - 1)];
  if (m < 1 || m > in.N || static_cast<std::int32_t>(in.uke_data->UkeForbiMin.size()) < m) return kStegTopologi;
  const float faktor = ctx.Forbitapfaktor[static_cast<std::size_t>(m - 1)];
  const float straff_forbi = StraffVerdi(straff(in.straff.forbi, m), faktor) * in.diskonto;
  const float qfomin = StraffVerdi(straff(in.straff.CQFOMIN, m), faktor) * in.diskonto;
  const std::int32_t gruppe = hent(in.gruppenode, m);
  // A module in a group releases its water from the group node; otherwise it uses its own node k,
  // as in ByggStegLP.
  return forbikolonner(ctx, info, lp, in, k, m, gruppe >= 1 ? gruppe : k,
                       in.uke_data->UkeForbiMaks[static_cast<std::size_t>(m - 1)], straff_forbi, qfomin, column);
}

// Copies one interval of the three-dimensional step data into flat arrays, one block per step set.
// The counts are cleared first and set last, so a return of 1 leaves zero sets, and the market
// loop of ByggStegLP then finds no steps.
int LesMarkedstrinn(const Trinndata& data, std::int32_t intervall, float prismerke, Stegmarkedstrinn& ut) {
  ut.antall_sett = 0;
  ut.maks_trinn = 0;
  ut.L = 0;
  ut.prismerke = prismerke;
  const auto& q = data.Mengde;
  const auto& pr = data.Pris;
  if (!q.has_storage() || !pr.has_storage() || q.extent(1) != pr.extent(1) || q.extent(2) != pr.extent(2) ||
      q.extent(3) != pr.extent(3) || intervall < q.lower(3) || intervall > q.upper(3))
    return 1;
  const std::int32_t n = q.extent(1);
  const std::int32_t P = q.extent(2);
  // The table of price-dependent places is optional. Unless it reaches all needed places, sets and
  // this interval, L becomes 0 and no step is recorded as price-dependent.
  const bool plass = data.AntPref > 0 && data.Plass.has_storage() && data.Plass.upper(1) >= data.AntPref &&
                     data.Plass.upper(2) >= q.upper(2) && intervall >= data.Plass.lower(3) &&
                     intervall <= data.Plass.upper(3);
  const std::int32_t L = plass ? data.AntPref : 0;
  ut.antall.assign(static_cast<std::size_t>(P), n);
  ut.mengde.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(P));
  ut.pris.resize(ut.mengde.size());
  ut.prisavhengig.assign(static_cast<std::size_t>(L) * static_cast<std::size_t>(P), 0);
  for (std::int32_t e = 1; e <= P; ++e) {
    // The source arrays may have lower bounds other than 1, so the 1-based loop counters are
    // shifted to the array's own indices.
    const std::int32_t p = q.lower(2) + e - 1;
    for (std::int32_t i = 1; i <= n; ++i) {
      const std::int32_t o = q.lower(1) + i - 1;
      // Steps lie next to each other within a set. With n = 4, step 3 of set 2 lands at position 1
      // * 4 + 2 = 6; ByggStegLP uses the same formula with maks_trinn.
      const auto pos = static_cast<std::size_t>(e - 1) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i - 1);
      ut.mengde[pos] = q(o, p, intervall);
      ut.pris[pos] = pr(o, p, intervall);
    }
    for (std::int32_t f = 1; f <= L; ++f)
      ut.prisavhengig[static_cast<std::size_t>((e - 1) * L + f - 1)] = data.Plass(f, p, intervall);
  }
  ut.antall_sett = P;
  ut.maks_trinn = n;
  ut.L = L;
  return 0;
}

// Builds the LP column by column in a fixed order: future cost, modules, pumps, volumes with their
// breaches, then market. The result is afterwards transposed to rows. Row numbers follow from S, M
// and P before the first column is made, so each helper can address rows that no other column has
// touched yet. An error return leaves lp and ctx partly filled.
int ByggStegLP(Stegkontekst& ctx, Kolonneinfo& info, const Steginndata& in, StegLP& lp) {
  if (!sjekk_storrelser(in)) return kStegTopologi;
  const Ukeinndata& u = *in.uke_data;
  const PArray<std::int32_t, 2>& topo = *in.topologi;
  const std::int32_t N = in.N;
  const std::int32_t M = in.M;
  const std::int32_t P = in.P;
  const std::int32_t S = in.S;
  const std::int32_t G = S == 1 ? 0 : M;
  const std::int32_t SM = S * M;
  const float d = in.diskonto;
  auto mod = [](std::int32_t m) { return static_cast<std::size_t>(m - 1); };

  // Node of every module; the order must be a permutation of 1..N.
  lp.node_av_modul.assign(static_cast<std::size_t>(N), 0);
  for (std::int32_t k = 1; k <= N; ++k) {
    const std::int32_t m = in.Tilstandsrekkefolge[mod(k)];
    // N entries in 1..N without a repeat must cover every module. The zeros from the assignment
    // above serve as the "not seen yet" mark.
    if (m < 1 || m > N || lp.node_av_modul[mod(m)] != 0) return kStegTopologi;
    lp.node_av_modul[mod(m)] = k;
  }
  for (std::int32_t m = 1; m <= N; ++m) {
    for (std::int32_t j = 1; j <= 3; ++j) {
      const std::int32_t r = topo(m, j);
      // A receiver must have a higher number than its sender, with 0 for none. This rules out
      // loops in the waterway and lets the factors below be computed in one backward pass.
      if (r != 0 && (r <= m || r > N)) return kStegTopologi;
    }
    const std::int32_t c = hent(in.gruppenode, m);
    const std::int32_t n = hent(in.kanalpartner, m);
    // Group nodes and channel partners may point beyond the N modules, up to node M.
    if (c < 0 || c > M || n < 0 || n > M) return kStegTopologi;
  }
  for (std::int32_t j = 1; j <= in.K; ++j) {
    const std::int32_t o = in.pumpe_ovre[mod(j)];
    const std::int32_t l = in.pumpe_nedre[mod(j)];
    if (o < 0 || o > N || l < 0 || l > N) return kStegTopologi;
  }

  // 1. Work arrays and tables.
  nullstill_bygg(ctx.bygg, info);
  minst(lp.fast_energi, static_cast<std::size_t>(P));
  // minst leaves old entries alone, so reference values from an earlier build must be cleared
  // here.
  std::fill(lp.referanse.begin(), lp.referanse.end(), 0.0);
  const std::int32_t L = in.marked != nullptr ? std::max(in.marked->L, 0) : 0;
  lp.KolTapp.forme(N, P);
  lp.KolTappMin.forme(N, P);
  lp.KolForbi.forme(N, P);
  lp.KolForbiMin.forme(N, P);
  lp.KolFlom.forme(N, S);
  lp.KolKanal.forme(N, S);
  lp.KolPumpe.forme(in.K, P);
  // One row per period and one column per price-dependent place; with L = 0 the market part does
  // not write to it.
  lp.Priskolonner.forme(P, L);
  lp.KolMarked.assign(static_cast<std::size_t>(P), 0);
  lp.AntSegment.assign(static_cast<std::size_t>(N), 0);

  // 2. Per-module factors, from the last module up (receivers lie after
  // their senders).
  for (auto* v : {&ctx.Stasjonsfaktor, &ctx.Forbitapfaktor, &ctx.Flomtapfaktor, &ctx.Akkumulertfaktor})
    minst(*v, static_cast<std::size_t>(N));
  const auto& E = u.AkkEnergiekvivalent;
  // The energy lost when water goes from j to r is the drop in accumulated energy equivalent, with
  // a floor of 0.1. For E = 1.5 above 1.2 it is 0.3; for 1.0 above 1.2 it is 0.1. Without a
  // receiver the whole equivalent counts, with no floor.
  auto tap = [&](std::int32_t j, std::int32_t r) {
    return r > 0 ? std::max(E[mod(j)] - E[mod(r)], 0.1F) : E[mod(j)];
  };
  for (std::int32_t j = N; j >= 1; --j) {
    const std::int32_t dr = topo(j, 1);
    ctx.Stasjonsfaktor[mod(j)] = tap(j, dr);
    ctx.Forbitapfaktor[mod(j)] = tap(j, topo(j, 2));
    ctx.Flomtapfaktor[mod(j)] = tap(j, topo(j, 3));
    // Sums the station factors down the discharge path. If the receiver has 0.9 accumulated and
    // this module adds 0.4, the result is 1.3. The loop must run downwards so that the receiver's
    // sum is ready.
    ctx.Akkumulertfaktor[mod(j)] = (dr > 0 ? ctx.Akkumulertfaktor[mod(dr)] : 0.0F) + ctx.Stasjonsfaktor[mod(j)];
  }

  // 3. Start-up data and the counts of the extra row blocks.
  StartkostData* sd = in.startdata != nullptr && in.startdata->BrukStartkost ? in.startdata : nullptr;
  if (sd != nullptr) NullstillEnhetsreferanser(*sd);
  // The unit count is capped by the actual length of the list, so the number of start-up rows
  // derived from it never exceeds the units present.
  const std::int32_t U =
      sd != nullptr ? std::min<std::int32_t>(sd->AntEnheter, static_cast<std::int32_t>(sd->Enheter.size())) : 0;
  // Start-up rows need one step per period. Start-up columns depend on sd alone and are made even
  // when this is false.
  const bool startrader = sd != nullptr && P == S && U > 0;
  const MagasinRestriksjonsdata* rampe =
      in.rampe != nullptr && in.rampe->BrukMagasinRamping ? in.rampe : nullptr;
  const std::int32_t Q = rampe != nullptr ? std::max(rampe->AntMagasinRamping, 0) : 0;

  // 4. Row markers.
  Radmerker& rm = ctx.rader;
  // Markers give the first row of each block, with 0 for a block that is absent. With S = P = 3
  // and M = 4, the water balances are rows 1..12, the last step begins at 9, the load periods are
  // 13..15, the volume definitions 16..27, and the extra blocks begin at 28.
  rm.vannbalanse = SM > 0 ? 1 : 0;
  rm.lastperiode = SM + 1;
  rm.siste_steg = (S - 1) * M + 1;
  rm.volumdef = SM > 0 ? SM + P + 1 : 0;
  rm.oppstart = startrader ? P + 2 * SM + 1 : 0;
  const std::int32_t forste_rampe = forste_rampe_rad(P, S, M, U, startrader);
  rm.rampe = Q > 0 ? forste_rampe : 0;
  // Segment rows come last, after the S * Q ramping rows. The row total in step 11 has to count
  // the same blocks.
  rm.segment = in.oppstart ? forste_rampe + S * Q : 0;
  if (in.oppstart) ForberedSegmentrader(ctx, std::span<const std::int32_t>(u.UkePQRedusert).first(static_cast<std::size_t>(N)), N);

  // 5. Fixed energy per period.
  std::span<float> F(lp.fast_energi.data(), static_cast<std::size_t>(P));
  // Each period gets its share of the weekly fixed energy less its own fixed term. A share of 0.25
  // of 400 with a term of 10 gives 90. Step 10 compares this with the demand of the period.
  for (std::int32_t p = 1; p <= P; ++p)
    F[mod(p)] = in.andel[mod(p)] * in.fast_ukeenergi - hent(in.fast_ledd, p);

  // 6. Future-cost columns.
  std::int32_t col = 0;
  // These take column numbers 1..A because they are made first. They have no matrix elements here,
  // cost 1 each, and may go negative down to -ALFASTOR.
  for (std::int32_t a = 1; a <= in.A; ++a)
    if (const int st = ny_kolonne(ctx, info, lp, col, -in.ALFASTOR, in.ALFASTOR, 1.0F, 0, P + 1, kKolAlfa, 0, 0.0, {});
        st != kByggOk)
      return st;

  // 7. Modules in state order.
  const std::int32_t lastrad = SM + 1;
  for (std::int32_t k = 1; k <= N; ++k) {
    const std::int32_t m = in.Tilstandsrekkefolge[mod(k)];
    const float qmin = StraffVerdi(straff(in.straff.CQMIN, m), ctx.Stasjonsfaktor[mod(m)]) * d;
    const float qfomin = StraffVerdi(straff(in.straff.CQFOMIN, m), ctx.Forbitapfaktor[mod(m)]) * d;
    const std::int32_t gruppe = hent(in.gruppenode, m);
    // Discharge, bypass and spill leave from the group node when there is one. The module's own
    // node k is then linked to it by the transfer column in part i.
    const std::int32_t g = gruppe >= 1 ? gruppe : k;
    // With start-up modelling the separate curves are used if supplied; otherwise the weekly curve
    // stands in.
    const PQKurve* kurve = in.oppstart && !in.mip_kurver.empty() ? &in.mip_kurver[mod(m)] : &u.UkePQ[mod(m)];
    const std::int32_t dr = topo(m, 1);
    const std::int32_t br = topo(m, 2);
    const std::int32_t fr = topo(m, 3);

    // d. Discharge and production.
    Tappeinndata ti;
    ti.m = m;
    ti.k = k;
    ti.g = g;
    ti.rr = node(lp, N, dr);
    ti.P = P;
    ti.G = G;
    ti.forste_lastrad = lastrad;
    ti.vf = in.volumfaktor;
    ti.ef = in.energifaktor;
    ti.qmin = u.UkeQMin[mod(m)];
    ti.qmax = u.UkeQMaks[mod(m)];
    ti.fall = u.Fallfaktor[mod(m)];
    ti.kurve = kurve;
    // Bit 0 in either flag is enough to switch segment mode on.
    ti.segmentmodus = ((hent(in.segmentflagg1, m) | hent(in.segmentflagg2, m)) & 1) != 0;
    ti.redusert = u.UkePQRedusert[mod(m)] != 0;
    ti.oppstart = in.oppstart;
    ti.pq = qmin;
    ti.tau = in.tau;
    ti.startdata = sd;
    Tappeutdata to{info, lp.referanse, F, lp.KolTapp, lp.KolTappMin};
    Tapperesultat tr;
    // Must come before parts e to g: the start-up columns follow the discharge columns, the
    // segment indicators read lp.KolTapp, and the penalties depend on tr.fallende.
    if (const int st = LagTappekolonner(ctx, ti, to, tr, col); st != kByggOk) return st;
    lp.AntSegment[mod(m)] = tr.antall_segment;

    // e. Start-up columns of the module's unit.
    if (sd != nullptr) {
      int feil = 0;
      // The curve's highest production (its last point) is the unit's
      // maximum production; a curve without points passes none.
      const float pmaks = kurve->nPkt >= 1 ? kurve->MW(kurve->nPkt) : 0.0F;
      const float* pmax = kurve->nPkt >= 1 ? &pmaks : nullptr;
      if (const int st = LagStartkolonner(ctx, info, *sd, m, P, S, false, ti.qmax, d, in.prisskala, in.volumfaktor,
                                          pmax, col, feil);
          st != kByggOk)
        return st;
      if (feil != 0) return kStegOppstart;
    }

    // f. Segment indicators.
    if (in.oppstart && ti.redusert) {
      // lp.trans_start is borrowed as scratch space for the module's discharge column numbers. Its
      // real contents, the row starts of the transposed storage coefficients, are written at the
      // end of the build.
      minst(lp.trans_start, static_cast<std::size_t>(P));
      for (std::int32_t p = 1; p <= P; ++p) lp.trans_start[mod(p)] = lp.KolTapp(m, p);
      int feil = 0;
      if (const int st = LagSegmentkolonner(ctx, info, m, P, std::span<const std::int32_t>(lp.trans_start).first(static_cast<std::size_t>(P)),
                                            col, feil);
          st != kByggOk)
        return st;
      if (feil != 0) return kStegOppstart;
    }

    // g. Bypass and spill penalties.
    float forbistraff = 0.0F;
    float bmax = 0.0F;
    // When the curve is falling and bypass has the same receiver as discharge, also when neither
    // has one, bmax stays 0. forbikolonner then makes at most the minimum-bypass columns.
    if (tr.fallende && br == dr) {
      forbistraff = in.straff.CTANK * d * ctx.Flomtapfaktor[mod(m)];
    } else {
      forbistraff = StraffVerdi(straff(in.straff.forbi, m), ctx.Forbitapfaktor[mod(m)]) * d;
      bmax = u.UkeForbiMaks[mod(m)];
    }
    // Spill to the same receiver as discharge is priced with the CTANK penalty when the curve is
    // falling; otherwise the module's own spill penalty applies.
    const float flomstraff = tr.fallende && fr == dr
                                 ? in.straff.CTANK * d * ctx.Flomtapfaktor[mod(m)]
                                 : StraffVerdi(straff(in.straff.flom, m), ctx.Flomtapfaktor[mod(m)]) * d;

    // h. Bypass columns.
    if (const int st = forbikolonner(ctx, info, lp, in, k, m, g, bmax, forbistraff, qfomin, col); st != kByggOk)
      return st;

    // i. Transfer, spill and channel per step.
    const std::int32_t partner = hent(in.kanalpartner, m);
    for (std::int32_t s = 1; s <= S; ++s) {
      const std::int32_t base = (s - 1) * G;
      if (gruppe >= 1) {
        // Moves water without cost from the module's own node to the group node, so that the
        // releases leaving from g can use it. These columns are per step, not per period, and are
        // therefore marked with period P + 1.
        if (const int st = ny_kolonne(ctx, info, lp, col, 0.0F, in.STOR, 0.0F, k, P + 1, kKolOverforing, 0, 0.0,
                                      {{-1.0F, base + k}, {1.0F, base + gruppe}});
            st != kByggOk)
          return st;
      }
      const float flom = hent(in.flomkapasitet, m);
      if (flom > 0.0F) {
        const std::int32_t rf = node(lp, N, fr);
        if (const int st = ny_kolonne(ctx, info, lp, col, 0.0F, flom, flomstraff, k, P + 1, kKolFlom, 0, 0.0,
                                      {{-1.0F, base + g}, {1.0F, rf > 0 ? base + rf : 0}});
            st != kByggOk)
          return st;
        lp.KolFlom.sett(m, s, col);
      }
      // Taking the pair from its lower-numbered side builds each channel once, even when both
      // modules name each other as partner.
      if (partner > m) {
        // Capacity is a flow, so it is turned into volume with the factor for the whole week or
        // for the single period, depending on the step length.
        const float C = hent(in.kanalkapasitet, m) * (S == 1 ? in.ukevolumfaktor : in.volumfaktor[mod(s)]);
        float Cf = C;
        float Cb = C;
        if (partner <= N) {
          const float L2m = hent(in.kanal_L2, m);
          const float L1n = hent(in.kanal_L1, partner);
          // The levels can close one direction, but they are tested just when both values are
          // above 0. With L2m = 100 and L1n = 105 the forward column gets upper bound 0. With L2m
          // = 120, L1n = 105, L1 of m = 110 and L2 of the partner = 108, the backward one does.
          if (L2m > 0.0F && L1n > 0.0F) {
            if (L2m <= L1n) {
              Cf = 0.0F;
            } else if (hent(in.kanal_L1, m) >= hent(in.kanal_L2, partner)) {
              Cb = 0.0F;
            }
          }
        }
        const std::int32_t rn = base + node(lp, N, partner);
        // Both directions carry a small cost, so sending water back and forth at the same time
        // never pays.
        if (const int st = ny_kolonne(ctx, info, lp, col, 0.0F, Cf, 0.01F * d, k, P + 1, kKolKanal, 0, 0.0,
                                      {{-1.0F, base + k}, {1.0F, rn}});
            st != kByggOk)
          return st;
        const std::int32_t fram = col;
        if (const int st = ny_kolonne(ctx, info, lp, col, 0.0F, Cb, 0.01F * d, k, P + 1, kKolKanal, 0, 0.0,
                                      {{1.0F, base + k}, {-1.0F, rn}});
            st != kByggOk)
          return st;
        lp.KolKanal.sett(m, s, fram);
        // Both ends store the forward column of the lower-numbered module. The backward column is
        // the next number, so the two must be made right after each other.
        if (partner <= N) lp.KolKanal.sett(partner, s, fram);
      }
    }
  }

  // 8. Pumps.
  for (std::int32_t j = 1; j <= in.K; ++j) {
    const float cap = u.Pumpekapasitet[mod(j)];
    // A pump whose capacity is below tau gets no pumping columns, and its entries in KolPumpe stay
    // as forme left them.
    if (in.tau <= cap) {
      const std::int32_t o = node(lp, N, in.pumpe_ovre[mod(j)]);
      const std::int32_t l = node(lp, N, in.pumpe_nedre[mod(j)]);
      for (std::int32_t p = 1; p <= P; ++p) {
        const std::int32_t base = (p - 1) * G;
        const float v = in.volumfaktor[mod(p)];
        // Energy used per unit of pumped volume. With energy factor 0.1, effect 20, v = 0.5 and
        // cap = 10 this is 2 / 5 = 0.4, and the full volume of 5 then draws 2 from the load row.
        const float e = in.energifaktor[mod(p)] * in.pumpeeffekt[mod(j)] / (v * cap);
        if (const int st = ny_kolonne(ctx, info, lp, col, 0.0F, v * cap, 0.0F, j, p, kKolPumpe, 0, 0.0,
                                      {{1.0F, o > 0 ? base + o : 0}, {-1.0F, l > 0 ? base + l : 0}, {-e, lastrad + p - 1}});
            st != kByggOk)
          return st;
        lp.KolPumpe.sett(j, p, col);
        if (sd != nullptr) {
          // The coupling call is given no column number and adds to the column just opened, so it
          // must stay before the next column is started.
          if (const int st = LeggTilEnhetskobling(ctx, *sd, p, P, j, true, true); st != kByggOk) return st;
        }
      }
    }
    if (sd != nullptr) {
      int feil = 0;
      if (const int st = LagStartkolonner(ctx, info, *sd, j, P, S, true, cap, d, in.prisskala, in.volumfaktor,
                                          nullptr, col, feil);
          st != kByggOk)
        return st;
      if (feil != 0) return kStegOppstart;
    }
  }

  // 9. Volumes, breaches and ramping slacks.
  StegLPBygg& b = ctx.bygg;
  const std::span<const std::int32_t> timer = in.timer.empty() ? in.timer : in.timer.first(static_cast<std::size_t>(P));
  for (std::int32_t s = 1; s <= S; ++s) {
    const float f = S == 1 ? 1.0F : in.andel[mod(s)];
    for (std::int32_t k = 1; k <= M; ++k) {
      double lo = in.VolMinSlutt[mod(k)];
      double hi = in.VolMaksSlutt[mod(k)];
      // Before the last step the volume may lie anywhere in the union of the start and end ranges:
      // an end range of 10..50 and a start range of 5..40 give 5..50. The last step keeps the end
      // range, except that nodes R + 1 to N are fixed at their reference volume.
      if (s < S) {
        lo = std::min(lo, in.VolMinStart[mod(k)]);
        hi = std::max(hi, in.VolMaksStart[mod(k)]);
      } else if (k > in.R && k <= N) {
        lo = in.Referansevolum[mod(k)];
        hi = lo;
      }
      const double h = hent(in.hogdeledd, k);
      // The head term is spread evenly over the steps, so a constant volume costs the same for S =
      // 1 and S = P.
      const float obj = S == 1 ? static_cast<float>(h) : static_cast<float>(h) / static_cast<float>(S);
      const std::int32_t c = col + 1;
      if (const int st = StartKolonne(b, c, static_cast<float>(lo), static_cast<float>(hi), obj); st != kByggOk)
        return st;
      col = c;
      minst(lp.referanse, static_cast<std::size_t>(c));
      lp.referanse[mod(c)] = 0.0;
      // A volume leaves its own step's water balance with storage coefficient -1 and enters the
      // next step's with +1. Each storage value is set before its element is added. The base
      // values there are 0.0, but the elements must exist because the storage part is added to
      // them in lpverdi.
      if (const int st = MerkKolonneLager(info, b, -1.0, k, P + 1, c, kKolVolum, 0); st != kByggOk) return st;
      if (const int st = LeggTilElement(b, 0.0F, (s - 1) * G + k); st != kByggOk) return st;
      if (const int st = LeggTilElement(b, 1.0F, SM + P + (s - 1) * G + k); st != kByggOk) return st;
      if (s < S) {
        if (const int st = sett_lager(b, 1.0); st != kByggOk) return st;
        if (const int st = LeggTilElement(b, 0.0F, s * G + k); st != kByggOk) return st;
      }
      // Nodes above N have no module behind them, hence no penalties, breach columns or ramping.
      if (k > N) continue;
      const std::int32_t m = in.Tilstandsrekkefolge[mod(k)];
      if (rampe != nullptr) {
        // Adds to the volume column that is still open, so it has to run before ByggMagasinbrudd
        // starts new columns.
        if (const int st = RampeKoeffisient(ctx, *rampe, in.uke, s, S, m, 1.0F, timer); st != kByggOk) return st;
      }
      const float Ak = ctx.Akkumulertfaktor[mod(m)];
      Bruddinndata bi;
      bi.k = k;
      bi.m = m;
      bi.R = in.R;
      bi.X = in.X;
      bi.s = s;
      bi.S = S;
      bi.G = G;
      bi.forste_volumdef = SM + P + 1;
      bi.uke = in.uke;
      // Buffer, maximum and minimum penalties are weighted by the step's share of the week, so a
      // breach lasting all steps is not charged S times over.
      bi.pbuf = f * d * StraffVerdi(straff(in.straff.CSTYRBUF, m), Ak);
      bi.pmax = f * d * StraffVerdi(straff(in.straff.CMAMAX, m), Ak);
      bi.pmin = f * d * StraffVerdi(straff(in.straff.CMAMIN, m), Ak);
      bi.ptank = in.straff.CTANK * d * Ak;
      bi.STOR = in.STOR;
      bi.kapasitet = hent(in.magasinkapasitet, m);
      bi.Referansevolum = static_cast<float>(in.Referansevolum[mod(k)]);
      bi.VolMaksSlutt = static_cast<float>(in.VolMaksSlutt[mod(k)]);
      bi.VolMinSlutt = static_cast<float>(in.VolMinSlutt[mod(k)]);
      bi.tappeflagg = hent(in.tappeflagg, m);
      bi.overfyllkode = hent(in.overfyllkode, m);
      const std::int32_t for_brudd = col;
      if (const int st = ByggMagasinbrudd(ctx, info, bi, rampe, col); st != kByggOk) return st;
      minst(lp.referanse, static_cast<std::size_t>(col));
      // Breach columns are not made through ny_kolonne, so their reference values are set here. If
      // col goes from 40 to 43, the zero-based entries 40..42 are columns 41..43. The ramping
      // slacks below need the same.
      std::fill(lp.referanse.begin() + for_brudd, lp.referanse.begin() + col, 0.0);
      if (rampe != nullptr) {
        const float prampe = d * StraffVerdi(straff(in.straff.CMAMIN, m), Ak);
        const std::int32_t for_slakk = col;
        if (const int st = RampeSlakk(ctx, info, *rampe, in.uke, s, S, m, prampe, static_cast<float>(hi), col);
            st != kByggOk)
          return st;
        minst(lp.referanse, static_cast<std::size_t>(col));
        std::fill(lp.referanse.begin() + for_slakk, lp.referanse.begin() + col, 0.0);
      }
    }
  }

  // 10. Market steps and the surplus column of every period.
  const Stegmarkedstrinn* mk = in.marked;
  for (std::int32_t p = 1; p <= P; ++p) {
    const std::int32_t rad = lastrad + p - 1;
    // Holds the number the first market column of the period would get; it is set even if the
    // period turns out to have no market steps.
    lp.KolMarked[mod(p)] = col + 1;
    // A missing or out-of-range step set skips the market loop, and the period can still get a
    // surplus column.
    const std::int32_t e = hent(in.trinnsett, p);
    const float a = hent(in.mengdeskala, p, 1.0F);
    float etterspurt = 0.0F;
    if (mk != nullptr && e >= 1 && e <= mk->antall_sett) {
      const std::int32_t n = hent(mk->antall, e);
      for (std::int32_t i = 1; i <= n && i <= mk->maks_trinn; ++i) {
        const auto pos = static_cast<std::size_t>(e - 1) * static_cast<std::size_t>(mk->maks_trinn) + mod(i);
        if (pos >= mk->mengde.size() || pos >= mk->pris.size()) break;
        const float q = a * mk->mengde[pos];
        const float c = mk->pris[pos];
        // The sign of the quantity decides the role. With q = -30, c = 20 and d = 1 the column
        // runs from 0 to 30, takes energy out of the load row and earns 20 per unit. A positive q
        // supplies energy at the same positive cost. The sign of the price itself is dropped.
        const float obj = q >= 0.0F ? std::fabs(c * d) : -std::fabs(c * d);
        if (const int st = ny_kolonne(ctx, info, lp, col, 0.0F, std::fabs(q), obj, 0, p, kKolMarked, 0, 0.0,
                                      {{q >= 0.0F ? 1.0F : -1.0F, rad}});
            st != kByggOk)
          return st;
        if (q < 0.0F) etterspurt += -q;
        // The price marker is matched exactly, so it must be the same float as the one in the
        // price table. The step goes to the place that names it in prisavhengig, or to the last
        // place L if none does.
        if (c == mk->prismerke && L >= 1) {
          std::int32_t t = L;
          for (std::int32_t s = 1; s <= L; ++s) {
            const auto ps = static_cast<std::size_t>(e - 1) * static_cast<std::size_t>(L) + mod(s);
            if (ps < mk->prisavhengig.size() && mk->prisavhengig[ps] == i) {
              t = s;
              break;
            }
          }
          lp.Priskolonner.sett(p, t, q > 0.0F ? col : -col);
        }
      }
    }
    // If the demand steps cannot take all the fixed energy, the load balance needs another outlet.
    // With F = 90 and a demand of 60, a column of 0..90 is added at cost 100 per unit; with a
    // demand of 90 there is none, nor for a negative F.
    if (etterspurt < F[mod(p)]) {
      if (const int st = ny_kolonne(ctx, info, lp, col, 0.0F, F[mod(p)], 100.0F, 0, p, kKolOverskudd, 0, 0.0,
                                    {{-1.0F, rad}});
          st != kByggOk)
        return st;
    }
  }

  // 11. Finishing.
  if (const int st = close_columns(b); st != kByggOk) return st;
  lp.antkol = b.antkol;
  std::int32_t segment = 0;
  if (in.oppstart) {
    for (std::size_t i = 0; i < ctx.seg_deltar.size(); ++i)
      if (ctx.seg_deltar[i] != 0 && ctx.seg_antall[i] >= 1) segment += ctx.seg_rader[i];
    segment *= P;
  }
  lp.segmentrader = segment;
  // Adds up the blocks that the markers in step 4 laid out, so a change to one block must be made
  // in both places.
  const std::int32_t T = S * Q + (startrader ? 3 * U * P : 0) + P + 2 * SM + segment;
  lp.T = T;
  rm.antall = T;
  const std::int32_t nnz = b.nz - 1;
  lp.antall_nz = nnz;
  for (std::int32_t i = 0; i < nnz; ++i) {
    // Every element must point to an existing row before the transposition, which uses the row
    // numbers as indices into arrays sized by T.
    const std::int32_t r = b.rad[static_cast<std::size_t>(i)];
    if (r < 1 || r > T) return kByggUgyldig;
  }
  const auto kolstart = std::span<const std::int32_t>(b.kolstart).first(static_cast<std::size_t>(lp.antkol) + 1);
  const auto rader = std::span<const std::int32_t>(b.rad).first(static_cast<std::size_t>(nnz));
  minst(lp.radstart, static_cast<std::size_t>(T) + 1);
  minst(lp.kolnr, static_cast<std::size_t>(nnz));
  minst(lp.grunnverdi, static_cast<std::size_t>(nnz));
  minst(lp.lpverdi, static_cast<std::size_t>(nnz));
  DSPARTRANS(kolstart, rader, std::span<const double>(b.grunn).first(static_cast<std::size_t>(nnz)), lp.antkol, T,
             lp.radstart, lp.kolnr, lp.grunnverdi);
  // Without start-up, ramping or segment rows the LP part ends after the water balances; otherwise
  // it spans all T rows.
  lp.T_lp = (sd != nullptr || rampe != nullptr || in.oppstart) ? T : SM;
  // Starts are 1-based, and entry T_lp is the start of the row after the last one. Starts 1, 4, 6
  // with T_lp = 2 give 5 non-zeros.
  lp.lp_nz = lp.radstart[static_cast<std::size_t>(lp.T_lp)] - 1;
  rm.lp_nz = lp.lp_nz;

  // Load-period rows and volume-definition rows.
  auto nz_i = [&](std::int32_t first_row, std::int32_t rows) {
    return lp.radstart[static_cast<std::size_t>(first_row - 1 + rows)] - lp.radstart[static_cast<std::size_t>(first_row - 1)];
  };
  const std::int32_t nlast = nz_i(SM + 1, P);
  minst(lp.last_start, static_cast<std::size_t>(P) + 1);
  // At least one entry is kept, so the arrays are not empty even when no column touches these
  // rows.
  minst(lp.last_kol, static_cast<std::size_t>(std::max(nlast, 1)));
  minst(lp.last_verdi, static_cast<std::size_t>(std::max(nlast, 1)));
  lp.last_start[0] = 1;
  std::int32_t ut = -1;
  // Copies the P load rows into their own compact matrix. ut starts at -1 so that a copy that did
  // not report its row count is noticed; a mismatch is written to the log and the build goes on.
  DSPARKOPI(lp.radstart, lp.kolnr, lp.grunnverdi, lp.last_start, lp.last_kol, lp.last_verdi, 0, SM + 1, P, ut);
  if (ut != P) melding_kopi(ut);
  const std::int32_t nvol = nz_i(SM + P + 1, SM);
  minst(lp.vol_start, static_cast<std::size_t>(SM) + 1);
  minst(lp.vol_kol, static_cast<std::size_t>(std::max(nvol, 1)));
  minst(lp.vol_verdi, static_cast<std::size_t>(std::max(nvol, 1)));
  minst(lp.slutt_verdi, static_cast<std::size_t>(std::max(nvol, 1)));
  lp.vol_start[0] = 1;
  ut = -1;
  DSPARKOPI(lp.radstart, lp.kolnr, lp.grunnverdi, lp.vol_start, lp.vol_kol, lp.vol_verdi, 0, SM + P + 1, SM, ut);
  if (ut != SM) melding_kopi(ut);
  std::fill(lp.slutt_verdi.begin(), lp.slutt_verdi.end(), 0.0);
  if (SM > 0) {
    // slutt_verdi shares the row starts and columns of the volume matrix but keeps non-zero values
    // for the last step alone. With S = 3 and M = 4 the copy starts at the first element of row 9.
    const std::int32_t fra = lp.vol_start[static_cast<std::size_t>((S - 1) * M)];
    for (std::int32_t i = fra; i <= nvol; ++i) lp.slutt_verdi[mod(i)] = lp.vol_verdi[mod(i)];
  }

  // Storage coefficients through the same transposition; LP values.
  minst(lp.trans_start, static_cast<std::size_t>(T) + 1);
  minst(lp.trans_kol, static_cast<std::size_t>(nnz));
  minst(lp.trans_lager, static_cast<std::size_t>(nnz));
  // The same column starts and row numbers as in the first transposition give the same element
  // order. This is why base and storage values can be added entry by entry below.
  DSPARTRANS(kolstart, rader, std::span<const double>(b.lager).first(static_cast<std::size_t>(nnz)), lp.antkol, T,
             lp.trans_start, lp.trans_kol, lp.trans_lager);
  for (std::int32_t i = 0; i < nnz; ++i)
    lp.lpverdi[static_cast<std::size_t>(i)] =
        lp.grunnverdi[static_cast<std::size_t>(i)] + lp.trans_lager[static_cast<std::size_t>(i)];
  return kStegOk;
}

// Loads a finished build into the LP model. Load periods come first, then water balances, then the
// optional blocks, so model row numbers differ from build row numbers. rowmap translates back: it
// holds the build row for a water balance and 0 for a load period. ByggStegLP must have succeeded
// with the same ctx, in and lp.
int LastStegLP(const Stegkontekst& ctx, const Steginndata& in, const StegLP& lp, MagasinRestriksjonsdata* rampe,
               LPModell& model, std::vector<int>& rowmap) {
  const std::int32_t P = in.P;
  const std::int32_t SM = in.S * in.M;
  const std::int32_t T = lp.T;
  if (T < P + 2 * SM || lp.radstart.size() < static_cast<std::size_t>(T) + 1 ||
      lp.last_start.size() < static_cast<std::size_t>(P) + 1)
    return 1;
  INIT_LPMODELL(model, T, lp.antkol, lp.antall_nz, 0);
  if (rowmap.size() < static_cast<std::size_t>(T)) rowmap.resize(static_cast<std::size_t>(T));
  const std::span<const std::int32_t> kol(lp.kolnr.data(), static_cast<std::size_t>(lp.antall_nz));
  const std::span<const double> verdi(lp.lpverdi.data(), static_cast<std::size_t>(lp.antall_nz));
  for (std::int32_t p = 1; p <= P; ++p) {
    // Turns the 1-based start into a zero-based offset and a length: starts 1 and 4 give f = 0 and
    // n = 3.
    const auto f = static_cast<std::size_t>(lp.last_start[static_cast<std::size_t>(p - 1)] - 1);
    const auto n = static_cast<std::size_t>(lp.last_start[static_cast<std::size_t>(p)]) - 1 - f;
    LEGG_TIL_RAD(model, std::span<const int>(lp.last_kol).subspan(f, n),
                 std::span<const double>(lp.last_verdi).subspan(f, n), 0.0, 0.0, kRowEqual);
    // nrow already counts the row just added, so the last row is the one mapped.
    rowmap[static_cast<std::size_t>(model.nrow - 1)] = 0;
  }
  const StegLPBygg& b = ctx.bygg;
  model.ncol = lp.antkol;
  for (std::int32_t c = 1; c <= lp.antkol; ++c) {
    const auto i = static_cast<std::size_t>(c - 1);
    model.obj(c) = static_cast<double>(b.objektiv[i]);
    model.col_upper(c) = static_cast<double>(b.ovre[i]);
    model.col_lower(c) = b.nedre[i];
  }
  for (std::int32_t r = 1; r <= SM; ++r) {
    const auto f = static_cast<std::size_t>(lp.radstart[static_cast<std::size_t>(r - 1)] - 1);
    const auto n = static_cast<std::size_t>(lp.radstart[static_cast<std::size_t>(r)]) - 1 - f;
    // Water balances take their values from lpverdi, which includes the storage coefficients; the
    // load rows above use base values alone. The right-hand sides are entered as 0.
    LEGG_TIL_RAD(model, kol.subspan(f, n), verdi.subspan(f, n), 0.0, 0.0, kRowEqual);
    if (rowmap.size() < static_cast<std::size_t>(model.nrow)) rowmap.resize(static_cast<std::size_t>(model.nrow));
    rowmap[static_cast<std::size_t>(model.nrow - 1)] = r;
  }
  const std::span<const std::int32_t> starts(lp.radstart.data(), static_cast<std::size_t>(T) + 1);
  // Each optional block needs both its data and a positive marker or row count from the build, so
  // a block that was never laid out is not loaded.
  if (in.startdata != nullptr && ctx.rader.oppstart >= 1) {
    if (LeggTilStartrader(ctx, *in.startdata, P, starts, kol, verdi, rowmap, model) != 0) return 1;
  }
  if (rampe != nullptr && rampe->BrukMagasinRamping && ctx.rader.rampe >= 1) {
    if (LeggTilRamperader(ctx, *rampe, in.S, P, starts, kol, verdi, rowmap, model) != 0) return 1;
  }
  if (in.oppstart && lp.segmentrader > 0) {
    if (LeggTilSegmentrader(ctx, P, starts, kol, verdi, rowmap, model) != 0) return 1;
  }
  model.rebuild = true;
  return 0;
}

// Finds the two points around b and their weights, which sum to 1. Point j is reported as j when n
// equals nref and as 3j - 1 otherwise. For x = 0, 10, 20 and b = 15 the weights are 0.5 and 0.5,
// with indices 2 and 3, or 5 and 8 in the spread layout.
void FinnKnekkpunkt(std::int32_t n, std::int32_t nref, std::span<const double> x, float b, double w[2],
                    std::int32_t& i1, std::int32_t& i2) {
  const double bb = static_cast<double>(b);
  const bool lik = n == nref;
  // At or below the first point, or with fewer than two points, all weight goes to the first point
  // and both indices name it. The other end is handled likewise below, so nothing is extrapolated.
  if (n < 2 || x.empty() || bb <= x[0]) {
    w[0] = 1.0;
    w[1] = 0.0;
    i1 = i2 = lik ? 1 : 2;
    return;
  }
  const auto nn = std::min<std::size_t>(static_cast<std::size_t>(n), x.size());
  if (bb >= x[nn - 1]) {
    w[0] = 0.0;
    w[1] = 1.0;
    i1 = i2 = lik ? n : 3 * n - 1;
    return;
  }
  std::int32_t c = static_cast<std::int32_t>(nn);
  for (std::int32_t j = 2; j <= static_cast<std::int32_t>(nn); ++j)
    if (bb <= x[static_cast<std::size_t>(j - 1)]) {
      c = j;
      break;
    }
  i1 = lik ? c - 1 : 3 * c - 4;
  i2 = lik ? c : 3 * c - 1;
  const double x0 = x[static_cast<std::size_t>(c - 2)];
  const double x1 = x[static_cast<std::size_t>(c - 1)];
  // Two points with the same x would mean a division by zero, so the lower one then takes the full
  // weight.
  if (x1 != x0) {
    const double t = (bb - x0) / (x1 - x0);
    w[0] = 1.0 - t;
    w[1] = t;
  } else {
    w[0] = 1.0;
    w[1] = 0.0;
  }
}

// Computes y = y0 - A v for a matrix stored by rows inside a larger array. Returns 1 if an input
// is too short; when this is found inside the loop, the earlier entries of y are already written.
// With n <= 0 nothing is touched, and with L <= 0 y becomes a copy of y0.
int MatriseVektorSum(std::span<const double> y0, std::int32_t n, std::int32_t offset, std::int32_t L,
                     std::span<const double> v, std::span<const double> A, std::span<double> y, std::int32_t lda) {
  if (n <= 0) return 0;
  if (y0.size() < static_cast<std::size_t>(n) || y.size() < static_cast<std::size_t>(n) ||
      v.size() < static_cast<std::size_t>(std::max(L, 0)))
    return 1;
  for (std::int32_t i = 1; i <= n; ++i) {
    double sum = 0.0;
    for (std::int32_t l = 1; l <= L; ++l) {
      // The position is 1-based and computed in 64 bits so that the row product cannot overflow.
      // With offset 10 and lda 5, row 2 and column 3 give 10 + 5 + 3 = 18.
      const std::int64_t pos = static_cast<std::int64_t>(offset) + static_cast<std::int64_t>(i - 1) * lda + l;
      if (pos < 1 || pos > static_cast<std::int64_t>(A.size())) return 1;
      sum += A[static_cast<std::size_t>(pos - 1)] * v[static_cast<std::size_t>(l - 1)];
    }
    y[static_cast<std::size_t>(i - 1)] = y0[static_cast<std::size_t>(i - 1)] - sum;
  }
  return 0;
}

// Interpolates linearly on a curve that starts at the origin without storing that point, and stays
// flat after the last one. For x = 10, 20 and y = 5, 8, a = 4 gives 2, a = 15 gives 6.5 and a = 30
// gives 8, each times scale.
float interpoler_kurve(std::int32_t n, std::span<const float> x, std::span<const float> y, float a, float scale) {
  const auto nn = std::min({static_cast<std::size_t>(std::max(n, 0)), x.size(), y.size()});
  if (a <= 0.0F || nn == 0) return 0.0F;
  float x0 = 0.0F;
  float y0 = 0.0F;
  for (std::size_t i = 0; i < nn; ++i) {
    if (a <= x[i]) {
      // A point that does not lie beyond the previous one has no width to interpolate over, so its
      // own value is used and the division is avoided.
      if (x[i] <= x0) return y[i] * scale;
      return (y0 + (y[i] - y0) * (a - x0) / (x[i] - x0)) * scale;
    }
    x0 = x[i];
    y0 = y[i];
  }
  return y[nn - 1] * scale;
}

}  // namespace vardolin
