// Pump energy factor, FLOWCON, PLANT and the column builders against
// hand-computed numbers.
#include "hydro/curves/plant_segments.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/pq_curve_builder.hpp"
#include "util/currency/currency.hpp"

namespace vardolin {
namespace {

// Two points make the level a straight line in the volume, so it can be worked out by hand: volume
// 50 on 0..100 with levels 100..110 gives 105.
Magasinkurve level_curve(float vol0, float vol1, float kote0, float kote1) {
  Magasinkurve k;
  k.nPkt = 2;
  k.Vol.allocate_extents({2});
  k.Kote.allocate_extents({2});
  k.Vol(1) = vol0;
  k.Vol(2) = vol1;
  k.Kote(1) = kote0;
  k.Kote(2) = kote1;
  return k;
}

// The pump triple table (pump module, upper, lower reservoir) of the pumps.
PArray<std::int32_t, 2> triples(const std::vector<std::array<std::int32_t, 3>>& pumps) {
  PArray<std::int32_t, 2> t;
  t.allocate_extents({3, static_cast<std::int32_t>(pumps.size())});
  // One column per pump, one row per member of the triple; the table counts from 1 and the C++
  // arrays from 0.
  for (std::int32_t p = 1; p <= t.extent(2); ++p)
    for (std::int32_t i = 1; i <= 3; ++i) t(i, p) = pumps[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(i - 1)];
  return t;
}

// One coefficient set (x, y, z).
PArray<float, 2> coefficients(float x, float y, float z) {
  PArray<float, 2> k;
  k.allocate_extents({3, 1});
  k(1, 1) = x;
  k(2, 1) = y;
  k(3, 1) = z;
  return k;
}

// The expected factor is r * z / ((H * y + x) * s), where H is the upper level minus the lower
// one. With x = 2, y = 0.01, z = 5, r = 2, s = 4 and H = 100 this is 10 / ((1 + 2) * 4) = 10 / 12.
struct PumpCase {
  const char* what;
  float x, y, z, r, s;
  // The upper curve starts at upper_kote0 and rises 20 m over 100 Mm3, so a volume of 25 adds 5 m.
  float upper_kote0, upper_volume;
  float expected;
};

TEST(HydroPlantSegments, PumpEnergyFactorFromTheLiftingHeight) {
  // Lower reservoir (module 1): level 100..110 over 0..100 Mm3, volume 50 ->
  // level 105; the upper reservoir (module 2) rises by 20 m over 0..100 Mm3.
  const std::vector<std::int32_t> sett{1};
  const PumpCase cases[] = {
      // upper level 200 + 5 = 205, H = 100, D = (100 * 0.01 + 2) * 1 = 3.
      {"factor r z / D", 2.0f, 0.01f, 5.0f, 1.0f, 1.0f, 200.0f, 25.0f, 5.0f / 3.0f},
      // r = 2, s = 4: 2 * 5 / 12.
      {"both scales", 2.0f, 0.01f, 5.0f, 2.0f, 4.0f, 200.0f, 25.0f, 10.0f / 12.0f},
      // H * y + x = 100 * 0.01 - 1 = 0.
      {"zero denominator gives 0", -1.0f, 0.01f, 5.0f, 1.0f, 1.0f, 200.0f, 25.0f, 0.0f},
      // Upper level 100 + 5 = 105 equals the lower: r z / (x s) = 2 * 5 / 8.
      {"equal levels", 2.0f, 0.5f, 5.0f, 2.0f, 4.0f, 100.0f, 25.0f, 10.0f / 8.0f},
  };
  for (const PumpCase& c : cases) {
    std::vector<Magasinkurve> kurver;
    kurver.push_back(level_curve(0, 100, 100, 110));
    kurver.push_back(level_curve(0, 100, c.upper_kote0, c.upper_kote0 + 20));
    const std::vector<float> volum{50.0f, c.upper_volume};
    // The result starts at -9 so that the case expecting 0 proves the value was written, not just
    // left alone.
    std::vector<float> resultat{-9.0f};
    BeregnEnergiekvivalent(1, 1, c.r, c.s, triples({{1, 2, 1}}), sett, coefficients(c.x, c.y, c.z), kurver, volum,
                           resultat);
    EXPECT_FLOAT_EQ(resultat[0], c.expected) << c.what;
  }
}

// Only one reservoir exists. The first pump has it as both upper and lower end, the second names
// module 5 beyond the list. The second must get 0 without disturbing the result of the first.
TEST(HydroPlantSegments, PumpNamingAMissingModuleGetsZero) {
  std::vector<Magasinkurve> kurver;
  kurver.push_back(level_curve(0, 100, 100, 110));
  const std::vector<std::int32_t> sett{1, 1};
  const std::vector<float> volum{40.0f};
  std::vector<float> resultat{-1.0f, -1.0f};
  BeregnEnergiekvivalent(1, 2, 1.0f, 1.0f, triples({{1, 1, 1}, {1, 5, 1}}), sett, coefficients(2, 0.5f, 5),
                         kurver, volum, resultat);
  EXPECT_FLOAT_EQ(resultat[0], 2.5f);  // H = 0: 5 / 2
  EXPECT_EQ(resultat[1], 0.0f);        // upper module 5 does not exist
}

// Collects what one FLOWCON call changes. The right-hand side is 100 throughout, so a subtraction
// shows up in the row it hit, and the count starts at -1 to show that it was set.
struct FlowRun {
  std::vector<float> bredde, minflyt;
  std::vector<double> rhs = std::vector<double>(20, 100.0);
  std::int32_t antall = -1;
  std::int32_t status = 0;
  std::string output;
};

// Runs FLOWCON for a single module with one-element flow lists. The widths are taken by value
// because the call may change them, and the minimum flows start at -1 so that an expected 0 is
// known to have been written. The switch behold is on at -1 and off at 0.
FlowRun flowcon(float Q, float f1, float f2, float f3, std::vector<float> bredde, bool keep = false) {
  FlowRun r;
  r.bredde = std::move(bredde);
  r.minflyt.assign(r.bredde.size(), -1.0f);
  const std::vector<float> q{Q}, F1{f1}, F2{f2}, F3{f3};
  const std::vector<std::int32_t> behold{keep ? -1 : 0};
  // Errors are told by a console line as well as by the status, so the output is kept for
  // comparison.
  testing::internal::CaptureStdout();
  // Module 1, period 2, row offset 3, stride 10: right-hand side row 13.
  FLOWCON(1, 2, 3, q, F1, F2, F3, r.bredde, r.minflyt, r.rhs, 10, static_cast<std::int32_t>(r.bredde.size()),
          r.antall, behold, r.status);
  r.output = testing::internal::GetCapturedStdout();
  return r;
}

// The required flow is max(F3 - F2, F1) = max(0, 3) = 3 and fills the segments from the first: 2
// in the first, 1 in the second, 0 in the third. The maximum discharge 6 equals the total width,
// so the widths stay as given.
TEST(HydroPlantSegments, FlowconSpreadsTheRequiredFlowOverTheSegments) {
  const FlowRun r = flowcon(6.0f, 3.0f, 1.0f, 1.0f, {2, 2, 2});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.minflyt, (std::vector<float>{2, 1, 0}));
  EXPECT_EQ(r.bredde, (std::vector<float>{2, 2, 2}));
  EXPECT_EQ(r.antall, 3);
  // Row 13 counts from 1, so it is element 12 here.
  EXPECT_DOUBLE_EQ(r.rhs[12], 99.0);  // F3 taken off row 13
  EXPECT_EQ(r.output, "");
  // R = max(F3 - F2, F1) = 4 - 1 = 3 with F1 = 0.5.
  EXPECT_EQ(flowcon(6.0f, 0.5f, 1.0f, 4.0f, {2, 2, 2}).minflyt, (std::vector<float>{2, 1, 0}));
  // No requirement: every minimum flow 0.
  EXPECT_EQ(flowcon(6.0f, 0.0f, 0.0f, 0.0f, {2, 2, 2}).minflyt, (std::vector<float>{0, 0, 0}));
}

// With F2 and F3 at 0 the required flow is F1. It may pass the maximum discharge 3 by a rounding
// error such as 1e-6, but 1e-4 is too much. The console line ends with the module and the period
// of the call.
TEST(HydroPlantSegments, FlowconRequiredFlowLimit) {
  const FlowRun small = flowcon(3.0f, 3.0f + 1e-6f, 0.0f, 0.0f, {2, 2, 2});
  EXPECT_EQ(small.status, 0);
  EXPECT_EQ(small.output, "");
  const FlowRun large = flowcon(3.0f, 3.0f + 1e-4f, 0.0f, 0.0f, {2, 2, 2});
  EXPECT_EQ(large.status, 1);
  EXPECT_EQ(large.antall, 3);
  EXPECT_EQ(large.output, "  ****** ERROR IN FLOWCON ******  1 2\n");
}

TEST(HydroPlantSegments, FlowconFitsTheSegmentsToTheMaximumDischarge) {
  // Capacity 3 over 2, 2, 2: the second segment is cut to 1.
  const FlowRun cut = flowcon(3.0f, 0.0f, 0.0f, 0.0f, {2, 2, 2});
  // The first segment uses 2 of the 3, which leaves 1 for the second. The third keeps its width of
  // 2 but is no longer counted, so the widths are valid only up to the count.
  EXPECT_EQ(cut.bredde, (std::vector<float>{2, 1, 2}));
  EXPECT_EQ(cut.antall, 2);
  const FlowRun kept = flowcon(3.0f, 0.0f, 0.0f, 0.0f, {2, 2, 2}, true);
  // With the switch on, the number of segments stays 3 and the surplus one gets width 0 instead of
  // being left out of the count.
  EXPECT_EQ(kept.bredde, (std::vector<float>{2, 1, 0}));
  EXPECT_EQ(kept.antall, 3);
  // 0.05 of capacity left widens the last segment.
  const FlowRun rest = flowcon(6.05f, 0.0f, 0.0f, 0.0f, {2, 2, 2});
  EXPECT_EQ(rest.status, 0);
  // The widths add up to 6, and the remaining 0.05 goes onto the last one: 2 + 0.05 = 2.05.
  EXPECT_NEAR(rest.bredde[2], 2.05f, 1e-6f);
  // 1 left is an error.
  const FlowRun over = flowcon(7.0f, 0.0f, 0.0f, 0.0f, {2, 2, 2});
  EXPECT_EQ(over.status, 1);
  EXPECT_EQ(over.antall, 3);
  EXPECT_EQ(over.output, " Maks. vannf|ring > stasjonskapasitet i FLOWCON\n");
}

TEST(HydroPlantSegments, FlowconRequiredFlowBeyondTheSegments) {
  // 3 required over 1 + 1: 1 left is more than 0.1.
  const FlowRun over = flowcon(5.0f, 3.0f, 0.0f, 0.0f, {1, 1});
  EXPECT_EQ(over.status, 1);
  // The maximum discharge 5 is also beyond the total width 2, yet only the line about the required
  // flow is printed.
  EXPECT_EQ(over.output, " QP > stasjonskapasitet i FLOWCON\n");
  // 2.05 over 1 + 1: the last segment takes the 0.05.
  const FlowRun small = flowcon(2.1f, 2.05f, 0.0f, 0.0f, {1, 1});
  EXPECT_EQ(small.status, 0);
  // The widths must end up adding to the maximum discharge 2.1, so the last one becomes 2.1 - 1 =
  // 1.1, more than the required flow alone would need.
  EXPECT_NEAR(small.bredde[1], 1.1f, 1e-6f);
  EXPECT_EQ(small.antall, 2);
  // A module outside the lists is refused.
  std::vector<float> b{1}, m{0};
  std::vector<double> rhs(4, 0.0);
  std::int32_t antall = 0, status = 0;
  const std::vector<float> one{1};
  // The capture only keeps the message out of the test log; its text is not compared.
  testing::internal::CaptureStdout();
  FLOWCON(2, 1, 1, one, one, one, one, b, m, rhs, 1, 1, antall, {}, status);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1);
}

