// Tests of an area's one-reservoir weekly limits: the block-8 sizes without
// a watercourse description, narrowing by block-10 percentage tables, the
// restriction file derived from a small watercourse description and written
// in the working directory, an existing file read as it is (also for a
// description named with a directory), and a short file refused.
#include "area/onereservoir/weekly_limits.hpp"

#include "support/temp_dir.hpp"
#include "util/files/files.hpp"

#include "support/detd_fixtures.hpp"
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

const char* const kChain = kTwoModuleChainDetd;

// A restriction file of `weeks` week lines, each 50, 10, 20, 5.
std::string hand_emar(int weeks) {
  std::string text =
      " 'Uke ','Maks.mag. (GWh)','Min.mag. (GWh) ','Maks.prod. (MW)','Min.prod. (MW)'\n"
      " 'Tot ',         100.0000,           0.0000,          25.0000,           0.0000,\n";
  for (int w = 1; w <= weeks; ++w)
    text += "   " + std::to_string(1000 + w) + ",          50.0000,          10.0000,          20.0000,"
            "           5.0000,\n";
  return text;
}

Omraade area_with(const std::string& description, float reservoir, float station) {
  Omraade area;
  area.Startaar = 2024;
  area.Magasin = std::make_unique<Magasinpost>();
  area.Magasin->Beskrivelsesfil = description;
  area.Magasin->Magasinstorrelse = reservoir;
  area.Magasin->Stasjonsstorrelse = station;
  return area;
}

struct Limits {
  int status;
  std::string out;
};

Limits fetch(Omraade& area, std::int32_t weeks) {
  ::testing::internal::CaptureStdout();
  const int status = HentEnmagRestriksjoner(weeks, weeks / 52, area);
  Limits l{status, ::testing::internal::GetCapturedStdout()};
  reset_files();
  return l;
}

// Expects every week of table k of the weekly limits to hold `value`.
void expect_table(const Omraade& area, int k, std::int32_t weeks, float value, const char* what) {
  ASSERT_TRUE(area.Magasin->Ukegrenser) << what;
  const auto& table = area.Magasin->Ukegrenser->tabell(k);
  ASSERT_TRUE(table) << what << " " << k;
  EXPECT_EQ(table->Antall, weeks) << what << " " << k;
  const std::span<const std::int32_t> list = area.Magasin->Ukegrenser->uker(k);
  ASSERT_EQ(list.size(), static_cast<std::size_t>(weeks)) << what << " " << k;
  ASSERT_EQ(table->Verdier.size(), static_cast<std::size_t>(weeks)) << what << " " << k;
  for (std::int32_t w = 1; w <= weeks; ++w) {
    EXPECT_EQ(list[static_cast<std::size_t>(w - 1)], w) << what << " " << k;
    EXPECT_NEAR(table->Verdier[static_cast<std::size_t>(w - 1)], value, 1e-3) << what << " table " << k << " week " << w;
  }
}

// Block 10 tables: one (week, per cent) pair each, or none.
void set_percentages(Omraade& area, std::vector<std::vector<std::pair<std::int32_t, float>>> tables) {
  area.Magasin->Blokk10Gitt = true;
  area.Magasin->Prosenttabeller = lag_uketabellsett();
  for (int k = 1; k <= 4; ++k) {
    auto& t = area.Magasin->Prosenttabeller->tabell(k);
    t = std::make_unique<Ukeverditabell>();
    for (const auto& [week, value] : tables[static_cast<std::size_t>(k - 1)]) {
      t->Sluttuker.push_back(week);
      t->Verdier.push_back(value);
    }
    t->Antall = static_cast<std::int32_t>(t->Sluttuker.size());
  }
}

TEST(WeeklyLimits, SizesOfBlock8WithoutDescription) {
  Omraade area = area_with("", 500.0F, 100.0F);
  const Limits l = fetch(area, 52);
  ASSERT_EQ(l.status, 0) << l.out;
  expect_table(area, 1, 52, 500.0F, "reservoir size");
  expect_table(area, 2, 52, 0.0F, "no lower reservoir");
  expect_table(area, 3, 52, 16.8F, "100 MW for 168 hours");
  expect_table(area, 4, 52, 0.0F, "no lower production");
}

TEST(WeeklyLimits, Block10NarrowsAndKeepsItsPercentages) {
  // 1000 GWh and 100 MW (16.8 GWh a week): upper reservoir 80 % -> 800,
  // lower reservoir 10 % -> 100, upper production 50 % -> 8.4, lower
  // production table empty -> 0 as read.
  Omraade area = area_with("", 1000.0F, 100.0F);
  set_percentages(area, {{{52, 80.0F}}, {{52, 10.0F}}, {{52, 50.0F}}, {}});
  for (int call = 1; call <= 2; ++call) {
    const Limits l = fetch(area, 52);
    ASSERT_EQ(l.status, 0) << l.out;
    expect_table(area, 1, 52, 800.0F, "80 % of 1000 GWh");
    expect_table(area, 2, 52, 100.0F, "10 % of 1000 GWh");
    expect_table(area, 3, 52, 8.4F, "50 % of 16.8 GWh");
    expect_table(area, 4, 52, 0.0F, "empty table");
  }
  EXPECT_EQ(area.Magasin->Prosenttabeller->tabell(1)->Verdier, std::vector<float>{80.0F});
}

