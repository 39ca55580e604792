// Tilsigsmodelldata: the run-time record of the stochastic inflow model, one
// per process. It is filled on every process from the two files of the fit
// (the inflow-model file and "residualstoy.dat"), read directly by the
// passes and the stage problem, and holds the stage inflows of the last
// stage routine call.
//
// Shapes (lower bounds 1 unless given): Posisjonserie and Serieposisjon
// (NSERALLE); Sesongslutt (0:NSESONG), element 0 the week before the first
// season; UkeStavv and UkeMiddel (NINTV, NSERALLE); Laggkoeffisienter
// (NSERALLE^2 + 10, NSESONG), a season's lag matrix in the first NSERALLE^2
// elements of its column, row r of Phi at (r - 1) NSERALLE + 1.. (read
// column-major it is Phi^T); StoySannsynlighet (NSTOY, NSESONG);
// StoyAlternativ (NSTOY, NSERALLE, NSESONG); Tilsigstilstand (NSERALLE,
// scenarios, 0:NINTV); Scenariovekt (scenarios, NINTV); Stoyvektor
// (NSERALLE); Ukestoy (NSTOY, NSERALLE); Tilsigsvekt and TilsigsvektUke
// (NTILS, NSERALLE); Periodetilsig (NTILS x periods); Modultilsig (NMOD);
// Residualstoy (NSTOY, NSERALLE, NINTV); NegTilsigForlengs and
// NegTilsigBaklengs (NMOD).
//
// Owner: this module, one record per process; reset_tilsigsmodell() gives
// tests a fresh record.
#pragma once

#include <cstdint>
#include <span>

#include "series/periods/prisavsnitt.hpp"
#include "util/arrays/parray.hpp"

namespace vardolin {

struct Hydroinndata;

// What StegTilsig keeps between its calls on one process: the weeks whose
// weights and noise alternatives were last prepared (0: none yet), whether
// the stage results still have to be sized, the period map of the
// per-period history, and work space kept so that a stage call allocates
// nothing once the sizes are known.
struct StegTilsigTilstand {
  bool forste_kall = true;            // Periodetilsig and Modultilsig still to be sized
  std::int32_t siste_vektuke = 0;     // week of the last TilsigsvektUke update
  std::int32_t siste_stoyuke = 0;     // week of the last Ukestoy update
  bool har_periodekart = false;       // periodekart made
  Prisavsnitt periodekart;            // periods of the week and the period of every hour
  PArray<float, 1> regulert;          // work: regulated inflow per module
  PArray<float, 1> uregulert;         // work: unregulated inflow per module
  PArray<double, 1> W;                // work: inflow of every inflow variable
};

// Inflow model data (Norwegian): see above.
struct Tilsigsmodelldata {
  std::int32_t NSER = 0;       // series of the fitted model
  std::int32_t NSERALLE = 0;   // series linked in the data set
  std::int32_t NINTV = 0;      // weeks of the inflow year
  std::int32_t NSESONG = 0;    // seasons
  std::int32_t NSTOY = 0;      // noise alternatives per season (and week)
  std::int32_t NTILS = 0;      // inflow variables of the stage problem
  std::int32_t NMOD = 0;       // hydro modules

  // Released by FrigiTilsigsmodell, in this order.
  PArray<std::int32_t, 1> Posisjonserie;   // data-set series at each model position
  PArray<std::int32_t, 1> Serieposisjon;   // model position of each data-set series
  PArray<std::int32_t, 1> Sesongslutt;     // (0:NSESONG) last week of each season
  PArray<double, 2> UkeStavv;              // weekly standard deviation per series
  PArray<double, 2> UkeMiddel;             // weekly mean per series
  PArray<double, 2> Laggkoeffisienter;     // lag-1 records per season
  PArray<double, 2> StoySannsynlighet;     // probability of each alternative per season
  PArray<double, 3> StoyAlternativ;        // standardised noise alternatives per season
  PArray<double, 3> Tilsigstilstand;       // standardised inflow per series, scenario, week
  PArray<double, 2> Scenariovekt;          // weight of each scenario per week
  PArray<double, 1> Stoyvektor;            // standardised inflow of the stage being solved
  PArray<double, 2> Ukestoy;               // alternatives of the week last prepared
  PArray<double, 2> Tilsigsvekt;           // weight of each series in each inflow variable
  PArray<double, 2> TilsigsvektUke;        // Tilsigsvekt scaled by the week's UkeStavv
  PArray<double, 1> Periodetilsig;         // inflow of each variable (per load period)
  PArray<float, 1> Modultilsig;            // total inflow of each module in the stage

  // Kept until the program ends.
  PArray<double, 3> Residualstoy;          // weekly noise alternatives of residualstoy.dat
  PArray<std::int32_t, 1> NegTilsigForlengs;  // per module: negative inflow allowed, forward
  PArray<std::int32_t, 1> NegTilsigBaklengs;  // per module: negative inflow allowed, backward
  double Residualvekt = 0.0;               // 1 / NSTOY
  PArray<double, 1> Ukeverdier;            // work values of one series over the week's periods

  // Per data-set series L (its series-table row, 1..NSERALLE), filled by
  // the read-back for the rest of the run.
  PArray<double, 2> ModellMiddel;          // (NINTV, NSERALLE) UkeMiddel of the series' position
  PArray<double, 2> ModellStavv;           // (NINTV, NSERALLE) UkeStavv for a series in use, else 0
  PArray<double, 3> StandardisertTilsig;   // (NINTV, years, NSERALLE) standardised history, else 0
  PArray<std::int32_t, 1> NegativeVerdier; // (NSERALLE) 1: a historical value below 0

  // Scalars of the model file.
  std::int32_t NPRBRUK = 0;
  std::int32_t IP = 0;
  std::int32_t STAAR = 0;
  std::int32_t ISLAAR = 0;

  StegTilsigTilstand steg;                 // the stage routine's caches
};

// The record of this process.
Tilsigsmodelldata& Tilsigsmodell();

// Tests: a fresh, empty record.
void reset_tilsigsmodell();

// Back to the start state of the stage routine's caches: no week prepared,
// the stage results to be sized again, no period map. The model itself
// stays. (The read-back starts from a fresh record, caches included.)
void NullstillStegTilsig();

// Releases the 16 fields from Posisjonserie to Modultilsig (each that has
// storage); the residual noise and the negative-inflow switches stay.
// Never fails.
void FrigiTilsigsmodell();

// Zeroes Tilsigsvekt (allocated here as (NTILS, NSERALLE) when it has no
// storage of that shape) and fills it from the modules' series links: for
// module i = 1..NMOD with regulated variable r = regulert[i] (a table counted
// from 0 whose entry 0 is not read), the scale factor of its slot-1 link at
// (r, Serieposisjon(c)) for its catalogue row c > 0; and with u =
// uregulert[r - 1] > 0 (the unregulated variable paired with each of the
// NTILS variables) the scale factor of its slot-2 link at (u,
// Serieposisjon(c)). Links whose row has no model position, and variables
// outside 1..NTILS, are skipped. Never fails.
void ByggTilsigsvekt(std::int32_t NMOD, std::span<const std::int32_t> regulert,
                     std::span<const std::int32_t> uregulert, const Hydroinndata& set);

// TilsigsvektUke(:, j) = Tilsigsvekt(:, j) UkeStavv(uke, j), j = 1..NSERALLE
// (TilsigsvektUke allocated to the shape of Tilsigsvekt when needed). The
// week must lie in 1..NINTV. Never fails.
void SkalerTilsigsvekter(std::int32_t uke);

}  // namespace vardolin
