// Files and group paths of the writing layer: open versus create, the sticky
// status, full-length names, existence tests, deletion, closing.
#include "h5/write/h5_write_array.hpp"
#include "h5/write/h5_write_attribute.hpp"
#include "h5/write/h5_write_compound.hpp"
#include "h5/write/h5_write_file.hpp"
#include "h5_write_test.hpp"
#include "util/files/temporary_files.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vardolin {
namespace {

using test::RawFile;
using test::stdout_of;

class H5WriteFiles : public test::H5WriteTest {};

void write_one(const std::string& file, const char* name, double value) {
  int status = 0;
  h5w_write_r8_1d(file, "", name, std::span<const double>(&value, 1), status);
  ASSERT_EQ(status, 0) << name;
}

TEST_F(H5WriteFiles, OpenCreatesOnceAndKeepsTheOpenEntry) {
  const std::string name = file("new.h5");
  h5w_open_file(name);
  ASSERT_EQ(h5w_status(), 0);
  auto entry = h5w_find_file(name);
  ASSERT_TRUE(entry);
  EXPECT_TRUE(std::filesystem::exists(name));
  const hid_t id = entry->file_id;
  h5w_open_file(name);
  EXPECT_EQ(h5w_find_file(name), entry);
  EXPECT_EQ(entry->file_id, id);
  EXPECT_EQ(h5w_layer().file_count, 1);
}

// A file the run opened keeps its contents; a write to a file nobody opened
// creates it anew.
TEST_F(H5WriteFiles, OpenedFilesKeepContentsUnopenedOnesAreReplaced) {
  struct Case {
    bool open_first;
    bool old_dataset_kept;
  };
  for (const Case c : {Case{true, true}, Case{false, false}}) {
    reset_h5_write_layer();
    const std::string name = file(c.open_first ? "kept.h5" : "replaced.h5");
    test::raw_doubles(name, "old", {2}, {1, 2});
    if (c.open_first) h5w_open_file(name);
    write_one(name, "new", 5.0);
    h5w_close_file(name);
    RawFile raw(name);
    EXPECT_EQ(raw.exists("old"), c.old_dataset_kept) << name;
    EXPECT_TRUE(raw.exists("new")) << name;
  }
}

// A write the system refuses (here a file-size limit, which fails the
// write with EFBIG as a full disk fails it with ENOSPC): one line names the
// file and the reason, once however many calls fail after it, and none of
// the library's error stack reaches the console. Run in a child process,
// whose size limit ends with it.
TEST_F(H5WriteFiles, ARefusedWriteGivesOneLineNamingTheFileAndTheReason) {
  const std::string name = file("big.h5");
  const std::string out_file = file("child.out");
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0) ::_exit(2);
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64 * 1024, 64 * 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
    const std::vector<double> values(100000, 1.5);
    int status = 0;
    for (const char* d : {"first", "second"}) h5w_write_r8_1d(name, "", d, std::span<const double>(values), status);
    h5w_close_all_files();
    std::fflush(nullptr);
    ::_exit(h5w_failed() || status != 0 ? 0 : 4);
  }
  int wstatus = 0;
  ASSERT_EQ(::waitpid(child, &wstatus, 0), child);
  ASSERT_TRUE(WIFEXITED(wstatus));
  EXPECT_EQ(WEXITSTATUS(wstatus), 0) << "the writes did not fail";
  const std::string out = test::read_file(out_file);
  const std::string line = " Error when writing " + name + ": " + std::strerror(EFBIG) + "\n";
  const std::size_t at = out.find(line);
  EXPECT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.find(line, at + 1), std::string::npos) << out;
  EXPECT_EQ(out.find("HDF5-DIAG"), std::string::npos) << out;
  EXPECT_EQ(out.find("#000:"), std::string::npos) << out;
}

TEST_F(H5WriteFiles, FailedOpenIsReportedNotRegisteredAndSticky) {
  const std::string name = file("no_such_folder/x.h5");
  const std::string out = stdout_of([&] { h5w_open_file(name); });
  EXPECT_EQ(out, " Error creating HDF5 file: " + name + "\n");
  EXPECT_TRUE(h5w_failed());
  EXPECT_FALSE(h5w_find_file(name));
  // While the status is set nothing is opened, not even a good file.
  const std::string good = file("good.h5");
  EXPECT_EQ(stdout_of([&] { h5w_open_file(good); }), "");
  EXPECT_FALSE(std::filesystem::exists(good));
  ASSERT_TRUE(h5w_find_file(good));
  EXPECT_FALSE(h5w_find_file(good)->open);
  // Closing an unregistered name leaves the status as it was.
  const int status = h5w_status();
  h5w_close_file(file("never.h5"));
  EXPECT_EQ(h5w_status(), status);
  // Once the caller has cleared the status, the next write opens the file.
  h5w_hdferr() = 0;
  write_one(good, "later", 3.0);
  h5w_close_file(good);
  EXPECT_TRUE(RawFile(good).exists("later"));
}

