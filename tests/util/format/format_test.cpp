// Edit-descriptor output, list-directed output and formatted numeric input.
#include "util/format/format.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vardolin {
namespace {

// An m of -1 sets no minimum digit count. Otherwise zeros fill up to m digits before blanks fill
// up to w: -7 with w 6 and m 3 becomes -007 behind two blanks. Zero with m 0 prints no digit at
// all.
TEST(EditDescriptors, IntegerFields) {
  struct Case {
    long long value;
    int w, m;
    std::string out;
  };
  // A number that does not fit turns into stars instead of being cut: -42 needs three columns, so
  // w 2 gives two stars, and m 4 cannot fit w 3 although the value 5 could.
  const std::vector<Case> cases = {
      {42, 5, -1, "   42"},   {-42, 3, -1, "-42"},   {-42, 2, -1, "**"},      {123456, 5, -1, "*****"},
      {7, 5, 3, "  007"},     {-7, 6, 3, "  -007"},  {0, 3, 0, "   "},        {5, 3, 4, "***"},
      {-2147483648LL, 11, -1, "-2147483648"},        {0, 1, -1, "0"},         {1, 0, -1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(format_i(c.value, c.w, c.m), c.out) << c.value << " I" << c.w << "." << c.m;
}

// The zero before the point is given up when space is short: 0.5 with d 3 takes five columns as
// 0.500 but fits four as .500. The minus sign stays even when the digits round to zero.
TEST(EditDescriptors, FixedFields) {
  struct Case {
    double value;
    int w, d;
    std::string out;
  };
  // Rounding can add a digit, which then counts against the width: 9.999 with d 2 becomes 10.00
  // and just fills w 5. 2.5 and 3.5 are exact ties and go to 2 and 4.
  const std::vector<Case> cases = {
      {3.14159, 8, 3, "   3.142"}, {-0.5, 5, 2, "-0.50"},   {0.5, 4, 3, ".500"},      // no room for the 0
      {0.125, 5, 2, " 0.12"},      // an exact tie goes to the even digit
      {-0.001, 5, 2, "-0.00"},     {1234.5, 6, 2, "******"}, {2.4, 4, 0, "  2."},
      {9.999, 5, 2, "10.00"},      {-0.5, 4, 2, "-.50"},     {1e20, 25, 1, "  100000000000000000000.0"},
      {0.0, 6, 3, " 0.000"}, {-0.0, 6, 3, "-0.000"},       {2.5, 3, 0, " 2."}, {3.5, 3, 0, " 4."}, {0.126, 5, 2, " 0.13"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_f(c.value, c.w, c.d), c.out) << c.value << " F" << c.w << "." << c.d;
}

// Digits of a nonzero value are scaled to lie from 0.1 up to 1, so 1.0 prints with exponent +01. A
// three-digit exponent takes the letter's column: 1e100 ends in +101 with no E.
TEST(EditDescriptors, ExponentFields) {
  struct Case {
    double value;
    int w, d;
    char letter;
    std::string out;
  };
  // -1234.5 is an exact tie at four digits and stays at 0.1234, while -1234.51 goes to 0.1235.
  // When rounding carries past the first digit the exponent grows: 0.99996 becomes 0.1000E+01.
  const std::vector<Case> cases = {
      {1.0, 12, 4, 'E', "  0.1000E+01"},  {-1234.5, 12, 4, 'E', " -0.1234E+04"}, {-1234.51, 12, 4, 'E', " -0.1235E+04"},
      {0.0, 10, 3, 'E', " 0.000E+00"},    {-0.0, 10, 3, 'E', "-0.000E+00"},
      {1e-310, 10, 3, 'E', " 0.100-309"}, {99.95, 10, 3, 'E', " 0.100E+03"},    {1e100, 12, 4, 'E', "  0.1000+101"},
      {1.0, 9, 4, 'E', ".1000E+01"},      {1.0, 8, 4, 'E', "********"},
      {-1.0, 10, 4, 'E', "-.1000E+01"},   {0.000123, 10, 3, 'E', " 0.123E-03"},
      {3.0, 15, 8, 'D', " 0.30000000D+01"}, {0.99996, 10, 4, 'E', "0.1000E+01"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format_e(c.value, c.w, c.d, c.letter), c.out) << c.value << " " << c.letter << c.w << "." << c.d;
  EXPECT_EQ(format_d(3.0, 15, 8), " 0.30000000D+01");
}

TEST(EditDescriptors, ManyDigitsAfterThePoint) {
  // Digit counts beyond what a short work buffer holds.
  struct Case {
    double value;
    int w, d;
    std::string out;
  };
  // The values are powers of two with short exact decimals, so the remaining digits are plain
  // zeros. The first row adds up as 44 blanks, 3 characters, 149 zeros and 4 for the exponent, 200
  // in all.
  const std::vector<Case> cases = {
      {1.0, 200, 150, std::string(44, ' ') + "0.1" + std::string(149, '0') + "E+01"},
      {-0.5, 160, 150, std::string(3, ' ') + "-0.5" + std::string(149, '0') + "E+00"},
      {0.25, 130, 120, std::string(4, ' ') + "0.25" + std::string(118, '0') + "E+00"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_e(c.value, c.w, c.d), c.out) << c.value << " E" << c.w << "." << c.d;
  EXPECT_EQ(format_f(0.5, 210, 200), std::string(8, ' ') + "0.5" + std::string(199, '0'));
}

TEST(EditDescriptors, TextAndSpaces) {
  EXPECT_EQ(format_a("abc", 5), "  abc");
  EXPECT_EQ(format_a("abcdef", 3), "abc");
  EXPECT_EQ(format_a("abc"), "abc");
  std::string out = "x";
  // The append calls add to what the string already holds: three blanks, then 5 right-aligned in
  // two columns, which makes four blanks after the x.
  append_x(out, 3);
  append_i(out, 5, 2);
  EXPECT_EQ(out, "x    5");
  // No width is passed, so the array's four bytes set it. They are all field text with no
  // terminating null, hence the explicit length when the string is built.
  char field[4];
  put_i(field, -12345);
  EXPECT_EQ(std::string(field, 4), "****");
  put_f(field, 1.5, 1);
  EXPECT_EQ(std::string(field, 4), " 1.5");
}

TEST(ListOutput, NumbersAndRecords) {
  struct Case {
    std::string got, want;
  };
  // The argument type picks the precision, 9 digits for float and 17 for double, so the F suffixes
  // matter. The zero before the point is not counted for 0.5F, but it is for 0.0F, which has only
  // eight decimals.
  const std::vector<Case> cases = {
      {list_real(1.0F), "1.00000000"},
      {list_real(1500.0F), "1500.00000"},
      {list_real(0.5F), "0.500000000"},
      {list_real(-2.5F), "-2.50000000"},
      {list_real(1.0e10F), "1.00000000E+10"},
      {list_real(0.001F), "1.00000005E-03"},  // the float's own 9 digits
      {list_real(1.0e9F), "1.00000000E+09"},
      {list_real(0.0F), "0.00000000"},
      {list_real(1.0 / 3.0), "0.33333333333333331"},
      {list_real(0.0), "0.0000000000000000"},
      {list_real(1e20), "1.0000000000000000E+20"},
      {list_real(-0.1), "-0.10000000000000001"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);

  // A record starts with one blank, and clear() goes back to that blank, not to an empty string.
  ListWriter w;
  w.text("File number:").i(120);
  EXPECT_EQ(w.str(), " File number: 120");
  w.clear();
  EXPECT_EQ(w.str(), " ");
  // Neighbouring texts join without a blank, while numbers and logicals are set apart by one.
  EXPECT_EQ(list_line("a", "b", 1, true, 2.5F), " ab 1 T 2.50000000");
  EXPECT_EQ(list_line(-3, "x"), " -3 x");
}

TEST(NumericInput, IntegerFields) {
  struct Case {
    std::string field;
    int status;
    long long value;
  };
  // Blanks are skipped even between digits, so " 1 2 " reads as 12, and a field with no digits,
  // even a lone sign, reads as 0. The last value is one above the 64-bit maximum.
  const std::vector<Case> cases = {
      {" 1 2 ", 0, 12}, {"", 0, 0},   {"   ", 0, 0},  {"-", 0, 0},          {"+7", 0, 7},
      {"1.0", 39, -9},  {"1x", 39, -9}, {"--1", 39, -9}, {"9223372036854775808", 39, -9},
  };
  for (const auto& c : cases) {
    // The start value -9 shows that a failed read leaves the target untouched.
    std::int64_t v = -9;
    EXPECT_EQ(read_int_field(c.field, v), c.status) << c.field;
    EXPECT_EQ(v, c.value) << c.field;
  }
  std::int32_t small = -9;
  EXPECT_EQ(read_int_field("2147483648", small), kIoErrRead);
  EXPECT_EQ(small, -9);
}

TEST(NumericInput, RealFields) {
  struct Case {
    std::string field;
    // Implied decimals, used only when the field has no point: 125 with d 2 is 1.25, but 1.25 with
    // d 1 stays 1.25. They apply before the exponent, so 12E2 with d 1 is 1.2E2, or 120.
    int d;
    int status;
    double value;
  };
  const std::vector<Case> cases = {
      {"1.5E3", 0, 0, 1500},  {"1.5D3", 0, 0, 1500}, {"1.5d-1", 0, 0, 0.15}, {"1 . 5", 0, 0, 1.5},
      {"125", 2, 0, 1.25},    {"1.25", 1, 0, 1.25},  {"1.5+3", 0, 0, 1500},  {"-.5e-1", 0, 0, -0.05},
      {"", 0, 0, 0},          {"abc", 0, 39, -9},    {"1.5E", 0, 39, -9},    {"1.2.3", 0, 39, -9},
      {"1e999", 0, 39, -9},   {"12E2", 1, 0, 120},
  };
  for (const auto& c : cases) {
    double v = -9;
    EXPECT_EQ(read_real_field(c.field, v, c.d), c.status) << c.field;
    EXPECT_DOUBLE_EQ(v, c.value) << c.field;
  }
  float f = 0;
  EXPECT_EQ(read_real_field("0.1", f), 0);
  EXPECT_EQ(f, 0.1F);
}

// A value beyond the type's range is an error whether or not it carries an
// exponent; a value below it reads as zero whatever its written exponent.
TEST(NumericInput, RealRangeDecidedByTheValue) {
  const std::string zeros400(400, '0');
  const std::string zeros800(800, '0');
  struct Case {
    std::string field;
    int d;
    int status;
    double value;
  };
  // Digits and exponent have to be weighed together, as either alone can lie far outside the range
  // while the value does not: 400 zeros and a 1 after the point give 1E-401, and E+400 brings that
  // back to 0.1.
  const std::vector<Case> cases = {
      {"1" + zeros400, 0, kIoErrRead, -9},            // 1E400 without exponent
      {"-" + std::string(400, '9'), 0, kIoErrRead, -9},
      {"1" + zeros400 + ".5", 0, kIoErrRead, -9},
      {"1" + zeros400, 2, kIoErrRead, -9},            // implied decimals: still 1E398
      {"1" + zeros400 + "E-400", 0, 0, 1.0},          // 400 digits that come back to 1
      {"0." + zeros400 + "1E+400", 0, 0, 0.1},
      {"0." + zeros800 + "1E+100", 0, 0, 0.0},        // 1E-701: positive exponent, underflow
      {"." + zeros800 + "1", 0, 0, 0.0},
      {"1E-400", 0, 0, 0.0},
      {"1E400", 0, kIoErrRead, -9},
      {"0E400", 0, 0, 0.0},
      {zeros400 + "1", 0, 0, 1.0},                    // leading zeros do not count
      {"1.7976931348623157E308", 0, 0, 1.7976931348623157e308},
      {"1.8E308", 0, kIoErrRead, -9},
  };
  for (const auto& c : cases) {
    double v = -9;
    EXPECT_EQ(read_real_field(c.field, v, c.d), c.status) << c.field.size() << " chars: " << c.field.substr(0, 12);
    EXPECT_DOUBLE_EQ(v, c.value) << c.field.substr(0, 12);
  }
  // 1E39 would fit a double, so this fails only if the float's own limit is applied.
  float f = -9;
  EXPECT_EQ(read_real_field("1" + std::string(39, '0'), f), kIoErrRead);  // 1E39 > float max
  EXPECT_EQ(f, -9.0F);
  EXPECT_EQ(read_real_field("0." + std::string(50, '0') + "1E+5", f), 0);  // 1E-46 < float min
  EXPECT_EQ(f, 0.0F);
}

// Out of range: a value too large is an error whether its size comes from
// the written exponent or from its digits; a value too small reads as 0.
TEST(NumericInput, RealFieldsOutOfRangeBySize) {
  // The first text is 1E399 and the second 1E-401, so adding e-380 to the one gives 1E19 and e399
  // to the other gives 0.01.
  const std::string digits400 = "1" + std::string(399, '0');
  const std::string tiny = "0." + std::string(400, '0') + "1";
  struct Case {
    std::string field;
    int status;
    double value;
  };
  const std::vector<Case> cases = {
      {digits400, 39, -9},         {"-" + digits400, 39, -9},     {digits400 + ".5", 39, -9},
      {"1e400", 39, -9},           {"0.001e-400", 0, 0},          {tiny, 0, 0},
      {"0.0001e310", 0, 1e306},    {"1000e-330", 0, 0},           {digits400 + "e-380", 0, 1e19},
      {tiny + "e399", 0, 1e-2},    {"0.00000e999", 0, 0},
  };
  for (const auto& c : cases) {
    double v = -9;
    EXPECT_EQ(read_real_field(c.field, v), c.status) << c.field.substr(0, 20) << " size " << c.field.size();
    EXPECT_DOUBLE_EQ(v, c.value) << c.field.substr(0, 20);
  }
  // A 4-byte real overflows at its own limit.
  float f = -9;
  EXPECT_EQ(read_real_field("1" + std::string(40, '0'), f), 39);
  EXPECT_EQ(f, -9.0F);
  EXPECT_EQ(read_real_field("0." + std::string(50, '0') + "1", f), 0);
  EXPECT_EQ(f, 0.0F);
}

}  // namespace
}  // namespace vardolin
