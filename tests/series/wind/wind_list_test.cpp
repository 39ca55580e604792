// The wind-series list file: areas and their park blocks, unlisted areas,
// empty blocks, the refusals of a missing file, a bad area number and an
// unreadable record (each with the file closed), and the park lists that
// the wind power of the areas receives through its reader hook.
#include "series/wind/area_wind.hpp"
#include "series/wind/wind_list.hpp"
#include "wind_file_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vardolin {
namespace {

using test::stdout_of;

class WindList : public test::WindFileTest {
 protected:
  void write_list(std::string_view text) { test::write_file(dir_.path() / "VINDSERIER.ZQM", text); }
};

// A set that already has a park, to see the reset.
std::vector<Omraadeserier> used_sets(std::size_t n) {
  std::vector<Omraadeserier> sets(n);
  for (Omraadeserier& s : sets) {
    s.HarParker = true;
    s.AntParker = 1;
    s.Parkliste.resize(1);
    s.Parkliste[0].Filnavn = "OLD";
  }
  return sets;
}

TEST_F(WindList, StandardNameIsTheListFileWithItsExtension) { EXPECT_EQ(vindserieliste_navn(), "VINDSERIER.ZQM"); }

TEST_F(WindList, ParksWithSharesAndFactorTablesOfTheListedAreas) {
  // Area 3 with two parks, area 1 with one; area 2 unlisted. Data period
  // of 104 weeks ends the factor tables.
  write_list(
      "2\n"
      "3 2\n"
      "'parks/north.v30' 40.0\n"
      "10 0.5\n"
      "104 2.0\n"
      "south.v30, 60\n"
      "200 1.0\n"
      "'#Slutt' 0\n"
      "1 1\n"
      "one.v30 100\n"
      "104 1.0\n"
      "#Slutt\n");
  std::vector<Omraadeserier> sets = used_sets(3);
  ASSERT_EQ(LesVindserieliste(3, 104, sets), 0);

  EXPECT_TRUE(sets[2].HarParker);
  ASSERT_EQ(sets[2].AntParker, 2);
  EXPECT_EQ(sets[2].Parkliste[0].Filnavn, "parks/north.v30");
  EXPECT_EQ(sets[2].Parkliste[0].Andel, 40.0F);
  EXPECT_EQ(sets[2].Parkliste[0].Faktortabell.Antall, 2);
  EXPECT_EQ(sets[2].Parkliste[0].Faktortabell.Sluttuke, (std::vector<std::int32_t>{10, 104}));
  EXPECT_EQ(sets[2].Parkliste[0].Faktortabell.Faktor, (std::vector<float>{0.5F, 2.0F}));
  EXPECT_EQ(sets[2].Parkliste[1].Filnavn, "south.v30");
  EXPECT_EQ(sets[2].Parkliste[1].Faktortabell.Sluttuke, (std::vector<std::int32_t>{200}));

  EXPECT_FALSE(sets[1].HarParker);  // unlisted: reset, no parks
  EXPECT_EQ(sets[1].AntParker, 0);
  EXPECT_TRUE(sets[1].Parkliste.empty());

  ASSERT_EQ(sets[0].AntParker, 1);
  EXPECT_EQ(sets[0].Parkliste[0].Filnavn, "one.v30");
  EXPECT_EQ(sets[0].Parkliste[0].Andel, 100.0F);
  expect_no_open_unit();
}

TEST_F(WindList, NoListedAreaResetsEverySet) {
  write_list("0\n");
  std::vector<Omraadeserier> sets = used_sets(2);
  EXPECT_EQ(LesVindserieliste(2, 52, sets), 0);
  for (const Omraadeserier& s : sets) {
    EXPECT_FALSE(s.HarParker);
    EXPECT_EQ(s.AntParker, 0);
    EXPECT_TRUE(s.Parkliste.empty());
  }
  expect_no_open_unit();
}

TEST_F(WindList, EndRecordFirstGivesParksMarkedButNone) {
  write_list("1\n1 3\n'#Slutt' 0\n");
  std::vector<Omraadeserier> sets(1);
  EXPECT_EQ(LesVindserieliste(1, 52, sets), 0);
  EXPECT_TRUE(sets[0].HarParker);
  EXPECT_EQ(sets[0].AntParker, 0);
}

TEST_F(WindList, ShareOf999Point9EndsTheBlock) {
  write_list("1\n1 1\na.v30 50\n52 1.0\nx 999.9\n");
  std::vector<Omraadeserier> sets(1);
  EXPECT_EQ(LesVindserieliste(1, 52, sets), 0);
  EXPECT_EQ(sets[0].AntParker, 1);
}

struct RefusalCase {
  const char* what;
  const char* text;  // nullptr: no list file
  const char* message;
};

class WindListRefusal : public WindList, public ::testing::WithParamInterface<RefusalCase> {};

// Area 1's block is read before the failing record of the second area,
// so area 1 keeps its park when the failure comes after it.
TEST_P(WindListRefusal, StatusOneMessageAndTheFileClosed) {
  const RefusalCase& c = GetParam();
  if (c.text != nullptr) write_list(c.text);
  std::vector<Omraadeserier> sets(2);
  int status = -1;
  const std::string text = stdout_of([&] { status = LesVindserieliste(2, 52, sets); });
  EXPECT_EQ(status, 1) << c.what;
  EXPECT_NE(text.find(c.message), std::string::npos) << c.what << ": " << text;
  EXPECT_NE(text.find("VINDSERIER.ZQM"), std::string::npos) << c.what;
  expect_no_open_unit();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindListRefusal,
    ::testing::Values(RefusalCase{"missing file", nullptr, " Feil ved }pning av filen VINDSERIER.ZQM"},
                      RefusalCase{"unreadable count", "two\n", "antall omr}der kan ikke leses"},
                      RefusalCase{"area number 3 of 2", "1\n3 1\na.v30 1\n52 1\n#Slutt\n", "omr}de 3 finnes ikke"},
                      RefusalCase{"area number 0", "1\n0 1\n", "omr}de 0 finnes ikke"},
                      RefusalCase{"unreadable area record", "2\n1 1\na 1\n52 1\n'#Slutt' 0\nx y\n",
                                  "omr}de nr. 2 kan ikke leses"},
                      RefusalCase{"list ends before the second area", "2\n1 1\na 1\n52 1\n'#Slutt' 0\n",
                                  "omr}de nr. 2 kan ikke leses"},
                      RefusalCase{"factor table never reaches the last week", "1\n1 1\na 1\n10 1\n20 1\n",
                                  " Datagruppe Energiserier, vind\n Filnavn : VINDSERIER.ZQM"},
                      RefusalCase{"unreadable factor", "1\n1 1\na 1\n52 x\n", " Feil ved lesing av ENMD-fil"}));

TEST_F(WindList, AreasBeforeAFailingBlockKeepTheirParks) {
  write_list("2\n1 1\na.v30 10\n52 1\n'#Slutt' 0\n2 1\nb.v30 20\n30 bad\n");
  std::vector<Omraadeserier> sets(2);
  (void)stdout_of([&] { EXPECT_EQ(LesVindserieliste(2, 52, sets), 1); });
  EXPECT_EQ(sets[0].AntParker, 1);
  EXPECT_EQ(sets[0].Parkliste[0].Filnavn, "a.v30");
  expect_no_open_unit();
}

TEST_F(WindList, TheAreaWindReaderHookReadsTheListByDefault) {
  reset_area_wind();
  write_list("1\n2 2\nA.v30 30\n5 0.5\n52 1\nB.v30 70\n52 1\n'#Slutt' 0\n");
  std::vector<Vindparkliste> lists(2);
  ASSERT_EQ(LesVindserierFil(2, 52, lists), 0);
  EXPECT_FALSE(lists[0].Lest);
  ASSERT_TRUE(lists[1].Lest);
  ASSERT_EQ(lists[1].AntParker, 2);
  EXPECT_EQ(lists[1].Parker[0].Navn, "A.v30");
  EXPECT_EQ(lists[1].Parker[0].Andel, 30.0F);
  ASSERT_TRUE(lists[1].Parker[0].Faktorer);
  EXPECT_EQ(lists[1].Parker[0].Faktorer->Sluttuke, (std::vector<std::int32_t>{5, 52}));
  EXPECT_EQ(lists[1].Parker[1].Navn, "B.v30");

  // Removing the reader leaves the lists empty with status 1.
  set_wind_park_file_reader({});
  (void)stdout_of([&] { EXPECT_EQ(LesVindserierFil(2, 52, lists), 1); });
  EXPECT_FALSE(lists[1].Lest);
  reset_area_wind();
}

}  // namespace
}  // namespace vardolin
