// Tests of the stage market couplings over hand-worked market records: a
// quantity-less step dropped and the columns padded to one length with the
// preference step carrying the marker price, a preference step merged into
// an earlier neighbour (a missing coupling: reported, status 1, unpriced),
// and a record without preference objects (fill value -1.0, prices kept).
#include "stage/couplings/couplings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vardolin::test {
namespace {

// One step of a sorted column: price, quantity, owner (object index).
struct Step {
  float price;
  float quantity;
  std::int32_t owner;
};

// A record of four objects, one interval and one load period per column
// given; object 2 is the one preference object (number 62) unless `prefs`
// is 0. `place` is the preference step's position in every column.
Trinndata record(const std::vector<std::vector<Step>>& columns, std::vector<std::int32_t> place, std::int32_t prefs = 1) {
  Trinndata d;
  const auto B = static_cast<std::int32_t>(columns.size());
  d.AntObjekter = 4;
  d.NPRE = 1;
  d.AntAvsnitt = B;
  d.AntPref = prefs;
  d.Pris.allocate_extents({4, B, 1});
  d.Mengde.allocate_extents({4, B, 1});
  d.Eier.allocate_extents({4, B, 1});
  for (std::int32_t b = 1; b <= B; ++b)
    for (std::int32_t j = 1; j <= 4; ++j) {
      const Step& s = columns[static_cast<std::size_t>(b - 1)][static_cast<std::size_t>(j - 1)];
      d.Pris(j, b, 1) = s.price;
      d.Mengde(j, b, 1) = s.quantity;
      d.Eier(j, b, 1) = s.owner;
    }
  d.PrefNr.allocate_extents({4});
  if (prefs > 0) {
    d.PrefNr(2) = 1;
    d.Plass.allocate_extents({1, B, 1});
    for (std::int32_t b = 1; b <= B; ++b) d.Plass(1, b, 1) = place[static_cast<std::size_t>(b - 1)];
    d.PrefRang.allocate_extents({1});
    d.PrefRang(1) = 1.0F * 0.2F + 11.1191F;
    d.PrefObjektNr.allocate_extents({1});
    d.PrefObjektNr(1) = 62;
  }
  return d;
}

std::vector<Step> column(const Trinndata& d, std::int32_t b, std::int32_t T) {
  std::vector<Step> v;
  for (std::int32_t j = 1; j <= T; ++j) v.push_back({d.Pris(j, b, 1), d.Mengde(j, b, 1), d.Eier(j, b, 1)});
  return v;
}

void expect_column(const std::vector<Step>& got, const std::vector<Step>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t j = 0; j < want.size(); ++j) {
    SCOPED_TRACE(j + 1);
    EXPECT_FLOAT_EQ(got[j].price, want[j].price);
    EXPECT_FLOAT_EQ(got[j].quantity, want[j].quantity);
    EXPECT_EQ(got[j].owner, want[j].owner);
  }
}

struct Coupled {
  int returned = -1;
  int status = -1;
  std::int32_t T = -1;
  float value = 0.0F;
  PArray<std::int32_t, 2> counts;
  std::string out;
};

Coupled couple(Trinndata& d) {
  Coupled r;
  ::testing::internal::CaptureStdout();
  r.returned = ByggKoblinger(d, r.counts, r.T, r.status, r.value);
  r.out = ::testing::internal::GetCapturedStdout();
  return r;
}

TEST(ByggKoblinger, DropsPadsAndPricesThePreferenceSteps) {
  // Column 1: the step of quantity 1e-7 (no quantity) is dropped: 2
  // buying and 1 selling step left. Column 2: the last step is dropped: 1
  // buying and 2 selling. Every column is padded to 2 + 2 = 4 positions:
  // column 1 with one selling pad, column 2 with one buying pad.
  Trinndata d = record({{{3000.0F, 10.0F, 3}, {50.0F, -5.0F, 2}, {25.0F, 1e-7F, 1}, {0.0F, 8.0F, 4}},
                        {{3000.0F, 10.0F, 3}, {40.0F, -5.0F, 2}, {30.0F, -2.0F, 1}, {0.0F, 1e-7F, 4}}},
                       {2, 2});
  const Coupled r = couple(d);
  EXPECT_EQ(r.returned, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.T, 4);
  ASSERT_EQ(r.counts.extent(1), 2);
  ASSERT_EQ(r.counts.extent(2), 1);
  EXPECT_EQ(r.counts(1, 1), 3);
  EXPECT_EQ(r.counts(2, 1), 3);
  // The fill value is the first preference rank, 1 x 0.2 + 11.1191.
  EXPECT_FLOAT_EQ(r.value, 11.3191F);
  expect_column(column(d, 1, 4),
                {{3000.0F, 10.0F, 3}, {11.3191F, -5.0F, 2}, {0.0F, 8.0F, 4}, {0.0F, -1e-7F, 0}});
  expect_column(column(d, 2, 4),
                {{3000.0F, 10.0F, 3}, {11.3191F, -5.0F, 2}, {30.0F, -2.0F, 1}, {0.0F, 1e-7F, 0}});
  EXPECT_EQ(d.Plass(1, 1, 1), 2);
  EXPECT_EQ(d.Plass(1, 2, 1), 2);
  EXPECT_TRUE(r.out.empty()) << r.out;
}

TEST(ByggKoblinger, PreferenceStepMergedAwayIsAMissingCoupling) {
  // The preference step (position 3) has the price and direction of its
  // upper neighbour, object 1's step: the two merge into position 2, which
  // object 1 owns, so object 62 is no longer coupled in load period 1.
  Trinndata d = record({{{3000.0F, 10.0F, 3}, {40.0F, -5.0F, 1}, {40.0F, -2.0F, 2}, {0.0F, 8.0F, 4}}}, {3});
  const Coupled r = couple(d);
  EXPECT_EQ(r.returned, 1);
  EXPECT_EQ(r.status, 1);
  EXPECT_FLOAT_EQ(r.value, 11.3191F);
  EXPECT_NE(r.out.find("Finner ikke kobling for modul:"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("62"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("for delomraade nummer:"), std::string::npos) << r.out;
  // After the merge: 10, -7 and 8, two buying and one selling step.
  EXPECT_EQ(r.T, 3);
  expect_column(column(d, 1, 4), {{3000.0F, 10.0F, 3}, {40.0F, -7.0F, 1}, {0.0F, 8.0F, 4}, {0.0F, 0.0F, 0}});
}

TEST(ByggKoblinger, NoPreferenceObjectsGiveTheFillValueMinusOne) {
  Trinndata d = record({{{3000.0F, 10.0F, 3}, {50.0F, -5.0F, 2}, {25.0F, 2.0F, 1}, {0.0F, 8.0F, 4}}}, {}, 0);
  const Coupled r = couple(d);
  EXPECT_EQ(r.returned, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_FLOAT_EQ(r.value, -1.0F);
  EXPECT_EQ(r.T, 4);
  EXPECT_EQ(r.counts(1, 1), 4);
  expect_column(column(d, 1, 4), {{3000.0F, 10.0F, 3}, {50.0F, -5.0F, 2}, {25.0F, 2.0F, 1}, {0.0F, 8.0F, 4}});
}

}  // namespace
}  // namespace vardolin::test
