// The stage input of a week, the start-volume terms and scenario means.
#include "stage/week/week_input.hpp"

#include <algorithm>
#include <string>

#include "assembly/numerics/module_numerics.hpp"
#include "hydro/curves/plant_segments.hpp"
#include "hydro/weekly/weekly_flows.hpp"
#include "util/screen/console_sink.hpp"

namespace vardolin {
namespace {

// Prepares one week's input for the stage. AllokerUkeinndata and AllokerUkearbeid size the records
// and must run first; HentUkedata then fills them in a chain where later steps read earlier
// results, so the order of its steps matters. Results go to u and intermediate lists to w. Most
// lists are numbered by module, but the start and end volume limits and the reference volumes
// follow the state order in Tilstandsrekkefolge. SettStartvolum and SummerScenarier stand apart
// from that chain. Numbers are 1-based, and 0 must be ruled out before it is turned into an offset
// here.
std::size_t at(std::int32_t k) { return static_cast<std::size_t>(k - 1); }

// level(i) = max(lower(i), min(upper(i), level(i) x 0.01 x capacity(i)))
// for i = first..last, 4-byte arithmetic (per cent of capacity to volume).
// The week input keeps its own form of the model assembly's per-cent
// conversion: that one divides by 100, which can differ in the last bit.
void prosent_til_volum(std::int32_t first, std::int32_t last, std::span<real4> level,
                       std::span<const real4> capacity, std::span<const real4> upper, std::span<const real4> lower) {
  for (std::int32_t i = first; i <= last; ++i) {
    // level is per cent on entry and volume on return, so a module must not be converted twice. 50
    // per cent of capacity 200 is 100, cut to 90 by an upper limit of 90. The lower limit is
    // applied last and wins if the two cross.
    const real4 v = level[at(i)] * 0.01F * capacity[at(i)];
    level[at(i)] = std::max(lower[at(i)], std::min(upper[at(i)], v));
  }
}

template <class T>
bool sized(const std::vector<T>& v, std::int32_t n) {
  // The signed comparison accepts a negative n, so HentUkedata tests the counts for that first.
  return static_cast<std::int64_t>(v.size()) >= n;
}

// The (a0, a1, a2) of pump j in the week: the pump week table's entry when
// the week lies in its window, else the model's pump data.
void pump_curve(const UkedataKilder& k, std::int32_t week, std::int32_t j, real4& a0, real4& a1, real4& a2) {
  a0 = a1 = a2 = 0.0F;
  const Pumpeuketabell* t = k.pumpekurver;
  if (t != nullptr && week >= t->Forsteuke && week <= t->Sisteuke &&
      static_cast<std::size_t>(week - t->Forsteuke) < t->UkeListe.size()) {
    // The week picks a list and the list picks the entries, so weeks can share one: in a window
    // from week 10, week 12 uses element 2 of UkeListe. A negative list number becomes a huge
    // unsigned value and fails the next test.
    const auto list = static_cast<std::size_t>(t->UkeListe[static_cast<std::size_t>(week - t->Forsteuke)]);
    if (list < t->Lister.size() && at(j) < t->Lister[list].size()) {
      const std::int32_t e = t->ukepost(week, j);
      // Each entry takes three numbers in Poster, so entry 4 needs at least 12 of them.
      if (e >= 1 && e <= t->Kapasitet && static_cast<std::size_t>(e) * 3 <= t->Poster.size()) {
        a0 = t->post(1, e);
        a1 = t->post(2, e);
        a2 = t->post(3, e);
      }
      // Once the week's list covers the pump, the model's data is not consulted: an entry number
      // out of range leaves the curve at 0, 0, 0.
      return;
    }
  }
  const PArray<float, 2>& c = k.modell.Pumpedata.PumpeKapasitet;
  if (c.has_storage() && j <= c.upper(2)) {
    a0 = c(1, j);
    a1 = c(2, j);
    a2 = c(3, j);
  }
}

}  // namespace

// Sizes every list of u and clears it, so the record can be used again for another model size. The
// counts are stored unclamped; a negative one gives empty lists here and status 1 in HentUkedata.
void AllokerUkeinndata(std::int32_t NMOD, std::int32_t NPUMP, Ukeinndata& u) {
  const auto n = static_cast<std::size_t>(std::max(NMOD, 0));
  const auto p = static_cast<std::size_t>(std::max(NPUMP, 0));
  u.NMOD = NMOD;
  u.NPUMP = NPUMP;
  for (auto* v : {&u.MagMaks, &u.MagMin, &u.UkeQMaks, &u.UkeQMin, &u.UkeForbiMaks, &u.UkeForbiMin, &u.Fallfaktor,
                  &u.AkkEnergiekvivalent})
    v->assign(n, 0.0F);
  u.Pumpekapasitet.assign(p, 0.0F);
  for (auto* v : {&u.VolMinSlutt, &u.VolMaksSlutt, &u.VolMinStart, &u.VolMaksStart, &u.Referansevolum})
    v->assign(n, 0.0);
  // Clearing first gives every module a fresh curve; resizing alone would keep the old ones.
  u.UkePQ.clear();
  u.UkePQ.resize(n);
  u.UkePQRedusert.assign(n, 0);
}

void AllokerUkearbeid(std::int32_t NMOD, std::int32_t NPUMP, Ukearbeid& w) {
  const auto n = static_cast<std::size_t>(std::max(NMOD, 0));
  const auto p = static_cast<std::size_t>(std::max(NPUMP, 0));
  for (auto* v : {&w.Referanseniva, &w.Evalueringsvolum, &w.Nivaa, &w.Invershelning, &w.Energi, &w.Kapasitet})
    v->assign(n, 0.0F);
  w.Lenke.assign(n, 0);
  for (auto* v : {&w.Pumpeenergifaktor, &w.PumpeStoppOvre, &w.PumpeStoppNedre}) v->assign(p, 0.0F);
  w.Pumpekurve.allocate_extents({3, std::max(NPUMP, 0)});
  w.Pumpekurvenr.resize(p);
  // Pump j uses curve j, because HentUkedata copies each pump's curve for the week into column j
  // of Pumpekurve.
  for (std::size_t j = 0; j < p; ++j) w.Pumpekurvenr[j] = static_cast<std::int32_t>(j) + 1;
}

// Returns 0, or 1 on any failure. After a failure past the size tests, u and w may be partly
// filled and the curve set may already point to this week's map.
int HentUkedata(const UkedataValg& valg, UkedataKilder& k, Ukeinndata& u, Ukearbeid& w) {
  Vassdragsmodell& m = k.modell;
  const std::int32_t NMOD = u.NMOD;
  const std::int32_t NPUMP = u.NPUMP;
  // One list stands for each group that the allocation functions size together, so the records
  // must come from them. Hogdevolum is required only when the evaluation volumes are taken from
  // it.
  if (NMOD < 0 || NPUMP < 0 || !sized(u.MagMaks, NMOD) || !sized(u.UkePQ, NMOD) || !sized(u.VolMinSlutt, NMOD) ||
      !sized(u.Pumpekapasitet, NPUMP) || !sized(w.Referanseniva, NMOD) || !sized(w.Lenke, NMOD) ||
      !sized(w.Pumpeenergifaktor, NPUMP) || static_cast<std::int64_t>(k.kapasitet.size()) < NMOD ||
      static_cast<std::int64_t>(k.Tilstandsrekkefolge.size()) < NMOD ||
      (!valg.BrukReferansevolum && static_cast<std::int64_t>(k.Hogdevolum.size()) < NMOD) ||
      !m.Avlopsmodul.has_storage() || m.Avlopsmodul.upper(1) < NMOD ||
      static_cast<std::int64_t>(m.Magasinkurvesett.Magasinkurver.size()) < NMOD ||
      (NPUMP > 0 && (!m.Pumpedata.PumpeModuler.has_storage() || m.Pumpedata.PumpeModuler.upper(2) < NPUMP)))
    return 1;
  const std::int32_t week = valg.uke;
  // The work record may be reused, and a slope from an earlier call must not reach this week's
  // heads.
  std::fill(w.Invershelning.begin(), w.Invershelning.end(), 1.0e10F);

  // 2. The week's curve map becomes the current one.
  // A week the unit week list does not reach would keep the map of an
  // earlier week (or none): its stations would lose their curves unseen.
  PQKurvesett& sett = m.PQKurvesett;
  if (week >= 1 && week <= sett.AntUker && static_cast<std::size_t>(week) <= sett.Uker.size()) {
    // The pointer refers into the curve set itself and is read again for the marks in step 13. A
    // set with no weeks at all is accepted and leaves the pointer as it was.
    sett.Ukekart = &sett.kurvekart(week);
  } else if (sett.AntUker > 0) {
    console_write_line(" Week " + std::to_string(week) + " lies outside the unit week list of weeks 1.." +
                       std::to_string(std::min<std::int64_t>(sett.AntUker, static_cast<std::int64_t>(sett.Uker.size()))) +
                       ": the stations have no curve map for it");
    return 1;
  }

  // 3. Restrictions and week curves.
  const std::span<real4> none;
  // The lists are views, so the call below fills u and w directly. Referanseniva receives per cent
  // of capacity here and becomes a volume only in step 6.
  UkeRestriksjonslister lists{u.MagMaks,     u.MagMin,      w.Referanseniva,   u.UkeQMaks,        u.UkeQMin,
                              u.UkeForbiMaks, u.UkeForbiMin, NPUMP > 0 ? std::span<real4>(w.PumpeStoppOvre) : none,
                              NPUMP > 0 ? std::span<real4>(w.PumpeStoppNedre) : none};
  FyllUkeRestriksjoner(sett, m.DynRestriksjon, week, 1, NMOD, lists, NMOD, NPUMP, u.UkePQ);

  // 4. Linked series and static limits.
  for (std::int32_t i = 1; i <= NMOD; ++i) w.Kapasitet[at(i)] = u.UkePQ[at(i)].QMax;
  // All or nothing: unless Grenseverdi covers every module, the maximum flows of the week's curves
  // serve as the static limits for all of them.
  std::span<const real4> statisk = m.Grenseverdi.has_storage() && m.Grenseverdi.size() >= NMOD
                                       ? std::span<const real4>(m.Grenseverdi.data(), static_cast<std::size_t>(NMOD))
                                       : std::span<const real4>(w.Kapasitet);
  // The factor is 1 here, where ByggUkedata passes the model's Ukefaktor, so these limits are not
  // scaled to weekly volumes.
  if (NMOD > 0 && HentUkeVannforingsgrenser(k.hydro, NMOD, 1, NMOD, week, valg.serieindeks, 1.0F, w.Kapasitet,
                                            statisk, u.UkeQMaks, u.UkeQMin, u.UkeForbiMaks, u.UkeForbiMin) != 0)
    return 1;

  // 6. Evaluation volumes.
  if (valg.BrukReferansevolum) {
    // Needs this week's MagMaks and MagMin, which step 11 may replace.
    prosent_til_volum(1, NMOD, w.Referanseniva, k.kapasitet, u.MagMaks, u.MagMin);
    std::copy_n(w.Referanseniva.begin(), NMOD, w.Evalueringsvolum.begin());
  } else {
    // Step 10 reads reference volumes only for positions after R, so only their modules are
    // converted; with R = 2 and NMOD = 5 these are positions 3, 4 and 5. The others stay in per
    // cent.
    for (std::int32_t p = valg.R + 1; p <= NMOD; ++p) {
      const std::int32_t mod = k.Tilstandsrekkefolge[at(p)];
      if (mod >= 1 && mod <= NMOD) prosent_til_volum(mod, mod, w.Referanseniva, k.kapasitet, u.MagMaks, u.MagMin);
    }
    std::copy_n(k.Hogdevolum.begin(), NMOD, w.Evalueringsvolum.begin());
  }

  // 7. Heads.
  BeregnFallhoyde(1, NMOD, m.Avlopsmodul, w.Evalueringsvolum, m.Magasinkurvesett, u.Fallfaktor, w.Nivaa,
                  w.Invershelning, true, m.Koblingskoder);

  // 8. Pump capacities and energy factors at the evaluation volumes: the
  // week's curve of each pump, then its lift at the head between its upper
  // and lower module (0 outside its stop levels). A pump whose modules lie
  // outside the model keeps the 0 set here.
  const PArray<std::int32_t, 2>& pk = m.Pumpedata.PumpeModuler;
  const std::vector<Magasinkurve>& rc = m.Magasinkurvesett.Magasinkurver;
  for (std::int32_t j = 1; j <= NPUMP; ++j) {
    pump_curve(k, week, j, w.Pumpekurve(1, j), w.Pumpekurve(2, j), w.Pumpekurve(3, j));
    u.Pumpekapasitet[at(j)] = 0.0F;
  }
  if (NPUMP > 0) {
    const std::span<const real4> volum(w.Evalueringsvolum.data(), static_cast<std::size_t>(NMOD));
    UkeKurveverdier(volum, volum, 1.0F, 1, NPUMP, pk, w.Pumpekurvenr, w.Pumpekurve, m.Magasinkurvesett, volum,
                    w.PumpeStoppOvre, w.PumpeStoppNedre, u.Pumpekapasitet);
  }
  // Uses the same curves and volumes as the capacities above. Step 12 needs these factors to scale
  // the module values.
  if (NPUMP > 0)
    BeregnEnergiekvivalent(1, NPUMP, valg.pumpefaktor_r, valg.pumpefaktor_s, pk, w.Pumpekurvenr, w.Pumpekurve, rc,
                           w.Evalueringsvolum, w.Pumpeenergifaktor);

  // 9. Station limits.
  if (!valg.KonveksModell)
    BeregnStasjonsgrenser(m, k.effektgrenser, 1.0F, NMOD, u.Fallfaktor, u.UkeQMin, u.UkeQMaks, valg.tapp_mot_bakke);

  // 10. End-of-week limits and reference volumes.
  const auto small = static_cast<real8>(kSmaaVerdi);
  // p is a position in the state and mod the module there: if position 1 holds module 4, the
  // limits of module 4 are stored first. A position without a valid module keeps its earlier
  // values.
  for (std::int32_t p = 1; p <= NMOD; ++p) {
    const std::int32_t mod = k.Tilstandsrekkefolge[at(p)];
    if (mod < 1 || mod > NMOD) continue;
    u.VolMinSlutt[at(p)] = u.MagMin[at(mod)];
    // Keeps the two limits at least MinVolumavstand apart: with both at 20 and a distance of 0.5,
    // the upper one becomes 20.5.
    u.VolMaksSlutt[at(p)] = std::max(u.VolMinSlutt[at(p)] + valg.MinVolumavstand, static_cast<real8>(u.MagMaks[at(mod)]));
    if (p > valg.R) u.Referansevolum[at(p)] = w.Referanseniva[at(mod)];
    // Comes after the assignment above so that the 0 wins for a reservoir with practically no
    // room.
    if (p > valg.X && u.VolMaksSlutt[at(p)] <= small) u.Referansevolum[at(p)] = 0.0;
  }

  // 11. Start-of-week limits.
  if (week >= 2) {
    // The limits at the start of a week are those at the end of the week before. They are read
    // over this week's MagMaks and MagMin, so the steps that need this week's values must come
    // earlier. Week 1 has no week before it and uses its own limits.
    Tolk_iDynType(NMOD, week - 1, 1, NMOD, 1, u.MagMaks, m.DynRestriksjon);
    Tolk_iDynType(NMOD, week - 1, 1, NMOD, 2, u.MagMin, m.DynRestriksjon);
  }
  for (std::int32_t p = 1; p <= NMOD; ++p) {
    const std::int32_t mod = k.Tilstandsrekkefolge[at(p)];
    if (mod < 1 || mod > NMOD) continue;
    u.VolMinStart[at(p)] = u.MagMin[at(mod)];
    u.VolMaksStart[at(p)] = std::max(u.VolMinStart[at(p)] + valg.MinVolumavstand, static_cast<real8>(u.MagMaks[at(mod)]));
  }

  // 12. Accumulated energy equivalents.
  std::span<const std::int32_t> topology(m.Avlopsmodul.data(), static_cast<std::size_t>(NMOD));
  // Passed as one flat list with three numbers for each pump.
  std::span<const std::int32_t> pumps = NPUMP > 0 ? std::span<const std::int32_t>(pk.data(), static_cast<std::size_t>(3 * NPUMP))
                                                  : std::span<const std::int32_t>();
  // Energi and Lenke are produced here and used by the upstream sum below, which cannot run before
  // this call.
  SkalerModulverdier(1, NMOD, NPUMP, u.UkePQ, topology, pumps, w.Pumpeenergifaktor, w.Energi, w.Lenke, true,
                     u.Fallfaktor);
  // Cleared so that sums from an earlier week are not carried along.
  std::fill_n(u.AkkEnergiekvivalent.begin(), NMOD, 0.0F);
  if (SummerOppstroms(1, NMOD, w.Lenke, std::span<const real4>(w.Energi.data(), static_cast<std::size_t>(NMOD)),
                      u.AkkEnergiekvivalent) != 0)
    return 1;

  // 13. Reduced-curve marks.
  for (std::int32_t i = 1; i <= NMOD; ++i) {
    const PQKurve& c = u.UkePQ[at(i)];
    // Stays 0 when the map has no valid curve for the module, and a week curve with points then
    // counts as changed.
    std::int32_t source_points = 0;
    const PArray<std::int32_t, 1>* map = sett.Ukekart;
    if (map != nullptr && map->has_storage() && i >= map->lower(1) && i <= map->upper(1)) {
      const std::int32_t ci = (*map)(i);
      if (ci >= 1 && ci <= sett.MaksIndeks && static_cast<std::size_t>(ci) < sett.Kurver.size())
        source_points = sett.kurve(ci).nPkt;
    }
    // The mark is -1 when the week's curve has another number of points than its source and a PMax
    // above 0.1. A source of 6 points cut to 4 is marked at PMax 30; 6 against 6 is not.
    u.UkePQRedusert[at(i)] = c.nPkt >= 1 && c.nPkt != source_points && c.PMax > 0.1F ? -1 : 0;
  }
  return 0;
}

void SettStartvolum(std::int32_t n, std::span<real8> target, std::int32_t first_week, std::int32_t last_week,
                    std::span<const real8> V, std::span<const std::int32_t> map, std::int32_t week) {
  const auto value = [&](std::int32_t k, std::int32_t w) -> real8 {
    // V holds n values a week from first_week on: with n = 3 and first_week = 5, k = 2 in week 7
    // is at 2 x 3 + 1 = 7. The 64-bit product cannot overflow, and a place outside V reads as 0.
    const std::int64_t i = static_cast<std::int64_t>(w - first_week) * n + (k - 1);
    return i >= 0 && i < static_cast<std::int64_t>(V.size()) ? V[static_cast<std::size_t>(i)] : 0.0;
  };
  for (std::int32_t k = 1; k <= n && static_cast<std::size_t>(k) <= map.size(); ++k) {
    const std::int32_t t = map[at(k)];
    if (t < 1 || static_cast<std::size_t>(t) > target.size()) continue;
    // The mean of this week's and the next week's value, so 10 and 14 give 12. The last week is
    // taken alone, since a missing next value would read as 0 and halve it. If two entries of map
    // name the same target, the later one stays.
    target[at(t)] = week >= last_week ? value(k, week) : (value(k, week) + value(k, week + 1)) * 0.5;
  }
}

// A holds M values per scenario, one scenario after another: with M = 2 and N = 3, row 2 is read
// at 1, 3 and 5. N must be at least 1, because the mean of no scenarios would be 0 / 0.
void SummerScenarier(std::int32_t N, std::int32_t M, std::span<const real8> A, std::span<real8> B) {
  for (std::int32_t i = 1; i <= M; ++i) {
    real8 s = 0.0;
    for (std::int32_t j = 1; j <= N; ++j) s += A[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(M) + at(i)];
    B[at(i)] = s / static_cast<real8>(N);
  }
}

}  // namespace vardolin
