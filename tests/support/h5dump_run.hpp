// Running outside programs from tests (the HDF5 reader h5dump, python3), so that what
// the code wrote is checked by a reader that is not our own.
#pragma once

#include <string>
#include <vector>

namespace vardolin::test {

// Standard output of `h5dump <args> <path>`, run through posix_spawn with
// its error output dropped; empty when it cannot run. The exit status goes to
// `exit_code` when given (-1 when h5dump could not run).
std::string h5dump(const std::vector<std::string>& args, const std::string& path, int* exit_code = nullptr);

// Standard output of the program words[0] (a path, or a name looked up on
// PATH) run with the rest of `words` as its arguments through posix_spawn,
// its error output dropped; empty when it cannot run. The exit status goes
// to `exit_code` when given (-1 when the program could not run).
std::string run_program(const std::vector<std::string>& words, int* exit_code = nullptr);

}  // namespace vardolin::test
