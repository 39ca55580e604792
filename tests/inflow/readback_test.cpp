// Reading the fitted demo model back: the model order, the refusals of a
// model that does not belong to the data set, the residual file, the inflow
// weights, the scenario weights, the negative-inflow switches and the
// standardised inflow states, checked against the raw series and the
// numbers written in the model file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "inflow/fit/fit.hpp"
#include "inflow/model/inflow_model.hpp"
#include "readback_fixture.hpp"
#include "series/catalog/tidsserie.hpp"
#include "support/temp_dir.hpp"
#include "util/format/format.hpp"

namespace vardolin::test {
namespace {

// Sample mean and standard deviation (divisor NY - 1) of a week over the years.
void week_stats(const std::vector<double>& v, int w, double& mean, double& sd) {
  mean = 0.0;
  for (int y = 1; y <= kDemoYears; ++y) mean += v[static_cast<std::size_t>((y - 1) * kDemoWeeks + w - 1)];
  mean /= kDemoYears;
  double ss = 0.0;
  for (int y = 1; y <= kDemoYears; ++y) {
    const double d = v[static_cast<std::size_t>((y - 1) * kDemoWeeks + w - 1)] - mean;
    ss += d * d;
  }
  sd = std::sqrt(ss / (kDemoYears - 1));
}

TEST_F(ReadBackTest, ModelOrderStatisticsAndWeights) {
  fit_demo();
  int status = -1;
  const std::string out = stdout_of([&] { status = LesResidualstoy(arguments(3, 1), set_); });
  ASSERT_EQ(status, 0) << out;
  const Tilsigsmodelldata& d = Tilsigsmodell();
  ASSERT_EQ(d.NSER, 2);
  ASSERT_EQ(d.NSERALLE, 3);
  ASSERT_EQ(d.NSTOY, 4);
  EXPECT_EQ(d.Sesongslutt(0), 0);  // the week before the first season
  EXPECT_EQ(d.Sesongslutt(1), 52);
  const int r1 = row_of("R1"), q = row_of("Q"), r2 = row_of("R2");
  EXPECT_EQ(d.Posisjonserie(1), r1);
  EXPECT_EQ(d.Posisjonserie(2), r2);
  EXPECT_EQ(d.Posisjonserie(3), q);
  EXPECT_EQ(d.Serieposisjon(q), 3);
  // Series in use: the file's statistics; the series not in use: its mean
  // over the years, no spread and no noise.
  const ModelFileValues file = parse_model_file();
  for (const int w : {1, kFlatWeek, 30, 52}) {
    EXPECT_DOUBLE_EQ(d.UkeMiddel(w, 2), file.mean[1][static_cast<std::size_t>(w - 1)]) << w;
    EXPECT_DOUBLE_EQ(d.UkeStavv(w, 1), file.sd[0][static_cast<std::size_t>(w - 1)]) << w;
    double mean = 0.0, sd = 0.0;
    week_stats(values_[1], w, mean, sd);
    EXPECT_NEAR(d.UkeMiddel(w, 3), mean, 1e-4) << w;
    EXPECT_EQ(d.UkeStavv(w, 3), 0.0);
    for (int a = 1; a <= 4; ++a) EXPECT_EQ(d.Residualstoy(a, 3, w), 0.0);
  }
  for (int a = 1; a <= 4; ++a) EXPECT_EQ(d.StoyAlternativ(a, 3, 1), 0.0);
  // Weights: module value / (average / scaling) of the series list.
  EXPECT_DOUBLE_EQ(d.Tilsigsvekt(1, 1), 10.0 / 10.0);
  EXPECT_DOUBLE_EQ(d.Tilsigsvekt(2, 2), 12.0 / 6.0);
  EXPECT_EQ(d.Tilsigsvekt(1, 2), 0.0);
  EXPECT_EQ(d.Tilsigsvekt(1, 3), 0.0);
  // Three scenarios: the single-precision third, widened.
  EXPECT_EQ(d.Scenariovekt(3, 52), static_cast<double>(1.0F / 3.0F));
  EXPECT_NE(d.Scenariovekt(1, 1), 1.0 / 3.0);
  EXPECT_EQ(d.Residualvekt, 0.25);
  EXPECT_EQ(d.NegTilsigForlengs(1), 0);
  EXPECT_EQ(d.NegTilsigForlengs(2), 0);
  EXPECT_EQ(d.NegTilsigBaklengs(1), 1);
  EXPECT_EQ(d.NegTilsigBaklengs(2), 1);
}

struct Refusal {
  const char* what;
  std::function<void(Hydroinndata&, Tilbakelesing&)> change;
  std::function<std::string()> expected;
};

TEST_F(ReadBackTest, ModelOfAnotherDataSetIsRefusedWithItsLines) {
  const std::string r2_padded = "R2" + std::string(38, ' ');
  const std::vector<Refusal> cases{
      {"years off by one", [](Hydroinndata&, Tilbakelesing& inn) { inn.aar = kDemoYears + 1; },
       [] {
         return std::string("\n Antall tilsigs}r brukt i tilsigsmodellen kvarnsel er forskjellig\n"
                            " fra det som er benyttet i tindrel:\n Antall }r brukt i kvarnsel:     6\n"
                            " Antall }r brukt i tindrel  :     7\n\n Disse m} v{re like.\n\n");
       }},
      {"one series more in use", [](Hydroinndata& set, Tilbakelesing&) { set.oppsett(kOppsettTilsigsserier) = 3; },
       [] {
         return std::string("\n Feil antall tilsigsserier brukt i tindrel.\n Antall serier brukt i kvarnsel:     2\n"
                            " Antall serier brukt i tindrel  :     3\n\n");
       }},
      {"another name", [](Hydroinndata&, Tilbakelesing&) { Tidsserietabell()(row_of("R2"), 1).Navn = "R2X"; },
       [&] {
         const std::string L = format_i(3, 4);
         return "\n Inkonsistens mellom tilsigsmodellen og tindrel: Forskjellige serier.\n Serie" + L +
                " i tilsigsmodellen: " + r2_padded + "\n Serie" + L + " i datainngang    : R2X\n\n";
       }},
      {"a name beyond 40 characters",
       [&](Hydroinndata&, Tilbakelesing&) { Tidsserietabell()(row_of("R2"), 1).Navn = r2_padded + "LONG"; },
       [&] {
         const std::string L = format_i(3, 4);
         return "\n Inkonsistens mellom tilsigsmodellen og tindrel: Forskjellige serier.\n Serie" + L +
                " i tilsigsmodellen: " + r2_padded + "\n Serie" + L + " i datainngang    : " + r2_padded +
                "LONG\n\n";
       }},
      {"a series in use that no link places",
       [](Hydroinndata& set, Tilbakelesing&) { set.kobling(1).slot(kSlotRegulert).Rad = 0; },
       [] { return std::string(" Tilsigsserie 1 i bruk mangler rad i serietabellen\n"); }},
  };
  fit_demo();
  ASSERT_EQ(row_of("R2"), 3);
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    const Hydroinndata saved_setup = [&] {
      Hydroinndata copy;
      copy.Serieoppsett = set_.Serieoppsett;
      return copy;
    }();
    const std::string saved_name = Tidsserietabell()(3, 1).Navn;
    const std::vector<ModulSerieKobling> links = set_.ModulTilsigskobling;
    Tilbakelesing inn = arguments(2);
    c.change(set_, inn);
    int status = -1;
    const std::string out = stdout_of([&] { status = LesResidualstoy(inn, set_); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, c.expected());
    set_.Serieoppsett = saved_setup.Serieoppsett;
    Tidsserietabell()(3, 1).Navn = saved_name;
    set_.ModulTilsigskobling = links;
  }
}

TEST_F(ReadBackTest, ResidualFileMissingOrOfAnotherSize) {
  fit_demo();
  std::filesystem::rename("residualstoy.dat", "kept.dat");
  int status = -1;
  std::string out = stdout_of([&] { status = LesResidualstoy(arguments(2, 0), set_); });
  EXPECT_EQ(status, 0) << out;  // RESSTOY 0 never opens it
  out = stdout_of([&] { status = LesResidualstoy(arguments(2, 1), set_); });
  EXPECT_NE(status, 0);
  EXPECT_NE(out.find(" Feil ved lesing av residual fra"), std::string::npos) << out;

  // A header naming 5 alternatives for a model of 4: refused, NSTOY kept.
  std::ifstream in("kept.dat");
  std::string header, rest, line;
  std::getline(in, header);
  while (std::getline(in, line)) rest += line + "\n";
  write_file("residualstoy.dat", format_i(52, 12) + format_i(5, 12) + "\n" + rest);
  out = stdout_of([&] { status = LesResidualstoy(arguments(2, 1), set_); });
  EXPECT_EQ(status, 1) << out;
  EXPECT_EQ(Tilsigsmodell().NSTOY, 4);
}

// A fit whose residual-noise file could not be written leaves none, not an
// earlier fit's: a read-back with RESSTOY 0 does not miss it, one with
// RESSTOY 1 stops at the read with the line naming the file.
TEST_F(ReadBackTest, ResidualFileThatTheFitCouldNotWrite) {
  fit_demo();  // a first fit leaves a whole file
  ASSERT_TRUE(std::filesystem::exists("residualstoy.dat"));
  std::filesystem::create_directory("residualstoy.dat.tmp");
  int status = -1;
  std::string out =
      stdout_of([&] { status = InitTilsigsmodell(false, false, kDemoWeeks, 1, false, set_); });
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find(" Feil ved aapning av fil residualstoy.dat"), std::string::npos) << out;
  ASSERT_FALSE(std::filesystem::exists("residualstoy.dat"));
  out = stdout_of([&] { status = LesResidualstoy(arguments(2, 0), set_); });
  EXPECT_EQ(status, 0) << out;
  out = stdout_of([&] { status = LesResidualstoy(arguments(2, 1), set_); });
  EXPECT_NE(status, 0);
  EXPECT_NE(out.find(" Feil ved lesing av residual fra\n residualstoy.dat"), std::string::npos) << out;
}

struct WeightCase {
  const char* what;
  std::function<void(Hydroinndata&, std::vector<std::int32_t>& ureg, std::int32_t& ntils)> change;
  std::vector<std::vector<double>> weights;  // [variable][position]
  std::vector<std::int32_t> negative;        // NegTilsigForlengs per module
};

TEST_F(ReadBackTest, WeightsAndNegativeInflowSwitches) {
  const std::vector<WeightCase> cases{
      {"as linked", [](Hydroinndata&, auto&, auto&) {}, {{1, 0, 0}, {0, 2, 0}}, {0, 0}},
      {"regulated link without a row (the series still linked by another module)",
       [](Hydroinndata& s, auto&, auto&) {
         s.kobling(2).slot(kSlotUregulert) = s.kobling(1).slot(kSlotRegulert);
         s.kobling(1).slot(kSlotRegulert).Rad = 0;
       },
       {{0, 0, 0}, {0, 2, 0}}, {0, 0}},
      {"unregulated link without a paired variable",
       [](Hydroinndata& s, auto&, auto&) {
         s.kobling(2).slot(kSlotUregulert) = s.kobling(1).slot(kSlotMaksTapping);
         s.kobling(2).slot(kSlotUregulert).Skala = 0.5;
       },
       {{1, 0, 0}, {0, 2, 0}}, {0, 0}},
      {"unregulated link with a paired variable",
       [](Hydroinndata& s, auto& ureg, auto& ntils) {
         s.kobling(2).slot(kSlotUregulert) = s.kobling(1).slot(kSlotMaksTapping);
         s.kobling(2).slot(kSlotUregulert).Skala = 0.5;
         ureg = {0, 3, 0};
         ntils = 3;
       },
       {{1, 0, 0}, {0, 2, 0}, {0, 0, 0.5}}, {0, 0}},
      {"a negative value in one year",
       [](Hydroinndata&, auto&, auto&) { Tidsserietabell()(row_of("R2"), 4).Val[20] = -0.5; },
       {{1, 0, 0}, {0, 2, 0}}, {0, 1}},
      {"a negative scale factor", [](Hydroinndata& s, auto&, auto&) { s.kobling(1).slot(kSlotRegulert).Skala = -1.0; },
       {{-1, 0, 0}, {0, 2, 0}}, {1, 0}},
  };
  fit_demo();
  for (const WeightCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<ModulSerieKobling> links = set_.ModulTilsigskobling;
    const Tidsserie saved = Tidsserietabell()(3, 4);
    uregulert_ = {0, 0, 0};
    ntils_ = 2;
    c.change(set_, uregulert_, ntils_);
    int status = -1;
    const std::string out = stdout_of([&] { status = LesResidualstoy(arguments(2), set_); });
    ASSERT_EQ(status, 0) << out;
    const Tilsigsmodelldata& d = Tilsigsmodell();
    for (std::size_t v = 0; v < c.weights.size(); ++v) {
      for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_EQ(d.Tilsigsvekt(static_cast<int>(v + 1), static_cast<int>(p + 1)), c.weights[v][p]) << v << p;
      }
    }
    EXPECT_EQ(d.NegTilsigForlengs(1), c.negative[0]);
    EXPECT_EQ(d.NegTilsigForlengs(2), c.negative[1]);
    set_.ModulTilsigskobling = links;
    Tidsserietabell()(3, 4) = saved;
  }
}

