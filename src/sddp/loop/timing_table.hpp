// The timing table of the SDDP passes: the ten timers that the sweeps,
// passes and the final-simulation set-up accumulate, and SkrivTidsbruk,
// which clears or prints them. No run prints the table; the timers are
// still kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vardolin {

// The timers, seconds (Norwegian: time use).
struct Tidsbruk {
  double FramTilSluttsim = 0.0;    // from the start of the SDDP to the start of the final simulation
  double Kuttoverforing = 0.0;     // gathering the backward problem results
  double Magvolflytting = 0.0;     // exchanging the trajectories after a forward pass
  double LpsolBak = 0.0;           // stage solves of the backward sweeps
  double LpsolFram = 0.0;          // stage solves of the forward passes
  double Modellgenerering = 0.0;   // building the stage LPs
  double Kuttsammenslaing = 0.0;   // forming the previous week's cuts
  double LpsolBakNymod = 0.0;      // backward solves on a newly built stage LP
  double LpsolFramNymod = 0.0;     // forward solves on a newly built stage LP
  double VentetidBak = 0.0;        // waiting at the barrier after each backward price level
};

// The ten print lines of the table for `prosessnr`, in the print order.
// Each line: two blanks, the label left-aligned in 40 positions, a blank,
// the seconds in 12 positions with 4 decimals, "sek, pros ", the process
// number in 4 positions. The letter of "overføre" is one ISO 8859-1 byte.
std::vector<std::string> tidsbruk_linjer(std::int32_t prosessnr, const Tidsbruk& tider);

// Mode 1: every timer but FramTilSluttsim is set to 0. Mode 2: the ten lines
// of tidsbruk_linjer go to standard output. Any other mode does nothing.
// Never fails.
void SkrivTidsbruk(std::int32_t modus, std::int32_t prosessnr, Tidsbruk& tider);

}  // namespace vardolin
