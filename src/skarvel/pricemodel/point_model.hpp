// Point model of one week: the n weekly mean prices are sorted, cut into
// NPPKT consecutive groups laid out around the week's mean (with the
// extremes flag the lowest and highest MINGRP prices form groups of their
// own), the limits are evened out by moving one price at a time, and every
// group gets its mean as point value; every series learns its group. Each
// step is a routine of its own on the week's work record.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vardolin {

// Prisgruppering: the work record of one week's grouping (limits 1-based:
// limits[g] for g = 1..NPPKT+1; element 0 unused).
struct Prisgruppering {
  std::int32_t N = 0;
  std::span<const double> prices;   // 1-based through price()
  std::int32_t NPPKT = 0;
  std::int32_t MINGRP = 0;
  std::vector<std::int32_t> sort_index;  // position k (1-based, element k-1) -> price number
  double Pmean = 0.0;
  std::int32_t count_at_or_above = 0;
  std::int32_t count_below = 0;
  std::vector<std::int32_t> limits;  // 0..NPPKT+1, element 0 unused
  std::int32_t upper_groups = 0;
  std::int32_t lower_groups = 0;
  std::int32_t middle_groups = 0;
  // P(k): the price at sorted position k.
  double P(std::int32_t k) const { return prices[static_cast<std::size_t>(sort_index[static_cast<std::size_t>(k - 1)] - 1)]; }
};

// SokPrisposisjon: the bisection position of x among the sorted prices
// (always 1..N; 1 when N <= 1; N or N-1 for x above every price).
std::int32_t SokPrisposisjon(const Prisgruppering& g, double x);

// Punktmodell: groups the N prices (prices[0..N-1]) into NPPKT groups.
// point_values[0..NPPKT] is the caller's column: element 0 is the slot below
// the first point value (an empty group 1 takes it), elements 1..NPPKT
// receive the point values; points[0..N-1] receive the groups 1..NPPKT.
// Returns 0, or 1..5 after the console block and message 4100 (4: a limit
// outside 1..N, or the redistribution passing N cycles); on a status the
// point values and points are not written. NPPKT = 2 with fewer than two
// prices reports "Feil i inndata" and returns 0 with nothing written.
[[nodiscard]] int Punktmodell(std::int32_t NPPKT, std::int32_t MINGRP, std::int32_t N, std::span<const double> prices,
                              std::span<double> point_values, std::span<std::int32_t> points, bool extremes);

// The limits of the last successful or failed Punktmodell call (for tests):
// limits 1..NPPKT+1.
std::vector<std::int32_t> punktmodell_last_limits();

// GruppeSpredning: the largest |span g - span h| over considered groups
// g < h where g holds more than MINGRP prices; 0 without such a pair.
double GruppeSpredning(const Prisgruppering& g, std::span<const std::int32_t> limits, bool extremes);

// ---------------------------------------------------------------------------
// The steps of Punktmodell, each on the work record. The record's N,
// prices, NPPKT and MINGRP are filled, sort_index holds max(N, 1) entries
// and limits NPPKT + 2 (element 0 unused). The considered groups of the
// redistribution are 1..NPPKT, or 2..NPPKT-1 with the extremes flag; the
// span of group g is P(limit g+1 - 1) - P(limit g) (0 when limit g+1 < 2);
// a donor is a group with more than MINGRP prices. Positions used outside
// 1..N are read at the nearest end, so stray limits never read outside the
// prices.

// Status of BeregnGruppegrenser: two points asked for fewer than two prices;
// reported ("Feil i inndata", message 4100), nothing to group.
inline constexpr int kPunktInndatafeil = -1;

// SorterPunktpriser: sort_index orders the prices ascending (the project's
// index sort, its order of ties). Returns 0; cannot fail.
[[nodiscard]] int SorterPunktpriser(Prisgruppering& r);

// DelOverUnderMiddel: Pmean, the counts below and at or above the position
// of Pmean, the middle group count (1 for odd NPPKT, else 2) and the upper
// and lower group counts, balanced so that each side holds MINGRP prices
// per group. Returns 0, or 1 when the count below comes out negative (the
// counts are then left unbalanced). Needs the sorted index.
[[nodiscard]] int DelOverUnderMiddel(Prisgruppering& r, bool extremes);

