// The per-area result writer: collecting the weeks of a window, writing
// them as slabs of the area and transmission series, and the tables and
// weekly hydro series of the multi-area layout.
#include "results/writers/area_results.hpp"

#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_series.hpp"
#include "results/enmres/enmres_state.hpp"
#include "results/enmres/resseries_tables.hpp"
#include "results/periods/period_series.hpp"
#include "results/writers/writer_access.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace vardolin {

// The identity map 1..168 and the unit weights serve input that already comes in the output's load
// periods: step u then takes period u unscaled. The other weights stay 1 until the first group
// write copies the period table over them.
AreaResultState::AreaResultState() {
  for (int i = 0; i < 168; ++i) identity[static_cast<std::size_t>(i)] = i + 1;
  weights.fill(1.0F);
  unit_weights.fill(1.0F);
}

// The single instance for the process, built at the first call. enmres_accumulate_area_week fills
// it, enmres_write_area_groups writes one year's slabs from it, and enmres_write_area_results
// later reads the weekly hydro values from it. The functions pass data through this object rather
// than through arguments, so their order matters.
AreaResultState& area_result_state() {
  static AreaResultState state;
  return state;
}

// Assigning a new object drops the collected weeks, the descriptors and the copied weights
// together, so a reset before enmres_write_area_results loses the values that function needs.
void reset_area_results() { area_result_state() = AreaResultState{}; }

namespace {

constexpr std::int32_t kInputSource = 3;  // value_source of area_input_series
constexpr std::int32_t kAccSource = 2;    // value_source of area_acc_series

// The lowest bit decides, not whether the mark is nonzero: 1, 3 and -1 count as marked, 0 and 2 do
// not. Without a table, or for an area outside it, the area is no hydro area. Column counts and
// column loops both use this test, which keeps them in step.
bool marked(const ResultPeriodTables& t, std::int32_t a) {
  return t.hydro_area_marks.has_storage() && a >= 1 && a <= t.hydro_area_marks.extent(1) &&
         (t.hydro_area_marks(a) & 1) != 0;
}

std::int32_t nonneg(std::int32_t v) { return std::max(v, 0); }

template <class T, int R>
bool has_extents(const PArray<T, R>& a, const std::array<std::int32_t, R>& ext) {
  return a.has_storage() && a.extents() == ext;
}

template <class T, int R>
void zeroed(PArray<T, R>& a, const std::array<std::int32_t, R>& ext) {
  // The fill follows each allocation, so weeks that were not delivered read as zero.
  a.allocate_extents(ext);
  std::fill(a.begin(), a.end(), T{});
}

// Lays out one column of NW weeks of L input periods as NW x n sequential
// steps (type 122): step (w - 1) n + u takes period map[u] of week w, scaled
// by weights[u] when accumulating. False when the layout is refused.
bool expand_column(std::span<const float> x, std::int32_t L, std::int32_t n, std::span<const std::int32_t> map,
                   std::span<const float> weights, bool accumulate, std::int32_t NW, std::span<float> out) {
  // With n = 4 periods and NW = 52 weeks a column has 208 steps, and `out` must hold that many.
  // The weeks are passed on as 1..NW of one simulated year, not by their calendar numbers. The
  // hours, counts and starts are locals that the call requires and that are dropped afterwards.
  const std::int32_t T = NW * n;
  std::vector<std::int32_t> hours(static_cast<std::size_t>(n), 0);
  std::vector<std::int32_t> counts(1);
  std::vector<std::int32_t> starts(static_cast<std::size_t>(std::max(T, 0)));
  const Prisavsnitt& def = result_period_tables().definition;
  // Taking the first n elements of a shorter span is undefined, so short tables are refused here.
  // This is also how a period table without storage, passed as an empty span, ends in a failed
  // write.
  if (map.size() < static_cast<std::size_t>(n) || weights.size() < static_cast<std::size_t>(n)) return false;
  return AvsnittTilTidsserie(def.TIMUKE, n, hours, map.first(static_cast<std::size_t>(n)),
                             weights.first(static_cast<std::size_t>(n)), L, 1, NW, NW, 1, x, T, counts, out, starts,
                             accumulate ? -1 : 0, kSeriesPerPeriod, kTimestepPeriods) == 0;
}

// Columns 1..c of the step buffer as the values of one series write.
PArray<float, 3> step_columns(const PArray<float, 2>& buffer, std::int32_t NWT, std::int32_t c) {
  // The buffer may have more columns than the series, so the c used ones are copied out. The shape
  // is NWT x c x 1 while the slab in the file is steps x 1 x c; moving the dimension of length 1
  // does not change the order of the elements.
  PArray<float, 3> v;
  v.allocate_extents({NWT, c, 1});
  for (std::int32_t j = 1; j <= c; ++j)
    for (std::int32_t t = 1; t <= NWT; ++t) v(t, j, 1) = buffer(t, j);
  return v;
}

std::span<float> buffer_column(PArray<float, 2>& buffer, std::int32_t NWT, std::int32_t c) {
  // Columns lie one after another with the step index fastest, which holds as long as the buffer's
  // first extent is NWT. With NWT = 208, column 3 begins at offset 416.
  return buffer.span().subspan(static_cast<std::size_t>(c - 1) * static_cast<std::size_t>(NWT),
                               static_cast<std::size_t>(NWT));
}

void add_dims(attr_dict& dict, std::string_view dim3) {
  attr_dict_add(dict, "Dim1:", "Antall steg i tidsserie");
  attr_dict_add(dict, "Dim2:", "Antall simulerte aar");
  attr_dict_add(dict, "Dim3:", dim3);
}

// One row of the descriptor table of the area series.
struct AreaSeries {
  // slot and own_slot are positions in the last dimension of the source array and must match where
  // enmres_accumulate_area_week stores the value. The own slot lies 3 further in area_acc_series
  // and 4 further in area_input_series; hydro_prod, for instance, has 2 and 6.
  std::string_view name, legacy, label;
  bool price_unit;
  std::int32_t collection;
  bool accumulate;
  std::int32_t source, slot, own_slot;
  bool period_flag;
};
// The price is averaged over periods (collection 2) and not scaled by weights, while the three
// others are sums and are scaled. A new row also needs room in the descriptor array and in the
// last dimension of its source.
constexpr std::array<AreaSeries, 4> kMarketSeries = {{
    {"firm_power", "FASTFORBRUK/FASTKR", "FAST i BV-valg", false, 1, true, kAccSource, 1, 4, false},
    {"price", "PKRV", "KRV i BV-valg", true, 2, false, kInputSource, 1, 5, true},
    {"net_price_elastic_power", "PR", "INT i BV-valg", false, 1, true, kInputSource, 3, 7, true},
    {"wind_power", "Vindkraft%", "VIND i BV-valg", false, 1, true, kInputSource, 4, 8, true},
}};
constexpr std::array<AreaSeries, 3> kHydroSeries = {{
    {"storable_inflow", "TREG", "REG i BV-valg", false, 1, true, kAccSource, 2, 5, false},
    {"nonstorable_inflow", "TUREG", "UREG i BV-valg", false, 1, true, kAccSource, 3, 6, false},
    {"hydro_prod", "PEG", "EGPR i BV-valg", false, 1, true, kInputSource, 2, 6, true},
}};

void describe_series(result_series_descriptor& d, const AreaSeries& s, bool own, bool period) {
  // Starting from an empty descriptor keeps attributes of an earlier description from piling up
  // when the same slot is described again.
  d = result_series_descriptor{};
  // Three states: -1 for input already in output periods, 0 for input that must be mapped, and no
  // value for the area_acc_series rows. enmres_write_area_group tests the lowest bit, which is set
  // in -1.
  const std::optional<std::int32_t> sequential =
      s.period_flag ? std::optional<std::int32_t>(period ? -1 : 0) : std::nullopt;
  resseries_describe(d, kSeriesPerPeriod, s.collection, kTimestepPeriods, own ? s.own_slot : s.slot, s.name,
                     s.legacy, s.label, s.price_unit ? enmres_price_unit() : std::string("GWh"), s.accumulate ? -1 : 0,
                     own ? 1 : 0, 2, s.source, std::nullopt, sequential);
}

}  // namespace

