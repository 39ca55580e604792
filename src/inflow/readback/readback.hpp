// Reading the fitted inflow model back on every process: the inflow-model
// file ("TILSIG.SDDP") and, with RESSTOY not 0, "residualstoy.dat" into this
// process's Tilsigsmodelldata, checked against the data set; the series in
// model order, the series weights of the inflow variables, the scenario
// weights, the negative-inflow switches and the standardised inflow state of
// every scenario and week.
//
// Model order: positions 1..NSER are the series in use, in the order the
// fit gave them (the fit's map from list numbers to series-table rows,
// Serieutvalg / Modellserier); positions NSER + 1..NSERALLE are the other
// series-table rows, in row order. Every position above NSER has standard
// deviation 0 and no noise, so those series add only their weekly mean.
#pragma once

#include <cstdint>
#include <span>

namespace vardolin {

struct Hydroinndata;

// What the run driver hands the read-back.
struct Tilbakelesing {
  std::int32_t NMOD = 0;    // hydro modules
  std::int32_t NINTV = 0;   // weeks of the inflow year (the fit's NUKE)
  std::int32_t aar = 0;     // historical inflow years of the data set
  std::int32_t NTILS = 0;   // inflow variables
  std::int32_t scenarier = 0;
  std::span<const std::int32_t> modul;      // module of each inflow variable (NTILS entries)
  std::span<const std::int32_t> regulert;   // regulated variable of module m at [m] (entry 0 unread)
  std::span<const std::int32_t> uregulert;  // unregulated variable paired with variable v at [v - 1], 0 none
  std::span<const std::int32_t> historisk_aar;  // historical year (1..aar) of each scenario
  std::int32_t RESSTOY = 0;  // the SDDP parameter: not 0 reads residualstoy.dat
};

// Reads the model back into Tilsigsmodell() (the old contents are replaced;
// the stage routine's caches are reset). Returns 0, or after its lines on
// standard output:
//   the status of the model file's readers (their own messages);
//   1, a season whose probabilities do not sum above 0 (one line naming
//     the file and the season); otherwise each season's probabilities are
//     divided by their sum (the file is not changed);
//   the status of the residual file's reader (the open's status for a
//     missing file; 1 for a header whose NSTOY differs from the model's,
//     before any value is taken);
//   1, years check: "", " Antall tilsigs}r brukt i tilsigsmodellen kvarnsel
//     er forskjellig", " fra det som er benyttet i tindrel:", " Antall }r
//     brukt i kvarnsel:" I6, " Antall }r brukt i tindrel  :" I6, "",
//     " Disse m} v{re like.", "";
//   1, series check: "", " Feil antall tilsigsserier brukt i tindrel.",
//     " Antall serier brukt i kvarnsel:" I6, " Antall serier brukt i tindrel
//     :" I6, "";
//   1, a series in use that the list-to-row map cannot place (the map's
//     line), or a row named twice;
//   1, names differ (the first difference): "", " Inkonsistens mellom
//     tilsigsmodellen og tindrel: Forskjellige serier.", " Serie" I4 " i
//     tilsigsmodellen: " A40, " Serie" I4 " i datainngang    : " name, "";
//     the number is the series-table row. Names are equal when they agree
//     after the shorter is padded with blanks;
//   the status of a week outside the stored values of a series (the series
//     layer names it), 1 for tables smaller than the counts ask or a
//     scenario's year outside 1..aar (one line).
// Fields allocated before a failure stay.
[[nodiscard]] int LesResidualstoy(const Tilbakelesing& inn, const Hydroinndata& set);

// The standardised inflow states of the scenarios (run by LesResidualstoy
// after the order maps and the weekly statistics are in place): per series
// row L ModellMiddel and ModellStavv (0 for a series not in use), the
// standardised history (v - mean) / sd of every year and week where sd
// exceeds the single-precision 1.0E-6 widened (0 elsewhere), and
// Tilsigstilstand(i, s, 1..NINTV) of model position i <= NSER from the
// history of the scenario's year; week 0 is 0, or with the chain flag
// (set-up element 15) the last week of the scenario before (the first
// scenario takes the last one's). Returns 0, the series layer's status for
// a week outside the stored values, or 1 for a scenario year outside
// 1..aar.
[[nodiscard]] int ByggTilsigstilstand(const Tilbakelesing& inn, const Hydroinndata& set);

}  // namespace vardolin
