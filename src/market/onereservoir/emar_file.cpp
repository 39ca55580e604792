// Writing, reading and deleting the restriction files of the one-reservoir
// model.
#include "market/onereservoir/emar_file.hpp"

#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <vector>

namespace vardolin {

namespace {

void say(std::string_view line) { console_write_line(line); }

// An empty line, every line after one blank, an empty line.
void block(std::initializer_list<std::string> lines) {
  say("");
  for (const std::string& line : lines) say(" " + line);
  say("");
}

const std::string kWriteHeading = "Feil ved utskrift til resultatfil for Enmagasin restriksjoner. ";
const std::string kReadHeading = "Feil ved lesing av resultatfil for Enmagasin restrikasjoner. ";

std::string week_label(std::int32_t week) { return "Linje: " + format_i(week, 4); }

// The four limits (or totals) of one line, each F17.4 followed by ",".
void append_values(std::string& line, std::initializer_list<float> values) {
  for (float v : values) {
    append_f(line, v, 17, 4);
    line += ",";
  }
}

// Derives the limits and writes the file under a temporary name renamed
// into place (process 0's part of the write).
int write_file(std::int32_t weeks, std::int32_t years, std::string_view watercourse, const std::string& name,
               const Enmaggrenseleser& read_limits) {
  // A negative week count is taken as 0, which gives a file with just the heading and the totals.
  const auto n = static_cast<std::size_t>(std::max(weeks, 0));
  std::vector<float> max_res(n, 0.0F);
  std::vector<float> min_res(n, 0.0F);
  std::vector<float> max_prod(n, 0.0F);
  std::vector<float> min_prod(n, 0.0F);
  float total_res = 0.0F;
  float total_prod = 0.0F;
  // The reader takes a non-const string, so it gets a copy of its own that it may change.
  std::string source(trimmed(watercourse));
  if (!read_limits) return 1;
  const int status =
      read_limits(source, static_cast<std::int32_t>(n), years, max_res, min_res, max_prod, min_prod, total_res, total_prod);
  // Nothing has been opened yet, so a failing reader leaves no temporary file and an existing
  // restriction file stays as it was.
  if (status != 0) return status;

  // The temporary file lies beside the final one, so the rename stays within one folder and the
  // final name never shows a half-written file.
  const std::string temporary = name + ".tmp";
  const int unit = FREE_UNIT();
  if (opeseq(unit, temporary, "REPLACE", "WRITE") != 0) {
    block({"Feil ved }pning av resultatfil for Enmagasin restriksjoner. ", "Navn: " + name});
    return 1;
  }
  // Shared exit for failed writes: closing with DELETE removes the temporary file before the
  // message is shown.
  auto fail = [&](std::initializer_list<std::string> lines) {
    (void)CLOSE_UNIT(unit, "DELETE");
    block(lines);
    return 1;
  };
  if (write_line(unit, " 'Uke ','Maks.mag. (GWh)','Min.mag. (GWh) ','Maks.prod. (MW)','Min.prod. (MW)'") != 0)
    return fail({kWriteHeading, "F/rste linje med overskrifter.", "Navn: " + name});
  // The zeros fill the two minimum columns, so this line has as many columns as a week line.
  // LesEnmagRestriksjoner reads them into a dummy.
  std::string line = " 'Tot ',";
  append_values(line, {total_res, 0.0F, total_prod, 0.0F});
  if (write_line(unit, line) != 0) return fail({kWriteHeading, "Andre linje med /vre grenser.", "Navn: " + name});
  for (std::size_t i = 0; i < n; ++i) {
    const auto week = static_cast<std::int32_t>(i + 1);
    line = "   ";
    append_i(line, week, 4);
    line += ",";
    append_values(line, {max_res[i], min_res[i], max_prod[i], min_prod[i]});
    if (write_line(unit, line) != 0) return fail({kWriteHeading, "Navn: " + name, week_label(week)});
  }
  // A failed close counts as a failed write, since output may still be pending until then. The
  // file is then removed by its path, and that outcome does not change the status.
  if (CLOSE_UNIT(unit) != 0) {
    std::error_code ignored;
    std::filesystem::remove(os_path(temporary), ignored);
    block({kWriteHeading, "Navn: " + name, week_label(static_cast<std::int32_t>(n))});
    return 1;
  }
  std::error_code error;
  std::filesystem::rename(os_path(temporary), os_path(name), error);
  if (error) {
    std::filesystem::remove(os_path(temporary), error);
    block({"Feil ved }pning av resultatfil for Enmagasin restriksjoner. ", "Navn: " + name});
    return 1;
  }
  return 0;
}

// The rank starts at 0, so a process whose rank is not filled in acts as process 0 and does the
// writing.
int own_rank() {
  int rank = 0;
  (void)mpi_world_rank(rank);
  return rank;
}

}  // namespace

std::string EnmagFilnavn(std::string_view vassdragsfil) {
  std::string_view bare = trimmed_both(vassdragsfil);
  // The folder goes first, so that a dot in a folder name is not taken for the extension:
  // "C:\data.v1\VASSDRAG" gives "VASSDRAG.EMAR".
  if (const std::size_t folder_end = bare.find_last_of("\\/"); folder_end != std::string_view::npos)
    bare = bare.substr(folder_end + 1);
  // Only the last extension is cut, so "A.B.DETD" gives "A.B.EMAR". A dot in first place is kept
  // as part of the name.
  if (const std::size_t dot = bare.rfind('.'); dot != std::string_view::npos && dot > 0) bare = bare.substr(0, dot);
  // Also reached when the path ends in a separator and so names no file.
  if (bare.empty()) return {};
  return std::string(bare) + ".EMAR";
}

int SkrivEnmagRestriksjoner(std::int32_t uker, std::int32_t aar, std::string_view vassdragsfil,
                            std::string_view restriksjonsfil, const Enmaggrenseleser& les_grenser) {
  // This return comes before the barrier, so the processes must agree on whether the name is
  // blank; otherwise some would wait for others that never arrive.
  if (TRIMLEN(vassdragsfil) == 0) return 0;
  const std::string name(trimmed(restriksjonsfil));
  const int rank = own_rank();
  int status = 0;
  if (rank == 0) status = write_file(uker, aar, vassdragsfil, name, les_grenser);
  // Process 0 comes here even when its write failed, which releases the others. An earlier status
  // is kept over a barrier failure.
  if (mpi_barrier() != 0 && status == 0) status = 1;
  // The status of process 0 is not sent round; the others judge the outcome by whether the file
  // exists.
  if (rank != 0 && status == 0 && !std::filesystem::exists(os_path(name))) status = 1;
  return status;
}

int LesEnmagRestriksjoner(std::int32_t uker, std::string_view vassdragsfil, float& total_magasin,
                          float& total_produksjon, std::span<float> maks_magasin, std::span<float> min_magasin,
                          std::span<float> maks_produksjon, std::span<float> min_produksjon) {
  const std::string name = EnmagFilnavn(vassdragsfil);
  const auto n = static_cast<std::size_t>(std::max(uker, 0));
  if (maks_magasin.size() < n || min_magasin.size() < n || maks_produksjon.size() < n || min_produksjon.size() < n) {
    block({kReadHeading, "Navn: " + name, "Tabellene har ikke plass til " + std::to_string(n) + " uker."});
    return 1;
  }
  const int unit = FREE_UNIT();
  // The empty name is tested first, so no open is tried without a name.
  if (name.empty() || opeseq(unit, name, "OLD", "READ") != 0) {
    block({"Feil ved }pning av resultatfil for Enmagasin restrikasjoner. ", "Navn: " + name});
    return 1;
  }
  ListReader reader(unit_lines(unit), name);
  std::string heading;
  float ignored = 0.0F;
  // The first read takes one text from the heading line, so the scheme relies on the next read
  // starting at the line of totals.
  if (reader.read(heading) != 0 ||
      reader.read(heading, total_magasin, ignored, total_produksjon, ignored) != 0) {
    (void)CLOSE_UNIT(unit);
    block({kReadHeading, "F/rste linje med /vre grenser.", "Navn: " + name});
    return 1;
  }
  for (std::size_t i = 0; i < n; ++i) {
    std::int32_t week = 0;
    // Values go straight into the caller's tables, while the week number is read just to step past
    // its column.
    if (reader.read(week, maks_magasin[i], min_magasin[i], maks_produksjon[i], min_produksjon[i]) != 0) {
      (void)CLOSE_UNIT(unit);
      block({kReadHeading, "Navn: " + name, week_label(static_cast<std::int32_t>(i + 1))});
      return 1;
    }
  }
  (void)CLOSE_UNIT(unit);
  return 0;
}

int HentEnmagRestriksjoner(std::int32_t uker, std::int32_t aar, std::string_view vassdragsfil,
                           const Enmaggrenseleser& les_grenser, float& total_magasin, float& total_produksjon,
                           std::span<float> maks_magasin, std::span<float> min_magasin,
                           std::span<float> maks_produksjon, std::span<float> min_produksjon) {
  const std::string name = EnmagFilnavn(vassdragsfil);
  const bool exists = !name.empty() && std::filesystem::exists(os_path(name));
  // Every process has looked before process 0 may write.
  (void)mpi_barrier();
  int status = 0;
  // Process 0 acts on its own test of the file. A blank name writes nothing here and then fails in
  // the read below.
  if (own_rank() == 0 && !exists && TRIMLEN(vassdragsfil) != 0)
    status = write_file(uker, aar, vassdragsfil, name, les_grenser);
  // The others pass this barrier after process 0 has renamed the file into place, so they do not
  // look for it too early. If the write failed, they go on and fail at the open instead.
  if (mpi_barrier() != 0 && status == 0) status = 1;
  if (status != 0) return status;
  return LesEnmagRestriksjoner(uker, vassdragsfil, total_magasin, total_produksjon, maks_magasin, min_magasin,
                               maks_produksjon, min_produksjon);
}

int SlettEnmagFiler() {
  namespace fs = std::filesystem;
  bool failed = false;
  std::error_code error;
  fs::directory_iterator it(fs::current_path(error), error);
  if (error) failed = true;
  // Paths are gathered first and deleted afterwards, because it is unspecified whether a running
  // directory iterator notices files removed under it.
  std::vector<fs::path> doomed;
  for (; !failed && it != fs::directory_iterator(); it.increment(error)) {
    if (error) {
      failed = true;
      break;
    }
    std::error_code status_error;
    // symlink_status describes the link itself, so a link to a regular file is skipped.
    const fs::file_status status = it->symlink_status(status_error);
    if (status_error || !fs::is_regular_file(status)) continue;
    std::string extension = it->path().extension().string();
    // The cast to unsigned char matters: toupper is undefined for negative char values, which
    // letters outside ASCII can give.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (extension == ".EMAR") doomed.push_back(it->path());
  }
  // A failed increment turns the iterator into the end iterator and ends the loop before the test
  // inside it runs, so the error is picked up here.
  if (error) failed = true;
  for (const fs::path& p : doomed) {
    std::error_code remove_error;
    // remove returns false without an error when the file is already gone, and that counts as a
    // failure too. The loop still goes on to the remaining files.
    if (!fs::remove(p, remove_error) || remove_error) failed = true;
  }
  if (!failed) return 0;
  say("");
  say("");
  say(" Warning.");
  say(" Error deleting internal one reservoir files with suffix EMAR. This may involve strategy calculations being "
      "undertaken ");
  say(" the lastchanges for revisions (REVISJONSPLAN.STAS).");
  say("");
  say("");
  return -1;
}

}  // namespace vardolin
