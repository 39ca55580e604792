// End values of the last week on a two-module watercourse: the unit layout
// by module classes, a filling-season and a drawdown-season last week
// (energy points and end values worked out by hand from the equal-damping
// rule and the trapezoid rule), a pooled buffer unit whose flat points are
// pushed apart, the multi-area coupling with one table per sub-area, the
// refused water-value files, and the water-value interpolation the drawdown
// season relies on.
#include "assembly/endvalues/end_values.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assembly/couplingfiles/coupling_files.hpp"
#include "support/temp_dir.hpp"
#include "vverd_fixture.hpp"

namespace vardolin {
namespace {

using test::TempDir;
using test::write_file;

using test::vverd_file;

// Three states over five points; the file stores them undiscounted, the
// run's discount factor 0.5 halves them. Point by point from empty to full
// after discounting: state 1 25 20 15 10 5, state 2 30 24 18 12 6, state 3
// 35 28 21 14 7.
const std::vector<std::vector<float>> kThreeStates = {
    {10, 20, 30, 40, 50}, {12, 24, 36, 48, 60}, {14, 28, 42, 56, 70}};

// Two modules with energy equivalent 1 in every week:
//   module 101: MaksVolum 100, limits 0..100, Reguleringsgrad 1
//   module 102: MaksVolum 50, limits 25..50, Reguleringsgrad 2, control 75 %
// With both modules regulated, equal damping keeps the deficits below the
// full volume in the ratio MaksVolum / Reguleringsgrad = 100 : 25, so both
// reach their lower limits together: E = 150 - 125 k gives volumes
// (100 - 100 k, 50 - 25 k). The system's grid runs from 25 to 150 GWh in
// steps of 31.25.
struct TwoModules {
  static constexpr std::int32_t N = 2;
  std::vector<std::int32_t> nummer{101, 102};
  std::vector<std::int32_t> rekkefolge{1, 2};
  std::vector<float> maks_volum{100.0f, 50.0f};
  std::vector<float> reguleringsgrad{1.0f, 2.0f};
  std::vector<float> X = std::vector<float>(52, 1.0f);
  DynRestriksjon tabell;
  KjorekontrollRecord kjorekontroll;
  FordelKontekst kontekst;

  explicit TwoModules(std::int32_t last_week) {
    tabell.Forsteuke = 1;
    tabell.Sisteuke = 52;
    tabell.AntUker = 52;
    tabell.VerdierPrModul = 8;
    tabell.VerdierPrPumpe = 2;
    tabell.VerdierPrUke = 8 * N;
    tabell.AntVerdier = tabell.AntUker * tabell.VerdierPrUke;
    tabell.Verdier.assign(static_cast<std::size_t>(tabell.AntVerdier), 0.0f);
    for (std::int32_t w = 1; w <= 52; ++w) {
      set(w, 1, {100.0f, 50.0f});
      set(w, 2, {0.0f, 25.0f});
      set(w, 6, {40.0f, 75.0f});
      set(w, 7, {1.0f, 1.0f});
    }
    kjorekontroll.Totalperiode = std::make_shared<Ukeperiode>();
    kjorekontroll.Totalperiode->forste = 1;
    kjorekontroll.Totalperiode->siste = last_week;
  }
  void set(std::int32_t w, std::int32_t type, std::vector<float> v) { Sett_iDynType(N, w, 1, N, type, v, tabell); }

  VannverdikoblingValg valg(std::int32_t klasse1, std::int32_t klasse12) const {
    VannverdikoblingValg v;
    v.P = 5;
    v.N = N;
    v.Modulnummer = nummer;
    v.Klasse1 = klasse1;
    v.Klasse12 = klasse12;
    v.Modulrekkefolge = rekkefolge;
    v.MaksVolum = maks_volum;
    v.Reguleringsgrad = reguleringsgrad;
    v.S0 = 3;
    v.diskontering = 0.5f;
    v.X = X;
    v.X_sisteuke = 52;
    v.data_sisteuke = 52;
    return v;
  }

