// Tests of the load-period definition: the sequential view, the run copy,
// PRISAVSNITT.DATA written and read back byte for byte, the day-coupling
// files and the choice between the three sources.
#include "price/periods/load_period_files.hpp"
#include "price/periods/load_periods.hpp"
#include "support/stdout_capture.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

// A definition from a rule "period of hour h of weekday d" and names.
Prisavsnitt map_of(int (*period)(int h, int d), const std::vector<std::string>& names) {
  // The order of the calls matters. TellAkkPrisavsnitt runs on the finished map and before
  // set_text, since nothing else here gives NAVN its size, and TellSekvPrisavsnitt comes last
  // because the sequential names contain the texts in NAVN. Hours run 1-24 and weekdays 1-7.
  Prisavsnitt def;
  def.TIMDOGN.allocate_extents({24, 7});
  for (int d = 1; d <= 7; ++d)
    for (int h = 1; h <= 24; ++h) def.TIMDOGN(h, d) = period(h, d);
  TellAkkPrisavsnitt(def);
  // Names are numbered from 1 while the vector starts at 0. An empty list leaves the names unset,
  // for tests that look at the counts only.
  for (std::size_t p = 0; p < names.size(); ++p) def.NAVN.set_text(names[p], static_cast<int>(p + 1));
  TellSekvPrisavsnitt(def);
  return def;
}

// Period 1 has 8 hours a day (1-6 and 23-24) and period 2 has 16 (7-22), so a week gives 56 and
// 112 hours, in three stretches a day.
int night_day(int h, int) { return (h <= 6 || h >= 23) ? 1 : 2; }
int one_period(int, int) { return 1; }
int weekend(int, int d) { return d >= 6 ? 2 : 1; }

// The text comes back with its trailing blanks, 24 characters in all, so a full comparison must
// spell out the padding: "Man; Hele" is 9 characters and needs 15 blanks.
std::string name_u(const Prisavsnitt& def, int s) {
  return std::string(static_cast<const PArray<FixedText, 1>&>(def.NAVN_U)(s));
}
// Same as name_u for the load-period names, which are 20 characters wide with the padding.
std::string name(const Prisavsnitt& def, int p) {
  return std::string(static_cast<const PArray<FixedText, 1>&>(def.NAVN)(p));
}

TEST(LoadPeriods, SequentialViewCountsAndNames) {
  {
    // One period all week: seven day periods named after the weekdays.
    const Prisavsnitt def = map_of(one_period, {"Hele"});
    ASSERT_EQ(def.NPENM_U, 7);
    // The sequential names carry these weekday texts; the map lines of PRISAVSNITT.DATA use Mon to
    // Sun instead.
    const char* days[7] = {"Man", "Tir", "Ons", "Tor", "Fre", "L/r", "S/n"};
    for (int d = 1; d <= 7; ++d) {
      EXPECT_EQ(name_u(def, d), std::string(days[d - 1]) + "; Hele" + std::string(15, ' '));
      EXPECT_EQ(def.NTIMEN_U(d), 24);
      EXPECT_EQ(def.KryssTilLAkkAvsn(d), 1);
      for (int h = 1; h <= 24; ++h) EXPECT_EQ(def.TIMDOGN_U(h, d), d);
    }
  }
  {
    // Night 1-6 and 23-24, day 7-22 on every day: 21 sequential periods.
    const Prisavsnitt def = map_of(night_day, {"Natt", "12345678901234567890"});
    ASSERT_EQ(def.NPENM_U, 21);
    for (int s = 1; s <= 21; ++s) {
      // Each day has three stretches, so the remainder by 3 tells which one s is. Period 5 gives
      // remainder 2: Tuesday daytime, 16 hours, load period 2. Remainder 1 is the 6 early hours
      // and remainder 0 the 2 late ones.
      EXPECT_EQ(def.KryssTilLAkkAvsn(s), s % 3 == 2 ? 2 : 1) << s;
      EXPECT_EQ(def.NTIMEN_U(s), s % 3 == 1 ? 6 : (s % 3 == 2 ? 16 : 2)) << s;
    }
    // A 20-character name loses its last character (3 + 2 + 20 > 24).
    EXPECT_EQ(name_u(def, 2), "Man; 1234567890123456789");
    EXPECT_EQ(name_u(def, 21), "S/n; Natt" + std::string(15, ' '));
    // Monday ends in its third stretch and Tuesday starts number 4, although both hours belong to
    // load period 1: numbers go on through the week and a new day starts a new one.
    EXPECT_EQ(def.TIMDOGN_U(24, 1), 3);
    EXPECT_EQ(def.TIMDOGN_U(1, 2), 4);
  }
  {
    // Hours 23-24 of Monday and 1-6 of Tuesday in period 2: the run is cut
    // at midnight into two sequential periods.
    const Prisavsnitt def = map_of(
        [](int h, int d) { return ((d == 1 && h >= 23) || (d == 2 && h <= 6)) ? 2 : 1; }, {"A", "B"});
    // Monday and Tuesday have two stretches each (1-22 and 23-24, 1-6 and 7-24) and the other five
    // days one each: 2 + 2 + 5 = 9.
    EXPECT_EQ(def.NPENM_U, 9);
    EXPECT_EQ(def.NTIMEN_U(2), 2);  // Monday 23-24
    EXPECT_EQ(def.NTIMEN_U(3), 6);  // Tuesday 1-6
    EXPECT_EQ(def.KryssTilLAkkAvsn(2), 2);
    EXPECT_EQ(def.KryssTilLAkkAvsn(3), 2);
    EXPECT_EQ(name_u(def, 3).substr(0, 6), "Tir; B");
  }
}

