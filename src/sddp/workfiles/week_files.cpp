// Writer and reader of the per-week work files and the mean trajectory.
#include "sddp/workfiles/week_files.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "util/files/files.hpp"
#include "util/files/staged_files.hpp"
#include "util/files/temporary_files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {
namespace {

// Stores reservoir values per week in one text file for each prefix and stem, reads them back, and
// averages simulated volumes over scenarios into one trajectory. Writer and reader get the file
// name from the same function and agree on the order of header, module numbers and weeks, so a
// change of layout has to be made on both sides. The writer fills a temporary file and lets it
// take the real name only after each step has succeeded. The reader compares the header and the
// module numbers with the model before it accepts a value. In the flat arrays the values of week w
// start at (w - first) * n.
constexpr std::size_t kValuesPerLine = 1000;

// The subtraction is done in 64 bits, so extreme week numbers cannot overflow. Weeks 10..12 give
// 3, and a last week before the first gives 0 rather than a negative size.
std::int64_t weeks_of(std::int32_t first, std::int32_t last) {
  return std::max<std::int64_t>(0, static_cast<std::int64_t>(last) - first + 1);
}

}  // namespace

std::string ukefil_navn(std::string_view prefix, std::string_view stem) {
  std::string name;
  const std::string_view p = trimmed(prefix);
  // A blank prefix must not leave a lone underscore in front of the stem; "NY " with "HKORR"
  // becomes "NY_HKORR" before the extension is added.
  if (!p.empty() && p.find_first_not_of(' ') != std::string_view::npos) {
    name = std::string(p) + "_";
  }
  name += std::string(stem);
  BUILD_FILENAME(name, " ", "SDDP");
  return name;
}

std::string ukefil_ukelinje(std::int32_t week, std::span<const double> values) {
  std::string line = " ";
  append_i(line, week, 4);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The five blanks take the place of the leading blank and the four week columns, so continued
    // values stay aligned. With 1001 values the break comes before index 1000; index 0 always
    // stays beside the week.
    if (i > 0 && i % kValuesPerLine == 0) line += "\n     ";
    append_f(line, values[i], 12, 5);
  }
  return line;
}

int SkrivSDDPUkefil(std::int32_t n, std::int32_t first, std::int32_t last, std::int32_t code,
                    std::span<const double> values, std::span<const std::int32_t> modules, std::string_view prefix,
                    std::string_view stem) {
  const std::string name = ukefil_navn(prefix, stem);
  const std::string temp = name + ".tmp";
  const std::int64_t per_week = std::max<std::int32_t>(n, 0);
  const std::int64_t weeks = weeks_of(first, last);
  // Checked before the file system is touched, so arrays that are too short leave no temporary
  // file behind. It also keeps the subspan and the module lookup below within bounds.
  if (static_cast<std::int64_t>(modules.size()) < per_week ||
      static_cast<std::int64_t>(values.size()) < per_week * weeks)
    return 1;
  const int unit = FREE_UNIT();
  const int open_status = opeseq_rw(unit, temp, "REPLACE");
  if (open_status != 0) {
    (void)CLOSE_UNIT(unit);
    (void)write_line(6, list_line("Error when opening ", fixed_width(name, 60), ":", open_status));
    spoil_held_file(name);
    return 1;
  }
  note_temporary_file(os_path(temp));
  // From here st keeps the first failure: both loops stop on it and the later steps are skipped,
  // except the close.
  int st = write_line(unit, list_line(n, first, last, code));
  for (std::int64_t j = 0; j < per_week && st == 0; ++j) st = write_line(unit, list_line(modules[static_cast<std::size_t>(j)]));
  for (std::int64_t w = 0; w < weeks && st == 0; ++w) {
    const auto column = values.subspan(static_cast<std::size_t>(w * per_week), static_cast<std::size_t>(per_week));
    st = write_line(unit, ukefil_ukelinje(static_cast<std::int32_t>(first + w), column));
  }
  // The sync comes before the rename, so that the final name does not point to data that has not
  // yet reached the disk.
  if (st == 0) st = sync_unit(unit);
  // CLOSE_UNIT stands first in the condition so that the unit is closed even after a failed write;
  // its own failure counts only when nothing failed earlier.
  if (CLOSE_UNIT(unit) != 0 && st == 0) st = kIoErrWrite;
  if (st == 0) st = place_finished_file(temp, name);
  if (st != 0) {
    // The earlier file of the name stays; the line names the file and the
    // system's reason.
    const std::string reason = last_write_reason();
    (void)write_line(6, " Error when writing " + name + (reason.empty() ? std::string() : ": " + reason));
    spoil_held_file(name);
    remove_own_file(os_path(temp));
    return 1;
  }
  return 0;
}

