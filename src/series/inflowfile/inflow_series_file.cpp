// Opening, reading and writing binary inflow-series files.
#include "series/inflowfile/inflow_series_file.hpp"

#include "util/files/files.hpp"
#include "util/files/little_endian.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"
#include "util/trace/message_record.hpp"
#include "util/trace/trace.hpp"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace vardolin {

namespace {

constexpr int kMessageMissing = 4017;
constexpr int kMessageIoError = 4000;

// Text shorter than the limit is returned whole, without padding.
std::string cut(std::string_view text, std::size_t n) { return std::string(text.substr(0, std::min(n, text.size()))); }

// The report of a failed open (see AapneSeriefil).
void report_open_failure(std::string_view name, int status) {
  // The status is mapped before the comparison, while the other branch reports it as received.
  if (MAP_IOSTAT(status) == 46) {
    console_write_line("");
    console_write_line("  F A T A L   F E I L  !!!");
    console_write_line("  Filen " + std::string(name) + " eksistere ikke!");
    console_write_line("");
    Meldingspost record;
    record.code = kMessageMissing;
    // The message field has a limited width, so a long name is cut here although the console line
    // shows it in full.
    record.texts[0] = cut(name, kMessageTextLength);
    send_message(record);
    return;
  }
  console_write_line(list_line(name));
  console_write_line("");
  console_write_line("");
  console_write_line(" Errcode:" + format_i(status, 4));
  ERMSG(status);
  Meldingspost record;
  record.code = kMessageIoError;
  record.long_texts[0] = "Error code: " + std::to_string(status);
  send_message(record);
}

// Negative counts are refused first, since two of them would give a positive product. The product
// is formed in 64 bits: 52 x 50000000 is 2.6 billion, more than 32 bits hold.
bool fits(std::span<const float> table, std::int32_t row_length, std::int32_t years) {
  if (row_length < 0 || years < 0) return false;
  return static_cast<std::int64_t>(row_length) * years <= static_cast<std::int64_t>(table.size());
}

}  // namespace

void AapneSeriefil(std::string_view file_name, std::int32_t w_expected, std::string_view mode, int& unit,
                   int& error_flag) {
  error_flag = 0;
  const std::string name(trimmed(file_name));
  // The length is provisional when reading. Sixteen bytes are enough to fetch the stored W, so a
  // caller that does not know W can pass 0 and have the right length set below.
  int record_length = w_expected < 1 ? 16 : 4 * w_expected;
  unit = FREE_UNIT();
  int status = 0;
  if (io_word(mode) == "R") {
    status = opedir(unit, name, "OLD", "READ", record_length);
    if (status == 0) {
      // W is the first number of record 1, which starts at the beginning of the file, so it can be
      // read before the true record length is known.
      std::array<std::byte, 2> first{};
      status = read_record_num(unit, 1, first, 2);
      if (status == 0) {
        const std::int32_t stored = get_le_i16(first.data());
        if (stored < 1) {
          status = kIoErrRead;
        } else if (stored != w_expected) {
          // Later records are located by record length: with a stored W of 52 they lie 208 bytes
          // apart, and a wrong length would mix values of different years.
          record_length = 4 * stored;
          status = opedir(unit, name, "OLD", "READ", record_length);
        }
      }
      // Covers a failed read, a refused W and a failed second open. The close result is dropped so
      // that the first error is the one reported.
      if (status != 0) (void)CLOSE_UNIT(unit);
    }
  } else {
    // The stored W is not consulted in this mode, so an existing file must be opened with its own
    // W.
    status = opedir(unit, name, "UNKNOWN", "READWRITE", record_length);
  }
  if (status != 0) {
    report_open_failure(name, status);
    error_flag = 1;
  }
}

