// Routines of the detailed-result module that no run calls: the week-count
// set-up (HDF5_UKE and the fixed override), the SES and SYST kinds, the
// legacy sequential opener, and the small record and topology helpers.
#include "config/options/option_package.hpp"
#include "detsim_fixture.hpp"
#include "h5/resfile/resfile.hpp"
#include "results/detsim/detsim_output.hpp"
#include "results/detsim/detsim_series.hpp"
#include "results/enmres/resseries_tables.hpp"
#include "util/files/files.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace vardolin::test {
namespace {

TEST_F(DetsimTest, BlockWeeksComeFromTheKeyOrTheFixedOverride) {
  struct Case {
    std::vector<std::string> args;
    bool fixed;
    std::int32_t fixed_weeks;  // 0: not set (156)
    std::int32_t W;
  };
  // The key is accepted as two arguments or joined by a comma in lower case. With the override on,
  // the key is passed over: 13 gives way to 156 or 8. A value that is not positive changes
  // nothing, whether it comes from the key or from the override.
  const std::vector<Case> cases = {
      {{"-x", "HDF5_UKE", "13"}, false, 0, 13},
      {{"hdf5_uke,26"}, false, 0, 26},
      {{}, false, 0, 4},                       // no key: W stays
      {{"HDF5_UKE", "0"}, false, 0, 4},         // not positive: W stays
      {{"HDF5_UKE", "13"}, true, 0, 156},      // the override before it was set
      {{"HDF5_UKE", "13"}, true, 8, 8},
      {{}, true, -2, 4},
  };
  for (const Case& c : cases) {
    reset_detsimres_layout();
    // Starting from 4, a value that no case supplies, makes an expected 4 mean that W was left
    // alone.
    detsimres_week_count() = 4;
    set_command_arguments(c.args);
    detsimres_set_fixed_weeks_flag(c.fixed);
    // The call is skipped for 0 so that the value present before any setting can be tested.
    if (c.fixed_weeks != 0) detsimres_set_fixed_weeks(c.fixed_weeks);
    detsimres_set_block_weeks();
    EXPECT_EQ(detsimres_week_count(), c.W) << (c.args.empty() ? "(none)" : c.args.back());
  }
  // The arguments outlast the test, so they are cleared even if a case added at the end of the
  // table carries a key.
  set_command_arguments({});
}

// Tables of one area for OPDETSKRIV (module k numbered 300 + k).
struct Area {
  // The tables are members beside input, so they live as long as it does, and the constructor
  // fills them before it sets input from them.
  std::vector<std::int32_t> numbers, topology;
  std::vector<std::string> names;
  std::vector<float> ones;
  std::string name;
  DetsimresAreaInput input;
  // Area{1, 2, 2} gets modules 301 and 302, and Area{2, 1, 2} gets 301 again. Module numbers
  // therefore repeat between areas, and only the file column tells such modules apart.
  Area(std::int32_t IV, std::int32_t n, std::int32_t NVERK) : name("A" + std::to_string(IV)) {
    for (int k = 1; k <= n; ++k) {
      numbers.push_back(300 + k);
      names.push_back("N" + std::to_string(k));
      ones.push_back(1.0F);
    }
    topology.assign(static_cast<std::size_t>(3 * n), 0);
    input.IV = IV;
    input.NVERK = NVERK;
    input.name = name;
    input.NMOD = n;
    input.module_numbers = numbers;
    input.module_names = names;
    input.station_names = names;
    input.Magma = ones;
    input.PMAX = ones;
    input.Energiekv = ones;
    input.Eierandel = ones;
    input.Startmag = ones;
    input.topology = topology;
    input.module_dimension = n;
    input.NPENM = 2;
  }
};

// Gives each test two registered areas with three modules in all, and a header for the kind it
// asks for. OPDETSKRIV, SKDETHODE, LAGREDETUKE and SKDETUKE return true on failure, hence
// ASSERT_FALSE, whereas the topology and record helpers in the last test return true on success.
class DetsimKinds : public DetsimTest {
 protected:
  Prisavsnitt periods = periods_of({84, 84}, {84, 84}, {1, 2});
  std::vector<std::int32_t> hist = {1950};
  Area first{1, 2, 2};
  Area second{2, 1, 2};

