// Sources of the tool's price series: the simulated market price of one
// area taken from a result file in the aggregate layout ("ENMRES.h5" of the
// simulator, "BRUVRES.h5" of the multi-area model), the descriptive head
// (general information, YRK variables, counters) every stored series
// carries, and the allocation helpers of the series arrays.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "skarvel/series/ascii_series.hpp"
#include "util/arrays/parray.hpp"

namespace vardolin {

// Status codes of the sources.
inline constexpr int kKildeLastet = 450;      // a series was loaded
inline constexpr int kKildeMenyIgjen = 10;    // nothing loaded: show the source menu again
inline constexpr int kKildeAvslutt = 999;     // no area chosen: end the tool's run

// The question of the source menu.
inline constexpr std::string_view kKildeSporsmaal = "Velg kilde <Blank for behandling av eksisterende prisrekke>";

// Serieoverskrift: the head of a series (general information, YRK
// variables and counters) as the ASCII price file carries it.
struct Serieoverskrift {
  std::int32_t NGENINFO = 0;
  std::array<std::string, 2> GenInfo;  // 40 characters each
  std::int32_t NYRKVAR = 0;
  std::array<std::string, 3> YrkTekst;  // 40 characters each
  std::array<std::int32_t, 3> YrkVerdi{};
  std::int32_t NTELLER = 3;
  std::array<std::int32_t, 4> Tellerstorrelse{};
  std::array<std::int32_t, 2> Tellerstart{};
  PArray<float, 2> Tellerverdier;  // (1..5, 1..1309)
};

// What a result file's run description holds for the tool.
struct Resultatbeskrivelse {
  std::int32_t NVERK = 0, NSIMSCEN = 0, NUKE = 0, NPENM = 0, NPENM_A = 0, NPENM_U = 0, NFOR = 0;
  std::int32_t JSTART = 0, JSLUTT = 0, STAAR = 0, NSCEN = 0;
  bool SERIE = false;
  std::string RUNKODE;
};

// The reads HentSimulertePriser makes of the result file; each returns 0 or
// a failure status. The defaults (standard_resultat_lesere) read the run
// description, load-period hours and historical years through the
// aggregate-file readers, and the area values through the aggregate file's
// series cache (price only).
struct ResultatLesere {
  std::function<int(std::string_view file, Resultatbeskrivelse& d)> beskrivelse;
  std::function<int(std::string_view file, std::span<std::int32_t> hours, std::int32_t n)> timer;
  std::function<int(std::string_view file, std::span<std::int32_t> years, std::int32_t n)> historiske_aar;
  // The ten result values of load period k, week w, series s for every
  // area into buffer (10 per area, the price first).
  std::function<int(std::string_view file, std::int32_t NVERK, std::span<float> buffer, std::int32_t k,
                    std::int32_t w, std::int32_t s)>
      omraadeverdier;
  // The area question (" Velg delomr}de", 1..NVERK): returns 0 with the
  // answer in area, or 1 for the escape answer. Only asked for BRUVRES.h5.
  std::function<int(std::int32_t NVERK, std::int32_t& area)> velg_omraade;
};

ResultatLesere standard_resultat_lesere();

// HentSimulertePriser: loads the price of one area of the result file into
// the series (SimulatorKilde: "ENMRES.h5" and area 1; otherwise
// "BRUVRES.h5" and the area asked for), fills RUNKODE and the head. Returns
// 450 when loaded; 10 after a read failure (console line and message 4011),
// counts the tool cannot hold (console block and message 5100) or the
// escape answer; 999 when the area is 0 after the question. With several
// scenarios NSIM becomes the number of simulated years, HIST the year of
// the first scenario of each and PSANN 1/NSCEN each; otherwise HIST is a
// copy of the file's list and PSANN is kept. `area` lasts from call to call.
[[nodiscard]] int HentSimulertePriser(bool SimulatorKilde, SkarvelPrisrekke& series, std::string& RUNKODE,
                                      Serieoverskrift& head, std::int32_t& area,
                                      const ResultatLesere& readers = standard_resultat_lesere());

// LagSerieOverskrift: the head of the series named source_name (general
// information, YRK variables from NTELLER on entry, then NTELLER 4 for
// several scenarios, the counter sizes, values and starts).
void LagSerieOverskrift(std::string_view source_name, const SkarvelPrisrekke& series, Serieoverskrift& head);

// AllokerVektor: (re)allocates array(1..max(n, 0)) filled with 0.
void AllokerVektor(PArray<std::int32_t, 1>& array, std::int32_t n);

// AllokerPriser: (re)allocates (1..periods, first..last week, 1..series)
// filled with 0; negative counts and a last week before the first give
// empty dimensions.
void AllokerPriser(PArray<float, 3>& array, std::int32_t periods, std::int32_t first_week, std::int32_t last_week,
                   std::int32_t series);

// PakkHeltall: b = x * 2^24 + y and a = b * 2^24 + z in wrapping 32-bit
// arithmetic (so a = y * 2^24 + z).
void PakkHeltall(std::int32_t& a, std::int32_t& b, std::int32_t x, std::int32_t y, std::int32_t z);

}  // namespace vardolin
