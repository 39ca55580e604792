// Group paths, objects, attributes and group listings.
#include "h5/read/h5_read_dataset.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/read/h5_read_group.hpp"
#include "h5_read_test.hpp"

#include <map>

namespace vardolin {
namespace {

using test::H5FixtureFile;
using test::stdout_of;

// Writes small HDF5 files with H5FixtureFile, reads them back through the h5r_ functions, and
// checks the results together with the error flag. The fixture object is confined to a scope of
// its own, so its destructor closes the file before the reading layer opens it. The path tests
// also look straight into the group list of the file entry, while the attribute and listing tests
// pass a file name and let the layer find the object. Both fixtures derive from H5ReadTest, which
// resets the layer around each test, so neither registered files nor errors carry over.
class H5ReadGroups : public test::H5ReadTest {};

// Keeps the list order, so comparing the result also checks where each entry was inserted. Each
// node must hold a record, because it is dereferenced without a test.
std::vector<std::string> group_keys(h5_file_entry& f) {
  std::vector<std::string> keys;
  for (auto& g : f.groups.nodes) keys.push_back(g->name);
  return keys;
}

TEST_F(H5ReadGroups, PathLevelsAreOpenedOnceAndRegisteredWithTheirParents) {
  const std::string name = file("g.h5");
  { H5FixtureFile f(name); f.group("A/B/C"); f.group("A/B/D"); }
  h5r_open_file(name);
  auto entry = h5r_find_file(name);
  const hid_t c = h5r_open_group_path(*entry, "A/B/C");
  EXPECT_GT(c, 0);
  // The empty name is the placeholder that stays first. New entries go directly behind it, so A,
  // opened first, ends up last and A/B/C comes right after the placeholder.
  EXPECT_EQ(group_keys(*entry), (std::vector<std::string>{"", "A/B/C", "A/B", "A"}));
  // The key must already be registered, since the optional node is dereferenced unchecked.
  auto find = [&](const char* key) { return h5list_get<h5_group_entry>(*h5reg_find(entry->groups, key)); };
  EXPECT_EQ(find("A")->parent_id, entry->file_id);
  EXPECT_EQ(find("A/B")->parent_id, find("A")->group_id);
  EXPECT_EQ(find("A/B/C")->parent_id, find("A/B")->group_id);
  EXPECT_EQ(find("A/B/C")->group_id, c);

  // HDF5 counts the open group ids of the file, so an unchanged count proves that the later call,
  // despite its trailing blanks, was answered from the registry.
  const ssize_t open_groups = H5Fget_obj_count(entry->file_id, H5F_OBJ_GROUP);
  EXPECT_EQ(h5r_open_group_path(*entry, "A/B/C  "), c);
  EXPECT_EQ(H5Fget_obj_count(entry->file_id, H5F_OBJ_GROUP), open_groups);  // nothing opened again
  // A and A/B are reused and just the last level is opened, hence one more open group. The four
  // counted groups are A, A/B, A/B/C and A/B/D; the placeholder is not counted.
  EXPECT_GT(h5r_open_group_path(*entry, "A/B/D"), 0);
  EXPECT_EQ(H5Fget_obj_count(entry->file_id, H5F_OBJ_GROUP), open_groups + 1);
  EXPECT_EQ(entry->group_count, 4);

  // The root resolves to 0 and adds no entry. A failed path gives 0 as well, so the id alone does
  // not tell the two apart.
  for (const char* root : {"", "   ", "/"}) EXPECT_EQ(h5r_open_group_path(*entry, root), 0) << root;
  EXPECT_EQ(entry->group_count, 4);
}

TEST_F(H5ReadGroups, ALevelThatFailsIsReportedOnceAndResolvesToZero) {
  const std::string name = file("g.h5");
  { H5FixtureFile f(name); f.group("AA"); }
  h5r_open_file(name);
  auto entry = h5r_find_file(name);
  std::string out = stdout_of([&] { EXPECT_EQ(h5r_open_group_path(*entry, "AA/missing"), 0); });
  EXPECT_EQ(out, " Read_Error opening group: \n");
  EXPECT_TRUE(h5r_failed());
  // The failed level stays registered as open with id 0. That entry is what lets the second call
  // return 0 without another attempt or message.
  auto failed = h5list_get<h5_group_entry>(*h5reg_find(entry->groups, "AA/missing"));
  EXPECT_TRUE(failed->open);
  EXPECT_EQ(failed->group_id, 0);
  out = stdout_of([&] { EXPECT_EQ(h5r_open_group_path(*entry, "AA/missing"), 0); });
  EXPECT_EQ(out, "");  // not retried
}

TEST_F(H5ReadGroups, OpenObjectGivesTheDeepestExistingLevel) {
  const std::string name = file("o.h5");
  { H5FixtureFile f(name); f.group("XX/YY"); }
  h5r_open_file(name);
  auto entry = h5r_find_file(name);
  const hid_t xx = h5r_open_group_path(*entry, "XX");
  // XX opens and the next level does not, so the id of XX comes back. When even the first level is
  // missing, the result is the file id, and 0 is left for a file that cannot be found.
  EXPECT_EQ(h5r_open_object(name, "XX/none"), xx);
  EXPECT_EQ(h5r_open_object(name, "none/YY"), entry->file_id);
  EXPECT_EQ(h5r_open_object(name, "XX/YY"), h5r_open_group_path(*entry, "XX/YY"));
  EXPECT_EQ(h5r_open_object(file("absent.h5"), "XX"), 0);
}

// Gives each test one file in which WC/series carries nine attributes of different storage and
// WC/empty carries none. The counts of 9 in the tests depend on this set-up, so an attribute added
// here changes them.
class H5ReadAttributes : public test::H5ReadTest {
 protected:
  void SetUp() override {
    test::H5ReadTest::SetUp();
    name_ = file("attrs.h5");
    H5FixtureFile f(name_);
    // Must come before the attributes: creating the dataset also creates WC/series as a parent
    // group, and the attribute writers need an existing object to open.
    f.doubles("WC/series/1990", {3}, {1, 2, 3});
    f.group("WC/empty");
    f.text_attribute("WC/series", "NAAR", "30");
    f.text_attribute("WC/series", "STAAR", "1990   ", H5T_STR_SPACEPAD);
    f.text_attribute("WC/series", "TS_name", "Inflow Aura", H5T_STR_NULLPAD);
    f.text_attribute("WC/series", "comment", std::string(150, 'c'));
    f.text_attribute("WC/series", "unit", "m3/s", H5T_STR_NULLTERM, /*variable*/ true);
    f.number_attribute("WC/series", "nGrupper", 4, H5T_STD_I32LE);
    f.number_attribute("WC/series", "wide", 123456789012.0, H5T_STD_I64LE);
    f.number_attribute("WC/series", "small", 7, H5T_STD_U8LE);
    f.number_attribute("WC/series", "factor", 0.25, H5T_IEEE_F64LE);
  }
  std::string name_;
};

TEST_F(H5ReadAttributes, TextAttributesAreReadWhateverTheirStoredLength) {
  struct Case {
    const char* attribute;
    std::string value;
  };
  // Padding is dropped on reading, so "1990   " gives "1990", and numbers come back as text. A
  // missing attribute on an existing object yields an empty text without raising the error flag.
  for (const Case& c : std::vector<Case>{{"NAAR", "30"},
                                         {"STAAR", "1990"},
                                         {"TS_name", "Inflow Aura"},
                                         {"comment", std::string(150, 'c')},
                                         {"unit", "m3/s"},
                                         {"nGrupper", "4"},
                                         {"factor", "0.25"},
                                         {"missing", ""}}) {
    EXPECT_EQ(h5r_read_text_attribute(name_, "WC", "series", c.attribute), c.value) << c.attribute;
    EXPECT_FALSE(h5r_failed()) << c.attribute;
  }
}

TEST_F(H5ReadAttributes, IntegerAttributesAreConvertedToFourBytes) {
  struct Case {
    const char* attribute;
    int value;
  };
  // 0.25 loses its fraction and becomes 0, the same result as for a missing attribute;
  // h5r_attribute_exists tells these apart.
  for (const Case& c : std::vector<Case>{{"nGrupper", 4}, {"small", 7}, {"factor", 0}, {"missing", 0}}) {
    EXPECT_EQ(h5r_read_int_attribute(name_, "WC", "series", c.attribute), c.value) << c.attribute;
  }
  EXPECT_EQ(h5r_read_int8_array_attribute(name_, "WC", "series", "wide"), std::vector<std::int64_t>{123456789012});
  EXPECT_TRUE(h5r_attribute_exists(name_, "WC", "series", "nGrupper"));
  EXPECT_FALSE(h5r_attribute_exists(name_, "WC", "series", "nSomething"));
  EXPECT_FALSE(h5r_attribute_exists(name_, "WC", "none", "nGrupper"));
}

TEST_F(H5ReadAttributes, AMissingObjectSetsTheFlagToOneHundred) {
  // The first group exists and lacks the object, the second is itself missing; both must end in
  // the same flag value.
  for (const char* group : {"WC", "WC/none"}) {
    EXPECT_EQ(h5r_read_text_attribute(name_, group, "nothing", "NAAR"), "") << group;
    EXPECT_EQ(h5r_hdferr(), kH5rObjectMissing) << group;
    // Asking h5r_failed also clears the failure, so the second call already answers false.
    EXPECT_TRUE(h5r_failed());
    EXPECT_FALSE(h5r_failed());
  }
  // The group path must exist as a whole: "WC/none/series" never reads WC/series.
  EXPECT_EQ(h5r_read_text_attribute(name_, "WC/none", "series", "NAAR"), "");
  std::vector<H5Attribute> list;
  EXPECT_EQ(h5r_read_attributes(name_, "WC", "nothing", list), -1);
  EXPECT_EQ(h5r_hdferr(), kH5rObjectMissing);
  EXPECT_TRUE(list.empty());
}

TEST_F(H5ReadAttributes, AllAttributesByIndex) {
  std::vector<H5Attribute> list;
  ASSERT_EQ(h5r_read_attributes(name_, "WC", "series", list), 9);
  std::map<std::string, std::string> byname;
  // Collected by name because the test does not rely on the order in which the attributes are
  // delivered.
  for (const auto& a : list) byname[a.name] = a.value;
  EXPECT_EQ(byname.at("TS_name"), "Inflow Aura");
  EXPECT_EQ(byname.at("unit"), "m3/s");
  EXPECT_EQ(byname.at("wide"), "123456789012");
  std::vector<std::string> names;
  ASSERT_EQ(h5r_read_attribute_names(name_, "/", "WC/series", names), 9);
  EXPECT_EQ(names.size(), 9u);
  // The list still holds nine entries from the first call, so this also shows that it is emptied.
  // No attributes gives 0, whereas a missing object gives -1.
  EXPECT_EQ(h5r_read_attributes(name_, "WC", "empty", list), 0);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(h5r_count_attributes(name_, "WC/series"), 9);
  EXPECT_EQ(h5r_count_attributes(name_, "WC/gone"), -1);
}

TEST_F(H5ReadGroups, ListingSeparatesGroupsAndDatasets) {
  const std::string name = file("list.h5");
  const std::string long_name(130, 'L');
  {
    H5FixtureFile f(name);
    // The numbers run from 100 to 124, all with three digits, so name order equals creation order
    // and the first and last names can be checked.
    for (int i = 0; i < 25; ++i) f.ints("area/DELLAST_" + std::to_string(100 + i), {1}, {i});
    for (const char* g : {"Trinn_1", "Trinn_2", "Trinn_3"}) f.group(std::string("area/") + g);
    // A named datatype is neither group nor dataset. The exact group list and the count of 25
    // would both reveal it if it were listed.
    f.named_type("area/a_type");
    f.group("area/Trinn_2/" + long_name);
  }
  const H5GroupListing listing = h5r_list_group(name, "area");
  EXPECT_EQ(listing.groups, (std::vector<std::string>{"Trinn_1", "Trinn_2", "Trinn_3"}));
  ASSERT_EQ(listing.datasets.size(), 25u);
  EXPECT_EQ(listing.datasets.front(), "DELLAST_100");
  EXPECT_EQ(listing.datasets.back(), "DELLAST_124");
  EXPECT_EQ(h5r_list_group(name, "area/Trinn_2").groups, std::vector<std::string>{long_name});
  EXPECT_TRUE(h5r_list_group(name, "area/none").groups.empty());
  EXPECT_TRUE(h5r_list_group(file("none.h5"), "/").datasets.empty());
  EXPECT_EQ(h5r_list_group(name, "/").groups, std::vector<std::string>{"area"});
}

}  // namespace
}  // namespace vardolin

namespace vardolin {
namespace {

TEST_F(H5ReadGroups, MembersOfAGroupByCountAndIndex) {
  const std::string name = file("members.h5");
  {
    test::H5FixtureFile f(name);
    // Created before a_first on purpose: the expected names show that the index follows name
    // order, not creation order.
    f.ints("run/series/b_second", {1}, {2});
    f.ints("run/series/a_first", {1}, {1});
    f.group("run/series/c_group");
  }
  int count = -1;
  ASSERT_EQ(h5r_count_group_members(name, "run", "series", count), 0);
  EXPECT_EQ(count, 3);
  std::vector<std::string> names;
  // Runs one step past the end: with three members, indices 0 to 2 succeed, and index 3 must fail
  // and blank out the preset "old".
  for (int i = 0; i <= count; ++i) {
    std::string member = "old";
    const int status = h5r_group_member_name(name, "run", "series", i, member);
    if (i < count) {
      EXPECT_EQ(status, 0);
      names.push_back(member);
    } else {
      EXPECT_NE(status, 0);  // index equal to the count
      EXPECT_EQ(member, "");
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"a_first", "b_second", "c_group"}));
  EXPECT_NE(h5r_count_group_members(name, "run", "none", count), 0);
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace vardolin
