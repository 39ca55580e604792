// Stage inflows of the SDDP: StegTilsig gives the inflow of every inflow
// variable of a stage (per load period when asked) for one trial state and
// noise alternative of the fitted model in the backward sweep, or for one
// scenario in a forward pass (its historical year, or its drawn state with
// the option -nytrekk); TrekkNyStoy draws new states for the forward
// scenarios.
//
// Results stay in Tilsigsmodell(): Periodetilsig (variable v of load period
// k at (k - 1) NTILS + v, without the per-period switch at v), Modultilsig
// (forward passes only), Stoyvektor, and TilsigsvektUke (the weights times
// the week's standard deviations, from which the cuts take their inflow
// terms). The week-level work is cached by week in the record's `steg`
// state; after warm-up a call allocates nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace vardolin {

struct Hydroinndata;

// The load-period fields the stage routine reads, filled by its caller from
// the stage load-period set.
struct Lastperiodevisning {
  std::int32_t maks_perioder = 0;       // largest number of load periods of a week
  bool per_periode = false;             // the stage inflow is given per load period
  std::int32_t sekv_perioder = 0;       // periods of the sequential part
  std::span<const std::int32_t> sekv_timer;  // hours of each sequential period
  // The load-period type of the current week.
  std::int32_t uke_perioder = 0;        // its number of periods
  std::int32_t uke_type = 0;            // below 2: its own hour layout; else the sequential part's
  std::int32_t forste_periode = 1;      // position of its first period in the week's period values
  std::span<const std::int32_t> uke_timer;  // hours of each of its periods
  std::span<const double> uke_andel;        // share of each of its periods in the week
};

// The inflows of week t (season s; NW weeks of the inflow year, the leading
// dimension of UkeMiddel) for NTILS inflow variables. regulert[m] is module
// m's regulated variable (entry 0 unread); uregulert[m - 1] its unregulated
// variable, 0 for none.
//   Backward (baklengs): the probability becomes 1 / NSTOY with RESSTOY not
//   0, else StoySannsynlighet(a, s); the week's alternatives (StoyAlternativ
//   of season s, or with RESSTOY the week's residual noise) are copied into
//   Ukestoy when t is not the week last prepared; Stoyvektor = Ukestoy(a, :)
//   + Phi_s Tilsigstilstand(:, i, t - 1) with the series beyond NSER 0; W =
//   Tilsigsvekt UkeMiddel(t, :) + TilsigsvektUke Stoyvektor.
//   Forward: with nytrekk Stoyvektor = Tilsigstilstand(:, j, t) and W as
//   above, Modultilsig(m) = W(regulated) + W(unregulated); otherwise the
//   history of year j: HentUkeTilsig for every module (or, per load period,
//   each period's value of the slot-1 and slot-2 series times the scale),
//   Modultilsig(m) = regulated + unregulated. The probability is untouched.
// W is spread by the week type's period shares when per_periode is set.
// RESSTOY is the SDDP parameter (SDDPTilleggsparametre), nytrekk the
// option -nytrekk (Programvalg). Values are stored in single precision. Indices are trusted (the caller's
// week, season, alternative, state and scenario lie within the record).
// Returns 0, or the series layer's status for a week outside the stored
// values of a history (Periodetilsig then holds what was read).
[[nodiscard]] int StegTilsig(std::int32_t t, std::int32_t s, std::int32_t NW, std::int32_t i, std::int32_t j,
                             std::int32_t a, std::int32_t NTILS, const Hydroinndata& set,
                             std::span<const std::int32_t> regulert, std::span<const std::int32_t> uregulert,
                             const Lastperiodevisning& perioder, double& sannsynlighet, bool baklengs,
                             std::optional<std::int32_t> dag = std::nullopt);

// With the option -nytrekk (Programvalg), new standardised states of the
// forward scenarios over the weeks first..last (nytt_trekk with the model's
// seasonal alternatives). `seed` seeds the draw; the run driver gives every
// process the same seed (the master's, broadcast), so that all processes
// draw the same states. Without the option nothing happens (0). Returns
// nytt_trekk's status.
[[nodiscard]] int TrekkNyStoy(std::int32_t uker, std::int32_t forste_uke, std::int32_t siste_uke,
                              std::int32_t scenarier, std::int32_t aar, std::uint64_t seed);

// The weeks of the inflow year (1..NINTV) that a pass over the run's weeks
// forste..siste draws. The stage of run week w reads the state of week
// (w - 1) % NINTV + 1 of the one-year state table, so a pass within one
// inflow year draws the stretch its weeks map onto; a pass that crosses the
// end of the inflow year or lasts a year or more reads every week of it and
// draws the whole year. {1, 0} (nothing) when NINTV < 1 or siste < forste.
struct Trekkuker {
  std::int32_t forste = 1, siste = 0;
};
[[nodiscard]] Trekkuker trekkuker(std::int32_t NINTV, std::int32_t forste_uke, std::int32_t siste_uke);

}  // namespace vardolin