TEST(WeeklyLimits, PercentagesAboveTheLimitChangeNothing) {
  // 120 % upper reservoir stays at the size; a lower limit below 0 stays 0.
  Omraade area = area_with("", 1000.0F, 100.0F);
  set_percentages(area, {{{52, 120.0F}}, {{52, -5.0F}}, {}, {}});
  const Limits l = fetch(area, 52);
  ASSERT_EQ(l.status, 0) << l.out;
  expect_table(area, 1, 52, 1000.0F, "120 %");
  expect_table(area, 2, 52, 0.0F, "below 0");
}

TEST(WeeklyLimits, RestrictionFileDerivedFromTheDescription) {
  TempDir dir(true);
  write_file(dir.file("SYS.DETD"), kChain);
  Omraade area = area_with("SYS.DETD", 0.0F, 0.0F);
  const Limits l = fetch(area, 52);
  ASSERT_EQ(l.status, 0) << l.out;
  EXPECT_TRUE(std::filesystem::exists(dir.file("SYS.EMAR")));
  expect_table(area, 1, 52, 240.0F, "chain reservoir");
  expect_table(area, 2, 52, 0.0F, "chain lower reservoir");
  expect_table(area, 3, 52, 46.0F * 0.168F, "46 MW for a week");
  expect_table(area, 4, 52, 0.0F, "chain lower production");
  // Block 10 on the derived capacity: 50 % of 240 GWh.
  set_percentages(area, {{{52, 50.0F}}, {}, {}, {}});
  const Limits again = fetch(area, 52);
  ASSERT_EQ(again.status, 0) << again.out;
  expect_table(area, 1, 52, 120.0F, "50 % of the chain");
}

TEST(WeeklyLimits, ExistingFileIsReadWithoutWriting) {
  // No description file exists: a write would fail, so the values prove
  // that the file in the working directory was read, also when the
  // description is named with a directory.
  for (const char* description : {"HAND.DETD", "data\\HAND.DETD", "/elsewhere/HAND.DETD"}) {
    TempDir dir(true);
    write_file(dir.file("HAND.EMAR"), hand_emar(60));  // more weeks than asked for
    Omraade area = area_with(description, 0.0F, 0.0F);
    const Limits l = fetch(area, 52);
    ASSERT_EQ(l.status, 0) << description << l.out;
    expect_table(area, 1, 52, 50.0F, description);
    expect_table(area, 2, 52, 10.0F, description);
    expect_table(area, 3, 52, 20.0F * 0.168F, description);
    expect_table(area, 4, 52, 5.0F * 0.168F, description);
  }
}

TEST(WeeklyLimits, ShortFileFailsAndKeepsTheOldLimits) {
  TempDir dir(true);
  write_file(dir.file("HAND.EMAR"), hand_emar(30));
  Omraade area = area_with("HAND.DETD", 0.0F, 0.0F);
  const Limits l = fetch(area, 52);
  EXPECT_EQ(l.status, 1);
  EXPECT_NE(l.out.find("Linje:   31"), std::string::npos) << l.out;
  EXPECT_FALSE(area.Magasin->Ukegrenser);
}

TEST(WeeklyLimits, MissingDescriptionFailsWithoutAFile) {
  TempDir dir(true);
  Omraade area = area_with("NONE.DETD", 0.0F, 0.0F);
  const Limits l = fetch(area, 52);
  EXPECT_NE(l.status, 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("NONE.EMAR")));
  EXPECT_FALSE(area.Magasin->Ukegrenser);
}

TEST(WeeklyLimits, NarrowingByATable) {
  // Upper limit 100 each week against a table falling from 150 (week 1) to
  // 50 (week 11): weeks 1..6 keep 100, weeks 7..11 take 90..50; the lower
  // mode takes the larger value.
  const std::vector<float> base(11, 100.0F);
  const std::vector<std::int32_t> weeks = {1, 11};
  const std::vector<float> values = {150.0F, 50.0F};
  std::vector<float> upper(11), lower(11);
  BegrensMedUketabell(11, 1, base, 2, weeks, values, upper);
  BegrensMedUketabell(11, 0, base, 2, weeks, values, lower);
  const std::vector<float> want_upper = {100, 100, 100, 100, 100, 100, 90, 80, 70, 60, 50};
  const std::vector<float> want_lower = {150, 140, 130, 120, 110, 100, 100, 100, 100, 100, 100};
  for (std::size_t i = 0; i < 11; ++i) {
    EXPECT_NEAR(upper[i], want_upper[i], 1e-4) << i + 1;
    EXPECT_NEAR(lower[i], want_lower[i], 1e-4) << i + 1;
  }
  std::vector<float> copy(11, -1.0F);
  BegrensMedUketabell(11, 1, base, 0, {}, {}, copy);
  EXPECT_EQ(copy, base);
}

}  // namespace
}  // namespace vardolin::test
