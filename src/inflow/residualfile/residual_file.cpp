// Writer and reader of "residualstoy.dat".
#include "inflow/residualfile/residual_file.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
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

void say(std::string_view line) { (void)write_line(6, line); }

bool holds(const PArray<double, 3>& a, std::int64_t n1, std::int64_t n2, std::int64_t n3) {
  // Storage is tested first, so no extent is asked of an array that has not been allocated.
  return a.has_storage() && a.extent(1) >= n1 && a.extent(2) >= n2 && a.extent(3) >= n3;
}
// Callers count from 1 whatever the array's lower bounds are: with a lower bound of 0, i = 1
// reaches element 0.
double& at(PArray<double, 3>& a, std::int32_t i, std::int32_t j, std::int32_t k) {
  return a(a.lower(1) + i - 1, a.lower(2) + j - 1, a.lower(3) + k - 1);
}
double at(const PArray<double, 3>& a, std::int32_t i, std::int32_t j, std::int32_t k) {
  return a(a.lower(1) + i - 1, a.lower(2) + j - 1, a.lower(3) + k - 1);
}

void write_refused(std::string_view why) {
  say("");
  say(" Feil ved skriving av fil residualstoy.dat:");
  say(std::string(" ") + std::string(why));
  say("");
}

void read_failed(const std::string& name) {
  say("");
  say(" Feil ved lesing av residual fra");
  say(" " + fixed_width(name, 60));
  say("");
}

}  // namespace

int SkrivResidualfil(std::string_view filnavn, const PArray<double, 3>& Residualstoy, std::int32_t NSER,
                     std::int32_t NUKE, std::int32_t NSTOY, const PArray<std::int32_t, 1>& ses_merke) {
  const std::string name(trimmed(filnavn));
  std::error_code ec;
  // The error_code form does not throw, and a file that is not there is no error. This comes
  // before every check, so a refused call also leaves no old noise behind. ec is looked at again
  // after the writing.
  std::filesystem::remove(os_path(name), ec);

  if (NSER > kMaksResidualserier) {
    write_refused("Over" + format_i(kMaksResidualserier, 5) + " serier");
    return 1;
  }
  // Negative counts become 0 for the loops and the size checks, while the header line keeps the
  // numbers as given.
  const std::int32_t nser = std::max<std::int32_t>(NSER, 0);
  const std::int32_t nstoy = std::max<std::int32_t>(NSTOY, 0);
  const std::int32_t nuke = std::max<std::int32_t>(NUKE, 0);
  // Sizes are checked only for arrays that will be read: without series, alternatives or weeks the
  // noise array may be unallocated, and without weeks the marks may be too.
  if ((nser > 0 && nstoy > 0 && nuke > 0 && !holds(Residualstoy, nstoy, nser, nuke)) ||
      (nuke > 0 && (!ses_merke.has_storage() || ses_merke.extent(1) < nuke))) {
    write_refused("Residualstoy har for faa elementer");
    return 1;
  }

  // Every line first, so that a refused value leaves no file at all.
  std::vector<std::string> lines;
  std::string line;
  append_i(line, NUKE, 12);
  append_i(line, NSTOY, 12);
  lines.push_back(line);
  std::string field;
  for (std::int32_t w = 1; w <= nuke; ++w) {
    if (ses_merke(ses_merke.lower(1) + w - 1) == 0) continue;
    for (std::int32_t j = 1; j <= nstoy; ++j) {
      line = "  ";
      append_i(line, w, 5);
      append_i(line, j, 5);
      for (std::int32_t s = 1; s <= nser; ++s) {
        const double v = at(Residualstoy, j, s, w);
        field = format_f(v, 12, 4);
        // A leading blank proves that the field has room to spare. 12345.6789 takes 10 of the 12
        // characters and passes; -123456.7890 takes all 12 and would run into the number before
        // it. Values that are not finite are tested separately, since their text might be short
        // enough to leave a blank.
        if (!std::isfinite(v) || field.front() != ' ') {
          write_refused("Verdien fyller feltet F12.4: uke" + format_i(w, 5) + ", alternativ" + format_i(j, 5) +
                        ", serie" + format_i(s, 5));
          return 1;
        }
        line += field;
      }
      lines.push_back(line);
    }
  }

  // The suffix is added to the full name, so the temporary file lies in the same directory as the
  // final one.
  const std::string temp_name = name + ".tmp";
  const int unit = FREE_UNIT();
  const int status = opeseq_rw(unit, temp_name, "REPLACE");
  if (status != 0) {
    say("");
    say(" Feil ved aapning av fil residualstoy.dat");
    say(" " + fixed_width(name, 60));
    say("");
    return status;
  }
  bool ok = true;
  for (const std::string& l : lines) {
    if (write_line(unit, l) != 0) {
      ok = false;
      break;
    }
  }
  // The close counts as part of the writing, because buffered lines may first reach the disk here.
  // It also has to come before the file is put in place.
  if (CLOSE_UNIT(unit) != 0) ok = false;
  // Put in place only while the temporary file is the one written here.
  if (ok && place_finished_file(temp_name, name) != 0) ec = std::make_error_code(std::errc::io_error);
  // Any failure since the open ends here, and the temporary file is removed before the message.
  if (!ok || ec) {
    remove_own_file(os_path(temp_name));
    write_refused("Fila kunne ikke skrives");
    return 1;
  }
  return 0;
}

