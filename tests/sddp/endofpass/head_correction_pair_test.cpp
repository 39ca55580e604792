// The head-correction pair end to end, lock-step on the one-reservoir Clp
// stage with the real work-file and cut-file readers: with no HKORR.SDDP in
// the folder the SDDP runs two passes, the second reads the head-correction
// file the first wrote, no third pass follows, and only the second saves
// KUTT.SDDP.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "../../support/temp_dir.hpp"
#include "../loop/e2e_fixture.hpp"
#include "sddp/loop/iteration_loop.hpp"
#include "sddp/loop/lockstep_routines.hpp"

namespace vardolin {
namespace {

namespace fs = std::filesystem;

// Six deterministic weeks from week 10 (prices and inflows by hand).
OneReservoirData six_weeks() {
  OneReservoirData d;
  d.uker = 6;
  d.forste_uke = 10;
  d.vmax = 60.0;
  d.qmax = 25.0;
  d.nivaapris = {10.0, 30.0, 15.0, 40.0, 20.0, 35.0};
  d.pris = d.nivaapris;
  d.tilsig = {20.0, 5.0, 10.0, 0.0, 15.0, 5.0};
  d.stoytilsig = d.tilsig;
  d.stoyvekt = {1.0};
  return d;
}

// What one pass found and left.
struct PassSeen {
  bool first_of_pair = false;
  bool read_hkorr = false;
  bool hkorr_before = false;
  bool kutt_after = false;
};

TEST(HeadCorrectionPair, SecondPassReadsTheFirstsFileAndAloneSavesTheCuts) {
  test::TempDir dir(true);
  test::EndeTilEnde e(six_weeks(), 30.0, 40);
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

}  // namespace
}  // namespace vardolin
