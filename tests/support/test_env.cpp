// Environment every single-process test program starts with: Open MPI may
// start as root (CI runs as root) and inside a container. Set before main,
// without overriding what the caller already set.
#include <cstdlib>

namespace {

struct TestEnvironment {
  TestEnvironment() {
    ::setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 0);
    ::setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 0);
    ::setenv("OMPI_MCA_btl_vader_single_copy_mechanism", "none", 0);
    ::setenv("OMPI_MCA_rmaps_base_oversubscribe", "1", 0);
    ::setenv("UBSAN_OPTIONS", "print_stacktrace=1", 0);
  }
};

const TestEnvironment environment;

}  // namespace
