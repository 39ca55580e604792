// Reservoir breach columns of the stage LP: columns next to a node's volume
// column that let the reservoir content leave the volume column's bounds at
// a penalty, so every stage problem stays feasible and reservoirs outside
// the cut state get a soft end-of-week target. A breach column enters the
// node's water balance through storage coefficients like the volume column,
// is subtracted (breach below) or added (breach above) in the node's
// volume-definition row, and joins the node's ramping rows.
#pragma once

#include <cstdint>
#include <span>

#include "restrictions/constraints/reservoir_data.hpp"
#include "stage/lpbuild/stage_build.hpp"

namespace vardolin {

// Kinds and breach codes of the breach columns.
inline constexpr std::int32_t kKolOverfylling = 3;    // above the upper limit
inline constexpr std::int32_t kKolUnderMin = 4;       // below the lower limit
inline constexpr std::int32_t kKolTapping = 5;        // unlimited draw-down, regulated reservoir
inline constexpr std::int32_t kKolUnderMaal = 6;      // below the end target
inline constexpr std::int32_t kKolOverMaal = 7;       // above the end target
inline constexpr std::int32_t kKolMaalUregulert = 8;  // shortfall or draw-down, other reservoirs
inline constexpr std::int32_t kBruddTapping = 101;
inline constexpr std::int32_t kBruddUnderMin = 102;
inline constexpr std::int32_t kBruddOverfylling = 105;
inline constexpr std::int32_t kBruddUnderMaal = 106;
inline constexpr std::int32_t kBruddMaalUregulert = 107;
inline constexpr std::int32_t kBruddOverMaal = 108;

// Bruddinndata: what the breach columns of node k in step s need ("breach
// input"). Volumes in Mm3.
struct Bruddinndata {
  std::int32_t k = 0;  // node (state position)
  std::int32_t m = 0;  // module at that position (for the ramping rows)
  std::int32_t R = 0;  // state reservoirs
  std::int32_t X = 0;  // leading positions treated as regulated reservoirs
  std::int32_t s = 1;  // balance step
  std::int32_t S = 1;  // balance steps of the stage
  std::int32_t G = 0;  // nodes per step in the water-balance and volume-definition rows
  std::int32_t forste_volumdef = 0;  // first volume-definition row
  std::int32_t uke = 0;              // week
  float pmax = 0.0F;   // upper-breach penalty
  float pmin = 0.0F;   // lower-breach penalty
  float pbuf = 0.0F;   // buffer penalty
  float ptank = 0.0F;  // tank penalty
  float STOR = 0.0F;   // the bound standing for "unlimited"
  float kapasitet = 0.0F;       // the module's reservoir capacity
  float Referansevolum = 0.0F;  // end-of-week reference volume of node k
  float VolMaksSlutt = 0.0F;    // upper reservoir limit at the end of the step
  float VolMinSlutt = 0.0F;     // lower reservoir limit at the end of the step
  std::int32_t tappeflagg = 0;    // draw-down flag of the module (1 or more = set)
  std::int32_t overfyllkode = 0;  // overfill code of the module (1 = overfill column allowed)
};

// Adds the breach columns of node k in step s after `column` (raised per
// column), in this order and each only when its condition holds:
//   unlimited draw-down   k <= X, draw-down flag > 0        +  STOR          ptank  5/101
//   below the lower limit k <= X, VolMinSlutt > 0           +  VolMinSlutt   pmin   4/102
//   below the end target  k <= X, k > R, s = S              +  max(0, Ref - Min)  pbuf 6/106
//   above the end target  k <= X, k > R, s = S              -  max(0, Max - Ref)  pbuf 7/108
//   end-target shortfall  k > X, flag < 1, Ref > 0, s = S   +  max(0, Ref - Min)  ptank 8/107
//   unlimited draw-down   k > X, flag >= 1                  +  STOR          ptank  8/107
//   above the upper limit overfill code 1 and margin > max(0.01, 0.001 Max)
//                                                           -  margin        pmax   3/105
// (margin = capacity - VolMaksSlutt in single precision). Each column has
// lower bound 0, Modul k, Avsnitt s, and, with sign + (- reverses every
// sign): storage +1 in water-balance row (s-1) G + k, base -1 in the
// volume-definition row, storage -1 in row s G + k when s < S, then its
// ramping coefficients (-1, through RampeKoeffisient; `ramping` may be
// null). Returns the status of the element operations.
[[nodiscard]] int ByggMagasinbrudd(Stegkontekst& ctx, Kolonneinfo& info, const Bruddinndata& in,
                                   const MagasinRestriksjonsdata* ramping, std::int32_t& column);

// One breach column with sign + (below = true) or - (above), bounds [0,
// upper], the given objective, kind and breach code, and the entries above.
// Returns the element status.
[[nodiscard]] int LeggTilBruddkolonne(Stegkontekst& ctx, Kolonneinfo& info, const Bruddinndata& in,
                                      const MagasinRestriksjonsdata* ramping, bool below, float upper,
                                      float objective, std::int32_t kind, std::int32_t breach,
                                      std::int32_t& column);

// Single-precision dot product of the weights w with v (mode below 2) or,
// for mode 2 or more, with block p (1-based) of v taken as consecutive
// blocks of w.size() values. A block outside v gives 0.
float vektet_sum(std::span<const float> w, std::span<const float> v, std::int32_t mode, std::int32_t p);

// The 1-based position of the first occurrence of value in list, or -1.
std::int32_t finn_heltall(std::span<const std::int32_t> list, std::int32_t value);

}  // namespace vardolin
