// The hydro input set (`Hydroinndata`): per watercourse of model.h5 its
// modules, every module's six series links with their scale factors, the
// watercourses' series lists and the data period the linked archive series
// cover; and LesHydroData, which builds it.
//
// model.h5 holds, in the group "hydro_data/<WATERCOURSE>" (the name
// upper-cased), the dataset "numb_of_modules", the compound table
// "Module_data" (one row per module: "res_id" and six name/value column
// pairs) and the compound table "Watermark_data" (the series list: name,
// average inflow and scaling factor). Real members are read as doubles
// whatever their type on file.
//
// Owner: the caller (the run driver) holds one set per process and passes it
// to every routine; NullstillHydroinndata resets it.
#pragma once

#include "series/catalog/tidsserie.hpp"
#include "util/arrays/parray.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// The six slots of a module, in link order.
inline constexpr int kSlotRegulert = 1;    // regulated inflow
inline constexpr int kSlotUregulert = 2;   // unregulated inflow
inline constexpr int kSlotMaksTapping = 3;  // maximum discharge
inline constexpr int kSlotMinTapping = 4;   // minimum discharge
inline constexpr int kSlotMaksForbi = 5;    // maximum bypass
inline constexpr int kSlotMinForbi = 6;     // minimum bypass
inline constexpr int kSlotCount = 6;

// Width of a watercourse name and of a series name in model.h5.
inline constexpr std::size_t kWatercourseNameWidth = 20;
inline constexpr int kHydroNameWidth = 100;

// Indexes of the series set-up (`Serieoppsett`) this layer sets.
inline constexpr int kOppsettSerierAlle = 1;      // entries of the series catalogue (NSERALLE)
inline constexpr int kOppsettTilsigsserier = 3;   // listed series used as inflow series
inline constexpr int kOppsettAntAar = 7;          // years of the data period
inline constexpr int kOppsettForsteAar = 9;       // first year of the data period
inline constexpr int kOppsettDagverdier = 11;     // switch: a day number may be passed
inline constexpr int kOppsettKalenderVind = 13;   // chain flag and ISO-week calendar (wind series)
inline constexpr int kOppsettKjede = 15;          // chain flag (inflow years simulated in series)

// Module series links (Norwegian): the six links of one module; `Serie`
// [s - 1] is slot s. A link's Nokkel is its watercourse, and Kolonner (when
// made) a year per week.
struct ModulSerieKobling {
  std::array<SerieRef, kSlotCount> Serie;
  SerieRef& slot(int s) { return Serie[static_cast<std::size_t>(s - 1)]; }
  const SerieRef& slot(int s) const { return Serie[static_cast<std::size_t>(s - 1)]; }
};

// Hydro input set (Norwegian: hydro input data).
struct Hydroinndata {
  std::int32_t AntModulerTotalt = 0;            // modules of all watercourses
  PArray<std::int32_t, 1> Vassdragsstart;       // per watercourse: modules of those before it
  std::vector<ModulSerieKobling> ModulTilsigskobling;  // per module (global number m at m - 1)
  std::int32_t AntListeserier = 0;              // rows of all series lists
  std::vector<std::string> Listenavn;           // per global list number: the series name (100)
  std::vector<double> Listereferanse;           // per global list number: its reference value
  PArray<std::int32_t, 1> SerieIBruk;           // logicals per list number, 2 x modules entries
  std::array<std::int32_t, 21> Serieoppsett{};  // series set-up, elements 1..20
  PArray<std::int32_t, 1> Prognoseomraader;     // logicals per watercourse: forecast used
  // After a failed LesHydroData that failed on the series files rather than
  // on model.h5, or a failed KoblTidsserier: the file and the series that
  // failed ("" otherwise).
  std::string Feilkilde;

  // Element i (1..20) of the series set-up.
  std::int32_t& oppsett(int i) { return Serieoppsett[static_cast<std::size_t>(i)]; }
  std::int32_t oppsett(int i) const { return Serieoppsett[static_cast<std::size_t>(i)]; }
  // The links of module m (1-based, global numbering).
  ModulSerieKobling& kobling(int m) { return ModulTilsigskobling[static_cast<std::size_t>(m - 1)]; }
  const ModulSerieKobling& kobling(int m) const { return ModulTilsigskobling[static_cast<std::size_t>(m - 1)]; }
};

// Back to the empty set: no modules, links, lists or forecast marks; every
// set-up element 0.
void NullstillHydroinndata(Hydroinndata& set);

// What LesHydroData hands back besides the set.
struct HydroTilsigsvariable {
  std::int32_t NTILS = 0;                // inflow variables: modules + separate unregulated inflows
  PArray<std::int32_t, 1> Uregulert;     // per module: its unregulated-inflow variable, 0 when none
};

