// Period quantities and head terms of a solved stage.
#include "stage/results/period_values.hpp"

#include <algorithm>
#include <cmath>

#include "assembly/pumps/pump_tables.hpp"
#include "hydro/curves/week_curves.hpp"
#include "util/sort/interp.hpp"

namespace vardolin {

namespace {

// Turns a 1-based number into an index. The number must be at least 1, since 0 would wrap to a
// huge index; callers test it first where it can be 0.
constexpr std::size_t at(std::int32_t i) { return static_cast<std::size_t>(i - 1); }

template <class T>
bool fits(std::span<T> list, std::int32_t n) {
  return n <= 0 || list.size() >= static_cast<std::size_t>(n);
}

// The column value of column c; 0 when there is no such column.
real8 xv(const Periodeinndata& inn, std::int32_t c) {
  return (c >= 1 && static_cast<std::size_t>(c) <= inn.x.size()) ? inn.x[at(c)] : 0.0;
}

// State-vector entry of module m (end volume or water value); 0 without one.
real8 tilstand(const Periodeinndata& inn, std::span<const real8> list, std::int32_t m) {
  // Tilstandsindeks is indexed by the module number itself, not by m - 1, so the list needs nmod +
  // 1 entries. The index found there is 1-based again.
  if (m < 1 || static_cast<std::size_t>(m) >= inn.mod.Tilstandsindeks.size()) return 0.0;
  const std::int32_t i = inn.mod.Tilstandsindeks[static_cast<std::size_t>(m)];
  return (i >= 1 && static_cast<std::size_t>(i) <= list.size()) ? list[at(i)] : 0.0;
}

const PQKurve& kurve_for(const Periodeinndata& inn, std::int32_t m) {
  // One shared empty curve that lives as long as the program, so the returned reference stays
  // valid when a module has no curve in the set.
  static const PQKurve tom{};
  if (!inn.PQVALG) return inn.mod.UkePQ[at(m)];
  // Kurveindeks is 0-based, unlike the other numbers here, so 0 is a real curve and a negative
  // value means none.
  const std::int32_t i = inn.mod.Kurveindeks[at(m)];
  return (i >= 0 && static_cast<std::size_t>(i) < inn.mod.Kurvesett.size()) ? inn.mod.Kurvesett[static_cast<std::size_t>(i)]
                                                                           : tom;
}

std::int32_t topo(const Periodeinndata& inn, std::int32_t m, int column) {
  const PArray<std::int32_t, 2>& T = *inn.mod.Topologi;
  return (m >= 1 && m <= T.extent(1)) ? T(m, column) : 0;
}

// Runs before anything is written, so a refused call leaves the results as they were. The later
// steps index these lists without testing their length again. What is required depends on the run:
// channel partners only with kanalflagg, reservoir curves and hd only when hodemodus asks for head
// terms. The market lists are tested in marked instead.
bool sizes_fit(const Periodeinndata& inn, const Perioderesultat& ut) {
  const std::int32_t n = inn.nmod;
  const std::int32_t np = inn.np;
  const std::int32_t K = inn.npump;
  if (n < 0 || np < 0 || K < 0 || inn.S < 1 || inn.flomantall < 1) return false;
  const Resultatmoduler& m = inn.mod;
  if (n > 0) {
    if (m.Topologi == nullptr || !m.Topologi->has_storage() || m.Topologi->extent(1) < n || m.Topologi->extent(2) < 3) {
      return false;
    }
    if (!(inn.PQVALG ? fits(m.Kurveindeks, n) : fits(m.UkePQ, n))) return false;
    if (!fits(m.Fallfaktor, n) || !fits(m.Energiekvivalent, n) || !fits(m.QMaksStatisk, n) ||
        !fits(m.UkeForbiMaks, n) || !fits(m.Tilstandsindeks, n + 1) || !fits(inn.kol.AntSegment, n)) {
      return false;
    }
    if (inn.kanalflagg && !fits(m.Kanalpartner, n)) return false;
    if (inn.hodemodus <= 1) {
      if (m.Magasin == nullptr || m.Magasin->Magasinkurver.size() < static_cast<std::size_t>(n) ||
          !m.Magasin->Nominellfallhoyde.has_storage() || m.Magasin->Nominellfallhoyde.extent(1) < n ||
          !m.Magasin->Utlopskote.has_storage() || m.Magasin->Utlopskote.extent(1) < n || !fits(m.Koblingskode, n) ||
          !fits(ut.hd, n)) {
        return false;
      }
    }
  }
  if (K > 0) {
    const Resultatpumper& p = inn.pumpe;
    if (p.Pumpekobling == nullptr || !p.Pumpekobling->has_storage() || p.Pumpekobling->extent(1) < 3 ||
        p.Pumpekobling->extent(2) < K || !fits(p.Pumpekapasitet, K) || !fits(p.Hodekoeffisient, K) ||
        !fits(p.Pumpeeffekt, K)) {
      return false;
    }
  }
  const Resultatsteg& s = inn.steg;
  if (!fits(s.timer, np) || !fits(s.energifaktor, np) || !fits(s.andel, np) || !fits(s.mengdeskala, np) ||
      !fits(s.lastperiode, np) || !fits(inn.pris, np)) {
    return false;
  }
  if (!ut.P.holds(n, np) || !ut.Q.holds(n, np) || !ut.B.holds(n, np) || !ut.Sp.holds(n, inn.flomantall)) return false;
  return fits(ut.Eprod, np) && fits(ut.U, np) && fits(ut.Ep, np) && fits(ut.Es, np) && fits(ut.E, np);
}

// Step 6: channel flows into the discharges.
void kanaler(const Periodeinndata& inn, Perioderesultat& ut) {
  for (std::int32_t m = 1; m <= inn.nmod; ++m) {
    const std::int32_t n = inn.mod.Kanalpartner[at(m)];
    // A channel is handled once, from its lower-numbered module. This also passes over modules
    // without a partner.
    if (n <= m) continue;
    for (std::int32_t s = 1; s <= inn.S; ++s) {
      const std::int32_t t = inn.kol.KolKanal(m, s);
      if (t < 1) continue;
      // The two directions of a channel are neighbouring columns and their difference is the net
      // flow. With 12 and 2, module m gets 10 more discharge and its partner 10 less.
      const auto d = static_cast<real4>(xv(inn, t) - xv(inn, t + 1));
      // With a single balance the flow is shared over the load periods by andel: a net flow of 10
      // with shares 0.25 and 0.75 gives 2.5 and 7.5. With several balances each flow belongs
      // wholly to one load period.
      if (inn.S == 1) {
        for (std::int32_t k = 1; k <= inn.np; ++k) {
          const real4 v = inn.steg.andel[at(k)] * d;
          ut.Q(m, k) += v;
          if (n <= inn.nmod) ut.Q(n, k) -= v;
        }
      } else {
        const std::int32_t j =
            static_cast<std::size_t>(s) <= inn.steg.balansekolonne.size() ? inn.steg.balansekolonne[at(s)] : s;
        // A balance that points at no load period of this stage is left out.
        if (j < 1 || j > inn.np) continue;
        ut.Q(m, j) += d;
        if (n <= inn.nmod) ut.Q(n, j) -= d;
      }
    }
  }
}

// Step 8: pumps.
void pumper(const Periodeinndata& inn, Periodearbeid& arbeid, Perioderesultat& ut, real4 Vt) {
  const std::int32_t np = inn.np;
  std::fill_n(ut.Ep.begin(), np, 0.0F);
  std::fill_n(ut.Es.begin(), np, 0.0F);
  const std::int32_t K = inn.npump;
  const std::size_t cells = static_cast<std::size_t>(K) * static_cast<std::size_t>(np);
  // The work arrays grow but never shrink, so one Periodearbeid can serve stages of different
  // size. They may hold values from an earlier stage, and therefore the cells in use are cleared
  // below.
  if (arbeid.pumpeflyt.size() < cells) arbeid.pumpeflyt.resize(cells);
  if (arbeid.pumpekraft.size() < cells) arbeid.pumpekraft.resize(cells);
  if (arbeid.produsent.size() < static_cast<std::size_t>(K)) arbeid.produsent.resize(static_cast<std::size_t>(K));
  std::fill_n(arbeid.pumpeflyt.begin(), cells, 0.0F);
  std::fill_n(arbeid.pumpekraft.begin(), cells, 0.0F);
  std::fill_n(arbeid.produsent.begin(), K, 0);

  const PArray<std::int32_t, 2>& T = *inn.mod.Topologi;
  for (std::int32_t p = 1; p <= K; ++p) {
    // A pump without a column in the first load period is taken as absent from the stage.
    // BeregnHogdeledd uses the same test, so both skip the same pumps.
    if (inn.kol.KolPumpe(p, 1) < 1) continue;
    const PArray<std::int32_t, 2>& kob = *inn.pumpe.Pumpekobling;
    const std::int32_t egen = kob(1, p);
    const std::int32_t ovre = kob(2, p);
    const std::int32_t nedre = kob(3, p);
    const real4 Lup = VelgNivaaverdi(ovre, Vt, T, inn.mod.Energiekvivalent, inn.mod.QMaksStatisk, inn.mod.UkeForbiMaks);
    const real4 Llow = VelgNivaaverdi(nedre, Vt, T, inn.mod.Energiekvivalent, inn.mod.QMaksStatisk, inn.mod.UkeForbiMaks);
    const real4 H = Lup - Llow;
    // The pump's power and flow are booked on the lower module when that module's first topology
    // entry is the upper one, otherwise on the pump's own module. A number outside the modules
    // becomes 0, meaning no booking.
    std::int32_t n = (nedre >= 1 && nedre <= inn.nmod && ovre >= 1 && topo(inn, nedre, 1) == ovre) ? nedre : egen;
    if (n < 1 || n > inn.nmod) n = 0;
    arbeid.produsent[at(p)] = n;
    const real4 g = inn.pumpe.Pumpeeffekt[at(p)];
    const real4 cap = inn.pumpe.Pumpekapasitet[at(p)];
    for (std::int32_t k = 1; k <= np; ++k) {
      const auto f = static_cast<real4>(xv(inn, inn.kol.KolPumpe(p, k)));
      ut.Es[at(k)] += std::fabs(f) * H;
      const real4 h = inn.steg.timer[at(k)];
      // The flow is set against what the pump could move in the period, and that share scales its
      // power. With power 10, flow 84, 168 hours and capacity 1 the result is 10 x 84 / 168 = 5.
      // No hours or no capacity gives 0 instead of a division by zero.
      const real4 u = (h * cap != 0.0F) ? g * f / (h * cap) : 0.0F;
      ut.Ep[at(k)] += u * inn.steg.energifaktor[at(k)];
      // Flows and powers are kept for the head terms also for a pump without
      // a producing module; only its add-back is left out there.
      const std::size_t cell = static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(K) + at(p);
      arbeid.pumpeflyt[cell] = f;
      arbeid.pumpekraft[cell] = u;
      if (n >= 1) {
        ut.P(n, k) -= u;
        ut.Q(n, k) -= f;
      }
    }
  }
  // Eprod was summed before the pumps were subtracted from P, so their energy has to be taken from
  // the balance separately here.
  for (std::int32_t k = 1; k <= np; ++k) ut.E[at(k)] -= ut.Ep[at(k)];
}

// Step 10: the coupled groups' production moved to the group's module.
void koblede_grupper(const Periodeinndata& inn, Perioderesultat& ut) {
  const HydrauliskKobling* kob = inn.mod.Kobling;
  if (kob == nullptr || !kob->Gruppetabell.has_storage() || !kob->KoblMag.has_storage()) return;
  const std::int32_t grupper = std::min(kob->AntGrupper, kob->Gruppetabell.extent(2));
  const std::int32_t poster = std::min(kob->AntKoblMag, kob->KoblMag.extent(2));
  for (std::int32_t g = 1; g <= grupper; ++g) {
    // The first module of the group receives the production; a group whose first module is not
    // valid is left as it is.
    const std::int32_t forste = kob->Gruppetabell(1, g);
    if (forste < 1 || forste > inn.nmod) continue;
    std::int32_t medlemmer = 0;
    // The members of a group must lie next to each other in KoblMag. The walk ends at the first
    // entry of another group, at the end of the table or at the member limit, and entries that are
    // skipped inside the loop count towards that limit too.
    for (std::int32_t e = kob->Gruppetabell(2, g); e >= 1 && e <= poster && kob->KoblMag(2, e) == g &&
                                                   medlemmer < kMaksGruppemedlemmer;
         ++e, ++medlemmer) {
      const std::int32_t m = kob->KoblMag(1, e);
      if (m < 1 || m > inn.nmod || m == forste) continue;
      for (std::int32_t k = 1; k <= inn.np; ++k) {
        ut.P(forste, k) += ut.P(m, k);
        // The member is set to zero after its production is moved, so the group's sum is
        // unchanged.
        ut.P(m, k) = 0.0F;
      }
    }
  }
}

// Step 11: net market quantities and the deficit cover.
void marked(const Periodeinndata& inn, Periodearbeid& arbeid, Perioderesultat& ut) {
  const Resultatmarked& mk = inn.marked;
  const auto trinn = static_cast<std::size_t>(std::max(mk.maks_trinn, 0));
  if (arbeid.trinnmengde.size() < trinn) arbeid.trinnmengde.resize(trinn);
  if (arbeid.marginale.size() < trinn) arbeid.marginale.resize(trinn);
  for (std::int32_t k = 1; k <= inn.np; ++k) {
    real4& U = ut.U[at(k)];
    real4& E = ut.E[at(k)];
    U = 0.0F;
    const std::int32_t j = inn.steg.lastperiode[at(k)];
    std::int32_t antall = (j >= 1 && static_cast<std::size_t>(j) <= mk.antall.size()) ? mk.antall[at(j)] : 0;
    antall = std::clamp(antall, 0, mk.maks_trinn);
    // Each load period has a block of maks_trinn steps: with 8 steps per period, period 3 starts
    // at index 16.
    const std::size_t base = (j >= 1) ? static_cast<std::size_t>(j - 1) * trinn : 0;
    // If the lists do not reach the end of this block, the period is handled as one without market
    // steps and U stays 0.
    if (base + static_cast<std::size_t>(antall) > std::min(mk.pris.size(), mk.mengde.size())) antall = 0;
    const real4 a = inn.steg.mengdeskala[at(k)];
    const std::int32_t forste = inn.kol.KolMarked.size() >= static_cast<std::size_t>(k) ? inn.kol.KolMarked[at(k)] : 0;
    std::int32_t nmarg = 0;
    for (std::int32_t i = 1; i <= antall; ++i) {
      const auto v = static_cast<real4>(forste >= 1 ? xv(inn, forste + i - 1) : 0.0);
      const real4 q = mk.mengde[base + at(i)];
      real4 belop = 0.0F;
      // The sign comes from the step's scaled quantity, not from the column. A column value of 5
      // counts as 5 when q x a is 20 and as -5 when it is -20.
      if (v > 0.0F) belop = (q * a >= 0.0F) ? v : -v;
      U += belop;
      arbeid.trinnmengde[at(i)] = belop;
      // Marginal: the step's coefficient in the stage objective (its price
      // as the solve priced it, discounted) is the period's price.
      const std::int32_t kol = forste >= 1 ? forste + i - 1 : 0;
      const real8 trinnpris = kol >= 1 && static_cast<std::size_t>(kol) <= mk.kostnad.size()
                                  ? std::fabs(mk.kostnad[at(kol)])
                                  : static_cast<real8>(static_cast<real4>(mk.pris[base + at(i)]) * mk.diskonto);
      // The step numbers are stored in rising order, and the deficit cover below walks them from
      // the last one back.
      if (std::fabs(trinnpris - inn.pris[at(k)]) <= 0.001) arbeid.marginale[static_cast<std::size_t>(nmarg++)] = i;
    }
    E += U;
    // Only a real deficit is covered; the small margin keeps rounding in the sums from setting it
    // off.
    if (!inn.PQVALG || !(E < -0.0001F)) continue;
    for (std::int32_t l = nmarg; l >= 1; --l) {
      const std::int32_t i = arbeid.marginale[at(l)];
      const real4 q = mk.mengde[base + at(i)];
      const real4 belop = arbeid.trinnmengde[at(i)];
      real4 o = 0.0F;
      // What a marginal step can still give: for a positive quantity the part not yet used, for a
      // negative one the amount already taken, which can be called back. With q x a = 20 and 15
      // used, o is 5; a step at -8 gives 8.
      if (q > 0.0F) {
        if (belop < q * a) o = q * a - belop;
      } else if (belop < 0.0F) {
        o = -belop;
      }
      // The step covers the whole rest: with E = -3 and o = 5, U rises by 3 and E becomes 0. With
      // o = 2, U rises by 2, E becomes -1 and the next marginal step is tried. If the marginal
      // steps run out, the remaining deficit stays in E.
      if (o >= -E) {
        U -= E;
        E = 0.0F;
        break;
      }
      U += o;
      E += o;
    }
  }
}

}  // namespace

int BeregnPeriodeverdier(const Periodeinndata& inn, Periodearbeid& arbeid, Perioderesultat& ut) {
  // All sizes are tested once here, before the first result is changed.
  if (!sizes_fit(inn, ut)) return kPeriodeForKort;
  const std::int32_t nmod = inn.nmod;
  const std::int32_t np = inn.np;

  // 1. Clear the discharge and the spill.
  for (std::int32_t m = 1; m <= nmod; ++m) {
    for (std::int32_t k = 1; k <= np; ++k) ut.Q(m, k) = 0.0F;
    // The spill has to start at zero because columns that do not exist are skipped below, and
    // because several balances can be added into the first entry.
    for (std::int32_t s = 1; s <= inn.flomantall; ++s) ut.Sp(m, s) = 0.0F;
  }
  // 2. Level threshold.
  real4 timer = 0.0F;
  for (std::int32_t k = 1; k <= np; ++k) timer += inn.steg.timer[at(k)];
  // The threshold is 2 percent of the stage's hours, for example 3.36 for 168 hours.
  const real4 Vt = 0.02F * timer;

  for (std::int32_t m = 1; m <= nmod; ++m) {
    const PQKurve& kurve = kurve_for(inn, m);
    const std::int32_t seg = inn.kol.AntSegment[at(m)];
    for (std::int32_t k = 1; k <= np; ++k) {
      // 3. Discharge and production.
      const std::int32_t c = inn.kol.KolTapp(m, k);
      real8 sum = 0.0;
      if (c >= 1) {
        // The discharge is spread over seg neighbouring columns, one per curve segment, starting
        // at c.
        for (std::int32_t i = 0; i < seg; ++i) sum += xv(inn, c + i);
      }
      const auto q = static_cast<real4>(sum);
      ut.Q(m, k) = q;
      real4 prod = 0.0F;
      // A negative discharge gives no production and is not looked up in the curve.
      if (q >= 0.0F) {
        const real4 h = inn.steg.timer[at(k)];
        real4 faktor = 0.0F;
        // The curve gets the inverse of the hours; 0 is passed for a period without hours, so
        // nothing is divided by zero.
        PQProduksjon(kurve, q, h > 0.0F ? 1.0F / h : 0.0F, prod, faktor);
        prod *= inn.mod.Fallfaktor[at(m)];
      }
      ut.P(m, k) = prod;
      // 4. Bypass.
      ut.B(m, k) = static_cast<real4>(xv(inn, inn.kol.KolForbi(m, k)) + xv(inn, inn.kol.KolForbiMin(m, k)));
    }
    // 5. Spill.
    for (std::int32_t s = 1; s <= inn.S; ++s) {
      const std::int32_t f = inn.kol.KolFlom(m, s);
      if (f < 1) continue;
      // With fewer spill entries than balances all spill is added up in entry 1: S = 3 and
      // flomantall = 1 give one sum of three columns. Otherwise each balance has its own entry.
      if (inn.flomantall < inn.S) {
        ut.Sp(m, 1) += static_cast<real4>(xv(inn, f));
      } else {
        ut.Sp(m, s) = static_cast<real4>(xv(inn, f));
      }
    }
  }
  // 6. Channels.
  if (inn.kanalflagg) kanaler(inn, ut);
  // 7. Production energy.
  for (std::int32_t k = 1; k <= np; ++k) {
    real4 sum = 0.0F;
    for (std::int32_t m = 1; m <= nmod; ++m) sum += ut.P(m, k);
    ut.Eprod[at(k)] = inn.steg.energifaktor[at(k)] * sum;
    // E is added to and not cleared, so the value the caller puts there is the start of the energy
    // balance.
    ut.E[at(k)] += ut.Eprod[at(k)];
  }
  // 8. Pumps; 9. head terms.
  pumper(inn, arbeid, ut, Vt);
  // The head terms need the flows, powers and producing modules that pumper has just stored, and
  // each module's own production. They therefore come after the pumps and before koblede_grupper
  // moves production between modules.
  if (inn.hodemodus <= 1) BeregnHogdeledd(inn, arbeid, ut);
  // 10. Coupled groups; 11. market.
  koblede_grupper(inn, ut);
  marked(inn, arbeid, ut);
  return kPeriodeOk;
}

void BeregnHogdeledd(const Periodeinndata& inn, Periodearbeid& arbeid, Perioderesultat& ut) {
  const std::int32_t nmod = inn.nmod;
  const std::int32_t np = inn.np;
  const std::int32_t K = inn.npump;
  const Magasinkurvesett& mag = *inn.mod.Magasin;
  const auto n_mod = static_cast<std::size_t>(nmod);
  if (arbeid.areal.size() < n_mod) arbeid.areal.resize(n_mod);
  if (arbeid.kote.size() < n_mod) arbeid.kote.resize(n_mod);

  // 1.-2. Head terms cleared; areas and levels at the end volumes.
  for (std::int32_t m = 1; m <= nmod; ++m) {
    ut.hd[at(m)] = 0.0;
    const Magasinkurve& kv = mag.kurve(m);
    // The point count is held down to what both arrays really contain.
    const std::int32_t n = std::min({kv.nPkt, kv.Vol.has_storage() ? kv.Vol.extent(1) : 0,
                                     kv.Kote.has_storage() ? kv.Kote.extent(1) : 0});
    // A reservoir without a usable curve gets a huge area, so the head terms divided by it
    // practically vanish without a special case in each formula.
    arbeid.areal[at(m)] = 1e20;
    arbeid.kote[at(m)] = 0.0;
    if (n < 1) continue;
    real4 helning = 0.0F;
    const auto v = static_cast<real4>(tilstand(inn, inn.sluttvolum, m));
    arbeid.kote[at(m)] = INTERP_CURVE(n, kv.Vol.span(), kv.Kote.span(), v, helning);
    // A flat segment has no finite area: treated as a reservoir without curve.
    if (helning != 0.0F) arbeid.areal[at(m)] = 1.0 / static_cast<real8>(helning);
  }
  // Same layout as in pumper, with the pump running fastest; the two must be changed together.
  const auto cell = [&](std::int32_t p, std::int32_t k) {
    return static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(K) + at(p);
  };
  // 3. Pumps: head terms and the powers added back.
  for (std::int32_t p = 1; p <= K; ++p) {
    if (inn.kol.KolPumpe(p, 1) < 1) continue;
    const PArray<std::int32_t, 2>& kob = *inn.pumpe.Pumpekobling;
    const std::int32_t ovre = kob(2, p);
    const std::int32_t nedre = kob(3, p);
    real8 F = 0.0;
    for (std::int32_t k = 1; k <= np; ++k) F += arbeid.pumpeflyt[cell(p, k)];
    const real8 d = tilstand(inn, inn.vannverdi, ovre) - tilstand(inn, inn.vannverdi, nedre);
    const real8 cap = inn.pumpe.Pumpekapasitet[at(p)];
    // The head value grows with the pumped volume and the difference in water value. Coefficient
    // 0.5, flow 100, difference 2 and capacity 10 give 0.5 x 100 x 2 / 10 = 10. With an area of
    // 50, the upper reservoir gains 0.2 and a lower one of the same area loses 0.2.
    const real8 Hp = cap > 0.0 ? static_cast<real8>(inn.pumpe.Hodekoeffisient[at(p)]) * F * d / cap : 0.0;
    if (ovre >= 1 && ovre <= nmod) ut.hd[at(ovre)] += Hp / arbeid.areal[at(ovre)];
    if (nedre >= 1 && nedre <= nmod) ut.hd[at(nedre)] -= Hp / arbeid.areal[at(nedre)];
    const std::int32_t n = arbeid.produsent[at(p)];
    if (n >= 1) {
      // The pump power is put back so that the production terms below work on generation alone.
      // Step 5 removes it again under the same conditions, so P ends as pumper left it, apart from
      // rounding.
      for (std::int32_t k = 1; k <= np; ++k) ut.P(n, k) += arbeid.pumpekraft[cell(p, k)];
    }
  }
  // 4. Production terms.
  const auto spenn = [&](std::int32_t m) -> real8 {
    // Reads the first and last curve point directly, so har_kurve must have been true for the
    // module first.
    const Magasinkurve& kv = mag.kurve(m);
    return static_cast<real8>(kv.Kote(kv.nPkt)) - static_cast<real8>(kv.Kote(1));
  };
  const auto har_kurve = [&](std::int32_t m) {
    const Magasinkurve& kv = mag.kurve(m);
    return kv.nPkt >= 1 && kv.Kote.has_storage() && kv.Kote.extent(1) >= kv.nPkt && kv.Vol.has_storage() &&
           kv.Vol.extent(1) >= kv.nPkt;
  };
  for (std::int32_t m = 1; m <= nmod; ++m) {
    if (!har_kurve(m)) continue;
    real8 R = 0.0;
    for (std::int32_t k = 1; k <= np; ++k) {
      // The production's worth, weighted by price and by each load period's share.
      R += static_cast<real8>(ut.P(m, k)) * inn.pris[at(k)] * static_cast<real8>(inn.steg.andel[at(k)]);
    }
    const real8 nominell = mag.Nominellfallhoyde(m);
    const real8 a = static_cast<real8>(inn.mod.Fallfaktor[at(m)]) * nominell;
    // a is a divisor below, so a module without a positive value gets no production terms. Written
    // this way the test also stops a NaN.
    if (!(a > 0.0)) continue;
    // Least level span that counts: 0.0001 of the nominal head, but at least 0.1. A head of 500
    // gives 0.05 and so 0.1; the first part takes over above 1000.
    const real8 z = std::max(0.0001 * nominell, 0.1);
    // The module's own reservoir gets a negative term. With R = 1000, area 50 and a = 100 it is
    // 168 x 1000 / (50 x 1000 x 100) = 0.0336.
    if (z < spenn(m)) ut.hd[at(m)] -= 168.0 * R / (arbeid.areal[at(m)] * 1000.0 * a);
    std::int32_t n = topo(inn, m, 1);
    if (n >= 1 && n <= nmod) {
      const std::int32_t kode = inn.mod.Koblingskode[at(n)];
      // A receiving module with a coupling code from 1 to 199 is passed over for the next one
      // along the topology. This is done once, so a second such module in a row is used as it is.
      if (kode >= 1 && kode <= 199) n = topo(inn, n, 1);
    }
    if (n < 1 || n > nmod || !har_kurve(n)) continue;
    // The receiving reservoir counts only when its level stands above the outlet of m, since only
    // then does it reduce the head there. Its term has the opposite sign and uses its own area.
    if (arbeid.kote[at(n)] > static_cast<real8>(mag.Utlopskote(m)) && spenn(n) > z) {
      ut.hd[at(n)] += 168.0 * R / (a * 1000.0 * arbeid.areal[at(n)]);
    }
  }
  // 5. The pump powers taken off again.
  for (std::int32_t p = 1; p <= K; ++p) {
    // Skips the same pumps as the add-back did; a difference between the two tests would leave P
    // changed.
    if (inn.kol.KolPumpe(p, 1) < 1) continue;
    const std::int32_t n = arbeid.produsent[at(p)];
    if (n < 1) continue;
    for (std::int32_t k = 1; k <= np; ++k) ut.P(n, k) -= arbeid.pumpekraft[cell(p, k)];
  }
}

}  // namespace vardolin
