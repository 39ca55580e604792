// PArray: the model's pointer arrays (rank 1 to 10, column-major, a lower
// bound and an extent per dimension) and the routines that give them storage,
// resize them and give the storage back.
//
// An array either has storage or not; an array with storage may still hold
// zero elements (an extent of 0 in some dimension). Elements are addressed
// with the model's own indices (1-based or any lower bound); the raw block
// (`data()`, `size()`) is for library boundaries. Index checks run in debug
// builds only. Element types: int32_t, int64_t, float, double, and FixedText
// (blank-padded text whose length in characters is fixed per array).
//
// Storage that cannot be taken (memory exhausted, or a byte size beyond 64
// bits) ends the run through stop_process(1); no caller sees a partly made
// array.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>

namespace vardolin {

// Element tag: blank-padded text of a length fixed for the whole array.
struct FixedText {};

namespace parray_detail {

// Ends the run: storage of `elements` elements of `element_bytes` bytes each
// could not be taken. Never returns.
[[noreturn]] void out_of_memory(std::int64_t elements, std::int64_t element_bytes);

// Debug builds: an index outside its dimension's bounds. Never returns.
[[noreturn]] void index_error(int dim, std::int64_t index, std::int32_t lo, std::int32_t hi);

// Element count and storage length of the given extents (negatives count as
// 0), checked so that count * element_bytes fits in 64 bits.
std::int64_t checked_count(std::span<const std::int32_t> extents, std::int64_t element_bytes);

}  // namespace parray_detail

template <class T, int R>
class PArray {
  static_assert(R >= 1 && R <= 10, "PArray rank must be 1 to 10");

 public:
  static constexpr bool kText = std::is_same_v<T, FixedText>;
  static_assert(kText || std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t> ||
                    std::is_same_v<T, float> || std::is_same_v<T, double>,
                "PArray element must be int32_t, int64_t, float, double or FixedText");
  // What one storage slot holds: the element itself, or one character of a text.
  using Storage = std::conditional_t<kText, char, T>;
  using Bounds = std::array<std::int32_t, R>;
  static constexpr int rank = R;

  PArray() { clear_handle(); }
  PArray(PArray&& other) noexcept { *this = std::move(other); }
  PArray& operator=(PArray&& other) noexcept {
    if (this != &other) {
      data_ = std::move(other.data_);
      has_storage_ = other.has_storage_;
      lo_ = other.lo_;
      ext_ = other.ext_;
      stride_ = other.stride_;
      count_ = other.count_;
      len_ = other.len_;
      other.clear_handle();
    }
    return *this;
  }
  // A copy is a deep copy into storage of its own.
  PArray(const PArray& other) { *this = other; }
  PArray& operator=(const PArray& other) {
    if (this == &other) return *this;
    if (!other.has_storage_) {
      release();
      return *this;
    }
    auto block = take(other.count_, other.len_);
    std::copy_n(other.data_.get(), other.slots(other.count_, other.len_), block.get());
    data_ = std::move(block);
    has_storage_ = true;
    lo_ = other.lo_;
    ext_ = other.ext_;
    stride_ = other.stride_;
    count_ = other.count_;
    len_ = other.len_;
    return *this;
  }

  // --- the handle ---------------------------------------------------------

  // True once storage was given, also for zero elements.
  bool has_storage() const { return has_storage_; }
  // Lower bound, upper bound and extent of dimension `dim` (1 to R).
  std::int32_t lower(int dim) const { return lo_[dim - 1]; }
  std::int32_t upper(int dim) const { return static_cast<std::int32_t>(lo_[dim - 1] + ext_[dim - 1] - 1); }
  std::int32_t extent(int dim) const { return ext_[dim - 1]; }
  Bounds lowers() const { return lo_; }
  Bounds extents() const { return ext_; }
  // Number of elements (0 without storage).
  std::int64_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Text arrays: characters per element.
  std::int32_t element_length() const
    requires kText
  {
    return len_;
  }

  // --- raw block for library boundaries (column-major, first index fastest) --

