// The series set of an area (`Omraadeserier`): its three inflow series and
// its wind parks, each a `Seriekilde` with its file or archive name, weekly
// factor table, resolution, validity weeks and value tables. The area data
// set fills the names, factor tables, sizes and starting validity weeks; the
// hydro layer reads the tables into it.
#pragma once

#include "series/wind/wind_parks.hpp"
#include "util/arrays/parray.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vardolin {

// Width of a series file or archive name of an area.
inline constexpr std::size_t kAreaSeriesNameWidth = 60;

// Series source (Norwegian): one inflow series or one wind park of an area.
struct Seriekilde {
  std::string Filnavn;              // binary inflow-series file, or the park's series (60)
  float Andel = 1.0F;               // a park's share in per cent
  VindFaktorer Faktortabell;        // weekly factor table: end weeks and factors, in week order
  std::int32_t Opplosningskode = 1;  // resolution: 1 week, 2 day, 3 hour
  std::int32_t Gyldighetskode = 0;   // from the inflow-series file header
  std::int32_t GyldigFraUke = 0;
  std::int32_t GyldigTilUke = 0;
  PArray<float, 2> Ukedata;         // (week, year)
  PArray<float, 4> Detaljdata;      // (value of the day, day, week, year)
};

// Area series (Norwegian): the series set of one area.
struct Omraadeserier {
  std::array<bool, 3> HarTilsigsserie{};     // inflow series 1, 2, 3 present
  std::array<Seriekilde, 3> Tilsigsserier;   // inflow series 1, 2, 3 (index 0..2)
  bool HarParker = false;                    // the area has wind parks
  std::int32_t AntParker = 0;
  std::vector<Seriekilde> Parkliste;         // the parks, AntParker of them in use
  std::int32_t AntUkerSerie = 0;             // weeks per year row of the tables
  std::int32_t AntAarSerie = 0;              // year rows: the simulated years and one more
  std::int32_t GyldigFraUke = 0;             // weeks in which all series of the set are valid
  std::int32_t GyldigTilUke = 0;
  std::int32_t VerdierPerDag = 1;            // resolution of the wind series last read
  std::int32_t DagerPerUke = 1;

  // Inflow series s = 1..3.
  Seriekilde& tilsig(int s) { return Tilsigsserier[static_cast<std::size_t>(s - 1)]; }
  bool har_tilsig(int s) const { return HarTilsigsserie[static_cast<std::size_t>(s - 1)]; }
};

// Back to the initial state of a series source: no name, share 1.0, no
// factors, resolution 1, validity 0, no tables.
void NullstillSeriekilde(Seriekilde& source);

// When the set has a park list: every park's name blanked, share 1.0 and
// tables released, then the list released. HarParker and AntParker stay.
void NullstillVindparker(Omraadeserier& set);

// Back to the initial state: no series, no parks, counts and weeks 0,
// resolution 1 value a day and 1 day a week.
void NullstillOmraadeserier(Omraadeserier& set);

}  // namespace vardolin
