// Pass set-up and tear-down.
#include "sddp/state/pass_setup.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "config/parameters/sddp_parameters.hpp"
#include "sddp/cutfile/start_states_file.hpp"
#include "sddp/workfiles/run_mode_files.hpp"
#include "util/files/files.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

// Clears the values in place and keeps the storage and its extents.
template <class T, int R>
void zero(PArray<T, R>& a) {
  std::fill(a.begin(), a.end(), T{});
}

// Allocates `a` with the extents when it has no storage yet.
template <class T, int R>
void keep_or_allocate(PArray<T, R>& a, const typename PArray<T, R>::Bounds& ext) {
  // The extents matter only at the first allocation. An array that already has storage keeps its
  // old size and contents, so a change of dimensions needs a release first, and a caller that
  // needs zeros must clear the array itself.
  if (!a.has_storage()) a.allocate_extents(ext);
}

// Looks up a 1-based entry and gives 0 for an index outside the list. As 0 is itself outside the
// range, a missing module number passed on to value_of yields 0 there too.
std::int32_t count_of(std::span<const std::int32_t> s, std::int32_t i) {
  return i >= 1 && i <= static_cast<std::int32_t>(s.size()) ? s[static_cast<std::size_t>(i - 1)] : 0;
}

float value_of(std::span<const float> s, std::int32_t i) {
  return i >= 1 && i <= static_cast<std::int32_t>(s.size()) ? s[static_cast<std::size_t>(i - 1)] : 0.0f;
}

}  // namespace

