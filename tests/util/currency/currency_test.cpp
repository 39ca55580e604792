// Currency file cases and the weekly discount factors.
#include "util/currency/currency.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "config/environment/currency_setting.hpp"
#include "config/environment/environment.hpp"
#include "support/temp_dir.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

using test::ScopedEnv;
using test::TempDir;

struct Expected {
  std::int32_t price_scale;
  const char* price_unit;
  const char* currency;
  const char* sub_unit;
  const char* energy_unit;
  const char* currency_right;
  float value;
};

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
    const char* column;
    Expected expected;
    bool warning;
  };
  const Case cases[] = {
      {"no file", nullptr, nullptr, {1, "|re/kWh", "kr", "|re", "kWh", " kr", 70.0F}, false},
      {"euro", "EUR\ncent\nMWh\n10.5\n", nullptr, {10, "EUR/MWh", "EUR", "cen", "MWh", "EUR", 10.5F}, false},
      {"comments", "# unit file\nkr\n\n|re\nkwh\n  85\n", nullptr, {1, "|re/kWh", "kr", "|re", "kwh", " kr", 85.0F},
       false},
      {"short name", "kr;\n|re;\nMWh;\n1;\n", nullptr, {10, " kr/MWh", "kr", "|re", "MWh", " kr", 1.0F}, false},
      {"other separator", "kr\nct\nMWh\n2\n", ".", {10, "kr./MWh", "kr.", "ct.", "MWh", "kr.", 2.0F}, false},
      {"short file", "EUR\ncent\n", nullptr, {1, "cen/kWh", "EUR", "cen", "kWh", "EUR", 70.0F}, true},
      {"bad value", "EUR\ncent\nMWh\nten\n", nullptr, {10, "EUR/MWh", "EUR", "cen", "MWh", "EUR", 70.0F}, true},
  };
  for (const Case& c : cases) {
    ScopedEnv column("KWO_KOLONNETEGN", c.column);
    reset_environment();
    LesMiljo("Vardolin");
    trace_init();
    TempDir dir(true);
    if (c.bytes != nullptr) test::write_file("currency.txt", c.bytes);
    read_currency("");
    expect(c.expected, c.label);
    EXPECT_EQ(trace_warnings().count() > 0, c.warning) << c.label;
    reset_environment();
  }
  trace_init();
  reset_currency();
}

TEST(ReadCurrency, DirectoryFromThePathSetting) {
  TempDir dir(true);
  std::filesystem::create_directory("units");
  test::write_file("units/currency.txt", "EUR\ncent\nMWh\n3\n");
  test::write_file("currency.txt", "SEK\nore\nMWh\n4\n");
  read_currency("units");
  EXPECT_EQ(Valutaenhet.currency, "EUR");
  read_currency("locale");
  EXPECT_EQ(Valutaenhet.currency, "SEK");
  read_currency("   ");
  EXPECT_EQ(Valutaenhet.currency, "SEK");
  for (const auto& [setting, expected] : {std::pair{"units", "EUR"}, std::pair{"locale", "SEK"}}) {
    ScopedEnv path("KWO_CURRENCY_PATH", setting);
    reset_environment();
    LesMiljo("Vardolin");
    read_currency();
    EXPECT_EQ(Valutaenhet.currency, expected) << setting;
  }
  reset_environment();
  reset_currency();
}

TEST(WeeklyDiscountFactors, Table) {
  const double d = std::pow(1.0 / (1.0 + static_cast<double>(5.0F * 0.01F)), static_cast<double>(1.0F / 52.0F));
  std::vector<double> table(11, -1.0);
  double weekly = 0.0;
  ASSERT_EQ(weekly_discount_factors(10, 3, 5.0F, table, weekly), 0);
  EXPECT_EQ(weekly, d);
  EXPECT_EQ(table[0], 1.0);
  EXPECT_EQ(table[2], 1.0);
  EXPECT_EQ(table[3], d);
  EXPECT_NEAR(table[10], std::pow(d, 8), 1e-15);

  std::vector<float> r4(11, -1.0F);
  float weekly4 = 0.0F;
  ASSERT_EQ(weekly_discount_factors_r4(10, 11, 5.0F, r4, weekly4), 0);
  for (float f : r4) EXPECT_EQ(f, 1.0F);
  EXPECT_EQ(weekly4, static_cast<float>(d));

  std::vector<double> too_short(5);
  EXPECT_EQ(weekly_discount_factors(10, 3, 5.0F, too_short, weekly), 1);
}

}  // namespace
}  // namespace vardolin
