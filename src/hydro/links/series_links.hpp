// Series links to the archives: every series a module slot of the hydro
// input set names is fetched into the series catalogue (KoblTidsserier),
// with the week-alignment code and the forecast flag of its watercourse; and
// the run dialog's mark of a watercourse that uses the inflow forecast
// (SettOmraadeIndekser).
#pragma once

#include "hydro/input/hydro_input.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// Week-alignment codes of the links.
inline constexpr std::int32_t kKodeKjedeIso = 3;   // chain flag and ISO-week calendar
inline constexpr std::int32_t kKodeIso = 0;        // ISO-week calendar, no chain
inline constexpr std::int32_t kKodeKalender = 13;  // no ISO-week calendar

// The code for a chain flag under the ISO-week calendar switch of the
// environment settings.
std::int32_t tidskode(bool chain, bool iso_calendar);

// Sets the set-up elements 15 (chain flag) and 13 (chain flag and ISO-week
// calendar; also the wind readers' calendar-alignment switch), sizes the
// series catalogue for the listed series and, when `link` is true (the
// default), fetches every named slot's series (HentArkivserie) with the
// code, its watercourse's forecast flag, the archives of the environment
// (historical.h5 "historical_series", ScenarioData.h5 and ForecastData.h5
// under the upper-cased watercourse name), the watercourse number as the
// series' identity (a name is fetched once per watercourse),
// min(max(last_week, inflow_year_weeks), calendar_weeks) weeks (the run's
// weeks, and at least the weeks of the inflow year the inflow model is
// fitted to) of `years` years from `first_year`, the reference
// year `calendar_year` and the data period of the set-up. Then set-up
// element 1 := the catalogue's entries. The three archive files are closed
// in the reading layer on every path. Returns 0 or the first failing
// fetch's status (later links keep no catalogue row); 1 when a link's
// watercourse number lies outside `watercourses`.
[[nodiscard]] int KoblTidsserier(Hydroinndata& set, bool chain, std::int32_t last_week, std::int32_t calendar_weeks,
                                 std::int32_t inflow_year_weeks, std::int32_t first_year, std::int32_t calendar_year,
                                 std::int32_t years, std::span<const std::string> watercourses, bool report,
                                 std::optional<bool> link = std::nullopt);

// Marks watercourse w (1..count) as using the inflow forecast; the marks are
// made (count entries, all false) when the set has none. With `print` the
// notice " TILSIGSPROGNOSE BRUKES FOR TAPPEFORDELINGS-MODELLEN AV" with the
// number (3 columns) and the name (20 columns) is printed between a blank
// line and a rule. A number outside the marks changes nothing.
void SettOmraadeIndekser(Hydroinndata& set, std::int32_t w, std::int32_t count, std::string_view name,
                         bool print);

}  // namespace vardolin
