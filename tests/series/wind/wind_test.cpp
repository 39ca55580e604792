// Wind series: archive choice, resolution, continuation past the weeks on
// file, coverage check and factor periods, read from archives written by the
// fixture generator.
#include "wind_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vardolin {
namespace {

using test::park;
using test::stdout_of;
using test::weekly_levels;

// The fixture points the standard file names into a temporary folder and resets the HDF5 layers,
// fetch and lookup before and after each test. A test therefore decides which archive exists by
// what it writes through Standardfilnavn, and it must write before its first read.
class Wind : public test::WindTest {};

// Element (v, d, w, n) of a V x D x W x N block.
float at(const std::vector<float>& b, int V, int D, int W, int v, int d, int w, int n) {
  // Arguments are 1-based and not range-checked; v runs fastest and n slowest. With V = D = 1 and
  // W = 52, element (1, 1, 52, 2) is 0 + 1 * (0 + 1 * (51 + 52)) = 103, the last of the 104 values
  // for two years.
  return b[static_cast<std::size_t>((v - 1) + V * ((d - 1) + D * ((w - 1) + W * (n - 1))))];
}

// Weekly levels coding year and week: a week's sum is 168 times it.
double code(int year, int week) { return (year - 1990) * 100.0 + week; }

// Both archives hold an ALFA, but BETA is only in the historical one. Falling back to the
// historical file would find BETA instead of giving status 10, and its level 7 would show up as 7
// * 168 = 1176 in the values.
TEST_F(Wind, BothArchivesPresentReadsTheWindArchiveOnly) {
  const archive::WindEntry in_wind[] = {park("ALFA", 1990, 2, 1, 52, [](int y) {
    return weekly_levels(52, [y](int w) { return code(y, w); });
  })};
  ASSERT_EQ(archive::write_wind_data(Standardfilnavn.wind_data, in_wind), 0);
  archive::HistoricalEntry hist[2];
  for (int i = 0; i < 2; ++i) {
    hist[i].group = "WIND";
    hist[i].name = i == 0 ? "ALFA" : "BETA";
    hist[i].start_year = 1990;
    // A historical entry is one running series from its start year, so two years are 104 weeks in
    // a row, whereas a wind park holds one series per year.
    hist[i].series = weekly_levels(104, [](int) { return 7.0; });
  }
  ASSERT_EQ(archive::write_historical(Standardfilnavn.historical, hist), 0);

  // No expected value is negative, so an element still at -1 was never written.
  std::vector<float> values(52 * 2, -1.0F);
  std::int32_t resolution = 0;
  const std::string out = stdout_of([&] {
    EXPECT_EQ(LesVindkraft("beta", nullptr, 1, 1, 1, 52, 1990, 1, 52, 2, values, resolution), 10);
  });
  // The message names the park as the caller gave it; only the lookup uses
  // the upper-cased name.
  EXPECT_NE(out.find(" error: Wanted wind park does not exist: beta\n"), std::string::npos) << out;
  // A failed lookup must leave the caller's buffer as it was.
  EXPECT_EQ(values, std::vector<float>(104, -1.0F));

  ASSERT_EQ(LesVindkraft("alfa", nullptr, 1, 1, 1, 52, 1990, 1, 52, 2, values, resolution), 0);
  EXPECT_EQ(at(values, 1, 1, 52, 1, 1, 1, 1), 168.0F * 1);
  // Week 52 of 1991 is coded as 100 + 52 = 152. The product is a whole number small enough for a
  // float to hold exactly, so exact comparison works.
  EXPECT_EQ(at(values, 1, 1, 52, 1, 1, 52, 2), 168.0F * 152);
}

TEST_F(Wind, HistoricalArchiveAloneIsUsed) {
  archive::HistoricalEntry hist[1];
  hist[0].group = "WIND";
  hist[0].name = "GAMMA";
  hist[0].start_year = 1990;
  // The level equals the running week number, so element w of the first year must be 168 * w.
  hist[0].series = weekly_levels(2 * 52 + 2, [](int w) { return w; });
  ASSERT_EQ(archive::write_historical(Standardfilnavn.historical, hist), 0);
  std::vector<float> values(52, -1.0F);
  std::int32_t resolution = 0;
  EXPECT_EQ(LesVindkraft("GAMMA", nullptr, 1, 1, 1, 52, 1990, 1, 52, 1, values, resolution), 0);
  EXPECT_EQ(values[0], 168.0F);
  EXPECT_EQ(values[51], 168.0F * 52);
  // The historical archive reports weeks 1..520000: only a first week of 0
  // lies before them.
  stdout_of([&] { EXPECT_EQ(LesVindkraft("GAMMA", nullptr, 1, 1, 1, 52, 1990, 0, 52, 1, values, resolution), 3); });
  // The request refused just above must leave no state behind: with first week 1 the same call
  // succeeds again without a reset in between.
  EXPECT_EQ(LesVindkraft("GAMMA", nullptr, 1, 1, 1, 52, 1990, 1, 52, 1, values, resolution), 0);
}

TEST_F(Wind, ContinuationBeyondTheWeeksOnFile) {
  const archive::WindEntry parks[] = {park("ALFA", 1990, 3, 1, 52, [](int y) {
    return weekly_levels(52, [y](int w) { return code(y, w); });
  })};
  ASSERT_EQ(archive::write_wind_data(Standardfilnavn.wind_data, parks), 0);
  // 104 is one whole extra block, 60 a partial block of 8 weeks, 52 needs no continuation, and 160
  // = 3 * 52 + 4 goes past all three years, so that year 1 ends with its own first 4 weeks again.
  const struct {
    int W;
  } cases[] = {{104}, {60}, {52}, {160}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.W);
    const int N = 3;
    std::vector<float> values(static_cast<std::size_t>(c.W * N), -1.0F);
    std::int32_t resolution = 0;
    // The data period stays at weeks 1 to 52 while the output has c.W weeks; it is the output
    // length that calls for continuation.
    ASSERT_EQ(LesVindkraft("ALFA", nullptr, 1, 1, 1, c.W, 1990, 1, 52, N, values, resolution), 0);
    for (int e = 1; e <= N; ++e) {
      for (int w = 1; w <= c.W; ++w) {
        // Block b (0 = the weeks on file) of year e comes from year e + b,
        // wrapping round the N years.
        const int block = (w - 1) / 52;
        // For year 3 and week 60, block is 1 and source is (2 + 1) % 3 + 1 = 1, so the value comes
        // from week 8 of 1990 and is 168 * 8 = 1344.
        const int source = (e - 1 + block) % N + 1;
        const int week = (w - 1) % 52 + 1;
        EXPECT_EQ(at(values, 1, 1, c.W, 1, 1, w, e), static_cast<float>(168.0 * code(1989 + source, week)))
            << "year " << e << " week " << w;
      }
    }
  }
}

