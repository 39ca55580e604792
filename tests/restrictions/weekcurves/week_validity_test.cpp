// Tests of curve validity by week: repeating curves over 52- and 53-week
// years, change weeks, shared curve maps and the plain week list and table.
#include "restrictions/weekcurves/week_validity.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vardolin {
namespace {

// Calendar tables for years of the given lengths (running weeks 0..total).
CalTables calendar(const std::vector<std::int32_t>& years) {
  // Years are numbered from 1 and weeks run on across them: lengths 53 and 52 put weeks 1 to 53 in
  // year 1 and 54 to 105 in year 2. Week 0 counts as year 1.
  CalTables cal;
  std::int32_t total = 0;
  for (auto y : years) total += y;
  cal.CAL_YEAR_INDEX.allocate({0}, {total + 1});
  cal.CAL_YEAR_WEEKS.allocate_extents({static_cast<std::int32_t>(years.size())});
  cal.CAL_YEAR_INDEX(0) = 1;
  std::int32_t w = 1;
  for (std::size_t i = 0; i < years.size(); ++i) {
    cal.CAL_YEAR_WEEKS(static_cast<std::int32_t>(i + 1)) = years[i];
    for (std::int32_t k = 0; k < years[i]; ++k) cal.CAL_YEAR_INDEX(w++) = static_cast<std::int32_t>(i + 1);
  }
  return cal;
}

PQKurve curve(std::int32_t module, std::int32_t a, std::int32_t b, bool repeat = false) {
  PQKurve k;
  k.number = module;
  k.first_week = a;
  k.last_week = b;
  // Repeat is an integer flag, with -1 for on and 0 for off.
  k.Repeat = repeat ? -1 : 0;
  return k;
}

std::vector<std::int32_t> covered(const PQKurve& k, std::int32_t n, const CalTables& cal) {
  std::vector<std::int32_t> weeks;
  for_each_valid_week(k, n, cal, [&](std::int32_t w) { weeks.push_back(w); });
  return weeks;
}

TEST(CurveValidity, RepeatFollowsTheYearLengths) {
  const PQKurve k = curve(1, 3, 5, true);
  // The period moves by the length of each year passed. With 52 weeks, 3 becomes 55 and 107; with
  // a first year of 53 weeks, 3 becomes 56.
  EXPECT_EQ(covered(k, 110, calendar({52, 52, 52})),
            (std::vector<std::int32_t>{3, 4, 5, 55, 56, 57, 107, 108, 109}));
  EXPECT_EQ(covered(k, 60, calendar({53, 52})), (std::vector<std::int32_t>{3, 4, 5, 56, 57, 58}));
  EXPECT_EQ(covered(curve(1, 3, 5), 110, calendar({52, 52, 52})), (std::vector<std::int32_t>{3, 4, 5}));
  // The last period is cut at the limit.
  EXPECT_EQ(covered(curve(1, 50, 54, true), 104, calendar({52, 52})),
            (std::vector<std::int32_t>{50, 51, 52, 53, 54, 102, 103, 104}));
}

// Curves are numbered from 1 because a 0 in a map means no curve. Slot 0 is left unused, which is
// why one more slot than there are curves is made.
PQKurvesett set_of(std::vector<PQKurve> curves, std::int32_t weeks) {
  PQKurvesett s;
  UtvidPQKurver(s.Kurver, s.MaksIndeks, static_cast<std::int32_t>(curves.size()) + 1);  // 0..size
  for (std::size_t i = 0; i < curves.size(); ++i) s.Kurver[i + 1] = std::move(curves[i]);
  s.AntKurver = static_cast<std::int32_t>(curves.size());
  AllokerUkeliste(s.Uker, s.AntUker, weeks);
  return s;
}

TEST(MerkEndringsuker, MarksCurveEdgesAndTheRange) {
  PQKurvesett s = set_of({curve(1, 3, 5)}, 20);
  // This mark belongs to neither the curve nor the range, so it must be gone from the result.
  s.uke(18).Endring = -1;  // cleared first
  MerkEndringsuker(s, 10, 12);
  std::vector<std::int32_t> marked;
  for (int w = 1; w <= 20; ++w)
    if (s.uke(w).Endring & 1) marked.push_back(w);
  // A change is marked at the first week and at the week after the last: the curve 3..5 gives 3
  // and 6. In the range 10..12 each week is marked, and 13 as well.
  EXPECT_EQ(marked, (std::vector<std::int32_t>{3, 6, 10, 11, 12, 13}));
}

TEST(AllokerUkekart, WeeksWithoutChangeShareTheOwnersMap) {
  const CalTables cal = calendar({52});
  PQKurvesett s = set_of({curve(2, 2, 5)}, 6);
  s.uke(1).Endring = -1;
  s.uke(4).Endring = -1;
  AllokerUkekart(s, 3, cal);
  // Weeks 2 and 3 share the map of week 1, where the curve is not yet valid, so they show 0
  // although the curve covers them. A map is right only for its owner's week, so marks must be set
  // wherever validity changes.
  for (int w = 1; w <= 3; ++w) EXPECT_EQ(s.kurvekart(w)(2), 0) << w;
  for (int w = 4; w <= 6; ++w) EXPECT_EQ(s.kurvekart(w)(2), 1) << w;
  EXPECT_EQ(s.uke(2).Eier, 1);
  EXPECT_EQ(s.uke(6).Eier, 4);
  EXPECT_FALSE(s.uke(5).Kurveindeks.has_storage());  // only owners hold storage
  s.kurvekart(5)(3) = 7;
  // The write through week 5 lands in the map owned by week 4. Changing one week alone therefore
  // requires that it owns its map.
  EXPECT_EQ(s.kurvekart(4)(3), 7);
}

// Later weeks without a mark look back to an owner, so week 1 must have storage even when nothing
// is marked and there are no curves.
TEST(AllokerUkekart, WeekOneOwnsAMapEvenWithoutChange) {
  PQKurvesett s = set_of({}, 3);
  AllokerUkekart(s, 2, calendar({52}));
  EXPECT_TRUE(s.uke(1).Kurveindeks.has_storage());
  EXPECT_EQ(s.uke(3).Eier, 1);
}

TEST(FyllUkekart, LaterCurveWinsAndRepeatCrossesA53WeekYear) {
  const CalTables cal = calendar({53, 52});
  PQKurvesett s = set_of({curve(1, 8, 12), curve(1, 10, 10), curve(2, 3, 5, true), curve(5, 1, 3)}, 105);
  for (int w = 1; w <= 105; ++w) s.uke(w).Endring = -1;
  AllokerUkekart(s, 2, cal);  // module 5 lies outside the maps: left out
  // Curve 2 covers only week 10, so curve 1 has to come back in week 11: the later number wins
  // week by week, not for the rest of the period.
  EXPECT_EQ(s.kurvekart(9)(1), 1);
  EXPECT_EQ(s.kurvekart(10)(1), 2);
  EXPECT_EQ(s.kurvekart(11)(1), 1);
  std::vector<std::int32_t> weeks;
  for (int w = 1; w <= 105; ++w)
    if (s.kurvekart(w)(2) == 3) weeks.push_back(w);
  EXPECT_EQ(weeks, (std::vector<std::int32_t>{3, 4, 5, 56, 57, 58}));
}

TEST(PQKurvePrUke, LaterCurveOverwritesUncoveredKept) {
  std::vector<PQKurve> k(4);
  k[1] = curve(1, 1, 4);
  k[2] = curve(1, 3, 6);
  k[3] = curve(1, 1, 8);  // outside i1..i2
  // -9 marks weeks that no curve reaches. Weeks 7 and 8 must keep it, which also shows that curve
  // 3, valid to week 8, was left out.
  std::vector<std::int32_t> list(8, -9);
  PQKurvesett s;
  PQKurvePrUke(s, k, 1, 2, 8, list, calendar({52}));
  EXPECT_EQ(list, (std::vector<std::int32_t>{1, 1, 2, 2, 2, 2, -9, -9}));
}

TEST(PQKurveUketabell, ColumnPerModuleZeroWhereNone) {
  std::vector<PQKurve> k(3);
  k[1] = curve(2, 2, 3);
  k[2] = curve(1, 3, 9);
  // Filled with 5 so that the zeros in the result must have been written by the call, unlike the
  // plain list, which keeps its old values.
  std::vector<std::int32_t> table(8, 5);
  PQKurveUketabell(2, k, 2, 4, table, calendar({52}));
  // The four weeks of module 1 come first, then those of module 2. Curve 2 is valid to week 9 but
  // is cut at week 4.
  EXPECT_EQ(table, (std::vector<std::int32_t>{0, 0, 2, 2, 0, 1, 1, 0}));
}

}  // namespace
}  // namespace vardolin
