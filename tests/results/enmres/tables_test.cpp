// Result load-period tables (weights, hydro-area marks, the detailed
// writers' copies) and the period store of the final simulation.
#include "results/enmres/enmres_state.hpp"
#include "results/enmres/resseries_tables.hpp"
#include "enmres_fixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vardolin::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Copies the elements in iteration order into a plain vector for the gmock matchers; the array's
// bounds are lost, so checks on extents need the array itself.
template <class T>
std::vector<T> list_of(const PArray<T, 1>& a) {
  return std::vector<T>(a.begin(), a.end());
}

// A weight is the sequential period's hours over the hours of the accumulated period it maps to: 2
// and 3 hours in a period of 5 give 0.4 and 0.6.
TEST_F(EnmresTest, WeightsAreTheShareOfEachSequentialPeriodInItsAccumulatedPeriod) {
  struct Case {
    const char* what;
    // The map is 1-based: entry u names the accumulated period that holds sequential period u.
    std::vector<std::int32_t> hours, seq_hours, map;
    std::vector<float> weights;
  };
  // The 0-hour case expects weight 0, where a bare 0 / 0 in floating point would give NaN.
  const std::vector<Case> cases = {
      {"one sequential period per accumulated one", {40, 40, 88}, {40, 40, 88}, {1, 2, 3}, {1.0F, 1.0F, 1.0F}},
      {"five hours split 2 + 3", {5, 163}, {2, 3, 163}, {1, 1, 2}, {0.4F, 0.6F, 1.0F}},
      {"an accumulated period of 0 hours", {0, 168}, {0, 168}, {1, 2}, {0.0F, 1.0F}},
  };
  for (const Case& c : cases) {
    const Prisavsnitt def = make_definition(c.hours, c.seq_hours, c.map);
    resseries_alloc(def, 1);
    const ResultPeriodTables& t = result_period_tables();
    EXPECT_THAT(list_of(t.period_weights), ElementsAreArray(c.weights)) << c.what;
    // The weights are held in two places, the period tables and the series buffers, and both must
    // follow the same call.
    EXPECT_THAT(list_of(resseries_buffers().weights), ElementsAreArray(c.weights)) << c.what;
  }
}

TEST_F(EnmresTest, HydroAreaMarksFollowTheAreaTypes) {
  // Without a type list the single area is marked -1 and counted as a hydro area.
  resseries_alloc(fixture_definition(), 1);
  EXPECT_THAT(list_of(result_period_tables().hydro_area_marks), ElementsAre(-1));
  EXPECT_EQ(result_period_tables().num_hydro_areas, 1);

  // Types 2 and -2 are marked -1, types 1 and 0 get 0, so the count is 2.
  const std::vector<std::int32_t> types = {2, 1, -2, 0};
  resseries_alloc(fixture_definition(), 4, std::span<const std::int32_t>(types));
  EXPECT_THAT(list_of(result_period_tables().hydro_area_marks), ElementsAre(-1, 0, -1, 0));
  EXPECT_EQ(result_period_tables().num_hydro_areas, 2);

  // The area count decides, not the list: 0 areas with four types still gives an empty table, and
  // the count falls from 2 to 0.
  resseries_alloc(fixture_definition(), 0, std::span<const std::int32_t>(types));
  EXPECT_EQ(result_period_tables().hydro_area_marks.size(), 0);
  EXPECT_EQ(result_period_tables().num_hydro_areas, 0);
}

TEST_F(EnmresTest, ASecondCallLeavesNothingOfTheFirst) {
  // The larger definition goes first, so that a table merely reused by the second call would show
  // surplus entries.
  resseries_alloc(fixture_definition(), 1);  // NPENM 3, NPENM_U 5
  const Prisavsnitt small = make_definition({168}, {100, 68}, {1, 1});
  resseries_alloc(small, 1);
  const ResseriesBuffers& b = resseries_buffers();
  EXPECT_EQ(b.NPENM, 1);
  EXPECT_EQ(b.NPENM_U, 2);
  EXPECT_THAT(list_of(b.hours), ElementsAre(168));
  EXPECT_THAT(list_of(b.sequential_hours), ElementsAre(100, 68));
  EXPECT_THAT(list_of(b.period_map), ElementsAre(1, 1));
  EXPECT_THAT(list_of(b.weights), ElementsAre(100.0F / 168.0F, 68.0F / 168.0F));
  const ResultPeriodTables& t = result_period_tables();
  // The period tables keep a definition of their own, which has to be replaced along with the
  // buffers.
  EXPECT_EQ(t.definition.NPENM_U, 2);
  EXPECT_THAT(list_of(t.definition.KryssTilLAkkAvsn), ElementsAre(1, 1));
  EXPECT_EQ(t.period_weights.size(), 2);
}

// Each value carries its result id: twelve(200) holds 201 to 212, so id 12 reads back as 212.
std::vector<float> twelve(float base) {
  std::vector<float> v;
  for (int k = 1; k <= kEnmresResults; ++k) v.push_back(base + static_cast<float>(k));
  return v;
}

