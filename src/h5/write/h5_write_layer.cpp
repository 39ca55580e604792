// Process-wide state of the HDF5 writing layer.
#include "h5/write/h5_write_layer.hpp"

#include "util/screen/console_sink.hpp"

#include <limits>
#include <vector>

namespace vardolin {

// Keeps the writing layer's shared state in one object, built on first use, and offers the small
// helpers that work on it or beside it. The status functions read its sticky error code, and the
// reset closes what open entries hold before replacing the state.
H5WriteLayer& h5w_layer() {
  static H5WriteLayer layer;
  return layer;
}

H5wOrderedAttributes::H5wOrderedAttributes(hid_t plist_class) {
  const hid_t plist = H5Pcreate(plist_class);
  if (plist < 0) return;
  // The list reaches id_ only when both settings succeed; a half-configured one is closed here.
  if (H5Pset_attr_creation_order(plist, H5P_CRT_ORDER_TRACKED | H5P_CRT_ORDER_INDEXED) < 0 ||
      H5Pset_obj_track_times(plist, 0) < 0) {
    H5Pclose(plist);
    return;
  }
  id_ = plist;
}

H5wOrderedAttributes::~H5wOrderedAttributes() {
  if (id_ != H5P_DEFAULT) H5Pclose(id_);
}

int h5w_status() { return h5w_layer().h5w_hdferr; }

bool h5w_failed() { return h5w_layer().h5w_hdferr != 0; }

void reset_h5_write_layer() {
  H5WriteLayer& layer = h5w_layer();
  for (auto& entry : layer.h5w_registry.nodes) {
    if (!entry || !entry->open) continue;
    int status = 0;
    // Datasets close before groups and the file last, because an object left open can keep its
    // file open in HDF5.
    h5reg_close_entries(entry->datasets, status);
    status = 0;
    h5reg_close_entries(entry->groups, status);
    if (entry->file_id > 0) (void)H5Fclose(entry->file_id);
    entry->name.clear();
    entry->open = false;
    entry->file_id = 0;
  }
  // Carried over so that the next open does not start the library again.
  const bool started = layer.library_started;
  layer = H5WriteLayer{};
  layer.library_started = started;
}

void h5w_print(std::string_view line) {
  if (!line.empty() && line.front() == ' ') {
    console_write_line(line);
  } else {
    std::string out;
    out.reserve(line.size() + 1);
    out.push_back(' ');
    out.append(line);
    console_write_line(out);
  }
}

std::string_view h5w_strip(std::string_view text) {
  text = h5_trim(text);
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  return text;
}

bool h5w_remembered(const std::shared_ptr<h5_file_entry>& entry, std::string_view file) {
  // A reset blanks the names of open entries, so a pointer kept across it no longer matches.
  return entry && !h5_trim(entry->name).empty() && h5_same_name(entry->name, file);
}

std::int64_t h5w_element_count(const std::vector<hsize_t>& list, int rank) {
  constexpr auto kMost = static_cast<hsize_t>(std::numeric_limits<std::int64_t>::max());
  hsize_t n = 1;
  for (int d = 0; d < rank && static_cast<std::size_t>(d) < list.size(); ++d) {
    const hsize_t k = list[static_cast<std::size_t>(d)];
    if (k == 0) return 0;
    // Dividing first avoids overflow: {2^62, 4} saturates at the int64 maximum. Rank 0 gives 1.
    n = n > kMost / k ? kMost : n * k;
  }
  return static_cast<std::int64_t>(n);
}

}  // namespace vardolin
