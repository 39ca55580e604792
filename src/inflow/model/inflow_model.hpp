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

#include "util/arrays/parray.hpp"

namespace vardolin {

struct Hydroinndata;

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
};

// The record of this process.
Tilsigsmodelldata& Tilsigsmodell();

// Tests: a fresh, empty record.
void reset_tilsigsmodell();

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
