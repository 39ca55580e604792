// A fresh temporary folder for one test, removed at the end of the test.
// With chdir=true the process works inside it until the object goes, so code
// that writes to the working folder (trace files, dumps) stays isolated.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vardolin::test {

class TempDir {
 public:
  explicit TempDir(bool chdir = false);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Full path of a file in the folder.
  std::string file(std::string_view name) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
  bool chdir_;
};

// Whole file as bytes; empty when missing.
std::string read_file(const std::filesystem::path& p);
// Writes bytes exactly as given.
void write_file(const std::filesystem::path& p, std::string_view bytes);

// Sets an environment variable for the life of the object and restores the
// previous value (or its absence) afterwards.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const char* value);  // nullptr unsets
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool had_old_;
};

}  // namespace vardolin::test
