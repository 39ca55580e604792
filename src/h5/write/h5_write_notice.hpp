// The HDF5 library notice: at every start the master shows the library's
// title block on the console and leaves the full notice in
// "hdf5_copywrite.dat" in the working folder.
//
// The text is the one published with the HDF5 package the build links: the
// build takes it from the package's copyright file (Debian machine-readable
// format), so no copy of it lives in the sources.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// The installed package's copyright file as the build found it (empty when
// the build found none), and its path.
std::string_view h5w_package_copyright();
std::string_view h5w_package_copyright_file();

// The notice lines from a copyright file in the machine-readable format: the
// license text of the "Files: *" paragraph, with its " ." lines as empty
// lines, up to the first ruler of "-" after "All rights reserved." (what
// follows it are appendices of other contributors). The heading blocks
// before "All rights reserved." keep their lines; every later paragraph
// becomes one line, however long. Trailing blanks are dropped. Empty when
// the file has no such paragraph.
std::vector<std::string> h5w_notice_lines(std::string_view copyright);

// Master only (other processes return at once): prints an empty line, the
// notice's first two lines, an empty line, " See: ./hdf5_copywrite.dat" and
// two empty lines, and writes the notice lines to "hdf5_copywrite.dat",
// replacing an earlier copy. A file that cannot be written is skipped
// silently; the run goes on.
void h5w_write_hdf5_notice();

}  // namespace vardolin
