// Weekly load-period choice and the merged market steps of a merged week.
#include "price/stages/week_choice.hpp"

#include "util/sort/masked_values.hpp"

#include <vector>

namespace vardolin {

namespace {

// The lower bounds must be exactly 1, so the extents equal the upper bounds. Unlike the integer
// table below, a row count of 0 still requires an allocated array.
bool holds(const PArray<float, 2>* a, std::int32_t rows, std::int32_t cols) {
  return a != nullptr && a->has_storage() && a->lower(1) == 1 && a->lower(2) == 1 && a->extent(1) >= rows &&
         a->extent(2) >= cols;
}
// Without objects the row table is never read, so it may be null.
bool holds(const PArray<std::int32_t, 2>* a, std::int32_t rows, std::int32_t cols) {
  if (rows < 1) return true;
  return a != nullptr && a->has_storage() && a->lower(1) == 1 && a->lower(2) == 1 && a->extent(1) >= rows &&
         a->extent(2) >= cols;
}
bool holds(const PArray<std::int32_t, 1>* a, std::int32_t n) {
  return a != nullptr && a->has_storage() && a->lower(1) == 1 && a->extent(1) >= n;
}

bool sequential_week(const StegPrisavsnitt& set, std::int32_t week) {
  return set.AntSekv > 0 && set.SekvStartuke <= week && week <= set.SekvSluttuke;
}

bool has_week(const PArray<float, 2>& f, std::int32_t periods, std::int32_t week) {
  return f.has_storage() && f.lower(1) <= 1 && f.upper(1) >= periods && f.lower(2) <= week && f.upper(2) >= week;
}

}  // namespace

int VelgUkePrisavsnitt(std::int32_t n, std::int32_t n_obj, std::int32_t k, std::int32_t week, std::int32_t first_week,
                       bool whole_week_override, StegPrisavsnitt& set, const PArray<float, 2>& factors,
                       std::span<const float> quantities, const Markedstrinn& in, UkePrisavsnittResultat& result,
                       std::span<float> period_factors, std::span<float> period_quantities,
                       const Markedstrinn& out) {
  const std::int32_t objs = n_obj < 1 ? 0 : n_obj;
  if (n < 1 || k < 0 || quantities.size() < static_cast<std::size_t>(n)) return 1;
  if (!holds(in.pris, k, n) || !holds(in.mengde, k, n) || !holds(in.objektrad, objs, n) || !holds(in.i_bruk, n))
    return 1;
  // A step count may be 0, but an object's row must be a real one, because it is used directly as
  // an index into the price and quantity arrays.
  for (std::int32_t p = 1; p <= n; ++p) {
    if ((*in.i_bruk)(p) < 0 || (*in.i_bruk)(p) > k) return 1;
    for (std::int32_t j = 1; j <= objs; ++j)
      if ((*in.objektrad)(j, p) < 1 || (*in.objektrad)(j, p) > k) return 1;
  }

  if (week < set.AggrStartuke || whole_week_override) {
    // The week keeps its load periods: choose the layout first, then check
    // every result array before anything is written.
    const bool seq = sequential_week(set, week);
    // The run's first week may begin after weekday 1, so it takes the part-week layout, and later
    // sequential weeks take the full one. Either pointer is null when no sequential type was
    // built, which ends in status 1.
    PrisavsnType* type = !seq ? set.AkkType : (week <= first_week ? set.DelukeType : set.SekvType);
    if (type == nullptr) return 1;
    const std::int32_t m = type->AntAvsn;
    // A sequential week fills one quantity and one factor per sequential period, otherwise one per
    // period of the input. The factor table itself is read by input period in both cases, so it
    // must cover n.
    const std::int32_t data_periods = seq ? m : n;
    if (period_quantities.size() < static_cast<std::size_t>(data_periods)) return 1;
    if (objs >= 1 && (period_factors.size() < static_cast<std::size_t>(data_periods) || !has_week(factors, n, week)))
      return 1;
    // These values index the quantities and the factor table below, so each must lie in 1..n.
    if (seq)
      for (std::int32_t s = 1; s <= m; ++s)
        if (type->AkkAvsn(s) < 1 || type->AkkAvsn(s) > n) return 1;
    if (!holds(out.pris, k, n) || !holds(out.mengde, k, n) || !holds(out.objektrad, objs, n) || !holds(out.i_bruk, n))
      return 1;

    // First write of this branch. The checks above have all passed, so a status of 1 leaves the
    // set and the results as they were.
    set.AntMarkedsavsn = n;
    result.rader = k;
    // The market steps stay on the n input periods even in a sequential week; only the quantities
    // and factors below move to the sequential layout.
    for (std::int32_t p = 1; p <= n; ++p) {
      (*out.i_bruk)(p) = (*in.i_bruk)(p);
      for (std::int32_t r = 1; r <= k; ++r) {
        (*out.pris)(r, p) = (*in.pris)(r, p);
        (*out.mengde)(r, p) = (*in.mengde)(r, p);
      }
      for (std::int32_t j = 1; j <= objs; ++j) (*out.objektrad)(j, p) = (*in.objektrad)(j, p);
    }
    set.AktivType = type;
    if (!seq) {
      set.UkeBalansePerAvsn = set.BalansePerAvsn;
      for (std::int32_t p = 1; p <= n; ++p) {
        period_quantities[static_cast<std::size_t>(p - 1)] = quantities[static_cast<std::size_t>(p - 1)];
        if (objs >= 1) period_factors[static_cast<std::size_t>(p - 1)] = factors(p, week);
      }
    } else {
      set.UkeBalansePerAvsn = -1;
      for (std::int32_t s = 1; s <= m; ++s) {
        const std::int32_t a = type->AkkAvsn(s);
        // A quantity is split by share of hours, while a factor is repeated unchanged. If an
        // accumulated period of 60 hours has quantity 100 and factor 1.2, a 6-hour period in it
        // gets 10 and 1.2.
        period_quantities[static_cast<std::size_t>(s - 1)] = quantities[static_cast<std::size_t>(a - 1)] * type->AkkAndel(s);
        if (objs >= 1) period_factors[static_cast<std::size_t>(s - 1)] = factors(a, week);
      }
    }
  } else {
    // One load period for the week: merge the steps that belong to no
    // price-dependent object, then append one step per object.
    if (set.UkeType == nullptr || period_factors.empty() || period_quantities.empty()) return 1;
    if (!holds(out.pris, 1, 1) || !holds(out.mengde, 1, 1) || !holds(out.objektrad, objs, 1) || !holds(out.i_bruk, 1))
      return 1;

    // Scratch storage, grown to the largest week and then reused.
    thread_local std::vector<std::int32_t> mask;
    thread_local std::vector<float> prices, amounts, merged_price, merged_amount, obj_price, obj_amount;
    const std::size_t cells = static_cast<std::size_t>(k) * static_cast<std::size_t>(n);
    // -1 marks a step that takes part in the merge and 0 one that is left out. Steps beyond a
    // period's count in use, and steps that belong to objects, are set to 0 below.
    mask.assign(cells, -1);
    prices.resize(cells);
    amounts.resize(cells);
    for (std::int32_t p = 1; p <= n; ++p)
      for (std::int32_t r = 1; r <= k; ++r) {
        // Periods lie one after another with k steps each, so step 2 of period 4 with k = 3 has
        // index 10. The merge is given k and n and must see the same layout.
        const std::size_t i = static_cast<std::size_t>(p - 1) * static_cast<std::size_t>(k) + static_cast<std::size_t>(r - 1);
        prices[i] = (*in.pris)(r, p);
        amounts[i] = (*in.mengde)(r, p);
        if (r > (*in.i_bruk)(p)) mask[i] = 0;
      }
    obj_price.assign(static_cast<std::size_t>(objs), 0.0f);
    obj_amount.assign(static_cast<std::size_t>(objs), 0.0f);
    // Each object's steps are taken out of the merge and their quantities summed, so 5, 7 and 8
    // over three periods become one step of 20. The price is the one of period 1, not an average.
    // Reading it here, before any output is written, means the writes below cannot disturb it.
    for (std::int32_t j = 1; j <= objs; ++j) {
      for (std::int32_t p = 1; p <= n; ++p) {
        const std::int32_t r = (*in.objektrad)(j, p);
        mask[static_cast<std::size_t>(p - 1) * static_cast<std::size_t>(k) + static_cast<std::size_t>(r - 1)] = 0;
        obj_amount[static_cast<std::size_t>(j - 1)] += (*in.mengde)(r, p);
      }
      obj_price[static_cast<std::size_t>(j - 1)] = (*in.pris)((*in.objektrad)(j, 1), 1);
    }
    float total = 0.0f;
    for (std::int32_t p = 1; p <= n; ++p) total += quantities[static_cast<std::size_t>(p - 1)];

    // The number of merged rows is known only after the sort, so the earlier test asked for a
    // single row. The smaller of the two arrays sets the limit.
    const std::int32_t room = out.pris->extent(1) < out.mengde->extent(1) ? out.pris->extent(1) : out.mengde->extent(1);
    merged_price.resize(cells);
    merged_amount.resize(cells);
    std::int32_t c = 0;
    // c comes back as the number of merged steps. The object steps need rows after them, and a
    // lack of room is reported while the set and the outputs are still unchanged.
    if (SorterMaskerteVerdier(k, n, prices, amounts, mask, c, merged_price, merged_amount) != 0 ||
        c + objs > room || (objs >= 1 && out.objektrad->extent(1) < objs))
      return 1;

    set.AntMarkedsavsn = 1;
    set.UkeBalansePerAvsn = 0;
    set.AktivType = set.UkeType;
    period_factors[0] = 1.0f;
    period_quantities[0] = total;
    for (std::int32_t i = 1; i <= c; ++i) {
      (*out.pris)(i, 1) = merged_price[static_cast<std::size_t>(i - 1)];
      (*out.mengde)(i, 1) = merged_amount[static_cast<std::size_t>(i - 1)];
    }
    // Object steps follow the merged ones: with c = 5 and two objects they take rows 6 and 7, and
    // the count in use becomes 7. The row table is rewritten to match, since the old rows refer to
    // the unmerged steps.
    for (std::int32_t j = 1; j <= objs; ++j) {
      (*out.pris)(c + j, 1) = obj_price[static_cast<std::size_t>(j - 1)];
      (*out.mengde)(c + j, 1) = obj_amount[static_cast<std::size_t>(j - 1)];
      (*out.objektrad)(j, 1) = c + j;
    }
    (*out.i_bruk)(1) = c + objs;
    result.rader = c + objs;
  }
  // Both branches have set AktivType to a type they tested for null. The result keeps a pointer
  // into that type, so it must not be used after the set's types are rebuilt or destroyed.
  result.antall = set.AktivType->AntAvsn;
  result.ukeandel = &set.AktivType->UkeAndel;
  return 0;
}

int UkePrisavsnittIndeks(const StegPrisavsnitt& set, std::span<float> period_factors, std::int32_t n,
                         std::int32_t n_obj, std::int32_t week, std::int32_t first_week, std::int32_t point,
                         const PArray<float, 3>& profile) {
  // In merged weeks, and without price-dependent objects, the factors already in the span are left
  // alone.
  if (week >= set.AggrStartuke || n_obj < 1) return 0;
  auto inside = [&](std::int32_t period) {
    return profile.has_storage() && period >= profile.lower(1) && period <= profile.upper(1) &&
           week >= profile.lower(2) && week <= profile.upper(2) && point >= profile.lower(3) &&
           point <= profile.upper(3);
  };
  if (sequential_week(set, week)) {
    // Must pick the same layout as VelgUkePrisavsnitt, or the factors would not line up with the
    // active type's periods.
    const PrisavsnType* type = first_week < week ? set.SekvType : set.DelukeType;
    if (type == nullptr || period_factors.size() < static_cast<std::size_t>(type->AntAvsn)) return 1;
    // Every period is tested before the first factor is written, so a failure leaves the span
    // unchanged.
    for (std::int32_t s = 1; s <= type->AntAvsn; ++s)
      if (!inside(type->AkkAvsn(s))) return 1;
    for (std::int32_t s = 1; s <= type->AntAvsn; ++s)
      period_factors[static_cast<std::size_t>(s - 1)] = profile(type->AkkAvsn(s), week, point);
  } else if (n >= 1) {
    // Week and point are the same for every period and the bounds are contiguous, so testing
    // periods 1 and n covers those between.
    if (period_factors.size() < static_cast<std::size_t>(n) || !inside(1) || !inside(n)) return 1;
    for (std::int32_t p = 1; p <= n; ++p) period_factors[static_cast<std::size_t>(p - 1)] = profile(p, week, point);
  }
  return 0;
}

}  // namespace vardolin
