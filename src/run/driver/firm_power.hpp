// The firm power of a week's load periods, the right-hand sides of the
// stage problem's load-period rows, from the driver's records.
//
// The scenario-independent part is the area's firm load of the week: the
// first load-period x week matrix of the area's contracts (Avtalematrise1,
// GWh, filled by the market reading of step 21 from the contracts of types
// 1, 2, 5, 6 and 7). The stage works with the load periods of the area's
// definition (one matrix row each), so period p of the week takes row p of
// the week's column. The year-dependent part (a weekly value of the
// trajectory's inflow year times a coefficient per load period) depends on
// the scenario and is added by the real stage at each forward solve
// (FirmPowerSource, sddp/realstage/real_stage.hpp).
#pragma once

#include <cstdint>
#include <span>

namespace vardolin {

struct Driverdata;

// Statuses of UkeFastkraft.
inline constexpr int kFastkraftUke = 63;       // the week is not a week of the run (below 1)
inline constexpr int kFastkraftPerioder = 64;  // the week's load periods are not the area's
inline constexpr int kFastkraftMatrise = 65;   // the area's firm-load matrix is shorter than periods x weeks

// Writes the firm power (GWh) of each load period of absolute week `uke`
// into `last` (period p at p - 1): row p of the week's column of the
// current area's firm-load matrix. Zeros when there is no area record or
// its market was never read (no matrix), and for a week after the area's
// data period (no contract delivers there). Returns 0; kFastkraftUke for a
// week below 1, kFastkraftPerioder when `last` does not hold exactly the
// area's load periods, kFastkraftMatrise when the matrix is shorter than
// load periods x the area's weeks; `last` is then left as it was.
[[nodiscard]] int UkeFastkraft(const Driverdata& d, std::int32_t uke, std::span<float> last);

}  // namespace vardolin
