// Station PQ curves built from module curves: weeks, repeat flags, open end
// weeks, the no-plant case, point cleaning and the best curve.
#include "hydro/curves/station_curves.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace vardolin {
namespace {

constexpr std::int32_t kOpen = 1309;

struct Curve {
  std::int32_t points;  // negative: the end code
  std::int32_t last_week;
  float e;
  std::vector<float> mw, q;
};

Vannkraftmodul module_of(const std::vector<Curve>& curves) {
  Vannkraftmodul m;
  m.AntPQKurver = static_cast<std::int32_t>(curves.size());
  m.PQKurver.tildel(m.AntPQKurver);
  for (std::int32_t i = 1; i <= m.AntPQKurver; ++i) {
    const Curve& c = curves[static_cast<std::size_t>(i - 1)];
    ModulPQKurve& k = m.PQKurver(i);
    k.AntPkt = c.points;
    k.SisteUke = c.last_week;
    k.Energiekvivalent = c.e;
    const auto n = static_cast<std::int32_t>(c.mw.size());
    k.Produksjon.allocate_extents({n});
    k.Vannforing.allocate_extents({n});
    for (std::int32_t j = 1; j <= n; ++j) {
      k.Produksjon(j) = c.mw[static_cast<std::size_t>(j - 1)];
      k.Vannforing(j) = c.q[static_cast<std::size_t>(j - 1)];
    }
  }
  return m;
}

// A station table as the watercourse reader starts it: entries 0..10.
PQKurvesett station() {
  PQKurvesett s;
  UtvidPQKurver(s.Kurver, s.MaksIndeks, 11);
  s.AntKurver = 0;
  return s;
}

struct Built {
  PQKurvesett s = station();
  std::int32_t first = -7, last = 0, best = 0;
  float capacity = -1.0f;
};

Built build(const std::vector<Curve>& curves, std::int32_t P) {
  Built b;
  const Vannkraftmodul m = module_of(curves);
  ByggStasjonPQKurver(m, b.s, 1, 1, P, kOpen, b.first, b.last, b.best, b.capacity);
  return b;
}

const Curve two_points(std::int32_t last_week, float scale = 1.0f) {
  return {2, last_week, 1.0f, {10.0f * scale, 20.0f * scale}, {5.0f, 10.0f}};
}

TEST(HydroStationCurves, WeeksRepeatFlagsAndOpenEnds) {
  struct Entry {
    std::int32_t first_week, last_week;
    bool repeats;
  };
  struct Case {
    const char* what;
    std::vector<Curve> curves;
    std::int32_t P;
    std::vector<Entry> entries;
  } cases[] = {
      {"one curve to week 52 of 260", {two_points(52)}, 260, {{1, kOpen, true}}},
      {"curves to 20 and 52 of 260", {two_points(20), two_points(52)}, 260, {{1, 20, true}, {21, 52, true}}},
      {"curves to 100 and P", {two_points(100), two_points(260)}, 260, {{1, 100, false}, {101, kOpen, false}}},
      {"end code as the second curve", {two_points(52), {-1, 0, 0.0f, {}, {}}}, 260, {{1, kOpen, true}}},
  };
  for (const Case& c : cases) {
    const Built b = build(c.curves, c.P);
    ASSERT_EQ(b.s.AntKurver, static_cast<std::int32_t>(c.entries.size())) << c.what;
    EXPECT_EQ(b.first, 1) << c.what;
    EXPECT_EQ(b.last, b.s.AntKurver) << c.what;
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      const PQKurve& k = b.s.kurve(static_cast<std::int32_t>(i + 1));
      EXPECT_EQ(k.first_week, c.entries[i].first_week) << c.what << " entry " << i + 1;
      EXPECT_EQ(k.last_week, c.entries[i].last_week) << c.what << " entry " << i + 1;
      EXPECT_EQ(k.repeats(), c.entries[i].repeats) << c.what << " entry " << i + 1;
      EXPECT_EQ(k.number, 1);
    }
  }
}

