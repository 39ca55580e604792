// Groups, objects and attributes of files opened for reading.
//
// A group path is resolved level by level; every level is opened once and
// registered in its file's group list under its full path from the root, so
// later reads find it again. A level that fails to open is registered with
// identifier 0, reported once (" Read_Error opening group: ") and not retried
// until its file is closed. Empty levels (a leading, doubled or trailing "/")
// are ignored: "/A//B/" is the path "A/B".
//
// Attributes are read with explicit memory types into buffers sized from the
// file: fixed and variable-length strings of any length, integers converted
// to the reader's type, numbers given as text by the list readers.
#pragma once

#include "h5/read/h5_registry.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// The path without trailing blanks and without empty levels.
std::string h5_normal_path(std::string_view path);

// Identifier of the group the path names, opening and registering every level
// not yet registered; 0 for an empty path, a one-character path that is not
// registered, and a path that cannot be resolved (the caller then works at
// the file's root).
hid_t h5r_open_group_path(h5_file_entry& file, std::string_view path);

// Registers and opens a group directly below the file's root.
void h5r_open_group(h5_file_entry& file, std::string_view name);

// Registers and opens a group below the parent path's group (below the root
// without a parent). The registry key is "<parent>/<name>".
void h5r_open_subgroup(h5_file_entry& file, std::string_view name,
                       std::optional<std::string_view> parent = std::nullopt);

// Identifier of the deepest existing level of the path (the file identifier
// when not even the first level exists; 0 when the file is not open).
hid_t h5r_open_object(std::string_view file, std::string_view path);

// True when the object (a link in the group path's location) carries the
// attribute.
[[nodiscard]] bool h5r_attribute_exists(std::string_view file, std::string_view group, std::string_view object,
                                        std::string_view attribute);

// Value of a string attribute without trailing blanks (a number attribute
// comes back as its decimal text); empty when the attribute is missing. A
// missing object sets h5r_hdferr to 100.
std::string h5r_read_text_attribute(std::string_view file, std::string_view group, std::string_view object,
                                    std::string_view attribute);

// Value of a numeric attribute as a 4-byte integer (library conversion; the
// first value of an array attribute); 0 when missing. A missing object sets
// h5r_hdferr to 100; a value that cannot be converted leaves the library's
// status there.
int h5r_read_int_attribute(std::string_view file, std::string_view group, std::string_view object,
                           std::string_view attribute);

struct H5Attribute {
  std::string name;
  std::string value;  // as h5r_read_text_attribute gives it
};

// Every attribute of the object in name-index order (native iteration).
// Returns the count: -1 (and h5r_hdferr 100) when the object is missing.
int h5r_read_attributes(std::string_view file, std::string_view group, std::string_view object,
                        std::vector<H5Attribute>& attributes);

// Every attribute name of the object; count as h5r_read_attributes.
int h5r_read_attribute_names(std::string_view file, std::string_view group, std::string_view object,
                             std::vector<std::string>& names);

// Number of attributes of the object at `path`; -1 and h5r_hdferr 100 when it
// is missing.
int h5r_count_attributes(std::string_view file, std::string_view path);

// Every value of an integer attribute, converted to 4-byte (or 8-byte)
// integers; empty when the object or the attribute is missing.
std::vector<std::int32_t> h5r_read_int_array_attribute(std::string_view file, std::string_view group,
                                                       std::string_view object, std::string_view attribute);
std::vector<std::int64_t> h5r_read_int8_array_attribute(std::string_view file, std::string_view group,
                                                        std::string_view object, std::string_view attribute);

// Groups and datasets of a group, each in link-iteration order (names in full).
struct H5GroupListing {
  std::vector<std::string> groups;
  std::vector<std::string> datasets;
};

// Lists the group; empty when the file does not exist or cannot be opened.
H5GroupListing h5r_list_group(std::string_view file, std::string_view group);

}  // namespace vardolin
