// Writing and reading the start-reservoir file of series simulations.
#include "sddp/cutfile/start_states_file.hpp"

#include <limits>

#include "util/console/console_mode.hpp"
#include "util/files/files.hpp"
#include "util/files/record_file.hpp"
#include "util/files/units.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {
namespace {

// Values and record length for the counts; false when they do not fit.
bool sizes(std::int32_t V, std::int32_t T, std::int32_t S, std::size_t values, std::int64_t& record_bytes) {
  if (V < 0 || T < 0 || S < 0) return false;
  const std::int64_t n = static_cast<std::int64_t>(V) * T * S;
  if (n > (std::numeric_limits<int>::max() / 8) - 4 || static_cast<std::size_t>(n) != values) return false;
  record_bytes = (2 * n + 4) * 4;
  return true;
}

}  // namespace

std::string stmagserie_navn() {
  std::string name = "StmagSerie";
  BUILD_FILENAME(name, " ", "SDDP");
  return name;
}

int SkrivStmagSerie(std::int32_t V, std::int32_t T, std::int32_t S, std::span<const double> start) {
  std::int64_t length = 0;
  if (!sizes(V, T, S, start.size(), length)) return 1;
  DirectFileWriter out;
  if (out.begin(stmagserie_navn(), static_cast<int>(length)) != 0) return 1;
  RecordImage rec(12 + 8 * start.size());
  rec.put_i32(0, V);
  rec.put_i32(4, T);
  rec.put_i32(8, S);
  for (std::size_t i = 0; i < start.size(); ++i) rec.put_f64(12 + 8 * i, start[i]);
  if (out.write(1, rec) != 0 || out.commit() != 0) return 3;
  return 0;
}

int LesStmagSerie(std::int32_t V, std::int32_t T, std::int32_t S, std::span<double> start) {
  const std::string name = stmagserie_navn();
  // Every process reads the file; only process 0 tells the user why it
  // could not be used (and pauses), so a parallel run shows it once.
  const auto report = [&name](std::string_view text, int status) {
    if (is_master()) {
      (void)write_line(6, std::string(text) + fixed_width(name, 60));
      PAUSE_LINES(2);
    }
    return status;
  };
  std::int64_t length = 0;
  const bool fits = sizes(V, T, S, start.size(), length);
  DirectFileReader in;
  if (in.open(name, fits ? static_cast<int>(length) : 16) != 0) return report(" Cannot find ", 1);
  RecordImage counts(12);
  if (!fits || in.read(1, counts) != 0 || counts.i32(0) != V || counts.i32(4) != T || counts.i32(8) != S)
    return report(" Erroneous data on ", 2);
  RecordImage rec(12 + 8 * start.size());
  if (in.read(1, rec) != 0) return report(" Erroneous data on ", 2);
  for (std::size_t i = 0; i < start.size(); ++i) start[i] = rec.f64(12 + 8 * i);
  return 0;
}

}  // namespace vardolin
