// HDF5 fixture files for the reading-layer tests.
#include "h5_fixture.hpp"

#include <stdexcept>

namespace vardolin::test {

namespace {
// Builds test files by calling the HDF5 C library directly, independent of the layers under test.
// The constructor truncates or creates the file and prepares a link property list that makes
// missing parent groups, which the group, dataset and named type writers share. The attribute
// writers open an object by path instead, so it must have been created earlier. Checked library
// calls that return a negative value end in an exception naming the call.
void check(long long result, const char* what) {
  if (result < 0) throw std::runtime_error(std::string("fixture: ") + what);
}
}  // namespace

H5FixtureFile::H5FixtureFile(const std::string& path) {
  file_ = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
  check(file_, "H5Fcreate");
  lcpl_ = H5Pcreate(H5P_LINK_CREATE);
  H5Pset_create_intermediate_group(lcpl_, 1);
}

// HDF5 by default keeps a file open while ids of its objects remain open, so each writer has to
// release its own ids for this close to take effect.
H5FixtureFile::~H5FixtureFile() {
  if (lcpl_ >= 0) H5Pclose(lcpl_);
  if (file_ >= 0) H5Fclose(file_);
}

void H5FixtureFile::group(const std::string& path) {
  const hid_t g = H5Gcreate2(file_, path.c_str(), lcpl_, H5P_DEFAULT, H5P_DEFAULT);
  check(g, "H5Gcreate");
  H5Gclose(g);
}

void H5FixtureFile::dataset(const std::string& path, hid_t file_type, hid_t memory_type,
                            const std::vector<hsize_t>& dims, const void* data) {
  const hid_t space = dims.empty() ? H5Screate(H5S_SCALAR)
                                   : H5Screate_simple(static_cast<int>(dims.size()), dims.data(), nullptr);
  const hid_t ds = H5Dcreate2(file_, path.c_str(), file_type, space, lcpl_, H5P_DEFAULT, H5P_DEFAULT);
  check(ds, "H5Dcreate");
  // Null data leaves the dataset created but unwritten.
  if (data != nullptr) check(H5Dwrite(ds, memory_type, H5S_ALL, H5S_ALL, H5P_DEFAULT, data), "H5Dwrite");
  H5Dclose(ds);
  H5Sclose(space);
}

void H5FixtureFile::int8_array_type(const std::string& path, const std::vector<std::int64_t>& v) {
  const hsize_t one[2] = {1, 1};
  // The element type is itself a 1 x 1 array of one 8-byte integer, so the plain vector already
  // has the memory layout that the write expects.
  const hid_t type = H5Tarray_create2(H5T_STD_I64LE, 2, one);
  dataset(path, type, type, {v.size()}, v.data());
  H5Tclose(type);
}

void H5FixtureFile::strings(const std::string& path, const std::vector<std::string>& v, std::size_t width) {
  std::vector<char> buf(v.size() * width, '\0');
  // Copies at most width characters and adds no terminator. With width 4, "ab" is filled up by the
  // zeroed buffer and "abcdef" is stored as "abcd".
  for (std::size_t i = 0; i < v.size(); ++i) v[i].copy(buf.data() + i * width, width);
  const hid_t type = H5Tcopy(H5T_C_S1);
  H5Tset_size(type, width);
  H5Tset_strpad(type, H5T_STR_NULLPAD);
  dataset(path, type, type, {v.size()}, buf.data());
  H5Tclose(type);
}

void H5FixtureFile::text_attribute(const std::string& object, const std::string& name, const std::string& value,
                                   H5T_str_t pad, bool variable) {
  const hid_t obj = H5Oopen(file_, object.c_str(), H5P_DEFAULT);
  check(obj, "H5Oopen");
  const hid_t type = H5Tcopy(H5T_C_S1);
  const hid_t space = H5Screate(H5S_SCALAR);
  if (variable) {
    H5Tset_size(type, H5T_VARIABLE);
    // For variable-length text HDF5 reads a char pointer from the buffer, so the write gets the
    // address of p, not the characters.
    const char* p = value.c_str();
    const hid_t a = H5Acreate2(obj, name.c_str(), type, space, H5P_DEFAULT, H5P_DEFAULT);
    check(H5Awrite(a, type, &p), "H5Awrite");
    H5Aclose(a);
  } else {
    // Only null-terminated text needs an extra byte: "30" takes 3 bytes, while the space-padded
    // "1990   " takes exactly 7. HDF5 rejects a string size of zero, so an empty value still gets
    // one padding byte.
    const std::size_t size = value.size() + (pad == H5T_STR_NULLTERM ? 1 : 0);
    H5Tset_size(type, size == 0 ? 1 : size);
    H5Tset_strpad(type, pad);
    std::string buf = value;
    buf.resize(size == 0 ? 1 : size, pad == H5T_STR_SPACEPAD ? ' ' : '\0');
    const hid_t a = H5Acreate2(obj, name.c_str(), type, space, H5P_DEFAULT, H5P_DEFAULT);
    check(H5Awrite(a, type, buf.data()), "H5Awrite");
    H5Aclose(a);
  }
  H5Sclose(space);
  H5Tclose(type);
  H5Oclose(obj);
}

void H5FixtureFile::number_attribute(const std::string& object, const std::string& name, double value,
                                     hid_t file_type) {
  const hid_t obj = H5Oopen(file_, object.c_str(), H5P_DEFAULT);
  check(obj, "H5Oopen");
  const hid_t space = H5Screate(H5S_SCALAR);
  const hid_t a = H5Acreate2(obj, name.c_str(), file_type, space, H5P_DEFAULT, H5P_DEFAULT);
  // HDF5 converts from double to the file type here. Integers are exact up to 2^53, which covers
  // 123456789012.
  check(H5Awrite(a, H5T_NATIVE_DOUBLE, &value), "H5Awrite");
  H5Aclose(a);
  H5Sclose(space);
  H5Oclose(obj);
}

void H5FixtureFile::named_type(const std::string& path) {
  // Predefined types cannot be committed, so a copy is made first.
  const hid_t type = H5Tcopy(H5T_NATIVE_INT);
  check(H5Tcommit2(file_, path.c_str(), type, lcpl_, H5P_DEFAULT, H5P_DEFAULT), "H5Tcommit");
  H5Tclose(type);
}

}  // namespace vardolin::test
