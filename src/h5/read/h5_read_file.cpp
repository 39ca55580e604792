// Opening, closing and testing HDF5 input files (read-only).
#include "h5/read/h5_read_file.hpp"

#include "h5/read/h5_read_group.hpp"
#include "h5/read/h5_read_layer.hpp"
#include "util/files/files.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace vardolin {

namespace {

// The name at the operating-system boundary: without trailing blanks, with
// the model's backslashes turned into "/" (a result file that is being
// built is read where it is being written).
std::string os_name(std::string_view file) { return os_path(h5_trim(file)); }

std::string_view strip_leading(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
  return s;
}

// The error_code overload reports trouble by returning false instead of throwing, so an unreadable
// directory counts as a missing file.
bool file_exists(std::string_view file) {
  std::error_code ec;
  return std::filesystem::exists(os_name(file), ec);
}

}  // namespace

void h5r_start_library() {
  H5ReadLayer& layer = h5r_layer();
  if (layer.library_started) return;
  // Set before the call, so H5open is tried once. A repeated call returns above and leaves
  // h5r_hdferr as it was.
  layer.library_started = true;
  layer.h5r_hdferr = h5_status(H5open());
}

std::shared_ptr<h5_file_entry> h5r_find_file(std::string_view file) {
  H5ReadLayer& layer = h5r_layer();
  auto node = h5reg_find(layer.h5r_registry, file);
  if (!node) return nullptr;
  auto entry = h5list_get<h5_file_entry>(*node);
  // A registered name is not enough: an entry that is not open gives null too, which makes
  // h5r_get_file_entry open the file again.
  return entry && entry->open ? entry : nullptr;
}

void h5r_open_file(std::string_view file) {
  H5ReadLayer& layer = h5r_layer();
  layer.h5r_hdferr = 0;
  // New entries are inserted at first() further down, so an empty registry gets an element to
  // insert at.
  if (layer.h5r_registry.empty()) {
    auto placeholder = std::make_shared<h5_file_entry>();
    placeholder->name = "fil_dummy";
    h5list_init(layer.h5r_registry, placeholder);
  }
  auto node = h5reg_find(layer.h5r_registry, file);
  std::shared_ptr<h5_file_entry> entry;
  if (node) {
    entry = h5list_get<h5_file_entry>(*node);
  } else {
    entry = std::make_shared<h5_file_entry>();
    entry->name = std::string(h5_trim(file));
  }
  // An open entry must be skipped here, because its lists hold the identifiers of groups already
  // opened.
  if (!entry->open) h5_prepare_file_lists(*entry);
  h5r_start_library();
  if (layer.h5r_hdferr != 0) return;
  if (entry->open) return;
  const std::string shown(strip_leading(h5_trim(file)));
  // Tested before H5Fopen so that a missing file gets its own message and code, apart from a file
  // that exists but cannot be opened.
  if (!file_exists(file)) {
    h5r_print(" HDF5 file does not exist: " + shown);
    layer.h5r_hdferr = kH5rNoFile;
    return;
  }
  const hid_t id = H5Fopen(os_name(file).c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  if (id < 0) {
    layer.h5r_hdferr = h5_status(id);
    h5r_print(" Error opening HDF5 file: " + shown);
    return;
  }
  // The entry is filled in and registered only after H5Fopen succeeded, so a failed open leaves no
  // entry that h5r_find_file would return.
  entry->file_id = id;
  entry->open = true;
  if (node) {
    h5list_put<h5_file_entry>(*node, entry);
  } else {
    h5list_insert(layer.h5r_registry, layer.h5r_registry.first(), entry);
  }
}

void h5r_close_file(std::string_view file) {
  H5ReadLayer& layer = h5r_layer();
  (void)h5reg_close_file(layer.h5r_registry, file, layer.h5r_hdferr);
}

bool h5r_object_exists(std::string_view file, std::string_view path) {
  if (!file_exists(file)) return false;
  const std::string_view raw = h5_trim(path);
  // Settled without opening the file: "/" gives true, while "A" gives false even if such a link
  // exists.
  if (raw.size() == 1) return raw == "/" || raw == ".";
  const std::string p = h5_normal_path(raw);
  if (p.empty()) return !raw.empty();  // a path of "/" levels only names the root
  h5r_open_file(file);
  auto entry = h5r_find_file(file);
  if (!entry || entry->file_id == 0) return false;
  H5ReadLayer& layer = h5r_layer();
  hid_t location = entry->file_id;
  std::size_t start = 0;
  // Each link is tested in its own parent, since H5Lexists fails when an intermediate level is
  // missing. For "A/B/C" this tests "A" in the file, opens "A", tests "B" there, opens "A/B" and
  // tests "C". The last level is not opened, so it may be a dataset. Empty levels are already
  // gone: "/A//B" is tested as "A/B".
  for (;;) {
    const std::size_t slash = p.find('/', start);
    const std::string level = p.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (layer.h5r_hdferr != 0) return false;
    const htri_t exists = H5Lexists(location, level.c_str(), H5P_DEFAULT);
    layer.h5r_hdferr = h5_status(exists);
    if (exists <= 0) return false;
    if (slash == std::string::npos) return true;
    // The whole prefix is passed, not just the level, because groups are registered under their
    // full path.
    location = h5r_open_group_path(*entry, p.substr(0, slash));
    if (location == 0) return false;
    start = slash + 1;
  }
}

bool h5r_object_missing(std::string_view file, std::string_view path, int& status) {
  if (h5r_object_exists(file, h5_trim(path))) return false;
  h5r_print(" Object does not exist:");
  h5r_print(" File                 : " + std::string(h5_trim(file)));
  h5r_print(" Object               : " + std::string(h5_trim(path)));
  status = kH5rMissing;
  return true;
}

std::shared_ptr<h5_file_entry> h5r_get_file_entry(std::string_view file) {
  // Looking first matters beyond speed: h5r_open_file clears h5r_hdferr, so an earlier failure
  // stays visible when the file is already open.
  if (auto entry = h5r_find_file(file)) return entry;
  h5r_open_file(file);
  return h5r_find_file(file);
}

void h5r_open_file_group(std::string_view file, std::string_view group, std::optional<std::string_view> parent) {
  H5ReadLayer& layer = h5r_layer();
  // The last file used is kept in the layer to spare a registry search. It must still be open and
  // carry the same name, otherwise the entry is looked up again and the file opened if needed.
  if (!layer.group_file || !layer.group_file->open || !h5_same_name(layer.group_file->name, file)) {
    layer.group_file = h5r_get_file_entry(file);
  }
  if (!layer.group_file) return;
  if (parent) {
    h5r_open_subgroup(*layer.group_file, group, *parent);
  } else {
    h5r_open_group(*layer.group_file, group);
  }
}

void h5r_open_group_at(std::string_view group, hid_t& group_id, hid_t location) {
  H5ReadLayer& layer = h5r_layer();
  // With a failure already pending no open is tried and only the message is printed. In both
  // failing cases group_id keeps the caller's value. A successful identifier is not registered
  // here, so h5r_close_file does not find it through the registry.
  if (layer.h5r_hdferr == 0) {
    const hid_t id = H5Gopen2(location, h5_c_name(group).c_str(), H5P_DEFAULT);
    layer.h5r_hdferr = h5_status(id);
    if (id >= 0) {
      group_id = id;
      return;
    }
  }
  h5r_print(" Read_Error opening group: ");
}

}  // namespace vardolin
