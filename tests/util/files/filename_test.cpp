// File names: building and splitting with the backslash rules, environment
// look-ups and the operating-system form of a name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "util/files/files.hpp"

namespace vardolin {
namespace {

TEST(BuildFilename, DirectoryNameAndExtension) {
  test::ScopedEnv env("F1_TEST_DATA_DIR", "/data/x");
  // A variable that is set but blank counts as no directory, just like one that is unset: the text
  // given is then used literally as the directory.
  test::ScopedEnv blank("F1_TEST_BLANK_DIR", "   ");
  test::ScopedEnv unset("F1_TEST_UNSET_DIR", nullptr);
  struct Case {
    std::string name, dir, ext, out;
  };
  // The extension is added only when no "." follows the last backslash, and a blank extension adds
  // no "." either. Trailing blanks are dropped from all three parts. The directory text is first
  // tried as the name of an environment variable, and it is left out when the name starts with a
  // backslash or a slash.
  const std::vector<Case> cases = {
      {"MODEL", "C:\\Data", "h5", "C:\\Data\\MODEL.h5"},
      {"\\x\\MODEL", "C:\\Data", "h5", "\\x\\MODEL.h5"},  // a leading backslash ignores the directory
      {"MODEL.DAT", "C:\\Data", "h5", "C:\\Data\\MODEL.DAT"},
      {"a.b\\c", "", "h5", "a.b\\c.h5"},  // the "." lies before the last backslash
      {"MODEL   ", "C:\\Data   ", "h5  ", "C:\\Data\\MODEL.h5"},
      {"MODEL", "F1_TEST_DATA_DIR", "h5", "/data/x\\MODEL.h5"},  // directory from the environment
      {"MODEL", "F1_TEST_BLANK_DIR", "h5", "F1_TEST_BLANK_DIR\\MODEL.h5"},
      {"MODEL", "F1_TEST_UNSET_DIR", "h5", "F1_TEST_UNSET_DIR\\MODEL.h5"},
      {"MODEL", ".\\F1_TEST_DATA_DIR", "h5", ".\\F1_TEST_DATA_DIR\\MODEL.h5"},  // "." is literal
      {"MODEL", "C:\\Data\\", "h5", "C:\\Data\\\\MODEL.h5"},  // a second backslash
      {"", "C:\\Data", "h5", "C:\\Data\\.h5"},
      {"MODEL", "", "   ", "MODEL"},
      {"/abs/MODEL", "C:\\Data", "h5", "/abs/MODEL.h5"},  // a Linux absolute name
  };
  for (const auto& c : cases) {
    // BUILD_FILENAME rewrites its first argument, so each case works on a copy.
    std::string name = c.name;
    BUILD_FILENAME(name, c.dir, c.ext);
    EXPECT_EQ(name, c.out) << c.name << " | " << c.dir << " | " << c.ext;
  }
}

TEST(BuildFilename, NoLengthLimit) {
  std::string name(300, 'n');
  BUILD_FILENAME(name, std::string(900, 'd'), "ext");
  // The sum is directory, joining backslash, name and ".ext", 1205 characters in all.
  EXPECT_EQ(name.size(), 900U + 1U + 300U + 4U);
}

TEST(SplitFilename, DirectoryNameExtension) {
  struct Case {
    std::string path, dir, name, ext;
  };
  // The split is at the last backslash, then at the last "." after it, so "x.tar.gz" gives "x.tar"
  // and "gz". In "A:B" the colon splits off the extension in the same way. The backslash and the
  // "." themselves are not returned.
  const std::vector<Case> cases = {
      {"C:\\Data\\KUTT.SDDP", "C:\\Data", "KUTT", "SDDP"},
      {"\\KUTT", "", "KUTT", ""},
      {"A:B", "", "A", "B"},
      {"KUTT.", "", "KUTT", ""},
      {"", "", "", ""},
      {"a.b\\c", "a.b", "c", ""},
      {"dir\\x.tar.gz  ", "dir", "x.tar", "gz"},
      {"dir\\", "dir", "", ""},
  };
  for (const auto& c : cases) {
    // The path argument is both input and output and ends up holding the bare name. The "?" marks
    // show that an absent part is set to empty.
    std::string path = c.path, dir = "?", ext = "?";
    SPLIT_FILENAME(path, dir, ext);
    EXPECT_EQ(dir, c.dir) << c.path;
    EXPECT_EQ(path, c.name) << c.path;
    EXPECT_EQ(ext, c.ext) << c.path;
  }
  // Unlike building, splitting has limits: 1500 characters of directory are cut to 1000 and 80 of
  // extension to 60, without disturbing the name between them.
  std::string longpath = std::string(1500, 'd') + "\\n." + std::string(80, 'e');
  std::string dir, ext;
  SPLIT_FILENAME(longpath, dir, ext);
  EXPECT_EQ(dir.size(), 1000U);
  EXPECT_EQ(ext.size(), 60U);
  EXPECT_EQ(longpath, "n");
}

TEST(Environment, NameUpToFirstBlank) {
  test::ScopedEnv env("F1_TEST_VALUE", "hello there");
  // The blank ends only the name looked up; the value keeps its own blank.
  EXPECT_EQ(GET_ENV("F1_TEST_VALUE and more"), "hello there");
  EXPECT_EQ(GET_ENV_DIR("F1_TEST_VALUE  "), "hello there");
  test::ScopedEnv unset("F1_TEST_NOT_SET", nullptr);
  // An unset variable gives empty text, the same as a name of blanks only.
  EXPECT_EQ(GET_ENV("F1_TEST_NOT_SET"), "");
  EXPECT_EQ(GET_ENV("   "), "");
}

TEST(OsPath, BackslashBecomesSlashAtTheBoundary) {
  // Names keep their backslashes until this conversion, which also drops trailing blanks.
  EXPECT_EQ(os_path("a\\b\\c.txt  "), "a/b/c.txt");
  EXPECT_EQ(os_path(".\\x"), "./x");
}

TEST(MapIostat, MissingFileBecomes46) {
  // Only 29 is changed. Since 46 maps to itself, mapping a code twice does no harm.
  const std::vector<std::pair<int, int>> cases = {{29, 46}, {30, 30}, {0, 0}, {-1, -1}, {46, 46}};
  for (const auto& [in, out] : cases) EXPECT_EQ(MAP_IOSTAT(in), out) << in;
}

}  // namespace
}  // namespace vardolin
