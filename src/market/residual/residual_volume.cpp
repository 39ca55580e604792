// Residual volume of a contract's current period and the pass over an
// area's contracts.
#include "market/residual/residual_volume.hpp"

#include "util/calendar/calendar.hpp"
#include "util/screen/console_sink.hpp"
#include "util/sort/sort_index.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

namespace vardolin {

namespace {

// An empty string counts as blank, since all_of holds for no characters. The cast keeps bytes
// above 127 from turning negative and passing as control characters.
bool blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

void refuse(const Avtale& a, std::string_view why) {
  console_write_line(" Restvolum kan ikke beregnes for kontrakt " + std::to_string(a.Nummer) + ": " +
                     std::string(why));
}

// Weekly profile weight of week i (a week of 0 or less stands for i + 52);
// weeks the profile does not hold weigh nothing.
float weight(const std::vector<float>& wp, std::int32_t i) {
  // Week 0 becomes 52 and week -2 becomes 50, so a sum that starts before the year end can run
  // through 0 without a gap. The range test comes after the shift, as weeks of -52 or less are
  // still below 1 then.
  if (i <= 0) i += 52;
  if (i < 1 || static_cast<std::size_t>(i) > wp.size()) return 0.0F;
  return wp[static_cast<std::size_t>(i - 1)];
}

float price_at(const PArray<float, 2>* prices, std::int32_t k, std::int32_t w) {
  if (prices == nullptr || !prices->has_storage()) return 0.0F;
  if (k < prices->lower(1) || k > prices->upper(1) || w < prices->lower(2) || w > prices->upper(2)) return 0.0F;
  return (*prices)(k, w);
}

// Type 5: the volume of the delivery window placed week by week in the
// dearest load periods; gives R from what the weeks before F took.
int type5(const Restvolumgrunnlag& g, const Avtale& a, const Avtaleperiode& per, float& R) {
  const std::int32_t s = per.Startuke;
  const std::int32_t e = per.Sluttuke;
  const float t = per.Volum;
  const std::int32_t F = g.forste_uke;
  const std::int32_t J = g.prisstart;
  const std::int32_t L = g.prisslutt;
  // Weeks in the period, both ends counted. Weeks 50 to 3 wrap over the year end and give 3 - 50 +
  // 53 = 6. Only a wrapped period with the start 53 above the end gives 0, which would divide by
  // zero below.
  const std::int32_t M = e < s ? e - s + 53 : e - s + 1;
  if (M == 0) {
    refuse(a, "perioden har ingen uker.");
    return 1;
  }
  const std::int32_t nL = std::max(g.lastperioder, 0);
  float H = 0.0F;
  for (std::int32_t k = 1; k <= nL && static_cast<std::size_t>(k) <= g.timer.size(); ++k)
    H += static_cast<float>(g.timer[static_cast<std::size_t>(k - 1)]);
  const std::int32_t U = std::max(g.uker, 0);
  // Delivery table A(k, w), load period fastest.
  std::vector<float> A(static_cast<std::size_t>(nL) * static_cast<std::size_t>(U), 0.0F);
  std::int32_t first = kRestvolumSisteUke;
  // A period that starts before the price series and also ends after it is not placed. The table
  // then stays zero, nothing counts as taken, and an unwrapped period keeps its whole volume as R.
  if (s >= J || e <= L) {
    if (H <= 0.0F) {
      refuse(a, "lastperiodene har ingen timer.");
      return 1;
    }
    const std::int32_t N = std::min(e, kRestvolumSisteUke);
    const std::int32_t I = e < s ? 1 : s;
    std::int32_t lo = I;
    std::int32_t hi = N;
    // Cuts the window to the weeks that have prices when the two overlap, and leaves it whole when
    // they do not. Period 5 to 20 with prices for weeks 1 to 10 gives the window 5 to 10.
    if (I < J) {
      if (L < N) {
        lo = J;
        hi = L;
      } else if (J <= N) {
        lo = J;
        hi = N;
      }
    } else if (I <= L && L < N) {
      hi = L;
    }
    first = lo;
    const std::int32_t O = hi - lo + 1;
    // The window gets its share of the volume by weeks: 6 window weeks of a 16-week period with
    // volume 8 give V = 3.
    const float V = static_cast<float>(O) * t / static_cast<float>(M);
    // Cells of the window's weeks that the table holds, load period fastest.
    const std::int32_t w0 = std::max(lo, 1);
    const std::int32_t w1 = std::min(hi, U);
    const std::int32_t weeks = std::max(w1 - w0 + 1, 0);
    const std::int32_t cells = weeks * nL;
    if (cells > 0) {
      // Without a price series all keys stay 0.0, so prices do not rank the cells.
      const bool priced = J >= 1 && L >= J;
      std::vector<float> keys(static_cast<std::size_t>(cells), 0.0F);
      if (priced)
        for (std::int32_t w = w0; w <= w1; ++w)
          for (std::int32_t k = 1; k <= nL; ++k)
            keys[static_cast<std::size_t>((w - w0) * nL + k - 1)] = price_at(g.priser, k, w);
      std::vector<std::int32_t> order(static_cast<std::size_t>(cells));
      SORT_INDEX_REAL(keys, order, -cells);
      float placed = 0.0F;
      // Fills cells in sorted order until V is placed. The tolerance ends the loop when float
      // rounding keeps the sum from meeting V exactly.
      for (std::int32_t c = 0; c < cells && std::fabs(V - placed) > 0.000001F; ++c) {
        // The sorted indexes count from 1. With 3 load periods, cell 7 counted from 0 is the third
        // week of the window and load period 2.
        const std::int32_t cell = order[static_cast<std::size_t>(c)] - 1;
        const std::int32_t w = w0 + cell / nL;
        const std::int32_t k = cell % nL + 1;
        const float h = static_cast<float>(g.timer[static_cast<std::size_t>(k - 1)]);
        // A cell takes at most the week's energy at full power, shared by hours: 100 MW gives 16.8
        // GWh a week, and 56 of 168 hours take 5.6 of it.
        const float Q = kGWhPerMWUke * per.Effekt * h / H;
        const float add = std::min(Q, V - placed);
        A[static_cast<std::size_t>((w - 1) * nL + k - 1)] += add;
        placed += add;
      }
    }
  }
  // A period that wraps over the year end gets R from week counts instead of the table: weeks 50
  // to 3 with F = 1 leave 3 of 6 weeks, half the volume.
  if (e < s) {
    R = static_cast<float>(e - F + 1) * t / static_cast<float>(M);
    return 0;
  }
  float taken = 0.0F;
  for (std::int32_t w = std::max(std::min(kRestvolumSisteUke, first), 1); w <= F - 1 && w <= U; ++w)
    for (std::int32_t k = 1; k <= nL; ++k) taken += A[static_cast<std::size_t>((w - 1) * nL + k - 1)];
  R = t - taken;
  return 0;
}

}  // namespace

int BeregnRestvolum(std::int32_t periode, const Restvolumgrunnlag& g, Avtale& avtale, float& R, float& Rmin,
                    float& Rmax) {
  // The bounds are cleared before the first return, while R is left alone, so the caller's R
  // survives the paths that compute none.
  Rmin = 0.0F;
  Rmax = 0.0F;
  const bool profiled = avtale.Type == 1 || avtale.Type == 2;
  std::vector<float> wp;
  bool flat = false;
  if (profiled) {
    if (blank(avtale.Ukeprofilnavn) || !g.ukeprofil) {
      flat = true;
    } else {
      const std::int32_t Y = g.uker / 52 + (iso_calendar() ? 1 : 0);
      std::int32_t resolution = 0;
      std::int32_t years = 0;
      // The lookup runs before the period is checked, so its failure status is returned even for a
      // period number out of range.
      if (const int st = g.ukeprofil(avtale.Ukeprofilnavn, Y, resolution, years, wp); st != 0) return st;
      if (resolution != 52 || years != Y) return 0;
    }
  }
  if (periode < 1 || periode > avtale.AntallPerioder || static_cast<std::size_t>(periode) > avtale.Perioder.size())
    return 0;
  const Avtaleperiode& per = avtale.Perioder[static_cast<std::size_t>(periode - 1)];
  const std::int32_t s = per.Startuke;
  const std::int32_t e = per.Sluttuke;
  const std::int32_t F = g.forste_uke;
  const float t = per.Volum;
  // Sized to reach both the period's end and the first week, so that no week in the sums below
  // falls outside the profile and weighs 0.
  if (flat) wp.assign(static_cast<std::size_t>(std::max({e, F, 52, 0})), 1.0F);

  if (profiled) {
    Rmax = t;
    // When the period starts at the first week nothing can have been used yet, so both bounds
    // equal the full volume.
    Rmin = s == F ? t : 0.0F;
    float S = 0.0F;
    std::int32_t start = s;
    if (e < s) start = s - 52;
    if (e >= start)
      for (std::int32_t i = start; i <= e; ++i) S += weight(wp, i);
    float T = 0.0F;
    for (std::int32_t i = F; i <= e; ++i) T += weight(wp, i);
    // The part of the profile weight from F on decides R: with equal weights, weeks 1 to 10, F = 4
    // and volume 100, T / S = 7 / 10 and R = 70. A zero S would divide by zero, so R is then left
    // as it came.
    if (S > 0.0F) R = t * T / S;
  } else if (avtale.Type == 3 || avtale.Type == 5) {
    const float G = per.Effekt * kGWhPerMWUke;
    const std::int32_t s1 = e < s ? s - 52 : s;
    // What is left if full power had run in every week before F. With 10 MW, volume 10, weeks 1 to
    // 10 and F = 6, five weeks take 8.4 and X is 1.6.
    const float X = t - G * static_cast<float>(F - s1);
    Rmin = t > 0.0F ? std::max(X, 0.0F) : std::min(X, 0.0F);
    const float Z = G * static_cast<float>(e - F + 1);
    // No more can remain than full power delivers from F to the end, 8.4 in the same example, nor
    // more than the volume itself. For negative volumes the comparisons are mirrored, so Rmax is
    // the bound farther from zero.
    Rmax = t >= 0.0F ? std::min(t, std::max(Z, 0.0F)) : std::max(t, Z);
    if (avtale.Type == 3) {
      const std::int32_t weeks = e - s1 + 1;
      if (weeks == 0) {
        refuse(avtale, "perioden har ingen uker.");
        return 1;
      }
      R = t - static_cast<float>(F - s1) * t / static_cast<float>(weeks);
    } else if (const int st = type5(g, avtale, per, R); st != 0) {
      return st;
    }
  }
  if (avtale.Modus == "aut") avtale.Restvolum = R;
  return 0;
}

// Contracts handled before a failure keep their new volumes and periods, as nothing is rolled
// back.
int BeregnRestvolumer(const Restvolumgrunnlag& grunnlag, std::span<Avtale> avtaler) {
  // Declared outside the loop because BeregnRestvolum may leave it untouched; such a contract then
  // takes the value of the one before it, which makes the contract order matter.
  float V = 0.0F;
  for (Avtale& a : avtaler) {
    const std::int32_t p = a.GjeldendePeriode;
    if (a.Nummer <= 0 || p < 1 || p > a.AntallPerioder || static_cast<std::size_t>(p) > a.Perioder.size()) continue;
    float B = 0.0F;
    float A = 0.0F;
    if (const int st = BeregnRestvolum(p, grunnlag, a, V, B, A); st != 0) return st;
    if (a.Modus != "man") {
      a.Restvolum = V;
    } else if (V > 0.0F) {
      // With B = 1.6 and A = 8.4, a given 12 becomes 8.4, a given 1 becomes 1.6 and a given 5
      // stays. The other branch does the same for negative volumes, where A is the lower number.
      a.Restvolum = a.Restvolum > A ? A : std::max(B, a.Restvolum);
    } else {
      a.Restvolum = a.Restvolum < A ? A : std::min(B, a.Restvolum);
    }
    Avtaleperiode& per = a.Perioder[static_cast<std::size_t>(p - 1)];
    // The period is overwritten, so a later pass starts from the reduced volume. Start and volume
    // must change together: an unwrapped type 3 period then has no weeks before F and yields the
    // same volume again.
    per.Startuke = grunnlag.forste_uke;
    per.Volum = a.Restvolum;
  }
  return 0;
}

}  // namespace vardolin
