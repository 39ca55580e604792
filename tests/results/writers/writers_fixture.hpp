// Shared set-up of the tests of the further result writers and readers:
// every module state reset around each test, and the values of a dataset as
// the outside reader (/usr/bin/python3 with h5py) sees them.
#pragma once

#include "../enmres/enmres_fixture.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vardolin::test {

class WritersTest : public EnmresTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// A dataset read with h5py: its shape as the file lists it (last program
// dimension first) and its values in the program's order (first index
// fastest). Empty shape when the dataset cannot be read.
struct H5pyData {
  std::vector<long> shape;
  std::vector<double> values;
};
H5pyData h5py_values(const std::string& file, const std::string& path);

// The attributes of an object as "name=value" (string attributes: the first
// element) in the file's order.
std::vector<std::string> h5py_attributes(const std::string& file, const std::string& path);

// The members of compound table `path` from describe_file's lines, as
// member name -> values as Python shows them ("[1, 2]"); empty when the
// table is not there. Members are compared by name: their order within a
// kind is the writing layer's.
std::map<std::string, std::string> table_values(const std::vector<std::string>& lines, const std::string& path);

#define SKIP_WITHOUT_H5PY() \
  if (!python_has_h5py()) GTEST_SKIP() << "/usr/bin/python3 has no h5py"

}  // namespace vardolin::test
