// Readers of the reservoir curves (result_description/Magasinkurver) and the
// hydraulic exchange group (HydUtveksling) of a detailed result file. They
// read the file of the readers' current kind in the readers' directory
// (detsim_readers.hpp); the curve reader sets the current kind.
#pragma once

#include "restrictions/curves/model_curves.hpp"
#include "results/detsim/detsim_curves.hpp"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vardolin {

// Reads the curves of the file of `kind` ("SIMT" and "SES" in any case;
// every other text is "SYST", which becomes the current kind) into the
// entries, one per module: every entry's point count is set to 0, then curve
// n goes to entry ModulIndeks(n) with AntPkt(n) points and the stored Vol
// and Kote. A curve whose module lies outside the entries is skipped.
// Returns 1 when any read failed (or the read status was already set),
// else 0.
[[nodiscard]] int detsimres_read_curves(std::span<Magasinkurve> entries, std::string_view kind);

// The one row of HydUtveksling/Hydraulikk-100. The counts are set to 0
// first and stay 0 when the table cannot be read; returns 0, or 100 then.
[[nodiscard]] int detsimres_read_exchange_counts(std::int32_t& nHydraulisk, std::int32_t& nModulHydraulisk,
                                                 std::int32_t& nNutv);

// The coupled modules (the first nModulHydraulisk rows of HydraulKoblMag-100:
// position and coupling number), the coupling types (one per run of equal
// coupling numbers, in row order) and the first nNutv area starts of
// DelomrStartAdrKoblnr. Spans shorter than the counts are filled as far as
// they reach. Returns 0, or 100 when a read failed.
[[nodiscard]] int detsimres_read_exchange_structure(std::int32_t nModulHydraulisk, std::int32_t nNutv,
                                                    std::vector<std::int32_t>& coupling_types,
                                                    std::span<DetsimresCoupledModule> modules,
                                                    std::span<std::int32_t> area_starts);

// HydUtveksling/Hydr_utveksling into `values` of extents (N1, N2, W, N4),
// W = last - first + 1 (first index fastest): element (a, b, w, j) for every
// index within both the stored and the requested extents. Returns 0, or 100
// when the read failed or `values` holds fewer than N1 N2 W N4 elements.
[[nodiscard]] int detsimres_read_exchange(std::int32_t N1, std::int32_t N2, std::int32_t first_week,
                                          std::int32_t last_week, std::int32_t N4, std::span<float> values);

}  // namespace vardolin
