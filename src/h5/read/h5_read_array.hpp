// Readers of whole datasets and hyperslabs into arrays shaped by the data,
// by file name, group path and dataset name; the read hyperslab request; the
// 8-byte integer reader and the scalar readers.
//
// One template, h5r_read_array<T, N>, serves every element type (4-byte
// integers, 4-byte and 8-byte reals) and rank (1 to 10); the routine names
// the model calls (h5r_read_r4_1d ... h5r_read_i4_10d) are instances of it.
//
// Array dimension 1 is the dataset's fastest-varying dimension: a C dataset
// [3][52] comes back with extents (52, 3), element (i, j) holding C element
// [j-1][i-1].
//
// Statuses: 0 the data are in the array; 1 the file or group path does not
// exist (three lines printed, array untouched); 2 the file exists but could
// not be opened; 3 the dataset does not fit (rank, kept dimensions, room of
// an associated array, element type; array untouched); a negative value is
// the HDF5 library's failure in the extent query or the read.
#pragma once

#include "h5/read/h5_read_dataset.hpp"
#include "util/arrays/parray.hpp"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace vardolin {

// One dimension of a read hyperslab: count, 1-based start, and whether the
// dimension stays a dimension of the array (a dropped one must have count 1).
struct H5SlabDim {
  int count = 1;
  int start = 1;
  bool keep = true;
};

// Records the hyperslab of the next hyperslab read, fastest dimension first.
// The array extents become the counts of the kept dimensions; dimensions
// beyond those given keep the counts and offsets of earlier requests. At
// most 10 dimensions are taken.
void h5r_set_slab(std::span<const H5SlabDim> dims);
inline void h5r_set_slab(std::initializer_list<H5SlabDim> dims) {
  h5r_set_slab(std::span<const H5SlabDim>(dims.begin(), dims.size()));
}

// Adds one dimension to the request: raises `dims`, records count and start,
// and when `keep` raises `kept` and records the count as array extent `kept`.
void h5r_add_slab_dim(int& dims, int count, int start, bool keep, int& kept);

// What a typed read needs after the checks common to every element type.
struct H5ArrayReadPlan {
  hid_t location = 0;
  int rank = 0;                                    // of the dataset
  std::array<std::int32_t, kH5MaxRank> extents{};  // of the array
  std::size_t elements = 0;                        // values the read delivers
};

// Existence test, locate step, extent query and the fit checks of a typed
// read of rank `rank` (`capacity`: room of an associated array, or -1).
[[nodiscard]] int h5r_plan_array_read(std::string_view file, std::string_view group, std::string_view name,
                                      int rank, bool slab, long long capacity, H5ArrayReadPlan& plan);

// Reads the dataset (or, with `slab`, the recorded hyperslab) into `array`,
// allocating it to the extents of the data when it is not associated. With a
// `slab` flag given, every member reads the hyperslab whatever its value,
// except the 4-byte integer member of rank 1, which reads it only when true.
template <class T, int N>
[[nodiscard]] int h5r_read_array(std::string_view file, std::string_view group, std::string_view name,
                                 PArray<T, N>& array, std::optional<bool> slab = std::nullopt) {
  static_assert(std::is_same_v<T, std::int32_t> || std::is_same_v<T, float> || std::is_same_v<T, double>,
                "4-byte integers, 4-byte or 8-byte reals");
  constexpr bool flag_value_counts = std::is_same_v<T, std::int32_t> && N == 1;
  const bool use_slab = slab.has_value() && (*slab || !flag_value_counts);
  H5ArrayReadPlan plan;
  const long long capacity = array.has_storage() ? static_cast<long long>(array.size()) : -1;
  int status = h5r_plan_array_read(file, group, name, N, use_slab, capacity, plan);
  if (status != 0) return status;
  if (!array.has_storage()) {
    typename PArray<T, N>::Bounds extents{};
    for (int d = 0; d < N; ++d) extents[static_cast<std::size_t>(d)] = plan.extents[static_cast<std::size_t>(d)];
    array.allocate_extents(extents);
  }
  const std::span<T> storage(array.data(), static_cast<std::size_t>(array.size()));
  if (use_slab) {
    const H5SlabRequest& request = h5r_layer().h5r_slab_request;
    h5r_read_slab<T>(plan.location, name, plan.rank, request.counts.data(), request.offsets.data(), storage, status);
  } else {
    h5r_read_whole<T>(plan.location, name, storage, status);
  }
  return status;
}

