// The pieces of the legacy week reader on hand-made series handles: the
// module values of one series (weekly and per load period, one and several
// years, an empty handle, a short output) and the filling of its weekly and
// per-period caches (layout flag off, no values, values for the weeks of the
// description), each value worked out from the layout of the handle.
#include "results/detsim/detsim_readers.hpp"
#include "results/detsim/detsim_week_reader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vardolin {
namespace {

// A handle of `steps` x `series` x `years` values, value(step, m, y) =
// 1000 y + 10 m + step, so every value names its place.
DetsimresSeriesHandle handle_of(std::int32_t type, std::int32_t steps, std::int32_t series, std::int32_t years) {
  DetsimresSeriesHandle h;
  h.found = true;
  h.type = type;
  h.timestep = type == 123 ? 168 : 1000;
  h.collection = 1;
  h.same_layout = true;
  h.years_held = years;
  h.val.allocate_extents({steps, series, years});
  for (std::int32_t y = 1; y <= years; ++y)
    for (std::int32_t m = 1; m <= series; ++m)
      for (std::int32_t s = 1; s <= steps; ++s) h.val(s, m, y) = static_cast<float>(1000 * y + 10 * m + s);
  return h;
}

// Two load periods a week, each its own sequential period.
DetsimresPeriodSet two_periods() {
  DetsimresPeriodSet p;
  p.NPENM = p.NPENM_U = 2;
  for (PArray<std::int32_t, 1>* a : {&p.NTIMEN, &p.NTIMEN_U, &p.KryssTilLAkkAvsn}) a->allocate_extents({2});
  p.NTIMEN(1) = p.NTIMEN_U(1) = 60;
  p.NTIMEN(2) = p.NTIMEN_U(2) = 108;
  p.KryssTilLAkkAvsn(1) = 1;
  p.KryssTilLAkkAvsn(2) = 2;
  return p;
}

TEST(DetsimWeekReaderParts, ModuleValuesOfOneSeries) {
  const DetsimresPeriodSet p = two_periods();
  struct Case {
    const char* what;
    std::int32_t type, years, period, week_pos, year, first, last;
    bool weekly;
    std::size_t out_size;
    std::vector<float> want;
  };
  const std::vector<Case> cases = {
      // Weekly series, year 2 of two: step = week position 3.
      {"weekly, year 2", 123, 2, 1, 3, 2, 2, 3, true, 2, {2023.0F, 2033.0F}},
      // One year held: year index 1 whatever the year asked.
      {"weekly, one year held", 123, 1, 1, 3, 5, 1, 2, true, 2, {1013.0F, 1023.0F}},
      // Per load period, same layout: step (3 - 1) x 2 + 2 = 6.
      {"per period", 122, 2, 2, 3, 1, 1, 2, false, 2, {1016.0F, 1026.0F}},
      // An output of one place takes the first module only.
      {"short output", 123, 1, 1, 4, 1, 2, 3, true, 1, {1024.0F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DetsimresSeriesHandle h = handle_of(c.type, 8, 3, c.years);
    std::vector<float> out(c.out_size, -1.0F);
    detsimres_module_values(p, c.period, c.week_pos, c.year, h, out, c.first, c.last, c.weekly);
    EXPECT_EQ(out, c.want);
  }
  // A handle without values leaves the output as it was.
  const DetsimresSeriesHandle empty;
  std::vector<float> out{7.0F, 7.0F};
  detsimres_module_values(p, 1, 1, 1, empty, out, 1, 2, true);
  EXPECT_EQ(out, (std::vector<float>{7.0F, 7.0F}));
}

class DetsimCaches : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_detsimres_readers();
    detsimres_reader_cache().JSTART = 5;
    detsimres_reader_cache().JSLUTT = 7;
  }
  void TearDown() override { reset_detsimres_readers(); }
};

// Weeks 5..7 of the description: the weekly cache (m, w) holds step w - 4
// of series m, year 1; the handle's values are freed afterwards.
TEST_F(DetsimCaches, WeeklyCacheFromTheFirstYear) {
  DetsimresSeriesHandle h = handle_of(123, 3, 2, 2);
  PArray<float, 2> cache;
  bool valid = false;
  detsimres_cache_weekly(h, 2, cache, valid);
  EXPECT_TRUE(valid);
  ASSERT_TRUE(cache.has_storage());
  EXPECT_EQ(cache.lower(2), 5);
  EXPECT_EQ(cache.upper(2), 7);
  EXPECT_EQ(cache.extent(1), 2);
  for (std::int32_t w = 5; w <= 7; ++w)
    for (std::int32_t m = 1; m <= 2; ++m) EXPECT_EQ(cache(m, w), static_cast<float>(1000 + 10 * m + w - 4)) << m << w;
  EXPECT_FALSE(h.val.has_storage());
}

// Two load periods: cache (m, p, w) is step (w - 5) x 2 + p; a module
// beyond the values held gives 0.
TEST_F(DetsimCaches, PerPeriodCacheFromTheFirstYear) {
  DetsimresSeriesHandle h = handle_of(122, 6, 2, 1);
  PArray<float, 3> cache;
  bool valid = false;
  detsimres_cache_per_period(h, 3, 2, cache, valid);
  EXPECT_TRUE(valid);
  ASSERT_TRUE(cache.has_storage());
  EXPECT_EQ(cache(1, 1, 5), 1011.0F);
  EXPECT_EQ(cache(2, 2, 5), 1022.0F);
  EXPECT_EQ(cache(1, 1, 7), 1015.0F);
  EXPECT_EQ(cache(2, 2, 7), 1026.0F);
  EXPECT_EQ(cache(3, 1, 6), 0.0F);
  EXPECT_FALSE(h.val.has_storage());
}

// Layout flag off: nothing happens. Flag on without values: the caches are
// marked valid but nothing is made (an earlier cache stays).
TEST_F(DetsimCaches, NoCacheWithoutLayoutOrValues) {
  DetsimresSeriesHandle off = handle_of(123, 3, 1, 1);
  off.same_layout = false;
  PArray<float, 2> weekly;
  PArray<float, 3> per_period;
  bool valid = false;
  detsimres_cache_weekly(off, 1, weekly, valid);
  detsimres_cache_per_period(off, 1, 2, per_period, valid);
  EXPECT_FALSE(valid);
  EXPECT_FALSE(weekly.has_storage());
  EXPECT_FALSE(per_period.has_storage());
  EXPECT_TRUE(off.val.has_storage());

  DetsimresSeriesHandle none;
  none.same_layout = true;
  weekly.allocate_extents({1, 1});
  weekly(1, 1) = 4.0F;
  detsimres_cache_weekly(none, 1, weekly, valid);
  EXPECT_TRUE(valid);
  ASSERT_TRUE(weekly.has_storage());
  EXPECT_EQ(weekly(1, 1), 4.0F);
  valid = false;
  detsimres_cache_per_period(none, 1, 2, per_period, valid);
  EXPECT_TRUE(valid);
  EXPECT_FALSE(per_period.has_storage());
}

}  // namespace
}  // namespace vardolin
