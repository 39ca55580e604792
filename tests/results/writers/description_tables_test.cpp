// The tolva_data and DataPrVERK tables: added to an existing file (other
// objects stay), made in a new file, replaced whole, and failures reported.
#include "../enmres/enmres_run.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "results/enmres/enmres_results.hpp"
#include "results/enmres/enmres_state.hpp"
#include "results/writers/description_tables.hpp"
#include "writers_fixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace vardolin::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// An existing file holding one dataset, closed in the writing layer.
void make_existing(const std::string& f) {
  resfile_write_int(1, f, "keep", "marker", 42);
  // A fatal assertion inside a void helper ends only the helper, not the test that called it.
  ASSERT_FALSE(resfile_error());
  // Closed here so that the writer called next has to open a file that already exists on disk.
  resfile_close(1, f);
}

TEST_F(WritersTest, DataPrVerkIsAddedToAnExistingFileAndReplacedWhole) {
  SKIP_WITHOUT_H5PY();
  const std::string f = file("ENMRES.h5");
  make_existing(f);
  const std::vector<std::string> names3{"Nord", "Midt", "Sor"};
  // Starts at -1, so a call that never sets it cannot pass for success.
  int error = -1;
  // The five columns take 1 to 15 without a repeat. That matters further down: the text STMAG=[
  // also occurs inside EGSTMAG=[ and VKOR=[ inside EGVKOR=[, so only distinct values let the
  // substring search tell the columns apart.
  enmres_write_dataprverk(f, std::vector<float>{1, 2, 3}, std::vector<float>{4, 5, 6}, std::vector<float>{7, 8, 9},
                          std::vector<float>{10, 11, 12}, std::vector<float>{13, 14, 15}, names3, error);
  EXPECT_EQ(error, 0);
  // The writer leaves the file open for further writes, so enmres_close must come before the file
  // is described.
  EXPECT_TRUE(enmres_state().write_open);
  enmres_close(f);
  std::vector<std::string> lines = describe_file(f);
  EXPECT_THAT(lines, Contains("V keep/marker [42]"));
  // Text member first; the order of the real members is the writing layer's.
  EXPECT_THAT(lines, Contains(StartsWith("C result_description/DataPrVERK 3 OMRNAVN:|S100spacepad,")));
  const std::vector<std::string> table = lines_starting(lines, "V result_description/DataPrVERK ");
  ASSERT_EQ(table.size(), 1U);
  for (const char* column : {"OMRNAVN=[b'Nord', b'Midt', b'Sor']", "STMAG=[1.0, 2.0, 3.0]", "VKOR=[4.0, 5.0, 6.0]",
                             "ETHA=[7.0, 8.0, 9.0]", "EGSTMAG=[10.0, 11.0, 12.0]", "EGVKOR=[13.0, 14.0, 15.0]"})
    EXPECT_THAT(table[0], HasSubstr(column));

  // Written again with two rows: the old table goes whole, the marker stays.
  reset_resfile_state();
  // Two rows against the earlier three: appending would give 5 rows and overwriting in place would
  // leave 3, so the row count of 2 checked below proves a full replacement.
  const std::vector<std::string> names2{"A", "B"};
  enmres_write_dataprverk(f, std::vector<float>{5, 6}, std::vector<float>{0, 0}, std::vector<float>{0, 0},
                          std::vector<float>{0, 0}, std::vector<float>{0, 0}, names2, error);
  EXPECT_EQ(error, 0);
  enmres_close(f);
  lines = describe_file(f);
  EXPECT_THAT(lines, Contains("V keep/marker [42]"));
  EXPECT_THAT(lines, Contains(StartsWith("C result_description/DataPrVERK 2 ")));
}