TEST_F(Wind, ResolutionOfTheOutput) {
  const archive::WindEntry parks[] = {park("ALFA", 1990, 1, 1, 52, [](int) { return test::hourly_constant(52, 10.0); })};
  ASSERT_EQ(archive::write_wind_data(Standardfilnavn.wind_data, parks), 0);
  // Each week has V * D output values, and each is the sum of the hours it covers: 168 * 10 for
  // the week, 24 * 10 for a day and 10 for a single hour.
  const struct {
    int code, V, D;
    float value;
  } cases[] = {{1, 1, 1, 1680.0F}, {2, 1, 7, 240.0F}, {3, 24, 7, 10.0F}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    std::vector<float> values(static_cast<std::size_t>(c.V * c.D * 52), -1.0F);
    std::int32_t resolution = 0;
    ASSERT_EQ(LesVindkraft("ALFA", nullptr, c.code, c.V, c.D, 52, 1990, 1, 52, 1, values, resolution), 0);
    // ASSERT ends the test at the first wrong value; the hourly case alone has 8736 of them.
    for (float v : values) ASSERT_EQ(v, c.value);
  }
}

TEST_F(Wind, UnusableResolutionIsRefused) {
  const archive::WindEntry parks[] = {park("ALFA", 1990, 2, 1, 52, [](int) { return test::hourly_constant(52, 10.0); })};
  ASSERT_EQ(archive::write_wind_data(Standardfilnavn.wind_data, parks), 0);
  std::vector<float> values(52 * 24 * 2 * 2, -1.0F);
  std::int32_t resolution = 0;
  // Sums (code 1) of 24 values a day over 2 days: the park is looked up and
  // checked, status 0, both years left unwritten, one error line per year.
  const std::string out = stdout_of([&] {
    EXPECT_EQ(LesVindkraft("ALFA", nullptr, 1, 24, 2, 52, 1990, 1, 52, 2, values, resolution), 0);
  });
  const std::string line = " Error: Kopier_val@MVind_TS: Output resolution must be week, day or hour\n";
  const std::size_t first = out.find(line);
  // This has to be an ASSERT because the searches below start from first + 1; npos + 1 wraps to 0
  // and would search from the beginning again.
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_NE(out.find(line, first + 1), std::string::npos) << out;
  // The third search starts just after the second match and must find nothing, so the line was
  // printed exactly twice, once for each of the two years.
  EXPECT_EQ(out.find(line, out.find(line, first + 1) + 1), std::string::npos) << out;
  EXPECT_EQ(values, std::vector<float>(values.size(), -1.0F));
  // The lookup still decides: a missing park is status 10.
  (void)stdout_of([&] {
    // Nine values a week is neither a week, days nor hours, yet the status is 10: the missing park
    // is reported ahead of the unusable resolution.
    EXPECT_EQ(LesVindkraft("BETA", nullptr, 2, 1, 9, 52, 1990, 1, 52, 1, values, resolution), 10);
  });
  // Unlike the 24 x 2 request above, these are refused with status 1: a code outside 1 to 3, then
  // code 3 with 24 * 6 = 144 values where a week has 168 hours.
  EXPECT_EQ(LesVindkraft("ALFA", nullptr, 4, 1, 1, 52, 1990, 1, 52, 1, values, resolution), 1);
  EXPECT_EQ(LesVindkraft("ALFA", nullptr, 3, 24, 6, 52, 1990, 1, 52, 1, values, resolution), 1);
  // One place fewer than the 1 * 1 * 52 * 1 values asked for.
  std::vector<float> small(51);
  EXPECT_EQ(LesVindkraft("ALFA", nullptr, 1, 1, 1, 52, 1990, 1, 52, 1, small, resolution), 1);

  std::vector<double> hours(168, 1.0);
  std::vector<float> out4(7, -1.0F);
  // Eight days need 192 hours and 8 places, more than the 168 hours and 7 places given. Three days
  // fit: each sums 24 ones, and the places after the third keep their -1.
  EXPECT_EQ(Kopier_val(1, 8, 1, hours, out4), 1);
  EXPECT_EQ(Kopier_val(1, 3, 1, hours, out4), 0);
  EXPECT_EQ(out4[0], 24.0F);
  EXPECT_EQ(out4[2], 24.0F);
  EXPECT_EQ(out4[3], -1.0F);
}

