// Array writers into hyperslabs: slabs of a series, a vector into one
// column, requests that do not fit or outlast their array, a slab into a
// dataset of an earlier run, arrays of any rank into slabs of any rank, and
// a slab whose dataset cannot be made. (Whole writes and the round trips of
// every rank are in arrays_test.cpp.)
#include "h5/read/h5_read_array.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/write/h5_write_array.hpp"
#include "h5/write/h5_write_attribute.hpp"
#include "h5/write/h5_write_dataset.hpp"
#include "h5/write/h5_write_file.hpp"
#include "h5_write_test.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vardolin {
namespace {

using test::RawFile;
using test::counting;
using test::stdout_of;

class H5WriteArraySlabs : public test::H5WriteTest {};

// 10 x 5 reals into a dataset of extents (10, 50, 200), twice.
TEST_F(H5WriteArraySlabs, SlabsOfTheSeriesFillTheirBoxes) {
  const std::string name = file("series.h5");
  struct Case {
    int start2;
    float first;
  };
  for (const Case c : {Case{6, 1.0f}, Case{11, 100.0f}}) {
    h5w_set_slab({H5wSlabDim{10, 10, 1}, H5wSlabDim{50, 5, c.start2}, H5wSlabDim{200, 1, 3}});
    int status = -1;
    h5w_write_r4_2d(name, "res", "series", counting<float, 2>({10, 5}, c.first), status, true);
    ASSERT_EQ(status, 0);
  }
  h5w_close_file(name);
  RawFile raw(name);
  EXPECT_EQ(raw.shape("res/series"), (std::vector<hsize_t>{200, 50, 10}));
  const std::vector<double> v = raw.doubles("res/series");
  auto at = [&](int a, int b, int c) { return v[static_cast<std::size_t>((a * 50 + b) * 10 + c)]; };
  EXPECT_EQ(at(2, 5, 0), 1.0);
  EXPECT_EQ(at(2, 9, 9), 50.0);
  EXPECT_EQ(at(2, 10, 0), 100.0);
  EXPECT_EQ(at(2, 14, 9), 149.0);
  EXPECT_EQ(at(2, 4, 9), 0.0);
  EXPECT_EQ(at(2, 15, 0), 0.0);
  EXPECT_EQ(at(1, 5, 0), 0.0);
}

TEST_F(H5WriteArraySlabs, VectorIntoTheSecondColumnAndTheRequestAfterwards) {
  const std::string name = file("column.h5");
  h5w_set_slab({H5wSlabDim{10, 10, 1}, std::nullopt, H5wSlabDim{4, 1, 2}});
  EXPECT_EQ(h5w_layer().h5w_slab_request.ndims, 2);
  int status = -1;
  h5w_write_i4_1d(name, "grid", "cols", counting<std::int32_t, 1>({10}), status, true);
  ASSERT_EQ(status, 0);
  const H5wSlabRequest& request = h5w_layer().h5w_slab_request;
  EXPECT_EQ(request.ndims, 2);
  EXPECT_EQ(request.extent[0] + request.count[0] + request.start[0] + request.extent[1], 0);
  h5w_close_file(name);
  PArray<std::int32_t, 2> back;
  ASSERT_EQ(h5r_read_i4_2d(name, "grid", "cols", back), 0);
  EXPECT_EQ(back.extents(), (PArray<std::int32_t, 2>::Bounds{10, 4}));
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(back(i, 2), i);
    EXPECT_EQ(back(i, 1), 0);
  }
}