TEST(LoadPeriods, UnusedPeriodNumberHasNoHours) {
  const Prisavsnitt def = map_of([](int h, int) { return h <= 12 ? 1 : 3; }, {});
  // The highest number in the map sets NPENM, not how many different numbers occur. Number 2 is
  // therefore kept with 0 hours, and the two used periods have 12 hours on 7 days, 84 each.
  EXPECT_EQ(def.NPENM, 3);
  EXPECT_EQ(def.NTIMEN(1), 84);
  EXPECT_EQ(def.NTIMEN(2), 0);
  EXPECT_EQ(def.NTIMEN(3), 84);
}

TEST(LoadPeriods, RunCopy) {
  const Prisavsnitt source = map_of(night_day, {"Natt", "Dag"});
  Prisavsnitt copy;
  // The first argument is the number of periods the run wants. 1 is accepted for a source with two
  // periods and gives the one-period default, with its own names such as "#Wednesday" in place of
  // the source's; 2 equals the source's NPENM and copies it, names included.
  ASSERT_EQ(KopierPrisavsnitt(1, source, copy), 0);
  EXPECT_EQ(copy.NPENM, 1);
  EXPECT_EQ(name(copy, 1), "!#" + std::string(18, ' '));
  EXPECT_EQ(name_u(copy, 3), "#Wednesday" + std::string(14, ' '));
  ASSERT_EQ(KopierPrisavsnitt(2, source, copy), 0);
  EXPECT_EQ(copy.NPENM_U, 21);
  EXPECT_EQ(name(copy, 2), name(source, 2));
  int status = 0;
  // 3 is neither 1 nor the source's count of 2, so the copy is refused with status 1 and the
  // message below.
  const std::string out = stdout_of([&] { status = KopierPrisavsnitt(3, source, copy); });
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("\n\n\n Feil ved lesing av prisavsnittinndeling fra fila: PRISAVSNITT.DATA.\n"
                     " Antall timer/prisavsnittinndeling stemmer ikke med \n"
                     " prisavsnittinndeling i beregningsapp.\n\n Programmet avsluttes.\n"),
            std::string::npos)
      << out;
}

