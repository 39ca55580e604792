// Load-period result packing: fixed order of the eleven arrays in the pack.
#include "price/stages/result_pack.hpp"

#include <algorithm>
#include <type_traits>

namespace vardolin {

namespace {

bool covers1(const PArray<float, 1>* a, std::int32_t m) {
  return a != nullptr && a->has_storage() && a->lower(1) <= 1 && a->upper(1) >= m;
}

template <class T>
bool covers2(const PArray<T, 2>* a, std::int32_t units, std::int32_t m) {
  // A unit count below 1 passes before the pointer is looked at, so a view may leave these arrays
  // null when their block is left out.
  if (units < 1) return true;
  return a != nullptr && a->has_storage() && a->lower(1) <= 1 && a->upper(1) >= units && a->lower(2) <= 1 &&
         a->upper(2) >= m;
}

// Moves one row of m values between the pack (from position `at`) and the
// array, in the chosen direction.
template <class Row>
void move_row(Row&& element, std::int32_t m, std::span<double> pack, std::int64_t at, bool pack_direction) {
  for (std::int32_t p = 1; p <= m; ++p) {
    // The reference lets one loop serve both directions. V follows the array's element type, so
    // unpacking narrows for float rows and copies double rows unchanged.
    auto& value = element(p);
    using V = std::remove_reference_t<decltype(value)>;
    if (pack_direction) {
      pack[static_cast<std::size_t>(at + p - 1)] = static_cast<double>(value);
    } else {
      value = static_cast<V>(pack[static_cast<std::size_t>(at + p - 1)]);
    }
  }
}

}  // namespace

std::int64_t pris_resultat_lengde(std::int32_t n1, std::int32_t n2, std::int32_t m) {
  const std::int64_t a = std::max<std::int32_t>(n1, 0);
  const std::int64_t b = std::max<std::int32_t>(n2, 0);
  const std::int64_t c = std::max<std::int32_t>(m, 0);
  // The counts are already 64-bit here, so the product is not formed in 32 bits. For n1 = 3, n2 =
  // 2 and m = 4 it is (15 + 4 + 4) * 4 = 92.
  return (5 * a + 2 * b + 4) * c;
}

int PakkPrisResultat(const PrisResultatVisning& r, std::int32_t n1, std::int32_t n2, std::int32_t m,
                     std::span<double> pack, bool pack_direction) {
  if (m < 1) return 0;
  const std::int64_t need = pris_resultat_lengde(n1, n2, m);
  if (static_cast<std::int64_t>(pack.size()) < need) return 1;
  if (!covers1(r.a2, m) || !covers1(r.a3, m) || !covers1(r.a8, m) || !covers1(r.a9, m) ||
      !covers2(r.a1, n1, m) || !covers2(r.a4, n1, m) || !covers2(r.a5, n1, m) || !covers2(r.a6, n1, m) ||
      !covers2(r.a7, n1, m) || !covers2(r.a10, n2, m) || !covers2(r.a11, n2, m))
    return 2;

  // Position of the next row, moved on by m after each one. With n1 = 3, n2 = 2 and m = 4, the
  // single rows fill 0..15, the first group's units start at 16, 36 and 56, the second group's at
  // 76 and 84, and the last row ends at 91.
  std::int64_t at = 0;
  for (PArray<float, 1>* a : {r.a2, r.a3, r.a8, r.a9}) {
    move_row([a](std::int32_t p) -> float& { return (*a)(p); }, m, pack, at, pack_direction);
    at += m;
  }
  for (std::int32_t k = 1; k <= n1; ++k) {
    // This order is the pack layout, not the order of the view's fields. Packing and unpacking
    // share the loop, so a change here alters both, and the sending and receiving processes must
    // agree on it.
    for (PArray<float, 2>* a : {r.a4, r.a5, r.a6, r.a1, r.a7}) {
      move_row([a, k](std::int32_t p) -> float& { return (*a)(k, p); }, m, pack, at, pack_direction);
      at += m;
    }
  }
  for (std::int32_t j = 1; j <= n2; ++j) {
    for (PArray<double, 2>* a : {r.a10, r.a11}) {
      move_row([a, j](std::int32_t p) -> double& { return (*a)(j, p); }, m, pack, at, pack_direction);
      at += m;
    }
  }
  return 0;
}

}  // namespace vardolin
