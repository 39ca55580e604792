// The two real kinds of the model's arithmetic by name: real4 where a result
// must come out exactly as 4-byte arithmetic gives it (limits, routing,
// heads, curve hulls), real8 where 8-byte arithmetic is meant.
#pragma once

namespace vardolin {

using real4 = float;   // 4-byte real
using real8 = double;  // 8-byte real

static_assert(sizeof(real4) == 4 && sizeof(real8) == 8, "real4 and real8 must be 4-byte and 8-byte reals");

}  // namespace vardolin