  int run(const VannverdikoblingValg& v, Sluttverdidata& data) {
    return Vannverdikobling(kjorekontroll, v, tabell, data, kontekst);
  }
};

void expect_points(const Sluttverdienhet& u, const std::vector<double>& want) {
  ASSERT_EQ(u.Energipunkter.extent(1), static_cast<std::int32_t>(want.size()));
  for (std::int32_t p = 1; p <= u.Energipunkter.extent(1); ++p)
    EXPECT_NEAR(u.Energipunkter(p), want[static_cast<std::size_t>(p - 1)], 1e-3) << "point " << p;
  for (std::int32_t p = 2; p <= u.Energipunkter.extent(1); ++p)
    EXPECT_GT(u.Energipunkter(p), u.Energipunkter(p - 1)) << "point " << p;
}

// want[s - 1] lists the end values from ForsteSegment to SisteSegment.
void expect_end_values(const Sluttverdienhet& u, std::int32_t first, std::int32_t last,
                       const std::vector<std::vector<double>>& want) {
  ASSERT_EQ(u.ForsteSegment, first);
  ASSERT_EQ(u.SisteSegment, last);
  ASSERT_EQ(u.Sluttverdier.lower(1), first);
  ASSERT_EQ(u.Sluttverdier.upper(1), last);
  ASSERT_EQ(u.Segmentverdier.lower(1), first);
  ASSERT_EQ(u.Segmentverdier.upper(1), last);
  for (std::int32_t s = 1; s <= static_cast<std::int32_t>(want.size()); ++s)
    for (std::int32_t j = first; j <= last; ++j)
      EXPECT_NEAR(u.Sluttverdier(j, s), want[static_cast<std::size_t>(s - 1)][static_cast<std::size_t>(j - first)],
                  0.05)
          << "state " << s << " point " << j;
}

TEST(EndValueUnits, LaidOutFromTheModuleClasses) {
  struct Case {
    const char* what;
    std::int32_t N, k1, k12;
    std::vector<std::vector<std::int32_t>> positions;
    std::vector<std::int32_t> types;
  };
  const Case cases[] = {
      {"all first class: no pooled unit", 3, 3, 3, {{1}, {2}, {3}}, {-1, -1, -1}},
      {"no second class: pooled type 0", 3, 1, 1, {{1}, {2, 3}}, {-1, 0}},
      {"a second class: pooled type -1", 3, 1, 2, {{1}, {2, 3}}, {-1, -1}},
      {"no first class: one pooled unit", 2, 0, 0, {{1, 2}}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sluttverdidata data;
    LagSluttverdienheter(c.N, c.k1, c.k12, data);
    ASSERT_EQ(data.AntEnheter, static_cast<std::int32_t>(c.positions.size()));
    for (std::int32_t i = 1; i <= data.AntEnheter; ++i) {
      const Sluttverdienhet& u = data.enhet(i);
      const auto& want = c.positions[static_cast<std::size_t>(i - 1)];
      ASSERT_EQ(u.AntEnhetsmoduler, static_cast<std::int32_t>(want.size()));
      for (std::int32_t k = 1; k <= u.AntEnhetsmoduler; ++k)
        EXPECT_EQ(u.Modulposisjoner(k), want[static_cast<std::size_t>(k - 1)]);
      EXPECT_EQ(u.Enhetstype, c.types[static_cast<std::size_t>(i - 1)]);
    }
  }
}

// Week 30 lies between VAAR (18) and HOEST (40): both modules are filled
// towards their maximum by equal damping. Grid points 25, 56.25, 87.5,
// 118.75, 150 give k = 1, 0.75, 0.5, 0.25, 0.
TEST(EndValues, FillingSeasonLastWeek) {
  TempDir dir(true);
  write_file(dir.file("VVERD_000.KIRO"), vverd_file(kThreeStates));
  TwoModules wc(30);
  Sluttverdidata data;
  ASSERT_EQ(wc.run(wc.valg(2, 2), data), 0);
  ASSERT_EQ(data.AntEnheter, 2);
  ASSERT_EQ(data.AntDelomraader, 1);
  ASSERT_EQ(data.AntTilstander, 3);

  // The table: reversed to run from empty to full, discounted, and its
  // integral over the filling; a linear value from v1 to v5 integrates to
  // v1 x - (v1 - v5) x^2 / 2 at filling x.
  const auto& t = data.tabell(1);
  ASSERT_EQ(t.AntPunkter, 5);
  const double v1[3] = {25, 30, 35};
  const double v5[3] = {5, 6, 7};
  for (std::int32_t s = 1; s <= 3; ++s) {
    for (std::int32_t i = 1; i <= 5; ++i) {
      const double x = (i - 1) / 4.0;
      EXPECT_DOUBLE_EQ(t.Vannverdier(i, s), v1[s - 1] + (v5[s - 1] - v1[s - 1]) * x);
      EXPECT_NEAR(t.Akkumulert(i, s), v1[s - 1] * x - (v1[s - 1] - v5[s - 1]) * x * x / 2, 1e-12);
    }
  }

  const Sluttverdienhet& u1 = data.enhet(1);
  const Sluttverdienhet& u2 = data.enhet(2);
  EXPECT_EQ(u1.Emin, 0.0);
  EXPECT_EQ(u1.Emax, 100.0);
  EXPECT_EQ(u2.Emin, 25.0);
  EXPECT_EQ(u2.Emax, 50.0);
  EXPECT_EQ(u1.Energifaktorer(1), 1.0);
  EXPECT_EQ(u2.Delomraadenr, 1);
  expect_points(u1, {0, 25, 50, 75, 100});
  expect_points(u2, {25, 31.25, 37.5, 43.75, 50});
  // Both value and energy are linear in the point, so the end value at
  // point j is the mean of the values at 1 and j times the energy between.
  std::vector<std::vector<double>> want1, want2;
  for (std::int32_t s = 0; s < 3; ++s) {
    std::vector<double> a, b;
    for (std::int32_t j = 1; j <= 5; ++j) {
      const double vj = v1[s] + (v5[s] - v1[s]) * (j - 1) / 4.0;
      a.push_back((v1[s] + vj) / 2 * 25.0 * (j - 1));
      b.push_back((v1[s] + vj) / 2 * 6.25 * (j - 1));
    }
    want1.push_back(a);
    want2.push_back(b);
  }
  expect_end_values(u1, 1, 5, want1);
  expect_end_values(u2, 1, 5, want2);
  EXPECT_NEAR(u1.Sluttverdier(5, 1), 1500.0, 0.05);  // 100 GWh at a mean value of 15
}

// Week 45 lies in the drawdown season (HOEST 40 to VAAR 18 of the next
// year): r = 25 weeks remain of d = 30, the season ends in week 69, folded
// to 17; the inflow energy of weeks 46..69 is 24 GWh. The water values of
// week 17 equal those of week 45, so the season-end energy of each grid
// point is the point itself (the fullest point finds no value: its energy
// is 150 - 24 = 126). The season-end distribution a (equal damping by
// Reguleringsgrad) gives the targets t = a + (MaksVolum - a) x 25/30; at
// week 45 the deficits below t follow MaksVolum (factor 1 for both), the
// limits binding at the ends:
//   point 1: module 102 at its minimum 25, module 101 takes 0;
//   point 2: targets 87.5 / 46.875, module 102 held at 25, 101 = 31.25;
//   point 3: targets 275/3 / 575/12: 4100/72 and 2200/72;
//   point 4: targets 575/6 / 1175/24: 78.4722 and 40.2778;
//   point 5: both full.
// Module 102's first two points are equal and the lower one is pushed down
// by 0.01, which leaves it below Emin: its segments start at point 2.
TEST(EndValues, DrawdownSeasonLastWeek) {
  TempDir dir(true);
  write_file(dir.file("VVERD_000.KIRO"), vverd_file(kThreeStates));
  TwoModules wc(45);
  Sluttverdidata data;
  ASSERT_EQ(wc.run(wc.valg(2, 2), data), 0);
  const Sluttverdienhet& u1 = data.enhet(1);
  const Sluttverdienhet& u2 = data.enhet(2);
  expect_points(u1, {0, 31.25, 4100.0 / 72, 78.47222, 100});
  expect_points(u2, {24.99, 25, 2200.0 / 72, 40.27778, 50});
  // Trapezoids over the points above, by hand.
  expect_end_values(u1, 1, 5,
                    {{0, 703.125, 1152.7778, 1421.875, 1583.3333},
                     {0, 843.75, 1383.3333, 1706.25, 1900.0},
                     {0, 984.375, 1613.8889, 1990.625, 2216.6667}});
  expect_end_values(u2, 2, 5,
                    {{0, 97.2222, 218.75, 291.6667}, {0, 116.6667, 262.5, 350.0}, {0, 136.1111, 306.25, 408.3333}});
}

// The drawdown rules where the season-end water values and the inflow
// energy decide. Expected points from a separate model of the rules: each
// distribution solved by bisection on the common damping (limits binding),
// the season end from the interpolated energy, the step limit and the
// inflow energy left to come.
//   week 45, SKAL 1.6: the values are scaled by 1 + 0.6 x 25/30 = 1.5, so
//     the season-end energy lags the grid; the inflow energy of weeks
//     46..69 is 7 x 2 (weeks 46..52) + 17 x 1 (weeks 53..69, folded to
//     1..17) = 31 GWh and keeps points 2 to 4 at E - 31;
//   week 10 (before VAAR): the season runs from the previous HOEST, r = 8
//     of d = 30, and the inflow energy of weeks 11..17 is 7.
TEST(EndValues, DrawdownSeasonSteeredByScaledValuesAndInflow) {
  struct Case {
    const char* what;
    std::int32_t week;
    float skal;
    std::vector<double> unit1, unit2;
  };
  const Case cases[] = {
      {"week 45, scaled values, folded inflow", 45, 1.6f, {0, 31.25, 56.25556, 77.78333, 100},
       {24.99, 25, 31.24444, 40.96667, 50}},
      {"week 10, season from the previous autumn", 10, 1.0f, {0, 28.33333, 52.22222, 76.11111, 100},
       {25, 27.91667, 35.27778, 42.63889, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir(true);
    write_file(dir.file("VVERD_000.KIRO"), vverd_file(kThreeStates));
    TwoModules wc(c.week);
    for (std::int32_t w = 1; w <= 52; ++w)
      wc.X[static_cast<std::size_t>(w - 1)] = w <= 17 ? 1.0f : w <= 45 ? 100.0f : 2.0f;
    VannverdikoblingValg v = wc.valg(2, 2);
    v.SKAL = c.skal;
    Sluttverdidata data;
    ASSERT_EQ(wc.run(v, data), 0);
    expect_points(data.enhet(1), c.unit1);
    expect_points(data.enhet(2), c.unit2);
  }
}

// Module 102 alone in the third class: it is a buffer reservoir at its
// control level in every grid point, module 101 takes the rest (E - level,
// within 0..100). The pooled unit's equal points are pushed apart downwards
// from the top, and its segments and end values cover its whole table, also
// when its lowest points end up below Emin (control level at the minimum).
TEST(EndValues, PooledBufferUnitWithoutSecondClass) {
  struct Case {
    const char* what;
    float control;  // per cent of 50
    std::vector<double> unit1, unit2;
    double end_value;  // state 1 (values 25 20 15 10 5) at point 5
  };
  const Case cases[] = {
      {"control level 37.5", 75.0f, {0, 18.75, 50, 81.25, 100}, {25, 37.48, 37.49, 37.5, 50},
       22.5 * 12.48 + 17.5 * 0.01 + 12.5 * 0.01 + 7.5 * 12.5},
      {"control level at the minimum 25", 50.0f, {0, 31.25, 62.5, 93.75, 100}, {24.97, 24.98, 24.99, 25, 50},
       22.5 * 0.01 + 17.5 * 0.01 + 12.5 * 0.01 + 7.5 * 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir(true);
    write_file(dir.file("VVERD_000.KIRO"), vverd_file(kThreeStates));
    TwoModules wc(30);
    wc.set(30, 6, {40.0f, c.control});
    Sluttverdidata data;
    ASSERT_EQ(wc.run(wc.valg(1, 1), data), 0);
    ASSERT_EQ(data.AntEnheter, 2);
    const Sluttverdienhet& pooled = data.enhet(2);
    EXPECT_EQ(pooled.Enhetstype, 0);
    expect_points(data.enhet(1), c.unit1);
    expect_points(pooled, c.unit2);
    ASSERT_EQ(pooled.ForsteSegment, 1);
    ASSERT_EQ(pooled.SisteSegment, 5);
    ASSERT_EQ(pooled.Sluttverdier.lower(1), 1);
    ASSERT_EQ(pooled.Sluttverdier.upper(1), 5);
    EXPECT_EQ(pooled.Sluttverdier(1, 1), 0.0);
    EXPECT_NEAR(pooled.Sluttverdier(5, 1), c.end_value, 1e-3);
  }
}

TEST(EndValues, RefusedWaterValueFiles) {
  struct Case {
    const char* what;
    std::vector<std::vector<float>> states;  // empty: no file
    bool with_period = true;
    int status = 1;
    const char* line = "";  // a line of the output
  };
  const std::vector<float> p52(52, 1.0f);
  const Case cases[] = {
      {"more points than the 51 rows of the table", {p52, p52, p52}},
      // The price model named is the one whose levels the run has.
      {"two states where the run has three", {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}}, true, kVannverdiNivaafeil,
       " The price levels do not match: the price model TEST.PRISMOD has 3 price level(s), the water values "
       "VVERD_000.KIRO have 2: compute water values of 3 levels.\n"},
      {"no file", {}},
      {"a table of one point", {{1}, {2}, {3}}},
      {"no run period", kThreeStates, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir(true);
    if (!c.states.empty()) write_file(dir.file("VVERD_000.KIRO"), vverd_file(c.states));
    TwoModules wc(30);
    if (!c.with_period) wc.kjorekontroll.Totalperiode.reset();
    Sluttverdidata data;
    VannverdikoblingValg valg = wc.valg(2, 2);
    valg.Prismodellfil = "TEST.PRISMOD";
    testing::internal::CaptureStdout();
    EXPECT_EQ(wc.run(valg, data), c.status);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
  }
}

// The sub-area file: record 1 (length 12, three sub-areas), record 20 the
// point counts 5, 5 and 0.
std::string data_omrade() {
  std::string bytes(20 * 12, '\0');
  const std::int32_t head[2] = {12, 3};
  const std::int32_t points[3] = {5, 5, 0};
  std::memcpy(bytes.data(), head, sizeof head);
  std::memcpy(bytes.data() + 19 * 12, points, sizeof points);
  return bytes;
}

TEST(EndValues, MultiAreaCouplingOneTablePerSubArea) {
  TempDir dir(true);
  write_file(dir.file("DATA_OMRADE.BRUV"), data_omrade());
  write_file(dir.file("vardolin_zqm.link"), "2 1\n102\n1 1\n101\n");
  write_file(dir.file("VVERD_001.BRUV"), vverd_file({{10, 20, 30, 40, 50}}));
  write_file(dir.file("VVERD_002.BRUV"), vverd_file({{2, 4, 6, 8, 10}}));
  for (const std::int32_t prosess : {0, 1}) {
    SCOPED_TRACE(prosess);
    TwoModules wc(30);
    wc.kjorekontroll.BruvKobling = -1;
    VannverdikoblingValg v = wc.valg(2, 2);
    v.prosess = prosess;
    Sluttverdidata data;
    testing::internal::CaptureStdout();
    ASSERT_EQ(wc.run(v, data), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Vannverdier fra Bruvamodellen benyttes") != std::string::npos, prosess == 0);
    ASSERT_EQ(data.AntDelomraader, 2);
    EXPECT_EQ(data.AntTilstander, 1);
    // Module 101 meets sub-area 1 first, 102 sub-area 2.
    EXPECT_EQ(data.enhet(1).Delomraadenr, 1);
    EXPECT_EQ(data.enhet(1).Delomraadeindeks, 1);
    EXPECT_EQ(data.enhet(2).Delomraadenr, 2);
    EXPECT_EQ(data.enhet(2).Delomraadeindeks, 2);
    EXPECT_DOUBLE_EQ(data.tabell(2).Vannverdier(1, 1), 5.0);
    EXPECT_DOUBLE_EQ(data.tabell(2).Vannverdier(5, 1), 1.0);
    expect_points(data.enhet(1), {0, 25, 50, 75, 100});
    expect_points(data.enhet(2), {25, 31.25, 37.5, 43.75, 50});
    // Sub-area 2: values 5 4 3 2 1 over 25..50, mean 3.
    EXPECT_NEAR(data.enhet(2).Sluttverdier(5, 1), 75.0, 1e-3);
  }
}

TEST(EndValues, SubAreaInUseWithoutWaterValues) {
  TempDir dir(true);
  write_file(dir.file("DATA_OMRADE.BRUV"), data_omrade());
  write_file(dir.file("vardolin_zqm.link"), "1 1\n101\n3 1\n102\n");
  write_file(dir.file("VVERD_001.BRUV"), vverd_file({{10, 20, 30, 40, 50}}));
  TwoModules wc(30);
  wc.kjorekontroll.BruvKobling = -1;
  Sluttverdidata data;
  testing::internal::CaptureStdout();
  EXPECT_EQ(wc.run(wc.valg(2, 2), data), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("FEIL: Vannverdier er ikke beregnet for delomr}de:   3"), std::string::npos) << out;
}

// The interpolation the drawdown season uses, on the column 6 12 18 24 30
// (position 1 full, 5 empty) between emin 25 and emax 150: a value equal
// to entry i lies at the energy of grid point n + 1 - i.
TEST(EndValues, WaterValueInterpolationAtBetweenAndBeyondPoints) {
  const std::vector<float> column{6, 12, 18, 24, 30};
  struct Case {
    const char* what;
    float x, a;
    std::int32_t d, e;
    float want;
  };
  const Case cases[] = {
      {"at entry 4", 24, 1, 30, 25, 56.25f},
      {"at entry 2", 12, 1, 30, 25, 118.75f},
      {"half way between entries 3 and 4", 21, 1, 30, 25, 71.875f},
      {"above the emptiest entry: emin", 40, 1, 30, 25, 25.0f},
      {"below entries 2..4: 0", 5, 1, 30, 25, 0.0f},
      {"scaled by 1 + (2 - 1) x 15/30 onto entry 4", 16, 2, 30, 15, 56.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FLOAT_EQ(InterpolerVannverdi(c.x, column, c.a, 150.0f, 25.0f, c.d, c.e, 5), c.want);
  }
}

}  // namespace
}  // namespace vardolin