TEST_F(ReadBackTest, StandardisedStatesOfTheScenarios) {
  fit_demo();
  int status = -1;
  std::string out = stdout_of([&] { status = LesResidualstoy(arguments(3), set_); });
  ASSERT_EQ(status, 0) << out;
  const Tilsigsmodelldata& d = Tilsigsmodell();
  // Scenario s on year s: (v - mean) / sd from the raw series; the week
  // without spread 0; the series not in use 0 everywhere.
  for (int s = 1; s <= 3; ++s) {
    for (const int w : {1, 2, kFlatWeek, 27, 52}) {
      for (int k = 0; k < 2; ++k) {
        const std::vector<double>& v = values_[k == 0 ? 0 : 2];
        double mean = 0.0, sd = 0.0;
        week_stats(v, w, mean, sd);
        const double expected =
            sd > 1e-6 ? (v[static_cast<std::size_t>((s - 1) * kDemoWeeks + w - 1)] - mean) / sd : 0.0;
        EXPECT_NEAR(d.Tilsigstilstand(k + 1, s, w), expected, 1e-6) << s << " " << w << " " << k;
      }
      EXPECT_EQ(d.Tilsigstilstand(3, s, w), 0.0);
    }
    EXPECT_EQ(d.Tilsigstilstand(1, s, kFlatWeek), 0.0);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(d.Tilsigstilstand(k, s, 0), 0.0);  // chain off
  }

  // The chain flag: each scenario starts where the one before ended, the
  // first from the last; one scenario starts from its own last week.
  set_.oppsett(kOppsettKjede) = -1;
  out = stdout_of([&] { status = LesResidualstoy(arguments(3), set_); });
  ASSERT_EQ(status, 0) << out;
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(d.Tilsigstilstand(k, 1, 0), d.Tilsigstilstand(k, 3, 52));
    EXPECT_EQ(d.Tilsigstilstand(k, 2, 0), d.Tilsigstilstand(k, 1, 52));
    EXPECT_EQ(d.Tilsigstilstand(k, 3, 0), d.Tilsigstilstand(k, 2, 52));
  }
  EXPECT_NE(d.Tilsigstilstand(1, 2, 0), 0.0);
  EXPECT_EQ(d.Tilsigstilstand(3, 2, 0), 0.0);
  out = stdout_of([&] { status = LesResidualstoy(arguments(1), set_); });
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(d.Tilsigstilstand(1, 1, 0), d.Tilsigstilstand(1, 1, 52));
  EXPECT_NE(d.Tilsigstilstand(1, 1, 0), 0.0);
}