// Cuts the flat work array into named blocks and hands them to enmres_accumulate_area_week. The
// blocks are views into `work`, not copies, so the array must stay unchanged until this call
// returns.
void enmres_store_area_week(std::string_view file, std::int32_t A, std::int32_t Q, std::int32_t V, std::int32_t S,
                            std::int32_t first_week, std::int32_t last_week, std::int32_t Y,
                            const Prisavsnitt& definition, std::span<const float> work, bool exchange,
                            std::int32_t own_set, std::int32_t week, std::int32_t year, bool use_plane,
                            std::int32_t O, std::int32_t plane, bool& describe, int& status) {
  status = 0;
  enmres_take_for_writing(file);
  if (A < 0 || Q < 0 || V < 0 || S < 0) {
    status = kEnmresWriteError;
    return;
  }
  const std::size_t a = static_cast<std::size_t>(A);
  const std::size_t qv = static_cast<std::size_t>(Q) * static_cast<std::size_t>(V);
  // Two values per area for the week, four series over S periods and four over V. With A = 2, S =
  // 3 and V = 4 the set has 4 + 24 + 32 = 60 values.
  const std::size_t set = 2 * a + 4 * a * static_cast<std::size_t>(S) + 4 * a * static_cast<std::size_t>(V);
  // The exchange values lie in front whenever the logical says so; they are
  // read whenever there are lines.
  const std::size_t lead = exchange ? qv : 0;
  // The size is checked once here, and the cuts below rely on it. With the 60 values above, one
  // line and the exchange in front, 64 values are needed, or 124 with an own set.
  const std::size_t needed = std::max(lead, qv) + set + (own_set >= 1 ? set : 0);
  if (work.size() < needed) {
    status = kEnmresWriteError;
    return;
  }
  AreaWeekBlocks blocks;
  blocks.exchange = work.first(qv);
  std::size_t at = lead;
  // Each call hands out the next n values and moves on, so the order of the calls is the layout of
  // the array.
  const auto take = [&](std::size_t n) {
    const std::span<const float> s = work.subspan(at, n);
    at += n;
    return s;
  };
  // The order of these lines must equal the order in which the caller packed the series. Swapping
  // two blocks of the same size would pass the size checks and silently exchange two series.
  const auto locate = [&](AreaWeekBlocks::Set& b) {
    b.water_value = take(a);
    b.reservoir = take(a);
    b.spillage = take(a * static_cast<std::size_t>(S));
    b.firm_power = take(a * static_cast<std::size_t>(S));
    b.storable_inflow = take(a * static_cast<std::size_t>(S));
    b.nonstorable_inflow = take(a * static_cast<std::size_t>(S));
    b.price = take(a * static_cast<std::size_t>(V));
    b.hydro_prod = take(a * static_cast<std::size_t>(V));
    b.net_price_elastic_power = take(a * static_cast<std::size_t>(V));
    b.wind_power = take(a * static_cast<std::size_t>(V));
  };
  locate(blocks.plain);
  if (own_set >= 1) locate(blocks.own);
  enmres_accumulate_area_week(file, A, Q, V, S, first_week, last_week, Y, definition.NPENM_U, blocks, own_set, week,
                              year, use_plane, O, plane, describe, status);
}

