// Tests of the processing actions on a loaded price series: moving the
// week period over whole years (forwards and backwards, the cyclic series
// count), the refusal of a series shorter than a year, rescaling with
// clipping at zero, reduction to hour-weighted weekly prices, the printed
// table in blocks of 15 series, and storing as an ASCII file (the overwrite
// question declined and accepted) or as a group of exogenous_prices.h5.
#include "skarvel/edits/series_edits.hpp"

#include "config/options/option_package.hpp"
#include "h5/read/h5_read_layer.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "support/h5dump_run.hpp"
#include "util/calendar/calendar.hpp"
#include "support/temp_dir.hpp"
#include "util/terminal/answer_reader.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

// A series of n series (NSCEN 1), weeks first..last, the periods' hours as
// given; price(p, w, s) = 1000 s + w + p / 10.
SkarvelPrisrekke make_series(std::int32_t n, std::int32_t first, std::int32_t last, std::vector<std::int32_t> hours,
                             std::int32_t NUKE) {
  SkarvelPrisrekke s;
  s.NSIM = n;
  s.NSCEN = 1;
  s.NPENM = static_cast<std::int32_t>(hours.size());
  s.NTIMEN = hours;
  s.JSTART = first;
  s.JSLUTT = last;
  s.NUKE = NUKE;
  s.STARTAAR = 1931;
  s.PSANN = {1.0F};
  for (std::int32_t i = 0; i < n; ++i) s.HIST.push_back(1931 + i);
  s.Priser.allocate_bounds({1, first, 1}, {s.NPENM, last, n});
  for (std::int32_t c = 1; c <= n; ++c)
    for (std::int32_t w = first; w <= last; ++w)
      for (std::int32_t p = 1; p <= s.NPENM; ++p)
        s.Priser(p, w, c) = static_cast<float>(1000 * c + w) + static_cast<float>(p) / 10.0F;
  return s;
}

float price(std::int32_t p, std::int32_t w, std::int32_t c) {
  return static_cast<float>(1000 * c + w) + static_cast<float>(p) / 10.0F;
}

// Answers waiting for the next questions, first answer first.
void answers(const std::vector<std::string>& list) {
  FLEX_CLEAR();
  for (auto it = list.rbegin(); it != list.rend(); ++it) FLEX_PUSH(*it);
}

TEST(SeriesEdits, WeekPeriodMovesOverWholeYears) {
  // Ten years of weeks 1..520 extended to 572: week 521 of series s is week
  // 469 of series s + 1, the last series wrapping to series 1.
  SkarvelPrisrekke s = make_series(10, 1, 520, {168}, 520);
  ASSERT_EQ(flytt_ukeperiode(s, 10, 1, 572), 0);
  EXPECT_EQ(s.NUKE, 572);
  EXPECT_EQ(s.JSTART, 1);
  EXPECT_EQ(s.JSLUTT, 572);
  struct Case {
    std::int32_t week, series, from_week, from_series;
  } cases[] = {
      {521, 1, 469, 2}, {521, 9, 469, 10}, {521, 10, 469, 1}, {572, 3, 520, 4}, {520, 3, 520, 3}, {1, 7, 1, 7},
  };
  for (const Case& c : cases)
    EXPECT_EQ(s.Priser(1, c.week, c.series), price(1, c.from_week, c.from_series)) << c.week << " " << c.series;

  // Backwards: weeks 60..200 of four series from week 1 on. Week 8 is
  // week 60 (one year on) of the series before; week 7 is week 111 (two
  // years on) of the series two before.
  SkarvelPrisrekke b = make_series(4, 60, 200, {100, 68}, 200);
  ASSERT_EQ(flytt_ukeperiode(b, 4, 1, 200), 0);
  EXPECT_EQ(b.NUKE, 200);  // the last week stays within NUKE
  EXPECT_EQ(b.Priser(2, 8, 1), price(2, 60, 4));  // series 1 - 1 wraps to 4
  EXPECT_EQ(b.Priser(1, 59, 2), price(1, 111, 1));
  EXPECT_EQ(b.Priser(1, 8, 4), price(1, 60, 3));
  EXPECT_EQ(b.Priser(1, 7, 1), price(1, 111, 3));  // 7 + 52 = 59 < 60: two years on, series 1 - 2 -> 3

  // A short last week past NUKE: at least 52 weeks.
  SkarvelPrisrekke c = make_series(2, 1, 52, {168}, 30);
  ASSERT_EQ(flytt_ukeperiode(c, 2, 1, 53), 0);
  EXPECT_EQ(c.NUKE, 53);
  EXPECT_EQ(c.Priser(1, 53, 2), price(1, 1, 1));
}

