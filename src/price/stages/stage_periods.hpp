// The stage load-period set: the four layouts of the week that a stage can
// use (whole week, accumulated periods, sequential periods of the whole week,
// sequential periods from the run's start weekday) and the rules by which a
// week picks one. Built once per run on every process.
#pragma once

#include "config/options/model_options.hpp"
#include "series/periods/prisavsnitt.hpp"
#include "util/arrays/parray.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vardolin {

// One layout of the week (load-period type). Arrays 1-based.
struct PrisavsnType {
  std::int32_t AntAvsn = 0;     // load periods N of the layout
  std::int32_t AntBalanse = 0;  // reservoir-balance periods: N or 1
  std::int32_t ForsteDag = 1;   // first weekday covered (1 Monday .. 7 Sunday)
  std::int32_t ForsteSekv = 1;  // number of the first period among the definition's sequential ones
  PArray<std::int32_t, 1> AvsnTimer;  // hours of each period
  PArray<std::int32_t, 2> DognTimer;  // (weekday ForsteDag..7, period) hours; only types with weekdays
  PArray<std::int32_t, 1> AkkAvsn;    // accumulated load period of each period
  PArray<float, 1> AkkAndel;          // share of the accumulated period's hours
  PArray<float, 1> EnergiFaktor;      // hours x 0.001 (GWh per MW)
  PArray<float, 1> VolumFaktor;       // hours x 0.0036 (Mm3 per m3/s)
  PArray<float, 1> UkeAndel;          // hours / 168
  PArray<double, 1> BalanseAndel;     // fraction of the week of each balance period
};

// The stage load-period set. It owns its types; the references below point
// into them (DelukeType may be the same object as SekvType) and stay valid
// when the set is moved.
struct StegPrisavsnitt {
  std::int32_t SekvStartuke = 1;       // first week with sequential load periods
  std::int32_t SekvSluttuke = 9999;    // last such week; 0 when there is none
  std::int32_t AggrStartuke = 9999;    // first week merged into one load period
  std::int32_t StartUkedag = 1;        // weekday on which the run's first week begins
  std::int32_t AntMarkedsavsn = 0;     // load periods with market steps this week
  std::int32_t AntSekv = 0;            // sequential periods the stages work with
  std::int32_t UkeBalansePerAvsn = 0;  // this week keeps a balance per load period (-1 true)
  std::int32_t BalansePerAvsn = -1;    // balances per load period for the accumulated type
  PrisavsnType* DelukeType = nullptr;  // part-week type (SekvType when no part week is needed)
  PrisavsnType* SekvType = nullptr;    // sequential type
  PrisavsnType* AkkType = nullptr;     // accumulated type
  PrisavsnType* UkeType = nullptr;     // whole-week type
  PrisavsnType* AktivType = nullptr;   // type of the current week

  // Owned storage of the four types.
  std::unique_ptr<PrisavsnType> eier_uke, eier_akk, eier_sekv, eier_deluke;
};

// Creates and fills one type with N periods and M balance periods (M = N or
// 1). `last_day` 0 builds a type without weekdays (AkkAndel 1.0), 7 a type
// with weekdays first_day..7 (DognTimer, AkkAndel = hours / accumulated
// hours). Hours, accumulated periods and accumulated hours are given
// together or not at all; without them only N = 1 is allowed (the week
// hours, accumulated period 1). Returns 0, or 2 after the three console
// lines of misuse (N >= 2 without hours, M neither N nor 1, an accumulated
// period outside the accumulated hours, a zero accumulated hour count in a
// type with weekdays, or hours that overrun the days covered); the type is
// then partly filled.
[[nodiscard]] int InitPrisavsnType(PrisavsnType& type, std::int32_t n, std::int32_t m, std::int32_t last_day,
                                   std::int32_t first_day, std::int32_t week_hours,
                                   std::optional<std::span<const std::int32_t>> accumulated_hours = std::nullopt,
                                   std::optional<std::span<const std::int32_t>> hours = std::nullopt,
                                   std::optional<std::span<const std::int32_t>> accumulated_period = std::nullopt);

// The hours of each of n periods laid end to end from hour 1 of first_day,
// per weekday: table(d, p) for d = first_day..last_day (allocated here with
// those bounds, cleared first). Hours past last_day are dropped.
void FordelAvsnittPaaDogn(std::int32_t n, std::int32_t first_day, std::int32_t last_day,
                          std::span<const std::int32_t> hours, PArray<std::int32_t, 2>& table);

// Builds the four types and the rules of the set from the run's definition
// (its sequential view is recounted), the first week of the run, the -sekv
// flag of the run control and JUKE_AGGR_PRAVSN and MAGBAL of the SDDP
// parameters; SekvStartuke, SekvSluttuke and StartUkedag are taken as the
// caller set them. AktivType ends as AkkType. Returns 0 or the first
// non-zero status of InitPrisavsnType (the set is then incomplete).
[[nodiscard]] int ByggPrisavsnittTyper(Prisavsnitt& definition, std::int32_t first_week, StegPrisavsnitt& set,
                                       const KjorekontrollRecord& run_control);

// The set-up report lines of the run driver's master: the window line when
// SekvSluttuke > SekvStartuke and -sekv is on, the merge line when
// JUKE_AGGR_PRAVSN is not after last_week and the definition has more than
// one load period.
std::vector<std::string> prisavsnitt_regellinjer(const StegPrisavsnitt& set, const KjorekontrollRecord& run_control,
                                                 std::int32_t last_week, std::int32_t npenm);

}  // namespace vardolin
