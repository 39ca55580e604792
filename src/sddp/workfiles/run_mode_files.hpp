// The run plan's file access (`KjormodusFiler` of the stage pass data) over
// the real readers and writer: the cut file read into the cut store for the
// old-cut window, and the per-week work files "HKORR"/"MAGVOL" (plain or
// "NY_") read and written for the model's reservoir modules.
#pragma once

#include <cstdint>
#include <span>

#include "sddp/cutfile/cut_store.hpp"
#include "stage/pass/pass_data.hpp"

namespace vardolin {

// Fills the three file routines of the run plan:
//   les_kuttfil(limit): LesKuttfil into `lager` for the weeks
//     forste_uke..siste_uke (the old-cut window), first slot 1, slot limit
//     `limit`; the answer carries LesKuttfil's status, the cuts'
//     head-correction code and whether every wanted week was loaded;
//   les_ukefil(stem, prefix, row, first, last): LesSDDPUkefil for the
//     reservoir modules' numbers `magasinmoduler` (status 1 when `row` is
//     not their count); the answer's data hold `row` values a week for weeks
//     first..last (zero beyond the weeks read), its weeks those read;
//     A reservoir trajectory ("MAGVOL") with a volume below 0 or above the
//     module's maximum volume (`kapasitet`, by module number; no check when
//     empty) by more than 1e-3 Mm3 is damaged: status 1, as a missing file,
//     and a line names the file, the module and the week;
//   skriv_ukefil(stem, data): SkrivSDDPUkefil under the plain stem for the
//     weeks data.forste..data.siste with data's code.
// The module lists are copied; `lager` must outlive the returned record.
KjormodusFiler kjormodus_filer(KuttLager& lager, std::int32_t forste_uke, std::int32_t siste_uke,
                               std::span<const std::int32_t> modulnr, std::span<const std::int32_t> kuttmoduler,
                               std::span<const std::int32_t> magasinmoduler, std::span<const float> kapasitet = {});

}  // namespace vardolin
