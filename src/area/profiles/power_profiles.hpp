// Power profiles made from one value per load period of the week: the
// profile is shared with an equal profile of the power archive, or added
// under the proposed name made unique with "_" and a three-digit number.
#pragma once

#include "area/profiles/profile_archive.hpp"
#include "series/periods/prisavsnitt.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace vardolin {

// Turns the load-period values into a one-part profile of the power archive
// and gives its name in `navn` (in: the proposed name; out: the name of the
// equal profile found or of the new one). With KWO_EFFEKTPROFIL "PRIS" the
// profile is "PAVS" with one column per load period; otherwise "HOUR" with
// 168 columns, each hour taking its load period's value. The part is
// labelled `etikett`. Status as FinnEllerLagProfil; also 1 when fewer values
// than load periods are given.
[[nodiscard]] int VelgEffektprofil(const Prisavsnitt& avsnitt, std::int32_t etikett, std::span<const float> verdier,
                                   Profilarkiv& arkiv, std::string& navn);

// Gives the name of the first profile with the same resolution, counts and
// values (labels not compared) when its name is not blank; otherwise adds a
// profile under the proposed name, renamed until no profile has it: "_001",
// "_002", ... appended, or a present "_nnn" suffix raised. Names never exceed
// 40 characters. Status 1 after a message when the resolution does not begin
// with "H", "P" or "W", when every number from 001 to 999 is taken, or when
// the arrays are shorter than the counts; nothing is added then.
[[nodiscard]] int FinnEllerLagProfil(Profilarkiv& arkiv, std::string& navn, std::string_view opplosning,
                                     std::int32_t kolonner, std::int32_t deler, std::span<const float> verdier,
                                     std::span<const std::int32_t> etiketter);

// Output places 1..n are set to 0, then places 1..168 to the value of the
// load period of each hour (hour h of weekday d at 24 x (d - 1) + h). The
// output must hold at least 168 and at least n values; nothing is done
// otherwise.
void AvsnittTilTimer(std::int32_t n, std::span<const float> verdier, const Prisavsnitt& avsnitt,
                     std::span<float> timer);

}  // namespace vardolin