int LesSeriefilHode(int unit, SeriefilHode& header) {
  std::array<std::byte, kInflowHeaderBytes> b{};
  // Reads into a local buffer, so a failed read leaves the caller's header untouched.
  const int status = read_record_num(unit, 1, b, kInflowHeaderBytes);
  if (status != 0) return status;
  header.W = get_le_i16(b.data());
  header.first_year = get_le_i16(b.data() + 2);
  header.N = get_le_i16(b.data() + 4);
  // The seven numbers fill bytes 6..19, just ahead of the text at byte 20.
  for (std::size_t k = 0; k < header.numbers.size(); ++k) header.numbers[k] = get_le_i16(b.data() + 6 + 2 * k);
  header.text.assign(reinterpret_cast<const char*>(b.data()) + 20, kInflowHeaderTextWidth);
  header.validity_code = get_le_i16(b.data() + 68);
  header.first_valid_week = get_le_i16(b.data() + 70);
  header.last_valid_week = get_le_i16(b.data() + 72);
  return 0;
}

int LesSeriefilAar(int unit, std::int32_t values_per_year, std::int32_t years, std::int32_t year_offset,
                   std::int32_t row_length, std::span<float> table) {
  if (values_per_year < 0 || !fits(table, row_length, years)) return kIoRecordOverflow;
  // When a row is longer than the values read, the rest of that row keeps what it held before.
  const std::int32_t n = std::min(values_per_year, row_length);
  std::vector<std::byte> buffer(static_cast<std::size_t>(n) * 4);
  for (std::int32_t i = 1; i <= years; ++i) {
    // Record 1 is the header, so offset 0 starts at record 2 and offset 3 at record 5, the fourth
    // year. The sum is 64-bit and is range-checked before it is narrowed to int.
    const std::int64_t record = static_cast<std::int64_t>(year_offset) + 1 + i;
    if (record < 1 || record > std::numeric_limits<int>::max()) return kIoNoRecord;
    const int status = read_record_num(unit, static_cast<int>(record), buffer, 4 * n);
    // Rows read before the failure stay in the table.
    if (status != 0) return status;
    float* row = table.data() + static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(row_length);
    for (std::int32_t k = 0; k < n; ++k) row[k] = get_le_f32(buffer.data() + 4 * k);
  }
  return 0;
}

int SkrivSeriefilHode(int unit, const SeriefilHode& header) {
  std::array<std::byte, kInflowHeaderBytes> b{};
  put_le_i16(b.data(), header.W);
  put_le_i16(b.data() + 2, header.first_year);
  put_le_i16(b.data() + 4, header.N);
  for (std::size_t k = 0; k < header.numbers.size(); ++k) put_le_i16(b.data() + 6 + 2 * k, header.numbers[k]);
  // Gives exactly the 48 characters that the copy below takes, whatever the length of the header's
  // text.
  const std::string text = fixed_width(header.text, kInflowHeaderTextWidth);
  std::memcpy(b.data() + 20, text.data(), kInflowHeaderTextWidth);
  put_le_i16(b.data() + 68, header.validity_code);
  put_le_i16(b.data() + 70, header.first_valid_week);
  put_le_i16(b.data() + 72, header.last_valid_week);
  // Needs a unit opened with W of 19 or more: 18 gives records of 72 bytes, too few for the 74
  // written.
  return write_record_num(unit, 1, b, kInflowHeaderBytes);
}

int SkrivSeriefilAar(int unit, std::int32_t values_per_year, std::int32_t years, std::int32_t row_length,
                     std::span<const float> table) {
  // Unlike the reader, this refuses more values than a row holds, because the extra ones would
  // come from the next row.
  if (values_per_year < 0 || values_per_year > row_length || !fits(table, row_length, years))
    return kIoRecordOverflow;
  std::vector<std::byte> buffer(static_cast<std::size_t>(values_per_year) * 4);
  for (std::int32_t i = 1; i <= years; ++i) {
    const float* row = table.data() + static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(row_length);
    for (std::int32_t k = 0; k < values_per_year; ++k) put_le_f32(buffer.data() + 4 * k, row[k]);
    // Keeps i + 1 from overflowing.
    if (i == std::numeric_limits<int>::max()) return kIoNoRecord;
    const int status = write_record_num(unit, i + 1, buffer, 4 * values_per_year);
    if (status != 0) return status;
  }
  return 0;
}

}  // namespace vardolin
