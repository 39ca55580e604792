// Station production/discharge curves built from the curve list of a
// watercourse module: each module curve (valid up to its last week) becomes
// one `PQKurve` entry of the station's curve table, with its first and last
// week, the yearly-repeat flag, the best point and its largest production
// and discharge.
#pragma once

#include <cstdint>

#include "hydro/watercourse/watercourse.hpp"
#include "restrictions/curves/pq_curves.hpp"

namespace vardolin {

// Appends the module's curves to the station table (`AntKurver` entries in
// use, table 0..`MaksIndeks`, entry 0 the default entry), growing the table
// by g = siste_enhet - forste_enhet + 1 entries when needed. Curve j gets
// the weeks from the previous curve's last week + 1 to its own last week,
// `number` = forste_enhet, its points without those whose discharge does not
// rise, its best point and its maximum production and discharge (both
// -3.4028235e38 when no point is left). A curve with a negative point count
// ends the list (the first curve of the list: nothing is added and the
// table is left as it is). When the list ends before week P the module's
// curves repeat every year. The last curve gets `apen_sluttuke` as last week
// when it is the module's only curve or does not repeat. A module without
// curves adds nothing; the entry at the current count is marked repeating
// and open-ended.
// Outputs: forste_indeks / siste_indeks the module's first and last entry;
// beste_indeks moves to an entry whose maximum production exceeds that of
// the entry it names. A module whose single curve has energy equivalent 0,
// production 0 at its last point and covers weeks 1..P has no plant: the
// three indices become 0, `tappekapasitet` the discharge of its last point,
// and nothing is added. Never fails.
void ByggStasjonPQKurver(const Vannkraftmodul& modul, PQKurvesett& stasjon, std::int32_t siste_enhet,
                         std::int32_t forste_enhet, std::int32_t P, std::int32_t apen_sluttuke,
                         std::int32_t& forste_indeks, std::int32_t& siste_indeks, std::int32_t& beste_indeks,
                         float& tappekapasitet);

}  // namespace vardolin
