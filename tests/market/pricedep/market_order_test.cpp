// Rationing check and price order of the price-dependent market: passing
// and failing checks with their report, the sort with owners and
// quantities moved along, the two equal-price rules, owners handed down to
// unowned steps, a column without a first owner, and the positions of the
// preference objects.
#include "market/pricedep/market_order.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vardolin::test {
namespace {

// Each record keeps only a pointer to this table, so it has to outlive every Trinndata built
// below.
const Kategoritabell kOrderCodes;

struct Cell {
  float price;
  // The sign carries the direction: a positive quantity is a buying step, a negative one a selling
  // step.
  float quantity;
  // 1-based place of the object in `katnr`; 0 marks a cell that nobody owns.
  std::int32_t owner;
};

// One object per entry of `katnr`; `columns` holds, per load period of a
// single interval, one cell per object.
Trinndata record(const std::vector<std::int32_t>& katnr, const std::vector<std::vector<Cell>>& columns,
                 const std::vector<float>& complement = {}, const std::vector<std::int32_t>& prefnr = {}) {
  Trinndata d;
  const auto n = static_cast<std::int32_t>(katnr.size());
  d.AntObjekter = n;
  d.AntAvsnitt = static_cast<std::int32_t>(columns.size());
  d.NPRE = 1;
  d.Kategorier = &kOrderCodes;
  d.ObjektNr.allocate_extents({n});
  d.ObjektNavn.allocate_extents({n}, kTrinnNavnLengde);
  d.KATNR.allocate_extents({n});
  d.Komplement.allocate_extents({n});
  d.PrefNr.allocate_extents({n});
  // Stays 0 without preference objects, and then Plass is not allocated further down.
  std::int32_t prefs = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    // Numbers start at 101 so that they differ from the owner places 1, 2, ...; a report showing
    // 102 therefore took ObjektNr(2) and not the index.
    d.ObjektNr(i) = 100 + i;
    d.ObjektNavn.set_text("STEP " + std::to_string(i), i);
    d.KATNR(i) = katnr[static_cast<std::size_t>(i - 1)];
    if (!complement.empty()) d.Komplement(i) = complement[static_cast<std::size_t>(i - 1)];
    if (!prefnr.empty()) {
      d.PrefNr(i) = prefnr[static_cast<std::size_t>(i - 1)];
      prefs = std::max(prefs, d.PrefNr(i));
    }
  }
  // The highest preference number, not a count of entries: {0, 0, 1} gives 1 and {1, 2, 0} gives
  // 2. Plass is indexed by that number, so its first extent has to reach it.
  d.AntPref = prefs;
  if (prefs > 0) d.Plass.allocate_extents({prefs, d.AntAvsnitt, 1});
  d.Pris.allocate_extents({n, d.AntAvsnitt, 1});
  d.Mengde.allocate_extents({n, d.AntAvsnitt, 1});
  d.Eier.allocate_extents({n, d.AntAvsnitt, 1});
  for (std::int32_t k = 1; k <= d.AntAvsnitt; ++k)
    for (std::int32_t i = 1; i <= n; ++i) {
      // Unchecked access: each column needs at least as many cells as `katnr` has entries.
      const Cell& c = columns[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(i - 1)];
      d.Pris(i, k, 1) = c.price;
      d.Mengde(i, k, 1) = c.quantity;
      d.Eier(i, k, 1) = c.owner;
    }
  return d;
}

// The three readers below go by row. After a sort, row i is a position in price order and no
// longer object i; only Eier tells whose step it is.
std::vector<float> quantities(const Trinndata& d, std::int32_t k = 1) {
  std::vector<float> v;
  for (std::int32_t i = 1; i <= d.AntObjekter; ++i) v.push_back(d.Mengde(i, k, 1));
  return v;
}
std::vector<float> prices(const Trinndata& d, std::int32_t k = 1) {
  std::vector<float> v;
  for (std::int32_t i = 1; i <= d.AntObjekter; ++i) v.push_back(d.Pris(i, k, 1));
  return v;
}
std::vector<std::int32_t> owners(const Trinndata& d, std::int32_t k = 1) {
  std::vector<std::int32_t> v;
  for (std::int32_t i = 1; i <= d.AntObjekter; ++i) v.push_back(d.Eier(i, k, 1));
  return v;
}

