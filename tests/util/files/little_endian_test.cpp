// The little-endian field helpers against byte patterns written out by hand
// (lowest byte first, IEEE bit patterns of the reals), in both directions.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "util/files/little_endian.hpp"

namespace vardolin {
namespace {

// Checks the put and get helpers against bytes spelled out by hand, so that a writer and a reader
// sharing one mistake cannot agree and pass. Integers go through a table in both directions, the
// 16-bit field also gets values too large for it, and the reals are compared with their bit
// patterns. bytes() turns the hand-written lists into std::byte vectors; list values must stay
// within 0 to 255, as the cast keeps just the low byte.
std::vector<std::byte> bytes(std::initializer_list<unsigned> list) {
  std::vector<std::byte> b;
  for (unsigned v : list) b.push_back(static_cast<std::byte>(v));
  return b;
}

// i16 holds the low two bytes of value and i32 all four, so in a row i16 equals the start of i32.
struct IntCase {
  std::int32_t value;
  std::vector<std::byte> i16, i32;
};

TEST(LittleEndian, IntegersByteByByte) {
  const std::vector<IntCase> cases = {
      {0, bytes({0, 0}), bytes({0, 0, 0, 0})},
      {1, bytes({1, 0}), bytes({1, 0, 0, 0})},
      {0x1234, bytes({0x34, 0x12}), bytes({0x34, 0x12, 0, 0})},
      {-1, bytes({0xFF, 0xFF}), bytes({0xFF, 0xFF, 0xFF, 0xFF})},
      {-2, bytes({0xFE, 0xFF}), bytes({0xFE, 0xFF, 0xFF, 0xFF})},
      {-32768, bytes({0x00, 0x80}), bytes({0x00, 0x80, 0xFF, 0xFF})},
      {0x01020304, bytes({0x04, 0x03}), bytes({0x04, 0x03, 0x02, 0x01})},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.value);
    std::array<std::byte, 4> b{};
    put_le_i32(b.data(), c.value);
    EXPECT_TRUE(std::equal(c.i32.begin(), c.i32.end(), b.begin()));
    EXPECT_EQ(get_le_i32(c.i32.data()), c.value);
    std::array<std::byte, 3> s{std::byte{0xAA}, std::byte{0xAA}, std::byte{0xAA}};
    put_le_i16(s.data(), c.value);
    EXPECT_EQ(s[0], c.i16[0]);
    EXPECT_EQ(s[1], c.i16[1]);
    EXPECT_EQ(s[2], std::byte{0xAA});  // nothing written past the field
    // For 0x01020304 the mask leaves 0x0304 = 772; for -2 it leaves 0xFFFE, which the cast turns
    // back into -2.
    EXPECT_EQ(get_le_i16(c.i16.data()), static_cast<std::int16_t>(c.value & 0xFFFF));
  }
}

// A 16-bit field keeps the value modulo 65536 and reads back signed.
TEST(LittleEndian, SixteenBitFieldWrapsAndReadsSigned) {
  std::array<std::byte, 2> b{};
  put_le_i16(b.data(), 70000);  // 70000 - 65536 = 4464 = 0x1170
  EXPECT_EQ(b[0], std::byte{0x70});
  EXPECT_EQ(b[1], std::byte{0x11});
  EXPECT_EQ(get_le_i16(b.data()), 4464);
  put_le_i16(b.data(), 40000);  // 0x9C40, negative when read signed
  EXPECT_EQ(get_le_i16(b.data()), 40000 - 65536);
}

TEST(LittleEndian, RealsAsIeeeBitPatterns) {
  std::array<std::byte, 8> b{};
  put_le_f32(b.data(), 1.0F);  // 0x3F800000
  EXPECT_EQ(b[0], std::byte{0x00});
  EXPECT_EQ(b[1], std::byte{0x00});
  EXPECT_EQ(b[2], std::byte{0x80});
  EXPECT_EQ(b[3], std::byte{0x3F});
  const auto minus_two = bytes({0x00, 0x00, 0x00, 0xC0});  // -2.0F
  EXPECT_EQ(get_le_f32(minus_two.data()), -2.0F);
  // b still holds 0x80 and 0x3F from the float, so comparing all eight bytes also shows that the
  // zeros are really written.
  put_le_f64(b.data(), 1.0);  // 0x3FF0000000000000
  EXPECT_EQ(b, (std::array<std::byte, 8>{std::byte{0}, std::byte{0}, std::byte{0}, std::byte{0}, std::byte{0},
                                         std::byte{0}, std::byte{0xF0}, std::byte{0x3F}}));
  const auto one_half = bytes({0, 0, 0, 0, 0, 0, 0xE0, 0x3F});  // 0.5
  EXPECT_EQ(get_le_f64(one_half.data()), 0.5);
  // A negative value with fraction bits set, which 1.0 and 0.5 lack; it must come back exactly.
  put_le_f64(b.data(), -1234.5625);
  EXPECT_EQ(get_le_f64(b.data()), -1234.5625);
}

}  // namespace
}  // namespace vardolin
