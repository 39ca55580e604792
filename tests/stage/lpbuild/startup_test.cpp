// Tests of the start-up columns and rows of hydro units: coefficients of
// r1/r2/r3 per unit and period, the minimum flow, the rows in the LP
// problem, their right-hand sides with the previous week's state, and the
// storage and transfer of unit states. Expected values are worked by hand.
#include "stage/lpbuild/startup.hpp"
#include "row_form.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace vardolin {
namespace {

using Entry = std::pair<std::int32_t, double>;  // (row, coefficient)

// Unit 1 belongs to the station of module 2 (minimum flow 25 per cent,
// start cost 5); unit 2 to pump 1 (no fraction, minimum production 10 MW,
// start cost 2). States for weeks 0..52, 2 periods, 1 scenario, 2 levels.
StartkostData two_units() {
  StartkostData d;
  d.BrukStartkost = true;
  d.AntEnheter = 2;
  d.Anleggsenhet.resize({3});
  d.Anleggsenhet(2) = 1;
  d.Pumpeenhet.resize({1});
  d.Pumpeenhet(1) = 2;
  d.Enheter.resize(2);
  d.enhet(1).QMinProd = 0.25F;
  d.enhet(1).StartCost = 5.0F;
  d.enhet(2).ErPumpe = true;
  d.enhet(2).PMinProd = 10.0F;
  d.enhet(2).StartCost = 2.0F;
  for (auto& e : d.Enheter) {
    e.Driftstilstand.allocate({0, 1, 1, 1}, {53, 2, 2, 1});  // two years, one price scenario
    e.Periodeverdier.allocate_extents({2});
  }
  return d;
}

std::vector<Entry> entries(const StegLPBygg& b, std::int32_t col) {
  std::vector<Entry> out;
  for (std::int32_t n = b.first_nz(col); n < b.end_nz(col); ++n)
    out.emplace_back(b.rad[static_cast<std::size_t>(n - 1)], b.grunn[static_cast<std::size_t>(n - 1)]);
  return out;
}

// First start-up row F = 10, P = S = 2: unit u's r1 in period p is
// 10 + 6 (u - 1) + 3 (p - 1): unit 1 rows 10..15, unit 2 rows 16..21.
struct Built {
  StartkostData data = two_units();
  Stegkontekst ctx;
  Kolonneinfo info;
  std::int32_t column = 0;
};

void build(Built& t) {
  t.ctx.rader.oppstart = 10;
  nullstill_bygg(t.ctx.bygg, t.info);
  int error = 7;
  const std::vector<float> h1 = {2.0F, 3.0F};
  const std::vector<float> h2 = {1.0F, 1.0F};
  const float pmax = 40.0F;
  ASSERT_EQ(LagStartkolonner(t.ctx, t.info, t.data, 2, 2, 2, false, 100.0F, 0.5F, 10, h1, nullptr, t.column, error),
            kByggOk);
  EXPECT_EQ(error, 0);
  // A station flow column and a pump column linked to their units in period 1.
  ASSERT_EQ(StartKolonne(t.ctx.bygg, ++t.column, 0, 1, 0), kByggOk);
  ASSERT_EQ(LeggTilEnhetskobling(t.ctx, t.data, 1, 2, 2, false, false), kByggOk);
  ASSERT_EQ(StartKolonne(t.ctx.bygg, ++t.column, 0, 1, 0), kByggOk);
  ASSERT_EQ(LeggTilEnhetskobling(t.ctx, t.data, 1, 2, 1, true, true), kByggOk);
  ASSERT_EQ(LagStartkolonner(t.ctx, t.info, t.data, 1, 2, 2, true, 50.0F, 0.5F, 10, h2, &pmax, t.column, error),
            kByggOk);
  ASSERT_EQ(close_columns(t.ctx.bygg), kByggOk);
}

TEST(StartUp, ColumnsAndCoefficientsPerUnitAndPeriod) {
  Built t;
  build(t);
  ASSERT_EQ(t.column, 14);
  // Unit 1: qmin 0.25 x 100 = 25, range 75; h = 2, 3; start cost 10 x 5 x 0.5 / 10 = 2.5.
  // Unit 2: qmin 10 / 40 x 50 = 12.5, range 37.5; h = 1; start cost 10 x 2 x 0.5 / 10 = 1.
  const std::vector<std::tuple<std::int32_t, std::int32_t, float, float, std::vector<Entry>>> want = {
      {kKolEnhetPaa, 1, 1.0F, 0.0F, {{10, 50}, {11, 1}, {12, 1}, {15, -1}}},
      {kKolEnhetStrom, 1, 2.0F, 0.0F, {{10, 150}, {11, -1}}},
      {kKolEnhetStart, 1, 1.0F, 2.5F, {{12, -1}}},
      {kKolEnhetPaa, 2, 1.0F, 0.0F, {{13, 75}, {14, 1}, {15, 1}}},  // the last period: no link onwards
      {kKolEnhetStrom, 2, 2.0F, 0.0F, {{13, 225}, {14, -1}}},
      {kKolEnhetStart, 2, 1.0F, 2.5F, {{15, -1}}},
      {0, 0, 1.0F, 0.0F, {{10, 1}}},   // station flow column
      {0, 0, 1.0F, 0.0F, {{16, -1}}},  // pump column
      {kKolEnhetPaa, 1, 1.0F, 0.0F, {{16, 12.5}, {17, 1}, {18, 1}, {21, -1}}},
      {kKolEnhetStrom, 1, 2.0F, 0.0F, {{16, 37.5}, {17, -1}}},
      {kKolEnhetStart, 1, 1.0F, 1.0F, {{18, -1}}},
      {kKolEnhetPaa, 2, 1.0F, 0.0F, {{19, 12.5}, {20, 1}, {21, 1}}},
      {kKolEnhetStrom, 2, 2.0F, 0.0F, {{19, 37.5}, {20, -1}}},
      {kKolEnhetStart, 2, 1.0F, 1.0F, {{21, -1}}},
  };
  for (std::int32_t c = 1; c <= 14; ++c) {
    const auto& [kind, period, upper, cost, nz] = want[static_cast<std::size_t>(c - 1)];
    const auto i = static_cast<std::size_t>(c - 1);
    SCOPED_TRACE("column " + std::to_string(c));
    if (kind != 0) {
      EXPECT_EQ(t.info.Kolonnetype[i], kind);
      EXPECT_EQ(t.info.Avsnitt[i], period);
    }
    EXPECT_EQ(t.ctx.bygg.nedre[i], 0.0);
    EXPECT_EQ(t.ctx.bygg.ovre[i], upper);
    EXPECT_EQ(t.ctx.bygg.objektiv[i], cost);
    EXPECT_EQ(entries(t.ctx.bygg, c), nz);
  }
  EXPECT_EQ(enhetskolonne(t.ctx, 1, 1), 1);
  EXPECT_EQ(enhetskolonne(t.ctx, 1, 2), 4);
  EXPECT_EQ(enhetskolonne(t.ctx, 2, 1), 9);
  EXPECT_EQ(enhetskolonne(t.ctx, 2, 2), 12);
}

// A stage of more periods than the running states hold (a sequential week
// over a table sized for the load periods) stops the build with a line
// that names the unit's module.
TEST(StartUp, StageOfMorePeriodsThanTheStatesHoldIsRefused) {
  Built t;
  t.data.enhet(1).ModulNr = 101;
  t.ctx.rader.oppstart = 1;
  int error = 0;
  const std::vector<float> h(14, 1.0F);
  testing::internal::CaptureStdout();
  EXPECT_EQ(LagStartkolonner(t.ctx, t.info, t.data, 2, 14, 14, false, 100.0F, 1.0F, 1, h, nullptr, t.column, error),
            kByggUgyldig);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " Start-up unit of module 101: running states for 2 load periods, the stage has 14\n");
  EXPECT_EQ(t.column, 0);
}

