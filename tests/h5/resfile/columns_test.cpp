// Result-file interface: compound tables built column by column (member
// order and names on file, refused columns, rewriting, the write-now flag).
#include "h5/read/h5_read_column.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_columns.hpp"
#include "resfile_test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

using ::testing::ElementsAre;

// Builds compound tables by queuing columns under a file, group and table name, then checks what
// reaches the disk. A table stays pending until a close or a true write-now flag writes it, so the
// tests differ mainly in when that happens and in what is queued before it. Results are checked
// twice over: through h5dump as an outside reader and through the reading layer. The fixture
// resets the layers around a test, so no pending table leaks into the next. The padding helper
// expects a text of at most 100 characters, the width of a text member.
std::string padded(const std::string& s) { return s + std::string(100 - s.size(), ' '); }

TEST_F(ResfileTest, TableMembersAreTextsThenRealsThenIntegers) {
  const std::string f = file("table.h5");
  const std::int32_t ids[] = {1, 2, 3};
  // Odd inputs come back as 1 and even ones as 0: -1, 0, 2 are read as 1, 0, 0 below, and the
  // scalar 3 in the next test is stored as 1.
  const std::int32_t flags[] = {-1, 0, 2};
  const float weights[] = {0.5F, 1.5F, 2.5F};
  const std::string names[] = {"alpha", "beta", "gamma"};
  resfile_add_column_int_array(1, f, "desc", "info", "id", ids);
  resfile_add_column_logical_array(1, f, "desc", "info", "flag", flags);
  resfile_add_column_real_array(1, f, "desc", "info", "weight", weights);
  // The flag on this last column writes the table at once, so the error poll below covers the
  // write itself and not just the queuing.
  resfile_add_column_char_array(1, f, "desc", "info", "name", names, true);
  EXPECT_FALSE(resfile_error());
  resfile_close(1, f);

  // Columns were queued as id, flag, weight, name. The file groups them by kind, and within a kind
  // the queuing order stays: id before flag.
  EXPECT_THAT(dump_members(f, "desc/info"),
              ElementsAre(DumpMember{"name", "H5T_STRING"}, DumpMember{"weight", "H5T_IEEE_F32LE"},
                          DumpMember{"id", "H5T_STD_I32LE"}, DumpMember{"flag", "H5T_STD_I32LE"}));
  EXPECT_EQ(dump_extents(f, "desc/info"), std::vector<long long>{3});
  const std::string dump = h5dump({"-d", "/desc/info"}, f);
  // The dump shows the stored padding, so gamma is looked for with its 95 trailing blanks.
  EXPECT_NE(dump.find("\"" + padded("gamma") + "\""), std::string::npos) << dump;

  PArray<std::int32_t, 1> got_flags;
  PArray<float, 1> got_weights;
  int status = 0;
  h5r_read_column_i4_all(f, "desc", "info", "flag", got_flags, status);
  ASSERT_EQ(status, 0);
  EXPECT_THAT(got_flags.span(), ElementsAre(1, 0, 0));
  h5r_read_column_r4_all(f, "desc", "info", "weight", got_weights, status);
  ASSERT_EQ(status, 0);
  EXPECT_THAT(got_weights.span(), ElementsAre(0.5F, 1.5F, 2.5F));
}

TEST_F(ResfileTest, ScalarColumnsMakeAOneRowTableAndLongNamesAreCut) {
  const std::string f = file("scalars.h5");
  // The name has 25 characters and 20 are kept, which leaves a_column_name_of_25_ with its final
  // underscore. The empty group puts the table directly under the root.
  resfile_add_column_int(1, f, "", "head", "a_column_name_of_25_chars", 42);
  resfile_add_column_logical(1, f, "", "head", "on", 3);
  resfile_add_column_real(1, f, "", "head", "x", 2.5F);
  resfile_close(1, f);
  EXPECT_FALSE(resfile_error());
  EXPECT_THAT(dump_members(f, "head"),
              ElementsAre(DumpMember{"x", "H5T_IEEE_F32LE"}, DumpMember{"a_column_name_of_25_", "H5T_STD_I32LE"},
                          DumpMember{"on", "H5T_STD_I32LE"}));
  // One row, printed in member order: the real first, then the two integers in the order they were
  // queued.
  EXPECT_THAT(dump_values(f, "head"), ElementsAre(2.5, 42, 1));
}

TEST_F(ResfileTest, RefusedColumnsPrintTheirLineAndDoNotSetTheStatus) {
  const std::string f = file("refused.h5");
  const std::int32_t five[] = {1, 2, 3, 4, 5};
  const std::int32_t other[] = {9, 9, 9, 9, 9};
  // The first column fixes the table at five rows, which later columns must match.
  resfile_add_column_int_array(1, f, "g", "t", "c", five);
  const std::string out = stdout_of([&] {
    // A scalar counts as one row against the five pending, so it is refused for its length.
    resfile_add_column_real(1, f, "g", "t", "s", 1.0F);
    // This column has the right length, so the repeated name is the one reason left to refuse it.
    resfile_add_column_int_array(1, f, "g", "t", "c", other);
  });
  EXPECT_FALSE(resfile_error());
  const std::vector<std::string> lines = lines_of(out);
  ASSERT_EQ(lines.size(), 2U) << out;
  EXPECT_EQ(lines[0], " Error: The number of indeces in the field s in compound t for file: " + f +
                          ". This is not allowed and must be changed.");
  EXPECT_EQ(lines[1], " Error: The field c is multiple defined for the compound t for file: " + f + ".");
  resfile_close(1, f);
  // A refusal leaves the pending table as it was: one member, with the values of the first call
  // and not the nines.
  EXPECT_THAT(dump_members(f, "g/t"), ElementsAre(DumpMember{"c", "H5T_STD_I32LE"}));
  EXPECT_THAT(dump_values(f, "g/t"), ElementsAre(1, 2, 3, 4, 5));
}