// Power comes first and flow second; swapping them would turn the slopes upside down.
PQKurve pq(const std::vector<float>& mw, const std::vector<float>& m3s) { return test::pq_curve(mw, m3s); }

// A width is the step in flow times q, and a slope is the step in power times r divided by that
// width, with the first segment starting at the origin. The points (5, 10) and (15, 25) give
// widths 5 and 10 and slopes 10 / 5 = 2 and 15 / 10 = 1.5. With q = 2 and r = 3 the first slope is
// 30 / 10 = 3. The extra width p is left out of the slope: the width becomes 5 + 3 = 8 but the
// slope stays 2.
TEST(HydroPlantSegments, PlantSegmentsOfACurve) {
  struct Case {
    const char* what;
    std::vector<float> mw, m3s;
    float p, q, r;
    std::vector<float> widths, slopes;
  } cases[] = {
      {"unit scales", {10, 25}, {5, 15}, 0, 1, 1, {5, 10}, {2, 1.5f}},
      {"scaled: widths x2, steps x3", {10, 25}, {5, 15}, 0, 2, 3, {10, 20}, {3, 2.25f}},
      {"extra width on the first segment", {10, 25}, {5, 15}, 3, 1, 1, {8, 10}, {2, 1.5f}},
      {"no points: only the extra width", {}, {}, 2, 1, 1, {2, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<float> widths(2, 0.0f), slopes(2, 0.0f);
    std::int32_t status = 0;
    PLANT(pq(c.mw, c.m3s), c.p, slopes, widths, c.q, c.r, status);
    EXPECT_EQ(status, 0) << c.what;
    EXPECT_EQ(widths, c.widths) << c.what;
    EXPECT_EQ(slopes, c.slopes) << c.what;
  }
}

// A slope needs a width to divide by, so PLANT stops at the first segment whose flow does not rise
// and prints its number. In the first curve this is segment 1, from flow 0 to 0; in the second it
// is segment 3, from 5 to 5.
TEST(HydroPlantSegments, PlantStopsAtASegmentWithoutWidth) {
  std::vector<float> widths(3, 0.0f), slopes(3, 0.0f);
  std::int32_t status = 0;
  testing::internal::CaptureStdout();
  PLANT(pq({0, 5, 5}, {0, 5, 5}), 0, slopes, widths, 1, 1, status);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "  ***** ERROR IN PLANT **** 1\n");
  EXPECT_EQ(status, 1);
  testing::internal::CaptureStdout();
  // The first call left the status at 1, so it is cleared to make the second result count.
  status = 0;
  PLANT(pq({2, 5, 5}, {1, 5, 5}), 0, slopes, widths, 1, 1, status);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "  ***** ERROR IN PLANT **** 3\n");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(widths[1], 4.0f);  // what was written before the stop stays
}

