// Archive fixture generator: from a short description, writes each series
// archive file the model reads, in the layout its readers take in, through
// the system's own writers (LagTidsserie, SkrivTidsserie, SkrivTidsseriesett
// and the result-file attribute writer); only the integer "nGrupper"
// attributes of the market file are written with the HDF5 library itself,
// since the system's writers put integers on objects as text.
//
// Every writer makes its file anew: it is written under the name with
// ".tmp" appended, closed, and renamed over any file of that name (the
// reading and writing layers first let go of both names). Group and park
// names are used as given; the readers look them up in upper case.
#pragma once

#include "series/catalog/tidsserie.hpp"
#include "series/periods/prisavsnitt.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vardolin::archive {

// One series object. With per_week > 0 the values are a table of whole
// weeks (per_week values a week) that LagTidsserie turns into the wanted
// type (type 0: its own choice); `definition` is then the load-period
// definition of a per-period table (a one-period week when absent). With
// per_week 0 the values (and for type 121 the change-point hours `steps`)
// are stored as given, with TimeStep following the type; a calendar year of
// daily values (365 or 366) is written this way.
struct FixtureSeries {
  std::string name;             // "TS_name"
  std::int32_t id = 0;          // "TS_id"
  std::string unit = "Unknown";  // "measurement_unit"
  std::int32_t akk = 2;         // 1 amounts ("instant"), 2 levels ("average")
  std::int32_t type = 123;      // 121..125
  std::int32_t per_week = 0;
  std::vector<double> values;
  std::vector<std::int32_t> steps;
  Prisavsnitt* definition = nullptr;
};

// The series object of a description. Returns 0; 1 when LagTidsserie
// refuses the table or the values do not fill whole weeks.
[[nodiscard]] int make_series(const FixtureSeries& spec, Tidsserie& out);

// historical.h5: one object holding a whole series, at group/name
// ("historical_series", "WIND", "PRICE"), starting on the given date.
struct HistoricalEntry {
  std::string group;
  std::string name;
  std::int32_t start_year = 0, start_month = 1, start_day = 1;
  FixtureSeries series;
};
[[nodiscard]] int write_historical(const std::string& file, std::span<const HistoricalEntry> entries);

// ScenarioData.h5: a series set <watercourse>/<name> with the attributes
// NAAR, STAAR, NUKE, JSTART, JSLUTT, NSIM, NSCEN and one member per year
// (and scenario), each starting on 1 January of its year. `members` holds
// years.size() / scenarios years per scenario, scenario after scenario.
struct ScenarioEntry {
  std::string watercourse;
  std::string name;
  std::int32_t jstart = 1, jslutt = 52;
  std::int32_t first_year = 0;
  std::int32_t scenarios = 1;
  std::vector<FixtureSeries> members;
};
[[nodiscard]] int write_scenario_data(const std::string& file, std::span<const ScenarioEntry> entries);

// ForecastData.h5: the group <prefix>/<watercourse>/<name> with the text
// attributes JSTART, JSLUTT and PMODELL and one member per element, named
// first_number + i (and "_<suffix>" when a suffix is given), each starting
// on the issue date.
struct ForecastEntry {
  std::string prefix = "inflow/prog_scenario";
  std::string watercourse;
  std::string name;
  std::int32_t jstart = 1, jslutt = 52;
  std::string model = "PROGNOSE";
  std::int32_t issue_year = 0, issue_month = 1, issue_day = 1;
  std::int32_t first_number = 0;
  std::optional<std::int32_t> suffix;
  std::vector<FixtureSeries> members;
};
[[nodiscard]] int write_forecast_data(const std::string& file, std::span<const ForecastEntry> entries);

// wind_data.h5: a root group per park with the text attributes JSTART,
// JSLUTT, NUKE, STAAR, NAAR (and OPPLOSNING, DATATYPE when given) and one
// member per year first_year.., each starting on 1 January of its year.
struct WindEntry {
  std::string park;
  std::int32_t jstart = 1, jslutt = 52;
  std::int32_t first_year = 0;
  std::optional<std::int32_t> resolution;
  std::optional<std::int32_t> data_type;
  std::vector<FixtureSeries> years;
};
[[nodiscard]] int write_wind_data(const std::string& file, std::span<const WindEntry> entries);

// exogenous_prices.h5 as the price-series tool leaves it: a root group per
// price series with the text attributes SERIE ("TRUE"/"FALSE"), NPENM,
// NUKE, NSIM, NSCEN, JSTART, JSLUTT and STARTAAR; its sub-group "misc" with
// the 4-byte real dataset PSANN and the integer dataset HIST (the
// historical year of each simulated year); and one hourly averaging series
// (type 125, made by LagTidsserie from one value per load period of the
// week) per simulated year and scenario, named HIST(i), or HIST(i)_j when
// there are several scenarios, with TS_id j, starting on 1 January of the
// first year. `prices` holds NSIM x NSCEN tables (year after year, the
// scenarios of a year together) of NPENM values a week for JSLUTT weeks.
struct PriceEntry {
  std::string name;
  std::int32_t first_year = 0;               // STARTAAR
  std::int32_t jstart = 1, jslutt = 52;
  bool serie = false;                        // SERIE
  std::int32_t scenarios = 1;                // NSCEN
  std::vector<std::int32_t> hist;            // HIST; NSIM = its size
  std::vector<float> psann;                  // PSANN
  Prisavsnitt* definition = nullptr;         // the load periods of the week (NPENM)
  std::vector<std::vector<double>> prices;
};
[[nodiscard]] int write_price_archive(const std::string& file, std::span<const PriceEntry> entries);

// TidsserieData.h5, per area: <AREA>/DELLASTER and <AREA>/TRINN.
struct PartialLoad {
  std::int32_t contract = 0;              // the number the member is matched by
  std::vector<FixtureSeries> scenarios;   // one: ordinary case; more: scenario case
};
struct PreferenceStep {
  std::int32_t object = 0;                // number of the market object ("Id")
  FixtureSeries quantity;                 // "Mengde"
  FixtureSeries price;                    // "Pris"
  std::optional<FixtureSeries> quantity_water_value;  // "Mengde_VV"
};
struct MarketArea {
  std::string area;
  // Ordinary case: DELLAST_k are series objects whose TS_id is the contract
  // number, counted by the dataset nDellaster (and no nGrupper unless
  // write_zero_groups). Scenario case (scenario_case true): DELLAST_k are
  // groups with the text attribute Id, one member per scenario, counted by
  // the integer attribute nGrupper.
  bool scenario_case = false;
  bool write_zero_groups = false;
  std::vector<PartialLoad> partial_loads;
  // TRINN counted by the integer attribute nGrupper when steps_by_attribute,
  // else by the dataset nTrinn.
  bool steps_by_attribute = false;
  std::vector<PreferenceStep> steps;
};
[[nodiscard]] int write_market_series(const std::string& file, std::span<const MarketArea> areas);

// Writes (or replaces) a scalar attribute of the HDF5 type native int on the
// object at `path` of an existing file, with the HDF5 library itself.
// Returns 0; 1 when the file or the object cannot be opened or the write
// fails.
[[nodiscard]] int write_int_attribute(const std::string& file, const std::string& path, const std::string& name,
                                      std::int32_t value);

}  // namespace vardolin::archive
