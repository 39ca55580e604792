// Shared set-up of the reading-layer tests: a fresh layer and a temporary
// folder per test, and a way to see the console lines of a call.
#pragma once

#include "h5/read/h5_read_layer.hpp"
#include "h5_fixture.hpp"
#include "support/stdout_capture.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vardolin::test {

class H5ReadTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_h5_read_layer(); }
  void TearDown() override { reset_h5_read_layer(); }
  std::string file(const char* name) const { return dir_.file(name); }

 private:
  TempDir dir_;
};

}  // namespace vardolin::test
