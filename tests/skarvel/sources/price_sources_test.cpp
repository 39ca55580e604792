// Price-series sources: a result file of 30 series in 3 scenarios (stand-in
// readers give every value from its indices) loads as 10 years with equal
// scenario probabilities, the first scenario's years and all 30 series in
// scenario-fastest order; a copy of the file's year list; counts the tool
// cannot hold; the area question; the series head; PakkHeltall.
#include "skarvel/sources/price_sources.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vardolin {
namespace {

// The readers keep a pointer to this object, so it must outlive them and stay where it is. They
// look at d and years when called, so changes made after readers() still count.
struct FakeFile {
  Resultatbeskrivelse d;
  std::vector<std::int32_t> years;
  ResultatLesere readers() {
    ResultatLesere r;
    r.beskrivelse = [this](std::string_view, Resultatbeskrivelse& out) {
      out = d;
      return 0;
    };
    // Gives period 1 10 hours and period 2 20 hours, which NTIMEN must repeat.
    r.timer = [](std::string_view, std::span<std::int32_t> h, std::int32_t n) {
      for (std::int32_t k = 0; k < n; ++k) h[static_cast<std::size_t>(k)] = 10 * (k + 1);
      return 0;
    };
    // Hands out the first n entries of years, so n must not exceed the 30 that thirty_in_three
    // fills in.
    r.historiske_aar = [this](std::string_view, std::span<std::int32_t> y, std::int32_t n) {
      for (std::int32_t k = 0; k < n; ++k) y[static_cast<std::size_t>(k)] = years[static_cast<std::size_t>(k)];
      return 0;
    };
    // Price of area a, period k, week w, series s: 1000 a + 100 s + 10 w + k.
    r.omraadeverdier = [](std::string_view, std::int32_t nverk, std::span<float> b, std::int32_t k, std::int32_t w,
                          std::int32_t s) {
      // Each area has ten places in the buffer and only the first is filled: area 1 at index 0,
      // area 2 at index 10. The values are small whole numbers, which a float holds exactly, so
      // the tests may compare with EXPECT_EQ.
      for (std::int32_t a = 1; a <= nverk; ++a)
        b[static_cast<std::size_t>((a - 1) * 10)] = static_cast<float>(1000 * a + 100 * s + 10 * w + k);
      return 0;
    };
    return r;
  }
};

// The counts differ on purpose of telling them apart: 30 series in 3 scenarios make 10 years, the
// weeks 2 to 4 do not start at 1, and NPENM (3) differs from NPENM_A (2). Each series has its own
// year, 1950 to 1979.
FakeFile thirty_in_three() {
  FakeFile f;
  f.d.NVERK = 2;
  f.d.NSIMSCEN = 30;
  f.d.NUKE = 5;
  f.d.NPENM = 3;
  f.d.NPENM_A = 2;
  f.d.JSTART = 2;
  f.d.JSLUTT = 4;
  f.d.STAAR = 1950;
  f.d.NSCEN = 3;
  f.d.RUNKODE = "VK";
  for (int i = 0; i < 30; ++i) f.years.push_back(1950 + i);
  return f;
}

TEST(Sources, ThirtySeriesOfThreeScenarios) {
  FakeFile f = thirty_in_three();
  SkarvelPrisrekke s;
  // Two values for three scenarios: the load must replace them by three of 1/3.
  s.PSANN = {0.5f, 0.5f};
  Serieoverskrift h;
  std::string runkode;
  std::int32_t area = 0;
  ASSERT_EQ(HentSimulertePriser(true, s, runkode, h, area, f.readers()), 450);
  EXPECT_EQ(area, 1);
  EXPECT_EQ(runkode, "VK");
  EXPECT_EQ(s.NSIM, 10);
  EXPECT_EQ(s.NSCEN, 3);
  // The number of periods follows NPENM_A, not NPENM.
  EXPECT_EQ(s.NPENM, 2);
  EXPECT_EQ(s.NTIMEN, (std::vector<std::int32_t>{10, 20}));
  for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(s.PSANN[static_cast<std::size_t>(j)], 1.0f / 3.0f);
  ASSERT_EQ(s.HIST.size(), 10u);
  // Year i is taken from its first scenario, entry 3i-3 of the list: i = 2 gives entry 3 (1953), i
  // = 10 gives entry 27 (1977).
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(s.HIST[static_cast<std::size_t>(i - 1)], f.years[static_cast<std::size_t>(3 * i - 3)]);
  ASSERT_EQ(s.Priser.extent(3), 30);
  // The week index keeps the week numbers of the file, so the first stored week is 2 and not 1.
  EXPECT_EQ(s.Priser.lower(2), 2);
  EXPECT_EQ(s.Priser.upper(2), 4);
  // Series 30 is scenario 3 of year 10. Area 1, week 3 and period 2 give 4032.
  EXPECT_EQ(s.Priser(2, 3, 30), 1000.0f + 3000.0f + 30.0f + 2.0f);
  EXPECT_EQ(s.Priser(1, 2, 1), 1000.0f + 100.0f + 20.0f + 1.0f);
  // The head: YRK 1 records 3 counters, NTELLER becomes 4.
  EXPECT_EQ(h.YrkVerdi[0], 3);
  EXPECT_EQ(h.NTELLER, 4);
  EXPECT_EQ(h.GenInfo[1], "Kilde: Tolvagrip");
  // Weeks 2 to 4 make 3, then come 10 years, 2 periods and 3 scenarios.
  EXPECT_EQ(h.Tellerstorrelse, (std::array<std::int32_t, 4>{3, 10, 2, 3}));
  EXPECT_EQ(h.Tellerverdier(2, 2), 1953.0f);
}

TEST(Sources, OneScenarioCopiesTheYearListAndKeepsPsann) {
  FakeFile f = thirty_in_three();
  f.d.NSCEN = 1;
  // With one scenario each series is a year, so 4 series need the first 4 years of the list.
  f.d.NSIMSCEN = 4;
  SkarvelPrisrekke s;
  s.PSANN = {1.0f};
  Serieoverskrift h;
  std::string runkode;
  std::int32_t area = 0;
  ASSERT_EQ(HentSimulertePriser(true, s, runkode, h, area, f.readers()), 450);
  f.years[0] = -1;  // the reader's list changes later
  EXPECT_EQ(s.HIST, (std::vector<std::int32_t>{1950, 1951, 1952, 1953}));
  EXPECT_EQ(s.PSANN, (std::vector<float>{1.0f}));
  EXPECT_EQ(h.Tellerstorrelse[3], 1);  // PSANN(1) is exactly 1
}

TEST(Sources, CountsOutOfRangeGiveMessage5100) {
  struct Row {
    std::int32_t JSLUTT, NUKE;
  };
  // In the first row the last week, 6, lies beyond the 5 weeks of the file. In the second the last
  // week, 4, is fine and the number of weeks itself is too large.
  for (const Row row : {Row{6, 5}, Row{4, 1310}}) {
    FakeFile f = thirty_in_three();
    f.d.JSLUTT = row.JSLUTT;
    f.d.NUKE = row.NUKE;
    SkarvelPrisrekke s;
    Serieoverskrift h;
    std::string runkode;
    std::int32_t area = 0;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(HentSimulertePriser(true, s, runkode, h, area, f.readers()), 10);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(" Feil ved lesing fra filen:\n ENMRES.h5"), std::string::npos);
    // The week is right-aligned in five columns, so 6 is preceded by four blanks.
    EXPECT_NE(out.find(" - Siste simulerte uke        :" + std::string(row.JSLUTT < 10 ? "    " : "   ") +
                       std::to_string(row.JSLUTT)),
              std::string::npos);
    EXPECT_NE(out.find(" Filen kan ikke leses av dette program."), std::string::npos);
  }
}

