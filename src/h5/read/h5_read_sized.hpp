// Reads into arrays the caller has already dimensioned, at a location from
// h5r_open_location or h5r_open_group_path. They report through h5r_hdferr
// (nothing runs while it is set). The extents the caller gives describe the
// array; a dataset or hyperslab with more values than they (and the span)
// allow is refused with status 3 in h5r_hdferr.
#pragma once

#include "h5/read/h5_registry.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace vardolin {

void h5r_read_sized_i4_1d(hid_t location, std::string_view name, int n, std::span<std::int32_t> values);
void h5r_read_sized_i4_2d(hid_t location, std::string_view name, int n1, int n2, std::span<std::int32_t> values);
// Logicals: only a stored 1 reads as true.
void h5r_read_sized_l_1d(hid_t location, std::string_view name, int n, std::span<bool> values);
void h5r_read_sized_r4_1d(hid_t location, std::string_view name, int n1, std::span<float> values);
void h5r_read_sized_r4_2d(hid_t location, std::string_view name, int n1, int n2, std::span<float> values);
void h5r_read_sized_r4_3d(hid_t location, std::string_view name, int n1, int n2, int n3, std::span<float> values);
void h5r_read_sized_r4_4d(hid_t location, std::string_view name, int n1, int n2, int n3, int n4,
                          std::span<float> values);
void h5r_read_sized_r4_5d(hid_t location, std::string_view name, int n1, int n2, int n3, int n4, int n5,
                          std::span<float> values);

// Hyperslab of a dataset of `n` dimensions (at most 10): counts and 1-based
// starts per dimension, fastest first; the selected values fill `values` in
// storage order.
void h5r_read_sized_slab_r4(hid_t location, std::string_view name, std::span<float> values, int n,
                            std::span<const int> extents, std::span<const int> counts, std::span<const int> starts);
void h5r_read_sized_slab_r8(hid_t location, std::string_view name, std::span<double> values, int n,
                            std::span<const int> extents, std::span<const int> counts, std::span<const int> starts);

// Identifier of the group registered under `name` in the file's group list,
// 0 when there is none.
hid_t h5r_find_group_id(h5_file_entry& file, std::string_view name);

// Copies one dimension's start and count; a count above 1 is appended to the
// shape list (dimensions of count 1 drop out).
void h5r_slab_dim(hsize_t& start_out, hsize_t& count_out, int start, int count,
                  std::array<int, 10>& shape, int& shape_length);

}  // namespace vardolin
