// The rationing-price cap of a price series (a price equal to the cap, below
// it, above it, weeks before the first week, the warning) and the mean and
// deviations of a table checked against hand-computed values.
#include "market/pricecap/price_cap.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

// A series of 2 load periods, weeks 1..4 (prices from week 3), 1 scenario
// and 2 years, every price `fill`.
PrisRekke series(float fill) {
  PrisRekke r;
  r.NPENM = 2;
  r.NSIM = 2;
  r.NSCEN = 1;
  r.JSTART = 3;
  r.JSLUTT = 4;
  r.Val.allocate_extents({2, 4, 1, 2});
  for (float& v : r.Val) v = fill;
  return r;
}

constexpr char kWarning[] =
    "\n\n          ------Advarsel---------\n"
    " En eller flere priser p} prisrekke overskrider rasjoneringspris.\n"
    " Disse korrigeres ned til rasjoneringspris.\n\n";

TEST(BegrensPrisrekke, PricesAtOrAboveTheCapAreLowered) {
  // 50 - 0.00001 in single precision: the spacing of reals in [32, 64) is
  // 2^-18, and 0.00001 / 2^-18 = 2.62 rounds to 3 steps below 50.
  const float lowered = static_cast<float>(50.0 - 3.0 * std::ldexp(1.0, -18));
  ASSERT_NE(lowered, 50.0F);
  struct Row {
    float price;
    float expected;
    bool warned;
  };
  const std::vector<Row> rows = {
      {50.0F, lowered, true},               // equal to the cap
      {200.0F, lowered, true},              // above it
      {std::nextafter(50.0F, 0.0F), std::nextafter(50.0F, 0.0F), false},  // just below stays
      {-10.0F, -10.0F, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.price);
    PrisRekke r = series(row.price);
    ::testing::internal::CaptureStdout();
    BegrensPrisrekke(50.0F, r);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, row.warned ? std::string(kWarning) : std::string());
    for (std::int32_t y = 1; y <= 2; ++y) {
      for (std::int32_t w = 1; w <= 4; ++w) {
        for (std::int32_t k = 1; k <= 2; ++k) {
          // Weeks before the first week keep their prices.
          EXPECT_EQ(r.Val(k, w, 1, y), w < 3 ? row.price : row.expected) << k << " " << w << " " << y;
        }
      }
    }
  }
}

TEST(BegrensPrisrekke, SeriesWithoutPricesIsLeftAlone) {
  PrisRekke r;
  r.NPENM = 1;
  r.NSIM = 1;
  r.NSCEN = 1;
  r.JSTART = 1;
  r.JSLUTT = 1;
  ::testing::internal::CaptureStdout();
  BegrensPrisrekke(1.0F, r);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST(MiddelOgAvvik, HandComputedTable) {
  // n = 2, m = 1, p = 3, first index fastest: A(1,1,k) = 1, 2, 6 and
  // A(2,1,k) = 0.5, 0.5, 0.5.
  const std::vector<float> A = {1.0F, 0.5F, 2.0F, 0.5F, 6.0F, 0.5F};
  std::vector<float> M(2, -1.0F);
  std::vector<float> D(6, -1.0F);
  ASSERT_EQ(MiddelOgAvvik(A, M, D, 2, 1, 3), 0);
  EXPECT_EQ(M, (std::vector<float>{3.0F, 0.5F}));
  EXPECT_EQ(D, (std::vector<float>{-2.0F, 0.0F, -1.0F, 0.0F, 3.0F, 0.0F}));
}

TEST(MiddelOgAvvik, OneLayerGivesTheTableAndZeroDeviations) {
  const std::vector<float> A = {1.25F, -3.0F, 7.5F, 0.1F};
  std::vector<float> M(4, -1.0F);
  std::vector<float> D(4, -1.0F);
  ASSERT_EQ(MiddelOgAvvik(A, M, D, 2, 2, 1), 0);
  EXPECT_EQ(M, A);
  EXPECT_EQ(D, std::vector<float>(4, 0.0F));
}

TEST(MiddelOgAvvik, RefusedShapesLeaveTheOutputs) {
  const std::vector<float> A = {1.0F, 2.0F};
  struct Row {
    int n, m, p;
    std::size_t m_size, d_size;
  };
  const std::vector<Row> rows = {
      {2, 1, 0, 2, 2},   // no layer: the mean would divide by zero
      {2, 1, -1, 2, 2},
      {-2, 1, 1, 2, 2},
      {2, 1, 2, 2, 4},   // A holds 2 of 4 values
      {2, 1, 1, 1, 2},   // M too short
      {2, 1, 1, 2, 1},   // D too short
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.n << " " << row.m << " " << row.p);
    std::vector<float> M(row.m_size, 9.0F);
    std::vector<float> D(row.d_size, 9.0F);
    EXPECT_EQ(MiddelOgAvvik(A, M, D, row.n, row.m, row.p), 1);
    EXPECT_EQ(M, std::vector<float>(row.m_size, 9.0F));
    EXPECT_EQ(D, std::vector<float>(row.d_size, 9.0F));
  }
}

}  // namespace
}  // namespace vardolin::test
