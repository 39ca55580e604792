// Compound column readers: columns by name, numeric conversion, texts cut
// and padded to the caller's length, row counts against the destination.
#include "h5/read/h5_read_column.hpp"
#include "h5/read/h5_read_dataset.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5_read_test.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

namespace vardolin {
namespace {

using test::H5FixtureFile;
using test::stdout_of;

struct ModuleRow {
  std::int32_t res_id;
  float vol;
  double r_infl_rvol;
  char name[12];
  std::int32_t flag;
};

hid_t module_type() {
  const hid_t type = H5Tcreate(H5T_COMPOUND, sizeof(ModuleRow));
  H5Tinsert(type, "res_id", HOFFSET(ModuleRow, res_id), H5T_NATIVE_INT32);
  H5Tinsert(type, "vol", HOFFSET(ModuleRow, vol), H5T_NATIVE_FLOAT);
  H5Tinsert(type, "r_infl_rvol", HOFFSET(ModuleRow, r_infl_rvol), H5T_NATIVE_DOUBLE);
  const hid_t text = H5Tcopy(H5T_C_S1);
  H5Tset_size(text, sizeof(ModuleRow::name));
  H5Tset_strpad(text, H5T_STR_NULLPAD);
  H5Tinsert(type, "name", HOFFSET(ModuleRow, name), text);
  H5Tclose(text);
  H5Tinsert(type, "flag", HOFFSET(ModuleRow, flag), H5T_NATIVE_INT32);
  return type;
}

ModuleRow row(std::int32_t id, float vol, double infl, const char* name, std::int32_t flag) {
  ModuleRow r{};
  r.res_id = id;
  r.vol = vol;
  r.r_infl_rvol = infl;
  std::memcpy(r.name, name, std::min(std::strlen(name), sizeof r.name));
  r.flag = flag;
  return r;
}

class H5ReadColumns : public test::H5ReadTest {
 protected:
  void SetUp() override {
    test::H5ReadTest::SetUp();
    name_ = file("model.h5");
    H5FixtureFile f(name_);
    const hid_t type = module_type();
    const std::vector<ModuleRow> rows = {row(10, 1.5f, 0.125, "ReservoirLng", 0), row(20, 2.5f, 0.25, "ab", 1),
                                         row(30, 3.5f, 0.5, "Lake", 2)};
    f.dataset("hydro_data/WC/Module_data", type, type, {3}, rows.data());
    const ModuleRow one = row(7, 0.5f, 9.0, "single", 1);
    f.dataset("result_description/SimData", type, type, {1}, &one);
    f.dataset("result_description/Scalar", type, type, {}, &one);
    f.dataset("result_description/Empty", type, type, {0}, nullptr);
    f.doubles("result_description/plain", {2}, {1, 2});
    H5Tclose(type);
  }
  std::string name_;
  const std::string wc_ = "hydro_data/WC";
};

TEST_F(H5ReadColumns, EveryRowOfANamedColumn) {
  int status = -5;
  PArray<std::int32_t, 1> ids;
  h5r_read_column_i4_all(name_, wc_, "Module_data", "res_id  ", ids, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::vector<std::int32_t>(ids.begin(), ids.end()), (std::vector<std::int32_t>{10, 20, 30}));
  PArray<double, 1> vol;  // stored as 4-byte reals
  h5r_read_column_r8_all(name_, wc_, "Module_data", "vol", vol, status);
  EXPECT_EQ(std::vector<double>(vol.begin(), vol.end()), (std::vector<double>{1.5, 2.5, 3.5}));
  PArray<float, 1> infl;  // stored as 8-byte reals
  h5r_read_column_r4_all(name_, wc_, "Module_data", "r_infl_rvol", infl, status);
  EXPECT_EQ(infl(3), 0.5f);
  EXPECT_EQ(h5r_find_file(name_)->dataset_count, 3);
}

TEST_F(H5ReadColumns, TextsAreCutOrPaddedToTheCallersLength) {
  struct Case {
    int length;
    std::vector<std::string> texts;
  };
  for (const Case& c : std::vector<Case>{{4, {"Rese", "ab  ", "Lake"}},
                                         {16, {"ReservoirLng    ", "ab              ", "Lake            "}}}) {
    PArray<FixedText, 1> names;
    int status = -1;
    h5r_read_column_ch(name_, wc_, "Module_data", "name", names, c.length, status);
    ASSERT_EQ(status, 0) << c.length;
    ASSERT_EQ(names.size(), 3);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(std::string(std::as_const(names)(i)), c.texts[i - 1]) << c.length;
  }
  std::string one = "old";
  int status = 0;
  h5r_read_column_ch_n(name_, "result_description", "SimData", "name", one, 8, status);
  EXPECT_EQ(one, "single  ");
}

TEST_F(H5ReadColumns, DestinationsWithStorageKeepTheirSize) {
  PArray<std::int32_t, 1> ids;
  ids.allocate_extents({5});
  for (int i = 1; i <= 5; ++i) ids(i) = -i;
  int status = 1;
  h5r_read_column_i4_all(name_, wc_, "Module_data", "res_id", ids, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::vector<std::int32_t>(ids.begin(), ids.end()), (std::vector<std::int32_t>{10, 20, 30, -4, -5}));
  PArray<FixedText, 1> names;
  names.allocate_extents({4}, 6);
  names.set_text("stale!", 4);
  h5r_read_column_ch_all(name_, wc_, "Module_data", "name", names, 6, status);
  EXPECT_EQ(std::string(std::as_const(names)(1)), "Reserv");
  EXPECT_EQ(std::string(std::as_const(names)(4)), "      ");  // blanked in full
}

TEST_F(H5ReadColumns, OneValueAndCountedReaders) {
  std::int32_t id = 0;
  int status = 55;
  h5r_read_column_i4(name_, "result_description", "SimData", "res_id", id, status);
  EXPECT_EQ(id, 7);
  EXPECT_EQ(status, 55);  // unchanged after success
  double infl = 0;
  h5r_read_column_r8(name_, "result_description", "Scalar", "r_infl_rvol", infl, status);  // scalar: one row
  EXPECT_EQ(infl, 9.0);
  PArray<std::int32_t, 1> first;
  h5r_read_column_i4_n(name_, "result_description", "SimData", "res_id", first, 1, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(first.size(), 1);
  EXPECT_EQ(first(1), 7);
  PArray<float, 1> empty;
  h5r_read_column_r4_all(name_, "result_description", "Empty", "vol", empty, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(empty.has_storage());
  EXPECT_EQ(empty.size(), 0);
}

TEST_F(H5ReadColumns, ReadsThatDoNotFitAreRefused) {
  struct Case {
    const char* what;
    std::function<int()> read;
    const char* reason;
  };
  std::int32_t value = -1;
  PArray<std::int32_t, 1> two;
  PArray<FixedText, 1> texts;
  const std::vector<Case> cases = {
      {"one value from three rows",
       [&] {
         int s = 0;
         h5r_read_column_i4(name_, wc_, "Module_data", "res_id", value, s);
         return s;
       },
       " The table has 3 rows; the destination has room for 1\n"},
      {"n below the rows",
       [&] {
         int s = 0;
         h5r_read_column_i4_n(name_, wc_, "Module_data", "res_id", two, 2, s);
         return s;
       },
       " The table has 3 rows; the destination has room for 2\n"},
      {"member missing",
       [&] {
         int s = 0;
         h5r_read_column_i4(name_, wc_, "Module_data", "qmin_ser_mid", value, s);
         return s;
       },
       " The table has no member qmin_ser_mid\n"},
      {"not a table",
       [&] {
         int s = 0;
         h5r_read_column_i4(name_, "result_description", "plain", "res_id", value, s);
         return s;
       },
       " The dataset is not a table of records\n"},
      {"number read as text",
       [&] {
         int s = 0;
         h5r_read_column_ch(name_, wc_, "Module_data", "res_id", texts, 8, s);
         return s;
       },
       " The member res_id is not a fixed-length text\n"},
      {"text read as number",
       [&] {
         int s = 0;
         h5r_read_column_i4(name_, wc_, "Module_data", "name", value, s);
         return s;
       },
       " The member name is not a number\n"},
  };
  for (const Case& c : cases) {
    int status = 0;
    const std::string out = stdout_of([&] { status = c.read(); });
    EXPECT_EQ(status, kH5rDoesNotFit) << c.what;
    EXPECT_EQ(value, -1) << c.what;
    EXPECT_NE(out.find(c.reason), std::string::npos) << c.what << ": " << out;
    EXPECT_TRUE(h5r_failed());
  }
  EXPECT_EQ(two(1), 0);  // allocated to n, nothing stored
}

TEST_F(H5ReadColumns, MissingFileGroupOrTable) {
  PArray<std::int32_t, 1> ids;
  int status = 0;
  std::string out = stdout_of([&] { h5r_read_column_i4_all(file("none.h5"), wc_, "Module_data", "res_id", ids, status); });
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(ids.has_storage());
  EXPECT_EQ(out, " Object does not exist:\n File                 : " + file("none.h5") +
                     "\n Object               : hydro_data/WC\n");
  EXPECT_FALSE(h5reg_find(h5r_layer().h5r_registry, file("none.h5")).has_value());  // nothing registered
  h5r_read_column_i4_all(name_, wc_, "Missing_data", "res_id", ids, status);
  EXPECT_LT(status, 0);
  EXPECT_FALSE(ids.has_storage());
  EXPECT_TRUE(h5r_failed());
  std::array<std::int32_t, 3> caller{};
  status = 9;
  h5r_read_column_i4_slab(name_, wc_, "Missing_data", "res_id", caller, status, 0);
  EXPECT_EQ(status, 9);  // never written by this reader
  EXPECT_TRUE(h5r_failed());
  h5r_read_column_i4_slab(name_, wc_, "Module_data", "res_id", caller, status, 0);
  EXPECT_EQ(caller, (std::array<std::int32_t, 3>{10, 20, 30}));
}

TEST_F(H5ReadColumns, MemberReadsAtALocation) {
  h5r_open_file(name_);
  const hid_t location = h5r_open_location(name_, wc_);
  std::array<bool, 3> flags{true, false, true};
  h5r_read_member(location, "Module_data", "flag", flags);
  EXPECT_EQ(flags, (std::array<bool, 3>{false, true, false}));
  std::array<std::string, 3> names;
  h5r_read_member(location, "Module_data", "name", 3, names);
  EXPECT_EQ(names[0], "Res");
  EXPECT_EQ(names[1], "ab ");
  EXPECT_EQ(h5r_hdferr(), 0);
  std::array<double, 2> room{};
  stdout_of([&] { h5r_read_member(location, "Module_data", "vol", room); });
  EXPECT_EQ(h5r_hdferr(), kH5rDoesNotFit);
  EXPECT_EQ(room[0], 0.0);
  // Nothing runs while the flag is set.
  std::array<double, 3> vol{};
  h5r_read_member(location, "Module_data", "vol", vol);
  EXPECT_EQ(vol[0], 0.0);
  EXPECT_TRUE(h5r_failed());
  h5r_read_member(location, "Module_data", "vol", vol);
  EXPECT_EQ(vol[2], 3.5);
}

}  // namespace
}  // namespace vardolin