TEST_F(WritersTest, DataPrVerkInANewFileAndItsRefusals) {
  SKIP_WITHOUT_H5PY();
  struct Case {
    const char* what;
    std::vector<float> stmag;
    bool blocked;  // a dataset where the description group must go
    int error;
    bool table;
  };
  // The other four columns hold two values in each case, as do the names, so an stmag of three
  // values is the one list whose length disagrees.
  const std::vector<Case> cases = {
      {"new file", {1, 2}, false, 0, true},
      {"a list of another length", {1, 2, 3}, false, kDataPrVerkError, false},
      {"a failing column", {1, 2}, true, kDataPrVerkError, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both layers keep state between calls, such as the open flag and the last status, and the
    // file is removed too, so each case starts as if it were the first.
    reset_enmres_module();
    reset_resfile_state();
    const std::string f = file("table.h5");
    std::filesystem::remove(f);
    if (c.blocked) {
      // The root then has a dataset named result_description, so no group of that name can be made
      // and the table has nowhere to go.
      resfile_write_int(1, f, "", "result_description", 1);
      resfile_close(1, f);
    }
    const std::vector<std::string> names{"A", "B"};
    const std::vector<float> two{0, 0};
    int error = -1;
    // The captured text is dropped; the capture just keeps messages of the refused cases out of
    // the test output.
    stdout_of([&] { enmres_write_dataprverk(f, c.stmag, two, two, two, two, names, error); });
    EXPECT_EQ(error, c.error);
    enmres_close(f);
    reset_resfile_state();
    // A refused call may leave no file behind, since the old one was removed above. No file counts
    // as no lines, hence no table.
    const std::vector<std::string> lines = std::filesystem::exists(f) ? describe_file(f) : std::vector<std::string>{};
    // The 2 after the name is the row count, so a table of any other length counts as missing.
    EXPECT_EQ(!lines_starting(lines, "C result_description/DataPrVERK 2 ").empty(), c.table);
  }
}

TEST_F(WritersTest, TolvaDataIsRewrittenInPlace) {
  SKIP_WITHOUT_H5PY();
  const std::string f = file("ENMRES.h5");
  int create = -1, error = -1;
  ASSERT_EQ(run_fixture(f, 3, 0, create, error), 0);
  reset_resfile_state();
  EXPECT_EQ(enmres_write_tolva_data(f, "Sorvik", "omr_sorvik.dat", false, 99.5F, 1990), 0);
  EXPECT_TRUE(enmres_state().write_open);
  enmres_close(f);
  const std::vector<std::string> lines = describe_file(f);
  // The spillage dataset lies in another group and SimData beside the rewritten table; both must
  // survive the rewrite.
  EXPECT_THAT(lines, Contains(StartsWith("D hydro_results/spillage/val ")));
  EXPECT_THAT(lines, Contains(StartsWith("C result_description/SimData 1 ")));
  const std::vector<std::string> tolva = lines_starting(lines, "V result_description/tolva_data ");
  ASSERT_EQ(tolva.size(), 1U);
  // The two text values are matched without their closing quote, so padding after the text does
  // not matter. The flag passed as false is stored as 0.
  for (const char* column : {"area_name=[b'Sorvik", "area_file=[b'omr_sorvik.dat", "start_mag_gwh=[99.5]",
                             "inflow_prognosis=[0]", "start_year_datper=[1990]"})
    EXPECT_THAT(tolva[0], HasSubstr(column));

  // A name that does not exist: a file holding only the table.
  reset_enmres_module();
  const std::string g = file("fresh.h5");
  EXPECT_EQ(enmres_write_tolva_data(g, "N", "f.dat", true, 1.0F, 2000), 0);
  enmres_close(g);
  std::vector<std::string> objects;
  // Keeps groups, tables and datasets and cuts each line after the object's path. The search
  // starts at index 2 to pass the space behind the type letter; a line with no further space is
  // kept whole.
  for (const std::string& l : describe_file(g))
    if (l[0] == 'G' || l[0] == 'C' || l[0] == 'D') objects.push_back(l.substr(0, l.find(' ', 2)));
  // ElementsAre takes the full list in order, so any additional object in the fresh file fails the
  // test.
  EXPECT_THAT(objects, ElementsAre("G result_description", "C result_description/tolva_data"));
}

TEST_F(WritersTest, FailingTolvaDataGivesStatus300) {
  SKIP_WITHOUT_H5PY();
  const std::string f = file("blocked.h5");
  resfile_write_int(1, f, "", "result_description", 1);  // a dataset where the group must go
  resfile_close(1, f);
  int status = -1;
  stdout_of([&] { status = enmres_write_tolva_data(f, "N", "f.dat", true, 1.0F, 2000); });
  // The returned status and the one the module keeps must agree, since a caller may look at
  // either.
  EXPECT_EQ(status, kEnmresWriteError);
  EXPECT_EQ(enmres_status(), kEnmresWriteError);
  enmres_close(f);
}

}  // namespace
}  // namespace vardolin::test
