// The area table of a run (`InitOmraader`) and the file names of the
// data set's five outside archives (`SettArkivnavn`): load profiles,
// temperature-profile header, power profiles, temperature forecasts, fuel.
#pragma once

#include "area/records/area_dataset.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vardolin {

// The five archive names, each first the bare file name and then rewritten
// in place by SettArkivnavn for the rest of the run (process-wide).
struct Arkivnavn {
  std::string Lastprofil = "LASTPROFIL.ARCH";
  std::string Temperaturhode = "TEMPPROFIL_HODE.ARCH";
  std::string Effektprofil = "EFFEKTPROFIL.ARCH";
  std::string Temperaturprognose = "TEMPFOR.ARCH";
  std::string Brensel = "BRENSEL.ARCH";
};
// The process-wide archive names.
Arkivnavn& arkivnavn();
// Back to the bare names (tests).
void reset_arkivnavn();

// Rewrites an archive name from the path setting of its kind: 1 fuel
// (KWO_BRENSEL_PATH), 2 load profiles and temperature forecasts
// (KWO_LASTPROFIL_PATH), 3 temperature profiles (KWO_TEMPPROFIL_PATH), 4
// power profiles (KWO_EFFEKTPROFIL_PATH). A setting whose first 60
// characters end in a bare name of two or more characters names the file
// itself; otherwise the setting's directory is put in front of the
// archive's own bare name and extension. Other kinds leave the name as it
// is. No failure.
void SettArkivnavn(std::int32_t kind, std::string& name);

// Sets up the area data set before anything is read into it: the area
// table (created once; later calls may only lower the number of areas),
// the default sub-records that are absent, the load periods when given,
// the archive names; then reads the profile archives and the fuel archive.
// Status 0 on success; 1 after the two-line message when the table exists
// and `antall` exceeds the current number of areas (nothing changed); else
// the status of the profile reader or of the fuel reader that failed.
[[nodiscard]] int InitOmraader(std::int32_t antall, Omraadedata& data,
                               std::optional<std::int32_t> lastperioder = std::nullopt,
                               std::optional<std::span<const std::int32_t>> timer = std::nullopt);

}  // namespace vardolin