TEST(StartUp, NoColumnsUnlessStepsEqualPeriodsAndRowsExist) {
  Built t;
  t.ctx.rader.oppstart = 10;
  int error = 7;
  const std::vector<float> h = {1.0F, 1.0F};
  ASSERT_EQ(LagStartkolonner(t.ctx, t.info, t.data, 2, 2, 1, false, 100.0F, 1.0F, 1, h, nullptr, t.column, error),
            kByggOk);
  EXPECT_EQ(t.column, 0);
  EXPECT_EQ(error, 0);
  t.ctx.rader.oppstart = 0;  // no start-up block in this build
  ASSERT_EQ(LagStartkolonner(t.ctx, t.info, t.data, 2, 2, 2, false, 100.0F, 1.0F, 1, h, nullptr, t.column, error),
            kByggOk);
  ASSERT_EQ(StartKolonne(t.ctx.bygg, 1, 0, 1, 0), kByggOk);
  ASSERT_EQ(LeggTilEnhetskobling(t.ctx, t.data, 1, 2, 2, false, false), kByggOk);
  EXPECT_EQ(t.column, 0);
  EXPECT_EQ(t.ctx.bygg.nz, 1);
  t.ctx.rader.oppstart = 10;
  ASSERT_EQ(LagStartkolonner(t.ctx, t.info, t.data, 3, 2, 2, false, 100.0F, 1.0F, 1, h, nullptr, t.column, error),
            kByggOk);  // module 3 has no unit
  EXPECT_EQ(t.column, 0);
}

