// Small numeric routines over per-module lists: reservoir volumes and their
// limits, flows along the module topology, reservoir curves and relative
// fillings. Two are used by the week computations (SummerRelativ,
// UkeKurveverdier); the others are operations of the module that no step of
// a run calls yet.
//
// Conventions of every routine here: values are 4-byte reals, module and
// entry indices are 1-based (list element i - 1 holds index i), a referenced
// module of 0 or below means none. The topology is the (modules, 3) table of
// the model record (receiver of discharge, bypass, spill). A module range
// [forste, siste] and every referenced index are cut to the lists given:
// an index outside a list is skipped, never read or written.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "restrictions/curves/model_curves.hpp"
#include "util/arrays/parray.hpp"

namespace vardolin {

// The reference volume of a relative filling is raised by this factor, so
// that a full reservoir still has a small positive relative value; the
// coupled-reservoir numerics share it.
inline constexpr float kFyllingsfaktor = 1.01f;

// Sum over modules i = 1..N with weight(i) != 0 of weight(i) x (value(i) -
// value(r)), r the referenced module of i, or weight(i) x value(i) when i
// references none (or a module outside the value list). N is cut to the
// shortest list. Never fails.
float SummerRelativ(std::int32_t N, std::span<const std::int32_t> referanse, std::span<const float> vekt,
                    std::span<const float> verdi);

// Per entry j = forste..siste of the entry table `poster` (3, entries; rows
// 2 and 3 are the modules a and b of the entry): the result is 0 when
// A(a) >= nedre(j) or ovre(j) >= B(b); otherwise, with the levels of a and b
// interpolated at volum(a) and volum(b) on their reservoir curves and
// (c0, c1) = koeff(1..2, koeffindeks(j)), ((level(a) - level(b)) x c1 + c0)
// x faktor. An entry whose modules, coefficient index or result lie outside
// the lists given is skipped. Never fails.
void UkeKurveverdier(std::span<const float> A, std::span<const float> B, float faktor, std::int32_t forste,
                     std::int32_t siste, const PArray<std::int32_t, 2>& poster,
                     std::span<const std::int32_t> koeffindeks, const PArray<float, 2>& koeff,
                     const Magasinkurvesett& kurver, std::span<const float> volum, std::span<const float> nedre,
                     std::span<const float> ovre, std::span<float> resultat);

// The level at volume v on module m's reservoir curve (0 for a module
// without a curve or outside the set). Never fails.
float kote_ved_volum(const Magasinkurvesett& kurver, std::int32_t m, float v);

// The volume at level h on module m's reservoir curve (0 for a module
// without a curve or outside the set). Never fails.
float volum_ved_kote(const Magasinkurvesett& kurver, std::int32_t m, float h);

// Routes the surplus of modules forste..siste: when V(i) - nedre(i) exceeds
// `toleranse`, first min(surplus, kap2(i) - lager2(i)) (not below 0) goes
// into lager2(i) and on to the receiver in topology column 1 (the hook
// `krok` runs for module i first when krokbryter(i) != 0); what is then still
// above the tolerance goes whole into lager3(i) and on to the module of
// topology column 3. V falls by every amount moved. Never fails.
void RuteOverskudd(std::int32_t forste, std::int32_t siste, float toleranse, const PArray<std::int32_t, 2>& topologi,
                   std::span<float> V, std::span<const float> nedre, std::span<float> lager2,
                   std::span<const float> kap2, std::span<float> lager3, std::span<const std::int32_t> krokbryter,
                   const std::function<void(std::int32_t)>& krok);

// For modules forste..siste whose store lager(i) lies below mal(i): moves
// m = min(mal(i) - lager(i), V(i) - Vmin(i)) from V(i) into lager(i) and
// credits the module of topology column `kolonne` (1..3) with m in V. No
// move when m is not above 0. Never fails.
void FlyttVann(std::int32_t forste, std::int32_t siste, std::int32_t kolonne, const PArray<std::int32_t, 2>& topologi,
               std::span<float> lager, std::span<const float> mal, std::span<float> V, std::span<const float> Vmin);

// ut(i) = (a(i) + b(i)) x 0.5 for i = 1..N. Never fails.
void Middelverdi(std::int32_t N, std::span<const float> a, std::span<const float> b, std::span<float> ut);

// From module N down to 1: ut(i) = a(i) x b(i) plus ut(r) of the referenced
// module r when there is one (r above i has its sum already). Never fails.
void AkkumulerNedstroms(std::int32_t N, std::span<const std::int32_t> referanse, std::span<const float> a,
                        std::span<const float> b, std::span<float> ut);

// nummer(i) = the lowest module index from which module i can be reached
// through chains of any of the three topology links, its own index
// included. Cycles are allowed. Never fails.
void Toppnummerering(std::int32_t N, const PArray<std::int32_t, 2>& topologi, std::span<std::int32_t> nummer);

// From module N down to 1: rang(i) = the largest rang among the targets of
// its three topology links; a module without links keeps its own index,
// which every rank starts from. Never fails.
void TopologiRang(std::int32_t N, const PArray<std::int32_t, 2>& topologi, std::span<std::int32_t> rang);

// The weight of week `uke` between the season weeks s and e (the week folded
// into the 52-week cycle as w): (s - w - 1) / (s - e + 52) for w < s,
// (1 - s + w) / (e - s) for s <= w < e, (s - w + 51) / (s - e + 52)
// otherwise; a divisor of 0 gives 0.
float ukevekt(std::int32_t uke, std::int32_t s, std::int32_t e);

// ut(i) = P(i) + (Q(i) - P(i)) x ukevekt(uke, s, e) for modules
// forste..siste. Never fails.
void InterpolerUkeverdi(std::int32_t uke, std::int32_t s, std::int32_t e, std::int32_t forste, std::int32_t siste,
                        std::span<const float> P, std::span<const float> Q, std::span<float> ut);

// From module N down to 1: faktor(i) = max(a(i) x b(i), 1e-20) plus
// faktor of the module in topology column 1, and sum(i) = c(i) plus sum of
// that module. With `grensemodus` on, a module whose volume lies at or
// beyond its limits (V <= Vlo or V >= Vmax) gets tilstand 2 and faktor 0,
// every other tilstand 1 (without the mode tilstand is not touched).
// Finally every faktor above 0 is reduced by korreksjon(i). Never fails.
void AkkumulerFaktor(std::int32_t N, const PArray<std::int32_t, 2>& topologi, std::span<const float> a,
                     std::span<const float> b, std::span<const float> c, bool grensemodus, std::span<const float> V,
                     std::span<const float> Vlo, std::span<const float> Vmax, std::span<const float> korreksjon,
                     std::span<float> faktor, std::span<float> sum, std::span<std::int32_t> tilstand);

// The production of module i at discharge q (the caller passes its curve
// evaluation).
using Produksjonsfunksjon = std::function<float(std::int32_t modul, float q)>;

// produksjon(i) = prod(i, q(i)) for modules forste..siste; energi = the sum
// of produksjon(i) x timer, rest = total - energi. Never fails.
void SummerProduksjon(std::int32_t forste, std::int32_t siste, std::span<const float> q,
                      const Produksjonsfunksjon& prod, float timer, float total, std::span<float> produksjon,
                      float& energi, float& rest);

// Stretches the points x(1..n) so that the last one is scaled by a / b:
// r = (a / b - 1) / (x(n) - x(1)) (the difference taken as 0.0001 when
// smaller in size), x(i) = x(i) x ((x(i) - x(1)) x r + 1) for i >= 2, then
// every point is raised to at least its predecessor plus `minstesteg`.
// b = 0 leaves the scale at 1. Never fails.
void JusterKurve(std::int32_t n, std::span<float> x, float a, float b, float minstesteg);

// ut(i) = kilde(indeks(i)) for i = 1..n (an index outside kilde: skipped).
// Never fails.
void Samle(std::int32_t n, std::span<const float> kilde, std::span<const std::int32_t> indeks, std::span<float> ut);

// For modules forste..siste with kode(i) above 1: when ny(i) exceeds
// gjeldende(i) it replaces it, and when kode2(i) is below 2 maks(i) is
// raised to it as well. With `gruppebryter` on, every module
// medlemmer(k), k = gruppefra(i)..gruppetil(i), gets gjeldende raised to at
// least ny(i). Never fails.
void OppdaterMaksverdier(std::int32_t forste, std::int32_t siste, std::span<const std::int32_t> kode,
                         std::span<const std::int32_t> kode2, std::span<const float> ny, std::span<float> gjeldende,
                         std::span<float> maks, bool gruppebryter, std::span<const std::int32_t> gruppefra,
                         std::span<const std::int32_t> gruppetil, std::span<const std::int32_t> medlemmer);

// ut(i) = v(i) - v(r), r the referenced module of i, or v(i) when none.
void NettoNedstroms(std::int32_t N, std::span<const std::int32_t> referanse, std::span<const float> v,
                    std::span<float> ut);

// ut(i) = max(a(i), b(i)) for i = 1..N when `bryter` is on; nothing
// otherwise. Never fails.
void storste_av_to(bool bryter, std::int32_t N, std::span<const float> a, std::span<const float> b,
                   std::span<float> ut);

// status(i) = 2 when ovre(i) - verdi(i) <= toleranse, else 1, for modules
// forste..siste; nothing at all when `hopp_over` is set. Never fails.
void SettStatusOver(bool hopp_over, std::int32_t forste, std::int32_t siste, std::span<const float> ovre,
                    std::span<const float> verdi, float toleranse, std::span<std::int32_t> status);

// status(i) = 1 when verdi(i) - nedre(i) <= toleranse, else 2, for modules
// forste..siste. Never fails.
void SettStatusUnder(std::int32_t forste, std::int32_t siste, std::span<const float> nedre,
                     std::span<const float> verdi, float toleranse, std::span<std::int32_t> status);

// The relative emptiness of modules forste..siste: with V(i) > 1e-6,
// f = 1 - (x(i) - y(i)) / (V(i) x 1.01 - y(i)); ut(i) = 0 when f < 0, f when
// d(i) is 1.0 (or 0), else f / d(i). V(i) <= 1e-6 (or a zero reference
// span) gives 1.0. Never fails.
void RelativFylling(std::int32_t forste, std::int32_t siste, std::span<const float> x, std::span<const float> y,
                    std::span<const float> V, std::span<const float> d, std::span<float> ut);

// As RelativFylling without the clamp and divisor: with V(i) > 0,
// ut(i) = f x (c(i) + 1e-30) / (p(i) x q(i) + 1e-30), else 1.0 (also for a
// zero reference span). Never fails.
void RelativFyllingVektet(std::int32_t forste, std::int32_t siste, std::span<const float> x,
                          std::span<const float> y, std::span<const float> V, std::span<const float> c,
                          std::span<const float> p, std::span<const float> q, std::span<float> ut);

// A table of segments (breakpoint X, coefficients A and B, rows 1..3 of
// `segmenter`, columns 1..capacity) with `antall` in use (Norwegian: curve
// segments).
struct Kurvesegmenter {
  std::int32_t antall = 0;
  PArray<float, 2> segmenter;  // (3, capacity): X, A, B
};

// Enters the point x with inputs p, q, r into the segment table (tolerance
// t). From the count downward the segment k is the first whose previous
// breakpoint (-(t + 1) for k = 1) is at most x + t; where A(k) <= 0.0001 and
// that breakpoint lies below x it becomes x. The point is entered only when
// q x r / p > r / A(k) + B(k); otherwise the count becomes k. An entered
// point replaces segment k (k >= 2) when x lies within t of the previous
// breakpoint, else goes after k when there is room (X(k) becoming x), else
// segments 3.. move down one place and it goes last. The written segment
// gets A = p, B = (q - 1) x r / p when p >= 0.0001, otherwise A = 0.0001 and
// B = r x (q / max(p, 1e-10) - 10000); its breakpoint x + 1e6; the count
// becomes its index. An empty table takes the point as segment 1. Never
// fails (a table without capacity is left alone).
void OppdaterKurvesegment(Kurvesegmenter& tabell, float p, float q, float r, float x, float t);

// Six per-module tables refilled together through one index list.
struct Modultabellsett {
  std::span<float> tabell[6];
};

// Refills each of the six tables in place: tabell(i) = old tabell(indeks(i))
// for i = 1..n, through a copy so that the order of the moves does not
// matter. Never fails.
void SamleModultabeller(std::int32_t n, std::span<const std::int32_t> indeks, Modultabellsett& tabeller);

}  // namespace vardolin
