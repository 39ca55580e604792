// The fit of the stochastic inflow model (master only): historical inflows
// of the series in use, weekly statistics, a lag-1 regression per season,
// discrete noise alternatives and weekly residual noise, written to the
// inflow-model file and "residualstoy.dat", and with years to simulate the
// control-simulation reports "resmodsim.ut" and "stmodsim.ut". The fitted
// model reaches every process, the master included, only through the two
// files.
//
// Series in use: the data set marks its series in use by their list number
// (the global number of a series in the watercourses' series lists), while
// the historical values lie in the series catalogue, whose rows follow the
// order in which the links were fetched. The one map from list numbers to
// catalogue rows (Tilsigsserieutvalg) serves the fit and the read-back; a
// series in use without a catalogue row is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "util/arrays/parray.hpp"

namespace vardolin {

struct Hydroinndata;

// The inflow series of the data set as the fit reads them.
struct Tilsigsserieutvalg {
  std::int32_t NSERALLE = 0;    // series linked in the data set (catalogue entries)
  std::int32_t NSER = 0;        // series in use
  std::int32_t NY = 0;          // historical years (catalogue year columns 1..NY)
  std::int32_t forste_aar = 0;  // first historical year
  std::vector<bool> i_bruk;                // per list number (from 1 at index 0): in use
  std::vector<std::int32_t> katalograd;    // per list number: catalogue row, 0 when none
};

// The selection of a hydro input set: set-up elements 1 (NSERALLE), 3
// (NSER), 7 (years) and 9 (first year); SerieIBruk as the in-use marks; and
// each marked list number's catalogue row, taken from the slot-1 and slot-2
// links that name its series: the k-th marked entry of a name (in list
// order) takes the row of the k-th watercourse (by number) whose links name
// it. The row stays 0 when no such link is left, or when the links of that
// watercourse name the series with two different rows. Never fails.
Tilsigsserieutvalg Serieutvalg(const Hydroinndata& set);

// The catalogue row of every model position 1..NSER: the series in use in
// the order of their list numbers. Returns 0, or 1 after the console line
// " Tilsigsserie <L> i bruk mangler rad i serietabellen" for a series in use
// without a catalogue row within 1..NSERALLE, or " Feil antall tilsigsserier
// i bruk: " with both counts when the marks do not give NSER series.
[[nodiscard]] int Modellserier(const Tilsigsserieutvalg& utvalg, std::vector<std::int32_t>& rader);

// The historical weekly inflows of the model's series: Tilsigsdata(w, y, k)
// (allocated here as (NUKE, NY, rader.size())) is the value of week w of
// catalogue row rader[k - 1], year column y, through the series layer's
// one-period week; navn[k - 1] the first 40 characters of that row's
// year-1 series name. Returns 0, or the status of a week outside the stored
// values (the series layer names the series and week).
[[nodiscard]] int HentHistoriskeTilsig(std::int32_t NUKE, std::int32_t NY, const std::vector<std::int32_t>& rader,
                                       PArray<double, 3>& Tilsigsdata, std::vector<std::string>& navn);

// Fits the model on the master, in the order of its steps: parameter file
// "orvandel.CPAR" (standard file "Std_orvandel.CPAR"), the season checks
// against NUKE, seasons of every week of every year, historical inflows,
// annual statistics, standardisation, a lag-1 fit per season, the noise
// alternatives per season, the model file (TILSIG.SDDP; with the start-week
// season switch the TILPRO name, with the variant switch the TAVO variant),
// the residual noise and "residualstoy.dat", and with naarsim > 0 the two
// control-simulation reports (written under temporary names). The uniform
// generator starts from its start state, so two fits of the same data give
// the same files; an old "residualstoy.dat" is deleted first, so that no
// failure leaves the noise of an earlier fit. `analyse` switches the fit
// report "tils.ut" on. Returns 0,
// or 1 when a step fails, after its messages:
//   more seasons than NUKE: "", " Antall sesonger litt i overkant : " I5,
//     " Max er : " I5; a last season end beyond NUKE: "", " Sesonginndelining
//     inkonsistent med system data: ", "Slutt data uke" I4 ". Slutt siste
//     sesong uke" I4, "De ma vere like." (no file is written);
//   the series map (Modellserier), a missing week, too few years, a failed
//   analysis, model-file write or residual noise. A "residualstoy.dat" that
//   cannot be written is reported and fails nothing: the fit goes on, and
//   a run that reads the noise stops at its read, as no file is there.
[[nodiscard]] int InitTilsigsmodell(bool analyse, bool startuke_sesong, std::int32_t NUKE, std::int32_t startuke,
                                    bool variant, const Tilsigsserieutvalg& utvalg);

// InitTilsigsmodell for the series of a hydro input set.
[[nodiscard]] int InitTilsigsmodell(bool analyse, bool startuke_sesong, std::int32_t NUKE, std::int32_t startuke,
                                    bool variant, const Hydroinndata& set);

}  // namespace vardolin
