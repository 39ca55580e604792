// Reservoir ramping limits: the unit conversion of every accepted unit with
// and without sequential load periods, the refusal of a unit in the wrong
// letter case, the missing-week marker, the completion of the weeks not
// given (constant and piecewise linear), the level-to-volume slope and the
// check's removal of entries for modules that do not exist. Expected values
// are worked by hand from a reservoir curve rising 2 Mm3 per m.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "restrictions/constraints/reservoir_data.hpp"

namespace vardolin {
namespace {

constexpr std::int32_t kWeeks = 12;

// Levels 100..110 m over volumes 0..20 Mm3: 2 Mm3 per m everywhere.
Magasinkurve curve(std::vector<float> levels = {100.0F, 110.0F}, std::vector<float> volumes = {0.0F, 20.0F}) {
  Magasinkurve k;
  k.nPkt = static_cast<std::int32_t>(levels.size());
  k.Kote.allocate_extents({k.nPkt});
  k.Vol.allocate_extents({k.nPkt});
  for (std::int32_t i = 1; i <= k.nPkt; ++i) {
    k.Kote(i) = levels[static_cast<std::size_t>(i - 1)];
    k.Vol(i) = volumes[static_cast<std::size_t>(i - 1)];
  }
  return k;
}

MagasinRampingPost post(std::string unit, bool only_end = true, bool piecewise = false) {
  MagasinRestriksjonsdata d;
  d.AntMagasinRamping = 1;
  AllokerMagasinRamping(d, kWeeks, true);
  MagasinRampingPost p = std::move(d.Ramping[0]);
  p.UnitResRamp = std::move(unit);
  p.OnlyRestEnd = only_end;
  p.PiecewiseLinear = piecewise;
  return p;
}

constexpr float kReserve = 50.0F;  // the module's maximum volume, taken for a free side
constexpr float kLevel = 105.0F;   // reference level inside the curve

TEST(RestrictionsRamping, MarkerIsTheAgreedBitPattern) {
  EXPECT_EQ(std::bit_cast<std::uint32_t>(kRampingIkkeGitt), 0xC9405A69U);
  const MagasinRampingPost p = post("Mm3/h");
  EXPECT_TRUE(p.OnlyRestEnd);
  EXPECT_EQ(p.MaxResRamp.extent(1), kWeeks);
  for (float v : p.MaxResRamp) EXPECT_EQ(v, kRampingIkkeGitt);
}

// One limit given for week 1 (up v, down v / 2): what every unit becomes.
struct UnitCase {
  const char* unit;
  bool sequential;
  bool only_end;
  float given;
  const char* unit_after;
  bool only_end_after;
  float up_after;  // worked by hand; down is half of it
};

class UnitConversion : public testing::TestWithParam<UnitCase> {};

TEST_P(UnitConversion, ConvertsToVolumePerHourOrWeek) {
  const UnitCase& c = GetParam();
  MagasinRampingPost p = post(c.unit, c.only_end);
  p.MaxResRamp(1, 1) = c.given;
  p.MaxResRamp(1, 2) = c.given / 2.0F;
  const Magasinkurve k = curve();
  OmregnMagasinRamping(p, kWeeks, c.sequential, kReserve, kLevel, k);
  EXPECT_EQ(p.UnitResRamp, c.unit_after);
  EXPECT_EQ(p.OnlyRestEnd, c.only_end_after);
  for (std::int32_t w = 1; w <= kWeeks; ++w) {
    EXPECT_FLOAT_EQ(p.MaxResRamp(w, 1), c.up_after) << "week " << w;
    EXPECT_FLOAT_EQ(p.MaxResRamp(w, 2), c.up_after / 2.0F) << "week " << w;
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryUnit, UnitConversion,
    testing::Values(
        // Mm3 per hour: kept per hour with sequential periods (every period
        // bound), per week (x 168) without them.
        UnitCase{"Mm3/h", false, true, 0.1F, "Mm3/week", true, 16.8F},
        UnitCase{"Mm3/h", true, true, 0.1F, "Mm3/h", false, 0.1F},
        // m per hour: 0.5 m x 2 Mm3/m = 1 Mm3 an hour, 168 a week.
        UnitCase{"m/h", true, true, 0.5F, "Mm3/h", false, 1.0F},
        UnitCase{"m/h", false, true, 0.5F, "Mm3/week", true, 168.0F},
        // cm per hour: 50 cm = 0.5 m.
        UnitCase{"cm/h", true, false, 50.0F, "Mm3/h", false, 1.0F},
        UnitCase{"cm/h", false, false, 50.0F, "Mm3/week", false, 168.0F},
        // Mm3 per week: stays weekly unless every period is bound in a
        // sequential run, then per hour (3 / 168).
        UnitCase{"Mm3/week", false, false, 3.0F, "Mm3/week", false, 3.0F},
        UnitCase{"Mm3/week", true, true, 3.0F, "Mm3/week", true, 3.0F},
        UnitCase{"Mm3/week", true, false, 3.0F, "Mm3/h", false, 0.017857143F},
        // m per week: 2 m = 4 Mm3.
        UnitCase{"m/week", false, true, 2.0F, "Mm3/week", true, 4.0F},
        UnitCase{"m/week", true, false, 2.0F, "Mm3/h", false, 0.023809524F},
        // cm per week: 50 cm on 2 Mm3/m = 1 Mm3 a week.
        UnitCase{"cm/week", false, true, 50.0F, "Mm3/week", true, 1.0F},
        UnitCase{"cm/week", true, true, 50.0F, "Mm3/week", true, 1.0F}));

// Completion of the weeks not given; the unit Mm3/week in a run without
// sequential periods leaves the values as completed.
struct FillCase {
  const char* what;
  bool piecewise;
  std::vector<std::vector<float>> given;  // {week, up, down}; kRampingIkkeGitt leaves a side out
  std::vector<float> up;                  // weeks 1..kWeeks after the check
  std::vector<float> down;
};

class Completion : public testing::TestWithParam<FillCase> {};

TEST_P(Completion, FillsEveryWeek) {
  const FillCase& c = GetParam();
  MagasinRampingPost p = post("Mm3/week", true, c.piecewise);
  for (const auto& g : c.given) {
    const auto w = static_cast<std::int32_t>(g[0]);
    p.MaxResRamp(w, 1) = g[1];
    p.MaxResRamp(w, 2) = g[2];
  }
  OmregnMagasinRamping(p, kWeeks, false, kReserve, kLevel, curve());
  for (std::int32_t w = 1; w <= kWeeks; ++w) {
    EXPECT_FLOAT_EQ(p.MaxResRamp(w, 1), c.up[static_cast<std::size_t>(w - 1)]) << c.what << " week " << w;
    EXPECT_FLOAT_EQ(p.MaxResRamp(w, 2), c.down[static_cast<std::size_t>(w - 1)]) << c.what << " week " << w;
  }
}

constexpr float M = kRampingIkkeGitt;
std::vector<float> all(float v) { return std::vector<float>(kWeeks, v); }

INSTANTIATE_TEST_SUITE_P(
    Weeks, Completion,
    testing::Values(
        FillCase{"week 1 only, constant", false, {{1, 2, 1}}, all(2), all(1)},
        FillCase{"nothing given", false, {}, all(-1), all(-1)},
        FillCase{"nothing given, piecewise", true, {}, all(-1), all(-1)},
        // Up 3 in week 1, down never given: down is free opposite a bound
        // up side and takes the module's maximum volume.
        FillCase{"one side only", false, {{1, 3, M}}, all(3), all(kReserve)},
        FillCase{"weeks 1 and 11, piecewise",
                 true,
                 {{1, 4, M}, {11, 14, M}},
                 {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 14},
                 all(kReserve)},
        FillCase{"weeks 1 and 11, constant",
                 false,
                 {{1, 4, 1}, {11, 14, 2}},
                 {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 14, 14},
                 {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2}},
        // A free week 1 before a bound week 5 interpolates from the maximum
        // volume: 50 - 40 x i / 4; the down side, free throughout, takes
        // the maximum volume in every week whose up side is bound.
        FillCase{"from free to bound, piecewise",
                 true,
                 {{1, -1, -1}, {5, 10, -1}},
                 {-1, 40, 30, 20, 10, 10, 10, 10, 10, 10, 10, 10},
                 {-1, kReserve, kReserve, kReserve, kReserve, kReserve, kReserve, kReserve, kReserve, kReserve,
                  kReserve, kReserve}},
        // Both ends free: the weeks between stay free.
        FillCase{"free to free, piecewise",
                 true,
                 {{1, -1, 2}, {4, -1, 2}},
                 {kReserve, kReserve, kReserve, kReserve, kReserve, kReserve, kReserve, kReserve, kReserve, kReserve,
                  kReserve, kReserve},
                 {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
        // A later week's value wins from that week on.
        FillCase{"change in week 4, constant",
                 false,
                 {{1, 2, 1}, {4, 6, -1}},
                 {2, 2, 2, 6, 6, 6, 6, 6, 6, 6, 6, 6},
                 {1, 1, 1, kReserve, kReserve, kReserve, kReserve, kReserve, kReserve, kReserve, kReserve,
                  kReserve}}));

TEST(RestrictionsRamping, NoWeekKeepsTheMarker) {
  MagasinRampingPost p = post("cm/h", true, true);
  p.MaxResRamp(3, 1) = 20.0F;
  p.MaxResRamp(7, 2) = 10.0F;
  OmregnMagasinRamping(p, kWeeks, true, kReserve, kLevel, curve());
  for (float v : p.MaxResRamp) EXPECT_NE(v, kRampingIkkeGitt);
}

// One value in m through the reservoir curve.
TEST(RestrictionsRamping, LevelToVolume) {
  struct Case {
    const char* what;
    Magasinkurve k;
    float level;
    float value;
    float expected;
  };
  const Case cases[] = {
      {"rising curve", curve(), 105.0F, 1.5F, 3.0F},
      {"second segment", curve({100, 104, 110}, {0, 4, 34}), 105.0F, 1.0F, 5.0F},
      {"level on a point takes the first segment", curve({100, 104, 110}, {0, 4, 34}), 104.0F, 1.0F, 1.0F},
      {"equal levels passed over", curve({100, 100, 110}, {0, 7, 27}), 100.0F, 1.0F, 2.0F},
      {"no points", Magasinkurve{}, 105.0F, 1.0F, -1.0F},
      {"level above the curve", curve(), 120.0F, 1.0F, -1.0F},
      {"flat volume", curve({100, 110}, {5, 5}), 105.0F, 1.0F, -1.0F},
      {"falling volume kept", curve({100, 110}, {20, 0}), 105.0F, 1.0F, 1.0F},
      {"zero not touched", curve(), 105.0F, 0.0F, 0.0F},
      {"negative not touched", Magasinkurve{}, 105.0F, -1.0F, -1.0F},
  };
  for (const Case& c : cases) {
    float v = c.value;
    HoydeTilVolumRamping(c.level, c.k, v);
    EXPECT_FLOAT_EQ(v, c.expected) << c.what;
  }
}

// The check: a unit that differs from the accepted ones only in letter
// case is refused, and the check ends there.
TEST(RestrictionsRamping, WrongCaseRefused) {
  const char* wrong[] = {"MM3/H", "mm3/h", "M/WEEK", "CM/H", "Mm3/W", "Mm3 /h"};
  for (const char* unit : wrong) {
    MagasinRestriksjonsdata d;
    d.BrukMagasinRamping = true;
    d.AntMagasinRamping = 2;
    AllokerMagasinRamping(d, kWeeks, true);
    d.BrukMagasinRamping = true;
    d.ramping(1).ModulNr = 7;
    d.ramping(1).UnitResRamp = unit;
    d.ramping(2).ModulNr = 7;
    d.ramping(2).MaxResRamp(1, 1) = 1.0F;
    const std::vector<std::int32_t> numbers{7};
    const std::vector<std::int32_t> positions{0, 1};
    const std::vector<float> maks{kReserve};
    Magasinkurvesett set;
    int status = 0;
    testing::internal::CaptureStdout();
    KontrollerMagasinRamping(d, 1, kWeeks, numbers, positions, maks, set, true, true, status);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1) << unit;
    EXPECT_EQ(out, " Error. Unit is not excepted on:  7\n") << unit;
    // The entry after the bad one is not converted.
    EXPECT_EQ(d.ramping(2).MaxResRamp(2, 1), kRampingIkkeGitt) << unit;
  }
}

TEST(RestrictionsRamping, CheckMatchesConvertsAndRemoves) {
  // Modules 11, 22, 33 (indices 1..3) at positions 3, 1, 2 of the module
  // order. Entries: 22 (cm/week), 99 (no such module), 33 (Mm3/h).
  MagasinRestriksjonsdata d;
  d.BrukMagasinRamping = true;
  d.AntMagasinRamping = 3;
  AllokerMagasinRamping(d, kWeeks, true);
  d.BrukMagasinRamping = true;
  d.ramping(1).ModulNr = 22;
  d.ramping(1).UnitResRamp = "cm/week";
  d.ramping(1).MaxResRamp(1, 1) = 50.0F;
  d.ramping(2).ModulNr = 99;
  d.ramping(3).ModulNr = 33;
  d.ramping(3).MaxResRamp(1, 2) = 0.5F;
  const std::vector<std::int32_t> numbers{11, 22, 33};
  const std::vector<std::int32_t> positions{0, 3, 1, 2};
  const std::vector<float> maks{10.0F, 20.0F, 30.0F};
  Magasinkurvesett set;
  set.Utlopskote.allocate_extents({3});
  set.Nominellfallhoyde.allocate_extents({3});
  set.Utlopskote(2) = 60.0F;
  set.Nominellfallhoyde(2) = 45.0F;  // reference level 105
  set.Magasinkurver = {Magasinkurve{}, curve(), Magasinkurve{}};
  int status = 0;
  testing::internal::CaptureStdout();
  KontrollerMagasinRamping(d, 3, kWeeks, numbers, positions, maks, set, false, true, status);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, " 99 do not exists in dataset\n");
  EXPECT_TRUE(d.BrukMagasinRamping);
  ASSERT_EQ(d.AntMagasinRamping, 2);
  EXPECT_EQ(d.MagasinRampingIndeks(1), 0);
  EXPECT_EQ(d.MagasinRampingIndeks(2), 1);
  EXPECT_EQ(d.MagasinRampingIndeks(3), 2);
  // Module 22: 50 cm a week = 1 Mm3; the free down side takes its 20.
  EXPECT_EQ(d.ramping(1).Modulindeks, 2);
  EXPECT_EQ(d.ramping(1).ModulPosisjon, 1);
  EXPECT_EQ(d.ramping(1).UnitResRamp, "Mm3/week");
  EXPECT_FLOAT_EQ(d.ramping(1).MaxResRamp(kWeeks, 1), 1.0F);
  EXPECT_FLOAT_EQ(d.ramping(1).MaxResRamp(kWeeks, 2), 20.0F);
  // Module 33 moved up to position 2: 0.5 Mm3/h down, 84 a week without
  // sequential periods; the free up side takes 30 x 168.
  EXPECT_EQ(d.ramping(2).ModulNr, 33);
  EXPECT_EQ(d.ramping(2).Modulindeks, 3);
  EXPECT_EQ(d.ramping(2).ModulPosisjon, 2);
  EXPECT_EQ(d.ramping(2).UnitResRamp, "Mm3/week");
  EXPECT_FLOAT_EQ(d.ramping(2).MaxResRamp(5, 2), 84.0F);
  EXPECT_FLOAT_EQ(d.ramping(2).MaxResRamp(5, 1), 5040.0F);
  // The position after the last valid entry is cleared.
  EXPECT_EQ(d.ramping(3).Modulindeks, 0);
  for (std::int32_t w = 1; w <= kWeeks; ++w) EXPECT_EQ(d.ramping(3).MaxResRamp(w, 1), -1.0F);
}

TEST(RestrictionsRamping, CheckWithoutAnyModuleSwitchesOff) {
  MagasinRestriksjonsdata d;
  d.BrukMagasinRamping = true;
  d.AntMagasinRamping = 1;
  AllokerMagasinRamping(d, kWeeks, true);
  d.BrukMagasinRamping = true;
  d.ramping(1).ModulNr = 5;
  const std::vector<std::int32_t> numbers{11};
  const std::vector<std::int32_t> positions{0, 1};
  Magasinkurvesett set;
  int status = 0;
  testing::internal::CaptureStdout();
  KontrollerMagasinRamping(d, 1, kWeeks, numbers, positions, {}, set, true, false, status);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // not the master: silent
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(d.BrukMagasinRamping);
  EXPECT_EQ(d.AntMagasinRamping, 0);
}

TEST(RestrictionsRamping, EarlierFailureSwitchesOff) {
  MagasinRestriksjonsdata d;
  d.BrukMagasinRamping = true;
  d.AntMagasinRamping = 1;
  AllokerMagasinRamping(d, kWeeks, true);
  d.BrukMagasinRamping = true;
  d.ramping(1).ModulNr = 11;
  const std::vector<std::int32_t> numbers{11};
  const std::vector<std::int32_t> positions{0, 1};
  Magasinkurvesett set;
  int status = 100;
  KontrollerMagasinRamping(d, 1, kWeeks, numbers, positions, {}, set, true, true, status);
  EXPECT_EQ(status, 100);
  EXPECT_FALSE(d.BrukMagasinRamping);
  EXPECT_EQ(d.AntMagasinRamping, 0);
}

// The handler of the two reservoir sections, value by value.
TEST(RestrictionsRamping, VariableHandler) {
  MagasinRestriksjonsdata d;
  d.AntMagasinRamping = 1;
  d.AntMagasinMin = 1;
  AllokerMagasinRamping(d, kWeeks, true);
  AllokerMagasinMin(d, true);
  d.GjeldendeRamping = 1;
  d.GjeldendeMin = 1;
  struct Case {
    Magasinseksjon section;
    const char* name;
    const char* value;
    bool fails;
  };
  const Case cases[] = {
      {Magasinseksjon::ramping, "MaxResRamp", "3, 7, 8", false},
      {Magasinseksjon::ramping, "MaxResRamp", "3 9", false},    // down keeps 8
      {Magasinseksjon::ramping, "MaxResRamp", "4,,5", false},   // null up stays the marker
      {Magasinseksjon::ramping, "MaxResRamp", "5", false},      // the week alone changes nothing
      {Magasinseksjon::ramping, "MaxResRamp", "", true},
      {Magasinseksjon::ramping, "MaxResRamp", "2.5 1 1", true},  // the week must be whole
      {Magasinseksjon::ramping, "MaxResRamp", "2 x 1", true},
      {Magasinseksjon::ramping, "UnitResRamp", "cm/week and some more text", false},
      {Magasinseksjon::ramping, "PiecewiseLinear", "T", false},
      {Magasinseksjon::ramping, "OnlyRestEnd", ".false.", false},
      {Magasinseksjon::ramping, "OnlyRestEnd", "yes", true},
      {Magasinseksjon::ramping, "StartRes_Min", "99", false},  // not a ramping name: ignored
      {Magasinseksjon::minimum, "StartRes_Min", "12.25", false},
      {Magasinseksjon::minimum, "StartResVal", "13", false},   // ignored
      {Magasinseksjon::minimum, "MaxResRamp", "1 1 1", false}, // ignored
      {Magasinseksjon::minimum, "StartRes_Min", "1e", true},
  };
  for (const Case& c : cases) {
    int status = 0;
    LesMagasinVariabel(d, c.section, c.name, c.value, status);
    EXPECT_EQ(status != 0, c.fails) << c.name << " = '" << c.value << "'";
  }
  const MagasinRampingPost& p = d.ramping(1);
  EXPECT_EQ(p.MaxResRamp(3, 1), 9.0F);
  EXPECT_EQ(p.MaxResRamp(3, 2), 8.0F);
  EXPECT_EQ(p.MaxResRamp(4, 1), kRampingIkkeGitt);
  EXPECT_EQ(p.MaxResRamp(4, 2), 5.0F);
  EXPECT_EQ(p.MaxResRamp(5, 1), kRampingIkkeGitt);
  EXPECT_EQ(p.MaxResRamp(1, 1), kRampingIkkeGitt);
  EXPECT_EQ(p.UnitResRamp, "cm/week and some mor");  // the first 20 characters
  EXPECT_TRUE(p.PiecewiseLinear);
  EXPECT_FALSE(p.OnlyRestEnd);
  EXPECT_EQ(d.minimum(1).StartRes_Min, 12.25F);
  // A status already set: nothing is read.
  int status = 39;
  LesMagasinVariabel(d, Magasinseksjon::minimum, "StartRes_Min", "1", status);
  EXPECT_EQ(status, 39);
  EXPECT_EQ(d.minimum(1).StartRes_Min, 12.25F);
}

TEST(RestrictionsRamping, MinimumStartValuesAtTheModuleIndex) {
  MagasinRestriksjonsdata d;
  d.AntMagasinMin = 3;
  AllokerMagasinMin(d, true);
  d.BrukMagasinMin = true;
  d.minimum(1).ModulNr = 30;
  d.minimum(1).StartRes_Min = 1.5F;
  d.minimum(2).ModulNr = 99;
  d.minimum(2).StartRes_Min = 2.5F;
  d.minimum(3).ModulNr = 10;
  d.minimum(3).StartRes_Min = 3.5F;
  // Modules 10, 20, 30 at indices 1..3, in module order 2, 3, 1: the
  // value of module 30 belongs at index 3 although its position is 1.
  const std::vector<std::int32_t> numbers{10, 20, 30};
  const std::vector<std::int32_t> positions{0, 2, 3, 1};
  int status = 0;
  testing::internal::CaptureStdout();
  KontrollerMagasinMin(d, 3, numbers, positions, true, status);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " 99 do not exists in dataset\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(d.AntMagasinMin, 3);  // the missing module's entry stays
  EXPECT_EQ(d.minimum(1).ModulPosisjon, 1);
  EXPECT_EQ(d.MagasinMinIndeks(3), 1);
  EXPECT_EQ(d.MagasinMinIndeks(1), 3);
  EXPECT_EQ(d.MagasinMinIndeks(2), 0);
  std::vector<real4> start{7.0F, 8.0F, 9.0F};
  HentMagasinMinType(d, start);
  EXPECT_EQ(start, (std::vector<real4>{3.5F, 8.0F, 1.5F}));
  // Off: the list is left alone.
  d.BrukMagasinMin = false;
  std::vector<real4> untouched{7.0F, 8.0F, 9.0F};
  HentMagasinMinType(d, untouched);
  EXPECT_EQ(untouched, (std::vector<real4>{7.0F, 8.0F, 9.0F}));
  // A short list takes only the indices it holds.
  d.BrukMagasinMin = true;
  std::vector<real4> short_list{0.0F};
  HentMagasinMinType(d, short_list);
  EXPECT_EQ(short_list, (std::vector<real4>{3.5F}));
}

}  // namespace
}  // namespace vardolin