  // Both areas must be registered before a test calls SKDETHODE, which creates the file from them.
  void SetUp() override {
    DetsimTest::SetUp();
    NULLSTILLDET();
    ASSERT_FALSE(OPDETSKRIV(first.input));
    ASSERT_FALSE(OPDETSKRIV(second.input));
    resseries_alloc(periods, 1);
  }
  // The header points at the fixture's periods, so it must not outlive the test. Weeks 1 to 3 and
  // one year fix the extents of the series.
  DetsimresHeaderInput header(std::string_view kind) {
    DetsimresHeaderInput h;
    h.first_week = 1;
    h.last_week = 3;
    h.NSIM = 1;
    h.HIST = hist;
    h.NPENM = 2;
    h.NTIMEN = std::span<const std::int32_t>(periods.NTIMEN.data(), 2);
    h.periods = &periods;
    h.kind = kind;
    return h;
  }
};

// The SES kind: one area at a time, its modules in their file columns.
TEST_F(DetsimKinds, SesFileHoldsTheAreaInItsColumns) {
  ASSERT_FALSE(SKDETHODE(header("ses")));
  EXPECT_TRUE(std::filesystem::exists("detsimres_ses.h5"));
  EXPECT_FALSE(detsimres_writer_state().area_layout);
  // Area 1 has two modules, so area 2 starts in module column 3, which is index 2 in the array
  // read back.
  EXPECT_EQ(detsimres_description_cache().B.first, (std::vector<std::int32_t>{1, 3}));
  detsimres_setup_ses(2, 1, 1, 3, 1);
  EXPECT_EQ(detsimres_week_count(), 3);
  const std::vector<float> one = {0.0F};
  for (int week = 1; week <= 3; ++week) {
    for (int j = 1; j <= 2; ++j) {
      // The value differs by week and period, so the result shows which period a reservoir is
      // taken from.
      const std::vector<float> res = {static_cast<float>(10 * week + j)};
      DetsimresPeriodValues v{static_cast<float>(week), 0, 0, 0, 0, 0, res, one, one, one, one, one};
      ASSERT_FALSE(LAGREDETUKE(2, 1, j, v));
    }
    ASSERT_FALSE(SKDETUKE(week, 1, "SES", 2));
  }
  detsimres_close(2);
  // The module reservoir holds the value of the last period: week 1 gives 12 and not 11. The
  // extents cover both areas and all three modules, although only area 2 is stored.
  const std::string out = h5py(R"(
m = f['hydro_module_results/reservoir/val']
a = f['area_results/reservoir/val']
print(m.shape, list(m[0, 2, :]), a.shape, list(a[0, 1, :]))
)",
                               "detsimres_ses.h5");
  EXPECT_EQ(out, "(1, 3, 3) [12.0, 22.0, 32.0] (1, 2, 3) [1.0, 2.0, 3.0]\n");
}

TEST_F(DetsimKinds, SystFileHasTheAreaLayout) {
  ASSERT_FALSE(SKDETHODE(header("SYST")));
  // No week is stored, since only the description is checked. The layout and slot in the writer
  // state remain readable after the close.
  detsimres_close(3);
  EXPECT_TRUE(detsimres_writer_state().area_layout);
  EXPECT_EQ(detsimres_writer_state().slot, kDetsimSlotSyst);
  EXPECT_EQ(h5py("print(int(f['result_description/SimData']['NUTV'][0]), list(f['result_description/AreaData']['IVERK']))",
                 "detsimres_syst.h5"),
            "2 [1, 2]\n");
}

TEST_F(DetsimKinds, StepStoresLayTheBlockWithoutAdvancing) {
  ASSERT_FALSE(SKDETHODE(header("SIMT")));
  // The counter is set by hand because the step store leaves it as it is; counting is up to its
  // caller.
  detsimres_writer_state().week_counters[0] = 1;
  std::vector<float> block(static_cast<std::size_t>(detsimres_description_cache().A.block_length), 0.0F);
  block[0] = 5.0F;  // area 1 reservoir
  ASSERT_EQ(detsimres_store_area_step(1, 1, block), 0);
  EXPECT_EQ(detsimres_series_buffers().buffer[kTOTMAG](1, 1, 1, 1), 5.0F);
  EXPECT_EQ(detsimres_writer_state().week_counters[0], 1);
  EXPECT_EQ(detsimres_store_area_step(1, 2, block), kDetsimBlockRefused);  // no year 2
  // Three values are fewer than block_length, so the block is refused before it can be read past
  // its end.
  EXPECT_EQ(detsimres_store_area_step(1, 1, std::span(block).first(3)), kDetsimBlockRefused);
}

