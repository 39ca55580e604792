// Sanitizer settings of the programs a test starts: leak detection on, with
// the suppressions of tests/lsan.supp (the outside libraries that keep
// start-up memory until exit, MPI above all). Allocation stacks come from
// the fast frame-pointer unwinder: its first frame above the allocator is
// exact, and every program of the sanitizer build keeps the libraries it
// loaded until exit (cmake/sanitizer/keep_libraries_loaded.c), so that frame
// names the library the suppressions match. Defined in test_env.cpp, which
// every single-process test program links.
#pragma once

// The address sanitizer's settings of the programs a test starts, as a
// literal. Every program of the sanitizer build also carries defaults of its
// own (cmake/sanitizer/default_options.c), which these leave in place.
#define VARDOLIN_TEST_ASAN_OPTIONS "detect_leaks=1"

namespace vardolin::test {

extern const char* const kAsanOptions;  // VARDOLIN_TEST_ASAN_OPTIONS
extern const char* const kLsanOptions;  // "suppressions=<tests/lsan.supp>"

// Puts the settings into this process's environment (ASAN_OPTIONS and
// LSAN_OPTIONS), for the programs it starts; `replace` false keeps what the
// caller already set.
void set_sanitizer_environment(bool replace = true);

}  // namespace vardolin::test