  Storage* data() { return data_.get(); }
  const Storage* data() const { return data_.get(); }
  Storage* begin()
    requires(!kText)
  {
    return data_.get();
  }
  Storage* end()
    requires(!kText)
  {
    return data_.get() + count_;
  }
  const Storage* begin() const
    requires(!kText)
  {
    return data_.get();
  }
  const Storage* end() const
    requires(!kText)
  {
    return data_.get() + count_;
  }
  std::span<Storage> span()
    requires(!kText)
  {
    return {data_.get(), static_cast<std::size_t>(count_)};
  }
  std::span<const Storage> span() const
    requires(!kText)
  {
    return {data_.get(), static_cast<std::size_t>(count_)};
  }
  // Text arrays: all characters, element after element.
  std::span<char> chars()
    requires kText
  {
    return {data_.get(), static_cast<std::size_t>(count_ * len_)};
  }
  std::span<const char> chars() const
    requires kText
  {
    return {data_.get(), static_cast<std::size_t>(count_ * len_)};
  }

  // --- elements by the model's indices -------------------------------------

  // Numeric arrays: the element; text arrays: its characters (element_length()).
  template <class... I>
    requires(sizeof...(I) == R && (std::is_integral_v<I> && ...))
  decltype(auto) operator()(I... idx) {
    const std::int64_t k = offset(std::array<std::int64_t, R>{static_cast<std::int64_t>(idx)...});
    if constexpr (kText) {
      return std::span<char>(data_.get() + k * len_, static_cast<std::size_t>(len_));
    } else {
      return static_cast<T&>(data_[k]);
    }
  }
  template <class... I>
    requires(sizeof...(I) == R && (std::is_integral_v<I> && ...))
  decltype(auto) operator()(I... idx) const {
    const std::int64_t k = offset(std::array<std::int64_t, R>{static_cast<std::int64_t>(idx)...});
    if constexpr (kText) {
      return std::string_view(data_.get() + k * len_, static_cast<std::size_t>(len_));
    } else {
      return static_cast<const T&>(data_[k]);
    }
  }
  // Text arrays: store `s` into the element, cut or blank-padded to its length.
  template <class... I>
    requires(kText && sizeof...(I) == R && (std::is_integral_v<I> && ...))
  void set_text(std::string_view s, I... idx) {
    std::span<char> e = (*this)(idx...);
    const std::size_t n = std::min(s.size(), e.size());
    std::memcpy(e.data(), s.data(), n);
    std::fill(e.begin() + static_cast<std::ptrdiff_t>(n), e.end(), ' ');
  }

  // --- storage -------------------------------------------------------------

  // Gives the array new storage with lower bounds `lo` and extents `ext`
  // (negative extents count as 0) and clears every element (texts to
  // blanks, of `len` characters). Earlier storage is given back first.
  void allocate(const Bounds& lo, const Bounds& ext, std::int32_t len = kText ? 0 : 1) {
    release();
    const std::int32_t l = kText ? std::max(len, 0) : 1;
    Bounds e{};
    for (int d = 0; d < R; ++d) e[d] = std::max(ext[d], 0);
    const std::int64_t n = parray_detail::checked_count(e, static_cast<std::int64_t>(sizeof(Storage)) * l);
    data_ = take(n, l);
    set_handle(lo, e, n, l);
  }