TEST_F(Wind, FactorPeriods) {
  const archive::WindEntry parks[] = {park("ALFA", 1990, 2, 1, 52, [](int) { return weekly_levels(52, [](int) { return 1.0; }); })};
  ASSERT_EQ(archive::write_wind_data(Standardfilnavn.wind_data, parks), 0);
  const struct {
    const char* what;
    // Period i ends at week ends[i], and the next one starts the week after, even if the period
    // was skipped. For ends 20, 10, 30 the second period would run from 21 to 10 and is skipped,
    // so the third starts at 11. Weeks 11 to 20 then get both factors, 2 * 4 = 8, and weeks 21 to
    // 30 only 4.
    std::vector<std::int32_t> ends;
    std::vector<float> factors;
    std::vector<std::pair<int, float>> week_factor;  // (last week of a run, factor of the run)
  } cases[] = {
      {"first ten halved", {10, 52}, {0.5F, 1.0F}, {{10, 0.5F}, {52, 1.0F}}},
      {"an end before its start is skipped, later periods start after it",
       {20, 10, 30},
       {2.0F, 3.0F, 4.0F},
       {{10, 2.0F}, {20, 8.0F}, {30, 4.0F}, {52, 1.0F}}},
      {"an end beyond the year stops at its last week", {60}, {2.0F}, {{52, 2.0F}}},
      {"weeks after the last end unchanged", {5}, {3.0F}, {{5, 3.0F}, {52, 1.0F}}},
      {"an end at the largest week number covers the year, later periods start after it",
       {std::numeric_limits<std::int32_t>::max(), 10},
       {2.0F, 3.0F},
       {{52, 2.0F}}},
  };
  // In the last case the week after the largest 32-bit number cannot be held in 32 bits. If it
  // wrapped to a negative start, the period ending at week 10 would apply too and weeks 1 to 10
  // would get 2 * 3 = 6 instead of 2.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VindFaktorer f;
    f.Antall = static_cast<std::int32_t>(c.ends.size());
    f.Sluttuke = c.ends;
    f.Faktor = c.factors;
    std::vector<float> values(52 * 2, -1.0F);
    std::int32_t resolution = 0;
    ASSERT_EQ(LesVindkraft("ALFA", &f, 1, 1, 1, 52, 1990, 1, 52, 2, values, resolution), 0);
    // The factors go by week within the year, so both years must show the same pattern.
    for (int n = 1; n <= 2; ++n) {
      int w = 1;
      for (const auto& [last, factor] : c.week_factor) {
        // w carries on from one run to the next, so the runs must be listed by rising last week
        // and end at 52 for the whole year to be checked.
        for (; w <= last; ++w) EXPECT_EQ(at(values, 1, 1, 52, 1, 1, w, n), 168.0F * factor) << "week " << w;
      }
    }
  }
}

