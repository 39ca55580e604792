// The load and power profile archives (LASTPROFIL.ARCH, EFFEKTPROFIL.ARCH):
// the archive records shared with the temperature archive, and the routines
// that read, enlarge and write the load and power archives.
//
// A load or power profile is a named table of non-negative values: parts
// (years), each with the same number of columns and an integer label. The
// profile table keeps a visible capacity beside its vector; it grows by 10
// places. Names are kept at their file width of 40 characters (blank padded;
// a free place holds 40 NUL characters), because lookups compare all 40.
//
// Messages go to standard output as blocks (an empty line, the lines each
// after one blank, an empty line); a failing routine returns status 1.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// Width of a profile name and of a load/power resolution.
inline constexpr std::size_t kProfileNameLength = 40;
inline constexpr std::size_t kResolutionLength = 4;
// Places added to a profile table each time it grows.
inline constexpr std::int32_t kProfileTableGrowth = 10;
// Values per line of a part in the archive file.
inline constexpr int kValuesPerLine = 200;
// Columns of the column-wise table layout: 52 weeks of 168 hours.
inline constexpr std::int32_t kTableColumns = 8736;

// Which of the data set's archives a Profilarkiv is; it decides which table
// the maintenance routines read.
enum class Arkivtype { Last, Temperatur, Effekt };

// One part (year) of a profile: its label and its values.
struct Profildel {
  std::int32_t Etikett = 0;
  std::vector<float> Verdier;  // AntallKolonner values, column 1 first
};

// A load or power profile.
struct Profil {
  std::string Navn = std::string(kProfileNameLength, '\0');  // 40 characters; NULs = free place
  std::int32_t AntallDeler = 0;
  std::int32_t AntallKolonner = 0;
  std::string Opplosning = std::string(kResolutionLength, ' ');  // "HOUR", "WEEK", "PAVS"
  std::vector<Profildel> Deler;  // AntallDeler parts in file order
};

// A temperature profile (read from its own file).
struct Temperaturprofil {
  std::string Navn = std::string(kProfileNameLength, ' ');  // 40 characters
  std::string Opplosning = std::string(10, ' ');            // 10 characters: "HOUR", "DAY", "WEEK"
  std::int32_t AntallVerdier = 0;
  std::vector<float> Verdier;
};

// A profile archive (one record type for all three archives).
struct Profilarkiv {
  std::string Filnavn;              // set by the reader and by the writer
  std::int32_t AntallProfiler = 0;  // profiles in use
  // Load/power table: Kapasitet places (Profiler.size() == Kapasitet),
  // positions 1..AntallProfiler in use. Absent until first made.
  bool HarProfiltabell = false;
  std::int32_t Kapasitet = 0;
  std::vector<Profil> Profiler;
  // Temperature table (temperature archive only); absent until made.
  bool HarTemperaturtabell = false;
  std::vector<Temperaturprofil> Temperaturprofiler;
  Arkivtype Type = Arkivtype::Last;

  // Profile i, 1-based (1..Kapasitet).
  Profil& profil(std::int32_t i) { return Profiler[static_cast<std::size_t>(i - 1)]; }
  const Profil& profil(std::int32_t i) const { return Profiler[static_cast<std::size_t>(i - 1)]; }
};

// The data set's three archives; absent until InitProfilarkiver makes them.
struct Profilarkiver {
  std::unique_ptr<Profilarkiv> Lastarkiv;
  std::unique_ptr<Profilarkiv> Temperaturarkiv;
  std::unique_ptr<Profilarkiv> Effektarkiv;
};

// A name cut or blank-padded to the 40 characters of a profile name.
std::string profile_name(std::string_view name);

// Reads LASTPROFIL.ARCH or EFFEKTPROFIL.ARCH (version 2, or the older
// version 1 whose first line is a title) into the archive. A missing file
// is an empty archive with 10 free places (status 0, no message). "TIME" is
// held as "HOUR". Status 1 after a message when the file cannot be opened,
// a count, header or part cannot be read, a part's resolution does not
// begin with "H", "P" or "W", or a value is negative; what was read so far
// stays in the archive.
[[nodiscard]] int LesProfilarkiv(std::string_view filnavn, Profilarkiv& arkiv);

// Writes the archive in version 2 (at most 200 values a line). The file is
// written under a temporary name and renamed into place, so it is never left
// half written. Collective in a parallel run: every process calls it with
// the same archive; process 0 writes, all wait at a barrier, and the others
// return 1 when the file is not there afterwards. Status 1 after a message
// when the file cannot be written or a resolution is refused (nothing of the
// old file is changed then).
[[nodiscard]] int SkrivProfilarkiv(std::string_view filnavn, Profilarkiv& arkiv);

// Raises the capacity of the profile table by 10 places, keeping profiles
// 1..AntallProfiler; the new places are free. Makes the table when absent.
void UtvidProfilarkiv(Profilarkiv& arkiv);

// The reader of TEMPFOR.ARCH: does nothing and leaves the status alone.
void LesTempforArkiv(std::string_view filnavn, Profilarkiver& arkiver, int& status);

// The temperature-forecast reader that the area table's set-up calls with
// the forecast archive's name (the reader of TEMPFOR.ARCH under the name the
// area data set uses): reads nothing, leaves the archives and the status as
// they are. Cannot fail.
void LesTemperaturprognoser(std::string_view filnavn, Profilarkiver& arkiver, int& status);

// Reads the column-wise table layout (version 1 only: every profile
// "HOUR" with 8736 columns; line 2 names, line 3 part counts, line 4 labels,
// then one line per column). A missing file is the empty archive. Status 1
// after a message for another version, a read failure or a negative value.
[[nodiscard]] int LesProfilarkivTabell(std::string_view filnavn, Profilarkiv& arkiv);

// The block for a resolution that does not begin with "H", "P" or "W"
// (shared with the power-profile routines).
void report_resolution(std::string_view opplosning);

// True when the resolution begins with "H", "P" or "W".
bool resolution_accepted(std::string_view opplosning);

// Writes a message block: an empty line, every line after one blank, an
// empty line.
void profile_message(std::initializer_list<std::string_view> lines);

}  // namespace vardolin
