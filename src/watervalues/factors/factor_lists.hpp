// Stepped factor lists of the modules of a detailed hydro system.
//
// A module line of the watercourse selection file may carry two lists of
// (step, factor) pairs. Every global module 1..n keeps both lists in file
// order, each with a cursor that only moves forward as a computation walks
// the steps in increasing order. A cursor is current for step s when it
// stands on the first step, from its present one on, whose number is s or
// more; when no such step is left the cursor is none (and stays none).
//
// The lists are plain vectors of steps; a cursor is an index into its list.
// The step record and LenketFaktor are inline here so that a lower library
// (the plant discharge-segment builder of the hydro data) can use them
// through this header alone, without linking the water-value library.
#pragma once

#include "util/arrays/parray.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vardolin {

// Faktortrinn ("factor step"): one step of a stepped factor list.
struct Faktortrinn {
  std::int32_t trinn = 0;  // step number
  float faktor = 0.0f;     // factor
};

// Faktorliste ("factor list"): the steps of one list in file order and its
// cursor, an index into `trinn` or kIngen when it stands on no step.
struct Faktorliste {
  static constexpr std::size_t kIngen = static_cast<std::size_t>(-1);
  std::vector<Faktortrinn> trinn;
  std::size_t peker = kIngen;

  // The step the cursor stands on; nullptr when the cursor is none.
  const Faktortrinn* gjeldende() const { return peker < trinn.size() ? &trinn[peker] : nullptr; }
  bool tom() const { return trinn.empty(); }
};

// Modulfaktorlister ("module factor lists"): the first and the second list
// of every global module, element k - 1 for module k.
struct Modulfaktorlister {
  std::vector<Faktorliste> forste;  // first lists (heads and cursors)
  std::vector<Faktorliste> andre;   // second lists (heads and cursors)

  std::int32_t antall() const { return static_cast<std::int32_t>(forste.size()); }
  Faktorliste& liste1(std::int32_t k) { return forste[static_cast<std::size_t>(k - 1)]; }
  Faktorliste& liste2(std::int32_t k) { return andre[static_cast<std::size_t>(k - 1)]; }
  const Faktorliste& liste1(std::int32_t k) const { return forste[static_cast<std::size_t>(k - 1)]; }
  const Faktorliste& liste2(std::int32_t k) const { return andre[static_cast<std::size_t>(k - 1)]; }
};

// Faktorpartabell ("factor pair table"): the pending pairs of one list kind
// for the modules of one watercourse while its lines are read:
// trinn(module 1..e, pair 1..maximum) and faktor(the same). An empty slot
// holds step 0.
struct Faktorpartabell {
  PArray<std::int32_t, 2> trinn;
  PArray<float, 2> faktor;

  // Gives both tables storage for e modules by `maksimum` pairs, all zero.
  void alloker(std::int32_t e, std::int32_t maksimum);
  std::int32_t moduler() const { return trinn.has_storage() ? trinn.extent(1) : 0; }
  std::int32_t maksimum() const { return trinn.has_storage() ? trinn.extent(2) : 0; }
};

// LenketFaktor: the factor of a module for the value x through the step its
// cursor stands on: x itself when there is no step (trinn == nullptr), the
// step's factor when x > 0, and 0 otherwise. Cannot fail.
inline float LenketFaktor(float x, const Faktortrinn* trinn) {
  if (trinn == nullptr) return x;
  return x > 0.0f ? trinn->faktor : 0.0f;
}
// The same through the cursor of a list.
inline float LenketFaktor(float x, const Faktorliste& liste) { return LenketFaktor(x, liste.gjeldende()); }

// Makes both lists of modules 1..n empty, every cursor none (any old lists
// are dropped).
void AllokerModulfaktorlister(std::int32_t n, Modulfaktorlister& lister);

