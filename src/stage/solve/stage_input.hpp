// The stage solve over a stage built by ByggStegLP: the solve's view of the
// build (rows, columns, volume definition, start-up unit columns) and the
// build's extra rows (start-up, ramping and segment rows) with their
// right-hand sides and the ramping part of the volume gradient.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "restrictions/constraints/reservoir_data.hpp"
#include "stage/lpbuild/stage_lp.hpp"
#include "stage/solve/cut_rows.hpp"
#include "stage/solve/lp_sol.hpp"

namespace vardolin {

// The extra rows of a built stage, added and given right-hand sides the way
// the build lays them out: start-up rows (when the build has them), ramping
// rows (when `rampe` is given and its switch is on), segment rows (for a
// mixed-integer solve). The start-up rows' right-hand sides take the unit
// states of (level, scenario, week), the week being `uke` when set, else
// the stage input's; the ramping rows' the start volumes.
class StegLPTilleggsrader : public Tilleggsrader {
 public:
  StegLPTilleggsrader(const Stegkontekst& ctx, const Steginndata& in, const StegLP& lp,
                      MagasinRestriksjonsdata* rampe)
      : ctx_(ctx), in_(in), lp_(lp), rampe_(rampe) {}

  std::int32_t nivaa = 1;            // level of the unit-state table
  std::int32_t scenario = 1;         // scenario of the unit-state table
  bool forrige_nivaa = false;        // week 1 takes week 52 of the level before
  std::int32_t uke = 0;              // week of the unit-state table (the pass's stage); 0: the input's week
  std::span<const double> startvolum;  // start volume of each node (ramping rows)

  // Whether the build has start-up rows that the solve will carry.
  bool har_startrader() const;

  int legg_til(LPModell& lp, std::vector<int>& rowmap, bool mip) override;
  void hoyresider(std::span<double> rhs) override;
  void volumgradient(std::span<const double> dual, std::span<double> gradient) override;

 private:
  const Stegkontekst& ctx_;
  const Steginndata& in_;
  const StegLP& lp_;
  MagasinRestriksjonsdata* rampe_;
};

// Fills the stage part of `d` from a build: counts (M, R, S, P, columns;
// U and the start-up period count when the build has start-up rows), the
// load-period, water-balance and volume-definition rows, the column data
// and reference amounts, and each unit's state column in period P (held in
// `enhetskolonner`, which the caller keeps alive with `d`). The cut block,
// weights, week data and flags stay for the caller. Returns 0; 1 when the
// build's row-wise forms are shorter than its counts.
[[nodiscard]] int fyll_lpsol_inn(const Stegkontekst& ctx, const Kolonneinfo& info, const Steginndata& in,
                                 const StegLP& lp, const StegLPTilleggsrader& rader,
                                 std::vector<std::int32_t>& enhetskolonner, LPSolInn& d);

}  // namespace vardolin
