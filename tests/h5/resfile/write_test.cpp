// Result-file interface: typed dataset writes (array order on file, whole
// and hyperslab writes and their refusals, logicals, single values, 8-byte
// integers, attributes from a dictionary).
#include "h5/read/h5_read_array.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "resfile_test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Elements are numbered in storage order, first index fastest, by adding 1 each time:
// counting<float, 1>({5}, 6.0F) gives 6 to 10. Callers spell out T and N because N cannot be
// deduced from a braced list of extents.
template <class T, int N>
PArray<T, N> counting(const std::array<std::int32_t, N>& extents, T first) {
  PArray<T, N> a;
  a.allocate_extents(extents);
  T v = first;
  for (T& x : a) x = v++;
  return a;
}

// Storage order is kept, so the result can be compared directly with dump_values. 4-byte integers
// and reals convert to double exactly; 8-byte integers do so up to 2^53 in magnitude.
template <class T, int N>
std::vector<double> as_doubles(const PArray<T, N>& a) {
  return std::vector<double>(a.begin(), a.end());
}

// The numbers after the colon of a console line.
std::vector<long long> numbers_after_colon(const std::string& line) {
  std::vector<long long> out;
  // A line without a colon is parsed from its start, because npos + 1 wraps to 0. Reading ends at
  // the first text that is not a number, so ": 1 4 3" gives 1, 4, 3.
  std::istringstream in(line.substr(line.find(':') + 1));
  long long v = 0;
  while (in >> v) out.push_back(v);
  return out;
}

// The text after the first colon of a console line, without blanks around it.
std::string text_after_colon(const std::string& line) {
  const std::size_t colon = line.find(':');
  const std::size_t first = line.find_first_not_of(' ', colon + 1);
  const std::size_t last = line.find_last_not_of(' ');
  // When nothing but blanks follows the colon, first is npos and the result is empty. Otherwise
  // last is at or after first, so the length is at least 1.
  return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
}

TEST_F(ResfileTest, ArraysLieOnFileInTheirOwnOrderWithReversedExtents) {
  const std::string f = file("order.h5");
  auto i2 = counting<std::int32_t, 2>({3, 4}, 1);
  // The starting values 0.5 and 0.25 and their steps of 1 are exact in binary, so the comparisons
  // below can ask for equality.
  auto r4 = counting<float, 4>({2, 1, 3, 1}, 0.5F);
  auto d3 = counting<double, 3>({2, 3, 2}, 0.25);
  resfile_write_int_2d(1, f, "grp", "i2", i2);
  resfile_write_real_4d(1, f, "g", "r4", r4);
  resfile_write_double_3d(1, f, "g/h", "d3", d3);
  resfile_close(1, f);
  EXPECT_FALSE(resfile_error());
  EXPECT_EQ(dump_extents(f, "grp/i2"), (std::vector<long long>{4, 3}));
  EXPECT_EQ(dump_extents(f, "g/r4"), (std::vector<long long>{1, 3, 1, 2}));
  EXPECT_EQ(dump_extents(f, "g/h/d3"), (std::vector<long long>{2, 3, 2}));
  // The extents are reversed but the sequence of values is unchanged: nothing is transposed in
  // memory or on file.
  EXPECT_EQ(dump_values(f, "grp/i2"), as_doubles(i2));
  EXPECT_EQ(dump_values(f, "g/r4"), as_doubles(r4));
  EXPECT_EQ(dump_values(f, "g/h/d3"), as_doubles(d3));

  // The reading layer gives the array back with its own extents.
  PArray<std::int32_t, 2> back;
  ASSERT_EQ(h5r_read_i4_2d(f, "grp", "i2", back), 0);
  EXPECT_EQ(back.extent(1), 3);
  EXPECT_EQ(back.extent(2), 4);
  // With 3 rows, element (2, 3) is number 2 + 2 * 3 = 8 in storage order and holds 8. A reader
  // that swapped the extents would find another value here.
  EXPECT_EQ(back(2, 3), i2(2, 3));
}

