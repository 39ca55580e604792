// The result-file interface's state and file-level operations.
#include "h5/resfile/resfile.hpp"

#include "h5/write/h5_write_file.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "util/files/files.hpp"

#include <filesystem>
#include <system_error>

namespace vardolin {

ResfileState& resfile_state() {
  static ResfileState state;
  return state;
}

void reset_resfile_state() { resfile_state() = ResfileState{}; }

bool resfile_exists(int sw, std::string_view file, std::string_view path) {
  if (sw != 1) return false;
  h5w_open_file(file);
  return h5w_link_exists(file, path);
}

void resfile_delete(int sw, std::string_view file, std::string_view group, std::string_view name) {
  if (sw != 1) return;
  h5w_delete_object(file, group, name);
}

void resfile_open(int sw, std::string_view file) {
  if (sw != 1) return;
  // The writing layer would create a missing file; a missing file is the
  // caller's to judge, so it is reported and nothing is made.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(os_path(file), ec)) {
    resfile_status() = 1;
    return;
  }
  h5w_open_file(file);
}

void resfile_close(int sw, std::string_view file) {
  if (sw != 1) return;
  h5w_close_file(file);
}

bool resfile_error() { return resfile_status() != 0 || h5w_failed(); }

}  // namespace vardolin
