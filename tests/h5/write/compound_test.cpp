// Compound tables: member layout and order, refusals, name clashes, double
// columns, texts, rewriting, flushing on close, direct columns; no times
// stored on created objects.
#include "h5/read/h5_read_column.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/write/h5_write_array.hpp"
#include "h5/write/h5_write_compound.hpp"
#include "h5/write/h5_write_file.hpp"
#include "h5_type_check.hpp"
#include "h5_write_test.hpp"

namespace vardolin {
namespace {

using test::RawFile;
using test::stdout_of;

// Collects columns into compound tables, has them written, and checks the stored layout and
// values. Columns wait in a registry under their file, group and table until h5w_flush_compound or
// h5w_close_file writes them; the table then stays registered but empty and can be filled anew.
// Two statuses run side by side: the one passed to an add call reports a refused column, while the
// shared h5w_status() reports failed writes and, once set, blocks later table writes until
// h5w_hdferr() is put back to 0. A file must be opened with h5w_open_file before its first column
// if its old contents are to stay.
class H5WriteCompound : public test::H5WriteTest {};

// Reads a whole integer column into a plain vector so that it can be compared in one step. A
// failed read is reported under the member's name, and the test goes on with whatever the array
// holds.
std::vector<std::int32_t> ints_of(const std::string& file, const char* group, const char* table, const char* member) {
  PArray<std::int32_t, 1> v;
  int status = -1;
  h5r_read_column_i4_all(file, group, table, member, v, status);
  EXPECT_EQ(status, 0) << member;
  return std::vector<std::int32_t>(v.begin(), v.end());
}

// The length is the width each text comes back with, not the stored width: "first" read at 8
// returns with three blanks behind it.
std::vector<std::string> texts_of(const std::string& file, const char* group, const char* table, const char* member,
                                  int length) {
  PArray<FixedText, 1> v;
  int status = -1;
  h5r_read_column_ch_all(file, group, table, member, v, length, status);
  EXPECT_EQ(status, 0) << member;
  std::vector<std::string> out;
  // PArray counts its elements from 1, so the loop runs from 1 up to and including the size.
  for (int i = 1; i <= static_cast<int>(v.size()); ++i) out.emplace_back(std::as_const(v)(i));
  return out;
}

// Integer A, real B, integer C, text D give members D, B, A, C.
TEST_F(H5WriteCompound, MembersArePackedTextsRealsIntegersInListOrder) {
  const std::string name = file("table.h5");
  int status = -1;
  // The types are mixed on purpose: adding A, B, C, D in turn shows that members are grouped by
  // type and keep their order only within a type, A before C.
  const std::vector<std::int32_t> a{1, 2}, c{5, 6};
  const std::vector<float> b{0.5f, 1.5f};
  const std::vector<std::string> d{"first", "second"};
  h5w_add_column_i4_array(name, "result_description", "SimData", "A", a, status);
  EXPECT_EQ(status, 0);
  h5w_add_column_r4_array(name, "result_description", "SimData", "B", b, status);
  h5w_add_column_i4_array(name, "result_description", "SimData", "C", c, status);
  h5w_add_column_ch_array(name, "result_description", "SimData", "D", d, status);
  EXPECT_EQ(status, 0);
  h5w_flush_compound(name, "result_description", "SimData");
  EXPECT_EQ(h5w_status(), 0);
  h5w_close_file(name);
  {
    // The block ends the life of the raw handle before the helpers below open the same file by
    // name.
    RawFile raw(name);
    ASSERT_EQ(raw.shape("result_description/SimData"), (std::vector<hsize_t>{2}));
    // One text of 100 bytes and three 4-byte numbers make 112, with no gaps between the members.
    EXPECT_EQ(raw.type_size("result_description/SimData"), 112u);
    const auto m = raw.members("result_description/SimData");
    ASSERT_EQ(m.size(), 4u);
    const std::vector<std::tuple<std::string, std::size_t, H5T_class_t, std::size_t>> expected{
        {"D", 0, H5T_STRING, 100}, {"B", 100, H5T_FLOAT, 4}, {"A", 104, H5T_INTEGER, 4}, {"C", 108, H5T_INTEGER, 4}};
    for (std::size_t i = 0; i < m.size(); ++i) {
      EXPECT_EQ(std::tie(m[i].name, m[i].offset, m[i].type_class, m[i].size),
                std::tie(std::get<0>(expected[i]), std::get<1>(expected[i]), std::get<2>(expected[i]),
                         std::get<3>(expected[i])));
    }
  }
  EXPECT_EQ(test::stored_member_type(name, "result_description/SimData", "D"), "string 100 spacepad");
  EXPECT_EQ(test::stored_member_type(name, "result_description/SimData", "B"), "f32le");
  EXPECT_EQ(test::stored_member_type(name, "result_description/SimData", "A"), "i32le");
  EXPECT_EQ(ints_of(name, "result_description", "SimData", "C"), c);
  EXPECT_EQ(texts_of(name, "result_description", "SimData", "D", 8), (std::vector<std::string>{"first   ", "second  "}));
}

TEST_F(H5WriteCompound, RefusedColumnsLeaveTheTableAsItWas) {
  const std::string name = file("refuse.h5");
  int status = -1;
  // The first column fixes the table at five rows, and the cases below are measured against that.
  const std::vector<std::int32_t> five{1, 2, 3, 4, 5};
  h5w_add_column_i4_array(name, "grp", "T", "count", five, status);
  ASSERT_EQ(status, 0);
  struct Case {
    const char* label;
    std::function<void(int&)> add;
    int status;
    std::string line;
  };
  const std::string stripped = name;
  // Status 2 stands for a row count that does not match, status 1 for a name that clashes.
  const std::vector<Case> cases{
      {"single into five", [&](int& s) { h5w_add_column_i4(name, "grp", "T", "one", 9, s); }, 2,
       " Error: The number of indeces in the field one in compound T for file: " + stripped +
           ". This is not allowed and must be changed.\n"},
      {"three into five",
       [&](int& s) { h5w_add_column_r4_array(name, "grp", "T", "three", std::vector<float>{1, 2, 3}, s); }, 2,
       " Error: The number of indeces in the field three in compound T for file: " + stripped +
           ". This is not allowed and must be changed.\n"},
      {"duplicate", [&](int& s) { h5w_add_column_i4_array(name, "grp", "T", "count", std::vector<std::int32_t>(5, 7), s); },
       1, " Error: The field count is multiple defined for the compound T for file: " + name + ".\n"},
      {"same first 20", [&](int& s) {
         // The first name is accepted and only the second refused; both begin with the 20
         // characters "count_of_everything_" and differ in the 21st. The second call overwrites s,
         // so the case ends with 1.
         h5w_add_column_i4_array(name, "grp", "T", "count_of_everything_a", std::vector<std::int32_t>(5, 1), s);
         h5w_add_column_i4_array(name, "grp", "T", "count_of_everything_b", std::vector<std::int32_t>(5, 2), s);
       }, 1,
       " Error: The field count_of_everything_b has the same first 20 characters as the field "
       "count_of_everything_a in the compound T for file: " + stripped + ".\n"},
  };
  for (const Case& c : cases) {
    int s = -1;
    const std::string out = stdout_of([&] { c.add(s); });
    EXPECT_EQ(s, c.status) << c.label;
    EXPECT_EQ(out, c.line) << c.label;
    // A refused column is reported through its own status and the printed line; the shared status
    // stays clean, so the table can still be written.
    EXPECT_EQ(h5w_status(), 0) << c.label;
  }
  h5w_close_file(name);
  const auto members = RawFile(name).members("grp/T");
  // "count" and the accepted long name remain, the latter cut to its first 20 characters. That cut
  // is why two names alike so far cannot share a table.
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].name, "count");
  EXPECT_EQ(members[1].name, "count_of_everything_");
  EXPECT_EQ(ints_of(name, "grp", "T", "count"), five);
}

