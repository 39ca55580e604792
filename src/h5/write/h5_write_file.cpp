// Files and group paths of the HDF5 writing layer.
#include "h5/write/h5_write_file.hpp"

#include "h5/read/h5_read_group.hpp"
#include "h5/write/h5_error_report.hpp"
#include "h5/write/h5_write_compound.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "util/files/files.hpp"
#include "util/files/temporary_files.hpp"
#include "util/process/stop.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace vardolin {

namespace {

void ensure_registry(H5WriteLayer& layer) {
  if (!layer.h5w_registry.empty()) return;
  auto placeholder = std::make_shared<h5_file_entry>();
  placeholder->name = "fil_dummy";
  h5list_init(layer.h5w_registry, placeholder);
}

void start_library(H5WriteLayer& layer) {
  if (layer.library_started) return;
  layer.library_started = true;
  layer.h5w_hdferr = h5w_call(H5open());
  install_h5_error_report();
}

bool file_exists_on_disk(std::string_view file) {
  std::error_code ec;
  return std::filesystem::exists(os_path(file), ec);
}

// The entry found by name, or a fresh one (not yet registered).
std::shared_ptr<h5_file_entry> find_or_make(H5WriteLayer& layer, std::string_view file, bool& is_new) {
  auto node = h5reg_find(layer.h5w_registry, file);
  is_new = !node;
  if (node) return h5list_get<h5_file_entry>(*node);
  auto entry = std::make_shared<h5_file_entry>();
  entry->name = std::string(h5_trim(file));
  return entry;
}

// Steps 1 to 4 of opening or creating: the registry, the entry found or
// made (`is_new`), its lists, the library.
std::shared_ptr<h5_file_entry> prepare_entry(H5WriteLayer& layer, std::string_view file, bool& is_new) {
  ensure_registry(layer);
  auto entry = find_or_make(layer, file, is_new);
  h5_prepare_file_lists(*entry);
  start_library(layer);
  return entry;
}

// Set when the library failed to close a file (its last writes could not be
// flushed, a full disk): the library keeps such a file, and a second close
// of it, ours or the one of the library's own exit handler, crashes inside
// the library.
bool g_file_left_by_failed_close = false;

// Before the process exits every file and object of the library still open
// is closed. When a file's close has failed, the process ends at once
// instead, without the library's exit handler: the run's temporary files
// are removed (the earlier result files stay as they are) and the output is
// flushed.
void close_library_objects_at_exit(int exit_code) {
  if (exit_code != 0) quiet_h5_error_report();
  h5w_close_all_files();
  if (g_file_left_by_failed_close) {
    std::fflush(nullptr);
    remove_temporary_files_now();
    ::_exit(exit_code);
  }
  H5E_BEGIN_TRY {
    const ssize_t n = H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL);
    if (n > 0) {
      std::vector<hid_t> ids(static_cast<std::size_t>(n));
      const ssize_t got = H5Fget_obj_ids(H5F_OBJ_ALL, H5F_OBJ_ALL, static_cast<std::size_t>(n), ids.data());
      ids.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
      // The objects inside the files first, then the files.
      for (const hid_t id : ids) {
        switch (H5Iget_type(id)) {
          case H5I_DATASET: (void)H5Dclose(id); break;
          case H5I_GROUP: (void)H5Gclose(id); break;
          case H5I_DATATYPE: (void)H5Tclose(id); break;
          case H5I_ATTR: (void)H5Aclose(id); break;
          default: break;
        }
      }
      for (const hid_t id : ids)
        if (H5Iget_type(id) == H5I_FILE) (void)H5Fclose(id);
    }
  }
  H5E_END_TRY;
}

void register_entry(H5WriteLayer& layer, const std::shared_ptr<h5_file_entry>& entry) {
  add_exit_cleanup(close_library_objects_at_exit);
  ++layer.file_count;
  entry->sequence = layer.file_count;
  h5list_insert(layer.h5w_registry, layer.h5w_registry.first(), entry);
}

