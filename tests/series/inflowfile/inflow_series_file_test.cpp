// Tests of the binary inflow-series file: the header's byte layout, 16-bit
// narrowing, re-opening with the stored week count, year offsets, short rows
// and the report of a missing file.
#include "series/inflowfile/inflow_series_file.hpp"

#include "support/temp_dir.hpp"
#include "util/files/files.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vardolin {
namespace {

// Resets the unit table around each test, so that a unit left open by a failed test cannot affect
// the next one. TearDown runs before dir_ is destroyed. The tests compare the reader and writer
// with bytes built by hand, so an error shared by both cannot cancel out.
class InflowSeriesFile : public ::testing::Test {
 protected:
  void SetUp() override { reset_files(); }
  void TearDown() override { reset_files(); }
  std::string file(const char* name) const { return dir_.file(name); }

  test::TempDir dir_;
};

// Little-endian bytes of a 16-bit value and of a float, built by hand.
void le16(std::string& out, int v) {
  // Keeps the low 16 bits, so negative and too large numbers are narrowed as in the file: 40000 is
  // 0x9C40 and goes out as 40 9C.
  const auto u = static_cast<unsigned>(v) & 0xFFFFU;
  out.push_back(static_cast<char>(u & 0xFFU));
  out.push_back(static_cast<char>(u >> 8));
}
void le_float(std::string& out, float f) {
  unsigned u = 0;
  // Copies the bit pattern instead of converting the number; the shifts below then give
  // little-endian order on any host.
  std::memcpy(&u, &f, 4);
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((u >> (8 * k)) & 0xFFU));
}

// A file of W weeks, N years from `first`, value of (year y, week w) =
// 1000 y + w, written byte by byte (not through the writer).
std::string hand_made_file(int W, int first, int N) {
  std::string bytes;
  le16(bytes, W);
  le16(bytes, first);
  le16(bytes, N);
  for (int k = 1; k <= 7; ++k) le16(bytes, k);
  // The text field is 48 bytes: 9 characters and 39 blanks. With ten 16-bit numbers before it and
  // three after, the header takes 20 + 48 + 6 = 74 bytes.
  bytes += std::string("HAND MADE").append(39, ' ');
  le16(bytes, 2);
  le16(bytes, 10);
  le16(bytes, 40);
  // Pads the header to a full record of 4 * W bytes, so that year y starts at record y + 1. W must
  // be at least 19, since 18 weeks give only 72 bytes and the header would be cut.
  bytes.resize(static_cast<std::size_t>(4 * W), '\0');
  for (int y = 1; y <= N; ++y)
    for (int w = 1; w <= W; ++w) le_float(bytes, static_cast<float>(1000 * y + w));
  return bytes;
}

TEST_F(InflowSeriesFile, WriterPutsEveryHeaderFieldAtItsOffset) {
  const std::string name = file("a.bin");
  int unit = 0, error = 0;
  AapneSeriefil(name, 20, "W", unit, error);
  ASSERT_EQ(error, 0);
  SeriefilHode h;
  h.W = 20;
  h.first_year = 95;
  h.N = 2;
  h.numbers = {1, -2, 3, 40000, 5, 6, 7};
  h.text = "DEMO";
  h.validity_code = 2;
  h.first_valid_week = 10;
  h.last_valid_week = 40;
  ASSERT_EQ(SkrivSeriefilHode(unit, h), 0);
  std::vector<float> table(40);
  for (int i = 0; i < 40; ++i) table[static_cast<std::size_t>(i)] = 0.5F * static_cast<float>(i);
  ASSERT_EQ(SkrivSeriefilAar(unit, 20, 2, 20, table), 0);
  ASSERT_EQ(CLOSE_UNIT(unit), 0);

  std::string expected;
  le16(expected, 20);
  le16(expected, 95);
  le16(expected, 2);
  // 40000 does not fit in a signed 16-bit number; 40000 - 65536 = -25536 has the same two bytes.
  for (int v : {1, -2, 3, 40000 - 65536, 5, 6, 7}) le16(expected, v);
  expected += std::string("DEMO").append(44, ' ');
  le16(expected, 2);
  le16(expected, 10);
  le16(expected, 40);
  const std::string bytes = test::read_file(name);
  // One header record and two years, 20 weeks of 4 bytes each.
  ASSERT_EQ(bytes.size(), 3U * 80U);
  EXPECT_EQ(bytes.substr(0, 74), expected);
  std::string year2;
  for (int i = 20; i < 40; ++i) le_float(year2, 0.5F * static_cast<float>(i));
  // Year 2 is the third record and starts after two records of 80 bytes.
  EXPECT_EQ(bytes.substr(160, 80), year2);
}

