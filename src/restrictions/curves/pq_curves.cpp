// Production/discharge curves: table growth, best point, cleaning, copying.
#include "restrictions/curves/pq_curves.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vardolin {

void UtvidPQKurver(std::vector<PQKurve>& kurver, std::int32_t& MaksIndeks, std::int32_t n) {
  const std::int32_t old = MaksIndeks;
  const std::int32_t m = old + n;
  // One entry more than the highest index, because index 0 holds the placeholder: a set without a
  // table (-1) grown by 11 gets highest index 10 and 11 entries.
  std::vector<PQKurve> table(static_cast<std::size_t>(std::max(m + 1, 0)));
  if (old > 0) {
    // The three-way minimum keeps the move inside both tables, also when n is negative or the old
    // vector is shorter than its count says.
    const std::size_t keep = std::min({static_cast<std::size_t>(old) + 1, kurver.size(), table.size()});
    for (std::size_t i = 0; i < keep; ++i) table[i] = std::move(kurver[i]);
  }
  kurver = std::move(table);
  MaksIndeks = m;
}

std::int32_t best_point(std::int32_t n, std::span<const float> mw, std::span<const float> m3s) {
  if (n <= 0) return n;
  std::int32_t best = n;
  float ratio = 0.0f;
  const std::int32_t points = static_cast<std::int32_t>(std::min<std::size_t>(
      static_cast<std::size_t>(n), std::min(mw.size(), m3s.size())));
  for (std::int32_t i = 1; i <= points; ++i) {
    const float q = m3s[static_cast<std::size_t>(i - 1)];
    if (q == 0.0f) continue;
    const float r = mw[static_cast<std::size_t>(i - 1)] / q;
    // Starting from ratio 0, the >= lets a later equal ratio win and leaves negative ones out.
    // With 10, 24 and 30 MW at 5, 10 and 15 m3/s the ratios are 2, 2.4 and 2, so the result is 2.
    if (r >= ratio) {
      ratio = r;
      best = i;
    }
  }
  return best;
}

void FinnBestPunkt(PQKurve& kurve) {
  kurve.iBest = best_point(kurve.nPkt, kurve.MW.span(), kurve.M3s.span());
}

void fjern_ikke_stigende_punkter(std::int32_t& n, std::span<float> mw, std::span<float> m3s) {
  n = static_cast<std::int32_t>(std::min<std::size_t>(static_cast<std::size_t>(std::max(n, 0)),
                                                      std::min(mw.size(), m3s.size())));
  float last = 0.0f;
  std::int32_t i = 1;
  while (i <= n) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    const float rise = m3s[k] - last;
    if (!(rise <= 1e-20f)) {  // a NaN difference counts as rising
      last = m3s[k];
      ++i;
      continue;
    }
    // i stays where it is after a removal, since the next point has moved into this place and must
    // be tested against the same last value. Discharges 5, 5, 8 lose the second point; 8 then
    // stands at place 2, rises by 3 and is kept, giving n = 2.
    for (std::size_t j = k; j + 1 < static_cast<std::size_t>(n); ++j) {
      mw[j] = mw[j + 1];
      m3s[j] = m3s[j + 1];
    }
    --n;
  }
}

void FjernIkkeStigendePunkter(std::int32_t& n, std::span<float> mw, std::span<float> m3s) {
  fjern_ikke_stigende_punkter(n, mw, m3s);
  n = std::max(n, 1);
}

void AllokerPQPunkter(PQKurve& kurve, std::int32_t n) {
  // MW answers for both lists, so the two must be allocated and released together.
  if (kurve.MW.has_storage()) {
    kurve.MW.release();
    kurve.M3s.release();
  }
  kurve.MW.allocate_extents({std::max(n, 0)});
  kurve.M3s.allocate_extents({std::max(n, 0)});
}

void KopierPQKurve(const PQKurve& kilde, PQKurve& mal) {
  const std::int32_t n = kilde.nPkt;
  // Target lists that already hold n points are cleared and reused, so
  // copying into the same target again allocates nothing.
  const auto passer = [n](const PArray<float, 1>& a) {
    return a.has_storage() && a.lower(1) == 1 && a.upper(1) == std::max(n, 0);
  };
  // Source and target must be different curves: the target's points are cleared or reallocated
  // before the source's are read.
  if (passer(mal.MW) && passer(mal.M3s)) {
    std::fill_n(mal.MW.data(), mal.MW.size(), 0.0F);
    std::fill_n(mal.M3s.data(), mal.M3s.size(), 0.0F);
  } else {
    AllokerPQPunkter(mal, n);
  }
  // When the source lists are shorter than nPkt, the target's remaining points keep the zeros set
  // above.
  const std::int64_t have = std::min(kilde.MW.size(), kilde.M3s.size());
  for (std::int32_t i = 1; i <= n && i <= have; ++i) {
    mal.MW(i) = kilde.MW(i);
    mal.M3s(i) = kilde.M3s(i);
  }
  mal.nPkt = n;
  mal.iBest = kilde.iBest;
  mal.number = kilde.number;
  mal.first_week = kilde.first_week;
  mal.last_week = kilde.last_week;
  mal.Repeat = kilde.Repeat;
  mal.PMax = kilde.PMax;
  mal.QMax = kilde.QMax;
  mal.local_conv_ = kilde.local_conv_;
}

void FrigiPQKurver(std::vector<PQKurve>& kurver, std::int32_t& antall) {
  if (antall > 0) {
    const std::size_t last = std::min(static_cast<std::size_t>(antall) + 1, kurver.size());
    for (std::size_t i = 0; i < last; ++i) {
      if (kurver[i].MW.has_storage()) {
        kurver[i].MW.release();
        kurver[i].M3s.release();
      }
    }
    kurver.clear();
    kurver.shrink_to_fit();
  }
  antall = 0;
}

void AllokerUkeliste(std::vector<Ukeoppslag>& uker, std::int32_t& antall, std::int32_t n) {
  if (antall > 0) {
    uker.clear();
    uker.shrink_to_fit();
  }
  uker.assign(static_cast<std::size_t>(std::max(n, 0)), Ukeoppslag{});
  antall = std::max(n, 0);
}

}  // namespace vardolin