TEST(KontrollerRasjonering, PassAndFail) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> katnr;
    std::vector<Cell> cells;
    int status;
    // -1e10 is the expected value when no object takes part as a rationing step.
    float rationing;
    float highest;
    // Object with the highest price among the other steps. It is 0, with a price of 0, when none
    // of them counts.
    std::int32_t object;
  };
  // Category 40 plays the rationing step. In the case with three objects, the first one sells 5 at
  // 5000 and is passed over, so the rationing price is 3000 from the second. The selling step at
  // 4000 does count, lies above 3000 and gives status 1. A rationing price of 0 passes even with
  // another step at 10.
  const std::vector<Case> cases{
      {"no rationing object", {1, 2}, {{50.0F, 1.0F, 1}, {100.0F, -1.0F, 2}}, 0, -1e10F, 100.0F, 2},
      {"rationing highest", {40, 1}, {{3000.0F, 1e7F, 1}, {2999.0F, 10.0F, 2}}, 0, 3000.0F, 2999.0F, 2},
      {"other step above", {40, 1}, {{3000.0F, 1e7F, 1}, {3000.5F, 10.0F, 2}}, 1, 3000.0F, 3000.5F, 2},
      {"selling rationing step does not set the price",
       {40, 40, 2},
       {{5000.0F, -5.0F, 1}, {3000.0F, 1e7F, 2}, {4000.0F, -5.0F, 3}},
       1,
       3000.0F,
       4000.0F,
       3},
      {"selling other step counts", {40, 2}, {{3000.0F, 1e7F, 1}, {2000.0F, -5.0F, 2}}, 0, 3000.0F, 2000.0F, 2},
      {"step of no quantity does not count", {40, 2}, {{3000.0F, 1e7F, 1}, {3500.0F, 5e-8F, 2}}, 0, 3000.0F, 0.0F,
       0},
      {"rationing price of 0 passes", {40, 2}, {{0.0F, 1e7F, 1}, {10.0F, 1.0F, 2}}, 0, 0.0F, 10.0F, 2},
      {"equal prices: first object kept", {1, 2, 40}, {{70.0F, 1.0F, 1}, {70.0F, 1.0F, 2}, {90.0F, 1.0F, 3}}, 0,
       90.0F, 70.0F, 1},
  };
  for (const Case& c : cases) {
    const Trinndata d = record(c.katnr, {c.cells});
    Rasjoneringsresultat r;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(KontrollerRasjonering(d, "OMRAADE", r), c.status) << c.name;
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_FLOAT_EQ(r.Rasjoneringspris, c.rationing) << c.name;
    EXPECT_FLOAT_EQ(r.HoyestePris, c.highest) << c.name;
    EXPECT_EQ(r.Objekt, c.object) << c.name;
    // The report belongs to failure alone: status 0 must print nothing.
    EXPECT_EQ(out.empty(), c.status == 0) << c.name;
  }
}

TEST(KontrollerRasjonering, ReportNamesTheOtherObject) {
  Trinndata d = record({40, 1}, {{{3000.0F, 1e7F, 1}, {3000.5F, 10.0F, 2}}});
  ::testing::internal::CaptureStdout();
  // Goes through the full run instead of the check alone, to show that a failed check ends it
  // before the sort.
  const int status = FullforPrisavhengigMarked(d, "NORD");
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1);
  // Compared byte for byte, including the blanks after the area name and the characters /, } and ]
  // inside words. The object appears with its number and name, the prices with three decimals.
  EXPECT_EQ(out,
            "\n\n"
            " Rasjoneringspris er ikke h/yeste pris i systemet\n"
            " System: NORD                \n"
            " H/yeste pris p} trinn:        3000.500\n"
            " Navn:  102, STEP 2              \n"
            " Rasjoneringspris:             3000.000\n"
            "\n"
            " Rasjoneringsprisen maa v]re h/yeste pris i systemet dersom\n"
            " alle trinnene skal fungere som forutsatt.\n"
            " Rasjoneringsprisen b/r ogs} v]re lik i alle delomr}der for\n"
            " } ung} at den medf/rer utveksling mellom delomr}der.\n"
            "\n"
            " Datasettet NORD.ENMD m} korrigeres slik at \n"
            " rasjoneringsprisen blir h/yest.\n"
            " Beregningene avsluttes.\n"
            "\n");
  EXPECT_EQ(prices(d), (std::vector<float>{3000.0F, 3000.5F}));  // not sorted
}

