// The price model of the stages (`Prismodell`): price points per week and
// the transition probabilities between the points of consecutive weeks,
// read from the ASCII file "<series>.PRISMOD" that the price-series tool
// writes in the series' folder, and the checks of the model against the
// area's price series and the data set.
//
// Statuses: 0 success, 1 failure with a console block (lines indented by
// three blanks) and a numbered message (4011 file, 4020 other series or
// head mismatch, 4100 period, 4120 hours). The file is opened read-only and
// closed before every operation returns (except a head read asked to keep
// it open). A file that ends before every value the read needs is a read
// failure.
#pragma once

#include "price/series/price_series.hpp"
#include "util/arrays/parray.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// Price model of the stages (Norwegian: price model).
struct Prismodell {
  std::int32_t NPUNKT = 0;    // price points of every week
  std::int32_t JSTART = 0;    // first week of the model
  std::int32_t JSLUTT = 0;    // last week of the model
  std::int32_t STARTAAR = 0;  // start year of the series the model was made from
  std::int32_t NPENM = 0;     // load periods of the week
  std::int32_t NUKE = 0;      // weeks, as the file gives them
  std::int32_t NSCENTOT = 0;  // price scenarios of that series
  PArray<std::int32_t, 1> Avsnittstimer;  // hours of each load period
  PArray<double, 3> Overgang;             // (l, m, w): point l of week w -> point m of week w+1
  PArray<double, 2> Punktpris;            // (l, w): price of point l in week w
  std::int32_t Filenhet = 0;              // unit of the file while it is read
  std::string Filnavn;                    // full name of the price-model file
  std::string Prisrekkenavn;              // the data set's price series
};

// Copies the series name into Prisrekkenavn, opens its price-model file and
// reads the head (points, the series the model was made for, which must be
// the same series, dimensions and hours). With close_file false the file
// stays open on Filenhet after a successful read, positioned after the head.
[[nodiscard]] int LesPrismodellHode(std::string_view series_name, Prismodell& model, bool close_file);

// Head read, then the checks: model and series agree in JSTART, JSLUTT,
// STARTAAR, NPENM, NSIM x NSCEN and the hours of each period; the series
// covers first_week..last_week and has the data set's number of load
// periods. On success the series' Ntimen becomes the model's hours array
// (which the model then no longer holds); after a failure the series keeps
// its own.
[[nodiscard]] int KontrollerPrismodell(std::int32_t first_week, std::int32_t last_week, std::int32_t data_set_periods,
                                       std::string_view series_name, Prismodell& model, PrisRekke& series);

// The whole file: the head again, then per week JSTART..JSLUTT the point
// prices (the week number must be the expected one) and the transition rows
// (with skip_transitions read past without storing).
[[nodiscard]] int LesPrismodell(Prismodell& model, bool skip_transitions);

// The two halves of the check on records already filled.
[[nodiscard]] int KontrollerPrismodellHode(const PrisRekke& series, const Prismodell& model);
[[nodiscard]] int KontrollerPrisperiode(std::int32_t first_week, std::int32_t last_week,
                                        std::int32_t data_set_periods, const PrisRekke& series);

// Extends Val to the new last week, each new week repeating the week 52
// before it. Returns 1 and changes nothing when the new last week lies
// before JSLUTT or a new week's source lies before JSTART.
[[nodiscard]] int UtvidPrisrekke(PrisRekke& series, std::int32_t last_week);

// target(k, i) = source(i, k) for an N x M table of 4-byte values (first
// index fastest in both). Nothing is written when N or M is below 1 or a
// table is too small.
void TransponerTabell(std::int32_t N, std::int32_t M, std::span<const std::uint32_t> source,
                      std::span<std::uint32_t> target);

// The module's switch: true, and nothing changes it.
bool PrismodellBryter();

}  // namespace vardolin
