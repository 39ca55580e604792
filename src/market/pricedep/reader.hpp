// The reader of an area's price-dependent market: every market object of
// the area, in list order, gets its profile factors, its block of prices,
// quantities and owners by the procedure of its category and the sign rule;
// then the rationing check and the price order finish the market.
#pragma once

#include "market/contracts/volume_distribution.hpp"
#include "market/fuel/fuel_archive.hpp"
#include "market/objects/market_objects.hpp"
#include "market/pricedep/categories.hpp"
#include "market/pricedep/trinndata.hpp"
#include "series/periods/prisavsnitt.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace vardolin {

// Markedsdatasett: the data set's fields the reader reads (the area data
// set lies above this library; its reader fills this record): the number
// of areas, the load-period definition, the category table, the profile
// lookups (load archive, power archive and its file name), the fuel archive
// and the price series as weekly values.
struct Markedsdatasett {
  std::int32_t AntallOmraader = 1;
  Prisavsnitt* prisavsnitt = nullptr;
  const Kategoritabell* kategorier = nullptr;
  Profiloppslag profiler;
  const Brenselarkiv* brensel = nullptr;
  std::span<const Ukeprisvisning> prisrekker;
};

// Markedsomraade: the area's fields the reader reads: its marker, its name
// (20 characters), its market objects (objects 1..Antall are read; flood
// power and rationing get their fixed quantity steps written into them),
// its contracts with their load-period x week profiles, and the position of
// its own price series in the data set's list.
struct Markedsomraade {
  bool Markert = false;
  std::string_view Navn;
  Markedsobjekter* objekter = nullptr;
  std::span<const Avtale> avtaler;
  std::int32_t Prisrekkeindeks = 0;
};

// Builds the area's price-dependent market into `data` (NPRE and INTNR as
// the interval search left them; the last interval is stretched to NUKE)
// and sorts it. `arbeid` holds the reader's work tables; the profile factors
// and part labels are released on every return. Status 0; 1 when the
// record has no category table or intervals, when a category is out of
// range (after all objects and the finishing steps), or when the rationing
// check fails; the status of the power-profile lookup (after its report)
// or of a category procedure, which end the reader at once.
[[nodiscard]] int LesPrisavhengigMarked(const Markedsdatasett& datasett, const Markedsomraade& omraade,
                                        std::int32_t NUKE, Trinndata& data, Trinnarbeid& arbeid);

}  // namespace vardolin
