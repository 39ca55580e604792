// Tests of the hour-value file: the first record's exact text, the number
// fields (ten decimals in 20 positions, twenty asterisks from 1E9), records
// of more than 1000 values spread over lines of 1000, the file's column
// order (scenario outer, year inner) against the series' own order, a round
// trip through writing and reading, the mean of a period's hours, an
// unchecked hours-per-day value, and the refusals (a period count other than
// PRISAVSNITT.DATA's, a short file) with their console lines.
#include "skarvel/hourvalues/hour_values.hpp"

#include "price/periods/load_period_files.hpp"
#include "support/temp_dir.hpp"
#include "util/files/units.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

// Two load periods: night (hours 1-6 and 23-24, 8 hours a day) and day.
Prisavsnitt two_periods() {
  std::string t = "1\n2\n1 'Natt'\n2 'Dag'\n";
  for (int d = 0; d < 7; ++d) t += "1 1 1 1 1 1 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 1 1\n";
  write_file("PRISAVSNITT.DATA", t);
  Prisavsnitt def;
  EXPECT_EQ(LesPrisavsnitt(def), 0);
  return def;
}

// price of period p, week w, simulated year y, scenario j (series (y-1) NSCEN + j).
double value(std::int32_t p, std::int32_t w, std::int32_t y, std::int32_t j) { return 1000.0 * j + y + w / 8.0 + p / 4.0; }

SkarvelPrisrekke make_series(std::int32_t NSIM, std::int32_t NSCEN, std::int32_t first, std::int32_t last) {
  SkarvelPrisrekke s;
  s.NSIM = NSIM;
  s.NSCEN = NSCEN;
  s.NPENM = 2;
  s.NTIMEN = {56, 112};
  s.JSTART = first;
  s.JSLUTT = last;
  s.NUKE = 52;
  s.STARTAAR = 1991;
  s.SERIE = true;
  for (std::int32_t y = 1; y <= NSIM; ++y) s.HIST.push_back(1990 + y);
  s.PSANN.assign(static_cast<std::size_t>(NSCEN), 1.0F / static_cast<float>(NSCEN));
  s.Priser.allocate_bounds({1, first, 1}, {2, last, NSIM * NSCEN});
  for (std::int32_t y = 1; y <= NSIM; ++y)
    for (std::int32_t j = 1; j <= NSCEN; ++j)
      for (std::int32_t w = first; w <= last; ++w)
        for (std::int32_t p = 1; p <= 2; ++p)
          s.Priser(p, w, (y - 1) * NSCEN + j) = static_cast<float>(value(p, w, y, j));
  return s;
}

