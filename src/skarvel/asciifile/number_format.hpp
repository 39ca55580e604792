// Run-time edit descriptors of the numbers in an ASCII price file: the
// integer descriptor "(I<d>)" with as many positions as the value needs,
// and the fixed-point descriptor "(F<w>.<d>)" for a wanted number of
// significant digits, each with the width of the field the line writers
// reserve for it; and the writing of a value into such a field through the
// formatted-I/O module.
#pragma once

#include <cstdint>
#include <string>

namespace vardolin {

// Talformat: a run-time edit descriptor of one number.
struct Talformat {
  std::string descriptor;  // "(I3)", "(F10.7)", "(F2.1)"
  int w = 0;               // width of the descriptor
  int d = 0;               // decimals of a real descriptor (0 for integers)
  int width = 0;           // characters the writer reserves for the field (w or more)
};

// HeltallFormat: "(I<d>)" for d the number of digits of value (one more
// position for a minus sign); 0 gives "(I1)" with width 1. Returns 0, or -1
// when the value would need 100 digits or more (never for a 32-bit value),
// after the console report and message 4100.
[[nodiscard]] int HeltallFormat(std::int32_t value, Talformat& format);

// FlyttallFormat: "(F<w>.<d>)" and the reserved width for `digits`
// significant digits (every caller asks for 10), by the magnitude class
// L = log10|value| (as a 4-byte real) cut toward zero: 0 (and a value that
// is not finite) gives "(F2.1)", width 3; L = 0: F(n+s).(n-2); L in
// 1..n-2: F(n+s).(n-L-2); L = n-1: F(n+1+s).0; L >= n: F(n+L).0; L < 0
// (m = -L): F(n+s+1).n while s+m+1 <= n, else F(s+m+2).(m+1); s = 1 for a
// negative value. Examples (n = 10): 31.5 "(F10.7)", 0.25 "(F10.8)", 120.0
// "(F10.6)", 2.5E9 "(F11.0)", 0.0123 "(F11.10)". Returns 0, or -1 when the
// value would need 100 or more digits before the point, or before its first
// significant decimal, after the console report and message 4100.
[[nodiscard]] int FlyttallFormat(float value, int digits, Talformat& format);

// Appends the value written with the descriptor at the start of a field of
// format.width characters (the rest of the field blank); a value that does
// not fit the descriptor's width fills it with "*". A real is rounded from
// its shortest decimal form (0.0123 with "(F11.10)" gives ".0123000000"),
// so the text reads back as the same 4-byte real. Never fails.
void append_number(std::string& out, std::int32_t value, const Talformat& format);
void append_number(std::string& out, float value, const Talformat& format);

}  // namespace vardolin