TEST(SeriesEdits, WeekPeriodNeedsAYear) {
  SkarvelPrisrekke s = make_series(3, 1, 51, {168}, 52);
  EXPECT_EQ(flytt_ukeperiode(s, 3, 1, 104), 4116);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(EndreUkeperiode(s, 3), kTilbakeTilMeny);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" Dette krever en prisrekke med minst 52 uker fra f|r"), std::string::npos) << out;
  EXPECT_EQ(s.JSLUTT, 51);
  EXPECT_EQ(s.Priser.upper(2), 51);
}

TEST(SeriesEdits, WeekPeriodAsked) {
  SkarvelPrisrekke s = make_series(2, 1, 52, {168}, 52);
  answers({"1", "104"});
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(EndreUkeperiode(s, 2), kBehandlingOk);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(s.JSLUTT, 104);
  EXPECT_EQ(s.Priser(1, 60, 1), price(1, 8, 2));
  // Both weeks as they were: nothing changes.
  answers({"1", "104"});
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(EndreUkeperiode(s, 2), kTilbakeTilMeny);
  ::testing::internal::GetCapturedStdout();
}

TEST(SeriesEdits, RescaleClipsAtZero) {
  struct Case {
    float A, B, in, out;
  } cases[] = {{2.0F, -3.0F, 5.0F, 7.0F}, {2.0F, -3.0F, 1.0F, 0.0F}, {0.0F, -5.0F, 40.0F, 0.0F},
               {0.5F, 1.0F, 3.0F, 2.5F}};
  for (const Case& c : cases) {
    SkarvelPrisrekke s = make_series(1, 3, 4, {168}, 52);
    s.Priser(1, 3, 1) = c.in;
    omregn_priser(s, 1, c.A, c.B);
    EXPECT_EQ(s.Priser(1, 3, 1), c.out) << c.A << " " << c.B << " " << c.in;
  }
}

TEST(SeriesEdits, RescaleByOneAndZeroChangesNothing) {
  SkarvelPrisrekke s = make_series(2, 1, 2, {168}, 52);
  std::string name = "old.pri";
  bool processed = false;
  answers({"1", "0"});
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(OmregnPriser(s, 2, name, processed), kTilbakeTilMeny);
  ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(processed);
  EXPECT_EQ(s.Priser(1, 2, 2), price(1, 2, 2));
  // A = 0, B = -5 sets every price to 0 and asks for the name.
  answers({"0", "-5", "new"});
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(OmregnPriser(s, 2, name, processed), kBehandlingOk);
  ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(processed);
  EXPECT_EQ(name, "new");
  EXPECT_EQ(s.Priser(1, 1, 1), 0.0F);
  EXPECT_EQ(s.Priser(1, 2, 2), 0.0F);
}

TEST(SeriesEdits, WeeklyPricesWeightedByHours) {
  SkarvelPrisrekke s = make_series(2, 1, 2, {5, 60, 103}, 52);
  for (std::int32_t c = 1; c <= 2; ++c) {
    s.Priser(1, 2, c) = 10.0F * static_cast<float>(c);
    s.Priser(2, 2, c) = 20.0F;
    s.Priser(3, 2, c) = 30.0F;
  }
  ASSERT_TRUE(lag_ukepriser(s, 2));
  EXPECT_EQ(s.NPENM, 1);
  EXPECT_EQ(s.NTIMEN, (std::vector<std::int32_t>{168}));
  EXPECT_EQ(s.Priser.extent(1), 1);
  EXPECT_NEAR(s.Priser(1, 2, 1), (5 * 10.0 + 60 * 20.0 + 103 * 30.0) / 168.0, 1e-4);
  EXPECT_NEAR(s.Priser(1, 2, 2), (5 * 20.0 + 60 * 20.0 + 103 * 30.0) / 168.0, 1e-4);
  // One period already: nothing to do.
  EXPECT_FALSE(lag_ukepriser(s, 2));
  bool processed = false;
  std::string new_name;
  EXPECT_EQ(LagUkepriser(s, 2, new_name, "x.pri", processed), kLagretUtenSporsmaal);
}