TEST(SorterTrinndata, FallingPriceWithOwnersAndQuantities) {
  // All prices differ, so neither equal-price rule comes into play. Price 30 comes from row 2, 20
  // from row 3 and 10 from row 1, hence owners 2, 3, 1.
  Trinndata d = record({1, 2, 3}, {{{10.0F, 1.0F, 1}, {30.0F, 2.0F, 2}, {20.0F, 3.0F, 3}}});
  SorterTrinndata(d);
  EXPECT_EQ(prices(d), (std::vector<float>{30.0F, 20.0F, 10.0F}));
  EXPECT_EQ(owners(d), (std::vector<std::int32_t>{2, 3, 1}));
  EXPECT_EQ(quantities(d), (std::vector<float>{2.0F, 3.0F, 1.0F}));
}

TEST(SorterTrinndata, BuyingStepMovesAheadOfSellingSteps) {
  // Equal prices, quantities +, -, -, -, +, +, -: only positions 2 and 6
  // exchange.
  std::vector<Cell> col;
  const std::vector<float> q{1, -2, -3, -4, 5, 6, -7};
  for (std::int32_t i = 1; i <= 7; ++i) col.push_back({25.0F, q[static_cast<std::size_t>(i - 1)], i});
  Trinndata d = record({1, 1, 1, 1, 1, 1, 1}, {col});
  SorterTrinndata(d);
  // One exchange, not a full split by sign: -2 trades places with 6, while -3 and -4 stay ahead of
  // the buying step 5.
  EXPECT_EQ(quantities(d), (std::vector<float>{1, 6, -3, -4, 5, -2, -7}));
  EXPECT_EQ(owners(d), (std::vector<std::int32_t>{1, 6, 3, 4, 5, 2, 7}));
}

TEST(SorterTrinndata, TieRulesStayWithinAPrice) {
  // A selling step above a buying one at a lower price does not move; the
  // buying step looked for stops at the first lower price.
  Trinndata d = record({1, 1, 1, 1},
                       {{{30.0F, -1.0F, 1}, {30.0F, 2.0F, 2}, {20.0F, 3.0F, 3}, {30.0F, 4.0F, 4}}});
  SorterTrinndata(d);
  EXPECT_EQ(prices(d), (std::vector<float>{30.0F, 30.0F, 30.0F, 20.0F}));
  const std::vector<float> q = quantities(d);
  // Only the sign is checked, because either buying step at 30, quantity 2 or 4, may lead.
  EXPECT_GT(q[0], 0.0F);  // a buying step leads the run of 30
  // The buying step at 20 stays last: a lower price is never lifted over a selling step at a
  // higher one.
  EXPECT_FLOAT_EQ(q[3], 3.0F);
}

TEST(SorterTrinndata, OwnersHandedDown) {
  // Prices already fall, so the sort moves nothing and any change in owners comes from the handing
  // down.
  std::vector<Cell> col{{70, 1, 4}, {60, 1, 0}, {50, 1, 0}, {40, 1, 7}, {30, 1, 5}, {20, 1, 6}, {10, 1, 1}};
  Trinndata d = record({1, 1, 1, 1, 1, 1, 1}, {col});
  SorterTrinndata(d);
  // Both zeros take owner 4 from the row above. Row 4 has owner 7 of its own and keeps it, as do
  // the rows after it.
  EXPECT_EQ(owners(d), (std::vector<std::int32_t>{4, 4, 4, 7, 5, 6, 1}));
}

