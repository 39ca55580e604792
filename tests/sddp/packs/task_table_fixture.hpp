// Finding a task in a task table by its key, shared by the task-pack and
// result-pack tests.
#pragma once

#include "sddp/packs/task_table.hpp"

#include <cstdint>

namespace vardolin::test {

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
