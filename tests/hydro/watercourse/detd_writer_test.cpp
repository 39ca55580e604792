// Tests of the DETD writer: a writer -> reader round trip of three modules
// and one pump with restriction types 1-10, the layouts of the writer's edge
// cases, the topology check, and failures that must leave an old file as it
// was.
#include "hydro/watercourse/detd_fixture.hpp"
#include "util/clock/today.hpp"

#include <filesystem>
#include <unistd.h>

namespace vardolin::test {
namespace {

// Splits the (week, value) pairs into two parallel vectors, because sett_ukepunkter takes weeks
// and values separately. The caller owns the curve that comes back.
std::unique_ptr<Ukekurve> kurve(const std::vector<std::pair<int, float>>& p) {
  auto k = std::make_unique<Ukekurve>();
  std::vector<std::int32_t> u;
  std::vector<float> x;
  for (auto [w, val] : p) {
    u.push_back(w);
    x.push_back(val);
  }
  sett_ukepunkter(*k, u, x);
  return k;
}

// Builds a two-column curve from pairs. AntPkt is set first since it gives the extent of both
// columns. The columns count from 1 and the vector from 0, hence the i - 1: point 1 of the curve
// comes from p[0].
std::unique_ptr<Punktkurve> par(const std::vector<std::pair<float, float>>& p) {
  auto k = std::make_unique<Punktkurve>();
  k->AntPkt = static_cast<std::int32_t>(p.size());
  k->Kolonne1.allocate_extents({k->AntPkt});
  k->Kolonne2.allocate_extents({k->AntPkt});
  for (int i = 1; i <= k->AntPkt; ++i) {
    k->Kolonne1(i) = p[static_cast<std::size_t>(i - 1)].first;
    k->Kolonne2(i) = p[static_cast<std::size_t>(i - 1)].second;
  }
  return k;
}

// Fills a module's production/discharge curves from (last week, points) entries. The order
// matters: the curve count sizes PQKurver, and each curve's own AntPkt then sizes its two arrays
// before they are written. Every curve gets the energy equivalent 1.25, which differs from the
// module's own 1.125, so mixing up the two fields would show in the round trip.
void pq(Vannkraftmodul& m, const std::vector<std::pair<int, std::vector<std::pair<float, float>>>>& kurver) {
  m.AntPQKurver = static_cast<std::int32_t>(kurver.size());
  m.PQKurver.tildel(m.AntPQKurver);
  for (int c = 1; c <= m.AntPQKurver; ++c) {
    DetdPQKurve& k = m.PQKurver(c);
    const auto& [uke, pkt] = kurver[static_cast<std::size_t>(c - 1)];
    k.SisteUke = uke;
    k.AntPkt = static_cast<std::int32_t>(pkt.size());
    k.Energiekvivalent = 1.25f;
    k.Produksjon.allocate_extents({k.AntPkt});
    k.Vannforing.allocate_extents({k.AntPkt});
    for (int i = 1; i <= k.AntPkt; ++i) {
      k.Produksjon(i) = pkt[static_cast<std::size_t>(i - 1)].first;
      k.Vannforing(i) = pkt[static_cast<std::size_t>(i - 1)].second;
    }
  }
}

// Three modules (1203 -> 2000 -> 3000) and one pump, every restriction type.
Vassdrag tre_moduler() {
  Vassdrag v;
  // At version 100 the links between modules and pumps are written as module numbers. The layout
  // test lowers this to 60 to get internal numbers instead.
  v.Versjon = 100;
  v.Systemnavn = "RUNDTUR";
  v.Systemtype = -1;
  v.AntUkerDatasyklus = 52;
  v.AntModuler = 3;
  v.AntPumper = 1;
  // Both containers get their size before a reference from modul() or pumpe() is taken, as a, b
  // and p are kept and filled further down. The number of records in use is held apart from the
  // size, in AntModuler and AntPumper.
  v.Moduler.resize(903);
  v.Pumper.resize(101);
  const int nr[3] = {1203, 2000, 3000};
  for (int i = 1; i <= 3; ++i) {
    Vannkraftmodul& m = v.modul(i);
    m.Internnr = i;
    m.Modulnr = nr[i - 1];
    // The name ends in two bytes above 0x7F, so the round trip also covers characters outside
    // ASCII.
    m.Navn = "MODUL " + std::to_string(i) + " \xE6\xF8";
    m.Eierandel = 87.5f;
    // 123.45 has no exact float value, which is one reason the float fields are compared with
    // EXPECT_FLOAT_EQ and not for exact equality.
    m.MaksVolum = 123.45f;
    m.Reguleringsgrad = 0.25f;
    m.MiddelRegTilsig = 456.75f;
    m.VannmerkeReg = "REG" + std::to_string(i);
    m.StartAar = 1981;
    m.SluttAar = 2010;
    m.MaksVannforing = 33.5f;
    m.Energiekvivalent = 1.125f;
    m.Bunnmagasin = 2.5f;
    m.Magasintype = 500;
    m.Referansekurve = kurve({{10, 20.5f}, {30, 60.25f}, {52, 80.0f}});
    m.HarReferansekurve = kSann;
    m.MiddelUregTilsig = 12.5f;
    m.VannmerkeUreg = "UREG";
    // nr counts from 0 while i counts from 1, so nr[i] is the number of the next module: i = 1
    // gives 2000 and i = 2 gives 3000. The last module gets 0, meaning no receiver, which keeps
    // the chain free of cycles.
    m.StasjonTilModul = i < 3 ? nr[i] : 0;
    m.FlomTilModul = i < 3 ? nr[i] : 0;
  }
  Vannkraftmodul& a = v.modul(1);
  // Two curves of different length, the first valid through week 20 and the second through week
  // 52. Module 2 gets a single one-point curve, and module 3 gets none.
  pq(a, {{20, {{10.0f, 8.0f}, {20.0f, 15.5f}}}, {52, {{12.0f, 9.0f}, {24.0f, 18.0f}, {30.0f, 25.0f}}}});
  // Code 200 here and code 120 on module 2 are both accepted by the writer; the failure table uses
  // 150 as a code that is refused.
  a.KoblingKode = 200;
  a.KoblingVerdi1 = 40;
  a.KoblingVerdi2 = 3;
  // The restriction flag tells which data belong to it: 1 means a weekly curve, 2 means a gauge
  // name. The two modules together use both forms.
  a.MaksMagasinFlagg = 1;
  a.MaksMagasin = kurve({{26, 95.0f}, {52, 100.0f}});
  a.MinMagasinFlagg = 1;
  a.MinMagasin = kurve({{1, 5.0f}, {52, 10.0f}});
  a.MaksVannforingFlagg = 1;
  a.MaksVannforingKurve = kurve({{1, 30.0f}, {52, 31.0f}});
  a.MinVannforingFlagg = 2;
  a.MinVannforingVannmerke = "MINQ";
  a.MinVannforingMiddel = 3.25f;
  a.MaksForbitappingFlagg = 1;
  a.MaksForbitappingKurve = kurve({{1, 40.0f}, {52, 40.0f}});
  a.MinForbitappingFlagg = 2;
  a.MinForbitappingVannmerke = "MINF";
  // Minimum and maximum bypass share this one mean field. No module here has flag 2 on both, so
  // each module has just one value to keep: 1.5 for the minimum on module 1 and 2.25 for the
  // maximum on module 2.
  a.ForbitappingMiddel = 1.5f;
  a.AntBufferverdier = 4;
  a.Bufferverdier.allocate_extents({4});
  // The values 100, 200, 300 and 400 all differ, so a swapped order would be noticed when they are
  // read back.
  for (int i = 1; i <= 4; ++i) a.Bufferverdier(i) = 100.0f * static_cast<float>(i);
  a.HarMagasinkurve = kSann;
  a.Magasinkurve = par({{300.0f, 0.0f}, {310.5f, 120.0f}});
  a.Utlopskote = 12.5f;
  a.NominellFallhoyde = 250.0f;
  a.Stasjonsnavn = "KRAFTVERK \xC5";
  a.HarTappekurve = kSann;
  a.Tappekurve = par({{30.0f, 100.0f}, {35.0f, 200.0f}});
  Vannkraftmodul& b = v.modul(2);
  pq(b, {{52, {{5.0f, 4.0f}}}});
  b.KoblingKode = 120;
  b.KoblingVerdi1 = 50;
  b.KoblingVerdi2 = 7;
  b.Reguleringskode = 'B';
  b.PumpeTilkoblet = kSann;  // the pump below is connected to it
  b.MaksVannforingFlagg = 2;
  b.MaksVannforingVannmerke = "MAKSQ";
  b.MaksVannforingMiddel = 9.75f;
  b.MaksForbitappingFlagg = 2;
  b.MaksForbitappingVannmerke = "MAKSF";
  b.ForbitappingMiddel = 2.25f;
  // The pump lifts water from 2000 to 1203, against the discharge from 1203 to 2000. The write
  // still has to return 0, so pump links must not count as part of a cycle in the topology check.
  Pumpe& p = v.pumpe(1);
  p.Modulnr = 4000;
  p.Navn = "PUMPE";
  p.Eierandel = 60.0f;
  p.TilkobletModul = 2000;
  p.MiddelEffekt = 15.5f;
  p.Pumpekurve = par({{20.0f, 10.0f}, {25.0f, 8.0f}});
  p.TilModul = 1203;
  p.OvreKurve = kurve({{1, 90.0f}, {52, 95.0f}});
  p.FraModul = 2000;
  p.NedreKurve = kurve({{1, 10.0f}, {52, 15.0f}});
  return v;
}

void lik_ukekurve(const std::unique_ptr<Ukekurve>& a, const std::unique_ptr<Ukekurve>& b) {
  // A missing curve counts as one with 0 points, so null and empty compare as equal here.
  // lik_punktkurve is stricter and wants both curves present or both absent.
  const int na = a ? a->AntPkt : 0;
  const int nb = b ? b->AntPkt : 0;
  ASSERT_EQ(na, nb);
  EXPECT_EQ(punkter(a.get()), punkter(b.get()));
}

void lik_punktkurve(const std::unique_ptr<Punktkurve>& a, const std::unique_ptr<Punktkurve>& b) {
  // ASSERT leaves only this helper, not the test that called it. If one curve is missing the
  // comparison stops here, before either pointer is followed; if both are missing, as for the
  // reservoir curve of module 2, they are equal.
  ASSERT_EQ(a != nullptr, b != nullptr);
  if (!a) return;
  ASSERT_EQ(a->AntPkt, b->AntPkt);
  for (int i = 1; i <= a->AntPkt; ++i) {
    EXPECT_FLOAT_EQ(a->Kolonne1(i), b->Kolonne1(i));
    EXPECT_FLOAT_EQ(a->Kolonne2(i), b->Kolonne2(i));
  }
}

TEST(DetdWriter, RoundTripGivesEqualRecords) {
  TempDir dir;
  Vassdrag v = tre_moduler();
  const std::vector<std::int32_t> orden{1, 2, 3};
  // The name is given without an extension and read back as RUND.DETD, so this also checks that
  // the writer adds the extension.
  ASSERT_EQ(SkrivDetdVassdrag(dir.file("RUND"), v, orden), 0);
  Vassdrag r;
  ASSERT_EQ(LesDetdVassdrag(dir.file("RUND.DETD"), r, 0, 0), 0);
  EXPECT_EQ(r.Systemnavn, v.Systemnavn);
  EXPECT_EQ(r.Systemtype, -1);
  EXPECT_EQ(r.Versjon, 100);
  EXPECT_EQ(r.AntUkerDatasyklus, 52);
  ASSERT_EQ(r.AntModuler, 3);
  ASSERT_EQ(r.AntPumper, 1);
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    const Vannkraftmodul& a = v.modul(i);
    const Vannkraftmodul& b = r.modul(i);
    EXPECT_EQ(b.Navn, a.Navn);
    EXPECT_EQ(b.Internnr, a.Internnr);
    EXPECT_EQ(b.Modulnr, a.Modulnr);
    EXPECT_EQ(b.Modultype, a.Modultype);
    // The loop runs over pointers to members, which must all have the same type for the list to
    // compile. A new float field can be added here; integer fields and the flags belong in the
    // next loop.
    for (auto f : {&Vannkraftmodul::Eierandel, &Vannkraftmodul::MaksVolum, &Vannkraftmodul::Reguleringsgrad,
                   &Vannkraftmodul::MiddelRegTilsig, &Vannkraftmodul::MaksVannforing,
                   &Vannkraftmodul::Energiekvivalent, &Vannkraftmodul::Bunnmagasin, &Vannkraftmodul::MiddelUregTilsig,
                   &Vannkraftmodul::MaksForbitapping, &Vannkraftmodul::MaksVannforingMiddel,
                   &Vannkraftmodul::MinVannforingMiddel, &Vannkraftmodul::ForbitappingMiddel,
                   &Vannkraftmodul::Utlopskote, &Vannkraftmodul::NominellFallhoyde})
      EXPECT_FLOAT_EQ(b.*f, a.*f);
    for (auto f : {&Vannkraftmodul::StartAar, &Vannkraftmodul::SluttAar, &Vannkraftmodul::Magasintype,
                   &Vannkraftmodul::StasjonTilModul, &Vannkraftmodul::ForbiTilModul, &Vannkraftmodul::FlomTilModul,
                   &Vannkraftmodul::KoblingKode, &Vannkraftmodul::KoblingVerdi1, &Vannkraftmodul::KoblingVerdi2,
                   &Vannkraftmodul::HarReferansekurve, &Vannkraftmodul::AntBufferverdier,
                   &Vannkraftmodul::HarMagasinkurve, &Vannkraftmodul::HarTappekurve, &Vannkraftmodul::AntPQKurver,
                   &Vannkraftmodul::PumpeTilkoblet})
      EXPECT_EQ(b.*f, a.*f);
    EXPECT_EQ(b.VannmerkeReg, a.VannmerkeReg);
    EXPECT_EQ(b.VannmerkeUreg, a.VannmerkeUreg);
    EXPECT_EQ(b.Stasjonsnavn, a.Stasjonsnavn);
    EXPECT_EQ(b.Reguleringskode, a.Reguleringskode);
    lik_ukekurve(a.Referansekurve, b.Referansekurve);
    // Each group holds pointers to the flag, gauge name and curve of one restriction type, so a
    // single body covers them all. What is compared follows the flag in the source record: the
    // name for 2, the curve for 1, and nothing beyond the flag itself otherwise. The means that go
    // with flag 2 are in the float list above.
    for (const auto& g : kRestriksjonsgrupper) {
      SCOPED_TRACE(g.type);
      EXPECT_EQ(b.*g.flagg, a.*g.flagg);
      if (a.*g.flagg == 2) {
        EXPECT_EQ(b.*g.vannmerke, a.*g.vannmerke);
      } else if (a.*g.flagg == 1) {
        lik_ukekurve(a.*g.kurve, b.*g.kurve);
      }
    }
    for (int c = 1; c <= a.AntPQKurver; ++c) {
      EXPECT_EQ(b.PQKurver(c).SisteUke, a.PQKurver(c).SisteUke);
      EXPECT_FLOAT_EQ(b.PQKurver(c).Energiekvivalent, a.PQKurver(c).Energiekvivalent);
      // The point counts must match before the loop indexes both curves by the same k.
      ASSERT_EQ(b.PQKurver(c).AntPkt, a.PQKurver(c).AntPkt);
      for (int k = 1; k <= a.PQKurver(c).AntPkt; ++k) {
        EXPECT_FLOAT_EQ(b.PQKurver(c).Produksjon(k), a.PQKurver(c).Produksjon(k));
        EXPECT_FLOAT_EQ(b.PQKurver(c).Vannforing(k), a.PQKurver(c).Vannforing(k));
      }
    }
    for (int k = 1; k <= a.AntBufferverdier; ++k) EXPECT_FLOAT_EQ(b.Bufferverdier(k), a.Bufferverdier(k));
    lik_punktkurve(a.Magasinkurve, b.Magasinkurve);
    lik_punktkurve(a.Tappekurve, b.Tappekurve);
  }
  const Pumpe& a = v.pumpe(1);
  const Pumpe& b = r.pumpe(1);
  EXPECT_EQ(b.Modulnr, a.Modulnr);
  EXPECT_EQ(b.Navn, a.Navn);
  EXPECT_FLOAT_EQ(b.Eierandel, a.Eierandel);
  EXPECT_EQ(b.TilkobletModul, a.TilkobletModul);
  EXPECT_FLOAT_EQ(b.MiddelEffekt, a.MiddelEffekt);
  EXPECT_EQ(b.TilModul, a.TilModul);
  EXPECT_EQ(b.FraModul, a.FraModul);
  lik_punktkurve(a.Pumpekurve, b.Pumpekurve);
  lik_ukekurve(a.OvreKurve, b.OvreKurve);
  lik_ukekurve(a.NedreKurve, b.NedreKurve);
  // The field loop above only shows that the two sides agree. This also requires the flag to be
  // true, so a value lost on both sides would not pass.
  EXPECT_TRUE(er_sann(r.modul(2).PumpeTilkoblet));
}

// The written file's lines.
std::vector<std::string> fillinjer(const std::string& fil) {
  // The newline is left out of each line: "ab\ncd\n" gives "ab" and "cd".
  std::vector<std::string> l;
  std::string s = read_file(fil);
  std::size_t pos = 0;
  while (pos < s.size()) {
    auto nl = s.find('\n', pos);
    l.push_back(s.substr(pos, nl - pos));
    pos = nl + 1;
  }
  return l;
}

// Matches at position 0 only, so an expected text may stop in the middle of a line but leading
// blanks count.
bool har_linje_som_starter(const std::vector<std::string>& l, const std::string& start) {
  for (const auto& x : l)
    if (x.rfind(start, 0) == 0) return true;
  return false;
}

TEST(DetdWriter, LayoutsOfTheWritersEdgeCases) {
  // The header line carries a date. With the test mode on it is 01,01,2020, as the first case
  // expects; otherwise the text would change from day to day.
  set_test_mode_level(1);  // fixed date stamp
  // One case changes a fresh tre_moduler() through endre and then looks at the written lines. A
  // beginning in linjer_som_mangler must match no line in the whole file, so it has to be one that
  // no other module or pump produces.
  struct Tilfelle {
    const char* hva;
    std::function<void(Vassdrag&)> endre;
    std::vector<std::string> linjer_som_finnes;   // beginnings of lines
    std::vector<std::string> linjer_som_mangler;  // beginnings that must not be there
  };
  // Fills the gap up to the quoted text at the end of a line. The values before it take 16
  // characters here, and 16 + 71 = 87; the topology line with module numbers reaches the same
  // column with 19 + 68.
  const std::string b71(71, ' ');
  // Some cases rest on values from tre_moduler(). In the topology case module 1 gives 02000 for
  // station and flood and a blank-padded 0 for bypass, while module 3 gives three zeros. In the
  // end code case the last curve stops in week 40 instead of 52, which calls for the -1 line. In
  // the pump case the forbidden line holds the very points of the lower curve that was reset.
  const std::vector<Tilfelle> tabell = {
      {"own system, 12-character name, module 0 left out",
       [](Vassdrag& v) {
         // The name has 15 characters and is cut to 12 in the header, FEMTEN_TEGN_. System type
         // -1, set in tre_moduler(), gives EGET; the next case sets 0 and gets TOTAL.
         v.Systemnavn = "FEMTEN_TEGN_XYZ";
         // Number 0 takes a module or pump out of the file even though orden still lists position
         // 3. The counts in the header therefore drop from 3 and 1 to 2 and 0.
         v.modul(3).Modulnr = 0;
         // Module 2 pointed at 3000, which is no longer written. Both links are cleared so that
         // the topology has no link to a missing module, which would make the write fail.
         v.modul(2).StasjonTilModul = 0;
         v.modul(2).FlomTilModul = 0;
         v.pumpe(1).Modulnr = 0;
       },
       {" 'FEMTEN_TEGN_','   EGET ',100,    00,00,00,00,01,01,2020,", "    2,   0,  52,   0,   0,"},
       {" 0003,"}},
      {"whole system", [](Vassdrag& v) { v.Systemtype = 0; }, {" 'RUNDTUR     ','   TOTAL',100,"}, {}},
      {"module numbers of the topology line",
       [](Vassdrag&) {},
       {" 02000,    0,02000," + std::string(68, ' ') + "' * Modulnr; Stasjonstapping, Forbitapping, Flom      '",
        "     0,    0,    0,"},
       {}},
      {"no PQ curves: one head with 0 and 0.0",
       [](Vassdrag& v) { FrigiModulPQKurver(v.modul(3).PQKurver); },
       {"    0,  0.0000," + std::string(72, ' ') + "' * Ant. pkt prod./vassforingskurve, Midlere energiekvivalent'"},
       {}},
      {"last curve ends in week 40: end code -1",
       [](Vassdrag& v) { v.modul(2).PQKurver(1).SisteUke = 40; },
       {"   -1,  0.0000," + std::string(72, ' ') + "' * Sluttkode for prod./vassforingskurve;"},
       {}},
      {"pump without lower curve: head with 0 points and no points line",
       [](Vassdrag& v) { v.pumpe(1).NedreKurve.reset(); },
       {" 02000,   0," + std::string(76, ' ') + "' * Modulnr det pumpes fra, Ant. pkt ref.kurve til magasin       '"},
       {"   1,   10.00,  52,   15.00,"}},
      {"before version 100: internal numbers in topology and pump lines",
       [](Vassdrag& v) {
         // Below version 100 the links come from the internal number fields, which tre_moduler()
         // leaves unset, so they are filled here. The module number fields still hold 2000 and
         // 1203, and the forbidden beginning " 02000," shows that they are not used.
         v.Versjon = 60;
         v.modul(1).StasjonTil = 2;
         v.pumpe(1).TilkobletIntern = 2;
         v.pumpe(1).TilIntern = 1;
         v.pumpe(1).FraIntern = 2;
       },
       {"    2,   0,   0," + b71 + "' * Lopenr. magasin; Stasjonstapping, Forbitapping, Flom    '",
        "    2,   15.50,   10.00,   20.00,    8.00,   25.00,     ' * Int.nr tilkoblingsmodul pumpe,",
        "    1,   2," + std::string(76, ' ') + "' * Int.nr magasin det pumpes til, Ant. pkt ref.kurve til magasin'"},
       {" 02000,"}},
      {"buffer mark without values block",
       [](Vassdrag& v) {
         // With a count of 1 the mark line ends in 0 and a dummy line follows instead of values.
         // Module 1 keeps its four values, so the same file also holds the form with a block, "6,
         // 4, 1".
         v.modul(2).AntBufferverdier = 1;
         v.modul(2).Bufferverdier.allocate_extents({1});
       },
       {"    6,   1,   0," + b71 + "' * Restriksjonstype BUFFERMAGASIN, Dummy, Dummy'",
        "    0," + std::string(81, ' ') + "' * Dummy'",
        "    6,   4,   1,"},
       {"    6,   1,   1,"}},
  };
  for (const auto& t : tabell) {
    SCOPED_TRACE(t.hva);
    TempDir dir;
    // The network and the folder are built anew for each case, so a change made by one endre
    // cannot reach the next.
    Vassdrag v = tre_moduler();
    t.endre(v);
    const std::vector<std::int32_t> orden{1, 2, 3};
    // This name already ends in .DETD and the file is read back under the same name, so the
    // extension must not be added twice.
    ASSERT_EQ(SkrivDetdVassdrag(dir.file("L.DETD"), v, orden), 0);
    const auto l = fillinjer(dir.file("L.DETD"));
    for (const auto& s : t.linjer_som_finnes) EXPECT_TRUE(har_linje_som_starter(l, s)) << s;
    for (const auto& s : t.linjer_som_mangler) EXPECT_FALSE(har_linje_som_starter(l, s)) << s;
  }
  // The test mode level lives outside this test, so it is put back for the tests that run
  // afterwards.
  reset_test_mode_level();
}

TEST(DetdWriter, FormaterTopologiWritesFiveDigitsOrBlanks) {
  std::string s;
  // The text is 19 characters long, 7 + 6 + 6, and the return value 20 is the next position
  // counted from 1. A number other than 0 is padded with zeros to five digits, so 7 becomes 00007,
  // while 0 is padded with blanks.
  EXPECT_EQ(FormaterTopologi(s, 1203, 0, 7), 20);
  EXPECT_EQ(s, " 01203,    0,00007,");
}

TEST(DetdWriter, TopologyCheckOrdersUpstreamFirst) {
  Vassdrag v = tre_moduler();
  // Station discharge of 1203 goes to 2000, and 3000 sends its spill to 1203.
  v.modul(3).FlomTilModul = 1203;
  // Without clearing these links, 1203 -> 2000 -> 3000 -> 1203 would be a cycle. What remains is
  // 3000 -> 1203 -> 2000.
  v.modul(2).StasjonTilModul = 0;
  v.modul(2).FlomTilModul = 0;
  std::vector<std::int32_t> orden;
  ASSERT_EQ(update_discharge_strategy(v, &orden), 0);
  // The order holds internal numbers, not module numbers: 3 is 3000, 1 is 1203 and 2 is 2000. A
  // module comes before the one it discharges to.
  EXPECT_EQ(orden, (std::vector<std::int32_t>{3, 1, 2}));
}

TEST(DetdWriter, FailuresLeaveTheOldFileUntouched) {
  struct Tilfelle {
    const char* hva;
    std::function<void(Vassdrag&)> endre;
    std::string i_melding;
  };
  // The cycle case closes the chain 1203 -> 2000 -> 3000 -> 1203, and a module linked to itself is
  // reported as a cycle too. The coupling code case expects the message to name the module in its
  // five-digit form, 02000.
  const std::vector<Tilfelle> tabell = {
      {"link to a missing module", [](Vassdrag& v) { v.modul(1).ForbiTilModul = 7777; }, "module 7777"},
      {"pump from a missing module", [](Vassdrag& v) { v.pumpe(1).FraModul = 8888; }, "8888"},
      {"cycle", [](Vassdrag& v) { v.modul(3).StasjonTilModul = 1203; }, "cycle"},
      {"self link", [](Vassdrag& v) { v.modul(2).ForbiTilModul = 2000; }, "cycle"},
      {"coupling code 150", [](Vassdrag& v) { v.modul(2).KoblingKode = 150; }, "02000"},
  };
  for (const auto& t : tabell) {
    SCOPED_TRACE(t.hva);
    TempDir dir;
    write_file(dir.file("OLD.DETD"), "old contents\n");
    Vassdrag v = tre_moduler();
    t.endre(v);
    const std::vector<std::int32_t> orden{1, 2, 3};
    int st = 0;
    // The status is brought out through the captured st, since stdout_of returns the printed text.
    const std::string ut = stdout_of([&] { st = SkrivDetdVassdrag(dir.file("OLD"), v, orden); });
    EXPECT_NE(st, 0);
    EXPECT_NE(ut.find(t.i_melding), std::string::npos) << ut;
    EXPECT_EQ(read_file(dir.file("OLD.DETD")), "old contents\n");
    // One entry means that only the old file is left, so a failed write must also remove any
    // temporary file in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  }
}

TEST(DetdWriter, TopologyFailurePrintsTheTwoLines) {
  TempDir dir;
  Vassdrag v = tre_moduler();
  v.modul(3).StasjonTilModul = 1203;
  const std::vector<std::int32_t> orden{1, 2, 3};
  int st = 0;
  const std::string ut = stdout_of([&] { st = SkrivDetdVassdrag(dir.file("X"), v, orden); });
  // An inconsistent topology gives exactly 1, while the other failure tests only ask for a status
  // other than 0.
  EXPECT_EQ(st, 1);
  // The message shows the full target name with .DETD added, although the call passed only X.
  EXPECT_NE(ut.find("ERROR: Inconsistent module data.\n Cannot write to DETD file " + dir.file("X.DETD")),
            std::string::npos)
      << ut;
  EXPECT_FALSE(std::filesystem::exists(dir.file("X.DETD")));
}

TEST(DetdWriter, UnwritableTargetsGiveNonZeroStatus) {
  TempDir dir;
  Vassdrag v = tre_moduler();
  const std::vector<std::int32_t> orden{1, 2, 3};
  // A folder that does not exist: nothing can be opened.
  int st = 0;
  // The writer is expected to fail here and not to create the missing folders; the entry count
  // further down would reveal a new NO folder.
  std::string ut = stdout_of([&] { st = SkrivDetdVassdrag(dir.file("NO/SUCH/F.DETD"), v, orden); });
  EXPECT_NE(st, 0);
  EXPECT_NE(ut.find("Feil ved aapning av fil med detaljert vannk. beskr."), std::string::npos) << ut;
  // A target that cannot be replaced (a folder holding a file): the written
  // temporary file is removed and the folder stays.
  std::filesystem::create_directory(dir.file("D.DETD"));
  write_file(dir.file("D.DETD/keep"), "x");
  ut = stdout_of([&] { st = SkrivDetdVassdrag(dir.file("D.DETD"), v, orden); });
  EXPECT_NE(st, 0);
  EXPECT_EQ(read_file(dir.file("D.DETD/keep")), "x");
  // Only D.DETD may be left in the folder, which shows that the temporary file is gone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  // A read-only folder (not enforced for the superuser).
  if (::geteuid() != 0) {
    std::filesystem::create_directory(dir.file("RO"));
    write_file(dir.file("RO/F.DETD"), "old\n");
    // Read and execute are kept so that the old file can still be opened and compared below.
    // Without write permission on the folder no new file can be made in it, but the existing file
    // itself could still be overwritten in place. The expected failure thus also shows that the
    // writer does not fall back to that.
    std::filesystem::permissions(dir.file("RO"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::replace);
    ut = stdout_of([&] { st = SkrivDetdVassdrag(dir.file("RO/F.DETD"), v, orden); });
    EXPECT_NE(st, 0);
    EXPECT_EQ(read_file(dir.file("RO/F.DETD")), "old\n");
    // Write permission is given back so that the folder's contents can be deleted again.
    std::filesystem::permissions(dir.file("RO"), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
  }
}

}  // namespace
}  // namespace vardolin::test