TEST(LoadPeriods, WeekHoursAndRecordOperations) {
  const Prisavsnitt def = map_of(night_day, {"Natt", "Dag"});
  // Load periods in week order; with the switch on, the sequential periods.
  const auto hours = UketimerPrisavsnitt(def);
  // The result is indexed from 0 in week order: 0 is Monday hour 1, 6 is Monday hour 7, 24 is
  // Tuesday hour 1 and 167 is Sunday hour 24.
  EXPECT_EQ(hours[0], 1);
  EXPECT_EQ(hours[6], 2);
  EXPECT_EQ(hours[167], 1);
  const auto sequential = UketimerPrisavsnitt(def, true);
  EXPECT_EQ(sequential[0], 1);
  EXPECT_EQ(sequential[24], 4);
  EXPECT_EQ(sequential[167], 21);
  EXPECT_EQ(UketimerPrisavsnitt(def)[167], 21);  // the switch is kept
  // The switch outlives the call that set it, so without this reset every later call in the
  // process that leaves out the argument would still get sequential numbers.
  reset_uketimer_switch();
  EXPECT_EQ(UketimerPrisavsnitt(def)[167], 1);

  // The status goes from 0 for a fresh record to -1, not 1, once it is allocated, and back to 0
  // after FrigiPrisavsnitt. Leaving out the second count gives NAVN_U extent 0, while TIMDOGN
  // still gets its seven days.
  Prisavsnitt empty;
  EXPECT_EQ(PrisavsnittDefinert(empty), 0);
  AllokerPrisavsnitt(3, std::nullopt, empty);
  EXPECT_EQ(PrisavsnittDefinert(empty), -1);
  EXPECT_EQ(empty.NTIMEN.extent(1), 3);
  EXPECT_EQ(empty.NAVN_U.extent(1), 0);
  EXPECT_EQ(empty.TIMDOGN.extent(2), 7);
  Prisavsnitt copy;
  LagKopiPrisavsnitt(&def, copy);
  EXPECT_EQ(copy.NPENM_U, 21);
  EXPECT_EQ(name(copy, 2), name(def, 2));
  FrigiPrisavsnitt(copy);
  EXPECT_EQ(PrisavsnittDefinert(copy), 0);
}

TEST(LoadPeriods, PeriodFactors) {
  const Prisavsnitt def = map_of(weekend, {"Virke", "Helg"});
  // The arrays need one element per load period, here 2. The expected factors are hours times
  // 0.001 for energy and hours times 0.0036 for volume: 48 weekend hours give 0.048 and 0.1728.
  // The total is the sum of the energy factors.
  float energy[2] = {}, volume[2] = {}, total = 0;
  // From Saturday: period 1 has no hours left, period 2 has 48.
  PrisavsnittFaktorer(def, 6, energy, total, volume);
  EXPECT_FLOAT_EQ(energy[0], 0.0F);
  EXPECT_FLOAT_EQ(energy[1], 0.048F);
  EXPECT_FLOAT_EQ(volume[1], 48 * 0.0036F);
  EXPECT_FLOAT_EQ(total, 0.048F);
}

// The map line of a weekday: 24 four-wide numbers with commas, then the day.
std::string map_line(const std::vector<int>& periods, const char* day) {
  // One leading blank, 24 fields of five characters and a three-letter day make 1 + 120 + 3 = 124
  // characters.
  std::string line = " ";
  for (int p : periods) {
    std::string n = std::to_string(p);
    // A number may have at most four digits: the subtraction is unsigned, and a longer one would
    // wrap round to a huge count of blanks.
    line += std::string(4 - n.size(), ' ') + n + ",";
  }
  return line + day;
}