TEST_F(ResfileTest, OtherExtentsAreRefusedWithTheDimensionLinesAndKeepTheData) {
  const std::string f = file("dims.h5");
  auto first = counting<std::int32_t, 2>({4, 3}, 1);
  resfile_write_int_2d(1, f, "", "d", first);
  resfile_write_int_2d(1, f, "", "same", first);
  // Equal extents overwrite in place, which is the counterpart of the refusal tested on "d".
  resfile_write_int_2d(1, f, "", "same", counting<std::int32_t, 2>({4, 3}, 50));
  EXPECT_FALSE(resfile_error());
  const std::string out =
      stdout_of([&] { resfile_write_int_2d(1, f, "", "d", counting<std::int32_t, 2>({3, 4}, 100)); });
  EXPECT_EQ(resfile_status(), 100);
  EXPECT_TRUE(resfile_error());
  const std::vector<std::string> lines = lines_of(out);
  // Two lines name the object and the file, one is the heading, and one follows for each of the
  // two dimensions that differ.
  ASSERT_EQ(lines.size(), 5U) << out;
  EXPECT_TRUE(lines[0].starts_with(" Data-objekt                      :")) << lines[0];
  EXPECT_EQ(text_after_colon(lines[0]), "d");
  EXPECT_TRUE(lines[1].starts_with(" exists on file                   :")) << lines[1];
  EXPECT_EQ(text_after_colon(lines[1]), f);
  EXPECT_EQ(lines[2], " Dimensions incorrect for new data: ");
  EXPECT_TRUE(lines[3].starts_with(" - (dim, size_old, size_new)      :")) << lines[3];
  // Dimension 1 goes from 4 on file to 3 in the new array, and the next line reports dimension 2
  // going from 3 to 4. The numbers are in the array's order, not the reversed order on file.
  EXPECT_EQ(numbers_after_colon(lines[3]), (std::vector<long long>{1, 4, 3}));
  EXPECT_EQ(numbers_after_colon(lines[4]), (std::vector<long long>{2, 3, 4}));
  resfile_close(1, f);
  EXPECT_EQ(dump_values(f, "d"), as_doubles(first));
  EXPECT_EQ(dump_values(f, "same"), as_doubles(counting<std::int32_t, 2>({4, 3}, 50)));
}

TEST_F(ResfileTest, AHyperslabThatFitsIsWrittenOneThatDoesNotIsRefused) {
  const std::string f = file("slab.h5");
  dims_list extents, counts, starts;
  resfile_dims(extents, 10);
  resfile_dims(counts, 5);
  // Five elements from 6 end at 6 + 5 - 1 = 10, the last element of the dataset, so this is the
  // furthest start that fits.
  resfile_dims(starts, 6);
  resfile_write_real_1d(1, f, "", "v", counting<float, 1>({5}, 6.0F), &extents, &counts, &starts);
  EXPECT_FALSE(resfile_error());

  // Starting at 7 the slab would end at 11, one past the extent.
  resfile_dims(starts, 7);
  const std::string out = stdout_of(
      [&] { resfile_write_real_1d(1, f, "", "v", counting<float, 1>({5}, 70.0F), &extents, &counts, &starts); });
  EXPECT_EQ(resfile_status(), 100);
  const std::vector<std::string> lines = lines_of(out);
  ASSERT_GE(lines.size(), 4U) << out;
  EXPECT_EQ(lines[0], " Error in slab: ");
  EXPECT_EQ(numbers_after_colon(lines[1]), std::vector<long long>{1});  // size
  EXPECT_EQ(numbers_after_colon(lines[2]), std::vector<long long>{1});  // dimension
  // The offset is printed counting from 0, so start 7 appears as 6.
  EXPECT_EQ(lines[3], "   Array  :    10    Slab  :     5  Offset  :     6");
  resfile_close(1, f);
  // Elements 1 to 5 were not written and read as 0; the refused slab left none of its values from
  // 70 upwards.
  EXPECT_EQ(dump_values(f, "v"), (std::vector<double>{0, 0, 0, 0, 0, 6, 7, 8, 9, 10}));
}

TEST_F(ResfileTest, ThreeBlocksFillADatasetPieceByPiece) {
  const std::string f = file("blocks.h5");
  dims_list extents, counts, starts;
  resfile_dims(extents, 52, 3, 1);
  resfile_dims(counts, 52, 1, 1);
  std::vector<double> expected;
  for (int year = 1; year <= 3; ++year) {
    resfile_dims(starts, 1, year, 1);
    // A vector can fill part of a rank-3 dataset because the rank comes from the hyperslab lists;
    // what has to agree is the number of values, 52 * 1 * 1 = 52.
    const auto block = counting<float, 1>({52}, static_cast<float>(1000 * year));
    resfile_write_real_1d(1, f, "r", "val", block, &extents, &counts, &starts);
    EXPECT_FALSE(resfile_error());
    // Each year is one contiguous run of 52 values on file, so appending the blocks in year order
    // gives the whole dataset: 1000 to 1051, then 2000 to 2051, then 3000 to 3051.
    expected.insert(expected.end(), block.begin(), block.end());
  }
  resfile_close(1, f);
  EXPECT_EQ(dump_extents(f, "r/val"), (std::vector<long long>{1, 3, 52}));
  EXPECT_EQ(dump_values(f, "r/val"), expected);
}