// Reads the hydro input set of every watercourse (names of up to 20
// characters, upper-cased for the group) from the model file
// (Standardfilnavn.model) and narrows the data period to what every linked
// series covers in the archives (ScenarioData.h5 under the watercourse when
// that file exists, else historical.h5 "historical_series"); see
// LesVassdragsserier for the reading. Period arguments are clamped first
// (first year < 0 -> 0, years < 1 -> 10000, first week < 0 -> 0, last week
// < 1 -> 52000) and handed back narrowed; when a series moves the first year
// later, the last year of the period stays where it was. `storage` holds the
// storage value of every module (global order). Returns 0, or:
//   the read's status after the " Error:" line naming the model file, when
//     "numb_of_modules" (or, for a missing model file, the first one) cannot
//     be read; 1 after that line for a count below 0 or counts whose total
//     exceeds 32 bits;
//   1 when `storage` holds fewer values than there are modules, or the
//     linked series have no year in common (one line each);
//   a status of LesVassdragsserier;
//   78 / 91 of the series lookup (series or archive file missing).
// `report` asks the series lookup to print its messages.
[[nodiscard]] int LesHydroData(Hydroinndata& set, bool report, std::int32_t& first_year, std::int32_t& years,
                               std::int32_t& first_week, std::int32_t& last_week,
                               std::span<const std::string> watercourses, HydroTilsigsvariable& inflows,
                               std::span<const float> storage);

// The reading pass of LesHydroData: per watercourse with a group, its
// modules' six links and its series list; the merge of small unregulated
// inflows (value <= 0.1, or storage <= 0.1) into the regulated one; the
// numbering of the unregulated inflows that stay apart; the marks of the
// listed series named in slot 1 or 2. Closes the model file. Returns 0, or:
//   the read's status ("numb_of_modules", "res_id", a Watermark_data column);
//   1 for "Module_data" with fewer rows than modules; for more listed series
//     than 2 x modules; and, after the line "Error connect serie" and one
//     naming the series, for a slot name missing from the watercourse's list
//     or a listed series whose reference value is 0 or not finite.
[[nodiscard]] int LesVassdragsserier(Hydroinndata& set, std::span<const std::string> watercourses,
                                     HydroTilsigsvariable& inflows, std::span<const float> storage);

// The name and value tables of one watercourse's modules (module i, slot s).
struct Modultabeller {
  std::int32_t n = 0;
  std::vector<std::string> navn;   // 100-character fields
  std::vector<double> verdi;
  std::string& name(int i, int s) { return navn[static_cast<std::size_t>((i - 1) * kSlotCount + s - 1)]; }
  double& value(int i, int s) { return verdi[static_cast<std::size_t>((i - 1) * kSlotCount + s - 1)]; }
};

// A watercourse's series list: names (100-character fields) and reference
// values (average inflow / scaling factor).
struct Serieliste {
  std::vector<std::string> navn;
  std::vector<double> referanse;
};

// Reads the module tables of `group` (n modules, blanked and zeroed first)
// and the series list of the model file `file`. A name/value pair that
// cannot be read leaves its slot blank and 0; names are converted (code page
// 865 letters to ISO 8859-1) and left-adjusted. Returns 0; the read's status
// of "res_id" (after the " Error:" line) or of a Watermark_data column; 1
// (after the " Error:" line) when "Module_data" has fewer than n rows.
[[nodiscard]] int LesModuldata(std::string_view file, std::string_view group, std::int32_t n,
                               Modultabeller& tables, Serieliste& list);

// Stores one name/value column pair into slot s of the tables for rows
// 1..n: each name converted and left-adjusted into a 100-character field.
void LagreSeriekolonne(Modultabeller& tables, int s, const PArray<FixedText, 1>& names,
                       const PArray<double, 1>& values);

// With a non-zero status prints the list-directed line of the 100-character
// text " Error:" and the file name (when given) and answers true; false
// otherwise.
bool RapporterLesefeil(int status, std::string_view file = {});

// With a non-zero status prints one list-directed line and answers true:
// " Warning:" for status value 2, " Error:" for 0 or 1 (absent: 0), the
// " ... when reding file:" forms with the reading flag, " Error:" alone for
// any other value; the file name follows when given. Texts are 100-character
// fields. False for status 0.
bool RapporterLesestatus(int status, std::optional<int> status_value = std::nullopt,
                         std::optional<std::string_view> file = std::nullopt,
                         std::optional<bool> reading = std::nullopt);

}  // namespace vardolin