TEST_F(InflowSeriesFile, HeaderNumbersAreReadBackWithTheirSign) {
  struct Case {
    std::int32_t written;
    std::int32_t read;
  };
  // Numbers outside -32768..32767 come back changed by 65536: 40000 as -25536 and 65537 as 1. The
  // year 95 stays 95 and is not widened to a full year.
  for (const Case& c : std::vector<Case>{{95, 95}, {1995, 1995}, {32767, 32767}, {40000, -25536}, {-3, -3},
                                         {65537, 1}}) {
    SCOPED_TRACE(c.written);
    const std::string name = file("h.bin");
    int unit = 0, error = 0;
    // 19 weeks is the shortest record, at 76 bytes, that still holds the 74-byte header.
    AapneSeriefil(name, 19, "W", unit, error);
    ASSERT_EQ(error, 0);
    SeriefilHode h;
    h.W = 19;
    h.first_year = c.written;
    h.numbers.fill(c.written);
    h.last_valid_week = c.written;
    ASSERT_EQ(SkrivSeriefilHode(unit, h), 0);
    SeriefilHode back;
    ASSERT_EQ(LesSeriefilHode(unit, back), 0);
    EXPECT_EQ(back.first_year, c.read);
    EXPECT_EQ(back.numbers[3], c.read);
    EXPECT_EQ(back.last_valid_week, c.read);
    ASSERT_EQ(CLOSE_UNIT(unit), 0);
  }
}

TEST_F(InflowSeriesFile, FileOfFiftyTwoWeeksOpenedForFiftyThreeIsReopened) {
  const std::string name = file("w52.bin");
  test::write_file(name, hand_made_file(52, 95, 3));
  int unit = 0, error = 0;
  AapneSeriefil(name, 53, "R", unit, error);
  ASSERT_EQ(error, 0);
  EXPECT_GE(unit, 101);
  // The stored count wins over the requested one: 52 * 4 = 208 bytes, where 53 weeks would give
  // 212 and misplace every year after the header.
  EXPECT_EQ(UNIT_RECL_TABLE(unit), 208);
  SeriefilHode h;
  ASSERT_EQ(LesSeriefilHode(unit, h), 0);
  EXPECT_EQ(h.W, 52);
  EXPECT_EQ(h.first_year, 95);
  EXPECT_EQ(h.N, 3);
  EXPECT_EQ(h.numbers[6], 7);
  EXPECT_EQ(h.text, std::string("HAND MADE").append(39, ' '));
  EXPECT_EQ(h.validity_code, 2);
  EXPECT_EQ(h.first_valid_week, 10);
  EXPECT_EQ(h.last_valid_week, 40);
  // Year records follow at 208-byte steps.
  std::vector<float> row(52);
  // Reads one year after skipping two, so the row is year 3 and starts at 3001.
  ASSERT_EQ(LesSeriefilAar(unit, 52, 1, 2, 52, row), 0);
  EXPECT_EQ(row[0], 3001.0F);
  EXPECT_EQ(row[51], 3052.0F);
  ASSERT_EQ(CLOSE_UNIT(unit), 0);
}

TEST_F(InflowSeriesFile, YearOffsetPicksTheRecords) {
  const std::string name = file("y.bin");
  test::write_file(name, hand_made_file(20, 1931, 8));
  int unit = 0, error = 0;
  AapneSeriefil(name, 20, "R", unit, error);
  ASSERT_EQ(error, 0);
  std::vector<float> table(60, -1.0F);
  // Reads three years after skipping two, and the header takes record 1, so the first row is
  // record 4. With an offset of 6 the same call would need years 7 to 9 of a file that holds 8,
  // and fails.
  ASSERT_EQ(LesSeriefilAar(unit, 20, 3, 2, 20, table), 0);
  // Records 4, 5, 6 hold years 3, 4, 5.
  EXPECT_EQ(table[0], 3001.0F);
  EXPECT_EQ(table[20], 4001.0F);
  EXPECT_EQ(table[59], 5020.0F);
  // Past the last record: the read fails with its status.
  EXPECT_EQ(LesSeriefilAar(unit, 20, 3, 6, 20, table), kIoNoRecord);
  ASSERT_EQ(CLOSE_UNIT(unit), 0);
}

