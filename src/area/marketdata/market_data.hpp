// The market reading of the data set's current area (`LesMarkedsdata`): the
// area's price series, the weekly limits of its flexible contracts, the
// contracts' residual volumes and load-period profiles, the price-step,
// weekly-pattern and flood-power objects, the intervals of the
// price-dependent market and the market itself into `Trinndata`. The market
// routines take the area's fields through view records; this file builds
// them from the area record in one place.
#pragma once

#include "area/records/area_dataset.hpp"
#include "market/contracts/volume_distribution.hpp"
#include "market/pricedep/trinndata.hpp"
#include "market/residual/residual_volume.hpp"

#include <cstdint>
#include <optional>

namespace vardolin {

// Error code of market data that cannot be read (a missing area, category
// table, load-period definition or price series).
inline constexpr std::int32_t kMarkedsdataFeilkode = 4100;

// Completes the market side of area `omraade` of `data` (run once per run on
// every process, after the area file is read). `forste_uke` is the run's
// first week, `siste_uke` the simulation's last week. `restvolumbryter`
// chooses where residual volumes come from: absent or 0 the area's
// residual-volume file ("<bare area file name>.RVOL" in the working folder,
// its name kept in data.Restvolumfilnavn), above 0 "ENMRES.h5" of an earlier
// run (only when the area has contracts), below 0 neither. Asks nothing.
// On return `trinn` holds the area's price-dependent market, sorted, and
// the area holds its derived objects, contract tables and residual volumes.
// Returns 0; otherwise the status of the first step that fails (the step
// has reported it), and nothing later runs. The series file
// "TidsserieData.h5" is closed in the reading layer on every return.
// Returns 1 after a console line and error kMarkedsdataFeilkode naming
// what is missing when the area index is outside the table, the data set
// lacks its load periods or category table, or the area names a price
// series whose index lies outside the data set's list.
[[nodiscard]] int LesMarkedsdata(Omraadedata& data, Trinndata& trinn, std::int32_t forste_uke, std::int32_t siste_uke,
                                 std::int32_t omraade, std::optional<std::int32_t> restvolumbryter = std::nullopt);

// A profile lookup over one archive (FinnProfil); an absent archive finds
// nothing (status 1).
Profilfinner profilfinner(const Profilarkiv* arkiv);

// The weekly profile lookup of the residual-volume computation over the load
// archive: the profile's own column count is the resolution and its part
// count the years; the values come 52 a year, year after year.
Ukeprofiloppslag ukeprofiloppslag(const Profilarkiv* lastarkiv);

}  // namespace vardolin
