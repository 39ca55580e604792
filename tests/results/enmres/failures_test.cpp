// The description group's variants and the failure paths of the aggregate
// result file: a missing extra input, an old file replaced, failing writes
// seen by the caller, requests the period store cannot serve, the close,
// and the multi-area layout.
#include "enmres_fixture.hpp"
#include "enmres_run.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_columns.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "h5/write/h5_write_file.hpp"
#include "results/enmres/enmres_results.hpp"
#include "results/enmres/enmres_state.hpp"
#include "results/readback/resseries_catalogue.hpp"
#include "results/enmres/resseries_tables.hpp"
#include "support/h5dump_run.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace vardolin::test {
namespace {

using ::testing::Contains;
using ::testing::Not;

// Drives the aggregate-result writer through unusual inputs and failing writes, and checks both
// the codes it returns and what ends up on disk. Most tests allocate the period tables, create the
// file, perhaps fill the store and write results, then close and describe the file. The failures
// provoked here show as status 300, and failing result writes also set the caller's error flag to
// 1. The h5py check must be expanded in the test body itself, because GTEST_SKIP returns from the
// function it stands in.
#define SKIP_WITHOUT_H5PY() \
  if (!python_has_h5py()) GTEST_SKIP() << "/usr/bin/python3 has no h5py"

// A final newline adds no empty last line, while empty lines in between are kept: "a\n\nb\n" gives
// "a", "" and "b". Empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

// The code has a fixed width of 40, with '3' and 'P' in front and the variant letter at index 20:
// 'E' for true, 'T' for false.
TEST_F(EnmresTest, RunCodeHasItsThreeCharactersAndBlanks) {
  for (const bool e : {true, false}) {
    const std::string code = enmres_runkode(e);
    ASSERT_EQ(code.size(), 40U);
    std::string expected(40, ' ');
    expected[0] = '3';
    expected[1] = 'P';
    expected[20] = e ? 'E' : 'T';
    EXPECT_EQ(code, expected);
  }
}

TEST_F(EnmresTest, RunCodeOnFileIsBlankPaddedTo100) {
  // h5dump shows the stored bytes of the space-padded member.
  const std::string f = file("ENMRES.h5");
  resseries_alloc(fixture_definition(), 1);
  EnmresCreateInput in = fixture_input();
  // The zero bytes need the count constructor, since a plain literal would end at the first one.
  in.RUNKODE = std::string("3P") + std::string(18, '\0') + "T";  // unset characters as zero bytes
  ASSERT_EQ(enmres_create(f, in), 0);
  enmres_close(f);
  const std::string dump = h5dump({"-d", "result_description/SimData"}, f);
  // 2 + 18 + 1 + 79 = 100 characters: the zero bytes must come out as blanks, and the tail is
  // filled up to the member's width.
  std::string expected = "\"3P" + std::string(18, ' ') + "T" + std::string(79, ' ') + "\"";
  EXPECT_NE(dump.find(expected), std::string::npos) << dump;
}

TEST_F(EnmresTest, MissingExtraInputWritesSevenLinesAndNoFile) {
  const std::string f = file("ENMRES.h5");
  resseries_alloc(fixture_definition(), 1);
  EnmresCreateInput in = fixture_input();
  // One missing value of the five is enough to be refused, and the message still lists all of
  // them.
  in.start_year_datper.reset();
  int code = -1;
  const std::string out = stdout_of([&] { code = enmres_create(f, in); });
  EXPECT_EQ(code, 300);
  EXPECT_EQ(lines_of(out), (std::vector<std::string>{
                               "Error when writing file: " + f,
                               "  When called from TOLVA the file writer must receive as extra input:",
                               "   ->  the name of the area",
                               "   ->  the name of the file containing the area definition",
                               "   ->  a flag indicating if inflow prognosis is used or not",
                               "   ->  start value for reservoir in GWh",
                               "   ->  first year of the data periode",
                           }));
  // Closing after a refused create must not bring the file into being either.
  enmres_close(f);
  EXPECT_FALSE(std::filesystem::exists(f));
}

TEST_F(EnmresTest, ShortInputListIsRefusedBeforeAnyWrite) {
  const std::string f = file("ENMRES.h5");
  resseries_alloc(fixture_definition(), 1);
  EnmresCreateInput in = fixture_input();
  // One entry against two scenarios. The message has to name the list that is too short.
  in.HISTSIM = {1981};  // NSIMSCEN is 2
  int code = -1;
  const std::string out = stdout_of([&] { code = enmres_create(f, in); });
  EXPECT_EQ(code, 300);
  EXPECT_NE(out.find("HISTSIM"), std::string::npos);
  enmres_close(f);
  EXPECT_FALSE(std::filesystem::exists(f));
}

TEST_F(EnmresTest, AnExistingFileIsReplaced) {
  SKIP_WITHOUT_H5PY();
  const std::string f = file("ENMRES.h5");
  resfile_write_int(1, f, "old_results", "left_over", 5);
  // The old file is closed first, so the create meets a file on disk and replaces it. A file still
  // held open is added to instead, as FailingLoadPeriodItemFailsTheCreate relies on.
  resfile_close(1, f);
  // Proves that the old group was really on disk; without this the final check could pass for
  // nothing.
  ASSERT_THAT(describe_file(f), Contains("G old_results"));
  int code = -1, error = -1;
  ASSERT_EQ(run_fixture(f, 3, 0, code, error), 0);
  const std::vector<std::string> lines = describe_file(f);
  EXPECT_THAT(lines, Contains("G hydro_results"));
  for (const std::string& l : lines) EXPECT_EQ(l.find("old_results"), std::string::npos) << l;
}

TEST_F(EnmresTest, DescriptionVariants) {
  SKIP_WITHOUT_H5PY();
  // No power-type steps; accumulated periods other than NPENM_A; a caller's
  // NPENM_U other than the definition's.
  const std::string f = file("ENMRES.h5");
  resseries_alloc(fixture_definition(), 1);
  EnmresCreateInput in = fixture_input();
  // With no active steps and an empty list, the INTNR dataset is left out altogether, while the
  // count is still written as 0.
  in.NPRE_AKTIV = 0;
  in.INTNR.clear();
  in.NPENM_A = 2;
  in.NTIMEN_A = {80, 88};
  // Six periods against the definition's five; 33 + 33 splits the last 66 hours, so the week still
  // adds up to 168.
  in.NPENM_U = 6;
  in.NTIMEN_U = {20, 20, 40, 22, 33, 33};
  ASSERT_EQ(enmres_create(f, in), 0);
  enmres_close(f);
  const std::vector<std::string> lines = describe_file(f);
  EXPECT_THAT(lines, Not(Contains(::testing::StartsWith("D result_description/INTNR"))));
  EXPECT_THAT(lines, Contains(::testing::HasSubstr("|NPRE_AKTIV=[0]|")));
  EXPECT_THAT(lines, Contains("V result_description/time_resolution/NTIMEN [20, 20, 40, 22, 33, 33]"));
  EXPECT_THAT(lines, Contains("V result_description/time_resolution/NTIMEN_A [80, 88]"));
  // The two counts come from different places: this dataset holds the definition's 5, while the
  // table member checked below holds the caller's 6. The hours in NTIMEN are the caller's six.
  EXPECT_THAT(lines, Contains("V result_description/time_resolution/NPENM_U [5]"));
  EXPECT_THAT(lines, Contains(::testing::HasSubstr("|NPENM_U=[6]|")));
}

TEST_F(EnmresTest, FailingMappingWriteSetsTheCallersFlag) {
  SKIP_WITHOUT_H5PY();
  const std::string f = file("ENMRES.h5");
  resseries_alloc(fixture_definition(), 1);
  EnmresCreateInput in = fixture_input();
  ASSERT_EQ(enmres_create(f, in), 0);
  store_fixture_values(3);
  // A dataset where the mapping tables' group must go.
  resfile_write_int(1, f, "result_description", "mapping", 1);
  // No error may be pending here, so that the 300 below comes from the mapping write.
  ASSERT_FALSE(resfile_error());
  int error = 0;
  int status = -1;
  // The wrapper keeps the error messages out of the test's output; the captured text is not used.
  stdout_of([&] { status = enmres_write_results(f, 3, kJstart, kJslutt, kNsim, kAreaNumber, error); });
  EXPECT_EQ(status, 300);
  EXPECT_EQ(error, 1);
  EXPECT_EQ(enmres_status(), 300);
  enmres_close(f);
  reset_resfile_state();
  const std::vector<std::string> lines = describe_file(f);
  // The nine-row hydro table was written before the failure and stays. No line mentions
  // market_results, not even under time_series_info, so the writer stopped at the first failure
  // instead of going on to the next group.
  EXPECT_THAT(lines, Contains(::testing::StartsWith("C result_description/time_series_info/hydro_results 9 ")));
  EXPECT_THAT(lines, Not(Contains("G hydro_results")));
  EXPECT_THAT(lines, Not(Contains(::testing::HasSubstr("market_results"))));
}

TEST_F(EnmresTest, FailingLoadPeriodItemFailsTheCreate) {
  SKIP_WITHOUT_H5PY();
  // The file is held open with a dataset where the PRISAVSNITT.DATA group
  // must go, so the create adds to it and its load-period items fail.
  const std::string f = file("ENMRES.h5");
  resfile_write_int(1, f, "result_description", "PRISAVSNITT.DATA", 1);
  ASSERT_FALSE(resfile_error());
  resseries_alloc(fixture_definition(), 1);
  EnmresCreateInput in = fixture_input();
  int code = -1;
  stdout_of([&] { code = enmres_create(f, in); });
  EXPECT_EQ(code, 300);
  EXPECT_EQ(enmres_status(), 300);
  enmres_close(f);
  const std::vector<std::string> lines = describe_file(f);
  // Shows how far the create came: the sequential-period table is there, but SimData, which
  // follows the failing items, is not.
  EXPECT_THAT(lines, Contains(::testing::StartsWith("C result_description/time_resolution/Sekv ")));
  EXPECT_THAT(lines, Not(Contains(::testing::StartsWith("C result_description/SimData "))));
}

TEST_F(EnmresTest, RequestsThePeriodStoreCannotServeAreRefused) {
  SKIP_WITHOUT_H5PY();
  struct Case {
    const char* what;
    int periods_per_week, jstart, jslutt, scenarios;
    bool store;
  };
  // The store holds weeks 1..4 and scenarios 1..2, so each of the first five cases breaks one
  // limit: scenario 3, week 5, week 0, a range from 4 down to 3, and an empty scenario range. The
  // last case asks for a valid range of an empty store.
  const std::vector<Case> cases = {
      {"scenarios beyond the store", 3, kJstart, kJslutt, kNsim + 1, true},
      {"weeks beyond the store", 3, kJstart, kJslutt + 1, kNsim, true},
      {"first week 0", 3, 0, kJslutt, kNsim, true},
      {"first week after the last", 3, kJslutt, kJstart, kNsim, true},
      {"no scenarios", 3, kJstart, kJslutt, 0, true},
      {"nothing stored", 3, kJstart, kJslutt, kNsim, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the period store left by the case before. Otherwise "nothing stored" would find the
    // old values and be served.
    reset_enmres_module();
    const std::string f = file("refused.h5");
    resseries_alloc(fixture_definition(), 1);
    EnmresCreateInput in = fixture_input();
    ASSERT_EQ(enmres_create(f, in), 0);
    if (c.store) store_fixture_values(3);
    int error = 0;
    EXPECT_EQ(enmres_write_results(f, c.periods_per_week, c.jstart, c.jslutt, c.scenarios, kAreaNumber, error),
              300);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(enmres_status(), 300);
    enmres_close(f);
    const std::vector<std::string> lines = describe_file(f);
    // No line may hold the name, including those under time_series_info, so a refusal comes before
    // the first result table is written.
    EXPECT_THAT(lines, Not(Contains(::testing::HasSubstr("hydro_results"))));
  }
  // A store with fewer load periods than the definition cannot fill a
  // load-period series, but serves weekly series.
  reset_enmres_module();
  const std::string f = file("few_periods.h5");
  resseries_alloc(fixture_definition(), 1);
  EnmresCreateInput in = fixture_input();
  ASSERT_EQ(enmres_create(f, in), 0);
  // One period is stored while the definition has three.
  store_fixture_values(1);
  int error = 0;
  EXPECT_EQ(enmres_write_results(f, 3, kJstart, kJslutt, kNsim, kAreaNumber, error), 300);
  // The same open file accepts a valid request after a refused one. `error` is not reset in
  // between, so the 0 checked below also shows that a successful call clears the flag.
  EXPECT_EQ(enmres_write_results(f, 1, kJstart, kJslutt, kNsim, kAreaNumber, error), 0);
  EXPECT_EQ(error, 0);
  enmres_close(f);
}

TEST_F(EnmresTest, CloseWritesPendingTablesOnceAndEmptiesTheReadBack) {
  SKIP_WITHOUT_H5PY();
  const std::string f = file("ENMRES.h5");
  resseries_alloc(fixture_definition(), 1);
  EnmresCreateInput in = fixture_input();
  // A reference to the module's own state, so the checks after the close see what the close did to
  // it.
  EnmresState& s = enmres_state();
  s.read_open = true;  // the create takes the file from the reading layer
  ASSERT_EQ(enmres_create(f, in), 0);
  EXPECT_FALSE(s.read_open);
  EXPECT_TRUE(s.write_open);
  resfile_add_column_int(1, f, "result_description", "pending", "value", 42);  // written at close

  // Gives both caches contents and read marks, so that the checks for empty caches after the close
  // mean something.
  s.standard_series_cache.slots.resize(kSeriesCacheSlots);
  s.standard_series_cache.slots[3].values.allocate_extents({2, 2, 1, 1});
  s.standard_series_cache.slots[3].counts = {1, 2, 3, 4, 5};
  s.standard_series_cache.read.fill(true);
  s.own_series_cache.slots.resize(kSeriesCacheSlots);
  s.own_series_cache.read[0] = true;
  result_series_handle* entry = nullptr;
  // Two catalogue entries, one for the file being closed and one for another file. Only the first
  // may go.
  ASSERT_EQ(resseries_add(entry, f, "market_results", "price"), 0);
  ASSERT_EQ(resseries_add(entry, "BRUVRES.h5", "market_results", "price"), 0);
  store_fixture_values(3);
  // A copy taken before the close, to show that the stored period values survive it unchanged.
  const PArray<float, 4> store_before = s.enmres_period_values;

  enmres_close(f);
  EXPECT_FALSE(s.write_open);
  EXPECT_FALSE(s.read_open);
  EXPECT_EQ(h5w_find_file(f), nullptr);
  EXPECT_TRUE(s.standard_series_cache.slots.empty());
  EXPECT_TRUE(s.own_series_cache.slots.empty());
  for (const bool r : s.standard_series_cache.read) EXPECT_FALSE(r);
  for (const bool r : s.own_series_cache.read) EXPECT_FALSE(r);
  // The entry of the closed file is blanked in place and the other keeps slot 1; the catalogue is
  // not moved together.
  EXPECT_EQ(s.catalogue.live_count, 1);
  EXPECT_EQ(s.catalogue.slots[0].file_name, "");
  EXPECT_EQ(s.catalogue.slots[1].file_name, "BRUVRES.h5");
  EXPECT_EQ(s.enmres_period_values.extents(), store_before.extents());
  EXPECT_TRUE(std::equal(store_before.begin(), store_before.end(), s.enmres_period_values.begin()));
  EXPECT_EQ(result_period_tables().definition.NPENM_U, 5);
  // The column was only pending when it was added, so finding 42 on disk shows that the close
  // wrote it out.
  EXPECT_THAT(describe_file(f), Contains("V result_description/pending value=[42]"));

  // The second call finds nothing to close: a removed file stays removed.
  std::filesystem::remove(f);
  enmres_close(f);
  EXPECT_FALSE(std::filesystem::exists(f));
  EXPECT_FALSE(s.write_open);
}

TEST_F(EnmresTest, MultiAreaLayoutWithoutStartCosts) {
  SKIP_WITHOUT_H5PY();
  const std::string f = file("BRUVRES.h5");
  resseries_alloc(fixture_definition(), 1);
  EnmresCreateInput in = fixture_input();
  // The create succeeds without these two, whereas MissingExtraInputWritesSevenLinesAndNoFile is
  // refused for lacking just one extra input.
  in.area_name.reset();  // the extra inputs belong to the model's own file only
  in.area_file.reset();
  in.ITOPNETT.allocate_extents({2, 1});
  in.ITOPNETT(1, 1) = 5;
  in.ITOPNETT(2, 1) = 6;
  PArray<std::int32_t, 3> startk;
  startk.allocate_extents({2, 2, 2});
  // A marker value that must be gone after the create.
  startk(2, 2, 2) = 9;
  in.startk_enhet = &startk;
  ASSERT_EQ(enmres_create(f, in), 0);
  enmres_close(f);
  // The create works on the caller's array through the pointer: without start costs it reallocates
  // it from 2 x 2 x 2 to 1 x 1 x 2 and zeroes it, so the caller must not count on its old
  // contents.
  EXPECT_EQ(startk.extents(), (PArray<std::int32_t, 3>::Bounds{1, 1, 2}));
  EXPECT_EQ(startk(1, 1, 2), 0);
  const std::vector<std::string> lines = describe_file(f);
  EXPECT_THAT(lines, Not(Contains(::testing::HasSubstr("tolva_data"))));
  EXPECT_THAT(lines, Not(Contains(::testing::HasSubstr("start_cost"))));
  // The extents appear reversed on file: (2, 1) in memory is (1, 2) for h5py, with the first index
  // running fastest.
  EXPECT_THAT(lines, Contains("D result_description/MASKENETT.DATA/ITOPNETT (1, 2) <i4"));
  EXPECT_THAT(lines, Contains("V result_description/MASKENETT.DATA/ITOPNETT [[5, 6]]"));
  EXPECT_THAT(lines, Contains("C result_description/module_info 1 filname:|S100spacepad,Md5sum:<i4"));
  // The test gives no module list, yet the table still has one row, with a default name and -1 as
  // the sum.
  EXPECT_THAT(lines, Contains("V result_description/module_info filname=[b'model.h5']|Md5sum=[-1]"));
  // The match covers the whole line, so the table has exactly these three members when no start
  // factors are given.
  EXPECT_THAT(lines, Contains("C result_description/time_resolution/Sekv 5 Vekt:<f4,NTIMEN_U:<i4,OrgAvsnitt:<i4"));
}

TEST_F(EnmresTest, MultiAreaLayoutWithStartCosts) {
  SKIP_WITHOUT_H5PY();
  const std::string f = file("BRUVRES.h5");
  resseries_alloc(fixture_definition(), 1);
  EnmresCreateInput in = fixture_input();
  // With two units, the lists given per unit below need two entries each.
  in.NVERK = 2;
  in.NTRINN = {11, 0};
  in.ITOPNETT.allocate_extents({2, 1});
  in.NPREF_M_START = 2;
  // One factor for each of the five sequential periods.
  in.Start_faktor_u = std::vector<std::int32_t>{1, 2, 3, 4, 5};
  // The record's order is the reverse of the members on file: -1 comes back as LSTART, the last
  // member, and 6 as JSlutt_startk, right after NPREF_M_START.
  in.start_cost = EnmresStartCostRecord{-1, 0, 3, 4, 5, 6};
  in.start_cost_units = 2;
  in.PMin = std::vector<float>{1.5F, 2.5F};
  in.Starkostnad = std::vector<float>{100.0F, 200.0F};
  in.Starttilstand = std::vector<std::int32_t>{0, 1};
  in.Reserve = std::vector<std::int32_t>{-1, 0};
  in.Delomraade = std::vector<std::int32_t>{1, 2};
  PArray<std::int32_t, 3> startk;
  startk.allocate_extents({1, 2, 2});
  // One non-zero value away from the corners reveals any mix-up of the axes: (1, 2, 1) in memory
  // is [0][1][0] in the reversed (2, 2, 1) shape, which is where the 8 is expected.
  startk(1, 2, 1) = 8;
  in.startk_enhet = &startk;
  in.startk_omr = std::vector<std::int32_t>{-1, 0};
  ASSERT_EQ(enmres_create(f, in), 0);
  enmres_close(f);
  const std::vector<std::string> lines = describe_file(f);
  const std::vector<std::string> start_cost = lines_starting(lines, "V result_description/start_cost/");
  // Logical values given as -1 are stored as 1, as LSTART here and Reserve and startk_omr below
  // show; 0 stays 0.
  EXPECT_THAT(start_cost, Contains("V result_description/start_cost/SimData NPREF_M_START=[2]|JSlutt_startk=[6]|"
                                   "akkumuler_slutt=[5]|akkumuler_start=[4]|Rundkobling=[3]|Akkumuler=[0]|"
                                   "LSTART=[1]"));
  EXPECT_THAT(start_cost, Contains("V result_description/start_cost/EnhetInfo PMin=[1.5, 2.5]|"
                                   "Starkostnad=[100.0, 200.0]|Delomraade=[1, 2]|Reserve=[1, 0]|"
                                   "Starttilstand=[0, 1]"));
  EXPECT_THAT(start_cost, Contains("V result_description/start_cost/startk_enhet [[[0], [8]], [[0], [0]]]"));
  EXPECT_THAT(lines, Contains("D result_description/start_cost/startk_enhet (2, 2, 1) <i4"));
  EXPECT_THAT(lines, Contains("V result_description/start_cost/startk_omr [1, 0]"));
  EXPECT_THAT(lines, Contains(::testing::HasSubstr("Start_faktor_u=[1, 2, 3, 4, 5]")));
}

}  // namespace
}  // namespace vardolin::test
