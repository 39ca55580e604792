// The twelve aggregate series read back into per-period values: the
// fixture run's stored values come back for every series, period, week and
// year (the expansion's weights of a period add up to 1, and the mean of a
// repeated value is that value).
#include "../enmres/enmres_run.hpp"
#include "../writers/writers_fixture.hpp"
#include "results/enmres/enmres_results.hpp"
#include "results/enmres/enmres_state.hpp"
#include "results/getters/aggregate_readback.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vardolin::test {
namespace {

TEST_F(WritersTest, AggregateSeriesComeBackAsStored) {
  SKIP_WITHOUT_H5PY();
  const std::string f = file("ENMRES.h5");
  int create = -1, error = -1;
  ASSERT_EQ(run_fixture(f, 3, 0, create, error), 0);
  for (int year = 1; year <= kNsim; ++year) {
    SCOPED_TRACE(year);
    PArray<float, 3> values;
    values.allocate_bounds({1, 1, kJstart}, {12, 3, kJslutt});
    int status = 0;
    enmres_read_back_aggregates(f, 3, kJstart, kJslutt, values, year, status);
    EXPECT_EQ(status, 0);
    for (int id = 1; id <= 12; ++id)
      for (int w = kJstart; w <= kJslutt; ++w)
        for (int p = 1; p <= 3; ++p)
          EXPECT_FLOAT_EQ(values(id, p, w), fixture_value(p, w, year, id)) << id << " " << w << " " << p;
  }
  enmres_close(f);
}

TEST_F(WritersTest, AggregateReadBackRefusesAnArrayThatDoesNotCoverTheWeeks) {
  PArray<float, 3> values;
  values.allocate_bounds({1, 1, kJstart}, {12, 3, kJstart});
  values(1, 1, kJstart) = 7.0F;
  int status = 0;
  enmres_read_back_aggregates(file("none.h5"), 3, kJstart, kJslutt, values, 1, status);
  EXPECT_EQ(status, 3);
  EXPECT_EQ(values(1, 1, kJstart), 7.0F);
}

}  // namespace
}  // namespace vardolin::test