TEST(StartUp, MinimumFlowRules) {
  StartkostData d = two_units();
  Startkostenhet u;
  const float p40 = 40.0F;
  const float p0 = 0.0F;
  struct Row {
    float fraction, pmin;
    bool on;
    const float* pmax;
    float previous, qmax, want, range;
  };
  const Row rows[] = {
      {0.25F, 0.0F, true, nullptr, 9.0F, 100.0F, 25.0F, 75.0F},  // fraction of qmax
      {0.0F, 10.0F, true, &p40, 9.0F, 50.0F, 12.5F, 37.5F},      // 10 / 40 x 50
      {0.0F, 10.0F, true, &p0, 9.0F, 50.0F, 50.0F, 0.0F},        // maximum production 0: qmax
      {0.0F, 10.0F, true, nullptr, 0.0F, 50.0F, 0.0F, 50.0F},    // first call: starts at 0
      {0.0F, 10.0F, true, nullptr, 7.0F, 50.0F, 7.0F, 43.0F},    // later calls: the previous value
      {0.0F, 10.0F, false, &p40, 7.0F, 50.0F, 7.0F, 43.0F},      // start-up costs off: previous value
      {0.0F, 60.0F, true, &p40, 7.0F, 50.0F, 0.0F, 0.0F},        // 75 > qmax: no flow at all
      {0.0F, 0.0F, true, nullptr, 60.0F, 50.0F, 0.0F, 0.0F},     // a previous 60 > qmax likewise
  };
  for (const Row& r : rows) {
    u.QMinProd = r.fraction;
    u.PMinProd = r.pmin;
    d.BrukStartkost = r.on;
    const Enhetsstrom q = enhet_strom(d, u, r.qmax, r.pmax, r.previous);
    EXPECT_EQ(q.qmin, r.want) << r.fraction << " " << r.pmin;
    EXPECT_EQ(q.range, r.range) << r.fraction << " " << r.pmin;
    EXPECT_EQ(enhet_qmin(d, u, r.qmax, r.pmax, r.previous), r.want) << r.fraction << " " << r.pmin;
  }
  // A first build with a zero fraction and no maximum production: the
  // on/off column has 0 in r1 and the flow column the whole range.
  Built t;
  t.data.enhet(1).QMinProd = 0.0F;
  t.ctx.rader.oppstart = 1;
  int error = 0;
  const std::vector<float> h = {1.0F};
  ASSERT_EQ(LagStartkolonner(t.ctx, t.info, t.data, 2, 1, 1, false, 80.0F, 1.0F, 1, h, nullptr, t.column, error),
            kByggOk);
  ASSERT_EQ(close_columns(t.ctx.bygg), kByggOk);
  EXPECT_EQ(entries(t.ctx.bygg, 1), (std::vector<Entry>{{1, 0.0}, {2, 1.0}, {3, 1.0}}));
  EXPECT_EQ(entries(t.ctx.bygg, 2), (std::vector<Entry>{{1, 80.0}, {2, -1.0}}));

  // A minimum production above the maximum: neither column moves flow.
  Built over;
  over.data.enhet(1).QMinProd = 0.0F;
  over.data.enhet(1).PMinProd = 90.0F;
  over.ctx.rader.oppstart = 1;
  const float p60 = 60.0F;
  ASSERT_EQ(LagStartkolonner(over.ctx, over.info, over.data, 2, 1, 1, false, 80.0F, 1.0F, 1, h, &p60, over.column,
                             error),
            kByggOk);
  ASSERT_EQ(close_columns(over.ctx.bygg), kByggOk);
  EXPECT_EQ(entries(over.ctx.bygg, 1), (std::vector<Entry>{{1, 0.0}, {2, 1.0}, {3, 1.0}}));
  EXPECT_EQ(entries(over.ctx.bygg, 2), (std::vector<Entry>{{1, 0.0}, {2, -1.0}}));
}

using test::to_rows;

