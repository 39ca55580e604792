// Dataset extents, group members, the lowest dataset reads and the locate
// step of the reading layer.
//
// Extent order: every list of extents, counts and offsets here has the
// fastest-varying dimension first, the reverse of the HDF5 C interface. A C
// dataset [4][3][2] has the extents (2, 3, 4). The conversion to and from the
// C order happens only in h5_to_c_order.
//
// Every read states the room of its destination; a dataset (or hyperslab)
// with more elements than that, or of a type the destination cannot take, is
// refused with " Error reading data <name>", a line saying why, and status 3
// (kH5rDoesNotFit) before anything is stored.
#pragma once

#include "h5/read/h5_read_layer.hpp"
#include "util/arrays/parray.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

using H5Extents = std::array<hsize_t, kH5MaxRank>;

// The first `rank` values of `list` in the other order (fastest first <-> C).
H5Extents h5_to_c_order(const hsize_t* list, int rank);

// Number of elements of `rank` extents; false when the product does not fit
// in std::size_t (a file can declare such extents for a chunked dataset).
[[nodiscard]] bool h5_element_count(const hsize_t* extents, int rank, std::size_t& count);

// Rank and extents of a dataset at a location (a scalar dataset gives rank 1,
// extent 1). Does nothing when `status` is non-zero on entry; a library
// failure leaves its negative value there, a rank above 10 gives status 3.
// Prints nothing.
void h5r_get_dataset_dims(hid_t location, std::string_view name, int& rank, H5Extents& extents,
                          H5Extents& max_extents, int& status);

// Memory type of an element type of the readers.
template <class T>
hid_t h5_memory_type();
template <>
hid_t h5_memory_type<std::int32_t>();
template <>
hid_t h5_memory_type<float>();
template <>
hid_t h5_memory_type<double>();
template <>
hid_t h5_memory_type<std::int64_t>();

// Whole read with the caller's memory type into `buffer`, whose size in bytes
// bounds the read. With a non-zero status on entry nothing is read and
// " Error reading data <name>" is printed; a library failure prints the same
// line and leaves its negative value in `status`.
void h5r_read_whole_typed(hid_t location, std::string_view name, hid_t memory_type, std::span<std::byte> buffer,
                          int& status);

// Whole read of a numeric dataset into `buffer` (T: int32, float, double;
// int64 reads the 1 x 1 array-of-I64LE element type of 8-byte integer
// datasets). Status as h5r_read_whole_typed.
template <class T>
void h5r_read_whole(hid_t location, std::string_view name, std::span<T> buffer, int& status);

inline void h5r_read_whole_i4(hid_t l, std::string_view n, std::span<std::int32_t> b, int& s) { h5r_read_whole(l, n, b, s); }
inline void h5r_read_whole_r4(hid_t l, std::string_view n, std::span<float> b, int& s) { h5r_read_whole(l, n, b, s); }
inline void h5r_read_whole_r8(hid_t l, std::string_view n, std::span<double> b, int& s) { h5r_read_whole(l, n, b, s); }
inline void h5r_read_whole_i8(hid_t l, std::string_view n, std::span<std::int64_t> b, int& s) { h5r_read_whole(l, n, b, s); }

// Hyperslab read: `rank` counts and 0-based offsets (fastest first) select
// the elements; they reach `buffer` in storage order. A failure prints
// " Error reading data <name>" (in a field of 34), " count:  " and
// " offset: " with one 8-wide field per dimension.
template <class T>
void h5r_read_slab(hid_t location, std::string_view name, int rank, const hsize_t* counts, const hsize_t* offsets,
                   std::span<T> buffer, int& status);

inline void h5r_read_slab_i4(hid_t l, std::string_view n, int r, const hsize_t* c, const hsize_t* o,
                             std::span<std::int32_t> b, int& s) { h5r_read_slab(l, n, r, c, o, b, s); }
inline void h5r_read_slab_r4(hid_t l, std::string_view n, int r, const hsize_t* c, const hsize_t* o,
                             std::span<float> b, int& s) { h5r_read_slab(l, n, r, c, o, b, s); }
inline void h5r_read_slab_r8(hid_t l, std::string_view n, int r, const hsize_t* c, const hsize_t* o,
                             std::span<double> b, int& s) { h5r_read_slab(l, n, r, c, o, b, s); }

// Member count (links) of the group `group` at the location; 0 and the
// library's status on failure.
void h5r_loc_member_count(hid_t location, std::string_view group, int& count, int& status);

// Name of member `index` (from 0, name order) of the group at the location;
// empty and a non-zero status on failure.
void h5r_loc_member_name(hid_t location, std::string_view group, int index, std::string& name, int& status);

// Locate step: the remembered entry when it is the open entry of that file,
// else the registry's entry, else the file is opened (h5r_open_file). The
// entry becomes the remembered one and its dataset count rises by one; the
// group path gives the location (the file identifier for the root). Returns
// null, with h5r_hdferr telling why, when the file has no entry.
std::shared_ptr<h5_file_entry> h5r_locate(std::string_view file, std::string_view group,
                                          std::shared_ptr<h5_file_entry>& remembered, hid_t& location);

// Location of a group path of a file (0 when the file has no entry).
hid_t h5r_open_location(std::string_view file, std::string_view group);

// Locates the dataset and records its rank and extents in h5r_shape.
[[nodiscard]] int h5r_locate_dataset(std::string_view file, std::string_view group, std::string_view name,
                                     hid_t& location);

// Extents of a dataset, fastest first, in a fresh 1-based array. Status 2
// when the file has no entry, the library's status when the query fails, 3
// when an extent exceeds the 4-byte range; the array is then untouched.
[[nodiscard]] int h5r_get_dataset_shape(std::string_view file, std::string_view group, std::string_view name,
                                        PArray<std::int32_t, 1>& shape);

[[nodiscard]] int h5r_count_group_members(std::string_view file, std::string_view group, std::string_view name,
                                          int& count);
[[nodiscard]] int h5r_group_member_name(std::string_view file, std::string_view group, std::string_view name,
                                        int index, std::string& member);

// Refuses (status 3) a dataset whose elements are not numbers, before any
// array is touched. Does nothing when `status` is non-zero on entry.
void h5r_check_numeric(hid_t location, std::string_view name, int& status);

// Refuses (status 3) a dataset whose elements are not integers (a count
// stored as a real would be cut without a word). Does nothing when `status`
// is non-zero on entry.
void h5r_check_integer(hid_t location, std::string_view name, int& status);

// The refusal of a read that does not fit: two lines and status 3.
void h5r_refuse(std::string_view name, std::string_view reason, int& status);

}  // namespace vardolin
