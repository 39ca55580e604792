// Environment settings of the program family: the KWO_ path and run-mode
// variables, read once per process by LesMiljo into Miljostier,
// Miljobrytere and Miljoverdier, the standard HDF5 input-file names, the
// feature switches, and the run report "RunInfo.txt" written by the master.
//
// Texts are kept without trailing blanks, cut to their field widths. A
// switch is a 4-byte integer, -1 on and 0 off; readers test the lowest bit.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// Path settings (directories of input files and archives).
struct MiljostierRecord {
  std::string KWO_QZT_OSKREL_PATH;           // 200
  std::string KWO_SNOMOD_PARH;               // 200
  std::string KWO_SNOMOD_ARCH_PATH;          // 200
  std::string KWO_SNOMOD_INFLOW_FILES_PATH;  // 200
  std::string KWO_MORSIL_PATH;               // 200
  std::string KWO_CURRENCY_PATH;             // 200
  std::string KWO_XML_SCHEMA_PATH;           // 200
  std::string KWO_XML_STYLESHEET_PATH;       // 200
  std::string KWO_BRENSEL_PATH = ".";        // 255
  std::string KWO_LASTPROFIL_PATH = ".";     // 255
  std::string KWO_TEMPPROFIL_PATH = ".";     // 255
  std::string KWO_EFFEKTPROFIL_PATH = ".";   // 255
  std::string KWO_PATH_ARCKWO;               // 255
  std::string KWO_DATA_PATH;                 // 256
  std::string KWO_ARCHIVE_PATH;              // 256
};

// Switches and integer run modes, followed by the feature switches that no
// variable sets (their owners switch them; see the end of the record).
struct MiljobrytereRecord {
  std::int32_t KWO_HENTFIL = -1;
  std::int32_t KWO_HBV_VARKOEF_FIL = 0;
  std::int32_t KWO_JQO_CPLEX = 0;
  std::int32_t KWO_JQO_MPI = 5;
  std::int32_t KWO_OSKREL_MAGVERDI_VV = 0;
  std::int32_t KWO_JQO_SES_OMR = 0;
  std::int32_t KWO_SKARVEL_ALT = 0;
  std::int32_t KWO_TEMPFOR_TIME = 0;
  std::int32_t KWO_JQO_KORR_PRSYS = 0;
  std::int32_t KWO_FILTEMPFOR_TIME = 0;
  std::int32_t KWO_IGNORER_SVANNVERDI = 0;
  std::int32_t KWO_TEST = 0;            // test level 0..5, -1 for any other value
  std::int32_t KWO_ROUND_DESIMAL = -1;  // digits 0..5, -1 for any other value
  std::int32_t KWO_NEWKALIB = 0;
  std::int32_t KWO_WRITESCENARIO = -1;
  std::int32_t KWO_IGNORER_BRUVTAPSTART = 0;
  std::int32_t KWO_HistCalUke = 0;
  std::int32_t KWO_WEEK_TO_DAY_YRK = -1;
  std::int32_t KWO_WIND_AS_ARCHIVE = 0;
  std::int32_t KWO_CLEAN_APP_NAMES = 0;
  std::int32_t KWO_HIST_PER_YRK_DATE = 0;

  // Feature switches of optional behaviour. LesMiljo gives them these
  // defaults at its first call; no environment variable sets them.
  std::int32_t ISO_CALENDAR = 0;  // ISO-week calendar
  std::int32_t Revisjonsbryter = -1;
  std::int32_t Tilleggsbryter = 0;
  std::int32_t Enminbryter = 0;
  std::int32_t Vindseriebryter = 0;
  std::int32_t Vannrestriksjonsbryter = 0;
  std::int32_t Restsystembryter = 0;
  std::int32_t UkeprofilPerAar = 0;
  std::int32_t KWO_TAPPMOTBAKKE = 0;
  std::int32_t KWO_FLEKSI_VANNRESTRIKSJON = 0;
};

