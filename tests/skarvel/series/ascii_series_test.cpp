// Tests of reading an ASCII price series into the tool: the table order
// (year, scenario, load period), a file without scenario line, week values
// with decimals, the head fields, the completed name, and the refusals of
// files that do not fit (short file, lines out of order, no heading line,
// more weeks than the tool holds) without touching the loaded series.
#include "skarvel/series/ascii_series.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vardolin::test {
namespace {

// Head and counter part of a file with weeks 1..3 (written "1.0" and
// "3.0"), the years given and two load periods; with scenarios > 0 the
// scenario line (probabilities 0.25 each ... as given).
std::string head(const std::vector<int>& years, int scenarios, int first_week = 1, int last_week = 3) {
  const int weeks = last_week - first_week + 1;
  std::string t = "';.'\n     2;'Type data: Prisrekke';;'Kilde: test'; \n";
  t += "     3;'Antall tellere';'Parallell=0 Serie=1';'Antall uker i dataperioden';\n";
  t += "     3;     " + std::to_string(scenarios > 0 ? 4 : 3) + ";     1;   104;\n";
  t += std::to_string(weeks) + ";" + std::to_string(first_week) + ".0 ;" + std::to_string(last_week) + ".0 ;\n";
  t += std::to_string(years.size()) + ";";
  for (int y : years) t += std::to_string(y) + ".0 ;";
  t += "\n2;108.0 ;60.0 ;\n";
  if (scenarios > 0) {
    t += std::to_string(scenarios) + ";";
    for (int s = 1; s <= scenarios; ++s) t += std::to_string(0.1 * s).substr(0, 3) + " ;";
    t += "\n";
  }
  t += scenarios > 0 ? ";;;" : ";;";
  for (int w = first_week; w <= last_week; ++w) t += std::to_string(w) + ";";
  return t + "\n";
}

TEST(AsciiSeries, TwoYearsThreeScenariosTwoPeriods) {
  TempDir dir(true);
  std::string t = head({95, 96}, 3);
  // Value = 1000 y + 100 s + 10 p + w, y and s counted from 1.
  for (int y = 1; y <= 2; ++y)
    for (int s = 1; s <= 3; ++s)
      for (int p = 1; p <= 2; ++p) {
        t += std::to_string(94 + y) + ";" + std::to_string(p) + ";" + std::to_string(s) + ";";
        for (int w = 1; w <= 3; ++w) t += std::to_string(1000 * y + 100 * s + 10 * p + w) + ";";
        t += "\n";
      }
  write_file("s.pri", t);
  SkarvelPrisrekke series;
  ASSERT_EQ(LesAsciiPrisrekke("s", series), kSerieLest);  // "s" finds s.pri
  EXPECT_EQ(series.NSIM, 2);
  EXPECT_EQ(series.NSCEN, 3);
  EXPECT_EQ(series.NPENM, 2);
  EXPECT_EQ(series.JSTART, 1);
  EXPECT_EQ(series.JSLUTT, 3);
  EXPECT_EQ(series.NUKE, 104);
  EXPECT_TRUE(series.SERIE);
  EXPECT_EQ(series.STARTAAR, 95);
  EXPECT_EQ(series.HIST, (std::vector<std::int32_t>{95, 96}));
  EXPECT_EQ(series.NTIMEN, (std::vector<std::int32_t>{108, 60}));
  ASSERT_EQ(series.PSANN.size(), 3U);
  EXPECT_FLOAT_EQ(series.PSANN[2], 0.3F);
  for (int y = 1; y <= 2; ++y)
    for (int s = 1; s <= 3; ++s)
      for (int p = 1; p <= 2; ++p)
        for (int w = 1; w <= 3; ++w)
          EXPECT_EQ(series.Priser(p, w, (y - 1) * 3 + s), 1000 * y + 100 * s + 10 * p + w) << y << s << p << w;
}

TEST(AsciiSeries, WithoutScenarioLineOneScenarioPerYearAndProbabilitiesKept) {
  TempDir dir(true);
  std::string t = head({1990}, 0, 5, 6);
  t += "1990;1;1.5;2.5;\n1990;2;3.5;4.5;\n";
  write_file("s.pri", t);
  SkarvelPrisrekke series;
  series.PSANN = {0.75F};
  ASSERT_EQ(LesAsciiPrisrekke("s.pri", series), kSerieLest);
  EXPECT_EQ(series.NSCEN, 1);
  EXPECT_EQ(series.JSTART, 5);
  EXPECT_EQ(series.JSLUTT, 6);
  EXPECT_EQ(series.PSANN, (std::vector<float>{0.75F}));
  EXPECT_FLOAT_EQ(series.Priser(2, 6, 1), 4.5F);
  EXPECT_FLOAT_EQ(series.Priser(1, 5, 1), 1.5F);
}

TEST(AsciiSeries, UnfitFilesAreRefusedAndTheSeriesKept) {
  TempDir dir(true);
  struct Case {
    const char* what;
    std::string text;
  };
  const std::string h = head({1990, 1991}, 0);
  const Case cases[] = {
      {"ends early", h + "1990;1;1;2;3;\n1990;2;1;2;3;\n1991;1;1;2;3;\n"},
      {"period out of order", h + "1990;2;1;2;3;\n1990;1;1;2;3;\n1991;1;1;2;3;\n1991;2;1;2;3;\n"},
      {"year out of order", h + "1991;1;1;2;3;\n1991;2;1;2;3;\n1990;1;1;2;3;\n1990;2;1;2;3;\n"},
      {"head only", "';.'\n     2;'bare hode'\n"},
      {"weeks beyond the tool", head({1990}, 0, 1, 1400) + "1990;1;1;\n1990;2;1;\n"},
  };
  for (const Case& c : cases) {
    write_file("bad.pri", c.text);
    SkarvelPrisrekke series;
    series.NSIM = 77;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(LesAsciiPrisrekke("bad.pri", series), kSerieIkkeLest) << c.what;
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(series.NSIM, 77) << c.what;
  }
  SkarvelPrisrekke series;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(LesAsciiPrisrekke("missing", series), kSerieIkkeLest);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" Feil ved }pning av missing.pri\n"), std::string::npos) << out;
}

