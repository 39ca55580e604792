// Environment every single-process test program starts with: Open MPI may
// start as root (CI runs as root) and inside a container and binds no
// process to a core (an mpirun a test starts stays in the test run's CPU
// set), starts a process without mpirun as an MPI job of its own (no
// runtime daemon is forked for it: it never spawns or connects to other
// jobs), and the programs a test starts get the sanitizer settings of
// sanitizer_env.hpp. Set before
// main, without overriding what the caller already set. The test process
// itself keeps the sanitizer's default leak detection and takes the leak
// suppressions as its default too (the sanitizer reads its settings before
// any initialiser runs).
#include <cstdlib>

#include "sanitizer_env.hpp"

#ifndef VARDOLIN_TEST_LSAN_SUPP
#error "VARDOLIN_TEST_LSAN_SUPP must name the leak suppression file"
#endif

namespace vardolin::test {

const char* const kAsanOptions = VARDOLIN_TEST_ASAN_OPTIONS;
const char* const kLsanOptions = "suppressions=" VARDOLIN_TEST_LSAN_SUPP;

void set_sanitizer_environment(bool replace) {
  ::setenv("ASAN_OPTIONS", kAsanOptions, replace ? 1 : 0);
  ::setenv("LSAN_OPTIONS", kLsanOptions, replace ? 1 : 0);
}

}  // namespace vardolin::test

// Called while the sanitizer starts: a literal, no global read.
extern "C" const char* __lsan_default_options() { return "suppressions=" VARDOLIN_TEST_LSAN_SUPP; }

namespace {

struct TestEnvironment {
  TestEnvironment() {
    ::setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 0);
    ::setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 0);
    ::setenv("OMPI_MCA_btl_vader_single_copy_mechanism", "none", 0);
    ::setenv("OMPI_MCA_rmaps_base_oversubscribe", "1", 0);
    ::setenv("OMPI_MCA_hwloc_base_binding_policy", "none", 0);
    ::setenv("OMPI_MCA_ess_singleton_isolated", "1", 0);
    ::setenv("OMPI_MCA_pml", "ob1", 0);
    ::setenv("OMPI_MCA_btl", "self,vader", 0);
    ::setenv("UBSAN_OPTIONS", "print_stacktrace=1", 0);
    vardolin::test::set_sanitizer_environment(false);
  }
};

const TestEnvironment environment;

}  // namespace