TEST_F(ResfileTest, ATableWrittenTwiceKeepsTheSecond) {
  const std::string f = file("twice.h5");
  const std::int32_t first[] = {1, 2, 3};
  const std::int32_t second[] = {7, 8};
  resfile_add_column_int_array(1, f, "", "t", "old", first, true);
  // The first write has emptied the pending table, so this column starts a new one. Were the old
  // one still pending, two rows against three would be refused.
  resfile_add_column_int_array(1, f, "", "t", "new", second, true);
  resfile_close(1, f);
  EXPECT_FALSE(resfile_error());
  EXPECT_THAT(dump_members(f, "t"), ElementsAre(DumpMember{"new", "H5T_STD_I32LE"}));
  EXPECT_THAT(dump_values(f, "t"), ElementsAre(7, 8));
}

TEST_F(ResfileTest, SwitchZeroWithWriteNowWritesWhatIsPending) {
  const std::string f = file("pending.h5");
  const std::int32_t v[] = {4, 5};
  resfile_add_column_int_array(1, f, "tables", "t", "a", v);
  // The column of this call is not added; the pending table is written now,
  // while the file stays open (the reading layer sees it before any close).
  resfile_add_column_int_array(0, f, "tables", "t", "b", v, true);
  EXPECT_EQ(resfile_status(), 0);
  PArray<std::int32_t, 1> got;
  int status = 0;
  h5r_read_column_i4_all(f, "tables", "t", "a", got, status);
  ASSERT_EQ(status, 0);
  EXPECT_THAT(got.span(), ElementsAre(4, 5));
  // Ends the reading layer's hold on the file before the writing layer goes on with it.
  h5r_close_file(f);
  // Nothing pending under another key: nothing is written.
  resfile_add_column_int(0, f, "tables", "empty", "c", 1, true);
  EXPECT_FALSE(resfile_error());
  resfile_close(1, f);
  EXPECT_THAT(dump_members(f, "tables/t"), ElementsAre(DumpMember{"a", "H5T_STD_I32LE"}));
  EXPECT_THAT(dump_values(f, "tables/t"), ElementsAre(4, 5));
  // No extents means that h5dump finds no such dataset, so the call left no empty table behind.
  EXPECT_TRUE(dump_extents(f, "tables/empty").empty());
}

TEST_F(ResfileTest, PendingTablesAreWrittenAtClose) {
  const std::string f = file("close.h5");
  // The text has 105 characters; the first 100 are kept, so it ends in "at th".
  const std::string texts[] = {"a text longer than the hundred characters that a text member holds on file, "
                               "so it is cut there at the end"};
  resfile_add_column_char_array(1, f, "grp", "t", "text", texts);
  // No column call carried the write-now flag, so this close is what writes the table.
  resfile_close(1, f);
  PArray<FixedText, 1> got;
  int status = 0;
  h5r_read_column_ch(f, "grp", "t", "text", got, 100, status);
  ASSERT_EQ(status, 0);
  // The const reference selects the read access of the array, whose first element has index 1.
  const PArray<FixedText, 1>& view = got;
  EXPECT_EQ(std::string(view(1)), texts[0].substr(0, 100));
}

// A file named again while it is open keeps what it holds and what is
// pending for it.
TEST_F(ResfileTest, NamingAnOpenFileAgainKeepsItsPendingTableAndData) {
  const std::string f = file("again.h5");
  resfile_write_int(1, f, "", "kept", 5);
  const std::int32_t ids[] = {1, 2};
  resfile_add_column_int_array(1, f, "grp", "t", "id", ids);
  // The open, the existence test and the delete each name the open file again. If one of them
  // started the file anew, the dataset "kept" or the pending column "id" would be gone at the end.
  resfile_open(1, f);
  EXPECT_FALSE(resfile_exists(1, f, "missing"));
  resfile_delete(1, f, "/", "missing");
  const std::int32_t more[] = {3, 4};
  // Joins the table queued before the three calls above, so it needs the same two rows.
  resfile_add_column_int_array(1, f, "grp", "t", "more", more);
  resfile_close(1, f);
  EXPECT_FALSE(resfile_error());
  EXPECT_THAT(dump_values(f, "kept"), ElementsAre(5));
  PArray<std::int32_t, 1> got;
  int status = 0;
  h5r_read_column_i4_all(f, "grp", "t", "id", got, status);
  ASSERT_EQ(status, 0);
  EXPECT_THAT(got.span(), ElementsAre(1, 2));
  h5r_read_column_i4_all(f, "grp", "t", "more", got, status);
  ASSERT_EQ(status, 0);
  EXPECT_THAT(got.span(), ElementsAre(3, 4));
}

}  // namespace
}  // namespace vardolin::test
