// The result pack's layouts, written once for both directions.
#include "sddp/packs/result_pack.hpp"

#include <algorithm>
#include <array>

#include "restrictions/startcost/start_cost_data.hpp"
#include "sddp/packs/pack_cursor.hpp"
#include "sddp/state/sddp_state.hpp"
#include "stage/lpbuild/startup.hpp"
#include "stage/solve/breaches.hpp"

namespace vardolin {

namespace {

// A value that is only moved: stored as it comes.
template <class T>
void flytt(PackCursor& c, T* v) {
  // A missing target fails the cursor instead of being passed over: both directions walk one
  // layout, so a value left out on one side would shift every value after it.
  if (v == nullptr) {
    c.fail();
    return;
  }
  c.io(*v);
}

// A block of `n` values that is only moved.
template <class T>
void flytt(PackCursor& c, std::span<T> v, std::int64_t n) {
  // `first(n)` requires n <= size, so a short or unbound span has to fail here. A longer span is
  // fine; only its first n values move.
  if (n < 0 || static_cast<std::int64_t>(v.size()) < n) {
    c.fail();
    return;
  }
  c.io(v.first(static_cast<std::size_t>(n)));
}

// A sum that travels once: the worker packs and zeroes it, the master adds.
template <class T>
void summer(PackCursor& c, T* v) {
  if (v == nullptr) {
    c.fail();
    return;
  }
  // Zeroing right after packing keeps the same amount from being sent again with the worker's next
  // answer.
  if (c.packing()) {
    c.io(*v);
    *v = T{};
  } else {
    // Reads into a local and adds only while the cursor is ok, so a failed read leaves the
    // master's sum unchanged.
    T x{};
    c.io(x);
    if (c.ok()) *v += x;
  }
}

// The binding counts of the stage's slots: the worker packs and zeroes
// LokalKuttbruk, the master adds them to the scores of level 1 of the week.
void kuttbruk(PackCursor& c, SDDPTilstand& t) {
  const std::int32_t f = t.Kuttkapasitet;
  // Every slot's array element and pack position inside: one pass over the
  // contiguous runs (the scores of level 1 of a week lie side by side).
  const std::int64_t p = c.position();
  // Positions are 1-based, offsets into the pack 0-based. With p = 5 and f = 3 the run covers
  // elements 4 to 6, so the pack must hold at least 5 - 1 + 3 = 7 values.
  if (f >= 1 && c.ok() && p >= 1 && p - 1 + f <= static_cast<std::int64_t>(c.pack().size())) {
    double* s = c.pack().data() + (p - 1);
    // Testing slots 1 and f covers the whole run, since the slots between them lie side by side.
    if (c.packing() && pack_inside(t.LokalKuttbruk, {1}) && pack_inside(t.LokalKuttbruk, {f})) {
      std::int32_t* b = &t.LokalKuttbruk(1);
      for (std::int32_t i = 0; i < f; ++i) {
        s[i] = static_cast<double>(b[i]);
        b[i] = 0;
      }
      // The loop wrote straight into the pack, so the cursor must be moved past the f values by
      // hand.
      c.skip(f);
      return;
    }
    if (!c.packing() && pack_inside(t.Lager.Kuttaktivitet, {1, 1, t.Steg}) &&
        pack_inside(t.Lager.Kuttaktivitet, {f, 1, t.Steg})) {
      std::int32_t* a = &t.Lager.Kuttaktivitet(1, 1, t.Steg);
      for (std::int32_t i = 0; i < f; ++i) {
        const double x = s[i];
        // `x != x` holds only for NaN, which then counts as 0. The clamp comes before the cast
        // because converting a double outside the 32-bit range is undefined.
        a[i] += x != x ? 0 : static_cast<std::int32_t>(std::clamp(x, -2147483648.0, 2147483647.0));
      }
      c.skip(f);
      return;
    }
  }
  // Slot by slot when the run could not be taken whole; the first slot outside its array fails the
  // cursor. With f = 0 nothing moves.
  for (std::int32_t i = 1; i <= f; ++i) {
    if (c.packing()) {
      if (!pack_inside(t.LokalKuttbruk, {i})) return c.fail();
      c.io(t.LokalKuttbruk(i));
      t.LokalKuttbruk(i) = 0;
    } else {
      std::int32_t n = 0;
      c.io(n);
      if (!pack_inside(t.Lager.Kuttaktivitet, {i, 1, t.Steg})) return c.fail();
      if (c.ok()) t.Lager.Kuttaktivitet(i, 1, t.Steg) += n;
    }
  }
}

// The price scenario count: the third extent of the volume array when it has storage, otherwise
// the state's own field. It sets how many volumes and week chunks a pack holds, so worker and
// master must arrive at the same number.
std::int32_t pass_prisscenarier(const SDDPTilstand& t) {
  if (t.modell != nullptr && t.modell->magvol != nullptr && t.modell->magvol->has_storage())
    return t.modell->magvol->extent(3);
  return t.PassPrisscenarier;
}

// The forward layout from the binding counts on (types 2 and 3).
void forlengs(PackCursor& c, SDDPTilstand& t, Resultattillegg& v, std::int32_t type) {
  kuttbruk(c, t);
  PArray<double, 4>* magvol = t.modell != nullptr ? t.modell->magvol : nullptr;
  const std::int32_t n = t.AntModuler, nS = pass_prisscenarier(t), s = t.Scenario;
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t p = 1; p <= nS; ++p) {
      // The volumes are stored, not added: on the master they replace the scenario's values for
      // this week.
      if (magvol == nullptr || !pack_inside(*magvol, {i, s, p, t.Steg})) return c.fail();
      c.io((*magvol)(i, s, p, t.Steg));
    }
  // No marker for this block travels. Both sides decide from the task type and `t.Steg`, which
  // must therefore be set before the layout is walked.
  if (type == kOppgaveSluttsim && t.Steg == 1) flytt(c, v.Energiekvivalent, n);
  if (!pack_inside(t.Fkostscen, {s})) return c.fail();
  // The scenario's cost of this week: the master adds the weeks of the
  // scenario, whichever workers solved them.
  summer(c, &t.Fkostscen(s));
  summer(c, &t.Fkost);
  // The unit start-up states at the end of the week (the scenario is the
  // year of the unit-state table); a final-simulation answer also carries
  // the start-up costs its solves added, one value after the states, which
  // the worker zeroes and the master adds to its own sum.
  if (v.Startkost != nullptr && v.Startkost->BrukStartkost && c.ok()) {
    // HentEnhetstilstand works on the pack itself with a 32-bit position, so the cursor's position
    // is handed over and taken back afterwards.
    std::int32_t pos = static_cast<std::int32_t>(c.position());
    const int rc = HentEnhetstilstand(*v.Startkost, t.Steg, s, nS, v.Lastperioder, !c.packing(), false,
                                      type == kOppgaveSluttsim, false, pos, c.pack());
    c.set_position(pos);
    if (rc != 0) c.fail();
  }
}

void baklengs(PackCursor& c, SDDPTilstand& t, std::int32_t arbeider) {
  const std::int32_t L = t.Kuttlengde, j = t.Problem, k = t.Prisnivaa, w = t.Steg;
  // The coefficients in one run when both ends of the column lie inside.
  const bool inne = L >= 1 && (c.packing() ? pack_inside(t.LokalKuttkoeff, {1, j}) && pack_inside(t.LokalKuttkoeff, {L, j})
                                           : pack_inside(t.Baklengsresultat, {1, j, k, w}) &&
                                                 pack_inside(t.Baklengsresultat, {L, j, k, w}));
  if (inne) {
    double* a = c.packing() ? &t.LokalKuttkoeff(1, j) : &t.Baklengsresultat(1, j, k, w);
    c.io(std::span<double>(a, static_cast<std::size_t>(L)));
  }
  // After a whole run this starts at L + 1 and does nothing; otherwise it moves the coefficients
  // one at a time from 1 and fails at the first one outside its array.
  for (std::int32_t i = inne ? L + 1 : 1; i <= L; ++i) {
    double x = c.packing() && pack_inside(t.LokalKuttkoeff, {i, j}) ? t.LokalKuttkoeff(i, j) : 0.0;
    if (c.packing() && !pack_inside(t.LokalKuttkoeff, {i, j})) return c.fail();
    c.io(x);
    if (!c.packing()) {
      if (!pack_inside(t.Baklengsresultat, {i, j, k, w})) return c.fail();
      t.Baklengsresultat(i, j, k, w) = x;
    }
  }
  {
    if (c.packing() ? !pack_inside(t.LokalKuttkonst, {j}) : !pack_inside(t.Baklengskonst, {j, k, w})) return c.fail();
    c.io(c.packing() ? t.LokalKuttkonst(j) : t.Baklengskonst(j, k, w));
  }
  kuttbruk(c, t);
  // The first-week water values: the module vector at the start of the
  // array's value-set and copy dimensions.
  const std::int32_t n = t.AntModuler;
  if (w == 1) {
    // The worker sends its own values, while the master gathers them in a separate sum array.
    PArray<float, 3>& a = c.packing() ? t.Startvannverdi : t.Startvannverdisum;
    const std::int32_t d2 = a.has_storage() ? a.lower(2) : 1, d3 = a.has_storage() ? a.lower(3) : 1;
    for (std::int32_t i = 1; i <= n; ++i) {
      if (!pack_inside(a, {i, d2, d3})) return c.fail();
      summer(c, &a(i, d2, d3));
    }
  } else {
    // Passing over n positions keeps the pack the same length at every stage, so the cost and the
    // start-cut count that follow have fixed places.
    c.skip(n);
  }
  summer(c, &t.Kkost);
  if (c.packing()) {
    if (!pack_inside(t.StartkuttPerSteg, {w})) return c.fail();
    c.io(t.StartkuttPerSteg(w));
  } else {
    // A count per worker, so it replaces the table entry instead of being added. The task pack
    // later sends this entry back to the same worker.
    std::int32_t x = 0;
    c.io(x);
    if (!pack_inside(t.Startkuttabell, {w, arbeider})) return c.fail();
    if (c.ok()) t.Startkuttabell(w, arbeider) = x;
  }
}

int chunk(PackCursor& c, SDDPTilstand& t, Resultattillegg& r) {
  Ukeresultatvisning& v = r.Uke;
  const std::int32_t n = t.AntModuler, P = v.Lastperioder, s = t.Scenario, p = t.Prisscenario;
  flytt(c, v.Overforing);
  if (!c.packing()) {
    // Numbers the solves scenario by scenario: with 3 price scenarios, s = 2 and p = 1 give (2 -
    // 1) * 3 + 1 = 4.
    if (v.Losningsteller != nullptr) *v.Losningsteller = (s - 1) * pass_prisscenarier(t) + p;
    t.Uke = r.Forsteuke - 1 + t.Steg;
  }
  for (std::int32_t i = 1; i <= n; ++i) {
    if (!pack_inside(t.Scenariomagasin, {i, s})) return 1;
    c.io(t.Scenariomagasin(i, s));
  }
  flytt(c, v.Pris, P);
  flytt(c, v.Vannverdi);
  flytt(c, v.Lagretenergi);
  flytt(c, v.Spill);
  flytt(c, v.Periodespill, P);
  flytt(c, v.Ukemengder, 3);
  flytt(c, v.Fastkraft, P);
  flytt(c, v.Brutto, P);
  flytt(c, v.Pumpeforbruk, P);
  flytt(c, v.Prisavhengig, P);
  flytt(c, v.Pumpet, P);
  // Neither this flag nor P travels in the chunk, so both sides must have them set alike or they
  // read different layouts.
  if (v.Detaljert) {
    flytt(c, v.Referansevolum, n);
    // Period outermost, then table, then module: n = 2 and P = 3 give 3 * 3 * 2 = 18 values.
    for (std::int32_t k = 1; k <= P; ++k)
      for (PArray<float, 2>* a : v.Modultabell)
        for (std::int32_t i = 1; i <= n; ++i) {
          if (a == nullptr || !pack_inside(*a, {i, k})) return 1;
          c.io((*a)(i, k));
        }
    flytt(c, v.Flom, n);
    if (v.Tilsig == nullptr) return 1;
    // Only the master sizes the array; on the worker one shorter than n fails in the next step.
    if (!c.packing() && (!v.Tilsig->has_storage() || v.Tilsig->extent(1) != n))
      v.Tilsig->allocate_extents({std::max(n, 0)});
    flytt(c, v.Tilsig->span(), n);
    if (!c.ok()) return 1;
    const std::int64_t lengde = pris_resultat_lengde(v.Prisresultat_n1, v.Prisresultat_n2, P);
    // The price record is moved outside the cursor, so its room is checked here first: `subspan`
    // does no bounds check of its own. Position 11 becomes offset 10.
    const std::int64_t fra = c.position() - 1;
    if (fra < 0 || fra + lengde > static_cast<std::int64_t>(c.pack().size())) return 1;
    if (PakkPrisResultat(v.Prisresultat, v.Prisresultat_n1, v.Prisresultat_n2, P,
                         c.pack().subspan(static_cast<std::size_t>(fra), static_cast<std::size_t>(lengde)),
                         c.packing()) != 0)
      return 1;
    c.skip(lengde);
  }
  summer(c, v.Sluttverdi);
  summer(c, v.Markedsverdi);
  summer(c, v.Sluttenergi);
  summer(c, v.Sluttverdi1);
  summer(c, v.Sluttverdi2);
  if (!pack_inside(t.Prissum, {1})) return 1;
  // Written out instead of using `summer`, because one packed value is added to many entries on
  // the master.
  if (c.packing()) {
    c.io(t.Prissum(1));
    t.Prissum(1) = 0.0f;
  } else {
    float x = 0.0f;
    c.io(x);
    if (c.ok())
      for (float& e : t.Prissum) e += x;
  }
  // Catches a failure in any of the steps above before the pack is touched directly.
  if (!c.ok() || v.Brudd == nullptr) return 1;
  const std::int64_t fra = c.position() - 1;
  if (fra < 0 || fra + 13 > static_cast<std::int64_t>(c.pack().size())) return 1;
  // A span of fixed extent 13 needs exactly that many elements, which the test above ensures.
  RullUkeverdier(*v.Brudd, std::span<double, 13>(c.pack().subspan(static_cast<std::size_t>(fra), 13)), c.packing());
  c.skip(13);
  return 0;
}

std::span<double> pakke(MPIOppgavesett& sett) {
  return {sett.ResultatPakke.data(), static_cast<std::size_t>(sett.ResultatPakke.size())};
}

}  // namespace

