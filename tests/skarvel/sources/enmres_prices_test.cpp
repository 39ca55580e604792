// Prices loaded from an aggregate result file our own writer made: the tool's
// default readers give the price of area 1 per load period, week and
// simulated year as the writer stored it.
#include "skarvel/sources/price_sources.hpp"

#include <gtest/gtest.h>

#include "results/readback/readback_fixture.hpp"
#include "support/temp_dir.hpp"

namespace vardolin {
namespace {

TEST(EnmresPrices, DefaultReadersLoadTheStoredPricesOfAreaOne) {
  test::TempDir dir(true);
  test::ResultFileSpec spec;  // two load periods (80 and 88 hours), weeks 1..2, two years
  test::write_result_file("ENMRES.h5", spec);

  SkarvelPrisrekke s;
  s.PSANN = {1.0F};
  Serieoverskrift head;
  std::string runkode;
  std::int32_t area = 0;
  ASSERT_EQ(HentSimulertePriser(true, s, runkode, head, area), 450);
  EXPECT_EQ(area, 1);
  EXPECT_EQ(s.NSIM, 2);
  EXPECT_EQ(s.NPENM, 2);
  EXPECT_EQ(s.NTIMEN, (std::vector<std::int32_t>{80, 88}));
  for (int k = 1; k <= 2; ++k)
    for (int w = 1; w <= 2; ++w)
      for (int i = 1; i <= 2; ++i)
        EXPECT_EQ(s.Priser(k, w, i), test::default_value(k, w, i, 1)) << k << " " << w << " " << i;
}

TEST(EnmresPrices, AMissingFileIsAReadFailure) {
  test::TempDir dir(true);
  SkarvelPrisrekke s;
  Serieoverskrift head;
  std::string runkode;
  std::int32_t area = 0;
  EXPECT_EQ(HentSimulertePriser(true, s, runkode, head, area), 10);
}

}  // namespace
}  // namespace vardolin
