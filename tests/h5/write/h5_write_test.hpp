// Shared set-up of the writing-layer tests: fresh layers and a temporary
// folder per test, the console lines of a call, a look at a written file
// through the HDF5 library, h5dump's view of a file, and arrays of counting
// values to write.
#pragma once

#include "h5/read/h5_read_layer.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "support/stdout_capture.hpp"
#include "support/temp_dir.hpp"
#include "util/arrays/parray.hpp"

#include <gtest/gtest.h>
#include <hdf5.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vardolin::test {

// An array of the given extents holding first, first + 1, ... in storage
// order.
template <class T, int N>
PArray<T, N> counting(const typename PArray<T, N>::Bounds& extents, T first = T(1)) {
  PArray<T, N> a;
  a.allocate_extents(extents);
  T v = first;
  for (auto& x : a) x = v++;
  return a;
}

class H5WriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_h5_write_layer();
    reset_h5_read_layer();
  }
  void TearDown() override {
    reset_h5_write_layer();
    reset_h5_read_layer();
    // Every identifier the layers opened is closed again, on every path.
    EXPECT_EQ(H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL), 0);
  }
  std::string file(const char* name) const { return dir_.file(name); }

 private:
  TempDir dir_;
};

// A file opened read-only straight through the library, for looking at what
// the layer wrote (C order: slowest dimension first).
class RawFile {
 public:
  explicit RawFile(const std::string& path);
  ~RawFile();
  RawFile(const RawFile&) = delete;
  RawFile& operator=(const RawFile&) = delete;
  hid_t id() const { return file_; }
  bool exists(const std::string& path) const;
  // Dataset shape in the library's order; empty when missing.
  std::vector<hsize_t> shape(const std::string& path) const;
  // Class and size of the dataset's element type.
  H5T_class_t type_class(const std::string& path) const;
  std::size_t type_size(const std::string& path) const;
  // Compound members in order: name, offset, class, size.
  struct Member {
    std::string name;
    std::size_t offset;
    H5T_class_t type_class;
    std::size_t size;
  };
  std::vector<Member> members(const std::string& path) const;
  std::vector<double> doubles(const std::string& path) const;
  // Attribute names of an object, in name order.
  std::vector<std::string> attribute_names(const std::string& object) const;
  // A text attribute as stored (size, padding kept), its dataspace rank and
  // extent.
  struct TextAttribute {
    std::string value;
    int rank = -1;
    hsize_t extent = 0;
    H5T_str_t pad = H5T_STR_ERROR;
  };
  TextAttribute text_attribute(const std::string& object, const std::string& name) const;

 private:
  hid_t file_ = -1;
};

// Standard output of `h5dump <args> <file>` run through posix_spawn.
std::string h5dump(const std::vector<std::string>& args, const std::string& path);

// Writes a dataset straight through the library (C-order dims).
void raw_doubles(const std::string& path, const std::string& dataset, const std::vector<hsize_t>& dims,
                 const std::vector<double>& values);

}  // namespace vardolin::test
