// Test support for the watercourse description file: small DETD texts
// written in the test (the one-module example and version variants), a
// reader call that captures the console, and record builders.
#pragma once

#include "hydro/watercourse/detd_file.hpp"
#include "hydro/watercourse/watercourse.hpp"
#include "support/stdout_capture.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vardolin::test {

// Lines joined with "\n" (and a last "\n").
std::string linjer(const std::vector<std::string>& l);

// The one-module version-100 example (module 1001 "DEMOMAG", reference
// curve 80 % at weeks 1 and 52, one PQ curve of two points to week 52) with
// the writer's comments at the line ends.
std::string eksempel_v100();

// A version-100 module block of module `nr` (internal number `intern`)
// without curves beyond the reference, sending its station discharge to
// `til` (module number, 0 none), with the restriction lines given.
std::string modulblokk(int intern, const std::string& navn, int nr, int til,
                       const std::vector<std::string>& restriksjoner = {});

// A version-100 file of the given module blocks and pump blocks.
std::string fil_v100(const std::vector<std::string>& moduler, const std::vector<std::string>& pumper = {},
                     int uker = 52, const std::string& navn = "TEST");

// Reads `tekst` written to `navn` in `dir`; the console output goes to
// `utskrift` when given.
int les(const TempDir& dir, const std::string& navn, const std::string& tekst, Vassdrag& v, int holdt_mod = 0,
        int holdt_pump = 0, std::string* utskrift = nullptr);

// The points of a week curve as (week, value) pairs.
std::vector<std::pair<int, float>> punkter(const Ukekurve* k);

}  // namespace vardolin::test
