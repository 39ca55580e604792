// The stage solve with lazy cut generation: the stage LP of one week is
// loaded into the LP problem record with one start cut, solved through the
// solver bridge, and the cuts of the week's block that the solution violates
// most are added as rows until none is violated. The call returns the costs,
// the end-of-week volumes and, in backward sweeps, the cut data (duals and
// gradients) of the last solve. Cut rows stay in the record between calls
// for the same stage LP (one future-cost column), so later calls start from
// the cuts that bound before; slack cut rows are removed at a fixed rhythm.
//
// Warm calls allocate nothing: the kept state's work arrays, the row map, the
// LP record's arrays and the week's result buffer keep their capacity.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "lp/model/lp_modell.hpp"
#include "stage/pass/pass_data.hpp"
#include "stage/solve/cut_rows.hpp"

namespace vardolin {

// Statuses of LPSol besides those of the solver layer (0 optimal, 1
// infeasible, 2 unbounded, 4 error, 5 and 10 as the bridge gives them).
inline constexpr int kLPSolForMangeIterasjoner = 20;  // more than TOMMAX cut iterations
inline constexpr int kLPSolUgyldig = 4;               // inconsistent input (nothing solved)

// LPSolTilstand: the kept state of the stage solve ("LP solve state"); one
// per stage context, made empty, grown on the first calls.
struct LPSolTilstand {
  std::vector<std::int32_t> kuttype;  // cut type (1 or 2) of every row, 0 for other rows
  std::vector<int> maske;             // row map with the other type's cut rows masked out
  std::vector<double> enhet;          // unit states of the last solve (U)
  std::int32_t vellykket = 0;         // successful solves since the last rebuild
  std::int32_t antbrudd = 1;          // cuts added per cut iteration
  std::int32_t faste_rader = 0;       // rows before the cut rows at the last rebuild
  bool gjenoppbygg = false;           // rebuild at the next call (a failure happened)
  int forrige_status = 0;             // status of the previous call
  std::vector<std::int32_t> liste;    // cuts of one cut iteration
  std::vector<double> volumer;        // end-of-step volumes (S M)
  std::vector<int> heltall;           // integer marks of a mixed-integer solve
  Kuttradarbeid arbeid;
  Kuttgradient grad;                  // its g and h are work arrays
};

// Run parameters of the stage solve.
struct LPSolParametre {
  std::int32_t TOMMAX = 100;       // cut iterations per call
  std::int32_t ANTBRU1 = 1;        // cuts per cut iteration
  std::int32_t SLETTE_FREKV = 30;  // slack rows removed every this many successful solves
  double SLETTE_TOL = 0.2;         // row activity above which a zero-dual row is slack
  bool kaldstart = false;          // the "-coldstart" option: rebuild at every call
};

// Requests of the caller, cleared by the call where it says so.
struct LPSolFlagg {
  bool nytt_problem = false;  // a new stage build (cleared)
  bool prisdata = false;      // a new price level: reload from the build arrays (cleared)
  bool hs_endret = false;     // right-hand sides changed: inflow, start volumes, cut constants (cleared)
  bool to_kolonner = false;   // two future-cost columns (forward pass, final simulation)
  bool mip = false;           // solve as a mixed-integer problem
  bool kuttdata = false;      // return the cut data
};

// The stage and the week as the stage solve reads them; all views are
// 1-based in meaning (entry i at index i - 1).
struct LPSolInn {
  std::int32_t M = 0, R = 0, S = 1, P = 0, U = 0, H = 0;
  std::int32_t ncol = 0;            // columns of the stage LP
  std::int32_t radkapasitet = 0;    // rows the caller preallocated ("Huff" above it)
  std::int32_t startperioder = 0;   // period count of the start-up data (start-up rows when = P = S and U > 0)
  // Fixed rows and their right-hand sides.
  Radmatrise lastmatrise;             // load-period matrix (P rows)
  Radmatrise vannbalanse;             // water-balance matrix (S M rows)
  std::span<const float> lastperiode;  // load-period right-hand sides (P)
  std::span<const double> tilsig;      // inflow of node k in step s at (s-1) M + k - 1
  std::span<const double> startvolum;  // start volume of each node (M)
  // Columns.
  std::span<const float> objektiv;   // objective coefficients (ncol)
  std::span<const float> ovre;       // upper bounds (ncol)
  std::span<const double> nedre;     // lower bounds (ncol)
  std::span<const double> referanse; // reference amounts (ncol)
  const Kolonneinfo* info = nullptr;
  // Volume definition.
  Radmatrise voldef;                      // S M rows
  std::span<const double> voldef_slutt;   // end-of-week values of its positions
  std::span<const std::int32_t> enhetskolonne;  // state column of each unit in period P (U; 0 none)
  // The week's cut block.
  std::int32_t antkut = 0;
  std::int32_t L = 0;
  std::span<const double> koef;       // coefficient columns (L per cut)
  std::span<const double> konst1;     // constants of type-1 cuts (inflow terms folded in)
  std::span<const double> konst2;     // constants of type-2 cuts
  std::span<const double> koef2;      // coefficient columns of type-2 cuts (empty: koef)
  std::span<std::int32_t> aktivitet;  // activity counts (raised for binding cuts)
  double w1 = 1.0, w2 = 0.0;          // weights of the two future-cost columns
  double fortegn = -1.0;              // the state's objective sign (every stage is minimised)
  // Cut data.
  std::int32_t I = 0;                       // inflow series of the inflow model
  std::span<const double> stegfaktor;       // share of the week of each step (S; 1.0 for one step)
  std::span<const double> tilsigsmatrise;   // I x H, column-major
  std::span<const float> enhetsverdi;       // start-up value of each unit for period P (U)
  double iterasjon = 0.0;                   // passed into the draw-down statistics
  Tilleggsrader* tillegg = nullptr;         // start-up, ramping and segment rows
};

// What LPSol gives back. The spans must hold the entries named; the week's
// result buffer is resized to S M (capacity kept) and filled when S > 1.
struct LPSolUt {
  double objektiv = 0.0;        // objective value
  double umiddelbar = 0.0;      // immediate cost (columns after the future-cost columns)
  double fremtidig = 0.0;       // future cost
  std::span<double> sluttvolum;  // end-of-week volume of each node (M)
  std::span<double> lastdual;    // duals of the load-period rows (P), cut data
  std::span<double> volumgrad;   // gradient by start volume (M), cut data
  std::span<double> tilsiggrad;  // gradient by inflow term (H), cut data
  std::span<double> enhetgrad;   // gradient by unit state (U), cut data
  double enhetsum = 0.0;         // unit dual x start-up value, cut data
  std::vector<double>* ukebuffer = nullptr;  // end-of-step volumes, M per step
  std::array<double, 4> statistikk{};       // draw-down statistics, added to
  std::int32_t iterasjoner = 0;             // cut iterations of the call
};

// Solves the stage (see the file comment). `lp` must have been made ready
// with INIT_LPMODELL; `radkart` is the row map (entry row - 1), owned by the
// caller with the record. iStartKutt is the start cut at a rebuild (0: the
// middle cut of the block) and leaves, with cut data, as the binding cut of
// the highest row. Returns 0 (optimal), 20 (the cut iterations passed
// TOMMAX; no results), 4 for input whose sizes do not fit (nothing solved),
// a status of the extra rows' hook, or the solver's status after one retry
// on a rebuilt and dumped problem.
[[nodiscard]] int LPSol(LPSolTilstand& st, LPModell& lp, std::vector<int>& radkart, const LPSolInn& inn,
                        LPSolFlagg& flagg, const LPSolParametre& par, std::int32_t& iStartKutt, LPSolUt& ut);

}  // namespace vardolin
