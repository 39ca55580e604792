// A small detailed system of two selected sub-areas for the watercourse
// selection tests, and helpers to read a selection file and capture the
// console.
//
// Sub-area 1 (globals 1..5): modules 101 ALFA, 102 BETA, 103 GAMMA,
// 104 DELTA, 105 EPSILON; discharge 1->3, 2->3, 3->4, 4->5; groups of 4
// and 1 modules; plant 1 at 3 tied to 3 and 4, plant 2 at 5 tied to 5.
// BETA is not owned, the others are.
// Sub-area 2 (globals 6..8): modules 201 ONE, 202 TWO, 203 THREE;
// discharge 1->2, 2->3; one group of 3; plant 1 at 2 tied to 2.
#pragma once

#include "support/stdout_capture.hpp"
#include "watervalues/selection/watercourses.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vardolin::test {

Delomraadesystem make_system();

// Writes `text` to `path`, opens it on a free unit and reads it with
// LesVassdragsfil (name "VASSDRAG.CSV", up to `maks_par` pairs). The
// console output goes to `console`.
int read_selection(const std::string& path, std::string_view text, Delomraadesystem& sys,
                   Modulfaktorlister& lists, std::string& console, std::int32_t maks_par = 3);

}  // namespace vardolin::test