TEST(LoadPeriods, FileRoundTripsByteForByte) {
  TempDir dir(true);
  const char* days[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  std::vector<int> night_day_hours;
  for (int h = 1; h <= 24; ++h) night_day_hours.push_back(night_day(h, 1));
  struct Case {
    const char* what;
    Prisavsnitt def;
    std::string expected;
  };
  Prisavsnitt standard;
  StandardPrisavsnitt(standard);
  // The remark after the name stands on the first name line only; the files with two periods below
  // show the second line ending right after the quoted name.
  std::string one =
      "    1,   * Versjonsnummer p} fil\n    1,   * Antall prisavsnitt\n"
      "    1,'!#                  ',* Avsnitt nr, Navn \n";
  std::string two =
      "    1,   * Versjonsnummer p} fil\n    2,   * Antall prisavsnitt\n"
      "    1,'Natt                ',* Avsnitt nr, Navn \n    2,'Dag                 '\n";
  std::string weekends =
      "    1,   * Versjonsnummer p} fil\n    2,   * Antall prisavsnitt\n"
      "    1,'Virke               ',* Avsnitt nr, Navn \n    2,'Helg                '\n";
  for (int d = 0; d < 7; ++d) {
    one += map_line(std::vector<int>(24, 1), days[d]) + "\n";
    two += map_line(night_day_hours, days[d]) + "\n";
    // d counts from 0 here, so d >= 5 picks the same Saturday and Sunday as d >= 6 in weekend().
    weekends += map_line(std::vector<int>(24, d >= 5 ? 2 : 1), days[d]) + "\n";
  }
  std::vector<Case> cases;
  cases.push_back({"default", std::move(standard), one});
  cases.push_back({"night and day, 21 sequential", map_of(night_day, {"Natt", "Dag"}), two});
  cases.push_back({"weekend", map_of(weekend, {"Virke", "Helg"}), weekends});
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(SkrivPrisavsnitt(c.def), 0);
    const std::string written = read_file("PRISAVSNITT.DATA");
    EXPECT_EQ(written, c.expected);
    EXPECT_FALSE(std::filesystem::exists("PRISAVSNITT.DATA.tmp"));
    Prisavsnitt back;
    ASSERT_EQ(LesPrisavsnitt(back), 0);
    EXPECT_EQ(back.NPENM, c.def.NPENM);
    for (int d = 1; d <= 7; ++d)
      for (int h = 1; h <= 24; ++h) EXPECT_EQ(back.TIMDOGN(h, d), c.def.TIMDOGN(h, d));
    for (int p = 1; p <= back.NPENM; ++p) EXPECT_EQ(name(back, p), name(c.def, p));
    EXPECT_EQ(back.NPENM_U, c.def.NPENM_U);
    // TIMUKE: the load period of every hour in week order.
    for (int d = 1; d <= 7; ++d)
      for (int h = 1; h <= 24; ++h) EXPECT_EQ(back.hour_period(24 * (d - 1) + h), c.def.TIMDOGN(h, d));
    // Removing the file first means the second comparison can only see what SkrivPrisavsnitt makes
    // from the definition that was read back.
    std::filesystem::remove("PRISAVSNITT.DATA");
    ASSERT_EQ(SkrivPrisavsnitt(back), 0);
    EXPECT_EQ(read_file("PRISAVSNITT.DATA"), c.expected);
  }
  // Every map line is 124 characters long.
  EXPECT_EQ(map_line(night_day_hours, "Mon").size(), 124U);
  // The default read back names its sequential periods from "!#".
  Prisavsnitt back;
  ASSERT_EQ(SkrivPrisavsnitt(cases[0].def), 0);
  ASSERT_EQ(LesPrisavsnitt(back), 0);
  // The file stores no sequential names, so reading builds them again from weekday and period
  // name. The default's own texts, such as "#Sunday", do not survive the round trip.
  EXPECT_EQ(name_u(back, 1), "Man; !#" + std::string(17, ' '));
}

