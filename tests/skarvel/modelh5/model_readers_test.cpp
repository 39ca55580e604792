// Tests of the model.h5 readers of the price-series tool: the parameter rows
// and their cache (kept after the file changes, not kept after a failure),
// the count of coupled modules with and without /area_names, and area names
// by number (first row of a repeated number). The files are written with
// the HDF5 library directly, not through the project's writing layer.
#include "skarvel/modelh5/model_readers.hpp"

#include "h5/read/h5_fixture.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/read/h5_read_layer.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <hdf5.h>

#include <cstring>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

struct ValueRow {
  std::int32_t value;
};
struct CodeRow {
  std::int32_t copl_kode;
};
struct AreaRow {
  char name[64];
  std::int32_t number;
};

hid_t value_type(const char* member) {
  const hid_t t = H5Tcreate(H5T_COMPOUND, sizeof(ValueRow));
  H5Tinsert(t, member, 0, H5T_NATIVE_INT32);
  return t;
}

hid_t area_type() {
  const hid_t t = H5Tcreate(H5T_COMPOUND, sizeof(AreaRow));
  const hid_t text = H5Tcopy(H5T_C_S1);
  H5Tset_size(text, 64);
  H5Tset_strpad(text, H5T_STR_SPACEPAD);
  H5Tinsert(t, "name", HOFFSET(AreaRow, name), text);
  H5Tclose(text);
  H5Tinsert(t, "number", HOFFSET(AreaRow, number), H5T_NATIVE_INT32);
  return t;
}

void parameters(H5FixtureFile& f, const std::vector<std::int32_t>& values) {
  const hid_t t = value_type("value");
  f.dataset("hydro_data/hydro_parameters", t, t, {values.size()}, values.data());
  H5Tclose(t);
}

void modules(H5FixtureFile& f, const std::string& watercourse, const std::vector<std::int32_t>& codes) {
  const hid_t t = value_type("copl_kode");
  f.dataset("hydro_data/" + watercourse + "/Module_data", t, t, {codes.size()}, codes.data());
  H5Tclose(t);
}

void areas(H5FixtureFile& f, const std::vector<std::pair<std::string, std::int32_t>>& rows) {
  std::vector<AreaRow> data(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::memset(data[i].name, ' ', sizeof data[i].name);
    std::memcpy(data[i].name, rows[i].first.data(), rows[i].first.size());
    data[i].number = rows[i].second;
  }
  const hid_t t = area_type();
  f.dataset("area_names", t, t, {data.size()}, data.data());
  H5Tclose(t);
}

class ModelReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_h5_read_layer();
    reset_model_readers();
  }
  void TearDown() override {
    reset_h5_read_layer();
    reset_model_readers();
  }
  TempDir dir_{true};
};

TEST_F(ModelReaders, ParameterRowsAndTheirCache) {
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(LesHydroParameterH5(1), -1);  // no model.h5 yet: nothing cached
  ::testing::internal::GetCapturedStdout();
  {
    H5FixtureFile f("model.h5");
    parameters(f, {1985, 30, 1960, 50});
  }
  EXPECT_EQ(LesHydroParameterH5(1), 1985);
  EXPECT_EQ(LesHydroParameterH5(4), 50);
  EXPECT_EQ(LesHydroParameterH5(0), -1);
  EXPECT_EQ(LesHydroParameterH5(5), -1);
  h5r_close_file("model.h5");
  std::filesystem::remove("model.h5");
  {
    H5FixtureFile f("model.h5");
    parameters(f, {2001, 10, 1970, 20});
  }
  EXPECT_EQ(LesHydroParameterH5(1), 1985);  // the first read is kept for the run
  HentHydroParametreH5();                    // reading again replaces it
  EXPECT_EQ(LesHydroParameterH5(1), 2001);
}

TEST_F(ModelReaders, ShortParameterTable) {
  {
    H5FixtureFile f("model.h5");
    parameters(f, {1985, 30});
  }
  EXPECT_EQ(LesHydroParameterH5(2), 30);
  EXPECT_EQ(LesHydroParameterH5(3), -1);
}

TEST_F(ModelReaders, CoupledModulesWithoutAreaTable) {
  {
    H5FixtureFile f("model.h5");
    parameters(f, {1985, 30, 1960, 50});
    modules(f, "A", {1, 0, 2, 3});
    modules(f, "B", {0, 0});
  }
  EXPECT_EQ(TellKobledeModulerH5(), 3);
  EXPECT_EQ(TellKobledeModulerH5(7), 3);  // the area number is ignored
}

TEST_F(ModelReaders, CoupledModulesAndNamesThroughAreaTable) {
  {
    H5FixtureFile f("model.h5");
    areas(f, {{"a", 1}, {"b", 2}, {"c", 2}, {"d", 4}});
    modules(f, "A", {1, 0, 2, 3});
    modules(f, "C", {5, 5});
    modules(f, "D", {0, 9});
  }
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(TellKobledeModulerH5(), 6);   // A 3, B missing 0, C 2, D 1
  EXPECT_EQ(TellKobledeModulerH5(1), 3);
  EXPECT_EQ(TellKobledeModulerH5(2), 0);  // first row with 2 is b, whose group is missing
  EXPECT_EQ(TellKobledeModulerH5(5), 0);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(HentOmraadenavnH5(2), "b" + std::string(63, ' '));
  EXPECT_EQ(HentOmraadenavnH5(4), "d" + std::string(63, ' '));
  const std::string missing = "Error: name not found";
  EXPECT_EQ(HentOmraadenavnH5(9), missing + std::string(64 - missing.size(), ' '));
}

}  // namespace
}  // namespace vardolin::test
