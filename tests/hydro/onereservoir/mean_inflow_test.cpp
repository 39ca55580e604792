// Tests of the mean inflow year and the inflow-bounded correction, on
// binary inflow-series files written by the series-file writer in a
// temporary folder; expected curves worked out by hand.
#include "hydro/onereservoir/mean_inflow.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "series/inflowfile/inflow_series_file.hpp"
#include "support/temp_dir.hpp"
#include "util/files/files.hpp"

namespace vardolin {
namespace {

using test::TempDir;

// Writes a file of `aar.size()` years of W weeks each.
void skriv(const std::string& navn, std::int32_t W, const std::vector<std::vector<float>>& aar,
           std::int32_t kode = 0, std::int32_t fra = 0, std::int32_t til = 0) {
  int unit = 0;
  int feil = 0;
  AapneSeriefil(navn, W, "W", unit, feil);
  ASSERT_EQ(feil, 0);
  SeriefilHode h;
  h.W = W;
  h.first_year = 1990;
  h.N = static_cast<std::int32_t>(aar.size());
  h.text = "TEST";
  h.validity_code = kode;
  h.first_valid_week = fra;
  h.last_valid_week = til;
  ASSERT_EQ(SkrivSeriefilHode(unit, h), 0);
  std::vector<float> tabell;
  for (const auto& a : aar) tabell.insert(tabell.end(), a.begin(), a.end());
  if (!aar.empty()) {
    ASSERT_EQ(SkrivSeriefilAar(unit, W, h.N, W, tabell), 0);
  }
  ASSERT_EQ(CLOSE_UNIT(unit), 0);
}

std::vector<float> konstant(int n, float v) { return std::vector<float>(static_cast<std::size_t>(n), v); }

TEST(Middeltilsig, CorrectionBoundsTheRiseByTheCumulativeInflow) {
  TempDir dir;
  const std::string fil = dir.file("TILSIG.DAT");
  // Two years whose mean is 0 in week 1 and 4 in every later week.
  std::vector<float> a = konstant(52, 3.0f);
  std::vector<float> b = konstant(52, 5.0f);
  a[0] = 0.0f;
  b[0] = 0.0f;
  skriv(fil, 52, {a, b});

  // 0, 10, 10 over three weeks: week 2 to 4, week 3 to 8.
  std::vector<float> kurve{0, 10, 10};
  KorrigerMotMiddeltilsig(fil, kurve, 3);
  EXPECT_EQ(kurve, (std::vector<float>{0, 4, 8}));

  // Over 52 weeks: 0, 4, 8, then week 4 (10) is compared with week 3 and kept.
  std::vector<float> lang = konstant(52, 10.0f);
  lang[0] = 0.0f;
  KorrigerMotMiddeltilsig(fil, lang, 52);
  std::vector<float> ventet = konstant(52, 10.0f);
  ventet[0] = 0.0f;
  ventet[1] = 4.0f;
  ventet[2] = 8.0f;
  EXPECT_EQ(lang, ventet);

  // A rise equal to the inflow stays; negative values become 0.
  std::vector<float> lik{-2, 2, 6, 10};
  KorrigerMotMiddeltilsig(fil, lik, 4);
  EXPECT_EQ(lik, (std::vector<float>{0, 2, 6, 10}));

  // N = 1 is left alone (negative value included).
  std::vector<float> en{-5};
  KorrigerMotMiddeltilsig(fil, en, 1);
  EXPECT_EQ(en, (std::vector<float>{-5}));
}

TEST(Middeltilsig, FaultsLeaveTheCurveUnchanged) {
  TempDir dir;
  const std::vector<float> start{0, 10, 10, -1};
  struct Tilfelle {
    const char* navn;
    std::string fil;
  };
  skriv(dir.file("KORT.DAT"), 20, {konstant(20, 1.0f)});
  skriv(dir.file("TOM.DAT"), 52, {});
  skriv(dir.file("VINDU.DAT"), 52, {konstant(52, 1.0f)}, 2, 40, 10);
  const std::vector<Tilfelle> tilfeller = {
      {"blank name", "  "},
      {"missing file", dir.file("FINNES.IKKE")},
      {"records shorter than N", dir.file("KORT.DAT")},
      {"no yearly records", dir.file("TOM.DAT")},
      {"window ends before it begins", dir.file("VINDU.DAT")},
  };
  for (const Tilfelle& t : tilfeller) {
    SCOPED_TRACE(t.navn);
    std::vector<float> kurve = konstant(52, 10.0f);
    std::copy(start.begin(), start.end(), kurve.begin());
    const std::vector<float> foer = kurve;
    KorrigerMotMiddeltilsig(t.fil, kurve, 52);
    EXPECT_EQ(kurve, foer);
    std::vector<float> m(52);
    EXPECT_FALSE(MiddelaarFraSeriefil(t.fil, 52, m));
  }
}

TEST(Middeltilsig, LongerRecordsAndTheValidityWindow) {
  TempDir dir;
  // 104-week records: the first 52 weeks of every year are used.
  std::vector<float> a(104);
  std::vector<float> b(104);
  for (int w = 1; w <= 104; ++w) {
    a[static_cast<std::size_t>(w - 1)] = static_cast<float>(w);
    b[static_cast<std::size_t>(w - 1)] = static_cast<float>(w + 2);
  }
  skriv(dir.file("LANG.DAT"), 104, {a, b});
  std::vector<float> m(52);
  ASSERT_TRUE(MiddelaarFraSeriefil(dir.file("LANG.DAT"), 52, m));
  for (int w = 1; w <= 52; ++w) EXPECT_FLOAT_EQ(m[static_cast<std::size_t>(w - 1)], static_cast<float>(w + 1)) << w;

  // Validity code 2, weeks 10 to 40 valid, week values 1..52 in one year.
  std::vector<float> c(104);
  for (int w = 1; w <= 104; ++w) c[static_cast<std::size_t>(w - 1)] = static_cast<float>(w);
  skriv(dir.file("GYLDIG.DAT"), 104, {c}, 2, 10, 40);
  ASSERT_TRUE(MiddelaarFraSeriefil(dir.file("GYLDIG.DAT"), 52, m));
  const float S = 25.0f;  // mean of 10..40
  for (int w = 1; w <= 52; ++w) {
    EXPECT_FLOAT_EQ(m[static_cast<std::size_t>(w - 1)], (w >= 10 && w <= 40) ? static_cast<float>(w) : S) << w;
  }
  std::vector<float> m104(104);
  ASSERT_TRUE(MiddelaarFraSeriefil(dir.file("GYLDIG.DAT"), 104, m104));
  EXPECT_FLOAT_EQ(m104[69], 18.0f);  // week 70 takes week 18
  EXPECT_FLOAT_EQ(m104[4], S);       // week 5: week 57 lies outside the window
  EXPECT_FLOAT_EQ(m104[44], S);      // week 45: no week 52 earlier in the window
  EXPECT_FLOAT_EQ(m104[91], 40.0f);  // week 92 takes week 40
}

}  // namespace
}  // namespace vardolin
