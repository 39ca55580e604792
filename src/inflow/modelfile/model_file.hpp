// The inflow-model file: the fitted model as text ("TILSIG.SDDP" in the
// model program), written once by the fit and read back by every process in
// two passes, first the sizes (LesTilsigsmodellDim), then everything
// (LesTilsigsmodell).
//
// Layout of the version written (3); I(w), F(w.d), A(w) are fixed-width
// fields, a number too wide for its field is written as w asterisks:
//   1. 2X, I5 version, ",", 22X, ">>Filversjon"
//   2. 2X, 4 x (I5, ","): NSER, NINTV, STAAR, ISLAAR; 4X, ">>NSER,NINTV,STAAR,ISLAAR"
//   3. 2X, I5 NSESONG, ",", 22X, "Antall sesonger. Start og Sesongslutter nestelinje"
//   4. 2X, (I5, ",") for the first week of season 1 and the last week of
//      every season, 150 values to a line (continuation lines without 2X)
//   5. per series: 2X, I4 sub-area, ",'", A40 name, "',", 5X, ">>Delomraade, Seriekode"
//   6. 2X, 3 x (I5, ","): IP, NPRBRUK, NSTOY; 10X, ">>IP, NPRBRUK, NSTOY"
//   7. per series: 1X, I1 0, ",'>>Serie',", I3 i, ",Uke, Mid, Stavv for ",
//      I5 sub-area, 2X, A40 name; then per week 2X, I5 k, ",", F18.10 mean,
//      ",", F18.10 standard deviation, ","
//   8. per season: per lag and row r one record of NSER x (F12.4, ",") with
//      the coefficients A(c, r), c = 1..NSER; per alternative one record of
//      (NSER + 1) x (F12.4, ","): the probability, then the noise of every
//      series. A record puts 120 values on its first line (after 2X) and
//      120 on each further line.
// Version 1 has no lines 3 and 4 (one season from week 1 to the reader's
// week count); version 2 has line 3 and the last weeks only (the first week
// is 1). Any other version is read as 3.
//
// Reading is free form: every read starts on a new line, takes its values
// in order (separated by commas or blanks) from as many lines as it needs
// and drops the rest of its last line, so the comment texts are never read.
//
// Coefficient layout: the fit's block of a season (the column of its
// coefficient array) holds, for lag g, element (c, r) at (g - 1) NSER^2 +
// (r - 1) NSER + c (1-based row of the column): row r of the lag matrix
// Phi, stored so that read column-major it is Phi^T. The readers place
// element (c, r) at (r - 1) NSERALLE + c, the side being the number of
// series linked in the data set; the rest of the block is not touched.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "util/arrays/parray.hpp"

