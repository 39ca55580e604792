// Array writers of the HDF5 writing layer: one template family,
// h5w_write_array<T, N>, writes an array of 4-byte integers, 4-byte reals or
// 8-byte reals of rank 1 to 10 as the dataset <file, group, name>, whole or
// into the hyperslab recorded by h5w_set_slab, and then attaches the queued
// attributes. The routine names the model calls (h5w_write_i4_1d ...
// h5w_write_r8_10d) are instances of it; h5w_write_i8 writes 8-byte integers.
//
// Storage: the same native type on file and in memory (H5T_NATIVE_INT,
// H5T_NATIVE_FLOAT, H5T_NATIVE_DOUBLE); contiguous datasets of fixed size.
// The array's first dimension varies fastest and becomes the dataset's last
// (fastest) dimension in the file: extents (3, 4) give a dataset 4 x 3, and
// element (i, j) lands at [j-1][i-1]. A single value is a dataset of extent 1.
// 8-byte integers: a one-dimensional dataset whose elements are 1 x 1 arrays
// of 64-bit little-endian integers.
//
// Whole write: a new dataset is created with the array's extents; one that
// exists (on file, or written in this run) with the same extents is
// overwritten; one of the same rank and other extents is refused (the
// extent report, nothing written, status and h5w_hdferr 100); one of another
// rank found on file when the entry is first made is replaced.
//
// Hyperslab write (use_slab true): the dataset's rank and extents come from
// the request; the array gives, in array order, as many elements as the
// product of the counts. A request that does not fit gives status 1; an
// array shorter than the slab is refused (" Error writing: <name>", status
// and h5w_hdferr 100) before anything is read.
//
// Status: 0 success; 1 a refused hyperslab request; 100 a refused write
// (also when a 100 of an earlier call is still in h5w_hdferr); a negative
// value is the library's failure. Refused writes keep the queued attributes
// and the hyperslab request for the next write. After a write the queued
// attributes are attached and emptied; h5w_hdferr keeps a failure of the
// write, else the attributes' outcome.
#pragma once

#include "h5/read/h5_read_dataset.hpp"
#include "h5/read/h5_registry.hpp"
#include "util/arrays/parray.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace vardolin {

// HDF5 type of an element type of the writers (file and memory side): the
// reading layer's native memory type of the same element.
template <class T>
hid_t h5w_element_type() {
  static_assert(std::is_same_v<T, std::int32_t> || std::is_same_v<T, float> || std::is_same_v<T, double>,
                "4-byte integers, 4-byte or 8-byte reals");
  return h5_memory_type<T>();
}

namespace h5w_detail {

// The one writer behind every member: `rank` extents of the array (first
// dimension first) and its `size` elements, contiguous, of `type`.
void write_array(std::string_view file, std::string_view group, std::string_view name, hid_t type,
                 const void* data, std::size_t size, int rank,
                 const std::int32_t* extents, int& status, bool use_slab);

}  // namespace h5w_detail

// Writes the array (or, with use_slab true, the hyperslab request) as the
// dataset <file, group, name>.
template <class T, int N>
void h5w_write_array(std::string_view file, std::string_view group, std::string_view name,
                     const PArray<T, N>& data, int& status, std::optional<bool> use_slab = std::nullopt) {
  static_assert(std::is_same_v<T, std::int32_t> || std::is_same_v<T, float> || std::is_same_v<T, double>,
                "4-byte integers, 4-byte or 8-byte reals");
  std::array<std::int32_t, N> extents{};
  for (int d = 1; d <= N; ++d) extents[static_cast<std::size_t>(d - 1)] = data.has_storage() ? data.extent(d) : 0;
  h5w_detail::write_array(file, group, name, h5w_element_type<T>(), data.data(),
                          static_cast<std::size_t>(data.size()), N, extents.data(), status,
                          use_slab.value_or(false));
}

// A contiguous block with its extents (first dimension first).
template <class T, int N>
void h5w_write_array(std::string_view file, std::string_view group, std::string_view name, std::span<const T> data,
                     const std::array<std::int32_t, N>& extents, int& status,
                     std::optional<bool> use_slab = std::nullopt) {
  h5w_detail::write_array(file, group, name, h5w_element_type<T>(), data.data(), data.size(), N,
                          extents.data(), status, use_slab.value_or(false));
}

// The model's names for the members of h5w_write_array. The rank-1 members
// also take a plain block of values (a single value: a block of one).
template <class T, int N>
struct H5ArrayWriter {
  void operator()(std::string_view file, std::string_view group, std::string_view name, const PArray<T, N>& data,
                  int& status, std::optional<bool> use_slab = std::nullopt) const {
    h5w_write_array<T, N>(file, group, name, data, status, use_slab);
  }
  void operator()(std::string_view file, std::string_view group, std::string_view name, std::span<const T> data,
                  int& status, std::optional<bool> use_slab = std::nullopt) const
    requires(N == 1)
  {
    const std::array<std::int32_t, 1> extents{static_cast<std::int32_t>(data.size())};
    h5w_write_array<T, 1>(file, group, name, data, extents, status, use_slab);
  }
};