TEST_F(H5WriteArraySlabs, SlabThatDoesNotFitIsRefusedBeforeWriting) {
  const std::string name = file("misfit.h5");
  struct Case {
    int start;
    int status;
  };
  for (const Case c : {Case{7, 1}, Case{6, 0}, Case{0, 1}}) {
    reset_h5_write_layer();
    h5w_set_slab({H5wSlabDim{10, 5, c.start}});
    h5w_queue_attribute(1, "a", "b");
    int status = -1;
    const std::string out =
        stdout_of([&] { h5w_write_r8_1d(name, "grp", "s", counting<double, 1>({5}), status, true); });
    EXPECT_EQ(status, c.status) << c.start;
    if (c.start == 0) {  // before the first element: refused, not moved to it
      EXPECT_NE(out.find("   Array  :    10    Slab  :     5  Offset  :    -1\n"), std::string::npos) << out;
      EXPECT_EQ(h5w_layer().h5w_pending_attributes.count, 1);
    } else if (c.status == 1) {
      EXPECT_EQ(out,
                " Error in slab: \n Size     :  1\n Dimension:  1\n"
                "   Array  :    10    Slab  :     5  Offset  :     6\n"
                " Error in: \n File    : " + name + "\n Location: grp\n Object  : s\n");
      EXPECT_EQ(h5w_status(), kH5wRefused);
      EXPECT_EQ(h5w_layer().h5w_slab_request.count[0], 5);  // request kept
      EXPECT_EQ(h5w_layer().h5w_pending_attributes.count, 1);
    } else {
      EXPECT_EQ(out, "");
      EXPECT_EQ(h5w_layer().h5w_pending_attributes.count, 0);
    }
  }
}

TEST_F(H5WriteArraySlabs, ArrayShorterThanTheSlabIsRefused) {
  const std::string name = file("short.h5");
  h5w_set_slab({H5wSlabDim{10, 6, 1}});
  int status = 0;
  const std::string out = stdout_of([&] { h5w_write_r8_1d(name, "", "s", counting<double, 1>({5}), status, true); });
  EXPECT_EQ(out, " Error writing: s\n");
  EXPECT_EQ(status, kH5wRefused);
  h5w_close_file(name);
  EXPECT_FALSE(RawFile(name).exists("s"));
}

TEST_F(H5WriteArraySlabs, SlabIntoADatasetOfAnEarlierRun) {
  const std::string name = file("again.h5");
  h5w_set_slab({H5wSlabDim{4, 2, 1}});
  int status = -1;
  h5w_write_r8_1d(name, "", "v", counting<double, 1>({2}, 1.0), status, true);
  ASSERT_EQ(status, 0);
  h5w_close_file(name);
  h5w_open_file(name);
  h5w_set_slab({H5wSlabDim{4, 2, 3}});
  h5w_write_r8_1d(name, "", "v", counting<double, 1>({2}, 3.0), status, true);
  ASSERT_EQ(status, 0);
  h5w_close_file(name);
  EXPECT_EQ(RawFile(name).doubles("v"), (std::vector<double>{1, 2, 3, 4}));
}

// Slab writes keep their dataset open between writes. A dataset removed in
// between (by its own name or with its group) and then written again by
// slabs is a new dataset of the new shape holding only the new values, and
// after the close no identifier is left open (TearDown).
TEST_F(H5WriteArraySlabs, SlabsAfterTheirDatasetWasRemovedMakeItAnew) {
  struct Case {
    const char* group;
    const char* removed_group;
    const char* removed_name;
  };
  for (const Case c : {Case{"", "/", "v"}, Case{"grp", "grp", "v"}, Case{"grp", "/", "grp"}}) {
    SCOPED_TRACE(std::string(c.removed_group) + " " + c.removed_name);
    const std::string name = file("removed.h5");
    std::filesystem::remove(name);
    int status = -1;
    for (int start : {1, 3}) {
      h5w_set_slab({H5wSlabDim{4, 2, start}});
      h5w_write_r8_1d(name, c.group, "v", counting<double, 1>({2}, start), status, true);
      ASSERT_EQ(status, 0);
    }
    h5w_delete_object(name, c.removed_group, c.removed_name);
    for (int start : {4, 1}) {
      h5w_set_slab({H5wSlabDim{6, 3, start}});
      h5w_write_r8_1d(name, c.group, "v", counting<double, 1>({3}, 10.0 * start), status, true);
      ASSERT_EQ(status, 0);
    }
    h5w_close_file(name);
    const std::string path = std::string(c.group).empty() ? "v" : std::string(c.group) + "/v";
    EXPECT_EQ(RawFile(name).doubles(path), (std::vector<double>{10, 11, 12, 40, 41, 42}));
  }
}

