// The small task table of the task-pack and result-pack tests, and finding a
// task in it by its key.
#pragma once

#include "sddp/packs/task_table.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace vardolin::test {

// The task table of a small model: 3 weeks in the cut and in the
// simulation period, 2 scenarios, 5 trial states a stage, 8 extra-state
// factors, 2 price levels, 2 problems a trial state, 2 cut slots of 3
// coefficients, 2 price scenarios, 3 state rows, 3 load periods, 2 modules,
// `g` units with start-up costs and `P` workers; tag limit 32767.
inline MPIOppgavesett liten_tabell(std::int32_t g, std::int32_t P) {
  Oppgavedimensjoner d;
  d.Tk = 3;
  d.Ts = 3;
  d.N = 2;
  d.R = 5;
  d.X = 8;
  d.u = 2;
  d.q = 2;
  d.f = 2;
  d.m = 3;
  d.s = 2;
  d.r = 3;
  d.g = g;
  d.h = 3;
  d.k = 2;
  d.P = P;
  MPIOppgavesett s;
  EXPECT_EQ(AllokerMPIPakker(d, 32767, s), 0);
  return s;
}

// Index (1-based) of the task of the given type, week, index and price
// level in `s`; 0 when the table has none.
inline std::int32_t finn(const MPIOppgavesett& s, std::int32_t type, std::int32_t steg, std::int32_t indeks,
                         std::int32_t nivaa) {
  for (std::int32_t i = 1; i <= s.Storrelser.AntOppgaver; ++i) {
    const MPIOppgave o = oppgave(s, i);
    if (o.Type == type && o.Steg == steg && o.Indeks == indeks && o.Prisnivaa == nivaa) return i;
  }
  return 0;
}

}  // namespace vardolin::test
