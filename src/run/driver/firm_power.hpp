// The firm power of a week's load periods, the right-hand sides of the
// stage problem's load-period rows, from the driver's records.
#pragma once

#include <cstdint>
#include <span>

namespace vardolin {

struct Driverdata;

// Writes the firm power of each load period of absolute week `uke` into
// `last` (period p at p - 1). Returns 0, or a non-zero status when the
// records do not hold the week (`last` is then left as it was).
[[nodiscard]] int UkeFastkraft(const Driverdata& d, std::int32_t uke, std::span<float> last);

}  // namespace vardolin
