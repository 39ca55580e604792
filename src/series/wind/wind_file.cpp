// Reading, converting and writing wind-series files.
#include "series/wind/wind_file.hpp"

#include "util/files/files.hpp"
#include "util/files/little_endian.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

namespace vardolin {

namespace {

// Record length used to read the header alone.
constexpr int kHeaderRecordLength = 1000;
// Largest record length the direct-access layer accepts.
constexpr std::int64_t kMaxRecordLength = 2147483644;
// Weeks of the year by which the file's weeks are extended.
constexpr std::int32_t kYearWeeks = 52;

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

// One line naming a wind-series file that cannot be used.
void report_fault(std::string_view file_name, std::string_view what) {
  console_write_line(" Vindseriefil " + std::string(trimmed(file_name)) + ": " + std::string(what));
}

// The index of a resolution in the conversion table: 0 weekly (1, 1),
// 1 daily (1, 7), 2 hourly (24, 7); -1 for any other pair.
int resolution_index(std::int32_t values_per_day, std::int32_t days_per_week) {
  // The numbers are row and column of kConversion, so both must change together. LesVindfil looks
  // up only pairs that wind_resolution produced, so -1 does not reach the table.
  if (values_per_day == 1 && days_per_week == 1) return 0;
  if (values_per_day == 1 && days_per_week == 7) return 1;
  if (values_per_day == 24 && days_per_week == 7) return 2;
  return -1;
}

// How the values of one week turn from one resolution into another: copied,
// summed in groups of `group` consecutive values, or each value spread over
// `group` slots, each receiving the value divided by `group`.
enum class Turn { Copy, Sum, Spread };
struct Conversion {
  Turn turn;
  std::int32_t group;
};

// [file's resolution][wanted resolution], indexes as resolution_index.
constexpr Conversion kConversion[3][3] = {
    //  to weekly         to daily             to hourly
    {{Turn::Copy, 1}, {Turn::Spread, 7}, {Turn::Spread, 168}},  // from weekly
    {{Turn::Sum, 7}, {Turn::Copy, 1}, {Turn::Spread, 24}},      // from daily
    {{Turn::Sum, 168}, {Turn::Sum, 24}, {Turn::Copy, 1}},       // from hourly
};

// Converts one week of `from` values into `to`, as the table says.
void convert_week(const Conversion& c, const float* from, std::int32_t from_count, float* to) {
  switch (c.turn) {
    case Turn::Copy:
      std::copy(from, from + from_count, to);
      break;
    case Turn::Sum:
      // The group sizes divide exactly: 168 hours in groups of 24 give 7 day sums. Each sum is
      // kept in double and rounded to float once.
      for (std::int32_t k = 0; k < from_count / c.group; ++k) {
        double sum = 0.0;
        for (std::int32_t r = 0; r < c.group; ++r) sum += from[k * c.group + r];
        to[k] = static_cast<float>(sum);
      }
      break;
    case Turn::Spread:
      for (std::int32_t k = 0; k < from_count; ++k) {
        // Dividing keeps the week's total the same apart from rounding: a weekly 336 spread over
        // 168 hours gives 2 in each. Value k, counted from 0, fills group slots from k * group on,
        // so daily value 2 goes to hours 48..71.
        const float part = from[k] / static_cast<float>(c.group);
        std::fill(to + static_cast<std::ptrdiff_t>(k) * c.group, to + static_cast<std::ptrdiff_t>(k + 1) * c.group,
                  part);
      }
      break;
  }
}

// The sizes of a header describe a file the readers can hold.
bool header_sizes_fit(const VindfilHode& h) {
  if (h.AntAar < 0 || h.N < 1 || h.ForsteUke < 1 || h.SisteUke > h.N || h.SisteUke < h.ForsteUke) return false;
  // Four bytes a value, worked out in 64 bits: hourly values for 52 weeks give 4 * 24 * 7 * 52 =
  // 34944 bytes. The limit lets LesVindfilData hold the length in an int.
  const std::int64_t record = 4LL * h.VerdierPerDag * h.DagerPerUke * h.N;
  if (record > kMaxRecordLength) return false;
  // The header is record 1 and year m is record m + 1, so the highest record number, years plus
  // one, must fit an int.
  return static_cast<std::int64_t>(h.AntAar) + 1 < std::numeric_limits<int>::max();
}

void zero_sizes(VindfilHode& h) {
  h.AntAar = 0;
  h.ForsteAar = 0;
  h.VerdierPerDag = 0;
  h.DagerPerUke = 0;
  h.N = 0;
  h.ForsteUke = 0;
  h.SisteUke = 0;
}

// The control report of a data period raised to the file's first week.
void control_report(std::string_view file_name, std::int32_t start, std::int32_t end, const VindfilHode& h) {
  console_write_line("");
  console_write_line(" Kontrollutskrift vindserier.");
  console_write_line(" Filnavn:" + std::string(trimmed(file_name)));
  console_write_line(" Dataperiode system, start: " + format_i(start, 4) + ", slutt: " + format_i(end, 4));
  console_write_line(" Dataperiode fil, start: " + format_i(h.ForsteUke, 4) + ", slutt: " + format_i(h.SisteUke, 4));
}

// The report of a file that does not cover the data set.
void coverage_report(std::string_view file_name, const VindfilOnske& wanted, std::int32_t start, std::int32_t end,
                     const VindfilHode& h) {
  console_write_line("");
  console_write_line(" Innleste vindkraftdata kan ikke brukes,");
  console_write_line(" fordi de ikke dekker periode i datasett.");
  console_write_line(" Filnavn:" + std::string(trimmed(file_name)));
  console_write_line(" Antall historiske }r i datasett: " + format_i(wanted.AntAar, 4) +
                     ", fil: " + format_i(h.AntAar, 4));
  console_write_line(" Historiske }r p} datasett, f/rste: " + format_i(wanted.ForsteAar, 4) +
                     ", siste: " + format_i(static_cast<std::int64_t>(wanted.ForsteAar) + wanted.AntAar, 4));
  console_write_line(" Historiske }r p} fil, f/rste: " + format_i(h.ForsteAar, 4) +
                     ", siste: " + format_i(static_cast<std::int64_t>(h.ForsteAar) + h.AntAar, 4));
  console_write_line(" Dataperiode datasett, start: " + format_i(start, 4) + ", slutt: " + format_i(end, 4));
  console_write_line(" Dataperiode fil, start: " + format_i(h.ForsteUke, 4) + ", slutt: " + format_i(h.SisteUke, 4));
  console_write_line(" Behandlingen avbrytes.");
  console_write_line("");
}

// The message block of a failed write.
void write_failure(std::span<const std::string> lines, std::string_view file_name) {
  console_write_line("");
  for (const std::string& line : lines) console_write_line(" " + line);
  console_write_line(" Filnavn: " + std::string(trimmed(file_name)));
  console_write_line(" Lagring avbrytes.");
}

}  // namespace

std::string wind_file_field(std::string_view file_name) {
  std::string name(trimmed(file_name));
  if (name.size() < kWindFileNameWidth) name.resize(kWindFileNameWidth, ' ');
  return name;
}

// An unknown code leaves both outputs as they were. LesVindfil relies on this: its zeros then make
// the size of a week zero.
bool wind_resolution(std::int32_t code, std::int32_t& values_per_day, std::int32_t& days_per_week) {
  switch (code) {
    case 1:
      values_per_day = 1;
      days_per_week = 1;
      return true;
    case 2:
      values_per_day = 1;
      days_per_week = 7;
      return true;
    case 3:
      values_per_day = 24;
      days_per_week = 7;
      return true;
    default:
      return false;
  }
}

int LesVindfilHode(std::string_view file_name, VindfilHode& header) {
  const std::string name(trimmed(file_name));
  const int unit = FREE_UNIT();
  // The true record length is known only after the header is read. The header is record 1, at the
  // beginning of the file, so a provisional length is enough to reach it.
  int record_length = kHeaderRecordLength;
  if (opedir(unit, name, "OLD", "READ", record_length) != 0) {
    (void)CLOSE_UNIT(unit);
    console_write_line(" Feil ved }pning av filen " + wind_file_field(file_name));
    return kWindFileOpen;
  }
  UnitCloser closer(unit);
  std::array<std::byte, kWindHeaderBytes> b{};
  if (read_record_num(unit, 1, b, kWindHeaderBytes) != 0) {
    zero_sizes(header);
    report_fault(name, "hodet kan ikke leses.");
    return kWindFileShort;
  }
  // Eight little-endian integers at steps of four bytes, in the order of items in SkrivVindfil; a
  // change in one place needs the same change in the other.
  header.AntAar = get_le_i32(b.data());
  header.ForsteAar = get_le_i32(b.data() + 4);
  header.N = get_le_i32(b.data() + 8);
  header.ForsteUke = get_le_i32(b.data() + 12);
  header.SisteUke = get_le_i32(b.data() + 16);
  header.Reserve1 = get_le_i32(b.data() + 20);
  header.Reserve2 = get_le_i32(b.data() + 24);
  header.Opplosningskode = get_le_i32(b.data() + 28);
  header.Merke.assign(reinterpret_cast<const char*>(b.data()) + 32, 4);
  // Fills in the values per day and days per week, which header_sizes_fit needs, so it must come
  // first.
  if (!wind_resolution(header.Opplosningskode, header.VerdierPerDag, header.DagerPerUke)) {
    zero_sizes(header);
    report_fault(name, "ukjent oppl/sningskode " + std::to_string(header.Opplosningskode) + ".");
    return kWindFileShort;
  }
  if (!header_sizes_fit(header)) {
    zero_sizes(header);
    report_fault(name, "hodet beskriver ingen gyldig fil.");
    return kWindFileShort;
  }
  return 0;
}

// Opens the file twice: LesVindfilHode gives the sizes, then a second open uses the record length
// that follows from them. The sizes go to the caller before the status is tested, so they are also
// there when values is too small.
int LesVindfilData(std::string_view file_name, std::int32_t& values_per_day, std::int32_t& days_per_week,
                   std::int32_t& N, std::int32_t& years, std::span<float> values) {
  VindfilHode h;
  const int status = LesVindfilHode(file_name, h);
  values_per_day = h.VerdierPerDag;
  days_per_week = h.DagerPerUke;
  N = h.N;
  years = h.AntAar;
  if (status != 0) return status;

  const std::string name(trimmed(file_name));
  const std::int64_t V = static_cast<std::int64_t>(h.VerdierPerDag) * h.DagerPerUke;
  const std::int64_t year_values = V * h.N;
  if (year_values * h.AntAar > static_cast<std::int64_t>(values.size())) {
    report_fault(name, "for liten tabell for filens verdier.");
    return kWindFileShort;
  }
  // A record is laid out for N weeks, but only the weeks from first to last are read. Daily values
  // for weeks 10..52 make 7 * 43 = 301 values, 1204 bytes.
  const std::int64_t held = V * (h.SisteUke - h.ForsteUke + 1);
  std::vector<std::byte> buffer(at(4 * held));

  const int unit = FREE_UNIT();
  int record_length = static_cast<int>(4 * year_values);
  if (opedir(unit, name, "OLD", "READ", record_length) != 0) {
    (void)CLOSE_UNIT(unit);
    report_fault(name, "dataene kan ikke }pnes.");
    return kWindFileShort;
  }
  UnitCloser closer(unit);
  // Weeks before the first and after the last week on file get no values from the loop, so they
  // must be zero beforehand. Places after the last year are not touched.
  std::fill(values.begin(), values.begin() + year_values * h.AntAar, 0.0F);
  for (std::int32_t m = 1; m <= h.AntAar; ++m) {
    if (read_record_num(unit, m + 1, buffer, static_cast<int>(4 * held)) != 0) {
      report_fault(name, "post " + std::to_string(m + 1) + " kan ikke leses.");
      return kWindFileShort;
    }
    float* year = values.data() + year_values * (m - 1) + V * (h.ForsteUke - 1);
    for (std::int64_t k = 0; k < held; ++k) year[k] = get_le_f32(buffer.data() + 4 * k);
  }
  return 0;
}

// Reads the whole file into a local array, checks weeks and years against wanted, then converts
// and extends into result, which is not written before the checks have passed. start and end are
// changed in the caller's variables when one of them is negative, also if a later check refuses
// the file.
int LesVindfil(std::string_view file_name, const VindfilOnske& wanted, std::int32_t& start, std::int32_t& end,
               std::span<float> result, std::int32_t& file_code) {
  const std::string name(trimmed(file_name));
  std::int32_t code_v = 0;
  std::int32_t code_d = 0;
  // An unknown code is not refused: Vw becomes zero, the file is read and checked as usual, and
  // the method returns 0 without writing result.
  const bool known_code = wind_resolution(wanted.Opplosningskode, code_v, code_d);
  if (known_code && (code_v != wanted.VerdierPerDag || code_d != wanted.DagerPerUke)) {
    report_fault(name, "oppl/sningen passer ikke til koden.");
    return kWindFileShort;
  }
  const std::int64_t Vw = static_cast<std::int64_t>(code_v) * code_d;
  if (wanted.Uker < 0 || wanted.AntAar < 0 ||
      (known_code && Vw * wanted.Uker * wanted.AntAar > static_cast<std::int64_t>(result.size()))) {
    report_fault(name, "for liten tabell for vinddataene.");
    return kWindFileShort;
  }

  VindfilHode h;
  int status = LesVindfilHode(file_name, h);
  if (status != 0) return status;
  file_code = h.Opplosningskode;

  const std::int64_t Vf = static_cast<std::int64_t>(h.VerdierPerDag) * h.DagerPerUke;
  std::vector<float> file(at(Vf * h.N * h.AntAar), 0.0F);
  std::int32_t fv = 0;
  std::int32_t fd = 0;
  std::int32_t fn = 0;
  std::int32_t fy = 0;
  status = LesVindfilData(file_name, fv, fd, fn, fy, file);
  if (status != 0) return status;

  // Data period.
  if (start < 0 || end < 0) {
    // Afterwards start is not before the first week on file, so kWindFileFirstWeek comes only from
    // a call with two non-negative weeks. end matters only through its sign and in the reports.
    start = std::abs(start);
    end = std::abs(end);
    if (start < h.ForsteUke) {
      control_report(file_name, start, end, h);
      start = h.ForsteUke;
    }
  }

  // Coverage.
  const bool too_few = h.AntAar < wanted.AntAar ||
                       static_cast<std::int64_t>(h.ForsteAar) + h.AntAar <
                           static_cast<std::int64_t>(wanted.ForsteAar) + wanted.AntAar;
  const bool begins_early = wanted.ForsteAar < h.ForsteAar;
  const bool starts_early = start < h.ForsteUke;
  // A file with 30 years from 1990 ends at 2020; 26 years wanted from 1995 end at 2021, so there
  // are too few. If several conditions hold, too few years goes first, then the early first year,
  // then the first week.
  if (too_few || begins_early || starts_early) {
    coverage_report(file_name, wanted, start, end, h);
    return too_few ? kWindFileShort : (begins_early ? kWindFileFirstYear : kWindFileFirstWeek);
  }

  const std::int32_t taken = std::min(wanted.Uker, h.N);
  // The extension reads 52 weeks back: with 40 weeks taken, week 41 would need week -11.
  if (wanted.Uker > taken && taken < kYearWeeks) {
    report_fault(name, "for f} uker (" + std::to_string(taken) + ") til } fylle " + std::to_string(wanted.Uker) +
                           " uker.");
    return kWindFileShort;
  }
  if (!known_code) return 0;

  // Conversion.
  const std::int32_t yf = wanted.ForsteAar - h.ForsteAar;
  const Conversion& c = kConversion[resolution_index(h.VerdierPerDag, h.DagerPerUke)]
                                   [resolution_index(code_v, code_d)];
  const std::int64_t result_values = Vw * wanted.Uker * wanted.AntAar;
  if (wanted.Opplosningskode != 1) std::fill(result.begin(), result.begin() + result_values, 0.0F);
  // Week and year count from 1. The step between years is wanted.Uker, while the file array below
  // steps by h.N; where the two differ, mixing them up would shift each year after the first.
  auto week_of = [&](std::int32_t w, std::int32_t y) {
    return result.data() + Vw * ((w - 1) + static_cast<std::int64_t>(wanted.Uker) * (y - 1));
  };
  for (std::int32_t y = 1; y <= wanted.AntAar; ++y) {
    // Year y of the result is year j of the file: wanted from 1995 with a file from 1990, y = 1
    // gives j = 6. The coverage check keeps j within the file's years.
    const std::int64_t j = yf + y;
    for (std::int32_t w = 1; w <= taken; ++w) {
      const float* from = file.data() + Vf * ((w - 1) + static_cast<std::int64_t>(h.N) * (j - 1));
      convert_week(c, from, static_cast<std::int32_t>(Vf), week_of(w, y));
    }
  }

  // Extension by the weeks 52 earlier of the next year, the last year
  // taking year 1.
  if (wanted.Uker > taken && wanted.AntAar > 0) {
    // Reads from result, not from the file, so the source week must be finished before it is
    // copied. With a single year, next is that year itself.
    auto fill_week = [&](std::int32_t w, std::int32_t y) {
      const std::int32_t next = y < wanted.AntAar ? y + 1 : 1;
      const float* from = week_of(w - kYearWeeks, next);
      std::copy(from, from + Vw, week_of(w, y));
    };
    // With 52 weeks taken and 130 wanted this is 78 / 52 = 1: weeks 53..104 are filled by the
    // block loop and 105..130 by the remainder pass.
    const std::int32_t blocks = (wanted.Uker - taken) / kYearWeeks;
    // Blocks form the outer loop because block d reads block d - 1 of the next year. With 52 weeks
    // taken and years outermost, week 105 of year 1 would copy week 53 of year 2 before it is
    // filled.
    for (std::int32_t d = 1; d <= blocks; ++d) {
      for (std::int32_t y = 1; y <= wanted.AntAar; ++y) {
        for (std::int32_t w = taken + kYearWeeks * (d - 1) + 1; w <= taken + kYearWeeks * d; ++w) fill_week(w, y);
      }
    }
    // The remainder pass also runs whenever the blocks left weeks unfilled,
    // so that no week keeps what the array held before.
    const bool whole_years = wanted.Uker % kYearWeeks == 0 && wanted.Uker / kYearWeeks >= 1 &&
                             wanted.Uker / kYearWeeks <= wanted.AntAar;
    if (!whole_years || (wanted.Uker - taken) % kYearWeeks != 0) {
      for (std::int32_t y = 1; y <= wanted.AntAar; ++y) {
        for (std::int32_t w = taken + 1; w <= wanted.Uker; ++w) fill_week(w, y);
      }
    }
  }
  return 0;
}

// Writes weekly values under a temporary name and renames the file at the end, so a file already
// at the target is replaced only once all records are written and the unit is closed. values holds
// N weeks a year, year after year.
int SkrivVindfil(std::int32_t years, std::int32_t first_year, std::int32_t N, std::int32_t first_week,
                 std::int32_t last_week, std::span<const float> values, std::string_view series_name,
                 std::string& file_name) {
  if (trimmed(file_name).empty()) {
    file_name = std::string(trimmed(series_name));
    BUILD_FILENAME(file_name, "", kWindFileExtension);
  }
  // Refuses without a message, unlike the failures of writing. Zero years pass and give a file
  // with the header alone.
  if (years < 0 || first_week < 1 || last_week > N || last_week < first_week ||
      static_cast<std::int64_t>(N) * years > static_cast<std::int64_t>(values.size()) ||
      4LL * N > kMaxRecordLength || years >= std::numeric_limits<int>::max() - 1) {
    return 1;
  }
  const std::string name(trimmed(file_name));
  const std::string temp_name = name + ".tmp";
  int character_units = 0;
  int numeric_units = 0;
  RECL_UNITS(character_units, numeric_units);
  int record_length = numeric_units * N;
  const int unit = FREE_UNIT();
  std::error_code ec;
  // Closes before removing, because some systems do not delete an open file. An error of the
  // removal is ignored, and 1 is returned so that each caller can pass the result on.
  auto give_up = [&](std::span<const std::string> lines) {
    (void)CLOSE_UNIT(unit);
    std::filesystem::remove(os_path(temp_name), ec);
    write_failure(lines, name);
    return 1;
  };
  const std::string open_failed[] = {"Feil ved }pning av fil for lagring av vindenergi."};
  if (opedir_rw(unit, temp_name, "REPLACE", record_length) != 0) return give_up(open_failed);

  std::array<std::byte, kWindHeaderBytes> b{};
  // The last 1 is the resolution code, weekly; the two before it go into the reserve fields.
  const std::int32_t items[8] = {years, first_year, N, first_week, last_week, 1, 1, 1};
  for (int k = 0; k < 8; ++k) put_le_i32(b.data() + 4 * k, items[k]);
  std::memcpy(b.data() + 32, kWindMark.data(), 4);
  if (write_record_num(unit, 1, b, kWindHeaderBytes) != 0) {
    const std::string lines[] = {"Feil ved skriving til fil for lagring av vindenergi.", "Blokk 1, serieinformasjon"};
    return give_up(lines);
  }

  const std::int32_t held = last_week - first_week + 1;
  std::vector<std::byte> buffer(at(4LL * held));
  for (std::int32_t y = 1; y <= years; ++y) {
    const float* column = values.data() + static_cast<std::int64_t>(N) * (y - 1) + (first_week - 1);
    for (std::int32_t k = 0; k < held; ++k) put_le_f32(buffer.data() + 4 * k, column[k]);
    if (write_record_num(unit, y + 1, buffer, 4 * held) != 0) {
      const std::string lines[] = {"Feil ved skriving til fil for lagring av vindenergi.",
                                   "Blokk " + format_i(y + 1, 4) + " energidata for et }r."};
      return give_up(lines);
    }
  }
  // Closed by hand because the result counts: data still buffered can fail here, and the file must
  // be closed before it gets its final name.
  if (CLOSE_UNIT(unit) != 0) return give_up(open_failed);
  std::filesystem::rename(os_path(temp_name), os_path(name), ec);
  if (ec) return give_up(open_failed);
  return 0;
}

}  // namespace vardolin