// Sets up the state for one pass from the model and the counts already in t; t.modell must be set.
// The order of the steps matters: the tolerances are read again for the inflow-state rows, the cut
// store must exist before the run mode is chosen, and the start reservoirs read last overwrite the
// trial states restored earlier.
void InitSDDPPass(SDDPTilstand& t) {
  SDDPModell& m = *t.modell;
  const std::int32_t M = t.AntModuler;
  const std::int32_t V = t.AntTilstandsvar;
  const std::int32_t T = t.AntScenarier;
  const std::int32_t S = t.AntPrisscenarier;
  const std::int32_t E = t.AntTilsigsutfall;
  const std::int32_t U = t.AntPrisnivaa;
  const std::int32_t C = t.Kuttkapasitet;
  const std::int32_t W = t.AntUker;
  // Held to at least 1 so that the per-process tables have a column even when no process count is
  // set.
  const std::int32_t P = std::max(MPIProsess.AntProsesser, 1);
  // Backward solves per week and price level, one for each pair of scenario and inflow outcome: 10
  // scenarios and 5 outcomes give 50.
  const std::int32_t TE = T * E;
  // Without a total period in the run control the pass covers weeks 1 to W.
  const Ukeperiode total = m.Kjorekontroll && m.Kjorekontroll->Totalperiode ? *m.Kjorekontroll->Totalperiode
                                                                              : Ukeperiode{1, W, W};
  // The two run codes that get the convergence data in step 7 and the cut-room check in step 17.
  const bool codes01 = m.Kjorekode == kStartUtenKutt || m.Kjorekode == kFortsettMedKutt;

  // 1.-3. Flags and counts.
  t.TavoMaksvolum.allocate_extents({M});
  t.Hogdeomkjoring = false;
  t.AntProvetilstander = 5;
  std::fill(t.Kuttiterasjon.begin(), t.Kuttiterasjon.end(), -1);
  t.AntSluttprisnivaa = m.AntSluttprisnivaa;
  bool clamped = false;
  t.Midtnivaa = midtnivaa(t.AntSluttprisnivaa, U, clamped);
  if (clamped) {
    trace_add_warning(kFeilPassoppsett, "Midtnivaa held to the price levels of a week: " +
                                            std::to_string(t.AntSluttprisnivaa) + " end price levels, " +
                                            std::to_string(U) + " price levels");
  }
  // Capped before use: the same figure is the reserve given to the run mode and is subtracted from
  // the cut capacity in step 17.
  t.AntTilleggsfaktorer = std::min(t.AntTilleggsfaktorer, kMaksTilleggsfaktorer);

  // 4.-5. Column descriptor and calibration table.
  AllokerIterasjonsdata(t.Iterasjonsdata, m.Tilsigsindekslengde);
  if (m.Kjorekontroll && from_logical(m.Kjorekontroll->Kalibrering) && m.Kal_prispunkter >= 1) {
    t.Kalibreringstabell.allocate_extents({m.Kal_prispunkter, m.AntLastperioder, m.Kal_segmenter});
    if (m.Kalibreringsverdi) {
      for (std::int32_t k = 1; k <= m.Kal_segmenter; ++k)
        for (std::int32_t j = 1; j <= m.AntLastperioder; ++j)
          for (std::int32_t i = 1; i <= m.Kal_prispunkter; ++i) t.Kalibreringstabell(i, j, k) = m.Kalibreringsverdi(i, j, k);
    }
  }

  // 6. Solver inputs and counters.
  t.AntBru1 = SDDPParametre.ANTBRU1;
  zero(t.Kuttvalgliste);
  t.Stoppet = false;
  t.Sluttsimulering = false;
  t.LPStatus = 0;
  if (m.Feilstatus) *m.Feilstatus = 0;
  // The first input tolerance decides for the whole set. If it is 0 all eight standard values
  // apply; otherwise all eight inputs are taken as they stand, including any zeros among them.
  const bool defaults = SDDPParametre.TOLINN[0] == 0.0f;
  for (int k = 0; k < 8; ++k) {
    t.LPToleranser[k] = defaults ? kStandardLPToleranser[k] : static_cast<double>(SDDPParametre.TOLINN[static_cast<std::size_t>(k)]);
  }
  t.LPToleranse1 = static_cast<float>(t.LPToleranser[0]);
  t.LPSolVerdi = -1.0;
  if (t.Periodetabell.has_storage()) {
    // Clears one entry per load period but never past the table: 4 periods in a table of 10 clear
    // the first 4. The max below keeps a negative count from reaching the fill.
    const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(m.AntLastperioder, t.Periodetabell.size()));
    std::fill_n(t.Periodetabell.begin(), std::max(n, 0), 0);
  }
  zero(t.Tilstandsvektor1);
  zero(t.Tilstandsvektor2);
  t.AntVerdisett = 1;

  // 7. Data of the convergence measure (not for a pure simulation).
  if (codes01) {
    const std::int32_t N = t.AntMaalmagasin;
    t.Magasinkapasitet.allocate_extents({N});
    t.Magasinvekt.allocate_extents({N});
    float sum = 0.0f;
    for (std::int32_t i = 1; i <= N; ++i) {
      // Goes from measure reservoir to module number, then to that module's capacity and weight. A
      // module outside the lists counts as 0 in the sum.
      const std::int32_t mod = count_of(m.Maalmagasin, i);
      t.Magasinkapasitet(i) = value_of(m.Modulkapasitet, mod);
      t.Magasinvekt(i) = value_of(m.Modulvekt, mod);
      // Capacities of 100 and 40 with weights 0.5 and 1 add up to 90.
      sum += t.Magasinkapasitet(i) * value_of(m.Modulvekt, mod);
    }
    t.VektetKapasitet = sum;
    t.VektetKapasitet0 = sum;
    t.ForrigeMagvol.allocate_extents({N, T, S, W});
  }

  // 8.-9. First-week water values and the pass's work vectors.
  if (m.TavoUttak) {
    t.Startvannverdi.allocate({1, 1, 0}, {M, 1, T + 1});
    t.Startvannverdisum.allocate({1, 1, 0}, {M, 1, T + 1});
    t.Startvolumkopi.allocate({1, 0}, {M, T + 1});
  } else {
    t.Startvannverdi.allocate({1, 1, 0}, {M, 1, 1});
    t.Startvannverdisum.allocate({1, 1, 0}, {M, 1, 1});
    t.Startvolumkopi.allocate({1, 0}, {M, 1});
  }
  t.Prissum.allocate_extents({1});
  t.ProveVolum.allocate_extents({V});
  t.Stegvektor1.allocate_extents({m.Arbeidsvektorlengde});
  t.Stegvektor2.allocate_extents({m.Arbeidsvektorlengde});
  t.Stegvektor3.allocate_extents({m.Arbeidsvektorlengde});
  t.Stegvektor4.allocate_extents({m.Arbeidsvektorlengde});
  t.Periodeindeks.allocate_extents({V * m.AntLastperioder + 1});

  // 10. The cut store: empty at the start of every pass.
  t.AntKuttmagasin = m.AntKuttmagasin;
  // Length of one cut's coefficient column: inflow terms, cut reservoirs and start-up terms
  // together. With 4, 20 and 3 it is 27. The step tables and backward results below take their
  // first extent from it.
  t.Kuttlengde = m.AntTilsigsledd + t.AntKuttmagasin + t.AntStartledd;
  const std::int32_t L = t.Kuttlengde;
  // The dimensions go into the store before AllokerKuttLager is called, since that call is given
  // nothing but the store.
  t.Lager.AntKuttmagasin = t.AntKuttmagasin;
  t.Lager.AntTilsigsledd = m.AntTilsigsledd;
  t.Lager.AntStartledd = t.AntStartledd;
  t.Lager.Kuttkapasitet = C;
  t.Lager.AntPrisnivaa = U;
  t.Lager.Forsteuke = total.forste;
  t.Lager.Sisteuke = total.siste;
  t.Lager.AntKuttuker = W;
  AllokerKuttLager(t.Lager);  // every slot empty, AntKutt 0
  // Released first so that a table from an earlier pass does not remain when TavoUttak is off.
  t.TavoKuttdata.release();
  if (m.TavoUttak) t.TavoKuttdata.allocate_extents({t.AntKuttmagasin, C, U, m.AntTavoUker});
  keep_or_allocate(t.StegKuttkoeff, {L, TE, U});
  keep_or_allocate(t.StegKuttkonst, {TE, U});
  keep_or_allocate(t.Baklengsresultat, {L, TE, U, W});
  keep_or_allocate(t.Baklengskonst, {TE, U, W});
  // These two may have kept their storage from the pass before, so the old results are cleared
  // explicitly.
  zero(t.Baklengsresultat);
  zero(t.Baklengskonst);
  t.TavoKuttkoeff.allocate_extents({L, C});
  t.TavoKuttkonst.allocate_extents({C});
  t.TavoKuttvolum.allocate_extents({V, C});
  t.TavoReferansevolum.allocate_extents({V});
  keep_or_allocate(t.LokalKuttkoeff, {L, TE});
  keep_or_allocate(t.LokalKuttkonst, {TE});
  keep_or_allocate(t.Kuttbruk, {C, P});
  keep_or_allocate(t.LokalKuttbruk, {C});
  keep_or_allocate(t.StartkuttPerSteg, {W});
  keep_or_allocate(t.Startkuttabell, {W, P});
  keep_or_allocate(t.Tilsigsvektor1, {m.Tilsigsindekslengde});
  keep_or_allocate(t.Tilsigsvektor2, {m.Tilsigsindekslengde});
  // Same reason as above: the cut-use counts and start cuts must not carry over when the storage
  // was kept.
  zero(t.Kuttbruk);
  zero(t.StartkuttPerSteg);
  zero(t.Startkuttabell);

  // 11. Weekly maximum of the current area's series object.
  t.Ukemaks.allocate_bounds({total.forste}, {total.siste});
  if (m.Serie_tilstede && m.Serieverdi) {
    for (std::int32_t s = 1; s <= T; ++s) {
      // A scenario reaches the series through its year; each week keeps the largest value met over
      // the scenarios.
      const std::int32_t year = count_of(m.Scenarioaar, s);
      for (std::int32_t w = total.forste; w <= total.siste; ++w) t.Ukemaks(w) = std::max(t.Ukemaks(w), m.Serieverdi(year, w));
    }
  }

  // 12. Every pass starts from the same trial states.
  if (m.magvol && t.MagvolStart.has_storage() && m.magvol->size() == t.MagvolStart.size()) {
    std::copy(t.MagvolStart.begin(), t.MagvolStart.end(), m.magvol->begin());
  }

  // 13. Inflow-state rows.
  if (V > M) {
    for (std::int32_t r = M + 1; r <= V; ++r) {
      t.Tilstandsvektor3(r) = 0.0;
      // Uses the second LP tolerance set in step 6 as the starting value, and the loop below adds
      // the module contributions. Modules that share a row add up: a tolerance of 0.001 with
      // additions 2 and 3 gives 5.001.
      t.Tilstandsvektor4(r) = t.LPToleranser[1];
    }
    for (std::int32_t j = 1; j <= M; ++j) {
      const std::int32_t r = count_of(m.Modulrad, j);
      if (r > M && r <= V) t.Tilstandsvektor4(r) += static_cast<double>(value_of(m.Modulrad_tillegg, j));
    }
    if (m.magvol && m.magvol->has_storage() && T >= 1 && S >= 1) {
      // Clears these rows only for the first scenario and first price scenario in the first week
      // plane.
      for (std::int32_t r = M + 1; r <= V; ++r) (*m.magvol)(r, 1, 1, m.magvol->lower(4)) = 0.0;
    }
  }

  // 14.-15.
  std::fill(t.Modulfaktor.begin(), t.Modulfaktor.end(), 1.0f);
  if (t.StegTilstander.has_storage()) {
    // Stage 0 has a single state, while each week after it has one per scenario.
    t.StegTilstander(0) = 1;
    for (std::int32_t w = 1; w <= W; ++w) t.StegTilstander(w) = T;
  }
  keep_or_allocate(t.Scenariomagasin, {M, T});
  // Indexed by absolute week, like the weekly maximum, so the second bound runs over the run
  // period and not from 1.
  if (!t.Hkorrdata.has_storage()) t.Hkorrdata.allocate_bounds({1, total.forste}, {M, total.siste});

  // 16. The run mode: cuts of an earlier run and the work files.
  KjormodusValg valg;
  valg.KJORMODUS = m.Kjorekode;
  valg.les_kutt = m.Kjorekontroll ? from_logical(m.Kjorekontroll->NyeKutt) : false;
  valg.periode = total;
  valg.NMAG = M;
  valg.kuttkapasitet = C;
  valg.reserve = t.AntTilleggsfaktorer;
  valg.nohead = m.IngenHogde;
  valg.newhead = m.NyHogde;
  valg.last_inn_volum = t.Omkjoring;
  valg.startvolum = m.Startvolum;
  valg.egen_prosess = MPIProsess.ProsessNr;
  valg.master = 0;
  // The plan carries these two flags both ways: they are put in before VelgKjormodus and read back
  // after it.
  t.Plan.hogdekorreksjon = t.Hogdebryter;
  t.Plan.VolumInnlest = t.MagvolInnlest;
  const std::int32_t window_first = m.Kjorekontroll ? m.Kjorekontroll->KuttForsteUke : total.forste;
  const std::int32_t window_last = m.Kjorekontroll ? m.Kjorekontroll->KuttSisteUke : total.siste;
  // Readers supplied by the model take precedence if either one is set. Otherwise they are built
  // around the cut store, limited to the week window of the run control or, without one, to the
  // whole period.
  const KjormodusFiler files = m.Kjormodusfiler.les_kuttfil || m.Kjormodusfiler.les_ukefil
                                   ? m.Kjormodusfiler
                                   : kjormodus_filer(t.Lager, window_first, window_last, m.Modulnummer,
                                                     m.Kuttmoduler, m.Modulnummer, m.Modulkapasitet);
  t.Modusstatus = VelgKjormodus(valg, files, t.Lager.AntKutt.span(), t.Plan);
  t.Hogdebryter = t.Plan.hogdekorreksjon;
  // Cuts count as read only when they were asked for and the plan was not refused.
  t.KuttInnlest = valg.les_kutt && t.Modusstatus != kPlanUmulig;
  t.BrukerHkorr = t.Plan.HkorrInnlest;
  t.HkorrFra = t.Plan.HkorrForste;
  t.HkorrTil = t.Plan.HkorrSiste;
  t.MagvolInnlest = t.Plan.VolumInnlest;
  t.MagvolFra = t.Plan.VolumForste;
  t.MagvolTil = t.Plan.VolumSiste;
  t.Kuttkode = t.Plan.Kuttkode;
  t.Hogdekode = t.Plan.Hogdekode;
  t.Kuttgrense = t.Plan.kuttgrense;
  // A pass that is itself a rerun does not ask for another, which stops the reruns from repeating.
  t.Hogdeomkjoring = t.Plan.Nykjoring && !t.Omkjoring;
  // Can only raise the flag, which step 6 lowered.
  if (t.Plan.RenSimulering) t.Sluttsimulering = true;
  // Head-correction terms as the choice leaves them: the modules of each
  // week of the run period in turn, from its first week.
  {
    std::size_t at = 0;
    for (std::int32_t w = total.forste; w <= total.siste; ++w) {
      // The position advances for entries that are not stored too, so the list stays aligned with
      // week and module. With 3 modules, module 2 of the second week is position 4. Positions past
      // the end of the list give 0.
      for (std::int32_t j = 1; j <= M; ++j, ++at) {
        const double v = at < t.Plan.Hogdekorreksjon.size() ? t.Plan.Hogdekorreksjon[at] : 0.0;
        if (w >= t.Hkorrdata.lower(2) && w <= t.Hkorrdata.upper(2) && j <= t.Hkorrdata.extent(1)) t.Hkorrdata(j, w) = v;
      }
    }
  }
  if (t.MagvolInnlest && t.Magvoldata.has_storage()) {
    std::size_t at = 0;
    for (std::int32_t w = t.MagvolFra; w <= t.MagvolTil; ++w) {
      for (std::int32_t j = 1; j <= M; ++j, ++at) {
        // Unlike the head-correction terms, a value missing from the list leaves the stored volume
        // unchanged.
        if (at < t.Plan.Magasinbane.size() && w >= t.Magvoldata.lower(2) && w <= t.Magvoldata.upper(2)) {
          t.Magvoldata(j, w) = t.Plan.Magasinbane[at];
        }
      }
    }
  }

  // 17. Refused control data.
  if (t.Modusstatus == kPlanUmulig) {
    trace_add_error(kFeilPassoppsett, "Avslutt pga inkonsistente Styr%ingsdata/manglande datafiler");
  }
  // The backward sweep forms up to T x E cuts per week and price level into
  // the room that the extra trial states leave: a smaller room is refused.
  if (codes01 && static_cast<std::int64_t>(TE) > static_cast<std::int64_t>(C) - t.AntTilleggsfaktorer) {
    trace_add_error(kFeilPassoppsett, "HALDKUT too small: " + std::to_string(T) + " x " + std::to_string(E) +
                                          " cuts per week and price level, room for " +
                                          std::to_string(std::max(C - t.AntTilleggsfaktorer, 0)));
  }

  // 18. Start reservoirs of a pure simulation in series.
  if (m.Kjorekode == kRenSimulering && m.Kjorekontroll && from_logical(m.Kjorekontroll->SerieSimulering) &&
      m.magvol && m.magvol->has_storage()) {
    // Week 0 is the first plane of the trajectories, state row fastest.
    std::vector<double> start(static_cast<std::size_t>(V) * static_cast<std::size_t>(T) * static_cast<std::size_t>(S));
    // The size is tested first, so the file is not read when its states would not fit. Reading
    // into a separate vector means that a failed read leaves the trial states from step 12 in
    // place.
    if (start.size() <= static_cast<std::size_t>(m.magvol->size()) && LesStmagSerie(V, T, S, start) == 0) {
      std::copy(start.begin(), start.end(), m.magvol->begin());
    }
  }

  // 19.
  t.Iter = 0;
  t.ForrigeSegment = 0;
}