// The columns lie one after the other in shared arrays: Start gives the 1-based position of a
// column's first element and elementer_i its length. The flag picks the coefficients, otherwise
// the values are returned.
std::vector<float> column_values(const Kolonneliste& l, std::int32_t j, bool koeff) {
  std::vector<float> out;
  const std::int32_t first = l.Start[static_cast<std::size_t>(j - 1)];
  for (std::int32_t e = first; e < first + l.elementer_i(j); ++e)
    out.push_back(koeff ? l.Koeff[static_cast<std::size_t>(e - 1)] : l.Verdi[static_cast<std::size_t>(e - 1)]);
  return out;
}

TEST(HydroPlantSegments, ColumnBuildersAppendTheirColumns) {
  // The filler coefficient is the global currency value, so it is reset first and then read rather
  // than written as a number.
  reset_currency();
  const float fill = Valutaenhet.value;  // 70 by default
  Kolonneliste l;
  LagFlytsegmentkolonne(l, 7, 0.0f, 2.0f, nullptr, 1.0f);  // no flow, no column
  EXPECT_EQ(l.kolonner(), 0);
  LagFlytsegmentkolonne(l, 7, 4.0f, 2.0f, nullptr, 1.0f);
  const Faktortrinn trinn{1, 0.8f};
  LagFlytsegmentkolonne(l, 8, 4.0f, 2.0f, &trinn, 0.5f);
  ASSERT_EQ(l.kolonner(), 2);
  EXPECT_EQ(l.Type[0], 3);
  // A column with one real entry is padded to two by the filler coefficient with value 0.1.
  EXPECT_EQ(column_values(l, 1, true), (std::vector<float>{2.0f, fill}));
  EXPECT_EQ(column_values(l, 1, false), (std::vector<float>{4.0f, 0.1f}));
  // The step adds an entry of its own, 0.5 * 0.8 = 0.4, ahead of the flow 4. The column then has
  // two entries and needs no filler.
  EXPECT_EQ(column_values(l, 2, false), (std::vector<float>{0.4f, 4.0f}));

  Kolonneliste m;
  LagMinMaksKolonne(m, 1, 5.0f, 5.0f, 1.0f, 2.0f, false);  // g lowered to max(4.9, 4.95)
  LagMinMaksKolonne(m, 2, 0.0f, 0.0f, 1.0f, 2.0f, false);  // nothing
  LagMinMaksKolonne(m, 3, 0.0f, 0.0f, 1.0f, 2.0f, true);   // an empty column
  LagMinMaksKolonne(m, 4, 3.0f, 0.0f, 1.0f, 2.0f, false);  // missing maximum = 3.1
  // Four calls give three columns, so column 2 below comes from the third call and column 3 from
  // the fourth.
  ASSERT_EQ(m.kolonner(), 3);
  EXPECT_EQ(column_values(m, 1, true), (std::vector<float>{-1.0f, 2.0f}));
  EXPECT_FLOAT_EQ(column_values(m, 1, false)[0], 4.95f);
  // The second entry is what remains up to the maximum: 5 - 4.95 = 0.05.
  EXPECT_NEAR(column_values(m, 1, false)[1], 0.05f, 1e-6f);
  EXPECT_EQ(column_values(m, 2, true), (std::vector<float>{2.0f, fill}));
  EXPECT_EQ(column_values(m, 2, false), (std::vector<float>{0.0f, 0.1f}));
  EXPECT_NEAR(column_values(m, 3, false)[1], 0.1f, 1e-6f);

  Kolonneliste s;
  LagStasjonskolonne(s, 1, 2, 1, 1.0f, 3.0f, 5.0f, 1.0f, 2.0f, 3.0f);
  LagStasjonskolonne(s, 2, 0, 2, 1.0f, 3.0f, 5.0f, 1.0f, 2.0f, 3.0f);
  LagStasjonskolonne(s, 3, 1, 1, 1.0f, 3.0f, 3.0f, 1.0f, 2.0f, 3.0f);
  // The limits 1, 3 and 5 become widths: 1, 3 - 1 = 2 and 5 - 3 = 2.
  EXPECT_EQ(column_values(s, 1, false), (std::vector<float>{1.0f, 2.0f, 2.0f}));
  EXPECT_EQ(s.Nedre[1], 1.0f);
  EXPECT_EQ(column_values(s, 2, false), (std::vector<float>{3.0f}));
  EXPECT_EQ(column_values(s, 3, true), (std::vector<float>{-1.0f, 2.0f}));

  Kolonneliste g;
  // Segment 1: minimum 2, maximum 5, v C E = 2: (-12, 2) and (-2, 3);
  // segment 2: no minimum, v C E = 4: (-4, 3); k + 1 = 3 entries.
  LagSegmentkolonne(g, 9, 2, std::vector<float>{2, 0}, std::vector<float>{5, 3}, std::vector<float>{1, 2}, 1.0f,
                    2.0f, 10.0f);
  // The minimum part of segment 1 carries the extra 10 in its coefficient, -(2 + 10) = -12, and
  // the rest of the segment, 5 - 2 = 3, only -2.
  EXPECT_EQ(column_values(g, 1, true), (std::vector<float>{-12.0f, -2.0f, -4.0f}));
  EXPECT_EQ(column_values(g, 1, false), (std::vector<float>{2.0f, 3.0f, 3.0f}));
  LagSegmentkolonne(g, 9, 2, std::vector<float>{0, 0}, std::vector<float>{5, 3}, std::vector<float>{1, 2}, 1.0f,
                    2.0f, 10.0f);
  // Without minimum flows there are just two real entries, so the filler takes the third place and
  // the column length stays the same.
  EXPECT_EQ(column_values(g, 2, true), (std::vector<float>{-2.0f, -4.0f, fill}));
}

