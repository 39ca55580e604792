// Tests of the reader of the inflow models fitted for the short-term model:
// two kinds written by the inflow model's writer and one season copied to
// a slot (values set by hand), the three inconsistencies with their lines,
// a missing model file, and arguments outside the models or the tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembly/tavo/tavo_inflow.hpp"
#include "inflow/modelfile/model_file.hpp"
#include "support/temp_dir.hpp"

namespace vardolin {
namespace {

// A model of two series, four weeks, two seasons (weeks 1-2 and 3-4), three
// noise alternatives, years 1991-2000. Kind 2 adds `offset` to every value.
//   probability (l, season j) = 0.1 l + 0.01 j + offset / 1000
//   lag (e, j)                = e + 0.1 j + offset
//   noise (l, series i, j)    = 100 l + 10 i + j + offset
int write_model(bool tilpro, double offset) {
  const std::int32_t nser = 2, weeks = 4, seasons = 2, noise = 3;
  PArray<double, 2> stavv, middel, lagg, sanns;
  PArray<double, 3> stoy;
  stavv.allocate_extents({weeks, nser});
  middel.allocate_extents({weeks, nser});
  for (double& v : stavv) v = 2.0;
  for (double& v : middel) v = 50.0;
  lagg.allocate_extents({nser * nser, seasons});
  sanns.allocate_extents({noise, seasons});
  stoy.allocate_extents({noise, nser, seasons});
  for (int j = 1; j <= seasons; ++j) {
    for (int e = 1; e <= nser * nser; ++e) lagg(e, j) = e + 0.1 * j + offset;
    for (int l = 1; l <= noise; ++l) {
      sanns(l, j) = 0.1 * l + 0.01 * j + offset / 1000.0;
      for (int i = 1; i <= nser; ++i) stoy(l, i, j) = 100.0 * l + 10.0 * i + j + offset;
    }
  }
  PArray<std::int32_t, 1> slutt;
  slutt.allocate_bounds({0}, {seasons});
  slutt(0) = 1;
  slutt(1) = 2;
  slutt(2) = 4;
  const std::vector<std::int32_t> areas = {1, 2};
  const std::vector<std::string> names = {"SERIE 1", "SERIE 2"};
  return SkrivTilsigsmodell(nser, 1991, 2000, 10, areas, names, stavv, middel, lagg, sanns, stoy, weeks, 1, 1, noise,
                            slutt, seasons, false, tilpro, true);
}

struct Tables {
  PArray<double, 3> T3, T4;
  PArray<double, 4> T5;
  Tables() {
    T3.allocate_extents({3, 2, 2});
    T4.allocate_extents({2, 2, 2});
    T5.allocate_extents({2, 2, 2, 2});
    for (double& v : T3) v = -1;
    for (double& v : T4) v = -1;
    for (double& v : T5) v = -1;
  }
};

// The model's names are held 40 characters wide, as the file gives them.
const std::string kPad(33, ' ');

const std::vector<std::string> kDataSet = {"ANNEN", "  SERIE 2", "SERIE 1"};
const std::vector<std::int32_t> kPositions = {3, 2};
const std::vector<std::int32_t> kFlags = {1, 1};

TavoTilsigArgumenter arguments() {
  TavoTilsigArgumenter a;
  a.K = 2;
  a.S = 2;
  a.P = 2;
  a.q = 2;
  a.antall_aar = 10;
  a.antall_serier = 2;
  a.serienavn = kDataSet;
  a.posisjon = kPositions;
  a.flagg = kFlags;
  a.A = 3;
  a.U = 4;
  a.s = 2;
  return a;
}

struct ReadRun {
  int status = -99;
  std::int32_t read = -1;
  std::string out;
};

ReadRun run(const TavoTilsigArgumenter& a, Tables& t) {
  ReadRun r;
  testing::internal::CaptureStdout();
  r.status = LesTavoTilsigsmodeller(a, r.read, t.T3, t.T4, t.T5);
  r.out = testing::internal::GetCapturedStdout();
  return r;
}

// Season 2 of both kinds into slot 2; slot 1 keeps -1.
TEST(TavoInflowModels, BothKindsCopiedToTheSlot) {
  test::TempDir dir(true);
  ASSERT_EQ(write_model(false, 0.0), 0);
  ASSERT_EQ(write_model(true, 1000.0), 0);
  Tables t;
  const ReadRun r = run(arguments(), t);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.read, 2);
  for (int k = 1; k <= 2; ++k) {
    const double offset = k == 1 ? 0.0 : 1000.0;
    SCOPED_TRACE(k);
    for (int l = 1; l <= 3; ++l) {
      EXPECT_DOUBLE_EQ(t.T3(l, 2, k), 0.1 * l + 0.02 + offset / 1000.0);
      EXPECT_EQ(t.T3(l, 1, k), -1);
    }
    for (int c = 1; c <= 2; ++c) {
      EXPECT_DOUBLE_EQ(t.T4(c, 2, k), c + 0.2 + offset);
      EXPECT_EQ(t.T4(c, 1, k), -1);
      for (int i = 1; i <= 2; ++i) {
        EXPECT_DOUBLE_EQ(t.T5(c, i, 2, k), 100.0 * c + 10.0 * i + 2 + offset);
        EXPECT_EQ(t.T5(c, i, 1, k), -1);
      }
    }
  }
}

TEST(TavoInflowModels, Inconsistencies) {
  struct Case {
    const char* what;
    std::int32_t years, series;
    std::vector<std::int32_t> positions;
    std::string out;
  };
  const Case cases[] = {
      {"years", 11, 2, {3, 2},
       "\n Antall tilsigs}r brukt i tilsigsmodellen kvarnsel er forskjellig\n"
       " fra det som er benyttet i tindrel:\n Antall }r brukt i kvarnsel:    10\n"
       " Antall }r brukt i tindrel  :    11\n\n Disse m} v{re like.\n\n"},
      {"series", 10, 3, {3, 2},
       "\n Feil antall tilsigsserier brukt i tindrel.\n Antall serier brukt i kvarnsel:     2\n"
       " Antall serier brukt i tindrel  :     3\n\n"},
      {"names", 10, 2, {3, 1},
       "\n Inkonsistens mellom tilsigsmodellen og tindrel: Forskjellige serier.\n"
       " Serie   2 i tilsigsmodellen: SERIE 2" + kPad + "\n Serie   2 i datainngang    : ANNEN\n\n"},
      {"position outside the list", 10, 2, {4, 2},
       "\n Inkonsistens mellom tilsigsmodellen og tindrel: Forskjellige serier.\n"
       " Serie   1 i tilsigsmodellen: SERIE 1" + kPad + "\n Serie   1 i datainngang    : \n\n"},
  };
  test::TempDir dir(true);
  ASSERT_EQ(write_model(false, 0.0), 0);
  ASSERT_EQ(write_model(true, 1000.0), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TavoTilsigArgumenter a = arguments();
    a.antall_aar = c.years;
    a.antall_serier = c.series;
    a.posisjon = c.positions;
    Tables t;
    const ReadRun r = run(a, t);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.out);
    for (double v : t.T5) EXPECT_EQ(v, -1);
  }
  // An unflagged series is not compared.
  TavoTilsigArgumenter a = arguments();
  const std::vector<std::int32_t> positions = {3, 1};
  const std::vector<std::int32_t> flags = {1, 0};
  a.posisjon = positions;
  a.flagg = flags;
  Tables t;
  EXPECT_EQ(run(a, t).status, 0);
}