TEST(SeriesEdits, TableOfTwentySeriesInTwoBlocks) {
  SkarvelPrisrekke s = make_series(20, 1, 2, {100, 68}, 52);
  const std::vector<std::string> lines = pristabell_linjer(s, 20);
  std::vector<std::size_t> heads;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind("1                     * * * * * * *  Utskrift av simulerte kraftverdier  * * * * * * *", 0) == 0)
      heads.push_back(i);
  ASSERT_EQ(heads.size(), 2U);
  // Block 1: 15 labels 1931..1945 and an empty line; block 2: 5 labels.
  EXPECT_EQ(lines[heads[0] + 2], "   Uke nr" + [] {
    std::string t;
    for (int y = 1931; y <= 1945; ++y) t += "   " + std::to_string(y);
    return t;
  }());
  EXPECT_EQ(lines[heads[0] + 3], "");
  EXPECT_EQ(lines[heads[1] + 2], "   Uke nr   1946   1947   1948   1949   1950");
  // Week 2, period 1 of series 16..20: 16002.1 and above do not fit F7.2.
  EXPECT_EQ(lines[heads[1] + 5], "        2" + std::string(35, '*'));
  // Two weeks, periods of 100 and 68 hours; series 20: prices 20001.1,
  // 20001.2, 20002.1, 20002.2. Mean = (100 (20001.1 + 20002.1) + 68
  // (20001.2 + 20002.2)) / (2 x 168) -> does not fit; the small series set
  // below shows the figures.
  SkarvelPrisrekke small = make_series(1, 1, 2, {100, 68}, 52);
  for (std::int32_t w = 1; w <= 2; ++w) {
    small.Priser(1, w, 1) = 10.0F * static_cast<float>(w);  // 10, 20
    small.Priser(2, w, 1) = 1.0F;
  }
  const std::vector<std::string> t = pristabell_linjer(small, 1);
  const std::vector<std::string> expected = {
      "1                     * * * * * * *  Utskrift av simulerte kraftverdier  * * * * * * *",
      "",
      "   Uke nr   1931",
      "        1  10.00",
      "            1.00",
      "        2  20.00",
      "            1.00",
      "",
      " Middel :   9.33",  // (100 x 30 + 68 x 2) / 336 = 9.333
      "",
      " Middel :   9.33",
  };
  EXPECT_EQ(t, expected);
}

class SeriesStore : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_h5_read_layer();
    reset_h5_write_layer();
    reset_resfile_state();
    set_command_arguments({});
  }
  void TearDown() override {
    reset_h5_read_layer();
    reset_h5_write_layer();
    reset_resfile_state();
    set_command_arguments({});
    reset_calendar();
    FLEX_CLEAR();
  }
};

TEST_F(SeriesStore, AsciiOverwriteDeclinedAndAccepted) {
  TempDir dir(true);
  write_file("old.pri", "kept\n");
  SkarvelPrisrekke s = make_series(2, 1, 3, {168}, 52);
  Serieoverskrift head;
  std::string name = "old";
  answers({"N"});
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(LagrePrisrekke(name, s, head, SeparatorPair{}, "Fila eksisterer fra før, kan den overskrives ? (JA)"),
            kIkkeLagret);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(name, "old.pri");
  EXPECT_EQ(read_file("old.pri"), "kept\n");

  answers({"JA"});
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(LagrePrisrekke(name, s, head, SeparatorPair{}, "Fila eksisterer fra før, kan den overskrives ? (JA)"),
            kTilbakeTilMeny);
  ::testing::internal::GetCapturedStdout();
  // The file written reads back as the series.
  SkarvelPrisrekke back;
  ASSERT_EQ(LesAsciiPrisrekke("old.pri", back), kSerieLest);
  EXPECT_EQ(back.NSIM, 2);
  EXPECT_EQ(back.JSLUTT, 3);
  EXPECT_EQ(back.Priser(1, 3, 2), price(1, 3, 2));

  // A new name without a prompt: stored, 510.
  std::string fresh = "fresh";
  EXPECT_EQ(LagrePrisrekke(fresh, s, head, SeparatorPair{}, std::nullopt), kLagretUtenSporsmaal);
  EXPECT_TRUE(std::filesystem::exists("fresh.pri"));
}

