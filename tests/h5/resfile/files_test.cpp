// Result-file interface: the leading switch of every operation, the sticky
// status and its poll, and how a file comes to be open (created anew by a
// write, kept by an open or an existence test).
#include "h5/read/h5_read_array.hpp"
#include "h5/read/h5_read_column.hpp"
#include "h5/read/h5_read_group.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_attributes.hpp"
#include "h5/resfile/resfile_columns.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "h5/write/h5_write_file.hpp"
#include "resfile_test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

using ::testing::ElementsAre;

// Checks when a call may act, what it leaves in the sticky status and how a file comes to be open.
// One table of calls, covering the operations with a leading switch, is run with switches other
// than 1 against an open file and a missing one, and nothing may change. Two further tests cover
// the write-now flag of the column calls, which acts despite the switch. The rest follow single
// files through open, write, delete and close, where it matters whether the file is already
// registered with the writing layer. The helpers here build small arrays as input.
PArray<std::int32_t, 1> ints(std::initializer_list<std::int32_t> v) {
  PArray<std::int32_t, 1> a;
  a.allocate_extents({static_cast<std::int32_t>(v.size())});
  std::copy(v.begin(), v.end(), a.begin());
  return a;
}

// Counts up from first in the array's own iteration order, so extents {2, 2} give 1, 2, 3, 4. The
// element type needs a post-increment, which integers and reals both have.
template <class T, int N>
PArray<T, N> filled(const std::array<std::int32_t, N>& extents, T first = T{1}) {
  PArray<T, N> a;
  a.allocate_extents(extents);
  T v = first;
  for (T& x : a) x = v++;
  return a;
}

// Every operation with a switch, applied to one file. Column operations are
// given without their write-now flag here.
struct GuardCase {
  const char* name;
  // The dictionary goes in by reference, so the test can see afterwards whether a call has changed
  // it.
  std::function<void(int sw, const std::string& file, attr_dict& dict)> op;
};

