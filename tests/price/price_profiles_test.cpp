// Tests of the price profiles per price point: the grouping of the years by
// weekly price for several point and year counts (checked against factors
// worked out by hand), ties, the one-period case, and the layout of the two
// reports with their line wrapping.
#include "price/profile/price_profiles.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

// N years, two periods of 84 hours, week 1 only. Year s has the weekly
// price u(s) and the periods u(s) - d(s) and u(s) + d(s), so the factor of
// period 1 for a group G is 1 - sum d / sum u.
PrisRekke two_period_series(const std::vector<float>& u, const std::vector<float>& d) {
  PrisRekke r;
  r.NSIM = static_cast<int>(u.size());
  r.NSCEN = 1;
  r.NPENM = 2;
  r.JSTART = 1;
  r.JSLUTT = 1;
  r.Ntimen.allocate_extents({2});
  r.Ntimen(1) = 84;
  r.Ntimen(2) = 84;
  r.Val.allocate_extents({2, 1, 1, r.NSIM});
  for (int s = 1; s <= r.NSIM; ++s) {
    r.Val(1, 1, 1, s) = u[static_cast<std::size_t>(s - 1)] - d[static_cast<std::size_t>(s - 1)];
    r.Val(2, 1, 1, s) = u[static_cast<std::size_t>(s - 1)] + d[static_cast<std::size_t>(s - 1)];
  }
  BeregnPrisfaktorer(r);
  return r;
}

Prismodell points(int P) {
  Prismodell m;
  m.NPUNKT = P;
  return m;
}

