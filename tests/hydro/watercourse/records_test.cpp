// Tests of the watercourse record operations: module defaults, look-ups,
// curve copies, and the conversion of internal-number links of old files
// (with its refusal of numbers that belong to no module).
#include "hydro/watercourse/detd_fixture.hpp"

namespace vardolin::test {
namespace {

// A watercourse of version 60 with modules (internal number, module number).
Vassdrag gammelt_vassdrag(const std::vector<std::pair<int, int>>& moduler) {
  Vassdrag v;
  v.Versjon = 60;
  v.AntModuler = static_cast<std::int32_t>(moduler.size());
  v.Moduler.resize(moduler.size() + 900);
  for (std::size_t i = 0; i < moduler.size(); ++i) {
    v.Moduler[i].Internnr = moduler[i].first;
    v.Moduler[i].Modulnr = moduler[i].second;
  }
  v.Pumper.resize(100);
  return v;
}

TEST(WatercourseRecords, ConversionOfInternalNumbers) {
  struct Tilfelle {
    const char* hva;
    std::int32_t stasjon, forbi, flom;        // internal numbers of module 1's links
    std::int32_t v_stasjon, v_forbi, v_flom;  // module numbers after
    int status;
  };
  const std::vector<Tilfelle> tabell = {
      {"none and a spill to 7", 0, -3, 7, 0, -3, 2031, 0},
      {"station and bypass to 4", 4, 4, 0, 1500, 1500, 0, 0},
      {"an internal number of no module", 9, 0, 7, 0, 0, 2031, 1},
  };
  for (const auto& t : tabell) {
    SCOPED_TRACE(t.hva);
    Vassdrag v = gammelt_vassdrag({{1, 100}, {7, 2031}, {4, 1500}});
    v.modul(1).StasjonTil = t.stasjon;
    v.modul(1).ForbiTil = t.forbi;
    v.modul(1).FlomTil = t.flom;
    v.modul(1).StasjonTilModul = 555;  // must be overwritten
    std::string ut;
    int st = -1;
    ut = stdout_of([&] { st = KonverterInternnr(v); });
    EXPECT_EQ(st, t.status);
    EXPECT_EQ(v.Versjon, 100);
    EXPECT_EQ(v.modul(1).StasjonTilModul, t.v_stasjon);
    EXPECT_EQ(v.modul(1).ForbiTilModul, t.v_forbi);
    EXPECT_EQ(v.modul(1).FlomTilModul, t.v_flom);
    if (t.status != 0) {
      EXPECT_NE(ut.find("00009"), std::string::npos) << ut;
    }
  }
}

TEST(WatercourseRecords, ConversionOfPumps) {
  Vassdrag v = gammelt_vassdrag({{1, 100}, {4, 1500}, {7, 2031}});
  v.AntPumper = 2;
  v.pumpe(1).Modulnr = 300;
  v.pumpe(1).TilkobletIntern = 4;
  v.pumpe(1).TilIntern = 7;
  v.pumpe(1).FraIntern = 0;
  v.pumpe(1).FraModul = 77;  // left as it is for 0
  v.pumpe(2).Modulnr = 301;
  v.pumpe(2).TilkobletIntern = 12;  // no such module
  int st = 0;
  const std::string ut = stdout_of([&] { st = KonverterInternnr(v); });
  EXPECT_EQ(st, 1);
  EXPECT_EQ(v.pumpe(1).TilkobletModul, 1500);
  EXPECT_TRUE(er_sann(v.modul(2).PumpeTilkoblet));
  EXPECT_FALSE(er_sann(v.modul(1).PumpeTilkoblet));
  EXPECT_FALSE(er_sann(v.modul(3).PumpeTilkoblet));
  EXPECT_EQ(v.pumpe(1).TilModul, 2031);
  EXPECT_EQ(v.pumpe(1).FraModul, 77);
  EXPECT_EQ(v.pumpe(2).TilkobletModul, 0);
  EXPECT_NE(ut.find("00301"), std::string::npos) << ut;
  EXPECT_NE(ut.find("00012"), std::string::npos) << ut;
}

TEST(WatercourseRecords, ConversionKeepsModuleNumbersOfVersions97To99AndSkipsVersion100) {
  for (int versjon : {97, 99, 100}) {
    Vassdrag v = gammelt_vassdrag({{1, 100}, {2, 200}});
    v.Versjon = versjon;
    v.modul(1).StasjonTilModul = 200;  // as a version 97-99 file gives it
    EXPECT_EQ(KonverterInternnr(v), 0);
    EXPECT_EQ(v.Versjon, 100);
    EXPECT_EQ(v.modul(1).StasjonTilModul, 200);
  }
}

TEST(WatercourseRecords, LookUpsAndDefaults) {
  Vassdrag v;
  EXPECT_EQ(FinnModulIndeks(v, 1), 0);
  v = gammelt_vassdrag({{1, 100}, {2, 100}, {3, 300}});
  EXPECT_EQ(FinnModulIndeks(v, 100), 1);
  EXPECT_EQ(FinnModulIndeks(v, 300), 3);
  EXPECT_EQ(FinnModulIndeksIntnr(v, 2), 2);
  EXPECT_EQ(FinnModulIndeksIntnr(v, 9), 0);

  Vannkraftmodul& m = v.modul(1);
  m.Navn = "X";
  m.Eierandel = 5.0f;
  sikre_ukekurve(m.MaksMagasin).AntPkt = 3;
  m.PQKurver.tildel(2);
  NullstillModul(m);
  EXPECT_EQ(m.Navn, "");
  EXPECT_FLOAT_EQ(m.Eierandel, 100.0f);
  EXPECT_FLOAT_EQ(m.MaksForbitapping, 10000.0f);
  EXPECT_EQ(m.Reguleringskode, 'R');
  EXPECT_EQ(m.Heltall1, 1);
  EXPECT_EQ(m.MaksMagasin, nullptr);
  EXPECT_FALSE(m.PQKurver.tildelt);
}

// The record operations under the names the watercourse records give them:
// a module slot reset with every curve released, the look-up by internal
// number (found, missing, empty watercourse) and the release of a week
// curve (with and without a curve behind the reference).
TEST(WatercourseRecords, NamedRecordOperations) {
  Vassdrag tom;
  EXPECT_EQ(FinnInternIndeks(tom, 1), 0);
  Vassdrag v = gammelt_vassdrag({{4, 100}, {7, 2031}, {9, 300}});
  struct Oppslag {
    std::int32_t internnr, indeks;
  };
  for (const Oppslag& o : {Oppslag{4, 1}, Oppslag{7, 2}, Oppslag{9, 3}, Oppslag{5, 0}, Oppslag{0, 0}})
    EXPECT_EQ(FinnInternIndeks(v, o.internnr), o.indeks) << o.internnr;

  Vannkraftmodul& m = v.modul(2);
  m.Stasjonsnavn = "S";
  m.KoblingKode = 200;
  sikre_ukekurve(m.Referansekurve).AntPkt = 2;
  sikre_punktkurve(m.Magasinkurve).AntPkt = 4;
  m.PQKurver.tildel(1);
  m.Bufferverdier.allocate_extents({3});
  InitModul(m);
  EXPECT_EQ(m.Stasjonsnavn, "");
  EXPECT_EQ(m.Modulnr, 0);
  EXPECT_EQ(m.KoblingKode, 0);
  EXPECT_EQ(m.Referansekurve, nullptr);
  EXPECT_EQ(m.Magasinkurve, nullptr);
  EXPECT_FALSE(m.PQKurver.tildelt);
  EXPECT_FALSE(m.Bufferverdier.has_storage());
  EXPECT_FLOAT_EQ(m.Eierandel, 100.0f);

  std::unique_ptr<Ukekurve> kurve;
  const std::array<std::int32_t, 2> uker{10, 52};
  const std::array<float, 2> verdier{1.0f, 2.0f};
  sett_ukepunkter(sikre_ukekurve(kurve), uker, verdier);
  std::int32_t status = 9;
  FrigiUkekurve(kurve, &status);
  EXPECT_EQ(kurve, nullptr);
  EXPECT_EQ(status, 0);
  status = 9;
  FrigiUkekurve(kurve, &status);  // an empty reference stays empty
  EXPECT_EQ(kurve, nullptr);
  EXPECT_EQ(status, 0);
  FrigiUkekurve(kurve);
  EXPECT_EQ(kurve, nullptr);
}

TEST(WatercourseRecords, CopyOfPqCurvesIsDeepAndNeedsEnoughCurves) {
  PQKurveliste fra;
  fra.tildel(2);
  fra(1).AntPkt = 1;
  fra(1).SisteUke = 20;
  fra(1).Produksjon.allocate_extents({1});
  fra(1).Produksjon(1) = 5.0f;
  PQKurveliste til;
  KopierPQKurver(3, til, fra);
  EXPECT_FALSE(til.tildelt);  // fewer than asked: nothing copied
  KopierPQKurver(-1, til, fra);
  EXPECT_FALSE(til.tildelt);  // a negative count copies nothing
  KopierPQKurver(1, til, fra);
  ASSERT_EQ(til.size(), 1);
  EXPECT_EQ(til(1).SisteUke, 20);
  fra(1).Produksjon(1) = 9.0f;
  EXPECT_FLOAT_EQ(til(1).Produksjon(1), 5.0f);
  FrigiModulPQKurver(fra);
  EXPECT_FALSE(fra.tildelt);
  EXPECT_EQ(fra.size(), 0);
}

}  // namespace
}  // namespace vardolin::test
