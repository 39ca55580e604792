// Helpers of the writing-layer tests.
#include "h5_write_test.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

// Reads finished HDF5 files back through the plain C library, and builds small input files the
// same way, so the tests can check stored content without going through the writing layer. A
// reader object holds one read-only file handle for its lifetime; its queries open the dataset or
// attribute they need, copy the facts into plain values and release the identifiers before
// returning. Dumps take another route: a child process writes its text to a file, which is then
// read back. The environment declared here is handed to that child.
extern char** environ;

namespace vardolin::test {

RawFile::RawFile(const std::string& path) { file_ = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT); }

// A failed open leaves a negative handle, which must not be closed.
RawFile::~RawFile() {
  if (file_ >= 0) H5Fclose(file_);
}

// Tests the path level by level, because H5Lexists needs the intermediate groups to be there
// already. For "g/inner" it asks for "g", then "g/inner". A library error counts as absent, as
// does a file that did not open.
bool RawFile::exists(const std::string& path) const {
  if (file_ < 0) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    const std::string prefix = path.substr(0, slash);
    if (H5Lexists(file_, prefix.c_str(), H5P_DEFAULT) <= 0) return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

// An empty result means a missing path or a scalar dataset, which has rank 0.
std::vector<hsize_t> RawFile::shape(const std::string& path) const {
  if (!exists(path)) return {};
  const hid_t d = H5Dopen2(file_, path.c_str(), H5P_DEFAULT);
  const hid_t s = H5Dget_space(d);
  const int n = H5Sget_simple_extent_ndims(s);
  std::vector<hsize_t> dims(static_cast<std::size_t>(std::max(n, 0)));
  H5Sget_simple_extent_dims(s, dims.data(), nullptr);
  H5Sclose(s);
  H5Dclose(d);
  return dims;
}

H5T_class_t RawFile::type_class(const std::string& path) const {
  const hid_t d = H5Dopen2(file_, path.c_str(), H5P_DEFAULT);
  const hid_t t = H5Dget_type(d);
  const H5T_class_t c = H5Tget_class(t);
  H5Tclose(t);
  H5Dclose(d);
  return c;
}

std::size_t RawFile::type_size(const std::string& path) const {
  const hid_t d = H5Dopen2(file_, path.c_str(), H5P_DEFAULT);
  const hid_t t = H5Dget_type(d);
  const std::size_t size = H5Tget_size(t);
  H5Tclose(t);
  H5Dclose(d);
  return size;
}

std::vector<RawFile::Member> RawFile::members(const std::string& path) const {
  std::vector<Member> out;
  const hid_t d = H5Dopen2(file_, path.c_str(), H5P_DEFAULT);
  const hid_t t = H5Dget_type(d);
  const int n = H5Tget_nmembers(t);
  for (int i = 0; i < n; ++i) {
    char* name = H5Tget_member_name(t, static_cast<unsigned>(i));
    const hid_t mt = H5Tget_member_type(t, static_cast<unsigned>(i));
    out.push_back({name, H5Tget_member_offset(t, static_cast<unsigned>(i)), H5Tget_class(mt), H5Tget_size(mt)});
    H5Tclose(mt);
    // The library allocated this name, so its own free function releases it, after the record has
    // been built.
    H5free_memory(name);
  }
  H5Tclose(t);
  H5Dclose(d);
  return out;
}

// The library converts the stored numeric type to double while reading. Values come flat in C
// order, so a 2 by 3 dataset gives six; the path must name an existing dataset.
std::vector<double> RawFile::doubles(const std::string& path) const {
  const hid_t d = H5Dopen2(file_, path.c_str(), H5P_DEFAULT);
  const hid_t s = H5Dget_space(d);
  std::vector<double> v(static_cast<std::size_t>(H5Sget_simple_extent_npoints(s)));
  H5Dread(d, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, v.data());
  H5Sclose(s);
  H5Dclose(d);
  return v;
}

std::vector<std::string> RawFile::attribute_names(const std::string& object) const {
  std::vector<std::string> names;
  const hid_t o = H5Oopen(file_, object.c_str(), H5P_DEFAULT);
  H5O_info_t info;
  H5Oget_info(o, &info);
  for (hsize_t i = 0; i < info.num_attrs; ++i) {
    char buffer[256] = {};
    // Indexing by name makes the result alphabetical, whatever order the attributes were created
    // in.
    H5Aget_name_by_idx(o, ".", H5_INDEX_NAME, H5_ITER_INC, i, buffer, sizeof buffer, H5P_DEFAULT);
    names.emplace_back(buffer);
  }
  H5Oclose(o);
  return names;
}

RawFile::TextAttribute RawFile::text_attribute(const std::string& object, const std::string& name) const {
  TextAttribute out;
  const hid_t o = H5Oopen(file_, object.c_str(), H5P_DEFAULT);
  const hid_t a = H5Aopen(o, name.c_str(), H5P_DEFAULT);
  const hid_t t = H5Aget_type(a);
  const hid_t s = H5Aget_space(a);
  out.rank = H5Sget_simple_extent_ndims(s);
  // The extent is filled in for rank 1 only, so check the rank before using it.
  if (out.rank == 1) H5Sget_simple_extent_dims(s, &out.extent, nullptr);
  out.pad = H5Tget_strpad(t);
  std::string value(H5Tget_size(t), '\0');
  // Reading with the attribute's own type keeps its padding: a 100-byte space-padded string comes
  // back as 100 characters.
  H5Aread(a, t, value.data());
  out.value = value;
  H5Sclose(s);
  H5Tclose(t);
  H5Aclose(a);
  H5Oclose(o);
  return out;
}

std::string h5dump(const std::vector<std::string>& args, const std::string& path) {
  const std::filesystem::path out = std::filesystem::path(path).parent_path() / "h5dump.out";
  std::vector<std::string> argv_text{"h5dump"};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  argv_text.push_back(path);
  std::vector<char*> argv;
  // Pointers are taken only once the argument list is complete, since a later insertion could move
  // the strings.
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "h5dump", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return "spawn failed";
  int wstatus = 0;
  // Waiting for the child to end ensures the output file is complete before it is read.
  waitpid(pid, &wstatus, 0);
  return read_file(out);
}

// Adds to an existing file, so repeated calls can build up several datasets. Parent groups must
// already exist, and the values must fill the extents: {2, 3} needs six.
void raw_doubles(const std::string& path, const std::string& dataset, const std::vector<hsize_t>& dims,
                 const std::vector<double>& values) {
  const hid_t f = std::filesystem::exists(path) ? H5Fopen(path.c_str(), H5F_ACC_RDWR, H5P_DEFAULT)
                                                : H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
  const hid_t s = H5Screate_simple(static_cast<int>(dims.size()), dims.data(), nullptr);
  const hid_t d = H5Dcreate2(f, dataset.c_str(), H5T_NATIVE_DOUBLE, s, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  H5Dwrite(d, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
  H5Dclose(d);
  H5Sclose(s);
  H5Fclose(f);
}

}  // namespace vardolin::test