TEST(SorterTrinndata, ComplementRule) {
  // Equal prices, owners 1, 2, 3 with complements 0, 0, 0.5: the owner with
  // a complement moves to the top of the run.
  Trinndata d = record({3, 3, 3}, {{{40.0F, 1.0F, 1}, {40.0F, 2.0F, 2}, {40.0F, 3.0F, 3}}}, {0.0F, 0.0F, 0.5F});
  SorterTrinndata(d);
  // Rows 1 and 3 trade places. Shifting the run down would have given 3, 1, 2 instead.
  EXPECT_EQ(owners(d), (std::vector<std::int32_t>{3, 2, 1}));
  EXPECT_EQ(quantities(d), (std::vector<float>{3.0F, 2.0F, 1.0F}));
}

TEST(SorterTrinndata, ColumnWithoutFirstOwnerIsLeftAsSorted) {
  // Same prices, quantities and complements as in the complement test; the difference is that rows
  // 1 and 2 have no owner.
  Trinndata d = record({3, 3, 3}, {{{40.0F, 1.0F, 0}, {40.0F, 2.0F, 0}, {40.0F, 3.0F, 3}}}, {0.0F, 0.0F, 0.5F}, {0, 0, 1});
  SorterTrinndata(d);
  // With owner 0 in the first row, nothing is handed down and the complement of object 3 moves
  // nothing.
  EXPECT_EQ(owners(d), (std::vector<std::int32_t>{0, 0, 3}));
  EXPECT_EQ(quantities(d), (std::vector<float>{1.0F, 2.0F, 3.0F}));
  // The position is still looked up in such a column: preference object 1 is object 3, which owns
  // row 3.
  EXPECT_EQ(d.Plass(1, 1, 1), 3);
}

TEST(SorterTrinndata, PositionsOfPreferenceObjects) {
  // Object 1 is preference object 1, object 2 preference object 2.
  // Column 1: object 2's cell is empty and takes object 1's ownership below
  // it. Column 2: object 1's cell is empty; object 1 owns nothing there.
  Trinndata d = record({6, 12, 1},
                       {{{50.0F, 1.0F, 1}, {0.0F, 0.0F, 0}, {60.0F, 1.0F, 3}},
                        {{0.0F, 0.0F, 0}, {40.0F, 1.0F, 2}, {60.0F, 1.0F, 3}}},
                       {}, {1, 2, 0});
  // Column 1 sorts to prices 60, 50, 0 with owners 3, 1, 0, and the last row then takes owner 1.
  // Column 2 sorts to 60, 40, 0 with owners 3, 2, 0, and its last row takes owner 2.
  SorterTrinndata(d);
  EXPECT_EQ(owners(d, 1), (std::vector<std::int32_t>{3, 1, 1}));
  EXPECT_EQ(d.Plass(1, 1, 1), 3);  // the lower of its two positions
  // 0 means that the object owns no row in this column. The handing down gave its empty cell to
  // object 1.
  EXPECT_EQ(d.Plass(2, 1, 1), 0);
  EXPECT_EQ(owners(d, 2), (std::vector<std::int32_t>{3, 2, 2}));
  EXPECT_EQ(d.Plass(1, 2, 1), 0);
  // Positions are kept per load period: the same object has 0 in column 1 and 3 here.
  EXPECT_EQ(d.Plass(2, 2, 1), 3);
}

TEST(FullforPrisavhengigMarked, EmptyMarketPasses) {
  // Apart from the category table the record stays as constructed, with no array allocated, so the
  // run has to cope with zero objects.
  Trinndata d;
  d.Kategorier = &kOrderCodes;
  EXPECT_EQ(FullforPrisavhengigMarked(d, "TOM"), 0);
}

}  // namespace
}  // namespace vardolin::test
