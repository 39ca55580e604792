// The run's week source on the demo data set: the standard driver steps
// run in record mode (the SDDP step replaced by a writer) and the stage
// input the week source prepares for the run's first two weeks is checked
// by hand against the demo's description (demo/demo.spec): four modules
// HOGVATN, SIDEVATN -> NEDREVATN -> ELVEKRAFT, one pump from NEDREVATN up
// to HOGVATN of capacity 12 and power 85, three load periods of 40, 80 and
// 48 hours, interest 4 per cent, spill penalty 0.5 and bypass penalty 0.2
// in the forward pass. Also the source's refusal when the driver's records
// for the fixed part are missing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "run/driver/run_driver.hpp"
#include "run/driver/sddp_step.hpp"
#include "run/driver/week_source.hpp"
#include "support/temp_dir.hpp"
#include "demo_record.hpp"
#include "driver_record.hpp"

namespace {

using vardolin::test::TempDir;

TEST(Ukekilde, DemoUkeneHarStegdataSomIDatasettet) {
  TempDir dir(false);
  const std::filesystem::path data = dir.path() / "demo";
  std::string out;
  ASSERT_EQ(vardolin::test::lag_demodata(dir.path(), data, out), 0) << out;
  const int wstatus = vardolin::test::kjor_driverpost(data, out);
  ASSERT_TRUE(WIFEXITED(wstatus)) << out;
  ASSERT_EQ(WEXITSTATUS(wstatus), 0) << out;
  auto r = vardolin::test::driverposter(data);
  ASSERT_EQ(r["Ukekilde"], (std::vector<double>{0}));
  for (const int w : {1, 2}) {
    SCOPED_TRACE(w);
    const std::string n = "Steg" + std::to_string(w);
    ASSERT_EQ(r[n + "status"], (std::vector<double>{0}));
    // N = M = 4 modules, R = X = 3 first-class reservoirs (ELVEKRAFT is
    // run-of-river), one pump, three load periods and, with MAGBAL at its
    // default (on), a balance step per load period, week w.
    EXPECT_EQ(r[n + "tall"], (std::vector<double>{4, 4, 3, 3, 1, 3, 3, static_cast<double>(w)}));
    // Discounted by 1.04 a year over w of 52 weeks.
    ASSERT_EQ(r[n + "diskonto"].size(), 1U);
    EXPECT_NEAR(r[n + "diskonto"][0], std::pow(1.04, -w / 52.0), 1e-6);
    // Weekday nights 5 x 8 h, weekdays 5 x 16 h, the weekend 48 h.
    EXPECT_EQ(r[n + "timer"], (std::vector<double>{40, 80, 48}));
    ASSERT_EQ(r[n + "andel"].size(), 3U);
    EXPECT_NEAR(r[n + "andel"][0], 40.0 / 168.0, 1e-6);
    EXPECT_NEAR(r[n + "andel"][1], 80.0 / 168.0, 1e-6);
    EXPECT_NEAR(r[n + "andel"][2], 48.0 / 168.0, 1e-6);
    // Discharge, bypass and spill receivers: HOGVATN and SIDEVATN into
    // NEDREVATN (3), NEDREVATN into ELVEKRAFT (4), ELVEKRAFT out of the
    // watercourse; the bypass goes nowhere.
    EXPECT_EQ(r[n + "topologi"], (std::vector<double>{3, 0, 3, 3, 0, 3, 4, 0, 4, 0, 0, 0}));
    EXPECT_EQ(r[n + "magasin"], (std::vector<double>{420, 110, 60, 1.5}));
    EXPECT_EQ(r[n + "VolMaksSlutt"], (std::vector<double>{420, 110, 60, 1.5}));
    // The pump lifts from NEDREVATN into HOGVATN at power 85.
    EXPECT_EQ(r[n + "pumpeovre"], (std::vector<double>{1}));
    EXPECT_EQ(r[n + "pumpenedre"], (std::vector<double>{3}));
    EXPECT_EQ(r[n + "pumpeeffekt"], (std::vector<double>{85}));
    // Forward-pass penalties of the demo's penalty section.
    const std::vector<double> flom = r[n + "flomstraff"];
    const std::vector<double> forbi = r[n + "forbistraff"];
    ASSERT_EQ(flom.size(), 4U);
    ASSERT_EQ(forbi.size(), 4U);
    for (int m = 0; m < 4; ++m) {
      EXPECT_NEAR(flom[m], 0.5, 1e-6) << m;
      EXPECT_NEAR(forbi[m], 0.2, 1e-6) << m;
    }
    // The week's production curves reach the modules' qmax.
    EXPECT_EQ(r[n + "PQmaks"], (std::vector<double>{30, 15, 55, 70}));
    // The spot object's two steps in each of the three load periods, sold.
    ASSERT_EQ(r[n + "marked"], (std::vector<double>{3, 2}));
    for (const double q : r[n + "markedmengde"]) EXPECT_LT(q, 0.0);
  }
}

// A two-module driver record with everything the fixed part reads except
// what each case takes away: no week source is built (nor handed over to
// the SDDP step) and a preparation fails with the same status, reading
// nothing.
TEST(Ukekilde, ManglendePosterGirIngenUkekilde) {
  struct Tilfelle {
    const char* navn;
    void (*fjern)(vardolin::Driverdata&);
  };
  const Tilfelle tilfeller[] = {
      {"complete", [](vardolin::Driverdata&) {}},
      {"no modules", [](vardolin::Driverdata& d) { d.arg.Styrefil.NMOD = 0; }},
      {"short module order", [](vardolin::Driverdata& d) { d.Modulrekkefolge.resize(1); }},
      {"no load periods", [](vardolin::Driverdata& d) { d.Lastperioder = 0; }},
      {"load periods beyond the definition", [](vardolin::Driverdata& d) { d.Lastperioder = 3; }},
      {"no load-period types", [](vardolin::Driverdata& d) { *d.Prisavsnittsett = vardolin::StegPrisavsnitt{}; }},
      {"model record of other size", [](vardolin::Driverdata& d) { d.Modell->AntModuler = 3; }},
      {"no hydro set", [](vardolin::Driverdata& d) { d.Hydro.reset(); }},
      {"more first-class modules than modules", [](vardolin::Driverdata& d) { d.Klasse1 = 3; }},
  };
  for (const Tilfelle& c : tilfeller) {
    SCOPED_TRACE(c.navn);
    std::int32_t flagg = 0, kjorestatus = 0, stoppstatus = 0;
    std::string navn = "DEMO";
    vardolin::Styrefilpost styrefil{};
    vardolin::TranVerdierRecord overlevering{};
    float rente = 4.0F;
    double starttid = 0.0;
    vardolin::KjorModellArgumenter a{flagg, navn, styrefil, overlevering, rente, starttid, kjorestatus, stoppstatus};
    vardolin::Driverdata d{a};
    styrefil.NMOD = 2;
    d.Modell->AntModuler = 2;
    d.Modell->Avlopsmodul.allocate_extents({2, 3});
    d.Modell->Avlopsmodul(1, 1) = 2;
    d.Modulrekkefolge = {1, 2};
    d.MaksVolum = {10.0F, 5.0F};
    d.Klasse1 = 2;
    ASSERT_EQ(vardolin::test::bygg_prisavsnitt(d, vardolin::test::to_perioder()), 0);
    c.fjern(d);
    vardolin::Driveruke kilde(d);
    const bool hel = std::string(c.navn) == "complete";
    EXPECT_EQ(kilde.status(), hel ? 0 : vardolin::kDriverukeMangler);
    EXPECT_EQ(vardolin::LagUkekilde(d) != nullptr, hel);
    // The hand-over to the SDDP step carries the week source exactly when
    // it can be built, and keeps one it already carries.
    vardolin::OverleverStegdata(d);
    ASSERT_TRUE(d.SDDPSteg);
    EXPECT_EQ(d.SDDPSteg->Uke != nullptr, hel);
    const vardolin::WeekSource* forste = d.SDDPSteg->Uke.get();
    vardolin::OverleverStegdata(d);
    EXPECT_EQ(d.SDDPSteg->Uke.get(), forste);
    if (hel) {
      // The fixed part as handed in: the accumulated load periods of the
      // definition (12 hours a day each), no market.
      const vardolin::Steginndata& in = kilde.fast();
      EXPECT_EQ(in.N, 2);
      EXPECT_EQ(in.R, 2);
      EXPECT_EQ(in.P, 2);
      EXPECT_EQ(std::vector<std::int32_t>(in.timer.begin(), in.timer.end()), (std::vector<std::int32_t>{84, 84}));
      EXPECT_EQ((*in.topologi)(1, 1), 2);
      EXPECT_EQ(in.marked, nullptr);
      continue;
    }
    vardolin::WeekStageData u;
    const std::vector<float> ref{1.0F, 1.0F};
    EXPECT_EQ(kilde.prepare(1, 1, ref, false, u), vardolin::kDriverukeMangler);
  }
}

}  // namespace