// Copies one week into the window arrays and starts the group write at the window's last week. The
// weekly and spillage arrays keep all Y years for enmres_write_area_results. The other three have
// no year dimension, so the next year overwrites them in the same plane, and the weeks of a year
// must all be delivered before its last week.
void enmres_accumulate_area_week(std::string_view file, std::int32_t A, std::int32_t Q, std::int32_t V,
                                 std::int32_t S, std::int32_t first_week, std::int32_t last_week, std::int32_t Y,
                                 std::int32_t NPENM_U, const AreaWeekBlocks& blocks, std::int32_t own_set,
                                 std::int32_t week, std::int32_t year, bool use_plane, std::int32_t O,
                                 std::int32_t plane, bool& describe, int& status) {
  status = 0;
  AreaResultState& st = area_result_state();
  // Without planes the arrays still have that dimension, with extent 1, so the indexing below is
  // the same in both cases.
  const std::int32_t planes = use_plane ? O : 1;
  const std::int32_t at_plane = use_plane ? plane : 1;
  const bool own = own_set == 1;
  const std::size_t as = static_cast<std::size_t>(nonneg(A)) * static_cast<std::size_t>(nonneg(S));
  const std::size_t av = static_cast<std::size_t>(nonneg(A)) * static_cast<std::size_t>(nonneg(V));
  const auto set_fits = [&](const AreaWeekBlocks::Set& b) {
    const std::size_t a = static_cast<std::size_t>(nonneg(A));
    return b.water_value.size() >= a && b.reservoir.size() >= a && b.spillage.size() >= as &&
           b.firm_power.size() >= as && b.storable_inflow.size() >= as && b.nonstorable_inflow.size() >= as &&
           b.price.size() >= av && b.hydro_prod.size() >= av && b.net_price_elastic_power.size() >= av &&
           b.wind_power.size() >= av;
  };
  // Every index below must lie inside the arrays.
  if (A < 0 || Q < 0 || V < 0 || S < 0 || last_week < first_week || week < first_week || week > last_week ||
      year < 1 || year > Y || planes < 1 || at_plane < 1 || at_plane > planes || !set_fits(blocks.plain) ||
      (own && !set_fits(blocks.own)) ||
      blocks.exchange.size() < static_cast<std::size_t>(Q) * static_cast<std::size_t>(V)) {
    status = kEnmresWriteError;
    return;
  }

  const std::int32_t NW = last_week - first_week + 1;
  // Extents of the last dimension for the weekly, spillage, accumulated and input arrays, in that
  // order. The own set doubles each of them.
  const std::array<std::int32_t, 4> K = own ? std::array<std::int32_t, 4>{4, 2, 6, 8}
                                            : std::array<std::int32_t, 4>{2, 1, 3, 4};
  // Reallocated when V or the window changes, and also when any other
  // extent would not hold this call's indices.
  if (V != st.kept_V || first_week != st.kept_first_week || last_week != st.kept_last_week ||
      !has_extents(st.area_week_values, {NW, Y, A, K[0]}) ||
      !has_extents(st.area_period_values, {S, NW, Y, A, K[1]}) ||
      !has_extents(st.area_acc_series, {S, NW, planes, A, K[2]}) ||
      !has_extents(st.area_input_series, {V, NW, planes, A, K[3]}) ||
      !has_extents(st.line_exchange_values, {V, NW, planes, Q})) {
    st.NW = NW;
    st.O = planes;
    st.K = K;
    // Zeroing all five arrays discards what was collected before. A change of window, V, S, area
    // count or own set in the middle of a year therefore loses the earlier weeks of that year, and
    // the collected weekly values of earlier years too.
    zeroed(st.area_week_values, {NW, Y, A, K[0]});
    zeroed(st.area_period_values, {S, NW, Y, A, K[1]});
    zeroed(st.area_acc_series, {S, NW, planes, A, K[2]});
    zeroed(st.area_input_series, {V, NW, planes, A, K[3]});
    zeroed(st.line_exchange_values, {V, NW, planes, Q});
    st.kept_V = V;
    st.kept_first_week = first_week;
    st.kept_last_week = last_week;
  }
  st.plane = at_plane;
  st.pos = week - first_week + 1;
  const std::int32_t pos = st.pos;

  // In the blocks the area runs fastest. With A = 3, area 2 and period 3 the index is 1 + 3 * 2 =
  // 7.
  const auto row = [&](std::span<const float> block, std::int32_t a, std::int32_t j) {
    return block[static_cast<std::size_t>(a - 1) + static_cast<std::size_t>(A) * static_cast<std::size_t>(j - 1)];
  };
  // shift 0 stores the plain set and shift 1 the own set behind it. The step is the number of
  // series per set in the array: 2 weekly, 1 spillage, 3 accumulated, 4 input. Own hydro_prod thus
  // goes to 2 + 4 = 6, the own_slot in its descriptor row.
  const auto store_set = [&](const AreaWeekBlocks::Set& b, std::int32_t shift) {
    for (std::int32_t a = 1; a <= A; ++a) {
      st.area_week_values(pos, year, a, 1 + 2 * shift) = b.water_value[static_cast<std::size_t>(a - 1)];
      st.area_week_values(pos, year, a, 2 + 2 * shift) = b.reservoir[static_cast<std::size_t>(a - 1)];
      for (std::int32_t s = 1; s <= S; ++s) {
        st.area_period_values(s, pos, year, a, 1 + shift) = row(b.spillage, a, s);
        st.area_acc_series(s, pos, at_plane, a, 1 + 3 * shift) = row(b.firm_power, a, s);
        st.area_acc_series(s, pos, at_plane, a, 2 + 3 * shift) = row(b.storable_inflow, a, s);
        st.area_acc_series(s, pos, at_plane, a, 3 + 3 * shift) = row(b.nonstorable_inflow, a, s);
      }
      for (std::int32_t v = 1; v <= V; ++v) {
        st.area_input_series(v, pos, at_plane, a, 1 + 4 * shift) = row(b.price, a, v);
        st.area_input_series(v, pos, at_plane, a, 2 + 4 * shift) = row(b.hydro_prod, a, v);
        st.area_input_series(v, pos, at_plane, a, 3 + 4 * shift) = row(b.net_price_elastic_power, a, v);
        st.area_input_series(v, pos, at_plane, a, 4 + 4 * shift) = row(b.wind_power, a, v);
      }
    }
  };
  store_set(blocks.plain, 0);
  // The own slots exist only when own_set is 1, because K was chosen by the same flag; storing
  // them otherwise would index past the last extent.
  if (own) store_set(blocks.own, 1);
  // The exchange is packed with the line fastest and is turned here so that the period is fastest,
  // as in the area arrays.
  for (std::int32_t l = 1; l <= Q; ++l)
    for (std::int32_t v = 1; v <= V; ++v)
      st.line_exchange_values(v, pos, at_plane, l) =
          blocks.exchange[static_cast<std::size_t>(l - 1) + static_cast<std::size_t>(Q) * static_cast<std::size_t>(v - 1)];

  // Earlier weeks just fill the arrays; the window is written when its last week arrives. V equal
  // to NPENM_U means the input already has the output's periods, and the descriptors record this
  // as sequential input.
  if (pos == NW || week == last_week) {
    enmres_write_area_groups(file, V, A, Q, first_week, last_week, NW, at_plane, year, Y, week, pos, own_set,
                             describe, V == NPENM_U, status);
  }
}

