// Tests of the number descriptors of the ASCII price file: the integer and
// fixed-point descriptors with their reserved widths and the texts written
// with them (hand-worked from the meaning of Iw and Fw.d), and the
// decimal-sign and blank helpers.
#include "skarvel/asciifile/ascii_price_writer.hpp"
#include "skarvel/asciifile/number_format.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vardolin::test {
namespace {

struct RealCase {
  float value;
  const char* descriptor;
  int width;
  const char* text;  // the whole reserved field
};

TEST(NumberFormat, RealDescriptorsWidthsAndTexts) {
  const RealCase cases[] = {
      {31.5F, "(F10.7)", 11, "31.5000000 "},
      {0.25F, "(F10.8)", 11, "0.25000000 "},
      {120.0F, "(F10.6)", 11, "120.000000 "},
      {2.5E9F, "(F11.0)", 12, "2500000000. "},
      {0.0123F, "(F11.10)", 12, ".0123000000 "},
      {0.0F, "(F2.1)", 3, ".0 "},
      {-0.0F, "(F2.1)", 3, ".0 "},
      {52.0F, "(F10.7)", 11, "52.0000000 "},
      {1931.0F, "(F10.5)", 11, "1931.00000 "},
      {1.0F, "(F10.8)", 11, "1.00000000 "},
      // Negative values: one more position in the descriptor, two or three
      // blanks after the field.
      {-5.5F, "(F11.8)", 14, "-5.50000000   "},
      {-31.5F, "(F11.7)", 13, "-31.5000000  "},
      {-2.5E9F, "(F12.0)", 14, "-2500000000.  "},
      {-0.0123F, "(F12.10)", 14, "-.0123000000  "},
      // 1E10 and more keep the leading blanks of their wide field.
      {1.0E10F, "(F20.0)", 21, "        10000000000. "},
      // Below 1E-10 the field grows with the leading zeros.
      {5.0E-12F, "(F13.12)", 14, ".000000000005 "},
  };
  for (const RealCase& c : cases) {
    Talformat f;
    ASSERT_EQ(FlyttallFormat(c.value, 10, f), 0) << c.value;
    EXPECT_EQ(f.descriptor, c.descriptor) << c.value;
    EXPECT_EQ(f.width, c.width) << c.value;
    std::string text;
    append_number(text, c.value, f);
    EXPECT_EQ(text, c.text) << c.value;
  }
}

TEST(NumberFormat, IntegerDescriptors) {
  const struct {
    std::int32_t value;
    const char* descriptor;
    const char* text;
  } cases[] = {
      {0, "(I1)", "0"}, {7, "(I1)", "7"}, {52, "(I2)", "52"}, {-5, "(I2)", "-5"},
      {1000, "(I4)", "1000"}, {1991, "(I4)", "1991"}, {-1309, "(I5)", "-1309"},
  };
  for (const auto& c : cases) {
    Talformat f;
    ASSERT_EQ(HeltallFormat(c.value, f), 0) << c.value;
    EXPECT_EQ(f.descriptor, c.descriptor) << c.value;
    std::string text;
    append_number(text, c.value, f);
    EXPECT_EQ(text, c.text) << c.value;
  }
}

TEST(NumberFormat, DecimalSignOnlyBeforeADigit) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"31.5000000", "31,5000000"}, {"2500000000.", "2500000000."}, {".0", ",0"},
      {"1.5 ;2. ;", "1,5 ;2. ;"},   {"a.b", "a.b"},                 {"", ""},
  };
  for (const auto& c : cases) {
    std::string t = c.in;
    SettDesimaltegn(',', t);
    EXPECT_EQ(t, c.out) << c.in;
  }
}

TEST(NumberFormat, BlanksRemoved) {
  std::string t = " 1;2 ; 3 ";
  FjernBlanke(t);
  EXPECT_EQ(t, "1;2;3");
  t = "    ";
  FjernBlanke(t);
  EXPECT_EQ(t, "");
}

}  // namespace
}  // namespace vardolin::test