TEST(HydroPlantSegments, PairColumnsCouplingRowsAndTwoSegments) {
  Kolonneliste t;
  LagToSegmentkolonner(t, std::vector<std::int32_t>{2}, std::vector<float>{0, 10}, std::vector<float>{0, 0.05f},
                       std::vector<float>{0, 3}, 2.0f, 0.5f);
  ASSERT_EQ(t.kolonner(), 2);
  EXPECT_EQ(t.Kode, (std::vector<std::int32_t>{100, 101}));
  EXPECT_EQ(t.Koeff, (std::vector<float>{-3.0f, 3.0f}));
  // The index 2 picks the second element of the lists: 10 - 0.05 = 9.95.
  EXPECT_FLOAT_EQ(t.Verdi[0], 9.95f);
  EXPECT_FLOAT_EQ(t.Verdi[1], 0.1f);

  Kolonneliste k;
  LagKoblingsrader(k, std::vector<std::int32_t>{-1, 0, -1}, std::vector<std::int32_t>{1, 2, 3},
                   std::vector<std::int32_t>{4, 5, 6}, std::vector<float>{5, 5, 1}, std::vector<float>{2, 2, 2}, 3.0f,
                   2.0f);
  ASSERT_EQ(k.kolonner(), 2);
  // The middle row has its switch at 0 and is skipped, so the codes go from 1 to 3.
  EXPECT_EQ(k.Kode, (std::vector<std::int32_t>{1, 3}));
  // The first row has 3 * 2 = 6 and keeps its bound 5, which is above 2. In the last row the bound
  // 1 is below 2, so it is raised to 2 and the coefficient becomes a thousand times larger.
  EXPECT_EQ(k.Koeff, (std::vector<float>{6.0f, 6000.0f}));
  EXPECT_EQ(k.Nedre, (std::vector<float>{5.0f, 2.0f}));

  Kolonneliste p;
  std::vector<std::int32_t> rader{0, 0};
  LagParvisKolonner(p, rader, std::vector<std::int32_t>{2, 1, 2}, std::vector<float>{1, 2, 3}, 10.0f);
  EXPECT_EQ(p.kolonner(), 6);
  // The columns are ordered by group, not by input position: the second input, 2 * 10, belongs to
  // group 1 and comes first, followed by 10 and 30 of group 2. An input gives two columns with the
  // same coefficient.
  EXPECT_EQ(p.Koeff, (std::vector<float>{20, 20, 10, 10, 30, 30}));
  EXPECT_EQ(rader, (std::vector<std::int32_t>{-200, -200}));
}

