// Attributes of the HDF5 writing layer, and the places they go to.
#include "h5/write/h5_write_attribute.hpp"

#include "h5/write/h5_write_file.hpp"
#include "h5/write/h5_write_layer.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace vardolin {

namespace {

// Turns texts and integer arrays into HDF5 attributes and finds the ids of the files, groups and
// datasets they go to. Queued texts wait in the shared layer state until a write drains the slots,
// while the direct writers leave the queue alone; both end in create_attribute, which replaces an
// old attribute of the same name. One failure object is passed down through the helpers, and its
// status is then stored in the layer's h5w_hdferr. When a dataset entry is given, the run starts
// from the status already stored there, so a failed array write leaves its dataset without
// attributes.
constexpr std::size_t kTextBuffer = 200;

std::string cut(std::string_view text, std::size_t width) {
  return std::string(text.substr(0, std::min(text.size(), width)));
}

// Removes an attribute of that name so the new one replaces it.
void drop_existing(hid_t object, const std::string& name, H5wFirstFailure& failure) {
  const htri_t exists = H5Aexists(object, name.c_str());
  // A negative answer is recorded as a failure and deletes nothing; zero means there is nothing to
  // remove.
  if (failure(exists) == 0 && exists > 0) failure(H5Adelete(object, name.c_str()));
}

// Creates the attribute on `object` with the file type and dataspace (an
// old one of that name removed first) and writes `value` through the memory
// type. Nothing is done after a failure.
void create_attribute(hid_t object, const std::string& name, hid_t file_type, hid_t space, hid_t memory_type,
                      const void* value, H5wFirstFailure& failure) {
  // The old attribute has to go first because H5Acreate2 fails on a name that is already present.
  if (failure.status == 0) drop_existing(object, name, failure);
  if (failure.status != 0) return;
  const hid_t attribute = H5Acreate2(object, name.c_str(), file_type, space, H5P_DEFAULT, H5P_DEFAULT);
  if (failure(attribute) == 0) {
    failure(H5Awrite(attribute, memory_type, value));
    // Closed even when the write failed, so the id does not stay open.
    failure(H5Aclose(attribute));
  }
}

// Writes one text attribute on `object`; failures go to `failure`.
void text_attribute(hid_t object, std::string_view name, std::string_view text, H5wFirstFailure& failure) {
  const std::string attr_name(h5_trim(name));
  std::string value(h5_trim(text));
  std::size_t size = value.size();
  // Leading blanks move to the end: the size stays, the value starts with
  // its first non-blank character.
  const std::string_view body = h5w_strip(value);
  // "  ab" has size 4 and body "ab", so the value becomes "ab" and two blanks. The body is a view
  // into the old value; the right-hand side is built in full before the assignment replaces that
  // storage.
  value = std::string(body) + std::string(size - body.size(), ' ');
  // HDF5 takes no string type of size 0, so an empty text becomes a single blank.
  if (size == 0) {
    value = " ";
    size = 1;
  }
  const hid_t space = H5Screate(H5S_SIMPLE);
  if (failure(space) == 0) {
    const hsize_t one = 1;
    failure(H5Sset_extent_simple(space, 1, &one, &one));
  }
  // H5T_C_S1 itself cannot be changed, so a copy takes the size and padding. With space padding
  // the type needs no terminator, and its size equals the bytes in value.
  const hid_t type = H5Tcopy(H5T_C_S1);
  if (failure(type) == 0) {
    failure(H5Tset_size(type, size));
    failure(H5Tset_cset(type, H5T_CSET_ASCII));
    failure(H5Tset_strpad(type, H5T_STR_SPACEPAD));
  }
  // After a failed type or dataspace this does nothing, and the two closes below still free
  // whichever id was made.
  create_attribute(object, attr_name, type, space, type, value.data(), failure);
  if (type >= 0) failure(H5Tclose(type));
  if (space >= 0) failure(H5Sclose(space));
}

// Text attribute on the location, or (with an entry) on the entry's dataset,
// opened for the attribute and closed after it.
void text_attribute_at(hid_t location, std::string_view name, std::string_view text, h5_dataset_entry* entry,
                       H5wFirstFailure& failure) {
  if (entry == nullptr) {
    text_attribute(location, name, text, failure);
    return;
  }
  // A failure carried in from an earlier attribute or array write stops here, before the dataset
  // is opened.
  if (failure.status != 0) return;
  const std::string dataset_name(h5_trim(entry->name));
  const hid_t dataset = H5Dopen2(entry->location_id, dataset_name.c_str(), H5P_DEFAULT);
  if (failure(dataset) != 0) return;
  // The entry holds the id just while the dataset is open; it returns to 0 after the close, so no
  // closed id is left in it.
  entry->dataset_id = dataset;
  text_attribute(dataset, name, text, failure);
  failure(H5Dclose(dataset));
  entry->dataset_id = 0;
}

void empty_queue(H5wPendingAttributes& queue) {
  queue.count = 0;
  for (auto& n : queue.names) n.clear();
  for (auto& t : queue.texts) t.clear();
}

// Shared end of both queued writers. An empty queue leaves h5w_hdferr as it was; otherwise the
// status is overwritten, starting afresh for a plain location and from the stored status for a
// dataset entry.
void write_queue(hid_t location, h5_dataset_entry* entry) {
  H5WriteLayer& layer = h5w_layer();
  H5wPendingAttributes& queue = layer.h5w_pending_attributes;
  if (queue.count < 1) {
    empty_queue(queue);
    return;
  }
  H5wFirstFailure failure;
  if (entry != nullptr) failure.status = layer.h5w_hdferr;  // a failed write gets no attributes
  for (int k = 0; k < queue.count && k < kH5wAttributeSlots; ++k) {
    const auto s = static_cast<std::size_t>(k);
    text_attribute_at(location, queue.names[s], queue.texts[s], entry, failure);
  }
  layer.h5w_hdferr = failure.status;
  // Emptied after a failure too, so pairs meant for this object cannot end up on the next one.
  empty_queue(queue);
}

// Common path of both integer array writers. The file type is 64-bit little-endian in either case,
// and memory_base describes the elements in values, so the library converts int32 input during the
// write.
template <class T>
void array_attribute(hid_t location, std::string_view dataset, std::string_view name, int n,
                     std::span<const T> values, hid_t memory_base, bool unlimited) {
  H5WriteLayer& layer = h5w_layer();
  // Clamped before the cast below, which would turn a negative n into a huge count. With 3 values,
  // n = 2 writes the first two and n = 5 is refused before the dataset is opened.
  if (n < 0) n = 0;
  if (static_cast<std::size_t>(n) > values.size()) {
    h5w_print(" Error writing attribute: " + std::string(h5_trim(name)));
    layer.h5w_hdferr = kH5wRefused;
    return;
  }
  H5wFirstFailure failure;
  const std::string dataset_name(h5_trim(dataset));
  const std::string attr_name(h5_trim(name));
  const std::array<hsize_t, 2> one_by_one{1, 1};
  const hid_t object = H5Dopen2(location, dataset_name.c_str(), H5P_DEFAULT);
  if (failure(object) == 0) {
    const hid_t file_type = H5Tarray_create2(H5T_STD_I64LE, 2, one_by_one.data());
    const hid_t memory_type = H5Tarray_create2(memory_base, 2, one_by_one.data());
    failure(file_type);
    failure(memory_type);
    const hsize_t extent = static_cast<hsize_t>(n);
    // The unlimited form changes the recorded maximum alone; the current extent is n in both.
    const hsize_t max_extent = unlimited ? H5S_UNLIMITED : extent;
    const hid_t space = H5Screate_simple(1, &extent, &max_extent);
    failure(space);
    // The library wants a buffer even for no values.
    const T none{};
    create_attribute(object, attr_name, file_type, space, memory_type, values.empty() ? &none : values.data(),
                     failure);
    if (space >= 0) failure(H5Sclose(space));
    if (file_type >= 0) failure(H5Tclose(file_type));
    if (memory_type >= 0) failure(H5Tclose(memory_type));
    failure(H5Dclose(object));
  }
  layer.h5w_hdferr = failure.status;
}

}  // namespace