TEST_F(DetsimKinds, LegacyOpenerMakesItsFolderOnlyWhenAsked) {
  const int unit = FREE_UNIT();
  // The folder does not exist yet and the flag is off, so the open fails and no unit is recorded.
  EXPECT_NE(detsimres_open_legacy_file(unit, "ny/mappe/DETSIMRES.DAT", 40), 0);
  EXPECT_EQ(detsimres_buffer().open_unit, 0);
  detsimres_set_legacy_make_dir(true);
  ASSERT_EQ(detsimres_open_legacy_file(unit, "ny/mappe/DETSIMRES.DAT", 40), 0);
  EXPECT_TRUE(std::filesystem::is_directory("ny/mappe"));
  EXPECT_EQ(detsimres_buffer().open_unit, unit);
  // The flag holds for one open only and must be set again before another folder can be made.
  EXPECT_FALSE(detsimres_buffer().make_dir);
  // A new simulated year closes the sequential file.
  ASSERT_FALSE(SKDETHODE(header("SIMT")));
  detsimres_week_count() = 1;
  ASSERT_FALSE(SKDETUKE(1, 1, "SIMT"));
  EXPECT_EQ(detsimres_buffer().open_unit, 0);
  EXPECT_EQ(UNIT_RECL_TABLE(unit), 0);
}

TEST_F(DetsimKinds, RecordAndTopologyHelpers) {
  detsimres_set_block_length(168, 3000);
  EXPECT_EQ(detsimres_buffer().LBLOKK, 1521674);

  // Topology: two modules of a source with dimension 3 into the store at 4.
  const std::vector<std::int32_t> source = {1, 2, 0, 3, 4, 0, 5, 6, 0};
  // The source is three columns of three, of which the first two entries are used: 1 2, 3 4 and 5
  // 6. They are packed without the zeros into places 4 to 9 of the store.
  ASSERT_TRUE(detsimres_store_topology(4, 2, source, 3));
  EXPECT_EQ(std::vector<std::int32_t>(detsimres_buffer().topology_store.begin() + 3,
                                      detsimres_buffer().topology_store.begin() + 9),
            (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
  // Starting at 5, the six values would need place 10.
  EXPECT_FALSE(detsimres_store_topology(5, 2, source, 3));  // the store holds 9
  // The last value needed is entry 2 of column 3, at 2 * 3 + 2 = 8, so a source of 7 is too short.
  EXPECT_FALSE(detsimres_store_topology(1, 2, std::span(source).first(7), 3));

  // One period into a record passed in: K = 2, one module.
  detsimres_buffer().NPENM = 2;
  // The area record is one reservoir value followed by five quantities of K periods, 1 + 5 * 2 =
  // 11. The module record is six arrays of K values for one module, 12 in all.
  std::vector<float> area(1 + 5 * 2, 0.0F), modules(6 * 2, 0.0F);
  const std::vector<float> r = {7.0F}, p = {8.0F}, z = {0.0F};
  DetsimresPeriodValues v{9.0F, 1.0F, 2.0F, 3.0F, 4.0F, 5.0F, r, p, z, z, z, z};
  ASSERT_TRUE(detsimres_store_period_record(1, area, modules, v, 1));
  // Period 1 fills the first of each pair of places, indices 1, 3, 5, 7 and 9. The quantities
  // stand in another order than in DetsimresPeriodValues: the 2 comes first and the 1 fourth.
  EXPECT_EQ(area, (std::vector<float>{0, 2, 0, 4, 0, 3, 0, 1, 0, 5, 0}));  // no reservoir before period K
  EXPECT_EQ(modules[0], 7.0F);
  // Three arrays of K = 2 lie before production, so its period 1 is at index 3 * 2 = 6.
  EXPECT_EQ(modules[6], 8.0F);  // production array, period 1
  ASSERT_TRUE(detsimres_store_period_record(1, area, modules, v, 2));
  EXPECT_EQ(area[0], 9.0F);
  // Period 3 is above K = 2 and is refused.
  EXPECT_FALSE(detsimres_store_period_record(1, area, modules, v, 3));
}

}  // namespace
}  // namespace vardolin::test
