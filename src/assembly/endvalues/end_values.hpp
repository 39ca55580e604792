// The value of the water left in the reservoirs at the end of the run's last
// week, built from the water values another model computed for the same
// watercourse: the one-area model's table of the area, or with the
// multi-area coupling one table per sub-area. The modules are grouped into
// end-value units (each first-class module of the module order alone, all
// others pooled); every unit gets its stored energy at each point of the
// system's energy grid and the integral of the water value over it.
//
// The records live in a namespace of their own because other layers already
// name a water-value table `Vannverditabell`.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "assembly/startres/start_reservoir.hpp"
#include "config/options/model_options.hpp"
#include "restrictions/table/dyn_table.hpp"
#include "util/arrays/parray.hpp"

namespace vardolin {
namespace sluttverdi {

// The water values of one sub-area in the last week (Norwegian: water-value
// table).
struct Vannverditabell {
  std::int32_t AntTilstander = 0;  // S, columns
  std::int32_t AntPunkter = 0;     // n, points from empty (1) to full (n)
  PArray<double, 2> Vannverdier;   // (n, S): value at filling (i - 1)/(n - 1), discounted
  PArray<double, 2> Akkumulert;    // (n, S): trapezoid integral over the filling, 0 at point 1
};

// One end-value unit (Norwegian: end-value unit).
struct Sluttverdienhet {
  std::int32_t Delomraadeindeks = 0;  // position of its table in Delomraader
  std::int32_t Delomraadenr = 0;      // sub-area number (1 without the coupling)
  std::int32_t AntEnhetsmoduler = 0;
  std::int32_t ForsteSegment = 0;     // first point of its end-value table
  std::int32_t SisteSegment = 0;      // last point of its end-value table
  PArray<std::int32_t, 1> Modulposisjoner;  // (1..AntEnhetsmoduler): positions in Modulrekkefolge
  std::int32_t Enhetstype = -1;       // -1 single module or pooled with a second class; 0 pooled otherwise
  double Emin = 0.0;                  // lowest stored energy in the last week (GWh)
  double Emax = 0.0;                  // highest stored energy in the last week (GWh)
  PArray<double, 1> Energipunkter;    // (1..n of its table): stored energy at each grid point (GWh)
  PArray<double, 2> Sluttverdier;     // (ForsteSegment..SisteSegment, 1..S): end value per state
  PArray<double, 1> Segmentverdier;   // (ForsteSegment..SisteSegment): for the SDDP, not filled here
  PArray<double, 1> Energifaktorer;   // (1..AntEnhetsmoduler): energy equivalent of each module (GWh/Mm3)
};

// The end values handed to the SDDP (Norwegian: end-value data).
struct Sluttverdidata {
  std::int32_t AntEnheter = 0;      // U
  std::int32_t AntDelomraader = 0;  // tables in use
  std::int32_t AntTilstander = 0;   // S of every table
  std::vector<Sluttverdienhet> Enheter;    // unit i at i - 1
  std::vector<Vannverditabell> Delomraader;  // table k at k - 1

  Sluttverdienhet& enhet(std::int32_t i) { return Enheter[static_cast<std::size_t>(i - 1)]; }
  const Sluttverdienhet& enhet(std::int32_t i) const { return Enheter[static_cast<std::size_t>(i - 1)]; }
  Vannverditabell& tabell(std::int32_t k) { return Delomraader[static_cast<std::size_t>(k - 1)]; }
  const Vannverditabell& tabell(std::int32_t k) const { return Delomraader[static_cast<std::size_t>(k - 1)]; }
};

}  // namespace sluttverdi

using sluttverdi::Sluttverdidata;
using sluttverdi::Sluttverdienhet;

// Lays out the end-value units of N modules from the class sizes of the
// module order: Klasse1 single-module units, and when Klasse1 < N one pooled
// unit holding positions Klasse1 + 1..N (type 0 when Klasse12 = Klasse1,
// else -1). Earlier units are replaced; AntEnheter is set. Class sizes
// outside 0..N are held to it. Never fails.
void LagSluttverdienheter(std::int32_t N, std::int32_t Klasse1, std::int32_t Klasse12, Sluttverdidata& data);

// The arguments of Vannverdikobling besides the records it reads and fills.
struct VannverdikoblingValg {
  std::int32_t tegnfaktor = 1;       // record-length units of the sub-area file
  std::int32_t bytes_per_enhet = 4;
  std::int32_t P = 0;                // points of the area's water values (without the coupling)
  std::int32_t N = 0;                // modules
  std::span<const std::int32_t> Modulnummer;      // per module
  std::int32_t Klasse1 = 0;
  std::int32_t Klasse12 = 0;
  std::span<const std::int32_t> Modulrekkefolge;  // position -> module index
  std::span<const float> MaksVolum;               // per module (Mm3)
  std::span<const float> Reguleringsgrad;         // per module
  std::int32_t S0 = 1;               // states of the one-area water values (price points, 1 without)
  std::string Prismodellfil;         // the price model that gives S0 (empty without one)
  float diskontering = 1.0f;         // discount factor at the end of the last week
  std::span<const float> X;          // weekly energy list of the area (GWh per week), week w at w - 1
  std::int32_t X_sisteuke = 0;       // last week X holds
  std::int32_t VAAR = 18;            // first week of the filling season
  std::int32_t HOEST = 40;           // first week of the drawdown season
  float SKAL = 1.0f;                 // scaling of the water values
  std::int32_t data_sisteuke = 52;   // last week of the area data
  std::int32_t prosess = 0;          // own process number
  std::int32_t master = 0;           // the master's process number
};

// Builds the end values of the run's last week L (the last week of the
// whole run period of `kjorekontroll`) into `data`:
//   - the units are laid out (LagSluttverdienheter) with their modules'
//     energy equivalents and Emin/Emax from types 7, 1 and 2 of week L;
//   - the water values: without the coupling flag (BruvKobling) the
//     one-area file with S0 states; with it one file per sub-area in use
//     (the sub-areas of the modules from "vardolin_zqm.link", their point
//     counts from "DATA_OMRADE.BRUV"), one state each, after the master
//     printed "Vannverdier fra Bruvamodellen benyttes";
//   - week L in the filling season (VAAR <= L < HOEST, counted in 52-week
//     years): the system's energy at each grid point is spread over the
//     modules with the first-class and second-class modules filled towards
//     their maximum by equal damping and the others following their control
//     curve; in the drawdown season the spread of each point is steered by
//     the distribution at the end of the season (week VAAR - 1) that the
//     water values of that week and the inflow energy X give, scaled by SKAL;
//   - each unit's energy points are made strictly rising (pushed down by
//     0.01 GWh from the top), its segment range found from Emin and Emax,
//     and its end values integrated from the water values by trapezoids.
// Returns 0, or with the message printed: the status of the link file or
// the sub-area file; 1 when a sub-area in use has no water values ("FEIL:
// Vannverdier er ikke beregnet for delomr}de:"), or a water-value file fails
// (missing, wrong week, more points than the 51 rows its table holds), or a
// table has fewer than 2 points; kVannverdiNivaafeil when the one-area file
// holds another state count than S0 (its line names Prismodellfil and the
// file); 1 also when the run
// period is not set or a per-module list is shorter than N. The units and
// the tables read so far stay in `data` on failure.
[[nodiscard]] int Vannverdikobling(const KjorekontrollRecord& kjorekontroll, const VannverdikoblingValg& valg,
                                   const DynRestriksjon& tabell, Sluttverdidata& data, FordelKontekst& kontekst);

}  // namespace vardolin
