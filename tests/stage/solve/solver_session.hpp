// The solver session of the stage-solve tests, over the LP layer the test
// program links (the COIN-OR layer, or the second layer when
// VARDOLIN_TEST_CPLEX is set): every test starts with a fresh layer and
// bridge and an open solver, and closes and resets them at its end.
#pragma once

#include <gtest/gtest.h>

#include "lp/bridge/bridge.hpp"
#ifdef VARDOLIN_TEST_CPLEX
#include "lp/cplex/cplex_layer.hpp"
#else
#include "lp/coin/coin_layers.hpp"
#endif

namespace vardolin::test {

// Resets the linked LP layer's state.
inline void reset_layer() {
#ifdef VARDOLIN_TEST_CPLEX
  reset_cplex_layer();
#else
  reset_clp_layer();
#endif
}

class SolverSession : public testing::Test {
 protected:
  void SetUp() override {
    reset_layer();
    reset_solver_bridge();
    ASSERT_EQ(AAPNE_LPLOSER(""), 0);
  }
  void TearDown() override {
    LUKK_LPLOSER();
    reset_layer();
    reset_solver_bridge();
  }
};

}  // namespace vardolin::test
