// The price-model build: the hour-weighted weekly mean, the added week after
// the last (52-week notice and copy, the 53-week formula, serial wrap), the
// statistics table, cleaning, the refusals (serial with two scenarios, a
// single series) that leave no PRISMOD, and a whole build of 30 series
// whose extreme slots and rows are checked against the prices.
#include "skarvel/pricemodel/price_model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace vardolin {
namespace {

// Prices (k, w, s) = base + s + 0.5 k + 0.01 w^2 for weeks 1..weeks, two
// load periods of 100 and 68 hours.
PArray<float, 3> prices(std::int32_t weeks, std::int32_t n) {
  // The series term 1.5 * ((s * 7) % 11) does not rise with s: series 1, 2 and 3 get 10.5, 4.5 and
  // 15.0. It repeats after 11 series, so a set of 30 holds series with equal prices.
  PArray<float, 3> P;
  P.allocate_bounds({1, 1, 1}, {2, weeks, n});
  for (std::int32_t s = 1; s <= n; ++s)
    for (std::int32_t w = 1; w <= weeks; ++w)
      for (std::int32_t k = 1; k <= 2; ++k)
        P(k, w, s) = static_cast<float>(20.0 + 1.5 * ((s * 7) % 11) + 0.5 * k + 0.01 * w * w);
  return P;
}

// The hours add up to 168, and weekly() has 100, 68 and 168 written out, so a change here must be
// made there too.
const std::vector<std::int32_t> kHours{100, 68};

// The expected value has to round as the tested code does: EXPECT_DOUBLE_EQ allows 4 units in the
// last place, and products formed in 8-byte reals can differ by far more than that.
double weekly(const PArray<float, 3>& P, std::int32_t w, std::int32_t s) {
  // Products in 4-byte reals, summed in 8-byte reals.
  return (static_cast<double>(100.0f * P(1, w, s)) + static_cast<double>(68.0f * P(2, w, s))) / 168.0;
}

TEST(PriceModel, HourWeightedMean) {
  // (2 * 10 + 1 * 40 + 0 * 1) / 3 = 20; the plain mean would be 17, and the period of 0 hours adds
  // nothing.
  const std::vector<float> p{10.0f, 40.0f, 1.0f};
  const std::vector<std::int32_t> h{2, 1, 0};
  EXPECT_DOUBLE_EQ(VektetUkemiddel(3, p, h), 20.0);
}

TEST(PriceModel, WeekStatistics) {
  // The sum is 40 and the squared deviations from 5 add up to 32. The divisor is 8 - 1 = 7;
  // dividing by 8 would give a deviation of exactly 2.
  const std::vector<double> sample{2, 4, 4, 4, 5, 5, 7, 9};
  double mean = -1, sd = -1;
  int status = 0;
  UkeStatistikk(8, sample, mean, sd, status);
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(mean, 5.0);
  EXPECT_NEAR(sd, std::sqrt(32.0 / 7.0), 1e-14);
  // Back to -1 to show what a sample of one changes: the mean becomes 2, while sd keeps the
  // caller's value.
  mean = sd = -1;
  UkeStatistikk(1, sample, mean, sd, status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(mean, 2.0);
  EXPECT_EQ(sd, -1);
  status = 0;
  UkeStatistikk(0, sample, mean, sd, status);
  EXPECT_EQ(status, 1);
}

TEST(PriceModel, ShortParallelSeriesCopiesTheLastWeekWithNotice) {
  const auto P = prices(52, 3);
  PArray<double, 2> U;
  U.allocate_bounds({1, 1}, {3, 53});
  ::testing::internal::CaptureStdout();
  LagUkeEtterSluttuke(3, 1, 1, 52, false, U, 2, P, kHours);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("\n\n Antall uker i prisrekken er mindre eller lik 52 \n Overgangssannsynligheter beregnes basert \n"
                     " p} verdier i siste uke\n"),
            std::string::npos);
  for (std::int32_t s = 1; s <= 3; ++s) EXPECT_DOUBLE_EQ(U(s, 53), weekly(P, 52, s));
}

TEST(PriceModel, FiftyThreeWeeksExtrapolateOneYearsChange) {
  const auto P = prices(53, 2);
  PArray<double, 2> U;
  U.allocate_bounds({1, 1}, {2, 54});
  ::testing::internal::CaptureStdout();
  // Week 54 is week 2 plus the change from week 1 to week 53. For the 0.01 w^2 part that is 0.04 +
  // 28.09 - 0.01 = 28.12, so neither a copy of week 53 (28.09) nor the true curve (29.16) would
  // pass.
  LagUkeEtterSluttuke(2, 1, 1, 53, false, U, 2, P, kHours);
  EXPECT_EQ(::testing::internal::GetCapturedStdout().find("Antall uker"), std::string::npos);
  for (std::int32_t s = 1; s <= 2; ++s) {
    // (P(2) + P(53)) - P(1) per load period, in 4-byte reals.
    const float a = (P(1, 2, s) + P(1, 53, s)) - P(1, 1, s);
    const float b = (P(2, 2, s) + P(2, 53, s)) - P(2, 1, s);
    EXPECT_DOUBLE_EQ(U(s, 54), (static_cast<double>(100.0f * a) + static_cast<double>(68.0f * b)) / 168.0);
  }
}

TEST(PriceModel, SerialSeriesWrapsToTheFirstYear) {
  const auto P = prices(10, 3);
  PArray<double, 2> U;
  U.allocate_bounds({1, 1}, {3, 11});
  ::testing::internal::CaptureStdout();
  // Series s goes on in week 1 of series s + 1, and the last returns to series 1. Ten weeks are
  // below the limit of 52, yet a serial run prints no notice.
  LagUkeEtterSluttuke(3, 1, 1, 10, true, U, 2, P, kHours);
  EXPECT_EQ(::testing::internal::GetCapturedStdout().find("Antall uker"), std::string::npos);
  EXPECT_DOUBLE_EQ(U(1, 11), weekly(P, 1, 2));
  EXPECT_DOUBLE_EQ(U(2, 11), weekly(P, 1, 3));
  EXPECT_DOUBLE_EQ(U(3, 11), weekly(P, 1, 1));
  PArray<double, 2> One;
  One.allocate_bounds({1, 1}, {1, 11});
  // P still holds three series, but with a count of 1 the series after the first is the first
  // itself.
  LagUkeEtterSluttuke(1, 1, 1, 10, true, One, 2, P, kHours);
  EXPECT_DOUBLE_EQ(One(1, 11), weekly(P, 1, 1));
}

TEST(PriceModel, CleaningBelowOneMillionth) {
  PArray<double, 3> M;
  M.allocate_bounds({0, 0, 1}, {2, 2, 2});
  M(0, 0, 1) = 5.0e-7;
  // The signed value is compared with the limit, so -0.02 becomes zero although its size is far
  // above one millionth. The 0.3 in the same row stays 0.3: cleaning does not rescale.
  M(1, 0, 1) = -0.02;
  M(2, 0, 1) = 1.0e-6;
  M(0, 1, 1) = 9.99999997500e-7;  // just above the 4-byte limit as an 8-byte real
  M(1, 1, 1) = 0.3;
  M(0, 0, 2) = 5.0e-7;  // week JSLUTT+1 is not cleaned
  RensOvergangsmatrise(1, 1, 1, M);
  EXPECT_EQ(M(0, 0, 1), 0.0);
  EXPECT_EQ(M(1, 0, 1), 0.0);
  EXPECT_EQ(M(2, 0, 1), 1.0e-6);
  EXPECT_EQ(M(0, 1, 1), 9.99999997500e-7);
  EXPECT_EQ(M(1, 1, 1), 0.3);
  EXPECT_EQ(M(0, 0, 2), 5.0e-7);
}

class PriceModelBuild : public ::testing::Test {
 protected:
  test::TempDir dir{true};
};

TEST_F(PriceModelBuild, SerialWithTwoScenariosIsRefused) {
  const auto P = prices(60, 4);
  ::testing::internal::CaptureStdout();
  const int status = DMIDSTAVV("serie1.pri", "serie1.PRISMOD", 1, 1, 2, true, 2, 2, 1990, 1, 60, kHours, P);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, -100);
  EXPECT_NE(out.find(" Feil bruk av prisfil. Prisfil brukt i prismodellen til SDDP\n"
                     " kan ved serie simulering kun innholde ett prisscenario.\n Filnavn: serie1.pri"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("serie1.PRISMOD"));
}

TEST_F(PriceModelBuild, SingleSeriesFailsTheStatistics) {
  const auto P = prices(60, 1);
  ::testing::internal::CaptureStdout();
  const int status = DMIDSTAVV("serie1.pri", "serie1.PRISMOD", 1, 1, 1, false, 2, 1, 1990, 1, 60, kHours, P);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // The same status as UkeStatistikk sets for a sample of one value; the build hands it on and
  // prints it.
  EXPECT_EQ(status, 2);
  EXPECT_NE(out.find(" Statusverdi :       2\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("serie1.PRISMOD"));
}

TEST_F(PriceModelBuild, ThirtySeriesGiveAModelWithExtremes) {
  const std::int32_t n = 30, weeks = 60, p = 3;
  const auto P = prices(weeks, n);
  Prismodellresultat r;
  ::testing::internal::CaptureStdout();
  const int status = DMIDSTAVV("serie1.pri", "serie1.PRISMOD", p, 2, n, false, 2, 1, 1990, 1, weeks, kHours, P, &r);
  ::testing::internal::GetCapturedStdout();
  // A failed build must stop the test here, since the loops below index the arrays of r.
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(std::filesystem::exists("serie1.PRISMOD"));
  for (std::int32_t w = 1; w <= weeks; ++w) {
    double lo = 1e30, hi = -1e30;
    for (std::int32_t s = 1; s <= n; ++s)
      for (std::int32_t k = 1; k <= 2; ++k) {
        lo = std::min(lo, static_cast<double>(P(k, w, s)));
        hi = std::max(hi, static_cast<double>(P(k, w, s)));
      }
    // The outer slots hold the extremes of the single load-period prices, not of the weekly means,
    // so the search runs over k as well. Widening a 4-byte price to 8 bytes is exact, which allows
    // EXPECT_EQ.
    EXPECT_EQ(r.Punktverdier(0, w), lo);
    EXPECT_EQ(r.Punktverdier(p + 1, w), hi);
    for (std::int32_t i = 1; i <= p; ++i) {
      double row = 0.0;
      for (std::int32_t j = 1; j <= p; ++j) {
        // The bound lies a little under 1.0e-6 because the cleaning limit is a 4-byte real,
        // slightly below the 8-byte 1.0e-6.
        EXPECT_TRUE(r.Overgangsmatrise(i, j, w) == 0.0 || r.Overgangsmatrise(i, j, w) >= 9.9e-7);
        row += r.Overgangsmatrise(i, j, w);
      }
      // Cleaning may take up to three positive shares below 1.0e-6 from a row without rescaling
      // it, which the tolerance of 1e-5 covers.
      EXPECT_NEAR(row, 1.0, 1e-5) << "week " << w << " row " << i;
    }
    // Extreme rows: row 0 is row 1 moved one column down, row p+1 row p
    // moved one up.
    for (std::int32_t j = 0; j <= p - 1; ++j) EXPECT_EQ(r.Overgangsmatrise(0, j, w), r.Overgangsmatrise(1, j + 1, w));
    for (std::int32_t j = 1; j <= p; ++j) EXPECT_EQ(r.Overgangsmatrise(p + 1, j + 1, w), r.Overgangsmatrise(p, j, w));
  }
  // Week JSLUTT+1 gets no extreme slots.
  EXPECT_EQ(r.Punktverdier(0, weeks + 1), 0.0);
  EXPECT_EQ(r.Punktverdier(p + 1, weeks + 1), 0.0);
}

}  // namespace
}  // namespace vardolin
