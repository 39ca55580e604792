// Wind-series files: the resolution conversions against closed forms, the
// week extension, the mapping of data-set years to file records, the data
// period and coverage reports, bad and short files, and the weekly writer
// (names, header bytes, short records, round trip).
#include "series/wind/wind_file.hpp"
#include "wind_file_support.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace vardolin {
namespace {

using test::stdout_of;
using test::RawWind;
using test::raw_wind_file;

// Gives the tests here the scratch folder and unit reset of WindFileTest under a name of their
// own. The parameterised fixtures below derive from it, so they start with no unit open too.
class WindFile : public test::WindFileTest {};

// Expected values per week, kept apart from wind_resolution so that the file layout does not lean
// on the code under test. A code other than 1 or 2 gives 168 (7 days of 24 hours), so the bad-code
// cases do not call this and keep V at 1.
std::int32_t values_of(std::int32_t code) { return code == 1 ? 1 : (code == 2 ? 7 : 168); }

// Builds a request whose shape fields agree with its code, because LesVindfil refuses one where
// they differ. A test that wants the disagreement changes a field afterwards.
VindfilOnske wanted_of(std::int32_t code, std::int32_t weeks, std::int32_t years, std::int32_t first_year) {
  VindfilOnske o;
  o.Opplosningskode = code;
  (void)wind_resolution(code, o.VerdierPerDag, o.DagerPerUke);
  o.Uker = weeks;
  o.AntAar = years;
  o.ForsteAar = first_year;
  return o;
}

// ------------------------------------------------------------ conversion

struct ConversionCase {
  // Codes are 1 for weekly, 2 for daily and 3 for hourly values.
  std::int32_t file_code;
  std::int32_t wanted_code;
};

class WindConversion : public WindFile, public ::testing::WithParamInterface<ConversionCase> {};

// File value of slot s in week w: 1000 w + s. A wanted slot t then holds,
// with g the ratio of the two slot counts: the same value (equal counts),
// the sum of g consecutive file slots g 1000 w + g g t + g (g - 1) / 2, or a
// file slot t / g spread over g slots (1000 w + t / g) / g.
TEST_P(WindConversion, EveryWeekMatchesTheClosedForm) {
  const auto [file_code, wanted_code] = GetParam();
  RawWind r;
  r.code = file_code;
  r.V = values_of(file_code);
  // With one value a week a record is 4 * 9 = 36 bytes, just the eight header integers and the
  // 4-byte mark. With fewer slots raw_wind_file would make the header longer than a record, and
  // the year records would no longer start at multiples of the record length.
  r.N = 9;  // a weekly header needs 9 slots
  r.last_week = 3;
  test::write_file(file("w.dat"), raw_wind_file(r, [](int, int w, int s) { return 1000.0F * w + s; }));

  const std::int32_t Vw = values_of(wanted_code);
  // The -1 fill exposes slots the reader leaves alone, since the expected values are all positive.
  std::vector<float> out(static_cast<std::size_t>(Vw * 3), -1.0F);
  std::int32_t start = 1, end = 3, code = 0;
  // Three weeks are wanted and three are held, so the week extension plays no part and the result
  // shows the conversion alone.
  ASSERT_EQ(LesVindfil(file("w.dat"), wanted_of(wanted_code, 3, 1, 2000), start, end, out, code), 0);
  // The code handed back is the resolution of the file, not the one asked for.
  EXPECT_EQ(code, file_code);
  for (int w = 1; w <= 3; ++w) {
    for (int t = 0; t < Vw; ++t) {
      double expected = 0.0;
      if (Vw == r.V) {
        expected = 1000.0 * w + t;
      } else if (Vw < r.V) {
        // The ratio is a whole number for each pair of codes (7, 24 or 168), so the integer
        // division loses nothing. Daily to weekly in week 1 has g = 7 and t = 0, which gives 7000
        // + 0 + 21 = 7021, the sum 1000 + 1001 + ... + 1006.
        const double g = r.V / Vw;
        expected = g * 1000.0 * w + g * g * t + g * (g - 1) / 2;
      } else {
        // g must stay an integer here so that t / g rounds down to the file slot that covers t.
        // Daily to hourly has g = 24; hour 25 of week 2 falls in day slot 1 and expects 2001 / 24
        // = 83.375.
        const int g = Vw / r.V;
        expected = (1000.0 * w + t / g) / g;
      }
      const float got = out[static_cast<std::size_t>(Vw * (w - 1) + t)];
      // The tolerance follows the size of the value because the spread values are rounded to
      // float.
      EXPECT_NEAR(got, expected, 1e-6 * std::abs(expected) + 1e-6) << "week " << w << " slot " << t;
    }
  }
  expect_no_open_unit();
}

INSTANTIATE_TEST_SUITE_P(AllPairs, WindConversion,
                         ::testing::Values(ConversionCase{1, 1}, ConversionCase{1, 2}, ConversionCase{1, 3},
                                           ConversionCase{2, 1}, ConversionCase{2, 2}, ConversionCase{2, 3},
                                           ConversionCase{3, 1}, ConversionCase{3, 2}, ConversionCase{3, 3}));

// Spreading must keep the energy of the week: the 168 hourly values have to add up to the weekly
// value again. The file comes from SkrivVindfil, so writer and reader are also checked against
// each other.
TEST_F(WindFile, WeeklyReadHourlyAndSummedBackIsTheWeek) {
  std::string name;
  // Nine values are the least a weekly file can hold. The zero and the values that 168 does not
  // divide evenly are there for the rounding.
  const std::vector<float> weeks = {168.0F, 1.0F, 37.5F, 1000.0F, 0.0F, 3.0F, 7.0F, 9.0F, 11.0F};
  // The empty name is filled in by the writer from the series name, and the read below depends on
  // that returned name.
  ASSERT_EQ(SkrivVindfil(1, 2000, 9, 1, 9, weeks, "wk", name), 0);
  std::vector<float> hours(168 * 9);
  std::int32_t start = 1, end = 9, code = 0;
  ASSERT_EQ(LesVindfil(name, wanted_of(3, 9, 1, 2000), start, end, hours, code), 0);
  for (int w = 0; w < 9; ++w) {
    double sum = 0.0;
    for (int h = 0; h < 168; ++h) {
      EXPECT_FLOAT_EQ(hours[static_cast<std::size_t>(168 * w + h)], weeks[static_cast<std::size_t>(w)] / 168.0F);
      sum += hours[static_cast<std::size_t>(168 * w + h)];
    }
    // The sum gathers 168 rounding errors, hence the wider relative part. The absolute part keeps
    // a tolerance for the week whose value is 0.
    EXPECT_NEAR(sum, weeks[static_cast<std::size_t>(w)], 1e-4 * weeks[static_cast<std::size_t>(w)] + 1e-6);
  }
}

// ------------------------------------------------------------- extension

struct ExtensionCase {
  // Used for both the week slots N and the last week held, so the files of these cases have no
  // empty slots.
  std::int32_t file_weeks;
  std::int32_t wanted_weeks;
};

class WindExtension : public WindFile, public ::testing::WithParamInterface<ExtensionCase> {};

// A file of 3 years (value 100 y + w) read into more weeks than it holds:
// week w beyond the file's of year y holds week w - 52 of year y + 1 (year
// 3 takes year 1), read from the filled weeks when w - 52 lies beyond the
// file's weeks too.
TEST_P(WindExtension, LaterWeeksComeFromTheNextYear) {
  const ExtensionCase& c = GetParam();
  RawWind r;
  r.years = 3;
  r.N = c.file_weeks;
  r.last_week = c.file_weeks;
  // The weeks on file stay below 100, so a value such as 213 names its source without doubt: year
  // 2, week 13.
  test::write_file(file("e.dat"), raw_wind_file(r, [](int m, int w, int) { return 100.0F * m + w; }));
  std::vector<float> out(static_cast<std::size_t>(c.wanted_weeks * 3), -1.0F);
  std::int32_t start = 1, end = c.file_weeks, code = 0;
  ASSERT_EQ(LesVindfil(file("e.dat"), wanted_of(1, c.wanted_weeks, 3, 2000), start, end, out, code), 0);
  // Independent model: the value of (year y, week w) by following the rule
  // down to a week held on file.
  auto model = [&](int y, int w) {
    // Each step goes back 52 weeks and on one year, whatever the file's own length. Year 2, week
    // 130 from a file of 52 goes to week 78 of year 3, then to week 26 of year 1, and gives 126.
    // With 60 weeks on file, week 56 stays in its own year and week 61 becomes week 9 of the next.
    while (w > c.file_weeks) {
      w -= 52;
      y = y == 3 ? 1 : y + 1;
    }
    return 100.0F * y + w;
  };
  // Exact comparison is right because the values are small whole numbers, which a float holds
  // exactly, and weekly to weekly involves no division.
  for (int y = 1; y <= 3; ++y)
    for (int w = 1; w <= c.wanted_weeks; ++w)
      EXPECT_EQ(out[static_cast<std::size_t>(c.wanted_weeks * (y - 1) + w - 1)], model(y, w))
          << "year " << y << " week " << w;
}

// Fixed numbers for the same rule, so that a mistake shared by the reader and the model above
// would still show. The years lie 104 values apart in the result, so year 2 starts at index 104
// and year 3 at 208.
TEST_F(WindFile, HundredAndFourWeeksFromFiftyTwoOverThreeYears) {
  RawWind r;
  r.years = 3;
  test::write_file(file("x.dat"), raw_wind_file(r, [](int m, int w, int) { return 100.0F * m + w; }));
  std::vector<float> out(104 * 3);
  std::int32_t start = 1, end = 52, code = 0;
  ASSERT_EQ(LesVindfil(file("x.dat"), wanted_of(1, 104, 3, 2000), start, end, out, code), 0);
  EXPECT_EQ(out[52], 201.0F);           // year 1, week 53: year 2, week 1
  EXPECT_EQ(out[104 + 103], 352.0F);    // year 2, week 104: year 3, week 52
  EXPECT_EQ(out[208 + 52], 101.0F);     // year 3, week 53: year 1, week 1
}

// 60 weeks wanted from 52 runs the remainder pass; 104 from a file of 60
// leaves weeks after the (empty) whole blocks that the remainder fills.
INSTANTIATE_TEST_SUITE_P(Weeks, WindExtension,
                         ::testing::Values(ExtensionCase{52, 104}, ExtensionCase{52, 156}, ExtensionCase{52, 60},
                                           ExtensionCase{60, 104}, ExtensionCase{60, 130}));

// ------------------------------------------------------ years and period

TEST_F(WindFile, DataSetYearOneReadsTheMatchingFileRecordAtEveryResolution) {
  for (std::int32_t code : {1, 2, 3}) {
    RawWind r;
    r.years = 10;
    r.first_year = 1990;
    r.code = code;
    r.V = values_of(code);
    r.N = 9;
    r.last_week = 2;
    // Each value is the number of its year within the file, so whatever is read tells which year
    // record it came from.
    test::write_file(file("y.dat"), raw_wind_file(r, [](int m, int, int) { return static_cast<float>(m); }));
    // Values per week, times 2 weeks, times 2 years.
    std::vector<float> out(static_cast<std::size_t>(r.V * 2 * 2));
    std::int32_t start = 1, end = 2, got = 0;
    ASSERT_EQ(LesVindfil(file("y.dat"), wanted_of(code, 2, 2, 1993), start, end, out, got), 0);
    // The header is record 1 and 1990 is record 2, so 1993 lies in record 5 and holds the year
    // number 4. The last slot belongs to 1994 and must hold 5. A record offset that ignored the
    // resolution would miss these at codes 2 and 3.
    EXPECT_EQ(out.front(), 4.0F) << "code " << code;  // 1993 is record 1 + 4
    EXPECT_EQ(out.back(), 5.0F) << "code " << code;
  }
}

// The period goes in as start and end, and LesVindfil may change both. The signs carry a request:
// one negative number asks for the report, two negative numbers do not.
struct PeriodCase {
  std::int32_t start, end;
  bool report;
  std::int32_t start_after, end_after;
  int status;
};

class WindPeriod : public WindFile, public ::testing::WithParamInterface<PeriodCase> {};

// The file holds weeks 5..52.
TEST_P(WindPeriod, SignsAndStartBeforeTheFile) {
  const PeriodCase& c = GetParam();
  RawWind r;
  r.first_week = 5;
  test::write_file(file("p.dat"), raw_wind_file(r, [](int, int w, int) { return static_cast<float>(w); }));
  // The fill differs from 0, so the zero checked for week 1 below must have been stored by the
  // reader.
  std::vector<float> out(52, -1.0F);
  std::int32_t start = c.start, end = c.end, code = 0;
  int status = -1;
  const std::string text =
      stdout_of([&] { status = LesVindfil(file("p.dat"), wanted_of(1, 52, 1, 2000), start, end, out, code); });
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(start, c.start_after);
  EXPECT_EQ(end, c.end_after);
  // Compares presence with the expected flag, so a report printed without being asked for fails as
  // well.
  EXPECT_EQ(text.find("Kontrollutskrift") != std::string::npos, c.report) << text;
  if (c.report) {
    EXPECT_NE(text.find("\n Kontrollutskrift vindserier.\n Filnavn:" + file("p.dat") + "\n"), std::string::npos);
    // The system line shows the start as asked, without its sign and before it is moved to the
    // file's first week; the variable start is already 5 by then.
    EXPECT_NE(text.find(" Dataperiode system, start: " + std::string("   3") + ", slutt:   52"), std::string::npos);
    EXPECT_NE(text.find(" Dataperiode fil, start:    5, slutt:   52"), std::string::npos);
  }
  // Week w lies at index w - 1 of the result even though the file begins at week 5. The case with
  // period 10 to 40 passes these checks too, so the asked period does not cut the values
  // delivered.
  if (c.status == 0) {
    EXPECT_EQ(out[0], 0.0F);  // slots before the first week held are 0
    EXPECT_EQ(out[4], 5.0F);
  }
}

// With one negative number a start before week 5 is moved up to 5 and the read succeeds. The last
// case asks for the same start of 3 with plain signs: nothing is moved and the status is 3.
INSTANTIATE_TEST_SUITE_P(Cases, WindPeriod,
                         ::testing::Values(PeriodCase{-3, 52, true, 5, 52, 0}, PeriodCase{3, -52, true, 5, 52, 0},
                                           PeriodCase{-10, -40, false, 10, 40, 0},
                                           PeriodCase{5, 52, false, 5, 52, 0},
                                           PeriodCase{3, 52, false, 3, 52, 3}));

struct CoverageCase {
  std::int32_t years, first_year;  // the data set's
  int status;
};

class WindCoverage : public WindFile, public ::testing::WithParamInterface<CoverageCase> {};

// The file holds 1990..1994 (5 years).
TEST_P(WindCoverage, StatusAndReport) {
  const CoverageCase& c = GetParam();
  RawWind r;
  r.years = 5;
  r.first_year = 1990;
  test::write_file(file("c.dat"), raw_wind_file(r, [](int, int, int) { return 1.0F; }));
  // The fill of -7 does not occur on file, so the loop at the end proves that a refused data set
  // leaves the buffer untouched.
  std::vector<float> out(static_cast<std::size_t>(52 * c.years), -7.0F);
  std::int32_t start = 1, end = 52, code = 0;
  int status = -1;
  const std::string text = stdout_of(
      [&] { status = LesVindfil(file("c.dat"), wanted_of(1, 52, c.years, c.first_year), start, end, out, code); });
  EXPECT_EQ(status, c.status);
  EXPECT_NE(text.find(" Innleste vindkraftdata kan ikke brukes,\n fordi de ikke dekker periode i datasett.\n"),
            std::string::npos);
  // The last years shown are first + count: one past the last year held.
  EXPECT_NE(text.find(" Historiske }r p} fil, f/rste: 1990, siste: 1995\n"), std::string::npos) << text;
  // The data set line counts in the same way as the file line: 6 years from 1990 are shown as 1990
  // to 1996. The signs } and / belong to the message text and must match as they are.
  EXPECT_NE(text.find(" Historiske }r p} datasett, f/rste: " + std::to_string(c.first_year) +
                      ", siste: " + std::to_string(c.first_year + c.years)),
            std::string::npos);
  EXPECT_NE(text.find(" Behandlingen avbrytes.\n\n"), std::string::npos);
  for (float v : out) EXPECT_EQ(v, -7.0F);
  expect_no_open_unit();
}

// The third data set covers 1989 and 1990, so its end lies within the file and the early start
// alone gives status 2. The first two both run to 1995.
INSTANTIATE_TEST_SUITE_P(Cases, WindCoverage,
                         ::testing::Values(CoverageCase{6, 1990, 1},   // more years than the file
                                           CoverageCase{3, 1993, 1},   // ends after 1994
                                           CoverageCase{2, 1989, 2}));  // begins before 1990

// The plain-sign refusal again, now for its text: the period of the data set and that of the file
// must stand on consecutive lines.
TEST_F(WindFile, StartBeforeTheFileIsStatusThreeWithTheReport) {
  RawWind r;
  r.first_week = 5;
  test::write_file(file("s.dat"), raw_wind_file(r, [](int, int, int) { return 1.0F; }));
  std::vector<float> out(52);
  std::int32_t start = 2, end = 52, code = 0;
  int status = -1;
  const std::string text =
      stdout_of([&] { status = LesVindfil(file("s.dat"), wanted_of(1, 52, 1, 2000), start, end, out, code); });
  EXPECT_EQ(status, 3);
  EXPECT_NE(text.find(" Dataperiode datasett, start:    2, slutt:   52\n Dataperiode fil, start:    5, slutt:   52\n"),
            std::string::npos)
      << text;
}

// ------------------------------------------------------------- bad files

struct BadFileCase {
  // Label shown when a check fails, since the parameter itself prints nothing readable.
  const char* what;
  std::function<std::string()> bytes;  // empty function: no file at all
  int status;
  const char* message;
};

class WindBadFile : public WindFile, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(WindBadFile, StatusMessageAndNoUnitLeftOpen) {
  const BadFileCase& c = GetParam();
  // An empty std::function tests as false, so the missing-file case writes nothing and the opening
  // itself fails.
  if (c.bytes) test::write_file(file("bad.dat"), c.bytes());
  std::vector<float> out(52 * 2, -7.0F);
  std::int32_t start = 1, end = 52, code = 0;
  int status = -1;
  const std::string text =
      stdout_of([&] { status = LesVindfil(file("bad.dat"), wanted_of(1, 52, 2, 2000), start, end, out, code); });
  EXPECT_EQ(status, c.status) << c.what;
  EXPECT_NE(text.find(c.message), std::string::npos) << c.what << ": " << text;
  EXPECT_NE(text.find(file("bad.dat")), std::string::npos) << c.what;
  // This matters most for the file cut after its first year: year 1 can be read, yet none of its
  // values may reach the caller when year 2 fails.
  for (float v : out) EXPECT_EQ(v, -7.0F) << c.what;
  expect_no_open_unit();
}

// Two years from 2000 are just what the request in WindBadFile asks for, so the coverage check
// passes and the fault put into the file decides the status.
RawWind two_years() {
  RawWind r;
  r.years = 2;
  return r;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindBadFile,
    ::testing::Values(
        BadFileCase{"missing", {}, 4, " Feil ved }pning av filen "},
        BadFileCase{"cut after the first year record",
                    [] {
                      // The header still promises two years. With the header as record 1 and year
                      // 1 as record 2, the first missing record is number 3, as the message says.
                      RawWind r = two_years();
                      r.records_written = 1;
                      return raw_wind_file(r, [](int, int, int) { return 1.0F; });
                    },
                    1, "post 3 kan ikke leses"},
        BadFileCase{"cut inside the header", [] { return std::string(20, '\1'); }, 1, "hodet kan ikke leses"},
        BadFileCase{"resolution code 4",
                    [] {
                      RawWind r = two_years();
                      r.code = 4;
                      return raw_wind_file(r, [](int, int, int) { return 1.0F; });
                    },
                    1, "oppl/sningskode 4"},
        BadFileCase{"last week beyond N",
                    [] {
                      // The header is the fault here: 60 weeks cannot lie in 52 slots.
                      // raw_wind_file cuts the surplus values, so the record lengths remain those
                      // of N = 52.
                      RawWind r = two_years();
                      r.last_week = 60;
                      return raw_wind_file(r, [](int, int, int) { return 1.0F; });
                    },
                    1, "ingen gyldig fil"},
        BadFileCase{"no week slots",
                    [] {
                      // N = 0 makes the record length 0. The last week is set to 0 as well, so
                      // that no values are produced.
                      RawWind r = two_years();
                      r.N = 0;
                      r.last_week = 0;
                      return raw_wind_file(r, [](int, int, int) { return 1.0F; });
                    },
                    1, "ingen gyldig fil"},
        BadFileCase{"fewer than 52 weeks to extend",
                    [] {
                      // The extension goes back 52 weeks, so week 41 would need week -11. A file
                      // shorter than 52 weeks can therefore not be extended, even to 52.
                      RawWind r = two_years();
                      r.N = 40;
                      r.last_week = 40;
                      return raw_wind_file(r, [](int, int, int) { return 1.0F; });
                    },
                    1, "for f} uker (40)"}));

TEST_F(WindFile, HeaderReaderClosesAndZeroesOnABadCode) {
  RawWind r;
  r.code = 9;
  test::write_file(file("h.dat"), raw_wind_file(r, [](int, int, int) { return 1.0F; }));
  VindfilHode h;
  // A value that is neither 0 nor the file's 52, to show that the reader cleared it.
  h.N = 77;
  (void)stdout_of([&] { EXPECT_EQ(LesVindfilHode(file("h.dat"), h), 1); });
  EXPECT_EQ(h.N, 0);
  EXPECT_EQ(h.AntAar, 0);
  // The unknown code survives the clearing, so a caller can still see what the file held.
  EXPECT_EQ(h.Opplosningskode, 9);
  expect_no_open_unit();
}

// The second opening (the data records) fails: status 1, not values from
// an empty buffer.
int g_opens = 0;
// Counts openings, not tries: attempt numbers above 1 belong to an opening already counted. The
// count stays at 2 during such retries, so they are refused too and the second opening fails for
// good.
int refuse_second_open(int attempt) {
  if (attempt == 1) ++g_opens;
  return g_opens == 2 ? EACCES : 0;
}

TEST_F(WindFile, FailedSecondOpeningIsStatusOne) {
  RawWind r;
  test::write_file(file("o.dat"), raw_wind_file(r, [](int, int, int) { return 1.0F; }));
  std::vector<float> out(52, -7.0F);
  std::int32_t V = 0, D = 0, N = 0, years = 0;
  // The counter outlives a test, so it must start at 0 for the refusal to hit the second opening.
  g_opens = 0;
  // Set after the file is written, so that writing it is not counted among the openings.
  set_open_attempt_hook(refuse_second_open);
  int status = -1;
  (void)stdout_of([&] { status = LesVindfilData(file("o.dat"), V, D, N, years, out); });
  set_open_attempt_hook(nullptr);
  EXPECT_EQ(status, 1);
  // One opening for the header and one for the data. The count also shows that the refusal took
  // place and that the status did not come from an earlier check.
  EXPECT_EQ(g_opens, 2);
  expect_no_open_unit();
}

TEST_F(WindFile, ShapeNotMatchingTheWantedCodeIsRefused) {
  RawWind r;
  test::write_file(file("m.dat"), raw_wind_file(r, [](int, int, int) { return 1.0F; }));
  VindfilOnske o = wanted_of(3, 52, 1, 2000);
  // One value a day contradicts the hourly code 3. The buffer below has room for 52 * 168 values,
  // so its size cannot be the reason for the refusal.
  o.VerdierPerDag = 1;
  std::vector<float> out(52 * 168);
  std::int32_t start = 1, end = 52, code = 0;
  (void)stdout_of([&] { EXPECT_EQ(LesVindfil(file("m.dat"), o, start, end, out, code), 1); });
  // Here the request is consistent, but its 52 values do not fit into 10.
  std::vector<float> small(10);
  (void)stdout_of([&] { EXPECT_EQ(LesVindfil(file("m.dat"), wanted_of(1, 52, 1, 2000), start, end, small, code), 1); });
}

// ---------------------------------------------------------------- writer

struct NameCase {
  // The name passed in and the series name, followed by the name the writer must hand back.
  const char* given;
  const char* series;
  const char* expected;
};

class WindWriterName : public WindFile, public ::testing::WithParamInterface<NameCase> {};

TEST_P(WindWriterName, BlankNameTakesTheSeriesNameAndTheDefaultExtension) {
  const NameCase& c = GetParam();
  std::string name = c.given;
  const std::vector<float> values(9, 2.0F);
  ASSERT_EQ(SkrivVindfil(1, 2000, 9, 1, 9, values, c.series, name), 0);
  EXPECT_EQ(name, c.expected);
  // The name carries no folder, so the file must appear in the working folder of the test.
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / c.expected));
  // No file with .tmp added to the name may remain beside the finished one.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / (std::string(c.expected) + ".tmp")));
}