void h5w_queue_attribute(int slot, std::string_view name, std::string_view text) {
  H5wPendingAttributes& queue = h5w_layer().h5w_pending_attributes;
  if (slot < 1 || slot > kH5wAttributeSlots) {
    h5w_print(" Attribute for non-existing dimension. Ingored");
    return;
  }
  // Slots count from 1 and the arrays from 0, so slot 20 is stored at index 19.
  const auto s = static_cast<std::size_t>(slot - 1);
  queue.names[s] = std::string(h5_trim(cut(name, kH5wAttributeWidth)));
  queue.texts[s] = std::string(h5_trim(cut(text, kH5wAttributeWidth)));
  // The count rises by one per accepted call, whichever slot was named, and a write covers slots 1
  // to count. Calls for slots 1, 2 and 3 give a count of 3.
  queue.count = std::min(queue.count + 1, kH5wAttributeSlots);
}

void h5w_queue_attributes(std::span<const H5wAttributeGroup> groups) {
  // Earlier texts stay in their slots until they are overwritten or the queue is emptied.
  h5w_layer().h5w_pending_attributes.count = 0;
  for (const H5wAttributeGroup& g : groups) h5w_queue_attribute(g.slot, g.name, g.text);
}

void h5w_write_queued_attributes(hid_t location) { write_queue(location, nullptr); }

