// Little-endian fields in byte buffers: the one place where the binary
// files' integers and IEEE reals are taken apart into bytes and put back
// together, whatever the byte order of the machine.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace vardolin {

// The `width` bytes (1 to 8) from `p` as an unsigned little-endian number.
// The caller makes sure the bytes lie inside its buffer.
inline std::uint64_t get_le(const std::byte* p, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t k = 0; k < width; ++k) value |= static_cast<std::uint64_t>(p[k]) << (8 * k);
  return value;
}

// Writes the low `width` bytes (1 to 8) of `value` to `p`, lowest first.
// The caller makes sure the bytes lie inside its buffer.
inline void put_le(std::byte* p, std::uint64_t value, std::size_t width) {
  for (std::size_t k = 0; k < width; ++k) p[k] = static_cast<std::byte>((value >> (8 * k)) & 0xFFU);
}

// A signed 16-bit field.
inline std::int16_t get_le_i16(const std::byte* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(get_le(p, 2)));
}
// A signed 32-bit field.
inline std::int32_t get_le_i32(const std::byte* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(get_le(p, 4)));
}
// A 4-byte IEEE real.
inline float get_le_f32(const std::byte* p) { return std::bit_cast<float>(static_cast<std::uint32_t>(get_le(p, 4))); }
// An 8-byte IEEE real.
inline double get_le_f64(const std::byte* p) { return std::bit_cast<double>(get_le(p, 8)); }

// A 16-bit field holding `value` modulo 65536.
inline void put_le_i16(std::byte* p, std::int32_t value) { put_le(p, static_cast<std::uint32_t>(value) & 0xFFFFU, 2); }
// A 32-bit field.
inline void put_le_i32(std::byte* p, std::int32_t value) { put_le(p, static_cast<std::uint32_t>(value), 4); }
// A 4-byte IEEE real.
inline void put_le_f32(std::byte* p, float value) { put_le(p, std::bit_cast<std::uint32_t>(value), 4); }
// An 8-byte IEEE real.
inline void put_le_f64(std::byte* p, double value) { put_le(p, std::bit_cast<std::uint64_t>(value), 8); }

}  // namespace vardolin
