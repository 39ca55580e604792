// The data set's list of price series: the area's own series and the own
// series of its market objects of categories 6 and 7, each read once
// (`InkluderPrisrekker`), checked against the data period, and found again
// by its position; the list grows by 50 records (`UtvidPrisrekker`).
#pragma once

#include "market/objects/market_objects.hpp"
#include "price/series/price_series.hpp"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace vardolin {

// Places of a new price-series list and its growth.
inline constexpr std::int32_t kPrisrekkeVekst = 50;

// Prisrekkeliste: the data set's price series. Rekker.size() == Kapasitet;
// series 1..Antall are valid.
struct Prisrekkeliste {
  std::int32_t Kapasitet = 0;  // 0: not allocated
  std::int32_t Antall = 0;
  std::vector<PrisRekke> Rekker;

  // Series i, 1-based.
  PrisRekke& rekke(std::int32_t i) { return Rekker[static_cast<std::size_t>(i - 1)]; }
  const PrisRekke& rekke(std::int32_t i) const { return Rekker[static_cast<std::size_t>(i - 1)]; }
};

// What the checks of a new series compare with: the data period (its first
// year and length in years), the first and last week of the water values,
// and the data set's hours of each load period (its size is the data set's
// number of load periods).
struct Prisrekkekrav {
  std::int32_t Startaar = 0;
  std::int32_t Aar = 0;
  std::int32_t Startuke = 0;
  std::int32_t Sluttuke = 0;
  std::span<const std::int32_t> Timer;
};

// The fields of the current area that the inclusion reads and sets.
struct Prisrekkeomraade {
  std::int32_t Uker = 0;                    // weeks of the area's data period
  std::span<const std::int32_t> Timer;      // the area's hours of each load period
  std::string Prisserienavn;                // 60; blank: the area has no series
  std::int32_t Prisserieindeks = 0;         // set here
  Markedsobjekter* Objekter = nullptr;      // objects 1..AntallLest are looked at
};

// A reader of one named series (weeks, years, name, record) -> status; an
// empty reader stands for LesPrisdata.
using Prisrekkeleser = std::function<int(std::int32_t, std::int32_t, std::string_view, PrisRekke&)>;

// Enlarges the list by n records (new records hold defaults); series
// 1..Antall keep every field. Cannot fail.
void UtvidPrisrekker(Prisrekkeliste& liste, std::int32_t n);

// Brings the area's price series and the own series of its objects of
// categories 6 and 7 (entries 6 and 7 of `kategorier`) into the list, each
// series read once by LesPrisdata(area weeks, 0, name) and checked; the
// area's and the objects' series indexes are set. Nothing happens when the
// area's series name is blank.
// Returns 0; LesPrisdata's status when a read fails; 1 after the console
// block "Feil ved inkludering av prisrekke i datasett." when a new series
// starts after the data period's first year, ends before its last year, has
// another number of load periods, or other hours in a load period (the
// series stays in the list, counted). When the list already holds series,
// the area's series is looked up by name like an object's, and a new one
// is checked against the data set's hours.
[[nodiscard]] int InkluderPrisrekker(Prisrekkeliste& liste, const Prisrekkekrav& krav, Prisrekkeomraade& omraade,
                                     const Kategoritabell& kategorier, const Prisrekkeleser& leser = {});

}  // namespace vardolin