// The probabilities of the noise alternatives as the read-back leaves
// them: the file's four decimals divided by their sum in the season, so
// that they sum to 1 whatever the rounding left; the file stays as written.
struct ProbabilityCase {
  const char* what;
  std::vector<const char*> written;  // the four probabilities in the file
  std::vector<double> expected;
};

TEST_F(ReadBackTest, ProbabilitiesAreDividedByTheirSeasonSum) {
  fit_demo();
  const std::string fitted = read_file("TILSIG.SDDP");
  const std::vector<ProbabilityCase> cases{
      {"rounded down", {"0.2500", "0.2500", "0.2500", "0.2499"},
       {0.25 / 0.9999, 0.25 / 0.9999, 0.25 / 0.9999, 0.2499 / 0.9999}},
      {"rounded up", {"0.3334", "0.3333", "0.1667", "0.1667"},
       {0.3334 / 1.0001, 0.3333 / 1.0001, 0.1667 / 1.0001, 0.1667 / 1.0001}},
      {"exact", {"0.1250", "0.3750", "0.3750", "0.1250"}, {0.125, 0.375, 0.375, 0.125}},
      {"all zero: refused", {"0.0000", "0.0000", "0.0000", "0.0000"}, {}},
  };
  for (const ProbabilityCase& c : cases) {
    // The alternatives are the last four lines; each begins with its
    // probability, the first field of 12 characters.
    std::vector<std::string> lines;
    {
      std::stringstream ss(fitted);
      for (std::string line; std::getline(ss, line);) lines.push_back(line);
    }
    ASSERT_GE(lines.size(), 4U);
    for (std::size_t k = 0; k < 4; ++k) {
      std::string& line = lines[lines.size() - 4 + k];
      const std::size_t end = line.find_first_of(",", line.find_first_not_of(' '));
      ASSERT_NE(end, std::string::npos) << line;
      line.replace(0, end, std::string(12 - std::string(c.written[k]).size(), ' ') + c.written[k]);
    }
    std::string file;
    for (const std::string& line : lines) file += line + "\n";
    write_file("TILSIG.SDDP", file);
    int status = -1;
    const std::string out = stdout_of([&] { status = LesResidualstoy(arguments(2), set_); });
    EXPECT_EQ(read_file("TILSIG.SDDP"), file) << c.what;
    if (c.expected.empty()) {
      EXPECT_EQ(status, 1) << c.what;
      EXPECT_NE(out.find(" TILSIG.SDDP: sesong 1 har sannsynligheter med sum"), std::string::npos) << out;
      continue;
    }
    ASSERT_EQ(status, 0) << c.what << "\n" << out;
    const Tilsigsmodelldata& d = Tilsigsmodell();
    double sum = 0.0;
    for (int k = 1; k <= 4; ++k) {
      EXPECT_NEAR(d.StoySannsynlighet(k, 1), c.expected[static_cast<std::size_t>(k - 1)], 1e-15) << c.what << " " << k;
      sum += d.StoySannsynlighet(k, 1);
    }
    EXPECT_NEAR(sum, 1.0, 1e-15) << c.what;
  }
}

}  // namespace
}  // namespace vardolin::test
