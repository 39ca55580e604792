// Model assembly steps over the modules: the level range of every
// reservoir curve, the module order in three classes, and the rewiring of
// the topology of hydraulically coupled groups (offered, called by no step
// of a run).
#pragma once

#include <cstdint>
#include <span>

#include "restrictions/curves/model_curves.hpp"
#include "util/arrays/parray.hpp"

namespace vardolin {

// The level range of modules 1..N: level(m, 1) = Kote(1) and level(m, 2) =
// Kote(nPkt) of module m's reservoir curve, both 0 for a module without
// points (the whole table is cleared first when N > 0). Modules beyond the
// curve set or the table are left out. Never fails.
void KoteGrenser(const Magasinkurvesett& sett, std::int32_t N, PArray<float, 2>& level);

// The module order in three classes, from a key per module (the maximum
// reservoir volume) and a marker per module (> 0 a regulated reservoir):
//   first class: marker > 0 and key >= upper;
//   second class: key >= lower with marker > 0, key > lower otherwise;
//   third class: the rest.
// Modulrekkefolge(1..N) lists the module indices class by class, ascending
// within a class; Modulplass(0..N) is allocated with Modulplass(0) = 0 and
// Modulplass(Modulrekkefolge(k)) = k; Klasse1 counts the first class and
// Klasse12 the first two. With N < 1 both counts are 0. The key, marker and
// order lists must hold N entries (fewer: only the modules they hold take
// part, N is cut to the shortest). Never fails.
void SorterModuler(std::int32_t N, std::span<const float> key, float upper, float lower,
                   std::span<const std::int32_t> marker, std::span<std::int32_t> Modulrekkefolge,
                   PArray<std::int32_t, 1>& Modulplass, std::int32_t& Klasse1, std::int32_t& Klasse12);

// Rewires the topology (N x 3: receivers of discharge, bypass, spill) of
// the members of the common-module groups: for every entry k = 1..AntKoblMag
// of KoblMag (row 1 the member module a, row 2 its group g) whose group code
// GruppeKode(g) lies in 100..199, with h the group's common module
// (Gruppetabell(1, g)): column 1 of a becomes h; a bypass (spill) receiver h
// becomes h's own bypass (spill) receiver. Entries are handled in order. A
// group without a valid common module (h outside 1..N) is skipped, as are
// entries whose member or group lies outside the tables. Never fails.
void OmkobleGrupper(std::int32_t N, PArray<std::int32_t, 2>& Avlopsmodul, std::int32_t AntKoblMag,
                    const PArray<std::int32_t, 2>& KoblMag, std::span<const std::int32_t> GruppeKode,
                    const PArray<std::int32_t, 2>& Gruppetabell);

}  // namespace vardolin