// A table that cannot be written leaves the old table of its name in place.
TEST_F(H5WriteCompound, AFailedWriteKeepsTheOldTable) {
  const std::string name = file("keep.h5");
  int status = -1;
  h5w_add_column_i4(name, "grp", "T", "v", 1, status);
  h5w_close_file(name);
  // Without this call the next column would start the file anew and the old table would be lost
  // before the failing write is even tried.
  h5w_open_file(name);
  h5w_add_column_i4(name, "grp", "T", "v", 2, status);
  h5w_hdferr() = -1;  // an earlier failure still set
  const std::string out = stdout_of([&] { h5w_flush_compound(name, "grp", "T"); });
  EXPECT_EQ(out, " Error writing compounddata to HDF5 for file: " + name + "\n");
  EXPECT_TRUE(h5w_failed());
  // The close runs with a clean status, yet the stored value stays 1: the failed flush does not
  // leave the value 2 waiting to be written later.
  h5w_hdferr() = 0;
  h5w_close_file(name);
  EXPECT_EQ(ints_of(name, "grp", "T", "v"), (std::vector<std::int32_t>{1}));
}

TEST_F(H5WriteCompound, DoubleColumnsAreWrittenAfterTheIntegers) {
  const std::string name = file("double.h5");
  int status = -1;
  // The double is added before the integer but is stored behind it: n takes bytes 0 to 3 and price
  // starts at offset 4, packed and without alignment to 8.
  h5w_add_column_r8(name, "prices", "D", "price", 12.125, status);
  EXPECT_EQ(status, 0);
  h5w_add_column_i4(name, "prices", "D", "n", 4, status);
  h5w_add_column_r8_array(name, "prices", "D", "cost", std::vector<double>{1e300}, status);
  h5w_add_column_i4(name, "", "Root", "n", 1, status);
  h5w_close_file(name);  // a table at the root is written on close too
  EXPECT_EQ(RawFile(name).members("Root").size(), 1u);
  const auto m = RawFile(name).members("prices/D");
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].name, "n");
  EXPECT_EQ(m[1].name, "price");
  EXPECT_EQ(m[1].offset, 4u);
  EXPECT_EQ(m[1].type_class, H5T_FLOAT);
  EXPECT_EQ(m[1].size, 8u);
  EXPECT_EQ(m[2].name, "cost");
  double price = 0;
  h5r_read_column_r8(name, "prices", "D", "price", price, status);
  // 12.125 has an exact binary form, so comparing for equality is sound here.
  EXPECT_EQ(price, 12.125);
}

