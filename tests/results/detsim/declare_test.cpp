// Tests of the declaration and release of the module series of the
// in-memory road: the six descriptors as written out by hand, the handles of
// a three-module record (attributes on modules 1 and 2 only), the suppressed
// and non-master cases, a second declaration, and what the release leaves.
#include "results/detsim/detsim_declare.hpp"

#include "h5/resfile/resfile_attributes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vardolin {
namespace {

// Y = 2 rows, Z = 3, S = 4 columns, `n` modules, 2 pump entries.
Modulstruktur record(std::int32_t n, bool road = false, bool master = true) {
  Modulstruktur rec;
  rec.road = road;
  rec.master = master;
  rec.NMOD = n;
  rec.pump_count = 2;
  rec.year_count = 2;
  rec.series_per_year = 3;
  rec.NSTEP = 4;
  return rec;
}

// The dictionary as "key=value;..." (empty when it holds nothing).
std::string pairs(const attr_dict& d) {
  std::string s;
  for (int i = 1; i <= d.count; ++i)
    s += std::string(attr_dict_key(d, i)) + "=" + std::string(attr_dict_value(d, i)) + ";";
  return s;
}

// What a descriptor must hold, from the table of the six series.
struct Expected {
  int index;
  const char* name;
  int collection;
  int accumulate;
  const char* attributes;
};
const std::vector<Expected> kSeries = {
    {kR2Reservoir, "reservoir", 2, 0, "Modelvariabel=Detaljmodell: M;Strelvik=M i SI-valg;Unit=Mm3;"},
    {kR2Spillage, "spillage", 1, -1, "Modelvariabel=Detaljmodell: Flom;Strelvik=Flom i SI-valg;Unit=Mm3;"},
    {kR2Inflow, "reservoir_inflow", 1, -1, "Modelvariabel=Detaljmodell: Tilsig;Strelvik=Tilsig i Si-valg;Unit=Mm3;"},
    {kR2Bypass, "bypass", 1, -1, "Modelvariabel=Detaljmodell: QFOR;Strelvik=QFOR i SI-valg;Unit=Mm3;"},
    {kR2Production, "hydro_prod", 2, 0, "Modelvariabel=Detaljmodell: PN;Strelvik=PN i SI-valg;Unit=MW;"},
    {kR2DrawDown, "draw_down", 1, -1, "Modelvariabel=Detaljmodell: QT;Strelvik=QT i SI-valg;Unit=Mm3;"},
};

void expect_head(const result_series_descriptor& d, const Expected& e) {
  EXPECT_EQ(d.name_of_result, e.name);
  EXPECT_EQ(d.time_series_type, 122);
  EXPECT_EQ(d.type_of_collection, e.collection);
  EXPECT_EQ(d.timestep, 1000);
  EXPECT_EQ(d.series_number, 1);
  EXPECT_EQ(d.value_source, 0);
  EXPECT_EQ(d.own_result, 0);
  EXPECT_EQ(d.accumulate, e.accumulate);
  EXPECT_EQ(d.class_code, 2);
  EXPECT_EQ(d.sequential_input, -1);
}

// Three modules: every handle a zeroed (2, 4) table with the series' head;
// modules 1 and 2 carry the attributes, module 3 and the descriptors end
// empty. The work lists hold Y and Y x Z integers, the pump table 2 entries.
TEST(DetailedSeriesDeclaration, ThreeModules) {
  Modulstruktur rec = record(3);
  DeklarerDetaljserier(rec);
  EXPECT_EQ(rec.NSIM, 6);
  EXPECT_EQ(rec.year_work.size(), 2U);
  EXPECT_EQ(rec.HIST, std::vector<std::int32_t>(6, 0));
  EXPECT_EQ(rec.pumps.size(), 2U);
  ASSERT_EQ(rec.modules.size(), 3U);
  for (const Expected& e : kSeries) {
    SCOPED_TRACE(e.name);
    const auto i = static_cast<std::size_t>(e.index);
    expect_head(rec.descriptors[i], e);
    EXPECT_EQ(rec.descriptors[i].attributes.count, 0);
    for (int m = 1; m <= 3; ++m) {
      SCOPED_TRACE(m);
      const DetsimModuleSeries& h = rec.modules[static_cast<std::size_t>(m - 1)].series[i];
      expect_head(h.descriptor, e);
      EXPECT_EQ(pairs(h.descriptor.attributes), m <= 2 ? e.attributes : "");
      ASSERT_TRUE(h.val.has_storage());
      EXPECT_EQ(h.val.extent(1), 2);
      EXPECT_EQ(h.val.extent(2), 4);
      for (float v : h.val) EXPECT_EQ(v, 0.0F);
    }
  }
}

// Counts at the edges: one module keeps the attributes on both the handle
// and the descriptor; Y or S of 0 gives tables without elements; no pumps
// and no modules give empty lists.
TEST(DetailedSeriesDeclaration, EdgeCounts) {
  struct Case {
    const char* what;
    std::int32_t n, pumps, Y, S;
    std::int64_t elements;  // of every value table
    std::size_t work;       // Y x Z
  };
  const Case cases[] = {
      {"one module", 1, 2, 2, 4, 8, 6},
      {"no rows", 1, 0, 0, 4, 0, 0},
      {"no columns", 1, 2, 2, 0, 0, 6},
      {"negative counts", -1, -5, 2, 4, 8, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Modulstruktur rec = record(c.n);
    rec.pump_count = c.pumps;
    rec.year_count = c.Y;
    rec.NSTEP = c.S;
    DeklarerDetaljserier(rec);
    EXPECT_EQ(rec.HIST.size(), c.work);
    EXPECT_EQ(rec.pumps.size(), static_cast<std::size_t>(std::max(c.pumps, 0)));
    ASSERT_EQ(rec.modules.size(), static_cast<std::size_t>(std::max(c.n, 0)));
    for (const Expected& e : kSeries) {
      const auto i = static_cast<std::size_t>(e.index);
      EXPECT_EQ(pairs(rec.descriptors[i].attributes), e.attributes);  // at most one module: kept
      for (const DetsimModuleRecord& m : rec.modules) {
        EXPECT_TRUE(m.series[i].val.has_storage());
        EXPECT_EQ(m.series[i].val.size(), c.elements);
        EXPECT_EQ(pairs(m.series[i].descriptor.attributes), e.attributes);
      }
    }
  }
}

// With sequential results suppressed (the record's default) nothing is
// declared; on a process other than the master the module records exist
// but hold no table, and there are no work lists.
TEST(DetailedSeriesDeclaration, SuppressedAndNotMaster) {
  Modulstruktur suppressed = record(3, true);
  DeklarerDetaljserier(suppressed);
  EXPECT_EQ(suppressed.NSIM, 0);
  EXPECT_TRUE(suppressed.modules.empty());
  EXPECT_TRUE(suppressed.HIST.empty());
  EXPECT_TRUE(suppressed.pumps.empty());
  for (const result_series_descriptor& d : suppressed.descriptors) EXPECT_TRUE(d.name_of_result.empty());
  EXPECT_TRUE(Modulstruktur{}.road);

  Modulstruktur worker = record(3, false, false);
  DeklarerDetaljserier(worker);
  EXPECT_EQ(worker.NSIM, 6);
  EXPECT_TRUE(worker.year_work.empty());
  EXPECT_TRUE(worker.HIST.empty());
  EXPECT_EQ(worker.pumps.size(), 2U);
  ASSERT_EQ(worker.modules.size(), 3U);
  for (const DetsimModuleRecord& m : worker.modules)
    for (const DetsimModuleSeries& h : m.series) {
      EXPECT_FALSE(h.val.has_storage());
      EXPECT_EQ(h.descriptor.attributes.count, 0);
    }
  // The descriptors are described on every process.
  EXPECT_EQ(pairs(worker.descriptors[kR2Production].attributes), kSeries[4].attributes);
}

// A second declaration rebuilds the records: values written into the first
// tables are gone, the new module count holds, and the descriptors hold each
// pair once.
TEST(DetailedSeriesDeclaration, SecondDeclarationRebuilds) {
  Modulstruktur rec = record(3);
  DeklarerDetaljserier(rec);
  rec.modules[0].series[kR2Spillage].val(2, 4) = 7.5F;
  rec.NMOD = 1;
  rec.NSTEP = 5;
  DeklarerDetaljserier(rec);
  ASSERT_EQ(rec.modules.size(), 1U);
  const DetsimModuleSeries& h = rec.modules[0].series[kR2Spillage];
  EXPECT_EQ(h.val.extent(2), 5);
  EXPECT_EQ(h.val(2, 4), 0.0F);
  EXPECT_EQ(pairs(h.descriptor.attributes), kSeries[1].attributes);
  DeklarerDetaljserier(rec);
  EXPECT_EQ(pairs(rec.descriptors[kR2Spillage].attributes), kSeries[1].attributes);
}

// The release on the master with sequential results kept leaves nothing;
// with them suppressed only the work lists go; on another process only NSIM
// is reset.
TEST(DetailedSeriesDeclaration, Release) {
  Modulstruktur rec = record(3);
  DeklarerDetaljserier(rec);
  FrigiModulstruktur(rec);
  EXPECT_EQ(rec.NSIM, 0);
  EXPECT_EQ(rec.NMOD, 0);
  EXPECT_EQ(rec.pump_count, 0);
  EXPECT_EQ(rec.modules.capacity(), 0U);
  EXPECT_EQ(rec.pumps.capacity(), 0U);
  EXPECT_EQ(rec.HIST.capacity(), 0U);
  EXPECT_EQ(rec.year_work.capacity(), 0U);

  Modulstruktur kept = record(3);
  DeklarerDetaljserier(kept);
  kept.road = true;
  FrigiModulstruktur(kept);
  EXPECT_EQ(kept.HIST.capacity(), 0U);
  EXPECT_EQ(kept.year_work.capacity(), 0U);
  EXPECT_EQ(kept.modules.size(), 3U);
  EXPECT_TRUE(kept.modules[2].series[kR2Bypass].val.has_storage());
  EXPECT_EQ(kept.pumps.size(), 2U);

  Modulstruktur worker = record(3);
  DeklarerDetaljserier(worker);
  worker.master = false;
  FrigiModulstruktur(worker);
  EXPECT_EQ(worker.NSIM, 0);
  EXPECT_EQ(worker.NMOD, 3);
  EXPECT_EQ(worker.HIST.size(), 6U);
  EXPECT_EQ(worker.modules.size(), 3U);
}

// The one-module operations: a module outside the record is refused; one
// module's handles released and declared again (the descriptors are empty
// by then, after a three-module declaration).
TEST(DetailedSeriesDeclaration, OneModuleOperations) {
  Modulstruktur rec = record(3);
  DeklarerDetaljserier(rec);
  for (std::int32_t m : {0, 4}) {
    EXPECT_EQ(DeklarerModulserier(rec, m), kRoad2Refused);
    EXPECT_EQ(FrigiModulserier(rec, m), kRoad2Refused);
  }
  ASSERT_EQ(FrigiModulserier(rec, 2), 0);
  for (const DetsimModuleSeries& h : rec.modules[1].series) {
    EXPECT_FALSE(h.val.has_storage());
    EXPECT_EQ(h.descriptor.attributes.count, 0);
  }
  EXPECT_TRUE(rec.modules[0].series[kR2Reservoir].val.has_storage());
  ASSERT_EQ(DeklarerModulserier(rec, 2), 0);
  EXPECT_EQ(rec.modules[1].series[kR2Reservoir].val.size(), 8);
  EXPECT_EQ(rec.modules[1].series[kR2Reservoir].descriptor.name_of_result, "reservoir");

  // The pump table and one table alone.
  rec.pump_count = 0;
  AllokerTilleggstabell(rec);
  EXPECT_EQ(rec.pumps.capacity(), 0U);
  FrigiTabell(rec.modules[0].series[kR2Reservoir].val);
  EXPECT_FALSE(rec.modules[0].series[kR2Reservoir].val.has_storage());
  FrigiTabell(rec.modules[0].series[kR2Reservoir].val);  // nothing left to release
}

}  // namespace
}  // namespace vardolin