  // Gives the array storage with bounds lo(k)..hi(k) per dimension, cleared.
  void allocate_bounds(const Bounds& lo, const Bounds& hi, std::int32_t len = kText ? 0 : 1) {
    Bounds ext{};
    for (int d = 0; d < R; ++d) ext[d] = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(hi[d]) - lo[d] + 1, 0, INT32_MAX));
    allocate(lo, ext, len);
  }

  // Gives the array storage with lower bounds 1 and the given extents, cleared.
  void allocate_extents(const Bounds& ext, std::int32_t len = kText ? 0 : 1) {
    Bounds lo;
    lo.fill(1);
    allocate(lo, ext, len);
  }

  // New storage with lower bounds 1 and the given extents, always a new
  // block even for the same size. Without storage: the new elements are
  // cleared. With storage: the block of elements with indices 1..min(old,
  // new) in every dimension is carried over by index (the array is expected
  // to have lower bounds 1); the other elements are cleared (texts: blanks).
  // Text arrays take the element length `len`; carried texts are cut or
  // blank-padded to it.
  void resize(const Bounds& ext, std::int32_t len = kText ? 0 : 1) {
    if (!has_storage_) {
      allocate_extents(ext, len);
      return;
    }
    const std::int32_t l = kText ? std::max(len, 0) : 1;
    Bounds e{};
    Bounds lo;
    lo.fill(1);
    for (int d = 0; d < R; ++d) e[d] = std::max(ext[d], 0);
    const std::int64_t n = parray_detail::checked_count(e, static_cast<std::int64_t>(sizeof(Storage)) * l);
    auto block = take(n, l);
    Bounds keep{};
    bool any = true;
    for (int d = 0; d < R; ++d) {
      keep[d] = std::min(e[d], ext_[d]);
      if (keep[d] <= 0) any = false;
    }
    if (any) {
      std::array<std::int64_t, R> new_stride{};
      std::int64_t s = 1;
      for (int d = 0; d < R; ++d) {
        new_stride[d] = s;
        s *= e[d];
      }
      // Walk the kept block column by column (dimension 1 runs inside).
      std::array<std::int32_t, R> idx{};
      const std::int64_t cl = std::min(l, len_);
      while (true) {
        std::int64_t from = 0;
        std::int64_t to = 0;
        for (int d = 1; d < R; ++d) {
          from += idx[d] * stride_[d];
          to += idx[d] * new_stride[d];
        }
        for (std::int32_t i = 0; i < keep[0]; ++i) {
          if constexpr (kText) {
            std::memcpy(block.get() + (to + i) * l, data_.get() + (from + i) * len_, static_cast<std::size_t>(cl));
          } else {
            block[to + i] = data_[from + i];
          }
        }
        int d = 1;
        while (d < R) {
          if (++idx[d] < keep[d]) break;
          idx[d] = 0;
          ++d;
        }
        if (d == R) break;
      }
    }
    data_ = std::move(block);
    set_handle(lo, e, n, l);
  }

  // Rank 1: as resize, but never grows: n is lowered to the current extent
  // first and written back. Without storage the array gets n elements and n
  // stays as it was.
  void shrink(std::int32_t& n)
    requires(R == 1)
  {
    if (has_storage_) n = std::min(ext_[0], n);
    resize(Bounds{n}, len_);
  }

  // Gives the storage back; the array then has no storage and no bounds.
  void release() {
    data_.reset();
    clear_handle();
  }

 private:
  static std::int64_t slots(std::int64_t count, std::int32_t len) { return kText ? count * len : count; }

  // Storage of `count` elements, cleared (texts to blanks).
  static std::unique_ptr<Storage[]> take(std::int64_t count, std::int32_t len) {
    const std::int64_t n = slots(count, len);
    std::unique_ptr<Storage[]> block;
    try {
      block = std::make_unique<Storage[]>(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
      parray_detail::out_of_memory(count, static_cast<std::int64_t>(sizeof(Storage)) * len);
    }
    if constexpr (kText) std::fill_n(block.get(), n, ' ');
    return block;
  }

  void set_handle(const Bounds& lo, const Bounds& ext, std::int64_t count, std::int32_t len) {
    has_storage_ = true;
    lo_ = lo;
    ext_ = ext;
    std::int64_t s = 1;
    for (int d = 0; d < R; ++d) {
      stride_[d] = s;
      s *= ext[d];
    }
    count_ = count;
    len_ = len;
  }

  void clear_handle() {
    has_storage_ = false;
    lo_.fill(1);
    ext_.fill(0);
    stride_.fill(0);
    count_ = 0;
    len_ = kText ? 0 : 1;
  }

  std::int64_t offset(const std::array<std::int64_t, R>& idx) const {
    std::int64_t k = 0;
    for (int d = 0; d < R; ++d) {
#ifndef NDEBUG
      if (!has_storage_ || idx[d] < lo_[d] || idx[d] - lo_[d] >= ext_[d])
        parray_detail::index_error(d + 1, idx[d], lo_[d], static_cast<std::int32_t>(lo_[d] + ext_[d] - 1));
#endif
      k += (idx[d] - lo_[d]) * stride_[d];
    }
    return k;
  }

  std::unique_ptr<Storage[]> data_;
  bool has_storage_ = false;
  Bounds lo_{};
  Bounds ext_{};
  std::array<std::int64_t, R> stride_{};
  std::int64_t count_ = 0;
  std::int32_t len_ = 0;
};