TEST_F(H5WriteCompound, TextsAreCutTo100AndPaddedWithBlanks) {
  const std::string name = file("texts.h5");
  int status = -1;
  const std::string long_text(150, 'x');
  h5w_add_column_ch(name, "grp", "T", "t", long_text, status);
  // One table is written by an explicit flush and the other by the close, so both ways are
  // covered.
  h5w_flush_compound(name, "grp", "T");
  h5w_add_column_ch(name, "grp", "U", "t", "ab", status);
  h5w_close_file(name);
  // Read at 120, wider than the stored 100, so that the cut shows: 100 letters and then 20 blanks.
  EXPECT_EQ(texts_of(name, "grp", "T", "t", 120), (std::vector<std::string>{std::string(100, 'x') + std::string(20, ' ')}));
  EXPECT_EQ(texts_of(name, "grp", "U", "t", 100), (std::vector<std::string>{"ab" + std::string(98, ' ')}));
}

TEST_F(H5WriteCompound, ATableWrittenAgainReplacesTheFirst) {
  const std::string name = file("again.h5");
  int status = -1;
  h5w_add_column_i4_array(name, "grp", "T", "old", std::vector<std::int32_t>{1, 2, 3}, status);
  h5w_close_file(name);
  // Reopening keeps the file, so the flush below meets the three-row table already stored.
  h5w_open_file(name);
  h5w_add_column_i4_array(name, "grp", "T", "new", std::vector<std::int32_t>{7}, status);
  h5w_flush_compound(name, "grp", "T");
  // The emptied table is collected again, its row count from the next column.
  h5w_add_column_i4_array(name, "grp", "T", "next", std::vector<std::int32_t>{8, 9}, status);
  EXPECT_EQ(status, 0);
  // The close writes the table a second time in this run. The result has only "next", so a rewrite
  // replaces the whole table and does not merge columns.
  h5w_close_file(name);
  const auto m = RawFile(name).members("grp/T");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].name, "next");
  EXPECT_EQ(ints_of(name, "grp", "T", "next"), (std::vector<std::int32_t>{8, 9}));
}

TEST_F(H5WriteCompound, FlushOfWhatIsNotRegisteredDoesNothing) {
  const std::string name = file("none.h5");
  // A status left from earlier must survive neither as a message nor as a reason to register the
  // file; the flush finds nothing and returns.
  h5w_hdferr() = 5;
  h5w_flush_compound(name, "grp", "T");
  EXPECT_FALSE(h5w_find_file(name));
  h5w_hdferr() = 0;
  // Now the file is registered but the table is not, which must be no error either.
  h5w_open_file(name);
  h5w_flush_compound(name, "grp", "T");
  EXPECT_EQ(h5w_status(), 0);
}

