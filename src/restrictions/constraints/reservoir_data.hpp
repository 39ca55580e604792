// Reservoir data of the constraints file: start values of the reservoir
// minimum of single modules, and ramping limits that bound how much a
// reservoir may rise or fall per hour or per week. The tables are sized
// after the counting pass, filled by the variable handler, checked against
// the watercourse, and the ramping limits completed week by week and
// converted to Mm3 per hour or per week.
//
// `MagasinRestriksjonsdata` is a context object: the run driver owns one
// instance and hands it to the constraints reader, the stage problem and
// the minimum-reservoir trajectory. Nothing here is process-wide state.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "restrictions/curves/model_curves.hpp"
#include "util/arrays/parray.hpp"
#include "util/arrays/real_kinds.hpp"
#include "util/xml/xml_file.hpp"

namespace vardolin {

// A week whose ramping limit was not given (bits C9405A69); no week holds
// it after the check.
inline constexpr float kRampingIkkeGitt = -787878.5625F;
inline constexpr float kTimerPerUke = 168.0F;

// One reservoir-minimum start value (Norwegian: reservoir-minimum entry).
struct MagasinMinPost {
  std::int32_t ModulNr = 0;        // module number from the file
  std::string ModulName;           // module name from the file, at most 20 characters
  std::int32_t Modulindeks = 0;    // the module's index after the check; 0 = no such module
  std::int32_t ModulPosisjon = 0;  // the module's position in the module order
  float StartRes_Min = 0.0F;       // start value of the module's reservoir minimum, Mm3
};

// The ramping limits of one reservoir (Norwegian: reservoir-ramping entry).
struct MagasinRampingPost {
  std::int32_t ModulNr = 0;
  std::string ModulName;
  std::int32_t Modulindeks = 0;
  std::int32_t ModulPosisjon = 0;
  std::string UnitResRamp = "Mm3/h";  // as read; "Mm3/h" or "Mm3/week" after the check
  bool PiecewiseLinear = false;       // interpolate between given weeks
  bool OnlyRestEnd = true;            // only the reservoir at the end of the week is bound
  PArray<float, 2> MaxResRamp;        // (week 1..W, side 1 up / 2 down); negative = side free
  std::int32_t LPIndeks = 0;          // set by the stage problem
};

// The reservoir minimum and ramping data of a run (Norwegian: reservoir
// restriction data).
struct MagasinRestriksjonsdata {
  bool BrukMagasinRamping = false;
  std::int32_t AntMagasinRamping = 0;            // valid entries; the counted sections before the check
  PArray<std::int32_t, 1> MagasinRampingIndeks;  // per module index: its entry, 0 for none
  std::vector<MagasinRampingPost> Ramping;       // entry i at i - 1

  bool BrukMagasinMin = false;
  std::int32_t AntMagasinMin = 0;            // entries (the counted sections)
  PArray<std::int32_t, 1> MagasinMinIndeks;  // per module index: its entry, 0 for none
  std::vector<MagasinMinPost> Minimum;       // entry i at i - 1

  // Reading state: the entries the filling pass last started (1-based), 0
  // before the first.
  std::int32_t GjeldendeMin = 0;
  std::int32_t GjeldendeRamping = 0;