// ---------------------------------------------------------------------------
// The model's named routines over PArray. Every one leaves the array with
// storage (the release routines without).

// Resize carrying contents over (lower bounds 1; always a new block).
inline void resize_int1(PArray<std::int32_t, 1>& a, std::int32_t n) { a.resize({n}); }
inline void resize_word1(PArray<std::int32_t, 1>& a, std::int32_t n) { a.resize({n}); }
inline void resize_real1(PArray<float, 1>& a, std::int32_t n) { a.resize({n}); }
inline void resize_dreal1(PArray<double, 1>& a, std::int32_t n) { a.resize({n}); }
inline void resize_char1(std::int32_t len, PArray<FixedText, 1>& a, std::int32_t n) { a.resize({n}, len); }
inline void resize_int2(PArray<std::int32_t, 2>& a, std::int32_t size1, std::int32_t size2) { a.resize({size1, size2}); }
inline void resize_real2(PArray<float, 2>& a, std::int32_t size1, std::int32_t size2) { a.resize({size1, size2}); }
// Shrink: n is lowered to the current extent (and written back) when the
// array has storage.
inline void shrink_int1(PArray<std::int32_t, 1>& a, std::int32_t& n) { a.shrink(n); }
inline void shrink_real1(PArray<float, 1>& a, std::int32_t& n) { a.shrink(n); }
inline void shrink_dreal1(PArray<double, 1>& a, std::int32_t& n) { a.shrink(n); }

// Allocate with bounds lo..hi per dimension and clear.
inline void alloc_char1_blank(std::int32_t len, PArray<FixedText, 1>& a, std::int32_t lo, std::int32_t hi) {
  a.allocate_bounds({lo}, {hi}, len);
}
inline void alloc_int1_zero(std::int32_t lo, std::int32_t hi, PArray<std::int32_t, 1>& a) { a.allocate_bounds({lo}, {hi}); }
inline void alloc_word1_zero(std::int32_t lo, std::int32_t hi, PArray<std::int32_t, 1>& a) { a.allocate_bounds({lo}, {hi}); }
inline void alloc_real1_zero(std::int32_t lo, std::int32_t hi, PArray<float, 1>& a) { a.allocate_bounds({lo}, {hi}); }
inline void alloc_dreal1_zero(std::int32_t lo, std::int32_t hi, PArray<double, 1>& a) { a.allocate_bounds({lo}, {hi}); }
inline void alloc_int2_zero(std::int32_t lo1, std::int32_t hi1, std::int32_t lo2, std::int32_t hi2, PArray<std::int32_t, 2>& a) {
  a.allocate_bounds({lo1, lo2}, {hi1, hi2});
}
inline void alloc_real2_zero(std::int32_t lo1, std::int32_t hi1, std::int32_t lo2, std::int32_t hi2, PArray<float, 2>& a) {
  a.allocate_bounds({lo1, lo2}, {hi1, hi2});
}
inline void alloc_dreal2_zero(std::int32_t lo1, std::int32_t hi1, std::int32_t lo2, std::int32_t hi2, PArray<double, 2>& a) {
  a.allocate_bounds({lo1, lo2}, {hi1, hi2});
}
inline void alloc_int3_zero(std::int32_t lo1, std::int32_t hi1, std::int32_t lo2, std::int32_t hi2, std::int32_t lo3,
                            std::int32_t hi3, PArray<std::int32_t, 3>& a) {
  a.allocate_bounds({lo1, lo2, lo3}, {hi1, hi2, hi3});
}
inline void alloc_real3_zero(std::int32_t lo1, std::int32_t hi1, std::int32_t lo2, std::int32_t hi2, std::int32_t lo3,
                             std::int32_t hi3, PArray<float, 3>& a) {
  a.allocate_bounds({lo1, lo2, lo3}, {hi1, hi2, hi3});
}
inline void alloc_dreal3_zero(std::int32_t lo1, std::int32_t hi1, std::int32_t lo2, std::int32_t hi2, std::int32_t lo3,
                              std::int32_t hi3, PArray<double, 3>& a) {
  a.allocate_bounds({lo1, lo2, lo3}, {hi1, hi2, hi3});
}
inline void alloc_int4_zero(std::int32_t lo1, std::int32_t hi1, std::int32_t lo2, std::int32_t hi2, std::int32_t lo3,
                            std::int32_t hi3, std::int32_t lo4, std::int32_t hi4, PArray<std::int32_t, 4>& a) {
  a.allocate_bounds({lo1, lo2, lo3, lo4}, {hi1, hi2, hi3, hi4});
}
inline void alloc_real4_zero(std::int32_t lo1, std::int32_t hi1, std::int32_t lo2, std::int32_t hi2, std::int32_t lo3,
                             std::int32_t hi3, std::int32_t lo4, std::int32_t hi4, PArray<float, 4>& a) {
  a.allocate_bounds({lo1, lo2, lo3, lo4}, {hi1, hi2, hi3, hi4});
}

