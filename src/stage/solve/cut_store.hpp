// The cut store: per week of the cut period and cut level a block of cut
// slots, each slot one Benders cut (a constant, a coefficient column over the
// state and an activity count), the choice of slots for new cuts, the
// inflow-model season of a week and the sign flip that writes a gradient as
// a cut column.
//
// A cut c bounds the future-cost column alpha of its type from below:
//   alpha + sum_r coef(r,c) vol(r) + sum_h coef(R+h,c) inflow(h)
//         + sum_u coef(R+H+u,c) unitstate(u) >= const(c).
// The coefficient column of a slot has R volume rows, H inflow-term rows and
// U unit-state rows; rows, slots and weeks are 1-based.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vardolin {

// Kuttblokk: one block of the cut store ("cut block"): the cuts of one week
// and cut level.
struct Kuttblokk {
  std::int32_t antkut = 0;     // slots in use: slots 1..antkut hold cuts
  std::int32_t kapasitet = 0;  // slots of the block
  std::int32_t L = 0;          // leading dimension of the coefficient columns (>= R + H + U)
  std::vector<double> koef;    // coef(r, c) at (c - 1) L + r - 1
  std::vector<double> konstant;        // const(c) at c - 1
  std::vector<std::int32_t> aktivitet;  // activity count of slot c at c - 1

  double& k(std::int32_t r, std::int32_t c) { return koef[static_cast<std::size_t>((c - 1) * L + r - 1)]; }
  double k(std::int32_t r, std::int32_t c) const { return koef[static_cast<std::size_t>((c - 1) * L + r - 1)]; }
  // The coefficient column of slot c (L entries).
  std::span<const double> kolonne(std::int32_t c) const {
    return std::span<const double>(koef).subspan(static_cast<std::size_t>((c - 1) * L), static_cast<std::size_t>(L));
  }
};

// Stegkuttlager: the stage solve's form of the cut store: blocks per (week, level) and the
// slot list that NyeKuttIndekser last produced for the block being filled.
struct Stegkuttlager {
  std::int32_t uker = 0;    // weeks of the cut period
  std::int32_t nivaaer = 0;  // cut levels
  std::vector<Kuttblokk> blokker;         // block (week, level) at (level - 1) uker + week - 1
  std::vector<std::int32_t> kuttliste;    // slot list (capacity entries)
  std::int32_t antliste = 0;              // entries of the slot list in use
};

// Makes a store of `uker` x `nivaaer` empty blocks of `kapasitet` slots with
// leading dimension L (all counts 0). Negative sizes count as 0. Never fails.
void lag_kuttlager(Stegkuttlager& lager, std::int32_t uker, std::int32_t nivaaer, std::int32_t kapasitet, std::int32_t L);

// The block of week (1..uker) and level (1..nivaaer); nullptr outside.
Kuttblokk* kuttblokk(Stegkuttlager& lager, std::int32_t uke, std::int32_t nivaa);

// The slots that n new cuts take in a block with i slots in use out of a:
// with room for all (i + n <= a) the list is i+1..i+n (length n) and the
// counts are untouched; otherwise the never-used slots i+1..a get the keys
// i-a..-1 in `aktivitet` and the list is every slot 1..a in ascending order
// of its count (length a). The m-th new cut goes into list entry
// ((m-1) mod length) + 1. `aktivitet` and `liste` need a entries (the list
// n when there is room); with fewer, or n < 0, the length is 0 and nothing
// is written.
void NyeKuttIndekser(std::int32_t i, std::int32_t a, std::int32_t n, std::span<std::int32_t> aktivitet,
                     std::span<std::int32_t> liste, std::int32_t& lengde);

// Special season of the inflow model: one week that is a season of its own.
struct Spesialsesong {
  bool aktiv = false;
  std::int32_t uke = 0;
};

// The inflow-model season of stage t: absolute week a = W0 + t - 1, previous
// week a - 1 (a itself when a < 2). Season k covers weeks T(k-1)+1..T(k) of
// the ascending table T (S + 1 entries, T[0] = T(0)). With the special
// season on, its week gives season S and the other weeks are looked up among
// seasons 1..S-1. q carries the season found last (1 before the first call)
// and is moved to the season that holds a; an index outside 1..S is first
// taken as 1. Nothing but the weeks is set when S < 1 or T is short.
void FinnKuttblokk(std::int32_t S, std::span<const std::int32_t> T, std::int32_t W0, std::int32_t t,
                   std::int32_t& uke, std::int32_t& forrige_uke, const Spesialsesong& spesial, std::int32_t& q);

// v(1..na) = -a(1..na), v(na+1..na+nb) = -b(1..nb): a cost gradient written
// as a cut column. Counts below 0 count as 0; spans shorter than the counts
// are a caller error (nothing is written past them).
void KuttSorteringsnokkel(std::int32_t na, std::int32_t nb, std::span<double> v, std::span<const double> a,
                          std::span<const double> b);

}  // namespace vardolin
