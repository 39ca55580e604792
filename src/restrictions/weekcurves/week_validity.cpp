// Curve validity by week: change weeks, curve maps, week lists and tables.
#include "restrictions/weekcurves/week_validity.hpp"

#include <algorithm>

namespace vardolin {

// Turns the week spans of curves into per-week lookups. MerkEndringsuker marks the weeks where
// validity changes, AllokerUkekart then gives those weeks maps and points the others at their
// owner, and FyllUkekart enters the curve numbers, so the marks must be set before the maps are
// allocated. The last two functions produce flat lists without touching the curve set. The filling
// functions rely on for_each_valid_week, which asks weeks_of_year_at how far to shift a repeating
// span.
std::int32_t weeks_of_year_at(const CalTables& cal, std::int32_t w) {
  const auto& yi = cal.CAL_YEAR_INDEX;
  const auto& yw = cal.CAL_YEAR_WEEKS;
  if (!yi.has_storage() || !yw.has_storage() || w < yi.lower(1) || w > yi.upper(1)) return 52;
  const std::int32_t y = yi(w);
  if (y < yw.lower(1) || y > yw.upper(1)) return 52;
  return yw(y);
}

void MerkEndringsuker(PQKurvesett& sett, std::int32_t fra, std::int32_t til) {
  const std::int32_t n = std::min<std::int32_t>(sett.AntUker, static_cast<std::int32_t>(sett.Uker.size()));
  auto mark = [&](std::int32_t w) {
    // -1 has its lowest bit set, which is what the & 1 tests below look for.
    if (w >= 1 && w <= n) sett.uke(w).Endring = -1;
  };
  for (std::int32_t w = 1; w <= n; ++w) sett.uke(w).Endring = 0;
  // Entry 0 of the table is not a numbered curve, hence the size less one.
  const std::int32_t curves = std::min<std::int32_t>(sett.AntKurver, static_cast<std::int32_t>(sett.Kurver.size()) - 1);
  for (std::int32_t k = 1; k <= curves; ++k) {
    const PQKurve& c = sett.kurve(k);
    if (c.first_week <= n) {
      mark(c.first_week);
      // With n = 10, a curve for weeks 3 to 6 marks 3 and 7; one that lasts to week 10 has no
      // following week to mark.
      if (c.last_week < n) mark(c.last_week + 1);
    }
  }
  for (std::int32_t w = fra; w <= til; ++w) mark(w);
  if (til >= fra && til < n) mark(til + 1);
}

void AllokerUkekart(PQKurvesett& sett, std::int32_t M, const CalTables& cal) {
  const std::int32_t n = std::min<std::int32_t>(sett.AntUker, static_cast<std::int32_t>(sett.Uker.size()));
  std::int32_t owner = 0;
  for (std::int32_t w = 1; w <= n; ++w) {
    Ukeoppslag& u = sett.uke(w);
    // owner is 0 only at week 1. With changes in weeks 1 and 4, weeks 2 and 3 get Eier 1, and week
    // 5 onwards Eier 4; an owner has Eier 0.
    if ((u.Endring & 1) != 0 || owner == 0) {
      u.Endring = -1;  // week 1 always owns a map
      u.Kurveindeks.allocate_extents({std::max(M, 0)});
      u.Eier = 0;
      owner = w;
    } else {
      if (u.Kurveindeks.has_storage()) u.Kurveindeks.release();
      u.Eier = owner;
    }
  }
  FyllUkekart(sett, cal);
}

// The maps are not cleared first, so on a refill a module that no curve covers in a week keeps its
// earlier entry.
void FyllUkekart(PQKurvesett& sett, const CalTables& cal) {
  const std::int32_t n = std::min<std::int32_t>(sett.AntUker, static_cast<std::int32_t>(sett.Uker.size()));
  const std::int32_t curves = std::min<std::int32_t>(sett.AntKurver, static_cast<std::int32_t>(sett.Kurver.size()) - 1);
  for (std::int32_t k = 1; k <= curves; ++k) {
    const PQKurve& c = sett.kurve(k);
    for_each_valid_week(c, n, cal, [&](std::int32_t w) {
      Ukeoppslag& u = sett.uke(w);
      // Sharing weeks are skipped, since their lookups go to the owner's map.
      if ((u.Endring & 1) == 0 || !u.Kurveindeks.has_storage()) return;
      if (c.number < u.Kurveindeks.lower(1) || c.number > u.Kurveindeks.upper(1)) return;
      u.Kurveindeks(c.number) = k;
    });
  }
}

void PQKurvePrUke(const PQKurvesett& /*sett*/, std::span<const PQKurve> kurver, std::int32_t i1,
                  std::int32_t i2, std::int32_t n, std::span<std::int32_t> liste, const CalTables& cal) {
  const std::int32_t limit = std::min<std::int32_t>(n, static_cast<std::int32_t>(liste.size()));
  // i2 is inclusive, and both ends are cut to the span, so indices outside it are ignored.
  for (std::int32_t i = std::max(i1, 0); i <= i2 && i < static_cast<std::int32_t>(kurver.size()); ++i) {
    for_each_valid_week(kurver[static_cast<std::size_t>(i)], limit, cal,
                        [&](std::int32_t w) { liste[static_cast<std::size_t>(w - 1)] = i; });
  }
}

void PQKurveUketabell(std::int32_t antall, std::span<const PQKurve> kurver, std::int32_t M, std::int32_t n,
                      std::span<std::int32_t> tabell, const CalTables& cal) {
  // The product is formed in 64 bits so that large M and n cannot overflow the size test.
  if (M <= 0 || n <= 0 || static_cast<std::int64_t>(tabell.size()) < static_cast<std::int64_t>(M) * n) return;
  std::fill(tabell.begin(), tabell.begin() + static_cast<std::ptrdiff_t>(M) * n, 0);
  for (std::int32_t i = 1; i <= antall && i < static_cast<std::int32_t>(kurver.size()); ++i) {
    const PQKurve& c = kurver[static_cast<std::size_t>(i)];
    if (c.number < 1 || c.number > M) continue;
    for_each_valid_week(c, n, cal, [&](std::int32_t w) {
      // Weeks of one module lie together: with n = 52, module 2 in week 3 is at 52 + 2 = 54.
      tabell[static_cast<std::size_t>((c.number - 1) * n + w - 1)] = i;
    });
  }
}

}  // namespace vardolin
