// The process-wide list of start-cost units.
#include "restrictions/startcost/start_cost_units.hpp"

namespace vardolin {

StartCostUnitList& start_cost_unit_list() {
  static StartCostUnitList list;
  return list;
}

void reset_start_cost_unit_list() { start_cost_unit_list() = StartCostUnitList{}; }

}  // namespace vardolin