TEST_F(ResfileTest, LogicalsAreStoredAsOneAndZero) {
  const std::string f = file("logical.h5");
  PArray<std::int32_t, 1> flags;
  flags.allocate_extents({4});
  // Odd numbers count as true and even ones as false, whatever their sign. A test against zero
  // would store 2 as 1, so the four values cover -1, 0, 1 and 2.
  flags(1) = -1;
  flags(2) = 0;
  flags(3) = 1;
  flags(4) = 2;
  PArray<std::int32_t, 2> grid;
  grid.allocate_extents({2, 2});
  grid(1, 1) = 3;
  grid(2, 1) = 4;
  grid(1, 2) = -2;
  grid(2, 2) = -3;
  resfile_write_logical_1d(1, f, "", "flags", flags);
  resfile_write_logical_2d(1, f, "", "grid", grid);
  resfile_write_logical_3d(1, f, "", "cube", counting<std::int32_t, 3>({1, 2, 1}, 1));
  resfile_write_logical(1, f, "", "on", -1);
  resfile_write_logical(1, f, "", "off", 2);
  resfile_close(1, f);
  EXPECT_FALSE(resfile_error());
  EXPECT_THAT(dump_values(f, "flags"), ElementsAre(1, 0, 1, 0));
  // In storage order the grid is 3, 4, -2, -3, which is odd, even, even, odd.
  EXPECT_THAT(dump_values(f, "grid"), ElementsAre(1, 0, 0, 1));
  EXPECT_THAT(dump_values(f, "cube"), ElementsAre(1, 0));
  EXPECT_THAT(dump_values(f, "on"), ElementsAre(1));
  EXPECT_THAT(dump_values(f, "off"), ElementsAre(0));
  EXPECT_EQ(flags(1), -1);  // the caller's array is untouched
}

TEST_F(ResfileTest, SingleValuesAreOneElementDatasets) {
  const std::string f = file("scalar.h5");
  resfile_write_int(1, f, "", "n", 42);
  resfile_write_real(1, f, "", "x", 2.5F);
  // This is 2^40 + 3, so a path through 4 bytes would lose its upper part, while a double still
  // holds it exactly for the comparison below.
  resfile_write_int8(1, f, "", "big", 1099511627779LL);
  auto big = counting<std::int64_t, 1>({3}, 4000000000LL);
  resfile_write_int8_1d(1, f, "ints", "bigs", big);
  resfile_close(1, f);
  EXPECT_FALSE(resfile_error());
  // Single values are stored with one dimension of length 1, not as datasets without dimensions.
  for (const char* name : {"n", "x", "big"}) EXPECT_EQ(dump_extents(f, name), std::vector<long long>{1}) << name;
  EXPECT_THAT(dump_values(f, "n"), ElementsAre(42));
  EXPECT_THAT(dump_values(f, "x"), ElementsAre(2.5));
  EXPECT_THAT(dump_values(f, "big"), ElementsAre(1099511627779.0));
  EXPECT_THAT(dump_values(f, "ints/bigs"), ElementsAre(4000000000.0, 4000000001.0, 4000000002.0));
  PArray<std::int64_t, 1> back;
  ASSERT_EQ(h5r_read_i8_1d(f, "ints", "bigs", back), 0);
  EXPECT_EQ(back(3), 4000000002LL);
}

TEST_F(ResfileTest, EightByteIntegersRefuseAHyperslab) {
  const std::string f = file("int8.h5");
  dims_list extents, counts, starts;
  // The slab itself fits, taking elements 1 and 2 of 4, so the refusal is due to the element type
  // alone.
  resfile_dims(extents, 4);
  resfile_dims(counts, 2);
  resfile_dims(starts, 1);
  const std::string out = stdout_of([&] {
    resfile_write_int8_1d(1, f, "", "big", counting<std::int64_t, 1>({2}, 1), &extents, &counts, &starts);
  });
  EXPECT_EQ(out, " slab not implemented for integer(kind=8)\n");
  // This refusal sets status 1, unlike the 100 set when extents or slabs do not fit.
  EXPECT_EQ(resfile_status(), 1);
  EXPECT_TRUE(resfile_error());
  resfile_close(1, f);
  EXPECT_TRUE(dump_extents(f, "big").empty());
}