int SamleScenarioResultat(SDDPTilstand& t, Resultattillegg& v, std::span<double> pakke, std::int64_t& posisjon,
                          bool pakk) {
  PackCursor c(pakke, pakk, posisjon);
  const int rc = chunk(c, t, v);
  // Written back on failure too, so the caller sees where the cursor stopped.
  posisjon = c.position();
  return rc != 0 || !c.ok() ? 1 : 0;
}

int PakkResultat(SDDPTilstand& t, Resultattillegg& v, MPIOppgavesett& sett, std::int32_t type,
                 std::int64_t* posisjon) {
  if (type < kOppgaveBaklengs || type > kOppgaveSluttsim) return 2;
  // A final-simulation answer continues after its week chunks; starting at 1 would overwrite them.
  PackCursor c(pakke(sett), true, type == kOppgaveSluttsim ? v.Pakkeposisjon : 1);
  if (type == kOppgaveBaklengs)
    baklengs(c, t, 0);
  else
    forlengs(c, t, v, type);
  if (posisjon != nullptr) *posisjon = c.position();
  return c.ok() ? 0 : 1;
}

int PakkUtResultat(SDDPTilstand& t, Resultattillegg& v, MPIOppgavesett& sett, std::int32_t merke,
                   std::int32_t arbeider, std::int64_t* posisjon) {
  // `posisjon` is left untouched in this case.
  if (merke < 1) return 0;
  const MPIOppgave o = oppgave(sett, merke);
  if (o.Type < kOppgaveBaklengs || o.Type > kOppgaveSluttsim) return 2;
  // The layouts address the master's tables through these fields, so they must name the answered
  // task before unpacking starts.
  t.Steg = o.Steg;
  if (o.Type == kOppgaveBaklengs) {
    t.Problem = o.Indeks;
    t.Prisnivaa = o.Prisnivaa;
  } else {
    t.Scenario = o.Indeks;
  }
  PackCursor c(pakke(sett), false);
  if (o.Type == kOppgaveBaklengs) {
    baklengs(c, t, arbeider);
  } else {
    if (o.Type == kOppgaveSluttsim) {
      // Must come before the first chunk, because the view it fills holds the period count and the
      // detail flag that decide the chunk's layout. Forsteuke = 5 and stage 3 give week 7.
      if (v.VelgUke)
        if (const int rc = v.VelgUke(v.Forsteuke - 1 + t.Steg, v.Uke); rc != 0) return rc;
      // A chunk carries no price scenario number, so the worker must have appended its chunks in
      // rising order of p.
      for (std::int32_t p = 1; p <= pass_prisscenarier(t); ++p) {
        t.Prisscenario = p;
        std::int64_t pos = c.position();
        if (SamleScenarioResultat(t, v, c.pack(), pos, false) != 0) return 1;
        c.set_position(pos);
        // The week is stored before the next pass, which unpacks into `v.Uke` again.
        if (v.SkrivUke)
          if (const int rc = v.SkrivUke(t.Scenario, p); rc != 0) return rc;
      }
    }
    // For a final simulation the cursor now stands just after the last chunk, where the worker
    // began this part.
    forlengs(c, t, v, o.Type);
  }
  if (posisjon != nullptr) *posisjon = c.position();
  return c.ok() ? 0 : 1;
}

}  // namespace vardolin