// Names longer than 100 characters are registry keys in full: the file is
// created once and every later write finds it.
TEST_F(H5WriteFiles, LongFileNameIsCreatedOnceAndWrittenAgain) {
  std::filesystem::path folder = std::filesystem::path(file("")) / std::string(60, 'd') / std::string(60, 'e');
  std::filesystem::create_directories(folder);
  const std::string name = (folder / (std::string(40, 'f') + ".h5")).string();
  ASSERT_GT(name.size(), 160u);
  write_one(name, "first", 1.0);
  write_one(name, "second", 2.0);
  h5w_close_file(name);
  EXPECT_EQ(h5w_status(), 0);
  RawFile raw(name);
  EXPECT_TRUE(raw.exists("first"));
  EXPECT_TRUE(raw.exists("second"));
}

TEST_F(H5WriteFiles, LinkExistsTestsEachLevel) {
  const std::string name = file("links.h5");
  h5w_open_file(name);
  auto entry = h5w_find_file(name);
  ASSERT_TRUE(entry);
  (void)h5w_open_group_path(*entry, "a/b");
  struct Case {
    const char* path;
    bool exists;
  };
  for (const Case c : {Case{"a/b/c", false}, Case{"a", true}, Case{"a/", true}, Case{"a/b", true},
                       Case{"x/b", false}, Case{"/a", false}, Case{"zz", false}}) {
    EXPECT_EQ(h5w_link_exists(name, c.path), c.exists) << c.path;
  }
  (void)h5w_open_group_path(*entry, "a/b/c");
  EXPECT_TRUE(h5w_link_exists(name, "a/b/c"));
  EXPECT_NE(h5w_group_id(*entry, "a"), 0);
  EXPECT_NE(h5w_group_id(*entry, "a/b"), 0);
}

TEST_F(H5WriteFiles, LinkExistsOnAMissingFileCreatesItEmpty) {
  const std::string name = file("missing.h5");
  EXPECT_FALSE(h5w_link_exists(name, "a"));
  EXPECT_TRUE(std::filesystem::exists(name));
}