int LesSDDPUkefil(std::int32_t n, std::int32_t first, std::int32_t last, std::span<const std::int32_t> modules,
                  std::string_view stem, std::string_view prefix, std::int32_t& first_read, std::int32_t& last_read,
                  std::int32_t& code, std::span<double> values) {
  // 100000 with 0 forms an empty week range, so a caller looping from first_read to last_read does
  // nothing after a failure.
  first_read = 100000;
  last_read = 0;
  const std::int64_t per_week = std::max<std::int32_t>(n, 0);
  const std::size_t wanted = static_cast<std::size_t>(per_week * weeks_of(first, last));
  // Limits the zeroing to what the span holds, because fail() also runs when the span is shorter
  // than wanted.
  const std::size_t filled = std::min(wanted, values.size());
  const auto zeros = [&] { std::fill(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(filled), 0.0); };
  const auto fail = [&] {
    zeros();
    first_read = 100000;
    last_read = 0;
    return 1;
  };
  if (values.size() < wanted || static_cast<std::int64_t>(modules.size()) < per_week) return fail();

  const std::string name = ukefil_navn(prefix, stem);
  const int unit = FREE_UNIT();
  // The function has many early returns and no explicit close, so the unit's release rests on this
  // object's lifetime.
  UnitCloser closer(unit);
  if (opeseq(unit, name, "OLD", "READ") != 0) return fail();
  ListReader in(unit_lines(unit), name);

  std::int32_t file_n = 0, file_first = 0, file_last = 0, file_code = 0;
  if (in.read(file_n, file_first, file_last, file_code) != 0) return fail();
  // Set before the module count is compared, so the caller gets the code even from a file that is
  // then refused.
  code = file_code;
  if (file_n != n) return fail();
  for (std::int64_t j = 0; j < per_week; ++j) {
    std::int32_t number = 0;
    // The values carry no module number of their own, so the same modules in another order would
    // give volumes to the wrong reservoirs.
    if (in.read(number) != 0 || number != modules[static_cast<std::size_t>(j)]) return fail();
  }

  // Needed when the file does not cover the request: for weeks 10..14 and a file ending in week
  // 12, the columns of weeks 13 and 14 are not read below and keep these zeros.
  if (first < file_first || last > file_last) zeros();
  std::vector<double> row(static_cast<std::size_t>(per_week));
  std::int32_t week = 0;
  // Earlier weeks of the file: skipped, the last must be week first - 1.
  for (std::int64_t skip = static_cast<std::int64_t>(first) - file_first; skip > 0; --skip) {
    // Each skipped week is read in full to move the reader past it. With a file from week 5 and
    // first = 8, three rows are read and the last must carry week 7.
    if (in.read(week, std::span<double>(row)) != 0) return fail();
    if (skip == 1 && week != first - 1) return fail();
  }
  const std::int32_t end = std::min(last, file_last);
  for (std::int32_t w = first; w <= end; ++w) {
    const auto column = values.subspan(static_cast<std::size_t>((static_cast<std::int64_t>(w) - first) * per_week),
                                       static_cast<std::size_t>(per_week));
    // A file that starts after first is refused here, since its first line carries a later week.
    // Columns already filled are zeroed again by fail().
    if (in.read(week, column) != 0 || week != w) return fail();
  }
  first_read = first;
  last_read = end;
  return 0;
}

bool AkkumulerUkeverdier(std::int32_t n, std::int32_t first, std::int32_t last, const PArray<double, 4>& magvol,
                         std::int32_t scenarios, std::int32_t price_scenarios, std::span<const std::int32_t> rows,
                         std::span<double> trajectory) {
  if (last < first - 1 || n < 1 || scenarios < 1 || price_scenarios < 1) return true;
  // There is one plane more than there are weeks: weeks 1..3 give T = 3 and planes 0..3, so n = 2
  // needs 8 places. With last = first - 1 only plane 0 is averaged.
  const std::int32_t planes = last - first + 1;  // T; planes 0..T
  const std::int64_t need = static_cast<std::int64_t>(n) * (planes + 1);
  if (static_cast<std::int64_t>(rows.size()) < n || static_cast<std::int64_t>(trajectory.size()) < need) return false;
  if (!magvol.has_storage() || magvol.lower(2) > 1 || magvol.upper(2) < scenarios || magvol.lower(3) > 1 ||
      magvol.upper(3) < price_scenarios || magvol.lower(4) > 0 || magvol.upper(4) < planes)
    return false;
  // Rows are all checked before the first sum is stored, so a refusal leaves the trajectory
  // unchanged.
  for (std::int32_t j = 0; j < n; ++j) {
    const std::int32_t r = rows[static_cast<std::size_t>(j)];
    if (r < magvol.lower(1) || r > magvol.upper(1)) return false;
  }
  // Multiplied as double, so large scenario counts cannot overflow 32 bits.
  const double count = static_cast<double>(scenarios) * price_scenarios;
  for (std::int32_t t = 0; t <= planes; ++t) {
    for (std::int32_t j = 0; j < n; ++j) {
      const std::int32_t r = rows[static_cast<std::size_t>(j)];
      double sum = 0.0;
      for (std::int32_t p = 1; p <= price_scenarios; ++p)
        for (std::int32_t s = 1; s <= scenarios; ++s) sum += magvol(r, s, p, t);
      trajectory[static_cast<std::size_t>(static_cast<std::int64_t>(t) * n + j)] = sum / count;
    }
  }
  return true;
}

}  // namespace vardolin
