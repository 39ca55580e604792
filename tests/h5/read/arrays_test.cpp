// Dataset extents and the typed readers: reversed extents, element order,
// hyperslabs, refusals of reads that do not fit, missing objects, the
// 8-byte integer reader and the scalar readers.
#include "h5/read/h5_read_array.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/read/h5_read_column.hpp"
#include "h5/read/h5_read_sized.hpp"
#include "h5_read_test.hpp"

#include <functional>
#include <numeric>

namespace vardolin {
namespace {

using test::H5FixtureFile;
using test::stdout_of;

// Each value equals its position in storage, so the checks can work out what belongs at an index
// instead of listing it.
std::vector<double> iota(std::size_t n) {
  std::vector<double> v(n);
  std::iota(v.begin(), v.end(), 0.0);
  return v;
}

// Writes a new data file before each test. The fixture object is local to SetUp() and so is gone
// before a reader opens the file by name. Extents are given here in C order, slowest first, while
// the readers report them the other way round.
class H5ReadArrays : public test::H5ReadTest {
 protected:
  void SetUp() override {
    test::H5ReadTest::SetUp();
    name_ = file("data.h5");
    H5FixtureFile f(name_);
    f.doubles("cube/c432", {4, 3, 2}, iota(24));  // C [4][3][2]
    f.doubles("cube/rows", {3, 52}, iota(156));   // 3 rows of 52 values
    f.doubles("cube/grid", {8, 10}, iota(80));     // extents (10, 8)
    // Empty extents make a scalar dataset, which the shape query and the rank-1 readers treat as
    // one extent of 1.
    f.ints("scalar", {}, {12});
    f.doubles("five", {5}, {1, 2, 3, 4, 5});
    f.int64s("big", {2, 3}, {1, 2, 3, 4, 5, 6});
    f.strings("names", {"ab", "cd"}, 4);
    // The name is longer than the error line has room for;
    // AFailingHyperslabReadShowsCountsAndOffsets depends on that.
    f.doubles("a_dataset_with_a_long_name", {2, 2}, {1, 2, 3, 4});
    std::vector<double> ones(1024, 1.0);
    f.doubles("ten", {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, ones);
    f.int8_array_type("times/N_TS_time_axis_steps", {0, 3600, 7200, -86400, 1700000000000});
    f.ints("hydro_data/WC/numb_of_modules", {}, {12});
    f.ints("hydro_data/WC/PQ/Repeat", {}, {1});
    f.ints("hydro_data/WC/PQ/Twice", {}, {2});
    f.ints("hydro_data/WC/three", {3}, {1, 2, 3});
    f.floats("hydro_data/WC/PMax", {}, {95.5f});
    // Chunked and never written: a file can declare 2^64 elements this way.
    const hsize_t huge[4] = {65536, 65536, 65536, 65536};
    const hsize_t chunk[4] = {1, 1, 1, 16};
    const hid_t space = H5Screate_simple(4, huge, nullptr);
    // HDF5 stores a chunk only when it is written, so the file stays small whatever extents it
    // declares.
    const hid_t dcpl = H5Pcreate(H5P_DATASET_CREATE);
    H5Pset_chunk(dcpl, 4, chunk);
    // The dataset is closed at once; its extents are recorded in the file and nothing is ever
    // written to it. The property list and the dataspace have to live until this call is done.
    H5Dclose(H5Dcreate2(f.id(), "huge", H5T_IEEE_F32LE, space, H5P_DEFAULT, dcpl, H5P_DEFAULT));
    H5Pclose(dcpl);
    H5Sclose(space);
  }
  std::string name_;
};

TEST_F(H5ReadArrays, ExtentsComeBackFastestFirst) {
  struct Case {
    const char* dataset;
    std::vector<std::int32_t> shape;
  };
  // The fixture wrote these with C extents {4, 3, 2}, {3, 52} and {8, 10}.
  for (const Case& c : std::vector<Case>{{"c432", {2, 3, 4}}, {"rows", {52, 3}}, {"grid", {10, 8}}}) {
    PArray<std::int32_t, 1> shape;
    ASSERT_EQ(h5r_get_dataset_shape(name_, "cube", c.dataset, shape), 0) << c.dataset;
    EXPECT_EQ(std::vector<std::int32_t>(shape.begin(), shape.end()), c.shape) << c.dataset;
  }
  PArray<std::int32_t, 1> shape;
  ASSERT_EQ(h5r_get_dataset_shape(name_, "/", "scalar", shape), 0);
  EXPECT_EQ(shape.size(), 1);
  EXPECT_EQ(shape(1), 1);
  // The status has a value of its own, and the same value is left in the failure flag, which the
  // last line of the test reads.
  const std::string out = stdout_of([&] { EXPECT_EQ(h5r_get_dataset_shape(file("no.h5"), "/", "x", shape), kH5rNoFile); });
  EXPECT_EQ(out, " HDF5 file does not exist: " + file("no.h5") + "\n");
  EXPECT_EQ(h5r_hdferr(), kH5rNoFile);
}

TEST_F(H5ReadArrays, ElementOrderFollowsStorage) {
  PArray<float, 3> a;
  ASSERT_EQ(h5r_read_r4_3d(name_, "cube", "c432", a), 0);
  // The array arrives without storage, so the reader allocates it with the dataset's extents and
  // lower bounds of 1.
  EXPECT_EQ(a.extents(), (PArray<float, 3>::Bounds{2, 3, 4}));
  // The first index runs fastest: a step in i moves 1 value, in j 2 and in k 2 x 3 = 6. Element
  // (2, 3, 4) is 18 + 4 + 1 = 23, the last of the 24.
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 4; ++k) EXPECT_EQ(a(i, j, k), static_cast<float>((k - 1) * 6 + (j - 1) * 2 + (i - 1)));
  PArray<double, 2> rows;
  ASSERT_EQ(h5r_read_r8_2d(name_, "cube", "rows", rows), 0);
  EXPECT_EQ(rows.extents(), (PArray<double, 2>::Bounds{52, 3}));
  EXPECT_EQ(rows(5, 3), 2 * 52 + 4);  // value 5 of row 3
  PArray<std::int32_t, 2> big;
  ASSERT_EQ(h5r_read_i4_2d(name_, "/", "big", big), 0);  // 8-byte storage arrives as 4-byte integers
  // Row 2 of three values: 1 x 3 + 3 = 6.
  EXPECT_EQ(big(3, 2), 6);
  PArray<double, 10> ten;
  ASSERT_EQ(h5r_read_r8_10d(name_, "/", "ten", ten), 0);
  EXPECT_EQ(ten.size(), 1024);
  EXPECT_EQ(ten(2, 2, 2, 2, 2, 2, 2, 2, 2, 2), 1.0);
  PArray<std::int32_t, 1> one;
  // The group "." leads to the root just as "/" does elsewhere.
  ASSERT_EQ(h5r_read_i4_1d(name_, ".", "scalar", one), 0);
  EXPECT_EQ(one.size(), 1);
  EXPECT_EQ(one(1), 12);
}

TEST_F(H5ReadArrays, AnArrayWithStorageIsFilledInPlace) {
  PArray<double, 2> a;
  a.allocate({0, 0}, {2, 2});  // lower bounds 0
  ASSERT_EQ(h5r_read_r8_2d(name_, "/", "a_dataset_with_a_long_name", a), 0);
  EXPECT_EQ(a.lower(1), 0);
  // With lower bounds 0, index (1, 1) is offset 1 + 1 x 2 = 3, the last of the four values. Had
  // the reader allocated the array anew from 1, the first value, 1.0, would stand here.
  EXPECT_EQ(a(1, 1), 4.0);
}

// A slab has one entry per dimension, fastest first: count, start counted from 1, and whether the
// dimension is kept in the result. A dropped dimension must have count 1, and the kept ones must
// match the rank of the reader.
TEST_F(H5ReadArrays, HyperslabsKeepOrDropDimensions) {
  // Plane k = 2 of the third dimension of (2, 3, 4), kept and dropped.
  h5r_set_slab({{2, 1, true}, {3, 1, true}, {1, 2, true}});
  PArray<float, 3> plane3;
  ASSERT_EQ(h5r_read_r4_3d(name_, "cube", "c432", plane3, true), 0);
  // The third dimension is kept with its count of 1, so the result still has rank 3.
  EXPECT_EQ(plane3.extents(), (PArray<float, 3>::Bounds{2, 3, 1}));
  h5r_set_slab({{2, 1, true}, {3, 1, true}, {1, 2, false}});
  PArray<float, 2> plane2;
  ASSERT_EQ(h5r_read_r4_2d(name_, "cube", "c432", plane2, false), 0);  // flag given: slab whatever its value
  EXPECT_EQ(plane2.extents(), (PArray<float, 2>::Bounds{2, 3}));
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) {
      // Plane 2 starts after one plane of 2 x 3 values, hence the 6.
      EXPECT_EQ(plane2(i, j), static_cast<float>(6 + (j - 1) * 2 + (i - 1)));
      EXPECT_EQ(plane3(i, j, 1), plane2(i, j));
    }
  // Count 2 from start 3 (kept), count 1 at start 5 (dropped) of (10, 8).
  h5r_set_slab({{2, 3, true}, {1, 5, false}});
  PArray<std::int32_t, 1> pair;
  ASSERT_EQ(h5r_read_i4_1d(name_, "cube", "grid", pair, true), 0);
  // Start 5 in the second dimension skips 4 x 10 values and start 3 in the first skips 2 more, so
  // the slab begins at value 42.
  EXPECT_EQ(std::vector<std::int32_t>(pair.begin(), pair.end()), (std::vector<std::int32_t>{42, 43}));
  PArray<std::int32_t, 1> whole;  // the rank-1 integer member reads the slab only when the flag is true
  ASSERT_EQ(h5r_read_i4_1d(name_, "/", "scalar", whole, false), 0);
  EXPECT_EQ(whole(1), 12);
  // h5r_add_slab_dim builds the same request one dimension at a time.
  int dims = 0;
  int kept = 0;
  h5r_add_slab_dim(dims, 2, 3, true, kept);
  h5r_add_slab_dim(dims, 1, 5, false, kept);
  PArray<double, 1> again;
  ASSERT_EQ(h5r_read_r8_1d(name_, "cube", "grid", again, true), 0);
  EXPECT_EQ(again(2), 43.0);
}

TEST_F(H5ReadArrays, ReadsThatDoNotFitAreRefusedBeforeAnythingIsStored) {
  // Each row gives a read that must be refused and part of the line that explains why. The arrays
  // live outside the loop, so one that a row had changed would also show in the rows after it.
  struct Case {
    const char* what;
    std::function<int()> read;
    const char* reason;
  };
  PArray<float, 1> untouched;
  PArray<float, 4> untouched4;
  PArray<double, 1> small;
  // The only array here with storage: a read into it is measured against its 3 places instead of
  // allocating what is needed.
  small.allocate_extents({3});
  const std::vector<Case> cases = {
      {"element count beyond any array", [&] { return h5r_read_r4_4d(name_, "/", "huge", untouched4); },
       " The dataset's extents (65536,65536,65536,65536) hold more values than an array can\n"},
      {"rank differs", [&] { return h5r_read_r4_1d(name_, "cube", "rows", untouched); },
       " The dataset has rank 2 extents (52,3); the reader has rank 1\n"},
      {"array too small", [&] { return h5r_read_r8_1d(name_, "/", "five", small); },
       " The read gives 5 values; the array has room for 3\n"},
      {"not numbers", [&] { return h5r_read_r4_1d(name_, "/", "names", untouched); },
       " The dataset's elements are not numbers\n"},
      {"dropped dimension with count 2",
       [&] {
         // The slab must be set inside the read itself, just before the call, because the request
         // is shared state and not an argument. It selects 2 x 2 x 1 = 4 values, but the kept
         // dimension holds only 2.
         h5r_set_slab({{2, 1, true}, {2, 1, false}, {1, 1, false}});
         return h5r_read_r4_1d(name_, "cube", "c432", untouched, true);
       },
       " The hyperslab selects 4 values; its kept dimensions hold 2\n"},
      {"kept dimensions differ from the rank",
       [&] {
         h5r_set_slab({{2, 1, true}, {3, 1, true}, {1, 1, false}});
         return h5r_read_r4_1d(name_, "cube", "c432", untouched, true);
       },
       " The hyperslab keeps 2 dimensions; the reader has rank 1\n"},
  };
  for (const Case& c : cases) {
    int status = 0;
    const std::string out = stdout_of([&] { status = c.read(); });
    EXPECT_EQ(status, kH5rDoesNotFit) << c.what;
    EXPECT_FALSE(untouched.has_storage()) << c.what;
    EXPECT_FALSE(untouched4.has_storage()) << c.what;
    EXPECT_NE(out.find(c.reason), std::string::npos) << c.what << ": " << out;
    // A result of 0 from rfind with position 0 means that the output begins with this text.
    EXPECT_EQ(out.rfind(" Error reading data ", 0), 0u) << c.what << ": " << out;
  }
  // A slab of 3 values read into an array of 3 fits.
  h5r_set_slab({{3, 1, true}, {1, 1, false}});
  EXPECT_EQ(h5r_read_r8_1d(name_, "cube", "grid", small, true), 0);
  h5r_set_slab({{4, 1, true}, {1, 1, false}});
  std::string out = stdout_of([&] { EXPECT_EQ(h5r_read_r8_1d(name_, "cube", "grid", small, true), kH5rDoesNotFit); });
  EXPECT_NE(out.find(" The read gives 4 values; the array has room for 3"), std::string::npos) << out;
  // The accepted read stored 0, 1, 2. The refused one must not have written even the part that
  // would have fitted.
  EXPECT_EQ(small(3), 2.0);  // left as the earlier read stored it
}

TEST_F(H5ReadArrays, MissingFileGroupOrDataset) {
  // Which part is missing decides the outcome: a file or group gives status 1 and a message, a
  // dataset gives a negative library status and no lines.
  struct Case {
    std::string file;
    const char* group;
    const char* dataset;
    int status;  // 0: a negative library status
    bool lines;
  };
  for (const Case& c : std::vector<Case>{{file("none.h5"), "cube", "c432", 1, true},
                                         {name_, "cube/none/deeper", "c432", 1, true},
                                         {name_, "x", "c432", 1, true},
                                         {name_, "cube", "none", 0, false}}) {
    PArray<double, 3> a;
    int status = 0;
    const std::string out = stdout_of([&] { status = h5r_read_r8_3d(c.file, c.group, c.dataset, a); });
    if (c.status == 1) {
      EXPECT_EQ(status, 1) << c.group;
    } else {
      EXPECT_LT(status, 0) << c.dataset;
    }
    EXPECT_FALSE(a.has_storage());
    // The message shows the whole group path as asked for, not the level at which the search
    // failed.
    const std::string lines =
        " Object does not exist:\n File                 : " + c.file + "\n Object               : " + c.group + "\n";
    EXPECT_EQ(out, c.lines ? lines : "") << c.group;
  }
  // The first level of a path whose middle level is missing stays registered.
  auto entry = h5r_find_file(name_);
  ASSERT_NE(entry, nullptr);
  // Registered groups outlive a failed read, so a later read below "cube" can find the group in
  // the entry.
  EXPECT_TRUE(h5reg_find(entry->groups, "cube").has_value());
}

TEST_F(H5ReadArrays, ReadsCountOnTheFileEntryAndReuseIt) {
  PArray<float, 3> a;
  PArray<float, 3> b;
  PArray<float, 3> c;
  ASSERT_EQ(h5r_read_r4_3d(name_, "cube", "c432", a), 0);
  ASSERT_LT(h5r_read_r4_3d(name_, "cube", "none", b), 0);  // failed reads count too
  ASSERT_EQ(h5r_read_r4_3d(name_, "cube", "c432", c), 0);
  // Two successful reads and the failed one, all counted on the same file entry.
  EXPECT_EQ(h5r_find_file(name_)->dataset_count, 3);
  EXPECT_EQ(h5r_layer().h5r_current_file, h5r_find_file(name_));
}

TEST_F(H5ReadArrays, AFailingHyperslabReadShowsCountsAndOffsets) {
  h5r_set_slab({{2, 2, true}, {1, 9, false}});  // offset 8 in a dimension of extent 2
  PArray<double, 1> a;
  int status = 0;
  const std::string out = stdout_of([&] { status = h5r_read_r8_1d(name_, "/", "a_dataset_with_a_long_name", a, true); });
  EXPECT_LT(status, 0);
  // The offsets are printed from 0, one less than the starts given: 2 becomes 1 and 9 becomes 8.
  // The dataset name is cut to 14 characters.
  EXPECT_EQ(out,
            " Error reading data a_dataset_with\n"
            " count:         2       1\n"
            " offset:        1       8\n");
}

TEST_F(H5ReadArrays, EightByteIntegers) {
  PArray<std::int64_t, 1> t;
  ASSERT_EQ(h5r_read_i8_1d(name_, "times", "N_TS_time_axis_steps", t), 0);
  // 1700000000000 does not fit in 4 bytes, so a reader that went through 32-bit integers would
  // fail here.
  EXPECT_EQ(std::vector<std::int64_t>(t.begin(), t.end()),
            (std::vector<std::int64_t>{0, 3600, 7200, -86400, 1700000000000}));
  PArray<std::int64_t, 1> u;
  // With the flag true this reader gives up with status 1 before it allocates anything, whatever
  // slab is set.
  std::string out = stdout_of([&] { EXPECT_EQ(h5r_read_i8_1d(name_, "times", "N_TS_time_axis_steps", u, true), 1); });
  EXPECT_EQ(out, " slab not implemented for integer(kind=8)\n");
  EXPECT_FALSE(u.has_storage());
  // The elements are 8-byte integers, but the dataset has two dimensions and the reader one.
  out = stdout_of([&] { EXPECT_EQ(h5r_read_i8_1d(name_, "/", "big", u), kH5rDoesNotFit); });
  EXPECT_FALSE(u.has_storage());
  PArray<std::int64_t, 1> small;
  small.allocate_extents({4});
  out = stdout_of([&] { EXPECT_EQ(h5r_read_i8_1d(name_, "times", "N_TS_time_axis_steps", small), kH5rDoesNotFit); });
  // The array keeps the zero it held before; four of the five values would have fitted, and none
  // may be stored.
  EXPECT_EQ(small(4), 0);
}

TEST_F(H5ReadArrays, ScalarReaders) {
  const std::string g = "hydro_data/WC";
  std::int32_t n = 0;
  int status = 77;
  h5r_read_data_i4(name_, g, "numb_of_modules", n, status);
  EXPECT_EQ(n, 12);
  EXPECT_EQ(status, 77);  // written only on failure
  float pmax = 0;
  h5r_read_data_r4(name_, g, "PMax", pmax, status);
  EXPECT_EQ(pmax, 95.5f);
  struct Case {
    const char* dataset;
    bool value;
  };
  for (const Case& c : std::vector<Case>{{"Repeat", true}, {"Twice", false}}) {
    // Starts at the opposite of the wanted value, so a reader that stores nothing fails the check.
    bool flag = !c.value;
    status = 0;
    // Only the integer 1 counts as true: the 2 in "Twice" gives false.
    h5r_read_data_i4_b(name_, g + "/PQ", c.dataset, flag, status);
    EXPECT_EQ(flag, c.value) << c.dataset;
    EXPECT_EQ(status, 0);
  }
  n = -1;
  std::string out = stdout_of([&] { h5r_read_data_i4(name_, g, "absent", n, status); });
  // The previous content of n must survive a failure, hence the -1 set just above and checked
  // again below.
  EXPECT_EQ(out, " Error reading data absent\n");
  EXPECT_LT(status, 0);
  EXPECT_EQ(n, -1);
  // This also polls the flag. A failure that has not been polled stops the next lowest read, so
  // the poll has to come before the next reader is tried.
  EXPECT_TRUE(h5r_failed());
  // Three values can't go into one variable; the reader refuses instead of taking the first.
  out = stdout_of([&] { h5r_read_data_i4(name_, g, "three", n, status); });
  EXPECT_EQ(status, kH5rDoesNotFit);
  EXPECT_EQ(n, -1);
  EXPECT_TRUE(h5r_failed());
  out = stdout_of([&] { h5r_read_data_i4(name_, "hydro_data/NONE", "numb_of_modules", n, status); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(n, -1);
}

TEST_F(H5ReadArrays, CallerSizedReads) {
  {
    H5FixtureFile f(file("sized.h5"));
    f.ints("flags", {3}, {0, 1, 2});
    f.floats("grid", {2, 3}, {1, 2, 3, 4, 5, 6});
  }
  // The file has to be opened before a location in it is asked for; the id returned here is what
  // the sized readers work on.
  h5r_open_file(file("sized.h5"));
  const hid_t root = h5r_open_location(file("sized.h5"), "/");
  // The reverse of the wanted result in every place. The stored 0, 1, 2 give false, true, false,
  // again with only 1 as true.
  std::array<bool, 3> flags{true, false, true};
  h5r_read_sized_l_1d(root, "flags", 3, flags);
  EXPECT_EQ(flags, (std::array<bool, 3>{false, true, false}));
  std::array<float, 6> grid{};
  // The extents are passed fastest first, 3 then 2, for a dataset written as {2, 3}.
  h5r_read_sized_r4_2d(root, "grid", 3, 2, grid);
  EXPECT_EQ(h5r_hdferr(), 0);
  EXPECT_EQ(grid[4], 5.0f);
  std::array<float, 6> small{};
  // The span has 6 places, but the extents passed allow 2 x 2 = 4. The extents are the limit, so
  // the dataset's 6 values are refused.
  stdout_of([&] { h5r_read_sized_r4_2d(root, "grid", 2, 2, small); });  // the extents allow 4
  EXPECT_EQ(h5r_hdferr(), kH5rDoesNotFit);
  EXPECT_EQ(small[0], 0.0f);
  EXPECT_TRUE(h5r_failed());
  std::array<float, 2> slab{};
  const int counts[] = {2, 1};
  const int starts[] = {1, 2};
  const int extents[] = {3, 2};
  // Two values from start 1 in the second row: the row begins at offset 3, so they are 4 and 5. It
  // runs only because h5r_failed() above has polled the refusal.
  h5r_read_sized_slab_r4(root, "grid", slab, 2, extents, counts, starts);
  EXPECT_EQ(h5r_hdferr(), 0);
  EXPECT_EQ(slab, (std::array<float, 2>{4, 5}));
  std::array<int, 10> shape{};
  int length = 0;
  hsize_t start = 0;
  hsize_t count = 0;
  // A dimension with count 1 adds nothing to the shape; 5 and 3 are entered in the order of the
  // calls, so the length becomes 2.
  for (int c : {1, 5, 3}) h5r_slab_dim(start, count, 1, c, shape, length);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(shape[0], 5);
  EXPECT_EQ(shape[1], 3);
}

// A failure left in the flag and not yet polled stops the next lowest read
// before it stores anything: a whole read says so with its line, a member
// read stays silent; the flag keeps the earlier failure.
TEST_F(H5ReadArrays, LowestReadsAfterAnUnpolledFailureStoreNothing) {
  {
    H5FixtureFile f(file("sized.h5"));
    f.ints("flags", {3}, {0, 1, 2});
  }
  h5r_open_file(file("sized.h5"));
  const hid_t root = h5r_open_location(file("sized.h5"), "/");
  struct Case {
    const char* what;
    std::function<void(std::span<std::int32_t>)> read;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"whole read", [&](std::span<std::int32_t> v) { h5r_read_sized_i4_1d(root, "flags", 3, v); },
       " Error reading data flags\n"},
      {"member read", [&](std::span<std::int32_t> v) { h5r_read_member(root, "flags", "id", v); }, ""},
  };
  for (const Case& c : cases) {
    std::array<std::int32_t, 3> v{7, 7, 7};
    // The flag is returned by reference, so a failure can be planted here without making the
    // library fail.
    h5r_hdferr() = -1;
    EXPECT_EQ(stdout_of([&] { c.read(v); }), c.line) << c.what;
    // The 7s occur nowhere in the dataset, so even a partial store would show.
    EXPECT_EQ(v, (std::array<std::int32_t, 3>{7, 7, 7})) << c.what;
    EXPECT_EQ(h5r_hdferr(), -1) << c.what;
  }
  // Cleared by hand so that the planted failure doesn't reach what follows.
  h5r_hdferr() = 0;
  // Looking up a group that was never opened gives 0.
  EXPECT_EQ(h5r_find_group_id(*h5r_find_file(file("sized.h5")), "never_opened"), 0);
}

}  // namespace
}  // namespace vardolin