void enmres_write_area_groups(std::string_view file, std::int32_t V, std::int32_t A, std::int32_t Q,
                              std::int32_t first_week, std::int32_t last_week, std::int32_t NW, std::int32_t plane,
                              std::int32_t year, std::int32_t Y, std::int32_t week, std::int32_t pos,
                              std::int32_t own_set, bool& describe, bool period, int& status) {
  status = 0;
  AreaResultState& st = area_result_state();
  const ResultPeriodTables& tables = result_period_tables();
  const Prisavsnitt& def = tables.definition;
  const std::int32_t n = def.NPENM_U;
  // The identity map has 168 entries, so a larger n would run past it. This test must come before
  // the weights are copied and before n is used to size buffers.
  if (n < 1 || n > 168) {
    status = kEnmresWriteError;
    enmres_state().status = kEnmresWriteError;
    return;
  }
  enmres_take_for_writing(file);
  resfile_status() = 0;
  // 1. The first call copies the weights.
  if (st.first_call) {
    // The copy is made once per state, so later changes to the period table do not reach the
    // mapped input series. The accumulated series read the table directly. Places beyond the table
    // keep the weight 1.
    for (std::int32_t u = 1; u <= n && tables.period_weights.has_storage() && u <= tables.period_weights.extent(1); ++u)
      st.weights[static_cast<std::size_t>(u - 1)] = tables.period_weights(u);
    st.first_call = false;
  }
  // 2. The step buffers.
  const std::int32_t NWT = NW * n;
  // One buffer serves the areas first and the lines afterwards, so it is as wide as the larger of
  // the two counts. The extents are compared as well as NW, because n or the width can change
  // while the number of weeks stays the same.
  const std::int32_t width = std::max({Q, A, 0});
  if (NW != st.kept_NW || !st.area_step_buffer.has_storage() || st.area_step_buffer.extent(1) != NWT ||
      st.area_step_buffer.extent(2) != width) {
    st.area_step_buffer.allocate_extents({nonneg(NWT), width});
    st.area_step_companion.allocate_extents({nonneg(NWT), width});
    st.kept_NW = NW;
  }
  // 3. The descriptors.
  const bool own = own_set == 1;
  // The descriptors are placed as market, own market, hydro, own hydro: 4 + 3 without the own set
  // and 8 + 6 with it. market_count is therefore also the offset of the first hydro descriptor.
  // Both counts stay in the state for later calls, which come with `describe` false.
  if (describe) {
    std::size_t i = 0;
    for (const AreaSeries& s : kMarketSeries) describe_series(st.area_series_descriptors[i++], s, false, period);
    if (own)
      for (const AreaSeries& s : kMarketSeries) describe_series(st.area_series_descriptors[i++], s, true, period);
    st.market_count = static_cast<std::int32_t>(i);
    for (const AreaSeries& s : kHydroSeries) describe_series(st.area_series_descriptors[i++], s, false, period);
    if (own)
      for (const AreaSeries& s : kHydroSeries) describe_series(st.area_series_descriptors[i++], s, true, period);
    st.hydro_count = static_cast<std::int32_t>(i) - st.market_count;
  }
  // 4.-5. Hydro areas and the slab.
  std::int32_t Nh = 0;
  for (std::int32_t a = 1; a <= A; ++a) Nh += marked(tables, a) ? 1 : 0;
  const std::int32_t T = (last_week - first_week + 1) * n;
  // The slab begins at the first of the `pos` weeks being written. When pos counts from first_week
  // the start is step 1. With first_week 1, week 10, pos 3 and n = 4 it is (10 - 1 - 3 + 1) * 4 +
  // 1 = 29, the first step of week 8.
  resfile_dims(st.starts, (week - first_week - pos + 1) * n + 1, year, 1);
  // The dataset is sized for all Y years at once, while the counts below cover one year; each
  // year's call fills its own part.
  resfile_dims(st.extents, T, Y, Nh);
  resfile_dims(st.counts, pos * n, 1, Nh);
  // 6.-7. The hydro and the market groups; a failure of one does not stop the other.
  const std::span<result_series_descriptor> all(st.area_series_descriptors);
  bool ok = enmres_write_area_group(file, all.subspan(static_cast<std::size_t>(st.market_count),
                                                      static_cast<std::size_t>(st.hydro_count)),
                                    A, describe, NW, NWT, plane, "hydro_results", "own_hydro_results", true);
  // enmres_write_area_group takes the extents and counts from the state, so they must be set to
  // the market group's width after the hydro call and before the next one.
  resfile_dims(st.extents, T, Y, A);
  resfile_dims(st.counts, pos * n, 1, A);
  // The call stands to the left of && so that it runs even when `ok` is already false; the other
  // way round a hydro failure would skip the market group.
  ok = enmres_write_area_group(file, all.first(static_cast<std::size_t>(st.market_count)), A, describe, NW, NWT,
                               plane, "market_results", "own_market_results", false) &&
       ok;
  if (!ok) status = kEnmresWriteError;
  // 8. The exchange per line.
  resfile_dims(st.extents, T, Y, Q);
  resfile_dims(st.counts, pos * n, 1, Q);
  // When the exchange comes in output periods, step u takes period u with weight 1. Otherwise its
  // NPENM input periods are spread over the n steps through the cross table. L, the map and the
  // weights must be switched together.
  const bool sequential = n == V;
  const std::span<const std::int32_t> map =
      sequential ? std::span<const std::int32_t>(st.identity)
                 : (def.KryssTilLAkkAvsn.has_storage() ? def.KryssTilLAkkAvsn.span() : std::span<const std::int32_t>());
  const std::span<const float> weights = sequential ? std::span<const float>(st.unit_weights) : std::span<const float>(st.weights);
  const std::int32_t L = sequential ? n : def.NPENM;
  const PArray<float, 4>& lines = st.line_exchange_values;
  std::vector<float> x;
  for (std::int32_t l = 1; l <= Q; ++l) {
    x.assign(static_cast<std::size_t>(nonneg(L)) * static_cast<std::size_t>(NW), 0.0F);
    // The copy stays inside both the stored periods and the L places per week. If the two differ,
    // the test after the copy refuses the line, so a partly filled column is not written.
    const std::int32_t have = lines.has_storage() ? std::min(lines.extent(1), L) : 0;
    for (std::int32_t w = 1; w <= NW && lines.has_storage() && w <= lines.extent(2); ++w)
      for (std::int32_t p = 1; p <= have; ++p)
        x[static_cast<std::size_t>((w - 1) * L + p - 1)] = lines(p, w, plane, l);
    if (!lines.has_storage() || lines.extent(1) != L ||
        !expand_column(x, L, n, map, weights, false, NW, buffer_column(st.area_step_buffer, NWT, l))) {
      status = kEnmresWriteError;
      enmres_state().status = kEnmresWriteError;
      return;
    }
  }
  // 9. The exchange's attributes on the first complete window.
  if (describe) {
    // The dictionary lives in the state and is passed on by later calls too, so it is emptied
    // before it is described anew. The dimension entries are added after the attributes have been
    // written and go along with the series write.
    attr_dict_clear(st.exchange_attributes);
    attr_dict_add(st.exchange_attributes, "Modellvariabel", "Enmagasinvariabel: MASKENETT%");
    attr_dict_add(st.exchange_attributes, "Strelvik", "Strelvik: UTV i BV-valg");
    attr_dict_add(st.exchange_attributes, "Unit", "MW");
    resfile_write_attributes(1, file, "transmission_results/exchange", st.exchange_attributes);
    if (resfile_error()) {
      status = kEnmresWriteError;
      enmres_state().status = kEnmresWriteError;
      return;
    }
    add_dims(st.exchange_attributes, "Antall linjer");
    // This clears the caller's own flag, and later years then skip the descriptions. It has to
    // come after both group writes, which still need it set. An early return above leaves it true,
    // so the next call describes again.
    describe = false;
  }
  // 10. The exchange series.
  int flag = 0;
  resfile_write_series(file, "transmission_results", "exchange", NWT, Q, 1, step_columns(st.area_step_buffer, NWT, Q),
                       true, &st.extents, &st.counts, &st.starts, &st.exchange_attributes, flag);
  if (flag != 0 || resfile_error()) {
    status = kEnmresWriteError;
    enmres_state().status = kEnmresWriteError;
  }
}

