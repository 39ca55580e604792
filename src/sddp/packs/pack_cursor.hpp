// One cursor over a pack of doubles that either writes values into the
// pack or reads them back, through the same call for each value. A layout
// written once as a sequence of io() calls is therefore packed and unpacked
// alike on both sides of the scheme.
//
// Encodings, one double per value: a flag is 1.0 or 0.0 and reads as true
// above 0.2; an integer reads back truncated toward zero (held to the
// 32-bit range); a single-precision value is widened and narrowed back; a
// double goes as it is. Positions count from 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "util/arrays/parray.hpp"

namespace vardolin {

// True when `a` has storage and the index `idx` (one entry per dimension)
// lies inside its bounds: the check the packs make before they move an
// element of a state array. Never fails.
template <class T, int R>
bool pack_inside(const PArray<T, R>& a, const std::array<std::int32_t, static_cast<std::size_t>(R)>& idx) {
  if (!a.has_storage()) return false;
  for (int d = 0; d < R; ++d)
    if (idx[static_cast<std::size_t>(d)] < a.lower(d + 1) || idx[static_cast<std::size_t>(d)] > a.upper(d + 1))
      return false;
  return true;
}

class PackCursor {
 public:
  // A cursor over `pack` at `position` (1 = the first double); `packing`
  // true writes the values into the pack, false reads them from it.
  PackCursor(std::span<double> pack, bool packing, std::int64_t position = 1)
      : pack_(pack), packing_(packing), position_(position) {}

  bool packing() const { return packing_; }
  // The position of the next value.
  std::int64_t position() const { return position_; }
  // False once a value would have gone past the end of the pack (or before
  // its start); from then on nothing is written or read, the values stay as
  // they were, and the position still advances.
  bool ok() const { return ok_; }
  std::span<double> pack() const { return pack_; }

  void io(bool& v);
  void io(std::int32_t& v);
  void io(float& v);
  void io(double& v);
  // Blocks, element by element in order.
  void io(std::span<bool> v);
  void io(std::span<std::int32_t> v);
  void io(std::span<float> v);
  void io(std::span<double> v);

  // Passes n positions that are neither written nor read.
  void skip(std::int64_t n) { position_ += n > 0 ? n : 0; }
  // Moves to `position` (a routine that works on the raw pack hands back
  // its position this way). A position outside the pack marks the cursor
  // failed only when a value is moved there.
  void set_position(std::int64_t position) { position_ = position; }
  // Marks the cursor failed (a routine over the raw pack found it short).
  void fail() { ok_ = false; }

 private:
  // The slot of the next value, or nullptr (and failed) when outside.
  double* next();
  // Advances over a block of n values from the current position and
  // returns how many of them lie inside the pack (all n, or the front part
  // when the block runs past the end, which fails the cursor; 0 when the
  // cursor had failed or starts outside).
  std::size_t block(std::size_t n);

  std::span<double> pack_;
  bool packing_;
  std::int64_t position_;
  bool ok_ = true;
};

}  // namespace vardolin
