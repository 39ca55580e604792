// Tests of the stand-alone area-file operations: area headers, blocks 2, 8
// and 10 read on their own with their failures, wind parks (end marks,
// growth, failures), the week-53 move of water-value rows, the reset of the
// wind parks and of an area, and the buy-back step check.
#include "area/singleblocks/single_blocks.hpp"

#include "support/stdout_capture.hpp"
#include "support/scoped_calendar.hpp"
#include "support/temp_dir.hpp"
#include "series/wind/wind_list.hpp"
#include "util/calendar/calendar.hpp"
#include "util/files/files.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

// Runs `f` with standard output captured; returns the output.
template <class F>
std::string captured(F&& f) {
  // The text is complete before the files are reset, so nothing the reset might print can end up
  // in the compared output.
  std::string out = stdout_of(f);
  reset_files();
  return out;
}

// A plain substring search. Callers that end the pattern with a newline also pin the end of the
// message line, so extra text after it would fail.
bool has(const std::string& out, const std::string& part) { return out.find(part) != std::string::npos; }

// The count, the names and the area records must agree, since the tests address areas by number
// from 1: area 2 is SOR.ENMD. Those that check messages give the reader the name of the same area.
Omraadedata two_areas() {
  Omraadedata data;
  data.AntallOmraader = 2;
  data.HarOmraadetabell = true;
  data.Omraadenavn = {"NORD.ENMD", "SOR.ENMD"};
  data.Omraader.resize(2);
  data.Aar = 1;
  return data;
}