// Reads `antall` pairs (step as an integer, factor as a real) from the
// current token line (util/tokens cursor) into slots 1..antall of module k
// of `tabell`. Returns 0; 1 at the first missing or unreadable value (the
// slots read so far keep their values), and 1 without reading when k or
// antall lies outside the table.
[[nodiscard]] int LesFaktorpar(std::int32_t antall, std::int32_t k, Faktorpartabell& tabell, std::string_view line);

// Moves module k's pending pairs of `tabell`, slot 1 on, to the end of
// `liste`, one step per pair; stops at the first slot whose step is 0 or
// below, or after the last slot. Every moved slot is set to step 0 and
// factor 0. A module outside the table moves nothing.
void LeggTilFaktortrinn(Faktorliste& liste, std::int32_t k, Faktorpartabell& tabell);

// For every listed module i = 1..antall, in list order, at global module
// forste_globale + posisjoner[i - 1] - 1: its pending first pairs to its
// first list and its second pairs to its second list, as LeggTilFaktortrinn
// does. Listed modules whose global index lies outside the lists are passed
// over.
void KobleFaktorlister(Modulfaktorlister& lister, std::int32_t antall, std::int32_t forste_globale,
                       std::span<const std::int32_t> posisjoner, Faktorpartabell& forste_par,
                       Faktorpartabell& andre_par);

// Sets both cursors of every global module fra..til (clipped to 1..n) to
// the first step of its list (none for an empty list).
void NullstillFaktorpekere(std::int32_t fra, std::int32_t til, Modulfaktorlister& lister);

// Moves the cursor of `liste` to the step current for s: it stays when it
// is none or already stands on a step numbered s or more; otherwise it
// moves forward to the first such step, or becomes none at the end.
void FlyttFaktorpeker(std::int32_t s, Faktorliste& liste);

// Moves the cursors of the second lists of the global modules
// (offset + forste - 1) .. (offset + antall - 1) to step s, for every module
// whose second list is not empty.
void FlyttFaktorpekere(std::int32_t s, std::int32_t forste, std::int32_t antall, std::int32_t offset,
                       Modulfaktorlister& lister);

// With the step `trinn` of a cursor (nullptr for none), base b and scale r:
// b > 0 and a step: v = min(v, r x factor); b <= 0: v = 0; else unchanged.
void BegrensMedLenketFaktor(float& v, const Faktortrinn* trinn, float b, float r);

// Moves the first-list cursors of the global modules
// (offset + forste - 1) .. (offset + antall - 1) to step s (modules with an
// empty first list are passed over); then for every j = forste..antall:
// v[j - 1] = min(v[j - 1], factor) when b[j - 1] > 0 and the cursor stands
// on a step, v[j - 1] = 0 when b[j - 1] <= 0. The spans must hold `antall`
// values; modules outside the lists are passed over.
void BegrensMedFaktortrinn(std::int32_t s, std::int32_t forste, std::int32_t antall, std::int32_t offset,
                           std::span<float> v, std::span<const float> b, Modulfaktorlister& lister);

// Moves the first-list cursors of the range to step s as
// BegrensMedFaktortrinn does; then for every row i = 1..m and every
// j = forste..antall: ut[(j - 1) x stride + i - 1] = f x skala[i - 1], with
// f = b[j - 1] when the cursor is none, the factor when b[j - 1] > 0, and 0
// otherwise (column-major block of leading size `stride` >= m).
void SkalerMedFaktortrinn(std::int32_t s, std::int32_t forste, std::int32_t antall, std::int32_t offset,
                          std::int32_t stride, std::int32_t m, std::span<const float> b,
                          Modulfaktorlister& lister, std::span<const float> skala, std::span<float> ut);

// Empties the list and sets its cursor to none.
void FrigiFaktortrinn(Faktorliste& liste);

// Empties both lists of modules 1..n and then drops the arrays.
void FrigiModulfaktorlister(std::int32_t n, Modulfaktorlister& lister);

}  // namespace vardolin
