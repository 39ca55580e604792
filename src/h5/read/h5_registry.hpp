// Registry of open HDF5 objects, shared by the reading and the writing layer.
//
// Each layer keeps one registry per process: a list of file entries whose
// first node is the placeholder "fil_dummy". Every file entry owns three
// lists (datasets, compound tables, groups), each starting with a placeholder
// record of blank name. New entries go directly after a list's first node, so
// the newest entry comes first after the placeholder; in a compound table's
// column list (which has no placeholder) the first column stays first and the
// later ones follow newest first.
//
// Names are full std::string keys of any length (no width cut). Two names
// match when they are equal after trailing blanks are removed, so an
// all-blank name finds a list's placeholder.
//
// Records are held by std::shared_ptr: removing a node never destroys a record
// that a layer still remembers (the "file entry used last"); closing a file
// blanks its entry's name so such a remembered entry never matches again.
//
// How the writing layer uses this: make the write registry with
// h5list_init(registry, placeholder "fil_dummy"); for a new file entry call
// h5_prepare_file_lists(), open or create the file, then h5list_insert after
// registry.first(); find entries with h5reg_find / h5reg_find_in (mode 102 for
// a group or dataset inside a parent location); close a file with
// h5reg_close_file(), which closes datasets, compounds and groups (in that
// order, every identifier whatever the status held), frees the lists, blanks the name, removes
// the node and closes the file.
#pragma once

#include <hdf5.h>

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// Name without trailing blanks (every code up to 32 counts as blank).
std::string_view h5_trim(std::string_view text);
// True when the two names are equal once trailing blanks are removed.
bool h5_same_name(std::string_view a, std::string_view b);

// A singly linked list of record references; a node with a null payload is
// skipped by every search. `node` stays valid until the node is removed.
template <class Entry>
struct h5_object_list {
  using Nodes = std::list<std::shared_ptr<Entry>>;
  using node = typename Nodes::iterator;

  Nodes nodes;

  bool empty() const { return nodes.empty(); }
  node first() { return nodes.begin(); }
  node end() { return nodes.end(); }
  std::size_t size() const { return nodes.size(); }
};

struct h5_dataset_entry;
struct h5_compound_entry;
struct h5_group_entry;
struct h5_column_entry;

// One HDF5 file of a registry (kind 1).
struct h5_file_entry {
  bool open = false;
  hid_t file_id = 0;
  std::string name;      // file name as the caller gave it; the registry key
  int sequence = 0;      // writing layer: 1, 2, 3, ... in order of registration
  int compound_count = 0;
  int group_count = 0;
  int dataset_count = 0;  // reading layer: raised by one per dataset read or shape query
  h5_object_list<h5_dataset_entry> datasets;
  h5_object_list<h5_compound_entry> compounds;
  h5_object_list<h5_group_entry> groups;
};

// One opened group (kind 2).
struct h5_group_entry {
  hid_t file_id = 0;
  hid_t parent_id = 0;  // the location the group was opened in
  hid_t group_id = 0;   // 0 when the opening failed
  std::string name;     // full path within the file; the registry key
  bool open = false;
};

// One dataset of the writing layer (kind 3); the read registry's dataset lists
// hold only their placeholder.
struct h5_dataset_entry {
  hid_t file_id = 0;
  hid_t own_id = 0;       // never filled
  hid_t location_id = 0;  // group of the dataset, or the file
  std::string name;
  bool exists = false;
  bool open = false;
  int rank = 0;
  std::vector<hsize_t> extents;  // fastest-varying dimension first
  std::vector<hsize_t> counts;   // next hyperslab write
  std::vector<hsize_t> starts;   // 0-based
  hid_t dataspace_id = 0;
  hid_t dataset_id = 0;
  hid_t memspace_id = 0;  // memory dataspace of a hyperslab write
  // The dataset and its file dataspace as the hyperslab writes keep them
  // open from their first write until the file is closed or the dataset
  // removed (0 when none is kept).
  hid_t slab_dataset_id = 0;
  hid_t slab_space_id = 0;
};

