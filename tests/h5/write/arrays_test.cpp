// Array writers: round trips of every rank and element type, whole and into
// hyperslabs, the dimension order, extent reports, rank changes, refusals
// and the 8-byte integer writer. (The other hyperslab writes are in
// arrays_slab_test.cpp.)
#include "h5/read/h5_read_array.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/write/h5_write_array.hpp"
#include "h5/write/h5_write_attribute.hpp"
#include "h5/write/h5_write_dataset.hpp"
#include "h5/write/h5_write_file.hpp"
#include "h5_type_check.hpp"
#include "h5_write_test.hpp"

#include <filesystem>
#include <numeric>
#include <tuple>
#include <utility>

namespace vardolin {
namespace {

using test::RawFile;
using test::counting;
using test::stdout_of;

class H5WriteArrays : public test::H5WriteTest {};

// Extents 2, 3, 1, 2, 1, 2, ... for rank N.
template <int N>
typename PArray<float, N>::Bounds small_extents() {
  typename PArray<float, N>::Bounds e{};
  for (int d = 0; d < N; ++d) e[static_cast<std::size_t>(d)] = d == 1 ? 3 : (d % 2 == 0 ? 2 : 1);
  return e;
}

template <class T, int N>
void whole_round_trip(const std::string& name) {
  SCOPED_TRACE(testing::Message() << "rank " << N << " element bytes " << sizeof(T));
  const auto extents = small_extents<N>();
  const PArray<T, N> data = counting<T, N>(extents);
  int status = -7;
  h5w_write_array<T, N>(name, "ranks", "whole" + std::to_string(N), data, status);
  ASSERT_EQ(status, 0);
  h5w_close_file(name);
  PArray<T, N> back;
  ASSERT_EQ((h5r_read_array<T, N>(name, "ranks", "whole" + std::to_string(N), back)), 0);
  EXPECT_EQ(back.extents(), extents);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin(), back.end()));
  h5r_close_file(name);
  h5w_open_file(name);
}

// A rank-N writer fills a hyperslab of a rank-N dataset: dimension 1 takes
// elements 3 and 4 of 4, every other dimension element 2 of 2.
template <class T, int N>
void slab_round_trip(const std::string& name) {
  SCOPED_TRACE(testing::Message() << "slab rank " << N << " element bytes " << sizeof(T));
  std::vector<std::optional<H5wSlabDim>> dims;
  dims.push_back(H5wSlabDim{4, 2, 3});
  for (int d = 1; d < N; ++d) dims.push_back(H5wSlabDim{2, 1, 2});
  h5w_set_slab(dims);
  typename PArray<T, N>::Bounds extents{};
  extents.fill(1);
  extents[0] = 2;
  const PArray<T, N> data = counting<T, N>(extents, T(7));
  int status = -7;
  const std::string dataset = "slab" + std::to_string(N);
  h5w_write_array<T, N>(name, "ranks", dataset, data, status, true);
  ASSERT_EQ(status, 0);
  h5w_close_file(name);
  PArray<T, N> back;
  ASSERT_EQ((h5r_read_array<T, N>(name, "ranks", dataset, back)), 0);
  ASSERT_EQ(back.size(), 4 << (N - 1));
  // Column-major: the last 4 elements are those with every later index 2;
  // of them, indices 3 and 4 of dimension 1 hold 7 and 8.
  std::vector<T> expected(static_cast<std::size_t>(back.size()), T(0));
  expected[expected.size() - 2] = T(7);
  expected[expected.size() - 1] = T(8);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), back.begin(), back.end()));
  h5r_close_file(name);
  h5w_open_file(name);
}

// Rank N takes element type (N - 1) % 3 of {4-byte integer, 4-byte real,
// 8-byte real}: every rank once and every element type at three or four
// ranks. The element type and the rank enter the writer separately (the
// type's HDF5 type, the rank's extents), so the full cross product adds no
// case, only thirty instantiations of the writer and the reader to compile.
template <int N>
using RankElement = std::tuple_element_t<(N - 1) % 3, std::tuple<std::int32_t, float, double>>;

