// Tests of the ASCII price-file reader on files in the layout the price
// series tool writes: separators and decimal signs, empty fields, exponent
// letters and plus signs, the dimension limits, the year search with its one
// rewind, missing years and scenarios, and the separator translation.
#include "price/pricefile/price_file.hpp"
#include "price/pricefile/separators.hpp"
#include "config/message/message.hpp"
#include "support/stdout_capture.hpp"
#include "support/temp_dir.hpp"
#include "util/files/files.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vardolin::test {
namespace {

// A price file as the tool writes it. `dec` is the decimal sign of the
// file, `years` the historical years, `scenarios` 0 for a file without the
// scenario counter line; data lines are given whole.
struct FileSpec {
  char dec = '.';
  std::vector<int> years{1990, 1991};
  // The hour list depends on this count: one period gets 168 hours, two get 108 and 60, and a
  // higher count gets 1 hour each, so 168 periods again add up to 168.
  int periods = 2;
  int weeks = 3;
  int scenarios = 0;
  std::vector<std::string> data;
};

// std::to_string writes six decimals, so 1990 becomes "1990.000000", or "1990,000000" in a comma
// file. The years, weeks and hours of the counter lines therefore reach the reader as reals with a
// zero fraction.
std::string real_text(double v, char dec) {
  std::string s = std::to_string(v);
  for (char& c : s)
    if (c == '.') c = dec;
  return s;
}

std::string price_file(const FileSpec& f) {
  // The first head line names the column separator and the decimal sign inside one pair of quotes,
  // for example ';,' for a comma file. The sign must be the one real_text uses below, or the
  // counters would not parse.
  std::string t = std::string("';") + f.dec + "'\n";
  t += "     2;'Type data: Prisrekke';;'Kilde: demo'; \n";
  t += "     3;'Antall tellere';'Parallell=0 Serie=1';'Antall uker i dataperioden';\n";
  // The second field tells how many counter lines follow: weeks, years and periods make 3, and a
  // scenario line makes 4. It has to change together with the scenario block further down.
  t += "     3;     " + std::to_string(f.scenarios > 0 ? 4 : 3) + ";     1;   " + std::to_string(f.weeks) + ";\n";
  // The week line gives a count and then just the first and last week, unlike the year line, which
  // lists each value. Three weeks give "3;1.000000 ;3.000000 ;", which the reader returns as
  // JSTART 1 and JSLUTT 3.
  t += std::to_string(f.weeks) + ";" + real_text(1, f.dec) + " ;" + real_text(f.weeks, f.dec) + " ;\n";
  t += std::to_string(f.years.size()) + ";";
  for (int y : f.years) t += real_text(y, f.dec) + " ;";
  t += "\n" + std::to_string(f.periods) + ";";
  for (int p = 1; p <= f.periods; ++p) {
    const int hours = f.periods == 1 ? 168 : (f.periods == 2 ? (p == 1 ? 108 : 60) : 1);
    t += real_text(hours, f.dec) + " ;";
  }
  t += "\n";
  if (f.scenarios > 0) {
    t += std::to_string(f.scenarios) + ";";
    for (int s = 1; s <= f.scenarios; ++s) t += real_text(1.0 / f.scenarios, f.dec) + " ;";
    t += "\n";
  }
  // The week headings start after blank cells for year and period, with one more cell when the
  // data lines carry a scenario number.
  t += f.scenarios > 0 ? ";;;" : ";;";
  for (int w = 1; w <= f.weeks; ++w) t += std::to_string(w) + ";";
  t += "\n";
  for (const std::string& line : f.data) t += line + "\n";
  return t;
}

// Opens the file and reads (year, scenario) pairs in the given order.
struct Reading {
  int open_status = -1;
  PrisfilInfo info;
  std::vector<int> statuses;
  std::vector<std::vector<float>> slices;
};

// All years are read through the one unit opened here, so the order of the wanted pairs decides
// where in the file each search starts. An empty list tests the open alone.
Reading read_years(const std::string& name, const std::vector<std::pair<int, int>>& wanted) {
  Reading r;
  r.open_status = AapnePrisfil(kPriceFileMaxYears, kPriceFileMaxWeeks, kPriceFileMaxScenarios,
                               kPriceFileMaxPeriods, name, r.info);
  // After a failed open, statuses and slices stay empty, so a test must check open_status before
  // it indexes them.
  if (r.open_status != 0) return r;
  const int weeks = r.info.JSLUTT - r.info.JSTART + 1;
  // A file without a scenario line opens with NSCEN 1 and probability 0. That combination is
  // passed on as 0 scenarios, because its data lines go straight from the period to the prices. A
  // single scenario with probability 1 stays 1.
  const int scen = r.info.NSCEN == 1 && r.info.Psann[0] != 1.0F ? 0 : r.info.NSCEN;
  for (auto [year, scenario] : wanted) {
    // The -7 fill shows which elements the reader left alone, so a price that was never written
    // can be told from one read as 0.
    std::vector<float> slice(static_cast<std::size_t>(r.info.NPENM * weeks), -7.0F);
    r.statuses.push_back(LesPrisfilAar(r.info.unit, name, kPriceFileMaxWeeks, kPriceFileMaxPeriods, r.info.pair,
                                       r.info.NPENM, scen, scenario, 1, weeks, year, slice));
    r.slices.push_back(slice);
  }
  (void)CLOSE_UNIT(r.info.unit);
  return r;
}

TEST(PriceFile, GoldenFileWithPointDecimals) {
  TempDir dir(true);
  FileSpec f;
  f.data = {"1990;1;30.5;31;32.25;", "1990;2;-1.5;;7;", "1991;1;40;41;42;", "1991;2;50;51;52;"};
  write_file("DEMO.pri", price_file(f));
  std::string out;
  Reading r;
  out = stdout_of([&] { r = read_years("DEMO.pri", {{1991, 1}, {1990, 1}, {1985, 1}}); });
  ASSERT_EQ(r.open_status, 0) << out;
  EXPECT_EQ(r.info.pair.column, ';');
  EXPECT_EQ(r.info.pair.decimal, '.');
  EXPECT_EQ(r.info.NSIM, 2);
  EXPECT_EQ(r.info.NPENM, 2);
  EXPECT_EQ(r.info.NSCEN, 1);
  EXPECT_EQ(r.info.JSTART, 1);
  EXPECT_EQ(r.info.JSLUTT, 3);
  EXPECT_EQ(r.info.STARTAAR, 1990);
  EXPECT_TRUE(r.info.SERIE);  // head line 4: simulation type 1
  EXPECT_EQ(r.info.hist, (std::vector<std::int32_t>{1990, 1991}));
  EXPECT_EQ(r.info.Ntimen, (std::vector<std::int32_t>{108, 60}));
  EXPECT_EQ(r.info.Psann, (std::vector<float>{0.0F}));
  // 1991 first, then 1990 (found after the rewind), then 1985 (missing).
  EXPECT_EQ(r.statuses, (std::vector<int>{0, 0, 2}));
  // Load periods vary fastest: the price of period p in week w is at (p - 1) + (w - 1) * NPENM.
  // With two periods, 51 (period 2, week 2) is at 1 + 1 * 2 = 3.
  EXPECT_EQ(r.slices[0], (std::vector<float>{40, 50, 41, 51, 42, 52}));
  // The empty field in the line of period 2 sits in week 2, element 3, and comes back as 0 instead
  // of keeping the -7 fill.
  EXPECT_EQ(r.slices[1], (std::vector<float>{30.5F, -1.5F, 31, 0, 32.25F, 7}));
  EXPECT_NE(out.find(" Tilsigs}r   .: 1985\n"), std::string::npos) << out;
}

TEST(PriceFile, CommaDecimalsAndFieldRules) {
  TempDir dir(true);
  struct Case {
    const char* what;
    std::string line;  // the data line of period 1 (period 2 follows)
    int status;
    // Left empty for the refused lines, since prices are compared only when the status is 0.
    std::vector<float> values;  // period 1, weeks 1..3
  };
  // An empty field and a missing one differ: ";;" stores 0, while a line that stops early leaves
  // the remaining weeks at the -7 fill and still returns 0.
  const std::vector<Case> cases{
      {"twelve comma five, empty field, minus three", "1990;1;12,5;;-3;", 0, {12.5F, 0, -3}},
      {"short line keeps the rest", "1990;1;1,25;", 0, {1.25F, -7, -7}},
      {"exponent letter", "1990;1;1,5E+01;2;3;", 1, {}},
      {"leading plus", "1990;1;+3;2;3;", 1, {}},
      {"counter as a real", "1990;1,5;1;2;3;", 1, {}},
      {"load period out of order", "1990;2;1;2;3;", 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileSpec f;
    f.dec = ',';
    f.years = {1990};
    f.data = {c.line, "1990;2;1;1;1;"};
    // The label is compared here, so renaming that case also changes its file. It must hold the
    // period 2 line alone, so that the reader meets period 2 where period 1 belongs.
    if (std::string(c.what) == "load period out of order") f.data = {c.line};
    write_file("comma.csv", price_file(f));
    Reading r;
    const std::string out = stdout_of([&] { r = read_years("comma.csv", {{1990, 1}}); });
    ASSERT_EQ(r.open_status, 0) << out;
    EXPECT_EQ(r.info.pair.decimal, ',');
    ASSERT_EQ(r.statuses.size(), 1U);
    EXPECT_EQ(r.statuses[0], c.status) << out;
    if (c.status == 0) {
      // Period 1 takes the even elements of a two-period slice, so weeks 1 to 3 are at 0, 2 and 4.
      for (int w = 0; w < 3; ++w) EXPECT_EQ(r.slices[0][static_cast<std::size_t>(2 * w)], c.values[static_cast<std::size_t>(w)]);
    } else {
      EXPECT_NE(out, "");
    }
  }
}

TEST(PriceFile, Limits) {
  TempDir dir(true);
  struct Case {
    const char* what;
    int years;
    int scenarios;
    int periods;
    int weeks;
    int status;
    std::string console;
  };
  // Years, scenarios and load periods are tried at the highest accepted count and at one more; for
  // weeks just the refused 1310 is tried. The files have no data lines, so the outcome rests on
  // the head and the counters.
  const std::vector<Case> cases{
      {"3250 years", 3250, 0, 1, 2, 0, ""},
      {"3251 years", 3251, 0, 1, 2, 1, " Linje 2 i teller delen: antall 3251 er utenfor 0 - 3250."},
      {"16 scenarios", 2, 16, 1, 2, 0, ""},
      {"17 scenarios", 2, 17, 1, 2, 1, " Fila innholder 17 Maks (MSCEN) er 16"},
      {"168 load periods", 2, 0, 168, 2, 0, ""},
      {"169 load periods", 2, 0, 169, 2, 1, " Parameterverdi for MPENM er .: 168 Aktuell verdi.: 169"},
      {"1310 week columns", 2, 0, 1, 1310, 1, " Parameterverdi for MUKE er  .: 1309 Aktuell verdi.: 1310"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileSpec f;
    f.years.clear();
    // Starting at 1000 keeps the years distinct and four digits long: 3250 of them end at 4249,
    // the value expected in hist.back().
    for (int y = 0; y < c.years; ++y) f.years.push_back(1000 + y);
    f.scenarios = c.scenarios;
    f.periods = c.periods;
    f.weeks = c.weeks;
    write_file("lim.pri", price_file(f));
    Reading r;
    const std::string out = stdout_of([&] { r = read_years("lim.pri", {}); });
    EXPECT_EQ(r.open_status, c.status) << out;
    if (c.status == 0) {
      EXPECT_EQ(r.info.NSIM, c.years);
      EXPECT_EQ(r.info.hist.back(), 1000 + c.years - 1);
      EXPECT_EQ(r.info.NSCEN, std::max(c.scenarios, 1));
      EXPECT_EQ(static_cast<int>(r.info.Ntimen.size()), c.periods);
    } else {
      // The added newline ties the match to the end of the line, so a message with more digits or
      // text after the expected number would fail.
      EXPECT_NE(out.find(c.console + "\n"), std::string::npos) << out;
    }
  }
}

TEST(PriceFile, ScenariosAndMissingScenario) {
  TempDir dir(true);
  FileSpec f;
  f.years = {1990, 1991};
  f.periods = 1;
  f.weeks = 2;
  f.scenarios = 2;
  // For 1991 the file holds scenarios 1 and 3, although the counter line announces two. Asking for
  // scenario 2 and then 1 of 1990 also makes the reader deliver a line that stands before the one
  // just read.
  f.data = {"1990;1;1;11;12;", "1990;1;2;21;22;", "1991;1;1;31;32;", "1991;1;3;41;42;"};
  write_file("scen.pri", price_file(f));
  Reading r;
  const std::string out =
      stdout_of([&] { r = read_years("scen.pri", {{1990, 2}, {1990, 1}, {1991, 1}, {1991, 2}}); });
  ASSERT_EQ(r.open_status, 0) << out;
  EXPECT_EQ(r.info.NSCEN, 2);
  EXPECT_EQ(r.info.Psann, (std::vector<float>{0.5F, 0.5F}));
  // Scenario 2 of 1991 is missing: scenario 3 is not taken in its place.
  EXPECT_EQ(r.statuses, (std::vector<int>{0, 0, 0, 1}));
  EXPECT_EQ(r.slices[0], (std::vector<float>{21, 22}));
  EXPECT_EQ(r.slices[1], (std::vector<float>{11, 12}));
  EXPECT_EQ(r.slices[2], (std::vector<float>{31, 32}));
  EXPECT_NE(out.find(" Gitt scenario for gitt }r finnes ikke p} fila.\n"), std::string::npos) << out;
}

TEST(PriceFile, HeadAndCounterFailures) {
  TempDir dir(true);
  FileSpec base;
  base.data = {"1990;1;1;1;1;"};
  const std::string good = price_file(base);
  // Replaces one line of the good file, counted from 0, and keeps its newline so that the later
  // lines stay in place. Index 0 is the separator line, 3 the last head line, 5 the years and 6
  // the periods. The working text is a fresh copy on each call, so cases do not affect one
  // another.
  auto with_line = [&](int index, const std::string& text) {
    std::string t = good;
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) start = t.find('\n', start) + 1;
    const std::size_t end = t.find('\n', start);
    return t.replace(start, end - start, text);
  };
  struct Case {
    const char* what;
    std::string text;
    int status;
    std::string console;
  };
  // Counters follow other rules than prices: "+1990" is accepted here, while "+3" is refused in a
  // data line; an exponent is refused in both. Column numbers in the messages include the leading
  // count, so the second year, 19x1, is column 3.
  const std::vector<Case> cases{
      {"decimal sign x", with_line(0, "';x'"), 1, " Feil med tolking av hodet p} fila."},
      {"count 3.0 accepted", with_line(2, "3.0;'a';'b';'c';"), 0, ""},
      {"count 3.5 refused", with_line(2, "3.5;'a';'b';'c';"), 1, " Tredje linje i hodet informasjon om YRK-variable."},
      {"eleven texts", with_line(1, "11;a;b;c;d;e;f;g;h;i;j;k;"), 1, " Antall strenger 11 er utenfor 0 - 10."},
      {"line 4 count differs", with_line(3, "2;3;1;3;"), 4, " Denne m} v{re lik den i linje 3. "},
      {"line 4 empty field", with_line(3, "3;;1;3;"), 1, " Fjerde linje i hodet data til YRK-variable."},
      {"six counter lines", with_line(3, "3;6;1;3;"), 1, " Antall tellerlinjer 6 er utenfor 3 - 5."},
      {"counter with text", with_line(5, "2;1990;19x1;"), 1, " Kolonne3 innholder tekst eller kontrolltegn."},
      {"counter plus sign", with_line(5, "2;+1990;1991;"), 0, ""},
      {"counter exponent", with_line(5, "2;1.99E3;1991;"), 1, " Kolonne2 innholder tekst eller kontrolltegn."},
      {"counter line too long a count", with_line(6, "3251;1;"), 1, " Linje 3 i teller delen: antall 3251 er utenfor 0 - 3250."},
      {"file ends in the head", "';.'\n", 2, " Andre linje i hodet generell informasjon."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("bad.pri", c.text);
    PrisfilInfo info;
    int status = -1;
    const std::string out = stdout_of([&] {
      status = AapnePrisfil(kPriceFileMaxYears, kPriceFileMaxWeeks, kPriceFileMaxScenarios, kPriceFileMaxPeriods,
                            "bad.pri", info);
    });
    EXPECT_EQ(status, c.status) << out;
    // Only a successful open leaves a unit to close. A refused file must report unit 0, even when
    // the failure comes after several lines have been read.
    if (status == 0) (void)CLOSE_UNIT(info.unit);
    else EXPECT_EQ(info.unit, 0);
    if (!c.console.empty()) {
      EXPECT_NE(out.find(c.console + "\n"), std::string::npos) << out;
    }
  }
  {
    // The caller's year limit is checked against the years of the file.
    write_file("good.pri", good);
    PrisfilInfo info;
    int status = 0;
    const std::string out = stdout_of([&] { status = AapnePrisfil(1, 1309, 16, 168, "good.pri", info); });
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find(" Parameterverdi for MSIM er .: 1 Aktuell verdi .: 2\n"), std::string::npos) << out;
  }
  // A file that is not there.
  PrisfilInfo info;
  int status = 0;
  const std::string out = stdout_of([&] { status = AapnePrisfil(3250, 1309, 16, 168, "none.pri", info); });
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find(" Feil med }pning av prisfil.\n Filnavn : none.pri\n"), std::string::npos) << out;
}

TEST(PriceFile, DimensionMessageIsNumbered) {
  TempDir dir(true);
  ScopedEnv id("ID", "USED");
  Meldingspost on;
  on.program_name = "vardolin";
  on.program_type = "TEST";
  on.code = 1000;
  // The posts with code 1000 and 2000 bracket the open, and the message file is read after the
  // second. Its name is built from program_name and program_type, so the second post is a copy
  // that changes the code alone.
  SkrivMelding(on);
  FileSpec f;
  f.scenarios = 17;
  write_file("m.pri", price_file(f));
  PrisfilInfo info;
  int status = 0;
  (void)stdout_of([&] { status = AapnePrisfil(3250, 1309, 16, 168, "m.pri", info); });
  Meldingspost off = on;
  off.code = 2000;
  SkrivMelding(off);
  const std::string messages = read_file("Message_vardolin.TEST");
  // The message system keeps state between calls, so it is reset before the checks to keep this
  // test from affecting later ones.
  reset_message_system();
  EXPECT_EQ(status, 1);
  EXPECT_NE(messages.find("4110 ERROR"), std::string::npos) << messages;
  EXPECT_NE(messages.find("Price file contains too many discrete probabilities"), std::string::npos) << messages;
}

TEST(PriceFile, SeparatorTranslation) {
  struct Case {
    std::string line;
    SeparatorPair from;
    std::string expected;
  };
  // The first case swaps roles: semicolons become commas while decimal commas become points.
  // Replacing one sign after the other could turn the new commas into points as well. Text in
  // single or double quotes stays unchanged.
  const std::vector<Case> cases{
      {"1;2,5;'a;b,c';\"x;y\";3", {';', ','}, "1,2.5,'a;b,c',\"x;y\",3"},
      {"1,2.5", {',', '.'}, "1,2.5"},
      {"1 2.5", {' ', '.'}, "1,2.5"},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    ByttSkilletegn(line, c.from, {',', '.'}, 1000);
    EXPECT_EQ(line, c.expected);
  }
  std::string commas = "3,,a,,,b,";
  FjernDobbeltKomma(commas);
  // Runs of two and of three commas both shrink to one, and the string keeps its length of 9: six
  // characters remain and three blanks fill the end.
  EXPECT_EQ(commas, "3,a,b,   ");
  std::string text = "a--b----c";
  ErstattTekst(text, "--", "-");
  // Four hyphens end as one, so the replacement is applied again to its own result; a single pass
  // would leave "a-b--c". Blanks again fill up to the old length of 9.
  EXPECT_EQ(text, "a-b-c    ");
}

}  // namespace
}  // namespace vardolin::test
