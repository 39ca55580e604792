// The stage load-period set: building the four layouts of the week and the
// rules of the weekly choice.
#include "price/stages/stage_periods.hpp"

#include "config/parameters/sddp_parameters.hpp"
#include "price/periods/load_periods.hpp"
#include "util/screen/console_sink.hpp"

#include <algorithm>
#include <cstdio>

namespace vardolin {

namespace {

int misuse() {
  console_write_line("");
  console_write_line(" Erronous use of InitPrisavsnType");
  console_write_line("");
  return 2;
}

constexpr float kEnergyPerHour = 0.001f;   // GWh per MW and hour
constexpr float kVolumePerHour = 0.0036f;  // Mm3 per m3/s and hour

// The view starts at index `from` whatever the array's lower bound is. The upper bound is not
// tested, so the caller must keep from..to inside the array, and the view must not outlive its
// storage.
std::span<const std::int32_t> view_of(const PArray<std::int32_t, 1>& a, std::int32_t from, std::int32_t to) {
  if (!a.has_storage() || to < from) return {};
  return {a.data() + (from - a.lower(1)), static_cast<std::size_t>(to - from + 1)};
}

}  // namespace

void FordelAvsnittPaaDogn(std::int32_t n, std::int32_t first_day, std::int32_t last_day,
                          std::span<const std::int32_t> hours, PArray<std::int32_t, 2>& table) {
  table.allocate_bounds({first_day, 1}, {last_day, n});
  std::int64_t end = 0;
  for (std::int32_t p = 1; p <= n; ++p) {
    // Periods are half-open hour intervals counted from the start of first_day. Hours of 30 and 18
    // from day 1 give period 1 24 hours on day 1 and 6 on day 2, and period 2 the remaining 18 on
    // day 2. Days without overlap keep their cleared entry.
    const std::int64_t start = end;  // hours before period p
    end = start + hours[static_cast<std::size_t>(p - 1)];
    for (std::int32_t d = first_day; d <= last_day; ++d) {
      const std::int64_t day_start = 24LL * (d - first_day);
      const std::int64_t day_end = day_start + 24;
      const std::int64_t overlap = std::min(end, day_end) - std::max(start, day_start);
      if (overlap > 0) table(d, p) = static_cast<std::int32_t>(overlap);
    }
  }
}

int InitPrisavsnType(PrisavsnType& type, std::int32_t n, std::int32_t m, std::int32_t last_day, std::int32_t first_day,
                     std::int32_t week_hours, std::optional<std::span<const std::int32_t>> accumulated_hours,
                     std::optional<std::span<const std::int32_t>> hours,
                     std::optional<std::span<const std::int32_t>> accumulated_period) {
  if (n < 1) return misuse();
  // Everything from an earlier build is dropped here. Only a count below 1 is refused before this
  // point and leaves the old type as it was.
  type = PrisavsnType{};
  type.AntAvsn = n;
  type.AntBalanse = m;
  type.ForsteDag = first_day;
  type.ForsteSekv = 1;
  for (auto* a : {&type.AvsnTimer, &type.AkkAvsn}) a->allocate_extents({n});
  for (auto* a : {&type.AkkAndel, &type.EnergiFaktor, &type.VolumFaktor, &type.UkeAndel}) a->allocate_extents({n});
  type.BalanseAndel.allocate_extents({std::max(m, 0)});

  // Both spans are needed. When they are given they also decide the single-period case, so the
  // week-hours default applies only without them.
  const bool given = hours.has_value() && accumulated_period.has_value();
  if (given) {
    if (hours->size() < static_cast<std::size_t>(n) || accumulated_period->size() < static_cast<std::size_t>(n))
      return misuse();
    for (std::int32_t p = 1; p <= n; ++p) {
      type.AvsnTimer(p) = (*hours)[static_cast<std::size_t>(p - 1)];
      type.AkkAvsn(p) = (*accumulated_period)[static_cast<std::size_t>(p - 1)];
    }
  } else if (n == 1) {
    type.AvsnTimer(1) = week_hours;
    type.AkkAvsn(1) = 1;
  } else {
    return misuse();
  }

  // Period shares are divided in single precision, while the balance fractions below divide the
  // integers in double, so the two need not agree to the last bit. A 42-hour period of a 168-hour
  // week gets an energy factor of 0.042, a volume factor of 0.1512 and a share of 0.25.
  const float week = static_cast<float>(week_hours);
  for (std::int32_t p = 1; p <= n; ++p) {
    const float h = static_cast<float>(type.AvsnTimer(p));
    type.EnergiFaktor(p) = h * kEnergyPerHour;
    type.VolumFaktor(p) = h * kVolumePerHour;
    type.UkeAndel(p) = h / week;
  }
  // Tested before m == 1, so a one-period type takes its balance fraction from its hours. The
  // fixed 1.0 is for several periods that share one balance.
  if (m == n) {
    for (std::int32_t p = 1; p <= n; ++p)
      type.BalanseAndel(p) = static_cast<double>(type.AvsnTimer(p)) / static_cast<double>(week_hours);
  } else if (m == 1) {
    type.BalanseAndel(1) = 1.0;
  } else {
    return misuse();
  }

  if (last_day < 1) {
    for (std::int32_t p = 1; p <= n; ++p) type.AkkAndel(p) = 1.0f;
    return 0;
  }

  // A type with weekdays: the share of each period in its accumulated
  // period, and the hours per weekday. The accumulated hours must name every
  // accumulated period with hours, and the periods must fit the days.
  if (!given || !accumulated_hours.has_value() || first_day < 1 || first_day > last_day) return misuse();
  std::int64_t total = 0;
  for (std::int32_t p = 1; p <= n; ++p) {
    const std::int32_t a = type.AkkAvsn(p);
    if (a < 1 || static_cast<std::size_t>(a) > accumulated_hours->size()) return misuse();
    const std::int32_t ah = (*accumulated_hours)[static_cast<std::size_t>(a - 1)];
    // The positive hour count protects the division below: 6 hours in an accumulated period of 60
    // give a share of 0.1.
    if (ah <= 0 || type.AvsnTimer(p) < 0) return misuse();
    type.AkkAndel(p) = static_cast<float>(type.AvsnTimer(p)) / static_cast<float>(ah);
    total += type.AvsnTimer(p);
  }
  // Periods may fill fewer hours than the days hold but not more, since the distribution by day
  // would drop the excess. Days 3 to 7 allow 120 hours.
  if (total > 24LL * (last_day - first_day + 1)) return misuse();
  FordelAvsnittPaaDogn(n, first_day, last_day, view_of(type.AvsnTimer, 1, n), type.DognTimer);
  return 0;
}

int ByggPrisavsnittTyper(Prisavsnitt& definition, std::int32_t first_week, StegPrisavsnitt& set,
                         const KjorekontrollRecord& run_control) {
  set.AggrStartuke = SDDPTilleggsparametre.JUKE_AGGR_PRAVSN;
  // The recount must come first, because NPENM_U and the sequential arrays are read from the
  // definition below.
  TellSekvPrisavsnitt(definition);
  const bool magbal = SDDPParametre.MAGBAL != 0;
  const std::int32_t npenm = definition.NPENM;
  const std::int32_t npenm_u = definition.NPENM_U;

  if (run_control.Sekvensiell != 0 && set.SekvSluttuke >= first_week) {
    set.AntSekv = npenm_u;
    // Sequential weeks must end before merging starts. With an end week of 9999 and merging from
    // week 30, the window ends in week 29.
    set.SekvSluttuke = std::min(set.SekvSluttuke, set.AggrStartuke - 1);
    set.BalansePerAvsn = magbal ? -1 : 0;
  } else if (magbal && npenm > 1) {
    set.AntSekv = npenm;
    set.BalansePerAvsn = -1;
  } else {
    set.AntSekv = 0;
    set.BalansePerAvsn = 0;
  }

  set.eier_uke = std::make_unique<PrisavsnType>();
  set.UkeType = set.eier_uke.get();
  // The last day comes before the first day in the argument list, so 0, 1 asks for a type without
  // weekdays. The same order holds for the calls below.
  if (int st = InitPrisavsnType(*set.UkeType, 1, 1, 0, 1, kHoursPerWeek); st != 0) return st;

  const auto akk_hours = view_of(definition.NTIMEN, 1, npenm);
  // Each accumulated period is its own accumulated period, so the map is simply 1, 2, 3 and so on.
  std::vector<std::int32_t> own(static_cast<std::size_t>(std::max(npenm, 0)));
  for (std::int32_t p = 1; p <= npenm; ++p) own[static_cast<std::size_t>(p - 1)] = p;
  set.eier_akk = std::make_unique<PrisavsnType>();
  set.AkkType = set.eier_akk.get();
  if (int st = InitPrisavsnType(*set.AkkType, npenm, set.BalansePerAvsn != 0 ? npenm : 1, 0, 1, kHoursPerWeek,
                                akk_hours, akk_hours, std::span<const std::int32_t>(own));
      st != 0)
    return st;

  // AntSekv can be NPENM from the balance branch above. If that is smaller than the sequential
  // count, for example 4 against 28, no sequential type is built, and an end week of 0 keeps later
  // weeks on the accumulated layout.
  if (set.AntSekv < 1 || set.AntSekv < npenm_u) {
    set.SekvSluttuke = 0;
  } else {
    const std::int32_t ns = set.AntSekv;
    set.eier_sekv = std::make_unique<PrisavsnType>();
    set.SekvType = set.eier_sekv.get();
    if (int st = InitPrisavsnType(*set.SekvType, ns, ns, 7, 1, kHoursPerWeek, akk_hours,
                                  view_of(definition.NTIMEN_U, 1, ns), view_of(definition.KryssTilLAkkAvsn, 1, ns));
        st != 0)
      return st;
    // No part-week layout is needed when the run starts on weekday 1 or when sequential weeks
    // begin after the first week. Both pointers then name one object, so a change through either
    // is seen through the other.
    if (set.StartUkedag <= 1 || set.SekvStartuke > first_week) {
      set.StartUkedag = 1;
      set.DelukeType = set.SekvType;
    } else {
      // Sequential periods never cross midnight, so the periods with hours
      // before the start weekday are the first k.
      std::int32_t k = 0;
      // With StartUkedag 3 and 28 periods of 6 hours, the first 8 have hours on days 1 and 2. So k
      // is 8, and the part-week type takes periods 9 to 28, which hold 120 hours.
      for (std::int32_t p = 1; p <= ns; ++p) {
        bool before = false;
        for (std::int32_t d = 1; d < set.StartUkedag && d <= 7; ++d) before = before || set.SekvType->DognTimer(d, p) > 0;
        if (before) ++k;
      }
      set.eier_deluke = std::make_unique<PrisavsnType>();
      set.DelukeType = set.eier_deluke.get();
      const std::int32_t nd = ns - k;
      // The divisor stays the full week's hours, so the period shares of a part week add up to
      // less than 1, 120 / 168 in the case above.
      if (int st = InitPrisavsnType(*set.DelukeType, nd, nd, 7, set.StartUkedag, kHoursPerWeek, akk_hours,
                                    view_of(definition.NTIMEN_U, k + 1, ns),
                                    view_of(definition.KryssTilLAkkAvsn, k + 1, ns));
          st != 0)
        return st;
      // Set after the initialisation, which resets it to 1. It maps period 1 of the part week back
      // to its number in the full sequence.
      set.DelukeType->ForsteSekv = k + 1;
    }
  }
  set.AktivType = set.AkkType;
  return 0;
}

std::vector<std::string> prisavsnitt_regellinjer(const StegPrisavsnitt& set, const KjorekontrollRecord& run_control,
                                                 std::int32_t last_week, std::int32_t npenm) {
  std::vector<std::string> lines;
  char buf[96];
  // The comparison is strict, so a window of a single week gets no line, nor does an end week that
  // was reset to 0.
  if (set.SekvSluttuke > set.SekvStartuke && run_control.Sekvensiell != 0) {
    std::snprintf(buf, sizeof buf, "  Sekvensielle prisavsnitt fra uke%4d til uke %4d", set.SekvStartuke,
                  set.SekvSluttuke);
    lines.emplace_back(buf);
  }
  const std::int32_t aggr = SDDPTilleggsparametre.JUKE_AGGR_PRAVSN;
  if (aggr <= last_week && npenm > 1) {
    std::snprintf(buf, sizeof buf, "  Aggregering av prisavsnitt fra og med uke%5d", aggr);
    lines.emplace_back(buf);
  }
  return lines;
}

}  // namespace vardolin
