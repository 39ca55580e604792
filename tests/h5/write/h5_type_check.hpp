// What the writing layer stored, read straight through the HDF5 library:
// element types described by their properties (class, size, byte order,
// sign, array dimensions, string padding), dataspace extents and integer
// values. The checks depend on what the file holds, not on how a dump tool
// lays it out.
#pragma once

#include <hdf5.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vardolin::test {

// A datatype as a short text: "i32le", "u8be", "f32le", "f64le",
// "array[1][1] of i64le", "string 100 spacepad", or "class N" for any other
// class.
inline std::string type_text(hid_t t) {
  const H5T_class_t c = H5Tget_class(t);
  const std::size_t size = H5Tget_size(t);
  const std::string order = H5Tget_order(t) == H5T_ORDER_LE ? "le" : "be";
  switch (c) {
    case H5T_INTEGER:
      return std::string(H5Tget_sign(t) == H5T_SGN_NONE ? "u" : "i") + std::to_string(8 * size) + order;
    case H5T_FLOAT:
      return "f" + std::to_string(8 * size) + order;
    case H5T_STRING: {
      const H5T_str_t pad = H5Tget_strpad(t);
      const char* p = pad == H5T_STR_SPACEPAD ? "spacepad" : pad == H5T_STR_NULLTERM ? "nullterm" : "nullpad";
      return "string " + std::to_string(size) + " " + p;
    }
    case H5T_ARRAY: {
      const int rank = H5Tget_array_ndims(t);
      std::vector<hsize_t> dims(static_cast<std::size_t>(rank > 0 ? rank : 0));
      H5Tget_array_dims2(t, dims.data());
      std::string s = "array";
      for (hsize_t d : dims) s += "[" + std::to_string(d) + "]";
      const hid_t base = H5Tget_super(t);
      s += " of " + type_text(base);
      H5Tclose(base);
      return s;
    }
    default:
      return "class " + std::to_string(static_cast<int>(c));
  }
}

// Extents of a dataspace (current and maximum), in the library's order.
struct Extents {
  std::vector<hsize_t> current;
  std::vector<hsize_t> maximum;
};
inline Extents space_extents(hid_t space) {
  Extents e;
  const int n = H5Sget_simple_extent_ndims(space);
  e.current.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  e.maximum.resize(e.current.size());
  H5Sget_simple_extent_dims(space, e.current.data(), e.maximum.data());
  return e;
}

// Type and extents of a dataset or of an attribute of one; "" and no
// extents when it cannot be opened.
struct Stored {
  std::string type;
  Extents extents;
};

inline Stored stored_dataset(const std::string& file, const std::string& path) {
  Stored out;
  const hid_t f = H5Fopen(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  if (f < 0) return out;
  const hid_t d = H5Dopen2(f, path.c_str(), H5P_DEFAULT);
  if (d >= 0) {
    const hid_t t = H5Dget_type(d);
    const hid_t s = H5Dget_space(d);
    out.type = type_text(t);
    out.extents = space_extents(s);
    H5Sclose(s);
    H5Tclose(t);
    H5Dclose(d);
  }
  H5Fclose(f);
  return out;
}

inline Stored stored_attribute(const std::string& file, const std::string& object, const std::string& name) {
  Stored out;
  const hid_t f = H5Fopen(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  if (f < 0) return out;
  const hid_t a = H5Aopen_by_name(f, object.c_str(), name.c_str(), H5P_DEFAULT, H5P_DEFAULT);
  if (a >= 0) {
    const hid_t t = H5Aget_type(a);
    const hid_t s = H5Aget_space(a);
    out.type = type_text(t);
    out.extents = space_extents(s);
    H5Sclose(s);
    H5Tclose(t);
    H5Aclose(a);
  }
  H5Fclose(f);
  return out;
}

// Type of member `member` of a compound dataset; "" when missing.
inline std::string stored_member_type(const std::string& file, const std::string& path, const std::string& member) {
  std::string out;
  const hid_t f = H5Fopen(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  if (f < 0) return out;
  const hid_t d = H5Dopen2(f, path.c_str(), H5P_DEFAULT);
  if (d >= 0) {
    const hid_t t = H5Dget_type(d);
    const int i = H5Tget_member_index(t, member.c_str());
    if (i >= 0) {
      const hid_t mt = H5Tget_member_type(t, static_cast<unsigned>(i));
      out = type_text(mt);
      H5Tclose(mt);
    }
    H5Tclose(t);
    H5Dclose(d);
  }
  H5Fclose(f);
  return out;
}

// Every element of an integer dataset as 32-bit integers, in the file's C
// order; empty when it cannot be read.
inline std::vector<std::int32_t> stored_ints(const std::string& file, const std::string& path) {
  std::vector<std::int32_t> v;
  const hid_t f = H5Fopen(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  if (f < 0) return v;
  const hid_t d = H5Dopen2(f, path.c_str(), H5P_DEFAULT);
  if (d >= 0) {
    const hid_t s = H5Dget_space(d);
    v.resize(static_cast<std::size_t>(H5Sget_simple_extent_npoints(s)));
    if (H5Dread(d, H5T_NATIVE_INT32, H5S_ALL, H5S_ALL, H5P_DEFAULT, v.data()) < 0) v.clear();
    H5Sclose(s);
    H5Dclose(d);
  }
  H5Fclose(f);
  return v;
}

}  // namespace vardolin::test
