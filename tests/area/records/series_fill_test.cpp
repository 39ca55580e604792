// Tests of filling an area's series set from its energy series: which
// inflow series are present, the names, factor tables and shares carried
// over, the parks counted, and a table shorter than its count.
#include "area/records/area_series_fill.hpp"

#include <gtest/gtest.h>

namespace vardolin::test {
namespace {

// Builds a table with its count, weeks and values. The count is read before the weeks are moved
// out of the parameter.
std::unique_ptr<Ukeverditabell> tabell(std::vector<std::int32_t> uker, std::vector<float> verdier) {
  auto t = std::make_unique<Ukeverditabell>();
  t->Antall = static_cast<std::int32_t>(uker.size());
  t->Sluttuker = std::move(uker);
  t->Verdier = std::move(verdier);
  return t;
}

TEST(AreaSeriesFill, GivenSeriesAndParksAreCarriedOver) {
  auto serier = lag_energiserier();
  serier->RegulertGitt = true;
  serier->Regulert->Navn = "REGTILS.SIMT";
  serier->Regulert->Uketabell = tabell({26, 52}, {1.1F, 0.9F});
  serier->FastkraftGitt = true;
  serier->Fastkraft->Navn = "FAST.SIMT";
  // The series gets a name but its given flag stays unset, so har_tilsig(2) must be false: the
  // flag decides, not the content.
  serier->Uregulert->Navn = "not given";
  serier->VindGitt = true;
  serier->AntallVindparker = 2;
  serier->Vindparker[0].Navn = "PARK_A";
  serier->Vindparker[0].Verdi = 40.0F;
  // The name is 70 characters long and is expected back cut to 60.
  serier->Vindparker[1].Navn = std::string(70, 'p');
  serier->Vindparker[1].Uketabell = tabell({52}, {0.5F});
  // A third park with a name lies behind the count of 2 and must not be carried over.
  serier->Vindparker[2].Navn = "beyond the count";

  Omraadeserier sett;
  sett.AntParker = 9;  // stale: reset first
  FyllOmraadeserier(*serier, 53, 30, sett);
  EXPECT_TRUE(sett.har_tilsig(1));
  EXPECT_FALSE(sett.har_tilsig(2));
  EXPECT_TRUE(sett.har_tilsig(3));
  EXPECT_EQ(sett.tilsig(1).Filnavn, "REGTILS.SIMT");
  EXPECT_EQ(sett.tilsig(1).Faktortabell.Antall, 2);
  EXPECT_EQ(sett.tilsig(1).Faktortabell.Sluttuke, (std::vector<std::int32_t>{26, 52}));
  EXPECT_EQ(sett.tilsig(1).Faktortabell.Faktor, (std::vector<float>{1.1F, 0.9F}));
  EXPECT_EQ(sett.tilsig(3).Filnavn, "FAST.SIMT");
  // This series is given without a week table, which yields a factor count of 0 and not a failure.
  EXPECT_EQ(sett.tilsig(3).Faktortabell.Antall, 0);
  ASSERT_TRUE(sett.HarParker);
  ASSERT_EQ(sett.AntParker, 2);
  ASSERT_EQ(sett.Parkliste.size(), 2U);
  EXPECT_FLOAT_EQ(sett.Parkliste[0].Andel, 40.0F);
  // No value was set for the second park, so its share is the 1.0 that a newly created park starts
  // with.
  EXPECT_FLOAT_EQ(sett.Parkliste[1].Andel, 1.0F);
  EXPECT_EQ(sett.Parkliste[1].Filnavn, std::string(60, 'p'));
  EXPECT_EQ(sett.Parkliste[1].Faktortabell.Faktor, (std::vector<float>{0.5F}));
  EXPECT_EQ(sett.AntUkerSerie, 53);
  // The third argument was 30 and the stored number of years is one higher, 31. The week count,
  // 53, is stored as passed and is also the last valid week.
  EXPECT_EQ(sett.AntAarSerie, 31);
  EXPECT_EQ(sett.GyldigFraUke, 0);
  EXPECT_EQ(sett.GyldigTilUke, 53);
}

TEST(AreaSeriesFill, NoWindAndAShortTableGiveNoParksAndOnlyTheHeldPairs) {
  auto serier = lag_energiserier();
  serier->UregulertGitt = true;
  serier->Uregulert->Uketabell = tabell({10, 20}, {2.0F, 3.0F});
  serier->Uregulert->Uketabell->Antall = 5;  // more than the arrays hold
  serier->AntallVindparker = 3;              // wind not given: no parks
  Omraadeserier sett;
  FyllOmraadeserier(*serier, 52, 1, sett);
  EXPECT_TRUE(sett.har_tilsig(2));
  // The count claims 5 pairs but the arrays hold 2, so 2 are copied. Trusting the count would read
  // past the end of both arrays.
  EXPECT_EQ(sett.tilsig(2).Faktortabell.Antall, 2);
  EXPECT_FALSE(sett.HarParker);
  EXPECT_EQ(sett.AntParker, 0);
  // Three parks are counted in the input, yet without the wind flag the list stays empty.
  EXPECT_TRUE(sett.Parkliste.empty());
}

}  // namespace
}  // namespace vardolin::test