template <int... N>
void every_rank(const std::string& name, std::integer_sequence<int, N...>) {
  (whole_round_trip<RankElement<N + 1>, N + 1>(name), ...);
  (slab_round_trip<RankElement<N + 1>, N + 1>(name), ...);
}

TEST_F(H5WriteArrays, EveryRankAndElementTypeRoundTripsWholeAndAsHyperslab) {
  const std::string name = file("ranks.h5");
  every_rank(name, std::make_integer_sequence<int, 10>{});
  h5w_close_file(name);
  EXPECT_EQ(h5w_status(), 0);
}

TEST_F(H5WriteArrays, ElementTypesAreTheNativeTypes) {
  const std::string name = file("types.h5");
  int status = 0;
  const std::int32_t i = 3;
  const float r = 1.5f;
  const double d = 2.25;
  h5w_write_i4_1d(name, "", "i", std::span<const std::int32_t>(&i, 1), status);
  h5w_write_r4_1d(name, "", "r", std::span<const float>(&r, 1), status);
  h5w_write_r8_1d(name, "", "d", std::span<const double>(&d, 1), status);
  h5w_close_file(name);
  const std::pair<const char*, const char*> types[] = {{"i", "i32le"}, {"r", "f32le"}, {"d", "f64le"}};
  for (const auto& [dataset, type] : types) {
    const test::Stored d = test::stored_dataset(name, dataset);
    EXPECT_EQ(d.type, type) << dataset;
    EXPECT_EQ(d.extents.current, (std::vector<hsize_t>{1})) << dataset;
    EXPECT_EQ(d.extents.maximum, (std::vector<hsize_t>{1})) << dataset;
  }
}

