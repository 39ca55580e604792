// Reads into caller-sized arrays.
#include "h5/read/h5_read_sized.hpp"

#include "h5/read/h5_read_dataset.hpp"

#include <vector>

namespace vardolin {

namespace {

// The span cut to the room the caller's extents describe.
template <class T>
std::span<T> described(std::span<T> values, std::initializer_list<int> extents) {
  // The room is the product of the extents, capped at the span's size so that first() stays in
  // bounds. Extents {3, 4} over 20 values give the first 12; over 10 values they give all 10. A
  // zero or negative extent leaves an empty span.
  std::size_t room = 1;
  for (int e : extents) room *= static_cast<std::size_t>(e < 0 ? 0 : e);
  return values.first(room < values.size() ? room : values.size());
}

template <class T>
void sized_slab(hid_t location, std::string_view name, std::span<T> values, int n, std::span<const int> counts,
                std::span<const int> starts) {
  int& flag = h5r_hdferr();
  if (flag != 0) return;
  // This must precede the loop: count and offset hold kH5MaxRank elements, and both spans are
  // indexed up to n - 1. Longer spans are accepted and their extra elements ignored.
  if (n < 1 || n > kH5MaxRank || counts.size() < static_cast<std::size_t>(n) ||
      starts.size() < static_cast<std::size_t>(n)) {
    h5r_refuse(name, " A hyperslab needs 1 to 10 dimensions with a count and a start each", flag);
    return;
  }
  H5Extents count{};
  H5Extents offset{};
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // hsize_t is unsigned, so a negative count is made 0 before the cast; -1 would otherwise
    // become a huge count.
    count[k] = static_cast<hsize_t>(counts[k] < 0 ? 0 : counts[k]);
    // Starts change from 1-based to 0-based: 5 becomes 4 and 1 becomes 0. Anything below 1 also
    // becomes 0 instead of wrapping around.
    offset[k] = static_cast<hsize_t>(starts[k] < 1 ? 0 : starts[k] - 1);
  }
  h5r_read_slab<T>(location, name, n, count.data(), offset.data(), values, flag);
}

}  // namespace

void h5r_read_sized_i4_1d(hid_t location, std::string_view name, int n, std::span<std::int32_t> values) {
  h5r_read_whole<std::int32_t>(location, name, described(values, {n}), h5r_hdferr());
}

void h5r_read_sized_i4_2d(hid_t location, std::string_view name, int n1, int n2, std::span<std::int32_t> values) {
  h5r_read_whole<std::int32_t>(location, name, described(values, {n1, n2}), h5r_hdferr());
}

void h5r_read_sized_l_1d(hid_t location, std::string_view name, int n, std::span<bool> values) {
  const std::span<bool> room = described(values, {n});
  // The file values are read as 32-bit integers, so they need a buffer of their own, as long as
  // the trimmed room, before they can become bools.
  std::vector<std::int32_t> stored(room.size(), 0);
  h5r_read_whole<std::int32_t>(location, name, std::span<std::int32_t>(stored), h5r_hdferr());
  // Leaving before the conversion keeps the caller's values unchanged when the read fails.
  if (h5r_hdferr() != 0) return;
  for (std::size_t i = 0; i < room.size(); ++i) room[i] = stored[i] == 1;
}

void h5r_read_sized_r4_1d(hid_t location, std::string_view name, int n1, std::span<float> values) {
  h5r_read_whole<float>(location, name, described(values, {n1}), h5r_hdferr());
}
void h5r_read_sized_r4_2d(hid_t location, std::string_view name, int n1, int n2, std::span<float> values) {
  h5r_read_whole<float>(location, name, described(values, {n1, n2}), h5r_hdferr());
}
void h5r_read_sized_r4_3d(hid_t location, std::string_view name, int n1, int n2, int n3, std::span<float> values) {
  h5r_read_whole<float>(location, name, described(values, {n1, n2, n3}), h5r_hdferr());
}
void h5r_read_sized_r4_4d(hid_t location, std::string_view name, int n1, int n2, int n3, int n4,
                          std::span<float> values) {
  h5r_read_whole<float>(location, name, described(values, {n1, n2, n3, n4}), h5r_hdferr());
}
void h5r_read_sized_r4_5d(hid_t location, std::string_view name, int n1, int n2, int n3, int n4, int n5,
                          std::span<float> values) {
  h5r_read_whole<float>(location, name, described(values, {n1, n2, n3, n4, n5}), h5r_hdferr());
}

void h5r_read_sized_slab_r4(hid_t location, std::string_view name, std::span<float> values, int n,
                            std::span<const int> extents, std::span<const int> counts, std::span<const int> starts) {
  (void)extents;  // they describe the dataset only; counts and starts decide what is read
  // Unlike the whole-array readers, the span is passed on without being cut to the extents. Counts
  // {3, 1, 2} with starts {1, 5, 2} request 6 values at offsets {0, 4, 1}.
  sized_slab<float>(location, name, values, n, counts, starts);
}

void h5r_read_sized_slab_r8(hid_t location, std::string_view name, std::span<double> values, int n,
                            std::span<const int> extents, std::span<const int> counts, std::span<const int> starts) {
  (void)extents;
  sized_slab<double>(location, name, values, n, counts, starts);
}

hid_t h5r_find_group_id(h5_file_entry& file, std::string_view name) {
  auto node = h5reg_find(file.groups, name);
  // An all-blank name can match the list's placeholder instead, whose group_id is 0 by default, so
  // the caller gets the same answer as for an unknown name.
  if (!node) return 0;
  auto group = h5list_get<h5_group_entry>(*node);
  return group ? group->group_id : 0;
}

void h5r_slab_dim(hsize_t& start_out, hsize_t& count_out, int start, int count, std::array<int, 10>& shape,
                  int& shape_length) {
  // The start is copied without the shift by 1 that sized_slab makes, so the caller gives it in
  // the base wanted in start_out.
  start_out = static_cast<hsize_t>(start);
  count_out = static_cast<hsize_t>(count);
  // shape_length is both the number of kept dimensions and the next free position, so it carries
  // over from call to call. Starting at 0, counts 4, 1 and 6 leave shape {4, 6} and length 2. The
  // bounds keep the index within 0 to 9; outside them only the start and count are set.
  if (count > 1 && shape_length >= 0 && shape_length < 10) {
    ++shape_length;
    shape[static_cast<std::size_t>(shape_length - 1)] = count;
  }
}

}  // namespace vardolin
