// Partial loads (contracts of types 6 and 7) from the area's group of the
// series file "TidsserieData.h5": the member of the group "DELLASTER" whose
// identifier equals the contract number, read as a load-period x week
// table; with scenario-dependent partial loads the mean of the member's
// scenario series, each scenario's deviation kept in the contract.
//
// Layout read: <AREA>/DELLASTER with the optional integer attribute
// "nGrupper" (absent or 0: ordinary case; else the scenario case and the
// member count), the integer dataset "nDellaster" (ordinary case: element 1
// is the member count) and members "DELLAST_1", "DELLAST_2", ...; an
// ordinary member is a series carrying the text attribute "TS_id", a
// scenario member a group carrying "Id" whose series are the scenarios.
//
// Process-wide state: the file name (initially "TidsserieData.h5", looked
// up in the working folder); the file stays open in the reading layer until
// the market reader closes it.
#pragma once

#include "market/objects/market_objects.hpp"
#include "series/periods/prisavsnitt.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// The series file's default name.
inline constexpr std::string_view kTidsseriefil = "TidsserieData.h5";

// The name of the series file that LesDellaster reads, and a setter for it
// (tests; reset_tidsseriefil() brings back the default).
const std::string& tidsseriefil();
void set_tidsseriefil(std::string_view navn);
void reset_tidsseriefil();

// Reads contract `avtale`'s partial load from the group of the area `omraade`
// (20 characters, trailing blanks ignored) into `arbeid` (nLP x N values,
// load period fastest): the first member whose identifier equals the
// contract number. Sets the contract's scenario marker; in the scenario case
// `arbeid` receives the mean over the member's series and the contract's
// Scenarioavvik (nLP x N x M) each series' deviation from it.
// Returns 0; the reading layer's or the series reader's status when a read
// fails; 1 after a console message when: the scenario case meets a
// load-period definition whose accumulated and sequential counts differ; no
// member carries the number (" finner ikke dellast(TS-data) med id: ",
// `arbeid` untouched); a member 1..count is missing, or its identifier is
// empty or not an integer; a scenario member holds no series; `arbeid` is
// shorter than nLP x N.
[[nodiscard]] int LesDellaster(Avtale& avtale, std::string_view omraade, std::int32_t nLP, std::int32_t N,
                               std::span<float> arbeid, Prisavsnitt& definisjon);

}  // namespace vardolin
