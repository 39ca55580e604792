// Typed dataset writes of the result-file interface.
#include "h5/resfile/resfile_write.hpp"

#include "h5/resfile/resfile.hpp"
#include "h5/write/h5_write_array.hpp"
#include "h5/write/h5_write_attribute.hpp"
#include "h5/write/h5_write_dataset.hpp"
#include "h5/write/h5_write_layer.hpp"

#include <array>
#include <optional>
#include <vector>

namespace vardolin {

namespace {

// Records the hyperslab of the three lists with the writing layer. Returns
// whether the write is a hyperslab write (the extents hold at least one
// value); false with `refused` set when the counts or starts hold fewer
// values than the extents.
bool record_slab(const dims_list& extents, const dims_list& counts, const dims_list& starts, bool& refused) {
  refused = false;
  const int n = std::min(extents.count, kDimsListMax);
  if (n < 1) return false;
  if (counts.count < n || starts.count < n) {
    refused = true;
    return false;
  }
  std::vector<std::optional<H5wSlabDim>> dims;
  for (int i = 1; i <= n; ++i) dims.emplace_back(H5wSlabDim{extents.values(i), counts.values(i), starts.values(i)});
  h5w_set_slab(dims);
  return true;
}

// 1 where the lowest bit is set, else 0.
std::int32_t stored_logical(std::int32_t value) { return (value & 1) != 0 ? 1 : 0; }

// The writing layer's call for the element kind: 4-byte integers, reals and
// doubles through the array writers, 8-byte integers through their own.
template <class T, int N>
void write_through_layer(std::string_view file, std::string_view group, std::string_view name,
                         const PArray<T, N>& data, int& status, std::optional<bool> use_slab) {
  if constexpr (std::is_same_v<T, std::int64_t>) {
    static_assert(N == 1, "8-byte integers are written as rank 1");
    h5w_write_i8(file, group, name, data, status, use_slab);
  } else {
    h5w_write_array<T, N>(file, group, name, data, status, use_slab);
  }
}

}  // namespace

void resfile_dims(dims_list& list, std::span<const std::int32_t> values) {
  const int n = static_cast<int>(std::min<std::size_t>(values.size(), kDimsListMax));
  list.count = n;
  list.values = PArray<std::int32_t, 1>();
  list.values.allocate_extents({n});
  for (int i = 1; i <= n; ++i) list.values(i) = values[static_cast<std::size_t>(i - 1)];
}

template <class E, int N>
void resfile_write(int sw, std::string_view file, std::string_view group, std::string_view name,
                   const resfile_data_t<E, N>& data, const dims_list* extents, const dims_list* counts,
                   const dims_list* starts, const attr_dict* dict) {
  using T = resfile_element_t<E>;
  if (sw != 1) return;
  // Single values take neither a dictionary nor a hyperslab.
  if (N > 0 && dict != nullptr) resfile_queue_dict(*dict);

  std::optional<bool> use_slab;
  if (N > 0 && extents != nullptr && counts != nullptr && starts != nullptr) {
    bool refused = false;
    if (record_slab(*extents, *counts, *starts, refused)) use_slab = true;
    if (refused) {
      h5w_print(" Error in slab: ");
      h5w_clear_attributes();
      resfile_status() = kH5wRefused;
      return;
    }
  }

  int status = 0;
  if constexpr (N == 0) {
    // A single value is a one-element array of rank 1.
    PArray<T, 1> one;
    one.allocate_extents({1});
    if constexpr (std::is_same_v<E, ResfileLogical>) {
      one(1) = stored_logical(data);
    } else {
      one(1) = data;
    }
    write_through_layer<T, 1>(file, group, name, one, status, std::nullopt);
  } else if constexpr (std::is_same_v<E, ResfileLogical>) {
    PArray<std::int32_t, N> stored(data);
    for (std::int32_t& v : stored) v = stored_logical(v);
    write_through_layer<std::int32_t, N>(file, group, name, stored, status, use_slab);
  } else {
    write_through_layer<T, N>(file, group, name, data, status, use_slab);
  }

  // A write that was refused or failed leaves its pairs in the queue; they
  // belong to this dataset only and are dropped.
  h5w_clear_attributes();
  const int layer_status = h5w_status();
  resfile_status() = layer_status != 0 ? layer_status : status;
}

// The members writers call.
#define VARDOLIN_RESFILE_MEMBER(KIND, RANK)                                                                   \
  template void resfile_write<KIND, RANK>(int, std::string_view, std::string_view, std::string_view,        \
                                          const resfile_data_t<KIND, RANK>&, const dims_list*,              \
                                          const dims_list*, const dims_list*, const attr_dict*);
VARDOLIN_RESFILE_MEMBER(std::int32_t, 0)
VARDOLIN_RESFILE_MEMBER(std::int32_t, 1)
VARDOLIN_RESFILE_MEMBER(std::int32_t, 2)
VARDOLIN_RESFILE_MEMBER(std::int32_t, 3)
VARDOLIN_RESFILE_MEMBER(std::int64_t, 0)
VARDOLIN_RESFILE_MEMBER(std::int64_t, 1)
VARDOLIN_RESFILE_MEMBER(ResfileLogical, 0)
VARDOLIN_RESFILE_MEMBER(ResfileLogical, 1)
VARDOLIN_RESFILE_MEMBER(ResfileLogical, 2)
VARDOLIN_RESFILE_MEMBER(ResfileLogical, 3)
VARDOLIN_RESFILE_MEMBER(float, 0)
VARDOLIN_RESFILE_MEMBER(float, 1)
VARDOLIN_RESFILE_MEMBER(float, 2)
VARDOLIN_RESFILE_MEMBER(float, 3)
VARDOLIN_RESFILE_MEMBER(float, 4)
VARDOLIN_RESFILE_MEMBER(double, 1)
VARDOLIN_RESFILE_MEMBER(double, 2)
VARDOLIN_RESFILE_MEMBER(double, 3)
VARDOLIN_RESFILE_MEMBER(double, 4)
#undef VARDOLIN_RESFILE_MEMBER

}  // namespace vardolin
