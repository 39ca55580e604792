// The timing table of the SDDP passes.
#include "sddp/loop/timing_table.hpp"

#include <utility>

#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"

namespace vardolin {

// Formats the pass timers as fixed-width text lines and, by mode, clears them or writes those
// lines to the console. Labels and values are paired in one local table, whose order is the print
// order and differs from the field order of Tidsbruk.
std::vector<std::string> tidsbruk_linjer(std::int32_t prosessnr, const Tidsbruk& tider) {
  // The labels as stored (36 characters, 37 for the model generation).
  const std::pair<const char*, double> rader[] = {
      {" Tid fram til start sluttsimulering", tider.FramTilSluttsim},
      {" Ventetid ved bakl. iterasjon", tider.VentetidBak},
      {" Tid overf\xF8re kutt", tider.Kuttoverforing},
      {" Tid for aa flytte magvol", tider.Magvolflytting},
      {" Tid i lpsol, fram", tider.LpsolFram},
      {" Tid i lpsol, fram, nymod", tider.LpsolFramNymod},
      {" Tid i lpsol, bak", tider.LpsolBak},
      {" Tid i lpsol, bak, nymod", tider.LpsolBakNymod},
      {" Tid modellgenerering", tider.Modellgenerering},
      {" Tid samanlagring kutt", tider.Kuttsammenslaing},
  };
  std::vector<std::string> lines;
  for (const auto& [label, sek] : rader) {
    std::string line = "  ";
    std::string felt = label;
    // Pads or cuts to exactly 40 characters, so the seconds line up: the 17 characters of " Tid i
    // lpsol, bak" get 23 blanks.
    felt.resize(40, ' ');
    line += felt;
    line += ' ';
    append_f(line, sek, 12, 4);
    line += "sek, pros ";
    append_i(line, prosessnr, 4);
    lines.push_back(std::move(line));
  }
  return lines;
}

void SkrivTidsbruk(std::int32_t modus, std::int32_t prosessnr, Tidsbruk& tider) {
  if (modus == 1) {
    // The reset replaces the whole record, so the one timer that must survive is saved first and
    // put back.
    const double keep = tider.FramTilSluttsim;
    tider = Tidsbruk{};
    tider.FramTilSluttsim = keep;
  } else if (modus == 2) {
    for (const std::string& line : tidsbruk_linjer(prosessnr, tider)) console_write_line(line);
  }
}

}  // namespace vardolin
