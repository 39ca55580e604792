// Start-up costs of hydro units in the stage LP. Per unit u and load period
// p three columns (on/off y, flow above the minimum z, start s) and three
// rows, counted from the first start-up row F of the build:
//   r1 = F + 3P(u-1) + 3(p-1):  qmin h(p) y + (qmax - qmin) h(p) z + unit flow columns = reference   (=)
//   r2 = r1 + 1:                y - z >= 0
//   r3 = r1 + 2:                y - s - y(p-1) <= previous state (p = 1) or 0
// so that a unit that runs must carry its minimum flow and pays its start
// cost when it goes from off to on. Start-up columns and rows exist only for
// stages whose balance steps equal their load periods. The on/off states are
// stored per week after forward solves and carried between weeks and
// processes in task packs.
//
// Mixed-integer stages also get 0/1 indicator columns per flow segment of a
// station curve, with rows that fill the segments in order: segment g may
// carry flow only when its indicator is on, and only at the full segment
// below it (2d - 1 rows per module and period for d segments).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "lp/model/lp_modell.hpp"
#include "restrictions/startcost/start_cost_data.hpp"
#include "stage/lpbuild/stage_build.hpp"

namespace vardolin {

// Kinds of the start-up columns and of the segment indicators.
inline constexpr std::int32_t kKolEnhetPaa = 19;     // y: on/off
inline constexpr std::int32_t kKolEnhetStrom = 20;   // z: flow above the minimum
inline constexpr std::int32_t kKolEnhetStart = 21;   // s: start
inline constexpr std::int32_t kKolSegment = 24;      // 0/1 segment indicator

// The unit of a station (module index) or of a pump (pump index), 0 for none
// or when start-up data are off.
std::int32_t enhet_for(const StartkostData& data, std::int32_t module, bool is_pump);

// Sets every unit's per-period reference amount to 0. Never fails.
void NullstillEnhetsreferanser(StartkostData& data);

// The reference amount of the station unit of `module` in `period` = value
// (the reference array grows to the period when short). Nothing when
// start-up data are off, the module has no unit or period < 1.
void SettEnhetsreferanse(StartkostData& data, std::int32_t module, std::int32_t period, double value);

// The minimum flow of a unit and the range above it (qmax - qmin).
struct Enhetsstrom {
  float qmin = 0.0F, range = 0.0F;
};

// The minimum flow of a unit: fraction x qmax when the fraction is positive;
// otherwise, with start-up costs on and a maximum production given, the
// minimum production's share of it x qmax (qmax when that maximum is 0);
// otherwise `previous` (0 before the first build). A minimum above qmax
// gives the unit no flow at all: minimum and range both 0.
Enhetsstrom enhet_strom(const StartkostData& data, const Startkostenhet& unit, float qmax, const float* pmax,
                        float previous);
// Its minimum alone.
float enhet_qmin(const StartkostData& data, const Startkostenhet& unit, float qmax, const float* pmax,
                 float previous);

// Appends +1 (or -1 with `negative`) to the open column in row r1 of the
// unit of `module` (a pump's unit with is_pump) for `period`. Nothing when
// the unit does not exist or the build has no start-up rows (first start-up
// row below 1). Returns the element status.
[[nodiscard]] int LeggTilEnhetskobling(Stegkontekst& ctx, const StartkostData& data, std::int32_t period,
                                       std::int32_t P, std::int32_t module, bool is_pump, bool negative);

// Makes the y, z and s columns of every period of the unit of `module`
// (raising `column` per column; Modul = module, Avsnitt = p) with their
// coefficients in r1, r2 and r3 (y also -1 in r3 of p + 1 when p < P), and
// records each period's first column. The start cost is price_scale x cost x
// cost_factor / 10; h holds the per-period flow factor (at least P values).
// pmax is the maximum production or null; a given pmax of 0 clears the
// unit's recorded columns first. Nothing unless start-up data are on, P = S,
// the unit exists and the build has start-up rows. `error` is set to 0.
// Returns the element status (kByggUgyldig when h is shorter than P).
[[nodiscard]] int LagStartkolonner(Stegkontekst& ctx, Kolonneinfo& info, const StartkostData& data,
                                   std::int32_t module, std::int32_t P, std::int32_t S, bool is_pump, float qmax,
                                   float cost_factor, std::int32_t price_scale, std::span<const float> h,
                                   const float* pmax, std::int32_t& column, int& error);

// The first start-up column of unit u in period p recorded by the last
// build, 0 for none.
std::int32_t enhetskolonne(const Stegkontekst& ctx, std::int32_t u, std::int32_t p);

// Appends the 3 x U x P start-up rows (unit, period, r1 to r3; types =, >=,
// <=; right-hand side 0) to the LP problem from the build's row-wise matrix
// (row r at positions row_start[r-1]..row_start[r]-1, 1-based), each with
// row-map entry 0; every unit's LPIndeks becomes the LP row of its last
// period's r1. Nothing when start-up data are off or the build has no
// start-up rows. Returns 0; 1 when a row lies outside the matrix.
[[nodiscard]] int LeggTilStartrader(const Stegkontekst& ctx, StartkostData& data, std::int32_t P,
                                    std::span<const std::int32_t> row_start, std::span<const std::int32_t> cols,
                                    std::span<const double> values, std::vector<int>& rowmap, LPModell& lp);

// The on/off state of unit u stored for (week, period, level, scenario):
// the state table is (week, period, year, price scenario), `level` being
// the scenario's year (third index) and `scenario` the price scenario;
// 0 outside the table.
float enhet_tilstand(const Startkostenhet& unit, std::int32_t week, std::int32_t period, std::int32_t level,
                     std::int32_t scenario);

// The right-hand sides of the start-up rows in rhs[row-1] from LP row
// `first`: unit u's block starts at first + 3P(u-1); r1 = reference(p),
// r2 = 0, r3 = 0 except period 1, whose r3 is the previous state: the state
// at period P of week - 1 (same level), or for week 1 of week 52 of level
// - 1 when prev_level is set and level > 1, else of week 0 (the initial
// state). Rows outside rhs are skipped.
void SettStartHoyresider(const StartkostData& data, std::int32_t P, std::int32_t level, std::int32_t scenario,
                         std::int32_t week, bool prev_level, std::int32_t first, std::span<double> rhs);

// After a forward solve of a stage with S = P: stores every unit's y values
// x[col-1] as its states of (week, p, level, scenario) (0 for a period
// without a column) and, with `accumulate`, adds objective x value of every
// s column to the accumulated start-up cost. Nothing when S != P.
void LagreEnhetstilstand(const Stegkontekst& ctx, StartkostData& data, std::span<const double> x,
                         std::span<const float> objective, std::int32_t week, std::int32_t level,
                         std::int32_t scenario, bool accumulate, std::int32_t S, std::int32_t P);

// Copies unit states between the unit records and a task pack, unit by
// unit, scenario by scenario, period innermost, from pack[position-1] on
// (position advances). With prev_week, the states of week - 1 (week 52 of
// level - 1 for week 1 with prev_level; for week 1 without it the position
// advances by U and nothing is copied). With with_cost and not prev_week,
// one more value: unpack adds it to the accumulated cost; pack writes the
// accumulated cost and sets it to 0. Nothing when start-up data are off.
// Returns 0; 1 when the pack is too short (nothing copied past its end).
[[nodiscard]] int HentEnhetstilstand(StartkostData& data, std::int32_t week, std::int32_t level,
                                     std::int32_t scenarios, std::int32_t P, bool unpack, bool prev_week,
                                     bool with_cost, bool prev_level, std::int32_t& position,
                                     std::span<double> pack);

// Prepares the segment tables for `nmod` modules: on the first call (or a
// new module count) all tables are zeroed; every call zeroes the segment
// counts and rows per period, copies the participation flags (flags[m-1],
// missing entries 0), counts the participating modules and gives the first
// of them the build's first segment row.
void ForberedSegmentrader(Stegkontekst& ctx, std::span<const std::int32_t> flags, std::int32_t nmod);

// Records module m's segments: d segments of a curve with n points (the
// below-count flag is d < n), 2d - 1 rows per period, and, for a later
// module with d > 0, its first row after the P blocks of the module recorded
// before it. A module that does not take part writes "ERROR IN MIP
// FORMULATION! " on the console and is recorded all the same; a module
// outside the tables is ignored with that message.
void SettSegmentdata(Stegkontekst& ctx, std::int32_t m, std::int32_t n, std::int32_t d, std::int32_t P);

// Segment row of segment g of module m in period p, counted in the module's
// blocks of 2d - 1 rows: g = 1 at offset 0, g >= 2 at 2g - 3 (its upper-link
// row follows at 2g - 2).
std::int32_t segmentrad(const Stegkontekst& ctx, std::int32_t m, std::int32_t p, std::int32_t g);

// Makes the d indicator columns (bounds 0..1, cost 0, kind 24, Modul m,
// Avsnitt p) of module m in every period p, reading the segment flow columns
// from first_col[p-1] (+1 with the below-count flag): indicator g gets
// cap(g) (the upper bound of flow column g) in segment g's row and, for
// g < d, -cap(g+1) in segment g+1's upper-link row; flow columns 2..d get
// upper bound 1e6 once read. `error` is set to 0. Returns the element
// status (kByggUgyldig when first_col is short or names no column).
[[nodiscard]] int LagSegmentkolonner(Stegkontekst& ctx, Kolonneinfo& info, std::int32_t m, std::int32_t P,
                                     std::span<const std::int32_t> first_col, std::int32_t& column, int& error);

// Appends to the open flow column of segment g of module m in period p: -1
// in the segment's row and, for g >= 2, +1 in the row after it. Nothing when
// the module has no segments. Returns the element status.
[[nodiscard]] int KoblSegmentstrom(Stegkontekst& ctx, std::int32_t p, std::int32_t m, std::int32_t g);

// Appends the segment rows of every participating module (P blocks of 2d -
// 1 rows from its first row) to the LP problem, type <=, right-hand side 0,
// row-map entry 0. Returns 0; 1 when a row lies outside the matrix.
[[nodiscard]] int LeggTilSegmentrader(const Stegkontekst& ctx, std::int32_t P,
                                      std::span<const std::int32_t> row_start, std::span<const std::int32_t> cols,
                                      std::span<const double> values, std::vector<int>& rowmap, LPModell& lp);

// Keeps values[0..capacity-1] (ids alongside) in decreasing order: a value
// not above values[capacity-1] is ignored; otherwise it goes to position
// count + 1 (count raised) or, when full, replaces the last, and moves up
// past every smaller value (an equal one stays behind the older entry).
// next = count + 1 while room remains. Spans shorter than capacity: nothing.
void SettInnRangert(std::span<double> values, std::int32_t capacity, std::span<std::int32_t> ids, double value,
                    std::int32_t id, std::int32_t& count, std::int32_t& next);

// marks[c-1] = 1 for every column c <= n of kind 24, else 0.
void MerkHeltallskolonner(std::int32_t n, std::span<std::int32_t> marks, const Kolonneinfo& info);

}  // namespace vardolin
