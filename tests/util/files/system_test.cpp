// Operating-system helpers: folders and outside programs without a shell.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "util/files/files.hpp"

namespace vardolin {
namespace {

// Makes folders and starts programs in a temporary folder, then judges them by what is found on
// disk as well as by the returned status. The names are relative and the results are looked up
// under dir.path(), so the temporary folder must be the working directory during a test. Names
// with blanks, semicolons or $( ) must come out as one literal name.
TEST(MakeDir, CreatesFoldersLiterally) {
  test::TempDir dir(true);
  std::string d = "  a\\b\\c";
  EXPECT_EQ(MAKE_DIR(d), 0);
  EXPECT_EQ(d, "a\\b\\c  ");  // left-adjusted in place
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "a/b/c"));
  EXPECT_EQ(MAKE_DIR(d), 0);  // exists: nothing to do

  std::string odd = "x;touch y";
  EXPECT_EQ(MAKE_DIR(odd), 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "x;touch y"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "y"));

  std::string blank = "   ";
  EXPECT_EQ(MAKE_DIR(blank), 0);
  test::write_file(dir.path() / "file", "");
  std::string under_file = "file\\sub";
  EXPECT_EQ(MAKE_DIR(under_file), kIoBadName);
}

TEST(RunCommand, ArgumentVectorWithoutShell) {
  test::TempDir dir(true);
  struct Case {
    std::vector<std::string> argv;
    // RUN_COMMAND returns true on failure: a nonzero exit, a program that cannot be found, or an
    // empty vector.
    bool failed;
  };
  const std::vector<Case> cases = {
      {{"true"}, false},
      {{"false"}, true},
      {{"f1-no-such-program-here"}, true},
      {{}, true},
      {{"touch", "a;b", "$(c)"}, false},  // arguments are never interpreted
  };
  for (const auto& c : cases) EXPECT_EQ(RUN_COMMAND(c.argv), c.failed) << (c.argv.empty() ? "" : c.argv[0]);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "a;b"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "$(c)"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "b"));
}

}  // namespace
}  // namespace vardolin