// Text run modes (and the terminal-input line-mode switch).
struct MiljoverdierRecord {
  std::int32_t KWO_FLEX_MODE = 0;    // switch; the run dialog may set it later
  std::string KWO_ARCHIVE;           // 6
  std::string KWO_TERM_LIST;         // 4
  std::string KWO_QZT_START_SKARVEL; // 5
  std::string KWO_SNOMOD_MODTYP;     // 60
  std::string KWO_SNONFE_YEAR;       // 4
  std::string KWO_JQO_START_STFIL;   // 5
  std::string KWO_EXCEL_COMPRESS;    // 5
  std::string KWO_CLEAR_SCREEN;      // 4
  std::string KWO_VRELK_VDL;         // 20
  std::string KWO_DESIMALTEGN;       // 1: decimal sign, blank when unset
  std::string KWO_KOLONNETEGN;       // 1: column separator, blank when unset
  std::string KWO_UXR;               // 4
  std::string KWO_TRAN;              // 10
  std::string KWO_SERIES;            // 10
  std::string KWO_KJOR_SKRITT;       // 4
  std::string KWO_APNE_FILER;        // 3
  std::string KWO_FORBITAPPING;      // 3
  std::string KWO_RELEASE;           // 80
  std::string KWO_EFFEKTPROFIL;      // 4
};

// Full names of the standard HDF5 input files (texts of 1024).
struct StandardfilnavnRecord {
  std::string wind_data = "wind_data.h5";
  std::string ScenarioData = "ScenarioData.h5";  // always a bare name
  std::string historical = "historical.h5";
  std::string ForecastData = "ForecastData.h5";
  std::string model = "model.h5";
};

// The records of the process. Owner: LesMiljo fills them once; afterwards
// they are read, except KWO_FLEX_MODE (the run dialog) and the feature
// switches (their owners).
extern MiljostierRecord Miljostier;
extern MiljobrytereRecord Miljobrytere;
extern MiljoverdierRecord Miljoverdier;
extern StandardfilnavnRecord Standardfilnavn;

// Reads every KWO_ variable on the first call in a process and returns at
// once on later calls. `label` only goes into the run report. When both
// process numbers are given and equal, the run report "RunInfo.txt" is
// written in the working directory (the model passes its own number and 0,
// so only process 0 writes it). Nothing here fails the run: values that are
// not accepted leave the default (and still appear in the report).
void LesMiljo(std::string_view label, std::optional<int> own = std::nullopt,
              std::optional<int> master = std::nullopt);

// Writes the run report "RunInfo.txt" in the working directory (written
// under a temporary name and renamed over an old report): " Program type: "
// and the label, the date and time of TODAY, then after a blank line
// " Paths:" with one line " NAME=value" per path whose value is not blank,
// and after another blank line " Run modes:" with one such line per
// run-mode variable whose set flag is raised (blank value or not). Names
// are cut to 64 characters, path values to 1024 and run-mode values to 256,
// each without trailing blanks. Entry i of a list belongs to name i; a name
// without a value or flag counts as unset. Returns 0, or 1 after the line
// " File opening failure: RunInfo.txt" when the report cannot be written
// (any old report then stays as it was).
[[nodiscard]] int WRITE_RUNINFO(std::span<const std::string> path_names, std::span<const std::string> path_values,
                                std::span<const std::string> mode_names, std::span<const bool> set_flags,
                                std::span<const std::string> mode_values, std::string_view label);

// Rebuilds the standard file names from the current data and archive paths.
void LesMiljoFiler();

// 0..5 when the whole text (trailing blanks ignored) is that one digit,
// otherwise -1.
std::int32_t DIGIT_VALUE(std::string_view text);

// Switches the ISO-week calendar feature on or off: the switch in
// Miljobrytere and the calendar module's own copy together. (LesMiljo hands
// the calendar its default, and the KWO_TEST level to the clock.)
void set_ISO_CALENDAR(bool on);

// The KWO_SERIES_PER_YRK_DATE switch, kept apart from the records.
std::int32_t series_per_yrk_date_switch();

// True once LesMiljo has read the environment in this process.
bool environment_read();

// Tests: forget everything read; the next LesMiljo reads again.
void reset_environment();

}  // namespace vardolin
