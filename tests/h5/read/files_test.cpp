// Opening, closing and testing input files: missing and unreadable files,
// one open per file, closing everything under a file, read-only access and
// names of any length.
#include "h5/read/h5_read_array.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/read/h5_read_group.hpp"
#include "h5_read_test.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace vardolin {
namespace {

using test::H5FixtureFile;
using test::stdout_of;

class H5ReadFiles : public test::H5ReadTest {};

std::vector<std::string> registry_names() {
  std::vector<std::string> names;
  for (auto& e : h5r_layer().h5r_registry.nodes) names.push_back(e->name);
  return names;
}

TEST_F(H5ReadFiles, MissingFileIsReportedAndNotRegistered) {
  const std::string name = file("later.h5");
  const std::string out = stdout_of([&] { h5r_open_file(name); });
  EXPECT_EQ(out, " HDF5 file does not exist: " + name + "\n");
  EXPECT_EQ(h5r_hdferr(), kH5rNoFile);
  EXPECT_EQ(h5r_find_file(name), nullptr);
  EXPECT_TRUE(h5r_failed());
  EXPECT_FALSE(h5r_failed());  // the flag is cleared by the poll
  { H5FixtureFile f(name); }
  h5r_open_file(name);  // the file has appeared since
  EXPECT_EQ(h5r_hdferr(), 0);
  EXPECT_NE(h5r_find_file(name), nullptr);
}

TEST_F(H5ReadFiles, AFileThatIsNoHdf5FileCannotBeOpened) {
  const std::string name = file("text.h5");
  std::ofstream(name) << "not hdf5\n";
  const std::string out = stdout_of([&] { h5r_open_file(name); });
  EXPECT_EQ(out, " Error opening HDF5 file: " + name + "\n");
  EXPECT_LT(h5r_hdferr(), 0);
  EXPECT_EQ(h5r_find_file(name), nullptr);
  // The root exists in every existing file, so a root read reaches the
  // locate step, which finds no entry: status 2, array untouched.
  PArray<float, 1> a;
  int status = 0;
  stdout_of([&] { status = h5r_read_r4_1d(name, "/", "x", a); });
  EXPECT_EQ(status, kH5rNoFile);
  EXPECT_FALSE(a.has_storage());
}

TEST_F(H5ReadFiles, OneOpenPerFileNewestFirstInTheRegistry) {
  std::vector<std::string> names = {file("a.h5"), file("b.h5"), file("c.h5")};
  for (const auto& n : names) H5FixtureFile f(n);
  for (const auto& n : names) h5r_open_file(n);
  const hid_t first_id = h5r_find_file(names[0])->file_id;
  const ssize_t open_before = H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_FILE);
  h5r_open_file(names[0] + "   ");  // trailing blanks name the same file
  EXPECT_EQ(h5r_find_file(names[0])->file_id, first_id);
  EXPECT_EQ(H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_FILE), open_before);
  EXPECT_EQ(registry_names(), (std::vector<std::string>{"fil_dummy", names[2], names[1], names[0]}));
}

TEST_F(H5ReadFiles, CloseClosesGroupsAndFileAndTheNextReadOpensAgain) {
  const std::string name = file("model.h5");
  {
    H5FixtureFile f(name);
    f.ints("hydro_data/A/B/C/n", {3}, {1, 2, 3});
  }
  const ssize_t baseline = H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL);
  PArray<std::int32_t, 1> a;
  ASSERT_EQ(h5r_read_i4_1d(name, "hydro_data/A/B/C", "n", a), 0);
  auto entry = h5r_find_file(name);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->group_count, 4);
  EXPECT_EQ(H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL), baseline + 5);  // file and four groups
  h5r_close_file(name);
  EXPECT_EQ(H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL), baseline);
  EXPECT_FALSE(entry->open);
  EXPECT_TRUE(entry->name.empty());
  EXPECT_EQ(registry_names(), (std::vector<std::string>{"fil_dummy"}));
  h5r_close_file(name);  // a second close does nothing
  PArray<std::int32_t, 1> b;
  ASSERT_EQ(h5r_read_i4_1d(name, "hydro_data/A/B/C", "n", b), 0);  // remembered entry no longer matches
  EXPECT_NE(h5r_find_file(name), entry);
  EXPECT_EQ(b(3), 3);
}

// A failure left in the flag by an earlier call, or a failing close, must
// not keep the file's groups open: a group left open keeps the file open
// for the rest of the run. The flag ends with the outcome of the closes.
TEST_F(H5ReadFiles, CloseAfterAnEarlierFailureStillClosesEveryGroup) {
  const std::string name = file("model.h5");
  {
    H5FixtureFile f(name);
    f.ints("hydro_data/A/B/n", {1}, {7});
  }
  const ssize_t baseline = H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL);
  ASSERT_TRUE(h5r_object_exists(name, "hydro_data/A/B"));
  EXPECT_EQ(H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL), baseline + 3);  // file, hydro_data, hydro_data/A
  h5r_hdferr() = -1;  // an earlier failure nobody polled
  h5r_close_file(name);
  EXPECT_EQ(H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL), baseline);
  EXPECT_EQ(h5r_hdferr(), 0);
  EXPECT_EQ(h5r_find_file(name), nullptr);
}

