// Attributes: the queue, the text form, replacement on rewrite, integer
// array attributes, and the locations on files, groups and datasets.
#include "h5/read/h5_read_group.hpp"
#include "h5/write/h5_write_array.hpp"
#include "h5/write/h5_write_attribute.hpp"
#include "h5/write/h5_write_file.hpp"
#include "h5_type_check.hpp"
#include "h5_write_test.hpp"

namespace vardolin {
namespace {

using test::RawFile;
using test::stdout_of;

// Writes attributes through the write layer, closes the file and checks what was stored, with
// RawFile or with the h5r_ readers. Text pairs are queued in numbered slots of the state shared
// through h5w_layer(); the next dataset write takes them along, or h5w_write_queued_attributes
// puts them on a location got from h5w_open_location. Either way the queue is used up, so a pair
// meant for two places is queued twice. The failure status is shared as well: a test that provokes
// a failure sets h5w_hdferr() back to 0 before its next steps.
class H5WriteAttributes : public test::H5WriteTest {};

// Writes a dataset of one element. The span points at the by-value parameter, which lives until
// the call returns. ASSERT_EQ leaves only this helper when it fails, so the calling test runs on;
// the -1 makes a status that was never set count as a failure.
void write_value(const std::string& file, const char* group, const char* name, double value = 1.0) {
  int status = -1;
  h5w_write_r8_1d(file, group, name, std::span<const double>(&value, 1), status);
  ASSERT_EQ(status, 0);
}

TEST_F(H5WriteAttributes, QueuedPairsGoWithTheNextDatasetOnly) {
  const std::string name = file("queue.h5");
  h5w_queue_attribute(1, "abc_name", "abc");
  h5w_queue_attribute(2, "four", "four");
  write_value(name, "grp", "first");
  // The queue is emptied by the dataset write itself, not by the close, which is why "second" gets
  // no attributes.
  EXPECT_EQ(h5w_layer().h5w_pending_attributes.count, 0);
  write_value(name, "grp", "second");
  h5w_close_file(name);
  RawFile raw(name);
  EXPECT_EQ(raw.attribute_names("grp/first"), (std::vector<std::string>{"abc_name", "four"}));
  EXPECT_TRUE(raw.attribute_names("grp/second").empty());
  const auto a = raw.text_attribute("grp/first", "abc_name");
  EXPECT_EQ(a.value, "abc");
  // The text is one element of a string type in a one-dimensional space of extent 1, not an array
  // of characters.
  EXPECT_EQ(a.rank, 1);
  EXPECT_EQ(a.extent, 1u);
  EXPECT_EQ(a.pad, H5T_STR_SPACEPAD);
  EXPECT_EQ(raw.text_attribute("grp/first", "four").value, "four");
}

TEST_F(H5WriteAttributes, TextForm) {
  struct Case {
    std::string text;
    std::string stored;
  };
  // Leading blanks move to the end and the length stays: "  abc" has 5 characters and is stored as
  // "abc  ". 150 characters are cut to 100, trailing blanks are dropped, and a text with nothing
  // but blanks, or no characters, is stored as a single blank.
  const std::vector<Case> cases{{"  abc", "abc  "},
                                {std::string(150, 't'), std::string(100, 't')},
                                {"trailing   ", "trailing"},
                                {"", " "},
                                {"   ", " "}};
  const std::string name = file("form.h5");
  // Slots count from 1 and the cases from 0, hence the + 1; case 0 goes to slot 1 under the name
  // "a0". The one dataset write below takes the five pairs together.
  for (std::size_t i = 0; i < cases.size(); ++i) h5w_queue_attribute(static_cast<int>(i) + 1, "a" + std::to_string(i), cases[i].text);
  write_value(name, "", "d");
  h5w_open_file(name);
  // An empty group name gives the file itself, so the number lands on the root. It is written at
  // once, without passing through the queue.
  const hid_t root = h5w_open_location(name, "");
  h5w_write_int_text_attribute(root, "negative", -42);
  EXPECT_EQ(h5w_status(), 0);
  h5w_close_file(name);
  RawFile raw(name);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(raw.text_attribute("d", "a" + std::to_string(i)).value, cases[i].stored) << i;
  }
  EXPECT_EQ(raw.text_attribute("/", "negative").value, "-42");
}

TEST_F(H5WriteAttributes, SlotsOutsideOneToTwentyAreIgnored) {
  // 0 and 21 lie just outside the two ends of the range.
  for (int slot : {0, 21, -1}) {
    // Queueing slot 1 again raises the count even though the slot is already taken, so without
    // this clear the second round would end with a count of 2.
    h5w_clear_attributes();
    h5w_queue_attribute(1, "kept", "x");
    EXPECT_EQ(stdout_of([&] { h5w_queue_attribute(slot, "n", "t"); }),
              " Attribute for non-existing dimension. Ingored\n")
        << slot;
    EXPECT_EQ(h5w_layer().h5w_pending_attributes.count, 1) << slot;
  }
  // The loop leaves "kept" in the queue with a count of 1. The count is 2 afterwards and not 3, so
  // a list replaces what was queued before it.
  h5w_queue_attributes({{1, "a", "1"}, {2, "b", "2"}});
  EXPECT_EQ(h5w_layer().h5w_pending_attributes.count, 2);
}

// A dataset or file rewritten in place gets the new values, not stale ones.
TEST_F(H5WriteAttributes, RewritingReplacesAttributes) {
  const std::string name = file("rewrite.h5");
  // The file stays open between the rounds, so the second round meets a dataset and a group that
  // already carry "version".
  for (const char* value : {"old", "new value"}) {
    h5w_queue_attribute(1, "version", value);
    write_value(name, "grp", "d");
    // The dataset write has used up the first pair; the group needs one of its own.
    h5w_queue_attribute(1, "version", value);
    h5w_write_queued_attributes(h5w_open_location(name, "grp"));
    EXPECT_EQ(h5w_status(), 0);
  }
  h5w_close_file(name);
  RawFile raw(name);
  EXPECT_EQ(raw.text_attribute("grp/d", "version").value, "new value");
  EXPECT_EQ(raw.text_attribute("grp", "version").value, "new value");
}

TEST_F(H5WriteAttributes, AttributesOnFilesAndGroupsReadBack) {
  const std::string name = file("places.h5");
  h5w_open_file(name);
  struct Case {
    const char* group;
    const char* key;
    const char* value;
  };
  // The groups do not exist yet: asking for a location creates it, the nested one inside the group
  // made the round before. The empty name stands for the root.
  for (const Case c : {Case{"", "model", "Vardolin"}, Case{"result_description", "unit", "MWh"},
                       Case{"result_description/time_resolution", "step", "week"}}) {
    h5w_queue_attribute(1, c.key, c.value);
    const hid_t location = h5w_open_location(name, c.group);
    ASSERT_GT(location, 0) << c.group;
    h5w_write_queued_attributes(location);
    EXPECT_EQ(h5w_status(), 0) << c.group;
  }
  EXPECT_EQ(h5w_open_location(name, "result_description"), h5w_open_location(name, "result_description"));
  // The third argument names an object inside the group. Unlike a group, it is not created when
  // absent, and the answer is -1.
  EXPECT_EQ(h5w_open_location(name, "result_description", std::string_view("nothing")), -1);
  h5w_close_file(name);
  // The readers take a group and an object in it, so a group's own attribute is read by naming its
  // parent first, here the root.
  EXPECT_EQ(h5r_read_text_attribute(name, "", "result_description", "unit"), "MWh");
  EXPECT_EQ(h5r_read_text_attribute(name, "result_description", "time_resolution", "step"), "week");
  RawFile raw(name);
  EXPECT_EQ(raw.text_attribute("/", "model").value, "Vardolin");
}

TEST_F(H5WriteAttributes, IntegerArrayAttributesAreOneByOneSixtyFourBitArrays) {
  const std::string name = file("ints.h5");
  write_value(name, "grp", "d");
  const hid_t g = h5w_open_location(name, "grp");
  h5w_write_int_array_attribute(g, "d", "dims", 3, std::vector<std::int32_t>{52, -1, 7});
  EXPECT_EQ(h5w_status(), 0);
  // 1700000000000 does not fit in 32 bits, so reading it back intact shows that the full width is
  // kept.
  h5w_write_kind_array_attribute(g, "d", "times", 2, std::vector<std::int64_t>{1700000000000, -5});
  EXPECT_EQ(h5w_status(), 0);
  // The count is passed apart from the values. A count of 4 with one value is refused with a
  // message and a status.
  EXPECT_EQ(stdout_of([&] { h5w_write_int_array_attribute(g, "d", "more", 4, std::vector<std::int32_t>{1}); }),
            " Error writing attribute: more\n");
  EXPECT_EQ(h5w_status(), kH5wRefused);
  // Cleared so that the checks below see only the results of their own calls.
  h5w_hdferr() = 0;
  // No values: an attribute of extent 0, not a failure.
  h5w_write_int_array_attribute(g, "d", "none", 0, {});
  EXPECT_EQ(h5w_status(), 0);
  h5w_write_kind_array_attribute(g, "d", "none8", 0, {});
  EXPECT_EQ(h5w_status(), 0);
  h5w_close_file(name);
  EXPECT_EQ(h5r_read_int_array_attribute(name, "grp", "d", "dims"), (std::vector<std::int32_t>{52, -1, 7}));
  EXPECT_EQ(h5r_read_int8_array_attribute(name, "grp", "d", "times"), (std::vector<std::int64_t>{1700000000000, -5}));
  // An attribute without values reads back empty, without a library error.
  EXPECT_TRUE(h5r_read_int_array_attribute(name, "grp", "d", "none").empty());
  EXPECT_FALSE(h5r_failed());
  // Both integer attributes are stored as 1 x 1 arrays of 8-byte
  // little-endian integers, of extent 3 and 0.
  const std::pair<const char*, hsize_t> stored[] = {{"dims", 3}, {"none", 0}};
  for (const auto& [attribute, extent] : stored) {
    const test::Stored a = test::stored_attribute(name, "grp/d", attribute);
    EXPECT_EQ(a.type, "array[1][1] of i64le") << attribute;
    EXPECT_EQ(a.extents.current, (std::vector<hsize_t>{extent})) << attribute;
    // Maximum equals current extent, so the attribute's space is fixed and cannot grow.
    EXPECT_EQ(a.extents.maximum, (std::vector<hsize_t>{extent})) << attribute;
  }
}

TEST_F(H5WriteAttributes, LocationOfAClosedFileStartsItAnew) {
  const std::string name = file("anew.h5");
  write_value(name, "grp", "d");
  EXPECT_GT(h5w_open_location(name, "grp"), 0);
  h5w_close_file(name);
  // The close ended the run's hold on the file, so this call creates it afresh with only the group
  // in it; the dataset written earlier is gone.
  EXPECT_GT(h5w_open_location(name, "grp"), 0);
  h5w_close_file(name);
  RawFile raw(name);
  EXPECT_TRUE(raw.exists("grp"));
  EXPECT_FALSE(raw.exists("grp/d"));
}

// The flag is turned round between 0 and -1, and leaving the argument out gives the same result as
// passing 0.
TEST_F(H5WriteAttributes, NegatedOptionalFlag) {
  EXPECT_EQ(h5w_negate_optional_flag(-1), 0);
  EXPECT_EQ(h5w_negate_optional_flag(0), -1);
  EXPECT_EQ(h5w_negate_optional_flag(), -1);
}

// The count decides what is written: slots 1 to count. A gap (slots 1 and
// 3) or a slot given twice leaves slot 2 blank, whose empty name the library
// refuses; the pair of slot 3 is never written; the queue is emptied.
TEST_F(H5WriteAttributes, QueuedSlotsAreWrittenUpToTheCount) {
  struct Case {
    const char* label;
    std::vector<H5wAttributeGroup> pairs;
    std::vector<std::string> written;  // on the dataset
    std::string kept;                  // value of "one"
  };
  const std::vector<Case> cases{
      {"gap", {{1, "one", "first"}, {3, "three", "third"}}, {"one"}, "first"},
      {"twice", {{1, "one", "first"}, {1, "one", "again"}}, {"one"}, "again"},
  };
  for (const Case& c : cases) {
    // Both cases use the same file name, so the layer is reset to keep the first case's state out
    // of the second.
    reset_h5_write_layer();
    const std::string name = file("slots.h5");
    for (const H5wAttributeGroup& g : c.pairs) h5w_queue_attribute(g.slot, g.name, g.text);
    // The count follows the number of calls, not the highest slot: slots 1 and 3 give 2, and slot
    // 1 twice gives 2 as well.
    EXPECT_EQ(h5w_layer().h5w_pending_attributes.count, 2) << c.label;
    int status = -1;
    const double value = 1.0;
    h5w_write_r8_1d(name, "", "d", std::span<const double>(&value, 1), status);
    // The dataset's own status stays 0 although an attribute failed; only the layer's shared
    // status shows it.
    EXPECT_EQ(status, 0) << c.label;
    EXPECT_TRUE(h5w_failed()) << c.label;  // the blank name of slot 2
    EXPECT_EQ(h5w_layer().h5w_pending_attributes.count, 0) << c.label;
    EXPECT_TRUE(h5w_layer().h5w_pending_attributes.names[2].empty()) << c.label;
    h5w_hdferr() = 0;
    h5w_close_file(name);
    RawFile raw(name);
    EXPECT_EQ(raw.attribute_names("d"), c.written) << c.label;
    EXPECT_EQ(raw.text_attribute("d", "one").value, c.kept) << c.label;
  }
}

// A file the run opened keeps its contents when a location in it is asked
// for; two asks give the one registered group.
TEST_F(H5WriteAttributes, LocationInAnOpenedFileKeepsItsContents) {
  const std::string name = file("kept.h5");
  // Written past the write layer, so the layer does not know the file until h5w_open_file
  // registers it with its contents intact.
  test::raw_doubles(name, "old", {1}, {3});
  h5w_open_file(name);
  const hid_t g = h5w_open_location(name, "grp");
  EXPECT_GT(g, 0);
  EXPECT_EQ(h5w_open_location(name, "grp"), g);
  // The second request finds the registered group instead of adding another entry. The root, asked
  // for below, is the file's own identifier.
  EXPECT_EQ(h5w_find_file(name)->group_count, 1);
  EXPECT_EQ(h5w_open_location(name, ""), h5w_find_file(name)->file_id);
  h5w_close_file(name);
  RawFile raw(name);
  EXPECT_EQ(raw.doubles("old"), (std::vector<double>{3}));
  EXPECT_TRUE(raw.exists("grp"));
}

}  // namespace
}  // namespace vardolin