inline constexpr H5ArrayWriter<std::int32_t, 1> h5w_write_i4_1d{};
inline constexpr H5ArrayWriter<std::int32_t, 2> h5w_write_i4_2d{};
inline constexpr H5ArrayWriter<std::int32_t, 3> h5w_write_i4_3d{};
inline constexpr H5ArrayWriter<std::int32_t, 4> h5w_write_i4_4d{};
inline constexpr H5ArrayWriter<std::int32_t, 5> h5w_write_i4_5d{};
inline constexpr H5ArrayWriter<std::int32_t, 6> h5w_write_i4_6d{};
inline constexpr H5ArrayWriter<std::int32_t, 7> h5w_write_i4_7d{};
inline constexpr H5ArrayWriter<std::int32_t, 8> h5w_write_i4_8d{};
inline constexpr H5ArrayWriter<std::int32_t, 9> h5w_write_i4_9d{};
inline constexpr H5ArrayWriter<std::int32_t, 10> h5w_write_i4_10d{};
inline constexpr H5ArrayWriter<float, 1> h5w_write_r4_1d{};
inline constexpr H5ArrayWriter<float, 2> h5w_write_r4_2d{};
inline constexpr H5ArrayWriter<float, 3> h5w_write_r4_3d{};
inline constexpr H5ArrayWriter<float, 4> h5w_write_r4_4d{};
inline constexpr H5ArrayWriter<float, 5> h5w_write_r4_5d{};
inline constexpr H5ArrayWriter<float, 6> h5w_write_r4_6d{};
inline constexpr H5ArrayWriter<float, 7> h5w_write_r4_7d{};
inline constexpr H5ArrayWriter<float, 8> h5w_write_r4_8d{};
inline constexpr H5ArrayWriter<float, 9> h5w_write_r4_9d{};
inline constexpr H5ArrayWriter<float, 10> h5w_write_r4_10d{};
inline constexpr H5ArrayWriter<double, 1> h5w_write_r8_1d{};
inline constexpr H5ArrayWriter<double, 2> h5w_write_r8_2d{};
inline constexpr H5ArrayWriter<double, 3> h5w_write_r8_3d{};
inline constexpr H5ArrayWriter<double, 4> h5w_write_r8_4d{};
inline constexpr H5ArrayWriter<double, 5> h5w_write_r8_5d{};
inline constexpr H5ArrayWriter<double, 6> h5w_write_r8_6d{};
inline constexpr H5ArrayWriter<double, 7> h5w_write_r8_7d{};
inline constexpr H5ArrayWriter<double, 8> h5w_write_r8_8d{};
inline constexpr H5ArrayWriter<double, 9> h5w_write_r8_9d{};
inline constexpr H5ArrayWriter<double, 10> h5w_write_r8_10d{};

// 8-byte integers, rank 1, whole only: with use_slab true it prints " slab
// not implemented for integer(kind=8)", sets status 1 and touches nothing.
void h5w_write_i8(std::string_view file, std::string_view group, std::string_view name, std::span<const std::int64_t> data,
                  int& status, std::optional<bool> use_slab = std::nullopt);
inline void h5w_write_i8(std::string_view file, std::string_view group, std::string_view name,
                         const PArray<std::int64_t, 1>& data, int& status,
                         std::optional<bool> use_slab = std::nullopt) {
  h5w_write_i8(file, group, name, std::span<const std::int64_t>(data.data(), static_cast<std::size_t>(data.size())),
               status, use_slab);
}

// Core whole-array writers: create (or open) the entry's dataset with its
// rank and extents and write every element; " Error writing: <name>" and the
// failing status (also when h5w_hdferr is not 0 on entry, nothing written).
// `data` must hold the product of the entry's extents (else status and
// h5w_hdferr 100); a dataset on file of another size is refused by the
// library rather than filled from past the end of `data`. An entry of rank
// beyond 10, or whose lists its file's close released, is refused (100).
template <class T>
void h5w_write_data(h5_dataset_entry& entry, std::span<const T> data, int& status);
inline void h5w_write_data_i4(h5_dataset_entry& e, std::span<const std::int32_t> d, int& s) { h5w_write_data(e, d, s); }
inline void h5w_write_data_r4(h5_dataset_entry& e, std::span<const float> d, int& s) { h5w_write_data(e, d, s); }
inline void h5w_write_data_r8(h5_dataset_entry& e, std::span<const double> d, int& s) { h5w_write_data(e, d, s); }
void h5w_write_data_i8(h5_dataset_entry& entry, int n, std::span<const std::int64_t> data, int& status);

// Hyperslab write of the entry's counts at its offsets (h5w_hdferr starts
// from 0): the dataset is opened, or created over the entry's extents. A
// failing open or create prints " Error creating memspace 1". `data` must
// hold the product of the counts.
template <class T>
void h5w_write_slab_data(h5_dataset_entry& entry, std::span<const T> data, int& status);
inline void h5w_write_slab_data_i4(h5_dataset_entry& e, std::span<const std::int32_t> d, int& s) { h5w_write_slab_data(e, d, s); }
inline void h5w_write_slab_data_r4(h5_dataset_entry& e, std::span<const float> d, int& s) { h5w_write_slab_data(e, d, s); }
inline void h5w_write_slab_data_r8(h5_dataset_entry& e, std::span<const double> d, int& s) { h5w_write_slab_data(e, d, s); }

}  // namespace vardolin
