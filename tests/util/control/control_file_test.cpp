// Control-file reader, resolution table and result extension.
#include "util/control/control_file.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"

namespace vardolin {
namespace {

// ------------------------------------------------------- RESOLUTION_PERIODS

TEST(ResolutionPeriods, KeywordsByTheirFirstFourCharacters) {
  // Each keyword gets a fresh table and fresh outputs, so a refused keyword cannot be hidden by
  // what an accepted one left behind.
  struct Case {
    const char* keyword;
    int per_week;  // 0: not a keyword
  };
  // Letter case is ignored and four characters are compared, a shorter keyword counting as filled
  // with blanks. "Day" and "day " therefore match, while "DAYS" fails on its fourth character.
  // "hourly" and "WEEKLY" match on their first four characters, and "HOU" fails because its fourth
  // is a blank.
  const Case cases[] = {
      {"HOUR", 168}, {"hourly", 168}, {"Day", 7}, {"day ", 7}, {"DAYS", 0},
      {"week", 1},   {"WEEKLY", 1},   {"MONTH", 0}, {"", 0},    {"HOU", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    const std::vector<float> values{1.0f, 2.0f};
    PArray<float, 1> table;
    // -7 is a value the routine would not return here, so the refused keywords can show that
    // periods was left untouched and not set to 0.
    int periods = -7;
    int status = -7;
    // With a horizon of 2 weeks the expected table sizes are 336 for hours, 14 for days and 2 for
    // weeks.
    RESOLUTION_PERIODS<float>(2, 2, values, periods, table, c.keyword, status);
    if (c.per_week == 0) {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(periods, -7);
      // A refused keyword must be turned down before the table is allocated, so the caller is left
      // without storage.
      EXPECT_FALSE(table.has_storage());
    } else {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(periods, 2 * c.per_week);
      EXPECT_EQ(table.size(), 2 * c.per_week);
    }
  }
}

TEST(ResolutionPeriods, ShortSeriesRepeatsYearByYear) {
  std::vector<std::int32_t> year(52);
  // Distinct values, 100 to 151, make the source of each table element recognisable.
  for (int i = 0; i < 52; ++i) year[static_cast<std::size_t>(i)] = 100 + i;
  PArray<std::int32_t, 1> table;
  table.allocate_extents({3});  // released and made anew
  int periods = 0;
  int status = 0;
  RESOLUTION_PERIODS<std::int32_t>(156, 52, year, periods, table, "WEEK", status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(periods, 156);
  ASSERT_EQ(table.size(), 156);
  // Table indices start at 1. Element 52 is 151, element 53 starts over at 100, and element 156 is
  // 151 again because 155 % 52 = 51.
  for (int i = 1; i <= 156; ++i) EXPECT_EQ(table(i), 100 + (i - 1) % 52) << i;
}

TEST(ResolutionPeriods, OddInputStaysInsideTheTable) {
  // More values than the horizon, fewer than a year, a negative horizon.
  const std::vector<float> values{1, 2, 3, 4, 5};
  PArray<float, 1> table;
  int periods = 0;
  int status = 0;
  // The horizon of 3 decides the size, so the last two of the five values are dropped.
  RESOLUTION_PERIODS<float>(3, 5, values, periods, table, "WEEK", status);
  EXPECT_EQ(periods, 3);
  EXPECT_EQ(table(3), 3.0f);
  // The count says 9 but only five values exist, so reading must stop at the vector's end. The
  // table left by the call above has 3 elements and has to grow to 60.
  RESOLUTION_PERIODS<float>(60, 9, values, periods, table, "WEEK", status);  // count > values
  EXPECT_EQ(periods, 60);
  EXPECT_EQ(table(5), 5.0f);
  EXPECT_EQ(table(6), 0.0f);   // nothing a year earlier
  // Elements past the given values copy the one 52 places back: 57 takes element 5, and 58 takes
  // element 6, which is itself 0.
  EXPECT_EQ(table(57), 5.0f);  // a year after element 5
  EXPECT_EQ(table(58), 0.0f);
  // A negative horizon counts as zero periods and is no error. The table then has storage of size
  // 0, unlike a refused keyword, which leaves no storage.
  RESOLUTION_PERIODS<float>(-4, 5, values, periods, table, "HOUR", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(periods, 0);
  EXPECT_TRUE(table.has_storage());
  EXPECT_EQ(table.size(), 0);
}

// ------------------------------------------------------- SET_RESULT_EXTENSION

TEST(SetResultExtension, SimtOrAreaNumber) {
  struct Case {
    int areas;
    int area;
    const char* name;
    const char* expected;
  };
  // SIMT is used when there is one area, whatever its number, or when the number is 0 or negative.
  // Otherwise the number takes two digits, 7 becoming 07, and 100 does not fit and shows as two
  // stars. A name that already has an extension is left alone, but a "." before the last backslash
  // does not count as one.
  const Case cases[] = {
      {1, 3, "RES", "RES.SIMT"},   {4, 0, "RES", "RES.SIMT"},   {4, -2, "RES", "RES.SIMT"},
      {4, 7, "RES", "RES.OM07"},   {4, 12, "RES", "RES.OM12"},  {2, 100, "RES", "RES.OM**"},
      {4, 12, "RES.DAT", "RES.DAT"}, {1, 1, "a\\b.c\\RES", "a\\b.c\\RES.SIMT"},
  };
  for (const Case& c : cases) {
    std::string name = c.name;
    SET_RESULT_EXTENSION(c.areas, c.area, name);
    EXPECT_EQ(name, c.expected) << c.areas << " " << c.area << " " << c.name;
  }
}

// ----------------------------------------------------------- READ_CONTROL_FILE

// Record 1 as the model program writes it: five integers, two texts of 60
// and a text of 20 characters (the rest of the 16 items follow as zeros).
std::vector<std::byte> record1(std::int32_t first, const std::string& text20) {
  // The integers fill bytes 0 to 19 and the texts 20 to 159, which leaves 48 zero bytes at the
  // end.
  std::vector<std::byte> bytes(208, std::byte{0});
  std::array<std::int32_t, 5> ints{first, 2, 3, 4, 5};
  std::memcpy(bytes.data(), ints.data(), sizeof ints);
  std::string texts = std::string(60, 'A') + std::string(60, 'B') + text20;
  // Text fields have fixed width and are filled with blanks, not zeros: the 13 characters of
  // "Kjoring nr 17" get 7 blanks after them, which the reader is expected to hand back.
  texts.resize(140, ' ');
  std::memcpy(bytes.data() + 20, texts.data(), texts.size());
  return bytes;
}

// An empty optional means that record is not written, so each case chooses which records its file
// has.
struct Records {
  std::optional<std::int32_t> record1_first;
  std::optional<std::array<std::int32_t, 2>> record2;
  std::optional<std::array<std::int32_t, 2>> record10;
};

// The ASSERT macros need a function returning void. A failure here ends only this function, and
// the calling test goes on to read whatever was written.
void write_control_file(const Records& r) {
  int unit = FREE_UNIT();
  int recl = kControlRecordBytes;
  ASSERT_EQ(opedir_rw(unit, "STYREFIL-PB027.YRK", "UNKNOWN", recl), 0);
  if (r.record1_first) {
    const auto bytes = record1(*r.record1_first, "Kjoring nr 17");
    ASSERT_EQ(write_record_num(unit, 1, bytes, static_cast<int>(bytes.size())), 0);
  }
  if (r.record2) {
    ASSERT_EQ(write_record_num(unit, 2, std::as_bytes(std::span(*r.record2)), 8), 0);
  }
  if (r.record10) {
    // Direct access places the record by its number, so records 3 to 9 need not be written first.
    ASSERT_EQ(write_record_num(unit, 10, std::as_bytes(std::span(*r.record10)), 8), 0);
  }
  ASSERT_EQ(CLOSE_UNIT(unit), 0);
}

TEST(ReadControlFile, RecordCombinations) {
  struct Case {
    const char* what;
    Records records;
    std::int32_t value;
    int status;
    bool text_read;
  };
  // With only record 1 the text is returned, and a first integer of 0 gives status 2. Where
  // records 2 and 10 exist the text stays blank. The 33 is the second integer of record 10; it is
  // returned when the flag in record 2 is set, or when the first integer of record 2 is 0 and the
  // 33 is above 1.
  const Case cases[] = {
      {"record 1 only, first integer 3", {3, std::nullopt, std::nullopt}, 0, 0, true},
      {"record 1 only, first integer 0", {0, std::nullopt, std::nullopt}, 0, 2, true},
      {"record 2 flag set, record 10", {1, std::array{5, -1}, std::array{8, 33}}, 33, 0, false},
      {"record 2 flag clear, integer 4", {1, std::array{4, 0}, std::array{8, 33}}, 0, 0, false},
      {"record 2 integer 0, record 10 above 1", {1, std::array{0, 0}, std::array{8, 33}}, 33, 0, false},
      {"record 2 integer 0, record 10 value 1", {1, std::array{0, 0}, std::array{8, 1}}, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir(true);
    // The check for unit 101 at the end of the loop relies on no unit being held over from an
    // earlier case.
    reset_files();
    write_control_file(c.records);
    // Starting from -9 shows that a returned 0 was written by the call, also where status is 2.
    std::int32_t value = -9;
    std::int32_t second = -9;
    std::array<char, 20> text;
    // The buffer starts as "x" so that cases without text prove it was overwritten with 20 blanks
    // and not merely skipped.
    text.fill('x');
    int status = -9;
    READ_CONTROL_FILE(value, second, text, status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(value, c.value);
    // Both integer outputs carry the same number in each of these cases.
    EXPECT_EQ(second, c.value);
    const std::string got(text.data(), text.size());
    EXPECT_EQ(got, c.text_read ? std::string("Kjoring nr 17       ") : std::string(20, ' '));
    EXPECT_EQ(FREE_UNIT(), 101) << "the control file must be closed";
  }
}

TEST(ReadControlFile, MissingFileIsStatusOne) {
  test::TempDir dir(true);
  reset_files();
  std::int32_t value = 5;
  std::int32_t second = 5;
  // A buffer of 8 characters, not 20, shows that the blanking follows the caller's length.
  std::array<char, 8> text;
  text.fill('x');
  int status = 0;
  READ_CONTROL_FILE(value, second, text, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(std::string(text.data(), 8), std::string(8, ' '));
}

TEST(ReadControlFile, ShortFileIsStatusTwoWithoutOverrun) {
  // A file of a few bytes: no record can be read.
  test::TempDir dir(true);
  reset_files();
  int unit = FREE_UNIT();
  // Opened for sequential lines, the file holds only "abc" and its line end, less than the 20
  // bytes of integers that open record 1.
  ASSERT_EQ(opeseq_rw(unit, "STYREFIL-PB027.YRK", "UNKNOWN"), 0);
  ASSERT_EQ(write_line(unit, "abc"), 0);
  ASSERT_EQ(CLOSE_UNIT(unit), 0);
  std::int32_t value = 0;
  std::int32_t second = 0;
  std::array<char, 20> text{};
  int status = 0;
  READ_CONTROL_FILE(value, second, text, status);
  // Status 2 sets this apart from a missing file, which gives 1, but it is also the status of a
  // record 1 whose first integer is 0.
  EXPECT_EQ(status, 2);
}

}  // namespace
}  // namespace vardolin
