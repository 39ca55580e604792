// The cut store KuttLager: for every week of the run and every price level
// of the week a fixed number of cut slots, each with a constant, one
// coefficient per state entry (cut modules, inflow-model terms, unit
// start-up states) and an activity score, and the number of slots in use per
// week. Every process holds its own store.
#pragma once

#include <cstdint>

#include "util/arrays/parray.hpp"

namespace vardolin {

// Cut store (Norwegian: cut store). Sizes are fixed for one pass; arrays are
// 1-based, the first index running fastest; week index w = 1..AntKuttuker
// counts from Forsteuke. A cut reads: future cost >= Kuttkonst(n,k,w) -
// sum_i Kuttkoeff(i,n,k,w) * state(i).
struct KuttLager {
  std::int32_t AntKuttmagasin = 0;  // c: cut modules (reservoir modules in the cut state)
  std::int32_t AntTilsigsledd = 0;  // d: inflow-model state entries per cut
  std::int32_t AntStartledd = 0;    // e: unit start-up state entries per cut
  std::int32_t Kuttlengde = 0;      // c + d + e: coefficients per cut
  std::int32_t Kuttkapasitet = 0;   // f: cut slots per week and price level
  std::int32_t AntPrisnivaa = 0;    // u: price levels per week
  std::int32_t Forsteuke = 0;       // first absolute week of the run
  std::int32_t Sisteuke = 0;        // last absolute week of the run
  std::int32_t AntKuttuker = 0;     // T: number of weeks
  PArray<double, 4> Kuttkoeff;            // (c+d+e, f, u, T)
  PArray<double, 3> Kuttkonst;            // (f, u, T)
  PArray<std::int32_t, 3> Kuttaktivitet;  // (f, u, T): the lowest score is replaced first
  PArray<std::int32_t, 1> AntKutt;        // (T): highest slot in use, for every level of the week
};

// Sets Kuttlengde = c + d + e and gives each of the four arrays the shape of
// the store's sizes (negative sizes count as 0), every element 0. An array
// that already has that shape keeps its storage and is cleared. Never fails
// (an allocation beyond the address space stops the process as PArray does).
void AllokerKuttLager(KuttLager& lager);

// Releases Kuttkoeff, Kuttkonst and Kuttaktivitet (the end of a pass);
// AntKutt and the sizes stay. Never fails.
void FrigiKuttLager(KuttLager& lager);

}  // namespace vardolin