TEST_F(H5WriteCompound, DirectColumnsJoinAPendingTable) {
  const std::string name = file("direct.h5");
  int status = -1;
  h5w_add_column_i4_array(name, "grp", "T", "id", std::vector<std::int32_t>{1, 2, 3}, status);
  const std::vector<std::string> texts{"ab", "abcdef", std::string(120, 'z')};
  // These calls take neither a group nor a status: the pending table is found by file and table
  // name, and a refusal shows only in the printed line.
  h5w_put_buffer_column_ch_array(name, "T", "names", texts);
  // A single value is accepted in a table of three rows, unlike with h5w_add_column_i4. It fills
  // the first row and the others read back as 0, giving 4, 0, 0.
  h5w_put_buffer_column_i4(name, "T", "flag", 4);
  EXPECT_EQ(stdout_of([&] { h5w_put_buffer_column_r4_array(name, "T", "short", std::vector<float>{1}); }),
            " Error: The number of indeces in the field short in compound T for file: " + name +
                ". This is not allowed and must be changed.\n");
  // No table of this name is pending, so there is nothing to join; the call prints a message and
  // the run goes on.
  EXPECT_NE(stdout_of([&] { h5w_put_buffer_column_i4(name, "Nope", "x", 1); }), "");
  h5w_close_file(name);
  // Read at 130 so that a text longer than 100 would be noticed; trimming the blanks then gives
  // the stored lengths 2, 6 and 100, the last cut from 120.
  const auto stored = texts_of(name, "grp", "T", "names", 130);
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(h5_trim(stored[0]).size(), 2u);
  EXPECT_EQ(h5_trim(stored[1]).size(), 6u);
  EXPECT_EQ(h5_trim(stored[2]).size(), 100u);
  EXPECT_EQ(ints_of(name, "grp", "T", "flag"), (std::vector<std::int32_t>{4, 0, 0}));
}

// A table written straight away, with columns added since its last flush
// but never gathered, reads nothing from the emptied work areas: it is
// refused, the old table stays, and the next flush writes the new columns.
TEST_F(H5WriteCompound, AWriteOfColumnsNotGatheredIsRefused) {
  const std::string name = file("ungathered.h5");
  int status = -1;
  h5w_add_column_ch_array(name, "grp", "T", "t", std::vector<std::string>{"x", "y"}, status);
  h5w_flush_compound(name, "grp", "T");
  ASSERT_EQ(h5w_status(), 0);
  // Three rows after a table of two are accepted, because the flush has also reset the row count.
  h5w_add_column_ch_array(name, "grp", "T", "u", std::vector<std::string>{"p", "q", "r"}, status);
  ASSERT_EQ(status, 0);
  // This calls the write step alone. A flush gathers the columns into the work areas first, and
  // skipping that leaves the write with nothing to take.
  const std::string out = stdout_of([&] { h5w_write_compound(name, "grp", "T"); });
  EXPECT_EQ(out, " Error writing compounddata to HDF5 for file: " + name + "\n");
  EXPECT_EQ(h5w_status(), kH5wRefused);
  EXPECT_EQ(texts_of(name, "grp", "T", "t", 1), (std::vector<std::string>{"x", "y"}));
  // With the refusal still set, the close could not write the pending column "u" either.
  h5w_hdferr() = 0;
  h5w_close_file(name);
  EXPECT_EQ(h5w_status(), 0);
  EXPECT_EQ(texts_of(name, "grp", "T", "u", 1), (std::vector<std::string>{"p", "q", "r"}));
}

// The first column fixes the row count: an array of 3 after a single value
// is refused as a single value after an array of 5 is.
TEST_F(H5WriteCompound, AnArrayAfterASingleValueIsRefused) {
  const std::string name = file("rows.h5");
  int status = -1;
  // A single value counts as a column of one row, so the table is fixed at one from here on.
  h5w_add_column_i4(name, "grp", "T", "one", 4, status);
  ASSERT_EQ(status, 0);
  const std::string out =
      stdout_of([&] { h5w_add_column_i4_array(name, "grp", "T", "three", std::vector<std::int32_t>{1, 2, 3}, status); });
  EXPECT_EQ(status, 2);
  EXPECT_EQ(out, " Error: The number of indeces in the field three in compound T for file: " + name +
                     ". This is not allowed and must be changed.\n");
  h5w_close_file(name);
  const auto m = RawFile(name).members("grp/T");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].name, "one");
}