TEST(Sources, AreaQuestionOfTheMultiAreaFile) {
  FakeFile f = thirty_in_three();
  auto readers = f.readers();
  SkarvelPrisrekke s;
  Serieoverskrift h;
  std::string runkode;
  std::int32_t area = 0;
  // The answer decides which area is read: area 2 gives 2121 for period 1, week 2, series 1, where
  // area 1 gave 1121.
  readers.velg_omraade = [](std::int32_t, std::int32_t& a) {
    a = 2;
    return 0;
  };
  ASSERT_EQ(HentSimulertePriser(false, s, runkode, h, area, readers), 450);
  EXPECT_EQ(s.Priser(1, 2, 1), 2000.0f + 100.0f + 20.0f + 1.0f);
  EXPECT_EQ(h.GenInfo[1], "Kilde: Bruvamodel");
  // Area 0 with a successful return gives 999, while a question that itself returns non-zero, as
  // below, gives 10 like a failed read.
  readers.velg_omraade = [](std::int32_t, std::int32_t& a) {
    a = 0;
    return 0;
  };
  EXPECT_EQ(HentSimulertePriser(false, s, runkode, h, area, readers), 999);
  readers.velg_omraade = [](std::int32_t, std::int32_t&) { return 1; };
  EXPECT_EQ(HentSimulertePriser(false, s, runkode, h, area, readers), 10);
}

TEST(Sources, ReadFailureGivesTheSourceMenuAgain) {
  FakeFile f = thirty_in_three();
  auto readers = f.readers();
  // Only the price reader is taken away; description, hours and years still answer as before, so
  // the failure stems from the prices.
  readers.omraadeverdier = nullptr;
  SkarvelPrisrekke s;
  Serieoverskrift h;
  std::string runkode;
  std::int32_t area = 0;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(HentSimulertePriser(true, s, runkode, h, area, readers), 10);
  EXPECT_NE(::testing::internal::GetCapturedStdout().find(" Feil ved lesing fra ENMRES.h5"), std::string::npos);
}

TEST(Sources, HeadOfABlankOrNamedSource) {
  SkarvelPrisrekke s;
  s.NSIM = 2;
  s.JSTART = 1;
  s.JSLUTT = 52;
  s.STARTAAR = 1931;
  // Zeros stand for unknown years, so the head counts on from STARTAAR: year 2 is 1931 + 1 = 1932.
  // PSANN is left empty, which gives the scenario counter size 0.
  s.HIST = {0, 0};
  Serieoverskrift h;
  LagSerieOverskrift("   ", s, h);
  EXPECT_EQ(h.GenInfo, (std::array<std::string, 2>{"Ukjent", "Ukjent"}));
  EXPECT_EQ(h.Tellerverdier(2, 2), 1932.0f);  // no known years: counted from STARTAAR
  EXPECT_EQ(h.Tellerstorrelse[3], 0);
  // The same head is filled again, so the name must replace the "Ukjent" of the first call.
  LagSerieOverskrift("serie1.pri", s, h);
  EXPECT_EQ(h.GenInfo[1], "Kilde: serie1.pri");
}

TEST(Sources, PackingWrapsIn32Bits) {
  std::int32_t a = 0, b = 0;
  // The middle number goes into both results: as the low part of b under 3, and as the high part
  // of a over 7. The high part is shifted by 24 bits, so b is 50331653 and a is 83886087.
  PakkHeltall(a, b, 3, 5, 7);
  EXPECT_EQ(b, 3 * (1 << 24) + 5);
  EXPECT_EQ(a, 5 * (1 << 24) + 7);
}

}  // namespace
}  // namespace vardolin
