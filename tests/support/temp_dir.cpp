// Test support: temporary folders, whole-file reads and writes, and scoped
// environment variables.
#include "support/temp_dir.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace vardolin::test {

// Gives tests a private folder, byte-for-byte file access and temporary environment changes, with
// destructors undoing what the constructors did. mkdtemp fills the X characters of the template in
// place, so the same string then holds the real path.
TempDir::TempDir(bool chdir) : chdir_(chdir) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vardolin-test-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
  if (chdir_) {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // Steps out of the folder before deleting it; the error_code forms keep both calls from throwing
  // out of the destructor.
  if (chdir_) std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(std::string_view name) const { return (path_ / std::string(name)).string(); }

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

ScopedEnv::ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
  const char* old = std::getenv(name_.c_str());
  // Tells an unset variable from an empty one, and the old text is copied before setenv can
  // invalidate the pointer from getenv.
  had_old_ = old != nullptr;
  if (had_old_) old_ = old;
  if (value) ::setenv(name_.c_str(), value, 1);
  else ::unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
  if (had_old_) ::setenv(name_.c_str(), old_.c_str(), 1);
  else ::unsetenv(name_.c_str());
}

}  // namespace vardolin::test