int LesResidualfil(PArray<double, 3>& Residualstoy, std::int32_t NSER, std::int32_t NSTOY, std::int32_t uker,
                   std::string_view filnavn) {
  const std::string name(trimmed(filnavn));
  const int unit = FREE_UNIT();
  const int open_status = opeseq(unit, name, "OLD", "READ");
  if (open_status != 0) {
    read_failed(name);
    return open_status;
  }
  // Failures after a successful open go through this helper, so the unit is closed on each of
  // those paths before the message is written.
  auto failed = [&](int status) {
    (void)CLOSE_UNIT(unit);
    read_failed(name);
    return status;
  };
  ListReader reader(unit_lines(unit), name);
  std::int32_t file_weeks = 0;
  std::int32_t file_nstoy = 0;
  if (reader.read(file_weeks, file_nstoy) != 0) return failed(1);
  // Records are placed by counting, so another number of alternatives would shift every record
  // after the first week. The usual lines come first, then the one with both counts.
  if (file_nstoy != NSTOY) {
    (void)failed(1);
    say(" Antall stoyalternativer i fila" + format_i(file_nstoy, 5) + " er ulikt tilsigsmodellens" +
        format_i(NSTOY, 5));
    say("");
    return 1;
  }
  // The smaller count wins: with uker = 52 and 30 weeks in the file, weeks 31 to 52 keep what the
  // array held for the model's series.
  const std::int32_t weeks = std::min(uker, file_weeks);
  const std::int32_t nser = std::max<std::int32_t>(NSER, 0);
  // The size check comes before anything is stored, so an array that is too small is left
  // unchanged.
  if (weeks > 0 && NSTOY > 0 && !holds(Residualstoy, NSTOY, nser, weeks)) return failed(1);

  // Series positions beyond the model's carry no noise.
  if (Residualstoy.has_storage()) {
    // This covers all weeks and alternatives the array has, not just those about to be read.
    for (std::int32_t w = 1; w <= Residualstoy.extent(3); ++w) {
      for (std::int32_t s = nser + 1; s <= Residualstoy.extent(2); ++s) {
        for (std::int32_t j = 1; j <= Residualstoy.extent(1); ++j) at(Residualstoy, j, s, w) = 0.0;
      }
    }
  }
  // The length sets how many values are asked of each record. The file does not tell its number of
  // series, so NSER must be the one used when it was written.
  std::vector<double> values(static_cast<std::size_t>(nser));
  for (std::int32_t w = 1; w <= weeks; ++w) {
    for (std::int32_t j = 1; j <= NSTOY; ++j) {
      std::int32_t week_read = 0;
      std::int32_t alt_read = 0;
      // A record is copied only after all of it has been read. On a failure the records before it
      // are already in the array, so the caller must not use the contents after a non-zero status.
      if (reader.read(week_read, alt_read, std::span<double>(values)) != 0) return failed(1);
      for (std::int32_t s = 1; s <= nser; ++s) at(Residualstoy, j, s, w) = values[static_cast<std::size_t>(s - 1)];
      if (week_read != w) say(list_line("IVEKEFEIL RESIDUALFIL", week_read, w));
      if (alt_read != j) say(list_line("IVEKEFEIL RESIDUALFIL", alt_read, j));
    }
  }
  (void)CLOSE_UNIT(unit);
  return 0;
}

int HentResidualstoy(std::int32_t RESSTOY, PArray<double, 3>& Residualstoy, std::int32_t NSER, std::int32_t NSTOY,
                     std::int32_t uker, std::string_view filnavn) {
  // Residualstoy is left as it was in this case; it is not cleared.
  if (RESSTOY == 0) return 0;
  return LesResidualfil(Residualstoy, NSER, NSTOY, uker, filnavn);
}

}  // namespace vardolin