void h5w_write_queued_dataset_attributes(hid_t location, h5_dataset_entry* entry) { write_queue(location, entry); }

void h5w_clear_attributes() { empty_queue(h5w_layer().h5w_pending_attributes); }

void h5w_write_text_attribute(hid_t location, std::string_view name, std::string_view text,
                              h5_dataset_entry* entry) {
  H5WriteLayer& layer = h5w_layer();
  H5wFirstFailure failure;
  if (entry != nullptr) failure.status = layer.h5w_hdferr;
  // The text is trimmed before the cut, so trailing blanks do not use up the 200 characters.
  text_attribute_at(location, cut(name, kH5wAttributeWidth), cut(h5_trim(text), kTextBuffer), entry, failure);
  layer.h5w_hdferr = failure.status;
}

void h5w_write_int_text_attribute(hid_t location, std::string_view name, std::int32_t value) {
  H5wFirstFailure failure;
  text_attribute(location, cut(name, kH5wAttributeWidth), std::to_string(value), failure);
  h5w_hdferr() = failure.status;
}

void h5w_write_int_array_attribute(hid_t location, std::string_view dataset, std::string_view name, int n,
                                   std::span<const std::int32_t> values) {
  array_attribute(location, dataset, name, n, values, H5T_NATIVE_INT, false);
}

void h5w_write_kind_array_attribute(hid_t location, std::string_view dataset, std::string_view name, int n,
                                    std::span<const std::int64_t> values) {
  array_attribute(location, dataset, name, n, values, H5T_STD_I64LE, true);
}

std::int32_t h5w_negate_optional_flag(std::optional<std::int32_t> flag) {
  if (!flag) return -1;
  // 0 gives -1 and -1 gives 0. The complement keeps a truth value for these two alone: 1 would
  // give -2.
  return ~*flag;
}

// ---- locations ----------------------------------------------------------------

hid_t h5w_open_location(std::string_view file, std::string_view group, std::optional<std::string_view> dataset) {
  auto entry = h5w_remembered_file(h5w_layer().location_file, file);
  if (!entry || !entry->open) return -1;
  const hid_t location = h5w_open_group_path(*entry, group);
  if (h5w_path_failed(*entry, group, location)) return -1;
  if (!dataset) return location;
  if (auto node = h5reg_find_in(entry->datasets, *dataset, kH5FindLocationId, location)) {
    // The first node of the list stands for no match, so finding it counts as not registered.
    if (*node != entry->datasets.first()) return h5list_get<h5_dataset_entry>(*node)->dataset_id;
  }
  return -1;
}

void h5w_open_file_group(std::string_view file, std::string_view group, std::optional<std::string_view> parent) {
  auto entry = h5w_remembered_file(h5w_layer().group_file, file);
  if (entry) h5w_open_group(*entry, group, parent);
}

std::shared_ptr<h5_file_entry> h5w_register_file(std::string_view file) { return h5w_file_or_create(file); }

}  // namespace vardolin