TEST(AsciiSeries, ShortLineKeepsTheLineBeforesValues) {
  // Weeks 1..3 of two years and two load periods; the second line of year
  // 1991 stops after week 1, the first data line after week 2.
  TempDir dir(true);
  const std::string t = head({1990, 1991}, 0) + "1990;1;11;12;\n1990;2;21;22;23;\n1991;1;31;32;33;\n1991;2;41;\n";
  write_file("s.pri", t);
  SkarvelPrisrekke series;
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(LesAsciiPrisrekke("s", series, false), kSerieLest);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const float expected[2][2][3] = {{{11, 12, 0}, {21, 22, 23}}, {{31, 32, 33}, {41, 32, 33}}};
  for (int y = 1; y <= 2; ++y)
    for (int p = 1; p <= 2; ++p)
      for (int w = 1; w <= 3; ++w)
        EXPECT_EQ(series.Priser(p, w, y), expected[y - 1][p - 1][w - 1]) << y << p << w;
  // Head lines 1-4, three counter lines, the column heading: data from line 9.
  EXPECT_NE(out.find(" Advarsel: datalinje 9 i s.pri har 2 av 3 ukeverdier;"), std::string::npos) << out;
  EXPECT_NE(out.find(" Advarsel: datalinje 12 i s.pri har 1 av 3 ukeverdier;"), std::string::npos) << out;
  EXPECT_EQ(out.find("datalinje 10"), std::string::npos) << out;
}

TEST(AsciiSeries, LongLineIgnoresTheValuesBeyondTheWeeks) {
  // Weeks 1..3: a decimal comma in this '.' file splits 12,5 into two
  // values on the first line, and the last line carries a fourth week.
  TempDir dir(true);
  const std::string t =
      head({1990, 1991}, 0) + "1990;1;11;12,5;13;\n1990;2;21;22;23;\n1991;1;31;32;33;\n1991;2;41;42;43;44;\n";
  write_file("s.pri", t);
  SkarvelPrisrekke series;
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(LesAsciiPrisrekke("s", series, false), kSerieLest);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const float expected[2][2][3] = {{{11, 12, 5}, {21, 22, 23}}, {{31, 32, 33}, {41, 42, 43}}};
  for (int y = 1; y <= 2; ++y)
    for (int p = 1; p <= 2; ++p)
      for (int w = 1; w <= 3; ++w)
        EXPECT_EQ(series.Priser(p, w, y), expected[y - 1][p - 1][w - 1]) << y << p << w;
  const std::string rest = "i s.pri har flere enn 3 ukeverdier; verdiene etter de 3 f|rste er ikke lest.\n";
  EXPECT_NE(out.find(" Advarsel: datalinje 9 " + rest), std::string::npos) << out;
  EXPECT_NE(out.find(" Advarsel: datalinje 12 " + rest), std::string::npos) << out;
  EXPECT_EQ(out.find("datalinje 10"), std::string::npos) << out;
  EXPECT_EQ(out.find("datalinje 11"), std::string::npos) << out;
}

TEST(AsciiSeries, LoadSummary) {
  TempDir dir(true);
  std::string t = head({1990}, 0, 5, 6);
  t += "1990;1;1.5;2.5;\n1990;2;3.5;4.5;\n";
  write_file("s.pri", t);
  SkarvelPrisrekke series;
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(LesAsciiPrisrekke("s", series), kSerieLest);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "\n\n"
            " Antall uker i dataperioden.......:       104\n"
            " Antall delperioder i uken........:         2\n"
            " Antall simulerings}r p} filen....:         1\n"
            " F|rste }r i tilsigstatistikken...:      1990\n"
            " Antall scenarier pr. tilsigsaar..:         1\n"
            " Startuke.........................:         5\n"
            " Sluttuke.........................:         6\n"
            " Serie-/parallelsimulering........:Serie     \n"
            " Antall timer pr delperiode.......: 108  60\n");
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(LesAsciiPrisrekke("s", series, false), kSerieLest);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST(AsciiSeries, CompletedNames) {
  EXPECT_EQ(MedPrisEndelse("serie1"), "serie1.pri");
  EXPECT_EQ(MedPrisEndelse("serie1.csv"), "serie1.csv");
  EXPECT_EQ(MedPrisEndelse("  serie1.pri "), "serie1.pri");
}

}  // namespace
}  // namespace vardolin::test
