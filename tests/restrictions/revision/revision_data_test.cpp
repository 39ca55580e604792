// Tests of the revision record's release and the list growth helper.
#include "restrictions/revision/revision_data.hpp"

#include <gtest/gtest.h>

namespace vardolin {
namespace {

TEST(UtvidListe, GrowsWithMarginKeepsElementsAndWritesSizeBack) {
  std::vector<std::int32_t> list = {1, 2, 3, 4, 5, 6, 7, 8};
  std::int32_t wanted = 10;
  UtvidListe(list, wanted, 5);
  EXPECT_EQ(wanted, 15);
  ASSERT_EQ(list.size(), 15u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(list[static_cast<std::size_t>(i)], i + 1);
}

TEST(UtvidListe, LargeEnoughListChangesNothingNotEvenTheSize) {
  std::vector<float> list(8, 2.5f);
  std::int32_t wanted = 8;
  UtvidListe(list, wanted, 5);
  EXPECT_EQ(wanted, 8);
  EXPECT_EQ(list.size(), 8u);
  std::vector<double> empty;
  std::int32_t want2 = 3;
  UtvidListe(empty, want2);  // unallocated: allocated with the wanted size
  EXPECT_EQ(want2, 3);
  EXPECT_EQ(empty.size(), 3u);
}

TEST(FrigiRevisjonsdata, ReleasesListsKeepsCountsAndIsSafeTwice) {
  Revisjonsdata d;
  FrigiRevisjonsdata(d);  // never allocated
  d.StartUke.assign(4, 1);
  d.Virkningsgradskurve.assign(18, 1.0f);
  d.Maksmag.assign(52, 100.0f);
  d.nRev = 3;
  FrigiRevisjonsdata(d);
  EXPECT_EQ(d.StartUke.capacity(), 0u);
  EXPECT_EQ(d.Virkningsgradskurve.capacity(), 0u);
  EXPECT_EQ(d.Maksmag.capacity(), 0u);
  EXPECT_EQ(d.nRev, 3);
  FrigiRevisjonsdata(d);
}

}  // namespace
}  // namespace vardolin
