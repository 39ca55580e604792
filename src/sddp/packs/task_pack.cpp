// The task pack's layout, written once for both directions.
#include "sddp/packs/task_pack.hpp"

#include <algorithm>

#include "restrictions/startcost/start_cost_data.hpp"
#include "sddp/packs/pack_cursor.hpp"
#include "sddp/state/sddp_state.hpp"
#include "stage/lpbuild/startup.hpp"

namespace vardolin {

namespace {

// A contiguous run of `n` elements of `a` starting at `first`, or an empty
// span (and the cursor failed) when it does not lie inside the array.
template <class T, int R>
std::span<T> run(PackCursor& c, PArray<T, R>& a, const std::array<std::int32_t, static_cast<std::size_t>(R)>& first,
                 std::int64_t n) {
  if (n <= 0) return {};
  if (!pack_inside(a, first)) {
    c.fail();
    return {};
  }
  T* p = &std::apply([&](auto... i) -> T& { return a(i...); }, first);
  if (p + n > a.data() + a.size()) {
    c.fail();
    return {};
  }
  return {p, static_cast<std::size_t>(n)};
}

void io_cuts(PackCursor& c, KuttLager& lager, std::int32_t nivaa, std::int32_t steg) {
  const std::int64_t m = lager.Kuttkoeff.has_storage() ? lager.Kuttkoeff.extent(1) : 0;
  const std::int64_t f = lager.Kuttkonst.has_storage() ? lager.Kuttkonst.extent(1) : 0;
  c.io(run(c, lager.Kuttkoeff, {1, 1, nivaa, steg}, m * f));
  if (!c.ok()) return;
  c.io(run(c, lager.Kuttkonst, {1, nivaa, steg}, f));
}

// The volumes of scenario (or trial state) j at the end and the start of
// week `steg`, every price scenario.
void io_volumes(PackCursor& c, PArray<double, 4>* magvol, std::int32_t j, std::int32_t steg) {
  if (magvol == nullptr) {
    c.fail();
    return;
  }
  const std::int32_t r = magvol->extent(1), s = magvol->extent(3);
  for (const std::int32_t uke : {steg, steg - 1})
    for (std::int32_t p = 1; p <= s; ++p) c.io(run(c, *magvol, {1, j, p, uke}, r));
}

float* element(PArray<float, 2>* a, std::int32_t i, std::int32_t j) {
  return a != nullptr && pack_inside(*a, {i, j}) ? &(*a)(i, j) : nullptr;
}

// The unit start-up states at the end of the week before the task's week
// of scenario (backward: trial state) t.Scenario, every price scenario.
// The unit-state table's year (its third index) is the inflow year's
// position among the scenarios, which is the scenario number itself.
void io_startup(PackCursor& c, const SDDPTilstand& t, Oppgavetillegg& v, std::int32_t s) {
  if (v.Startkost == nullptr || !v.Startkost->BrukStartkost || !c.ok()) return;
  std::int32_t p = static_cast<std::int32_t>(c.position());
  const int rc = HentEnhetstilstand(*v.Startkost, t.Steg, t.Scenario, s, v.Lastperioder,
                                    !c.packing(), true, false, v.SerieSimulering, p, c.pack());
  c.set_position(p);
  if (rc != 0) c.fail();
}

void io_head(PackCursor& c, SDDPTilstand& t, std::int32_t arbeider) {
  c.io(SDDPSkjema.OmkjoringHkorr);
  c.io(SDDPSkjema.NyIterasjon);
  std::int32_t antkutt = pack_inside(t.Lager.AntKutt, {t.Steg}) ? t.Lager.AntKutt(t.Steg) : 0;
  c.io(antkutt);
  double startkutt = 0.0;
  if (c.packing()) {
    if (pack_inside(t.Startkuttabell, {t.Steg, arbeider})) startkutt = t.Startkuttabell(t.Steg, arbeider);
    c.io(startkutt);
    return;
  }
  c.io(startkutt);
  if (pack_inside(t.Lager.AntKutt, {t.Steg})) t.Lager.AntKutt(t.Steg) = antkutt;
  if (startkutt > 0.2 && pack_inside(t.StartkuttPerSteg, {t.Steg})) {
    std::int32_t n = 0;
    PackCursor les(std::span<double>(&startkutt, 1), false);
    les.io(n);
    t.StartkuttPerSteg(t.Steg) = n;
  }
}

// The current trial state and price scenario of backward problem p.
void velg_problem(SDDPTilstand& t) {
  const std::int32_t q = std::max(t.AntTilsigsutfall, 1);
  t.Scenario = (t.Problem - 1) / q + 1;
  t.Prisscenario = (t.Problem - 1) % q + 1;
}

// True when the pack being written already holds the cut block a task of
// `type` in week `steg` (backward: at level `nivaa`) carries, from its
// packing before; otherwise the pack's entry is taken (or a free one) and
// set again by husk_kutt once the block is written.
bool kutt_i_pakken(const PackCursor& c, Oppgavetillegg& v, std::int32_t type, std::int32_t steg, std::int32_t nivaa,
                   std::int64_t m, std::int64_t f, std::int64_t u) {
  Oppgavetillegg::Kuttblokker& km = v.Kuttminne;
  km.venter = -1;
  if (!km.bruk || !c.packing()) return false;
  const double* pakke = c.pack().data();
  const std::int32_t slag = type == kOppgaveBaklengs ? 1 : 2;  // forward and final-simulation blocks are alike
  const Oppgavetillegg::Kuttblokk ny{nullptr, slag, steg, slag == 1 ? nivaa : 0, m, f, u};
  std::int64_t ledig = -1;
  for (std::size_t i = 0; i < km.pakker.size(); ++i) {
    Oppgavetillegg::Kuttblokk& k = km.pakker[i];
    if (k.pakke == nullptr) {
      if (ledig < 0) ledig = static_cast<std::int64_t>(i);
      continue;
    }
    if (k.pakke != pakke) continue;
    if (k.type == ny.type && k.steg == ny.steg && k.nivaa == ny.nivaa && k.m == m && k.f == f && k.u == u) return true;
    k = ny;
    km.venter = static_cast<std::int64_t>(i);
    return false;
  }
  if (ledig < 0) {
    ledig = static_cast<std::int64_t>(km.pakker.size());
    km.pakker.push_back(ny);
  }
  km.pakker[static_cast<std::size_t>(ledig)] = ny;
  km.venter = ledig;
  return false;
}

// Master: whether worker `arbeider` holds the cut block a task of `type`
// in week `steg` (backward: at level `nivaa`) carries, from its task
// before; then the block is left out of the pack.
bool kutt_hos_arbeider(const Oppgavetillegg& v, std::int32_t arbeider, std::int32_t type, std::int32_t steg,
                       std::int32_t nivaa, std::int64_t m, std::int64_t f, std::int64_t u) {
  const Oppgavetillegg::Kuttblokker& km = v.Kuttminne;
  if (!km.bruk || arbeider < 1 || static_cast<std::size_t>(arbeider) > km.arbeidere.size()) return false;
  const Oppgavetillegg::Kuttblokk& k = km.arbeidere[static_cast<std::size_t>(arbeider - 1)];
  const std::int32_t slag = type == kOppgaveBaklengs ? 1 : 2;
  return k.type == slag && k.steg == steg && k.nivaa == (slag == 1 ? nivaa : 0) && k.m == m && k.f == f && k.u == u;
}

// Master: worker `arbeider` takes in the block of this task with it.
void husk_arbeider(Oppgavetillegg& v, std::int32_t arbeider, std::int32_t type, std::int32_t steg, std::int32_t nivaa,
                   std::int64_t m, std::int64_t f, std::int64_t u) {
  Oppgavetillegg::Kuttblokker& km = v.Kuttminne;
  if (!km.bruk || arbeider < 1) return;
  if (km.arbeidere.size() < static_cast<std::size_t>(arbeider)) km.arbeidere.resize(static_cast<std::size_t>(arbeider));
  const std::int32_t slag = type == kOppgaveBaklengs ? 1 : 2;
  km.arbeidere[static_cast<std::size_t>(arbeider - 1)] =
      Oppgavetillegg::Kuttblokk{nullptr, slag, steg, slag == 1 ? nivaa : 0, m, f, u};
}

// Master: the pack being written no longer holds a cut block where a
// block lies (its positions carry the rest of the layout).
void glem_pakkens_kutt(const PackCursor& c, Oppgavetillegg& v) {
  for (Oppgavetillegg::Kuttblokk& k : v.Kuttminne.pakker)
    if (k.pakke == c.pack().data()) k = Oppgavetillegg::Kuttblokk{};
  v.Kuttminne.venter = -1;
}

void husk_kutt(const PackCursor& c, Oppgavetillegg& v) {
  Oppgavetillegg::Kuttblokker& km = v.Kuttminne;
  if (km.bruk && c.packing() && c.ok() && km.venter >= 0 && static_cast<std::size_t>(km.venter) < km.pakker.size())
    km.pakker[static_cast<std::size_t>(km.venter)].pakke = c.pack().data();
  km.venter = -1;
}

int layout(PackCursor& c, SDDPTilstand& t, Oppgavetillegg& v, std::int32_t type, std::int32_t arbeider) {
  PArray<double, 4>* magvol = t.modell != nullptr ? t.modell->magvol : nullptr;
  const std::int32_t s = magvol != nullptr ? magvol->extent(3) : 0;
  if (type == kOppgaveBaklengs) velg_problem(t);
  if (type == kOppgaveSluttsim) {
    if (!c.packing()) t.Sluttsimulering = true;
    t.Uke = v.Forsteuke - 1 + t.Steg;
  }
  io_head(c, t, arbeider);
  const std::int64_t m = t.Lager.Kuttkoeff.has_storage() ? t.Lager.Kuttkoeff.extent(1) : 0;
  const std::int64_t f = t.Lager.Kuttkonst.has_storage() ? t.Lager.Kuttkonst.extent(1) : 0;
  const std::int32_t u = t.Lager.Kuttkonst.has_storage() ? t.Lager.Kuttkonst.extent(2) : 0;
  // Whether the cut block follows: the master leaves it out for a worker
  // that holds it; the worker's cut store then stays as it is.
  bool blokk = true;
  if (c.packing()) {
    blokk = !kutt_hos_arbeider(v, arbeider, type, t.Steg, t.Prisnivaa, m, f, u);
    if (!blokk) glem_pakkens_kutt(c, v);
  }
  c.io(blokk);
  if (c.packing() && blokk) husk_arbeider(v, arbeider, type, t.Steg, t.Prisnivaa, m, f, u);
  if (c.packing()) v.Sendelengde = 0;
  if (type == kOppgaveBaklengs) {
    if (!blokk) {
    } else if (kutt_i_pakken(c, v, type, t.Steg, t.Prisnivaa, m, f, u)) {
      c.skip(m * f + f);
    } else {
      io_cuts(c, t.Lager, t.Prisnivaa, t.Steg);
      husk_kutt(c, v);
    }
    io_volumes(c, magvol, t.Scenario, t.Steg);
    // The backward problem starts its units from the trial state's running
    // states of the week before; a worker that did not solve that forward
    // week holds another task's states there.
    io_startup(c, t, v, s);
    c.io(t.Stoppet);
    if (t.Stoppet) {
      c.io(t.AntProvetilstander);
      if (!c.packing() && v.Tilleggsscenario != nullptr && !v.Tilleggsscenario->has_storage())
        v.Tilleggsscenario->allocate_extents({std::max(t.AntProvetilstander, 0), std::max(v.AntKuttuker, 0)});
      if (v.Tilleggsscenario != nullptr && pack_inside(*v.Tilleggsscenario, {t.Scenario, t.Steg}))
        c.io((*v.Tilleggsscenario)(t.Scenario, t.Steg));
      else
        c.fail();
    }
    if (c.packing() && !blokk) v.Sendelengde = c.position() - 1;
    return c.ok() ? 0 : 1;
  }
  if (!blokk) {
  } else if (kutt_i_pakken(c, v, type, t.Steg, 0, m, f, u)) {
    c.skip((m * f + f) * u);
  } else {
    for (std::int32_t l = 1; l <= u; ++l) c.io(run(c, t.Lager.Kuttkoeff, {1, 1, l, t.Steg}, m * f));
    if (u > 0) c.io(run(c, t.Lager.Kuttkonst, {1, 1, t.Steg}, f * u));
    husk_kutt(c, v);
  }
  io_volumes(c, magvol, t.Scenario, t.Steg);
  if (type == kOppgaveSluttsim) {
    const std::int32_t k = t.Hkorrdata.has_storage() ? t.Hkorrdata.extent(1) : 0;
    c.io(run(c, t.Hkorrdata, {1, t.Uke}, k));
    if (t.Steg > 1) {
      for (std::int32_t p = 1; p <= s; ++p) {
        float* e = element(v.Startenergi, t.Scenario, p);
        float* o = element(v.Overforing, p, t.Scenario);
        if (e == nullptr || o == nullptr) {
          c.fail();
          break;
        }
        c.io(*e);
        c.io(*o);
      }
    }
  }
  io_startup(c, t, v, s);
  if (c.packing() && !blokk) v.Sendelengde = c.position() - 1;
  return c.ok() ? 0 : 1;
}

std::span<double> pakke(MPIOppgavesett& sett) {
  return {sett.OppgavePakke.data(), static_cast<std::size_t>(sett.OppgavePakke.size())};
}

}  // namespace

std::int32_t LesOppgave(const MPIOppgavesett& sett, std::int32_t indeks, SDDPTilstand& t) {
  if (indeks <= 0) return kOppgaveSlutt;
  const MPIOppgave o = oppgave(sett, indeks);
  switch (o.Type) {
    case kOppgaveBaklengs:
      t.Steg = o.Steg;
      t.Problem = o.Indeks;
      t.Prisnivaa = o.Prisnivaa;
      return o.Type;
    case kOppgaveForlengs:
    case kOppgaveSluttsim:
      t.Steg = o.Steg;
      t.Scenario = o.Indeks;
      return o.Type;
    default:
      return kOppgaveSlutt;
  }
}

int PakkOppgave(SDDPTilstand& t, Oppgavetillegg& v, MPIOppgavesett& sett, std::int32_t arbeider,
                std::int32_t indeks, std::int32_t fase, std::int64_t* posisjon) {
  const MPIOppgave o = oppgave(sett, indeks);
  if (o.Type != fase || fase < kOppgaveBaklengs || fase > kOppgaveSluttsim) return 2;
  (void)LesOppgave(sett, indeks, t);
  PackCursor c(pakke(sett), true);
  const int rc = layout(c, t, v, fase, arbeider);
  sett.Sendelengde = rc == 0 ? v.Sendelengde : 0;
  if (posisjon != nullptr) *posisjon = c.position();
  return rc;
}

int PakkUtOppgave(SDDPTilstand& t, Oppgavetillegg& v, MPIOppgavesett& sett, std::int32_t type,
                  std::int64_t* posisjon) {
  if (type < kOppgaveBaklengs || type > kOppgaveSluttsim) return 2;
  PackCursor c(pakke(sett), false);
  const int rc = layout(c, t, v, type, 0);
  if (posisjon != nullptr) *posisjon = c.position();
  return rc;
}

}  // namespace vardolin
