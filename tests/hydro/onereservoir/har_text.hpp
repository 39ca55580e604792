// The text check shared by the one-reservoir tests.
#pragma once

#include <string>

namespace vardolin::test {

// True when `del` occurs in `s`.
inline bool har(const std::string& s, const std::string& del) { return s.find(del) != std::string::npos; }

}  // namespace vardolin::test
