// Tests of the pump tables: the week window, from/to lists, station pumps
// spread over coupled groups, source reservoirs, level values, and the pump
// week table with revision reductions (compounding, shared zero entry).
#include "assembly/pumps/pump_tables.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vardolin {
namespace {

TEST(Pumpevindu, ClampsToDataStartAndCalendarEnd) {
  std::int32_t w1 = 0, w2 = 0;
  pumpevindu(10, 100, 120, w1, w2);
  EXPECT_EQ(w1, 1);
  EXPECT_EQ(w2, 120);
  pumpevindu(60, 100, 200, w1, w2);
  EXPECT_EQ(w1, 8);
  EXPECT_EQ(w2, 152);
}

// Five modules; module 3 regulated. Pumps (station, to, from):
// 1 = (2, 2, 1), 2 = (3, 4, 1), 3 = (4, 4, 3), 4 = (5, 5, 5).
// Discharge: 1 -> 3, 3 -> 0, 5 -> 0.
struct Modell {
  static constexpr std::int32_t N = 5, P = 4;
  Vassdragsmodell m;
  std::vector<float> L2 = std::vector<float>(N, 0.0f), V = {1, 2, 3, 4, 5};
  HydrauliskKobling kobl;
  Revisjonsdata rev1, rev2;
  Pumpetabeller tab;