TEST(PriceProfiles, GroupsOfYears) {
  TempDir dir(true);
  // u = 100 - s: year 1 dearest, so sorted position i holds year N + 1 - i.
  auto falling = [](int n) {
    std::vector<float> u, d;
    for (int s = 1; s <= n; ++s) {
      u.push_back(static_cast<float>(100 - s));
      d.push_back(static_cast<float>(s));
    }
    return std::make_pair(u, d);
  };
  struct Case {
    const char* what;
    int N, P;
    std::vector<double> factor1;  // period-1 factor of each point, by hand
  };
  const std::vector<Case> cases{
      // g = floor(8/3) = 2: years {10}, {9,8}, {7,6}, {5,4}, {3,2,1}.
      {"N 10, P 5", 10, 5,
       {1 - 10.0 / 90, 1 - 17.0 / 183, 1 - 13.0 / 187, 1 - 9.0 / 191, 1 - 6.0 / 294}},
      // g = floor(2/5) = 0: points 2-6 empty (factor 1), point 7 years {3,2,1}.
      {"N 4, P 7", 4, 7, {1 - 4.0 / 96, 1, 1, 1, 1, 1, 1 - 6.0 / 294}},
      // P = 2: the cheapest year, then all the others.
      {"N 4, P 2", 4, 2, {1 - 4.0 / 96, 1 - 6.0 / 294}},
      {"N 4, P 1", 4, 1, {1 - 4.0 / 96}},
      // Fewer than two years: the one year is point 1, every other point empty.
      {"N 1, P 5", 1, 5, {1 - 1.0 / 99, 1, 1, 1, 1}},
      {"N 1, P 2", 1, 2, {1 - 1.0 / 99, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto [u, d] = falling(c.N);
    const PrisRekke r = two_period_series(u, d);
    SkrivPrisprofilSammenlikning(r, points(c.P));
    const PArray<float, 3>& t = PunktPrisprofil();
    ASSERT_EQ(t.extent(3), c.P);
    for (int l = 1; l <= c.P; ++l) {
      EXPECT_NEAR(t(1, 1, l), c.factor1[static_cast<std::size_t>(l - 1)], 1e-6) << l;
      EXPECT_NEAR(t(2, 1, l), 2 - c.factor1[static_cast<std::size_t>(l - 1)], 1e-6) << l;
    }
  }
}

TEST(PriceProfiles, TiesZeroSumsAndOnePeriod) {
  TempDir dir(true);
  {
    // Years 1 and 2 share the lowest weekly price: year 1 comes first.
    const PrisRekke r = two_period_series({5, 5, 9}, {1, 2, 3});
    SkrivPrisprofilSammenlikning(r, points(2));
    EXPECT_NEAR(PunktPrisprofil()(1, 1, 1), 1 - 1.0 / 5, 1e-6);
    EXPECT_NEAR(PunktPrisprofil()(1, 1, 2), 1 - 5.0 / 14, 1e-6);
  }
  {
    // All prices 0: the weighted sum is below 0.01, factor 1.
    const PrisRekke r = two_period_series({0, 0, 0}, {0, 0, 0});
    SkrivPrisprofilSammenlikning(r, points(3));
    for (int l = 1; l <= 3; ++l) EXPECT_EQ(PunktPrisprofil()(1, 1, l), 1.0F);
  }
  {
    // One period: every factor 1; report 2 shows deviation 0 and the last point.
    PrisRekke r;
    r.NSIM = 2;
    r.NSCEN = 1;
    r.NPENM = 1;
    r.JSTART = 1;
    r.JSLUTT = 2;
    r.Ntimen.allocate_extents({1});
    r.Ntimen(1) = 168;
    r.Val.allocate_extents({1, 2, 1, 2});
    r.Val(1, 1, 1, 1) = 3;
    r.Val(1, 2, 1, 2) = 4;
    BeregnPrisfaktorer(r);
    SkrivPrisprofilSammenlikning(r, points(3));
    for (float v : PunktPrisprofil()) EXPECT_EQ(v, 1.0F);
    EXPECT_EQ(read_file("prisprofilSammenlikning.txt"),
              "Ukenummer: Prispunkt: MaxAbsForskj: Prisavsni           1\n"
              "         1         3    0.000000                 0.000000\n"
              "         2         3    0.000000                 0.000000\n");
    EXPECT_EQ(read_file("prisprofiler.txt"),
              "Ukenummer: Prispunkt: Original prisprofil:                                            Ny prisprofil per pr\n"
              "                                 1           1\n"
              "          1          1    1.000000    1.000000\n"
              "          1          2    1.000000    1.000000\n"
              "          1          3    1.000000    1.000000\n"
              "          2          1    1.000000    1.000000\n"
              "          2          2    1.000000    1.000000\n"
              "          2          3    1.000000    1.000000\n");
  }
}

TEST(PriceProfiles, ReportsAndWrapping) {
  TempDir dir(true);
  {
    // Two periods, P = 2: point 1 = year 2 (prices 3, 5), point 2 = year 1
    // (prices 3, 9). PUkeFakt: sums (6, 14), D = 10: 0.6, 1.4.
    // Point 1: 0.75, 1.25; deviation (0.15 + 0.15) / 2 = 0.15.
    // Point 2: 0.5, 1.5; deviation 0.1: point 1 is selected.
    const PrisRekke r = two_period_series({6, 4}, {3, 1});
    SkrivPrisprofilSammenlikning(r, points(2));
    EXPECT_EQ(read_file("prisprofilSammenlikning.txt"),
              "Ukenummer: Prispunkt: MaxAbsForskj: Prisavsni           1           2\n"
              "         1         1    0.150000                -0.150000    0.150000\n");
  }
  {
    // 25 periods: report 1 week lines carry 40 values, then 10 on a second
    // line; report 2 lines 20, then 5.
    PrisRekke r;
    r.NSIM = 2;
    r.NSCEN = 1;
    r.NPENM = 25;
    r.JSTART = 1;
    r.JSLUTT = 1;
    r.Ntimen.allocate_extents({25});
    for (int k = 1; k <= 25; ++k) r.Ntimen(k) = k <= 18 ? 7 : 6;
    r.Val.allocate_extents({25, 1, 1, 2});
    for (int k = 1; k <= 25; ++k) {
      r.Val(k, 1, 1, 1) = static_cast<float>(k);
      r.Val(k, 1, 1, 2) = static_cast<float>(2 * k);
    }
    BeregnPrisfaktorer(r);
    SkrivPrisprofilSammenlikning(r, points(2));
    std::istringstream one(read_file("prisprofiler.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(one, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1U + 2U + 2U * 2U);
    EXPECT_EQ(lines[1].size(), 22U + 40U * 12U);
    EXPECT_EQ(lines[2].size(), 10U * 12U);
    EXPECT_EQ(lines[2].substr(0, 12), "          16");  // second round of numbers 1..25
    EXPECT_EQ(lines[3].size(), 22U + 40U * 12U);
    EXPECT_EQ(lines[4].size(), 10U * 12U);
    std::istringstream two(read_file("prisprofilSammenlikning.txt"));
    lines.clear();
    for (std::string line; std::getline(two, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 4U);
    EXPECT_EQ(lines[0].size(), 45U + 20U * 12U);
    EXPECT_EQ(lines[1].size(), 5U * 12U);
    EXPECT_EQ(lines[2].size(), 10U + 10U + 12U + 13U + 20U * 12U);
  }
  {
    // A report that cannot be opened: the table is still complete.
    std::filesystem::create_directory("prisprofiler.txt.tmp");
    const PrisRekke r = two_period_series({6, 4}, {3, 1});
    ::testing::internal::CaptureStdout();
    SkrivPrisprofilSammenlikning(r, points(2));
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("File opening failure: "), std::string::npos) << out;
    EXPECT_NEAR(PunktPrisprofil()(1, 1, 1), 0.75, 1e-6);
  }
}

}  // namespace
}  // namespace vardolin::test