TEST_F(Wind, DataPeriodCheck) {
  // Weeks 5..56 on file.
  const archive::WindEntry parks[] = {park("ALFA", 1990, 1, 5, 56, [](int) { return weekly_levels(52, [](int) { return 1.0; }); })};
  ASSERT_EQ(archive::write_wind_data(Standardfilnavn.wind_data, parks), 0);
  std::vector<float> values(52, -1.0F);
  std::int32_t resolution = 0;
  // A first week of -3 is printed as 3 and accepted with status 0, although the file starts at
  // week 5. The same week given as +3 below is refused with status 3.
  std::string out = stdout_of([&] {
    EXPECT_EQ(LesVindkraft("ALFA", nullptr, 1, 1, 1, 52, 1990, -3, 52, 1, values, resolution), 0);
  });
  EXPECT_NE(out.find("\n Kontrollutskrift vindserier.\n Filnavn:ALFA\n Dataperiode system, start:    3, slutt:   52\n"
                     " Dataperiode fil, start:    5, slutt:   56\n"),
            std::string::npos)
      << out;
  out = stdout_of([&] {
    EXPECT_EQ(LesVindkraft("ALFA", nullptr, 1, 1, 1, 52, 1990, 3, 52, 1, values, resolution), 3);
  });
  EXPECT_NE(out.find(" Dataperiode datasett, start:    3, slutt:   52\n Dataperiode fil, start:    5, slutt:   56\n"),
            std::string::npos)
      << out;
}

