// Running the run driver's programs on the demo data set from a test: one
// program run in a folder with the environment of the program tests, the
// demo data set made by the data-set maker, the driver helper in record
// mode (the SDDP step replaced by a writer of what the assembly hands it)
// and the record file it writes, read by key.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "run/program_run.hpp"
#include "support/temp_dir.hpp"

namespace vardolin::test {

// Runs `args` in the folder `dir` with standard input from the file
// `input` (/dev/null when empty) and standard output and error into
// "run.out" of the folder, with leak detection in sanitized children, with
// file locking of HDF5 off and TRAN and VARDOPTS unset; puts the output in
// `out` and returns the wait status (0 after a failed spawn, which is a
// test failure).
inline int kjor_i_mappe(const std::filesystem::path& dir, std::vector<std::string> args, const std::string& input,
                        std::string& out) {
  set_sanitizer_environment();
  ::setenv("KWO_TEST", "1", 1);
  ::setenv("HDF5_USE_FILE_LOCKING", "FALSE", 1);
  ::unsetenv("TRAN");
  ::unsetenv("VARDOPTS");
  const std::string output = (dir / "run.out").string();
  const std::string in = input.empty() ? std::string("/dev/null") : input;
  const int wstatus = spawn_and_wait(std::move(args), dir.c_str(), in.c_str(), output);
  out = read_file(output);
  return wstatus;
}

// Makes the demo data set in the folder `data` with the data-set maker,
// run in `dir`; returns its wait status, its output in `out`.
inline int lag_demodata(const std::filesystem::path& dir, const std::filesystem::path& data, std::string& out) {
  return kjor_i_mappe(dir, {VARDOLIN_TEST_MKDATA, VARDOLIN_TEST_DEMO_SPEC, data.string()}, "", out);
}

// Runs the driver helper in record mode in the data-set folder `data` with
// the data set's answers ("answers.txt"); returns its wait status, its
// output in `out`. The record file is "driverdata.txt" of the folder.
inline int kjor_driverpost(const std::filesystem::path& data, std::string& out) {
  ::setenv("VARDOLIN_DRIVER_RECORD", "1", 1);
  const int wstatus = kjor_i_mappe(data, {VARDOLIN_TEST_HELPER, "-nohead"}, (data / "answers.txt").string(), out);
  ::unsetenv("VARDOLIN_DRIVER_RECORD");
  return wstatus;
}

// The lines "key v1 v2 ..." of the helper's record file in the folder
// `data`, by key (a missing file gives no keys).
inline std::map<std::string, std::vector<double>> driverposter(const std::filesystem::path& data) {
  std::map<std::string, std::vector<double>> m;
  std::istringstream in(read_file((data / "driverdata.txt").string()));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string key;
    l >> key;
    double v = 0.0;
    while (l >> v) m[key].push_back(v);
  }
  return m;
}

}  // namespace vardolin::test
