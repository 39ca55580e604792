// The reservoir-minimum source of the weekly minimum-reservoir trajectory,
// made from the reservoir restriction data of the constraints file.
#pragma once

#include "restrictions/constraints/reservoir_data.hpp"
#include "stage/trajectory/min_trajectory.hpp"

namespace vardolin {

// A source that writes the `StartRes_Min` values of `data` into the start
// volumes by module index (HentMagasinMinType: only when the record's
// switch is on, entries without a module or beyond the list leave the
// list). The record is viewed, not copied: it must outlive the source.
// Cannot fail.
MagasinMinKilde magasin_min_kilde(const MagasinRestriksjonsdata& data);

}  // namespace vardolin