TEST(HydroStationCurves, ModuleWithoutPlant) {
  const Built b = build({{2, 260, 0.0f, {5, 0}, {3, 42}}}, 260);
  EXPECT_EQ(b.first, 0);
  EXPECT_EQ(b.last, 0);
  EXPECT_EQ(b.best, 0);
  EXPECT_EQ(b.capacity, 42.0f);
  EXPECT_EQ(b.s.AntKurver, 0);
  EXPECT_FALSE(b.s.kurve(1).MW.has_storage());
  // The same curve with an energy equivalent is a plant.
  const Built p = build({{2, 260, 0.5f, {5, 0}, {3, 42}}}, 260);
  EXPECT_EQ(p.s.AntKurver, 1);
  EXPECT_EQ(p.capacity, -1.0f);
}

TEST(HydroStationCurves, PointsThatDoNotRiseAreDropped) {
  const Built b = build({{4, 52, 1.0f, {0, 10, 10, 20}, {0, 5, 5, 10}}}, 52);
  const PQKurve& k = b.s.kurve(1);
  ASSERT_EQ(k.nPkt, 2);
  EXPECT_EQ(k.MW(1), 10.0f);
  EXPECT_EQ(k.M3s(2), 10.0f);
  EXPECT_EQ(k.PMax, 20.0f);
  EXPECT_EQ(k.QMax, 10.0f);
  EXPECT_EQ(k.iBest, 2);  // 20/10 = 10/5: the later point wins the tie
  // Every point dropped: no points, both maxima the most negative real.
  const Built e = build({{2, 52, 1.0f, {0, 0}, {0, 0}}}, 52);
  const PQKurve& z = e.s.kurve(1);
  EXPECT_EQ(z.nPkt, 0);
  EXPECT_EQ(z.PMax, -3.4028235e38f);
  EXPECT_EQ(z.QMax, -std::numeric_limits<float>::max());
}

TEST(HydroStationCurves, ModulesWithoutCurvesAndAnEmptyList) {
  // No curves: the entry at the current count (the default entry 0) repeats
  // and gets the open end week; nothing is added.
  const Built none = build({}, 52);
  EXPECT_EQ(none.first, 0);
  EXPECT_EQ(none.last, 0);
  EXPECT_EQ(none.s.AntKurver, 0);
  EXPECT_TRUE(none.s.kurve(0).repeats());
  EXPECT_EQ(none.s.kurve(0).last_week, kOpen);
  // A list that starts with the end code leaves the table as it is.
  const Built ended = build({{-1, 0, 0.0f, {}, {}}}, 52);
  EXPECT_EQ(ended.first, 1);
  EXPECT_EQ(ended.last, 0);
  EXPECT_EQ(ended.s.AntKurver, 0);
  EXPECT_FALSE(ended.s.kurve(0).repeats());
  EXPECT_EQ(ended.s.kurve(0).last_week, 0);
}

TEST(HydroStationCurves, ModulesFollowOneAnotherAndTheBestCurveIsTracked) {
  PQKurvesett s;  // no table yet: it grows as the curves come
  std::int32_t first = 0, last = 0, best = 0;
  float capacity = 0.0f;
  const Vannkraftmodul a = module_of({two_points(20), two_points(52, 3.0f), two_points(52, 3.0f)});
  ByggStasjonPQKurver(a, s, 1, 1, 104, kOpen, first, last, best, capacity);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 3);
  EXPECT_EQ(best, 2);  // the first curve with the highest maximum (60 MW)
  const Vannkraftmodul b = module_of({two_points(104, 2.0f)});
  best = 0;
  ByggStasjonPQKurver(b, s, 1, 1, 104, kOpen, first, last, best, capacity);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(last, 4);
  EXPECT_EQ(best, 4);
  EXPECT_EQ(s.AntKurver, 4);
  EXPECT_GE(s.MaksIndeks, 4);
  EXPECT_EQ(s.kurve(2).PMax, 60.0f);
  EXPECT_EQ(s.kurve(4).first_week, 1);
  EXPECT_EQ(s.kurve(4).last_week, kOpen);
  EXPECT_FALSE(s.kurve(4).repeats());
}

}  // namespace
}  // namespace vardolin