TEST_F(InflowSeriesFile, ShortRowsTakeTheFirstValuesOfEachRecord) {
  const std::string name = file("w53.bin");
  test::write_file(name, hand_made_file(53, 1990, 2));
  int unit = 0, error = 0;
  AapneSeriefil(name, 53, "R", unit, error);
  ASSERT_EQ(error, 0);
  std::vector<float> table(104, 0.0F);
  // The record length stays at 53 weeks while only 52 values per year are kept. The last value of
  // each year, such as 1053, is dropped and must not spill into the next row.
  ASSERT_EQ(LesSeriefilAar(unit, 53, 2, 0, 52, table), 0);
  EXPECT_EQ(table[51], 1052.0F);
  EXPECT_EQ(table[52], 2001.0F);  // row 2 starts right after 52 values
  EXPECT_EQ(table[103], 2052.0F);
  // A table too small for the rows is refused without reading.
  std::vector<float> small(100, 0.0F);
  EXPECT_EQ(LesSeriefilAar(unit, 53, 2, 0, 52, small), kIoRecordOverflow);
  ASSERT_EQ(CLOSE_UNIT(unit), 0);
}

TEST_F(InflowSeriesFile, RoundTripThroughTheWriter) {
  const std::string name = file("rt.bin");
  int unit = 0, error = 0;
  AapneSeriefil(name, 52, "RW", unit, error);
  ASSERT_EQ(error, 0);
  SeriefilHode h;
  h.W = 52;
  h.first_year = 1950;
  h.N = 2;
  ASSERT_EQ(SkrivSeriefilHode(unit, h), 0);
  std::vector<float> table(2 * 60);
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<float>(i) + 0.25F;
  // Rows in the table are 60 apart, but only their first 52 values go to the file. Elements 52..59
  // are skipped, and the second year starts at element 60.
  ASSERT_EQ(SkrivSeriefilAar(unit, 52, 2, 60, table), 0);
  // 61 values exceed both the table row of 60 and the record of 52, and the request is refused.
  EXPECT_EQ(SkrivSeriefilAar(unit, 61, 2, 60, table), kIoRecordOverflow);
  ASSERT_EQ(CLOSE_UNIT(unit), 0);

  // Reopened for reading, so the values compared below come from the closed file.
  AapneSeriefil(name, 52, "R", unit, error);
  ASSERT_EQ(error, 0);
  std::vector<float> back(104);
  ASSERT_EQ(LesSeriefilAar(unit, 52, 2, 0, 52, back), 0);
  EXPECT_EQ(back[0], 0.25F);
  EXPECT_EQ(back[51], 51.25F);
  EXPECT_EQ(back[52], 60.25F);  // row 2 of the written table starts at 60
  ASSERT_EQ(CLOSE_UNIT(unit), 0);
}

TEST_F(InflowSeriesFile, MissingFileIsReportedAndFlagged) {
  const std::string name = file("none.bin");
  int unit = 0, error = 0;
  testing::internal::CaptureStdout();
  AapneSeriefil(name, 52, "R", unit, error);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(error, 1);
  EXPECT_EQ(out, "\n  F A T A L   F E I L  !!!\n  Filen " + name + " eksistere ikke!\n\n");
  // Opening for reading must not create the missing file.
  EXPECT_FALSE(FILE_EXISTS(name));
}

TEST_F(InflowSeriesFile, StoredWeekCountBelowOneIsRefused) {
  const std::string name = file("zero.bin");
  std::string bytes = hand_made_file(20, 1950, 1);
  // The first two bytes hold the week count. Zero would give a record length of zero, so the open
  // has to fail instead of reopening with the stored count.
  bytes[0] = 0;
  bytes[1] = 0;
  test::write_file(name, bytes);
  int unit = 0, error = 0;
  testing::internal::CaptureStdout();
  AapneSeriefil(name, 20, "R", unit, error);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(error, 1);
  EXPECT_NE(out.find(" Errcode:  39"), std::string::npos) << out;
}

}  // namespace
}  // namespace vardolin