// Closes one registered file (steps after its pending tables were written).
// Every identifier of an open file is closed, whatever fails: a group left
// open would keep the file open in the library for the rest of the run. The
// close keeps the first failure it met (the flush's first); a clean close
// leaves 0.
void close_entry(H5WriteLayer& layer, const std::shared_ptr<h5_file_entry>& entry, int flush_failure) {
  int closes = 0;
  const bool closed = h5reg_close_file(layer.h5w_registry, entry->name, closes);
  if (closed && closes != 0) g_file_left_by_failed_close = true;
  if (!closed) {
    // Registered while the status was set: nothing of it was opened.
    h5list_free(entry->datasets);
    h5list_free(entry->compounds);
    h5list_free(entry->groups);
    entry->dataset_count = entry->compound_count = entry->group_count = 0;
    entry->name.clear();
    std::optional<h5_object_list<h5_file_entry>::node> node;
    for (auto it = layer.h5w_registry.nodes.begin(); it != layer.h5w_registry.nodes.end(); ++it) {
      if (*it == entry) node = it;
    }
    h5reg_remove(layer.h5w_registry, node);
  }
  layer.h5w_hdferr = flush_failure != 0 ? flush_failure : closes;
  --layer.file_count;
  entry->open = false;
  entry->file_id = 0;
}

// Writes the pending compound tables of the entry; returns the first failure
// the writes left (0 when none failed).
int flush_pending(const std::shared_ptr<h5_file_entry>& entry) {
  struct Pending {
    std::string group, name;
  };
  std::vector<Pending> pending;
  // Tables at the root of the file (empty group path) are pending as well.
  for (auto& table : entry->compounds.nodes) {
    if (table && table->row_count >= 1 && !h5_trim(table->name).empty()) {
      pending.push_back({table->group_path, table->name});
    }
  }
  int failure = 0;
  const std::string file = entry->name;
  // A table that could not be written is lost, also when an earlier failure
  // still in the status stopped its write: the close must not then report 0.
  for (const Pending& p : pending) {
    h5w_flush_compound(file, p.group, p.name);
    if (failure == 0 && h5w_hdferr() != 0) failure = h5w_hdferr();
  }
  return failure;
}

// True when every level of the path exists below the file (each level tested
// on its own; levels before the last are opened and registered).
bool levels_exist(h5_file_entry& file, std::string_view path) {
  const std::string p(h5_trim(path));
  const std::size_t first_slash = p.find('/');
  if (first_slash == std::string::npos || first_slash + 1 == p.size()) {
    return H5Lexists(file.file_id, p.c_str(), H5P_DEFAULT) > 0;
  }
  hid_t location = file.file_id;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = p.find('/', start);
    const std::string level = p.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (level.empty() || location <= 0) return false;
    if (H5Lexists(location, level.c_str(), H5P_DEFAULT) <= 0) return false;
    if (slash == std::string::npos || slash + 1 >= p.size()) return true;
    const std::string_view prefix = std::string_view(p).substr(0, slash);
    location = h5w_open_group_path(file, prefix);
    // A level that is no group (a dataset, say) has nothing below it: the
    // next level must not be looked for at the root instead.
    if (h5w_path_failed(file, prefix, location)) return false;
    start = slash + 1;
  }
}

void print_group_error(std::string_view prefix, std::string_view level) {
  h5w_print(std::string(prefix) + std::string(level));
}

