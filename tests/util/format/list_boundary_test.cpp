// List-directed real output at the two ends of the fixed form: 4-byte reals
// (9 significant digits) print in fixed form from 0.1 up to below 10**9,
// 8-byte reals (17 digits) from 0.1 up to below 10**17; the neighbours just
// outside print in exponent form. Expected texts worked out by hand from the
// binary values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/format/format.hpp"

namespace vardolin {
namespace {

TEST(ListOutputBoundary, FixedAndExponentFormMeetAtTheLimits) {
  struct Case {
    const char* what;
    std::string got, want;
  };
  const std::vector<Case> cases = {
      // The 4-byte real just below 10**9 is 999999936 exactly (spacing 64):
      // nine digits, all before the point.
      {"largest 4-byte real below 1e9", list_real(999999936.0F), "999999936."},
      {"1e9 in 4 bytes", list_real(1.0e9F), "1.00000000E+09"},
      {"-1e9 in 4 bytes", list_real(-1.0e9F), "-1.00000000E+09"},
      // 0.099999994F = 0.0999999940395...: below 0.1, so exponent form with
      // the nine digits 999999940.
      {"largest 4-byte real below 0.1", list_real(0.099999994F), "9.99999940E-02"},
      // 0.1F = 0.100000001490...: nine digits 100000001 after "0.".
      {"0.1 in 4 bytes", list_real(0.1F), "0.100000001"},
      {"-0.1 in 4 bytes", list_real(-0.1F), "-0.100000001"},
      // The 8-byte real just below 10**17 is 99999999999999984 (spacing 16).
      {"largest 8-byte real below 1e17", list_real(99999999999999984.0), "99999999999999984."},
      {"1e17 in 8 bytes", list_real(1.0e17), "1.0000000000000000E+17"},
      // 0.09999999999999999 = 0.0999999999999999916733...: 17 digits
      // 99999999999999991|67 round up to ...92.
      {"largest 8-byte real below 0.1", list_real(0.09999999999999999), "9.9999999999999992E-02"},
      {"0.1 in 8 bytes", list_real(0.1), "0.10000000000000001"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

}  // namespace
}  // namespace vardolin