// Traced through the text: "-1 F" is passed over, "0 T" opens the header, whose second line gives
// number 3 and the name, "-7 F" is passed over, and "4 T" ends the search with type 4. The name
// comes back in upper case.
TEST(AreaHeader, ReadsHeadersUpToTheFirstBlock) {
  const char* text =
      "-1 F\n"
      "0 T\n"
      "9 1 2 3 4 5 6 7\n"
      "3 'nord omraade'\n"
      "-7 F\n"
      "4 T\n"
      "after\n";
  ListReader reader(lines_of(text), "NORD.ENMD");
  std::int32_t number = 0;
  std::int32_t type = 0;
  std::string name;
  std::string out = captured([&] { EXPECT_EQ(LesEnmdHode(reader, "NORD.ENMD", number, name, type), 0); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(number, 3);
  EXPECT_EQ(name, "NORD OMRAADE");
  EXPECT_EQ(type, 4);
  // The reader must stand right behind the block's opening line, so that the reader of that block
  // can take over without skipping anything.
  std::string next;
  EXPECT_EQ(reader.read(next), 0);
  EXPECT_EQ(next, "after");
}

TEST(AreaHeader, Failures) {
  struct Case {
    const char* text;
    // True when the group number 0 was read before the failure, so that the message can name the
    // group.
    bool header_line;
  };
  // The four texts fail at different points: no line at all, no number for the group, only three
  // numbers on the first header line, and no number in front of the name.
  for (const Case& c : {Case{"", false}, Case{"x T\n", false}, Case{"0 T\n9 1 2\n", true},
                        Case{"0 T\n9 1 2 3 4 5 6 7\nx 'NAVN'\n", true}}) {
    ListReader reader(lines_of(c.text), "NORD.ENMD");
    std::int32_t number = 0;
    std::int32_t type = 0;
    std::string name;
    int status = 0;
    const std::string out = captured([&] { status = LesEnmdHode(reader, "NORD.ENMD", number, name, type); });
    EXPECT_EQ(status, 1) << c.text;
    EXPECT_TRUE(has(out, " Feil ved lesing av ENMD-fil\n")) << out;
    EXPECT_TRUE(has(out, " Filnavn : NORD.ENMD\n")) << out;
    EXPECT_TRUE(has(out, " Lesingen avsluttes.\n")) << out;
    // Compared both ways: the group line has to appear once the group is known, and has to be
    // absent when reading failed before that.
    EXPECT_EQ(has(out, " Datagruppe nr. 0\n"), c.header_line) << c.text << out;
  }
}

TEST(SingleBlocks, DescriptionAndSizes) {
  Omraadedata data = two_areas();
  // One reader serves both calls, so their order must follow the text. The word after the quoted
  // name is skipped with the rest of its line, and the comma separates the two numbers.
  ListReader reader(lines_of("'VASS.DETD' rest\n500.5, 120.0\n"), "SOR.ENMD");
  EXPECT_EQ(LesBeskrivelsesfil(reader, 2, data), 0);
  EXPECT_EQ(LesMagasinStasjon(reader, 2, data), 0);
  // The reservoir record did not exist before; reading creates it for area 2 only, as the last
  // check on area 1 shows.
  ASSERT_TRUE(data.omraade(2).Magasin);
  EXPECT_EQ(data.omraade(2).Magasin->Beskrivelsesfil, "VASS.DETD");
  // Reading the file name does not set this flag, so a stored name alone does not mean that the
  // description counts as given.
  EXPECT_FALSE(data.omraade(2).Magasin->BeskrivelseGitt);
  EXPECT_EQ(data.omraade(2).Magasin->Magasinstorrelse, 500.5F);
  EXPECT_EQ(data.omraade(2).Magasin->Stasjonsstorrelse, 120.0F);
  EXPECT_FALSE(data.omraade(1).Magasin);
}

TEST(SingleBlocks, DescriptionAndSizeFailuresNameGroupAndFile) {
  Omraadedata data = two_areas();
  {
    // Empty text makes the very first read hit the end.
    ListReader reader(lines_of(""), "SOR.ENMD");
    int status = 0;
    const std::string out = captured([&] { status = LesBeskrivelsesfil(reader, 2, data); });
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(has(out, " Datagruppe Magasin, vannkraftbeskrivels\n")) << out;
    EXPECT_TRUE(has(out, " Filnavn : SOR.ENMD\n")) << out;
  }
  {
    ListReader reader(lines_of("500 mye\n"), "NORD.ENMD");
    int status = 0;
    const std::string out = captured([&] { status = LesMagasinStasjon(reader, 1, data); });
    EXPECT_EQ(status, 1);
    // The doubled backslash in the literal is one backslash in the message, followed by an
    // ordinary r.
    EXPECT_TRUE(has(out, " Datagruppe Egen restriksjoner, st\\rrelse mag. og stasj.\n")) << out;
    EXPECT_TRUE(has(out, " Filnavn : NORD.ENMD\n")) << out;
    // The 500 in front of the bad word is not kept: the size stays 0. The record itself exists
    // even after the failure.
    EXPECT_EQ(data.omraade(1).Magasin->Magasinstorrelse, 0.0F);
  }
}

TEST(SingleBlocks, PercentageTables) {
  ScopedCalendar cal(false, 2020, 52);
  Omraadedata data = two_areas();
  // The four tables follow each other without a separator, and the pair for week 52 closes each
  // one. So "1 90, 52 80" is table 1, "52 10" table 2, "20 100, 52 90" table 3 and "52 0" table 4.
  ListReader reader(lines_of("1 90\n52 80\n52 10\n20 100\n52 90\n52 0\n"), "NORD.ENMD");
  ASSERT_EQ(LesProsenttabeller(reader, 1, data), 0);
  const Magasinpost& m = *data.omraade(1).Magasin;
  EXPECT_TRUE(m.Blokk10Gitt);
  // Checked with an assertion that stops the test, because the loop goes through this pointer.
  ASSERT_TRUE(m.Prosenttabeller);
  const std::vector<std::vector<std::int32_t>> weeks = {{1, 52}, {52}, {20, 52}, {52}};
  const std::vector<std::vector<float>> values = {{90, 80}, {10}, {100, 90}, {0}};
  for (int k = 1; k <= 4; ++k) {
    const auto& t = m.Prosenttabeller->tabell(k);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Antall, static_cast<std::int32_t>(weeks[k - 1].size())) << k;
    EXPECT_EQ(t->Sluttuker, weeks[k - 1]) << k;
    EXPECT_EQ(t->Verdier, values[k - 1]) << k;
  }
}

TEST(SingleBlocks, PercentageTableFailureNamesTheTable) {
  ScopedCalendar cal(false, 2020, 52);
  Omraadedata data = two_areas();
  // Two tables are complete; the third has its pair for week 20 but the text ends before week 52.
  ListReader reader(lines_of("52 80\n52 10\n20 100\n"), "NORD.ENMD");
  int status = 0;
  const std::string out = captured([&] { status = LesProsenttabeller(reader, 1, data); });
  // The read status is passed on as it is, not turned into 1 as in the two failures of the test
  // above the percentage tables.
  EXPECT_EQ(status, kIoEnd);
  EXPECT_TRUE(has(out, " Datagruppe Magasin del  10, \\vre produksjonsgrense\n")) << out;
  EXPECT_TRUE(has(out, " Filnavn : NORD.ENMD\n")) << out;
  // The flag is set although the read failed, so code that uses the block has to go by the status
  // first.
  EXPECT_TRUE(data.omraade(1).Magasin->Blokk10Gitt);
}

TEST(WaterValueRows, MovedPastWeek53) {
  struct Case {
    bool iso;
    std::int32_t start;
    std::vector<std::int32_t> rows;
    std::vector<std::int32_t> want;
  };
  // With an extra week as running week 53, row 52 lies before it and stays, while 60 and 104 lie
  // behind it and move up by one to 61 and 105.
  const std::vector<Case> cases = {
      {true, 2015, {52, 104}, {52, 105}},   // 2015 has a week 53 (running week 53)
      {true, 2015, {60, 104}, {61, 105}},   // the week 53 lies in the first row
      {false, 2015, {52, 104}, {52, 104}},  // no ISO calendar: no week 53
      {true, 2018, {52, 104}, {52, 104}},   // 2018 and 2019 have no week 53
  };
  for (const Case& c : cases) {
    // The calendar spans 104 weeks from the start year and must be in place before the rows are
    // moved, since the call gets nothing but the rows.
    ScopedCalendar cal(c.iso, c.start, 104);
    Vektallvalg v;
    // The row count is kept apart from the list and has to match its length.
    v.NB = static_cast<std::int32_t>(c.rows.size());
    v.Uker = c.rows;
    FlyttForUke53(v);
    EXPECT_EQ(v.Uker, c.want) << c.start << " iso " << c.iso;
  }
}

// Writes n parks with the values 1.5, 2.5 and so on, each with a single factor pair for week 52.
// The end text is appended as it is, so the caller chooses the end mark or leaves it out.
std::string parks(int n, const char* end) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "'PARK" + std::to_string(i) + "' " + std::to_string(i) + ".5\n52 1.0\n";
  return text + end;
}

