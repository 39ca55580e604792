// Process-wide state of the HDF5 reading layer.
#include "h5/read/h5_read_layer.hpp"

#include "util/screen/console_sink.hpp"

namespace vardolin {

// Holds the reading layer's state in a function-local static built on first use; a reset closes
// the registry's open files, then assigns a fresh value into that same object, so references to
// the layer stay valid.
H5ReadLayer& h5r_layer() {
  static H5ReadLayer layer;
  return layer;
}

void reset_h5_read_layer() {
  H5ReadLayer& layer = h5r_layer();
  std::vector<std::string> names;
  // Names are copied out first because closing a file erases its registry node and blanks its
  // name, which would upset this loop.
  for (auto& entry : layer.h5r_registry.nodes) {
    if (entry && entry->open) names.push_back(entry->name);
  }
  for (const auto& name : names) {
    int status = 0;
    (void)h5reg_close_file(layer.h5r_registry, name, status);
  }
  const bool started = layer.library_started;
  layer = H5ReadLayer{};
  layer.library_started = started;
}

bool h5r_failed() {
  int& flag = h5r_hdferr();
  const bool failed = flag != 0;
  flag = 0;
  return failed;
}

void h5r_print(std::string_view line) { console_write_line(line); }

std::string h5_c_name(std::string_view name) { return std::string(h5_trim(name)); }

}  // namespace vardolin