TEST_F(ResfileTest, HyperslabListsOfUnequalLengthAreRefused) {
  const std::string f = file("short.h5");
  dims_list extents, counts, starts;
  resfile_dims(extents, 4, 2);
  // There is one count against two extents and two starts, so the second dimension of the box is
  // undefined.
  resfile_dims(counts, 2);
  resfile_dims(starts, 1, 1);
  (void)stdout_of([&] {
    resfile_write_real_1d(1, f, "", "v", counting<float, 1>({2}, 1.0F), &extents, &counts, &starts);
  });
  EXPECT_EQ(resfile_status(), 100);
  // The lists are compared before the file is opened, so no file is made and there is none to
  // close.
  EXPECT_FALSE(std::filesystem::exists(f));
}

TEST_F(ResfileTest, OneDictionaryGoesOnTwoWritesAndStaysFull) {
  const std::string f = file("dict.h5");
  attr_dict d;
  attr_dict_add(d, "unit", "GWh");
  attr_dict_add(d, "label", "Production");
  resfile_write_real_1d(1, f, "", "a", counting<float, 1>({2}, 1.0F), nullptr, nullptr, nullptr, &d);
  resfile_write_double_1d(1, f, "", "b", counting<double, 1>({2}, 1.0), nullptr, nullptr, nullptr, &d);
  // These writes copy the pairs and leave the caller's dictionary as it was, which is what lets
  // the second dataset carry them too. A piecewise write through resfile_write_series empties it
  // instead.
  EXPECT_EQ(d.count, 2);
  resfile_close(1, f);
  EXPECT_FALSE(resfile_error());
  for (const char* name : {"a", "b"}) {
    // The names come back as label, unit although unit was added first, so the expected list must
    // not follow the order of adding.
    EXPECT_THAT(dump_attribute_names(f, name), ElementsAre("label", "unit")) << name;
    EXPECT_THAT(dump_attribute_texts(f, name, "unit"), ElementsAre("GWh")) << name;
  }
}

// A refused write must not hand the pairs queued for it to the next object.
TEST_F(ResfileTest, AfterARefusedWriteTheNextDatasetCarriesOnlyItsOwnAttributes) {
  struct Case {
    const char* name;
    std::function<void(const std::string& f, const attr_dict& stale)> refused;
  };
  const std::vector<Case> cases = {
      {"other extents",
       [](const std::string& f, const attr_dict& stale) {
         // The loop below has already written "d" with extents (4, 3), so (3, 4) is refused.
         resfile_write_int_2d(1, f, "", "d", counting<std::int32_t, 2>({3, 4}, 1), nullptr, nullptr, nullptr, &stale);
       }},
      {"slab does not fit",
       [](const std::string& f, const attr_dict& stale) {
         dims_list e, c, s;
         resfile_dims(e, 3);
         resfile_dims(c, 2);
         // Two elements from 3 would end at 4, past the extent of 3.
         resfile_dims(s, 3);
         resfile_write_real_1d(1, f, "", "v", counting<float, 1>({2}, 1.0F), &e, &c, &s, &stale);
       }},
      {"int8 slab",
       [](const std::string& f, const attr_dict& stale) {
         dims_list e, c, s;
         resfile_dims(e, 3);
         resfile_dims(c, 2);
         // This slab would fit; it is refused because 8-byte integers take no hyperslab.
         resfile_dims(s, 1);
         resfile_write_int8_1d(1, f, "", "i8", counting<std::int64_t, 1>({2}, 1), &e, &c, &s, &stale);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Status and queue live in state shared by all writes, so both layers are reset to keep one
    // case from influencing the next.
    reset_h5_write_layer();
    reset_resfile_state();
    const std::string f = file("stale.h5");
    resfile_write_int_2d(1, f, "", "d", counting<std::int32_t, 2>({4, 3}, 1));
    attr_dict stale;
    attr_dict_add(stale, "stale", "x");
    attr_dict own;
    attr_dict_add(own, "own", "y");
    (void)stdout_of([&] { c.refused(f, stale); });
    EXPECT_TRUE(resfile_error());
    // The queue is checked before the next write, which would use up whatever was left in it. The
    // lower layer keeps its queue when it refuses a write, so the result-file layer has to empty
    // it.
    EXPECT_EQ(h5w_layer().h5w_pending_attributes.count, 0);
    resfile_write_real_1d(1, f, "", "next", counting<float, 1>({2}, 1.0F), nullptr, nullptr, nullptr, &own);
    // A refusal does not block later writes: this one succeeds without a reset in between.
    EXPECT_FALSE(resfile_error());
    resfile_close(1, f);
    EXPECT_THAT(dump_attribute_names(f, "next"), ElementsAre("own"));
    // In the first case "d" was itself the target of the refused write, so the stale pair must not
    // have reached it either.
    EXPECT_TRUE(dump_attribute_names(f, "d").empty());
  }
}

}  // namespace
}  // namespace vardolin::test
