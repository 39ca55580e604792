// Production/discharge (PQ) curves of the stations and the curve set of a
// watercourse: the curve record, the set with its week list, and the
// elementary operations on curves (growing the table, the best-efficiency
// point, removing points whose discharge does not rise, copying, releasing).
//
// Indices: `Kurver` is indexed 0..MaksIndeks (entry 0 is a placeholder: a
// curve index of 0 means "no curve"); `Uker` and every point list are
// 1-based. None of these operations reports an error.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "util/arrays/parray.hpp"

namespace vardolin {

// One production/discharge curve of a station (Norwegian: PQ curve).
struct PQKurve {
  std::int32_t nPkt = 0;        // number of points
  std::int32_t iBest = 1;       // index of the best-efficiency point
  std::int32_t number = 0;      // module (station) index 1..modules
  std::int32_t first_week = 1;  // first running week the curve is valid
  std::int32_t last_week = 0;   // last running week the curve is valid
  std::int32_t Repeat = 0;      // logical (-1 true): validity repeats every year
  float PMax = 0.0f;            // maximum production, MW
  float QMax = 0.0f;            // maximum discharge, m3/s
  float local_conv_ = 0.0f;     // local conversion factor of the station
  PArray<float, 1> MW;          // production of each point, MW (1..nPkt)
  PArray<float, 1> M3s;         // discharge of each point, m3/s (1..nPkt)

  bool repeats() const { return (Repeat & 1) != 0; }
};

// One week of the week list (Norwegian: week lookup).
struct Ukeoppslag {
  std::int32_t Endring = 0;            // logical: the week starts its own curve map
  PArray<std::int32_t, 1> Kurveindeks;  // per module: curve valid in the week, 0 = none
  std::int32_t Eier = 0;                // week whose Kurveindeks this week shares (0: its own)
};

// The curves of one watercourse and its week list (Norwegian: PQ curve set).
struct PQKurvesett {
  std::int32_t AntKurver = 0;       // curves in use: Kurver 1..AntKurver
  std::int32_t SisteKurveuke = 52;  // largest last_week as read from the model file
  std::int32_t DekkesTilUke = 52;   // last running week the curves must cover
  std::int32_t MaksIndeks = -1;     // highest index of Kurver (-1: no table)
  std::int32_t AntUker = 0;         // entries of Uker
  PArray<std::int32_t, 1>* Ukekart = nullptr;  // the current week's Kurveindeks (an alias)
  std::vector<Ukeoppslag> Uker;     // week list, week w at w - 1
  std::vector<PQKurve> Kurver;      // curve table, index 0..MaksIndeks
  std::vector<PQKurve> KoblKurver;  // one curve per coupled-group entry

  Ukeoppslag& uke(int w) { return Uker[static_cast<std::size_t>(w - 1)]; }
  const Ukeoppslag& uke(int w) const { return Uker[static_cast<std::size_t>(w - 1)]; }
  PQKurve& kurve(int i) { return Kurver[static_cast<std::size_t>(i)]; }
  const PQKurve& kurve(int i) const { return Kurver[static_cast<std::size_t>(i)]; }
  // The curve map week w sees: its own Kurveindeks, or that of the week it shares.
  PArray<std::int32_t, 1>& kurvekart(int w) { return uke(uke(w).Eier > 0 ? uke(w).Eier : w).Kurveindeks; }
  const PArray<std::int32_t, 1>& kurvekart(int w) const {
    return uke(uke(w).Eier > 0 ? uke(w).Eier : w).Kurveindeks;
  }
};

// Grows the curve table by n entries: the table becomes 0..MaksIndeks + n
// (no entries when that is below 0), new entries with the defaults. When the
// old highest index is positive the old entries move over with their point
// lists; otherwise the new table replaces the old one. `MaksIndeks` becomes
// old + n.
void UtvidPQKurver(std::vector<PQKurve>& kurver, std::int32_t& MaksIndeks, std::int32_t n);

// The best-efficiency point of n points: the 1-based index of the largest
// production per unit of discharge (points with discharge exactly 0 are
// skipped, ties go to the later point); n when n <= 0, when every discharge
// is 0 or when every ratio is negative. Only the first min(n, sizes) points
// are looked at.
std::int32_t best_point(std::int32_t n, std::span<const float> mw, std::span<const float> m3s);

// Sets `iBest` of the curve from its points (best_point over nPkt points).
void FinnBestPunkt(PQKurve& kurve);

// Removes in place the points whose discharge does not rise by more than
// 1e-20 over the last kept one (starting from 0; a NaN difference counts as
// rising); later points move down, order kept. n (in/out) is the number of
// points, at least 1 on return: when every point was removed, position 1
// holds what was the last point. n is first cut to the lists' sizes.
void FjernIkkeStigendePunkter(std::int32_t& n, std::span<float> mw, std::span<float> m3s);
// The same removal without the floor: n is 0 when every point was removed
// (the station curves built from the watercourse file keep such a curve
// with no points).
void fjern_ikke_stigende_punkter(std::int32_t& n, std::span<float> mw, std::span<float> m3s);

// Copies the source curve (points 1..nPkt and the eight scalar fields) into
// the target, whose point lists then hold exactly the source's nPkt points
// (allocated anew unless they already have that size, then reused).
void KopierPQKurve(const PQKurve& kilde, PQKurve& mal);

// Releases the curve's point lists when allocated and allocates both with n
// elements (0 when n is negative), zeroed; nPkt is the caller's.
void AllokerPQPunkter(PQKurve& kurve, std::int32_t n);

// With a positive count: releases the point lists of entries 0..count (as far
// as the table reaches) and then the table. Sets the count to 0 in every case.
void FrigiPQKurver(std::vector<PQKurve>& kurver, std::int32_t& antall);

// Releases the week list (and the Kurveindeks lists of its entries 1..count)
// when the count is positive, then gives it n new entries (0 when n is
// negative), each with Endring false and no Kurveindeks list; count = n.
void AllokerUkeliste(std::vector<Ukeoppslag>& uker, std::int32_t& antall, std::int32_t n);

}  // namespace vardolin