TEST(WindParks, EndMarksAndGrowth) {
  ScopedCalendar cal(false, 2020, 52);
  struct Case {
    const char* what;
    std::string text;
    std::int32_t count;
    std::size_t capacity;
  };
  // There is room for 10 parks and the growth step is 10, so 10 parks leave the size alone and the
  // eleventh takes it to 20. The end mark itself needs no room: ten parks plus the mark still fit.
  const std::vector<Case> cases = {
      {"#Slutt first", "'#Slutt' 0\n", 0, 10},
      {"999.9 ends, not stored", parks(2, "'LAST' 999.9\n52 7.0\n"), 2, 10},
      {"ten parks fit", parks(10, "'#Slutt' 0.0\n"), 10, 10},
      {"the eleventh grows the list", parks(11, "'#Slutt', 0.0\n"), 11, 20},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Energiserier> s = lag_energiserier();
    ASSERT_EQ(s->Vindparker.size(), 10U);
    // A leftover count that the read must replace, also when the block holds no park.
    s->AntallVindparker = 99;
    ListReader reader(lines_of(c.text), "NORD.ENMD");
    ASSERT_EQ(LesVindparkBlokk(reader, 52, 10, *s, "NORD.ENMD"), 0) << c.what;
    EXPECT_TRUE(s->VindGitt) << c.what;
    EXPECT_EQ(s->AntallVindparker, c.count) << c.what;
    EXPECT_EQ(s->Vindparker.size(), c.capacity) << c.what;
    for (std::int32_t i = 1; i <= c.count; ++i) {
      const Seriepost& p = s->Vindparker[static_cast<std::size_t>(i - 1)];
      EXPECT_EQ(p.Navn, "PARK" + std::to_string(i)) << c.what;
      // Halves are exact in float, so a plain comparison is enough.
      EXPECT_EQ(p.Verdi, static_cast<float>(i) + 0.5F) << c.what;
      ASSERT_TRUE(p.Uketabell) << c.what;
      EXPECT_EQ(p.Uketabell->Sluttuker, std::vector<std::int32_t>{52}) << c.what;
    }
    // The slot behind the last park must be untouched, which shows that the closing entry was not
    // stored. With 10 of 10 used there is no such slot, and the index would lie outside the list.
    if (c.count < static_cast<std::int32_t>(c.capacity)) {
      EXPECT_EQ(s->Vindparker[static_cast<std::size_t>(c.count)].Navn, "") << c.what;
    }
  }
}

