// Reservoir and production/discharge curves read from a model file written
// through the HDF5 writing layer: values, point counts, missing groups, the
// growth of the curve table and the validity adjustment of the last curves.
#include "restrictions/curves/model_curves.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/environment/environment.hpp"
#include "h5/read/h5_read_layer.hpp"
#include "h5/write/h5_write_array.hpp"
#include "h5/write/h5_write_file.hpp"
#include "support/temp_dir.hpp"

namespace vardolin {
namespace {

// One curve as the model file stores it.
struct Curve {
  // The defaults give a two-point curve ending in week 52 without repetition, so a test writes
  // just the fields it is about: {60, 1} sets last_week and repeat and keeps the points.
  std::int32_t last_week = 52;
  std::int32_t repeat = 0;
  std::vector<float> mw{10.0f, 25.0f};
  std::vector<float> m3s{20.0f, 40.0f};
  std::int32_t number = 1;
};

// Writes one model file into the test's folder and points the global model name at it for the
// object's lifetime. The read layer is reset at both ends, so nothing it holds from another test's
// file is used. The tests call close() before they read.
class ModelFile {
 public:
  explicit ModelFile(const test::TempDir& dir) : file_(dir.file("model.h5")) {
    Standardfilnavn.model = file_;
    reset_h5_read_layer();
  }
  ~ModelFile() {
    // The name is global, so it is put back; otherwise a later test would look for a file in this
    // test's folder.
    Standardfilnavn.model = "model.h5";
    reset_h5_read_layer();
  }
  // A single value is stored as an array of length one, through a span over the by-value
  // parameter. ASSERT_EQ in a void helper leaves just the helper: a failed write marks the test as
  // failed, but the calling test goes on.
  void i4(const std::string& group, const char* name, std::int32_t v) {
    int st = 0;
    h5w_write_i4_1d(file_, group, name, std::span<const std::int32_t>(&v, 1), st);
    ASSERT_EQ(st, 0);
  }
  void r4(const std::string& group, const char* name, float v) {
    int st = 0;
    h5w_write_r4_1d(file_, group, name, std::span<const float>(&v, 1), st);
    ASSERT_EQ(st, 0);
  }
  void list(const std::string& group, const char* name, const std::vector<float>& v) {
    int st = 0;
    h5w_write_r4_1d(file_, group, name, std::span<const float>(v), st);
    ASSERT_EQ(st, 0);
  }
  void reservoir(std::int32_t number, std::vector<float> vol, std::vector<float> kote) {
    const std::string g = "hydro_data/ELV/res_curves/" + std::to_string(number);
    i4(g, "nPkt", static_cast<std::int32_t>(vol.size()));
    // Without points the group holds nPkt = 0 and no lists. The group still exists, which is what
    // separates a module without a curve from a module that is missing in the file.
    if (!vol.empty()) {
      list(g, "Vol", vol);
      list(g, "Kote", kote);
    }
  }
  void curves(std::int32_t first_point, const std::vector<Curve>& curves) {
    const std::string g = "hydro_data/ELV/PQ_curve";
    i4(g, "first_point", first_point);
    // The tests number from 0 or 1, and npoint is then the highest curve index: nine curves from 0
    // are curve_0 to curve_8 and give 8, two curves from 1 give 2, and no curves from 1 give 0.
    i4(g, "npoint", static_cast<std::int32_t>(curves.size()) - (first_point == 0 ? 1 : 0));
    for (std::size_t k = 0; k < curves.size(); ++k) {
      const Curve& c = curves[k];
      const std::string p = g + "/curve_" + std::to_string(static_cast<std::int32_t>(k) + first_point);
      i4(p, "nPkt", static_cast<std::int32_t>(c.mw.size()));
      i4(p, "iBest", 2);
      i4(p, "number", c.number);
      i4(p, "first_week", 1);
      i4(p, "last_week", c.last_week);
      i4(p, "Repeat", c.repeat);
      // The largest production and discharge are taken from the last point, so a test lists its
      // points in rising order. The empty check is needed because back() on an empty vector is
      // undefined.
      r4(p, "PMax", c.mw.empty() ? 0.0f : c.mw.back());
      r4(p, "QMax", c.m3s.empty() ? 0.0f : c.m3s.back());
      r4(p, "local_conv_", 1.5f);
      if (!c.mw.empty()) {
        list(p, "MW", c.mw);
        list(p, "M3s", c.m3s);
      }
    }
  }
  void close() { h5w_close_file(file_); }