TEST(LoadPeriods, FreeFormatReading) {
  TempDir dir(true);
  struct Case {
    const char* what;
    std::string text;
    int status;
    std::string console;  // a line the failure prints
  };
  // Each weekday is 12 ones separated by blanks on one line and 12 twos separated by commas on the
  // next, so both separators and a day split over lines are covered. Each period gets 12 * 7 = 84
  // hours.
  const std::string map2 = [] {
    std::string m;
    for (int d = 0; d < 7; ++d) {
      for (int h = 0; h < 12; ++h) m += "1 ";
      m += "\n";
      for (int h = 0; h < 12; ++h) m += "2,";
      m += "\n";
    }
    return m;
  }();
  // With one period the map may be left out. The count must lie in 1 - 168, the hours of a week.
  // In the case with map entry 3, substr(1) drops the leading 1 of map2 so that the 3 takes its
  // place, which is why the message names day 1, hour 1. Messages are compared byte for byte, so
  // \xe5 and } must stay as they are.
  const std::vector<Case> cases{
      {"one period, no map", "1\n1\n1 'Alt'\n", 0, ""},
      {"names out of order, map over two lines", "1\n2\n2 Dag\n1 \"Natt\"\n" + map2, 0, ""},
      {"NPENM 0", "1\n0\n", 1, " Antall prisavsnitt."},
      {"NPENM 169", "1\n169\n", 1, " Antall utenfor 1 - 168: 169"},
      {"name number 3 of 2", "1\n2\n1 a\n3 b\n" + map2, 1, " Prisavsnitt nr utenfor omr}det: 3"},
      {"map entry 3 of 2", "1\n2\n1 a\n2 b\n3" + map2.substr(1), 1, " Dag 1 time 1: prisavsnitt 3"},
      {"map ends early", "1\n2\n1 a\n2 b\n1 1 1\n", 1, " Fordeling av prisavsnitt p\xe5 timer i uka."},
      {"version missing", "", 1, " Versjonsnummer p\xe5 fil."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("PRISAVSNITT.DATA", c.text);
    Prisavsnitt def;
    int status = -1;
    const std::string out = stdout_of([&] { status = LesPrisavsnitt(def); });
    EXPECT_EQ(status, c.status);
    if (c.status == 0) {
      // A successful read prints nothing, and however the hours are split, the periods together
      // must cover all 168.
      EXPECT_EQ(out, "");
      int total = 0;
      for (int p = 1; p <= def.NPENM; ++p) total += def.NTIMEN(p);
      EXPECT_EQ(total, 168);
    } else {
      EXPECT_NE(out.find(" Feil ved lesing av prisavsnittfil. \n"), std::string::npos) << out;
      EXPECT_NE(out.find(c.console + "\n"), std::string::npos) << out;
      EXPECT_NE(out.find(" Filnavn : PRISAVSNITT.DATA\n"), std::string::npos) << out;
    }
    // rfind with position 0 tests for a prefix. Only the case with names out of order starts with
    // "names"; "name number 3 of 2" does not match.
    if (std::string(c.what).rfind("names", 0) == 0) {
      EXPECT_EQ(name(def, 1), "Natt" + std::string(16, ' '));
      EXPECT_EQ(name(def, 2), "Dag" + std::string(17, ' '));
      EXPECT_EQ(def.NTIMEN(1), 84);
    }
  }
  Prisavsnitt def;
  // With the file gone the open itself fails, which gives a different message from the parse
  // failures above.
  std::filesystem::remove("PRISAVSNITT.DATA");
  int status = 0;
  const std::string out = stdout_of([&] { status = LesPrisavsnitt(def); });
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find(" Feil ved }pning av prisavsnittfil. \n Filnavn : PRISAVSNITT.DATA\n"), std::string::npos);
}

// A day-coupling file: the header, then per weekday its sections.
struct DaySpec {
  // Sections follow one another from hour 1, and a period may come back: {1,6}, {2,16}, {1,2} puts
  // hours 1-6 and 23-24 in period 1. A valid day adds up to 24 hours; day_file does not check
  // this, so the failing cases can break it.
  std::vector<std::pair<int, int>> sections;  // (period, hours)
};

std::string day_file(const std::string& header, bool comment, const std::vector<DaySpec>& days, char sep = ';',
                     const std::string& extra = "") {
  // The header gives the column separator, the decimal sign and, in comment mode, the comment
  // sign, so sep must agree with its first character. The text in extra comes directly after the
  // header, where dognmodel.dat has two more lines.
  std::string text = header + "\n" + extra;
  for (std::size_t d = 0; d < days.size(); ++d) {
    // With a comment sign the title and column lines are marked and a blank line is thrown in;
    // without one, each weekday has exactly one plain title line and one plain column line.
    text += comment ? "# Dag\n" : "Dag " + std::to_string(d + 1) + "\n";
    text += std::to_string(d + 1) + sep + std::to_string(days[d].sections.size()) + "\n";
    text += comment ? "\n# Avsnitt;Timer\n" : "Avsnitt;Timer\n";
    for (auto [p, h] : days[d].sections) text += std::to_string(p) + sep + std::to_string(h) + "\n";
  }
  return text;
}

