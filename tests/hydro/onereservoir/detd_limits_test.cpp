// Tests of the one-reservoir weekly limits read from a watercourse
// description: small DETD texts (a two-module chain, a coupled station,
// an ownership share, a cycle, many gauges) written in a temporary folder,
// run in scripted console sessions, with the weekly tables checked against
// values worked out by hand from the curves of the fixture.
#include "hydro/onereservoir/detd_limits.hpp"
#include "har_text.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../../util/terminal/session.hpp"
#include "config/environment/environment.hpp"
#include "support/temp_dir.hpp"
#include "util/format/format.hpp"

namespace vardolin {
namespace {

using test::Input;
using test::run_session;
using test::TempDir;
using test::write_file;

using test::har;

struct PQ {
  int siste_uke;
  float ekv;
  std::vector<std::pair<float, float>> punkter;  // (MW, m3/s)
};

struct Modul {
  int intern;
  std::string navn;
  int nr;
  float eier = 100.0f;
  float maksvol = 0.0f;
  std::vector<PQ> pq;
  int til = 0;  // module number (version 100) or internal number (older)
  int kobling = 0;
  std::vector<std::string> restriksjoner;
};

std::string tall(float v) { return list_real(v); }

std::string blokk(const Modul& m, int versjon, int uker) {
  std::ostringstream s;
  s << " " << m.intern << ",'" << m.navn << "'," << m.nr << ", " << tall(m.eier) << ", 0,\n";
  s << " " << tall(m.maksvol) << ", 0.5, 200.0,'GAUGE', 1991, 2020,\n";
  if (versjon >= 100) {
    s << " 40.0, 1.0, 0.0,\n";
  } else {
    s << " 40.0, 55.0, 1.0, 0.0,\n";
  }
  s << " 500, 2,\n 1, 50.0, " << uker << ", 60.0,\n 0.0,' ',\n";
  for (const PQ& k : m.pq) {
    s << " " << k.punkter.size() << ", " << tall(k.ekv) << ",\n " << k.siste_uke;
    for (auto [p, q] : k.punkter) s << ", " << tall(p) << ", " << tall(q);
    s << ",\n";
  }
  if (m.pq.empty() || m.pq.back().siste_uke < uker) s << " 0, 0.0,\n";
  s << " " << m.til << ", 0, 0,\n " << m.kobling << ", 0, 0,\n";
  for (const auto& r : m.restriksjoner) s << r << "\n";
  s << (versjon >= 100 ? " 11, 0, 0,\n" : " 0, 0, 0,\n");
  return s.str();
}

std::string detd(const std::vector<Modul>& moduler, int versjon = 100, const std::string& ord = "TOTAL",
                 int uker = 52) {
  std::string s = " 'SYS','" + ord + "'," + std::to_string(versjon) + ", 0,0,0,12,1,3,2024,\n";
  s += " " + std::to_string(moduler.size()) + ", 0, " + std::to_string(uker) + ", 0, 0,\n";
  for (const auto& m : moduler) s += blokk(m, versjon, uker);
  return s;
}

// The two-module chain: OVRE (101, 100 Mm3, 1.2 kWh/m3, 15 MW at 20 m3/s
// and 30 MW at 40 m3/s) sends its station water to NEDRE (102, 50 Mm3,
// 0.8 kWh/m3, 8 MW at 10 and 16 MW at 20 m3/s).
std::vector<Modul> kjede(int versjon = 100) {
  Modul ovre{7, "OVRE", 101, 100.0f, 100.0f, {{52, 1.2f, {{15, 20}, {30, 40}}}}, versjon >= 100 ? 102 : 4, 0, {}};
  Modul nedre{4, "NEDRE", 102, 100.0f, 50.0f, {{52, 0.8f, {{8, 10}, {16, 20}}}}, 0, 0, {}};
  return {ovre, nedre};
}

// Switches of the environment for one session body.
struct Brytere {
  std::int32_t enmin = 0;
  std::int32_t vannrestriksjon = 0;
  std::int32_t rest = 0;
  std::int32_t revisjon = -1;
};

struct Resultat {
  int status = -99;
  std::vector<float> maks_mag, min_mag, maks_prod, min_prod;
  DetdGrenser g;
  std::int32_t andre = 0;
  std::int32_t versjon = 0;
};

std::string pakk(const Resultat& r) {
  std::ostringstream s;
  s << r.status << "|" << r.g.systemdel << "|" << r.g.total_maks_magasin << "|" << r.g.maks_kapasitet << "|"
    << r.andre << "|" << r.versjon << "|";
  for (const auto* t : {&r.maks_mag, &r.min_mag, &r.maks_prod, &r.min_prod}) {
    for (float v : *t) s << v << ",";
    s << "|";
  }
  return s.str();
}

Resultat pakk_ut(const std::string& tekst) {
  Resultat r;
  std::vector<std::string> deler;
  std::string del;
  std::istringstream s(tekst);
  while (std::getline(s, del, '|')) deler.push_back(del);
  if (deler.size() < 10) return r;
  r.status = std::stoi(deler[0]);
  r.g.systemdel = std::stoi(deler[1]);
  r.g.total_maks_magasin = std::stof(deler[2]);
  r.g.maks_kapasitet = std::stof(deler[3]);
  r.andre = std::stoi(deler[4]);
  r.versjon = std::stoi(deler[5]);
  std::vector<float>* t[] = {&r.maks_mag, &r.min_mag, &r.maks_prod, &r.min_prod};
  for (int i = 0; i < 4; ++i) {
    std::istringstream v(deler[static_cast<std::size_t>(6 + i)]);
    std::string x;
    while (std::getline(v, x, ',')) t[i]->push_back(std::stof(x));
  }
  return r;
}

struct Kjoring {
  Resultat r;
  std::string utskrift;
};

// Runs LesDetdFil in a session inside `dir` (the working folder), the
// tables starting at -7.
Kjoring kjor(const TempDir& dir, const std::string& filnavn, int N, int modus, Brytere b = {},
             const std::string& svar = "", Input inn = Input::kFile, int kall = 1) {
  const auto s = run_session(inn, svar, [&] {
    std::filesystem::current_path(dir.path());
    Miljobrytere.Enminbryter = b.enmin;
    Miljobrytere.Vannrestriksjonsbryter = b.vannrestriksjon;
    Miljobrytere.Restsystembryter = b.rest;
    Miljobrytere.Revisjonsbryter = b.revisjon;
    Resultat r;
    Vassdrag v;
    for (int k = 0; k < kall; ++k) {
      const auto n = static_cast<std::size_t>(N);
      r.maks_mag.assign(n, -7.0f);
      r.min_mag.assign(n, -7.0f);
      r.maks_prod.assign(n, -7.0f);
      r.min_prod.assign(n, -7.0f);
      std::string navn = filnavn;
      r.status = LesDetdFil(navn, N, r.andre, r.maks_mag, r.min_mag, r.maks_prod, r.min_prod, modus, false, "", v, r.g);
      if (r.status != 0) break;
    }
    r.versjon = v.Versjon;
    return pakk(r);
  });
  return {pakk_ut(s.result), s.output};
}

void alle(const std::vector<float>& t, float v, const char* hva) {
  for (std::size_t w = 0; w < t.size(); ++w) EXPECT_NEAR(t[w], v, 1e-3f) << hva << " week " << w + 1;
}

TEST(LesDetdFil, ChainGivesHandSums) {
  TempDir dir;
  write_file(dir.path() / "SYS.DETD", detd(kjede()));
  const auto k = kjor(dir, "SYS", 52, 1);
  ASSERT_EQ(k.r.status, 0) << k.utskrift;
  // OVRE at 40 m3/s gives 30 MW, NEDRE at 20 m3/s 16 MW; no minimum.
  alle(k.r.maks_prod, 46.0f, "max production");
  alle(k.r.min_prod, 0.0f, "min production");
  // Accumulated equivalents 1.2 + 0.8 = 2.0 and 0.8: 100 * 2.0 + 50 * 0.8.
  alle(k.r.maks_mag, 240.0f, "max reservoir");
  alle(k.r.min_mag, 0.0f, "min reservoir");
  EXPECT_FLOAT_EQ(k.r.g.total_maks_magasin, 240.0f);
  EXPECT_FLOAT_EQ(k.r.g.maks_kapasitet, 46.0f);
  EXPECT_EQ(k.r.g.systemdel, 1);
  EXPECT_EQ(k.r.andre, 52);
}

TEST(LesDetdFil, Version60IsConvertedBeforeTheSums) {
  TempDir dir;
  write_file(dir.path() / "V60.DETD", detd(kjede(60), 60));
  const auto k = kjor(dir, "V60", 52, 1);
  ASSERT_EQ(k.r.status, 0) << k.utskrift;
  EXPECT_EQ(k.r.versjon, 100);
  // The internal-number link became the module link: the chain sums hold.
  alle(k.r.maks_mag, 240.0f, "max reservoir");
}

TEST(LesDetdFil, MissingFileInMode1PrintsTheTableAndMode0ExitReturns0) {
  TempDir dir;
  const auto k = kjor(dir, "FINNESIKKE", 52, 1);
  EXPECT_EQ(k.r.status, 1);
  EXPECT_TRUE(har(k.utskrift, " Feil ved }pning filen ")) << k.utskrift;
  // Boxed lines close with ":" in column 51.
  EXPECT_TRUE(har(k.utskrift, " : ^      :   - Uthopp av datagruppen" + std::string(13, ' ') + ":\n")) << k.utskrift;
  EXPECT_TRUE(har(k.utskrift, " : EXIT   :   - Uthopp av programmet" + std::string(14, ' ') + ":\n")) << k.utskrift;
  EXPECT_FALSE(har(k.utskrift, "Fil for modul-data")) << k.utskrift;
  alle(k.r.maks_mag, -7.0f, "untouched");

  const auto e = kjor(dir, "SYS", 52, 0, {}, "EXIT\n");
  EXPECT_EQ(e.r.status, 0);
  EXPECT_TRUE(har(e.utskrift, "Fil for modul-data")) << e.utskrift;
  alle(e.r.maks_mag, -7.0f, "untouched");
  alle(e.r.min_prod, -7.0f, "untouched");
}

TEST(LesDetdFil, Mode0AsksAgainAfterAMissingFileThenTakesTheSystemPart) {
  TempDir dir;
  auto m = kjede();
  m[0].eier = 30.0f;
  write_file(dir.path() / "SYS.DETD", detd(m));
  Brytere b;
  b.rest = -1;
  const auto k = kjor(dir, "", 52, 0, b, "FEIL\nSYS\nREST\n");
  ASSERT_EQ(k.r.status, 0) << k.utskrift;
  EXPECT_TRUE(har(k.utskrift, " Feil ved }pning filen ")) << k.utskrift;
  EXPECT_EQ(k.r.g.systemdel, 3);
  // The rest of the system: OVRE counts 70 %, NEDRE (owned wholly) nothing.
  alle(k.r.maks_prod, 21.0f, "max production");
  alle(k.r.maks_mag, 100.0f * 0.84f, "max reservoir");
}

TEST(LesDetdFil, OwnSystemScalesByTheShare) {
  TempDir dir;
  auto m = kjede();
  m[0].eier = 30.0f;
  write_file(dir.path() / "SYS.DETD", detd(m, 100, "EGET"));
  const auto k = kjor(dir, "SYS", 52, 1);
  ASSERT_EQ(k.r.status, 0) << k.utskrift;
  EXPECT_EQ(k.r.g.systemdel, 2);
  alle(k.r.maks_prod, 0.3f * 30.0f + 16.0f, "max production");
  // a(OVRE) = 0.3 * 1.2 + 0.8 = 1.16.
  alle(k.r.maks_mag, 100.0f * 1.16f + 40.0f, "max reservoir");
}

TEST(LesDetdFil, ThreeModulesIntoACoupledStationCountAThirdEach) {
  TempDir dir;
  std::vector<Modul> m;
  for (int i = 1; i <= 3; ++i) {
    m.push_back(Modul{i, "M" + std::to_string(i), 200 + i, 100.0f, 10.0f, {{52, 1.0f, {{15, 20}, {30, 40}}}}, 210, 0, {}});
  }
  m.push_back(Modul{4, "STASJON", 210, 100.0f, 0.0f, {}, 0, 120, {}});
  write_file(dir.path() / "KOBL.DETD", detd(m));
  const auto k = kjor(dir, "KOBL", 52, 1);
  ASSERT_EQ(k.r.status, 0) << k.utskrift;
  alle(k.r.maks_prod, 30.0f, "max production");
  alle(k.r.maks_mag, 30.0f, "max reservoir");
}

TEST(LesDetdFil, MaximumDischargeCurveAgainstThePhysicalMaximum) {
  TempDir dir;
  auto m = kjede();
  // 0.0005 above QMax in week 1 is lowered quietly; 35 m3/s in week 52.
  m[0].restriksjoner = {" 3, 2, 1,", " 1, 40.0005, 52, 35.0,"};
  write_file(dir.path() / "LAV.DETD", detd(m));
  const auto k = kjor(dir, "LAV", 52, 1);
  ASSERT_EQ(k.r.status, 0) << k.utskrift;
  EXPECT_FALSE(har(k.utskrift, "FEIL I INNGANGSDATA")) << k.utskrift;
  // Week 52: 15 + (35 - 20) * 0.75 = 26.25 MW; week 1: 39.9995 m3/s.
  EXPECT_NEAR(k.r.maks_prod[51], 26.25f + 16.0f, 1e-3f);
  EXPECT_NEAR(k.r.maks_prod[0], 15.0f + 19.9995f * 0.75f + 16.0f, 1e-3f);

  // 1 m3/s above is reported; the module keeps the curve of its PQ curves.
  m[0].restriksjoner = {" 3, 2, 1,", " 1, 41.0, 52, 35.0,"};
  write_file(dir.path() / "HOY.DETD", detd(m));
  const auto h = kjor(dir, "HOY", 52, 1);
  ASSERT_EQ(h.r.status, 0) << h.utskrift;
  EXPECT_TRUE(har(h.utskrift, "FEIL I INNGANGSDATA FOR OVRE")) << h.utskrift;
  alle(h.r.maks_prod, 46.0f, "max production");
}

TEST(LesDetdFil, TwoYearsOnAOneYearCycleRepeatTheModuleTerms) {
  TempDir dir;
  auto m = kjede();
  // Minimum reservoir 130 on OVRE: 260 GWh, above the 240 of the maximum.
  m[0].restriksjoner = {" 2, 2, 1,", " 1, 130.0, 52, 130.0,"};
  // Minimum discharge 10 m3/s on NEDRE: 8 MW.
  m[1].restriksjoner = {" 4, 2, 1,", " 1, 10.0, 52, 10.0,"};
  write_file(dir.path() / "TO.DETD", detd(m));
  const auto k = kjor(dir, "TO", 104, 1);
  ASSERT_EQ(k.r.status, 0) << k.utskrift;
  alle(k.r.maks_mag, 240.0f, "max reservoir");
  alle(k.r.min_prod, 8.0f, "min production");
  for (int w = 1; w <= 52; ++w) EXPECT_FLOAT_EQ(k.r.min_mag[static_cast<std::size_t>(w - 1)], 240.0f) << w;
  // The later year gets the module terms, not lowered to the maximum.
  for (int w = 53; w <= 104; ++w) EXPECT_FLOAT_EQ(k.r.min_mag[static_cast<std::size_t>(w - 1)], 260.0f) << w;
}

TEST(LesDetdFil, EnminValuesReplaceTheModuleMinimum) {
  TempDir dir;
  auto m = kjede();
  m[0].restriksjoner = {" 2, 2, 1,", " 1, 50.0, 52, 50.0,"};  // 100 GWh from the curve
  write_file(dir.path() / "SYS.DETD", detd(m));
  std::string enmin = "52\n";
  for (int w = 1; w <= 52; ++w) enmin += std::to_string(w) + " " + (w == 10 ? "300" : "70") + "\n";
  write_file(dir.path() / "SYS.ENMIN", enmin);
  Brytere av;
  const auto k0 = kjor(dir, "SYS", 52, 1, av);
  ASSERT_EQ(k0.r.status, 0) << k0.utskrift;
  alle(k0.r.min_mag, 100.0f, "min from the curve");
  Brytere paa;
  paa.enmin = -1;
  const auto k1 = kjor(dir, "SYS", 52, 1, paa);
  ASSERT_EQ(k1.r.status, 0) << k1.utskrift;
  for (int w = 1; w <= 52; ++w) {
    EXPECT_FLOAT_EQ(k1.r.min_mag[static_cast<std::size_t>(w - 1)], w == 10 ? 240.0f : 70.0f) << w;
  }
  // A faulty ENMIN file fails the reading with its status.
  write_file(dir.path() / "SYS.ENMIN", "tretten\n");
  const auto k2 = kjor(dir, "SYS", 52, 1, paa);
  EXPECT_EQ(k2.r.status, 3);
  EXPECT_TRUE(har(k2.utskrift, "Failed to read number of weeks")) << k2.utskrift;
}

TEST(LesDetdFil, WaterRestrictionsAreMergedAndAFaultyFileFails) {
  TempDir dir;
  write_file(dir.path() / "SYS.DETD", detd(kjede()));
  write_file(dir.path() / "VANNRESTRIKSJON.DATA", "102 1 1 1 MAKS\n10 20 25.0\n-1\n");
  Brytere b;
  b.vannrestriksjon = -1;
  const auto k = kjor(dir, "SYS", 52, 1, b);
  ASSERT_EQ(k.r.status, 0) << k.utskrift;
  for (int w = 1; w <= 52; ++w) {
    EXPECT_NEAR(k.r.maks_mag[static_cast<std::size_t>(w - 1)], (w >= 10 && w <= 20) ? 220.0f : 240.0f, 1e-3f) << w;
  }
  write_file(dir.path() / "VANNRESTRIKSJON.DATA", "102 1 1 1 MAKS\n20 10 25.0\n-1\n");
  const auto f = kjor(dir, "SYS", 52, 1, b);
  EXPECT_EQ(f.r.status, 1);
  EXPECT_TRUE(har(f.utskrift, " Ukorrekt ukeintervall for modul   102")) << f.utskrift;
  // In batch mode 0 the error path reports through ERMSG and returns 1.
  const auto e = kjor(dir, "SYS", 52, 0, b, "SYS\nTOTAL\n");
  EXPECT_EQ(e.r.status, 1);
  EXPECT_TRUE(har(e.utskrift, " ERROR fra ERMSG - kalt med kode =")) << e.utskrift;
}

TEST(LesDetdFil, InteractiveErrorPathAsksForTheFileAgain) {
  TempDir dir;
  write_file(dir.path() / "SYS.DETD", detd(kjede()));
  write_file(dir.path() / "VANNRESTRIKSJON.DATA", "102 1 1 1 MAKS\n10 20 99.0\n-1\n");
  Brytere b;
  b.vannrestriksjon = -1;
  // At the console the failure is reported and the file question comes
  // again; EXIT there ends the reading with the failure's status.
  const auto k = kjor(dir, "SYS", 52, 0, b, "SYS\nTOTAL\nEXIT\n", Input::kPipe);
  EXPECT_EQ(k.r.status, 1);
  EXPECT_TRUE(har(k.utskrift, " ERROR fra ERMSG - kalt med kode =")) << k.utskrift;
  const auto forste = k.utskrift.find("Fil for modul-data");
  ASSERT_NE(forste, std::string::npos);
  EXPECT_NE(k.utskrift.find("Fil for modul-data", forste + 1), std::string::npos) << k.utskrift;
}

TEST(LesDetdFil, ACycleOfStationLinksFailsNamingTheModules) {
  TempDir dir;
  auto m = kjede();
  m[1].til = 101;
  write_file(dir.path() / "RING.DETD", detd(m));
  const auto k = kjor(dir, "RING", 52, 1);
  EXPECT_EQ(k.r.status, 1);
  EXPECT_TRUE(har(k.utskrift, "   101 OVRE")) << k.utskrift;
  EXPECT_TRUE(har(k.utskrift, "   102 NEDRE")) << k.utskrift;
}

TEST(LesDetdFil, TwoCallsOf200GaugeNamesBothSucceed) {
  TempDir dir;
  for (const char* prefiks : {"A", "B"}) {
    std::vector<Modul> m;
    for (int i = 1; i <= 200; ++i) {
      m.push_back(Modul{i, "M" + std::to_string(i), 1000 + i, 100.0f, 0.0f, {}, 0, 0,
                        {" 4, 1, 2,", " '" + std::string(prefiks) + std::to_string(i) + "', 2.0,"}});
    }
    write_file(dir.path() / (std::string(prefiks) + ".DETD"), detd(m));
  }
  // The first call reads A (200 names), the second B (200 other names).
  const auto s = run_session(Input::kFile, "", [&] {
    std::filesystem::current_path(dir.path());
    Vassdrag v;
    std::string r;
    for (const char* navn : {"A", "B"}) {
      std::vector<float> t1(52), t2(52), t3(52), t4(52);
      std::int32_t n2 = 0;
      DetdGrenser g;
      std::string fil = navn;
      r += std::to_string(LesDetdFil(fil, 52, n2, t1, t2, t3, t4, 1, false, "", v, g)) + ",";
    }
    return r;
  });
  EXPECT_EQ(s.result, "0,0,") << s.output;
  EXPECT_FALSE(har(s.output, "Maksimalt")) << s.output;
}

TEST(LesDetdFil, RevisionPlansAndUnitData) {
  TempDir dir;
  write_file(dir.path() / "SYS.DETD", detd(kjede()));
  // OVRE loses 10 MW in weeks 10-20: its curve ends at 20 MW, reached at
  // 20 + 20 / 3 m3/s, so the week gives 20 + 16 MW.
  write_file(dir.path() / "REVISJONSPLAN.STAS", "101 'OVRE'\n'x'\n1\n10 20 10.0\n0\n0\n");
  const auto k = kjor(dir, "SYS", 52, 1);
  ASSERT_EQ(k.r.status, 0) << k.utskrift;
  for (int w = 1; w <= 52; ++w) {
    EXPECT_NEAR(k.r.maks_prod[static_cast<std::size_t>(w - 1)], (w >= 10 && w <= 20) ? 36.0f : 46.0f, 1e-3f) << w;
  }
  // Mode 10000 leaves the revision plans out although the switch is on.
  const auto u = kjor(dir, "SYS", 52, kDetdUtenRevisjon);
  ASSERT_EQ(u.r.status, 0) << u.utskrift;
  alle(u.r.maks_prod, 46.0f, "max production");

  // Unit data: intervals 1-3 and 10-11 give the offsets 1, 2, 9, 10; NEDRE
  // loses 1 MW in weeks 1-2 (15 MW at 18.75 m3/s); OVRE's unit allows 50 %
  // of its reservoir in week 10.
  std::filesystem::remove(dir.path() / "REVISJONSPLAN.STAS");
  write_file(dir.path() / "REVISJON.STAS", "1\n2\n1 3 10 11\n1\n102\n1\n1 2 1.0\n0\n1\n101\n2\n10 50\n10 50\n");
  const auto a = kjor(dir, "SYS", 52, kDetdAggregatBase + 1);
  ASSERT_EQ(a.r.status, 0) << a.utskrift;
  for (int w = 1; w <= 52; ++w) {
    const auto wu = static_cast<std::size_t>(w - 1);
    EXPECT_NEAR(a.r.maks_prod[wu], w <= 2 ? 45.0f : 46.0f, 1e-3f) << w;
    // Week 10: OVRE's unit gives 2.0 * 100 * 50 % = 100 instead of 200.
    EXPECT_NEAR(a.r.maks_mag[wu], w == 10 ? 140.0f : 240.0f, 1e-3f) << w;
  }
  // Mode 1003: the offset of position 2 (2 weeks) moves the entries to
  // weeks 3-4 and the percentages two weeks later.
  const auto b = kjor(dir, "SYS", 52, kDetdAggregatBase + 3);
  ASSERT_EQ(b.r.status, 0) << b.utskrift;
  for (int w = 1; w <= 52; ++w) {
    const auto wu = static_cast<std::size_t>(w - 1);
    EXPECT_NEAR(b.r.maks_prod[wu], (w == 3 || w == 4) ? 45.0f : 46.0f, 1e-3f) << w;
    EXPECT_NEAR(b.r.maks_mag[wu], w == 12 ? 140.0f : 240.0f, 1e-3f) << w;
  }
}

}  // namespace
}  // namespace vardolin
