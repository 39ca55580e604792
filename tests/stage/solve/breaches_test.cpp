// Restriction breaches: the week's breach columns summed into the thirteen
// sums (hand-worked), the move of the sums out and back in, the reset, and
// the report text with its 0xE5 byte, which reaches a terminal as UTF-8.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "stage/solve/breaches.hpp"
#include "util/terminal/session.hpp"

namespace vardolin {
namespace {

// Two modules; state position 1 is module 2, position 2 module 1. Module 1
// (energy equivalent 1.2) discharges into module 2 (0.5), which discharges
// to sea. Position 2's node is 7.
struct Week {
  std::vector<float> andel = {0.25F, 0.75F};
  std::vector<float> pris = {40.0F, 20.0F};         // mean 0.25 x 40 + 0.75 x 20 = 25
  std::vector<double> losningspris = {30.0, 50.0};
  std::vector<float> e = {1.2F, 0.5F};
  std::vector<std::int32_t> rekkefolge = {2, 1};
  std::vector<std::int32_t> forbi = {0, 0};
  std::vector<std::int32_t> tapp = {2, 0};
  std::vector<std::int32_t> noder = {5, 7};
  Bruddvisning view(std::int32_t S) const {
    return Bruddvisning{2, 2, S, andel, pris, losningspris, e, rekkefolge, forbi, tapp, noder};
  }
};

struct Col {
  std::int32_t code, module, period;
  double x, upper;
};

Kolonneinfo info_of(const std::vector<Col>& cols) {
  Kolonneinfo info;
  info.n = static_cast<std::int32_t>(cols.size());
  for (const Col& c : cols) {
    info.Bruddtype.push_back(c.code);
    info.Modul.push_back(c.module);
    info.Avsnitt.push_back(c.period);
    info.Kolonnetype.push_back(0);
  }
  return info;
}

TEST(SummerBrudd, EachCodeIntoItsSums) {
  const Week wk;
  const std::vector<Col> cols = {
      {0, 0, 0, 9.0, 10.0},      // future cost: no code
      {101, 1, 1, 3.0, 50.0},    // 3 Mm3 below the minimum, module 2
      {102, 2, 1, 1e-6, 50.0},   // exactly the threshold: not counted
      {104, 1, 2, 1.0, 5.0},     // bypass: 4 Mm3 short, module 2
      {103, 7, 1, 0.5, 2.5},     // station: node 7 is position 2, module 1, 2 short
      {103, 1, 1, 3.0, 3.0},     // delivered in full
      {105, 1, 1, 100.0, 200.0}, // overfill: not summed
      {103, 9, 1, 0.0, 4.0},     // a node in no position: skipped
  };
  const Kolonneinfo info = info_of(cols);
  std::vector<double> x, u;
  for (const Col& c : cols) {
    x.push_back(c.x);
    u.push_back(c.upper);
  }
  Bruddsummer sum{};
  sum[9] = 1.0;
  sum[12] = 4.0;
  SummerBrudd(wk.view(1), sum, x, 2.0, static_cast<std::int32_t>(cols.size()), u, info);
  // Reservoir: 3 x 2 = 6 Mm3, 3 x 0.5 x 2 = 3 GWh, 3 GWh x 25 = 75.
  EXPECT_DOUBLE_EQ(sum[2], 6.0);
  EXPECT_DOUBLE_EQ(sum[0], 3.0);
  EXPECT_DOUBLE_EQ(sum[1], 75.0);
  // Bypass: 4 x 2 = 8 Mm3, 2 x 4 x 0.5 = 4 GWh, 50 x 4 = 200.
  EXPECT_DOUBLE_EQ(sum[5], 8.0);
  EXPECT_DOUBLE_EQ(sum[3], 4.0);
  EXPECT_DOUBLE_EQ(sum[4], 200.0);
  // Station: 2 x 2 = 4 Mm3, 2 x 2 x (1.2 - 0.5) = 2.8 GWh, 30 x 2.8 = 84.
  EXPECT_DOUBLE_EQ(sum[8], 4.0);
  EXPECT_NEAR(sum[6], 2.8, 1e-6);
  EXPECT_NEAR(sum[7], 84.0, 1e-4);
  EXPECT_EQ(sum[9], 1.0);
  EXPECT_EQ(sum[12], 4.0);
}

TEST(SummerBrudd, StepwiseWeekPricesReservoirBreachesByTheirPeriod) {
  const Week wk;
  const std::vector<Col> cols = {{0, 0, 0, 0.0, 0.0}, {101, 2, 2, 2.0, 9.0}, {101, 2, 1, 1.0000012e-6, 9.0}};
  const Kolonneinfo info = info_of(cols);
  const std::vector<double> x = {0.0, 2.0, 1.0000012e-6};
  const std::vector<double> u = {0.0, 9.0, 9.0};
  Bruddsummer sum{};
  SummerBrudd(wk.view(2), sum, x, 1.0, 3, u, info);
  // Period 2's solve price 50: 2 x 1.2 x 50 = 120 (plus a hair from the
  // column just above the threshold, priced at 30).
  EXPECT_NEAR(sum[2], 2.0, 1e-5);
  EXPECT_NEAR(sum[0], 2.4, 1e-5);
  EXPECT_NEAR(sum[1], 120.0, 1e-3);
  EXPECT_GT(sum[2], 2.0);  // the column just above 1e-6 counted
}

TEST(SummerBrudd, NothingWithoutColumns) {
  const Week wk;
  const Kolonneinfo info = info_of({{101, 1, 1, 5.0, 9.0}});
  Bruddsummer sum{};
  SummerBrudd(wk.view(1), sum, std::vector<double>{5.0}, 1.0, 0, std::vector<double>{9.0}, info);
  EXPECT_EQ(sum, Bruddsummer{});
}

TEST(RullUkeverdier, OutThenInKeepsTheSumsTheLargestAmountAndTheLargestIteration) {
  Bruddsummer sum = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  std::array<double, 13> buf{};
  RullUkeverdier(sum, buf, true);
  EXPECT_EQ(buf, (std::array<double, 13>{3, 6, 9, 1, 4, 7, 2, 5, 8, 10, 11, 12, 13}));
  EXPECT_EQ(sum, Bruddsummer{});
  // Moving out again gives an all-zero buffer.
  std::array<double, 13> buf2{};
  buf2.fill(5.0);
  RullUkeverdier(sum, buf2, true);
  EXPECT_EQ(buf2, (std::array<double, 13>{}));
  // Adding in: a collector with sums of its own. The largest draw-down
  // (position 12) is the larger of the two, as is the last iteration.
  Bruddsummer coll = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 20};
  RullUkeverdier(coll, buf, false);
  EXPECT_EQ(coll, (Bruddsummer{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12, 20}));
  EXPECT_EQ(buf, (std::array<double, 13>{}));
  // A zero buffer changes nothing; positions 12 and 13 keep their maxima.
  RullUkeverdier(coll, buf, false);
  EXPECT_EQ(coll, (Bruddsummer{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12, 20}));
  // A larger amount from another process replaces the collector's.
  std::array<double, 13> buf3{};
  buf3[11] = 30.0;
  RullUkeverdier(coll, buf3, false);
  EXPECT_EQ(coll[11], 30.0);
}

TEST(NullstillBruddsummer, ClearsTheBreachSumsOnly) {
  Bruddsummer sum = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  NullstillBruddsummer(sum);
  EXPECT_EQ(sum, (Bruddsummer{0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 11, 12, 13}));
}

// A value right-aligned in 20 positions.
std::string f20(const std::string& v) { return std::string(20 - v.size(), ' ') + v; }

TEST(RapporterBrudd, NoBreaches) {
  const Bruddsummer sum{};
  const std::string head = "  Ingen brudd p\xE5 restriksjoner i sluttsimulering \n";
  EXPECT_EQ(RapporterBruddTekst(3, sum, false, "kr"), head + "\n");
  EXPECT_EQ(RapporterBruddTekst(3, sum, true, "kr"), head + "\n\n");
}

TEST(RapporterBrudd, AllThreeKindsAveragedOverScenarios) {
  // Two scenarios. Values are multiplied by the 4-byte 0.01, so 75 / 2
  // hundredths print as 0.37 (0.3749999916...).
  const Bruddsummer sum = {3, 75, 6, 4, 200, 8, 2.8, 84, 4, 4, 10, 5, 17};
  const std::string expected =
      std::string("  Brudd p\xE5 restriksjoner i sluttsimulering: \n") + "\n" +
      "  Akkumulert brudd paa min.mag  (Mm3) :" + f20("3.00") + "\n" +
      "  Omregnet til energi           (GWh) :" + f20("1.50") + "\n" +
      "  Verdi avregnet til kraftpris  (M kr ):" + f20("0.37") + "\n" + "\n" +
      "  Brudd paa forbitappingskrav   (Mm3) :" + f20("4.00") + "\n" +
      "  Omregnet til energi           (GWh) :" + f20("2.00") + "\n" +
      "  Markedsverdi av denne energien(M kr ):" + f20("1.00") + "\n" + "\n" +
      "  Brudd paa minimum stasj.vann. (Mm3) :" + f20("2.00") + "\n" +
      "  Omregnet til energi           (GWh) :" + f20("1.40") + "\n" +
      "  Markedsverdi av denne energien(M kr ):" + f20("0.42") + "\n" + "\n";
  EXPECT_EQ(RapporterBruddTekst(2, sum, false, "kr"), expected);
  const std::string all = expected + "  Bruk av negativ sikring ved kuttberegning: \n" + "   Antall     :" +
                          f20("4") + "\n" + "   Snitt      :" + f20("2.50") + " (Mm3)\n" + "   Maks       :" +
                          f20("5.00") + " (Mm3)\n" + "   Siste iter :" + f20("17") + "\n" + "\n";
  EXPECT_EQ(RapporterBruddTekst(2, sum, true, "kr"), all);
}

TEST(RapporterBrudd, OneKindAndZeroScenariosCountAsOne) {
  Bruddsummer sum{};
  sum[5] = 1.25;  // bypass volume only
  const std::string text = RapporterBruddTekst(0, sum, false, "EUR");
  EXPECT_EQ(text, std::string("  Brudd p\xE5 restriksjoner i sluttsimulering: \n") + "\n" +
                      "  Brudd paa forbitappingskrav   (Mm3) :" + f20("1.25") + "\n" +
                      "  Omregnet til energi           (GWh) :" + f20("0.00") + "\n" +
                      "  Markedsverdi av denne energien(MEUR ):" + f20("0.00") + "\n" + "\n");
}

// The report goes through the console sink: at a terminal its 8-bit
// letter arrives once converted to UTF-8, in a file as the byte itself.
TEST(RapporterBrudd, ReachesATerminalInUtf8) {
  VARDOLIN_SKIP_WITHOUT_TERMINAL();
  for (test::Input kind : {test::Input::kNullTerminal, test::Input::kNull}) {
    const auto s = test::run_session(kind, "", [] {
      RapporterBrudd(1, Bruddsummer{}, false, "NOK");
      return std::string("ok");
    });
    EXPECT_EQ(s.result, "ok");
    const bool terminal = kind == test::Input::kNullTerminal;
    EXPECT_EQ(s.output.find("Ingen brudd p\xC3\xA5 restriksjoner") != std::string::npos, terminal) << s.output;
    EXPECT_EQ(s.output.find("Ingen brudd p\xE5 restriksjoner") != std::string::npos, !terminal) << s.output;
  }
}

}  // namespace
}  // namespace vardolin
