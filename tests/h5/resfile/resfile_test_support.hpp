// Shared set-up of the result-file interface tests: fresh layers and a
// temporary folder per test, the console lines of a call, and what h5dump
// (an outside reader) shows of a written file, parsed into values.
#pragma once

#include "h5/read/h5_read_layer.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "support/h5dump_run.hpp"
#include "support/stdout_capture.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vardolin::test {

class ResfileTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_all(); }
  void TearDown() override { reset_all(); }
  std::string file(const char* name) const { return dir_.file(name); }
  const TempDir& dir() const { return dir_; }

 private:
  static void reset_all() {
    reset_h5_write_layer();
    reset_h5_read_layer();
    reset_resfile_state();
  }
  TempDir dir_;
};

// Lines of a text (without their line ends).
std::vector<std::string> lines_of(const std::string& text);
// How many lines contain `part`.
int count_lines_with(const std::string& text, const std::string& part);


// Extents of the dataset's dataspace as h5dump lists them (slowest first);
// empty when the dataset is missing.
std::vector<long long> dump_extents(const std::string& path, const std::string& dataset);

// Every number of the dataset's data, in h5dump's order (slowest dimension
// first), index prefixes removed.
std::vector<double> dump_values(const std::string& path, const std::string& dataset);

// The text value(s) of a string attribute as h5dump shows them (quotes
// removed, padding kept); empty when missing.
std::vector<std::string> dump_attribute_texts(const std::string& path, const std::string& object,
                                              const std::string& attribute);

// Names of the attributes of an object, in h5dump's order.
std::vector<std::string> dump_attribute_names(const std::string& path, const std::string& object);

// A compound member: its name and the start of its type ("H5T_STRING",
// "H5T_IEEE_F32LE", "H5T_STD_I32LE", ...).
struct DumpMember {
  std::string name;
  std::string type;
  friend bool operator==(const DumpMember&, const DumpMember&) = default;
};
std::vector<DumpMember> dump_members(const std::string& path, const std::string& dataset);

}  // namespace vardolin::test
