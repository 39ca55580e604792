// Tests of writing the coupled groups into the model tables: rewiring of
// common-module members, the weekly capacity curves and maximum discharge of
// the common module, group numbering, a code group in 100..199 without a
// common module, and the included-members check.
#include "assembly/coupling/coupled_tables.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "restrictions/table/dyn_table.hpp"
#include "restrictions/weekcurves/week_validity.hpp"

namespace vardolin {
namespace {

constexpr std::int32_t kWeeks = 6;
constexpr std::int32_t kSlot3 = 3;  // maximum discharge is the third value of a module

// Modules: 1 and 2 discharge into common module 3 (code 150, capacity 20
// m3/s), 3 into 6; 4 and 5 form a code group of code 200 (capacities 10, 5);
// 7 and 8 a code group of code 120 (no common module).
struct Oppsett {
  static constexpr std::int32_t N = 8;
  Vassdragsmodell modell;
  PArray<std::int32_t, 2> koder;
  std::vector<std::int32_t> nummer, inkl;
  std::vector<std::string> navn;
  std::vector<float> real3, forbi, grense, flyt;
  std::vector<std::int32_t> gruppenr, hoved;
  HydrauliskKobling kobl;

  Oppsett() : nummer(N), inkl(N, 1), navn(N, "M"), real3(N, 0.0f), forbi(N, 9.0f), grense(N), flyt(N), gruppenr(N), hoved(N) {
    modell.AntModuler = N;
    modell.Avlopsmodul.allocate_extents({N, 3});
    koder.allocate_extents({N, 3});
    const std::int32_t recv[N] = {3, 3, 6, 0, 0, 0, 0, 0};
    for (std::int32_t m = 1; m <= N; ++m) {
      modell.Avlopsmodul(m, 1) = recv[m - 1];
      nummer[static_cast<std::size_t>(m - 1)] = 200 + m;
    }
    modell.Avlopsmodul(1, 3) = 3;  // spill of 1 into 3 follows the common module
    modell.Avlopsmodul(3, 3) = 6;
    koder(3, 1) = 150;
    koder(3, 2) = 20;
    for (std::int32_t m : {4, 5, 7, 8}) {
      real3[static_cast<std::size_t>(m - 1)] = 1.0f;
      koder(m, 1) = m <= 5 ? 200 : 120;
      koder(m, 3) = m <= 5 ? 1 : 2;
    }
    koder(4, 2) = 10;
    koder(5, 2) = 5;
    modell.Grenseverdi.allocate_extents({N});
    modell.Grenseverdi(3) = 50.0f;

    // Restriction table: weeks 1..6, 8 values per module; maximum discharge
    // of module 1 is 50, of module 2 30 except 80 in weeks 3 and 4.
    DynRestriksjon& t = modell.DynRestriksjon;
    t.Forsteuke = 1;
    t.Sisteuke = kWeeks;
    t.AntUker = kWeeks;
    t.VerdierPrModul = 8;
    t.VerdierPrPumpe = 2;
    t.VerdierPrUke = 8 * N;
    t.AntVerdier = t.AntUker * t.VerdierPrUke;
    t.Verdier.assign(static_cast<std::size_t>(t.AntVerdier), 0.0f);
    std::vector<float> v(N, 0.0f);
    for (std::int32_t w = 1; w <= kWeeks; ++w) {
      v[0] = 50.0f;
      v[1] = w == 3 || w == 4 ? 80.0f : 30.0f;
      Sett_iDynType(N, w, 1, 2, kSlot3, v, t);
    }

    // Curves: module 1 QMax 40, module 2 QMax 100, all weeks.
    PQKurvesett& s = modell.PQKurvesett;
    UtvidPQKurver(s.Kurver, s.MaksIndeks, 3);
    for (std::int32_t k : {1, 2}) {
      PQKurve& c = s.kurve(k);
      c.number = k;
      c.first_week = 1;
      c.last_week = kWeeks;
      c.QMax = k == 1 ? 40.0f : 100.0f;
    }
    s.AntKurver = 2;
    AllokerUkeliste(s.Uker, s.AntUker, kWeeks);
    for (std::int32_t w = 1; w <= kWeeks; ++w) s.uke(w).Endring = -1;
    AllokerUkekart(s, N);

    NullstillHydrauliskKobling(kobl);
    HydrauliskeGrupper(N, kMaksKoblMag, kMaksKoblGrupper, modell.Avlopsmodul, koder, nummer, navn, real3, 0.6048f,
                       kobl);
  }

