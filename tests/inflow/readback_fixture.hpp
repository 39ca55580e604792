// A fitted demo data set for the read-back and stage-inflow tests: model.h5
// with one watercourse of two modules (regulated inflows R1 and R2 in use,
// the discharge series Q linked but not in use), the three series in a
// scenario archive, the hydro input set read and linked, the fit run
// ("TILSIG.SDDP" and "residualstoy.dat" written), and an independent parser
// of the model file's values.
#pragma once

#include <string>
#include <vector>

#include "hydro/hydro_fixture.hpp"
#include "hydro/input/hydro_input.hpp"
#include "inflow/readback/readback.hpp"

namespace vardolin::test {

inline constexpr int kDemoYears = 6;
inline constexpr int kDemoWeeks = 52;
// Week in which R1 has the same inflow in every year (no spread).
inline constexpr int kFlatWeek = 10;

// The numbers of TILSIG.SDDP as written (two series, one season).
struct ModelFileValues {
  std::vector<std::vector<double>> mean;   // [series][week - 1]
  std::vector<std::vector<double>> sd;     // [series][week - 1]
  std::vector<std::vector<double>> lag;    // [row r - 1][c - 1]: z_new_r = e_r + sum_c lag[r][c] z_c
  std::vector<double> prob;                // [alternative - 1]
  std::vector<std::vector<double>> noise;  // [alternative - 1][series]
};

class ReadBackTest : public HydroTest {
 protected:
  // Writes and links the demo data set and fits the model; the test fails
  // when any step does.
  void fit_demo();
  // Read-back arguments for `scenarios` scenarios on historical years 1, 2, ...
  Tilbakelesing arguments(int scenarios, int resstoy = 0);
  // Parses "TILSIG.SDDP" line by line (independent of the model's reader).
  static ModelFileValues parse_model_file();
  // The catalogue row of a series name.
  static int row_of(const std::string& name);

  // Series values [R1, Q, R2][(year - 1) * 52 + week - 1].
  std::vector<std::vector<double>> values_;
  HydroTilsigsvariable inflows_;
  std::vector<std::int32_t> modul_{1, 2};
  std::vector<std::int32_t> regulert_{0, 1, 2};
  std::vector<std::int32_t> uregulert_{0, 0, 0};
  std::vector<std::int32_t> years_;
  std::int32_t ntils_ = 2;
};

}  // namespace vardolin::test
