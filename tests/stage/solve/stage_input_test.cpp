// The stage solve over a stage made by ByggStegLP: a one-producer week
// (module 1 sells its energy at 30, discount 0.5; segment energies 250 and
// 200 MWh per Mm3, capacities 2 + 2 Mm3 in period 1 and 4 + 4 in period 2;
// 6 Mm3 available, end volume 1..9 with 1 Mm3 more below at a cost of 10)
// with three cuts on node 1's end content c (volume minus breach):
//   1: alpha + 5 c >= 10,   2: alpha + 20 c >= 100,   3: alpha + c >= 0.
// By hand: every Mm3 through the first segments earns 250 x 15 = 3750, far
// above any water value, so all 6 Mm3 go (2 in period 1, 4 in period 2) and
// c = 0; cut 2 binds: 100 - 1500 x 15 + 10 = -22390. Started from cut 1
// (alpha = 10), cut 2 is violated by 90 and enters. One more Mm3 would go
// through a second segment: the start-volume gradient is -200 x 15 = -3000.
#include <gtest/gtest.h>

#include <vector>

#include "stage/lpbuild/breach_columns.hpp"
#include "stage/solve/stage_input.hpp"
#include "stage/solve/solver_session.hpp"
#include "stage/stage_fixture.hpp"
#include "stage/stage_input_fixture.hpp"

namespace vardolin {
namespace {

// Module 1 (producing) and module 2 (idle, not linked), two load periods,
// one sale step per period.
struct Week : test::TomodulSteg {
  Week() {
    en_produsent();
  }
};

class BuiltStageSolve : public test::SolverSession {};

TEST_F(BuiltStageSolve, LazyCutsOnTheBuiltStageReachTheHandSolvedOptimum) {
  Week w;
  const Steginndata in = w.inn();
  Stegkontekst ctx;
  Kolonneinfo info;
  StegLP bygg;
  ASSERT_EQ(ByggStegLP(ctx, info, in, bygg), kStegOk);
  StegLPTilleggsrader rader(ctx, in, bygg, nullptr);
  std::vector<std::int32_t> enhetskol;
  LPSolInn d;
  ASSERT_EQ(fyll_lpsol_inn(ctx, info, in, bygg, rader, enhetskol, d), 0);
  const std::vector<float> last = {0.0F, 0.0F};
  const std::vector<double> tilsig = {0.0, 0.0};
  std::vector<double> start = {6.0, 2.0};
  const std::vector<double> koef = {5.0, 0.0, 20.0, 0.0, 1.0, 0.0};
  const std::vector<double> konst = {10.0, 100.0, 0.0};
  std::vector<std::int32_t> aktivitet = {10, 10, 10};
  d.radkapasitet = 20;
  d.lastperiode = last;
  d.tilsig = tilsig;
  d.startvolum = start;
  d.antkut = 3;
  d.L = 2;
  d.koef = koef;
  d.konst1 = konst;
  d.aktivitet = aktivitet;
  d.tillegg = &rader;

  LPModell lp;
  INIT_LPMODELL(lp, 20, bygg.antkol, 100, 0);
  std::vector<int> radkart;
  LPSolTilstand st;
  std::vector<double> end(2), lastdual(2), volgrad(2), tg(1), eg(1);
  auto solve = [&](LPSolFlagg& f, std::int32_t& s) {
    LPSolUt ut;
    ut.sluttvolum = end;
    ut.lastdual = lastdual;
    ut.volumgrad = volgrad;
    ut.tilsiggrad = tg;
    ut.enhetgrad = eg;
    const int status = LPSol(st, lp, radkart, d, f, LPSolParametre{}, s, ut);
    EXPECT_EQ(status, 0);
    return ut;
  };
  LPSolFlagg f;
  f.nytt_problem = true;
  f.kuttdata = true;
  std::int32_t s = 1;
  const LPSolUt ut = solve(f, s);
  EXPECT_NEAR(ut.objektiv, -22390.0, 1e-3);
  EXPECT_NEAR(ut.fremtidig, 100.0, 1e-6);
  EXPECT_NEAR(ut.umiddelbar, -22490.0, 1e-3);
  EXPECT_EQ(ut.iterasjoner, 2);
  EXPECT_NEAR(end[0], 0.0, 1e-6);  // volume 1 less the breach 1
  EXPECT_EQ(s, 2);
  EXPECT_EQ(aktivitet, (std::vector<std::int32_t>{10, 11, 10}));
  std::vector<int> cuts;
  for (int r = 1; r <= lp.nrow; ++r)
    if (radkart[static_cast<std::size_t>(r - 1)] < 0) cuts.push_back(-radkart[static_cast<std::size_t>(r - 1)]);
  EXPECT_EQ(cuts, (std::vector<int>{1, 2}));
  EXPECT_NEAR(volgrad[0], -3000.0, 1e-3);

  // The gradient against differences of stage values (right-hand sides
  // only; the cut rows stay). The first segments are just full, so the
  // value has a kink here: one Mm3 less costs 3750, one more earns 3000, and
  // the dual gives the side of the second segments.
  const double h = 0.01;
  double v[2];
  for (int k = 0; k < 2; ++k) {
    start[0] = 6.0 + (k == 0 ? h : -h);
    LPSolFlagg g;
    g.hs_endret = true;
    std::int32_t s2 = 0;
    v[k] = solve(g, s2).objektiv;
  }
  EXPECT_NEAR((v[0] - ut.objektiv) / h, volgrad[0], 1e-3);
  EXPECT_NEAR((ut.objektiv - v[1]) / h, -3750.0, 1e-3);
}

}  // namespace
}  // namespace vardolin