// After an unlink: the entries of the removed object (a dataset at `parent`
// named `name`, or the group at `path` with everything registered below it)
// are forgotten, so a later write makes the object anew instead of writing
// into what is no longer in the file.
void forget_removed(h5_file_entry& file, hid_t parent, const std::string& name, const std::string& path) {
  std::vector<hid_t> groups;
  auto& group_nodes = file.groups.nodes;
  for (auto it = group_nodes.begin(); it != group_nodes.end();) {
    const auto& g = *it;
    const bool removed = it != group_nodes.begin() && g &&
                         (g->name == path || (g->name.size() > path.size() && g->name.starts_with(path) &&
                                              g->name[path.size()] == '/'));
    if (!removed) {
      ++it;
      continue;
    }
    if (g->group_id > 0) {
      groups.push_back(g->group_id);
      if (g->open) (void)H5Gclose(g->group_id);
    }
    --file.group_count;
    it = group_nodes.erase(it);
  }
  auto& dataset_nodes = file.datasets.nodes;
  for (auto it = dataset_nodes.begin(); it != dataset_nodes.end();) {
    const auto& d = *it;
    const bool removed = it != dataset_nodes.begin() && d &&
                         ((d->location_id == parent && h5_same_name(d->name, name)) ||
                          std::find(groups.begin(), groups.end(), d->location_id) != groups.end());
    if (removed) {
      --file.dataset_count;
      it = dataset_nodes.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

void h5w_drop_kept_slabs(std::string_view file) {
  auto entry = h5w_find_file(file);
  if (!entry) return;
  for (auto& d : entry->datasets.nodes) {
    if (!d) continue;
    if (d->slab_dataset_id > 0) (void)H5Dclose(d->slab_dataset_id);
    if (d->slab_space_id > 0) (void)H5Sclose(d->slab_space_id);
    d->slab_dataset_id = d->slab_space_id = 0;
  }
}

std::shared_ptr<h5_file_entry> h5w_find_file(std::string_view file) {
  H5WriteLayer& layer = h5w_layer();
  if (layer.h5w_registry.empty()) return nullptr;
  auto node = h5reg_find(layer.h5w_registry, file);
  if (!node || node == layer.h5w_registry.first()) return nullptr;
  return h5list_get<h5_file_entry>(*node);
}

namespace {

// Creates the HDF5 file `os_name` afresh: the name removed (a link planted
// there included), then created exclusively, which never follows a link;
// the file made is recorded as the run's own.
hid_t create_afresh(const std::string& os_name) {
  struct stat sb {};
  if (::lstat(os_name.c_str(), &sb) == 0 && !S_ISDIR(sb.st_mode)) (void)::unlink(os_name.c_str());
  const hid_t id = H5Fcreate(os_name.c_str(), H5F_ACC_EXCL, H5P_DEFAULT, H5P_DEFAULT);
  if (id < 0) return id;
  void* handle = nullptr;
  if (H5Fget_vfd_handle(id, H5P_DEFAULT, &handle) >= 0 && handle != nullptr) {
    note_made_file(os_name, *static_cast<int*>(handle));
  }
  return id;
}

}  // namespace

void h5w_open_file(std::string_view file) {
  H5WriteLayer& layer = h5w_layer();
  bool is_new = false;
  auto entry = prepare_entry(layer, file, is_new);
  if (layer.h5w_hdferr == 0 && !entry->open) {
    const std::string os_name = os_path(file);
    // A link at the name is never opened for writing: the file is made
    // afresh in its place.
    struct stat sb {};
    const bool link = ::lstat(os_name.c_str(), &sb) == 0 && S_ISLNK(sb.st_mode);
    const bool exists = !link && file_exists_on_disk(file);
    const hid_t id = exists ? H5Fopen(os_name.c_str(), H5F_ACC_RDWR, H5P_DEFAULT) : create_afresh(os_name);
    layer.h5w_hdferr = h5w_call(id);
    if (id < 0) {
      h5w_print((exists ? " Error opening HDF5 file: " : " Error creating HDF5 file: ") + std::string(h5w_strip(file)));
      return;
    }
    entry->file_id = id;
    entry->open = true;
  }
  if (is_new) register_entry(layer, entry);
}

void h5w_create_file(std::string_view file) {
  H5WriteLayer& layer = h5w_layer();
  bool is_new = false;
  auto entry = prepare_entry(layer, file, is_new);
  if (entry->open) return;  // already created or opened in this run: keep its contents
  if (layer.h5w_hdferr == 0) {
    const hid_t id = create_afresh(os_path(file));
    layer.h5w_hdferr = h5w_call(id);
    if (id < 0) {
      h5w_print(" Error creating HDF5: " + std::string(h5w_strip(file)) + ".");
      return;
    }
    entry->file_id = id;
    entry->open = true;
  }
  if (is_new) register_entry(layer, entry);
}

std::shared_ptr<h5_file_entry> h5w_file_or_create(std::string_view file) {
  auto entry = h5w_find_file(file);
  if (entry) {
    // Registered while the status was set: opened (or created) now.
    if (!entry->open) h5w_open_file(file);
    return entry;
  }
  h5w_create_file(file);
  return h5w_find_file(file);
}

std::shared_ptr<h5_file_entry> h5w_remembered_file(std::shared_ptr<h5_file_entry>& remembered,
                                                   std::string_view file) {
  // An entry registered while the status was set is not open: it goes
  // through h5w_file_or_create, which opens it once the status is clear.
  if (h5w_remembered(remembered, file) && remembered->open) return remembered;
  auto entry = h5w_file_or_create(file);
  if (entry) remembered = entry;
  return entry;
}

bool h5w_link_exists(std::string_view file, std::string_view path) {
  h5w_open_file(file);
  auto entry = h5w_find_file(file);
  if (!entry || entry->file_id <= 0) return false;
  return levels_exist(*entry, path);
}

void h5w_delete_object(std::string_view file, std::string_view group, std::string_view name) {
  H5WriteLayer& layer = h5w_layer();
  h5w_open_file(file);
  const std::string_view g = h5_trim(group);
  const std::string object = g == "/" ? std::string(h5_trim(name)) : std::string(g) + "/" + std::string(h5_trim(name));
  auto entry = h5w_find_file(file);
  if (!entry || entry->file_id <= 0) return;
  if (!levels_exist(*entry, object)) return;
  const std::string object_name(h5_trim(name));
  if (g == "/") {
    if (H5Lexists(entry->file_id, object_name.c_str(), H5P_DEFAULT) > 0) {
      layer.h5w_hdferr = h5w_call(H5Ldelete(entry->file_id, object_name.c_str(), H5P_DEFAULT));
      h5w_drop_kept_slabs(file);
      if (layer.h5w_hdferr == 0) forget_removed(*entry, entry->file_id, object_name, h5_normal_path(object_name));
    }
    return;
  }
  const std::string group_name(g);
  if (H5Lexists(entry->file_id, group_name.c_str(), H5P_DEFAULT) <= 0) return;
  const hid_t group_id = h5w_group_id(*entry, group_name);
  if (group_id >= 1) {
    layer.h5w_hdferr = h5w_call(H5Ldelete(group_id, object_name.c_str(), H5P_DEFAULT));
    h5w_drop_kept_slabs(file);
    if (layer.h5w_hdferr == 0) forget_removed(*entry, group_id, object_name, h5_normal_path(object));
  }
}

void h5w_close_file(std::string_view file) {
  H5WriteLayer& layer = h5w_layer();
  auto entry = h5w_find_file(file);
  if (!entry) return;
  const int failure = flush_pending(entry);
  close_entry(layer, entry, failure);
}

void h5w_close_all_files() {
  H5WriteLayer& layer = h5w_layer();
  std::vector<std::shared_ptr<h5_file_entry>> entries;
  bool first = true;
  for (auto& entry : layer.h5w_registry.nodes) {
    if (first) {  // the placeholder is not a file
      first = false;
      continue;
    }
    if (entry && !h5_trim(entry->name).empty()) entries.push_back(entry);
  }
  for (auto& entry : entries) {
    const int failure = flush_pending(entry);
    close_entry(layer, entry, failure);
  }
}

void h5w_flush_file_compounds(std::string_view file) {
  auto entry = h5w_find_file(file);
  if (entry) (void)flush_pending(entry);
}

namespace {

template <class E>
int find_index(std::span<const E> entries, std::string_view name) {
  const std::string_view wanted = h5w_strip(name);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (h5w_strip(entries[i].name) == wanted) return static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace

int h5w_find_dataset_index(std::span<const h5_dataset_entry> entries, std::string_view name) {
  return find_index(entries, name);
}

int h5w_find_compound_index(std::span<const h5_compound_entry> entries, std::string_view name) {
  return find_index(entries, name);
}

// ---- group paths --------------------------------------------------------------

namespace {

// Step 2 of opening a level whose entry is registered already.
void reopen_registered(h5_group_entry& group, std::string_view level) {
  H5WriteLayer& layer = h5w_layer();
  if (group.open) return;
  bool failed = layer.h5w_hdferr != 0;
  if (!failed) {
    const std::string name(level);
    const hid_t id = H5Gopen2(group.parent_id, name.c_str(), H5P_DEFAULT);
    layer.h5w_hdferr = h5w_call(id);
    if (id >= 0) group.group_id = id;
    failed = id < 0;
  }
  if (failed) print_group_error(" Error opening group: ", level);
  group.open = true;
}

// Step 3: a new entry, the group opened when it exists and created when not.
void register_new_group(h5_file_entry& file, std::string_view level, std::string path, hid_t location) {
  H5WriteLayer& layer = h5w_layer();
  ++file.group_count;
  auto group = std::make_shared<h5_group_entry>();
  group->file_id = file.file_id;
  group->parent_id = location;
  group->name = std::move(path);
  const std::string name(level);
  const htri_t exists = H5Lexists(location, name.c_str(), H5P_DEFAULT);
  layer.h5w_hdferr = h5w_call(exists);
  hid_t id = -1;
  if (exists > 0) {
    id = H5Gopen2(location, name.c_str(), H5P_DEFAULT);
  } else if (exists == 0) {
    const H5wOrderedAttributes gcpl(H5P_GROUP_CREATE);
    id = H5Gcreate2(location, name.c_str(), H5P_DEFAULT, gcpl.id(), H5P_DEFAULT);
  }
  if (exists >= 0) layer.h5w_hdferr = h5w_call(id);
  if (id >= 0) {
    group->group_id = id;
  } else {
    print_group_error(" Error creating group: ", level);
  }
  group->open = true;
  h5list_insert(file.groups, file.groups.first(), group);
}

}  // namespace

hid_t h5w_open_group_path(h5_file_entry& file, std::string_view path) {
  // Levels are what lies between the "/": a leading, doubled or trailing "/"
  // adds no empty level.
  const std::string p = h5_normal_path(path);
  if (p.empty()) return file.file_id;
  if (auto node = h5reg_find(file.groups, p)) {
    const hid_t id = h5list_get<h5_group_entry>(*node)->group_id;
    if (id != 0) return id;
  }
  // The deepest registered level.
  std::size_t b = p.rfind('/');
  hid_t prefix_id = 0;
  while (b != std::string::npos) {
    if (auto node = h5reg_find(file.groups, std::string_view(p).substr(0, b))) {
      const hid_t id = h5list_get<h5_group_entry>(*node)->group_id;
      if (id != 0) {
        prefix_id = id;
        break;
      }
    }
    b = b == 0 ? std::string::npos : p.rfind('/', b - 1);
  }
  const std::size_t c = b == std::string::npos ? 0 : b + 1;
  if (c >= p.size()) return prefix_id != 0 ? prefix_id : file.file_id;
  H5wFirstFailure failure;
  std::size_t start = c;
  for (;;) {
    const std::size_t slash = p.find('/', start);
    const std::string_view level =
        std::string_view(p).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (start == 0) {
      h5w_open_root_group(file, level);
    } else {
      h5w_open_group(file, level, std::string_view(p).substr(0, start - 1));
    }
    failure(h5w_hdferr());
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (failure.status != 0) h5w_hdferr() = failure.status;
  if (auto node = h5reg_find(file.groups, p)) {
    const hid_t id = h5list_get<h5_group_entry>(*node)->group_id;
    if (id != 0) return id;
  }
  return file.file_id;
}

bool h5w_path_failed(const h5_file_entry& file, std::string_view path, hid_t location) {
  return location == file.file_id && !h5_normal_path(path).empty();
}

void h5w_open_root_group(h5_file_entry& file, std::string_view level) {
  if (auto node = h5reg_find_in(file.groups, level, kH5FindLocationId, file.file_id)) {
    reopen_registered(*h5list_get<h5_group_entry>(*node), level);
    return;
  }
  register_new_group(file, level, std::string(h5_trim(level)), file.file_id);
}

void h5w_open_group(h5_file_entry& file, std::string_view level, std::optional<std::string_view> parent) {
  hid_t location = file.file_id;
  std::string path(h5_trim(level));
  if (parent) {
    if (auto node = h5reg_find(file.groups, *parent)) location = h5list_get<h5_group_entry>(*node)->group_id;
    path = std::string(h5_trim(*parent)) + "/" + path;
  }
  if (auto node = h5reg_find_in(file.groups, path, kH5FindLocationId, location)) {
    reopen_registered(*h5list_get<h5_group_entry>(*node), level);
    return;
  }
  register_new_group(file, level, std::move(path), location);
}

hid_t h5w_group_id(h5_file_entry& file, std::string_view path) {
  if (auto node = h5reg_find(file.groups, path)) return h5list_get<h5_group_entry>(*node)->group_id;
  return 0;
}

void h5w_open_or_create_group(std::string_view name, hid_t location, hid_t& group_id) {
  H5WriteLayer& layer = h5w_layer();
  const std::string n(h5_trim(name));
  const htri_t exists = H5Lexists(location, n.c_str(), H5P_DEFAULT);
  layer.h5w_hdferr = h5w_call(exists);
  hid_t id = -1;
  if (exists == 0) {
    const H5wOrderedAttributes gcpl(H5P_GROUP_CREATE);
    id = H5Gcreate2(location, n.c_str(), H5P_DEFAULT, gcpl.id(), H5P_DEFAULT);
  }
  if (exists > 0) id = H5Gopen2(location, n.c_str(), H5P_DEFAULT);
  if (exists >= 0) layer.h5w_hdferr = h5w_call(id);
  if (id >= 0) {
    group_id = id;
    return;
  }
  print_group_error(" Error creating group: ", name);
}

void h5w_reopen_group(std::string_view name, hid_t location, hid_t& group_id) {
  H5WriteLayer& layer = h5w_layer();
  if (layer.h5w_hdferr == 0) {
    const hid_t id = H5Gopen2(location, std::string(h5_trim(name)).c_str(), H5P_DEFAULT);
    layer.h5w_hdferr = h5w_call(id);
    if (id >= 0) {
      group_id = id;
      return;
    }
  }
  print_group_error(" Error opening group: ", name);
}

}  // namespace vardolin
