// Writes small HDF5 fixture files for the reading-layer tests, straight
// through the HDF5 C library (dimensions in C order, slowest first).
#pragma once

#include <hdf5.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vardolin::test {

class H5FixtureFile {
 public:
  explicit H5FixtureFile(const std::string& path);
  ~H5FixtureFile();
  H5FixtureFile(const H5FixtureFile&) = delete;
  H5FixtureFile& operator=(const H5FixtureFile&) = delete;

  hid_t id() const { return file_; }
  // Creates the group and any missing parents.
  void group(const std::string& path);
  // A dataset of `file_type` with C-order `dims` (empty: scalar) from `data`
  // given in `memory_type`; parents are created.
  void dataset(const std::string& path, hid_t file_type, hid_t memory_type, const std::vector<hsize_t>& dims,
               const void* data);
  void doubles(const std::string& path, const std::vector<hsize_t>& dims, const std::vector<double>& v) {
    dataset(path, H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, dims, v.data());
  }
  void floats(const std::string& path, const std::vector<hsize_t>& dims, const std::vector<float>& v) {
    dataset(path, H5T_IEEE_F32LE, H5T_NATIVE_FLOAT, dims, v.data());
  }
  void ints(const std::string& path, const std::vector<hsize_t>& dims, const std::vector<std::int32_t>& v) {
    dataset(path, H5T_STD_I32LE, H5T_NATIVE_INT32, dims, v.data());
  }
  void int64s(const std::string& path, const std::vector<hsize_t>& dims, const std::vector<std::int64_t>& v) {
    dataset(path, H5T_STD_I64LE, H5T_NATIVE_INT64, dims, v.data());
  }
  // 8-byte integers with the 1 x 1 array element type of the writing layer.
  void int8_array_type(const std::string& path, const std::vector<std::int64_t>& v);
  // Fixed-length string dataset (one string per element).
  void strings(const std::string& path, const std::vector<std::string>& v, std::size_t width);
  // String attribute, fixed length (pad: H5T_STR_NULLTERM, NULLPAD or
  // SPACEPAD) or variable length (variable = true).
  void text_attribute(const std::string& object, const std::string& name, const std::string& value,
                      H5T_str_t pad = H5T_STR_NULLTERM, bool variable = false);
  // Scalar numeric attribute stored as `file_type`.
  void number_attribute(const std::string& object, const std::string& name, double value, hid_t file_type);
  // A named datatype (not a group or dataset).
  void named_type(const std::string& path);

 private:
  hid_t file_ = -1;
  hid_t lcpl_ = -1;
};

}  // namespace vardolin::test
