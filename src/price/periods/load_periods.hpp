// Operations on the load-period definition of the week (`Prisavsnitt`, the
// record of series/periods): the sequential view, the load periods counted
// from the hour map, the one-period default, the copy for the run, the
// week-hour array and the per-period conversion factors.
#pragma once

#include "series/periods/prisavsnitt.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace vardolin {

// Length of a load-period name and of a sequential-period name.
inline constexpr int kPeriodNameLength = 20;
inline constexpr int kSequentialNameLength = 24;

// Derives NPENM_U, NAVN_U, NTIMEN_U, KryssTilLAkkAvsn and TIMDOGN_U from
// TIMDOGN and NAVN: every unbroken run of hours of one period within a day
// is a sequential period; a period never crosses midnight. The names are the
// weekday abbreviation ("Man" .. "S/n"), "; " and the period's name, cut to
// 24 characters. When the recount of the map disagrees with NPENM_U (a map
// entry below 1) it prints " Error in counting timdogn_u!!!!" and pauses;
// it never fails. TIMDOGN must hold the 24 x 7 map.
void TellSekvPrisavsnitt(Prisavsnitt& definition);

// NPENM = the largest entry of TIMDOGN; NTIMEN counted from the map (a
// period no hour uses has 0 hours); NAVN blank. Entries below 1 are not
// counted.
void TellAkkPrisavsnitt(Prisavsnitt& definition);

// The one-period default: NPENM 1 named "!#", 168 hours, seven sequential
// periods "#Monday" .. "#Sunday" of 24 hours. TIMUKE is left as it was.
void StandardPrisavsnitt(Prisavsnitt& definition);

// The run's copy: the default for count 1, a deep copy for count =
// source.NPENM; any other count prints the mismatch block and returns 1 (the
// destination is then empty).
[[nodiscard]] int KopierPrisavsnitt(std::int32_t count, const Prisavsnitt& source, Prisavsnitt& destination);

// The 168 periods of the week in week order. `sequential`, when given, is
// stored for later calls without it (initially false): true gives TIMDOGN_U,
// false the load period of every hour built from the sequential periods.
std::array<std::int32_t, kHoursPerWeek> UketimerPrisavsnitt(const Prisavsnitt& definition,
                                                            std::optional<bool> sequential = std::nullopt);
// Tests: the stored switch back to false.
void reset_uketimer_switch();

// On a definition without arrays: sets both counts (0 when absent) and
// allocates every array at its size (contents cleared).
void AllokerPrisavsnitt(std::optional<std::int32_t> npenm, std::optional<std::int32_t> npenm_u,
                        Prisavsnitt& definition);

// Destination emptied, then a deep copy of the source's counts and arrays
// (an empty definition without a source).
void LagKopiPrisavsnitt(const Prisavsnitt* source, Prisavsnitt& destination);

// Per-period factors over the weekdays first_day..7 (none when first_day >
// 7): energy h/1000 GWh per MW, volume h*0.6048/168 million m3 per m3/s, and
// the total of the energy factors, in single precision. The spans hold at
// least NPENM entries; the definition itself is not changed.
void PrisavsnittFaktorer(const Prisavsnitt& definition, std::int32_t first_day, std::span<float> energy,
                         float& total, std::span<float> volume);

// Frees every array and sets both counts to 0.
void FrigiPrisavsnitt(Prisavsnitt& definition);

// -1 (true) when NPENM is not 0 or any array is allocated, else 0.
std::int32_t PrisavsnittDefinert(const Prisavsnitt& definition);

}  // namespace vardolin
