// Currency file cases and the weekly discount factors.
#include "util/currency/currency.hpp"

#include <gtest/gtest.h>


#include "config/environment/currency_setting.hpp"
#include "config/environment/environment.hpp"
#include "support/temp_dir.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

using test::ScopedEnv;
using test::TempDir;

// The same currency name is held twice: currency starts at the left, while currency_right is moved
// to the right in three characters, "kr" becoming " kr".
struct Expected {
  std::int32_t price_scale;
  const char* price_unit;
  const char* currency;
  const char* sub_unit;
  const char* energy_unit;
  const char* currency_right;
  float value;
};

// The values are read from the global Valutaenhet, so this must follow the read_currency call it
// checks. EXPECT is used throughout so that one wrong field does not hide the others.
void expect(const Expected& e, const std::string& label) {
  EXPECT_EQ(Valutaenhet.price_scale, e.price_scale) << label;
  EXPECT_EQ(Valutaenhet.price_unit, e.price_unit) << label;
  EXPECT_EQ(Valutaenhet.currency, e.currency) << label;
  EXPECT_EQ(Valutaenhet.sub_unit, e.sub_unit) << label;
  EXPECT_EQ(Valutaenhet.energy_unit, e.energy_unit) << label;
  EXPECT_EQ(Valutaenhet.currency_right, e.currency_right) << label;
  EXPECT_FLOAT_EQ(Valutaenhet.value, e.value) << label;
}

TEST(ReadCurrency, FileCases) {
  struct Case {
    const char* label;
    const char* bytes;  // nullptr: no file
    // Value given to KWO_KOLONNETEGN for the case; nullptr leaves it unset.
    const char* column;
    Expected expected;
    bool warning;
  };
  // MWh gives scale 10 and a price unit built from the right-adjusted currency, as in " kr/MWh".
  // kWh in either letter case gives scale 1 and a price unit built from the sub-unit, as in
  // "|re/kWh". Names are cut to three characters, "cent" to "cen". Comment lines and empty lines
  // are skipped. A value that is not a number keeps the default 70 and is the one case here that
  // warns.
  const Case cases[] = {
      {"no file", nullptr, nullptr, {1, "|re/kWh", "kr", "|re", "kWh", " kr", 70.0F}, false},
      {"euro", "EUR\ncent\nMWh\n10.5\n", nullptr, {10, "EUR/MWh", "EUR", "cen", "MWh", "EUR", 10.5F}, false},
      {"comments", "# unit file\nkr\n\n|re\nkwh\n  85\n", nullptr, {1, "|re/kWh", "kr", "|re", "kwh", " kr", 85.0F},
       false},
      {"short name", "kr;\n|re;\nMWh;\n1;\n", nullptr, {10, " kr/MWh", "kr", "|re", "MWh", " kr", 1.0F}, false},
      {"other separator", "kr\nct\nMWh\n2\n", ".", {10, "kr./MWh", "kr.", "ct.", "MWh", "kr.", 2.0F}, false},
      // A short file is not reported: what it lacks keeps its default.
      {"short file", "EUR\ncent\n", nullptr, {1, "cen/kWh", "EUR", "cen", "kWh", "EUR", 70.0F}, false},
      {"three lines", "kr\n|re\nMWh\n", nullptr, {10, " kr/MWh", "kr", "|re", "MWh", " kr", 70.0F}, false},
      {"bad value", "EUR\ncent\nMWh\nten\n", nullptr, {10, "EUR/MWh", "EUR", "cen", "MWh", "EUR", 70.0F}, true},
  };
  for (const Case& c : cases) {
    // The variable has to be in place before LesMiljo reads the settings below, and it stays set
    // until the case ends.
    ScopedEnv column("KWO_KOLONNETEGN", c.column);
    reset_environment();
    LesMiljo("Vardolin");
    // Warnings are judged case by case, so the trace is started anew before each read.
    trace_init();
    TempDir dir(true);
    if (c.bytes != nullptr) test::write_file("currency.txt", c.bytes);
    read_currency("");
    expect(c.expected, c.label);
    EXPECT_EQ(trace_warnings().count() > 0, c.warning) << c.label;
    reset_environment();
  }
  // The last case leaves a warning and its own currency behind in global state; both are cleared
  // so that later tests do not meet them.
  trace_init();
  reset_currency();
}

