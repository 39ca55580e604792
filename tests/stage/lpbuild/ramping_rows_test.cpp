// Tests of the reservoir ramping rows: their coefficients in the build, the
// slack columns, the ranged rows in the LP problem, their right-hand sides
// and their share of the volume gradient, for weekly and hourly limits,
// every step and end-only. Expected values are worked out by hand below.
#include "stage/lpbuild/ramping_rows.hpp"
#include "row_form.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace vardolin {
namespace {

constexpr std::int32_t kWeek = 2;

// Two records: record 1 (module 1) is switched off in week 2 (up < 0),
// record 2 (module 2, state position 2) carries the case's limits.
MagasinRestriksjonsdata two_records(const std::string& unit, bool end_only, float up, float down) {
  MagasinRestriksjonsdata d;
  d.BrukMagasinRamping = true;
  d.AntMagasinRamping = 2;
  d.MagasinRampingIndeks.resize({2});
  d.MagasinRampingIndeks(1) = 1;
  d.MagasinRampingIndeks(2) = 2;
  d.Ramping.resize(2);
  for (std::int32_t i = 1; i <= 2; ++i) {
    MagasinRampingPost& p = d.ramping(i);
    p.Modulindeks = i;
    p.ModulPosisjon = i;
    p.UnitResRamp = unit;
    p.OnlyRestEnd = end_only;
    p.MaxResRamp.resize({3, 2});
    for (std::int32_t w = 1; w <= 3; ++w) {
      p.MaxResRamp(w, 1) = i == 1 && w == kWeek ? -1.0F : up;
      p.MaxResRamp(w, 2) = down;
    }
  }
  return d;
}

struct Case {
  const char* name;
  std::string unit;
  bool end_only;
  std::int32_t S, P;
  // (row, coefficient) of record 2's content columns, over the steps in order.
  std::vector<std::pair<std::int32_t, double>> elements;
  std::vector<double> ranges;  // per LP row added (rows 3..)
  std::vector<double> rhs;     // after the right-hand-side step with V0 = 100
  double gradient;             // added to state position 2 for duals 0.5, 0.25, 0.125
};

// M = 2 nodes, no start-up rows: the ramping rows start at P + 2 S M + 1,
// 16 for S = P = 3 and 8 for S = 1, P = 3; record 2's row of step s is
// first + 2 (s - 1) + 1. Limits: up 0.5, down 0.25 (sum 0.75); hours 40,
// 60, 68; V0 = 100.
const Case kCases[] = {
    // Weekly: each row holds only its own step; range 1 x 0.75; rhs V0 - down.
    {"week_every_step", "Mm3/week", false, 3, 3, {{17, 1}, {19, 1}, {21, 1}}, {0.75, 0.75, 0.75},
     {99.75, 99.75, 99.75}, 0.875},
    // Hourly, S = P: step s adds +1 to its row and -1 to the next step's row;
    // ranges hours x 0.75 = 30, 45, 51; rhs -hours x 0.25, V0 in the first.
    {"hour_every_step", "Mm3/h", false, 3, 3, {{17, 1}, {19, -1}, {19, 1}, {21, -1}, {21, 1}}, {30, 45, 51},
     {90, -15, -17}, 0.5},
    // Hourly with one weekly balance: one row, range 168 x 0.75 = 126, rhs
    // -168 x 0.25 + 100 = 58.
    {"hour_one_step", "Mm3/h", false, 1, 3, {{9, 1}}, {126}, {58}, 0.5},
    // End-only hourly: only step 3's row, no coupling; range 68 x 0.75 = 51;
    // rhs -68 x 0.25 + 100 = 83: the content lies in [100 - 17, 100 + 34].
    {"hour_end_only", "Mm3/h", true, 3, 3, {{21, 1}}, {51}, {83}, 0.5},
    // End-only weekly: range 0.75, rhs 99.75.
    {"week_end_only", "Mm3/week", true, 3, 3, {{21, 1}}, {0.75}, {99.75}, 0.5},
};

class RampingCase : public ::testing::TestWithParam<Case> {};

using test::to_rows;

TEST_P(RampingCase, CoefficientsRowsRightHandSidesAndGradient) {
  const Case& k = GetParam();
  MagasinRestriksjonsdata d = two_records(k.unit, k.end_only, 0.5F, 0.25F);
  Stegkontekst ctx;
  Kolonneinfo info;
  ctx.rader.rampe = forste_rampe_rad(k.P, k.S, 2, 0, false);
  const std::vector<std::int32_t> hours = {40, 60, 68};
  nullstill_bygg(ctx.bygg, info);
  std::int32_t c = 0;
  std::vector<std::int32_t> record2_cols;
  for (std::int32_t s = 1; s <= k.S; ++s)
    for (std::int32_t m = 1; m <= 2; ++m) {
      ++c;
      ASSERT_EQ(StartKolonne(ctx.bygg, c, 0.0F, 50.0F, 0.0F), kByggOk);
      ASSERT_EQ(RampeKoeffisient(ctx, d, kWeek, s, k.S, m, 1.0F, hours), kByggOk);
      if (m == 2) record2_cols.push_back(c);
    }
  ASSERT_EQ(close_columns(ctx.bygg), kByggOk);
  // Module 1's record is off: its columns have no entries.
  std::vector<std::pair<std::int32_t, double>> got;
  for (std::int32_t col = 1; col <= ctx.bygg.antkol; ++col)
    for (std::int32_t n = ctx.bygg.first_nz(col); n < ctx.bygg.end_nz(col); ++n) {
      EXPECT_EQ((col - 1) % 2, 1) << "column " << col;
      got.emplace_back(ctx.bygg.rad[static_cast<std::size_t>(n - 1)], ctx.bygg.grunn[static_cast<std::size_t>(n - 1)]);
    }
  EXPECT_EQ(got, k.elements);

  // The LP problem holds two rows before the ramping rows.
  LPModell lp;
  INIT_LPMODELL(lp, 8, 0, 8, 0);
  const std::vector<int> one_col = {1};
  const std::vector<double> one_val = {1.0};
  LEGG_TIL_RAD(lp, one_col, one_val, 7.0, 0.0, kRowEqual);
  LEGG_TIL_RAD(lp, one_col, one_val, 8.0, 0.0, kRowEqual);
  std::vector<int> rowmap = {-1, -1};
  std::vector<std::int32_t> start, cols;
  std::vector<double> vals;
  to_rows(ctx.bygg, ctx.rader.rampe + 2 * k.S, start, cols, vals);
  d.ramping(1).LPIndeks = 9;  // left from an earlier stage
  ASSERT_EQ(LeggTilRamperader(ctx, d, k.S, k.P, start, cols, vals, rowmap, lp), 0);
  EXPECT_EQ(d.ramping(1).LPIndeks, 0);
  EXPECT_EQ(d.ramping(2).LPIndeks, 3);
  ASSERT_EQ(lp.nrow, 2 + static_cast<int>(k.ranges.size()));
  ASSERT_EQ(rowmap.size(), static_cast<std::size_t>(lp.nrow));
  for (std::size_t j = 0; j < k.ranges.size(); ++j) {
    const int r = 3 + static_cast<int>(j);
    EXPECT_EQ(lp.row_type(r), kRowRanged);
    EXPECT_EQ(lp.rhs(r), 0.0);
    EXPECT_DOUBLE_EQ(lp.row_range(r), k.ranges[j]) << "row " << r;
    EXPECT_EQ(rowmap[static_cast<std::size_t>(r - 1)], 0);
  }
  // Every coefficient of record 2 landed in one of its rows.
  int in_rows = 0;
  for (int r = 3; r <= lp.nrow; ++r) in_rows += lp.row_start(r + 1) - lp.row_start(r);
  EXPECT_EQ(in_rows, static_cast<int>(k.elements.size()));

  std::vector<double> rhs(static_cast<std::size_t>(lp.nrow), 0.0);
  rhs[0] = 7.0;
  rhs[1] = 8.0;
  const std::vector<double> v0 = {55.0, 100.0};
  RampeHoyreside(ctx, d, k.S, k.P, v0, rhs);
  EXPECT_EQ(rhs[0], 7.0);
  EXPECT_EQ(rhs[1], 8.0);
  for (std::size_t j = 0; j < k.rhs.size(); ++j) EXPECT_DOUBLE_EQ(rhs[j + 2], k.rhs[j]) << "row " << j + 3;

  std::vector<double> duals = {9.0, 9.0, 0.5, 0.25, 0.125};
  duals.resize(static_cast<std::size_t>(lp.nrow));
  std::vector<double> gradient = {1.0, 2.0};
  RampeGradient(d, duals, k.S, gradient);
  EXPECT_EQ(gradient[0], 1.0);
  EXPECT_DOUBLE_EQ(gradient[1], 2.0 + k.gradient);
}

INSTANTIATE_TEST_SUITE_P(Units, RampingCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RampingRows, FirstRowCountsStartUpRowsOnlyWhenPeriodsEqualSteps) {
  const std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t, bool, std::int32_t> rows[] = {
      {3, 3, 2, 0, false, 16},  // 3 + 2*3*2 + 1
      {3, 3, 2, 2, true, 34},   // + 3*2*3 start-up rows
      {3, 1, 2, 2, true, 8},    // P != S: no start-up rows
      {3, 3, 2, 2, false, 16},  // no start-up data
  };
  for (const auto& [P, S, M, U, up, want] : rows) EXPECT_EQ(forste_rampe_rad(P, S, M, U, up), want) << P << S << U;
}

TEST(RampingRows, SlackColumnsForAnApplyingStepOnly) {
  MagasinRestriksjonsdata d = two_records("Mm3/h", false, 0.5F, 0.25F);
  Stegkontekst ctx;
  Kolonneinfo info;
  ctx.rader.rampe = 16;
  nullstill_bygg(ctx.bygg, info);
  std::int32_t c = 0;
  ASSERT_EQ(RampeSlakk(ctx, info, d, kWeek, 2, 3, 2, 7.5F, 40.0F, c), kByggOk);
  ASSERT_EQ(RampeSlakk(ctx, info, d, kWeek, 2, 3, 1, 7.5F, 40.0F, c), kByggOk);  // record 1 is off
  ASSERT_EQ(close_columns(ctx.bygg), kByggOk);
  ASSERT_EQ(c, 2);
  // Record 2, step 2: row 16 + 2 + 1 = 19.
  const std::int32_t kinds[] = {kKolRampeOpp, kKolRampeNed};
  const double coefs[] = {1.0, -1.0};
  for (std::int32_t col = 1; col <= 2; ++col) {
    const auto i = static_cast<std::size_t>(col - 1);
    EXPECT_EQ(info.Kolonnetype[i], kinds[i]);
    EXPECT_EQ(info.Modul[i], 2);
    EXPECT_EQ(info.Avsnitt[i], 2);
    EXPECT_EQ(ctx.bygg.nedre[i], 0.0);
    EXPECT_EQ(ctx.bygg.ovre[i], 40.0F);
    EXPECT_EQ(ctx.bygg.objektiv[i], 7.5F);
    ASSERT_EQ(ctx.bygg.end_nz(col) - ctx.bygg.first_nz(col), 1);
    EXPECT_EQ(ctx.bygg.rad[static_cast<std::size_t>(ctx.bygg.first_nz(col) - 1)], 19);
    EXPECT_EQ(ctx.bygg.grunn[static_cast<std::size_t>(ctx.bygg.first_nz(col) - 1)], coefs[i]);
  }
  // End-only: no slack before the last step.
  MagasinRestriksjonsdata e = two_records("Mm3/h", true, 0.5F, 0.25F);
  ASSERT_EQ(RampeSlakk(ctx, info, e, kWeek, 2, 3, 2, 7.5F, 40.0F, c), kByggOk);
  EXPECT_EQ(c, 2);
}

TEST(RampingRows, SwitchedOffOrUnmatchedRecordsGetNothing) {
  MagasinRestriksjonsdata d = two_records("Mm3/week", false, 0.5F, 0.25F);
  d.ramping(2).Modulindeks = 0;  // not matched to a module
  EXPECT_EQ(rampe_post(d, kWeek, 2, 1, 1), 0);
  EXPECT_EQ(rampe_post(d, kWeek, 1, 1, 1), 0);  // up < 0 this week
  EXPECT_EQ(rampe_post(d, 1, 1, 1, 1), 1);      // but on in week 1
  EXPECT_EQ(rampe_post(d, 9, 1, 1, 1), 0);      // a week outside the table
  EXPECT_EQ(rampe_post(d, 1, 3, 1, 1), 0);      // a module outside the index
  d.BrukMagasinRamping = false;
  EXPECT_EQ(rampe_post(d, 1, 1, 1, 1), 0);
}

TEST(RampingRows, RowsOutsideTheRowWiseMatrixAreRefused) {
  MagasinRestriksjonsdata d = two_records("Mm3/week", false, 0.5F, 0.25F);
  Stegkontekst ctx;
  ctx.rader.rampe = 16;
  ctx.rampe_uke = kWeek;
  LPModell lp;
  INIT_LPMODELL(lp, 4, 0, 4, 0);
  std::vector<int> rowmap;
  const std::vector<std::int32_t> start = {1, 1, 1};  // two rows only
  EXPECT_EQ(LeggTilRamperader(ctx, d, 3, 3, start, {}, {}, rowmap, lp), 1);
  EXPECT_EQ(lp.nrow, 0);
}

}  // namespace
}  // namespace vardolin
