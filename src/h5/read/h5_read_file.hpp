// Opening, closing and testing HDF5 input files.
//
// Input files are opened read-only (H5F_ACC_RDONLY): read-only archives can be
// read, nothing is ever written to an input, and several MPI processes can
// hold the same file open at once. A file is opened once per process and then
// found again in the read registry by its full name (no length limit).
#pragma once

#include "h5/read/h5_registry.hpp"

#include <memory>
#include <optional>
#include <string_view>

namespace vardolin {

// Makes sure the file has an open entry in the read registry. Clears
// h5r_hdferr first. A missing file prints " HDF5 file does not exist: <name>"
// and sets h5r_hdferr to 2; a failing open prints " Error opening HDF5 file:
// <name>" and leaves the library's value in h5r_hdferr; neither registers the
// file. An open entry is used unchanged, with no library call.
void h5r_open_file(std::string_view file);

// Closes the file's datasets, compound tables, groups and the file, and takes
// its entry out of the registry (its name is blanked). Every identifier is
// closed, also while h5r_hdferr holds an earlier failure; h5r_hdferr ends as
// the first failing close, else 0. Nothing happens for a name without an
// open entry.
void h5r_close_file(std::string_view file);

// The open entry of that file in the read registry, or null.
std::shared_ptr<h5_file_entry> h5r_find_file(std::string_view file);

// True when the object path exists in the file. "/" and "." exist in every
// existing file; any other one-character path, and a path with an empty level
// (a leading or doubled "/"), count as missing. Longer paths are tested level
// by level; the levels before the last are opened and registered as groups.
[[nodiscard]] bool h5r_object_exists(std::string_view file, std::string_view path);

// The inverse of h5r_object_exists. When the file or path is missing it prints
// " Object does not exist:", " File                 : <file>",
// " Object               : <path>", sets `status` to 1 and returns true;
// otherwise `status` is left alone.
[[nodiscard]] bool h5r_object_missing(std::string_view file, std::string_view path, int& status);

// The file's entry, opening the file when it has none yet (null when the open
// fails).
std::shared_ptr<h5_file_entry> h5r_get_file_entry(std::string_view file);

// Opens a group of the file through h5r_open_group / h5r_open_subgroup.
void h5r_open_file_group(std::string_view file, std::string_view group,
                         std::optional<std::string_view> parent = std::nullopt);

// Opens one group at a location while h5r_hdferr is 0; prints
// " Read_Error opening group: " when the flag is set or the open fails.
void h5r_open_group_at(std::string_view group, hid_t& group_id, hid_t location);

// The library started once per process (status into h5r_hdferr).
void h5r_start_library();

}  // namespace vardolin