// One pending column of a compound table (kind 5; keyed by its table name).
struct h5_column_entry {
  std::string compound_name;
  std::string column_name;
  std::string type_tag;  // "I4", "I4(:)", "R4", "R4(:)", "R8", "R8(:)", "CH", "CH(:)"
  // Only the array of the column's own kind is filled.
  std::vector<std::int32_t> int_values;
  std::vector<float> real_values;
  std::vector<double> double_values;
  std::vector<std::string> text_values;
};

// A compound table collected column by column for writing (kind 4).
struct h5_compound_entry {
  hid_t file_id = 0;
  hid_t own_id = 0;
  hid_t location_id = 0;
  std::string name;
  std::string group_path;
  int rank = 0;
  int row_count = 0;
  h5_object_list<h5_column_entry> columns;  // no placeholder
  int char_columns = 0;
  int int_columns = 0;
  int real_columns = 0;
  int double_columns = 0;
  int direct_fill[4] = {0, 0, 0, 0};  // directly filled character, integer, real columns; spare
  // Work arrays filled when the table is written. Tables are rows by columns,
  // column-major: element (r, c) at (c - 1) * row_count + (r - 1).
  std::vector<std::string> char_names, int_names, real_names, double_names;
  std::vector<std::int32_t> int_table;
  std::vector<float> real_table;
  std::vector<double> double_table;
  std::vector<std::string> text_table;
};

// ---- List operations ----------------------------------------------------

// Makes a one-node list holding `payload` (which may be null).
template <class E>
void h5list_init(h5_object_list<E>& list, std::shared_ptr<E> payload) {
  list.nodes.clear();
  list.nodes.push_back(std::move(payload));
}

// Links a new node holding `payload` directly after `after`; returns it.
template <class E>
typename h5_object_list<E>::node h5list_insert(h5_object_list<E>& list, typename h5_object_list<E>::node after,
                                               std::shared_ptr<E> payload) {
  return list.nodes.insert(std::next(after), std::move(payload));
}

// Replaces the payload of a node.
template <class E>
void h5list_put(typename h5_object_list<E>::node node, std::shared_ptr<E> payload) {
  *node = std::move(payload);
}

// The record a node refers to (null when the node has none).
template <class E>
std::shared_ptr<E> h5list_get(typename h5_object_list<E>::node node) {
  return *node;
}

// The node after `node` in `list` (a node of that list), or none when
// `node` is the last node or the list's end position. Nodes without a
// payload are returned like any other: the walk is over links, not records.
template <class E>
std::optional<typename h5_object_list<E>::node> h5list_next(h5_object_list<E>& list,
                                                            typename h5_object_list<E>::node node) {
  if (node == list.end()) return std::nullopt;
  const auto next = std::next(node);
  if (next == list.end()) return std::nullopt;
  return next;
}

// Frees every node of the list; the records live on while referenced elsewhere.
template <class E>
void h5list_free(h5_object_list<E>& list) {
  list.nodes.clear();
}

// ---- Registry operations ------------------------------------------------

// The key each kind is found by.
inline const std::string& h5_entry_key(const h5_file_entry& e) { return e.name; }
inline const std::string& h5_entry_key(const h5_group_entry& e) { return e.name; }
inline const std::string& h5_entry_key(const h5_dataset_entry& e) { return e.name; }
inline const std::string& h5_entry_key(const h5_compound_entry& e) { return e.name; }
inline const std::string& h5_entry_key(const h5_column_entry& e) { return e.compound_name; }

// First node (placeholder included) whose record's key equals `name`.
template <class E>
std::optional<typename h5_object_list<E>::node> h5reg_find(h5_object_list<E>& list, std::string_view name) {
  for (auto it = list.nodes.begin(); it != list.nodes.end(); ++it) {
    if (*it && h5_same_name(h5_entry_key(**it), name)) return it;
  }
  return std::nullopt;
}

