// The area connections of model.h5 (see connections_writer.hpp).
#include "skarvel/modelh5/connections_writer.hpp"

#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "skarvel/modelh5/model_file.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

#include <algorithm>

namespace vardolin {

namespace {
constexpr std::size_t kLinjeBredde = 40;
}

// Checks the lists, works on a copy of model.h5, removes the old group there, writes the count and
// the table, closes, and lets finish() decide whether the copy takes over. The poll after each
// step gathers failures in `steps`.
int SkrivOmraadeforbindelserH5(const Omraadeforbindelser& forbindelser) {
  const std::string file = modellfil_h5();
  // A negative count is treated as 0. Lists longer than the count are accepted, and the entries
  // beyond it are ignored.
  const std::int32_t n = std::max(forbindelser.Antall, 0);
  if (forbindelser.Omraader.size() < static_cast<std::size_t>(n) ||
      forbindelser.Linjer.size() < static_cast<std::size_t>(n)) {
    console_write_line(" error in the area connections: " + std::to_string(n) +
                       " connections, shorter lists; nothing written to : " + file);
    return 1;
  }
  ModelFileCopy copy(file);
  WriteSteps steps;
  if (!copy.ready()) {
    console_write_line(" error writing area connections to : " + file);
    return 1;
  }
  const std::string& target = copy.path();
  // Removing the whole group first keeps rows of an earlier, longer connection list from
  // surviving.
  SlettModellgruppeH5("area_connections", target);
  steps.poll("area_connections removed");
  resfile_write_int(1, target, "area_connections", "number_of_connection", n);
  steps.poll("number_of_connection");
  std::vector<std::int32_t> from;
  std::vector<std::int32_t> to;
  std::vector<std::string> lines;
  for (std::int32_t k = 0; k < n; ++k) {
    from.push_back(forbindelser.Omraader[static_cast<std::size_t>(k)][0]);
    to.push_back(forbindelser.Omraader[static_cast<std::size_t>(k)][1]);
    // Upper-cased as a whole field: blanks inside the identifier stay.
    std::string line = cut(forbindelser.Linjer[static_cast<std::size_t>(k)], kLinjeBredde);
    UPCASE(line);
    lines.push_back(line);
  }
  TableColumns table(target, "area_connections", "connections");
  table.ints("from_area", from);
  table.ints("to_area", to);
  table.texts("line_id", lines);
  table.write(steps);
  // The copy has to be closed before finish() puts it in place, and the close is polled so that
  // its failure also blocks the replacement.
  resfile_close(1, target);
  steps.poll("close");
  // A failed write leaves model.h5 as it was.
  if (copy.finish(!steps.failed())) return 0;
  console_write_line(" error writing area connections to : " + file);
  return 1;
}

}  // namespace vardolin
