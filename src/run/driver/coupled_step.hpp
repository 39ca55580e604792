// The coupled reservoir groups of the run turned into what the stage input
// reads: a group whose type (its coupling code divided by 100 in whole
// numbers) is 1 or 2 is a pair and becomes a channel between its two modules
// (each the other's channel partner, both with the smaller of their two
// transfer capacities); every other group gets a balance node of its own
// above the modules' nodes that each member's flows leave from. Also the
// count of these couplings that the stage problem's row bound takes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vardolin {

struct Driverdata;
struct HydrauliskKobling;

// Gruppekoblinger: the channel partners and group nodes of the modules
// (Norwegian: group couplings). Module m at m - 1.
struct Gruppekoblinger {
  std::vector<std::int32_t> Kanalpartner;  // the other module of a pair, 0 none
  std::vector<float> Kanalkapasitet;       // channel capacity of a pair member (m3/s), 0 none
  std::vector<std::int32_t> Gruppenode;    // balance node of the module's group, 0 none
  std::int32_t AntGruppenoder = 0;         // groups given a node of their own
  std::int64_t Radtall = 0;                // the coupled-reservoir count of the row bound
};

// The type of a coupled group: its coupling code divided by 100 in whole
// numbers (100-199 type 1, 200-299 type 2, 300-399 type 3, ...).
[[nodiscard]] std::int32_t gruppetype(std::int32_t koblingskode);

// Status of ByggGruppekoblinger for a pair group without exactly two members.
inline constexpr int kGruppeIkkePar = 1;

// Builds `ut` for modules 1..N from the groups of `kobl` in table order
// (the members of group g are the entries from its first entry on while
// they carry g; its code is GruppeKode(g)). A group of type 1 or 2 is a
// pair: each member records the other as its channel partner and both take
// min(kapasitet(a), kapasitet(b)) as channel capacity. Every other group is
// numbered k = 1, 2, ... in table order and each member records node B + k.
// A module in several groups keeps what the last of them gave it. Radtall
// counts 2 per pair and 2 per member of every other group. Members outside
// 1..N (and capacities beyond the span) are passed over.
// Returns 0, or kGruppeIkkePar for the first pair group with other than two
// members, after the line " Coupled group <g> (code <c>) is a pair but has
// <n> members: <members>" ("member" for one) on standard output and in the
// trace list, the members named by their module numbers from `modulnummer`
// (module m at m - 1; a module beyond it by its index). `ut` then holds
// what the groups before it gave.
[[nodiscard]] int ByggGruppekoblinger(std::int32_t N, std::int32_t B, const HydrauliskKobling& kobl,
                                      std::span<const float> kapasitet, std::span<const std::int32_t> modulnummer,
                                      Gruppekoblinger& ut);

// The second half of the coupled-group step of the run driver: the groups
// of d.Kobling with the transfer flows that ForberedKobledeMagasin wrote
// (d.Koblingsflyt) as capacities, and the group nodes above the NMOD module
// nodes (B = NMOD), into d.Kanalpartner, d.Kanalkapasitet, d.Gruppenode,
// d.AntGruppenoder and d.Koblingsrader. Without a coupling table every
// module gets none. Returns 0, or kGruppeIkkePar (see ByggGruppekoblinger)
// for a pair group without exactly two members, the module numbers taken
// from d.Modulnummer.
[[nodiscard]] int KobleGrupperTilSteg(Driverdata& d);

}  // namespace vardolin