// Parent test of h5reg_find_in.
inline constexpr int kH5FindAnyParent = 100;   // name alone
inline constexpr int kH5FindOwnId = 101;       // group identifier / own identifier
inline constexpr int kH5FindLocationId = 102;  // parent identifier / location identifier

bool h5_parent_test(const h5_group_entry& e, int mode, hid_t id);
bool h5_parent_test(const h5_dataset_entry& e, int mode, hid_t id);
bool h5_parent_test(const h5_compound_entry& e, int mode, hid_t id);
// Files and columns match on the name alone.
inline bool h5_parent_test(const h5_file_entry&, int, hid_t) { return true; }
inline bool h5_parent_test(const h5_column_entry&, int, hid_t) { return true; }

// As h5reg_find; the record must also pass the parent test of `mode`
// (100 any parent, 101 own identifier, 102 parent/location identifier; any
// other mode never passes for groups, datasets and compound tables).
template <class E>
std::optional<typename h5_object_list<E>::node> h5reg_find_in(h5_object_list<E>& list, std::string_view name,
                                                              int mode, hid_t id) {
  for (auto it = list.nodes.begin(); it != list.nodes.end(); ++it) {
    if (*it && h5_same_name(h5_entry_key(**it), name) && h5_parent_test(**it, mode, id)) return it;
  }
  return std::nullopt;
}

// First column of the list whose column name equals `column_name`.
std::optional<h5_object_list<h5_column_entry>::node> h5reg_find_column(h5_object_list<h5_column_entry>& list,
                                                                        std::string_view column_name);

// First compound table with this name and this group path.
std::optional<h5_object_list<h5_compound_entry>::node> h5reg_find_compound(
    h5_object_list<h5_compound_entry>& list, std::string_view name, std::string_view group_path);

// Unlinks `node` from the list (never the first node) and clears the caller's
// reference. A node that is not in the list is left alone.
template <class E>
void h5reg_remove(h5_object_list<E>& list, std::optional<typename h5_object_list<E>::node>& node) {
  if (!node || list.nodes.empty()) return;
  for (auto it = std::next(list.nodes.begin()); it != list.nodes.end(); ++it) {
    if (it == *node) {
      list.nodes.erase(it);
      node.reset();
      return;
    }
  }
}

// Frees the value arrays of every column; columns and nodes stay.
void h5reg_free_columns(h5_object_list<h5_column_entry>& list);

// How h5reg_close_entries treats `status`.
enum H5CloseRule {
  kH5CloseWhileOk,  // an HDF5 close runs only while `status` is 0 and leaves its status there
  kH5CloseEvery,    // every identifier is closed; `status` keeps its first failure
};

// Closes every entry of one list of a file against the layer status (by
// default an HDF5 close runs only while `status` is 0 and leaves its status
// there); open flags are cleared and arrays freed in every case.
void h5reg_close_entries(h5_object_list<h5_group_entry>& list, int& status, H5CloseRule rule = kH5CloseWhileOk);
void h5reg_close_entries(h5_object_list<h5_dataset_entry>& list, int& status, H5CloseRule rule = kH5CloseWhileOk);
void h5reg_close_entries(h5_object_list<h5_compound_entry>& list, int& status);

// Gives each list of a file entry that is still missing its placeholder first
// node (dataset list, compound list, group list).
void h5_prepare_file_lists(h5_file_entry& entry);

// Closes the file of that name in `registry`: its datasets, compound tables
// and groups (counts set to 0), frees the three lists, blanks the name,
// removes the node and closes the file. Every identifier is closed whatever
// `status` held before (a skipped close would keep the file open); `status`
// ends as the first failing close, else 0. Returns false, touching nothing,
// when the name has no open entry.
bool h5reg_close_file(h5_object_list<h5_file_entry>& registry, std::string_view name, int& status);

// One line per file entry (placeholder included) when the list has more than
// one node.
void h5reg_print_names(h5_object_list<h5_file_entry>& registry);

}  // namespace vardolin
