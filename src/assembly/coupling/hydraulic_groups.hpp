// Hydraulically coupled reservoir groups (code groups and common-module
// groups) built from the coupling codes and discharge topology of the
// restriction file. The table is a context object owned by the run.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "util/arrays/parray.hpp"

namespace vardolin {

inline constexpr std::int32_t kMaksKoblModuler = 1500;  // modules the per-module index holds
inline constexpr std::int32_t kMaksKoblMag = 1000;      // coupled-reservoir entries
inline constexpr std::int32_t kMaksKoblGrupper = 100;   // coupled groups
inline constexpr std::int32_t kMaksGruppemedlemmer = 10;

// The groups of hydraulically coupled reservoirs (Norwegian: hydraulic coupling).
struct HydrauliskKobling {
  PArray<std::int32_t, 1> ModulKoblIndeks;  // (1500) first entry of the module's group, 0 none
  std::int32_t AntGrupper = 0;
  PArray<std::int32_t, 2> Gruppetabell;     // (2, 100): common module (0 code group), first entry
  PArray<float, 1> GruppeFaktor;            // (100) -1 code group, else common-module factor
  std::int32_t AntKoblMag = 0;
  PArray<std::int32_t, 2> KoblMag;          // (2, 1000): member module, group
  PArray<std::int32_t, 1> GruppeKode;       // (100) coupling code of the group
  PArray<float, 1> KoblVolum;               // (1000) transfer volume per week, Mm3
  PArray<std::int32_t, 1> Medlemsliste;     // (10) scratch member list
  PArray<float, 1> KoblOverfort;            // (1000) volume moved so far
  PArray<float, 1> KoblSum;                 // (1000) sums of the coupled-reservoir numerics
};

// Gives every list of the table its fixed size, all zero, and sets the
// counts to 0 (the clearing done before each build).
void NullstillHydrauliskKobling(HydrauliskKobling& kobl);

// Builds the groups into `kobl` (cleared first by the caller or not: the
// counts continue from what they hold). Modules 1..N in order:
// - a module whose name does not begin with "#" and whose code is not in
//   100..199, or whose Modulreal3 is above 0.001, starts a code group of all
//   modules with its code (above 100) and its positive key (column 3),
//   whose keys then become 0; a group of one member is dissolved again;
// - any other module i is a common module: the earlier modules discharging
//   into it (column 1 of Avlopsmodul) become its members and are rewired to
//   discharge where i discharges; a group of one member is undone.
// Entry and group limits (maks_kobl, maks_grupper, at most the table sizes)
// print a note and send message 5000; the module's group stays incomplete.
// N is cut to the tables' and lists' sizes. No status.
void HydrauliskeGrupper(std::int32_t N, std::int32_t maks_kobl, std::int32_t maks_grupper,
                        PArray<std::int32_t, 2>& Avlopsmodul, PArray<std::int32_t, 2>& Koblingskoder,
                        std::span<const std::int32_t> Modulnummer, std::span<const std::string> Modulnavn,
                        std::span<const float> Modulreal3, float volumfaktor, HydrauliskKobling& kobl);

}  // namespace vardolin
