// Pump tables of the model: per module the pumps delivering into it and
// drawing from it, the pump at each module's own station (spread over
// coupled groups), each pump's source reservoir and level values, and the
// pump week table whose capacity entries the revision plans reduce.
// The tables are a context object owned by the run.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "assembly/coupling/hydraulic_groups.hpp"
#include "restrictions/model/dyn_model.hpp"
#include "restrictions/revision/revision_data.hpp"
#include "util/arrays/parray.hpp"

namespace vardolin {

// Capacity entries of the pumps and, per week of a window, the entry valid
// for each pump (Norwegian: pump week table). Weeks may share one list:
// `UkeListe` holds, per week, the index of the list in `Lister`.
struct Pumpeuketabell {
  std::int32_t AntPoster = 0;  // entries in use
  std::int32_t Kapasitet = 0;  // entries allocated
  std::int32_t NullPost = 0;   // the shared all-zero entry, 0 while none
  std::int32_t Forsteuke = 1;  // window w1..w2
  std::int32_t Sisteuke = 0;
  std::vector<std::int32_t> UkeListe;             // week w at w - Forsteuke
  std::vector<std::vector<std::int32_t>> Lister;  // pump p at p - 1
  std::vector<float> Poster;                      // 3 x Kapasitet: (i, k) at (k - 1) * 3 + i - 1

  std::int32_t& ukepost(std::int32_t w, std::int32_t p) {
    return Lister[static_cast<std::size_t>(UkeListe[static_cast<std::size_t>(w - Forsteuke)])][static_cast<std::size_t>(p - 1)];
  }
  std::int32_t ukepost(std::int32_t w, std::int32_t p) const {
    return Lister[static_cast<std::size_t>(UkeListe[static_cast<std::size_t>(w - Forsteuke)])][static_cast<std::size_t>(p - 1)];
  }
  float& post(std::int32_t i, std::int32_t k) { return Poster[static_cast<std::size_t>((k - 1) * 3 + i - 1)]; }
  float post(std::int32_t i, std::int32_t k) const { return Poster[static_cast<std::size_t>((k - 1) * 3 + i - 1)]; }
};

// The pump tables built from the model's pump data.
struct Pumpetabeller {
  PArray<std::int32_t, 2> FraPumpeOmraade;  // (2, N) first and last position in FraPumpeListe, (0, -1) none
  PArray<std::int32_t, 1> FraPumpeListe;    // (P) pumps grouped by the module pumped from
  PArray<std::int32_t, 2> TilPumpeOmraade;  // (2, N) the same for the module pumped to
  PArray<std::int32_t, 1> TilPumpeListe;    // (P)
  PArray<std::int32_t, 1> Kildemagasin;     // (P) source reservoir of a station's own pump
  PArray<std::int32_t, 1> PumpeHjelpeliste; // (max(1, P)) for later steps
  PArray<std::int32_t, 1> ModulPumpe;       // (N) pump at the module's station pumping into it
  PArray<float, 2> Pumpeverdi;              // (2..3, P) level values of the target and source
  Pumpeuketabell Uketabell;
};

// The week window of the pump table: max(1, first run week - 52) to
// min(last simulated week + 52, last calendar week).
void pumpevindu(std::int32_t forste_kjoreuke, std::int32_t siste_simuleringsuke, std::int32_t siste_kalenderuke,
                std::int32_t& w1, std::int32_t& w2);

// The level value of module m: V(m) when its discharge limit Q(m) >= x;
// else, when L2(m) >= x, V of its bypass receiver; else V of its spill
// receiver (0 when there is none or m lies outside the lists).
float VelgNivaaverdi(std::int32_t m, float x, const PArray<std::int32_t, 2>& T, std::span<const float> V,
                     std::span<const float> Q, std::span<const float> L2);

// Members of the group starting at entry `first`: the member modules of the
// entries from `first` on while the group number stays that of `first`,
// at most `limit` of them (and not beyond AntKoblMag).
std::vector<std::int32_t> HentGruppemedlemmer(std::int32_t first, std::int32_t limit, const HydrauliskKobling& kobl);

// The (entry, pump) pairs of a revision set: entries of a module 1..N whose
// weeks meet the window, each with the first pump whose station is that module.
std::vector<std::array<std::int32_t, 2>> SamlePumperevisjoner(const Revisjonsdata& rev, std::int32_t N,
                                                                std::int32_t w1, std::int32_t w2,
                                                                const Pumpedata& pumper, std::int32_t P);

// Reduces the pumps' capacity entries in the weeks of each pair's revision
// by its Verdi2: consecutive weeks showing one entry share one reduced copy
// (all three values scaled by 1 - I / third value); a reduction reaching
// the third value gives the shared zero entry; I <= 0 changes nothing.
void ReduserPumpekapasitet(std::span<const std::array<std::int32_t, 2>> par, const Revisjonsdata& rev,
                           Pumpeuketabell& tabell);

// Builds every pump table for modules 1..N and pumps 1..P of the model over
// weeks w1..w2 (see the routines above); x is the level threshold (0.02),
// L2 and V per module, `medlemmer` the largest group collected (10), the
// two revision sets reduce pump capacities. Lists are read only as far as
// they reach. No status.
void ByggPumpetabeller(std::int32_t N, std::int32_t P, float x, std::int32_t w1, std::int32_t w2,
                       const Vassdragsmodell& modell, std::span<const float> L2, std::span<const float> V,
                       const HydrauliskKobling& kobl, std::int32_t medlemmer, const Revisjonsdata& rev1,
                       const Revisjonsdata& rev2, Pumpetabeller& tab);

}  // namespace vardolin
