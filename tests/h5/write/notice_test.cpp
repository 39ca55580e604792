// The HDF5 library notice: the text taken from the package's copyright file,
// the console block, and the notice file rewritten by the master only.
#include "h5/write/h5_write_notice.hpp"
#include "h5_write_test.hpp"
#include "util/files/files.hpp"
#include "util/mpi/mpi_prosess.hpp"

#include <filesystem>

namespace vardolin {
namespace {

using test::stdout_of;

// Stanzas with their own License stand before and after the "Files: *" one, so a reader that took
// the first or the last License would return the wrong lines. The wanted stanza holds trailing
// blanks, " ." lines standing for empty ones, wrapped sentences and two dashed lines.
constexpr std::string_view kCopyright =
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: Lib\n"
    "\n"
    "Files: debian/*\n"
    "License: Other\n"
    " not this one\n"
    "\n"
    "Files: *\n"
    "Copyright: 2006 Somebody\n"
    "License: BSD-3-clause\n"
    " Title Line  \n"
    " Second Title Line\n"
    " --------------\n"
    " .\n"
    " Older Title\n"
    " .\n"
    " All rights reserved.\n"
    " .\n"
    " Redistribution is permitted\n"
    " provided that:\n"
    " .\n"
    " 1. one condition,\n"
    "    continued.\n"
    " -----\n"
    " .\n"
    " An appendix\n"
    "\n"
    "Files: other/*\n"
    "License: Else\n"
    " no\n";

// Title lines stay one per line, while the wrapped lines of a later paragraph are joined by a
// single blank, as "1. one condition," and "continued." are. The first dashed line is kept; the
// second ends the text, so "An appendix" must not come out.
TEST(H5WriteNotice, LinesComeFromTheLicenseOfAllFiles) {
  const std::vector<std::string> expected{"Title Line",
                                          "Second Title Line",
                                          "--------------",
                                          "",
                                          "Older Title",
                                          "",
                                          "All rights reserved.",
                                          "",
                                          "Redistribution is permitted provided that:",
                                          "",
                                          "1. one condition, continued."};
  EXPECT_EQ(h5w_notice_lines(kCopyright), expected);
  // A stanza for all files that has no License field gives no lines, just as an empty text does.
  EXPECT_TRUE(h5w_notice_lines("Files: *\nCopyright: x\n").empty());
  EXPECT_TRUE(h5w_notice_lines("").empty());
}

TEST(H5WriteNotice, TheBuildFoundTheInstalledNotice) {
  if (h5w_package_copyright().empty()) GTEST_SKIP() << "no HDF5 copyright file at build time";
  const auto lines = h5w_notice_lines(h5w_package_copyright());
  // This must be an ASSERT, because lines[1] is read next.
  ASSERT_GE(lines.size(), 2u) << h5w_package_copyright_file();
  EXPECT_NE(lines[1].find("HDF5"), std::string::npos) << lines[1];
}

TEST(H5WriteNotice, MasterRewritesTheFileWorkersWriteNothing) {
  test::TempDir dir(true);
  reset_files();
  // The expected texts are built from the installed notice, so the test also holds when there is
  // none: the file is then empty and both title lines on the console are blank.
  const auto lines = h5w_notice_lines(h5w_package_copyright());
  std::string expected_file;
  for (const std::string& l : lines) expected_file += (l.empty() ? "" : " " + l) + "\n";
  const std::string console = stdout_of([] { h5w_write_hdf5_notice(); });
  const std::string title0 = lines.size() > 0 ? " " + lines[0] : "";
  const std::string title1 = lines.size() > 1 ? " " + lines[1] : "";
  EXPECT_EQ(console, "\n" + title0 + "\n" + title1 + "\n\n See: ./hdf5_copywrite.dat\n\n\n");
  EXPECT_EQ(test::read_file("hdf5_copywrite.dat"), expected_file);
  (void)stdout_of([] { h5w_write_hdf5_notice(); });
  EXPECT_EQ(test::read_file("hdf5_copywrite.dat"), expected_file);  // one copy, not two
  EXPECT_FALSE(std::filesystem::exists("hdf5_copywrite.dat.tmp"));

  // With the file gone, only the worker's call below could bring it back.
  std::filesystem::remove("hdf5_copywrite.dat");
  MPIProsess.Master = 0;
  MPIProsess.ProsessNr = 1;
  EXPECT_EQ(stdout_of([] { h5w_write_hdf5_notice(); }), "");
  EXPECT_FALSE(std::filesystem::exists("hdf5_copywrite.dat"));
  // The process numbers are global; left as they are, later tests would run as a worker.
  reset_mpi_prosess();
}

}  // namespace
}  // namespace vardolin
