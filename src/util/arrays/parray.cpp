// The out-of-line parts of PArray and the array operations: the fatal stops
// and the checked size.
#include "util/arrays/parray.hpp"

#include "util/arrays/array_ops.hpp"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "util/process/stop.hpp"

namespace vardolin::parray_detail {

// Ends the run with a message on stderr when storage or an index is wrong, and computes the
// checked element count that PArray takes before allocating. Exhausted memory and oversized arrays
// leave through stop_process, failed debug checks through abort. Stdout is flushed first so
// buffered output is not lost in the abort.
void out_of_memory(std::int64_t elements, std::int64_t element_bytes) {
  std::fflush(stdout);
  if (elements < 0) {
    std::fprintf(stderr, " Fatal error: out of memory, array size beyond 64 bits\n");
  } else {
    std::fprintf(stderr, " Fatal error: out of memory for an array of %lld elements of %lld bytes\n",
                 static_cast<long long>(elements), static_cast<long long>(element_bytes));
  }
  std::fflush(stderr);
  stop_process(kExitError);
}

void index_error(int dim, std::int64_t index, std::int32_t lo, std::int32_t hi) {
  std::fflush(stdout);
  std::fprintf(stderr, " Array index %lld outside bounds %d:%d of dimension %d\n", static_cast<long long>(index),
               static_cast<int>(lo), static_cast<int>(hi), dim);
  std::fflush(stderr);
  std::abort();
}

std::int64_t checked_count(std::span<const std::int32_t> extents, std::int64_t element_bytes) {
  std::int64_t count = 1;
  bool overflow = false;
  // Zero extents are looked for before multiplying, so 2147483647 x 2147483647 x 2147483647 x 0
  // gives 0 and not an overflow.
  for (std::int32_t e : extents) {
    if (e <= 0) return 0;
  }
  for (std::int32_t e : extents) {
    const std::int64_t x = e;
    // The flag stays set, since a wrapped count could multiply on without overflowing again.
    if (__builtin_mul_overflow(count, x, &count)) overflow = true;
  }
  std::int64_t bytes = 0;
  // Texts of length 0 have 0 bytes per element and are counted as 1, so the limit still bounds
  // their count.
  if (overflow || __builtin_mul_overflow(count, element_bytes < 1 ? 1 : element_bytes, &bytes) ||
      bytes > std::numeric_limits<std::ptrdiff_t>::max() / 2) {
    // The -1 selects the message without a count, which has no usable value here.
    out_of_memory(-1, element_bytes);
  }
  return count;
}

}  // namespace vardolin::parray_detail

namespace vardolin::array_ops_detail {

void check_length(std::int32_t n, std::size_t size) {
  std::fflush(stdout);
  std::fprintf(stderr, " Array operation on %d elements of an array of %zu\n", static_cast<int>(n), size);
  std::fflush(stderr);
  std::abort();
}

}  // namespace vardolin::array_ops_detail
