// Reading the list of modules left out of the short-term export.
#include "stage/results/export_exclusion.hpp"

#include <algorithm>
#include <string>

#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {

int LesModIkkeITavo(std::int32_t& antall, std::span<std::int32_t> moduler, std::string_view file_name) {
  const std::string name(file_name);
  const int unit = FREE_UNIT();
  // The unit is closed by hand on this path because the closer does not exist yet. From its
  // construction on, every return closes the file.
  if (opeseq(unit, name, "OLD", "READ") != 0) {
    (void)CLOSE_UNIT(unit);
    return kTavoIngenFil;
  }
  UnitCloser closer(unit);
  // Clearing waits until the file is open, so that a missing file leaves the caller's numbers
  // alone.
  std::fill(moduler.begin(), moduler.end(), 0);

  ListReader reader(unit_lines(unit), name);
  // The first line is free text: a read without items passes over it.
  int status = reader.read();
  if (status == 0) status = reader.read(antall);
  if (status == 0 && antall > 0) {
    const auto n = static_cast<std::int32_t>(moduler.size());
    // The count is cut to the capacity before first() is called, since a span may not be asked for
    // more than it holds. With room for 100 and 120 announced, 100 are read and antall becomes
    // 100.
    if (antall > n) {
      const std::string varsel = "file " + name + ": " + std::to_string(antall) + " module numbers announced, only the first " +
                                 std::to_string(n) + " are read";
      console_write_line(" " + varsel);
      trace_add_warning(100, varsel);
      antall = n;
    }
    status = reader.read(moduler.first(static_cast<std::size_t>(antall)));
  }
  // A count of 0 or below also ends here as a successful read, with all numbers 0.
  if (status == 0) return kTavoLest;

  console_write_line("Feil ved lesing av modulnummer som ikke skal");
  console_write_line("inng} i Tavo kuttene fra filen \"mod_ikke_i_tavo.txt\".");
  console_write_line("Programmet fortsetter uten } ta bort moduler");
  console_write_line(" " + (reader.message().empty() ? name + ": read error" : reader.message()));
  return kTavoLesefeil;
}

}  // namespace vardolin
