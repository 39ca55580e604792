// Combinations of the lag model, alternative draws, control simulation and
// new draws.
#include "inflow/simulation/simulation.hpp"

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "inflow/linalg/linalg.hpp"
#include "inflow/random/uniform.hpp"
#include "inflow/statistics/statistics.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"

namespace vardolin {
namespace {

// Steps a standardised inflow state z forward week by week and either prints it as inflows or
// stores it. Both drivers follow one path: check the counts and shapes, take the week's season,
// pick a noise alternative with trekk_alternativ, combine it with the old state in TilsigLinKomb,
// then swap the two buffers. simuler_tilsig scales z by the week's mean and deviation for a
// report, while nytt_trekk seeds the generator and fills Tilsigstilstand. The draws come from the
// uniform generator in sequence, so results depend on the order of calls and loops.
constexpr std::int32_t kUkerPerSimulertAar = 52;
constexpr std::int32_t kVerdierPerLinje = 200;

void say(std::string_view line) { (void)write_line(6, line); }

void invalid_season(std::int32_t k) {
  ListWriter w;
  w.text("Ugyldig verdi ses_naa: ").i(k);
  say(w.str());
}

template <int R>
bool holds(const PArray<double, R>& a, const std::array<std::int64_t, R>& need) {
  if (!a.has_storage()) return false;
  for (int d = 1; d <= R; ++d) {
    if (need[static_cast<std::size_t>(d - 1)] > a.extent(d)) return false;
  }
  return true;
}

// Column j (1-based from the lower bound) of a rank-2 array, from its row 1.
std::span<const double> column(const PArray<double, 2>& a, std::int32_t j) {
  // The offset uses the full row extent, not the count in use: with 4 rows, column 3 starts at
  // offset 8 and has 4 values.
  const std::int64_t rows = a.extent(1);
  return a.span().subspan(static_cast<std::size_t>((j - 1) * rows), static_cast<std::size_t>(rows));
}
// The plane k (1-based) of a rank-3 array.
std::span<const double> plane(const PArray<double, 3>& a, std::int32_t k) {
  const std::int64_t n = static_cast<std::int64_t>(a.extent(1)) * a.extent(2);
  return a.span().subspan(static_cast<std::size_t>((k - 1) * n), static_cast<std::size_t>(n));
}

}  // namespace

void TilsigLinKomb(std::int32_t n, std::span<const double> A, std::span<const double> x, std::span<double> y,
                   std::span<const double> B, std::int32_t ldb, std::int32_t s) {
  if (n <= 0) return;
  // The stride ldb walks along a row: with ldb = 3 and s = 2 the elements at offsets 1, 4, 7 are
  // taken. The copy has to come first, because the product below adds to y (factor 1.0).
  linalg::copy(n, B.data() + (s - 1), ldb, y.data(), 1);
  linalg::gemv('T', n, n, 1.0, A.data(), n, x.data(), 1, 1.0, y.data(), 1);
}

void TilsigLinKomb2(std::span<const double> v, std::int32_t n, std::int32_t m, std::span<const double> M,
                    std::int32_t ldm, std::span<const double> A1, std::span<const double> A2, std::int32_t k,
                    std::span<double> y) {
  if (m <= 0) return;
  // With no columns both products are empty sums, so y is set to 0 instead of keeping its old
  // contents.
  if (n <= 0) {
    std::fill_n(y.begin(), m, 0.0);
    return;
  }
  // The factor 0.0 drops the old y and the second product adds with 1.0, so the two calls cannot
  // change places.
  linalg::gemv('N', m, n, 1.0, A1.data(), m, M.data() + (k - 1), ldm, 0.0, y.data(), 1);
  linalg::gemv('N', m, n, 1.0, A2.data(), m, v.data(), 1, 1.0, y.data(), 1);
}

std::int32_t trekk_alternativ(std::int32_t NSTOY, std::span<const double> p) {
  return alternativ_for_trekk(uniform_draw(), NSTOY, p);
}

std::int32_t alternativ_for_trekk(float u, std::int32_t NSTOY, std::span<const double> p) {
  double sum = 0.0;
  for (std::int32_t a = 1; a <= NSTOY; ++a) {
    sum += p[static_cast<std::size_t>(a - 1)];
    // With p = 0.2, 0.5, 0.3 and u = 0.6 the sums run 0.2, 0.7, so alternative 2 is chosen.
    if (sum >= u) return a;
  }
  // Rounding can leave the sum of the probabilities just under u; the last alternative then takes
  // the draw.
  return NSTOY;
}

int simuler_tilsig(const PArray<double, 3>& E, std::int32_t NUKE, std::int32_t /*NY*/, std::int32_t NSER,
                   std::int32_t NSTOY, const PArray<double, 2>& UkeMiddel, const PArray<double, 2>& UkeStavv,
                   const PArray<double, 2>& Laggkoeffisienter, const PArray<double, 2>& P, std::int32_t NSESONG,
                   const PArray<std::int32_t, 1>& ses_merke, std::int32_t naarsim, int unit) {
  const std::int32_t weeks = std::min(kUkerPerSimulertAar, NUKE);
  // The unit is closed on refusal as well as on success, so the caller must not write to it after
  // either return.
  auto finish = [unit](int status) {
    (void)CLOSE_UNIT(unit);
    return status;
  };
  if (NSER < 1 || NSTOY < 1 || weeks < 1 || !holds<3>(E, {NSTOY, NSER, weeks}) || !holds<2>(P, {NSTOY, weeks}) ||
      !holds<2>(UkeMiddel, {weeks, NSER}) || !holds<2>(UkeStavv, {weeks, NSER}) ||
      !holds<2>(Laggkoeffisienter, {static_cast<std::int64_t>(NSER) * NSER, NSESONG}) ||
      !ses_merke.has_storage() || ses_merke.extent(1) < weeks) {
    say(" simuler_tilsig: for smaa tabeller");
    return finish(1);
  }
  // The seasons are all checked before the first line is written, so the year loop can index the
  // lag records without a test of its own. The sign of the mark is ignored.
  for (std::int32_t w = 1; w <= weeks; ++w) {
    const std::int32_t k = std::abs(ses_merke(ses_merke.lower(1) + w - 1));
    if (k == 0 || k > NSESONG) {
      invalid_season(k);
      return finish(1);
    }
  }

  (void)write_line(unit, " Sim. tilsig fraa residual, serie");
  (void)write_line(unit, "  naarsim, nstoy, nsesong ");
  (void)write_line(unit, "  " + list_line(naarsim).substr(1));
  (void)write_line(unit, "  " + list_line(NSTOY, NSESONG).substr(1));

  const auto n = static_cast<std::size_t>(NSER);
  std::vector<double> z(n, 0.0);
  std::vector<double> next(n, 0.0);
  std::string line;
  for (std::int32_t year = 1; year <= naarsim; ++year) {
    for (std::int32_t w = 1; w <= weeks; ++w) {
      const std::int32_t k = std::abs(ses_merke(ses_merke.lower(1) + w - 1));
      const std::int32_t a = trekk_alternativ(NSTOY, column(P, w));
      // E.extent(1) is the leading dimension, since E may have more rows than NSTOY. The result
      // goes to next because the product still reads z while it writes.
      TilsigLinKomb(NSER, column(Laggkoeffisienter, k), z, next, plane(E, w), E.extent(1), a);
      z.swap(next);
      line = "  ";
      for (std::int32_t j = 1; j <= NSER; ++j) {
        // The break comes before a value, so 200 series fill one line with no empty one after it,
        // and 450 give lines of 200, 200 and 50.
        if (j > 1 && (j - 1) % kVerdierPerLinje == 0) {
          (void)write_line(unit, line);
          line = "  ";
        }
        // Turns the standardised state back into an inflow: mean 10, deviation 4 and z = -0.5 give
        // 8.
        const double inflow = UkeMiddel(UkeMiddel.lower(1) + w - 1, UkeMiddel.lower(2) + j - 1) +
                              UkeStavv(UkeStavv.lower(1) + w - 1, UkeStavv.lower(2) + j - 1) *
                                  z[static_cast<std::size_t>(j - 1)];
        append_f(line, inflow, 13, 4);
      }
      (void)write_line(unit, line);
    }
  }
  return finish(0);
}

int nytt_trekk(std::int32_t NUKE, std::int32_t forste_uke, std::int32_t siste_uke, std::int32_t scenarier,
               std::int32_t years, std::int32_t NSERALLE, std::int32_t NSTOY, std::int32_t NSESONG,
               const PArray<std::int32_t, 1>& Sesongslutt, const PArray<double, 3>& StoyAlternativ,
               const PArray<double, 2>& Laggkoeffisienter, const PArray<double, 2>& StoySannsynlighet,
               PArray<double, 3>& Tilsigstilstand, std::optional<std::uint64_t> seed) {
  const std::int64_t steps = static_cast<std::int64_t>(NUKE) * years;
  // The tests run left to right, with has_storage ahead of the bounds it guards. An empty span of
  // weeks passes without a look at the third dimension and then returns 0 with no state written.
  const bool fits =
      NUKE >= 1 && years >= 1 && NSERALLE >= 1 && NSTOY >= 1 && NSESONG >= 1 && forste_uke >= 1 &&
      siste_uke <= steps && Sesongslutt.has_storage() && Sesongslutt.lower(1) <= 0 &&
      Sesongslutt.upper(1) >= NSESONG && holds<3>(StoyAlternativ, {NSTOY, NSERALLE, NSESONG}) &&
      holds<2>(Laggkoeffisienter, {static_cast<std::int64_t>(NSERALLE) * NSERALLE, NSESONG}) &&
      holds<2>(StoySannsynlighet, {NSTOY, NSESONG}) && Tilsigstilstand.has_storage() &&
      Tilsigstilstand.extent(1) >= NSERALLE && Tilsigstilstand.extent(2) >= scenarier &&
      (siste_uke < forste_uke ||
       (forste_uke >= Tilsigstilstand.lower(3) && siste_uke <= Tilsigstilstand.upper(3)));
  if (!fits) {
    say(" Nytt trekk ikke utfort ");
    return 1;
  }

  // The season list in its file form: element 0 is the first week.
  PArray<std::int32_t, 1> bounds;
  bounds.allocate_bounds({0}, {NSESONG});
  for (std::int32_t k = 0; k <= NSESONG; ++k) bounds(k) = Sesongslutt(k);
  bounds(0) += 1;
  PArray<std::int32_t, 1> ses_merke;
  ses_merke.allocate_extents({static_cast<std::int32_t>(steps)});
  PArray<std::int32_t, 1> Sesongstart;
  Sesongstart.allocate_extents({NSESONG + 1});
  Sesongadresser(bounds, NSESONG, ses_merke, 1, NUKE, NUKE, years, Sesongstart);

  // Seeded once, after the checks, so a refused call leaves the generator alone. Each scenario
  // week then uses one draw, scenario by scenario; another loop order or week range can give other
  // states for the same seed.
  seed_uniform(seed ? *seed : static_cast<std::uint64_t>(std::time(nullptr)));

  const auto n = static_cast<std::size_t>(NSERALLE);
  std::vector<double> z(n, 0.0);
  std::vector<double> next(n, 0.0);
  for (std::int32_t s = 1; s <= scenarier; ++s) {
    // Each scenario starts afresh, so its first week is the chosen noise row alone.
    std::fill(z.begin(), z.end(), 0.0);
    for (std::int32_t t = forste_uke; t <= siste_uke; ++t) {
      const std::int32_t k = std::abs(ses_merke(t));
      if (k == 0 || k > NSESONG) {
        invalid_season(k);
        say(" Nytt trekk ikke utfort ");
        return 1;
      }
      const std::int32_t a = trekk_alternativ(NSTOY, column(StoySannsynlighet, k));
      TilsigLinKomb(NSERALLE, column(Laggkoeffisienter, k), z, next, plane(StoyAlternativ, k),
                    StoyAlternativ.extent(1), a);
      z.swap(next);
      for (std::int32_t j = 1; j <= NSERALLE; ++j) {
        Tilsigstilstand(Tilsigstilstand.lower(1) + j - 1, Tilsigstilstand.lower(2) + s - 1, t) =
            z[static_cast<std::size_t>(j - 1)];
      }
    }
  }
  return 0;
}

}  // namespace vardolin