TEST_F(H5WriteFiles, DeleteObjectRemovesOnlyWhatItCanReach) {
  struct Case {
    const char* group;
    const char* name;
    const char* path_in_file;
    bool removed;
  };
  for (const Case c : {Case{"/", "top", "top", true}, Case{"g", "inner", "g/inner", true},
                       Case{"", "top", "top", false}, Case{"g", "absent", "g/inner", false}}) {
    reset_h5_write_layer();
    const std::string name = file("delete.h5");
    std::filesystem::remove(name);
    test::raw_doubles(name, "top", {1}, {1});
    {
      const hid_t f = H5Fopen(name.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
      const hid_t g = H5Gcreate2(f, "g", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
      H5Gclose(g);
      H5Fclose(f);
    }
    test::raw_doubles(name, "g/inner", {1}, {2});
    h5w_delete_object(name, c.group, c.name);
    h5w_close_file(name);
    RawFile raw(name);
    EXPECT_EQ(!raw.exists(c.path_in_file), c.removed) << c.group << " " << c.name;
  }
}

// What was deleted in this run is written anew, not into the removed object.
TEST_F(H5WriteFiles, DeletedObjectsAreMadeAnewByTheNextWrite) {
  const std::string name = file("renew.h5");
  int status = -1;
  h5w_write_r8_1d(name, "grp/sub", "v", std::vector<double>{1, 2}, status);
  ASSERT_EQ(status, 0);
  h5w_delete_object(name, "grp/sub", "v");
  h5w_write_r8_1d(name, "grp/sub", "v", std::vector<double>{1, 2, 3}, status);
  EXPECT_EQ(status, 0);
  h5w_delete_object(name, "/", "grp");
  EXPECT_EQ(h5w_status(), 0);
  h5w_write_r8_1d(name, "grp/sub", "w", std::vector<double>{4}, status);
  EXPECT_EQ(status, 0);
  h5w_close_file(name);
  EXPECT_EQ(h5w_status(), 0);
  RawFile raw(name);
  EXPECT_FALSE(raw.exists("grp/sub/v"));
  EXPECT_EQ(raw.doubles("grp/sub/w"), (std::vector<double>{4}));
}

TEST_F(H5WriteFiles, GroupPathsResolveOnceAndGiveTheFileForTheRoot) {
  const std::string name = file("groups.h5");
  h5w_open_file(name);
  auto entry = h5w_find_file(name);
  ASSERT_TRUE(entry);
  for (const char* root : {"", "   ", "/"}) EXPECT_EQ(h5w_open_group_path(*entry, root), entry->file_id) << root;
  const hid_t a = h5w_open_group_path(*entry, "result_description");
  EXPECT_GT(a, 0);
  EXPECT_EQ(h5w_open_group_path(*entry, "result_description"), a);
  EXPECT_EQ(h5w_open_group_path(*entry, "result_description/"), a);
  const hid_t b = h5w_open_group_path(*entry, "result_description/time_resolution");
  EXPECT_GT(b, 0);
  EXPECT_NE(b, a);
  EXPECT_EQ(entry->group_count, 2);
  h5w_close_file(name);
  EXPECT_EQ(h5w_status(), 0);
  EXPECT_TRUE(RawFile(name).exists("result_description/time_resolution"));
}

TEST_F(H5WriteFiles, CloseAllFilesClosesEveryFileAndANewOpenMakesANewEntry) {
  const std::string one = file("one.h5"), two = file("two.h5");
  write_one(one, "x", 1);
  write_one(two, "y", 2);
  EXPECT_EQ(h5w_layer().file_count, 2);
  h5w_close_all_files();
  EXPECT_EQ(h5w_layer().file_count, 0);
  EXPECT_FALSE(h5w_find_file(one));
  EXPECT_FALSE(h5w_find_file(two));
  h5w_open_file(one);
  ASSERT_TRUE(h5w_find_file(one));
  EXPECT_EQ(h5w_find_file(one)->sequence, 1);
  EXPECT_TRUE(RawFile(two).exists("y"));
}

TEST_F(H5WriteFiles, FindIndexIgnoresLeadingAndTrailingBlanks) {
  std::vector<h5_dataset_entry> entries(3);
  entries[0].name = "alpha";
  entries[1].name = "  beta  ";
  entries[2].name = "beta";
  EXPECT_EQ(h5w_find_dataset_index(entries, "beta"), 2);
  EXPECT_EQ(h5w_find_dataset_index(entries, " alpha "), 1);
  EXPECT_EQ(h5w_find_dataset_index(entries, "gamma"), 0);
  EXPECT_EQ(h5w_find_dataset_index({}, "alpha"), 0);
}

// A close that fails for one group still closes every other identifier, so
// the file is really closed in the library; the failure is reported.
TEST_F(H5WriteFiles, AFailingCloseStillClosesEverythingElse) {
  const std::string name = file("closes.h5");
  h5w_open_file(name);
  auto entry = h5w_find_file(name);
  ASSERT_TRUE(entry);
  ASSERT_GT(h5w_open_group_path(*entry, "older"), 0);
  const hid_t newer = h5w_open_group_path(*entry, "newer");
  ASSERT_GT(newer, 0);
  ASSERT_GE(H5Gclose(newer), 0);  // closed behind the layer's back: its close fails
  h5w_close_file(name);
  EXPECT_LT(h5w_status(), 0);
  EXPECT_EQ(H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL), 0);
  EXPECT_FALSE(h5w_find_file(name));
  EXPECT_EQ(h5w_layer().file_count, 0);
}

// A level already on file is opened (its contents kept), a missing one
// created; a path below a registered one opens only its new levels.
TEST_F(H5WriteFiles, GroupPathsOpenWhatExistsAndCreateOnlyWhatIsMissing) {
  const std::string name = file("levels.h5");
  {
    const hid_t f = H5Fcreate(name.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    H5Gclose(H5Gcreate2(f, "a", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
    H5Fclose(f);
  }
  test::raw_doubles(name, "a/keep", {1}, {7});
  h5w_open_file(name);
  auto entry = h5w_find_file(name);
  ASSERT_TRUE(entry);
  struct Case {
    const char* path;
    int groups;  // registered afterwards
  };
  for (const Case c : {Case{"a/b", 2}, Case{"a/b/c", 3}, Case{"a/b/c", 3}, Case{"a", 3}}) {
    EXPECT_GT(h5w_open_group_path(*entry, c.path), 0) << c.path;
    EXPECT_EQ(entry->group_count, c.groups) << c.path;
    EXPECT_EQ(h5w_status(), 0) << c.path;
  }
  EXPECT_NE(h5w_group_id(*entry, "a"), 0);
  EXPECT_NE(h5w_group_id(*entry, "a/b"), 0);
  h5w_close_file(name);
  RawFile raw(name);
  EXPECT_EQ(raw.doubles("a/keep"), (std::vector<double>{7}));
  EXPECT_TRUE(raw.exists("a/b/c"));
}

// Below a level that is a dataset nothing exists: the next level is not
// looked for at the root.
TEST_F(H5WriteFiles, NothingExistsBelowADataset) {
  const std::string name = file("below.h5");
  test::raw_doubles(name, "a", {1}, {1});
  test::raw_doubles(name, "b", {1}, {2});
  h5w_open_file(name);
  EXPECT_FALSE(h5w_link_exists(name, "a/b"));
  h5w_hdferr() = 0;
  h5w_delete_object(name, "a", "b");
  h5w_hdferr() = 0;
  h5w_close_file(name);
  EXPECT_TRUE(RawFile(name).exists("b"));
}

// A write, a column or a location asked for while the status was set makes
// nothing; once the caller has cleared the status the same call opens the
// file and succeeds (the entry remembered from the failed call is not used
// unopened).
TEST_F(H5WriteFiles, CallsAfterTheStatusWasClearedOpenTheFile) {
  struct Case {
    const char* label;
    std::function<bool(const std::string&)> call;  // true: succeeded
    const char* object;
  };
  const std::vector<Case> cases{
      {"array",
       [](const std::string& f) {
         int status = -1;
         h5w_write_r8_1d(f, "", "v", std::vector<double>{1}, status);
         return status == 0 && !h5w_failed();
       },
       "v"},
      {"column",
       [](const std::string& f) {
         int status = -1;
         h5w_add_column_i4(f, "g", "T", "c", 1, status);
         return status == 0 && !h5w_failed();
       },
       "g/T"},
      {"location", [](const std::string& f) { return h5w_open_location(f, "g") > 0 && !h5w_failed(); }, "g"},
  };
  for (const Case& c : cases) {
    reset_h5_write_layer();
    const std::string name = file((std::string(c.label) + ".h5").c_str());
    h5w_hdferr() = -1;
    (void)stdout_of([&] { (void)c.call(name); });
    h5w_hdferr() = 0;
    EXPECT_TRUE(c.call(name)) << c.label;
    h5w_close_file(name);
    EXPECT_EQ(h5w_status(), 0) << c.label;
    EXPECT_TRUE(RawFile(name).exists(c.object)) << c.label;
  }
}

}  // namespace
}  // namespace vardolin

namespace vardolin {
namespace {

// A link planted at the name of a file the layer creates (a staged
// result's temporary name, say) is removed, never written through: the
// file it gives keeps its bytes and the new file is the run's own.
TEST_F(H5WriteFiles, ACreatedFileNeverGoesThroughALinkAtItsName) {
  for (const bool by_open : {false, true}) {
    SCOPED_TRACE(by_open ? "created by the open of a missing file" : "created anew");
    reset_h5_write_layer();
    const std::string outside = file(by_open ? "outside-open.dat" : "outside-create.dat");
    test::write_file(outside, "a file outside\n");
    const std::string name = file(by_open ? "linked-open.h5" : "linked-create.h5");
    const std::string dangling = file(by_open ? "dangling-open.h5" : "dangling-create.h5");
    const std::string never = file(by_open ? "never-open.dat" : "never-create.dat");
    std::filesystem::create_symlink(outside, name);
    std::filesystem::create_symlink(never, dangling);
    for (const std::string& n : {name, dangling}) {
      if (by_open) {
        h5w_open_file(n);
      } else {
        h5w_create_file(n);
      }
      EXPECT_EQ(h5w_status(), 0) << n;
      write_one(n, "x", 1.0);
      h5w_close_file(n);
      EXPECT_FALSE(std::filesystem::is_symlink(n)) << n;
      EXPECT_TRUE(made_file_is_own(n)) << n;
    }
    EXPECT_EQ(test::read_file(outside), "a file outside\n");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(never)));
  }
}

}  // namespace
}  // namespace vardolin