TEST(ReadCurrency, DirectoryFromThePathSetting) {
  TempDir dir(true);
  std::filesystem::create_directory("units");
  test::write_file("units/currency.txt", "EUR\ncent\nMWh\n3\n");
  // The two files differ in currency, so the name found in Valutaenhet tells which of them was
  // read.
  test::write_file("currency.txt", "SEK\nore\nMWh\n4\n");
  read_currency("units");
  EXPECT_EQ(Valutaenhet.currency, "EUR");
  // No folder called "locale" is made here; this word, like a blank directory, leads to the file
  // in the working folder.
  read_currency("locale");
  EXPECT_EQ(Valutaenhet.currency, "SEK");
  read_currency("   ");
  EXPECT_EQ(Valutaenhet.currency, "SEK");
  // Without an argument the directory comes from KWO_CURRENCY_PATH. The order makes each pass
  // change the currency, SEK to EUR and back, so a call that read nothing would fail.
  for (const auto& [setting, expected] : {std::pair{"units", "EUR"}, std::pair{"locale", "SEK"}}) {
    ScopedEnv path("KWO_CURRENCY_PATH", setting);
    // A setting read earlier would otherwise stay in force, so the environment is cleared and read
    // again after each change.
    reset_environment();
    LesMiljo("Vardolin");
    read_currency();
    EXPECT_EQ(Valutaenhet.currency, expected) << setting;
  }
  reset_environment();
  reset_currency();
}

// Rate 5 % from week 3 to week 10. Expected values computed apart from the
// code (python3): x = 5 * 0.01 in 4-byte reals = 0.04999999701976776,
// e = 1/52 in 4-byte reals = 0.01923076994717121, d = (1 / (1 + x))**e =
// 0.9990621676716379 in 8-byte reals, and entry k = d**(k - 2) by repeated
// multiplication. With 0.05 and 1/52 in 8-byte reals d would be
// 0.9990621676520267, far outside the tolerance of a few units in the last
// place used here.
TEST(WeeklyDiscountFactors, Table) {
  const double d = 0.9990621676716379;
  // Indices run from 0 to week 10. Discounting begins in the start week itself: entry 3 holds one
  // factor and entry 10 holds eight, while entries 0 to 2 stay 1.
  const double expected[] = {1.0,
                             1.0,
                             1.0,
                             0.9990621676716379,
                             0.998125214872752,
                             0.997189140778491,
                             0.9962539445647773,
                             0.9953196254083062,
                             0.9943861824865451,
                             0.9934536149777327,
                             0.9925219220608783};
  // N = 10 needs N + 1 = 11 entries, and -1 marks any entry the call fails to fill.
  std::vector<double> table(11, -1.0);
  double weekly = 0.0;
  ASSERT_EQ(weekly_discount_factors(10, 3, 5.0F, table, weekly), 0);
  EXPECT_DOUBLE_EQ(weekly, d);
  for (int k = 0; k <= 10; ++k) EXPECT_DOUBLE_EQ(table[static_cast<std::size_t>(k)], expected[k]) << k;

  // The 4-byte table: the same factors rounded to 4-byte reals.
  const float expected4[] = {1.0F,          1.0F,          1.0F,          0.999062181F,
                             0.998125196F,  0.997189164F,  0.996253967F,  0.995319605F,
                             0.994386196F,  0.993453622F,  0.992521942F};
  std::vector<float> r4(11, -1.0F);
  float weekly4 = 0.0F;
  ASSERT_EQ(weekly_discount_factors_r4(10, 3, 5.0F, r4, weekly4), 0);
  EXPECT_FLOAT_EQ(weekly4, 0.999062181F);
  for (int k = 0; k <= 10; ++k) EXPECT_FLOAT_EQ(r4[static_cast<std::size_t>(k)], expected4[k]) << k;

  // A start week after N leaves every entry 1.
  std::vector<float> late(11, -1.0F);
  // Week 11 would be the first discounted entry, one past the last index, 10. This is accepted
  // with status 0 and is no error.
  ASSERT_EQ(weekly_discount_factors_r4(10, 11, 5.0F, late, weekly4), 0);
  for (float f : late) EXPECT_EQ(f, 1.0F);
  // The weekly factor follows from the rate alone, so it is the same as with start week 3.
  EXPECT_FLOAT_EQ(weekly4, 0.999062181F);

  // Five entries cannot hold the eleven needed, and the call must report 1 instead of writing past
  // the end.
  std::vector<double> too_short(5);
  EXPECT_EQ(weekly_discount_factors(10, 3, 5.0F, too_short, weekly), 1);
}

}  // namespace
}  // namespace vardolin