  Modell() {
    m.AntModuler = N;
    m.AntPumper = P;
    m.Avlopsmodul.allocate_extents({N, 3});
    m.Avlopsmodul(1, 1) = 3;
    m.Avlopsmodul(2, 2) = 4;  // bypass of 2 into 4
    m.Avlopsmodul(2, 3) = 5;  // spill of 2 into 5
    m.Reguleringsflagg.allocate_extents({N});
    m.Reguleringsflagg(3) = 1;
    m.Grenseverdi.allocate_extents({N});
    for (int k = 1; k <= N; ++k) m.Grenseverdi(k) = 1.0f;
    m.Grenseverdi(2) = 0.0f;
    const std::int32_t rows[P][3] = {{2, 2, 1}, {3, 4, 1}, {4, 4, 3}, {5, 5, 5}};
    m.Pumpedata.PumpeModuler.allocate_extents({3, P});
    m.Pumpedata.PumpeKapasitet.allocate_extents({3, P});
    for (int p = 1; p <= P; ++p) {
      for (int r = 1; r <= 3; ++r) m.Pumpedata.PumpeModuler(r, p) = rows[p - 1][r - 1];
      m.Pumpedata.PumpeKapasitet(1, p) = 10.0f * p;
      m.Pumpedata.PumpeKapasitet(2, p) = 20.0f * p;
      m.Pumpedata.PumpeKapasitet(3, p) = 100.0f * p;
    }
    NullstillHydrauliskKobling(kobl);
  }
  void add(Revisjonsdata& r, std::int32_t mod, std::int32_t a, std::int32_t b, float v2) {
    r.Modulindeks.push_back(mod);
    r.StartUke.push_back(a);
    r.SluttUke.push_back(b);
    r.Verdi2.push_back(v2);
    r.MWUte.push_back(v2);
    ++r.nRev;
  }
  void build(std::int32_t w1 = 1, std::int32_t w2 = 20) {
    ByggPumpetabeller(N, P, 0.02f, w1, w2, m, L2, V, kobl, 10, rev1, rev2, tab);
  }
  std::array<float, 3> entry(std::int32_t w, std::int32_t p) const {
    const auto& t = tab.Uketabell;
    const std::int32_t k = t.ukepost(w, p);
    return {t.post(1, k), t.post(2, k), t.post(3, k)};
  }
};

TEST(ByggPumpetabeller, ListsStationPumpsSourcesAndValues) {
  Modell d;
  d.L2[1] = 0.05f;  // module 2: no discharge limit, a bypass limit
  d.build();
  const Pumpetabeller& t = d.tab;
  EXPECT_EQ(std::vector<std::int32_t>(t.TilPumpeListe.begin(), t.TilPumpeListe.end()),
            (std::vector<std::int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(t.TilPumpeOmraade(1, 4), 2);
  EXPECT_EQ(t.TilPumpeOmraade(2, 4), 3);
  EXPECT_EQ(t.TilPumpeOmraade(1, 1), 0);
  EXPECT_EQ(t.TilPumpeOmraade(2, 1), -1);
  EXPECT_EQ(std::vector<std::int32_t>(t.FraPumpeListe.begin(), t.FraPumpeListe.end()),
            (std::vector<std::int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(t.FraPumpeOmraade(1, 1), 1);
  EXPECT_EQ(t.FraPumpeOmraade(2, 1), 2);
  EXPECT_EQ(t.FraPumpeOmraade(1, 3), 3);
  EXPECT_EQ(std::vector<std::int32_t>(t.ModulPumpe.begin(), t.ModulPumpe.end()),
            (std::vector<std::int32_t>{0, 1, 0, 3, 4}));
  // Pump 1 draws from 1, which discharges into regulated 3; pump 2's station
  // is not its target; pump 3 draws from regulated 3; pump 4's path ends.
  EXPECT_EQ(std::vector<std::int32_t>(t.Kildemagasin.begin(), t.Kildemagasin.end()),
            (std::vector<std::int32_t>{3, 0, 3, 0}));
  // Pump 1 pumps to module 2, whose value comes from its bypass receiver 4.
  EXPECT_FLOAT_EQ(t.Pumpeverdi(2, 1), 4.0f);
  EXPECT_FLOAT_EQ(t.Pumpeverdi(3, 1), 1.0f);
  // No revisions: one identity list shared by every week.
  EXPECT_EQ(t.Uketabell.Lister.size(), 1u);
  EXPECT_EQ(t.Uketabell.ukepost(20, 3), 3);
  EXPECT_FLOAT_EQ(d.entry(7, 2)[2], 200.0f);
}

TEST(VelgNivaaverdi, DischargeThenBypassThenSpill) {
  Modell d;
  const std::vector<float> Q = {0, 0, 0, 0, 0};
  std::vector<float> L2(5, 0.0f);
  EXPECT_FLOAT_EQ(VelgNivaaverdi(2, 0.02f, d.m.Avlopsmodul, d.V, Q, L2), 5.0f);  // spill into 5
  L2[1] = 0.02f;
  EXPECT_FLOAT_EQ(VelgNivaaverdi(2, 0.02f, d.m.Avlopsmodul, d.V, Q, L2), 4.0f);  // bypass into 4
  EXPECT_FLOAT_EQ(VelgNivaaverdi(3, 0.02f, d.m.Avlopsmodul, d.V, Q, L2), 0.0f);  // no receiver
  const std::vector<float> Q2 = {0, 0.02f, 0, 0, 0};
  EXPECT_FLOAT_EQ(VelgNivaaverdi(2, 0.02f, d.m.Avlopsmodul, d.V, Q2, L2), 2.0f);
}

TEST(ByggPumpetabeller, CoupledGroupSharesStationPumpOnlyForCodes100To199) {
  Modell d;
  NullstillHydrauliskKobling(d.kobl);
  // Group 1 (code 150): modules 1 and 2; group 2 (code 200): modules 3 and 4.
  d.kobl.AntGrupper = 2;
  d.kobl.AntKoblMag = 4;
  const std::int32_t members[4][2] = {{1, 1}, {2, 1}, {3, 2}, {4, 2}};
  for (int e = 1; e <= 4; ++e) {
    d.kobl.KoblMag(1, e) = members[e - 1][0];
    d.kobl.KoblMag(2, e) = members[e - 1][1];
  }
  d.kobl.Gruppetabell(2, 1) = 1;
  d.kobl.Gruppetabell(2, 2) = 3;
  d.kobl.GruppeKode(1) = 150;
  d.kobl.GruppeKode(2) = 200;
  d.build();
  EXPECT_EQ(d.tab.ModulPumpe(1), 1);
  EXPECT_EQ(d.tab.ModulPumpe(2), 1);
  EXPECT_EQ(d.tab.ModulPumpe(3), 0);
}

TEST(ByggPumpetabeller, RevisionsCompoundAndShareTheZeroEntry) {
  Modell d;
  d.add(d.rev1, 2, 5, 8, 30);    // pump 1 (third value 100)
  d.add(d.rev1, 2, 7, 10, 20);
  d.add(d.rev1, 4, -5, 300, 300);  // pump 3 out completely, beyond both ends of the window
  d.add(d.rev1, 5, 3, 4, 0);     // no reduction
  d.add(d.rev1, 9, 3, 4, 10);    // no such module
  d.add(d.rev2, 3, 12, 13, 250); // pump 2 out completely: the same zero entry
  d.build(2, 15);
  using E = std::array<float, 3>;
  EXPECT_EQ(d.entry(4, 1), (E{10, 20, 100}));
  EXPECT_EQ(d.entry(5, 1), (E{7, 14, 70}));
  EXPECT_EQ(d.entry(6, 1), (E{7, 14, 70}));
  EXPECT_EQ(d.tab.Uketabell.ukepost(5, 1), d.tab.Uketabell.ukepost(6, 1));  // one copy for the run
  // Overlap: 100 - 30 - 20 = 50, the other two values in proportion.
  EXPECT_FLOAT_EQ(d.entry(7, 1)[2], 50.0f);
  EXPECT_FLOAT_EQ(d.entry(8, 1)[0], 5.0f);
  EXPECT_FLOAT_EQ(d.entry(8, 1)[1], 10.0f);
  EXPECT_EQ(d.entry(9, 1), (E{8, 16, 80}));
  EXPECT_EQ(d.entry(11, 1), (E{10, 20, 100}));
  const auto& t = d.tab.Uketabell;
  ASSERT_GT(t.NullPost, 0);
  for (std::int32_t w = 2; w <= 15; ++w) EXPECT_EQ(t.ukepost(w, 3), t.NullPost) << w;
  EXPECT_EQ(t.ukepost(12, 2), t.NullPost);
  EXPECT_EQ(t.ukepost(11, 2), 2);
  EXPECT_EQ(t.ukepost(3, 4), 4);
  // Appended in pair order after the 4 own entries: 70 (5), 50 (6), 80 (7), zero (8).
  EXPECT_EQ(t.NullPost, 8);
  EXPECT_EQ(t.AntPoster, 8);
  EXPECT_LE(t.AntPoster, t.Kapasitet);
  EXPECT_EQ(t.Lister.size(), 14u);  // every week its own list
}

TEST(ByggPumpetabeller, CircularDischargePathEndsWithoutSource) {
  Modell d;
  d.m.Avlopsmodul(5, 1) = 2;  // 5 -> 2 -> 5, neither regulated
  d.m.Avlopsmodul(2, 1) = 5;
  d.build();
  EXPECT_EQ(d.tab.Kildemagasin(4), 0);
}

TEST(ByggPumpetabeller, NoPumps) {
  Modell d;
  d.build(1, 3);
  Pumpetabeller tab;
  ByggPumpetabeller(5, 0, 0.02f, 1, 3, d.m, d.L2, d.V, d.kobl, 10, d.rev1, d.rev2, tab);
  for (int m = 1; m <= 5; ++m) {
    EXPECT_EQ(tab.ModulPumpe(m), 0);
    EXPECT_EQ(tab.FraPumpeOmraade(1, m), 0);
    EXPECT_EQ(tab.FraPumpeOmraade(2, m), -1);
    EXPECT_EQ(tab.TilPumpeOmraade(2, m), -1);
  }
  EXPECT_FALSE(tab.Pumpeverdi.has_storage());
  EXPECT_EQ(tab.Uketabell.UkeListe.size(), 3u);
}

}  // namespace
}  // namespace vardolin
