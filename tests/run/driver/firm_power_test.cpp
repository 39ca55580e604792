// The firm power of a week's load periods from the driver's records: a
// contract of the price-ordered kind placed by the contract code into the
// area's firm-load matrix, read back week by week (worked out by hand), and
// the records that give zeros or refuse the week.
#include "run/driver/firm_power.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "area/records/area_dataset.hpp"
#include "market/contracts/contract_profiles.hpp"
#include "sddp_step_fixture.hpp"

namespace vardolin {
namespace {

// One area of four weeks and two load periods of 84 hours. A contract of
// 10 GWh over weeks 2..3 at most 50 MW: a cell takes at most 50 x 0.168 x
// 84 / 168 = 4.2 GWh, the cells taken by falling price (period 2 of week 3
// at 50, period 2 of week 2 at 40, period 1 of week 2 at 30, period 1 of
// week 3 at 20): 4.2, 4.2 and the last 1.6.
struct Fastkraftdriver : test::Driverpost {
  PArray<float, 2> priser;
  Fastkraftdriver() {
    priser.allocate_extents({2, 4});
    const float p[4][2] = {{10.0F, 10.0F}, {30.0F, 40.0F}, {20.0F, 50.0F}, {10.0F, 10.0F}};
    for (std::int32_t w = 1; w <= 4; ++w)
      for (std::int32_t l = 1; l <= 2; ++l) priser(l, w) = p[w - 1][l - 1];
    Omraadedata& data = *d.Omraade;
    data.AntallLastperioder = 2;
    data.Omraader.resize(1);
    Omraade& omr = data.omraade(1);
    omr.Uker = 4;
    omr.Avtalematrise1.assign(8, 0.0F);
    const std::vector<std::int32_t> timer{84, 84};
    std::int32_t forste = 4, siste = 1;
    FordelPeriodeEtterPris(timer, 4, Avtaleprisvisning{1, 4, &priser}, 2, 3, 10.0F, 50.0F, omr.Avtalematrise1, forste,
                           siste);
  }
};

TEST(UkeFastkraft, TheWeeksColumnOfTheAreasFirmLoad) {
  Fastkraftdriver f;
  struct Tilfelle {
    std::int32_t uke;
    std::vector<float> last;
  };
  const std::vector<Tilfelle> tilfeller = {
      {1, {0.0F, 0.0F}}, {2, {1.6F, 4.2F}}, {3, {0.0F, 4.2F}}, {4, {0.0F, 0.0F}},
      {5, {0.0F, 0.0F}},  // after the data period: no contract delivers
  };
  for (const Tilfelle& t : tilfeller) {
    SCOPED_TRACE(t.uke);
    std::vector<float> last(2, -1.0F);
    ASSERT_EQ(UkeFastkraft(f.d, t.uke, last), 0);
    for (std::size_t p = 0; p < 2; ++p) EXPECT_NEAR(last[p], t.last[p], 1e-5) << p;
  }
}

TEST(UkeFastkraft, RecordsWithoutAFirmLoadGiveZeros) {
  // No area table, and an area whose market was never read.
  test::Driverpost uten;
  Fastkraftdriver ulest;
  ulest.d.Omraade->omraade(1).Avtalematrise1.clear();
  for (Driverdata* d : {&uten.d, &ulest.d}) {
    std::vector<float> last(2, -1.0F);
    ASSERT_EQ(UkeFastkraft(*d, 2, last), 0);
    EXPECT_EQ(last, (std::vector<float>{0.0F, 0.0F}));
  }
}

TEST(UkeFastkraft, RefusedWeeksLeaveTheValues) {
  struct Tilfelle {
    const char* hva;
    std::int32_t uke;
    std::size_t perioder;
    std::size_t matrise;
    int status;
  };
  const std::vector<Tilfelle> tilfeller = {
      {"week 0", 0, 2, 8, kFastkraftUke},
      {"three periods asked for", 2, 3, 8, kFastkraftPerioder},
      {"one period asked for", 2, 1, 8, kFastkraftPerioder},
      {"matrix of three weeks", 2, 2, 6, kFastkraftMatrise},
  };
  for (const Tilfelle& t : tilfeller) {
    SCOPED_TRACE(t.hva);
    Fastkraftdriver f;
    f.d.Omraade->omraade(1).Avtalematrise1.resize(t.matrise);
    std::vector<float> last(t.perioder, -1.0F);
    EXPECT_EQ(UkeFastkraft(f.d, t.uke, last), t.status);
    EXPECT_EQ(last, std::vector<float>(t.perioder, -1.0F));
  }
}

}  // namespace
}  // namespace vardolin
