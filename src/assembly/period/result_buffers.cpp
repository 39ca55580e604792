// Weekly result buffers of a pass.
#include "assembly/period/result_buffers.hpp"

#include <algorithm>

namespace vardolin {
namespace {

// Calls release_or_allocate(table number) in the buffer's order.
template <class Fn>
void in_order(Fn&& fn) {
  for (const int table : kResultatbufferRekkefolge) fn(table);
}

void release(Resultatbuffer& b, int table) {
  switch (table) {
    case 1: b.Tabell1.release(); break;
    case 2: b.Tabell2.release(); break;
    case 3: b.Tabell3.release(); break;
    case 4: b.Tabell4.release(); break;
    case 5: b.Tabell5.release(); break;
    case 6: b.Tabell6.release(); break;
    case 7: b.Tabell7.release(); break;
    case 8: b.Tabell8.release(); break;
    case 9: b.Tabell9.release(); break;
    case 10: b.Tabell10.release(); break;
    case 11: b.Tabell11.release(); break;
    default: break;
  }
}

void allocate(Resultatbuffer& b, int table, std::int32_t K) {
  const std::int32_t a = std::max(b.A, 0);
  const std::int32_t bb = std::max(b.B, 0);
  const std::int32_t k = std::max(K, 0);
  switch (table) {
    case 1: b.Tabell1.allocate_extents({a, k}); break;
    case 2: b.Tabell2.allocate_extents({k}); break;
    case 3: b.Tabell3.allocate_extents({k}); break;
    case 4: b.Tabell4.allocate_extents({a, k}); break;
    case 5: b.Tabell5.allocate_extents({a, k}); break;
    case 6: b.Tabell6.allocate_extents({a, k}); break;
    case 7: b.Tabell7.allocate_extents({a, k}); break;
    case 8: b.Tabell8.allocate_extents({k}); break;
    case 9: b.Tabell9.allocate_extents({k}); break;
    // Columns 0..K: K + 1 columns even for K = 0; none for a negative K.
    case 10: b.Tabell10.allocate({1, 0}, {bb, K < 0 ? 0 : K + 1}); break;
    case 11: b.Tabell11.allocate_extents({bb, k}); break;
    default: break;
  }
}

}  // namespace

void AllokerResultatbuffer(Resultatbuffer& buffer, std::int32_t K) {
  in_order([&](int t) { release(buffer, t); });
  // The array layer clears new storage, which gives the zero tables
  // 1, 4..7 and 10 their required contents.
  in_order([&](int t) { allocate(buffer, t, K); });
}

void FrigiResultatbuffer(Resultatbuffer& buffer) {
  in_order([&](int t) { release(buffer, t); });
}

}  // namespace vardolin
