// The whole lock-step SDDP on the one-reservoir Clp stage under a Markov
// chain of price levels, against the extensive-form LP of the same case
// that the test builds and solves itself: every backward cost stays at or
// below the optimum, every forward cost (the exact expectation over all
// price paths) at or above it, and both end at it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "e2e_fixture.hpp"
#include "markov_fixture.hpp"
#include "support/stdout_capture.hpp"
#include "tree_lp.hpp"

namespace vardolin {
namespace {

using test::Markovrad;

class MarkovChain : public testing::TestWithParam<Markovrad> {
 protected:
  void SetUp() override {
    reset_clp_layer();
    reset_solver_bridge();
    reset_mpi_prosess();
  }
  void TearDown() override {
    LUKK_LPLOSER();
    reset_clp_layer();
    reset_solver_bridge();
    reset_forlengsdata();
  }
};

TEST_P(MarkovChain, LockStepBoundsMeetTheExtensiveForm) {
  const Markovrad& rad = GetParam();
  test::Markovtilfelle m(test::markov_grunnlag(rad), rad.kjede, rad.baner);
  ASSERT_EQ(m.feil, "");
  ASSERT_EQ(AAPNE_LPLOSER(""), 0);
  int status = -1;
  const double z = test::markov_tree_optimum(m, 30.0, status);
  ASSERT_EQ(status, 0);
  LUKK_LPLOSER();
  reset_clp_layer();
  reset_solver_bridge();

  test::EndeTilEnde e(m.data, 30.0, rad.baner * 14);
  m.kobl(e.m, e.b);
  SDDPParametre.STAITER = 12;
  SDDPParametre.MINITER = 2;
  SDDPParametre.FKONV = 0.0f;
  (void)test::stdout_of([&] { e.kjor(false); });
  ASSERT_FALSE(trace_has_error()) << trace_errors().text(1);
  ASSERT_FALSE(e.fkost.empty());
  const double slakk = 1e-9 * std::abs(z);
  for (std::size_t i = 0; i < e.kkost.size(); ++i) EXPECT_LE(e.kkost[i], z + slakk) << "sweep " << i;
  for (std::size_t i = 0; i < e.fkost.size(); ++i) EXPECT_GE(e.fkost[i], z - slakk) << "pass " << i;
  EXPECT_NEAR(e.kkost[e.fkost.size()], z, 1e-6 * std::abs(z));
  EXPECT_NEAR(e.fkost.back(), z, 1e-6 * std::abs(z));
}

INSTANTIATE_TEST_SUITE_P(Chains, MarkovChain, testing::ValuesIn(test::markovrader()),
                         [](const testing::TestParamInfo<Markovrad>& i) { return std::string(i.param.navn); });

}  // namespace
}  // namespace vardolin
