// The area data set record of a run (`Omraadedata`): the area table and the
// area names, the load periods of the week, the profile and fuel archives
// with their file names, the partial-load parameters, the object-code table
// and the header fields that the area file fills. The run driver owns one
// for the whole run; `InitOmraader` (area/records/area_table.hpp) sets it up.
#pragma once

#include "area/profiles/profile_archive.hpp"
#include "area/records/area_records.hpp"
#include "market/contracts/price_series_list.hpp"
#include "market/fuel/fuel_archive.hpp"
#include "market/objects/market_objects.hpp"
#include "series/periods/prisavsnitt.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vardolin {

// Dellastparametre: the partial-load parameters of the data set.
struct Dellastparametre {
  std::int32_t Heltall = 59;
  float Reell1 = 1.0F;
  float Reell2 = 0.5F;
};

// Omraadedata: the area data set of a run.
struct Omraadedata {
  // Area table. HarOmraadetabell is true once the table exists (also with 0
  // areas); Omraader.size() and Omraadenavn.size() are the table's places,
  // which a later call never reallocates.
  std::int32_t AntallOmraader = 0;
  bool HarOmraadetabell = false;
  std::vector<std::string> Omraadenavn;   // 60: the area file's name per area
  std::vector<Omraade> Omraader;

  // Load periods of the week.
  bool AntallGitt = false;                // load-period count given
  bool TimerFylt = false;                 // hours filled
  bool FlereLastperioder = false;         // more than one load period
  std::int32_t AntallLastperioder = 0;
  std::vector<std::int32_t> TimerEgne;    // hours owned by the record (InitOmraader)
  std::span<const std::int32_t> TimerPerLastperiode;  // the hours in use: TimerEgne or a view of the definition's
  std::unique_ptr<Prisavsnitt> Definisjon;  // load-period definition

  // Header fields that the area file fills.
  std::int32_t Formatkode = 0;            // of the last area header read
  std::int32_t Startaar = 0;              // data period start year
  std::int32_t Aar = 0;                   // data period length in years
  std::int32_t Uker = 0;                  // data period weeks
  std::int32_t DataperiodeAar = 0;        // data period years (the calendar's)
  std::int32_t VannverdiStartuke = 0;
  std::int32_t VannverdiSluttuke = 0;
  bool NummererteOmraader = false;
  std::int32_t GjeldendeOmraade = 0;      // the area being read
  std::int32_t SisteOmraadenummer = 0;
  bool Dellast5 = false;                  // partial-load kind 5 seen (block 16)

  // Archives and their names (255 characters).
  std::string Lastprofilnavn;
  std::string Temperaturhodenavn;
  std::string Effektprofilnavn;
  std::string Brenselarkivnavn;
  std::unique_ptr<Profilarkiver> Profiler;
  std::unique_ptr<Brenselarkiv> Brensel;
  std::unique_ptr<Dellastparametre> Dellastparam;
  std::unique_ptr<Kategoritabell> Objektkoder;  // 1..14, 20, 30, 40

  // Further file names of the data set (255 characters).
  std::string Maskenettfil = "MASKENETT.DATA";
  std::string Revisjonsplanfil = "REVISJONSPLAN.STAS";
  std::string Prisavsnittfil = "PRISAVSNITT.DATA";
  std::string Smagfil = "(omradenavn).SMAG";
  std::string Restfil = "(omradenavn).REST";
  std::string Restvolumfilnavn;           // the residual-volume file of the market reading (255)

  // The data set's price series (the areas' own and their objects').
  Prisrekkeliste Prisrekker;

  // Area a = 1..Omraader.size().
  Omraade& omraade(std::int32_t a) { return Omraader[static_cast<std::size_t>(a - 1)]; }
  const Omraade& omraade(std::int32_t a) const { return Omraader[static_cast<std::size_t>(a - 1)]; }
};

}  // namespace vardolin