// Blanks count as no name, and those after the series name are dropped. An extension in the series
// name is kept, and a given name wins over the series name.
INSTANTIATE_TEST_SUITE_P(Cases, WindWriterName,
                         ::testing::Values(NameCase{"", "VESTA", "VESTA.V30"}, NameCase{"   ", "VESTA ", "VESTA.V30"},
                                           NameCase{"", "VESTA.DAT", "VESTA.DAT"},
                                           NameCase{"given.bin", "VESTA", "given.bin"}));

TEST_F(WindFile, WriterBytesDecodedByHand) {
  // 2 years of N = 10 slots, weeks 3..5 written: value 10 y + w.
  std::vector<float> values(20);
  // Weeks outside 3 to 5 get values too, so a writer that starts at the wrong slot or writes too
  // much is caught by the bytes.
  for (int y = 1; y <= 2; ++y)
    for (int w = 1; w <= 10; ++w) values[static_cast<std::size_t>(10 * (y - 1) + w - 1)] = 10.0F * y + w;
  std::string name = "h.v30";
  ASSERT_EQ(SkrivVindfil(2, 1987, 10, 3, 5, values, "x", name), 0);
  const std::string bytes = test::read_file(dir_.path() / "h.v30");
  // One header record and two year records of 4 * 10 bytes each. The header is padded to the same
  // length as the others.
  ASSERT_EQ(bytes.size(), 3U * 40U);
  const std::int32_t header[] = {2, 1987, 10, 3, 5, 1, 1, 1};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(test::get32(bytes, static_cast<std::size_t>(4 * k)), header[k]) << k;
  // The mark follows the eight 4-byte integers, hence byte 32.
  EXPECT_EQ(bytes.substr(32, 4), "VIND");
  // Year y starts at byte 40 y, after the header. Its first value is that of week 3, not of slot
  // 1, so year 2 reads 23, 24, 25 from byte 80 on.
  for (int y = 1; y <= 2; ++y) {
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(test::get_float(bytes, static_cast<std::size_t>(40 * y + 4 * k)), 10.0F * y + 3 + k);
    EXPECT_EQ(test::get32(bytes, static_cast<std::size_t>(40 * y + 12)), 0);  // rest of the record
  }
}

