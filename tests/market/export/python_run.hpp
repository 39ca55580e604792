// Running python3 from the Datafil.h5 export tests, which read the written
// file back with h5py as an outside reader.
#pragma once

#include "support/h5dump_run.hpp"

#include <string>

namespace vardolin::test {

// Standard output of /usr/bin/python3 running `program`; empty when it
// cannot run.
inline std::string python(const std::string& program) { return run_program({"/usr/bin/python3", "-c", program}); }

// True when /usr/bin/python3 runs and imports h5py.
inline bool h5py_present() { return python("import h5py\nprint('ok')") == "ok\n"; }

}  // namespace vardolin::test
