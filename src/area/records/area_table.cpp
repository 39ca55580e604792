// The area table of a run and the names of the data set's outside
// archives: InitOmraader creates the areas and the default sub-records,
// records the load periods, names the archives from the path settings and
// reads the profile and fuel archives.
#include "area/records/area_table.hpp"
#include "util/screen/console_sink.hpp"

#include "area/profiles/profile_archive.hpp"
#include "area/profiles/temperature_archive.hpp"
#include "config/environment/environment.hpp"
#include "util/files/files.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <iostream>

namespace vardolin {

namespace {

Arkivnavn& arkivnavn_lager() {
  static Arkivnavn navn;
  return navn;
}

// Path settings are 255-character texts; only the first 60 are judged.
constexpr std::size_t kSettingLength = 255;
constexpr std::size_t kJudgedLength = 60;

}  // namespace

Arkivnavn& arkivnavn() { return arkivnavn_lager(); }

void reset_arkivnavn() { arkivnavn_lager() = Arkivnavn{}; }

void SettArkivnavn(std::int32_t kind, std::string& name) {
  const std::string* setting = nullptr;
  switch (kind) {
    case 1: setting = &Miljostier.KWO_BRENSEL_PATH; break;
    case 2: setting = &Miljostier.KWO_LASTPROFIL_PATH; break;
    case 3: setting = &Miljostier.KWO_TEMPPROFIL_PATH; break;
    case 4: setting = &Miljostier.KWO_EFFEKTPROFIL_PATH; break;
    default: return;
  }
  std::string whole = setting->substr(0, kSettingLength);
  std::string bare = whole.substr(0, kJudgedLength);
  std::string directory;
  std::string extension;
  SPLIT_FILENAME(bare, directory, extension);
  if (TRIMLEN(bare) >= 2) {
    // The setting names the archive file itself.
    name = std::string(trimmed(whole));
    return;
  }
  // The archive keeps its own bare name and extension in the setting's
  // directory (its own directory is dropped, so a second rewrite gives the
  // same name).
  std::string own = name;
  std::string own_directory;
  std::string own_extension;
  SPLIT_FILENAME(own, own_directory, own_extension);
  BUILD_FILENAME(own, directory.substr(0, 200), own_extension);
  name = own;
}

int InitOmraader(std::int32_t antall, Omraadedata& data, std::optional<std::int32_t> lastperioder,
                 std::optional<std::span<const std::int32_t>> timer) {
  int status = 0;

  // Area table: created once; a later call may only lower the count.
  if (data.HarOmraadetabell) {
    if (antall > data.AntallOmraader) {
      console_write(list_line("") + '\n' + list_line("Cannot increase the number of areas.") + '\n' +
                    list_line("Start the program again to do this.") + '\n' + list_line("") + '\n');
      return 1;
    }
    data.AntallOmraader = antall;
  } else {
    const auto n = static_cast<std::size_t>(std::max(antall, 0));
    data.Omraader.clear();
    data.Omraader.resize(n);
    data.Omraadenavn.assign(n, std::string());
    data.HarOmraadetabell = true;
    data.AntallOmraader = antall;
  }

  if (!data.Definisjon) data.Definisjon = std::make_unique<Prisavsnitt>();
  if (!data.Dellastparam) data.Dellastparam = std::make_unique<Dellastparametre>();
  if (!data.Objektkoder) data.Objektkoder = std::make_unique<Kategoritabell>();

  // Load periods of the week.
  data.TimerFylt = false;
  if (lastperioder) {
    data.AntallGitt = true;
    data.AntallLastperioder = *lastperioder;
    if (*lastperioder <= 1) {
      data.FlereLastperioder = false;
      data.TimerEgne.assign(1, kHoursPerWeek);
      data.TimerPerLastperiode = data.TimerEgne;
      data.TimerFylt = true;
    } else {
      data.FlereLastperioder = true;
      if (timer) {
        // One entry per load period; entries the caller did not give are 0.
        data.TimerEgne.assign(static_cast<std::size_t>(*lastperioder), 0);
        const std::size_t m = std::min(data.TimerEgne.size(), timer->size());
        std::copy_n(timer->begin(), m, data.TimerEgne.begin());
        data.TimerPerLastperiode = data.TimerEgne;
        data.TimerFylt = true;
      }
    }
  } else {
    data.AntallGitt = false;
    data.FlereLastperioder = false;
  }

  if (!data.Profiler) data.Profiler = std::make_unique<Profilarkiver>();

  Arkivnavn& navn = arkivnavn();
  SettArkivnavn(2, navn.Lastprofil);
  SettArkivnavn(3, navn.Temperaturhode);
  SettArkivnavn(4, navn.Effektprofil);
  data.Lastprofilnavn = navn.Lastprofil;
  data.Temperaturhodenavn = navn.Temperaturhode;
  data.Effektprofilnavn = navn.Effektprofil;

  status = InitProfilarkiver(data.Lastprofilnavn, data.Temperaturhodenavn, data.Effektprofilnavn, *data.Profiler,
                             data.Uker);
  if (status != 0) return status;

  // The temperature forecasts are named for the run and handed to their
  // reader, which reads nothing; the name is not kept in the data set.
  SettArkivnavn(2, navn.Temperaturprognose);
  LesTemperaturprognoser(navn.Temperaturprognose, *data.Profiler, status);

  if (!data.Brensel) data.Brensel = std::make_unique<Brenselarkiv>();
  SettArkivnavn(1, navn.Brensel);
  data.Brenselarkivnavn = navn.Brensel;
  return LesBrenselarkiv(data.Brenselarkivnavn, *data.Brensel);
}

}  // namespace vardolin