// Built once and shared by the loops over switches. The entries are meant for switches other than
// 1: the first expects "data" to be reported absent even in a file that holds it, since a call
// that is switched off answers false without looking.
const std::vector<GuardCase>& guard_cases() {
  static const std::vector<GuardCase> cases = {
      {"exists", [](int sw, const std::string& f, attr_dict&) { EXPECT_FALSE(resfile_exists(sw, f, "data")); }},
      {"delete", [](int sw, const std::string& f, attr_dict&) { resfile_delete(sw, f, "/", "data"); }},
      {"open", [](int sw, const std::string& f, attr_dict&) { resfile_open(sw, f); }},
      {"close", [](int sw, const std::string& f, attr_dict&) { resfile_close(sw, f); }},
      {"write_attributes", [](int sw, const std::string& f, attr_dict& d) { resfile_write_attributes(sw, f, "g", d); }},
      {"write_attributes_object",
       [](int sw, const std::string& f, attr_dict& d) { resfile_write_attributes(sw, f, "/", d, "data"); }},
      {"int_array_attribute",
       [](int sw, const std::string& f, attr_dict&) {
         // The length 2 is passed separately from the array and has to agree with it.
         const std::int32_t v[] = {1, 2};
         resfile_write_int_array_attribute(sw, f, "", "data", "ia", 2, v);
       }},
      {"kind_array_attribute",
       [](int sw, const std::string& f, attr_dict&) {
         const std::int64_t v[] = {1, 2};
         resfile_write_kind_array_attribute(sw, f, "", "data", "ka", 2, v);
       }},
      {"write_int", [](int sw, const std::string& f, attr_dict&) { resfile_write_int(sw, f, "g", "d", 1); }},
      {"write_int8", [](int sw, const std::string& f, attr_dict&) { resfile_write_int8(sw, f, "g", "d", 1); }},
      {"write_logical", [](int sw, const std::string& f, attr_dict&) { resfile_write_logical(sw, f, "g", "d", -1); }},
      {"write_real", [](int sw, const std::string& f, attr_dict&) { resfile_write_real(sw, f, "g", "d", 1.5F); }},
      {"write_int_1d",
       [](int sw, const std::string& f, attr_dict& d) {
         // The three null pointers stand where write_real_3d passes its dimension lists; the
         // dictionary comes last, so attributes are offered to a dataset write too.
         resfile_write_int_1d(sw, f, "g", "d", filled<std::int32_t, 1>({3}), nullptr, nullptr, nullptr, &d);
       }},
      {"write_int_2d", [](int sw, const std::string& f, attr_dict&) { resfile_write_int_2d(sw, f, "g", "d", filled<std::int32_t, 2>({2, 2})); }},
      {"write_int_3d", [](int sw, const std::string& f, attr_dict&) { resfile_write_int_3d(sw, f, "g", "d", filled<std::int32_t, 3>({2, 2, 2})); }},
      {"write_int8_1d", [](int sw, const std::string& f, attr_dict&) { resfile_write_int8_1d(sw, f, "g", "d", filled<std::int64_t, 1>({3})); }},
      {"write_logical_1d", [](int sw, const std::string& f, attr_dict&) { resfile_write_logical_1d(sw, f, "g", "d", filled<std::int32_t, 1>({3})); }},
      {"write_logical_2d", [](int sw, const std::string& f, attr_dict&) { resfile_write_logical_2d(sw, f, "g", "d", filled<std::int32_t, 2>({2, 2})); }},
      {"write_logical_3d", [](int sw, const std::string& f, attr_dict&) { resfile_write_logical_3d(sw, f, "g", "d", filled<std::int32_t, 3>({2, 2, 2})); }},
      {"write_real_1d", [](int sw, const std::string& f, attr_dict&) { resfile_write_real_1d(sw, f, "g", "d", filled<float, 1>({3})); }},
      {"write_real_2d", [](int sw, const std::string& f, attr_dict&) { resfile_write_real_2d(sw, f, "g", "d", filled<float, 2>({2, 2})); }},
      {"write_real_3d",
       [](int sw, const std::string& f, attr_dict& d) {
         // The lists are filled before the guarded call, and resfile_dims takes no switch, so they
         // are complete whatever sw is. This entry passes each optional argument, to show that
         // none of them gets round the switch.
         dims_list e, c, s;
         resfile_dims(e, 4, 1, 1);
         resfile_dims(c, 2, 1, 1);
         resfile_dims(s, 1, 1, 1);
         resfile_write_real_3d(sw, f, "g", "d", filled<float, 3>({2, 1, 1}), &e, &c, &s, &d);
       }},
      {"write_real_4d", [](int sw, const std::string& f, attr_dict&) { resfile_write_real_4d(sw, f, "g", "d", filled<float, 4>({2, 1, 2, 1})); }},
      {"write_double_1d", [](int sw, const std::string& f, attr_dict&) { resfile_write_double_1d(sw, f, "g", "d", filled<double, 1>({3})); }},
      {"write_double_2d", [](int sw, const std::string& f, attr_dict&) { resfile_write_double_2d(sw, f, "g", "d", filled<double, 2>({2, 2})); }},
      {"write_double_3d", [](int sw, const std::string& f, attr_dict&) { resfile_write_double_3d(sw, f, "g", "d", filled<double, 3>({2, 2, 2})); }},
      {"write_double_4d", [](int sw, const std::string& f, attr_dict&) { resfile_write_double_4d(sw, f, "g", "d", filled<double, 4>({1, 2, 1, 2})); }},
      {"column_int", [](int sw, const std::string& f, attr_dict&) { resfile_add_column_int(sw, f, "g", "t", "c", 5); }},
      {"column_int_array",
       [](int sw, const std::string& f, attr_dict&) {
         const std::int32_t v[] = {1, 2};
         resfile_add_column_int_array(sw, f, "g", "t", "c", v);
       }},
      {"column_logical", [](int sw, const std::string& f, attr_dict&) { resfile_add_column_logical(sw, f, "g", "t", "c", -1); }},
      {"column_logical_array",
       [](int sw, const std::string& f, attr_dict&) {
         const std::int32_t v[] = {-1, 0};
         resfile_add_column_logical_array(sw, f, "g", "t", "c", v);
       }},
      {"column_real", [](int sw, const std::string& f, attr_dict&) { resfile_add_column_real(sw, f, "g", "t", "c", 1.5F); }},
      {"column_real_array",
       [](int sw, const std::string& f, attr_dict&) {
         const float v[] = {1.5F, 2.5F};
         resfile_add_column_real_array(sw, f, "g", "t", "c", v);
       }},
      {"column_char_array",
       [](int sw, const std::string& f, attr_dict&) {
         const std::string v[] = {"a", "b"};
         resfile_add_column_char_array(sw, f, "g", "t", "c", v);
       }},
  };
  return cases;
}