// Allocate by extents (lower bounds 1) and clear: alloc_p<type><rank>_pointer
// for 8-byte integers (long), 4-byte integers, 4-byte and 8-byte reals.
// `extents` holds at least `rank` entries; entry k is the extent of dimension k.
template <class T, int R>
void alloc_p_pointer(std::span<const std::int32_t> extents, PArray<T, R>& a) {
  typename PArray<T, R>::Bounds ext{};
  for (int d = 0; d < R; ++d) ext[d] = d < static_cast<int>(extents.size()) ? extents[d] : 0;
  a.allocate_extents(ext);
}

// Release: give the storage back and leave the handle without storage or
// bounds. Quiet on an array without storage.
template <class T, int R>
void dealloc_p_pointer(PArray<T, R>& a) {
  a.release();
}

#define VARDOLIN_PARRAY_ALLOC_(word, type, rank)                                                  \
  inline void alloc_p##word##rank##_pointer(std::span<const std::int32_t> extents, PArray<type, rank>& a) { \
    alloc_p_pointer(extents, a);                                                                  \
  }
#define VARDOLIN_PARRAY_DEALLOC_(word, type, rank) \
  inline void dealloc_p##word##rank##_pointer(PArray<type, rank>& a) { a.release(); }
#define VARDOLIN_PARRAY_RANKS_(macro, word, type) \
  macro(word, type, 1) macro(word, type, 2) macro(word, type, 3) macro(word, type, 4) macro(word, type, 5) \
  macro(word, type, 6) macro(word, type, 7) macro(word, type, 8) macro(word, type, 9) macro(word, type, 10)

VARDOLIN_PARRAY_RANKS_(VARDOLIN_PARRAY_ALLOC_, long, std::int64_t)
VARDOLIN_PARRAY_RANKS_(VARDOLIN_PARRAY_ALLOC_, integer, std::int32_t)
VARDOLIN_PARRAY_RANKS_(VARDOLIN_PARRAY_ALLOC_, real, float)
VARDOLIN_PARRAY_RANKS_(VARDOLIN_PARRAY_ALLOC_, dreal, double)

// Logical arrays are 4-byte integers (true = -1, false = 0).
VARDOLIN_PARRAY_RANKS_(VARDOLIN_PARRAY_DEALLOC_, character, FixedText)
VARDOLIN_PARRAY_RANKS_(VARDOLIN_PARRAY_DEALLOC_, integer, std::int32_t)
VARDOLIN_PARRAY_RANKS_(VARDOLIN_PARRAY_DEALLOC_, real, float)
VARDOLIN_PARRAY_RANKS_(VARDOLIN_PARRAY_DEALLOC_, dreal, double)
VARDOLIN_PARRAY_RANKS_(VARDOLIN_PARRAY_DEALLOC_, logical, std::int32_t)
VARDOLIN_PARRAY_RANKS_(VARDOLIN_PARRAY_DEALLOC_, long, std::int64_t)

#undef VARDOLIN_PARRAY_RANKS_
#undef VARDOLIN_PARRAY_DEALLOC_
#undef VARDOLIN_PARRAY_ALLOC_

}  // namespace vardolin
