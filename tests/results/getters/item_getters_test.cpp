// The item getters: copies in storage order, logicals, whole arrays, the
// named items of the description group, and a missing or short item
// (status, output unchanged).
#include "../enmres/enmres_run.hpp"
#include "../writers/writers_fixture.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_columns.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "results/enmres/enmres_results.hpp"
#include "results/enmres/enmres_state.hpp"
#include "results/getters/item_getters.hpp"
#include "results/writers/description_tables.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace vardolin::test {
namespace {

using ::testing::ElementsAre;

// A file with: real datasets g/r32 (3 x 2) and g/r52 (5 x 2) holding
// 1, 2, ... in storage order, an integer dataset g/i5 (1..5), an integer
// dataset g/flags (0, 2, 0, -1) and a table g/T with int column c (2, 0, 5)
// and real column r (1.5, 2.5, 3.5). Left open in the writing layer with the
// write-open flag set.
void make_items(const std::string& f) {
  // Filled through the flat span, so each value is its 1-based position in storage; the 5 x 2
  // array ends with 10 at (5, 2).
  const auto real2 = [](int n, int m) {
    PArray<float, 2> a;
    a.allocate_extents({n, m});
    for (int i = 0; i < n * m; ++i) a.span()[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
    return a;
  };
  resfile_write<float, 2>(1, f, "items", "r32", real2(3, 2));
  resfile_write<float, 2>(1, f, "items", "r52", real2(5, 2));
  PArray<std::int32_t, 1> i5;
  i5.allocate_extents({5});
  for (int i = 1; i <= 5; ++i) i5(i) = i;
  resfile_write<std::int32_t, 1>(1, f, "items", "i5", i5);
  PArray<std::int32_t, 1> flags;
  flags.allocate_extents({4});
  // The true values are 2 and -1, so a getter that merely copied would return 2 where the logical
  // getters must give -1.
  flags(1) = 0, flags(2) = 2, flags(3) = 0, flags(4) = -1;
  resfile_write<std::int32_t, 1>(1, f, "items", "flags", flags);
  // The table is built one column at a time; both columns have three rows.
  resfile_add_column_int_array(1, f, "items", "T", "c", std::vector<std::int32_t>{2, 0, 5});
  resfile_add_column_real_array(1, f, "items", "T", "r", std::vector<float>{1.5F, 2.5F, 3.5F});
  // A fatal gtest assertion needs a function returning void, so this helper hands nothing back.
  ASSERT_FALSE(resfile_error());
  // The writes above go straight to the resfile layer, so the flag is set by hand; it tells the
  // getters that the file has to be closed for writing before it is read.
  enmres_state().write_open = true;
}

TEST_F(WritersTest, TypedGettersCopyInStorageOrder) {
  const std::string f = file("items.h5");
  make_items(f);
  {
    // The table is still pending in the writing layer: the getter closes
    // the file there first, so it is on disk to read.
    std::int32_t c = 0;
    // The scalar getter takes the first row of the column, here 2 out of (2, 0, 5).
    EXPECT_EQ(enmres_get_column_int(f, "items", "T", "c", c), 0);
    EXPECT_EQ(c, 2);
    // The first getter moves the file from writing to reading, and the getters below rely on that.
    EXPECT_FALSE(enmres_state().write_open);
    EXPECT_TRUE(enmres_state().read_open);
  }
  std::vector<float> six(6, 0.0F);
  EXPECT_EQ(enmres_get_real_2d(f, "items", "r32", 3, 2, six), 0);
  EXPECT_THAT(six, ElementsAre(1, 2, 3, 4, 5, 6));
  // Cleared because the next call expects the same six values, which would otherwise pass on the
  // old contents.
  std::fill(six.begin(), six.end(), 0.0F);
  EXPECT_EQ(enmres_get_real_2d(f, "items", "r52", 3, 2, six), 0);  // the first six of 5 x 2, not a 3 x 2 block
  EXPECT_THAT(six, ElementsAre(1, 2, 3, 4, 5, 6));
  std::vector<float> column(3, 0.0F);
  // Only n = 2 of the three rows are copied; the third output element keeps its 0.
  EXPECT_EQ(enmres_get_column_real_n(f, "items", "T", "r", 2, column), 0);
  EXPECT_THAT(column, ElementsAre(1.5F, 2.5F, 0.0F));
  std::vector<std::int32_t> ints(3, -7);
  EXPECT_EQ(enmres_get_column_int_n(f, "items", "T", "c", 0, ints), 0);  // n = 0: read, nothing copied
  EXPECT_THAT(ints, ElementsAre(-7, -7, -7));
  // Any nonzero value becomes -1, the logical true: (2, 0, 5) gives (-1, 0, -1).
  EXPECT_EQ(enmres_get_column_logical_n(f, "items", "T", "c", 3, ints), 0);
  EXPECT_THAT(ints, ElementsAre(-1, 0, -1));
  std::int32_t one = 5;
  EXPECT_EQ(enmres_get_column_logical(f, "items", "T", "c", one), 0);
  EXPECT_EQ(one, -1);
  std::vector<std::int32_t> four(4, 9);
  EXPECT_EQ(enmres_get_logical_1d(f, "items", "flags", 1, four), 0);  // every element, n not used
  EXPECT_THAT(four, ElementsAre(0, -1, 0, -1));
  // The first flag is 0, and the variable still holds -1 from the column getter, so the 0 must
  // have been written.
  EXPECT_EQ(enmres_get_logical(f, "items", "flags", one), 0);
  EXPECT_EQ(one, 0);
  std::int32_t first = 0;
  EXPECT_EQ(enmres_get_int(f, "items", "i5", first), 0);
  EXPECT_EQ(first, 1);
  PArray<std::int32_t, 1> all;
  // Deliberately the wrong size: the whole-array getter has to replace the 9 elements by the
  // dataset's 5.
  all.allocate_extents({9});
  EXPECT_EQ(enmres_get_int_1d_all(f, "items", "i5", all), 0);
  ASSERT_EQ(all.size(), 5);
  EXPECT_EQ(all(5), 5);
  // Starts without storage; the getter takes both extents from the file.
  PArray<float, 2> whole;
  EXPECT_EQ(enmres_get_real_2d_all(f, "items", "r52", whole), 0);
  EXPECT_EQ(whole.extent(1), 5);
  EXPECT_EQ(whole(5, 2), 10.0F);
  PArray<std::int32_t, 1> rows;
  EXPECT_EQ(enmres_get_column_int_all(f, "items", "T", "c", rows), 0);
  EXPECT_EQ(rows.size(), 3);
  enmres_close(f);
}

TEST_F(WritersTest, MissingOrShortItemsLeaveTheOutput) {
  const std::string f = file("items.h5");
  make_items(f);
  // The outputs are shared by all cases and never refilled, so a write by one failing call also
  // shows in the checks that follow.
  std::vector<float> reals(6, -1.0F);
  std::vector<std::int32_t> ints(6, -1);
  PArray<std::int32_t, 1> kept;
  kept.allocate_extents({2});
  kept(1) = 41;
  kept(2) = 42;
  struct Case {
    const char* what;
    // The calls are held as closures because the getters differ in signature; they capture by
    // reference and so work on the outputs above.
    std::function<int()> call;
  };
  // Each case is meant to fail for a single reason. The rank case asks for just 1 x 1 x 1 value,
  // so size cannot be the cause. The logical dataset case gives room for 3 of the 4 flags, which
  // matters because that getter copies every element whatever n is.
  const std::vector<Case> cases = {
      {"missing dataset", [&] { return enmres_get_real_1d(f, "items", "nothing", 2, reals); }},
      {"missing group", [&] { return enmres_get_int_2d(f, "h/k", "i5", 1, 1, ints); }},
      {"missing member", [&] { return enmres_get_column_int_n(f, "items", "T", "zz", 1, ints); }},
      {"more rows than the table", [&] { return enmres_get_column_int_n(f, "items", "T", "c", 4, ints); }},
      {"more values than the dataset", [&] { return enmres_get_int_1d(f, "items", "i5", 6, ints); }},
      {"output smaller than the count", [&] { return enmres_get_real_2d(f, "items", "r32", 3, 2, std::span(reals).first(5)); }},
      {"logicals beyond the output", [&] { return enmres_get_logical_1d(f, "items", "flags", 4, std::span(ints).first(3)); }},
      {"logical column beyond the table", [&] { return enmres_get_column_logical_n(f, "items", "T", "c", 4, ints); }},
      {"rank that does not fit", [&] { return enmres_get_real_3d(f, "items", "r32", 1, 1, 1, reals); }},
      {"whole array of a missing dataset", [&] { return enmres_get_int_1d_all(f, "items", "nothing", kept); }},
      {"scalar of a missing dataset", [&] { return enmres_get_int(f, "items", "nothing", ints[0]); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int status = 0;
    // Captures what the failing call prints, which keeps it out of the test log; the status leaves
    // through the captured variable.
    stdout_of([&] { status = c.call(); });
    EXPECT_NE(status, 0);
    // The returned status must also be the one kept in the state, since getters that return an
    // array report only there.
    EXPECT_EQ(enmres_status(), status);
    EXPECT_THAT(reals, ::testing::Each(-1.0F));
    EXPECT_THAT(ints, ::testing::Each(-1));
    // Fatal, because the element check after it would index outside an array that had been
    // replaced by a shorter one.
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept(2), 42);
  }
  enmres_close(f);
}

TEST_F(WritersTest, NamedGettersOfTheDescriptionGroup) {
  SKIP_WITHOUT_H5PY();
  const std::string f = file("ENMRES.h5");
  int create = -1, error = -1;
  ASSERT_EQ(run_fixture(f, 3, 0, create, error), 0);
  int dpv = -1;
  const std::vector<std::string> names{"Nord", "Sor"};
  // Written before the first read, while the file is still open for writing; the first vector
  // comes back below as STMAG.
  enmres_write_dataprverk(f, std::vector<float>{1.5F, 2.5F}, std::vector<float>{3, 4}, std::vector<float>{5, 6},
                          std::vector<float>{7, 8}, std::vector<float>{9, 10}, names, dpv);
  ASSERT_EQ(dpv, 0);
  struct Scalar {
    const char* what;
    // The value comes back through the reference and the status as the return value, so both can
    // be checked for each getter.
    std::function<int(std::int32_t&)> call;
    std::int32_t expected;
  };
  // The fixture has 5 sequential and 3 accumulated periods; the hour and map arrays read further
  // down must have matching lengths.
  const std::vector<Scalar> scalars = {
      {"NPENM_U", [&](std::int32_t& v) { return enmres_read_npenm_u(f, v); }, 5},
      {"NPENM_A", [&](std::int32_t& v) { return enmres_read_npenm_a(f, v); }, 3},
      {"NPENM", [&](std::int32_t& v) { return enmres_read_npenm(f, v); }, 3},
      {"NVERK", [&](std::int32_t& v) { return enmres_read_nverk(f, v); }, 1},
      {"NSIMSCEN", [&](std::int32_t& v) { return enmres_read_nsimscen(f, v); }, kNsim},
      {"NUKE", [&](std::int32_t& v) { return enmres_read_nuke(f, v); }, 52},
      {"JSTART", [&](std::int32_t& v) { return enmres_read_jstart(f, v); }, kJstart},
      {"JSLUTT", [&](std::int32_t& v) { return enmres_read_jslutt(f, v); }, kJslutt},
      {"JSlutt_startk of the start_cost group", [&](std::int32_t& v) { return enmres_read_jslutt_startk(f, v); },
       kJslutt},
  };
  for (const Scalar& s : scalars) {
    SCOPED_TRACE(s.what);
    // Reset for each getter to a value none of them is expected to give, so an output left
    // untouched fails the check.
    std::int32_t v = -1;
    EXPECT_EQ(s.call(v), 0);
    EXPECT_EQ(v, s.expected);
  }
  const PArray<std::int32_t, 1> hours = enmres_read_ntimen_u(f);
  // Read twice to show that each call returns storage of its own: a caller changing one array
  // cannot alter the other.
  const PArray<std::int32_t, 1> again = enmres_read_ntimen_u(f);
  ASSERT_EQ(hours.size(), 5);
  EXPECT_THAT(std::vector<std::int32_t>(hours.begin(), hours.end()), ElementsAre(20, 20, 40, 22, 66));
  EXPECT_NE(hours.data(), again.data());
  const PArray<std::int32_t, 1> acc = enmres_read_ntimen(f);
  // These are the sequential hours summed by the map (1, 1, 2, 3, 3): 20 + 20 = 40, 40, and 22 +
  // 66 = 88.
  EXPECT_THAT(std::vector<std::int32_t>(acc.begin(), acc.end()), ElementsAre(40, 40, 88));
  const PArray<std::int32_t, 1> org = enmres_read_org_avsnitt(f);
  EXPECT_THAT(std::vector<std::int32_t>(org.begin(), org.end()), ElementsAre(1, 1, 2, 3, 3));
  std::vector<float> stmag(2, 0.0F);
  EXPECT_EQ(enmres_read_data_pr_verk(f, 2, "STMAG", stmag), 0);
  EXPECT_THAT(stmag, ElementsAre(1.5F, 2.5F));

  // The model's file has start_cost/SimData with JSlutt_startk only.
  std::int32_t npref = -1;
  // The start_cost group exists but lacks this item, which is a failure: nonzero status and the
  // output still -1.
  stdout_of([&] { EXPECT_NE(enmres_read_npref_m_start(f, npref), 0); });
  EXPECT_EQ(npref, -1);
  PArray<std::int32_t, 3> units;
  // This getter returns the array itself, so a failure shows as an array without storage plus a
  // nonzero enmres_status().
  stdout_of([&] { units = enmres_read_startk_enhet(f); });
  EXPECT_FALSE(units.has_storage());
  EXPECT_NE(enmres_status(), 0);
  enmres_close(f);
}

TEST_F(WritersTest, NamedGettersWithoutAStartCostGroup) {
  const std::string f = file("plain.h5");
  // The file holds a single item, JSLUTT = 30, and no start_cost group, which the getters below
  // treat differently from a group with an item missing.
  resfile_add_column_int(1, f, "result_description", "SimData", "JSLUTT", 30, true);
  ASSERT_FALSE(resfile_error());
  enmres_state().write_open = true;
  std::int32_t v = -1;
  // With the whole group absent the getter succeeds and sets 0, where the test above expects a
  // failure and an untouched output.
  EXPECT_EQ(enmres_read_npref_m_start(f, v), 0);
  EXPECT_EQ(v, 0);
  // Without the group the value falls back to JSLUTT of the description, hence 30.
  EXPECT_EQ(enmres_read_jslutt_startk(f, v), 0);
  EXPECT_EQ(v, 30);
  const PArray<std::int32_t, 3> units = enmres_read_startk_enhet(f);
  // An array without storage is also what a failed read returns; only the status of 0 tells that
  // there was nothing to read.
  EXPECT_FALSE(units.has_storage());
  EXPECT_EQ(enmres_status(), 0);
  enmres_close(f);
}

}  // namespace
}  // namespace vardolin::test
