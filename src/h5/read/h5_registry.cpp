// Registry operations shared by the HDF5 reading and writing layers.
#include "h5/read/h5_registry.hpp"

#include "h5/read/h5_read_layer.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {

std::string_view h5_trim(std::string_view text) { return trimmed(text); }

bool h5_same_name(std::string_view a, std::string_view b) { return h5_trim(a) == h5_trim(b); }

bool h5_parent_test(const h5_group_entry& e, int mode, hid_t id) {
  switch (mode) {
    case kH5FindAnyParent: return true;
    case kH5FindOwnId: return e.group_id == id;
    case kH5FindLocationId: return e.parent_id == id;
    default: return false;
  }
}

bool h5_parent_test(const h5_dataset_entry& e, int mode, hid_t id) {
  switch (mode) {
    case kH5FindAnyParent: return true;
    case kH5FindOwnId: return e.own_id == id;
    case kH5FindLocationId: return e.location_id == id;
    default: return false;
  }
}

bool h5_parent_test(const h5_compound_entry& e, int mode, hid_t id) {
  switch (mode) {
    case kH5FindAnyParent: return true;
    case kH5FindOwnId: return e.own_id == id;
    case kH5FindLocationId: return e.location_id == id;
    default: return false;
  }
}

std::optional<h5_object_list<h5_column_entry>::node> h5reg_find_column(h5_object_list<h5_column_entry>& list,
                                                                        std::string_view column_name) {
  for (auto it = list.nodes.begin(); it != list.nodes.end(); ++it) {
    if (*it && h5_same_name((*it)->column_name, column_name)) return it;
  }
  return std::nullopt;
}

std::optional<h5_object_list<h5_compound_entry>::node> h5reg_find_compound(
    h5_object_list<h5_compound_entry>& list, std::string_view name, std::string_view group_path) {
  for (auto it = list.nodes.begin(); it != list.nodes.end(); ++it) {
    if (*it && h5_same_name((*it)->name, name) && h5_same_name((*it)->group_path, group_path)) return it;
  }
  return std::nullopt;
}

namespace {

template <class T>
void release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

void close_status(int& status, herr_t result) { status = result < 0 ? static_cast<int>(result) : 0; }

}  // namespace

void h5reg_free_columns(h5_object_list<h5_column_entry>& list) {
  for (auto& column : list.nodes) {
    if (!column) continue;
    release(column->int_values);
    release(column->real_values);
    release(column->double_values);
    release(column->text_values);
  }
}

namespace {

// One close of a list: while `status` is 0 (the list's rule), or always
// with kH5CloseEvery, keeping the first failure then.
void close_one(int& status, bool every, herr_t (*close)(hid_t), hid_t id) {
  if (id <= 0) return;
  if (every) {
    const int result = h5_status(close(id));
    if (status == 0) status = result;
  } else if (status == 0) {
    close_status(status, close(id));
  }
}

}  // namespace

void h5reg_close_entries(h5_object_list<h5_group_entry>& list, int& status, H5CloseRule rule) {
  const bool every = rule == kH5CloseEvery;
  for (auto& group : list.nodes) {
    if (!group) continue;
    if (group->open) close_one(status, every, H5Gclose, group->group_id);
    group->open = false;
  }
}

void h5reg_close_entries(h5_object_list<h5_dataset_entry>& list, int& status, H5CloseRule rule) {
  const bool every = rule == kH5CloseEvery;
  for (auto& ds : list.nodes) {
    if (!ds) continue;
    if (ds->open) {
      close_one(status, every, H5Dclose, ds->dataset_id);
      close_one(status, every, H5Sclose, ds->dataspace_id);
    }
    // What the hyperslab writes kept open is always closed: the file stays
    // open while any of its objects is.
    close_one(status, true, H5Dclose, ds->slab_dataset_id);
    close_one(status, true, H5Sclose, ds->slab_space_id);
    ds->slab_dataset_id = ds->slab_space_id = 0;
    ds->open = false;
    release(ds->extents);
    release(ds->counts);
    release(ds->starts);
  }
}

void h5reg_close_entries(h5_object_list<h5_compound_entry>& list, int& status) {
  (void)status;  // compound tables hold no library identifiers
  for (auto& table : list.nodes) {
    if (!table) continue;
    release(table->char_names);
    release(table->int_names);
    release(table->real_names);
    release(table->double_names);
    release(table->int_table);
    release(table->real_table);
    release(table->double_table);
    release(table->text_table);
    h5reg_free_columns(table->columns);
    h5list_free(table->columns);
  }
}

void h5_prepare_file_lists(h5_file_entry& entry) {
  if (entry.datasets.empty()) h5list_init(entry.datasets, std::make_shared<h5_dataset_entry>());
  if (entry.compounds.empty()) h5list_init(entry.compounds, std::make_shared<h5_compound_entry>());
  if (entry.groups.empty()) h5list_init(entry.groups, std::make_shared<h5_group_entry>());
}

bool h5reg_close_file(h5_object_list<h5_file_entry>& registry, std::string_view name, int& status) {
  auto node = h5reg_find(registry, name);
  if (!node) return false;
  std::shared_ptr<h5_file_entry> entry = h5list_get<h5_file_entry>(*node);
  if (!entry->open) return false;
  // Every identifier of the file is closed, whatever an earlier call left
  // in `status` and whatever close fails: a skipped close would leave the
  // identifier, and with it the file, open for the rest of the run. The
  // first failing close is kept; the file close decides when none failed.
  status = 0;
  h5reg_close_entries(entry->datasets, status, kH5CloseEvery);
  entry->dataset_count = 0;
  h5reg_close_entries(entry->compounds, status);
  entry->compound_count = 0;
  h5reg_close_entries(entry->groups, status, kH5CloseEvery);
  entry->group_count = 0;
  h5list_free(entry->datasets);
  h5list_free(entry->compounds);
  h5list_free(entry->groups);
  entry->name.clear();
  h5reg_remove(registry, node);
  if (entry->file_id > 0) {
    const int file_close = h5_status(H5Fclose(entry->file_id));
    if (status == 0) status = file_close;
  }
  entry->file_id = 0;
  entry->open = false;
  return true;
}

void h5reg_print_names(h5_object_list<h5_file_entry>& registry) {
  if (registry.size() < 2) return;
  for (auto& entry : registry.nodes) {
    if (entry) h5r_print(" " + std::string(h5_trim(entry->name)));
  }
}

}  // namespace vardolin
