// Construction of series objects from tables of weekly values.
#include "series/build/series_build.hpp"

#include "series/compact/series_compact.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

namespace vardolin {

namespace {

// Turns a flat table of weekly values into a series in one of several storage forms. LagTidsserie
// first chooses the form, then checks that the request has a defined result, and changes the
// series only after that. The work is then a plain copy, a compression to change points or an
// expansion to hours. The checks are shared with LagFleksibelSerie, which can also be called on
// its own and therefore repeats them. Sizes are computed in 64 bits and compared with the 32-bit
// limit, because NSteg and the hour positions are 32-bit.
constexpr int kWeekHours = 168;

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

// Element i (1-based) of a 1-based array, or 0 when the array does not hold it.
std::int32_t element(const PArray<std::int32_t, 1>& a, std::int32_t i) {
  // The storage test must come before the bounds are asked for. Returning 0 lets callers treat a
  // missing entry like an invalid one, since they require periods of at least 1 and hours above 0.
  if (!a.has_storage() || i < a.lower(1) || i > a.upper(1)) return 0;
  return a(i);
}

// Whether the hour map names only periods 1..c that have hours (the hours
// matter only when amounts are divided by them).
bool map_usable(const Prisavsnitt& p, std::int32_t c, bool need_hours) {
  for (int h = 1; h <= kWeekHours; ++h) {
    const std::int32_t q = p.hour_period(h);
    // A period above c would read into the next week's values: with c = 5, period 6 of week 1 is
    // the place of period 1 of week 2.
    if (q < 1 || q > c) return false;
    if (need_hours && element(p.NTIMEN, q) <= 0) return false;
  }
  return true;
}

// Whether the change-point form has a defined result for the request.
bool change_points_defined(std::int32_t c, std::int32_t d, std::int32_t akk, const Prisavsnitt& p) {
  if (d < 1) return false;
  // The working arrays hold up to 168 d entries; the largest d that passes is 12782640.
  if (static_cast<std::int64_t>(kWeekHours) * d > std::numeric_limits<std::int32_t>::max()) return false;
  // Levels are taken over as they are and not divided, so the periods' hours need not be known.
  if (akk == 2) return map_usable(p, c, false);
  if (akk != 1) return false;
  if (p.NPENM_U < 1) return false;
  for (std::int32_t i = 1; i <= p.NPENM_U; ++i) {
    // The cross table leads from a sequential period to the load period whose table value it uses,
    // so the result must lie within the c values of a week.
    const std::int32_t k = element(p.KryssTilLAkkAvsn, i);
    if (k < 1 || k > c) return false;
    // Both hour counts enter the share in LagFleksibelSerie, the second as divisor.
    if (element(p.NTIMEN_U, i) <= 0 || element(p.NTIMEN, k) <= 0) return false;
  }
  // The hour counter runs over every sequential period of every week.
  std::int64_t week_hours = 0;
  for (std::int32_t i = 1; i <= p.NPENM_U; ++i) week_hours += element(p.NTIMEN_U, i);
  // Both the hours summed over d weeks and the possible number of change points must fit in 32
  // bits. The first comes from NTIMEN_U and need not equal 168 d, so the test above does not cover
  // it.
  return week_hours * d < std::numeric_limits<std::int32_t>::max() &&
         static_cast<std::int64_t>(p.NPENM_U) * d <= std::numeric_limits<std::int32_t>::max();
}

bool hourly_expansion_defined(std::int32_t c, std::int32_t d, std::int32_t akk, const Prisavsnitt& p) {
  if (static_cast<std::int64_t>(kWeekHours) * d > std::numeric_limits<std::int32_t>::max()) return false;
  // Hours are required only for amounts (akk 1), which expand_hourly divides by them; other values
  // are copied to each hour of their period.
  return map_usable(p, c, akk == 1);
}

// Every hour gets its period's value (per hour for amounts).
void expand_hourly(Tidsserie& s, std::int32_t c, std::int32_t d, std::span<const double> table, std::int32_t akk,
                   const Prisavsnitt& p) {
  std::vector<double> val(at(static_cast<std::int64_t>(kWeekHours) * d), 0.0);
  for (std::int64_t w = 1; w <= d; ++w) {
    for (int h = 1; h <= kWeekHours; ++h) {
      const std::int32_t q = p.hour_period(h);
      // With c = 5, week 2 and period 3 this reads index 1 * 5 + 3 - 1 = 7.
      double v = table[at((w - 1) * c + q - 1)];
      // An amount belongs to the whole period and is spread evenly: 84 over a period of 42 hours
      // gives 2 in each of them.
      if (akk == 1) v /= static_cast<double>(p.NTIMEN(q));
      val[at(kWeekHours * (w - 1) + h - 1)] = v;
    }
  }
  // The series is first changed here, when the values are complete.
  s.NSteg = kWeekHours * d;
  s.Val = std::move(val);
  s.TypeFunk = 125;
  s.TimeStep = 1;
}

}  // namespace

bool same_period_forms(const Prisavsnitt& p) {
  if (p.NPENM != p.NPENM_U) return false;
  for (std::int32_t i = 1; i <= p.NPENM; ++i) {
    // Entries that are missing on both sides compare as 0 and 0 and count as equal.
    if (element(p.NTIMEN, i) != element(p.NTIMEN_U, i)) return false;
  }
  return true;
}

void LagreSerieverdier(Tidsserie& series, std::int32_t c, std::int32_t d, std::span<const double> table,
                       std::int32_t type, std::int32_t step) {
  // A negative d gives an empty series instead of a negative size.
  const std::int64_t n = static_cast<std::int64_t>(c) * (d < 0 ? 0 : d);
  series.TimeStep = step;
  series.TypeFunk = type;
  series.NSteg = static_cast<std::int32_t>(n);
  // A new zeroed array; a table shorter than c d fills only what it holds.
  series.Val.assign(at(n), 0.0);
  std::copy_n(table.begin(), std::min<std::int64_t>(n, static_cast<std::int64_t>(table.size())), series.Val.begin());
}

std::int32_t LagFleksibelSerie(Tidsserie& series, std::int32_t c, std::int32_t d, std::span<const double> table,
                               std::int32_t akk, const Prisavsnitt& p) {
  if (c < 1 || !change_points_defined(c, d, akk, p)) return 0;
  if (static_cast<std::int64_t>(table.size()) < static_cast<std::int64_t>(c) * d) return 0;
  const std::int64_t room = static_cast<std::int64_t>(kWeekHours) * d;
  std::vector<std::int32_t> hours(at(room), 0);
  std::vector<double> values(at(room), 0.0);
  std::int32_t count = 0;
  int status = 0;
  if (akk == 1) {
    const std::int32_t S = p.NPENM_U;
    std::vector<std::int32_t> H(at(S));
    std::vector<std::int32_t> K(at(S));
    std::vector<float> share(at(S));
    for (std::int32_t i = 1; i <= S; ++i) {
      H[at(i - 1)] = p.NTIMEN_U(i);
      K[at(i - 1)] = p.KryssTilLAkkAvsn(i);
      // The part of the load period's hours that falls in this sequential period: 10 hours out of
      // 40 give 0.25. The divisor was checked to be positive by change_points_defined.
      share[at(i - 1)] = static_cast<float>(p.NTIMEN_U(i)) / static_cast<float>(p.NTIMEN(K[at(i - 1)]));
    }
    // S d change points at most; the room of 168 d is enough when S <= 168
    // and is widened otherwise.
    if (static_cast<std::int64_t>(S) * d > room) {
      // With S = 200 and d = 2 there can be 400 change points, while 168 d gives room for 336.
      hours.resize(at(static_cast<std::int64_t>(S) * d));
      values.resize(hours.size());
    }
    status = KomprimerSkalertSerie(S, H, K, share, c, d, table, count, hours, values, akk);
  } else {
    status = KomprimerTimeserie(std::span<const std::int32_t>(p.TIMUKE), c, d, table, count, hours, values);
  }
  // Up to here only local arrays have been written, so a failed compression leaves the series
  // untouched.
  if (status != 0) return 0;
  // The arrays were sized for the largest possible result; they are cut to the points found, so
  // that Val and Steg match NSteg.
  hours.resize(at(count));
  values.resize(at(count));
  series.Val = std::move(values);
  series.Steg = std::move(hours);
  series.NSteg = count;
  series.TypeFunk = 121;
  series.TimeStep = 1;
  return count;
}

int LagTidsserie(std::int32_t c, std::int32_t d, std::span<const double> table, std::int32_t akk,
                 Prisavsnitt& definition, Tidsserie& series, std::optional<std::int32_t> type) {
  const Prisavsnitt& p = definition;
  enum class Form { Store, ChangePoints, Hourly, Nothing };
  Form form = Form::Nothing;
  std::int32_t store_type = 0;
  std::int32_t step = 1;

  if (type) {
    switch (*type) {
      case 121:
        form = Form::ChangePoints;
        break;
      case 122:
        form = same_period_forms(p) ? Form::Store : Form::ChangePoints;
        store_type = 122;
        break;
      case 123:
        form = c == 1 ? Form::Store : Form::ChangePoints;
        store_type = 123;
        step = 168;
        break;
      case 124:
        form = c == 7 ? Form::Store : Form::ChangePoints;
        store_type = 124;
        step = 24;
        break;
      case 125:
        // Unlike the other codes, 125 does not fall back to change points: a table that is not
        // hourly is spread over the hours instead.
        form = c == 168 ? Form::Store : Form::Hourly;
        store_type = 125;
        break;
      default:
        form = Form::Nothing;
        break;
    }
  } else if (c == 1) {
    form = Form::Store, store_type = 123, step = 168;
  } else if (c == 7) {
    form = Form::Store, store_type = 124, step = 24;
  } else if (c == 168) {
    if (p.NPENM != p.NPENM_U) return 1;  // hourly values cannot be read as periods
    form = Form::Store, store_type = 125;
  } else if (c == p.NPENM && same_period_forms(p)) {
    // Reached only when c is not 1, 7 or 168. A definition with 7 matching periods is therefore
    // stored as daily values unless type 122 is asked for.
    form = Form::Store, store_type = 122;
  } else {
    form = Form::ChangePoints;
  }

  // An unknown type code skips these checks, so it succeeds whatever the table holds.
  if (form != Form::Nothing) {
    // Comes first so that the products below are not negative; a negative c * d would pass the
    // length test.
    if (c < 1 || d < 0) return 1;
    if (static_cast<std::int64_t>(table.size()) < static_cast<std::int64_t>(c) * d) return 1;
    if (static_cast<std::int64_t>(c) * d > std::numeric_limits<std::int32_t>::max()) return 1;
    if (form == Form::ChangePoints && !change_points_defined(c, d, akk, p)) return 1;
    if (form == Form::Hourly && !hourly_expansion_defined(c, d, akk, p)) return 1;
  }

  // No check returns 1 after this point. The series keeps a pointer to the caller's definition,
  // which must therefore live as long as the series uses it.
  series.Prisavsn = &definition;
  switch (form) {
    case Form::Store:
      LagreSerieverdier(series, c, d, table, store_type, step);
      break;
    case Form::ChangePoints:
      LagFleksibelSerie(series, c, d, table, akk, p);
      break;
    case Form::Hourly:
      expand_hourly(series, c, d, table, akk, p);
      break;
    case Form::Nothing:
      break;
  }
  series.AkkType = akk;
  return 0;
}

}  // namespace vardolin