std::vector<std::string> lines_of_file(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(read_file(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(HourValues, FirstRecordAndNumberFields) {
  TempDir dir(true);
  const Prisavsnitt def = two_periods();
  SkarvelPrisrekke s = make_series(30, 1, 1, 52);
  s.Priser(1, 1, 1) = 31.5F;
  s.Priser(2, 1, 1) = 1.0E9F;
  s.Priser(1, 2, 1) = -1.0E8F;
  s.Priser(2, 2, 1) = -12345678.0F;
  std::vector<std::string> lines;
  ASSERT_TRUE(timeverdi_linjer(s, def, lines));
  EXPECT_EQ(lines[0].rfind("    1,  52,  30,   1,  24,   1,1991,  9.0,          ' *** Start uke,", 0), 0U) << lines[0];
  EXPECT_EQ(lines[0].size(), 1U + 7 * 5 + 6 + 10 + 171);
  EXPECT_EQ(lines[1].substr(0, 11), " 1991,1992,");
  EXPECT_EQ(lines[2].substr(0, 12), " ' *** uke(d");
  EXPECT_EQ(lines[2].size(), 87U);
  // Hour 1 is night (31.5), hour 7 day (1E9 does not fit F20.10).
  EXPECT_EQ(lines[3].substr(0, 22), "        31.5000000000,");
  EXPECT_EQ(lines[3 + 6].substr(0, 22), " ********************,");
  // Week 2: -1E8 needs 21 positions, -12345678 fits.
  EXPECT_EQ(lines[3 + 168].substr(0, 22), " ********************,");
  EXPECT_EQ(lines[3 + 168 + 6].substr(0, 22), " -12345678.0000000000,");
  EXPECT_EQ(lines.size(), 3U + 52 * 168);
}

TEST(HourValues, RoundTripWithLongRecords) {
  TempDir dir(true);
  const Prisavsnitt def = two_periods();
  // 501 years x 2 scenarios: 1002 values an hour, over two lines.
  const SkarvelPrisrekke s = make_series(501, 2, 3, 4);
  ASSERT_EQ(skriv_timeverdifil("hours.csv", s, def), 0);
  EXPECT_FALSE(std::filesystem::exists("hours.csv.tmp"));
  const std::vector<std::string> lines = lines_of_file("hours.csv");
  ASSERT_EQ(lines.size(), 1U + 1 + 1 + 2 * 168 * 2);  // HIST fits one line (501 values)
  // Hour 7 of week 3 (day): line 1 holds file columns 1..1000, line 2
  // columns 1001..1002. Column (j - 1) 501 + y is year y of scenario j.
  const std::string first = lines[3 + 2 * 6];
  const std::string second = lines[3 + 2 * 6 + 1];
  EXPECT_EQ(first[0], ' ');
  EXPECT_EQ(std::count(first.begin(), first.end(), ','), 1000);
  EXPECT_EQ(second, "     2500.8750000000,     2501.8750000000,");  // scenario 2, years 500 and 501
  auto field = [&](std::size_t column) { return std::stod(first.substr(1 + 21 * (column - 1), 20)); };
  EXPECT_DOUBLE_EQ(field(1), value(2, 3, 1, 1));
  EXPECT_DOUBLE_EQ(field(501), value(2, 3, 501, 1));
  EXPECT_DOUBLE_EQ(field(502), value(2, 3, 1, 2));  // not year 2 of scenario 1

  SkarvelPrisrekke back;
  ASSERT_EQ(les_timeverdifil("hours.csv", def, back), 0);
  EXPECT_FALSE(unit_is_open(unit_of_file(std::filesystem::absolute("hours.csv").string())));
  EXPECT_EQ(back.NSIM, 501);
  EXPECT_EQ(back.NSCEN, 2);
  EXPECT_EQ(back.JSTART, 3);
  EXPECT_EQ(back.JSLUTT, 4);
  EXPECT_EQ(back.NUKE, 2);
  EXPECT_TRUE(back.SERIE);
  EXPECT_EQ(back.STARTAAR, 1991);
  EXPECT_EQ(back.HIST, s.HIST);
  EXPECT_EQ(back.NTIMEN, (std::vector<std::int32_t>{56, 112}));
  EXPECT_FLOAT_EQ(back.PSANN[1], 0.5F);
  for (std::int32_t k = 1; k <= 1002; k += 97)
    for (std::int32_t w = 3; w <= 4; ++w)
      for (std::int32_t p = 1; p <= 2; ++p) EXPECT_EQ(back.Priser(p, w, k), s.Priser(p, w, k)) << k << " " << w;
  EXPECT_EQ(back.Priser(2, 4, 1002), s.Priser(2, 4, 1002));
}

TEST(HourValues, PeriodPriceIsTheMeanOfItsHours) {
  TempDir dir(true);
  const Prisavsnitt def = two_periods();
  // One year, one scenario, one week; record 1 says 12 hours a day, which
  // is not used. Night hours 4.0, day hours alternate 1.0 and 3.0.
  std::string t = "    1,   1,   1,   1,  12,   0,2001,  9.0,          'text'\n 2001,\n 'order'\n";
  for (int d = 1; d <= 7; ++d)
    for (int h = 1; h <= 24; ++h) {
      const bool night = h <= 6 || h >= 23;
      t += night ? " 4.0,\n" : (h % 2 == 0 ? " 1.0,\n" : " 3.0,\n");
    }
  write_file("h.csv", t);
  SkarvelPrisrekke s;
  ASSERT_EQ(les_timeverdifil("h.csv", def, s), 0);
  EXPECT_FALSE(s.SERIE);
  EXPECT_EQ(s.Priser(1, 1, 1), 4.0F);
  EXPECT_EQ(s.Priser(2, 1, 1), 2.0F);
}

TEST(HourValues, Refusals) {
  TempDir dir(true);
  const Prisavsnitt def = two_periods();
  SkarvelPrisrekke three = make_series(1, 1, 1, 1);
  three.NPENM = 3;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(skriv_timeverdifil("out.csv", three, def), 1);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" Feil ved lesing av filen:out.csv"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists("out.csv"));

  struct Case {
    const char* text;
  } cases[] = {
      {"    1,   1,   2,   1,  24,   0,2001,  9.0,\n 2001,2002,\n 'x'\n 1.0,2.0,\n"},  // ends after one hour
      {"    1,   1,   1\n"},                                                         // record 1 short
      {"    0,   1,   1,   1,  24,   0,2001,  9.0,\n 2001,\n 'x'\n"},                // week 0
      {"    1,   1,   1,   1,  24,   0,2001,  9.0,\n 2001,\n 'x'\n abc,\n"},          // not a number
  };
  for (const Case& c : cases) {
    write_file("bad.csv", c.text);
    SkarvelPrisrekke s = make_series(1, 1, 1, 1);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(les_timeverdifil("bad.csv", def, s), 1) << c.text;
    out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(" Feil ved lesing av filen:bad.csv"), std::string::npos) << out;
    EXPECT_EQ(s.NSIM, 1);
    EXPECT_EQ(s.HIST, (std::vector<std::int32_t>{1991}));
  }
  ::testing::internal::CaptureStdout();
  SkarvelPrisrekke s;
  EXPECT_EQ(les_timeverdifil("missing.csv", def, s), 1);
  out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" Feil ved aapning av filen:missing.csv"), std::string::npos) << out;
}

}  // namespace
}  // namespace vardolin::test
