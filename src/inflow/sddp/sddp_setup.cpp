// The SDDP parameter set-up of a run and the calibration copy.
#include "inflow/sddp/sddp_setup.hpp"

#include <algorithm>

#include "config/parameters/sddp_parameters.hpp"

namespace vardolin {

// The bound has to be complete before the parameter file is read, because the reader takes it as
// input. The penalties and the window then follow from what the reader returns.
void LesSDDPParametre(std::int32_t NMOD, std::int32_t forste_uke, std::int32_t siste_uke,
                      std::span<const Vannverdivisning> vannverdier, const Markedsdatavisning& marked,
                      const PrisRekkeVisning& prisrekke, std::span<float> straff, std::array<std::int32_t, 2>& vindu,
                      bool rapport) {
  // 1.-5. The cost bound, in single precision.
  float X = 0.0F;
  // X starts at 0 and only grows, so negative prices have no effect, and a NaN fails the
  // comparison and is passed over.
  auto take = [&X](float v) {
    if (v > X) X = v;
  };
  // The positive extents also keep the division by layer below from being a division by zero.
  if (marked.antall > 0 && prisrekke.perioder > 0 && prisrekke.uker > 0) {
    const std::size_t per_week = static_cast<std::size_t>(prisrekke.perioder);
    const std::size_t layer = per_week * static_cast<std::size_t>(prisrekke.uker);
    // Whole layers only: 3 periods and 2 weeks make layers of 6, so 14 values give 2 layers and
    // the last 2 values are not read.
    const std::size_t layers = prisrekke.verdier.size() / layer;
    const std::int32_t first = std::max(forste_uke, 1);
    const std::int32_t last = std::min(siste_uke, prisrekke.uker);
    for (std::size_t l = 0; l < layers; ++l) {
      for (std::int32_t w = first; w <= last; ++w) {
        const std::size_t at = l * layer + static_cast<std::size_t>(w - 1) * per_week;
        for (std::size_t p = 0; p < per_week; ++p) take(prisrekke.verdier[at + p]);
      }
    }
  }
  // Negative extents are raised to 0 before the cast, which would otherwise turn them into huge
  // counts.
  const std::size_t market_values =
      std::min(marked.priser.size(), static_cast<std::size_t>(std::max(marked.n1, 0)) *
                                         static_cast<std::size_t>(std::max(marked.n2, 0)));
  for (std::size_t k = 0; k < market_values; ++k) take(marked.priser[k]);
  for (const Vannverdivisning& v : vannverdier) {
    const std::size_t n = std::min(v.forste_rad.size(), static_cast<std::size_t>(std::max(v.kolonner, 0)));
    for (std::size_t k = 0; k < n; ++k) take(static_cast<float>(v.forste_rad[k]));
  }
  // A largest price of 85.5 gives 95.5; with no positive price the bound is 10.
  X = X + 10.0F;

  // 6. The parameter file.
  float STR_MAGBR = kStandardSTR_MAGBR;
  std::int32_t start = kStandardJSEKV_STARTUKE;
  std::int32_t slutt = kStandardJSEKV_SLUTTUKE;
  LesStyredata(X, STR_MAGBR, start, slutt, rapport);

  // 7. Breach penalty of every module.
  const std::size_t modules = std::min(straff.size(), static_cast<std::size_t>(std::max(NMOD, 0)));
  for (std::size_t m = 0; m < modules; ++m) {
    straff[m] = STR_MAGBR;
    // A penalty of 0 becomes 0.005, so breaching a reservoir is not free.
    if (straff[m] < 1e-6F) straff[m] += 0.005F;
  }

  // 8. The sequential window.
  if (slutt >= start) {
    // A window of 10 to 20 in a run over weeks 15 to 52 becomes (15, 20).
    vindu = {std::max(start, forste_uke), std::min(slutt, siste_uke)};
  } else {
    vindu = {0, 0};
  }
}

void KalibreringsKopi(Markedstrinnvisning& trinn, std::span<const float> S) {
  if (trinn.R < 1 || trinn.P < 1 || trinn.Q < 1) return;
  const auto R = static_cast<std::size_t>(trinn.R);
  const auto Q = static_cast<std::size_t>(trinn.Q);
  const auto P = static_cast<std::size_t>(trinn.P);
  const auto rows = static_cast<std::size_t>(std::max(trinn.verdi_rader, 0));
  // One table that is too short stops the whole copy before anything is written.
  if (S.size() < R * Q * P || trinn.indeks.size() < R * Q * P || trinn.verdier.size() < rows * Q * P) return;
  for (std::size_t i = 0; i < P; ++i) {
    for (std::size_t j = 0; j < Q; ++j) {
      // S and the index table step by R, the value table by its own row count. With R = 2, Q = 3,
      // rows = 5, i = 1 and j = 2, source is 10 and target is 25, so an index of 4 writes element
      // 28.
      const std::size_t source = (i * Q + j) * R;
      const std::size_t target = (i * Q + j) * rows;
      for (std::size_t k = 0; k < R; ++k) {
        const std::int32_t idx = trinn.indeks[source + k];
        // Indices count from 1. If one occurs twice in a column, the later k overwrites the
        // earlier.
        if (idx < 1 || static_cast<std::size_t>(idx) > rows) continue;
        trinn.verdier[target + static_cast<std::size_t>(idx - 1)] = S[source + k];
      }
    }
  }
}

}  // namespace vardolin
