// Reservoir curves (result_description/Magasinkurver) and the hydraulic
// exchange group (HydUtveksling) of a detailed result file: their writers.
// Both address the file of the slot in detsimres_writer_state().
#pragma once

#include "restrictions/curves/model_curves.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace vardolin {

// Status of an exchange write in which the result-file layer failed.
inline constexpr int kDetsimExchangeWriteFailed = 200;

// Writes result_description/Magasinkurver from the curves of NUTV areas:
// curves[a - 1] holds area a's entries, of which the first NMOD(a) are used,
// one per module in module order (the k-th used entry over all areas is
// module k of the file). An entry whose point count is above 0 is a curve:
// AntKurver (their number), MaxAntallPkt (largest point count, 0 when none),
// the table Kurver (ModulIndeks, AntPkt, Delomraade; one row per curve) and
// per curve n the datasets Kurve_<n>/Vol and Kurve_<n>/Kote.
// Returns 0, or 1 when the result-file layer reported an error in any step,
// or when an area holds fewer entries than its NMOD or an entry fewer
// values than its point count (then nothing is written).
[[nodiscard]] int detsimres_write_curves(std::int32_t NUTV, std::span<const std::int32_t> NMOD,
                                         std::span<const std::vector<Magasinkurve>> curves);

// One coupling of the exchange structure: its type and its number.
struct DetsimresCoupling {
  std::int32_t type = 0;
  std::int32_t number = 0;
};
// One coupled module: its position and its coupling number.
struct DetsimresCoupledModule {
  std::int32_t position = 0;
  std::int32_t coupling = 0;
};

// Writes HydUtveksling/Hydraulikk-100 (one row of the three counts) and,
// when nModulHydraulisk > 0, HydraulKoblMag-100 (position, coupling number,
// the type of the first coupling of that number; 0 when none has it) and
// DelomrStartAdrKoblnr (koblingsNr and dummy, both the area start list).
// Returns 0, 200 when the result-file layer reported an error, or 200 with
// nothing written when a list is shorter than its count.
[[nodiscard]] int detsimres_write_exchange_structure(std::int32_t nHydraulisk, std::int32_t nModulHydraulisk,
                                                     std::int32_t nNutv,
                                                     std::span<const DetsimresCoupling> couplings,
                                                     std::span<const DetsimresCoupledModule> modules,
                                                     std::span<const std::int32_t> area_starts);

// Writes HydUtveksling/Hydr_utveksling of extents (N1, N2, W, N4), W = last
// week - first week + 1, from `values` (first index fastest) when N1 > 0.
// Returns 0, or 200 when the layer reported an error or the values do not
// hold N1 N2 W N4 elements (nothing written).
[[nodiscard]] int detsimres_write_exchange(std::int32_t N1, std::int32_t N2, std::int32_t first_week,
                                           std::int32_t last_week, std::int32_t N4, std::span<const float> values);

}  // namespace vardolin
