// Shared helpers of the wind-series file tests: a working folder of their
// own with fresh units, wind-series files made byte by byte (independent of
// the writer), little-endian decoding of written bytes, and the capture of
// standard output.
#pragma once

#include "support/stdout_capture.hpp"
#include "support/temp_dir.hpp"
#include "util/files/files.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace vardolin::test {

class WindFileTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_files(); }
  void TearDown() override { reset_files(); }
  std::string file(const char* name) const { return dir_.file(name); }
  // No unit is left open: the lowest free unit is the first one handed out.
  static void expect_no_open_unit() { EXPECT_EQ(FREE_UNIT(), 101); }

  TempDir dir_{true};
};

inline void le32(std::string& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((u >> (8 * k)) & 0xFFU));
}
inline void le_float(std::string& out, float f) {
  std::uint32_t u = 0;
  std::memcpy(&u, &f, 4);
  le32(out, static_cast<std::int32_t>(u));
}
inline std::int32_t get32(const std::string& bytes, std::size_t at) {
  std::uint32_t u = 0;
  for (int k = 3; k >= 0; --k) u = (u << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
  return static_cast<std::int32_t>(u);
}
inline float get_float(const std::string& bytes, std::size_t at) {
  const auto u = static_cast<std::uint32_t>(get32(bytes, at));
  float f = 0.0F;
  std::memcpy(&f, &u, 4);
  return f;
}

// The header and geometry of a hand-made wind-series file.
struct RawWind {
  std::int32_t years = 1;
  std::int32_t first_year = 2000;
  std::int32_t N = 52;
  std::int32_t first_week = 1;
  std::int32_t last_week = 52;
  std::int32_t code = 1;
  std::int32_t V = 1;                  // values of a week of the code
  std::int32_t records_written = -1;   // year records on file (-1: all)
};

// A wind-series file with value(year m, week slot w, value of the week s)
// for the weeks held, in records of 4 V N bytes.
inline std::string raw_wind_file(const RawWind& r, const std::function<float(int, int, int)>& value) {
  const std::size_t record = static_cast<std::size_t>(4 * r.V * r.N);
  std::string bytes;
  for (std::int32_t v : {r.years, r.first_year, r.N, r.first_week, r.last_week, 1, 1, r.code}) le32(bytes, v);
  bytes += "VIND";
  bytes.resize(std::max(record, bytes.size()), '\0');
  const int written = r.records_written < 0 ? r.years : r.records_written;
  for (int m = 1; m <= written; ++m) {
    std::string rec;
    for (int w = r.first_week; w <= r.last_week; ++w)
      for (int s = 0; s < r.V; ++s) le_float(rec, value(m, w, s));
    rec.resize(record, '\0');
    bytes += rec;
  }
  return bytes;
}

}  // namespace vardolin::test