// The model's names for the members of h5r_read_array.
template <class T, int N>
struct H5ArrayReader {
  [[nodiscard]] int operator()(std::string_view file, std::string_view group, std::string_view name,
                               PArray<T, N>& array, std::optional<bool> slab = std::nullopt) const {
    return h5r_read_array<T, N>(file, group, name, array, slab);
  }
};

inline constexpr H5ArrayReader<float, 1> h5r_read_r4_1d{};
inline constexpr H5ArrayReader<float, 2> h5r_read_r4_2d{};
inline constexpr H5ArrayReader<float, 3> h5r_read_r4_3d{};
inline constexpr H5ArrayReader<float, 4> h5r_read_r4_4d{};
inline constexpr H5ArrayReader<float, 5> h5r_read_r4_5d{};
inline constexpr H5ArrayReader<float, 6> h5r_read_r4_6d{};
inline constexpr H5ArrayReader<float, 7> h5r_read_r4_7d{};
inline constexpr H5ArrayReader<float, 8> h5r_read_r4_8d{};
inline constexpr H5ArrayReader<float, 9> h5r_read_r4_9d{};
inline constexpr H5ArrayReader<float, 10> h5r_read_r4_10d{};
inline constexpr H5ArrayReader<double, 1> h5r_read_r8_1d{};
inline constexpr H5ArrayReader<double, 2> h5r_read_r8_2d{};
inline constexpr H5ArrayReader<double, 3> h5r_read_r8_3d{};
inline constexpr H5ArrayReader<double, 4> h5r_read_r8_4d{};
inline constexpr H5ArrayReader<double, 5> h5r_read_r8_5d{};
inline constexpr H5ArrayReader<double, 6> h5r_read_r8_6d{};
inline constexpr H5ArrayReader<double, 7> h5r_read_r8_7d{};
inline constexpr H5ArrayReader<double, 8> h5r_read_r8_8d{};
inline constexpr H5ArrayReader<double, 9> h5r_read_r8_9d{};
inline constexpr H5ArrayReader<double, 10> h5r_read_r8_10d{};
inline constexpr H5ArrayReader<std::int32_t, 1> h5r_read_i4_1d{};
inline constexpr H5ArrayReader<std::int32_t, 2> h5r_read_i4_2d{};
inline constexpr H5ArrayReader<std::int32_t, 3> h5r_read_i4_3d{};
inline constexpr H5ArrayReader<std::int32_t, 4> h5r_read_i4_4d{};
inline constexpr H5ArrayReader<std::int32_t, 5> h5r_read_i4_5d{};
inline constexpr H5ArrayReader<std::int32_t, 6> h5r_read_i4_6d{};
inline constexpr H5ArrayReader<std::int32_t, 7> h5r_read_i4_7d{};
inline constexpr H5ArrayReader<std::int32_t, 8> h5r_read_i4_8d{};
inline constexpr H5ArrayReader<std::int32_t, 9> h5r_read_i4_9d{};
inline constexpr H5ArrayReader<std::int32_t, 10> h5r_read_i4_10d{};

// Reads a rank-1 dataset of 8-byte integers (stored with the 1 x 1 array
// element type) whole. With `slab` true: " slab not implemented for
// integer(kind=8)" and status 1. Other statuses as h5r_read_array.
[[nodiscard]] int h5r_read_i8_1d(std::string_view file, std::string_view group, std::string_view name,
                                 PArray<std::int64_t, 1>& array, bool slab = false);

// Scalar readers of one-element datasets. `status` is written only on
// failure: 1 file or group missing, 2 file not opened, 3 more than one
// element, or the library's status; `value` is then unchanged.
void h5r_read_data_i4(std::string_view file, std::string_view group, std::string_view name, std::int32_t& value,
                      int& status);
void h5r_read_data_r4(std::string_view file, std::string_view group, std::string_view name, float& value,
                      int& status);
// True when the stored integer is 1.
void h5r_read_data_i4_b(std::string_view file, std::string_view group, std::string_view name, bool& value,
                        int& status);

}  // namespace vardolin
