// The head-correction pair end to end, lock-step on the one-reservoir Clp
// stage with the real work-file and cut-file readers: with no HKORR.SDDP in
// the folder the SDDP runs two passes, the second reads the head-correction
// file the first wrote, no third pass follows, and only the second saves
// KUTT.SDDP; and a run with the run's bound hooks ending with its reports,
// indvan.vln and the short-term model's water-value file.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/temp_dir.hpp"
#include "../loop/e2e_fixture.hpp"
#include "pass_fixture.hpp"
#include "sddp/loop/iteration_loop.hpp"
#include "sddp/loop/lockstep_routines.hpp"
#include "sddp/runhooks/run_hooks.hpp"
#include "util/files/files.hpp"

namespace vardolin {
namespace {

namespace fs = std::filesystem;

// What one pass found and left.
struct PassSeen {
  bool first_of_pair = false;
  bool read_hkorr = false;
  bool hkorr_before = false;
  bool kutt_after = false;
};

TEST(HeadCorrectionPair, SecondPassReadsTheFirstsFileAndAloneSavesTheCuts) {
  test::TempDir dir(true);
  test::EndeTilEnde e(test::seks_uker(), 30.0, 40);
  SDDPParametre.STAITER = 6;
  SDDPParametre.MINITER = 2;
  SDDPParametre.STAITER1 = 3;
  SDDPParametre.MINITER1 = 2;
  SDDPParametre.FKONV = 0.0f;
  e.m.IngenHogde = false;
  e.m.Hogdebryter = true;
  e.m.Kjormodusfiler = KjormodusFiler{};  // the real readers in the folder
  e.b.komm = &e.en;

  SDDPRutiner r;
  sett_laasesteg_rutiner(r, laasesteg_rutiner(e.ld));
  sett_passutdata(r);
  std::vector<PassSeen> passes;
  const auto output = r.SkrivKuttOgRapporter;
  r.SkrivKuttOgRapporter = [&](SDDPTilstand& t) {
    PassSeen p;
    p.first_of_pair = t.Hogdeomkjoring;
    p.read_hkorr = t.BrukerHkorr;
    p.hkorr_before = fs::exists("HKORR.SDDP");
    output(t);
    p.kutt_after = fs::exists("KUTT.SDDP");
    passes.push_back(p);
  };
  SDDPTilstand t;
  testing::internal::CaptureStdout();
  KjorSDDP(e.m, r, t);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_FALSE(trace_has_error()) << trace_errors().text(1);
  EXPECT_EQ(e.status, 0);
  ASSERT_EQ(passes.size(), 2u) << out;
  EXPECT_TRUE(passes[0].first_of_pair);
  EXPECT_FALSE(passes[0].hkorr_before);
  EXPECT_FALSE(passes[0].kutt_after);
  EXPECT_FALSE(passes[1].first_of_pair);
  EXPECT_TRUE(passes[1].hkorr_before);
  EXPECT_TRUE(passes[1].read_hkorr);
  EXPECT_TRUE(passes[1].kutt_after);
  EXPECT_NE(out.find(" VARDOLIN blir kjoert paa nytt med hogdekorreksjon!"), std::string::npos);
  EXPECT_NE(out.find(" Skriver kutt beregna med hogdekorreksjon, kode:"), std::string::npos);
  LUKK_LPLOSER();
  reset_clp_layer();
  reset_solver_bridge();
}

// One pass on two identical deterministic scenarios with every routine and
// hook bound through the run's one-call entry point: the cost summary on the console,
// indvan.vln with module 101 (capacity 60, start 30, nothing left), the
// export of week 12 keeping the last ordinary sweep's two cuts and writing
// tavo-Elv.dat for one module, and the start of the SDDP marked.
TEST(RunHooksEndToEnd, RealRunEndsWithItsReportsAndFiles) {
  test::TempDir dir(true);
  reset_files();
  reset_sluttsimdata();
  OneReservoirData d = test::seks_uker();
  d.scenarier = 2;  // the same weeks twice
  d.pris.insert(d.pris.end(), d.nivaapris.begin(), d.nivaapris.end());
  d.tilsig.insert(d.tilsig.end(), d.stoytilsig.begin(), d.stoytilsig.end());
  test::EndeTilEnde e(d, 30.0, 40);
  SDDPParametre.STAITER = 6;
  SDDPParametre.MINITER = 2;
  SDDPParametre.FKONV = 0.0f;
  e.m.TavoUttak = true;
  e.b.komm = &e.en;
  Sluttsimdata.Klokke = [] { return 7.0; };
  Sluttsimdata.SDDPStart = -1.0;

  // Capacities are kept per module number (101).
  std::vector<float> kapasitet(101, 0.0f);
  kapasitet[100] = 60.0f;
  e.m.Modulkapasitet = kapasitet;
  const std::vector<std::string> navn{"Lake"};
  const std::vector<float> energi{1.0f};
  PArray<std::int32_t, 2> ned;
  ned.allocate_extents({1, 3});
  Kjorekoblinger k;
  k.Modulnavn = navn;
  k.Energiekvivalent = energi;
  k.Nedstrom = &ned;
  k.Omraadefil = "Elv";
  k.Tavovalg = TavoValgpost{-1, 12, 1, 1, 0.0f};
  SDDPRutiner r;
  KobleLaasestegkjoring(k, r, e.ld);

  SDDPTilstand t;
  testing::internal::CaptureStdout();
  KjorSDDP(e.m, r, t);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_FALSE(trace_has_error()) << trace_errors().text(1);
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(Sluttsimdata.SDDPStart, 7.0);
  EXPECT_NE(out.find(" Framkost  : "), std::string::npos) << out;
  EXPECT_NE(out.find("  Midlere simulert sluttmagasin       :"), std::string::npos) << out;
  const std::string indvan = test::slurp("indvan.vln");
  EXPECT_EQ(indvan.rfind("Forste uke i sesongen ;10;\nSiste uke i sesongen ;15;\n", 0), 0u) << indvan;
  // With no end value the optimum leaves no water at the end: water left
  // after week 15 would sell at a positive price in an earlier week, whose
  // release capacity (25 a week) never binds for 30 + 55 units.
  EXPECT_NE(indvan.find("\n101;Lake;60.000;30.000;0.000;"), std::string::npos) << indvan;
  EXPECT_EQ(k.Tavostatus, 0);
  EXPECT_EQ(k.Tavosett.AntOrdinaereKutt, 2);
  const std::string tavo = test::slurp("tavo-Elv.dat");
  ASSERT_EQ(tavo.rfind("TAVO_WATER_VALUES\n", 0), 0u) << tavo;
  std::istringstream in(tavo.substr(tavo.find('\n') + 1));
  std::int32_t N = 0, n = 0;
  in >> N >> n;
  EXPECT_GE(N, 2) << tavo;
  EXPECT_EQ(n, 1) << tavo;
  LUKK_LPLOSER();
  reset_clp_layer();
  reset_solver_bridge();
  reset_sluttsimdata();
}

}  // namespace
}  // namespace vardolin
