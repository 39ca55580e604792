// Shared set-up of the aggregate-result tests: fresh HDF5 layers, module
// state and currency per test, a temporary folder, the fixture load-period
// definition (3 accumulated, 5 sequential periods) and a runner for the
// outside reader /usr/bin/python3 with h5py.
#pragma once

#include "series/periods/prisavsnitt.hpp"
#include "support/stdout_capture.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vardolin::test {

class EnmresTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_all(); }
  void TearDown() override { reset_all(); }
  std::string file(const char* name) const { return dir_.file(name); }

 private:
  static void reset_all();
  TempDir dir_;
};

// A definition with the given hours of the accumulated periods, hours of the
// sequential periods and the accumulated period of each sequential one; the
// sequential periods follow one another from hour 1 of the week, and the
// day tables are filled from that sequence.
Prisavsnitt make_definition(const std::vector<std::int32_t>& hours, const std::vector<std::int32_t>& seq_hours,
                            const std::vector<std::int32_t>& map);

// The fixture: NPENM 3 (40, 40, 88 hours), NPENM_U 5 (20, 20, 40, 22, 66
// hours), periods (1, 1, 2, 3, 3), so the weights are (.5, .5, 1, .25, .75).
Prisavsnitt fixture_definition();

// True when /usr/bin/python3 can import h5py.
bool python_has_h5py();

// Standard output of `/usr/bin/python3 -c <script> <args...>` (error output
// appended after a line "--stderr--" when the exit status is not 0).
std::string run_python(const std::string& script, const std::vector<std::string>& args);

}  // namespace vardolin::test
