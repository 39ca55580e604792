// The stage inflows of the SDDP and the new draw of the forward states.
#include "inflow/stage/stage_inflow.hpp"

#include <algorithm>

#include "config/options/model_options.hpp"
#include "config/parameters/sddp_parameters.hpp"
#include "hydro/input/hydro_input.hpp"
#include "hydro/weekly/weekly_flows.hpp"
#include "inflow/model/inflow_model.hpp"
#include "inflow/simulation/simulation.hpp"
#include "series/week/week_values.hpp"
#include "util/files/files.hpp"

namespace vardolin {
namespace {

// Fills the record of Tilsigsmodell() with one stage's inflows by one of three paths: the lag
// model from a trial state in the backward sweep, a drawn scenario state, or stored history. The
// first two leave a standardised vector in Stoyvektor, which is weighted into W and spread into
// Periodetilsig; the history path writes Periodetilsig itself and returns early. The drawn path
// reads the states TrekkNyStoy writes, so that draw has to come first. Work arrays stay in the
// record and are resized only when their length changes, and each call overwrites the results of
// the one before.
template <class T>
void ensure(PArray<T, 1>& a, std::int32_t n) {
  if (!a.has_storage() || a.extent(1) != n) a.allocate_extents({n});
}

// The period map of the per-period history: the week type's own periods
// (kind below 2) or the sequential part's, each period's hours in turn over
// the hours of the week. Rebuilt only when the number of periods changes.
void update_period_map(StegTilsigTilstand& st, const Lastperiodevisning& lp, std::int32_t n) {
  Prisavsnitt& map = st.periodekart;
  if (st.har_periodekart && map.NPENM == n) return;
  st.har_periodekart = true;
  map.NPENM = n;
  map.NPENM_U = 0;
  map.NTIMEN.allocate_extents({std::max(n, 0)});
  const std::span<const std::int32_t> hours = lp.uke_type < 2 ? lp.uke_timer : lp.sekv_timer;
  // Hours 2 and 3 give the week table 1, 1, 2, 2, 2 and then 0 for the places left over. Hours
  // beyond the table are dropped from it, though NTIMEN keeps the full count.
  std::size_t h = 0;
  for (std::int32_t k = 1; k <= n; ++k) {
    const std::int32_t count = static_cast<std::size_t>(k) <= hours.size() ? hours[static_cast<std::size_t>(k - 1)] : 0;
    map.NTIMEN(k) = count;
    for (std::int32_t c = 0; c < count && h < map.TIMUKE.size(); ++c) map.TIMUKE[h++] = k;
  }
  for (; h < map.TIMUKE.size(); ++h) map.TIMUKE[h] = 0;
}

}  // namespace

int StegTilsig(std::int32_t t, std::int32_t s, std::int32_t NW, std::int32_t i, std::int32_t j, std::int32_t a,
               std::int32_t NTILS, const Hydroinndata& set, std::span<const std::int32_t> regulert,
               std::span<const std::int32_t> uregulert, const Lastperiodevisning& lp, double& sannsynlighet,
               bool baklengs, std::optional<std::int32_t> dag) {
  Tilsigsmodelldata& d = Tilsigsmodell();
  StegTilsigTilstand& st = d.steg;
  const std::int32_t nmod = d.NMOD;
  const std::int32_t nseralle = d.NSERALLE;
  const std::int32_t resstoy = SDDPTilleggsparametre.RESSTOY;
  const bool nytrekk = from_logical(Programvalg.nytrekk);
  auto reg_of = [&](std::int32_t m) {
    return static_cast<std::size_t>(m) < regulert.size() ? regulert[static_cast<std::size_t>(m)] : 0;
  };
  auto ureg_of = [&](std::int32_t m) {
    return static_cast<std::size_t>(m - 1) < uregulert.size() ? uregulert[static_cast<std::size_t>(m - 1)] : 0;
  };

  // 1.-3. Work space and the stage results, sized once.
  ensure(st.regulert, nmod);
  ensure(st.uregulert, nmod);
  ensure(st.W, NTILS);
  // A definition whose period bound changes resizes the stage results
  // rather than letting a period be written beyond them.
  const std::int32_t size = lp.maks_perioder > 0 ? NTILS * lp.maks_perioder : NTILS;
  // The size has room for the largest week: with 3 variables and 4 periods there are 12 places,
  // and variable 2 of period 3 sits at 2 * 3 + 2 = 8.
  if (st.forste_kall || !d.Periodetilsig.has_storage() || d.Periodetilsig.extent(1) != size) {
    d.Periodetilsig.allocate_extents({size});
    st.forste_kall = false;
  }
  if (!d.Modultilsig.has_storage() || d.Modultilsig.extent(1) != nmod) d.Modultilsig.allocate_extents({nmod});
  // Cleared on each call, because variables no module points at and periods past the week's last
  // may not be written below.
  for (auto& v : d.Periodetilsig) v = 0.0;
  for (auto& v : d.Modultilsig) v = 0.0F;
  for (auto& v : st.W) v = 0.0;

  // 4. The week's weights.
  if (t != st.siste_vektuke) {
    // Must precede step 7, which reads the weights scaled for this week. The week is the only key,
    // so further calls for the same t reuse them.
    SkalerTilsigsvekter(t);
    st.siste_vektuke = t;
  }

  if (baklengs) {
    // 5. One alternative of the fitted model from the trial state.
    sannsynlighet = resstoy != 0 ? d.Residualvekt : d.StoySannsynlighet(a, s);
    // The alternatives are copied when the week changes, so calls that differ only in a or i reuse
    // them; this relies on a week having one season s.
    if (t != st.siste_stoyuke) {
      st.siste_stoyuke = t;
      for (std::int32_t k = 1; k <= nseralle; ++k) {
        for (std::int32_t b = 1; b <= d.NSTOY; ++b) {
          d.Ukestoy(b, k) = resstoy != 0 ? d.Residualstoy(b, k, t) : d.StoyAlternativ(b, k, s);
        }
      }
    }
    const auto n2 = static_cast<std::size_t>(nseralle) * static_cast<std::size_t>(nseralle);
    const std::span<const double> A(&d.Laggkoeffisienter(1, s), n2);
    // This is the state of the week before, so t = 1 reads layer 0 of the table.
    const std::span<const double> z(&d.Tilsigstilstand(1, i, t - 1), static_cast<std::size_t>(nseralle));
    TilsigLinKomb(nseralle, A, z, d.Stoyvektor.span(), d.Ukestoy.span(), d.NSTOY, a);
    // Zeroed after the combination, which writes the whole vector; these series then enter W
    // through their means alone.
    for (std::int32_t k = d.NSER + 1; k <= nseralle; ++k) d.Stoyvektor(k) = 0.0;
  } else if (nytrekk) {
    // 6.1 The drawn state of the scenario.
    for (std::int32_t k = 1; k <= nseralle; ++k) d.Stoyvektor(k) = d.Tilsigstilstand(k, j, t);
  } else {
    // 6.2-6.6 The history of the scenario's year.
    UkeValg choice;
    choice.day = dag;
    // Read in the per-period case too, because the module totals below come from these week
    // values.
    int status = HentUkeTilsig(set, nmod, 1, nmod, t, j, st.regulert.span(), st.uregulert.span(), choice);
    if (status == 0 && !lp.per_periode) {
      for (std::int32_t m = 1; m <= nmod; ++m) {
        const std::int32_t r = reg_of(m);
        if (r >= 1 && r <= NTILS) d.Periodetilsig(r) = static_cast<double>(st.regulert(m));
        const std::int32_t u = ureg_of(m);
        if (u >= 1 && u <= NTILS) d.Periodetilsig(u) = static_cast<double>(st.uregulert(m));
      }
    } else if (status == 0) {
      // n counts the periods of the whole value list, p below only those of the week type, which
      // start at f: with f = 3 and p = 2, values 3 and 4 become periods 1 and 2.
      const std::int32_t n = lp.uke_type < 2 ? lp.uke_perioder : lp.sekv_perioder;
      ensure(d.Ukeverdier, std::max(n, 1));
      update_period_map(st, lp, n);
      const std::int32_t f = lp.forste_periode;
      const std::int32_t p = lp.uke_perioder;
      auto spread = [&](const SerieRef& link, std::int32_t variable) {
        const int rc = HentUkeverdi(link, t, j, dag.value_or(0), d.Ukeverdier.span(), std::nullopt, &st.periodekart);
        // Tested after the read, so a failing series is reported even for a module without an
        // inflow variable.
        if (variable < 1 || variable > NTILS) return rc;
        for (std::int32_t k = 1; k <= p && f + k - 1 <= d.Ukeverdier.extent(1); ++k) {
          d.Periodetilsig((k - 1) * NTILS + variable) =
              static_cast<double>(static_cast<float>(d.Ukeverdier(f + k - 1) * link.Skala));
        }
        return rc;
      };
      for (std::int32_t m = 1; m <= nmod && status == 0; ++m) {
        const ModulSerieKobling& links = set.kobling(m);
        status = spread(links.slot(kSlotRegulert), reg_of(m));
        const std::int32_t u = ureg_of(m);
        if (status == 0 && u > 0 && links.slot(kSlotUregulert).Referanse > 0.0) {
          status = spread(links.slot(kSlotUregulert), u);
        }
      }
    }
    // 9. Module totals.
    for (std::int32_t m = 1; m <= nmod; ++m) d.Modultilsig(m) = st.regulert(m) + st.uregulert(m);
    // Leaves before step 7, whose result would replace the historical values in Periodetilsig.
    return status;
  }

  // 7. W = Tilsigsvekt UkeMiddel(t, :) + TilsigsvektUke Stoyvektor.
  TilsigLinKomb2(d.Stoyvektor.span(), nseralle, NTILS, d.UkeMiddel.span(), NW, d.Tilsigsvekt.span(),
                 d.TilsigsvektUke.span(), t, st.W.span());
  // 8. Spread over the load periods.
  if (lp.per_periode) {
    for (std::int32_t k = 1; k <= lp.uke_perioder; ++k) {
      // A period without a listed share gets 0; with W = 10 and a share of 0.25 the period gets
      // 2.5.
      const double share =
          static_cast<std::size_t>(k) <= lp.uke_andel.size() ? lp.uke_andel[static_cast<std::size_t>(k - 1)] : 0.0;
      for (std::int32_t v = 1; v <= NTILS; ++v) {
        d.Periodetilsig((k - 1) * NTILS + v) = static_cast<double>(static_cast<float>(share * st.W(v)));
      }
    }
  } else {
    for (std::int32_t v = 1; v <= NTILS; ++v) d.Periodetilsig(v) = static_cast<double>(static_cast<float>(st.W(v)));
  }
  // The backward sweep leaves the module totals at 0.
  if (!baklengs) {
    for (std::int32_t m = 1; m <= nmod; ++m) {
      const std::int32_t r = reg_of(m);
      // A module without a variable, or with one outside 1..NTILS, adds 0 instead of reading
      // outside W.
      float total = r >= 1 && r <= NTILS ? static_cast<float>(st.W(r)) : 0.0F;
      const std::int32_t u = ureg_of(m);
      if (u >= 1 && u <= NTILS) total += static_cast<float>(st.W(u));
      d.Modultilsig(m) = total;
    }
  }
  return 0;
}

Trekkuker trekkuker(std::int32_t NINTV, std::int32_t forste_uke, std::int32_t siste_uke) {
  if (NINTV < 1 || siste_uke < forste_uke || forste_uke < 1) return {};
  // With NINTV = 52, weeks 60..70 start at 8 and give {8, 18}; weeks 50..55 start at 50, would end
  // at 55 and so give the whole year, {1, 52}.
  const std::int32_t forste = (forste_uke - 1) % NINTV + 1;
  const std::int64_t uker = static_cast<std::int64_t>(siste_uke) - forste_uke + 1;
  if (forste - 1 + uker <= NINTV) return {forste, static_cast<std::int32_t>(forste - 1 + uker)};
  return {1, NINTV};
}

int TrekkNyStoy(std::int32_t uker, std::int32_t forste_uke, std::int32_t siste_uke, std::int32_t scenarier,
                std::int32_t aar, std::uint64_t seed) {
  if (!from_logical(Programvalg.nytrekk)) return 0;
  Tilsigsmodelldata& d = Tilsigsmodell();
  // A seed is always passed, so nytt_trekk's fallback to the clock is not used here.
  return nytt_trekk(uker, forste_uke, siste_uke, scenarier, aar, d.NSERALLE, d.NSTOY, d.NSESONG, d.Sesongslutt,
                    d.StoyAlternativ, d.Laggkoeffisienter, d.StoySannsynlighet, d.Tilsigstilstand, seed);
}

}  // namespace vardolin