// Writes one group's series with the extents, counts and starts that the caller left in the state.
// It returns at the first failure, and series written before that stay in the file. The step
// buffer is reused from series to series, so its content holds just until the next one is laid
// out.
bool enmres_write_area_group(std::string_view file, std::span<result_series_descriptor> descriptors,
                             std::int32_t A, bool describe, std::int32_t NW, std::int32_t NWT, std::int32_t plane,
                             std::string_view group, std::string_view own_group, bool hydro_only) {
  AreaResultState& st = area_result_state();
  const ResultPeriodTables& tables = result_period_tables();
  const Prisavsnitt& def = tables.definition;
  const std::int32_t n = def.NPENM_U;
  const auto fail = [] {
    enmres_state().status = kEnmresWriteError;
    return false;
  };
  const std::span<const std::int32_t> cross =
      def.KryssTilLAkkAvsn.has_storage() ? def.KryssTilLAkkAvsn.span() : std::span<const std::int32_t>();
  const std::span<const float> period_weights =
      tables.period_weights.has_storage() ? tables.period_weights.span() : std::span<const float>();
  std::vector<float> x;
  for (result_series_descriptor& d : descriptors) {
    const std::string g(d.own_result != 0 ? own_group : group);
    const bool input = d.value_source == kInputSource;
    const PArray<float, 5>& source = input ? st.area_input_series : st.area_acc_series;
    const std::int32_t slot = d.series_number;
    // 2. The period tables.
    std::span<const std::int32_t> map = cross;
    std::span<const float> weights = input ? std::span<const float>(st.weights) : period_weights;
    std::int32_t L = def.NPENM;
    // For input that already has output periods, map, weights and L change as a unit: n values per
    // week, taken one to one. A mapped input or an accumulated series keeps the cross table and
    // NPENM values per week.
    if (input && (d.sequential_input & 1) != 0) {
      map = std::span<const std::int32_t>(st.identity);
      weights = std::span<const float>(st.unit_weights);
      L = n;
    }
    // The first extent must equal L exactly, because L is both the number of periods copied and
    // the stride per week. A sequential series needs V == n, a mapped one V == NPENM, and an
    // accumulated one S == NPENM.
    if (!source.has_storage() || source.extent(1) != L || slot < 1 || slot > source.extent(5) ||
        plane > source.extent(3) || NW > source.extent(2))
      return fail();
    // 3. One column per area.
    std::int32_t c = 0;
    for (std::int32_t a = 1; a <= A; ++a) {
      if (hydro_only && !marked(tables, a)) continue;
      // Columns are packed: with areas 2 and 4 marked among four, they become columns 1 and 2. The
      // count must agree with the third extent set by the caller, which was found with the same
      // test over the same areas.
      ++c;
      x.assign(static_cast<std::size_t>(L) * static_cast<std::size_t>(NW), 0.0F);
      for (std::int32_t w = 1; w <= NW; ++w)
        for (std::int32_t p = 1; p <= L; ++p) x[static_cast<std::size_t>((w - 1) * L + p - 1)] = source(p, w, plane, a, slot);
      if (!expand_column(x, L, n, map, weights, d.accumulate != 0, NW, buffer_column(st.area_step_buffer, NWT, c)))
        return fail();
    }
    // 4. The series' attributes on the first complete window.
    if (describe) {
      resfile_write_attributes(1, file, g + "/" + d.name_of_result, d.attributes);
      if (resfile_error()) return fail();
      add_dims(d.attributes, "Antall delomraader");
    }
    // 5. The slab.
    int flag = 0;
    resfile_write_series(file, g, d.name_of_result, NWT, c, 1, step_columns(st.area_step_buffer, NWT, c), true,
                         &st.extents, &st.counts, &st.starts, &d.attributes, flag);
    if (flag != 0 || resfile_error()) return fail();
  }
  return true;
}