namespace vardolin {

inline constexpr std::int32_t kTilsigsfilversjon = 3;

// The file name the readers use for forecast type IPROGN (1 "TILSIG", 2
// "TILPRO", 3 "DGN-TILSIG", 4 "DGN-TILPRO", -1 "TILSIG-TAVO", -2
// "TILPRO-TAVO", each with ".SDDP"; "KVARNSEL.BRUV" with the KVARNSEL flag,
// whatever the type). Another type gives the bare extension ".SDDP" and
// `known` false.
std::string Tilsigsfilnavn(std::int32_t IPROGN, bool KVARNSEL, bool& known);

// The file name the writer uses for its three flags (TILPRO: the TILPRO
// base name; TAVO: the "-TAVO" variant; KVARNSEL wins over both).
std::string Tilsigsfilnavn(bool KVARNSEL, bool TILPRO, bool TAVO);

// Writes the inflow-model file (version 3, layout above) in the working
// folder under a temporary name and renames it over an old file. Arrays, as
// the fit holds them: delomraade and navn (NSER entries); UkeStavv and
// UkeMiddel (NINTV, >= NSER); Laggkoeffisienter (>= IP NSER^2, >= NSESONG),
// one column per season; StoySannsynlighet (>= NSTOY, >= NSESONG);
// StoyAlternativ (>= NSTOY, >= NSER, >= NSESONG); Sesongslutt(0..NSESONG).
// NAAR (years of the fit) is not written. Returns 0, or -1 after the line
// " Feil ved aapning av fil for lagring av modell:" with the first 20
// characters of the name when the file cannot be opened, or when it cannot
// be written or put in place (an old file then stays as it was). Arrays
// smaller than the counts ask are refused the same way (nothing written).
[[nodiscard]] int SkrivTilsigsmodell(std::int32_t NSER, std::int32_t STAAR, std::int32_t ISLAAR, std::int32_t NAAR,
                                     std::span<const std::int32_t> delomraade, std::span<const std::string> navn,
                                     const PArray<double, 2>& UkeStavv, const PArray<double, 2>& UkeMiddel,
                                     const PArray<double, 2>& Laggkoeffisienter,
                                     const PArray<double, 2>& StoySannsynlighet,
                                     const PArray<double, 3>& StoyAlternativ, std::int32_t NINTV,
                                     std::int32_t NPRBRUK, std::int32_t IP, std::int32_t NSTOY,
                                     const PArray<std::int32_t, 1>& Sesongslutt, std::int32_t NSESONG, bool KVARNSEL,
                                     bool TILPRO, bool TAVO);

// What the dimension pass reads (lines 1 to 6).
struct TilsigsmodellHode {
  int unit = 0;                          // the open file (the caller closes it)
  std::string filnavn;                   // name of the file
  std::int32_t versjon = 0;
  std::int32_t NSER = 0;
  std::int32_t NINTV = 0;                // as read
  std::int32_t STAAR = 0;                // first year of the fit data
  std::int32_t ISLAAR = 0;               // last year of the fit data
  std::vector<std::int32_t> delomraade;  // sub-area number per series
  std::vector<std::string> navn;         // series names (40 characters)
  std::int32_t IP = 0;
  std::int32_t NPRBRUK = 0;
  std::int32_t NSTOY = 0;
  std::int32_t NSESONG = 0;
  std::vector<std::int32_t> Sesongliste;  // elements 0..NSESONG: first week, then the season ends
};

// Reads lines 1 to 6 of the file of forecast type IPROGN (or KVARNSEL)
// into `hode`; NSERALLE (series linked in the data set) is the largest
// NSER allowed and `uker` the reader's week count. On success the file stays
// open on hode.unit; the caller closes that unit in every case. Returns 0 or
// 1; every failure prints its lines on standard output and waits through
// PAUSE_LINES(2), an open or read failure also reports its status through
// ERMSG:
//   open failure: "", " Feil ved }pning av tilsigsfilen:", " " A60 name, "";
//   a read that fails (also a count outside its range: a negative NSER,
//     NSESONG below 1, NSTOY outside 1..1500): "", " Feil ved lesing av
//     tilsigsmodellen fra", " " A60 name, "";
//   NSER above NSERALLE, IP other than 1: the lines " Feil verdi lest fra
//     tilsigsmodellen:" and the value.
// More seasons than `uker` is a warning only ("For stort antall sesonger:").
[[nodiscard]] int LesTilsigsmodellDim(std::int32_t NSERALLE, std::int32_t uker, bool KVARNSEL, std::int32_t IPROGN,
                                      TilsigsmodellHode& hode);

// The full pass: reads the whole file and closes it. NSTOY is the count the
// caller expects (from the dimension pass) and NINTV its week count; both
// must equal the file's, else status 1 with their messages. Fills (arrays
// allocated by the caller): UkeStavv, UkeMiddel (NINTV, >= NSERALLE) in
// columns 1..NSER; Laggkoeffisienter (>= NSERALLE^2, >= NSESONG) as laid
// out above; StoySannsynlighet (>= NSTOY, >= NSESONG); StoyAlternativ (>=
// NSTOY, >= NSERALLE, >= NSESONG). Scalars and texts: NSER, NSESONG, STAAR,
// ISLAAR, NPRBRUK, navn, delomraade. The columns of UkeStavv and the series
// of StoyAlternativ beyond NSER are set to 0. Returns 0 or 1 with the messages of the
// dimension pass; arrays smaller than the file asks count as a read failure.
[[nodiscard]] int LesTilsigsmodell(std::int32_t& NSER, std::int32_t NSERALLE, std::int32_t NSTOY,
                                   std::int32_t& NSESONG, std::int32_t& STAAR, std::int32_t& ISLAAR,
                                   std::vector<std::string>& navn, std::int32_t NINTV, PArray<double, 2>& UkeStavv,
                                   PArray<double, 2>& UkeMiddel, PArray<double, 2>& Laggkoeffisienter,
                                   PArray<double, 2>& StoySannsynlighet, PArray<double, 3>& StoyAlternativ,
                                   std::int32_t& NPRBRUK, bool KVARNSEL, std::int32_t IPROGN,
                                   std::vector<std::int32_t>& delomraade);

}  // namespace vardolin
