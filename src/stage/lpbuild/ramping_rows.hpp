// Reservoir ramping rows of the stage LP: one ranged row per ramping record
// and balance step that bounds how far a reservoir's content may move from
// its start volume (weekly limits) or from the previous step's content
// (hourly limits), with two penalised slack columns per row. The build
// writes the coefficients and slacks into its column-wise matrix; at a
// rebuild the rows are added to the LP problem, their right-hand sides are
// filled from the start volumes, and their duals enter the volume gradient.
//
// Ramping row of record i in step s: the context's first ramping row
// + (s - 1) x Q + i - 1, Q the record count.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "lp/model/lp_modell.hpp"
#include "restrictions/constraints/reservoir_data.hpp"
#include "stage/lpbuild/stage_build.hpp"

namespace vardolin {

// Kinds of the two slack columns of a ramping row.
inline constexpr std::int32_t kKolRampeOpp = 22;  // +1 in the row
inline constexpr std::int32_t kKolRampeNed = 23;  // -1 in the row

// First ramping row of a stage with P load periods, S steps, M balance nodes
// and U start-up units: the rows after the water-balance (S x M), load-period
// (P) and volume-definition (S x M) rows and, only when the stage has start-up
// rows (P = S and start-up data), 3 x U x P start-up rows.
std::int32_t forste_rampe_rad(std::int32_t P, std::int32_t S, std::int32_t M, std::int32_t U, bool oppstart);

// The record index (1-based) of module `module` when it has a ramping
// record that applies to step s of S in week `week`: the switch is on, the
// record is matched to a module, its up limit of the week is >= 0 and either
// it restricts every step or s = S. 0 otherwise.
std::int32_t rampe_post(const MagasinRestriksjonsdata& data, std::int32_t week, std::int32_t module, std::int32_t s,
                        std::int32_t S);

// Time factor of record i in step s: 1 for "Mm3/week"; otherwise 168 when
// S < P, else the recorded hours of load period s (0 when not recorded).
float rampe_faktor(const Stegkontekst& ctx, const MagasinRampingPost& post, std::int32_t s, std::int32_t S,
                   std::int32_t P);

// Appends coefficient c of a content column of `module` in step s to the
// record's row of step s and, for unit "Mm3/h" when s < S, -c to its row of
// step s + 1. Records the week and, when `hours` is not empty (volume
// columns), the hours per load period. Nothing is appended when the record
// does not apply. Returns the status of the element operations.
[[nodiscard]] int RampeKoeffisient(Stegkontekst& ctx, const MagasinRestriksjonsdata& data, std::int32_t week,
                                   std::int32_t s, std::int32_t S, std::int32_t module, float c,
                                   std::span<const std::int32_t> hours = {});

// Two slack columns for the record's row of step s (when it applies): both
// with bounds [0, upper] and objective `penalty`, Modul = record, Avsnitt =
// s; kind 22 with +1 in the row, then kind 23 with -1. `column` is the last
// column used and is raised per column. Returns the element status.
[[nodiscard]] int RampeSlakk(Stegkontekst& ctx, Kolonneinfo& info, const MagasinRestriksjonsdata& data,
                             std::int32_t week, std::int32_t s, std::int32_t S, std::int32_t module, float penalty,
                             float upper, std::int32_t& column);

// Adds the ramping rows of the recorded week to the LP problem as ranged
// rows (right-hand side 0, range F(l) x (up + down)), taking their columns
// and values from the build's row-wise matrix (row r holds positions
// row_start[r-1]..row_start[r]-1, 1-based, in cols and values). Rows of an
// end-only record: only step S. Every added row gets row-map entry 0
// (rowmap[row-1], grown when short). Each record's LPIndeks becomes its
// first LP row, or 0 when it has no row this week. Returns 0; 1 when a
// ramping row lies outside row_start or its positions outside cols/values
// (the LP problem may then hold the rows added before).
[[nodiscard]] int LeggTilRamperader(const Stegkontekst& ctx, MagasinRestriksjonsdata& data, std::int32_t S,
                                    std::int32_t P, std::span<const std::int32_t> row_start,
                                    std::span<const std::int32_t> cols, std::span<const double> values,
                                    std::vector<int>& rowmap, LPModell& lp);

// Adds the start-volume and down-limit terms to the right-hand sides of the
// ramping rows in the LP problem (rhs[row-1]); V0 of a record is
// start_volumes[state position - 1]. End-only rows: -F(S) x down + V0 (the
// down limit scaled like the range, so the bounds are F x down below and
// F x up above V0). "Mm3/week": -down + V0 in every step's row. Other units:
// -F(l) x down in step l's row and + V0 in the first. Records whose rows or
// state position fall outside the spans are skipped.
void RampeHoyreside(const Stegkontekst& ctx, const MagasinRestriksjonsdata& data, std::int32_t S, std::int32_t P,
                    std::span<const double> start_volumes, std::span<double> rhs);

// Adds the duals of the ramping rows that hold V0 to the gradient of the
// record's state position (gradient[position - 1]): the first row's dual for
// end-only records and hourly units, the sum over all S rows for "Mm3/week".
// Records outside the spans are skipped.
void RampeGradient(const MagasinRestriksjonsdata& data, std::span<const double> duals, std::int32_t S,
                   std::span<double> gradient);

}  // namespace vardolin