TEST_F(WindFile, FirstWeekEqualToLastWritesOneValueAYear) {
  std::vector<float> values(18);
  for (int k = 0; k < 18; ++k) values[static_cast<std::size_t>(k)] = static_cast<float>(k + 1);
  std::string name = "one.v30";
  ASSERT_EQ(SkrivVindfil(2, 2000, 9, 4, 4, values, "x", name), 0);
  // The reader has to replace the -1 fill with 0 in the weeks that are not on file.
  std::vector<float> back(18, -1.0F);
  std::int32_t V = 0, D = 0, N = 0, years = 0;
  ASSERT_EQ(LesVindfilData(name, V, D, N, years, back), 0);
  EXPECT_EQ(years, 2);
  std::vector<float> expected(18, 0.0F);
  // Week 4 is index 3 in year 1, with value 4, and index 9 + 3 = 12 in year 2, with value 13. The
  // other values passed to the writer were not in the period and come back as 0.
  expected[3] = 4.0F;
  expected[12] = 13.0F;
  EXPECT_EQ(back, expected);
}

// Eight slots give records of 32 bytes, while the integers and the mark need 36. The call must
// fail without leaving a file, not even a partial one.
TEST_F(WindFile, FewerThanNineSlotsCannotHoldTheHeader) {
  std::string name = "short.v30";
  const std::vector<float> values(8, 1.0F);
  int status = -1;
  const std::string text = stdout_of([&] { status = SkrivVindfil(1, 2000, 8, 1, 8, values, "x", name); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(text,
            "\n Feil ved skriving til fil for lagring av vindenergi.\n Blokk 1, serieinformasjon\n"
            " Filnavn: short.v30\n Lagring avbrytes.\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
  expect_no_open_unit();
}

TEST_F(WindFile, WriterRefusesSizesThatDoNotFit) {
  std::string name = "z.v30";
  const std::vector<float> values(9, 1.0F);
  // Each call breaks one rule and keeps the others: enough values for years times slots, a first
  // week of at least 1, a first week not after the last, and a last week within the slots.
  EXPECT_EQ(SkrivVindfil(2, 2000, 9, 1, 9, values, "x", name), 1);  // 18 values needed
  EXPECT_EQ(SkrivVindfil(1, 2000, 9, 0, 9, values, "x", name), 1);
  EXPECT_EQ(SkrivVindfil(1, 2000, 9, 5, 4, values, "x", name), 1);
  EXPECT_EQ(SkrivVindfil(1, 2000, 9, 1, 10, values, "x", name), 1);
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(WindFile, WrittenFileReadsBackAsTheDataSetNeedsIt) {
  // 52 slots, 3 years from 1990; read years 1991..1992 daily.
  std::vector<float> values(52 * 3);
  // Multiples of 7 make the daily value equal to the index k, and different for each week, so a
  // shift by a week or a year shows.
  for (std::size_t k = 0; k < values.size(); ++k) values[k] = 7.0F * static_cast<float>(k);
  std::string name;
  ASSERT_EQ(SkrivVindfil(3, 1990, 52, 1, 52, values, "rt", name), 0);
  EXPECT_EQ(name, "rt.V30");
  std::vector<float> days(7 * 52 * 2);
  std::int32_t start = 1, end = 52, code = 0;
  ASSERT_EQ(LesVindfil(name, wanted_of(2, 52, 2, 1991), start, end, days, code), 0);
  EXPECT_EQ(code, 1);
  // The data set starts one year after the file, so its year y is found 52 y values in. Week 1 of
  // 1991 is values[52] = 364, and each of its days must be 52.
  for (int y = 1; y <= 2; ++y)
    for (int w = 1; w <= 52; ++w)
      for (int d = 0; d < 7; ++d)
        EXPECT_FLOAT_EQ(days[static_cast<std::size_t>(7 * (52 * (y - 1) + w - 1) + d)],
                        values[static_cast<std::size_t>(52 * y + w - 1)] / 7.0F);
}

}  // namespace
}  // namespace vardolin
