// Files and group paths of the HDF5 writing layer.
//
// Every operation names its file by its path text; the write registry finds
// the file's entry by the full name. A file stays open, with everything
// registered under it, until h5w_close_file names it; the close first writes
// the file's pending compound tables.
//
// While h5w_hdferr is non-zero no file is opened or created (the status is
// sticky for opening); a successful close leaves it 0.
//
// Group paths ("a/b/c", no leading "/") are opened or created level by
// level and every level is registered in the file's group list under its
// path from the root, so a later call finds it without touching the file.
// The empty path (and "/") stands for the file itself.
#pragma once

#include "h5/read/h5_registry.hpp"

#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace vardolin {

// Registers the file if needed and opens it (an existing file, read-write)
// or creates it (a new file). A failing open or create prints " Error opening
// HDF5 file: <name>" or " Error creating HDF5 file: <name>", leaves the
// library's status in h5w_hdferr and registers nothing new. An entry already
// open is left as it is.
void h5w_open_file(std::string_view file);

// Registers the file if needed and creates it, replacing an existing file of
// that name. A failure prints " Error creating HDF5: <name>." and registers
// nothing new.
void h5w_create_file(std::string_view file);

// The registered entry of the file, or null.
std::shared_ptr<h5_file_entry> h5w_find_file(std::string_view file);

// Closes the dataset identifiers that hyperslab writes keep open in the
// file's dataset entries. Called whenever a dataset or group of the file is
// removed: an entry under any name of the removed object would otherwise
// go on writing into it. The next slab write opens its dataset again.
void h5w_drop_kept_slabs(std::string_view file);

// The entry of the file, registering and creating the file (as
// h5w_create_file) when it is not registered; null when that fails. An entry
// registered while the status was set is opened now (as h5w_open_file).
std::shared_ptr<h5_file_entry> h5w_file_or_create(std::string_view file);

// The file entry an operation remembers between calls: `remembered` while
// its file is still registered under that name and open, else the entry of
// h5w_file_or_create, which is remembered from now on. Null when the file
// could not be registered.
std::shared_ptr<h5_file_entry> h5w_remembered_file(std::shared_ptr<h5_file_entry>& remembered,
                                                   std::string_view file);

// Opens the file for writing (h5w_open_file) and tells whether every level
// of the path exists; false when the file could not be opened or a level
// before the last is no group.
[[nodiscard]] bool h5w_link_exists(std::string_view file, std::string_view path);

// Opens the file for writing and unlinks <group>/<name> (<name> below the
// root when the group is "/") when it exists. An object in a group that is
// not registered is left alone. The layer forgets what it held of the removed
// object (its dataset entry, or the group and everything registered below
// it), so a later write makes it anew.
void h5w_delete_object(std::string_view file, std::string_view group, std::string_view name);

// Writes the file's pending compound tables, closes and releases everything
// registered under it and closes the file. An unregistered name: nothing.
void h5w_close_file(std::string_view file);

// h5w_close_file for every registered file.
void h5w_close_all_files();

// Writes the file's pending compound tables; the file stays open.
void h5w_flush_file_compounds(std::string_view file);

// 1-based position of the first entry whose name equals `name` (leading and
// trailing blanks ignored), 0 when none.
[[nodiscard]] int h5w_find_dataset_index(std::span<const h5_dataset_entry> entries, std::string_view name);
[[nodiscard]] int h5w_find_compound_index(std::span<const h5_compound_entry> entries, std::string_view name);

// ---- group paths ----------------------------------------------------------

// Id of the group the path names, opening or creating and registering each
// missing level; the file id for an empty path or "/". A level that fails
// prints " Error creating group: <level>" (status in h5w_hdferr) and stays
// registered with id 0; the path then gives the id of its deepest good level
// registered (or the file id).
hid_t h5w_open_group_path(h5_file_entry& file, std::string_view path);

// True when `location`, the result of h5w_open_group_path for a path that
// names a group, is the file itself: the path could not be resolved, and
// nothing may be written in its place at the root.
[[nodiscard]] bool h5w_path_failed(const h5_file_entry& file, std::string_view path, hid_t location);

// Opens or creates the group directly below the root and registers it.
void h5w_open_root_group(h5_file_entry& file, std::string_view level);

// Opens or creates the group below the parent path's registered group (below
// the root without a parent, or when the parent is not registered).
void h5w_open_group(h5_file_entry& file, std::string_view level,
                    std::optional<std::string_view> parent = std::nullopt);

// Group id of a registered path, 0 when it is not registered.
[[nodiscard]] hid_t h5w_group_id(h5_file_entry& file, std::string_view path);

// Opens (or creates when missing) the group at a location; registers nothing.
void h5w_open_or_create_group(std::string_view name, hid_t location, hid_t& group_id);

// Opens the group at a location while h5w_hdferr is 0; registers nothing.
void h5w_reopen_group(std::string_view name, hid_t location, hid_t& group_id);

}  // namespace vardolin
