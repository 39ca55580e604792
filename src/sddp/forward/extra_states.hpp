// The extra trial states made after the stop rule has fired: states towards
// the reservoirs' limits, placed beyond the lowest and the highest volumes
// the last forward pass visited, written into the trajectories in place of
// the first forward scenarios, and the forward scenario whose inflow history
// each extra state's backward problems use.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "config/options/model_options.hpp"
#include "restrictions/table/dyn_table.hpp"
#include "util/arrays/parray.hpp"

namespace vardolin {

// The factor table (Norwegian: extra factor): lower limit, upper limit,
// then 20, 10 and 5 per cent of the way down and up.
inline constexpr float kTilleggsfaktor[8] = {-1.0f, 1.0f, -0.2f, 0.2f, -0.1f, 0.1f, -0.05f, 0.05f};

// Status of LagTilleggstilstander when the arrays do not fit the counts.
inline constexpr int kTilleggUgyldig = 1;

// The week's reservoir limits of all modules: for absolute week `uke`,
// ovre(m - 1) the upper and nedre(m - 1) the lower limit of module m.
using Magasingrenser = std::function<void(std::int32_t uke, std::span<float> ovre, std::span<float> nedre)>;

// The limits of the restriction table: type 1 (maximum reservoir) and type
// 2 (minimum reservoir) of modules 1..antall_moduler.
Magasingrenser magasingrenser(const DynRestriksjon& tabell, std::int32_t antall_moduler);

// LagTilleggstilstander: for every stage t = 1..W the scenarios of the
// smallest and the largest total volume over the first b module entries of
// price scenario 1 (ties keep the lowest scenario), and per entry the
// smallest and the largest volume vmin, vmax over the forward scenarios;
// then extra state k = 1..n with factor f = faktor(k) (in double precision)
// and module index q(i) = modulindeks(i - 1):
//   f >= 0: magvol(i, k, 1, t) = vmax + (U(q(i)) - vmax) f, inflow history
//           of the largest-total scenario;
//   f <  0: magvol(i, k, 1, t) = vmin + (vmin - D(q(i))) f, inflow history
//           of the smallest-total scenario;
// U and D the week's upper and lower limits (week Totalperiode.forste - 1 +
// t), read into `ovre` and `nedre` (one entry per module). The history goes
// to Tilleggsscenario(k, t). Plane 0, the other price scenarios and the
// entries after b are left as they are.
// n is held to min(n, 8, antall_scenarier, faktor's length). Returns 0, or
// kTilleggUgyldig (nothing changed) when magvol, Tilleggsscenario, the
// limit vectors or the module index list do not fit the counts.
[[nodiscard]] int LagTilleggstilstander(PArray<double, 4>& magvol, std::span<float> ovre, std::span<float> nedre,
                                        std::int32_t b, std::int32_t antall_moduler, const Ukeperiode& totalperiode,
                                        std::int32_t W, std::int32_t antall_scenarier, std::span<const float> faktor,
                                        std::int32_t n, std::span<const std::int32_t> modulindeks,
                                        PArray<std::int32_t, 2>& Tilleggsscenario, const Magasingrenser& grenser);

}  // namespace vardolin