// Without the second kind's file the reader's failure is passed on; with
// one kind the first file alone is enough.
TEST(TavoInflowModels, MissingSecondKind) {
  test::TempDir dir(true);
  ASSERT_EQ(write_model(false, 0.0), 0);
  Tables t;
  const ReadRun two = run(arguments(), t);
  EXPECT_EQ(two.status, 1);
  EXPECT_NE(two.out.find("TILPRO-TAVO"), std::string::npos) << two.out;
  TavoTilsigArgumenter a = arguments();
  a.K = 1;
  EXPECT_EQ(run(a, t).status, 0);
  EXPECT_DOUBLE_EQ(t.T4(2, 2, 1), 2.2);
  EXPECT_EQ(t.T4(2, 2, 2), -1);
}

// Arguments outside the models or the caller's tables: status 1, nothing written.
TEST(TavoInflowModels, ArgumentsRefused) {
  test::TempDir dir(true);
  ASSERT_EQ(write_model(false, 0.0), 0);
  ASSERT_EQ(write_model(true, 1000.0), 0);
  struct Case {
    const char* what;
    void (*change)(TavoTilsigArgumenter&);
  };
  const Case cases[] = {
      {"three kinds", [](TavoTilsigArgumenter& a) { a.K = 3; }},
      {"more alternatives than the model's", [](TavoTilsigArgumenter& a) { a.A = 4; }},
      {"season 3", [](TavoTilsigArgumenter& a) { a.s = 3; }},
      {"slot beyond the tables", [](TavoTilsigArgumenter& a) { a.q = 3; }},
      {"components beyond the tables", [](TavoTilsigArgumenter& a) { a.P = 3; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TavoTilsigArgumenter a = arguments();
    c.change(a);
    Tables t;
    EXPECT_EQ(run(a, t).status, 1);
    for (double v : t.T3) EXPECT_EQ(v, -1);
    for (double v : t.T5) EXPECT_EQ(v, -1);
  }
}

}  // namespace
}  // namespace vardolin
