// Result-file interface: the attribute dictionary (growth, cuts, typed
// values) and the attribute writes on files, groups and datasets.
#include "h5/read/h5_read_group.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_attributes.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "resfile_test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

using ::testing::ElementsAre;

// Tests the attribute dictionary first in memory and then on its way into a result file. Pairs are
// added to an attr_dict, whose positions count from 1, and resfile_write_attributes passes them on
// to the writing layer and empties the dictionary, so the tests refill the same variable between
// writes. The first argument of the resfile calls is a switch, and with 0 nothing is written.
// Files are closed before their contents are inspected, either through the dump helpers or through
// the reading layer.
std::string key_of(int i) { return (i < 10 ? "k0" : "k") + std::to_string(i); }

TEST(AttrDict, GrowsFromFiveByDoublingAndKeepsThePairs) {
  struct Case {
    int adds;
    int capacity;
  };
  // The first add makes room for 5 pairs, and a full dictionary doubles: the 6th pair gives 10,
  // the 11th gives 20 and the 21st gives 40. All pairs are compared afterwards, since growing must
  // not lose or reorder them.
  for (const Case c : {Case{1, 5}, Case{5, 5}, Case{6, 10}, Case{10, 10}, Case{11, 20}, Case{21, 40}}) {
    SCOPED_TRACE(c.adds);
    attr_dict d;
    for (int i = 1; i <= c.adds; ++i) attr_dict_add(d, key_of(i), "v" + std::to_string(i));
    EXPECT_EQ(d.capacity, c.capacity);
    EXPECT_EQ(d.count, c.adds);
    for (int i = 1; i <= c.adds; ++i) {
      EXPECT_EQ(attr_dict_key(d, i), key_of(i));
      EXPECT_EQ(attr_dict_value(d, i), "v" + std::to_string(i));
    }
  }
}

TEST(AttrDict, CutsKeysAndValuesDropsTrailingBlanksKeepsLeadingOnes) {
  struct Case {
    std::string key, value, stored_key, stored_value;
  };
  // Keys are cut to 40 characters and values to 200. The tails of X and W are there to show up in
  // the stored text if either limit moves.
  const std::string key45 = std::string(40, 'k') + "XXXXX";
  const std::string value250 = std::string(200, 'v') + std::string(50, 'W');
  const std::vector<Case> cases = {
      {key45, "x", std::string(40, 'k'), "x"},
      {"unit", value250, "unit", std::string(200, 'v')},
      {"unit", "  GWh  ", "unit", "  GWh"},
      {"  lead  ", "", "  lead", ""},
      {"same", "first", "same", "first"},
  };
  attr_dict d;
  // All cases share one dictionary, so case i is found at position i + 1. The extra pair added
  // afterwards is the sixth and also makes the dictionary grow past its first five places.
  for (const Case& c : cases) attr_dict_add(d, c.key, c.value);
  attr_dict_add(d, "same", "second");  // appended again, not merged
  ASSERT_EQ(d.count, 6);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(attr_dict_key(d, static_cast<int>(i) + 1), cases[i].stored_key);
    EXPECT_EQ(attr_dict_value(d, static_cast<int>(i) + 1), cases[i].stored_value);
  }
  EXPECT_EQ(attr_dict_value(d, 6), "second");
}

