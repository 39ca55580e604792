// Capturing what a piece of code writes to standard output, for tests that
// check console messages.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace vardolin::test {

// Runs `f` with standard output redirected and returns all it wrote there.
// Output of C stdio and std::cout both arrive (GoogleTest flushes stdio
// before it restores the stream). Captures do not nest: `f` must not start
// a capture of its own.
template <class F>
std::string stdout_of(F&& f) {
  ::testing::internal::CaptureStdout();
  f();
  return ::testing::internal::GetCapturedStdout();
}

}  // namespace vardolin::test