// Extents (3, 4) give a dataset 4 x 3 whose rows are the array's columns.
TEST_F(H5WriteArrays, ThreeByFourMatrixLandsAsFourByThree) {
  const std::string name = file("matrix.h5");
  const auto m = counting<std::int32_t, 2>({3, 4});
  int status = -1;
  h5w_write_i4_2d(name, "g", "m", m, status);
  ASSERT_EQ(status, 0);
  h5w_write_i4_2d(name, "g", "m", m, status);  // rewritten in place
  ASSERT_EQ(status, 0);
  h5w_close_file(name);
  EXPECT_EQ(RawFile(name).shape("g/m"), (std::vector<hsize_t>{4, 3}));
  const test::Stored m_stored = test::stored_dataset(name, "g/m");
  EXPECT_EQ(m_stored.extents.current, (std::vector<hsize_t>{4, 3}));
  EXPECT_EQ(m_stored.extents.maximum, (std::vector<hsize_t>{4, 3}));
  // Row r of the dataset holds the array's column r + 1: 1 2 3, 4 5 6, ...
  EXPECT_EQ(test::stored_ints(name, "g/m"), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(H5WriteArrays, OtherExtentsAreRefusedWithTheReportAndKeepTheAttributes) {
  const std::string name = file("extents.h5");
  int status = 0;
  h5w_write_r8_1d(name, "", "v", counting<double, 1>({7}), status);
  ASSERT_EQ(status, 0);
  h5w_queue_attribute(1, "unit", "MW");
  const std::string out = stdout_of([&] { h5w_write_r8_1d(name, "", "v", counting<double, 1>({8}), status); });
  EXPECT_EQ(out,
            " Data-objekt                      : " + std::string(39, ' ') + "v\n"
            " exists on file                   : " + std::string(name.size() > 40 ? name.substr(0, 40) : std::string(40 - name.size(), ' ') + name) + "\n"
            " Dimensions incorrect for new data: \n"
            " - (dim, size_old, size_new)      :      1     7     8\n");
  EXPECT_EQ(status, kH5wRefused);
  EXPECT_EQ(h5w_status(), kH5wRefused);
  EXPECT_EQ(h5w_layer().h5w_pending_attributes.count, 1);
  // A 100 still in the status refuses the next write without a report.
  EXPECT_EQ(stdout_of([&] { h5w_write_r8_1d(name, "", "v", counting<double, 1>({7}), status); }), "");
  EXPECT_EQ(status, kH5wRefused);
  h5w_close_file(name);
  EXPECT_EQ(RawFile(name).shape("v"), (std::vector<hsize_t>{7}));
}

TEST_F(H5WriteArrays, EveryDifferingDimensionIsReportedInOrder) {
  const std::string name = file("cube.h5");
  test::raw_doubles(name, "c", {4, 3, 2}, std::vector<double>(24, 1.0));  // extents (2, 3, 4)
  h5w_open_file(name);
  int status = 0;
  const std::string out = stdout_of([&] { h5w_write_r4_3d(name, "", "c", counting<float, 3>({2, 5, 6}), status); });
  EXPECT_NE(out.find(" Dimensions incorrect for new data: \n"
                     " - (dim, size_old, size_new)      :      2     3     5\n"
                     " - (dim, size_old, size_new)      :      3     4     6\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Data-objekt"), out.rfind("Data-objekt"));
  EXPECT_EQ(status, kH5wRefused);
}

TEST_F(H5WriteArrays, AnotherRankOnFileIsReplacedOnTheFirstWrite) {
  const std::string name = file("rank.h5");
  test::raw_doubles(name, "x", {2, 2}, {1, 2, 3, 4});
  h5w_open_file(name);
  int status = -1;
  h5w_write_r8_1d(name, "", "x", counting<double, 1>({5}), status);
  EXPECT_EQ(status, 0);
  h5w_close_file(name);
  RawFile raw(name);
  EXPECT_EQ(raw.shape("x"), (std::vector<hsize_t>{5}));
  EXPECT_EQ(raw.doubles("x"), (std::vector<double>{1, 2, 3, 4, 5}));
}

// A write that fails keeps its failure in the module status: the queued
// attributes are dropped with it, not written over it.
TEST_F(H5WriteArrays, AFailedWriteKeepsItsStatusOverTheAttributeStep) {
  const std::string name = file("failed.h5");
  int status = -1;
  h5w_write_r8_1d(name, "grp", "v", counting<double, 1>({3}), status);
  ASSERT_EQ(status, 0);
  h5w_queue_attribute(1, "unit", "MW");
  h5w_hdferr() = -3;  // an earlier failure not yet seen by the caller
  const std::string out = stdout_of([&] { h5w_write_r8_1d(name, "grp", "v", counting<double, 1>({3}, 9.0), status); });
  EXPECT_EQ(out, " Error writing: v\n");
  EXPECT_EQ(status, -3);
  EXPECT_EQ(h5w_status(), -3);
  EXPECT_EQ(h5w_layer().h5w_pending_attributes.count, 0);
  h5w_hdferr() = 0;
  h5w_close_file(name);
  RawFile raw(name);
  EXPECT_EQ(raw.doubles("grp/v"), (std::vector<double>{1, 2, 3}));
  EXPECT_TRUE(raw.attribute_names("grp/v").empty());
}

TEST_F(H5WriteArrays, EmptyArraysGiveEmptyDatasets) {
  const std::string name = file("empty.h5");
  int status = -1;
  h5w_write_r4_1d(name, "", "none", PArray<float, 1>(), status);
  EXPECT_EQ(status, 0);
  h5w_write_i4_2d(name, "", "zero_rows", counting<std::int32_t, 2>({0, 3}), status);
  EXPECT_EQ(status, 0);
  h5w_close_file(name);
  RawFile raw(name);
  EXPECT_EQ(raw.shape("none"), (std::vector<hsize_t>{0}));
  EXPECT_EQ(raw.shape("zero_rows"), (std::vector<hsize_t>{3, 0}));
}

TEST_F(H5WriteArrays, WholeWriteIgnoresARecordedRequest) {
  const std::string name = file("ignore.h5");
  h5w_set_slab({H5wSlabDim{10, 2, 1}});
  int status = -1;
  h5w_write_r8_1d(name, "", "w", counting<double, 1>({3}), status, false);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(h5w_layer().h5w_slab_request.count[0], 2);
  h5w_close_file(name);
  EXPECT_EQ(RawFile(name).shape("w"), (std::vector<hsize_t>{3}));
}

// A group path that cannot be made (its level is a dataset) stops the write:
// nothing lands at the root in its place.
TEST_F(H5WriteArrays, AFailedGroupPathWritesNothingAtTheRoot) {
  const std::string name = file("blocked.h5");
  test::raw_doubles(name, "blocker", {1}, {1});
  h5w_open_file(name);
  int status = 0;
  const std::string out = stdout_of([&] { h5w_write_r8_1d(name, "blocker/sub", "x", counting<double, 1>({2}), status); });
  EXPECT_NE(out.find(" Error creating group: blocker"), std::string::npos) << out;
  EXPECT_LT(status, 0);
  EXPECT_TRUE(h5w_failed());
  EXPECT_EQ(h5w_open_location(name, "blocker"), -1);
  h5w_hdferr() = 0;
  h5w_close_file(name);
  RawFile raw(name);
  EXPECT_FALSE(raw.exists("x"));
  EXPECT_FALSE(raw.exists("sub"));
}

TEST_F(H5WriteArrays, EightByteIntegersUseTheOneByOneArrayType) {
  const std::string name = file("i8.h5");
  const std::vector<std::int64_t> v{0, 3600, -86400, 1700000000000};
  int status = -1;
  h5w_write_i8(name, "times", "steps", v, status);
  ASSERT_EQ(status, 0);
  h5w_write_i8(name, "times", "steps", v, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(stdout_of([&] { h5w_write_i8(name, "times", "steps", v, status, true); }),
            " slab not implemented for integer(kind=8)\n");
  EXPECT_EQ(status, 1);
  h5w_close_file(name);
  PArray<std::int64_t, 1> back;
  ASSERT_EQ(h5r_read_i8_1d(name, "times", "steps", back), 0);
  EXPECT_EQ(std::vector<std::int64_t>(back.begin(), back.end()), v);
  const test::Stored steps = test::stored_dataset(name, "times/steps");
  EXPECT_EQ(steps.type, "array[1][1] of i64le");
  EXPECT_EQ(steps.extents.current, (std::vector<hsize_t>{4}));
  EXPECT_EQ(steps.extents.maximum, (std::vector<hsize_t>{4}));
}

// Size checks against the caller's array count in 64 bits without wrapping:
// extents or counts whose product passes the largest count are refused
// before anything is made or read.
TEST_F(H5WriteArrays, ElementCountsThatOverflowAreRefused) {
  const std::string name = file("huge.h5");
  const double one = 1.0;
  struct Case {
    const char* label;
    bool slab;
  };
  for (const Case c : {Case{"whole", false}, Case{"slab", true}}) {
    int status = 0;
    const std::string out = stdout_of([&] {
      if (c.slab) {
        std::vector<std::optional<H5wSlabDim>> dims(10, H5wSlabDim{70000, 65536, 1});
        h5w_set_slab(dims);
        h5w_write_array<double, 1>(name, "", c.label, std::span<const double>(&one, 1), {1}, status, true);
      } else {
        h5w_write_array<double, 4>(name, "", c.label, std::span<const double>(&one, 1), {65536, 65536, 65536, 65536},
                                   status);
      }
    });
    EXPECT_EQ(out, " Error writing: " + std::string(c.label) + "\n") << c.label;
    EXPECT_EQ(status, kH5wRefused) << c.label;
    h5w_hdferr() = 0;
  }
  h5w_close_file(name);
  RawFile raw(name);
  EXPECT_FALSE(raw.exists("whole"));
  EXPECT_FALSE(raw.exists("slab"));
}

// Two names of one dataset ("x" in group "a", and "a/x" at the root) hold
// two entries. When the second replaces the dataset with a larger one, a
// write through the first is refused by the library instead of taking the
// larger dataset's elements from past the end of its array.
TEST_F(H5WriteArrays, AWholeWriteNeverTakesMoreThanItsArray) {
  const std::string name = file("alias.h5");
  int status = -1;
  h5w_write_r8_1d(name, "a", "x", std::vector<double>{1, 2}, status);
  ASSERT_EQ(status, 0);
  h5w_write_r8_2d(name, "", "a/x", counting<double, 2>({3, 4}), status);
  ASSERT_EQ(status, 0);
  const std::string out = stdout_of([&] { h5w_write_r8_1d(name, "a", "x", std::vector<double>{5, 6}, status); });
  EXPECT_EQ(out, " Error writing: x\n");
  EXPECT_LT(status, 0);
  h5w_hdferr() = 0;
  // The same through a hyperslab: the dataset's rank is no longer the entry's.
  h5w_set_slab({H5wSlabDim{4, 2, 1}});
  h5w_write_r8_1d(name, "b", "y", std::vector<double>{1, 2}, status, true);
  ASSERT_EQ(status, 0);
  h5w_write_r8_2d(name, "", "b/y", counting<double, 2>({3, 4}), status);
  ASSERT_EQ(status, 0);
  h5w_set_slab({H5wSlabDim{4, 2, 3}});
  EXPECT_EQ(stdout_of([&] { h5w_write_r8_1d(name, "b", "y", std::vector<double>{5, 6}, status, true); }),
            " Error creating memspace 1\n");
  EXPECT_LT(status, 0);
  h5w_hdferr() = 0;
  h5w_close_file(name);
  RawFile raw(name);
  EXPECT_EQ(raw.shape("a/x"), (std::vector<hsize_t>{4, 3}));
  EXPECT_EQ(raw.doubles("a/x")[0], 1.0);
  EXPECT_EQ(raw.doubles("b/y")[0], 1.0);
}

// Datasets found on file: the same extents are overwritten in place, other
// extents of the same rank are refused with the report and the queued
// attribute goes with the next dataset written instead.
TEST_F(H5WriteArrays, DatasetsOnFileAreOverwrittenOnlyWithTheirExtents) {
  struct Case {
    const char* label;
    std::vector<hsize_t> on_file;  // the library's order
    std::vector<int> extents;      // the array's, first dimension first
    std::string report;            // the dimension line of a refusal
  };
  const std::vector<Case> cases{
      {"1-D same", {5}, {5}, ""},
      {"1-D longer", {5}, {6}, " - (dim, size_old, size_new)      :      1     5     6\n"},
      {"2-D same", {4, 3}, {3, 4}, ""},
      {"2-D other", {4, 3}, {3, 5}, " - (dim, size_old, size_new)      :      2     4     5\n"},
  };
  for (const Case& c : cases) {
    reset_h5_write_layer();
    const std::string name = file("onfile.h5");
    std::filesystem::remove(name);
    std::size_t n = 1;
    for (hsize_t d : c.on_file) n *= d;
    test::raw_doubles(name, "v", c.on_file, std::vector<double>(n, -1.0));
    h5w_open_file(name);
    h5w_queue_attribute(1, "unit", "MW");
    int status = -1;
    const std::string out = stdout_of([&] {
      if (c.extents.size() == 1) {
        h5w_write_r8_1d(name, "", "v", counting<double, 1>({c.extents[0]}), status);
      } else {
        h5w_write_r8_2d(name, "", "v", counting<double, 2>({c.extents[0], c.extents[1]}), status);
      }
    });
    const bool refused = !c.report.empty();
    if (refused) {
      EXPECT_NE(out.find(" Dimensions incorrect for new data: \n" + c.report), std::string::npos) << c.label << out;
      EXPECT_EQ(status, kH5wRefused) << c.label;
      EXPECT_EQ(h5w_status(), kH5wRefused) << c.label;
      h5w_hdferr() = 0;
      h5w_write_r8_1d(name, "", "next", counting<double, 1>({1}), status);
      ASSERT_EQ(status, 0) << c.label;
    } else {
      EXPECT_EQ(out, "") << c.label;
      EXPECT_EQ(status, 0) << c.label;
    }
    h5w_close_file(name);
    RawFile raw(name);
    EXPECT_EQ(raw.shape("v"), c.on_file) << c.label;
    const std::vector<double> v = raw.doubles("v");
    EXPECT_EQ(v.front(), refused ? -1.0 : 1.0) << c.label;
    EXPECT_EQ(v.back(), refused ? -1.0 : static_cast<double>(n)) << c.label;
    EXPECT_EQ(raw.attribute_names("v"), refused ? std::vector<std::string>{} : std::vector<std::string>{"unit"})
        << c.label;
    if (refused) {
      EXPECT_EQ(raw.attribute_names("next"), (std::vector<std::string>{"unit"})) << c.label;
    }
  }
}

// Dataset names are held in full: exactly 100 characters and more.
TEST_F(H5WriteArrays, LongDatasetNamesAreHeldInFull) {
  const std::string name = file("names.h5");
  for (std::size_t length : {100u, 150u}) {
    const std::string dataset(length, 'n');
    int status = -1;
    h5w_write_r8_1d(name, "g", dataset, counting<double, 1>({2}), status);
    ASSERT_EQ(status, 0) << length;
    h5w_write_r8_1d(name, "g", dataset, counting<double, 1>({2}, 5.0), status);  // the same entry again
    ASSERT_EQ(status, 0) << length;
  }
  h5w_close_file(name);
  RawFile raw(name);
  EXPECT_EQ(raw.doubles("g/" + std::string(100, 'n')), (std::vector<double>{5, 6}));
  EXPECT_EQ(raw.doubles("g/" + std::string(150, 'n')), (std::vector<double>{5, 6}));
}

// The core writers take only entries they can describe to the library: a
// rank beyond 10, or an entry whose lists its file's close released, is
// refused before anything is read.
TEST_F(H5WriteArrays, CoreWritersRefuseEntriesTheyCannotDescribe) {
  const std::string name = file("core.h5");
  const std::vector<double> data(4, 1.0);
  auto deep = h5w_open_dataset_rank(name, "", 11, "deep");
  ASSERT_TRUE(deep);
  auto kept = h5w_open_dataset_rank(name, "", 1, "kept");
  ASSERT_TRUE(kept);
  kept->extents[0] = 4;
  kept->counts[0] = 4;
  h5w_close_file(name);  // releases the lists of "kept"
  struct Case {
    const char* label;
    h5_dataset_entry* entry;
    bool slab;
  };
  for (const Case c : {Case{"rank 11", deep.get(), false}, Case{"rank 11 slab", deep.get(), true},
                       Case{"closed", kept.get(), false}, Case{"closed slab", kept.get(), true}}) {
    h5w_hdferr() = 0;
    int status = 0;
    const std::string out = stdout_of([&] {
      if (c.slab) {
        h5w_write_slab_data_r8(*c.entry, data, status);
      } else {
        h5w_write_data_r8(*c.entry, data, status);
      }
    });
    EXPECT_EQ(out, " Error writing: " + c.entry->name + "\n") << c.label;
    EXPECT_EQ(status, kH5wRefused) << c.label;
  }
  h5w_hdferr() = 0;
}

}  // namespace
}  // namespace vardolin
