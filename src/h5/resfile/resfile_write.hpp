// Typed dataset writes of the result-file interface: one guarded template,
// resfile_write<E, N>, writes a value (N = 0) or an array of rank N as the
// dataset <file, group path, name>, whole or into a hyperslab of a larger
// dataset, and can put the pairs of an attribute dictionary on it. The
// routine names the writers call (resfile_write_int ... resfile_write_double_4d)
// are thin wrappers over it.
//
// Element kinds E: std::int32_t (stored as 4-byte integers), ResfileLogical
// (4-byte logicals, stored as 1 where the lowest bit is set, else 0),
// std::int64_t (8-byte integers, each element a 1 x 1 array of 64-bit
// integers; ranks 0 and 1, never into a hyperslab), float (4-byte reals) and
// double (8-byte reals). A single value is a dataset of one dimension with
// extent 1.
//
// Array order: the first index varies fastest; extents, counts and starts
// are given in that order and the dataspace on file lists them last index
// first, so an array 3 x 4 is a dataset 4 x 3 whose elements lie in the
// array's order.
//
// Hyperslab: three dims_list records (extents of the whole dataset, counts,
// 1-based starts), all three or none (fewer than three: a whole write). A
// missing dataset is created with the extents; the data hold exactly the
// product of the counts, in array order (a rank-1 array may fill a block of
// a rank-3 dataset). Counts or starts holding fewer values than the extents
// are refused (" Error in slab: ", resfile_status 100, nothing written).
//
// Outcome: resfile_status ends as the writing layer's status (0 success,
// 100 a refusal: other extents than the dataset on file, a slab that does
// not fit), or 1 when an 8-byte integer write is asked for a hyperslab. A
// refused or failed write attaches no attribute, and the pairs queued for it
// are dropped, so they never reach another object. The dictionary itself is
// never emptied by a dataset write.
#pragma once

#include "h5/resfile/resfile_attributes.hpp"
#include "util/arrays/parray.hpp"

#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

namespace vardolin {

// Dimensions a dims_list holds.
inline constexpr int kDimsListMax = 6;

// A short list of integers describing one side of a hyperslab: count values
// (0..6), values(1..count).
struct dims_list {
  int count = 0;
  PArray<std::int32_t, 1> values;
};

// Sets the list to the given integers (1 to 6, in order): count = how many,
// the previous values freed.
void resfile_dims(dims_list& list, std::span<const std::int32_t> values);
template <class... I>
  requires(sizeof...(I) >= 1 && sizeof...(I) <= kDimsListMax && (std::is_integral_v<I> && ...))
void resfile_dims(dims_list& list, I... values) {
  const std::int32_t v[] = {static_cast<std::int32_t>(values)...};
  resfile_dims(list, std::span<const std::int32_t>(v, sizeof...(I)));
}

// Element tag: 4-byte logicals (true when the lowest bit is set).
struct ResfileLogical {};

// The type a caller holds for an element kind.
template <class E>
struct resfile_element {
  using type = E;
};
template <>
struct resfile_element<ResfileLogical> {
  using type = std::int32_t;
};
template <class E>
using resfile_element_t = typename resfile_element<E>::type;

// What a write of kind E and rank N takes: a value for N = 0, else a PArray.
template <class E, int N>
struct resfile_data {
  using type = PArray<resfile_element_t<E>, N>;
};
template <class E>
struct resfile_data<E, 0> {
  using type = resfile_element_t<E>;
};
template <class E, int N>
using resfile_data_t = typename resfile_data<E, N>::type;

// Switch 1: writes `data` as the dataset <file, group, name> (the group path
// created where missing; a file the writing layer does not hold created
// anew). With all three hyperslab records the data go into that block of
// the dataset (extents count 0: a whole write); with a dictionary its pairs
// become attributes of the dataset once the data are written. Another
// switch: nothing happens. Members: int ranks 0-3, int8 0-1, logical 0-3,
// real 0-4, double 1-4.
template <class E, int N>
void resfile_write(int sw, std::string_view file, std::string_view group, std::string_view name,
                   const resfile_data_t<E, N>& data, const dims_list* extents = nullptr,
                   const dims_list* counts = nullptr, const dims_list* starts = nullptr,
                   const attr_dict* dict = nullptr);

// ---- the writers' names -------------------------------------------------------

// Single values: no hyperslab, no dictionary.
inline void resfile_write_int(int sw, std::string_view file, std::string_view group, std::string_view name,
                              std::int32_t value) {
  resfile_write<std::int32_t, 0>(sw, file, group, name, value);
}
inline void resfile_write_int8(int sw, std::string_view file, std::string_view group, std::string_view name,
                               std::int64_t value) {
  resfile_write<std::int64_t, 0>(sw, file, group, name, value);
}
inline void resfile_write_logical(int sw, std::string_view file, std::string_view group, std::string_view name,
                                  std::int32_t value) {
  resfile_write<ResfileLogical, 0>(sw, file, group, name, value);
}
inline void resfile_write_real(int sw, std::string_view file, std::string_view group, std::string_view name,
                               float value) {
  resfile_write<float, 0>(sw, file, group, name, value);
}

// Arrays: optional hyperslab (extents, counts, starts) and dictionary.
template <class E, int N>
struct ResfileWriter {
  void operator()(int sw, std::string_view file, std::string_view group, std::string_view name,
                  const resfile_data_t<E, N>& data, const dims_list* extents = nullptr,
                  const dims_list* counts = nullptr, const dims_list* starts = nullptr,
                  const attr_dict* dict = nullptr) const {
    resfile_write<E, N>(sw, file, group, name, data, extents, counts, starts, dict);
  }
};
inline constexpr ResfileWriter<std::int32_t, 1> resfile_write_int_1d{};
inline constexpr ResfileWriter<std::int32_t, 2> resfile_write_int_2d{};
inline constexpr ResfileWriter<std::int32_t, 3> resfile_write_int_3d{};
inline constexpr ResfileWriter<std::int64_t, 1> resfile_write_int8_1d{};
inline constexpr ResfileWriter<ResfileLogical, 1> resfile_write_logical_1d{};
inline constexpr ResfileWriter<ResfileLogical, 2> resfile_write_logical_2d{};
inline constexpr ResfileWriter<ResfileLogical, 3> resfile_write_logical_3d{};
inline constexpr ResfileWriter<float, 1> resfile_write_real_1d{};
inline constexpr ResfileWriter<float, 2> resfile_write_real_2d{};
inline constexpr ResfileWriter<float, 3> resfile_write_real_3d{};
inline constexpr ResfileWriter<float, 4> resfile_write_real_4d{};
inline constexpr ResfileWriter<double, 1> resfile_write_double_1d{};
inline constexpr ResfileWriter<double, 2> resfile_write_double_2d{};
inline constexpr ResfileWriter<double, 3> resfile_write_double_3d{};
inline constexpr ResfileWriter<double, 4> resfile_write_double_4d{};

}  // namespace vardolin