// BeregnGruppegrenser: limit 1 = 1 and limit NPPKT+1 = N+1, then the inner
// limits (NPPKT 2: the position of Pmean, or 2 for two prices; NPPKT >= 3:
// the extreme limits, the middle groups and the upper and lower fills),
// the check that limits 1..NPPKT lie in 1..N, and, when some group is a
// donor, the redistribution. Returns 0; 4 for a limit outside 1..N (the
// redistribution is then skipped) or a redistribution passing N cycles;
// kPunktInndatafeil for two points and fewer than two prices (reported).
[[nodiscard]] int BeregnGruppegrenser(Prisgruppering& r, bool extremes);

// MidtGrupper: places the one or two middle groups around Pmean, one group
// width wide (the width is the price range without the extreme groups
// divided by the ordinary group count), keeping room for the groups on
// either side (HoldOvreGrense, HoldNedreGrense) and MINGRP prices in each
// middle group (HoldMidtStorrelse). Never fails.
void MidtGrupper(Prisgruppering& r, bool extremes);

// HoldOvreGrense: when fewer than Rhi prices lie from jhi up, jhi moves down
// to N - Rhi + 1; true when it moved.
bool HoldOvreGrense(const Prisgruppering& r, std::int32_t Rhi, std::int32_t& jhi);

// HoldNedreGrense: when jlo lies below Rlo it becomes Rlo + 1; true when it
// moved.
bool HoldNedreGrense(std::int32_t Rlo, std::int32_t& jlo);

// HoldMidtStorrelse: gives each middle group (jlo..jhi for one, jlo..jmid
// and jmid..jhi for two) MINGRP prices: the upper end moves up, or, when
// the top was pushed (pushed), the lower end moves down. An upper end moves
// up no further than leaves Rhi prices above jhi (and one group more above
// jmid); held there, the lower end moves down instead. jmid is used only
// with two middle groups.
void HoldMidtStorrelse(const Prisgruppering& r, bool pushed, std::int32_t Rhi, std::int32_t& jlo, std::int32_t& jmid,
                       std::int32_t& jhi);

// OvreGrupper: the limits of the upper groups, which cut the range from the
// top of the middle groups to the top the upper groups may hold into equal
// price steps, keeping MINGRP prices per group still to come; a group that
// closes short restarts the price scale from its top. Nothing with one
// upper group or none.
void OvreGrupper(Prisgruppering& r, bool extremes);

// NedreGrupper: the limits of the lower groups, downward from the bottom of
// the middle groups in equal price steps; a group that would close with
// fewer than MINGRP prices is widened and the price scale restarts.
void NedreGrupper(Prisgruppering& r, bool extremes);

// HarGiverGruppe: true when some group 1..NPPKT holds more than MINGRP
// prices.
bool HarGiverGruppe(const Prisgruppering& r);

// GruppeBredder: the spans of the considered groups (spans[g], other
// elements 0), the widest donor kmax with its span S (a later donor only
// with a strictly larger span; kmax 0 when no donor spans more than 0), and
// the narrowest considered group kmin above kmax (up) or below it (down),
// the first of equals; kmin 0 when kmax is 0 or that side has no group.
void GruppeBredder(const Prisgruppering& r, bool extremes, bool up, std::vector<double>& spans, std::int32_t& kmax,
                   double& S, std::int32_t& kmin);

// MerkMottakere: scanning the considered groups upward from the first (up)
// or downward from the last, a group is a receiver when its span is below
// S and is marked as lying beyond a donor when a donor was met earlier in
// the scan; true when some group bears both marks.
bool MerkMottakere(const Prisgruppering& r, bool extremes, bool up, std::span<const double> spans, double S);

// FlyttGrenser: one move series: one price at a time goes from the widest
// donor to the narrowest group on the chosen side, while such a pair is left
// and the spans can still be evened out; the limits with the smallest
// deviation from the widest span are put back when the last state is worse.
// Never fails.
void FlyttGrenser(Prisgruppering& r, bool extremes, bool up);

// OmfordelGrupper: cycles of an upward and a downward move series, each kept
// only when it lowers the span measure (GruppeSpredning), until a cycle from
// the second on brings no gain. Returns 0, or 4 when the cycles pass N.
[[nodiscard]] int OmfordelGrupper(Prisgruppering& r, bool extremes);

// SettPunktverdier: every price learns its group (points[s-1] for price s)
// and every group gets the mean of its prices (point_values[g], g =
// 1..NPPKT); an empty group, and a group whose limits cross (limit g+1
// below limit g), takes the value below it (point_values[0] for group 1).
// Needs limits 1 <= limit g <= N+1.
void SettPunktverdier(const Prisgruppering& r, std::span<double> point_values, std::span<std::int32_t> points);

}  // namespace vardolin
