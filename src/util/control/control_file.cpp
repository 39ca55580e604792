// Control-file reader, resolution table and result extension.
#include "util/control/control_file.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "util/files/files.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {

// Three independent services that share no state. The keyword lookup turns a resolution into
// period counts, and the table builder uses them to size a table and repeat a short series over
// it, stopping before it touches its outputs if the keyword is unknown. The control-file reader
// starts at record 2 and lets each result decide whether records 10 and 1 are needed, then reopens
// the file to fetch the value. The last service picks a default extension from the area count and
// number.
bool resolution_of(std::string_view keyword, int& per_week, int& per_year) {
  // Blank padding lets a three-letter "day" match "DAY ", while "days" becomes "DAYS" and is
  // refused; "hourly" is cut to "HOUR" and accepted.
  std::array<char, 4> key{' ', ' ', ' ', ' '};
  std::copy_n(keyword.begin(), std::min<std::size_t>(4, keyword.size()), key.begin());
  UPCASE(key);
  const std::string_view k(key.data(), key.size());
  if (k == "HOUR") {
    per_week = 168;
    per_year = 8736;
  } else if (k == "DAY ") {
    per_week = 7;
    per_year = 364;
  } else if (k == "WEEK") {
    per_week = 1;
    per_year = 52;
  } else {
    return false;
  }
  return true;
}

template <class T>
void RESOLUTION_PERIODS(int weeks, int count, std::span<const T> values, int& periods,
                        PArray<T, 1>& table, std::string_view keyword, int& status) {
  status = 0;
  int per_week = 0;
  int per_year = 0;
  if (!resolution_of(keyword, per_week, per_year)) {
    status = 1;
    return;
  }
  // Multiplied in 64 bits because 168 periods a week pass the 32-bit range from 12782641 weeks on;
  // the next line then limits the result to 0..INT32_MAX.
  const std::int64_t wanted = static_cast<std::int64_t>(per_week) * weeks;
  const std::int32_t n = wanted < 0 ? 0 : static_cast<std::int32_t>(std::min<std::int64_t>(wanted, INT32_MAX));
  table.release();
  table.allocate_extents({n});
  for (std::int32_t i = 1; i <= n; ++i) table(i) = T{};
  const std::int64_t given =
      std::min<std::int64_t>({static_cast<std::int64_t>(std::max(count, 0)), n,
                              static_cast<std::int64_t>(values.size())});
  for (std::int32_t i = 1; i <= given; ++i) table(i) = values[static_cast<std::size_t>(i - 1)];
  // Ascending order matters, since a later year copies from elements this loop has already filled.
  // With "WEEK" and 52 values, element 53 takes element 1 and element 105 takes 53. With only 10
  // values, elements 11 to 52 have no source and stay 0, and so does 63, which copies 11.
  for (std::int32_t i = static_cast<std::int32_t>(given) + 1; i <= n; ++i) {
    if (i - per_year >= 1) table(i) = table(i - per_year);
  }
  periods = n;
}

// The template body is in this source file, so other files can link only against the element types
// instantiated here; a new type needs its own line.
template void RESOLUTION_PERIODS<float>(int, int, std::span<const float>, int&, PArray<float, 1>&,
                                        std::string_view, int&);
template void RESOLUTION_PERIODS<std::int32_t>(int, int, std::span<const std::int32_t>, int&,
                                               PArray<std::int32_t, 1>&, std::string_view, int&);

namespace {

// Reads `count` 4-byte integers from the start of a record.
int read_ints(int unit, int record, std::span<std::int32_t> ints) {
  return read_record_num(unit, record, std::as_writable_bytes(ints),
                         static_cast<int>(ints.size_bytes()));
}

}  // namespace

void READ_CONTROL_FILE(std::int32_t& value, std::int32_t& second_value, std::span<char> text,
                       int& status) {
  value = 0;
  second_value = 0;
  blank_fill(text);
  status = 0;

  std::string name(kControlFileName);
  BUILD_FILENAME(name, "", kControlFileExtension);
  const int unit = FREE_UNIT();
  int record_length = kControlRecordBytes;
  if (opedir(unit, name, "OLD", "READ", record_length) != 0) {
    status = 1;
    return;
  }

  // Record 2: an integer and the stored-cut flag.
  std::array<std::int32_t, 2> record2{0, 0};
  int last_read = read_ints(unit, 2, record2);
  bool flag = last_read == 0 && from_logical(record2[1]);
  const std::int32_t record2_int = last_read == 0 ? record2[0] : 0;

  // Record 10: its second integer is the stored value.
  if (record2_int == 0) {
    // Reached when record 2 holds 0 and also when it could not be read. This read replaces the
    // earlier outcome, so a good record 10 makes up for a failed record 2 and record 1 is then
    // skipped, leaving the text blank.
    std::array<std::int32_t, 2> record10{0, 0};
    last_read = read_ints(unit, 10, record10);
    if (last_read == 0 && record10[1] > 1) flag = true;
  }

  // Record 1 when the reads above failed: five integers, two texts of 60
  // characters and the caller's text.
  if (last_read != 0) {
    // 5 * 4 + 2 * 60 = 140 bytes precede the caller's text, so a 40-character text needs 180 bytes
    // of the record.
    const std::size_t head = 5 * sizeof(std::int32_t) + 2 * 60;
    std::string bytes;
    const int st = read_record_text(unit, 1, bytes, static_cast<int>(head + text.size()));
    if (st != 0 || bytes.size() < head + text.size()) {
      (void)CLOSE_UNIT(unit);
      status = 2;
      return;
    }
    std::int32_t first = 0;
    std::memcpy(&first, bytes.data(), sizeof first);
    std::copy_n(bytes.data() + head, text.size(), text.begin());
    flag = first == 0;
  }

  if (flag) {
    // Open again (opedir closes the first connection) and read record 10.
    record_length = kControlRecordBytes;
    if (opedir(unit, name, "OLD", "READ", record_length) != 0) {
      status = 1;
      return;
    }
    std::array<std::int32_t, 2> record10{0, 0};
    if (read_ints(unit, 10, record10) != 0) {
      (void)CLOSE_UNIT(unit);
      status = 2;
      return;
    }
    value = record10[1];
    second_value = record10[1];
  }
  (void)CLOSE_UNIT(unit);
}

void SET_RESULT_EXTENSION(int number_of_areas, int area_number, std::string& file_name) {
  std::string extension = "SIMT";
  if (number_of_areas >= 2 && area_number > 0) {
    // Four characters from the start, so that the two digits have positions 3 and 4 to go into.
    extension = "OM  ";
    PUT_INT_ZERO(std::span<char>(extension), 3, 2, area_number);
  }
  BUILD_FILENAME(file_name, "", extension);
}

}  // namespace vardolin
