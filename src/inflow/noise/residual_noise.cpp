// Weekly residual noise: positions of the time steps, shuffles of the years,
// the correction against negative inflow and the centring.
#include "inflow/noise/residual_noise.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "inflow/linalg/linalg.hpp"
#include "inflow/random/uniform.hpp"
#include "inflow/residualfile/residual_file.hpp"
#include "inflow/statistics/statistics.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/text/fixed_text.hpp"
#include "util/format/format.hpp"

namespace vardolin {
namespace {

// The write status is dropped, so a message that cannot be printed never changes what the callers
// return.
void say(std::string_view line) { (void)write_line(6, line); }

}  // namespace

std::int32_t permutasjonsindeks(float u, std::int32_t i) {
  // With i = 10, u = 0.57 gives int(5.7) + 1 = 6, while u = 1.0 gives 11 and is cut back to 10.
  // The upper limit max(i, 1) keeps the clamp limits in order when i is 0 or less.
  const auto j = static_cast<std::int32_t>(u * static_cast<float>(i)) + 1;
  return std::clamp(j, 1, std::max(i, 1));
}

void PERMUTER(std::span<std::int32_t> L, std::int32_t n, std::int32_t& teller) {
  std::int32_t i = n;
  // The step i = 1 can only swap an entry with itself but still takes a draw. A shuffle therefore
  // uses exactly n draws, and dropping that step would shift every later random number.
  for (; i >= 1; --i) {
    const std::int32_t j = permutasjonsindeks(uniform_draw(), i);
    std::swap(L[static_cast<std::size_t>(i - 1)], L[static_cast<std::size_t>(j - 1)]);
  }
  teller = i;
}

void klipp_negative(const PArray<double, 3>& Tilsigsdata, std::int32_t w, std::int32_t NY, std::int32_t NSER,
                    std::int32_t /*alternativ*/, std::int32_t /*NUKE*/, const PArray<double, 2>& UkeMiddel,
                    const PArray<double, 2>& UkeStavv, std::span<const double> lagg, std::span<double> e,
                    std::int32_t& antall_klipp, std::int32_t& antall_aar) {
  antall_klipp = 0;
  antall_aar = 0;
  const auto n = static_cast<std::size_t>(std::max<std::int32_t>(NSER, 0));
  std::vector<double> bound(n);
  // The floor of a series is 0 unless history went lower: a smallest value of 3.0 gives 0, one of
  // -1.5 gives -1.5. Year 1 is read before the loop, so NY must be at least 1.
  for (std::int32_t j = 1; j <= NSER; ++j) {
    double mn = Tilsigsdata(w, 1, j);
    for (std::int32_t y = 2; y <= NY; ++y) mn = std::min(mn, Tilsigsdata(w, y, j));
    bound[static_cast<std::size_t>(j - 1)] = std::min(0.0, mn);
  }
  std::vector<double> zp(n);
  std::vector<double> v(n);
  for (std::int32_t y = 1; y <= NY; ++y) {
    for (std::int32_t j = 1; j <= NSER; ++j) {
      const double sd = UkeStavv(w - 1, j);
      // A week with almost no spread counts as lying on its mean, which avoids dividing by a value
      // near zero.
      zp[static_cast<std::size_t>(j - 1)] =
          std::abs(sd) <= 1e-6 ? 0.0 : (Tilsigsdata(w - 1, y, j) - UkeMiddel(w - 1, j)) / sd;
    }
    // The lag record read column by column is the transpose of Phi, hence 'T'. For NSER = 2, v(1)
    // = lagg[0] zp(1) + lagg[1] zp(2). The factor 0.0 overwrites what the previous year left in v.
    linalg::gemv('T', NSER, NSER, 1.0, lagg.data(), NSER, zp.data(), 1, 0.0, v.data(), 1);
    bool corrected = false;
    for (std::int32_t j = 1; j <= NSER; ++j) {
      const auto jj = static_cast<std::size_t>(j - 1);
      const double x = UkeStavv(w, j) * (v[jj] + e[jj]) + UkeMiddel(w, j);
      if (x < bound[jj]) {
        double sd = UkeStavv(w, j);
        if (std::abs(sd) < 1e-10) sd = 1.0;
        // Dividing by sd turns the shortfall in inflow into standardised units. With sd 2, mean 1,
        // v = -1 and e = -0.5, x is -2; against a floor of 0, e grows by 1 to 0.5 and x becomes
        // exactly 0.
        e[jj] += (bound[jj] - x) / sd;
        ++antall_klipp;
        corrected = true;
      }
    }
    // Three series corrected in the same year add 3 to antall_klipp but 1 here.
    if (corrected) ++antall_aar;
  }
}

int res_lagstoy(const PArray<double, 2>& residualer, std::int32_t NSER, std::int32_t NUKE, std::int32_t NY,
                const PArray<std::int32_t, 1>& ses_merke, std::int32_t NSESONG,
                const PArray<std::int32_t, 1>& /*Sesongstart*/, const PArray<double, 3>& Tilsigsdata,
                const PArray<double, 2>& UkeMiddel, const PArray<double, 2>& UkeStavv,
                const PArray<double, 2>& Laggkoeffisienter, const PArray<double, 3>& /*Residualkovarians*/,
                std::int32_t IKLIPP, PArray<double, 3>& Residualstoy, std::int32_t NSTOY, std::string_view filnavn) {
  // No failure below may leave the noise of an earlier fit in place.
  std::error_code ec;
  std::filesystem::remove(os_path(std::string(trimmed(filnavn))), ec);
  // Each alternative takes its own entry of the shuffled year list, which has NY entries, so more
  // alternatives than years would read past its end.
  if (NY < NSTOY) {
    say("  " + std::string(" Antall aar i dataperioden ") + format_i(NY, 5) + " kan ikke " +
        " vaere mindre enn NSTOY " + format_i(NSTOY, 5));
    return 1;
  }
  const std::int64_t steps = static_cast<std::int64_t>(NUKE) * NY;
  // Each has_storage() test stands before the extents of the same array, so short-circuiting keeps
  // an unallocated array from being asked for its size.
  const bool fits = NSER >= 1 && NUKE >= 1 && NSTOY >= 1 && ses_merke.has_storage() && ses_merke.extent(1) >= steps &&
                    residualer.has_storage() && residualer.extent(1) >= NSER && Residualstoy.has_storage() &&
                    Residualstoy.extent(1) >= NSTOY && Residualstoy.extent(2) >= NSER &&
                    Residualstoy.extent(3) >= NUKE && Laggkoeffisienter.has_storage() &&
                    Laggkoeffisienter.extent(1) >= static_cast<std::int64_t>(NSER) * NSER &&
                    Laggkoeffisienter.extent(2) >= NSESONG;
  if (!fits) {
    say(" res_lagstoy: for smaa tabeller");
    return 1;
  }

  // The residual column of every time step.
  std::vector<std::int32_t> position(static_cast<std::size_t>(steps) + 1, 0);
  std::int32_t c = 1;
  // The column number advances only after a positive mark. Marks -1, 1, 1, -2, 2 give positions 1,
  // 1, 2, 3, 3 and used = 3. A mark of 0 matches no season and leaves position 0.
  for (std::int32_t k = 1; k <= NSESONG; ++k) {
    for (std::int64_t t = 1; t <= steps; ++t) {
      const std::int32_t mark = ses_merke(static_cast<std::int32_t>(t));
      if (std::abs(mark) != k) continue;
      position[static_cast<std::size_t>(t)] = c;
      if (mark > 0) ++c;
    }
  }
  const std::int32_t used = c - 1;
  if (used < 1 || used > residualer.extent(2)) {
    say(" res_lagstoy: ingen residualer");
    return 1;
  }

  const auto nser = static_cast<std::size_t>(NSER);
  std::vector<std::int32_t> L(static_cast<std::size_t>(NY));
  std::vector<double> e(nser);
  std::vector<double> alt(static_cast<std::size_t>(NSTOY));
  for (std::int32_t w = 1; w <= NUKE; ++w) {
    const std::int32_t mark = ses_merke(w);
    // A skipped week takes no random draws, and its part of Residualstoy keeps what the caller had
    // there.
    if (mark == 0) continue;
    // The list is rebuilt in year order for each week, because the shuffle works in place. With
    // NUKE = 52, week 3 of year 2 is step 55.
    for (std::int32_t y = 1; y <= NY; ++y) L[static_cast<std::size_t>(y - 1)] = w + (y - 1) * NUKE;
    std::int32_t teller = 0;
    PERMUTER(L, NY, teller);
    const std::int32_t season = std::abs(mark);
    const std::int64_t rows = Laggkoeffisienter.extent(1);
    // The offset uses the allocated row count, not NSER squared, since the columns may be longer
    // than the lag-1 block at their start.
    const std::span<const double> lagg =
        Laggkoeffisienter.span().subspan(static_cast<std::size_t>((season - 1) * rows), static_cast<std::size_t>(rows));
    for (std::int32_t a = 1; a <= NSTOY; ++a) {
      // A step without its own residual at the end of its season takes the
      // last residual there is.
      const std::int32_t step = L[static_cast<std::size_t>(a - 1)];
      const std::int32_t p = std::clamp(position[static_cast<std::size_t>(step)], 1, used);
      for (std::int32_t s = 1; s <= NSER; ++s) e[static_cast<std::size_t>(s - 1)] = residualer(s, p);
      // Week 1 is left out because the correction reads week w - 1 of the same year, which would
      // be index 0.
      if (w > 1 && IKLIPP != 0) {
        std::int32_t klipp = 0;
        std::int32_t aar = 0;
        klipp_negative(Tilsigsdata, w, NY, NSER, a, NUKE, UkeMiddel, UkeStavv, lagg, e, klipp, aar);
      }
      for (std::int32_t s = 1; s <= NSER; ++s) Residualstoy(a, s, w) = e[static_cast<std::size_t>(s - 1)];
    }
    // Centring follows the correction, since raising single vectors shifts the mean. Values 1, 2,
    // 6 have mean 3 and become -2, -1, 3.
    for (std::int32_t s = 1; s <= NSER; ++s) {
      for (std::int32_t a = 1; a <= NSTOY; ++a) alt[static_cast<std::size_t>(a - 1)] = Residualstoy(a, s, w);
      double mean = 0.0, sd = 0.0, cv = 0.0, skew = 0.0, kurt = 0.0;
      const int st = DSTAT4(alt, NSTOY, mean, sd, cv, skew, kurt);
      // Status 2 is accepted silently; other non-zero values are reported, but the loop goes on
      // and still subtracts the mean, which starts at 0.
      if (st != 0 && st != 2) say(list_line("res_lagstoy, kall til dstat4 gav istatus ", st));
      for (std::int32_t a = 1; a <= NSTOY; ++a) Residualstoy(a, s, w) -= mean;
    }
  }
  // A file that cannot be written is reported by the writer and ends
  // nothing: the fit's model file stands without it, and a run that reads
  // the noise (RESSTOY not 0) stops at its read naming the file, since the
  // old file went above.
  (void)SkrivResidualfil(filnavn, Residualstoy, NSER, NUKE, NSTOY, ses_merke);
  return 0;
}

}  // namespace vardolin
