// The model assembly's hand-over to the SDDP step on a one-module driver
// record: step 35's end values from a water-value file (values worked out
// by hand from the trapezoid rule over the module's energy), the discount
// factor of the run's last week and the price levels taken from the
// driver's records, a missing file, and the SDDP step's record with sizes
// and end values, which still refuses to run without a week source.
#include "run/driver/week_source.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "price/model/price_model.hpp"
#include "price/series/price_series.hpp"
#include "restrictions/model/dyn_model.hpp"
#include "restrictions/table/dyn_table.hpp"
#include "run/driver/run_driver.hpp"
#include "run/driver/sddp_step.hpp"
#include "support/temp_dir.hpp"
#include "../../assembly/endvalues/vverd_fixture.hpp"

namespace vardolin {
namespace {

using test::TempDir;
using test::write_file;

using test::vverd_file;

// One regulated module (number 7): 100 Mm3, limits 0..100, energy
// equivalent 1 GWh/Mm3, the run's weeks 1..30 (week 30 lies in the filling
// season), discount factor 0.8 at the end of week 30, cut capacity 50.
struct Enmodulsdriver {
  std::int32_t flagg = 0, kjorestatus = 0, stoppstatus = 0;
  std::string navn = "DEMO";
  Styrefilpost styrefil{};
  TranVerdierRecord overlevering{};
  float rente = 0.0F;
  double starttid = 0.0;
  KjorModellArgumenter a{flagg, navn, styrefil, overlevering, rente, starttid, kjorestatus, stoppstatus};
  Driverdata d{a};
  Enmodulsdriver() {
    styrefil.NMOD = 1;
    d.Modulnummer = {7};
    d.MaksVolum = {100.0F};
    d.Modulrekkefolge = {1};
    d.Klasse1 = 1;
    d.Klasse12 = 1;
    d.Kuttkapasitet = 50;
    d.Diskontering.assign(31, 1.0F);
    d.Diskontering[30] = 0.8F;
    d.Kjorekontroll.Totalperiode = std::make_shared<Ukeperiode>();
    d.Kjorekontroll.Totalperiode->forste = 1;
    d.Kjorekontroll.Totalperiode->siste = 30;
    d.Modell->Reguleringsgrad.allocate_extents({1});
    d.Modell->Reguleringsgrad(1) = 1.0F;
    d.Modell->Reguleringsflagg.allocate_extents({1});
    d.Modell->Reguleringsflagg(1) = 1;
    DynRestriksjon& t = d.Modell->DynRestriksjon;
    t.Forsteuke = 1;
    t.Sisteuke = 52;
    t.AntUker = 52;
    t.VerdierPrModul = 8;
    t.VerdierPrPumpe = 2;
    t.VerdierPrUke = 8;
    t.AntVerdier = t.AntUker * t.VerdierPrUke;
    t.Verdier.assign(static_cast<std::size_t>(t.AntVerdier), 0.0F);
    for (std::int32_t w = 1; w <= 52; ++w) {
      std::vector<float> v{100.0F};
      Sett_iDynType(1, w, 1, 1, 1, v, t);
      v = {0.0F};
      Sett_iDynType(1, w, 1, 1, 2, v, t);
      v = {1.0F};
      Sett_iDynType(1, w, 1, 1, 7, v, t);
    }
  }
};

// The end value at volume x (Mm3 = GWh here) of a water value falling
// linearly from `tom` at empty to `full` at full, discounted by 0.8:
// 0.8 (tom x - (tom - full) x^2 / 200).
double haandverdi(double tom, double full, double x) { return 0.8 * (tom * x - (tom - full) * x * x / 200.0); }

// Without price series one state: the file's values 10..50 (full to empty)
// give 50 at empty and 10 at full; the SDDP reads minus the end value, and
// on a segment the slope of the trapezoid sum.
TEST(UkekildeSluttverdi, EnTilstandGirHaandregnedeVerdier) {
  TempDir dir(true);
  write_file(dir.file("VVERD_000.KIRO"), vverd_file({{10, 20, 30, 40, 50}}));
  Enmodulsdriver f;
  ASSERT_EQ(KobleVannverdier(f.d), 0);
  ASSERT_TRUE(f.d.Sluttverdier);
  EXPECT_EQ(f.d.Sluttverdier->AntEnheter, 1);
  EXPECT_EQ(f.d.Sluttverdier->AntTilstander, 1);

  OverleverStegdata(f.d);
  ASSERT_TRUE(f.d.SDDPSteg);
  const Sluttverdivisning& s = f.d.SDDPSteg->Sluttverdi;
  ASSERT_EQ(s.nivaaer, 1);
  ASSERT_TRUE(s.beregn);
  EXPECT_EQ(f.d.SDDPSteg->C, 50);
  // The one-module record lacks what the week source's fixed part reads
  // (load periods, hydro topology): none is handed over, and without one
  // the SDDP step refuses the run.
  EXPECT_FALSE(f.d.SDDPSteg->Uke);
  EXPECT_EQ(KjorSDDPSteg(f.d), kDriverIkkeTilgjengelig);
  struct Punkt {
    double x, verdi, helning;
  };
  // Points at 0, 25, 50, 75, 100; the slope between 25 and 50 is the mean
  // water value there, 0.8 x 35.
  const Punkt punkter[] = {{0.0, 0.0, 0.0}, {50.0, haandverdi(50, 10, 50), 0.8 * 35.0},
                           {100.0, haandverdi(50, 10, 100), 0.8 * 15.0}, {40.0, haandverdi(50, 10, 40), 0.8 * 35.0}};
  for (const Punkt& p : punkter) {
    const std::vector<double> x{p.x};
    std::vector<double> verdi(1, 0.0), G(1, 0.0);
    s.beregn(x, verdi, G);
    // 40 lies inside a segment: the sum is linear there between the points.
    const double want = p.x == 40.0 ? haandverdi(50, 10, 25) + 15.0 * 0.8 * 35.0 : p.verdi;
    EXPECT_NEAR(verdi[0], -want, 1e-3) << "x " << p.x;
    if (p.x > 0.0) EXPECT_NEAR(G[0], -p.helning, 1e-3) << "x " << p.x;
  }
}

// With price series and a price model of three points the water values
// hold three states, one end-value level each; a level whose water values
// are twice those of level 1 has twice its end value.
TEST(UkekildeSluttverdi, PrispunkterGirNivaaer) {
  TempDir dir(true);
  write_file(dir.file("VVERD_000.KIRO"),
             vverd_file({{10, 20, 30, 40, 50}, {15, 30, 45, 60, 75}, {20, 40, 60, 80, 100}}));
  Enmodulsdriver f;
  f.d.Prisrekke->NSIM = 1;
  f.d.Prismodell->NPUNKT = 3;
  ASSERT_EQ(vannverdivalg(f.d).S0, 3);
  ASSERT_EQ(KobleVannverdier(f.d), 0);
  OverleverStegdata(f.d);
  const Sluttverdivisning& s = f.d.SDDPSteg->Sluttverdi;
  ASSERT_EQ(s.nivaaer, 3);
  const std::vector<double> x{100.0};
  std::vector<double> verdi(3, 0.0), G(3, 0.0);
  s.beregn(x, verdi, G);
  EXPECT_NEAR(verdi[0], -haandverdi(50, 10, 100), 1e-3);
  EXPECT_NEAR(verdi[1], -1.5 * haandverdi(50, 10, 100), 1e-3);
  EXPECT_NEAR(verdi[2], -2.0 * haandverdi(50, 10, 100), 1e-3);
}

// A missing or wrong water-value file: the coupling's status, nothing kept,
// and the hand-over then carries no end values (the SDDP step refuses).
TEST(UkekildeSluttverdi, FeilFilGirIngenSluttverdier) {
  struct Tilfelle {
    const char* navn;
    bool skriv;
    std::vector<std::vector<float>> states;
  };
  const Tilfelle tilfeller[] = {{"missing", false, {}}, {"two states, one expected", true, {{1, 2}, {3, 4}}}};
  for (const Tilfelle& c : tilfeller) {
    TempDir dir(true);
    if (c.skriv) write_file(dir.file("VVERD_000.KIRO"), vverd_file(c.states));
    Enmodulsdriver f;
    EXPECT_NE(KobleVannverdier(f.d), 0) << c.navn;
    EXPECT_FALSE(f.d.Sluttverdier) << c.navn;
    OverleverStegdata(f.d);
    ASSERT_TRUE(f.d.SDDPSteg) << c.navn;
    EXPECT_EQ(f.d.SDDPSteg->Sluttverdi.nivaaer, 0) << c.navn;
  }
}

}  // namespace
}  // namespace vardolin