 private:
  std::string file_;
};

// The name is passed as "elv" while the group is written under ELV, so the reader has to find the
// upper-case group from a lower-case name.
TEST(RestrictionsModelCurves, ReservoirCurvesByModuleNumber) {
  test::TempDir dir;
  ModelFile f(dir);
  f.reservoir(101, {0.0f, 5.0f, 12.5f}, {300.0f, 310.0f, 318.0f});
  f.reservoir(205, {}, {});
  f.close();
  Magasinkurvesett sett;
  // The caller sizes the table before the read. Slot m belongs to numbers[m - 1], so kurve(1) is
  // module 101 and kurve(2) is module 205.
  sett.Magasinkurver.resize(2);
  const std::vector<std::int32_t> numbers{101, 205};
  ASSERT_EQ(LesMagasinkurver("elv", 2, numbers, sett), 0);
  const Magasinkurve& a = sett.kurve(1);
  EXPECT_EQ(a.nPkt, 3);
  ASSERT_EQ(a.Vol.size(), 3);
  EXPECT_EQ(a.Vol(3), 12.5f);
  EXPECT_EQ(a.Kote(2), 310.0f);
  EXPECT_EQ(sett.kurve(2).nPkt, 0);
  // Zero points must leave the lists unallocated, not allocated with length 0.
  EXPECT_FALSE(sett.kurve(2).Vol.has_storage());
}

TEST(RestrictionsModelCurves, ModuleWithoutItsGroupIsAReadFailure) {
  test::TempDir dir;
  ModelFile f(dir);
  f.reservoir(101, {0.0f, 5.0f}, {300.0f, 310.0f});
  f.close();
  Magasinkurvesett sett;
  sett.Magasinkurver.resize(3);
  // Modules are read in list order: 101 is stored, 102 has no group and ends the read, and 103
  // keeps its initial state. A failure therefore leaves the earlier curves in the table.
  const std::vector<std::int32_t> numbers{101, 102, 103};
  EXPECT_EQ(LesMagasinkurver("ELV", 3, numbers, sett), 1);  // the reading layer's "group missing"
  EXPECT_EQ(sett.kurve(1).nPkt, 2);
  EXPECT_EQ(sett.kurve(3).nPkt, 0);  // not reached
}

TEST(RestrictionsModelCurves, CurveValuesAndPoints) {
  test::TempDir dir;
  ModelFile f(dir);
  Curve c1;
  c1.mw = {12.0f, 30.0f, 41.0f};
  c1.m3s = {15.0f, 35.0f, 50.0f};
  c1.number = 3;
  Curve empty;
  empty.mw.clear();
  empty.m3s.clear();
  // The second curve has no points but still counts in AntKurver and takes a slot in the table.
  f.curves(1, {c1, empty});
  f.close();
  PQKurvesett sett;
  sett.DekkesTilUke = 52;
  ASSERT_EQ(LesPQKurver("ELV", 52, sett), 0);
  EXPECT_EQ(sett.AntKurver, 2);
  EXPECT_EQ(sett.MaksIndeks, 12);  // -1 grown by 2 - (-1) + 10
  const PQKurve& k = sett.kurve(1);
  EXPECT_EQ(k.nPkt, 3);
  EXPECT_EQ(k.iBest, 2);
  EXPECT_EQ(k.number, 3);
  EXPECT_EQ(k.PMax, 41.0f);
  EXPECT_EQ(k.QMax, 50.0f);
  EXPECT_EQ(k.local_conv_, 1.5f);
  ASSERT_EQ(k.MW.size(), 3);
  EXPECT_EQ(k.MW(2), 30.0f);
  EXPECT_EQ(k.M3s(3), 50.0f);
  EXPECT_EQ(sett.kurve(2).nPkt, 0);
  EXPECT_FALSE(sett.kurve(2).MW.has_storage());
}

// Checks how last_week and Repeat are adjusted after the read, depending on the last week found in
// the file and on DekkesTilUke.
TEST(RestrictionsModelCurves, LastCurvesCoverTheWeeksToBeCovered) {
  struct Case {
    const char* what;
    std::int32_t covers;
    std::vector<Curve> curves;
    // SisteKurveuke keeps the last week as read, also when a curve is extended: the second case
    // reports 104 although its curve 2 ends up at 1300.
    std::int32_t last_read;
    std::vector<std::int32_t> last_weeks;
    std::vector<bool> repeats;
  };
  // In the second case the file ends in week 104, short of 1300. Curve 1 ends earlier and stays at
  // 52, curve 2 ends at 104 and goes to 1300, and curve 3 also ends at 104 but repeats, so it
  // keeps its week.
  const Case cases[] = {
      {"one year of curves repeats every year", 1300, {{52, 0}, {30, 0}}, 52, {52, 30}, {true, true}},
      {"curves ending at the last week reach the covered weeks", 1300, {{52, 0}, {104, 0}, {104, -1}}, 104,
       {52, 1300, 104}, {false, false, true}},
      {"covered already: nothing changes", 104, {{104, 0}, {52, 0}}, 104, {104, 52}, {false, false}},
      {"beyond the covered weeks: nothing changes", 52, {{104, 0}}, 104, {104}, {false}},
      {"a stored 1 is a true Repeat", 1300, {{60, 1}, {60, 0}}, 60, {60, 1300}, {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    ModelFile f(dir);
    f.curves(1, c.curves);
    f.close();
    PQKurvesett sett;
    sett.DekkesTilUke = c.covers;
    ASSERT_EQ(LesPQKurver("ELV", 52, sett), 0);
    EXPECT_EQ(sett.SisteKurveuke, c.last_read);
    for (std::size_t i = 0; i < c.last_weeks.size(); ++i) {
      const PQKurve& k = sett.kurve(static_cast<int>(i) + 1);
      EXPECT_EQ(k.last_week, c.last_weeks[i]) << "curve " << i + 1;
      // repeats() is compared instead of the stored number, because both -1 and 1 count as true.
      EXPECT_EQ(k.repeats(), c.repeats[i]) << "curve " << i + 1;
    }
  }
}

TEST(RestrictionsModelCurves, NoCurvesAndNoGroupChangeNothing) {
  {
    test::TempDir dir;
    ModelFile f(dir);
    f.curves(1, {});
    f.close();
    PQKurvesett sett;
    // A marker value: with no curves there is no last week to report, so 77 must survive the read.
    sett.SisteKurveuke = 77;
    ASSERT_EQ(LesPQKurver("ELV", 52, sett), 0);
    EXPECT_EQ(sett.AntKurver, 0);
    EXPECT_EQ(sett.SisteKurveuke, 77);
    EXPECT_EQ(sett.MaksIndeks, -1);
  }
  {
    test::TempDir dir;
    ModelFile f(dir);
    f.reservoir(1, {}, {});  // a watercourse without a PQ_curve group
    f.close();
    PQKurvesett sett;
    sett.SisteKurveuke = 77;
    // The old count has to be reset to 0 even though the missing group counts as success and
    // leaves SisteKurveuke alone.
    sett.AntKurver = 4;
    EXPECT_EQ(LesPQKurver("ELV", 52, sett), 0);
    EXPECT_EQ(sett.AntKurver, 0);
    EXPECT_EQ(sett.SisteKurveuke, 77);
  }
}

TEST(RestrictionsModelCurves, TableGrowthAndFirstPointZero) {
  test::TempDir dir;
  ModelFile f(dir);
  std::vector<Curve> curves(9);  // curve_0 .. curve_8
  for (std::size_t i = 0; i < curves.size(); ++i) curves[i].number = static_cast<std::int32_t>(i);
  f.curves(0, curves);
  f.close();
  PQKurvesett sett;
  // Six slots added to -1 give the highest index 5. The file needs index 8, so the read itself
  // must grow the table once more.
  UtvidPQKurver(sett.Kurver, sett.MaksIndeks, 6);  // 0..5
  ASSERT_EQ(LesPQKurver("ELV", 52, sett), 0);
  EXPECT_EQ(sett.AntKurver, 8);
  EXPECT_EQ(sett.MaksIndeks, 18);  // grown by 8 - 5 + 10
  EXPECT_EQ(sett.Kurver.size(), 19u);
  // Curve_i lands in slot i, slot 0 included, so numbering from 0 is not shifted to start at 1.
  for (std::int32_t i = 0; i <= 8; ++i) EXPECT_EQ(sett.kurve(i).number, i);
}

TEST(RestrictionsModelCurves, MissingFileIsAReadFailure) {
  test::TempDir dir;
  // The path is named but no file is created there. The reset makes the layer start from the new
  // name. Both readers must then return a non-zero status; its value is left open.
  Standardfilnavn.model = dir.file("absent.h5");
  reset_h5_read_layer();
  PQKurvesett sett;
  EXPECT_NE(LesPQKurver("ELV", 52, sett), 0);
  Magasinkurvesett res;
  res.Magasinkurver.resize(1);
  const std::vector<std::int32_t> numbers{1};
  EXPECT_NE(LesMagasinkurver("ELV", 1, numbers, res), 0);
  Standardfilnavn.model = "model.h5";
}

}  // namespace
}  // namespace vardolin