  MagasinRampingPost& ramping(std::int32_t i) { return Ramping[static_cast<std::size_t>(i - 1)]; }
  const MagasinRampingPost& ramping(std::int32_t i) const { return Ramping[static_cast<std::size_t>(i - 1)]; }
  MagasinMinPost& minimum(std::int32_t i) { return Minimum[static_cast<std::size_t>(i - 1)]; }
  const MagasinMinPost& minimum(std::int32_t i) const { return Minimum[static_cast<std::size_t>(i - 1)]; }
};

// The section whose variables the reservoir handler is reading.
enum class Magasinseksjon { minimum, ramping };

// Sizes the reservoir-minimum table: when the file exists and AntMagasinMin
// (the counted sections) is at least 1, that many entries with their
// defaults; otherwise BrukMagasinMin false and AntMagasinMin 0.
void AllokerMagasinMin(MagasinRestriksjonsdata& data, bool fil_finnes);

// Sizes the ramping table likewise; each entry gets MaxResRamp for weeks
// 1..siste_uke with both sides kRampingIkkeGitt, and OnlyRestEnd true.
void AllokerMagasinRamping(MagasinRestriksjonsdata& data, std::int32_t siste_uke, bool fil_finnes);

// The variable handler of ReservoirMin and ReservoirRamping sections, for
// the entry of that kind that the filling pass last started (nothing when
// there is none). ReservoirMin: "StartRes_Min" (real). ReservoirRamping:
// "UnitResRamp" (the first 20 characters of the text), "PiecewiseLinear"
// and "OnlyRestEnd" (logicals), "MaxResRamp" (week, up, down; values not in
// the text leave the week's present ones). A MaxResRamp week outside 1 to
// the table's last week is ignored; the master (`master`) prints a warning
// line naming the week and the module. Other names are ignored. Does
// nothing when `status` is not 0; a value that cannot be read sets `status`
// to the read status.
void LesMagasinVariabel(MagasinRestriksjonsdata& data, Magasinseksjon seksjon, std::string_view name,
                        std::string_view value, int& status, bool master = true);

// Reservoir-minimum check. With BrukMagasinMin false or `status` not 0:
// BrukMagasinMin false, AntMagasinMin 0. Otherwise MagasinMinIndeks is
// allocated for NMOD modules and each entry matched to the first module
// index with its number (Modulindeks, ModulPosisjon from Modulposisjon,
// index 0..NMOD at 0..NMOD); an entry without a module stays with
// Modulindeks 0 and the master prints its number and "do not exists in
// dataset". Never sets `status`.
void KontrollerMagasinMin(MagasinRestriksjonsdata& data, std::int32_t NMOD, std::span<const std::int32_t> Modulnummer,
                          std::span<const std::int32_t> Modulposisjon, bool master, int& status);

// Ramping check. With BrukMagasinRamping false or `status` not 0: off.
// Otherwise each entry in order: a unit other than "Mm3/h", "m/h", "cm/h",
// "Mm3/week", "m/week", "cm/week" (case counts) sets `status` 1 with the
// master's line "Error. Unit is not excepted on: " and the module number,
// and ends the check at once; an entry whose module exists is completed and
// converted (OmregnMagasinRamping) with MaksVolum of the module as fallback,
// the module's reference level (Utlopskote + Nominellfallhoyde) and its
// reservoir curve; an entry without a module is cleared (both sides -1),
// reported ("do not exists in dataset") and removed; the rest move up.
// When none remains ramping is off.
void KontrollerMagasinRamping(MagasinRestriksjonsdata& data, std::int32_t NMOD, std::int32_t siste_uke,
                              std::span<const std::int32_t> Modulnummer, std::span<const std::int32_t> Modulposisjon,
                              std::span<const float> MaksVolum, const Magasinkurvesett& kurver, bool sekvensiell,
                              bool master, int& status);

// Completes and converts one entry's weekly limits for weeks 1..siste_uke:
// the weeks not given are filled (the previous week's value, or linear
// between given weeks with PiecewiseLinear), cm become m, m become Mm3 by
// the slope of the reservoir curve at level `niva` (HoydeTilVolumRamping),
// a side left free opposite a bound one gets `reserve`, the unit becomes
// "Mm3/h" or "Mm3/week", and per-hour and per-week limits are switched by
// the sequential-load-period flag and OnlyRestEnd (168 hours per week).
// The unit must be one of the six accepted; any other is left untouched.
void OmregnMagasinRamping(MagasinRampingPost& post, std::int32_t siste_uke, bool sekvensiell, float reserve,
                          float niva, const Magasinkurve& kurve);

// Converts one limit in m to Mm3: a value above 0 is multiplied by the
// slope of the curve (Mm3 per m) on the first segment whose two levels
// differ and enclose `niva`; no points, no such segment or a slope of 0 set
// the value to -1; a negative slope leaves it. Values of 0 or less stay.
void HoydeTilVolumRamping(float niva, const Magasinkurve& kurve, float& verdi);

// Writes StartRes_Min of every entry with a module into `start_volumes` at
// the module's index (module index m at m - 1), when BrukMagasinMin is on.
// Entries without a module, or whose index lies beyond the list, leave the
// list as it is. Serves as the reservoir-minimum source of the weekly
// minimum-reservoir trajectory.
void HentMagasinMinType(const MagasinRestriksjonsdata& data, std::span<real4> start_volumes);

// The ReservoirMin section of the control copy: per entry (when the switch
// is on and entries exist, or with `eksempel`) an element with ModulNr and
// ModulName holding StartResVal. Stops at the first failed write with the
// line " Error writing data: ReservoirMin to xml-file"; `status` is then
// that write's status, else 0.
void SkrivMagasinMinXml(const MagasinRestriksjonsdata& data, bool eksempel, XML_FILE& xml, int& status);

// The ReservoirRamping section: per entry UnitResRamp, PiecewiseLinear,
// OnlyRestEnd and one MaxResRamp (week, up, down) for week 1 and for every
// later week in which a side is given and differs from the previous week.
// Failure as above with "ReservoirRamping".
void SkrivMagasinRampingXml(std::int32_t siste_uke, const MagasinRestriksjonsdata& data, bool eksempel, XML_FILE& xml,
                            int& status);

}  // namespace vardolin