TEST_F(SeriesStore, HdfBranchStoresOnlyWeeksWithPrices) {
  TempDir dir(true);
  write_file("PRISAVSNITT.DATA", "1\n1\n1 'Uke'\n" + [] {
    std::string t;
    for (int d = 0; d < 7; ++d) t += "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n";
    return t;
  }());
  set_command_arguments({"hdf5"});
  SkarvelPrisrekke s = make_series(2, 1, 30, {168}, 52);
  Serieoverskrift head;
  std::string name = "Serie";
  EXPECT_EQ(LagrePrisrekke(name, s, head, SeparatorPair{}, std::nullopt), kLagretUtenSporsmaal);
  EXPECT_FALSE(std::filesystem::exists("Serie.pri"));
  const std::string dump = h5dump({"-A"}, dir.file("exogenous_prices.h5"));
  if (dump.empty()) GTEST_SKIP() << "h5dump not available";
  // The group carries the completed name; NUKE and JSLUTT are the 30 weeks held.
  EXPECT_NE(dump.find("GROUP \"SERIE.PRI\""), std::string::npos) << dump;
  for (const char* key : {"NUKE", "JSLUTT"}) {
    const std::size_t at = dump.find("ATTRIBUTE \"" + std::string(key) + "\"");
    ASSERT_NE(at, std::string::npos) << key;
    EXPECT_NE(dump.substr(at, 300).find("\"30"), std::string::npos) << dump.substr(at, 300);
  }
  const std::string values = h5dump({"-d", "/SERIE.PRI/1932", "-H"}, dir.file("exogenous_prices.h5"));
  EXPECT_NE(values.find("( 5040 )"), std::string::npos) << values;  // 30 weeks x 168 hours
}

TEST_F(SeriesStore, HdfBranchWithStartYearFollowsTheCalendar) {
  TempDir dir(true);
  write_file("PRISAVSNITT.DATA", "1\n1\n1 'Uke'\n" + [] {
    std::string t;
    for (int d = 0; d < 7; ++d) t += "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n";
    return t;
  }());
  // 1992 has an ISO week 53: two model years become 105 calendar weeks,
  // column 53 repeating week 52 and week 53 standing in column 54. The
  // series starts on the Monday of ISO week 1 of 1992, 30 December 1991.
  set_iso_calendar(true);
  set_command_arguments({"HDF5", "STARTAAR", "1992"});
  SkarvelPrisrekke s = make_series(1, 1, 104, {168}, 104);
  Serieoverskrift head;
  std::string name = "iso";
  EXPECT_EQ(LagrePrisrekke(name, s, head, SeparatorPair{}, std::nullopt), kLagretUtenSporsmaal);
  const std::string out = run_program(
      {"/usr/bin/python3", "-c",
       "import sys, h5py\nf = h5py.File(sys.argv[1], 'r')\ng = f['ISO.PRI']\nd = g['1931']\n"
       "def t(a):\n  a = a[0] if getattr(a, 'shape', ()) else a\n  return a.decode().strip()\n"
       "print(d.shape[0] // 168, t(g.attrs['NUKE']), t(g.attrs['JSLUTT']), t(d.attrs['TS_start_time_human']))\n"
       "print(' '.join('%.1f' % d[c * 168] for c in (51, 52, 53, 104)))\n",
       dir.file("exogenous_prices.h5")});
  if (out.empty()) GTEST_SKIP() << "python3 h5py not available";
  // Columns 52 and 53 hold week 52 (1052.1), column 54 week 53, column 105 week 104.
  EXPECT_EQ(out, "105 105 105 1991.12.30\n1052.1 1052.1 1053.1 1104.1\n");
}

}  // namespace
}  // namespace vardolin::test
