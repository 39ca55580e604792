// Numerics of the hydraulically coupled reservoir groups: sums per entry,
// the entries' own station curves, the equaliser that moves water between
// the members of a group until their water levels or their relative
// fillings agree within the transfer capacities of the entries, the group
// balancing with curve scaling and redistribution, bound raising and the
// collection of member results into the common module. No step of a run
// calls these yet; they are operations the module offers.
//
// All module and entry indices are 1-based (list element i - 1 holds index
// i); a member-list entry of 0 is a member that has been dropped.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "assembly/coupling/hydraulic_groups.hpp"
#include "restrictions/curves/model_curves.hpp"
#include "restrictions/curves/pq_curves.hpp"
#include "restrictions/model/dyn_model.hpp"
#include "util/arrays/parray.hpp"

namespace vardolin {

// The last recorded use of each module, kept between balancing calls
// (Norwegian: work list). A context object owned by the caller.
struct Arbeidsliste {
  std::vector<float> verdier;  // module m at m - 1
};

// Sizes the list to at least n entries (a list that is too short is made
// anew) and clears every entry to 0. Never fails.
void KlargjorArbeidsliste(Arbeidsliste& liste, std::int32_t n);

// For every group g = 1..antall_grupper whose code is 120 or 130: the
// members of the group (walked from its first entry, at most 10) go to
// Medlemsliste, and KoblSum(entry) = the sum of T(member, kolonner(c)) over
// the C columns. Members or columns outside T are skipped. Never fails.
void SummerGruppeverdier(std::int32_t antall_grupper, std::int32_t C, std::span<const std::int32_t> kolonner,
                         HydrauliskKobling& kobl, const PArray<float, 2>& T);

// For entries i = 1..E: copies the current week's curve of the entry's
// member module (Kurver(Ukekart(member))) into KoblKurver(i), growing the
// list to E entries. A set without a week map, or an entry whose curve
// index lies outside the table, gets an empty curve. Never fails.
void KopierKoblKurver(std::int32_t E, const HydrauliskKobling& kobl, PQKurvesett& sett);

// The per-module volumes the equalisers work on and move.
struct Magasinvolumer {
  std::span<float> V;           // volume, updated
  std::span<const float> Vlo;   // lower volume (relative fillings only)
  std::span<const float> Vmax;  // upper volume
};

// Moves water between the n members medlemmer(1..n) (module indices) until
// their water levels on their reservoir curves agree within 0.1. Each step
// goes from the highest to the lowest member, damped, and is held within
// the giver's remaining capacity kapasitet(k) - overfort(k), the receiver's
// kapasitet(k) + overfort(k), the giver's volume and the receiver's upper
// volume; a member that meets the same kind of limit (giving or receiving)
// twice is dropped from `medlemmer` (set to 0). `overfort` rises for a
// giver and falls for a receiver. At most 10 x n steps. Lists shorter than
// n, or members outside the volume lists, end the call without a change.
void UtjevnVannstand(std::int32_t n, Magasinvolumer vol, const Magasinkurvesett& kurver,
                     std::span<std::int32_t> medlemmer, std::span<const float> kapasitet,
                     std::span<float> overfort);

// As UtjevnVannstand, but the members' relative fillings (1 empty, falling
// as the reservoir fills, over 1.01 x Vmax) are made equal; water still
// flows only from a higher to a lower level, and each step is the smaller
// of the filling step and the level step. Two members whose levels differ
// by no more than 0.1 are left as they are.
void UtjevnFyllingsgrad(std::int32_t n, Magasinvolumer vol, const Magasinkurvesett& kurver,
                        std::span<std::int32_t> medlemmer, std::span<const float> kapasitet,
                        std::span<float> overfort);

// The per-module lists of the group balancing. What they stand for is the
// caller's; the balancing fixes only their arithmetic.
struct Balanseringslister {
  std::span<const float> Z;       // use
  std::span<float> S;             // limit, updated
  std::span<float> D;             // marks, updated
  std::span<const float> P;       // capacity
  std::span<float> F;             // flags, indexed through I, updated
  std::span<const std::int32_t> I;  // index into F, 0 none
  Magasinvolumer vol;             // volumes, updated
};

// Balances every group of the table (its first entries in turn): forced
// groups, the use factor q = 1 - sum |Z| / (P x R), codes 200/300 equalised
// by level/filling over KoblVolum, codes below 200 with q below 0.99999 get
// their limits and entry curves (KoblKurver) scaled, codes 101..199 have
// their transfers redistributed against the targets KoblVolum - Z - KoblSum
// and are then equalised (120 by level, 130 by filling). The tolerance is
// the model record's Koblingstoleranse; the reservoir curves and the entry
// curves come from the model record. gruppeverdier(g) is the mark given to
// the members of a changed group g. R of 0 leaves the use factor at 1.
// Never fails.
void BalanserKoblGrupper(HydrauliskKobling& kobl, Balanseringslister lister, std::span<const float> gruppeverdier,
                         float R, Vassdragsmodell& modell, Arbeidsliste& arbeid);

// As BalanserKoblGrupper for the one group module m0 belongs to; nothing
// when m0 is in no group.
void BalanserKoblGruppe(std::int32_t m0, HydrauliskKobling& kobl, Balanseringslister lister,
                        std::span<const float> gruppeverdier, float R, Vassdragsmodell& modell,
                        Arbeidsliste& arbeid);

// volum(k) = Vlo(k) + (1 - r(k)) x (1.01 x Vmax(k) - Vlo(k)) for k =
// forste..siste, the inverse of the relative filling. Nothing when siste is
// below forste. Never fails.
void VolumFraTomhet(std::int32_t siste, std::int32_t forste, std::span<const float> r, std::span<const float> Vlo,
                    std::span<const float> Vmax, std::span<float> volum);

// Outputs of HevGrenserIKoblGrupper: the bounds per module and how many
// were raised.
struct Grenseheving {
  std::span<float> grense2;
  std::span<float> grense3;
  std::int32_t antall2 = 0;
  std::int32_t antall3 = 0;
};

// For each group with a code from 100 to 199 (once per group): the members
// (at most maks_medlemmer) are ordered by their relative filling (minus 100
// when S(x) exceeds e); every member but the first in that order raises,
// with its candidate value m, grense3 (when flagg(x) < 1, counting antall3)
// or else grense2 (counting antall2 when m also exceeds Vlo(x)). Both
// counters start at 0. Never fails.
void HevGrenserIKoblGrupper(const HydrauliskKobling& kobl, std::span<const std::int32_t> flagg,
                            std::span<const float> V, std::span<const float> S, std::span<const float> divisor,
                            std::span<const float> Vmax, std::span<const float> kandidat, std::span<const float> Vlo,
                            std::int32_t maks_medlemmer, float e, Grenseheving& ut);

// Adds the members' results into the common module of each common-module
// group (X moved, Y added), then for groups of code 120 and 130, when
// `bryter` is on, adds KoblVolum(entry) x b to each member's Y. Never fails.
void SamleKoblResultater(const HydrauliskKobling& kobl, std::span<float> X, std::span<float> Y, float b, bool bryter);

}  // namespace vardolin
