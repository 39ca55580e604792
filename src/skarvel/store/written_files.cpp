// The files the price-series tool wrote in this run (see written_files.hpp).
#include "skarvel/store/written_files.hpp"

#include <algorithm>
#include <vector>

#include "util/text/fixed_text.hpp"

namespace vardolin {

namespace {

// The one list the functions below share; it is created on first use and lasts until the process
// ends.
std::vector<std::string>& written() {
  static std::vector<std::string> files;
  return files;
}

}  // namespace

void skarvel_note_written(std::string_view file) {
  const std::string name(trimmed_both(file));
  std::vector<std::string>& w = written();
  // A repeated name keeps its first position in the list.
  if (std::find(w.begin(), w.end(), name) == w.end()) w.push_back(name);
}

std::string skarvel_closing_line(bool failed) {
  std::string line = failed ? " skarvel ended with an error and" : " skarvel";
  const std::vector<std::string>& w = written();
  // A failed run that wrote nothing gives " skarvel ended with an error and wrote no file".
  if (w.empty()) return line + " wrote no file";
  line += " wrote ";
  for (std::size_t k = 0; k < w.size(); ++k) line += (k > 0 ? ", " : "") + w[k];
  return line;
}

void skarvel_forget_written() { written().clear(); }

}  // namespace vardolin