class ResfileGuardTest : public ResfileTest {
 protected:
  // A file holding the dataset "data" (1, 2, 3), closed again.
  std::string existing_file() {
    // The file is not registered when this runs, so the write replaces whatever an earlier round
    // left under the same name.
    const std::string f = file("existing.h5");
    resfile_write_int_1d(1, f, "", "data", ints({1, 2, 3}));
    resfile_close(1, f);
    // Holds in later rounds too, although the status was set to 7 there: the good dataset write
    // above has put it back to 0.
    EXPECT_FALSE(resfile_error());
    return f;
  }
};

TEST_F(ResfileGuardTest, SwitchOtherThanOneTouchesNoFileAndKeepsTheStatus) {
  // Neither 2 nor -1 counts as on, though both are nonzero; the switch is compared with 1 and not
  // taken as a truth value.
  for (const int sw : {0, 2, -1}) {
    for (const GuardCase& c : guard_cases()) {
      SCOPED_TRACE(std::string(c.name) + " switch " + std::to_string(sw));
      // Forgets files still registered from the round before, so that existing_file() starts its
      // file anew.
      reset_h5_write_layer();
      const std::string existing = existing_file();
      const std::string missing = file("missing.h5");
      // The existing file is held open, as a writer in the middle of its work
      // would hold it.
      resfile_open(1, existing);
      // The value 7 is a marker: a call that stored a success would turn it into 0. It is set
      // after the open, so that the open cannot disturb it.
      resfile_status() = 7;
      attr_dict dict;
      attr_dict_add(dict, "unit", "GWh");

      c.op(sw, existing, dict);
      // The missing file matters for calls that create one when switched on, such as a write or
      // the existence test.
      c.op(sw, missing, dict);

      EXPECT_EQ(resfile_status(), 7);
      EXPECT_EQ(dict.count, 1);
      EXPECT_FALSE(std::filesystem::exists(missing));
      // Not on disk is not enough: the writing layer must not have registered the name either, or
      // a later write would take the file as open.
      EXPECT_EQ(h5w_find_file(missing), nullptr);
      EXPECT_NE(h5w_find_file(existing), nullptr);  // not closed
      // Closed before the checks below, so the reading layer sees the finished file.
      resfile_close(1, existing);
      // The file holds what it held: the one dataset, no attribute.
      const H5GroupListing root = h5r_list_group(existing, "/");
      EXPECT_TRUE(root.groups.empty());
      EXPECT_THAT(root.datasets, ElementsAre("data"));
      EXPECT_EQ(h5r_count_attributes(existing, "data"), 0);
      PArray<std::int32_t, 1> data;
      EXPECT_EQ(h5r_read_i4_1d(existing, "/", "data", data), 0);
      EXPECT_THAT(data.span(), ElementsAre(1, 2, 3));
      // Lets go of the file just read, since the next round creates it again under the same name.
      reset_h5_read_layer();
    }
  }
}

// With a write-now flag the column operations act whatever the switch: the
// flag false still takes the writing layer's status into resfile_status,
// except for the text column.
TEST_F(ResfileGuardTest, ColumnWithWriteNowFalseTakesTheLayerStatusExceptText) {
  struct Case {
    const char* name;
    std::function<void(int, const std::string&)> op;
    // Six calls end with 0, the status of a writing layer that had nothing to do. The text column
    // leaves the marker 7 in place.
    int expected;
  };
  const std::int32_t iv[] = {1, 2};
  const float rv[] = {1.5F, 2.5F};
  const std::string tv[] = {"a", "b"};
  const std::vector<Case> cases = {
      {"int", [&](int sw, const std::string& f) { resfile_add_column_int(sw, f, "g", "t", "c", 5, false); }, 0},
      {"int_array", [&](int sw, const std::string& f) { resfile_add_column_int_array(sw, f, "g", "t", "c", iv, false); }, 0},
      {"logical", [&](int sw, const std::string& f) { resfile_add_column_logical(sw, f, "g", "t", "c", -1, false); }, 0},
      {"logical_array", [&](int sw, const std::string& f) { resfile_add_column_logical_array(sw, f, "g", "t", "c", iv, false); }, 0},
      {"real", [&](int sw, const std::string& f) { resfile_add_column_real(sw, f, "g", "t", "c", 1.5F, false); }, 0},
      {"real_array", [&](int sw, const std::string& f) { resfile_add_column_real_array(sw, f, "g", "t", "c", rv, false); }, 0},
      {"char_array", [&](int sw, const std::string& f) { resfile_add_column_char_array(sw, f, "g", "t", "c", tv, false); }, 7},
  };
  for (const int sw : {0, 2, -1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " switch " + std::to_string(sw));
      // Set again for each case, because the call before may have left 0 and a later case could
      // then pass without doing anything.
      resfile_status() = 7;
      c.op(sw, file("t.h5"));
      EXPECT_EQ(resfile_status(), c.expected);
      // A false flag takes over a status but writes no table, so no file appears for these
      // switches.
      EXPECT_FALSE(std::filesystem::exists(file("t.h5")));
    }
  }
}

