// Series lookup: where a series object lies in the archive files and what its
// attributes say (FinnSerieObjekt, LesSerieAttributter), and the archive
// link of a series reference to its catalogue row (HentArkivserie), which
// fetches each series once per process.
//
// Archive places: a primary file (used whenever it exists) holds the series
// as a group "<group>/<name>" whose members are the years or scenarios; the
// historical file (used only when the primary file does not exist) holds it
// as one dataset "<group>/<name>". With group "/" the path is the name alone.
//
// Process-wide state: the two standard load-period definitions
// (TimeUkeAvsnitt, HelUkeAvsnitt), made by the first successful
// HentArkivserie; tests call reset_series_lookup().
#pragma once

#include "series/catalog/tidsserie.hpp"
#include "series/fetch/series_fetch.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vardolin {

// What the attributes of a series object say. simulated_years, data_type and
// resolution keep the caller's values when their attribute is absent; id,
// step and start_hour are written only from the historical (fallback) file.
struct SerieAttributter {
  std::string name;                  // "TS_name"
  std::string unit;                  // "measurement_unit"
  std::int32_t id = 0;               // "TS_id"
  std::int32_t type = 0;             // "TS_object_type"
  std::int32_t step = 0;             // step in hours
  std::int32_t akk_type = 0;         // from "point_tx"
  std::int32_t start_hour = 0;       // hour of day (1..24) of the first value
  std::int32_t start_year = 0, start_month = 0, start_day = 0;
  std::int32_t end_year = 0, end_month = 0, end_day = 0;
  std::int32_t updated_year = 0, updated_month = 0, updated_day = 0;
  std::int32_t first_week = 0;       // "JSTART"
  std::int32_t last_week = 0;        // "JSLUTT"
  std::int32_t weeks = 0;            // "NUKE"
  std::int32_t first_year = 0;       // "STAAR"/"STARTAAR"
  std::int32_t years = 0;            // "NAAR"
  std::int32_t simulated_years = 0;  // "NSIM"
  std::int32_t scenarios = 0;        // "NSCEN"
  std::int32_t data_type = 0;        // "DATATYPE"
  std::int32_t resolution = 0;       // "OPPLOSNING"
};

// Reads the attributes of the object group/name of the file into `out`
// (texts blanked and numbers zeroed first, except simulated_years, data_type
// and resolution). Dates follow from "TS_start_time" and the number of
// values (the day after the last value is the end), or from "STAAR" and
// "NAAR". Returns 0; 78 when the object does not exist; 1 when the reading
// layer fails or an integer attribute does not hold a whole number; the
// extent query's status when the number of values has to be taken from the
// dataset and cannot.
[[nodiscard]] int LesSerieAttributter(std::string_view file, std::string_view group, std::string_view name,
                                      SerieAttributter& out);

// Looks the series up in the primary file, or only when that does not exist
// in the fallback file, and reads its attributes. found is true on success.
// Returns 0; 91 when neither file exists ("No file with name: ..."); 78 when
// the object is missing ("Object ... does not exist in ..."); 1 or the
// extent query's status as LesSerieAttributter. Messages only with the
// report flag. Primary file: start 1 January, end 31 December. Fallback
// file: the period is cut to whole calendar years, first week 1, last week
// and weeks 520000, one scenario. A blank name returns 0 with found false.
[[nodiscard]] int FinnSerieObjekt(bool report, std::string_view name, bool& found,
                                  const std::optional<std::string>& fallback_file,
                                  const std::optional<std::string>& primary_file,
                                  const std::optional<std::string>& fallback_group,
                                  const std::optional<std::string>& primary_group, SerieAttributter& out);

// The standard load-period definitions (empty until the first successful
// HentArkivserie).
struct StandardAvsnitt {
  bool to_be_made = true;
  Prisavsnitt TimeUkeAvsnitt;  // 168 periods of one hour
  Prisavsnitt HelUkeAvsnitt;   // one period of 168 hours
};
StandardAvsnitt& standard_avsnitt();
const Prisavsnitt& TimeUkeAvsnitt();
const Prisavsnitt& HelUkeAvsnitt();

// Tests: forgets the standard definitions.
void reset_series_lookup();

// The three kinds of series the archive link fetches.
enum class SerieSort { Modul, Vind, Pris };

// The files, groups, key, suffix and mean flag of an archive link of a
// series of that kind, with the standard file names of the environment
// (Standardfilnavn; ScenarioData.h5 is a bare name):
//   module series: historical.h5 "historical_series", ScenarioData.h5 under
//     the watercourse, ForecastData.h5 "inflow/prog_scenario/<watercourse>";
//     key = the watercourse number; mean asked for;
//   wind series: historical.h5 "WIND", wind_data.h5 at the root, no forecast
//     file (forecast group "WIND"); key 0;
//   price series: historical.h5 "PRICE", `price_file` at the root,
//     ForecastData.h5 "PRICE"; key and suffix = the price series number.
// The watercourse name is upper-cased and cut to 20 characters (it is the
// group name in both the scenario and the forecast file). The reference
// year, the data period and the fold week are the caller's to set.
SerieHenting arkiv_argumenter(SerieSort kind, std::string_view watercourse = {}, std::int32_t key = 0,
                              std::string_view price_file = "exogenous_prices.h5");

// Links the reference to its catalogue row: a row whose column-1 entry has
// the reference's name and the key (args.nokkel, 0 when absent) is reused
// without reading any file; otherwise a row is added (the catalogue grows to
// it and to years + 1 columns) and filled by HentSerierMedPrognose with the
// reference's BrukPrognose and Omregning. Rad is set either way. The first
// call ending with status 0 makes the standard load-period definitions.
// Returns the fetch's status (0 for a blank reference name, nothing changed).
[[nodiscard]] int HentArkivserie(bool report, SerieRef& ref, std::int32_t weeks_needed, std::int32_t first,
                                 std::int32_t years, const SerieHenting& args);

}  // namespace vardolin
