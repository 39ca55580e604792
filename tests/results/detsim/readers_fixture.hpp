// Shared set-up of the detailed-result reader tests: the writers' fixture
// plus the readers' state reset, a created and closed file, and week blocks
// whose every value is given by a function of the section's own names.
#pragma once

#include "detsim_fixture.hpp"
#include "h5/read/h5_read_layer.hpp"
#include "results/detsim/detsim_layout.hpp"
#include "results/detsim/detsim_readers.hpp"
#include "results/detsim/detsim_series.hpp"
#include "results/enmres/resseries_tables.hpp"
#include "week_block.hpp"

#include <functional>

namespace vardolin::test {

class DetsimReaders : public DetsimTest {
 protected:
  void SetUp() override {
    DetsimTest::SetUp();
    reset_detsimres_readers();
  }
  void TearDown() override {
    reset_detsimres_readers();
    DetsimTest::TearDown();
  }
  // Every module state back to its start (a fresh case of a table).
  void reset_everything() {
    DetsimTest::TearDown();
    DetsimTest::SetUp();
    reset_detsimres_readers();
  }
  // Closes every file of the reading layer (the next read opens it again).
  static void reset_h5_read_layer_only() { reset_h5_read_layer(); }
  // Creates the file of the watercourse and (with `close`) closes it for
  // writing.
  static void create(Watercourse& w, bool close = true) {
    resseries_alloc(w.periods, 1);
    ASSERT_EQ(detsimres_create(w.description()), 0);
    if (close) detsimres_close(1);
  }
};

}  // namespace vardolin::test