// Gives back the work storage of a pass. The arrays released here that InitSDDPPass fills through
// keep_or_allocate get fresh extents in the next pass. The cut store and the backward results are
// not released here, so they can still be read afterwards.
void AvsluttSDDPPass(SDDPTilstand& t) {
  t.Kalibreringstabell.release();
  t.Magasinvekt.release();
  t.Magasinkapasitet.release();
  t.ForrigeMagvol.release();
  t.Prissum.release();
  t.ProveVolum.release();
  t.Stegvektor1.release();
  t.Stegvektor2.release();
  t.Stegvektor3.release();
  t.Stegvektor4.release();
  t.Periodeindeks.release();
  t.LokalKuttkoeff.release();
  t.Startvolumkopi.release();
  t.Startvannverdi.release();
  t.Startvannverdisum.release();
  t.Kuttbruk.release();
  t.LokalKuttbruk.release();
  FrigiIterasjonsdata(t.Iterasjonsdata);
  // The model may be absent here, unlike in InitSDDPPass, and the result buffers are optional.
  if (t.modell && t.modell->Resultatbuffere) FrigiResultatbuffer(*t.modell->Resultatbuffere);
  t.Tilsigsvektor1.release();
  t.Tilsigsvektor2.release();
  t.StartkuttPerSteg.release();
  t.Startkuttabell.release();
}

}  // namespace vardolin