// A true write-now flag writes the pending table whatever the switch; the
// column of the call itself is added only with switch 1.
TEST_F(ResfileGuardTest, ColumnWithWriteNowTrueWritesThePendingTableWhateverTheSwitch) {
  const std::int32_t iv[] = {1, 2};
  const float rv[] = {1.5F, 2.5F};
  const std::string tv[] = {"a", "b"};
  const std::vector<std::pair<const char*, std::function<void(int, const std::string&)>>> cases = {
      {"int", [&](int sw, const std::string& f) { resfile_add_column_int(sw, f, "grp", "t", "c", 5, true); }},
      {"int_array", [&](int sw, const std::string& f) { resfile_add_column_int_array(sw, f, "grp", "t", "c", iv, true); }},
      {"logical", [&](int sw, const std::string& f) { resfile_add_column_logical(sw, f, "grp", "t", "c", -1, true); }},
      {"logical_array", [&](int sw, const std::string& f) { resfile_add_column_logical_array(sw, f, "grp", "t", "c", iv, true); }},
      {"real", [&](int sw, const std::string& f) { resfile_add_column_real(sw, f, "grp", "t", "c", 1.5F, true); }},
      {"real_array", [&](int sw, const std::string& f) { resfile_add_column_real_array(sw, f, "grp", "t", "c", rv, true); }},
      {"char_array", [&](int sw, const std::string& f) { resfile_add_column_char_array(sw, f, "grp", "t", "c", tv, true); }},
  };
  for (const int sw : {0, 2, -1}) {
    for (const auto& [name, op] : cases) {
      SCOPED_TRACE(std::string(name) + " switch " + std::to_string(sw));
      // Both layers start empty, so the pending column below opens a new file and nothing from the
      // round before is still queued.
      reset_h5_write_layer();
      reset_h5_read_layer();
      const std::string f = file("now.h5");
      // Two rows, the same as the array columns tried below, so a missing "c" cannot be put down
      // to a length mismatch.
      const std::int32_t pending[] = {7, 8};
      // Queued with switch 1 and no flag: the file is registered, but the table has still to be
      // written.
      resfile_add_column_int_array(1, f, "grp", "t", "first", pending);
      resfile_status() = 7;
      op(sw, f);
      // The marker 7 gives way to 0, which shows that the status of the write was taken over, here
      // for the text column as well.
      EXPECT_EQ(resfile_status(), 0);
      // Written now: the reading layer sees the table while the file is open.
      PArray<std::int32_t, 1> got;
      int status = 0;
      h5r_read_column_i4_all(f, "grp", "t", "first", got, status);
      ASSERT_EQ(status, 0);
      EXPECT_THAT(got.span(), ElementsAre(7, 8));
      (void)stdout_of([&] { h5r_read_column_i4_all(f, "grp", "t", "c", got, status); });
      EXPECT_NE(status, 0);  // the call's own column was not added
      // The reading layer lets go of the file before the writer closes it.
      reset_h5_read_layer();
      resfile_close(1, f);
    }
  }
}

