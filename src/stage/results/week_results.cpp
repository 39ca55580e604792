// The weekly results of a solved stage.
#include "stage/results/week_results.hpp"

#include <algorithm>

#include "assembly/numerics/module_numerics.hpp"

namespace vardolin {

namespace {

// Turns a solved week into its result figures for each load period and module, and into energy
// totals for the week. Lengths are tested first, because the loops after that index the lists
// unchecked. Both kinds of week then run through BeregnPeriodeverdier: a week on load periods
// writes straight into the result, while a sequential week writes into the detail record and is
// condensed from there. The closing week figures read the condensed result, so they come last. The
// imbalance and the stored energy are read as the previous week's values and then overwritten, so
// one scenario's weeks must be computed in time order.
constexpr std::size_t at(std::int32_t i) { return static_cast<std::size_t>(i - 1); }

// A count of zero or less fits any list, so empty spans pass when the week has no modules or
// periods.
template <class T>
bool fits(std::span<T> list, std::int64_t n) {
  return n <= 0 || static_cast<std::int64_t>(list.size()) >= n;
}

void clear_first(std::span<real4> list, std::int64_t n) {
  std::fill_n(list.begin(), static_cast<std::size_t>(std::max<std::int64_t>(n, 0)), 0.0F);
}

// State-vector entry of module m; 0 without one.
real8 tilstand(const Periodeinndata& inn, std::span<const real8> list, std::int32_t m) {
  // Tilstandsindeks is indexed by m itself, while the index it holds is 1-based: an entry 2 at m =
  // 5 reads list[1]. An index of 0 or one past the list gives 0.
  if (static_cast<std::size_t>(m) >= inn.mod.Tilstandsindeks.size()) return 0.0;
  const std::int32_t i = inn.mod.Tilstandsindeks[static_cast<std::size_t>(m)];
  return (i >= 1 && static_cast<std::size_t>(i) <= list.size()) ? list[at(i)] : 0.0;
}

// The PQVALG step: the load raised by the previous imbalance, and the new
// imbalance the sum of the balances.
void spre_ubalanse(const Periodeinndata& inn, std::int32_t n, std::span<real4> last, std::span<const real4> E,
                   real4& ubalanse) {
  // Without PQVALG the loads stay untouched and no imbalance passes to the next week.
  if (!inn.PQVALG) {
    ubalanse = 0.0F;
    return;
  }
  real4 sum = 0.0F;
  for (std::int32_t k = 1; k <= n; ++k) {
    // Uses the incoming ubalanse, which is replaced only after the loop. With an imbalance of 10
    // and shares 0.25 and 0.75 the loads rise by 2.5 and 7.5.
    last[at(k)] += ubalanse * inn.steg.andel[at(k)];
    sum += E[at(k)];
  }
  ubalanse = sum;
}

}  // namespace

int BeregnUkeresultat(const Periodeinndata& inn_kall, const Ukeresultatoppsett& oppsett, std::span<real4> last,
                      Detaljvisning detalj, Periodearbeid& arbeid, Ukeresultat& ut) {
  const std::int32_t nmod = inn_kall.nmod;
  const std::int32_t nper = oppsett.nper;
  const bool sekv = oppsett.sekvensiell;
  const std::int32_t nseq = sekv ? oppsett.nseq : 0;
  const std::int32_t c = oppsett.c;
  const std::int32_t np = sekv ? nseq : nper;
  // Last column the record needs, since the week fills c..c + nseq - 1: c = 3 and nseq = 4 end in
  // column 6. Computed in 64 bits, as are the field sizes below.
  const std::int64_t kol = sekv ? static_cast<std::int64_t>(c) + nseq - 1 : 0;

  // Size checks before anything is written.
  if (nmod < 0 || nper < 0 || nseq < 0 || (sekv && c < 1)) return kUkeForKort;
  // The load list must cover the larger of the two counts: it is read for np time steps and, in a
  // sequential week, rewritten for nper load periods.
  if (!ut.Q.holds(nmod, nper) || !ut.P.holds(nmod, nper) || !ut.B.holds(nmod, nper) || !fits(ut.Sp, nmod) ||
      !fits(ut.Vend, nmod) || !fits(ut.pris, nper) || !fits(ut.Eprod, nper) || !fits(ut.U, nper) ||
      !fits(ut.Ep, nper) || !fits(ut.Es, nper) || !fits(ut.Eb, nper) || !fits(last, std::max(np, nper)) ||
      !fits(inn_kall.pris, np) || !fits(inn_kall.steg.andel, np) || !fits(inn_kall.mod.Energiekvivalent, nmod)) {
    return kUkeForKort;
  }
  if (sekv) {
    const std::int64_t felt = static_cast<std::int64_t>(nmod) * kol;
    if (!fits(oppsett.timer, nseq) || !fits(oppsett.periodekart, nseq) || !fits(detalj.P, felt) ||
        !fits(detalj.Q, felt) || !fits(detalj.B, felt) || !fits(detalj.Sp, felt) ||
        !fits(detalj.ekstra1, static_cast<std::int64_t>(nmod) * (c - 1)) ||
        !fits(detalj.ekstra2, static_cast<std::int64_t>(nmod) * c) || !fits(detalj.Eprod, kol) ||
        !fits(detalj.U, kol) || !fits(detalj.Ep, kol) || !fits(detalj.Es, kol)) {
      return kUkeForKort;
    }
  }

  // A copy, because np and flomantall are set here while the caller's input is const.
  Periodeinndata inn = inn_kall;
  inn.np = np;
  inn.flomantall = sekv ? std::max(nseq, 1) : 1;
  // The work list only grows, so it may be longer than np; E covers exactly np entries. E points
  // into this list, which must not be resized while E is in use.
  if (arbeid.balanse.size() < static_cast<std::size_t>(np)) arbeid.balanse.resize(static_cast<std::size_t>(np));
  const std::span<real4> E(arbeid.balanse.data(), static_cast<std::size_t>(np));
  // The balances start from minus the load as passed in; spre_ubalanse raises the load only after
  // the period values are computed.
  for (std::int32_t k = 1; k <= np; ++k) E[at(k)] = -last[at(k)];

  if (!sekv) {
    // A. Week on load periods.
    Perioderesultat pr{ut.P, ut.Q, ut.B, {ut.Sp, nmod, 1}, ut.Eprod, ut.U, ut.Ep, ut.Es, E, ut.hd};
    pr.Sp.rader = std::max(nmod, 0);
    if (const int status = BeregnPeriodeverdier(inn, arbeid, pr); status != kPeriodeOk) return kUkeForKort;
    spre_ubalanse(inn, nper, last, E, ut.ubalanse);
    for (std::int32_t k = 1; k <= nper; ++k) ut.pris[at(k)] = static_cast<real4>(inn.pris[at(k)]);
  } else {
    // B. Sequential week: the columns before the week's first are cleared.
    if (c > 1) {
      const std::int64_t foran = static_cast<std::int64_t>(nmod) * (c - 1);
      for (std::span<real4> a : {detalj.P, detalj.Q, detalj.B, detalj.Sp, detalj.ekstra1}) clear_first(a, foran);
      clear_first(detalj.ekstra2, static_cast<std::int64_t>(nmod) * c);
      for (std::span<real4> a : {detalj.Eprod, detalj.U, detalj.Ep, detalj.Es}) clear_first(a, c - 1);
    }
    // Cuts the week's nseq entries out of a per-period array, so entry k of the result is record
    // entry c + k - 1.
    const auto per = [&](std::span<real4> a) { return a.subspan(at(c), static_cast<std::size_t>(nseq)); };
    Perioderesultat pr{{detalj.P, nmod, c}, {detalj.Q, nmod, c},  {detalj.B, nmod, c},
                       {detalj.Sp, nmod, c}, per(detalj.Eprod),   per(detalj.U),
                       per(detalj.Ep),      per(detalj.Es),      E,
                       ut.hd};
    // With no sequential periods the computation is skipped, and the loops below then give 0 for
    // each load period.
    if (nseq > 0) {
      if (const int status = BeregnPeriodeverdier(inn, arbeid, pr); status != kPeriodeOk) return kUkeForKort;
    }
    // Must come before the carry, so that the load sums below include the raise.
    spre_ubalanse(inn, nseq, last, E, ut.ubalanse);

    // Carried to the load periods.
    if (arbeid.lastsum.size() < static_cast<std::size_t>(nper)) arbeid.lastsum.resize(static_cast<std::size_t>(nper));
    for (std::int32_t j = 1; j <= nper; ++j) {
      real8 H = 0.0;
      real8 prissum = 0.0;
      real8 lastsum = 0.0;
      real4 eprod = 0.0F, u = 0.0F, ep = 0.0F, es = 0.0F;
      for (std::int32_t k = 1; k <= nseq; ++k) {
        // A sequential period mapped outside 1..nper matches no j and is left out of the
        // load-period figures.
        if (oppsett.periodekart[at(k)] != j) continue;
        const real8 h = oppsett.timer[at(k)];
        H += h;
        prissum += h * inn.pris[at(k)];
        lastsum += last[at(k)];
        eprod += pr.Eprod[at(k)];
        u += pr.U[at(k)];
        ep += pr.Ep[at(k)];
        es += pr.Es[at(k)];
      }
      ut.Eprod[at(j)] = eprod;
      ut.U[at(j)] = u;
      ut.Ep[at(j)] = ep;
      ut.Es[at(j)] = es;
      // Weighted by hours: 50 hours at 20 and 100 hours at 35 give 4500 / 150 = 30. The limit of
      // one hour also keeps an empty load period from dividing by zero.
      ut.pris[at(j)] = H < 1.0 ? 0.0F : static_cast<real4>(prissum / H);
      arbeid.lastsum[at(j)] = lastsum;
      for (std::int32_t m = 1; m <= nmod; ++m) {
        real8 psum = 0.0;
        real4 qsum = 0.0F, bsum = 0.0F;
        for (std::int32_t k = 1; k <= nseq; ++k) {
          if (oppsett.periodekart[at(k)] != j) continue;
          psum += static_cast<real8>(oppsett.timer[at(k)]) * static_cast<real8>(pr.P(m, k));
          qsum += pr.Q(m, k);
          bsum += pr.B(m, k);
        }
        // Production is a mean over the hours, whereas discharge and bypass are amounts and simply
        // add up.
        ut.P(m, j) = H < 1.0 ? 0.0F : static_cast<real4>(psum / H);
        ut.Q(m, j) = qsum;
        ut.B(m, j) = bsum;
      }
    }
    // Spill is summed over the whole week without consulting periodekart.
    for (std::int32_t m = 1; m <= nmod; ++m) {
      real4 sum = 0.0F;
      for (std::int32_t k = 1; k <= nseq; ++k) sum += pr.Sp(m, k);
      ut.Sp[at(m)] = sum;
    }
    // The loads, gathered first: a load period's entry may be a sequential
    // period's entry of the same list.
    for (std::int32_t j = 1; j <= nper; ++j) last[at(j)] = static_cast<real4>(arbeid.lastsum[at(j)]);
  }

  // C. Week figures.
  const std::span<const real4> eq = inn.mod.Energiekvivalent.first(static_cast<std::size_t>(nmod));
  for (std::int32_t m = 1; m <= nmod; ++m) ut.Vend[at(m)] = static_cast<real4>(tilstand(inn, inn.sluttvolum, m));
  real4 prod = 0.0F;
  for (std::int32_t j = 1; j <= nper; ++j) prod += ut.Eprod[at(j)];
  ut.produksjonsenergi = prod;

  // Both receiver lists stay empty unless the topology table has at least nmod rows and three
  // columns.
  std::span<const std::int32_t> forbi, flom;
  if (nmod > 0 && inn.mod.Topologi != nullptr && inn.mod.Topologi->has_storage() &&
      inn.mod.Topologi->extent(1) >= nmod && inn.mod.Topologi->extent(2) >= 3) {
    const std::span<const std::int32_t> T = inn.mod.Topologi->span();
    // The column stride is the table's own row count, which may exceed nmod: with 10 rows, column
    // 2 starts at offset 10 and column 3 at offset 20.
    const auto rader = static_cast<std::size_t>(inn.mod.Topologi->extent(1));
    forbi = T.subspan(rader, static_cast<std::size_t>(nmod));
    flom = T.subspan(2 * rader, static_cast<std::size_t>(nmod));
  }
  real4 forbienergi = 0.0F;
  for (std::int32_t j = 1; j <= nper; ++j) {
    ut.Eb[at(j)] = 0.0F;
    // Without modules there is no B(1, j) to take the address of, so the bypass energy stays 0.
    if (nmod > 0) {
      const std::span<const real4> Bj(&ut.B(1, j), static_cast<std::size_t>(nmod));
      ut.Eb[at(j)] = SummerRelativ(nmod, forbi, Bj, eq);
    }
    forbienergi += ut.Eb[at(j)];
  }
  ut.flomenergi = nmod > 0 ? SummerRelativ(nmod, flom, ut.Sp.first(static_cast<std::size_t>(nmod)), eq) : 0.0F;

  real4 lagret = 0.0F;
  real8 verdi = 0.0;
  for (std::int32_t m = 1; m <= nmod; ++m) {
    // Stored energy uses the end volumes already rounded to real4, while the value sum below
    // multiplies the real8 state entries.
    lagret += ut.Vend[at(m)] * eq[at(m)];
    verdi += tilstand(inn, inn.sluttvolum, m) * tilstand(inn, inn.vannverdi, m);
  }
  real4 pumping = 0.0F;
  for (std::int32_t j = 1; j <= nper; ++j) pumping += ut.Ep[at(j)];
  // Here lagret_energi still holds the previous week's figure, so the next line must not move up.
  // Spill 2, production 10, bypass 1, stored 50 after 48 and pumping 3 give an inflow of 12.
  ut.tilsigsenergi = ut.flomenergi + prod + forbienergi + lagret - ut.lagret_energi - pumping;
  ut.lagret_energi = lagret;
  // Reservoirs (all but) empty at the end of the week: below 1e-6 GWh the
  // stored energy is the LP's round-off, and so would be the quotient; the
  // mean water value is 0.
  ut.midlere_vannverdi = lagret >= kMinsteLagretEnergi ? static_cast<real4>(-verdi) / lagret : 0.0F;
  ut.ekstra = 0.0F;
  return kUkeOk;
}

}  // namespace vardolin
