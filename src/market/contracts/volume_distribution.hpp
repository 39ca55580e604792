// Spreading of contract volumes (types 1, 2 and 4) over weeks by a weekly
// load profile and over the load periods of a week by a power profile
// weighted by the hours of each load period: `FordelAvtalevolum` and its
// helpers `ProfilUke` (week onto the weekly profile), `ProfilDel` (part of
// the power profile for a week), `TimeprofilTilAvsnitt` (hourly profile to
// load-period means) and `FordelPeriodevolum` (one period).
//
// The profile archives belong to the area data set, which lies above this
// library; the caller hands in lookups (`Profiloppslag`) that find a profile
// by name in the load and the power archive.
#pragma once

#include "market/objects/market_objects.hpp"
#include "series/periods/prisavsnitt.hpp"
#include "util/arrays/parray.hpp"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// A profile lookup: finds the profile `navn` and gives its values as a
// table of columns x parts (column index first) and the parts' labels. A
// columns or parts argument of 0 takes the profile's own count. Returns 0,
// or 1 when the profile is absent or its counts differ from those asked.
using Profilfinner = std::function<int(std::string_view navn, std::int32_t& kolonner, std::int32_t& deler,
                                       PArray<float, 2>& verdier, PArray<std::int32_t, 1>& etiketter)>;

// Profiloppslag: the lookups in the area's load archive (weekly profiles)
// and power archive (power profiles), and the power archive's file name for
// messages. An empty lookup finds nothing (status 1).
struct Profiloppslag {
  Profilfinner Last;
  Profilfinner Effekt;
  std::string Effektarkivnavn;
};

// Position of week w in a weekly profile of length L: w when w <= L, else
// L - 52 + r with r the week of the year of w (1..52).
std::int32_t ProfilUke(std::int32_t w, std::int32_t L);

// Part of a power profile of Pn parts with the given labels that serves week
// w: weeks above the last label (and above 52) are taken back by 52 at most
// 25 times; the first part whose label is at least the week, else 1 (also
// when Pn < 1).
std::int32_t ProfilDel(std::int32_t Pn, std::span<const std::int32_t> etiketter, std::int32_t w);

// f(l, i) = mean of part i's hourly values over the hours of load period l.
// `timeverdier` holds `kolonner` (168) values per part, Pn parts; `f` is
// made nLP x Pn. A load period without hours gets 0.
void TimeprofilTilAvsnitt(std::int32_t kolonner, std::int32_t Pn, std::span<const float> timeverdier,
                          const Prisavsnitt& definisjon, PArray<float, 2>& f);

// One period's share (start u, end e, volume V) spread into `arbeid` (nLP x
// N): the weekly profile `ukeprofil` (week w at position w) gives each
// week's share, the factors f (nLP x Pn) with `etiketter` and the hours each
// load period's share of the week. `forste` and `siste` are lowered/raised
// to the weeks with data (1309 stands in for the first week when the
// profile weeks sum to nothing). A period ending at 1310 or later in an area
// of fewer than 53 weeks is taken as ending at week 1309.
void FordelPeriodevolum(std::span<const float> ukeprofil, const PArray<float, 2>& f,
                        std::span<const std::int32_t> etiketter, std::span<const std::int32_t> timer, std::int32_t N,
                        float V, std::int32_t u, std::int32_t e, std::span<float> arbeid, std::int32_t& forste,
                        std::int32_t& siste);

// The contract's profile in `arbeid` (nLP x N, zeroed first), from the
// weekly profile and power profile named in the contract; type 2 gives
// negative volumes. `forste`/`siste` receive the first and last week with
// data (N and 1 when nothing was spread). `ignorert1`/`ignorert2` are not
// used. A power profile of another column count than 168 or nLP is used as
// 1.0 in every load period after a console notice.
// Returns 0; 1 after a message for a blank weekly profile name or a power
// profile that cannot be found; the weekly lookup's status, silently, when
// the weekly profile is missing or not 52 columns x N/52 parts (+1 with the
// ISO-week calendar); 1 when `arbeid` is shorter than nLP x N.
[[nodiscard]] int FordelAvtalevolum(const Prisavsnitt& definisjon, std::int32_t N, std::int32_t ignorert1,
                                    std::int32_t ignorert2, const Avtale& avtale, const Profiloppslag& profiler,
                                    std::int32_t& forste, std::int32_t& siste, std::span<float> arbeid);

}  // namespace vardolin
