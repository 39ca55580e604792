// A fresh layer and bridge with the solvers opened, closed again after the
// case: the set-up of the tests that solve through the COIN-OR layer.
#pragma once

#include <gtest/gtest.h>

#include "lp/bridge/bridge.hpp"
#include "lp/coin/coin_layers.hpp"
#include "util/trace/trace.hpp"

namespace vardolin::test {

class OpenClpLayer : public testing::Test {
 protected:
  void SetUp() override {
    reset_clp_layer();
    reset_solver_bridge();
    trace_init();
    ASSERT_EQ(AAPNE_LPLOSER(""), 0);
  }
  void TearDown() override {
    LUKK_LPLOSER();
    reset_clp_layer();
  }
};

}  // namespace vardolin::test
