// The series fetch: one series object per year or scenario of a run, from
// the primary archive (one object per year) or, when that file does not
// exist, cut into yearly windows from the one long object of the historical
// archive; folded into model years of 52 weeks, overlaid with forecasts,
// scaled by week factors, with an optional mean over the years.
//
// Process-wide state: the work series (`Arbeidsserie`) and the forecast
// report's state, owned by this module; tests call reset_series_fetch().
// Inputs are only read: the forecast file is tested with the reading layer
// and never created.
#pragma once

#include "series/catalog/tidsserie.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// The optional arguments of a fetch (files, groups, numbering, the data
// period, folding, factors and the mean).
struct SerieHenting {
  std::optional<std::string> historisk_fil;      // historical archive
  std::optional<std::string> primaer_fil;        // primary archive
  std::optional<std::string> prognose_fil;       // forecast file
  std::optional<std::string> historisk_gruppe;   // group in the historical archive ("/" when absent)
  std::optional<std::string> omraade;            // group prefix in the primary archive; report area text
  std::optional<std::string> prognose_gruppe;    // group prefix in the forecast file
  std::optional<std::int32_t> nokkel;            // Id of every element at the end
  std::optional<std::int32_t> suffiks;           // suffix of the object numbers ("<year>_<suffix>")
  std::optional<std::int32_t> referanseaar;      // year anchoring windows and forecasts
  std::optional<std::int32_t> forste_dataar;     // first year of the data period
  std::optional<std::int32_t> siste_dataar;      // last year of the data period
  std::int32_t foldeuke = 0;                     // fold week of the single-cut codes
  const PArray<double, 2>* ukefaktorer = nullptr;  // (weeks needed, n) factors
  bool middel = false;                           // element n + 1 = mean of 1..n
};

// The forecast report's state (lives for the whole run).
struct ForecastReportState {
  bool header_pending = true;
  std::string last_name;   // series last shown (40)
  std::string start_week;  // JSTART field (4)
  std::string end_week;    // JSLUTT field (4)
  std::string model;       // PMODELL field (20)
};
ForecastReportState& forecast_report_state();

// The work series of the fetch (every object read from a file goes here
// first).
Tidsserie& Arbeidsserie();

// Tests: forgets the work series and the forecast report's state.
void reset_series_fetch();

// Resets a series object: Navn and Enhet "dummy"; Id, update date, TimeStep,
// TypeFunk, AkkType and NSteg 0; values and change points released. The
// start date, StartTime and Prisavsn stay.
void NullstillTidsserie(Tidsserie& series);

// The object name of number `number`: its digits, and "_<suffix>" for a
// positive suffix.
std::string SerieNummerTekst(std::int32_t number, std::optional<std::int32_t> suffix = std::nullopt);

// Appends to `values` (from position 1, i.e. after clearing) the values of
// `series` that cover `weeks` weeks from the start date, restarting at the
// series' first whole year (or 1 January of the first data year) when the
// data end is reached; for type 121 with `steps` given also the change
// points. Returns the number of values written (also in `count`).
std::int32_t HentSerieVindu(const Tidsserie& series, std::int32_t year, std::int32_t month, std::int32_t day,
                            std::int32_t weeks, std::vector<double>& values, std::int32_t& count,
                            std::vector<std::int32_t>* steps = nullptr,
                            std::optional<std::int32_t> first_data_year = std::nullopt,
                            std::optional<std::int32_t> last_data_year = std::nullopt);

// Fills set[0..n-1] (elements 1..n, numbers first..first+n-1) with the series
// `name`, and set[n] with the mean when asked. Returns 0, or:
//   77  forecasts asked and the named forecast file is missing;
//    1  an object missing or unreadable, an element covering fewer weeks than
//       needed, a forecast starting before the reference date, or a set too
//       small for the elements asked;
//  1-6  a forecast object's header differs from its element's (Navn, Id,
//       Enhet, TimeStep, TypeFunk, AkkType).
// The messages go to the console (report flag) and the series log. A blank
// name returns 0 at once. `use_forecast` is cleared when no forecast file is
// named. Elements read before an error stay in the set.
[[nodiscard]] int HentSerierMedPrognose(bool report, bool& use_forecast, std::string_view name, std::int32_t code,
                                        std::int32_t weeks_needed, std::int32_t first, std::int32_t n,
                                        std::span<Tidsserie> set, const SerieHenting& args);

// The archive file in which the last failed HentSerierMedPrognose failed
// (empty before any failure), for the line that ends a run. Never fails.
[[nodiscard]] const std::string& series_fetch_failed_file();

}  // namespace vardolin
