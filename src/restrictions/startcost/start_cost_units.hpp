// The start-cost units: one entry per data line of the start-cost file
// "startkostnader.dat", in file order, with the line's sub-area number and
// the identifier of the unit within that sub-area. The reader of that file
// fills the list after a read without error; the start-cost result writer
// reads entries 1..d of it for the mapping table of its result group.
//
// Owner: this module; one list per process (start_cost_unit_list()), single
// threaded. Tests fill it by hand and call reset_start_cost_unit_list().
#pragma once

#include <cstdint>
#include <vector>

namespace vardolin {

// The two columns of the list, entry i at index i - 1 of both.
struct StartCostUnitList {
  std::vector<std::int32_t> sub_area;  // sub-area number of the unit
  std::vector<std::int32_t> unit_id;   // identifier of the unit within its sub-area
};

// The list of this process (empty at program start).
StartCostUnitList& start_cost_unit_list();

// Tests: the list emptied.
void reset_start_cost_unit_list();

}  // namespace vardolin
