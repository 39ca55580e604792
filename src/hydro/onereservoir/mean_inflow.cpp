// Mean inflow year and the inflow-bounded curve correction.
#include "hydro/onereservoir/mean_inflow.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "series/inflowfile/inflow_series_file.hpp"
#include "util/files/files.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {

namespace {

// Weeks of a record that holds the 74-byte header.
constexpr std::int32_t kMinsteHodeuker = 19;

// The record length follows from `uker`, so a file reads correctly only when opened with the width
// its records really have. That is why middelaar may call this twice for one file.
int opne(int unit, const std::string& navn, std::int32_t uker) {
  int tegn = 1;
  int tall = 4;
  RECL_UNITS(tegn, tall);
  int lengde = tegn * tall * uker;
  // The file is only read, so it is opened for reading alone.
  return opedir(unit, navn, "OLD", "READ", lengde);
}

// Fills m only after every check and read has succeeded, so on false the caller's vector keeps its
// contents.
bool middelaar(std::string_view filnavn, std::int32_t N, std::vector<float>& m) {
  const std::string navn(trimmed_both(filnavn));
  if (N < 1 || navn.empty()) return false;
  UnitCloser lukker(FREE_UNIT());
  // The header takes 74 bytes of record 1, so the first open uses records
  // of at least 19 weeks; a curve of fewer weeks is then read all the same.
  const std::int32_t forste = std::max<std::int32_t>(N, kMinsteHodeuker);
  if (lukker.unit() == 0 || opne(lukker.unit(), navn, forste) != 0) {
    lukker.release();
    return false;
  }
  SeriefilHode hode;
  if (LesSeriefilHode(lukker.unit(), hode) != 0 || hode.W < N) return false;
  // The header gives the true record width. With N = 10 the first open uses 19 weeks, and a file
  // of 10-week records must be opened again at 10 before its yearly records can be read.
  if (hode.W != forste) {
    (void)CLOSE_UNIT(lukker.unit());
    if (opne(lukker.unit(), navn, hode.W) != 0) {
      lukker.release();
      return false;
    }
  }
  const std::int32_t Y = hode.N;
  if (Y < 1) return false;  // no yearly records: no mean to form
  // One row of N weeks per year: week k of year y (from 0) lies at y * N + k - 1.
  std::vector<float> aar(static_cast<std::size_t>(N) * static_cast<std::size_t>(Y));
  if (LesSeriefilAar(lukker.unit(), hode.W, Y, 0, N, aar) != 0) return false;

  std::int32_t fra = 1;
  std::int32_t til = N;
  if (hode.validity_code == 2) {
    fra = hode.first_valid_week;
    til = std::min(N, hode.last_valid_week);
    if (til < fra) return false;
    fra = std::max(fra, 1);
    // A window wholly before week 1 ends here: weeks -3 to 0 give fra = 1 and til = 0.
    if (til < fra) return false;
  }
  m.assign(static_cast<std::size_t>(N), 0.0f);
  for (std::int32_t k = fra; k <= til; ++k) {
    float sum = 0.0f;
    for (std::int32_t y = 0; y < Y; ++y) sum += aar[static_cast<std::size_t>(y) * static_cast<std::size_t>(N) + static_cast<std::size_t>(k - 1)];
    m[static_cast<std::size_t>(k - 1)] = sum / static_cast<float>(Y);
  }
  if (hode.validity_code == 2) {
    // The window mean is taken before any outside week is filled in, so it rests on averaged weeks
    // alone.
    float S = 0.0f;
    for (std::int32_t k = fra; k <= til; ++k) S += m[static_cast<std::size_t>(k - 1)];
    S /= static_cast<float>(til - fra + 1);
    auto i_vindu = [&](std::int32_t w) { return w >= fra && w <= til; };
    for (std::int32_t j = 1; j < fra; ++j) {
      float v = S;
      // With N = 104 and window 30..90, week 10 takes week 62. With window 70..90 it finds neither
      // 62 nor 114 inside and keeps S.
      for (std::int32_t w = j + 52; w <= til; w += 52) {
        if (i_vindu(w)) {
          v = m[static_cast<std::size_t>(w - 1)];
          break;
        }
      }
      m[static_cast<std::size_t>(j - 1)] = v;
    }
    for (std::int32_t j = til + 1; j <= N; ++j) {
      float v = S;
      // The backward search may first pass weeks still after the window: with window 30..40, week
      // 140 skips 88 and takes 36.
      for (std::int32_t w = j - 52; w >= fra; w -= 52) {
        if (i_vindu(w)) {
          v = m[static_cast<std::size_t>(w - 1)];
          break;
        }
      }
      m[static_cast<std::size_t>(j - 1)] = v;
    }
  }
  return true;
}

}  // namespace

bool MiddelaarFraSeriefil(std::string_view filnavn, std::int32_t N, std::span<float> m) {
  std::vector<float> aar;
  if (static_cast<std::int64_t>(m.size()) < N || !middelaar(filnavn, N, aar)) return false;
  std::copy(aar.begin(), aar.end(), m.begin());
  return true;
}

void KorrigerMotMiddeltilsig(std::string_view filnavn, std::span<float> V, std::int32_t N) {
  if (N < 2 || static_cast<std::int64_t>(V.size()) < N) return;
  std::vector<float> m;
  if (!middelaar(filnavn, N, m)) return;
  std::vector<float> C(static_cast<std::size_t>(N));
  C[0] = m[0];
  for (std::int32_t k = 2; k <= N; ++k) {
    C[static_cast<std::size_t>(k - 1)] = C[static_cast<std::size_t>(k - 2)] + m[static_cast<std::size_t>(k - 1)];
  }
  // v and c take week numbers from 1, and v returns a reference, so corrections go straight into
  // V.
  auto v = [&](std::int32_t k) -> float& { return V[static_cast<std::size_t>(k - 1)]; };
  auto c = [&](std::int32_t k) { return C[static_cast<std::size_t>(k - 1)]; };
  std::int32_t J = 1;
  std::int32_t I = 2;
  while (I <= N) {
    if (v(I) - v(J) <= c(I) - c(J)) {
      J = I;
      I = I + 1;
    } else if (I == N) {
      v(N) = v(J) + (c(N) - c(J));
      break;
    } else {
      const std::int32_t K = I + 1;
      // The week after a too steep one is also held against J. Both then lie on or below the
      // inflow line from J, so K can become the next settled week.
      if (v(K) - v(J) > c(K) - c(J)) v(K) = v(J) + (c(K) - c(J));
      v(I) = v(J) + (c(I) - c(J));
      J = K;
      I = K + 1;
    }
  }
  // Raising to 0 comes last, so the rises above are measured on the values as given, negative ones
  // included.
  for (std::int32_t k = 1; k <= N; ++k) v(k) = std::max(v(k), 0.0f);
}

}  // namespace vardolin