// Mode 1 uses its own lists in step 1 and mode 2 in step 4, the value passed after the step. In
// their other steps here both fall back on the general lists and the number 99. Mode 0 writes
// nothing, so the start values 0 and -1 remain.
TEST(HydroPlantSegments, IndexListsByModeAndStep) {
  Indekstabeller t;
  t.Liste1 = {std::vector<std::int32_t>{1, 2}, std::vector<std::int32_t>{3, 4}};
  t.Liste2 = {std::vector<std::int32_t>{5, 6}, std::vector<std::int32_t>{7, 8}};
  t.Tall = {11, 12};
  const std::vector<std::int32_t> g1{90, 91}, g2{92, 93};
  struct Case {
    std::int32_t modus, steg;
    std::vector<std::int32_t> u1, u2;
    std::int32_t tall;
  } cases[] = {
      {1, 1, {1, 2}, {5, 6}, 11}, {1, 2, {90, 91}, {92, 93}, 99}, {2, 4, {3, 4}, {7, 8}, 12},
      {2, 1, {90, 91}, {92, 93}, 99}, {0, 1, {0, 0}, {0, 0}, -1},
  };
  for (const Case& c : cases) {
    t.Modus = c.modus;
    std::vector<std::int32_t> u1(2, 0), u2(2, 0);
    std::int32_t tall = -1;
    VelgIndekslister(t, c.steg, 4, 2, g1, g2, 99, u1, u2, tall);
    EXPECT_EQ(u1, c.u1) << c.modus << " " << c.steg;
    EXPECT_EQ(u2, c.u2);
    EXPECT_EQ(tall, c.tall);
  }
}

}  // namespace
}  // namespace vardolin