  int run(std::int32_t& numbered) {
    KobledeMagasinLister li{forbi, grense, gruppenr, flyt, nummer, inkl, hoved};
    return ForberedKobledeMagasin(1, N, 100000.0f, N, 1, kWeeks, 0.6048f, kobl, li, numbered, modell);
  }
};

TEST(ForberedKobledeMagasin, RewiresNumbersAndBuildsCapacityCurves) {
  Oppsett o;
  ASSERT_EQ(o.kobl.AntGrupper, 3);
  ASSERT_EQ(o.modell.Avlopsmodul(1, 1), 6);  // the groups moved the members downstream
  std::int32_t numbered = -1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(o.run(numbered), 0);
  EXPECT_TRUE(testing::internal::GetCapturedStdout().empty());
  // Rewiring back into the common module.
  EXPECT_EQ(o.modell.Avlopsmodul(1, 1), 3);
  EXPECT_EQ(o.modell.Avlopsmodul(2, 1), 3);
  EXPECT_EQ(o.modell.Avlopsmodul(1, 3), 6);
  EXPECT_EQ(o.hoved[2], 1);
  // Code group 120 without common module: untouched, and nothing marked.
  EXPECT_EQ(o.modell.Avlopsmodul(7, 1), 0);
  EXPECT_EQ(o.modell.Avlopsmodul(8, 1), 0);
  for (std::int32_t m : {1, 2, 4, 5, 6, 7, 8}) EXPECT_EQ(o.hoved[static_cast<std::size_t>(m - 1)], 0) << m;
  // Capacity: weeks 1-2 and 5-6 max(min(50, 40), min(30, 100)) = 40, weeks 3-4 80.
  PQKurvesett& s = o.modell.PQKurvesett;
  ASSERT_EQ(s.AntKurver, 5);
  const float cap[kWeeks] = {40, 40, 80, 80, 40, 40};
  const std::int32_t curve[kWeeks] = {3, 3, 4, 4, 5, 5};
  std::vector<float> t3(Oppsett::N);
  for (std::int32_t w = 1; w <= kWeeks; ++w) {
    EXPECT_EQ(s.kurvekart(w)(3), curve[w - 1]) << w;
    Tolk_iDynType(Oppsett::N, w, 3, 3, kSlot3, t3, o.modell.DynRestriksjon);
    EXPECT_FLOAT_EQ(t3[2], cap[w - 1]) << w;
  }
  EXPECT_EQ(s.kurve(3).first_week, 1);
  EXPECT_EQ(s.kurve(3).last_week, 2);
  EXPECT_EQ(s.kurve(5).last_week, 6);
  EXPECT_EQ(s.kurve(4).nPkt, 1);
  EXPECT_FLOAT_EQ(s.kurve(4).M3s(1), 80.0f);
  EXPECT_FLOAT_EQ(s.kurve(4).QMax, 80.0f);
  EXPECT_FLOAT_EQ(o.modell.Grenseverdi(3), 80.0f);
  EXPECT_FLOAT_EQ(o.grense[2], 0.0f);
  EXPECT_FLOAT_EQ(o.forbi[2], 0.0f);
  EXPECT_FLOAT_EQ(o.grense[0], 100000.0f);
  // Numbering: group of 3 (code 150) = 1, code 200 = 2, code 120 = 3.
  EXPECT_EQ(numbered, 3);
  EXPECT_EQ(o.gruppenr, (std::vector<std::int32_t>{1, 1, 0, 2, 2, 0, 3, 3}));
  EXPECT_FLOAT_EQ(o.flyt[0], 20.0f);
  EXPECT_FLOAT_EQ(o.flyt[3], 10.0f);
  EXPECT_FLOAT_EQ(o.flyt[4], 5.0f);
}

TEST(ForberedKobledeMagasin, PartlyIncludedGroupIsAnError) {
  Oppsett o;
  o.inkl[4] = 0;  // module 5 left out, module 4 kept
  std::int32_t numbered = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(o.run(numbered), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" Feil med hydraulisk koblede magasin."), std::string::npos);
  EXPECT_NE(out.find(" Magasin:   204 og   205"), std::string::npos);
}

TEST(ForberedKobledeMagasin, NoEntriesOnlyFillsTheLists) {
  Oppsett o;
  NullstillHydrauliskKobling(o.kobl);
  std::int32_t numbered = 7;
  EXPECT_EQ(o.run(numbered), 0);
  EXPECT_EQ(numbered, 0);
  for (float g : o.grense) EXPECT_FLOAT_EQ(g, 100000.0f);
  EXPECT_EQ(o.modell.PQKurvesett.AntKurver, 2);
}

}  // namespace
}  // namespace vardolin