// Writes the tables, mappings and attributes of the area groups, then the weekly hydro series and
// spillage from the collected values. `error` is assigned on failure and otherwise left alone, so
// the caller must set it beforehand. A failure stops the function at once, and what was already
// written stays.
void enmres_write_area_results(std::string_view file, std::int32_t N, std::int32_t M,
                               const PArray<std::int32_t, 2>& line_ends, std::int32_t JSTART, std::int32_t JSLUTT,
                               std::int32_t NSIM, std::int32_t own, int& error) {
  const ResultPeriodTables& tables = result_period_tables();
  const Prisavsnitt& def = tables.definition;
  const AreaResultState& st = area_result_state();
  const bool own_groups = own == 1;
  if (N < 0 || M < 0 || NSIM < 0 || JSLUTT < JSTART ||
      (M > 0 && (!line_ends.has_storage() || line_ends.extent(1) < 2 || line_ends.extent(2) < M))) {
    error = kEnmresWriteError;
    return;
  }
  enmres_take_for_writing(file);
  resfile_status() = 0;
  ResultGroupWriter out(file);
  // Called after the writer calls so that the function stops at the first failed one instead of
  // going on with further groups.
  const auto check = [&] {
    if (!out.failed()) return true;
    error = kEnmresWriteError;
    return false;
  };
  const std::int32_t H = tables.num_hydro_areas;
  const std::string money = enmres_price_unit();

  // 1. The hydro tables.
  const std::vector<time_series_info_row> hydro_info = {
      {"spillage", kSeriesPerPeriod, kCollectionSum, kTimestepPeriods, H},
      {"storable_inflow", kSeriesPerPeriod, kCollectionSum, kTimestepPeriods, H},
      {"nonstorable_inflow", kSeriesPerPeriod, kCollectionSum, kTimestepPeriods, H},
      {"water_value", kSeriesWeekly, kCollectionMean, kTimestepWeek, H},
      {"reservoir", kSeriesWeekly, kCollectionMean, kTimestepWeek, H},
      {"hydro_prod", kSeriesPerPeriod, kCollectionSum, kTimestepPeriods, H}};
  out.info("hydro_results", hydro_info);
  if (own_groups) out.info("own_hydro_results", hydro_info);
  if (!check()) return;
  // 2. The hydro mapping.
  const std::vector<std::string> area_column{"area_id"};
  PArray<std::int32_t, 2> ids;
  ids.allocate_extents({nonneg(H), 3});
  // Rows without a marked area stay zero when the table's count H exceeds the number of marks
  // among 1..N.
  std::fill(ids.begin(), ids.end(), 0);
  std::int32_t m = 0;
  for (std::int32_t k = 1; k <= N && m < nonneg(H); ++k) {
    if (!marked(tables, k)) continue;
    ++m;
    ids(m, 1) = m;
    // With areas 2 and 5 marked among five, the rows are (1, 2, 2) and (2, 5, 5). A model with a
    // single area gets (1, 1, 0) instead.
    ids(m, 2) = N == 1 ? 1 : k;
    ids(m, 3) = N == 1 ? 0 : k;
  }
  out.mapping("hydro_results", ids, 3, area_column);
  if (own_groups) out.mapping("own_hydro_results", ids, 3, area_column);
  if (!check()) return;
  // 3. The hydro group attributes.
  out.group_attributes("hydro_results");
  if (!check()) return;
  // 4.-6. The market tables and attributes.
  const std::vector<time_series_info_row> market_info = {
      {"firm_power", kSeriesPerPeriod, kCollectionSum, kTimestepPeriods, N},
      {"price", kSeriesPerPeriod, kCollectionMean, kTimestepPeriods, N},
      {"net_price_elastic_power", kSeriesPerPeriod, kCollectionSum, kTimestepPeriods, N},
      {"wind_power", kSeriesPerPeriod, kCollectionSum, kTimestepPeriods, N}};
  out.info("market_results", market_info);
  if (own_groups) out.info("own_market_results", market_info);
  if (!check()) return;
  ids.allocate_extents({N, 3});
  // Every area has a market row, so the numbering is the identity here, unlike the packed hydro
  // mapping.
  for (std::int32_t k = 1; k <= N; ++k) ids(k, 1) = ids(k, 2) = ids(k, 3) = k;
  out.mapping("market_results", ids, 3, area_column);
  if (own_groups) out.mapping("own_market_results", ids, 3, area_column);
  if (!check()) return;
  out.group_attributes("market_results");
  if (!check()) return;
  // 7. The own groups' attributes.
  if (own_groups) {
    out.group_attributes("own_market_results");
    if (!check()) return;
    out.group_attributes("own_hydro_results");
    if (!check()) return;
  }
  // 8.-10. transmission_results.
  ids.allocate_extents({M, 4});
  for (std::int32_t i = 1; i <= M; ++i) {
    ids(i, 1) = i;
    ids(i, 2) = i;
    // The ends are addressed from the array's own lower bounds, so a table that does not start at
    // 1 works too. The first row holds the area a line comes from, the second the one it goes to.
    ids(i, 3) = line_ends(line_ends.lower(1), line_ends.lower(2) + i - 1);
    ids(i, 4) = line_ends(line_ends.lower(1) + 1, line_ends.lower(2) + i - 1);
  }
  const std::vector<std::string> line_columns{"from_area_id", "to_area_id"};
  out.mapping("transmission_results", ids, 4, line_columns);
  if (!check()) return;
  const time_series_info_row exchange{"exchange", kSeriesPerPeriod, kCollectionMean, kTimestepPeriods, M};
  out.info("transmission_results", std::span<const time_series_info_row>(&exchange, 1));
  if (!check()) return;
  out.group_attributes("transmission_results");
  if (!check()) return;

  // 11. The value arrays, over the hydro areas among 1..N.
  const std::int32_t weeks = JSLUTT - JSTART + 1;
  const std::int32_t n = def.NPENM_U;
  const std::int32_t steps = n * weeks;
  std::int32_t h = 0;
  for (std::int32_t k = 1; k <= N; ++k) h += marked(tables, k) ? 1 : 0;
  const std::int32_t slots_week = own_groups ? 4 : 2;
  const std::int32_t slots_period = own_groups ? 2 : 1;
  // The collected arrays are examined only if there is a hydro area, since otherwise nothing is
  // read from them. They may be larger than needed except in the period dimension, which must be
  // exactly NPENM. Week 1 of the arrays is taken as JSTART, so the collecting window has to begin
  // there.
  if (h > 0 && (n < 1 || !st.area_week_values.has_storage() || st.area_week_values.extent(1) < weeks ||
                st.area_week_values.extent(2) < NSIM || st.area_week_values.extent(3) < N ||
                st.area_week_values.extent(4) < slots_week || !st.area_period_values.has_storage() ||
                st.area_period_values.extent(1) != def.NPENM || st.area_period_values.extent(2) < weeks ||
                st.area_period_values.extent(3) < NSIM || st.area_period_values.extent(4) < N ||
                st.area_period_values.extent(5) < slots_period)) {
    error = kEnmresWriteError;
    return;
  }
  PArray<float, 3> weekly;
  weekly.allocate_extents({weeks, NSIM, h});
  PArray<float, 3> per_period;
  per_period.allocate_extents({nonneg(steps), NSIM, h});
  std::vector<std::int32_t> counts(static_cast<std::size_t>(NSIM));
  // Sized for the per-period series; the weekly ones use the same list, which is long enough
  // because n is at least 1 whenever an area is laid out.
  std::vector<std::int32_t> starts(static_cast<std::size_t>(nonneg(steps)) * static_cast<std::size_t>(NSIM));

  // 12. The descriptors.
  struct Written {
    // One row per series. class_code 1 takes the values from area_week_values and 2 from
    // area_period_values, and it also chooses the target array and the number of steps further
    // down.
    std::string_view name, legacy, label;
    bool price_unit;
    std::int32_t type, collection, timestep, slot, accumulate, class_code;
  };
  const std::array<Written, 3> rows = {{{"reservoir", "MAG", "MAG i BV-valg", false, kSeriesWeekly, 2, 168, 2, 0, 1},
                                        {"water_value", "V", "VV i BV-valg", true, kSeriesWeekly, 2, 168, 1, 0, 1},
                                        {"spillage", "FLOM", "FLOM i BV-valg", false, kSeriesPerPeriod, 1, 1000, 1,
                                         -1, 2}}};
  std::vector<result_series_descriptor> descriptors;
  for (int pass = 0; pass < (own_groups ? 2 : 1); ++pass)
    for (const Written& r : rows) {
      result_series_descriptor d;
      // The own set lies behind the plain one, 2 slots on for the weekly values and 1 for
      // spillage: water_value goes from 1 to 3, reservoir from 2 to 4 and spillage from 1 to 2.
      // This must match store_set in enmres_accumulate_area_week.
      const std::int32_t slot = pass == 0 ? r.slot : (r.class_code == 1 ? r.slot + 2 : r.slot + 1);
      resseries_describe(d, r.type, r.collection, r.timestep, slot, r.name, r.legacy, r.label,
                         r.price_unit ? std::string_view(money) : std::string_view("GWh"), r.accumulate, pass, r.class_code);
      descriptors.push_back(std::move(d));
    }

  // 13. The series.
  const std::int32_t week_hour_table[168] = {};
  // A weekly series is laid out as a week with a single period that lasts all its hours and has
  // weight 1, so the same conversion serves both kinds.
  const std::int32_t one_hours[1] = {kHoursPerWeek};
  const std::int32_t one_map[1] = {1};
  const float one_weight[1] = {1.0F};
  std::vector<float> x;
  for (result_series_descriptor& d : descriptors) {
    const std::string group = d.own_result != 0 ? "own_hydro_results" : "hydro_results";
    const bool week_class = d.class_code == 1;
    // The two target arrays are shared by the series of their kind, so each series must be written
    // before the next one of that kind is laid out.
    PArray<float, 3>& target = week_class ? weekly : per_period;
    const std::int32_t T = week_class ? weeks : steps;
    std::int32_t column = 0;
    for (std::int32_t k = 1; k <= N; ++k) {
      if (!marked(tables, k)) continue;
      ++column;
      // One area takes T * NSIM consecutive places, with steps fastest and years next. With 52
      // weeks and 30 years the second marked area begins at offset 1560.
      const std::span<float> v = target.span().subspan(
          static_cast<std::size_t>(column - 1) * static_cast<std::size_t>(T) * static_cast<std::size_t>(NSIM),
          static_cast<std::size_t>(T) * static_cast<std::size_t>(NSIM));
      int status = 0;
      if (week_class) {
        x.assign(static_cast<std::size_t>(weeks) * static_cast<std::size_t>(NSIM), 0.0F);
        // Years follow one another with their weeks inside. With 52 weeks, year 2 and week 3 land
        // at index 52 + 2 = 54.
        for (std::int32_t y = 1; y <= NSIM; ++y)
          for (std::int32_t w = 1; w <= weeks; ++w)
            x[static_cast<std::size_t>((y - 1) * weeks + w - 1)] = st.area_week_values(w, y, k, d.series_number);
        status = AvsnittTilTidsserie(week_hour_table, 1, one_hours, one_map, one_weight, 1, JSTART, JSLUTT, weeks,
                                     NSIM, x, weeks, counts, v, starts, d.accumulate, d.time_series_type, d.timestep);
      } else {
        const std::int32_t L = def.NPENM;
        x.assign(static_cast<std::size_t>(L) * static_cast<std::size_t>(weeks) * static_cast<std::size_t>(NSIM), 0.0F);
        // Periods run fastest, then weeks, then years. With 2 weeks and L = 3, year 2, week 1 and
        // period 2 give (2 + 0) * 3 + 1 = 7.
        for (std::int32_t y = 1; y <= NSIM; ++y)
          for (std::int32_t w = 1; w <= weeks; ++w)
            for (std::int32_t p = 1; p <= L; ++p)
              x[static_cast<std::size_t>(((y - 1) * weeks + w - 1) * L + p - 1)] =
                  st.area_period_values(p, w, y, k, d.series_number);
        status = AvsnittTilTidsserie(def.TIMUKE, n, def.NTIMEN_U.span(), def.KryssTilLAkkAvsn.span(),
                                     tables.period_weights.span(), L, JSTART, JSLUTT, weeks, NSIM, x, steps, counts, v,
                                     starts, d.accumulate, d.time_series_type, d.timestep);
      }
      if (status != 0) {
        error = kEnmresWriteError;
        return;
      }
    }
    if (!out.series(group, d, T, NSIM, h, target)) {
      error = kEnmresWriteError;
      return;
    }
    // These entries are written on the path of the finished series, so this step follows
    // out.series. A separate dictionary is used, and the descriptor's own attributes stay as they
    // are.
    attr_dict dims;
    add_dims(dims, "Antall delomraader");
    resfile_write_attributes(1, file, group + "/" + d.name_of_result, dims);
    if (resfile_error()) {
      error = kEnmresWriteError;
      return;
    }
  }
}

}  // namespace vardolin