TEST(AttrDict, TypedAddsWriteTheValueAsText) {
  attr_dict d;
  attr_dict_add_int(d, "a", -7);
  attr_dict_add_int(d, "b", 0);
  attr_dict_add_int(d, "c", 1234567890);
  // A nonzero value is not enough for TRUE: -1 and 1 give TRUE but 2 gives FALSE, which agrees
  // with looking at the lowest bit alone.
  attr_dict_add_logical(d, "d", -1);
  attr_dict_add_logical(d, "e", 2);
  attr_dict_add_logical(d, "f", 1);
  attr_dict_add_int8(d, "g", 12345);
  attr_dict_add_int8(d, "h", -99999999999999);
  // Beyond 14 digits the full number, not a text left by the call before.
  attr_dict_add_int8(d, "i", 1234567890123456789);
  // One below the earlier -99999999999999: the number goes from 14 to 15 digits and must still be
  // written in full.
  attr_dict_add_int8(d, "j", -100000000000000);
  const std::vector<std::string> expected = {"-7",   "0",     "1234567890",     "TRUE",
                                             "FALSE", "TRUE", "12345",          "-99999999999999",
                                             "1234567890123456789", "-100000000000000"};
  ASSERT_EQ(d.count, static_cast<int>(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(attr_dict_value(d, static_cast<int>(i) + 1), expected[i]);
}

TEST(AttrDict, RealAndDoubleReadBackAsTheirValueWithoutTrailingBlanks) {
  attr_dict d;
  // 1.5 and -0.25 are exact in single precision, so they can be compared with double values. A
  // value such as 0.1F could not.
  attr_dict_add_real(d, "r", 1.5F);
  attr_dict_add_real(d, "s", -0.25F);
  attr_dict_add_double(d, "t", 0.1);
  attr_dict_add_double(d, "u", 12345.678901234);
  const std::vector<double> expected = {1.5, -0.25, 0.1, 12345.678901234};
  for (int i = 1; i <= d.count; ++i) {
    const std::string v(attr_dict_value(d, i));
    ASSERT_FALSE(v.empty());
    EXPECT_NE(v.back(), ' ');
    // Compares the parsed number, not the text, so the notation is left open as long as enough
    // digits are written.
    EXPECT_DOUBLE_EQ(std::strtod(v.c_str(), nullptr), expected[static_cast<std::size_t>(i - 1)]) << v;
  }
}

TEST(AttrDict, InitReserveAndClear) {
  attr_dict d;
  attr_dict_add(d, "old", "x");
  // Replaces the earlier content and sets the capacity to the number of pairs given. The next add
  // therefore doubles 3 to 6 and does not start from 5.
  attr_dict_init(d, {{"a", "1"}, {"b", "2  "}, {"c", "3"}});
  EXPECT_EQ(d.capacity, 3);
  EXPECT_EQ(d.count, 3);
  EXPECT_EQ(attr_dict_key(d, 1), "a");
  EXPECT_EQ(attr_dict_value(d, 2), "2");
  attr_dict_add(d, "d", "4");
  EXPECT_EQ(d.capacity, 6);
  EXPECT_EQ(attr_dict_value(d, 3), "3");

  attr_dict r;
  attr_dict_reserve(r);
  EXPECT_EQ(r.capacity, 5);
  EXPECT_EQ(r.count, 0);
  for (int i = 1; i <= 5; ++i) attr_dict_add(r, key_of(i), "v");
  // All five places are taken, so reserving doubles the room and leaves the pairs in place. On the
  // empty dictionary above, the same call just provided the first five.
  attr_dict_reserve(r);
  EXPECT_EQ(r.capacity, 10);
  EXPECT_EQ(r.count, 5);

  // Eight pairs are given and seven are kept, so the last one is dropped.
  attr_dict_init(r, {{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}, {"5", "e"}, {"6", "f"}, {"7", "g"}, {"8", "h"}});
  EXPECT_EQ(r.count, 7);
  attr_dict_clear(r);
  EXPECT_EQ(r.capacity, 0);
  EXPECT_EQ(r.count, 0);
  EXPECT_TRUE(r.keys.empty());
  // After clearing, the capacity is 0, which doubling could not enlarge; the next add has to start
  // from 5 again.
  attr_dict_add(r, "again", "x");
  EXPECT_EQ(r.capacity, 5);
}

TEST_F(ResfileTest, TwentyFivePairsWriteTwentyAttributesAndEmptyTheDictionary) {
  const std::string f = file("attrs.h5");
  attr_dict d;
  for (int i = 1; i <= 25; ++i) attr_dict_add_int(d, key_of(i), i * 10);
  const std::string out = stdout_of([&] { resfile_write_attributes(1, f, "g", d); });
  // One line is printed for each pair beyond the twentieth, here k21 to k25. The message text is
  // compared exactly as it is printed, spelling included.
  EXPECT_EQ(count_lines_with(out, " Attribute for non-existing dimension. Ingored"), 5) << out;
  EXPECT_EQ(d.count, 0);
  EXPECT_EQ(d.capacity, 0);
  EXPECT_EQ(h5w_layer().h5w_pending_attributes.count, 0);
  resfile_close(1, f);
  EXPECT_FALSE(resfile_error());

  std::vector<std::string> expected;
  // The zero-padded keys make alphabetical order equal to numeric order, so the list of names
  // matches whether the file returns them by name or by creation.
  for (int i = 1; i <= 20; ++i) expected.push_back(key_of(i));
  EXPECT_EQ(dump_attribute_names(f, "g"), expected);
  EXPECT_THAT(dump_attribute_texts(f, "g", "k07"), ElementsAre("70"));
  EXPECT_EQ(h5r_read_text_attribute(f, "", "g", "k20"), "200");
}

TEST_F(ResfileTest, AttributeValuesReachTheFileCutToOneHundredInOneElement) {
  const std::string f = file("long.h5");
  std::string value;
  // The running alphabet makes each piece of the text recognisable, so a value shifted by a few
  // characters would not pass as the first 100.
  for (int i = 0; i < 150; ++i) value += static_cast<char>('a' + i % 26);
  attr_dict d;
  attr_dict_add(d, "long", value);
  attr_dict_add(d, "lead", "  x");
  resfile_write_attributes(1, f, "", d);
  resfile_close(1, f);
  // The dictionary would hold all 150 characters, as its own limit is 200; the cut to 100 happens
  // on the way into the file. An empty group name addresses the root group.
  EXPECT_THAT(dump_attribute_texts(f, "/", "long"), ElementsAre(value.substr(0, 100)));
  EXPECT_EQ(dump_attribute_texts(f, "/", "lead").size(), 1U);
  EXPECT_EQ(h5r_read_text_attribute(f, "", "", "long"), value.substr(0, 100));
}

TEST_F(ResfileTest, ARepeatedAttributeNameReplacesTheOldValue) {
  const std::string f = file("same.h5");
  attr_dict d;
  attr_dict_add(d, "unit", "MWh");
  // Covers both kinds of repetition: twice within one dictionary, and again in a later write to
  // the same group. One attribute remains, with the last value, TWh.
  attr_dict_add(d, "unit", "GWh");
  resfile_write_attributes(1, f, "g", d);
  attr_dict_add(d, "unit", "TWh");
  resfile_write_attributes(1, f, "g", d);
  resfile_close(1, f);
  EXPECT_FALSE(resfile_error());
  EXPECT_THAT(dump_attribute_names(f, "g"), ElementsAre("unit"));
  EXPECT_THAT(dump_attribute_texts(f, "g", "unit"), ElementsAre("TWh"));
}

TEST_F(ResfileTest, AttributesGoOnANamedObjectOrFallBackToTheGroup) {
  const std::string f = file("obj.h5");
  PArray<std::int32_t, 1> data;
  data.allocate_extents({2});
  resfile_write_int_1d(1, f, "g", "data", data);
  resfile_write_int(1, f, "g/sub", "x", 1);
  // Presets a nonzero status, so that the 0 expected after the write proves the call sets it
  // itself.
  resfile_status() = 9;
  attr_dict d;
  attr_dict_add(d, "on", "dataset");
  resfile_write_attributes(1, f, "g", d, "data");
  EXPECT_EQ(resfile_status(), 0);
  attr_dict_add(d, "on", "subgroup");
  resfile_write_attributes(1, f, "g", d, "sub");
  attr_dict_add(d, "fallback", "group");
  // No object of this name exists in g, so the attribute goes to the group. The final check finds
  // fallback alone there, which also shows that the two earlier writes left the group untouched.
  resfile_write_attributes(1, f, "g", d, "nothing");
  resfile_close(1, f);
  EXPECT_FALSE(resfile_error());
  EXPECT_THAT(dump_attribute_texts(f, "g/data", "on"), ElementsAre("dataset"));
  EXPECT_THAT(dump_attribute_texts(f, "g/sub", "on"), ElementsAre("subgroup"));
  EXPECT_THAT(dump_attribute_names(f, "g"), ElementsAre("fallback"));
}

TEST_F(ResfileTest, WriteAttributesWithSwitchZeroKeepsDictionaryAndQueueEmpty) {
  const std::string f = file("zero.h5");
  attr_dict d;
  attr_dict_add(d, "a", "1");
  // With the switch at 0 the pair stays in the dictionary, nothing is queued in the writing layer
  // and the file is not even created.
  resfile_write_attributes(0, f, "g", d);
  EXPECT_EQ(d.count, 1);
  EXPECT_EQ(h5w_layer().h5w_pending_attributes.count, 0);
  EXPECT_FALSE(std::filesystem::exists(f));
}

TEST_F(ResfileTest, IntegerArrayAttributesOnADataset) {
  const std::string f = file("ints.h5");
  PArray<float, 1> data;
  data.allocate_extents({1});
  resfile_write_real_1d(1, f, "grp", "d", data);
  const std::int32_t iv[] = {3, -4, 5};
  // The first value exceeds 32 bits, so a detour through a 4-byte integer would change it.
  const std::int64_t kv[] = {1234567890123LL, -2};
  resfile_write_int_array_attribute(1, f, "grp", "d", "dims", 3, iv);
  resfile_write_kind_array_attribute(1, f, "grp", "d", "big", 2, kv);
  EXPECT_FALSE(resfile_error());
  resfile_close(1, f);
  EXPECT_THAT(h5r_read_int_array_attribute(f, "grp", "d", "dims"), ElementsAre(3, -4, 5));
  EXPECT_THAT(h5r_read_int8_array_attribute(f, "grp", "d", "big"), ElementsAre(1234567890123LL, -2));
  // Looks at the stored number with h5dump as well, so an error shared by the writing and reading
  // layers would not go unnoticed.
  const std::string dump = h5dump({"-a", "/grp/d/big"}, f);
  EXPECT_NE(dump.find("1234567890123"), std::string::npos) << dump;
}

TEST_F(ResfileTest, IntegerArrayAttributeOnAMissingDatasetIsAnError) {
  const std::string f = file("noset.h5");
  const std::int32_t iv[] = {1};
  // Creates the file with a different dataset, so that the missing dataset is the sole cause of
  // the error. Unlike resfile_write_attributes, the array version does not fall back to the group.
  resfile_write_int(1, f, "", "other", 1);
  (void)stdout_of([&] { resfile_write_int_array_attribute(1, f, "", "missing", "a", 1, iv); });
  EXPECT_TRUE(resfile_error());
}

}  // namespace
}  // namespace vardolin::test