// After a flush the table stays registered, empty; closing the file does not
// write it again (a table deleted after its flush stays deleted).
TEST_F(H5WriteCompound, AFlushedTableIsNotWrittenAgainOnClose) {
  const std::string name = file("flushed.h5");
  int status = -1;
  h5w_add_column_i4(name, "grp", "T", "v", 1, status);
  h5w_flush_compound(name, "grp", "T");
  ASSERT_EQ(h5w_status(), 0);
  auto entry = h5w_find_file(name);
  ASSERT_TRUE(entry);
  // The search takes the table name first and the group second, the reverse of the write calls.
  auto node = h5reg_find_compound(entry->compounds, "T", "grp");
  ASSERT_TRUE(node);
  EXPECT_EQ(h5list_get<h5_compound_entry>(*node)->row_count, 0);
  EXPECT_TRUE(h5list_get<h5_compound_entry>(*node)->columns.empty());
  // Removing the stored table makes a second write visible: if the close wrote it again, "T" would
  // be back in the file.
  h5w_delete_object(name, "grp", "T");
  h5w_close_file(name);
  EXPECT_EQ(h5w_status(), 0);
  RawFile raw(name);
  EXPECT_TRUE(raw.exists("grp"));
  EXPECT_FALSE(raw.exists("grp/T"));
}

// A first column for a file the run has not opened creates the file anew.
TEST_F(H5WriteCompound, AFirstColumnForAnUnopenedFileReplacesIt) {
  const std::string name = file("fresh.h5");
  // Made past the write layer, and no h5w_open_file follows, which is what lets the first column
  // replace the file.
  test::raw_doubles(name, "old", {1}, {1});
  int status = -1;
  h5w_add_column_i4(name, "", "T", "v", 1, status);
  h5w_close_file(name);
  RawFile raw(name);
  EXPECT_FALSE(raw.exists("old"));
  EXPECT_TRUE(raw.exists("T"));
}

// A pending table that the close cannot write (an earlier failure is still
// in the status) is reported by the close, not covered by its clean file
// close.
TEST_F(H5WriteCompound, ACloseThatLosesATableReportsIt) {
  const std::string name = file("lost.h5");
  int status = -1;
  h5w_add_column_i4(name, "grp", "T", "v", 1, status);
  // Set only after the column is accepted, so that it is the write during the close that meets the
  // failure.
  h5w_hdferr() = -1;
  const std::string out = stdout_of([&] { h5w_close_file(name); });
  EXPECT_EQ(out, " Error writing compounddata to HDF5 for file: " + name + "\n");
  EXPECT_EQ(h5w_status(), -1);
  // The file is closed and taken off the register even though its table was lost, so the column
  // cannot be saved by closing again.
  EXPECT_FALSE(h5w_find_file(name));
  EXPECT_FALSE(RawFile(name).exists("grp/T"));
}

}  // namespace
}  // namespace vardolin

namespace vardolin {
namespace {

// Groups, arrays and compound tables carry no access or change times, so
// the same content written at another time gives the same bytes.
TEST(H5WriteTimes, CreatedObjectsStoreNoTimes) {
  // This test uses no fixture and brings its own directory.
  test::TempDir dir;
  const std::string name = dir.file("times.h5");
  int status = -1;
  const std::vector<std::int32_t> a{1, 2};
  // The path names two groups, neither of which exists yet; both are created on the way and both
  // are checked below.
  h5w_add_column_i4_array(name, "g/h", "Table", "A", a, status);
  h5w_flush_compound(name, "g/h", "Table");
  h5w_write_i4_1d(name, "g", "Array", std::span<const std::int32_t>(a), status);
  ASSERT_EQ(h5w_status(), 0);
  h5w_close_file(name);
  // Opened with the library directly, after the write layer has let go of the file.
  const hid_t f = H5Fopen(name.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  ASSERT_GE(f, 0);
  for (const char* path : {"g", "g/h", "g/h/Table", "g/Array"}) {
    // Only the time fields are asked for. HDF5 reports 0 for an object that stores no times.
    H5O_info_t info{};
    ASSERT_GE(H5Oget_info_by_name2(f, path, &info, H5O_INFO_TIME, H5P_DEFAULT), 0) << path;
    EXPECT_EQ(info.ctime, 0) << path;
    EXPECT_EQ(info.mtime, 0) << path;
  }
  H5Fclose(f);
}

}  // namespace
}  // namespace vardolin
