// Weekly breakpoint curves and production/discharge curves: evaluation.
#include "hydro/curves/week_curves.hpp"

#include <algorithm>

namespace vardolin {

namespace {

// The number of points both lists hold, at most n.
std::int32_t points_held(std::int32_t n, std::size_t a, std::size_t b) {
  // The shorter list decides, so an index up to the result is valid in both.
  const std::size_t held = std::min(a, b);
  if (n <= 0) return 0;
  return static_cast<std::int32_t>(std::min<std::size_t>(static_cast<std::size_t>(n), held));
}

}  // namespace

float UkekurveVerdi(std::int32_t uke, std::span<const std::int32_t> W, std::span<const float> Y,
                    std::int32_t n, std::int32_t syklus) {
  const std::int32_t m = points_held(n, W.size(), Y.size());
  if (n < 2 || m < 2) return Y.empty() ? 0.0f : Y[0];
  auto w = [&](std::int32_t i) { return W[static_cast<std::size_t>(i - 1)]; };
  auto y = [&](std::int32_t i) { return Y[static_cast<std::size_t>(i - 1)]; };

  std::int32_t week = uke;
  std::int32_t cycle = syklus;
  // With the last breakpoint at week 52, week 60 of a 104-week cycle is read as week 8 of a
  // 52-week cycle.
  if (w(m) <= 52 && cycle > 52) {
    cycle = 52;
    while (week > 52) week -= 52;
  }

  bool before = false;
  std::int32_t k = 0;
  if (w(1) >= week) {
    before = true;
  } else {
    for (std::int32_t i = 2; i <= m; ++i) {
      if (w(i) >= week) {
        k = i;
        break;
      }
    }
  }

  // Breakpoints at weeks 10 and 20 with values 100 and 200 give 200 + (100 - 200) * 8 / 10 = 120
  // at week 12.
  if (k > 0) {
    const std::int32_t width = w(k) - w(k - 1);
    if (width == 0) return y(k);
    return y(k) + (y(k - 1) - y(k)) * static_cast<float>(w(k) - week) / static_cast<float>(width);
  }

  // Before the first or after the last breakpoint: the line from the last
  // breakpoint to the first breakpoint of the next cycle.
  std::int32_t c = cycle;
  // Integer division rounds the missing years up: w(m) = 60 and c = 52 give 59 / 52 = 1 year, so c
  // becomes 104.
  if (c < w(m)) c += 52 * ((w(m) - c + 51) / 52);
  // A week before the first breakpoint is moved one cycle ahead, onto the closing line.
  // Breakpoints 10 and 40 with values 100 and 400 and cycle 52 make week 4 into 56, with width 22
  // and value 100 + 300 * 6 / 22, about 181.8.
  const std::int32_t shifted = before ? week + c : week - cycle + c;
  const std::int32_t width = w(1) + c - w(m);
  if (width == 0) return y(1);
  return y(1) + (y(m) - y(1)) * static_cast<float>(w(1) + c - shifted) / static_cast<float>(width);
}

void PQProduksjon(const PQKurve& kurve, float q, float s, float& produksjon, float& faktor) {
  produksjon = 0.0f;
  faktor = 0.0f;
  // The negated comparison also turns away a PMax that is not a number.
  if (!(kurve.PMax > 0.0f)) return;
  const std::int32_t n = points_held(kurve.nPkt, static_cast<std::size_t>(kurve.MW.size()),
                                     static_cast<std::size_t>(kurve.M3s.size()));
  const float x = q * s;
  auto mw = [&](std::int32_t i) { return kurve.MW(i); };
  auto m3s = [&](std::int32_t i) { return kurve.M3s(i); };

  if (kurve.nPkt < 2 || n < 2) {
    if (n < 1 || !(m3s(1) > 0.0f)) return;
    faktor = mw(1) / m3s(1);
    produksjon = x * faktor;
    return;
  }

  const std::int32_t best = kurve.iBest;
  float best_ratio = 0.0f;
  if (best >= 1 && best <= n && m3s(best) != 0.0f) best_ratio = mw(best) / m3s(best);

  if (!(x > 0.0f)) {
    faktor = best_ratio;
    return;
  }

  // Stays at n when no discharge reaches x, which extends the last segment.
  std::int32_t i = n;
  for (std::int32_t j = 1; j <= n; ++j) {
    if (m3s(j) >= x) {
      i = j;
      break;
    }
  }

  float slope = 0.0f;
  if (i > 1) {
    const float width = m3s(i) - m3s(i - 1);
    if (width == 0.0f) {
      produksjon = mw(i);
    } else {
      slope = (mw(i) - mw(i - 1)) / width;
      produksjon = mw(i - 1) + (x - m3s(i - 1)) * slope;
    }
  } else {
    // Reached only when m3s(1) >= x > 0, so the divisor is above 0.
    slope = mw(1) / m3s(1);
    produksjon = x * slope;
  }
  // Points (10 m3/s, 8 MW) and (20, 18) with iBest 2 have best ratio 0.9. At x = 5 the slope is
  // 0.8, so the factor is raised to 0.9 while the production stays 4.
  faktor = i < best ? std::max(slope, best_ratio) : slope;
}

}  // namespace vardolin