TEST(StartUp, RowsInTheLpProblemAndTheirRightHandSides) {
  Built t;
  build(t);
  std::vector<std::int32_t> start, cols;
  std::vector<double> vals;
  to_rows(t.ctx.bygg, 21, start, cols, vals);
  LPModell lp;
  INIT_LPMODELL(lp, 12, 0, 40, 0);
  std::vector<int> rowmap;
  ASSERT_EQ(LeggTilStartrader(t.ctx, t.data, 2, start, cols, vals, rowmap, lp), 0);
  ASSERT_EQ(lp.nrow, 12);
  const int types[3] = {kRowEqual, kRowGreater, kRowLess};
  for (int r = 1; r <= 12; ++r) {
    EXPECT_EQ(lp.row_type(r), types[(r - 1) % 3]) << r;
    EXPECT_EQ(rowmap[static_cast<std::size_t>(r - 1)], 0);
  }
  // LP row 3 is unit 1's r3 of period 1: y1 - s1 (columns 1 and 3).
  ASSERT_EQ(lp.row_start(4) - lp.row_start(3), 2);
  EXPECT_EQ(lp.nz_col(lp.row_start(3)), 1);
  EXPECT_EQ(lp.nz_col(lp.row_start(3) + 1), 3);
  EXPECT_EQ(t.data.enhet(1).LPIndeks, 4);
  EXPECT_EQ(t.data.enhet(2).LPIndeks, 10);

  // Right-hand sides from LP row 1: r1 = the references, r3 of period 1 =
  // the state at period 2 of the previous week.
  SettEnhetsreferanse(t.data, 2, 1, 5.5);
  SettEnhetsreferanse(t.data, 2, 2, 6.5);
  auto& s1 = t.data.enhet(1).Driftstilstand;
  s1(0, 2, 1, 1) = 0.5F;
  s1(52, 2, 1, 1) = 0.75F;
  s1(0, 2, 2, 1) = 0.25F;
  s1(4, 2, 2, 1) = 0.0F;
  s1(4, 1, 2, 1) = 1.0F;  // on in the first period, off in the last
  struct Row {
    std::int32_t week, level;
    bool prev_level;
    double state;
  };
  const Row rows[] = {{1, 1, true, 0.5}, {1, 2, true, 0.75}, {1, 2, false, 0.25}, {5, 2, true, 0.0}};
  for (const Row& r : rows) {
    std::vector<double> rhs(12, -9.0);
    SettStartHoyresider(t.data, 2, r.level, 1, r.week, r.prev_level, 1, rhs);
    EXPECT_EQ(rhs, (std::vector<double>{5.5, 0, r.state, 6.5, 0, 0, 0, 0, 0, 0, 0, 0}))
        << "week " << r.week << " level " << r.level;
  }
  NullstillEnhetsreferanser(t.data);
  std::vector<double> rhs(12, -9.0);
  SettStartHoyresider(t.data, 2, 1, 1, 1, false, 1, rhs);
  EXPECT_EQ(rhs[0], 0.0);
  EXPECT_EQ(rhs[3], 0.0);
}

TEST(StartUp, StatesAreStoredPackedAndUnpacked) {
  Built t;
  build(t);
  // y of unit 1: columns 1, 4; unit 2: 9, 12. Starts: column 3 (cost 2.5)
  // and column 14 (cost 1) at 1: accumulated 3.5.
  std::vector<double> x(14, 0.0);
  x[0] = 1.0;
  x[2] = 1.0;
  x[11] = 1.0;
  x[13] = 1.0;
  std::vector<float> obj(t.ctx.bygg.objektiv.begin(), t.ctx.bygg.objektiv.begin() + 14);
  LagreEnhetstilstand(t.ctx, t.data, x, obj, 3, 1, 1, false, 1, 2);  // S != P: nothing
  EXPECT_EQ(t.data.enhet(1).Driftstilstand(3, 1, 1, 1), 0.0F);
  LagreEnhetstilstand(t.ctx, t.data, x, obj, 3, 1, 1, true, 2, 2);
  EXPECT_EQ(t.data.SumStartkost, 3.5);
  std::vector<double> pack(6, -1.0);
  std::int32_t pos = 1;
  ASSERT_EQ(HentEnhetstilstand(t.data, 3, 1, 1, 2, false, false, true, false, pos, pack), 0);
  EXPECT_EQ(pos, 6);
  EXPECT_EQ(pack, (std::vector<double>{1, 0, 0, 1, 3.5, -1}));
  EXPECT_EQ(t.data.SumStartkost, 0.0);

  StartkostData other = two_units();
  other.SumStartkost = 1.0;
  pos = 1;
  ASSERT_EQ(HentEnhetstilstand(other, 3, 1, 1, 2, true, false, true, false, pos, pack), 0);
  EXPECT_EQ(other.enhet(1).Driftstilstand(3, 1, 1, 1), 1.0F);
  EXPECT_EQ(other.enhet(2).Driftstilstand(3, 2, 1, 1), 1.0F);
  EXPECT_EQ(other.SumStartkost, 4.5);

  // The previous week's states: week 4 reads week 3; week 1 without the
  // previous-level rule skips U positions.
  std::vector<double> prev(4, -1.0);
  pos = 1;
  ASSERT_EQ(HentEnhetstilstand(other, 4, 1, 1, 2, false, true, true, false, pos, prev), 0);
  EXPECT_EQ(prev, (std::vector<double>{1, 0, 0, 1}));
  pos = 1;
  ASSERT_EQ(HentEnhetstilstand(other, 1, 1, 1, 2, false, true, false, false, pos, prev), 0);
  EXPECT_EQ(pos, 3);
  // A pack that is too short.
  std::vector<double> small(3, 0.0);
  pos = 1;
  EXPECT_EQ(HentEnhetstilstand(other, 3, 1, 1, 2, false, false, false, false, pos, small), 1);
}

