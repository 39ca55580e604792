// Tests of the discharge and production columns of one module: the three
// modes on small curves worked out by hand (column bounds, objective steps,
// energy per unit volume, minimum columns and breach codes, the fixed
// energy of forced minimum discharge, the falling-segment flag and the
// index tables), and the shared row layout of the columns.
#include "stage/lpbuild/discharge_columns.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "stage/stage_fixture.hpp"

namespace vardolin {
namespace {

// One expected column: kind, upper bound, objective, breach code, energy
// coefficient in the load row (0 = no entry) and Modul.
struct Kol {
  std::int32_t kind;
  float up;
  float obj;
  std::int32_t brudd;
  float energi;
  std::int32_t modul;
};

struct Sak {
  const char* navn;
  std::vector<std::pair<float, float>> kurve;  // (discharge, production)
  float qmin, qmax;
  bool segment;
  bool oppstart;
  std::vector<Kol> kolonner;
  std::int32_t tapp_min;  // column of KolTappMin (1-based among the module's), 0 = none
  float fast;             // fixed energy added to the period
  bool fallende;
  std::int32_t antall;    // AntSegment
};

constexpr float pq = 7.0F;
constexpr float st = kSegmentsteg;

// vf = 0.5, ef = 10 (20 energy units per unit volume per MW per m3/s),
// tau = 1e-3, module 1 at position 5 flowing from node 1 into node 2, load
// row 3. Every worked value is in the comment of its case.
const std::vector<Sak>& saker() {
  static const std::vector<Sak> s = {
      // Segment mode, no minimum: one column per segment, objectives 0, 1e-5;
      // energies 10 x 4 / (0.5 x 2) = 40 and 10 x 6 / (0.5 x 4) = 30.
      {"segment_no_minimum", {{2, 4}, {6, 10}}, 0.0F, 6.0F, true, false,
       {{9, 1.0F, 0.0F, 0, 40.0F, 1}, {9, 2.0F, st, 0, 30.0F, 1}}, 0, 0.0F, false, 2},
      // Segment mode, qmin = 3 inside the second segment: segment 1 wholly
      // minimum (1 Mm3, F += 4 x 10), segment 2 split into 0.5 (F += 30 x 1 x
      // 0.5) at pq - 1e-5 and 1.5 above at 0.
      {"segment_minimum_in_second", {{2, 4}, {6, 10}}, 3.0F, 6.0F, true, false,
       {{10, 1.0F, pq, 0, 40.0F, 1}, {10, 0.5F, pq - st, 0, 30.0F, 1}, {9, 1.5F, 0.0F, 0, 30.0F, 1}}, 2, 55.0F,
       false, 3},
      // A zero-width segment gets width 0.9 tau and no energy; the next
      // segment's remaining capacity is 4 - 0.0009.
      {"segment_zero_width", {{2, 4}, {2, 5}, {6, 10}}, 0.0F, 6.0F, true, false,
       {{9, 1.0F, 0.0F, 0, 40.0F, 1}, {9, 0.00045F, st, 0, 0.0F, 1}, {9, 0.5F * (4.0F - 0.0009F), 2 * st, 0, 25.0F, 1}},
       0, 0.0F, false, 3},
      // A falling production segment sets the flag (energy -0.1 x 10 / 1).
      {"segment_falling", {{2, 4}, {4, 3.9F}}, 0.0F, 4.0F, true, false,
       {{9, 1.0F, 0.0F, 0, 40.0F, 1}, {9, 1.0F, st, 0, -1.0F, 1}}, 0, 0.0F, true, 2},
      // Minimum block mode with Q(1) = 2 >= qmin = 1: no block; the forced
      // power PW(1) = 2 gives F += 20; segment 1 splits into a minimum part
      // 0.5 (pq, code 103) and 0.5 above; segment 2 whole above.
      {"block_minimum_below_first_point", {{2, 4}, {6, 10}}, 1.0F, 6.0F, false, false,
       {{10, 0.5F, pq, 103, 40.0F, 1}, {9, 0.5F, 0.0F, 0, 40.0F, 1}, {9, 2.0F, st, 0, 30.0F, 1}}, 1, 20.0F, false, 3},
      // Minimum block with Q(1) = 2 < qmin = 4: a block of 4 x 0.5 = 2 Mm3
      // carrying the forced power PW(4) = 7 (energy 7 x 10 / 2 = 35, F += 70);
      // segment 1 lies inside the block, segment 2 has 2 m3/s left above it.
      {"block_minimum_above_first_point", {{2, 4}, {6, 10}}, 4.0F, 6.0F, false, false,
       {{10, 2.0F, pq, 103, 35.0F, 1}, {9, 1.0F, 0.0F, 0, 30.0F, 1}}, 1, 70.0F, false, 2},
      // Energy equivalent 10 x 0.0001 / (0.5 x 2) = 0.001: no production; one
      // column above the (zero) minimum, Modul = the position, no energy.
      {"no_production", {{2, 0.0001F}, {6, 10}}, 0.0F, 6.0F, false, false, {{9, 3.0F, 0.0F, 0, 0.0F, 5}}, 0, 0.0F,
       false, 1},
      // The same curve with the start-up flag counts as producing.
      {"no_production_with_start_up_flag", {{2, 0.0001F}, {6, 10}}, 0.0F, 6.0F, false, true,
       {{9, 1.0F, 0.0F, 0, 0.001F, 1}, {9, 2.0F, st, 0, 49.9995F, 1}}, 0, 0.0F, false, 2},
      // No production with a minimum: minimum column (pq, 103, Modul = the
      // position) and the range above it.
      {"no_production_minimum", {{4, 0}}, 1.0F, 5.0F, false, false,
       {{10, 0.5F, pq, 103, 0.0F, 5}, {9, 2.0F, 0.0F, 0, 0.0F, 5}}, 1, 0.0F, false, 2},
      // Room of 0.002 m3/s: the first segment's 0.001 Mm3 is not above the
      // tolerance, then the capacity is used up: no column, KolTapp 0.
      {"block_no_column_above_tolerance", {{2, 4}, {6, 10}}, 0.0F, 0.002F, false, false, {}, 0, 0.0F, false, 0},
      // Minimum block without any room: no columns at all.
      {"no_room", {{2, 4}, {6, 10}}, 0.0F, 0.0F, false, false, {}, 0, 0.0F, false, 0},
  };
  return s;
}

class DischargeColumns : public ::testing::TestWithParam<Sak> {};

TEST_P(DischargeColumns, ColumnsMatchTheHandWorkedCurve) {
  const Sak& sak = GetParam();
  PQKurve kurve;
  kurve.nPkt = static_cast<std::int32_t>(sak.kurve.size());
  AllokerPQPunkter(kurve, kurve.nPkt);
  for (std::int32_t i = 1; i <= kurve.nPkt; ++i) {
    kurve.M3s(i) = sak.kurve[static_cast<std::size_t>(i - 1)].first;
    kurve.MW(i) = sak.kurve[static_cast<std::size_t>(i - 1)].second;
  }
  const std::vector<float> vf{0.5F};
  const std::vector<float> ef{10.0F};
  Tappeinndata in;
  in.m = 1;
  in.k = 5;
  in.g = 1;
  in.rr = 2;
  in.P = 1;
  in.G = 0;
  in.forste_lastrad = 3;
  in.vf = vf;
  in.ef = ef;
  in.qmin = sak.qmin;
  in.qmax = sak.qmax;
  in.fall = 1.0F;
  in.kurve = &kurve;
  in.segmentmodus = sak.segment;
  in.oppstart = sak.oppstart;
  in.pq = pq;
  in.tau = 1.0e-3F;
  Stegkontekst ctx;
  Kolonneinfo info;
  std::vector<double> ref;
  std::vector<float> F{0.0F};
  Indekstabell tapp;
  Indekstabell tappmin;
  tapp.forme(1, 1);
  tappmin.forme(1, 1);
  Tappeutdata out{info, ref, F, tapp, tappmin};
  Tapperesultat res;
  nullstill_bygg(ctx.bygg, info);
  std::int32_t col = 0;
  ASSERT_EQ(LagTappekolonner(ctx, in, out, res, col), kByggOk);
  ASSERT_EQ(close_columns(ctx.bygg), kByggOk);
  ASSERT_EQ(col, static_cast<std::int32_t>(sak.kolonner.size()));
  for (std::int32_t c = 1; c <= col; ++c) {
    SCOPED_TRACE("column " + std::to_string(c));
    const Kol& k = sak.kolonner[static_cast<std::size_t>(c - 1)];
    const auto i = static_cast<std::size_t>(c - 1);
    EXPECT_EQ(info.Kolonnetype[i], k.kind);
    EXPECT_EQ(info.Bruddtype[i], k.brudd);
    EXPECT_EQ(info.Modul[i], k.modul);
    EXPECT_EQ(info.Avsnitt[i], 1);
    EXPECT_EQ(ctx.bygg.nedre[i], 0.0);
    EXPECT_NEAR(ctx.bygg.ovre[i], k.up, 1e-6);
    EXPECT_NEAR(ctx.bygg.objektiv[i], k.obj, 1e-9);
    EXPECT_NEAR(ref[i], k.kind == 10 ? k.up : 0.0, 1e-6);
    // Rows: own node, receiver node, then the energy entry when it exists.
    const bool minimum = k.kind == 10;
    std::vector<std::pair<std::int32_t, double>> nz;
    for (std::int32_t n = ctx.bygg.first_nz(c); n < ctx.bygg.end_nz(c); ++n)
      nz.emplace_back(ctx.bygg.rad[static_cast<std::size_t>(n - 1)], ctx.bygg.grunn[static_cast<std::size_t>(n - 1)]);
    ASSERT_EQ(nz.size(), k.energi != 0.0F ? 3U : 2U);
    EXPECT_EQ(nz[0], std::make_pair(1, minimum ? 1.0 : -1.0));
    EXPECT_EQ(nz[1], std::make_pair(2, minimum ? -1.0 : 1.0));
    if (k.energi != 0.0F) {
      EXPECT_EQ(nz[2].first, 3);
      EXPECT_NEAR(nz[2].second, minimum ? -k.energi : k.energi, 1e-4 * std::max(1.0F, std::fabs(k.energi)));
    }
  }
  EXPECT_EQ(tapp(1, 1), sak.kolonner.empty() && !sak.segment ? 0 : 1);
  EXPECT_EQ(tappmin(1, 1), sak.tapp_min);
  EXPECT_NEAR(F[0], sak.fast, 1e-4);
  EXPECT_EQ(res.fallende, sak.fallende);
  EXPECT_EQ(res.antall_segment, sak.antall);
}

INSTANTIATE_TEST_SUITE_P(Modes, DischargeColumns, ::testing::ValuesIn(saker()),
                         [](const auto& i) { return std::string(i.param.navn); });

TEST(DischargeColumns, CurveProductionInterpolatesFromTheOrigin) {
  const PQKurve c = test::curve({{2.0F, 4.0F}, {6.0F, 10.0F}}, 1);
  EXPECT_FLOAT_EQ(kurve_produksjon(c, 1.0F), 2.0F);
  EXPECT_FLOAT_EQ(kurve_produksjon(c, 4.0F), 7.0F);
  EXPECT_FLOAT_EQ(kurve_produksjon(c, 9.0F), 10.0F);
  EXPECT_FLOAT_EQ(kurve_produksjon(PQKurve{}, 1.0F), 0.0F);
}

}  // namespace
}  // namespace vardolin
