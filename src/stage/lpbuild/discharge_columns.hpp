// Discharge and production columns of one module in the stage LP: the
// module's production curve of the week split into one column per curve
// segment, with the minimum discharge in separate penalised columns, for
// every load period. Three modes share one column writer: a non-producing
// station (at most a minimum column and one column above it), the segment
// mode (one column per segment, the minimum split off segment by segment)
// and the minimum-block mode (one block for the part of the minimum below
// the first curve point, then the segments). Objective steps of 1e-5 per
// segment make the solver fill the segments in curve order.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "restrictions/curves/pq_curves.hpp"
#include "restrictions/startcost/start_cost_data.hpp"
#include "stage/lpbuild/stage_build.hpp"

namespace vardolin {

// Column kinds and the breach code of the discharge columns.
inline constexpr std::int32_t kKolTapp = 9;      // discharge above the minimum
inline constexpr std::int32_t kKolTappMin = 10;  // minimum discharge (undelivered part)
inline constexpr std::int32_t kBruddTappMin = 103;

// Objective step between neighbouring segments.
inline constexpr float kSegmentsteg = 1.0e-5F;

// Indekstabell: an integer table (rows x columns) of column numbers, entry
// (i, j) at (j - 1) x rader + i - 1; 0 means no column. Reshaping keeps the
// storage when it is large enough.
struct Indekstabell {
  std::int32_t rader = 0;
  std::int32_t kolonner = 0;
  std::vector<std::int32_t> v;
  // Gives the table the shape and sets every entry to 0. Never fails.
  void forme(std::int32_t r, std::int32_t c);
  // Entry (i, j); reading outside the shape gives 0, writing outside is
  // ignored (the `sett` form).
  std::int32_t operator()(std::int32_t i, std::int32_t j) const;
  void sett(std::int32_t i, std::int32_t j, std::int32_t value);
};

// Tappeinndata: what the discharge columns of one module need ("discharge
// input"). Module m stands at position k; its flows enter the balance rows
// of node g; rr is the node of its discharge receiver (0 for none).
struct Tappeinndata {
  std::int32_t m = 0;
  std::int32_t k = 0;
  std::int32_t g = 0;
  std::int32_t rr = 0;
  std::int32_t P = 0;
  std::int32_t G = 0;               // row stride of the balance steps (0 when S = 1)
  std::int32_t forste_lastrad = 0;  // first load-period row
  std::span<const float> vf;        // volume per unit discharge over period p (at p - 1)
  std::span<const float> ef;        // energy per unit power over period p
  float qmin = 0.0F;                // minimum discharge of the week
  float qmax = 0.0F;                // maximum discharge of the week
  float fall = 1.0F;                // relative head (scales the productions)
  const PQKurve* kurve = nullptr;   // production curve (points MW, M3s); null = no points
  bool segmentmodus = false;        // either segment-mode flag of the module set
  bool redusert = false;            // the module takes part in the mixed-integer segment rows
  bool oppstart = false;            // start-up flag of the build
  float pq = 0.0F;                  // minimum-discharge penalty
  float tau = 0.0F;                 // flow tolerance
  StartkostData* startdata = nullptr;  // start-up data (null: none)
};

// Tapperesultat: what the discharge columns give back to the build.
struct Tapperesultat {
  std::int32_t antall_segment = 0;  // discharge columns of the last period handled
  bool fallende = false;            // the curve has a falling production segment
};

// Where the discharge columns write: the build (through the context), the
// descriptor, the reference amounts (column c at c - 1, grown as needed),
// the fixed energy per period (period p at p - 1) and the module's rows of
// the two index tables (module x period).
struct Tappeutdata {
  Kolonneinfo& info;
  std::vector<double>& referanse;
  std::span<float> fast_energi;
  Indekstabell& KolTapp;
  Indekstabell& KolTappMin;
};

// Creates the discharge columns of module in.m for every period p = 1..P
// after `column` (raised per column). The mode follows the curve's first
// point: an energy equivalent of 0.001 or less (0.002 with the start-up
// flag and more than one point) is a non-producing station; otherwise the
// segment mode when in.segmentmodus, else the minimum-block mode. Every
// minimum column has +1 in row (p-1) G + g, -1 in row (p-1) G + rr and -e in
// the period's load row; every column above the minimum the opposite signs
// and +e (e = the segment's energy per unit volume; no energy entry when e
// is 0 or the station does not produce). Minimum columns raise the start-up
// unit's reference amount of the period by their upper bound; each column
// is linked to the unit's first start-up row (+1 minimum, -1 above). In the
// minimum-block mode with the start-up flag and a participating module,
// the segment data are recorded before the first period's columns and the
// columns above the minimum are linked to their segment rows. Returns the
// element status (kByggUgyldig when vf or ef hold fewer than P values).
[[nodiscard]] int LagTappekolonner(Stegkontekst& ctx, const Tappeinndata& in, Tappeutdata& out,
                                   Tapperesultat& res, std::int32_t& column);

// The segment mode alone, with the objective step as an argument (the
// combined routine passes kSegmentsteg). Same contract as LagTappekolonner.
[[nodiscard]] int LagSegmentTappekolonner(Stegkontekst& ctx, const Tappeinndata& in, Tappeutdata& out,
                                          Tapperesultat& res, std::int32_t& column, float step);

// The minimum-block mode alone. Same contract as LagTappekolonner.
[[nodiscard]] int LagBlokkTappekolonner(Stegkontekst& ctx, const Tappeinndata& in, Tappeutdata& out,
                                        Tapperesultat& res, std::int32_t& column);

// Production at discharge q on the curve by linear interpolation, with the
// point (0, 0) ahead of the first point and the last production beyond the
// last point; 0 for a curve without points.
float kurve_produksjon(const PQKurve& curve, float q);

}  // namespace vardolin
