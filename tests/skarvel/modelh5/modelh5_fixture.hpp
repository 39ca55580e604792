// Shared set-up of the model.h5 writer tests: a temporary working folder
// that the standard file names point at, fresh HDF5, result-file and series
// layers, and the python3 h5py reader that checks the written bytes from
// outside.
#pragma once

#include "config/environment/environment.hpp"
#include "support/stdout_capture.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vardolin::test {

class ModelH5Test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  static void reset_layers();
  std::string model() const { return Standardfilnavn.model; }

  TempDir dir_{true};
  StandardfilnavnRecord saved_;
};

// Runs a python3 h5py script on model.h5 (the file is argv[1], `f` the open
// file); its standard output, or empty when python3 or h5py is missing.
std::string h5py(const std::string& file, const std::string& script);

}  // namespace vardolin::test
