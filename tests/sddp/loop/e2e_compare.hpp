// Comparing a multi-process run of the end-to-end fixture with the same
// fixture run by one process alone.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "e2e_fixture.hpp"
#include "support/mpi_test.hpp"

namespace vardolin::test {

// a and b agree entry by entry within 1e-9 relative (absolute below 1); a
// failure names `what`, the entry and this process.
inline void expect_close(const std::vector<double>& a, const std::vector<double>& b, const char* what) {
  ASSERT_EQ(a.size(), b.size()) << what << " on process " << mpi_rank();
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_NEAR(a[i], b[i], 1e-9 * std::max(1.0, std::abs(a[i]))) << what << " " << i << " on process " << mpi_rank();
  }
}

// `run` ends with the cut coefficients and constants of every slot and the
// costs of every backward sweep and forward pass of `alone` (expect_close).
inline void expect_same_cuts_and_costs(const EndeTilEnde& run, const EndeTilEnde& alone) {
  expect_close(run.kutt.koef, alone.kutt.koef, "coefficient");
  expect_close(run.kutt.konst, alone.kutt.konst, "constant");
  expect_close(run.kkost, alone.kkost, "K-kost");
  expect_close(run.fkost, alone.fkost, "F-kost");
}

}  // namespace vardolin::test
