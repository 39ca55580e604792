// Process-wide state of the HDF5 writing layer: the write registry, the
// status h5w_hdferr, the library-started flag, the file count, the hyperslab
// request of the next write, the queue of pending attributes and the file
// entries that the layer's operations remember between calls.
//
// Owner: the writing layer (src/h5/write). One copy per process; the layer
// is single-threaded and not reentrant. Tests call reset_h5_write_layer().
//
// Names: file names, group paths and dataset names are kept in full (no
// width cut), so a long name is found again by the same full name. Only the
// cuts that show in a file remain: attribute names and texts at 100
// characters, compound member names at 20, compound texts at 100.
//
// Statuses: h5w_hdferr is 0 after success, the library's negative value
// after a failing call, and kH5wRefused (100) when the layer refuses a write.
#pragma once

#include "h5/read/h5_registry.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// Dimensions the writers handle.
inline constexpr int kH5wMaxRank = 10;
// Slots of the attribute queue, and the width of a queued name or text.
inline constexpr int kH5wAttributeSlots = 20;
inline constexpr std::size_t kH5wAttributeWidth = 100;
// The layer's own refusal status.
inline constexpr int kH5wRefused = 100;

// The hyperslab of the next hyperslab write, first dimension first.
struct H5wSlabRequest {
  int ndims = 0;                          // dimensions set by the last h5w_set_slab
  std::array<int, kH5wMaxRank> extent{};  // the whole dataset's extent
  std::array<int, kH5wMaxRank> count{};   // elements written
  std::array<int, kH5wMaxRank> start{};   // first element written, 0-based
};

// (name, text) pairs queued for the next object written. Texts are held
// without padding, cut to 100 characters.
struct H5wPendingAttributes {
  std::array<std::string, kH5wAttributeSlots> names;
  std::array<std::string, kH5wAttributeSlots> texts;
  int count = 0;
};

struct H5WriteLayer {
  h5_object_list<h5_file_entry> h5w_registry;  // first node: placeholder "fil_dummy"
  int h5w_hdferr = 0;
  bool library_started = false;
  int file_count = 0;
  H5wSlabRequest h5w_slab_request;
  H5wPendingAttributes h5w_pending_attributes;
  // File entries remembered between calls, one per operation. A closed
  // file's entry has a blank name and so never matches again.
  std::shared_ptr<h5_file_entry> whole_file;     // h5w_open_dataset, whole-array mode
  std::shared_ptr<h5_file_entry> slab_file;      // h5w_open_dataset, hyperslab mode
  std::shared_ptr<h5_file_entry> column_file;    // h5w_add_column family, h5w_open_compound
  std::shared_ptr<h5_file_entry> location_file;  // h5w_open_location
  std::shared_ptr<h5_file_entry> group_file;     // h5w_open_file_group
  std::shared_ptr<h5_file_entry> buffer_file;    // h5w_put_buffer_column family
};

// The writing layer of this process.
H5WriteLayer& h5w_layer();

// The layer's status (0 = success).
inline int& h5w_hdferr() { return h5w_layer().h5w_hdferr; }

// The value of h5w_hdferr.
[[nodiscard]] int h5w_status();
// True when h5w_hdferr is non-zero. Clears nothing.
[[nodiscard]] bool h5w_failed();

// Tests: closes every file of the write registry (writing nothing pending)
// and forgets all state; the library stays started.
void reset_h5_write_layer();

// One console line of the layer. A text that begins with a blank already
// carries the line's leading blank; list-directed lines without one get it.
void h5w_print(std::string_view line);

// Text without leading and trailing blanks.
std::string_view h5w_strip(std::string_view text);

// The remembered entry when it is still registered under that name.
bool h5w_remembered(const std::shared_ptr<h5_file_entry>& entry, std::string_view file);

// Number of elements of the first `rank` extents or counts of the list (1
// for rank 0), saturated at the largest 64-bit count so that a size check
// against a caller's array never wraps.
[[nodiscard]] std::int64_t h5w_element_count(const std::vector<hsize_t>& list, int rank);

// Status of an HDF5 call's result: 0 for success, the negative value on
// failure.
inline int h5w_call(long long result) { return result < 0 ? static_cast<int>(result) : 0; }

// Creation property list of a dataset or group (`plist_class` is
// H5P_DATASET_CREATE or H5P_GROUP_CREATE) that tracks and indexes the
// creation order of the object's attributes, so that readers can list them
// in the order they were written, and stores no access or change times, so
// that the same content always gives the same bytes. Holds H5P_DEFAULT when
// the list cannot be made (the object is then created with name-ordered
// attributes only, and with times).
class H5wOrderedAttributes {
 public:
  explicit H5wOrderedAttributes(hid_t plist_class);
  ~H5wOrderedAttributes();
  H5wOrderedAttributes(const H5wOrderedAttributes&) = delete;
  H5wOrderedAttributes& operator=(const H5wOrderedAttributes&) = delete;
  [[nodiscard]] hid_t id() const { return id_; }

 private:
  hid_t id_ = H5P_DEFAULT;
};

// Keeps the first failure of a sequence of library calls.
struct H5wFirstFailure {
  int status = 0;
  // Records a call's result; returns its own status.
  int operator()(long long result) {
    const int s = h5w_call(result);
    if (status == 0) status = s;
    return s;
  }
};

}  // namespace vardolin
