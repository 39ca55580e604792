// Running the outside HDF5 reader h5dump on a file from tests, so that what
// the code wrote is checked by a reader that is not our own.
#pragma once

#include <string>
#include <vector>

namespace vardolin::test {

// Standard output of `h5dump <args> <path>`, run through posix_spawn with
// its error output dropped; empty when it cannot run. The exit status goes to
// `exit_code` when given (-1 when h5dump could not run).
std::string h5dump(const std::vector<std::string>& args, const std::string& path, int* exit_code = nullptr);

}  // namespace vardolin::test