TEST(LoadPeriods, DayCoupling) {
  struct Case {
    const char* what;
    std::string file_name;
    std::string text;
    int status;
    int npenm;
    std::vector<std::string> names;
    std::vector<int> hours;   // NTIMEN
    std::string console;      // a line that must be printed
  };
  const DaySpec night_day_spec{{{1, 6}, {2, 16}, {1, 2}}};
  const std::vector<DaySpec> week(7, night_day_spec);
  // Six normal days and a Sunday wholly in period 4 give 6 * 8 = 48, 6 * 16 = 96, 0 and 24 hours.
  // The unused period 3 still gets a name.
  std::vector<DaySpec> with_4 = week;
  with_4[6] = DaySpec{{{4, 24}}};
  std::vector<DaySpec> with_12 = week;
  with_12[0] = DaySpec{{{12, 24}}};
  // Wednesday has only 6 + 16 = 22 hours, so hour 23 is the first without a value, as the expected
  // message says. The next variant gives Tuesday 20 + 10 = 30 hours.
  std::vector<DaySpec> short_day = week;
  short_day[2] = DaySpec{{{1, 6}, {2, 16}}};
  std::vector<DaySpec> too_long = week;
  too_long[1] = DaySpec{{{1, 20}, {2, 10}}};
  // In the last case replace(10, 1, "2") hits the weekday number of the first block: the header
  // line takes characters 0-3 and "# Dag" with its line end 4-9, so 10 is the 1 of "1;3".
  const std::vector<Case> cases{
      {"comment mode, two periods", "dognkobling.dat", day_file(";.#", true, week), 0, 2, {"P1", "P2"}, {56, 112}, ""},
      {"titles and headers, quoted header", "dognkobling.dat", day_file("';.", false, week), 0, 2, {"P1", "P2"},
       {56, 112}, ""},
      {"column separator / and decimal comma", "dognkobling.dat", day_file("/,", false, week, '/'), 0, 2,
       {"P1", "P2"}, {56, 112}, ""},
      {"periods 1, 2 and 4", "dognkobling.dat", day_file(";.#", true, with_4), 0, 4, {"P1", "P2", "P3", "P4"},
       {48, 96, 0, 24}, ""},
      {"period 12", "dognkobling.dat", day_file(";.#", true, with_12), 0, 12, {"P01", "P02", "P12"}, {}, ""},
      {"dognmodel.dat skips two lines", "dognmodel.dat", day_file(";.#", true, week, ';', "x;y\nz\n"), 0, 2,
       {"P1", "P2"}, {56, 112}, ""},
      {"missing hours", "dognkobling.dat", day_file(";.#", true, short_day), 1, 0, {}, {},
       " D/gnnr i uke:     3\n Timenr i d/gn:   23\n Mangler verdi."},
      {"day over 24 hours", "dognkobling.dat", day_file(";.#", true, too_long), 1, 0, {}, {},
       " Mer enn 24 timer i d/gnet."},
      {"decimal sign x", "dognkobling.dat", day_file(";x#", true, week), 1, 0, {}, {},
       " Feil med tolking av hodet p} fila."},
      {"weekday out of order", "dognkobling.dat", day_file(";.#", true, week).replace(10, 1, "2"), 1, 0, {}, {},
       " Feil med tolking dognnummer   1 p} fila."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a folder of its own: HentPrisavsnitt writes PRISAVSNITT.DATA on success, and
    // that file would be preferred to the next case's coupling file.
    TempDir dir(true);
    write_file(c.file_name, c.text);
    Prisavsnitt def;
    int status = -1;
    const std::string out = stdout_of([&] { status = HentPrisavsnitt(def); });
    ASSERT_EQ(status, c.status) << out;
    if (c.status != 0) {
      EXPECT_NE(out.find(c.console + "\n"), std::string::npos) << out;
      // A failed derivation must leave no definition behind, since a later call would take it as
      // the source.
      EXPECT_FALSE(std::filesystem::exists("PRISAVSNITT.DATA"));
      continue;
    }
    EXPECT_EQ(def.NPENM, c.npenm);
    // With 12 periods the numbers in the names are padded to two digits, P01 rather than P1.
    if (c.npenm == 12) {
      EXPECT_EQ(name(def, 1).substr(0, 3), "P01");
      EXPECT_EQ(name(def, 2).substr(0, 3), "P02");
      EXPECT_EQ(name(def, 12).substr(0, 3), "P12");
    } else {
      for (std::size_t p = 0; p < c.names.size(); ++p)
        EXPECT_EQ(name(def, static_cast<int>(p + 1)), c.names[p] + std::string(20 - c.names[p].size(), ' '));
      for (std::size_t p = 0; p < c.hours.size(); ++p) EXPECT_EQ(def.NTIMEN(static_cast<int>(p + 1)), c.hours[p]);
    }
    // The derived definition was written and reads back the same.
    Prisavsnitt back;
    ASSERT_EQ(LesPrisavsnitt(back), 0);
    EXPECT_EQ(back.NPENM, def.NPENM);
    EXPECT_EQ(back.NPENM_U, def.NPENM_U);
  }
}

TEST(LoadPeriods, SourceChoice) {
  {
    // PRISAVSNITT.DATA wins over a day-coupling file.
    TempDir dir(true);
    write_file("PRISAVSNITT.DATA", "1\n1\n1 'Fra fil'\n");
    // The coupling file would give two periods, so a count of 1 shows which source was read.
    write_file("dognkobling.dat", day_file(";.#", true, std::vector<DaySpec>(7, DaySpec{{{1, 12}, {2, 12}}})));
    Prisavsnitt def;
    ASSERT_EQ(HentPrisavsnitt(def), 0);
    EXPECT_EQ(def.NPENM, 1);
    EXPECT_EQ(name(def, 1).substr(0, 7), "Fra fil");
  }
  {
    // dognmodel.dat is used only without dognkobling.dat.
    TempDir dir(true);
    write_file("dognkobling.dat", day_file(";.#", true, std::vector<DaySpec>(7, DaySpec{{{1, 24}}})));
    // This file is valid too, with the two lines that are skipped, and would give two periods; the
    // count of 1 can only come from dognkobling.dat.
    write_file("dognmodel.dat", day_file(";.#", true, std::vector<DaySpec>(7, DaySpec{{{1, 12}, {2, 12}}}), ';',
                                         "a\nb\n"));
    Prisavsnitt def;
    ASSERT_EQ(HentPrisavsnitt(def), 0);
    EXPECT_EQ(def.NPENM, 1);
  }
  {
    // None of the three: the default, written with the name "!#".
    TempDir dir(true);
    Prisavsnitt def;
    ASSERT_EQ(HentPrisavsnitt(def), 0);
    EXPECT_EQ(def.NPENM, 1);
    // The definition was derived, not read, so it still has the default's weekday names; compare
    // the names after a read in FileRoundTripsByteForByte.
    EXPECT_EQ(name_u(def, 7), "#Sunday" + std::string(17, ' '));
    const std::string text = read_file("PRISAVSNITT.DATA");
    EXPECT_NE(text.find("'!#                  '"), std::string::npos);
  }
}

TEST(LoadPeriods, FitToCount) {
  TempDir dir(true);
  ASSERT_EQ(SkrivPrisavsnitt(map_of(night_day, {"Natt", "Dag"})), 0);
  Prisavsnitt def;
  // 21 matches the number of sequential periods, so these become the load periods: number 2 is
  // Monday daytime with 16 hours, and Tuesday hour 1 is in number 4.
  ASSERT_EQ(LesPrisavsnittForAntall(21, def), 0);
  EXPECT_EQ(def.NPENM, 21);
  EXPECT_EQ(def.NTIMEN(2), 16);
  EXPECT_EQ(def.TIMDOGN(1, 2), 4);
  // def holds 21 periods at this point, yet asking for 2 works, because the count is held against
  // the definition in the file and not against what def had before. 1 is accepted as well and
  // merges the week into one period.
  ASSERT_EQ(LesPrisavsnittForAntall(2, def), 0);
  EXPECT_EQ(def.NPENM, 2);
  ASSERT_EQ(LesPrisavsnittForAntall(1, def), 0);
  EXPECT_EQ(def.NPENM, 1);
  int status = 0;
  // 5 is neither 1, the file's 2 periods nor its 21 sequential ones, so the call fails with status
  // 1.
  const std::string out = stdout_of([&] { status = LesPrisavsnittForAntall(5, def); });
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find(" Antall timer/prisavsnittinndeling stemmer ikke med \n"), std::string::npos);
}

}  // namespace
}  // namespace vardolin::test
