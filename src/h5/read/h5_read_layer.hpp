// Process-wide state of the HDF5 reading layer and its small shared helpers:
// the read registry, the error flag h5r_hdferr, the remembered file entries,
// the shape of the dataset being read and the read hyperslab request.
//
// Owner: the reading layer (src/h5/read). One copy per process; the layer is
// single-threaded and not reentrant. Tests call reset_h5_read_layer().
#pragma once

#include "h5/read/h5_registry.hpp"

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace vardolin {

// Dimensions the layer handles.
inline constexpr int kH5MaxRank = 10;

// Statuses of the reading layer besides the library's negative values.
inline constexpr int kH5rMissing = 1;         // file or group path does not exist
inline constexpr int kH5rNoFile = 2;          // h5r_hdferr: file does not exist; readers: file has no entry
inline constexpr int kH5rDoesNotFit = 3;      // dataset's rank, extents or type do not fit the destination
inline constexpr int kH5rObjectMissing = 100;  // h5r_hdferr: object of an attribute read missing

// Rank and extents of the dataset being read, fastest-varying dimension first.
struct H5ReadShape {
  int rank = 0;
  std::array<hsize_t, kH5MaxRank> extents{};
  std::array<hsize_t, kH5MaxRank> max_extents{};
  std::array<hsize_t, kH5MaxRank> read_extents{};
};

// The read hyperslab recorded by h5r_set_slab: per dimension a count and a
// 0-based offset, and the extents of the array a hyperslab read allocates
// (the counts of the kept dimensions, then zeros).
struct H5SlabRequest {
  std::array<hsize_t, kH5MaxRank> counts{};
  std::array<hsize_t, kH5MaxRank> offsets{};
  std::array<std::int64_t, kH5MaxRank> array_extents{};
  int kept = 0;  // dimensions whose counts are in array_extents
};

struct H5ReadLayer {
  h5_object_list<h5_file_entry> h5r_registry;  // first node: placeholder "fil_dummy"
  int h5r_hdferr = 0;
  bool library_started = false;
  // Entries remembered between calls: the array readers and shape queries,
  // the location entry points, the scalar readers, the column readers and
  // h5r_open_file_group.
  std::shared_ptr<h5_file_entry> h5r_current_file;
  std::shared_ptr<h5_file_entry> h5r_location_file;
  std::shared_ptr<h5_file_entry> data_file;
  std::shared_ptr<h5_file_entry> column_file;
  std::shared_ptr<h5_file_entry> group_file;
  H5ReadShape h5r_shape;
  H5SlabRequest h5r_slab_request;
  // The dataset whose read failed or was refused last (its name as the
  // reader gave it), for the line that ends a run; the caller clears it.
  std::string h5r_failed_dataset;
};

// The reading layer of this process.
H5ReadLayer& h5r_layer();

// The reader's error flag (0 = no error).
inline int& h5r_hdferr() { return h5r_layer().h5r_hdferr; }

// Tests: closes every file of the read registry and forgets all state.
void reset_h5_read_layer();

// True when the error flag is non-zero; the flag is cleared.
[[nodiscard]] bool h5r_failed();

// One console line of the layer through the console sink (list-directed
// lines carry their leading blank).
void h5r_print(std::string_view line);

// Name handed to the HDF5 library: without trailing blanks, NUL-terminated.
std::string h5_c_name(std::string_view name);

// Stores an HDF5 call's result as a status: 0 for success, the negative value
// on failure.
inline int h5_status(long long result) { return result < 0 ? static_cast<int>(result) : 0; }

}  // namespace vardolin