// In hyperslab mode the dataset's rank comes from the request: arrays of
// rank 1, 2 and 4 holding 6 values each fill a box of 6 in datasets of every
// rank from 1 to 10 (dimension 1: elements 3 to 8 of 8; every other
// dimension: element 2 of 2).
TEST_F(H5WriteArraySlabs, ArraysOfAnyRankFillASlabOfAnyRank) {
  const std::string name = file("anyrank.h5");
  for (int writer : {1, 2, 4}) {
    for (int rank = 1; rank <= kH5wMaxRank; ++rank) {
      const std::string dataset = "w" + std::to_string(writer) + "r" + std::to_string(rank);
      std::vector<std::optional<H5wSlabDim>> dims{H5wSlabDim{8, 6, 3}};
      for (int d = 1; d < rank; ++d) dims.push_back(H5wSlabDim{2, 1, 2});
      h5w_set_slab(dims);
      int status = -1;
      if (writer == 1) h5w_write_r8_1d(name, "", dataset, counting<double, 1>({6}), status, true);
      if (writer == 2) h5w_write_r8_2d(name, "", dataset, counting<double, 2>({2, 3}), status, true);
      if (writer == 4) h5w_write_r8_4d(name, "", dataset, counting<double, 4>({3, 1, 2, 1}), status, true);
      ASSERT_EQ(status, 0) << dataset;
    }
  }
  h5w_close_file(name);
  RawFile raw(name);
  for (int writer : {1, 2, 4}) {
    for (int rank = 1; rank <= kH5wMaxRank; ++rank) {
      const std::string dataset = "w" + std::to_string(writer) + "r" + std::to_string(rank);
      const std::vector<double> v = raw.doubles(dataset);
      const std::size_t box = 8 * ((std::size_t{1} << (rank - 1)) - 1) + 2;
      std::vector<double> expected(std::size_t{8} << (rank - 1), 0.0);
      for (std::size_t k = 0; k < 6; ++k) expected[box + k] = static_cast<double>(k + 1);
      EXPECT_EQ(v, expected) << dataset;
      EXPECT_EQ(raw.shape(dataset).size(), static_cast<std::size_t>(rank)) << dataset;
    }
  }
}

// A hyperslab write whose dataset cannot be made (a dataset of that name and
// other extents is already on file) says so, returns the failure, clears the
// request and empties the queue.
TEST_F(H5WriteArraySlabs, ASlabWhoseDatasetCannotBeMadeClearsTheRequest) {
  const std::string name = file("nomake.h5");
  test::raw_doubles(name, "s", {3}, {1, 2, 3});
  h5w_open_file(name);
  h5w_set_slab({H5wSlabDim{10, 2, 1}});
  h5w_queue_attribute(1, "unit", "MW");
  int status = 0;
  const std::string out = stdout_of([&] { h5w_write_r8_1d(name, "", "s", counting<double, 1>({2}), status, true); });
  EXPECT_EQ(out, " Error creating memspace 1\n");
  EXPECT_LT(status, 0);
  EXPECT_TRUE(h5w_failed());
  EXPECT_EQ(h5w_layer().h5w_slab_request.ndims, 1);
  EXPECT_EQ(h5w_layer().h5w_slab_request.count[0], 0);
  EXPECT_EQ(h5w_layer().h5w_pending_attributes.count, 0);
  h5w_hdferr() = 0;
  h5w_close_file(name);
  EXPECT_EQ(RawFile(name).doubles("s"), (std::vector<double>{1, 2, 3}));
}

}  // namespace
}  // namespace vardolin
