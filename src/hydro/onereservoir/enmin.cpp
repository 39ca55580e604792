// The ENMIN reader.
#include "hydro/onereservoir/enmin.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "config/environment/environment.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {

namespace {

constexpr std::size_t kNavnebredde = 18;

// Only the lowest bit counts: a switch value of 3 is on, 2 is off.
bool tillegg() { return (Miljobrytere.Tilleggsbryter & 1) != 0; }

}  // namespace

int LesEnminFil(std::string_view navn, std::int32_t N, std::span<float> tabell) {
  std::string fil(navn);
  BUILD_FILENAME(fil, "", "ENMIN");
  if (fil.size() > kNavnebredde) fil.resize(kNavnebredde);
  const std::string vist(trimmed_both(fil));

  if (!FILE_EXISTS(fil)) {
    if (tillegg()) {
      console_write_line(list_line("WARNING: ", vist, " file does not exist. Will use default values instead."));
    }
    return kEnminMangler;
  }
  const int unit = FREE_UNIT();
  // Unit 0 means that none was free, and the open is then not tried; both cases give the same
  // status.
  if (unit == 0 || opeseq(unit, fil, "OLD", "READ") != 0) {
    console_write_line(list_line("ERROR: Failed to open existing ENMIN file: ", vist));
    return kEnminApneFeil;
  }
  UnitCloser lukker(unit);
  if (tillegg()) console_write_line(list_line("WARNING: Reading ENMIN values from file: ", vist));

  ListReader leser(unit_lines(unit), fil);
  std::int32_t n = 0;
  if (leser.read(n) != 0 || n < 1) {
    console_write_line(list_line("ERROR: Failed to read number of weeks from ENMIN file: ", vist));
    return kEnminAntallFeil;
  }
  // The whole file goes into these buffers first, so a bad line late in the file leaves the table
  // as it was.
  std::vector<std::int32_t> uker(static_cast<std::size_t>(n));
  std::vector<float> verdier(static_cast<std::size_t>(n));
  for (std::int32_t i = 1; i <= n; ++i) {
    const auto iu = static_cast<std::size_t>(i - 1);
    if (leser.read(uker[iu], verdier[iu]) != 0) {
      console_write_line(list_line("ERROR: Failed to read ENMIN value for week number ", i, " from file: ", vist));
      return kEnminUkeFeil;
    }
  }

  const std::int32_t uker_i_tabell = std::min<std::int32_t>(N, static_cast<std::int32_t>(tabell.size()));
  auto sett = [&](std::int32_t w, float v) {
    if (w >= 1 && w <= uker_i_tabell) tabell[static_cast<std::size_t>(w - 1)] = v;
  };
  // The zeros also cover the first week given, whose own value follows in the next loop: with
  // first week 5, weeks 1 to 5 become 0 and week 5 is then set again.
  if (uker[0] > 1) {
    for (std::int32_t w = 1; w <= std::min(uker[0], N); ++w) sett(w, 0.0f);
  }
  for (std::int32_t i = 0; i < n; ++i) {
    const auto iu = static_cast<std::size_t>(i);
    if (uker[iu] >= 1 && uker[iu] <= N) sett(uker[iu], verdier[iu]);
  }
  // This is the week on the last line of the file, not the highest week number in it.
  const std::int32_t L = uker.back();
  if (L < N - 1) {
    // Rising order lets copies feed later copies: with L = 52 and N = 156, week 53 takes week 1
    // and week 105 takes the newly filled week 53.
    for (std::int32_t j = std::max(L + 1, 1); j <= uker_i_tabell; ++j) {
      if (j - 52 >= 1) sett(j, tabell[static_cast<std::size_t>(j - 52 - 1)]);
    }
  }
  return kEnminLest;
}

}  // namespace vardolin
