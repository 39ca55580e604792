// Tests of the reservoir breach columns of one node and step: which columns
// exist, in what order, with which bounds, penalties, kinds, breach codes
// and entries (the last step included), their ramping coefficients, and the
// two small helpers. Expected columns are written out by hand.
#include "stage/lpbuild/breach_columns.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace vardolin {
namespace {

// (row, base, storage) of one non-zero.
using BreachEntry = std::tuple<std::int32_t, double, double>;
struct Expected {
  std::int32_t kind, breach;
  float upper, objective;
  std::vector<BreachEntry> entries;
};

// Node k = 3 of G = 4 nodes, S = 2 steps, P = 2 load periods, M = 4: the
// volume-definition rows start at S M + P + 1 = 11, so node 3's row in step
// s is 13 + 4 (s - 1); its water-balance rows are 3 (step 1) and 7 (step 2).
// Penalties pmax 11, pmin 12, pbuf 13, ptank 14; STOR 9999.
Bruddinndata base_input() {
  Bruddinndata in;
  in.k = 3;
  in.m = 6;
  in.R = 1;
  in.X = 3;
  in.S = 2;
  in.G = 4;
  in.forste_volumdef = 11;
  in.uke = 1;
  in.pmax = 11.0F;
  in.pmin = 12.0F;
  in.pbuf = 13.0F;
  in.ptank = 14.0F;
  in.STOR = 9999.0F;
  in.kapasitet = 40.0F;
  in.Referansevolum = 20.0F;
  in.VolMaksSlutt = 30.0F;
  in.VolMinSlutt = 5.0F;
  return in;
}

// Entries of a breach column of node 3: sign + below, - above.
std::vector<BreachEntry> last_step(double sign) { return {{7, 0.0, sign}, {17, -sign, 0.0}}; }
std::vector<BreachEntry> first_step(double sign) { return {{3, 0.0, sign}, {13, -sign, 0.0}, {7, 0.0, -sign}}; }

struct BreachColumnCase {
  const char* name;
  Bruddinndata in;
  std::vector<Expected> columns;
};

std::vector<BreachColumnCase> cases() {
  std::vector<BreachColumnCase> out;
  {
    // Regulated, outside the cut state, last step, every condition met:
    // 20 - 5 = 15 below the target, 30 - 20 = 10 above, margin 40 - 30 = 10.
    Bruddinndata in = base_input();
    in.s = 2;
    in.tappeflagg = 1;
    in.overfyllkode = 1;
    out.push_back({"regulated_last_step_all",
                   in,
                   {{5, 101, 9999.0F, 14.0F, last_step(1)},
                    {4, 102, 5.0F, 12.0F, last_step(1)},
                    {6, 106, 15.0F, 13.0F, last_step(1)},
                    {7, 108, 10.0F, 13.0F, last_step(-1)},
                    {3, 105, 10.0F, 11.0F, last_step(-1)}}});
  }
  {
    // The same node in step 1: no end-target columns; the next step's
    // water-balance row gets the opposite storage.
    Bruddinndata in = base_input();
    in.s = 1;
    in.tappeflagg = 1;
    in.overfyllkode = 1;
    out.push_back({"regulated_first_step",
                   in,
                   {{5, 101, 9999.0F, 14.0F, first_step(1)},
                    {4, 102, 5.0F, 12.0F, first_step(1)},
                    {3, 105, 10.0F, 11.0F, first_step(-1)}}});
  }
  {
    // Regulated with no lower limit and no draw-down flag: no column below.
    Bruddinndata in = base_input();
    in.s = 1;
    in.VolMinSlutt = 0.0F;
    out.push_back({"regulated_no_lower_limit", in, {}});
  }
  {
    // A state reservoir (k <= R) in the last step: no end-target columns.
    Bruddinndata in = base_input();
    in.s = 2;
    in.R = 3;
    out.push_back({"state_reservoir_last_step", in, {{4, 102, 5.0F, 12.0F, last_step(1)}}});
  }
  {
    // Reference below the lower limit: the column below the target is made
    // with upper bound 0.
    Bruddinndata in = base_input();
    in.s = 2;
    in.Referansevolum = 3.0F;
    out.push_back({"target_below_lower_limit",
                   in,
                   {{4, 102, 5.0F, 12.0F, last_step(1)},
                    {6, 106, 0.0F, 13.0F, last_step(1)},
                    {7, 108, 27.0F, 13.0F, last_step(-1)}}});
  }
  {
    // Not regulated (k > X), last step, positive reference: shortfall 15.
    Bruddinndata in = base_input();
    in.s = 2;
    in.X = 2;
    out.push_back({"unregulated_shortfall", in, {{8, 107, 15.0F, 14.0F, last_step(1)}}});
  }
  {
    // Not regulated, step 1: no shortfall column.
    Bruddinndata in = base_input();
    in.s = 1;
    in.X = 2;
    out.push_back({"unregulated_first_step", in, {}});
  }
  {
    // Not regulated, zero reference, last step: nothing.
    Bruddinndata in = base_input();
    in.s = 2;
    in.X = 2;
    in.Referansevolum = 0.0F;
    out.push_back({"unregulated_zero_reference", in, {}});
  }
  {
    // Not regulated with the draw-down flag: unlimited draw-down in every step.
    Bruddinndata in = base_input();
    in.s = 1;
    in.X = 2;
    in.tappeflagg = 1;
    out.push_back({"unregulated_draw_down", in, {{8, 107, 9999.0F, 14.0F, first_step(1)}}});
  }
  {
    // Overfill margin 0.01 in single precision is not above max(0.01, 0.001 x 0).
    Bruddinndata in = base_input();
    in.s = 1;
    in.X = 2;
    in.VolMaksSlutt = 0.0F;
    in.kapasitet = 0.01F;
    in.overfyllkode = 1;
    out.push_back({"overfill_margin_at_threshold", in, {}});
    in.kapasitet = 0.0101F;
    out.push_back({"overfill_margin_above_threshold", in, {{3, 105, 0.0101F, 11.0F, first_step(-1)}}});
    in.kapasitet = 40.0F;
    in.overfyllkode = 2;
    out.push_back({"overfill_code_not_one", in, {}});
  }
  return out;
}

class BreachCase : public ::testing::TestWithParam<BreachColumnCase> {};

TEST_P(BreachCase, ColumnsInOrderWithTheirEntries) {
  const BreachColumnCase& k = GetParam();
  Stegkontekst ctx;
  Kolonneinfo info;
  nullstill_bygg(ctx.bygg, info);
  // One column before, standing for the node's volume column.
  ASSERT_EQ(StartKolonne(ctx.bygg, 1, 0.0F, 1.0F, 0.0F), kByggOk);
  ASSERT_EQ(MerkKolonne(info, 3, k.in.s, 1, 1), kByggOk);
  std::int32_t c = 1;
  ASSERT_EQ(ByggMagasinbrudd(ctx, info, k.in, nullptr, c), kByggOk);
  ASSERT_EQ(close_columns(ctx.bygg), kByggOk);
  ASSERT_EQ(c, 1 + static_cast<std::int32_t>(k.columns.size()));
  for (std::size_t j = 0; j < k.columns.size(); ++j) {
    const Expected& e = k.columns[j];
    const std::int32_t col = 2 + static_cast<std::int32_t>(j);
    const auto i = static_cast<std::size_t>(col - 1);
    SCOPED_TRACE("column " + std::to_string(col));
    EXPECT_EQ(info.Kolonnetype[i], e.kind);
    EXPECT_EQ(info.Bruddtype[i], e.breach);
    EXPECT_EQ(info.Modul[i], 3);
    EXPECT_EQ(info.Avsnitt[i], k.in.s);
    EXPECT_EQ(ctx.bygg.nedre[i], 0.0);
    EXPECT_EQ(ctx.bygg.ovre[i], e.upper);
    EXPECT_EQ(ctx.bygg.objektiv[i], e.objective);
    std::vector<BreachEntry> got;
    for (std::int32_t n = ctx.bygg.first_nz(col); n < ctx.bygg.end_nz(col); ++n) {
      const auto p = static_cast<std::size_t>(n - 1);
      got.emplace_back(ctx.bygg.rad[p], ctx.bygg.grunn[p], ctx.bygg.lager[p]);
    }
    EXPECT_EQ(got, e.entries);
  }
}

INSTANTIATE_TEST_SUITE_P(Nodes, BreachCase, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BreachColumns, JoinTheRampingRowsWithTheOppositeSign) {
  // Module 6 has hourly ramping record 1; ramping rows start at 30, one
  // record: step 1's row is 30, step 2's row 31.
  MagasinRestriksjonsdata d;
  d.BrukMagasinRamping = true;
  d.AntMagasinRamping = 1;
  d.MagasinRampingIndeks.resize({6});
  d.MagasinRampingIndeks(6) = 1;
  d.Ramping.resize(1);
  d.ramping(1).Modulindeks = 6;
  d.ramping(1).ModulPosisjon = 3;
  d.ramping(1).UnitResRamp = "Mm3/h";
  d.ramping(1).OnlyRestEnd = false;
  d.ramping(1).MaxResRamp.resize({1, 2});
  d.ramping(1).MaxResRamp(1, 1) = 1.0F;
  d.ramping(1).MaxResRamp(1, 2) = 1.0F;
  Stegkontekst ctx;
  ctx.rader.rampe = 30;
  Kolonneinfo info;
  nullstill_bygg(ctx.bygg, info);
  Bruddinndata in = base_input();
  in.s = 1;
  in.overfyllkode = 1;
  std::int32_t c = 0;
  ASSERT_EQ(ByggMagasinbrudd(ctx, info, in, &d, c), kByggOk);
  ASSERT_EQ(close_columns(ctx.bygg), kByggOk);
  ASSERT_EQ(c, 2);
  // Below (sign +): -1 in step 1's row, +1 in step 2's; above (overfill): the reverse.
  const std::vector<BreachEntry> want[] = {
      {{3, 0.0, 1.0}, {13, -1.0, 0.0}, {7, 0.0, -1.0}, {30, -1.0, 0.0}, {31, 1.0, 0.0}},
      {{3, 0.0, -1.0}, {13, 1.0, 0.0}, {7, 0.0, 1.0}, {30, 1.0, 0.0}, {31, -1.0, 0.0}},
  };
  for (std::int32_t col = 1; col <= 2; ++col) {
    std::vector<BreachEntry> got;
    for (std::int32_t n = ctx.bygg.first_nz(col); n < ctx.bygg.end_nz(col); ++n) {
      const auto p = static_cast<std::size_t>(n - 1);
      got.emplace_back(ctx.bygg.rad[p], ctx.bygg.grunn[p], ctx.bygg.lager[p]);
    }
    EXPECT_EQ(got, want[col - 1]) << "column " << col;
  }
}

TEST(BreachColumns, DotProductAndIntegerSearch) {
  const std::vector<float> w = {0.5F, 2.0F};
  const std::vector<float> v = {4.0F, 1.0F, 3.0F, -1.0F};
  EXPECT_EQ(vektet_sum(w, v, 1, 9), 4.0F);   // 0.5 x 4 + 2 x 1 (first block, p ignored)
  EXPECT_EQ(vektet_sum(w, v, 2, 2), -0.5F);  // 0.5 x 3 + 2 x -1
  EXPECT_EQ(vektet_sum(w, v, 2, 3), 0.0F);   // past the end
  const std::vector<std::int32_t> list = {7, 3, 9, 3};
  EXPECT_EQ(finn_heltall(list, 3), 2);
  EXPECT_EQ(finn_heltall(list, 7), 1);
  EXPECT_EQ(finn_heltall(list, 4), -1);
  EXPECT_EQ(finn_heltall({}, 4), -1);
}

}  // namespace
}  // namespace vardolin
