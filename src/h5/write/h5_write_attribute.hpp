// Attributes of the HDF5 writing layer, and the places they go to.
//
// Queued text attributes: a caller queues (name, text) pairs in numbered
// slots 1 to 20; the next array writer attaches them to the dataset it
// wrote, or h5w_write_queued_attributes attaches them to a file or group
// whose id h5w_open_location gave. Either way the queue is emptied.
//
// Text attribute form: a fixed-length ASCII string type, space-padded, of
// the text's length without trailing blanks; a simple dataspace of rank 1
// and extent 1; the value is the text with its leading blanks moved to the
// end. An empty (or all-blank) text is stored as one blank. Names and queued
// texts are cut to 100 characters.
//
// Integer array attributes: n elements, each a 1 x 1 array of 64-bit
// little-endian integers.
//
// An attribute of the same name already on the object is replaced, so a
// file or dataset rewritten in place never keeps a stale value. Each
// operation leaves in h5w_hdferr the first failure among its library calls
// (0 when all succeeded).
#pragma once

#include "h5/read/h5_registry.hpp"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace vardolin {

// Queues one pair in slot 1..20 (count + 1, at most 20). Another slot prints
// " Attribute for non-existing dimension. Ingored" and stores nothing.
void h5w_queue_attribute(int slot, std::string_view name, std::string_view text);

// One group of h5w_queue_attributes.
struct H5wAttributeGroup {
  int slot = 0;
  std::string_view name;
  std::string_view text;
};

// Restarts the count (pairs queued before are left out of the next write)
// and queues every group as h5w_queue_attribute does.
void h5w_queue_attributes(std::span<const H5wAttributeGroup> groups);
inline void h5w_queue_attributes(std::initializer_list<H5wAttributeGroup> groups) {
  h5w_queue_attributes(std::span<const H5wAttributeGroup>(groups.begin(), groups.size()));
}

// Writes slots 1..count on the location (a file, group or object id), then
// empties the queue.
void h5w_write_queued_attributes(hid_t location);

// As h5w_write_queued_attributes; with a dataset entry the dataset is opened
// (by the entry's location and name) before each attribute and closed after
// it. While h5w_hdferr is non-zero nothing is attached to the dataset; the
// queue is emptied all the same and the status kept.
void h5w_write_queued_dataset_attributes(hid_t location, h5_dataset_entry* entry);

// Empties the queue without writing.
void h5w_clear_attributes();

// One text attribute (text cut to 200 characters); the queue is untouched.
void h5w_write_text_attribute(hid_t location, std::string_view name, std::string_view text,
                              h5_dataset_entry* entry = nullptr);

// The value as a decimal text attribute ("-42").
void h5w_write_int_text_attribute(hid_t location, std::string_view name, std::int32_t value);

// An attribute of n integers on the dataset of that name below the location,
// each stored as a 1 x 1 array of 64-bit integers. The int32 form converts
// the values; the int64 form writes them as they are. n beyond the values
// given is refused (" Error writing attribute: <name>", h5w_hdferr 100).
void h5w_write_int_array_attribute(hid_t location, std::string_view dataset, std::string_view name, int n,
                                   std::span<const std::int32_t> values);
void h5w_write_kind_array_attribute(hid_t location, std::string_view dataset, std::string_view name, int n,
                                    std::span<const std::int64_t> values);

// The flag's bitwise complement (true -1 <-> false 0), or true when absent.
[[nodiscard]] std::int32_t h5w_negate_optional_flag(std::optional<std::int32_t> flag = std::nullopt);

// ---- locations --------------------------------------------------------------
// Each of these registers the file first: a file not registered in this run
// is created anew (an existing file of that name is replaced); a registered
// one is used with its present contents.

// Id of the group path (created when missing; the file id for an empty
// path). With a dataset name: the dataset id recorded in that dataset's
// entry below the group, or -1 when none is registered. -1 when the file
// could not be registered or opened or the group path resolved (nothing
// goes to the root in its place).
hid_t h5w_open_location(std::string_view file, std::string_view group,
                        std::optional<std::string_view> dataset = std::nullopt);

// Opens or creates one group (below the parent path when given).
void h5w_open_file_group(std::string_view file, std::string_view group,
                         std::optional<std::string_view> parent = std::nullopt);

// The file's entry (null when it could not be registered).
std::shared_ptr<h5_file_entry> h5w_register_file(std::string_view file);

}  // namespace vardolin
