// Taking a result file in hand for the further writers.
#include "results/writers/writer_access.hpp"

#include "h5/read/h5_read_file.hpp"
#include "h5/resfile/resfile.hpp"
#include "results/enmres/enmres_state.hpp"
#include "util/currency/currency.hpp"
#include "util/files/files.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace vardolin {

// Prepares a result file for added writes by moving it from the reading layer to the writing
// layer, and supplies the blank trimming and price unit text that series attributes need.
void enmres_take_for_writing(std::string_view file) {
  EnmresState& s = enmres_state();
  if (s.read_open) {
    h5r_close_file(file);
    s.read_open = false;
  }
  s.write_open = true;
  std::error_code ec;
  if (std::filesystem::is_regular_file(os_path(file), ec)) {
    // Opening may change the status, so the caller's value is put back afterwards.
    const int kept = resfile_status();
    resfile_open(1, file);
    resfile_status() = kept;
  }
}

std::string enmres_price_unit() {
  const std::string& text = Valutaenhet.price_unit;
  return std::string(enmres_trim(std::string_view(text).substr(0, std::min<std::size_t>(text.size(), 7))));
}

std::string_view enmres_trim(std::string_view s) {
  const auto last = s.find_last_not_of(' ');
  // Only spaces are trimmed; a text of nothing but spaces becomes empty.
  return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

}  // namespace vardolin
