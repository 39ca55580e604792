// Cut formation of the backward sweep over plain arrays: the dual
// accumulation of one noise level into a problem's coefficients, the cuts of
// the previous week formed from a stage's problem results with the price
// transition weights, and the end-value tangent cuts of the last week. The
// lock-step stage and the master of the master/worker scheme call the same
// routines with their own result arrays.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "sddp/cutfile/cut_store.hpp"
#include "stage/watervalue/water_value.hpp"

namespace vardolin {

// v(1..c) -= w * reservoir duals; v(c+1..c+d) -= w * A * inflow duals (A the
// d x d matrix, column-major, not transposed); v(c+d+1..c+d+e) -= w *
// start-up duals. The coefficients of a cut are thus minus the noise-weighted
// duals. Spans shorter than their counts are a caller error: nothing is read
// or written past them (the short part is skipped).
void AkkumulerKuttkoeff(std::int32_t c, std::int32_t d, std::int32_t e, std::span<const double> magasindual,
                        std::span<const double> tilsigsdual, std::span<const double> enhetsdual, std::span<double> v,
                        double w, std::span<const double> A);

// The results of one backward stage as the cut formation reads them:
// problem p's coefficients at level m are koeff[((m-1) * problemrom + p-1) * L
// .. + L-1], its constant konst[(m-1) * problemrom + p-1] (the layout of
// StegKuttkoeff(L, T*E, U) and StegKuttkonst(T*E, U), or of one week of the
// master's result table). overgang holds the K x K transition weights,
// (k, m) at [(m-1) * K + k-1] = the probability of level m in the stage's
// week after level k in the week before; an empty span means no price
// model (every weight 1.0).
struct Stegresultat {
  std::int32_t L = 0;           // coefficients per cut
  std::int32_t K = 0;           // price levels of both weeks
  std::int32_t problemer = 0;   // problems of the stage (J x E)
  std::int32_t problemrom = 0;  // second extent of the coefficient table (>= problemer)
  std::span<const double> koeff;
  std::span<const double> konst;
  std::span<const double> overgang;
};

// Forms the cuts of store week `uke` (1-based store index, the week before
// the stage) from the stage results `r`: the slot list of NyeKuttIndekser
// over the scores Kuttaktivitet(:, 1, uke) with q = AntKutt(uke), room R and
// r.problemer new cuts (into `liste`, at least C entries, its length into
// `lengde`); the score of the new cuts sigma = max(10, score of the slot
// that ends the list); then for problem p = 1..min(problemer, lengde) in
// slot i = liste(p) and every level k: Kuttkoeff(:, i, k, uke) = sum over m
// of pi(k, m) * coefficients of (p, m), Kuttkonst likewise, and the score
// sigma. AntKutt(uke) = max(q, highest slot written). Problems beyond the
// list are not stored (never a write past the list). Returns sigma, or 0
// when nothing was stored (no problems, no room, or a store or result array
// too small for the counts, which writes nothing).
std::int32_t DannKuttForrigeUke(const Stegresultat& r, std::int32_t uke, std::int32_t R, KuttLager& lager,
                                std::span<std::int32_t> liste, std::int32_t& lengde);

// The end-value function as the end-value cuts read it: for the end state x
// (n entries) it gives the value of each of `nivaaer` end price levels in
// verdi and the gradient in G (n x nivaaer, level m's column from (m-1) n).
struct Sluttverdivisning {
  std::int32_t nivaaer = 0;
  std::function<void(std::span<const double> x, std::span<double> verdi, std::span<double> G)> beregn;
};

// The end-value function of the run's water-value description as a view:
// `nivaaer` value columns evaluated by BeregnKuttverdier with the first p
// state entries as the reservoir terms. The function must outlive the view.
Sluttverdivisning sluttverdi_fra_vannverdier(const stage::Vannverdifunksjon& f, std::int32_t p, std::int32_t nivaaer);

// Tangent cuts of the end-value function at the end volumes of the trial
// states for store week `uke` (the last week of the cut period). Asks
// NyeKuttIndekser for E x J slots (q = AntKutt(uke), room R), sigma = max(10,
// score at the end of the list); trial state k = 1..J (volumes x =
// magvol(1..n, k, 1, week plane) at `sluttvolum` + (k-1) n, n entries each)
// goes into list entry ((k-1) mod lengde) + 1 as slot i: for every end level
// m (at most the store's levels): Kuttkoeff(1..c) = -g(1..c, m), the inflow
// and start-up entries 0, Kuttkonst = v(m) - g(1..c, m) . x(1..c); the score
// of the slot sigma and AntKutt(uke) = max(AntKutt(uke), i). `verdi` and `G`
// are work arrays of at least nivaaer and n x nivaaer entries. Does nothing
// when the function is missing, J or E below 1, the room gives no list, or
// the volumes or work arrays are shorter than the counts.
void LagSluttverdikutt(const Sluttverdivisning& f, std::int32_t n, std::int32_t J, std::int32_t E,
                       std::span<const double> sluttvolum, std::int32_t uke, std::int32_t R, KuttLager& lager,
                       std::span<std::int32_t> liste, std::span<double> verdi, std::span<double> G);

// The end price level whose cuts level k of the last week reads: k itself
// when the run has no more levels than end levels, else ((k-1) div 3) + 1,
// held to 1..sluttnivaaer.
std::int32_t sluttnivaa(std::int32_t k, std::int32_t nivaaer, std::int32_t sluttnivaaer);

}  // namespace vardolin