TEST(StartUp, OnlySegmentIndicatorsAreInteger) {
  Kolonneinfo info;
  info.Kolonnetype = {kKolEnhetPaa, kKolEnhetStrom, kKolEnhetStart, kKolSegment, 1, kKolSegment};
  std::vector<std::int32_t> marks(6, 9);
  MerkHeltallskolonner(5, marks, info);
  EXPECT_EQ(marks, (std::vector<std::int32_t>{0, 0, 0, 1, 0, 9}));
}

}  // namespace
}  // namespace vardolin

namespace vardolin {
namespace {

// Modules 1 and 3 of 3 take part; segment rows start at 50; P = 2.
// Module 1: 3 segments of a 3-point curve, 5 rows per period (rows 50..54,
// 55..59). Module 3: 2 segments of a 3-point curve (below-count flag: its
// first flow column per period is a minimum block, skipped), 3 rows per
// period from 50 + 5 x 2 = 60 (rows 60..62, 63..65).
TEST(Segments, IndicatorColumnsAndFlowLinksFillSegmentsInOrder) {
  Stegkontekst ctx;
  Kolonneinfo info;
  ctx.rader.segment = 50;
  nullstill_bygg(ctx.bygg, info);
  const std::vector<std::int32_t> flags = {1, 0, 1};
  ForberedSegmentrader(ctx, flags, 3);
  SettSegmentdata(ctx, 1, 3, 3, 2);
  SettSegmentdata(ctx, 3, 3, 2, 2);
  std::int32_t c = 0;
  // Flow columns: module 1 caps 10, 20, 30 per period (columns 1..6);
  // module 3 a minimum block (cap 5) and caps 40, 50 (columns 7..12).
  for (std::int32_t p = 1; p <= 2; ++p)
    for (std::int32_t g = 1; g <= 3; ++g) {
      ASSERT_EQ(StartKolonne(ctx.bygg, ++c, 0.0F, 10.0F * static_cast<float>(g), 0.0F), kByggOk);
      ASSERT_EQ(KoblSegmentstrom(ctx, p, 1, g), kByggOk);
    }
  for (std::int32_t p = 1; p <= 2; ++p) {
    ASSERT_EQ(StartKolonne(ctx.bygg, ++c, 0.0F, 5.0F, 0.0F), kByggOk);
    for (std::int32_t g = 1; g <= 2; ++g) {
      ASSERT_EQ(StartKolonne(ctx.bygg, ++c, 0.0F, 30.0F + 10.0F * static_cast<float>(g), 0.0F), kByggOk);
      ASSERT_EQ(KoblSegmentstrom(ctx, p, 3, g), kByggOk);
    }
  }
  int error = 5;
  ASSERT_EQ(LagSegmentkolonner(ctx, info, 1, 2, std::vector<std::int32_t>{1, 4}, c, error), kByggOk);
  EXPECT_EQ(error, 0);
  ASSERT_EQ(LagSegmentkolonner(ctx, info, 3, 2, std::vector<std::int32_t>{7, 10}, c, error), kByggOk);
  ASSERT_EQ(close_columns(ctx.bygg), kByggOk);
  ASSERT_EQ(c, 22);
  const std::vector<std::vector<Entry>> want = {
      {{50, -1}}, {{51, -1}, {52, 1}}, {{53, -1}, {54, 1}},  // module 1, period 1
      {{55, -1}}, {{56, -1}, {57, 1}}, {{58, -1}, {59, 1}},  // period 2
      {}, {{60, -1}}, {{61, -1}, {62, 1}},                    // module 3, period 1
      {}, {{63, -1}}, {{64, -1}, {65, 1}},                    // period 2
      {{50, 10}, {52, -20}}, {{51, 20}, {54, -30}}, {{53, 30}},  // indicators, module 1
      {{55, 10}, {57, -20}}, {{56, 20}, {59, -30}}, {{58, 30}},
      {{60, 40}, {62, -50}}, {{61, 50}},                          // module 3
      {{63, 40}, {65, -50}}, {{64, 50}},
  };
  for (std::int32_t col = 1; col <= 22; ++col)
    EXPECT_EQ(entries(ctx.bygg, col), want[static_cast<std::size_t>(col - 1)]) << "column " << col;
  const std::vector<float> uppers = {10, 1e6F, 1e6F, 10, 1e6F, 1e6F, 5, 40, 1e6F, 5, 40, 1e6F};
  for (std::int32_t col = 1; col <= 12; ++col)
    EXPECT_EQ(ctx.bygg.ovre[static_cast<std::size_t>(col - 1)], uppers[static_cast<std::size_t>(col - 1)]) << col;
  for (std::int32_t col = 13; col <= 22; ++col) {
    EXPECT_EQ(info.Kolonnetype[static_cast<std::size_t>(col - 1)], kKolSegment);
    EXPECT_EQ(ctx.bygg.ovre[static_cast<std::size_t>(col - 1)], 1.0F);
  }

  // The LP rows: 10 + 6, all <=; LP row 3 is row 52: q2 - 20 delta1.
  std::vector<std::int32_t> start, cols;
  std::vector<double> vals;
  to_rows(ctx.bygg, 65, start, cols, vals);
  LPModell lp;
  INIT_LPMODELL(lp, 16, 0, 40, 0);
  std::vector<int> rowmap;
  ASSERT_EQ(LeggTilSegmentrader(ctx, 2, start, cols, vals, rowmap, lp), 0);
  ASSERT_EQ(lp.nrow, 16);
  for (int r = 1; r <= 16; ++r) EXPECT_EQ(lp.row_type(r), kRowLess);
  ASSERT_EQ(lp.row_start(4) - lp.row_start(3), 2);
  EXPECT_EQ(lp.nz_col(lp.row_start(3)), 2);
  EXPECT_EQ(lp.nz_value(lp.row_start(3)), 1.0);
  EXPECT_EQ(lp.nz_col(lp.row_start(3) + 1), 13);
  EXPECT_EQ(lp.nz_value(lp.row_start(3) + 1), -20.0);
}

TEST(Segments, SingleSegmentModuleHasOneRowPerPeriod) {
  Stegkontekst ctx;
  ctx.rader.segment = 50;
  ForberedSegmentrader(ctx, std::vector<std::int32_t>{1}, 1);
  SettSegmentdata(ctx, 1, 1, 1, 3);
  EXPECT_EQ(segmentrad(ctx, 1, 1, 1), 50);
  EXPECT_EQ(segmentrad(ctx, 1, 2, 1), 51);
  EXPECT_EQ(segmentrad(ctx, 1, 3, 1), 52);
}

TEST(Segments, RankedListKeepsTheLargestValuesInOrder) {
  std::vector<double> values(3, -1e30);
  std::vector<std::int32_t> ids(3, 0);
  std::int32_t count = 0;
  std::int32_t next = 1;
  const std::pair<double, std::int32_t> inserts[] = {{5, 1}, {7, 2}, {5, 3}, {6, 4}, {1, 5}, {9, 6}};
  const std::vector<std::vector<std::int32_t>> after = {{1, 0, 0}, {2, 1, 0}, {2, 1, 3}, {2, 4, 1}, {2, 4, 1}, {6, 2, 4}};
  for (std::size_t i = 0; i < 6; ++i) {
    SettInnRangert(values, 3, ids, inserts[i].first, inserts[i].second, count, next);
    EXPECT_EQ(ids, after[i]) << "after insert " << i + 1;
  }
  EXPECT_EQ(values, (std::vector<double>{9, 7, 6}));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(next, 3);
}

}  // namespace
}  // namespace vardolin