TEST_F(Wind, YearsCheck) {
  const archive::WindEntry parks[] = {park("ALFA", 1958, 30, 1, 52, [](int) { return weekly_levels(52, [](int) { return 1.0; }); })};
  ASSERT_EQ(archive::write_wind_data(Standardfilnavn.wind_data, parks), 0);
  // The file covers 1958 to 1987. 1960 with 30 years runs to 1989, and 31 years are more than the
  // file has, both status 1; 1957 lies before the first year, status 2. 1960 with 28 years ends
  // exactly at 1987 and is accepted.
  const struct {
    int F, N, status;
  } cases[] = {{1960, 30, 1}, {1958, 31, 1}, {1957, 2, 2}, {1958, 30, 0}, {1960, 28, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.F);
    std::vector<float> values(static_cast<std::size_t>(52 * c.N), -1.0F);
    std::int32_t resolution = 0;
    const std::string out = stdout_of([&] {
      EXPECT_EQ(LesVindkraft("ALFA", nullptr, 1, 1, 1, 52, c.F, 1, 52, c.N, values, resolution), c.status);
    });
    // The braces and slashes inside the Norwegian words below are matched byte for byte as they
    // are printed.
    if (c.F == 1960 && c.N == 30) {
      EXPECT_NE(out.find("\n Innleste vindkraftdata kan ikke brukes,\n fordi de ikke dekker periode i datasett.\n"
                         " Filnavn:ALFA\n Antall historiske }r i datasett:   30, fil:   30\n"
                         " Historiske }r p} datasett, f/rste: 1960, siste: 1989\n"
                         " Historiske }r p} fil, f/rste: 1958, siste: 1987\n"),
                std::string::npos)
          << out;
      EXPECT_NE(out.find(" Behandlingen avbrytes.\n\n"), std::string::npos);
    }
  }
}

TEST_F(Wind, ShortParkThatWouldNeedContinuationIsRefused) {
  const archive::WindEntry parks[] = {park("ALFA", 1990, 2, 1, 30, [](int) { return weekly_levels(30, [](int) { return 1.0; }); })};
  ASSERT_EQ(archive::write_wind_data(Standardfilnavn.wind_data, parks), 0);
  std::vector<float> values(52 * 2, -1.0F);
  std::int32_t resolution = 0;
  // The data period asked for, weeks 1 to 30, is on file, so coverage is not the problem: the
  // output of 52 weeks is what would need continuation.
  EXPECT_EQ(LesVindkraft("ALFA", nullptr, 1, 1, 1, 52, 1990, 1, 30, 2, values, resolution), 1);
  EXPECT_EQ(values, std::vector<float>(values.size(), -1.0F));
  // Thirty weeks asked: no continuation needed.
  std::vector<float> thirty(30 * 2, -1.0F);
  EXPECT_EQ(LesVindkraft("ALFA", nullptr, 1, 1, 1, 30, 1990, 1, 30, 2, thirty, resolution), 0);
  EXPECT_EQ(thirty[0], 168.0F);
}

TEST_F(Wind, ResolutionAttributeOfThePark) {
  archive::WindEntry e = park("ALFA", 1990, 1, 1, 52, [](int) { return weekly_levels(52, [](int) { return 1.0; }); });
  e.resolution = 2;
  archive::WindEntry plain = park("BETA", 1990, 1, 1, 52, [](int) { return weekly_levels(52, [](int) { return 1.0; }); });
  // The array holds copies, so the resolution attribute has to be set on e before this line.
  const archive::WindEntry parks[] = {e, plain};
  ASSERT_EQ(archive::write_wind_data(Standardfilnavn.wind_data, parks), 0);
  std::vector<float> values(52);
  // 9 is a marker: it must give way to the 2 stored for ALFA, and must survive for BETA, whose
  // entry sets no resolution.
  std::int32_t resolution = 9;
  // The argument order differs from LesVindkraft: here the number of years comes before the first
  // year, not after the last week.
  ASSERT_EQ(LesVindserie("ALFA", 1, 1, 1, 52, 1, 1990, 1, 52, values, resolution), 0);
  EXPECT_EQ(resolution, 2);
  resolution = 9;
  ASSERT_EQ(LesVindserie("BETA", 1, 1, 1, 52, 1, 1990, 1, 52, values, resolution), 0);
  EXPECT_EQ(resolution, 9);
}

}  // namespace
}  // namespace vardolin