TEST_F(EnmresTest, PeriodStoreIsZeroFilledReplacesAndRefusesOutsideIndices) {
  // Bound before the first store and used to the end, so the state must go on using this same
  // array object when it grows.
  PArray<float, 4>& store = enmres_state().enmres_period_values;
  EXPECT_EQ(enmres_store_period(3, 10, 2, 1, 4, 2, twelve(100)), 0);
  EXPECT_EQ(store.extents(), (PArray<float, 4>::Bounds{3, 10, 2, 12}));
  EXPECT_EQ(store(2, 4, 2, 5), 0.0F);  // never stored: zero, not garbage
  EXPECT_EQ(enmres_store_period(3, 10, 2, 1, 4, 2, twelve(200)), 0);
  // Replaced, not accumulated: adding the two calls would give 112 + 212 = 324.
  EXPECT_EQ(store(1, 4, 2, 12), 212.0F);

  struct Outside {
    int period, week, scenario;
  };
  // Each entry puts one index just past one end of its range, 1..3 periods, 1..10 weeks or 1..2
  // scenarios, and keeps the other two valid.
  for (const Outside o : {Outside{0, 1, 1}, Outside{4, 1, 1}, Outside{1, 11, 1}, Outside{1, 0, 1},
                          Outside{1, 1, 3}, Outside{1, 1, 0}}) {
    EXPECT_EQ(enmres_store_period(3, 10, 2, o.period, o.week, o.scenario, twelve(900)), 1)
        << o.period << " " << o.week << " " << o.scenario;
  }
  // The indices are valid here; eleven values instead of twelve are reason enough to refuse.
  EXPECT_EQ(enmres_store_period(3, 10, 2, 1, 1, 1, std::vector<float>(11, 1.0F)), 1);
  // 901 is the first value of twelve(900), so finding it would mean that a refused call had
  // written.
  for (const float v : store) EXPECT_NE(v, 901.0F);

  // Larger weeks and scenarios later are not taken; more periods are.
  EXPECT_EQ(enmres_store_period(5, 20, 4, 5, 10, 2, twelve(300)), 0);
  // Periods grow from 3 to 5, while weeks and scenarios stay at 10 and 2 although 20 and 4 were
  // passed.
  EXPECT_EQ(store.extents(), (PArray<float, 4>::Bounds{5, 10, 2, 12}));
  EXPECT_EQ(store(1, 4, 2, 12), 212.0F);
  EXPECT_EQ(store(5, 10, 2, 1), 301.0F);
  // Growth keeps what was stored and fills the added periods with zero.
  EXPECT_EQ(store(4, 4, 2, 1), 0.0F);
  // Week 20 and scenario 4 fit the sizes passed in, but the check is against the store's own
  // extents.
  EXPECT_EQ(enmres_store_period(5, 20, 4, 1, 20, 4, twelve(400)), 1);
}

TEST_F(EnmresTest, BlockStoreSpreadsBothSourcesOverTheIds) {
  PArray<float, 3> first, second;
  first.allocate_extents({12, 2, 3});
  second.allocate_extents({12, 2, 3});
  for (int id = 1; id <= 12; ++id)
    for (int p = 1; p <= 2; ++p)
      for (int w = 1; w <= 3; ++w) {
        // The digits spell the indices, id 7, period 2, week 3 giving 7023, so swapped indices
        // show; the sign tells the second source from the first.
        first(id, p, w) = static_cast<float>(1000 * id + 10 * p + w);
        second(id, p, w) = -first(id, p, w);
      }
  // With the last argument 1 the store has 24 ids: the first source fills 1..12 and the second
  // 13..24, all in scenario 2.
  EXPECT_EQ(enmres_store_block(2, 3, 2, 2, first, second, 1), 0);
  const PArray<float, 4>& store = enmres_state().enmres_period_values;
  EXPECT_EQ(store.extents(), (PArray<float, 4>::Bounds{2, 3, 2, 24}));
  EXPECT_EQ(store(2, 3, 2, 7), 7023.0F);
  EXPECT_EQ(store(2, 3, 2, 12 + 7), -7023.0F);
  // Scenario 1 was never stored and reads as zero.
  EXPECT_EQ(store(1, 1, 1, 1), 0.0F);
  EXPECT_EQ(enmres_store_block(2, 3, 2, 3, first, second, 1), 1);  // scenario outside
  PArray<float, 3> small;
  small.allocate_extents({12, 1, 3});
  EXPECT_EQ(enmres_store_block(2, 3, 2, 1, small, second, 0), 1);  // source too small
}

TEST_F(EnmresTest, FlagHelpersAndStatus) {
  EnmresState& s = enmres_state();
  s.write_open = true;
  s.read_open = true;
  enmres_reset_state();
  EXPECT_FALSE(s.write_open);
  EXPECT_FALSE(s.read_open);

  bool flag = false;
  int result = -1;
  int calls = 0;
  // Returns 7 on the first call and 14 on a second, so a result of 7 shows one call and that its
  // return value was handed on.
  const auto close = [&](std::string_view) { return ++calls * 7; };
  enmres_close_if_flagged("f.h5", flag, result, close);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(result, -1);
  flag = true;
  // A set flag leads to the close and is cleared; the unset flag above left both the callable and
  // the result alone.
  enmres_close_if_flagged("f.h5", flag, result, close);
  EXPECT_EQ(result, 7);
  EXPECT_FALSE(flag);

  s.status = 300;
  EXPECT_EQ(enmres_status(), 300);
}

}  // namespace
}  // namespace vardolin::test