TEST_F(ResfileTest, OpenOfAMissingFileIsStickyUntilALaterGoodWrite) {
  const std::string missing = file("missing.h5");
  // Opening does not create a file. The failure prints nothing and shows solely in the status.
  const std::string out = stdout_of([&] { resfile_open(1, missing); });
  EXPECT_EQ(out, "");
  EXPECT_TRUE(resfile_error());
  EXPECT_TRUE(resfile_error());  // polling clears nothing
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_EQ(h5w_find_file(missing), nullptr);

  // A step that is no column, dataset or named-object attribute write does
  // not replace the status.
  EXPECT_FALSE(resfile_exists(1, file("other.h5"), "x"));
  EXPECT_TRUE(resfile_error());

  // A good dataset write replaces the status, which clears the error of a different file: the
  // status is shared, not kept per file.
  resfile_write_int(1, file("other.h5"), "", "n", 1);
  EXPECT_FALSE(resfile_error());
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(ResfileTest, ExistsOnAMissingFileCreatesItEmpty) {
  const std::string f = file("fresh.h5");
  EXPECT_FALSE(resfile_exists(1, f, "group/data"));
  EXPECT_TRUE(std::filesystem::exists(f));
  // The existence test has left the new file open, so it is closed before it is listed.
  resfile_close(1, f);
  // An HDF5 file whose root holds nothing.
  const H5GroupListing root = h5r_list_group(f, "/");
  EXPECT_TRUE(root.groups.empty());
  EXPECT_TRUE(root.datasets.empty());
  // Tells an empty HDF5 file from one that cannot be read, which could also give two empty lists.
  EXPECT_FALSE(h5r_failed());
}

TEST_F(ResfileTest, ExistsFollowsEveryLevelOfThePath) {
  const std::string f = file("levels.h5");
  // Creates the groups a and a/b on the way to the dataset.
  resfile_write_int(1, f, "a/b", "d", 3);
  resfile_close(1, f);
  // The file was closed above; the test opens it again and keeps its content, unlike a write to a
  // closed file.
  EXPECT_TRUE(resfile_exists(1, f, "a"));
  EXPECT_TRUE(resfile_exists(1, f, "a/b/d"));
  // The path breaks off in its middle level. That gives false and not an error.
  EXPECT_FALSE(resfile_exists(1, f, "a/x/d"));
  EXPECT_FALSE(resfile_error());
}

TEST_F(ResfileTest, AWriteToAnUnregisteredFileReplacesItAfterOpenItAdds) {
  const std::string replaced = file("replaced.h5");
  const std::string added = file("added.h5");
  for (const std::string& f : {replaced, added}) {
    resfile_write_int(1, f, "", "old", 1);
    resfile_close(1, f);
  }
  // Makes sure that neither file is known to the writing layer, so the open below is the one
  // difference between the two.
  reset_h5_write_layer();

  // A write to a file that is not registered creates it anew, so "old" is lost.
  resfile_write_int(1, replaced, "", "new", 2);
  resfile_close(1, replaced);
  // The open registers the file with its content, so the write after it adds "new" beside "old".
  resfile_open(1, added);
  resfile_write_int(1, added, "", "new", 2);
  resfile_close(1, added);
  EXPECT_FALSE(resfile_error());

  EXPECT_TRUE(dump_extents(replaced, "old").empty());
  EXPECT_THAT(dump_values(replaced, "new"), ElementsAre(2));
  EXPECT_THAT(dump_values(added, "old"), ElementsAre(1));
  EXPECT_THAT(dump_values(added, "new"), ElementsAre(2));
}

TEST_F(ResfileTest, DeleteRemovesAnObjectAndIgnoresAMissingOne) {
  const std::string f = file("del.h5");
  resfile_write_int(1, f, "g", "a", 1);
  resfile_write_int(1, f, "g", "b", 2);
  resfile_write_int(1, f, "", "top", 3);
  resfile_close(1, f);
  // The file was closed, and the delete opens it without replacing it; otherwise g/b would be gone
  // as well.
  resfile_delete(1, f, "g", "a");
  // The dataset was written with an empty group and is deleted with "/": both name the root.
  resfile_delete(1, f, "/", "top");
  // Deleting what is not there leaves the status at success.
  resfile_delete(1, f, "g", "missing");
  resfile_close(1, f);
  EXPECT_FALSE(resfile_error());
  EXPECT_TRUE(dump_extents(f, "g/a").empty());
  EXPECT_TRUE(dump_extents(f, "top").empty());
  EXPECT_THAT(dump_values(f, "g/b"), ElementsAre(2));
}

TEST_F(ResfileTest, CloseOfAnUnknownFileDoesNothingAndAWriteAfterCloseStartsAnew) {
  resfile_close(1, file("never.h5"));
  EXPECT_FALSE(std::filesystem::exists(file("never.h5")));
  EXPECT_FALSE(resfile_error());

  const std::string f = file("again.h5");
  resfile_write_int(1, f, "", "first", 1);
  resfile_close(1, f);
  // The close has taken the file off the register, so this write starts it anew without warning.
  // To add to a closed file, open it first.
  resfile_write_int(1, f, "", "second", 2);
  resfile_close(1, f);
  EXPECT_TRUE(dump_extents(f, "first").empty());
  EXPECT_THAT(dump_values(f, "second"), ElementsAre(2));
}

}  // namespace
}  // namespace vardolin::test