TEST(WindParks, AListThatDoesNotExistIsCreatedWithTheGrowthStep) {
  ScopedCalendar cal(false, 2020, 52);
  // A set made directly, not through the creating function, starts without any parks.
  Energiserier s;
  // Four parks with a step of 3 need two extensions, 0 to 3 and 3 to 6, which gives the size 6
  // below.
  const std::string four = parks(4, "'#Slutt', 999.9\n");
  ListReader reader(lines_of(four), "NORD.ENMD");
  ASSERT_EQ(LesVindparkBlokk(reader, 52, 3, s, "NORD.ENMD"), 0);
  EXPECT_EQ(s.AntallVindparker, 4);
  EXPECT_EQ(s.Vindparker.size(), 6U);
  // A growth step of 0 still makes room for every park.
  Energiserier z;
  // The end mark is written without quotes here and must be recognised all the same.
  const std::string two = parks(2, "#Slutt 0\n");
  ListReader reader0(lines_of(two), "NORD.ENMD");
  ASSERT_EQ(LesVindparkBlokk(reader0, 52, 0, z, "NORD.ENMD"), 0);
  EXPECT_EQ(z.AntallVindparker, 2);
  EXPECT_EQ(z.Vindparker[1].Navn, "PARK2");
}

TEST(WindParks, Failures) {
  ScopedCalendar cal(false, 2020, 52);
  struct Case {
    std::string text;
    int status;
  };
  // First a text that ends after one park without an end mark, then a word where the value should
  // be, then a second park whose table stops at week 40. Only the last one gives the end-of-file
  // status; the others give 1.
  for (const Case& c : {Case{parks(1, ""), 1}, Case{"'P' mye\n", 1}, Case{parks(1, "'P2' 1.0\n40 1.0\n"), kIoEnd}}) {
    std::unique_ptr<Energiserier> s = lag_energiserier();
    s->AntallVindparker = 7;
    ListReader reader(lines_of(c.text), "NORD.ENMD");
    int status = 0;
    const std::string out = captured([&] { status = LesVindparkBlokk(reader, 52, 10, *s, "NORD.ENMD"); });
    EXPECT_EQ(status, c.status) << c.text;
    EXPECT_TRUE(has(out, " Datagruppe Energiserier, vind\n")) << out;
    EXPECT_TRUE(has(out, " Filnavn : NORD.ENMD\n")) << out;
    // The count keeps its old value on every failure, also in the cases where one park had already
    // been read.
    EXPECT_EQ(s->AntallVindparker, 7) << c.text;
  }
}

