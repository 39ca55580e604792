// Week-block accumulation and series writing: where a week lands in every
// series, the spreading of load periods over the result steps, blocks of
// W weeks, several simulated years, refused blocks and a failed write.
#include "detsim_fixture.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "results/detsim/detsim_series.hpp"
#include "results/enmres/resseries_tables.hpp"
#include "week_block.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace vardolin::test {
namespace {

// The tests share one path: build a Watercourse, call create, feed weeks through
// detsimres_store_week_block, call detsimres_close and read the file back with h5py. W and the
// week counters live outside the fixture and are reached through accessor functions, so the order
// of these calls matters. In the arrays read back the axes are year, then area or module, then
// week or result step, counted from 0, while the store calls count weeks and years from 1.
class DetsimSeries : public DetsimTest {
 protected:
  // Creates detsimres.h5 for the watercourse with its load periods.
  void create(Watercourse& w) {
    resseries_alloc(w.periods, 1);
    // A fatal assertion leaves only the function it stands in, so a failure here ends create but
    // not the test that called it.
    ASSERT_EQ(detsimres_create(w.description()), 0);
  }
};

TEST_F(DetsimSeries, OneWeekBlocksLandAtTheirWeekSpreadOverTheirSteps) {
  // Two areas (1 and 2 modules); period 1 of 30 hours in steps of 10 and 20
  // hours, period 2 of 138 hours in one step; weeks 1..4, two years.
  Watercourse w({1, 2});
  // Steps 1 and 2 belong to period 1 (10 + 20 = 30 hours) and step 3 to period 2, so a week takes
  // three places on the step axis and four weeks take 12.
  w.periods = periods_of({30, 138}, {10, 20, 138}, {1, 1, 2});
  create(w);
  // W has to be assigned after create, which sets its own value: the 52-week test finds 52 there
  // straight after the call. With W = 1 each stored week is a full block and is written at once.
  detsimres_week_count() = 1;
  int status = 0;
  BlockValues v;
  // Areas, modules and periods count from 1 in these functions, and modules are numbered across
  // the areas: module 3 is the second module of area 2.
  v.totmag = [](int a) { return 100.0F * a; };
  v.prsum = [](int a, int j) { return j == 1 ? 30.0F * a : 7.0F; };
  v.reservoir = [](int m) { return 0.5F + m; };
  v.production = [](int m, int j) { return j == 1 ? 50.0F * m : 60.0F; };
  // The years arrive interleaved: year 2 week 2, then year 1 week 3.
  detsimres_store_week_block(2, 2, block_of(v), status);
  ASSERT_EQ(status, 0);
  // A counter back at 0 shows that the block was written and the year can begin a new one.
  EXPECT_EQ(detsimres_writer_state().week_counters, (std::vector<std::int32_t>{0, 0}));
  v.totmag = [](int a) { return 1000.0F * a; };
  detsimres_store_week_block(3, 1, block_of(v), status);
  ASSERT_EQ(status, 0);
  detsimres_close(1);

  // Week 2 covers step indices 3 to 5 and week 3 indices 6 to 8, while a reservoir has one value
  // per week, at index week - 1. The sum 10 + 20 + 7 = 37 and the 0.0 of r[0, 0, 0] show that
  // weeks not stored read as 0.
  const std::string out = h5py(R"(
a = f['area_results/hydro_prod/val']
print(a.shape, list(a[1, 0, 3:6]), list(a[1, 1, 3:6]), list(a[0, 0, 6:9]), float(a[1, 0, :].sum()))
m = f['hydro_module_results/hydro_prod/val']
print(m.shape, list(m[1, 0, 3:6]), list(m[1, 2, 3:6]))
r = f['area_results/reservoir/val']
print(r.shape, list(r[1, :, 1]), list(r[0, :, 2]), float(r[0, 0, 0]))
mr = f['hydro_module_results/reservoir/val']
print(mr.shape, list(mr[1, :, 1]))
g = f['hydro_module_results/hydro_prod']
print([(k, txt(g.attrs[k])) for k in g.attrs.keys()])
print([(k, txt(m.attrs[k])) for k in m.attrs.keys()])
print(sorted(f['area_results'].keys()), sorted(f['hydro_module_results'].keys()))
print(txt(f['area_results/spillage'].attrs['Modelvariabel']), txt(f['hydro_module_results/reservoir_inflow'].attrs['Strelvik']))
)");
  const std::vector<std::string> l = lines(out);
  ASSERT_EQ(l.size(), 8U) << out;
  // 30 GWh over 10 and 20 hours gives 10 and 20; the module's 50 MW stays 50.
  EXPECT_EQ(l[0], "(2, 2, 12) [10.0, 20.0, 7.0] [20.0, 40.0, 7.0] [10.0, 20.0, 7.0] 37.0");
  EXPECT_EQ(l[1], "(2, 3, 12) [50.0, 50.0, 60.0] [150.0, 150.0, 60.0]");
  EXPECT_EQ(l[2], "(2, 2, 4) [100.0, 200.0] [1000.0, 2000.0] 0.0");
  EXPECT_EQ(l[3], "(2, 3, 4) [1.5, 2.5, 3.5]");
  EXPECT_EQ(l[4], "[('Modelvariabel', 'Detaljmodell: PN'), ('Strelvik', 'PN i SI-valg'), ('Unit', 'MW')]");
  EXPECT_EQ(l[5], "[('Dim1:', 'Antall steg i tidsserie'), ('Dim2:', 'Antall resultat'), "
                  "('Dim3:', 'Antall simulerte aar')]");
  EXPECT_EQ(l[6], "['bypass', 'energy_used_for_pumping', 'hydro_prod', 'pumped_energy', 'reservoir', 'spillage'] "
                  "['bypass', 'draw_down', 'hydro_prod', 'reservoir', 'reservoir_inflow', 'spillage']");
  EXPECT_EQ(l[7], "Detaljmodell: FLOSUM Tilsig i Si-valg");
}

TEST_F(DetsimSeries, FiftyTwoWeeksAreWrittenOnceAtTheLastWeek) {
  Watercourse w({1});
  // The week range must be set before create, since W follows from it. With six steps a week the
  // step axis gets 52 * 6 = 312 places.
  w.JSLUTT = 52;
  w.NSIM = 1;
  w.periods = periods_of({56, 56, 56}, {28, 28, 28, 28, 28, 28}, {1, 1, 2, 2, 3, 3});
  create(w);
  ASSERT_EQ(detsimres_week_count(), 52);
  int status = 0;
  for (int week = 1; week <= 52; ++week) {
    BlockValues v;
    v.totmag = [week](int) { return static_cast<float>(week); };
    v.production = [week](int, int j) { return static_cast<float>(10 * week + j); };
    detsimres_store_week_block(week, 1, block_of(v), status);
    ASSERT_EQ(status, 0);
    // One week before the block is full all 51 weeks are counted, yet the series must not exist on
    // file.
    if (week == 51) {
      EXPECT_EQ(detsimres_writer_state().week_counters[0], 51);
      EXPECT_FALSE(resfile_exists(1, "detsimres.h5", "area_results/reservoir"));
    }
  }
  EXPECT_EQ(detsimres_writer_state().week_counters[0], 0);
  detsimres_close(1);
  // Week 52 starts at step index 51 * 6 = 306. Its period values 10 * 52 + j are 521, 522 and 523,
  // each repeated over the two 28-hour steps of its period.
  const std::string out = h5py(R"(
r = f['area_results/reservoir/val']
p = f['hydro_module_results/hydro_prod/val']
print(r.shape, p.shape, float(r[0, 0, 0]), float(r[0, 0, 51]), list(p[0, 0, 0:6]), list(p[0, 0, 306:312]))
)");
  EXPECT_EQ(out, "(1, 1, 52) (1, 1, 312) 1.0 52.0 [11.0, 11.0, 12.0, 12.0, 13.0, 13.0] "
                 "[521.0, 521.0, 522.0, 522.0, 523.0, 523.0]\n");
}

TEST_F(DetsimSeries, YearsInOrderFillTheirYearIndices) {
  Watercourse w({1});
  w.NSIM = 3;
  create(w);
  int status = 0;
  // W stays as create left it. Each year is completed before the next begins, because a week of a
  // new year is refused while an earlier year's block is only partly filled.
  for (int year = 1; year <= 3; ++year) {
    for (int week = 1; week <= 4; ++week) {
      BlockValues v;
      // The value tells where it came from: 23 can only be week 3 of year 2, so a swapped year or
      // week shows in the result.
      v.totmag = [&](int) { return static_cast<float>(10 * year + week); };
      detsimres_store_week_block(week, year, block_of(v), status);
      ASSERT_EQ(status, 0);
    }
  }
  detsimres_close(1);
  // The counts of 3 show that writing three years leaves one set of attributes on the series and
  // on its values.
  const std::string out = h5py(R"(
r = f['area_results/reservoir/val']
print(r.shape, [list(r[y, 0, :]) for y in range(3)], len(r.attrs), len(f['area_results/reservoir'].attrs))
)");
  EXPECT_EQ(out, "(3, 1, 4) [[11.0, 12.0, 13.0, 14.0], [21.0, 22.0, 23.0, 24.0], [31.0, 32.0, 33.0, 34.0]] 3 3\n");
}

TEST_F(DetsimSeries, BlocksThatDoNotFitAreRefused) {
  Watercourse w({1});
  create(w);
  const std::vector<float> block = block_of(BlockValues{});
  struct Case {
    const char* what;
    int W;
    int entry_status;
    std::vector<std::pair<int, int>> before;  // (week, year) stored first
    std::pair<int, int> refused;
    std::vector<float> block;
  };
  // In the first case one week of four leaves year 1 open. In the second the entry status stops
  // the writing, so two weeks leave the counter at 2 instead of 0, and week 3 would be step 3 in a
  // block of 2. The last case drops a single value from the block.
  const std::vector<Case> cases = {
      {"second year before the first is complete", 4, 0, {{1, 1}}, {1, 2}, block},
      {"a step beyond W (writes stopped by an earlier failure)", 2, 1, {{1, 1}, {2, 1}}, {3, 1}, block},
      {"year 0", 1, 0, {}, {1, 0}, block},
      {"year above NSIM", 1, 0, {}, {1, 3}, block},
      {"block shorter than the layout", 1, 0, {}, {1, 1}, std::vector<float>(block.begin(), block.end() - 1)},
  };
  for (const Case& c : cases) {
    // Each case needs empty buffers and counters, or weeks stored by the case before would count
    // towards its block.
    reset_detsimres_series();
    detsimres_writer_state().week_counters.assign(2, 0);
    detsimres_week_count() = c.W;
    int status = c.entry_status;
    for (const auto& [week, year] : c.before) detsimres_store_week_block(week, year, block, status);
    // This is a copy taken after the accepted weeks, so the comparison below shows whether the
    // refused call moved a counter.
    const std::vector<std::int32_t> counts = detsimres_writer_state().week_counters;
    detsimres_store_week_block(c.refused.first, c.refused.second, c.block, status);
    // A status that is nonzero on entry is kept, so the refusal does not hide the first failure.
    EXPECT_EQ(status, c.entry_status != 0 ? c.entry_status : kDetsimBlockRefused) << c.what;
    EXPECT_EQ(detsimres_writer_state().week_counters, counts) << c.what;
  }
}

TEST_F(DetsimSeries, AFailedWriteStopsTheYearAndEveryLaterWrite) {
  Watercourse w({1});
  create(w);
  detsimres_week_count() = 1;
  // A draw_down series already on file with other extents: the second
  // series of the writing order is refused.
  PArray<float, 3> other;
  other.allocate_extents({2, 2, 2});
  resfile_write_real_3d(1, "detsimres.h5", "hydro_module_results/draw_down", "val", other);
  ASSERT_FALSE(resfile_error());
  int status = 0;
  detsimres_store_week_block(1, 1, block_of(BlockValues{}), status);
  EXPECT_EQ(status, kDetsimWriteFailed);
  // After a failed write the counter keeps its 1 instead of going back to 0.
  EXPECT_EQ(detsimres_writer_state().week_counters[0], 1);
  // The same status goes in again with the failure still in it: the week of year 2 is counted, but
  // its block is not written.
  detsimres_store_week_block(1, 2, block_of(BlockValues{}), status);
  EXPECT_EQ(status, kDetsimWriteFailed);
  EXPECT_EQ(detsimres_writer_state().week_counters[1], 1);
  detsimres_close(1);
  // hydro_prod comes before draw_down in the writing order and stays on file. The empty
  // area_results shows that no area series was written after the refusal.
  const std::string out = h5py(R"(
print(sorted(f['hydro_module_results'].keys()), sorted(f['area_results'].keys()), f['hydro_module_results/hydro_prod/val'].shape)
)");
  EXPECT_EQ(out, "['draw_down', 'hydro_prod'] [] (2, 1, 12)\n");
}

TEST_F(DetsimSeries, AnAreaWithoutModulesAddsNoModuleColumn) {
  // Module columns follow the modules and not the areas: area 2 has modules 1 and 2, giving 41 and
  // 42, while the area series still has a column for area 1.
  Watercourse w({0, 2});
  create(w);
  detsimres_week_count() = 1;
  BlockValues v;
  v.totmag = [](int a) { return 5.0F * a; };
  v.reservoir = [](int m) { return 40.0F + m; };
  int status = 0;
  detsimres_store_week_block(4, 1, block_of(v), status);
  ASSERT_EQ(status, 0);
  detsimres_close(1);
  EXPECT_EQ(h5py("r = f['hydro_module_results/reservoir/val']\nprint(r.shape, list(r[0, :, 3]), "
                 "list(f['area_results/reservoir/val'][0, :, 3]))"),
            "(2, 2, 4) [41.0, 42.0] [5.0, 10.0]\n");
}

// A second file of the process starts afresh: its buffers follow its
// layout and W, and its series get their attributes again.
TEST_F(DetsimSeries, ASecondFileIsWrittenLikeTheFirst) {
  Watercourse one({1});
  create(one);
  detsimres_week_count() = 1;
  int status = 0;
  detsimres_store_week_block(1, 1, block_of(BlockValues{}), status);
  ASSERT_EQ(status, 0);
  detsimres_close(1);
  // Removing the file means the second create cannot find the series and attributes of the first
  // one.
  std::filesystem::remove("detsimres.h5");

  // Three modules instead of one, and W = 2 instead of 1 below, change both the module and the
  // week extent, so buffers kept from the first file would not fit.
  Watercourse two({2, 1});
  create(two);
  detsimres_week_count() = 2;
  BlockValues v;
  v.reservoir = [](int m) { return static_cast<float>(m); };
  for (int week = 1; week <= 2; ++week) {
    detsimres_store_week_block(week, 1, block_of(v), status);
    ASSERT_EQ(status, 0);
  }
  detsimres_close(1);
  EXPECT_EQ(h5py("r = f['hydro_module_results/reservoir/val']\n"
                 "print(r.shape, list(r[0, :, 1]), len(r.attrs), txt(f['hydro_module_results/reservoir'].attrs['Unit']))"),
            "(2, 3, 4) [1.0, 2.0, 3.0] 3 Mm3\n");
}

}  // namespace
}  // namespace vardolin::test
