// Small operations on breakpoint curves, groups of modules and the waterway
// links between modules. Each works on plain lists passed by the caller,
// keeps nothing between calls and writes no message. Positions are counted
// from 1 as in the data files (position p is element p-1 of a list); a link
// names the module (by its position in the module list) that an element
// leads its water to, 0 for none. Routines that take indices from the
// caller check them and return status 1, changing nothing, when one lies
// outside its list.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vardolin {

// Makes both columns of the breakpoint curve (X(i), Y(i)), i = 1..n, rise by
// at least 0.01 from point to point, towards the top value (at least 0.1):
// first a pass over Y removes points that do not rise (the last point is
// lifted to the top value, or to 0.01 above its neighbour when the top value
// lies closer, or dropped when its neighbour already reaches the top value),
// then a pass over X removes points that do not move right (the last point
// becomes (X(n-1) + 0.01, top) or is dropped when its neighbour reaches the
// top value). n shrinks by the points removed; the lists keep their size.
// Status 1 when n exceeds a list.
[[nodiscard]] int RyddPunktkurve(std::int32_t& n, std::span<float> X, std::span<float> Y, float topp);

// A member list of a group: a count and member indices (1-based).
struct Medlemsliste {
  std::int32_t Antall = 0;
  std::vector<std::int32_t> Medlem;
};
// A group: its member lists.
using Medlemsgruppe = std::vector<Medlemsliste>;

// Week window of every group: A(g) = min(d, F(e)) and B(g) = max(d + lengde
// - 1, L(e)) over every member e of every member list of group g (F first
// weeks, L last weeks, one entry per member). A and B hold one entry per
// group. Status 1 when a member index lies outside F or L, or A or B is
// shorter than the group list (nothing written).
[[nodiscard]] int GruppeUkevinduer(std::span<const std::int32_t> F, std::span<const std::int32_t> L,
                                   std::span<const Medlemsgruppe> grupper, std::int32_t d, std::int32_t lengde,
                                   std::span<std::int32_t> A, std::span<std::int32_t> B);

// The upstream lists of a module: for each of the six waterway kinds the
// elements (1-based) whose link of that kind names the module, with their
// count (the list may hold spare room beyond it).
struct Oppstromslister {
  std::array<std::int32_t, 6> Antall{};
  std::array<std::vector<std::int32_t>, 6> Element;
};

// Adds, for kind k (1..6), every element i = 1..n whose link names a module
// t to t's upstream list of that kind, once. An empty list gets room for
// (n - i) / D + 1 entries; a full one grows by (n - i) / (D - t + 1) + 1.
// Status 1 (nothing changed) when k lies outside 1..6, D is below 1, a link
// names a module outside the module list, or D - t + 1 is not above 0 for a
// module t that a link names.
[[nodiscard]] int LeggTilOppstromsmodul(std::int32_t n, std::int32_t D, std::int32_t k,
                                        std::span<const std::int32_t> lenke, std::span<Oppstromslister> moduler);

// The six link lists of the elements as the caller's record holds them: in
// the order of waterway kinds 1, 2, 4, 3, 6, 5.
using Lenkesett = std::array<std::span<const std::int32_t>, 6>;

// Builds every module's upstream lists of the six kinds from the link lists
// (LeggTilOppstromsmodul for k = 1..6). Status 1 as that routine; the kinds
// before the failing one are then already added.
[[nodiscard]] int ByggOppstromslister(std::int32_t n, std::int32_t D, const Lenkesett& lenker,
                                      std::span<Oppstromslister> moduler);

// Merges group a into group b: every member labelled a is relabelled b, b's
// count grows by a's, a's count becomes 0 and a becomes b. Status 1
// (nothing changed) when a or b lies outside the count list or n exceeds the
// label list.
[[nodiscard]] int SlaSammenGrupper(std::int32_t n, std::int32_t& a, std::int32_t b, std::span<std::int32_t> merke,
                                   std::span<std::int32_t> antall);

// Whether water from module o can reach module h along the links: `lenker`
// is a table of `rader` rows (one per module, m <= rader) and three columns
// (station discharge, bypass, spill), column after column. `flagg` becomes
// 1 when o lies upstream of h, else 0. Status 1 when the table is too short
// for m modules or h or o lies outside 1..m.
[[nodiscard]] int ErOppstroms(std::int32_t rader, std::int32_t m, std::span<const std::int32_t> lenker, std::int32_t h,
                              std::int32_t o, std::int32_t& flagg);

// Removes the empty groups: a group owns the next C1(g) entries of M1 and the
// next C2(g) entries of M2 (member indices into V1 and V2); it is empty when
// every one of its members has a value below 1e-8. Its entries are cut out
// of M1 and M2 (later entries move down), its counts out of C1 and C2, and
// the group count drops. The totals out are T1 and T2 less the entries
// removed. Status 1 (nothing changed) when the counts run past M1/M2 or the
// totals, or a member lies outside V1/V2.
[[nodiscard]] int FjernTommeGrupper(std::int32_t T1, std::int32_t T2, std::span<const float> V1,
                                    std::span<const float> V2, std::int32_t& grupper, std::span<std::int32_t> C1,
                                    std::span<std::int32_t> C2, std::span<std::int32_t> M1, std::span<std::int32_t> M2,
                                    std::int32_t& T1ut, std::int32_t& T2ut);

// Renumbers the modules the selected elements use. `lenker` are five link
// lists of the elements (links 1 and 2 always name a module, links 3 to 5
// one or 0); `valgte` the n selected element indices. When the selected
// elements name every one of the M modules nothing changes. Otherwise the
// named modules are renumbered 1, 2, ... in their old order (each name
// moves to its new position), M becomes their number, entries 1..n of links
// 1 and 2 become 1 and of links 3 to 5 0, and each selected element's links
// are set to the new numbers (0 stays 0). Status 1 (nothing changed) when a
// selected index lies outside the link lists, a link outside 0..M (or 0 in
// links 1 and 2), n exceeds a link list, or there are fewer names than M.
[[nodiscard]] int KomprimerNummerering(std::int32_t n, std::array<std::span<std::int32_t>, 5> lenker,
                                       std::span<const std::int32_t> valgte, std::int32_t& M,
                                       std::vector<std::string>& navn);

}  // namespace vardolin