// The wind-series list file read with the area data set's park-block
// reader bound (as the model program binds it at start): the factor weeks
// of a three-year period (156 model weeks) follow the ISO calendar's weeks
// 53. A week 53 in the first year (2015) moves the pair at week 150 to 151
// and the last pair, at 156, to 157; a week 53 right after the period (2020,
// running week 157) moves only the last pair; without ISO weeks, and with
// the plain reader of the list, the weeks stay as written.
TEST(WindParks, ListFileParkBlocksFollowTheWeeks53) {
  TempDir dir(true);
  const std::string liste = dir.file("VINDSERIER.ZQM");
  // The line "1 1" stands for area 1 with one park. The pairs below it use weeks on both sides of
  // the extra week, so that the test can tell which ones move.
  write_file(liste,
             "1\n"
             "1 1\n"
             "'park.v30' 40.0\n"
             "10 0.5\n"
             "150 1.5\n"
             "156 2.0\n"
             "'#Slutt' 0\n");
  struct Case {
    const char* what;
    bool iso;
    std::int32_t start;
    // Whether the area reader is bound for this case; without it the list's plain reader is used.
    bool bound;
    std::vector<std::int32_t> weeks;
  };
  // The first and last cases have the same calendar and differ only in the reader, so the changed
  // weeks can come from nothing else.
  const std::vector<Case> cases = {
      {"week 53 in the first year", true, 2015, true, {10, 151, 157}},
      {"week 53 right after the period", true, 2018, true, {10, 150, 157}},
      {"no ISO weeks", false, 2015, true, {10, 150, 156}},
      {"plain list reader", true, 2015, false, {10, 150, 156}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedCalendar cal(c.iso, c.start, 156);
    // The binding is state outside this test's objects and lasts beyond the call. It is undone
    // after each read, otherwise the last case would not run with the plain reader.
    if (c.bound) koble_vindparkblokkleser();
    std::vector<Omraadeserier> sets(1);
    ASSERT_EQ(LesVindserieliste(1, 156, sets, liste), 0);
    reset_vindparkblokk_leser();
    // This test does not go through captured(), so it resets the files itself before the next case
    // reads the same list again.
    reset_files();
    ASSERT_TRUE(sets[0].HarParker);
    ASSERT_EQ(sets[0].AntParker, 1);
    const Seriekilde& park = sets[0].Parkliste[0];
    EXPECT_EQ(park.Filnavn, "park.v30");
    EXPECT_EQ(park.Andel, 40.0F);
    EXPECT_EQ(park.Faktortabell.Antall, 3);
    EXPECT_EQ(park.Faktortabell.Sluttuke, c.weeks);
    // Only the weeks are moved; the factors keep their values and their order.
    EXPECT_EQ(park.Faktortabell.Faktor, (std::vector<float>{0.5F, 1.5F, 2.0F}));
  }
}

// A park block that fails under the bound reader: status 1 with the area
// reader's message naming the list file; the park read before stays, the
// area's park count is the one its record gave.
TEST(WindParks, ListFileBlockFailureUnderTheBoundReader) {
  TempDir dir(true);
  const std::string liste = dir.file("VINDSERIER.ZQM");
  // The record promises two parks. The first is complete, while the second breaks off at the word
  // after week 30.
  write_file(liste, "1\n1 2\n'a.v30' 10\n52 1\n'b.v30' 20\n30 bad\n");
  ScopedCalendar cal(false, 2020, 52);
  koble_vindparkblokkleser();
  std::vector<Omraadeserier> sets(1);
  int status = 0;
  const std::string out = captured([&] { status = LesVindserieliste(1, 52, sets, liste); });
  // Undone before the checks, so that a failing one cannot leave the reader bound for the tests
  // that follow.
  reset_vindparkblokk_leser();
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(has(out, " Datagruppe Energiserier, vind\n")) << out;
  // Only the file name is looked for, since the directory in front of it differs from run to run.
  EXPECT_TRUE(has(out, "VINDSERIER.ZQM")) << out;
  EXPECT_TRUE(has(out, " Lesingen avsluttes.")) << out;
  EXPECT_EQ(sets[0].AntParker, 2);
  // Only a lower limit is checked: the list may or may not hold an entry for the failed park, but
  // the index below needs at least one.
  ASSERT_GE(sets[0].Parkliste.size(), 1U);
  EXPECT_EQ(sets[0].Parkliste[0].Filnavn, "a.v30");
  EXPECT_EQ(sets[0].Parkliste[0].Faktortabell.Sluttuke, std::vector<std::int32_t>{52});
}

TEST(WindParks, ResetEmptiesTheList) {
  std::unique_ptr<Energiserier> s = lag_energiserier();
  s->Vindparker[0].Navn = "PARK";
  s->Vindparker[0].Uketabell = std::make_unique<Ukeverditabell>();
  // The number is added to the present size, 10 + 5 = 15, and the parks already there keep their
  // name and table.
  UtvidVindparker(5, *s);
  EXPECT_EQ(s->Vindparker.size(), 15U);
  EXPECT_EQ(s->Vindparker[0].Navn, "PARK");
  EXPECT_TRUE(s->Vindparker[0].Uketabell);
  NullstillVindparker(*s);
  EXPECT_TRUE(s->Vindparker.empty());
  NullstillVindparker(*s);  // an empty list is left alone
  EXPECT_TRUE(s->Vindparker.empty());
}

TEST(AreaReset, FirstAreaCleared) {
  Omraadedata data = two_areas();
  // The reference is used again after the reset, which works because the area is cleared in place
  // and the list of areas is not rebuilt.
  Omraade& a = data.omraade(1);
  a.ObjektMarkert = true;
  a.VannverdierGitt = true;
  a.Vannverdier = std::make_unique<Vannverdipost>();
  a.Vannverdier->Vekter = std::make_unique<Vektallvalg>();
  a.EnergiserierGitt = true;
  a.Serier = lag_energiserier();
  a.Magasin = std::make_unique<Magasinpost>();
  // Area 2 gets a reservoir only to show that the reset, which receives the whole data set, leaves
  // it alone.
  data.omraade(2).Magasin = std::make_unique<Magasinpost>();
  NullstillOmraade(data);
  EXPECT_FALSE(a.ObjektMarkert);
  EXPECT_FALSE(a.VannverdierGitt);
  EXPECT_FALSE(a.Vannverdier);
  EXPECT_FALSE(a.EnergiserierGitt);
  EXPECT_FALSE(a.Serier);
  EXPECT_FALSE(a.Magasin);
  EXPECT_TRUE(data.omraade(2).Magasin);
  // With no areas at all there is no first one to clear, and the call must simply return.
  Omraadedata empty;
  NullstillOmraade(empty);
}

// An area with partial load 1 (kind 1) referring to step 5, and market
// object 5 (the 4th code) referring back to partial load 1.
Omraade buyback_area() {
  Omraade a;
  a.Navn = "NORD";
  a.AntallDellaster = 2;
  // The list has room for 40 partial loads but only 2 count; the rest are default records that the
  // check must not take for real ones.
  a.Dellaster.resize(40);
  a.Dellaster[0].Nummer = 1;
  a.Dellaster[0].Navn = "LAST1";
  a.Dellaster[0].Type = 1;
  a.Dellaster[0].AntallAvledede = 1;
  // The reference is the number of the object, not its place in the list: object number 5 sits in
  // place 1.
  a.Dellaster[0].AvlededeObjekter = {5};
  a.Dellaster[1].Nummer = 2;
  a.Dellaster[1].Navn = "LAST2";
  a.Dellaster[1].Type = 3;
  a.Objekter.Kapasitet = 50;
  a.Objekter.Objekter.resize(50);
  a.Objekter.Antall = 2;
  a.Objekter.objekt(1).Nummer = 5;
  a.Objekter.objekt(1).Navn = "TRINN5";
  a.Objekter.objekt(1).KATNR = 4;
  // The link back to partial load 1, which closes the pair. Changing either end of it gives the
  // first two disagreements tested below.
  a.Objekter.objekt(1).Avtalenummer = 1;
  a.Objekter.objekt(2).Nummer = 6;
  // An object with this key may refer to a kind-3 partial load without being reported; with key 14
  // the same reference is an error.
  a.Objekter.objekt(2).KATNR = 1;
  a.Objekter.objekt(2).Avtalenummer = 2;
  return a;
}

TEST(BuybackSteps, AgreementWritesNothing) {
  const Omraade a = buyback_area();
  // Starts as false, so the check passes only if the call gives true.
  bool ok = false;
  const std::string out = captured([&] { ok = KontrollerGjenkjopstrinn(a, Kategoritabell{}); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(out, "");
}

TEST(BuybackSteps, EachDisagreementIsReported) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*change)(Omraade&);
    std::vector<std::string> lines;
  };
  // Each change breaks one link: step 5 points to partial load 2 instead of 1, partial load 1 asks
  // for step 7, which no object has, object 8 gets key 14 while its partial load is of kind 3, and
  // step 5 points to partial load 9, which is not there.
  const std::vector<Case> cases = {
      {"step refers to another partial load", [](Omraade& a) { a.Objekter.objekt(1).Avtalenummer = 2; },
       {" Gjenkjopstrinn ubalanse", "   Dette trinnet refererer en dellast med nummer:    2"}},
      {"step does not exist", [](Omraade& a) { a.Dellaster[0].AvlededeObjekter = {7}; },
       {" Gjenkjopstrinn feil", "   Refererer gjenkjopstrinnet:    7", "   Gjenkjopstrinnet eksisterer ikke."}},
      {"buy-back object on a kind-3 partial load",
       [](Omraade& a) {
         a.Objekter.objekt(2).KATNR = 14;
         a.Objekter.objekt(2).Nummer = 8;
       },
       {"   Refererer kontrakten/delast:    2 LAST2" + std::string(15, ' '),
        "   Det er ikke mulig aa bruke Gjenkjopstrinn for denne kontraktypen.", "   Dette er en datasett feil."}},
      {"buy-back object on a missing partial load", [](Omraade& a) { a.Objekter.objekt(1).Avtalenummer = 9; },
       {"   Refererer kontrakten/delast:    9", "   Denne eksisterer ikke   Dette er en datasett modelleringssvakhet."}},
  };
  for (const Case& c : cases) {
    // Every case starts from a new area, so one change cannot affect the next.
    Omraade a = buyback_area();
    c.change(a);
    bool ok = true;
    const std::string out = captured([&] { ok = KontrollerGjenkjopstrinn(a, Kategoritabell{}); });
    EXPECT_FALSE(ok) << c.what;
    // Searching backwards from position 0 can only match at the very start, so the area line, with
    // the name padded by blanks, has to come first.
    EXPECT_EQ(out.rfind("\n Omraade: NORD                \n", 0), 0U) << c.what << out;
    // The expected lines may stand anywhere in the output and further lines are allowed, since one
    // broken link can be noticed from both ends.
    for (const std::string& line : c.lines) EXPECT_TRUE(has(out, line + "\n")) << c.what << "\n" << out;
  }
}

}  // namespace
}  // namespace vardolin::test