TEST_F(H5ReadFiles, InputsAreOpenedReadOnlyAndLeftUnchanged) {
  for (bool read_only_mode : {false, true}) {
    SCOPED_TRACE(read_only_mode);
    const std::string name = file(read_only_mode ? "archive.h5" : "input.h5");
    {
      H5FixtureFile f(name);
      f.doubles("series/values", {4}, {1.5, 2.5, 3.5, 4.5});
      f.text_attribute("series", "TS_name", "inflow");
    }
    if (read_only_mode) {
      ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
    }
    const std::string bytes = test::read_file(name);
    const auto mtime = std::filesystem::last_write_time(name);

    PArray<double, 1> v;
    ASSERT_EQ(h5r_read_r8_1d(name, "series", "values", v), 0);
    EXPECT_EQ(v(4), 4.5);
    EXPECT_EQ(h5r_read_text_attribute(name, "/", "series", "TS_name"), "inflow");
    unsigned intent = 99;
    ASSERT_GE(H5Fget_intent(h5r_find_file(name)->file_id, &intent), 0);
    EXPECT_EQ(intent, static_cast<unsigned>(H5F_ACC_RDONLY));
    h5r_close_file(name);
    EXPECT_EQ(h5r_hdferr(), 0);
    EXPECT_EQ(test::read_file(name), bytes);
    EXPECT_EQ(std::filesystem::last_write_time(name), mtime);
  }
}

TEST_F(H5ReadFiles, LongPathsOpenRegisterAndCloseLikeShortOnes) {
  std::filesystem::path dir = file("");
  for (int i = 0; i < 4; ++i) dir /= std::string(60, static_cast<char>('a' + i));
  std::filesystem::create_directories(dir);
  const std::string name = (dir / "ScenarioData.h5").string();
  ASSERT_GT(name.size(), 250u);
  const std::string long_group(120, 'G');
  {
    H5FixtureFile f(name);
    f.floats(long_group + "/Vol", {2}, {10.0f, 20.0f});
  }
  PArray<float, 1> a;
  ASSERT_EQ(h5r_read_r4_1d(name, long_group, "Vol", a), 0);
  EXPECT_EQ(a(2), 20.0f);
  auto entry = h5r_find_file(name);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->name, name);
  const hid_t id = entry->file_id;
  PArray<float, 1> b;
  ASSERT_EQ(h5r_read_r4_1d(name, long_group, "Vol", b), 0);
  EXPECT_EQ(h5r_find_file(name)->file_id, id);  // found again, not opened anew
  EXPECT_EQ(h5r_layer().h5r_registry.size(), 2u);
  h5r_close_file(name);
  EXPECT_EQ(h5r_find_file(name), nullptr);
  EXPECT_EQ(h5r_layer().h5r_registry.size(), 1u);
}

TEST_F(H5ReadFiles, ObjectPathsAreTestedLevelByLevel) {
  const std::string name = file("paths.h5");
  {
    H5FixtureFile f(name);
    f.group("grp/sub/deep");
    f.group("x");
    f.ints("grp/data", {1}, {1});
  }
  struct Case {
    const char* path;
    bool exists;
  };
  for (const Case& c : std::vector<Case>{{"/", true},
                                         {".", true},
                                         {"x", false},  // one character: never an object
                                         {"", false},
                                         {"grp", true},
                                         {"grp/sub", true},
                                         {"grp/sub/", true},
                                         {"grp/sub/deep  ", true},
                                         {"grp/none", false},
                                         {"none/sub", false},
                                         {"/grp/sub", true},  // empty levels are ignored
                                         {"grp//sub", true},
                                         {"grp/data", true}}) {
    EXPECT_EQ(h5r_object_exists(name, c.path), c.exists) << '"' << c.path << '"';
  }
  EXPECT_FALSE(h5r_object_exists(file("nothing.h5"), "/"));
}

TEST_F(H5ReadFiles, ObjectMissingPrintsThreeLinesAndSetsStatusOne) {
  const std::string name = file("m.h5");
  { H5FixtureFile f(name); f.group("present"); }
  int status = 42;
  std::string out = stdout_of([&] { EXPECT_FALSE(h5r_object_missing(name, "present", status)); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(status, 42);
  out = stdout_of([&] { EXPECT_TRUE(h5r_object_missing(name, "present/gone   ", status)); });
  EXPECT_EQ(out, " Object does not exist:\n File                 : " + name +
                     "\n Object               : present/gone\n");
  EXPECT_EQ(status, 1);
}

}  // namespace
}  // namespace vardolin
