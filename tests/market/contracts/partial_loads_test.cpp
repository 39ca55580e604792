// Partial loads from the series file: small TidsserieData.h5 files written
// with the HDF5 writing layer and the series writer, then read back: the
// ordinary case (upper-case path, an identifier 0 skipped with its line,
// duplicate identifiers, "nGrupper" present as 0), the scenario case (the
// mean (a + b) / 2 and the deviations (a - b) / 2, (b - a) / 2), and the
// refusals: no member with the number, a load-period definition unfit for
// scenarios, a missing member, an identifier that is no integer, a scenario
// member without series.
#include "market/contracts/partial_loads.hpp"

#include "h5/read/h5_read_file.hpp"
#include "h5/read/h5_read_layer.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/write/h5_write_array.hpp"
#include "h5/write/h5_write_attribute.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "series/write/series_write.hpp"
#include "support/temp_dir.hpp"
#include "util/clock/today.hpp"

#include <gtest/gtest.h>
#include <hdf5.h>

#include <array>
#include <string>
#include <vector>

namespace vardolin {
namespace {

constexpr std::int32_t kP = 2;  // load periods
constexpr std::int32_t kNWeeks = 3;  // weeks

// Two load periods of 84 hours, the same in accumulated and sequential form.
Prisavsnitt definition(bool sequential_equal = true) {
  std::vector<std::int32_t> map(168);
  for (int h = 1; h <= 168; ++h) map[static_cast<std::size_t>(h - 1)] = h <= 84 ? 1 : 2;
  const std::vector<std::int32_t> hours{84, 84};
  Prisavsnitt p = make_period_definition(kP, hours, map);
  p.NPENM_U = sequential_equal ? kP : kP + 1;
  return p;
}

// A weekly series whose value stands in every load period of the week.
Tidsserie weekly(std::int32_t id, std::vector<double> values) {
  Tidsserie s;
  s.Navn = "DELLAST";
  s.Id = id;
  s.TypeFunk = 123;
  s.AkkType = 2;
  s.TimeStep = 168;
  s.Val = std::move(values);
  s.NSteg = static_cast<std::int32_t>(s.Val.size());
  return s;
}

class PartialLoads : public ::testing::Test {
 protected:
  test::TempDir dir_{true};
  std::string f_ = dir_.file("TidsserieData.h5");
  void SetUp() override {
    reset_h5_write_layer();
    reset_h5_read_layer();
    reset_resfile_state();
    reset_tidsseriefil();
    set_test_mode_level(1);
  }
  void TearDown() override {
    h5r_close_file(f_);
    reset_h5_write_layer();
    reset_h5_read_layer();
    reset_resfile_state();
    reset_test_mode_level();
  }
  void series(const std::string& group, const std::string& name, const Tidsserie& s) {
    ASSERT_EQ(SkrivTidsserie(f_, group, name, s, 2020, 1, 1), 0);
  }
  void count(const std::string& group, std::int32_t n) {
    int status = 0;
    const std::array<std::int32_t, 1> v{n};
    h5w_write_array<std::int32_t, 1>(f_, group, "nDellaster", std::span<const std::int32_t>(v), {1}, status);
    ASSERT_EQ(status, 0);
  }
  void text_attribute(const std::string& group, const std::string& name, const std::string& value) {
    const hid_t g = h5w_open_location(f_, group);
    ASSERT_GE(g, 0);
    h5w_write_text_attribute(g, name, value);
  }
  // The integer attribute "nGrupper" of a group (scalar, native integer).
  void groups_attribute(const std::string& group, std::int32_t n) {
    const hid_t g = h5w_open_location(f_, group);
    ASSERT_GE(g, 0);
    const hid_t space = H5Screate(H5S_SCALAR);
    const hid_t a = H5Acreate2(g, "nGrupper", H5T_NATIVE_INT, space, H5P_DEFAULT, H5P_DEFAULT);
    ASSERT_GE(a, 0);
    ASSERT_GE(H5Awrite(a, H5T_NATIVE_INT, &n), 0);
    H5Aclose(a);
    H5Sclose(space);
  }
  void close() { resfile_close(1, f_); }

  struct Read {
    int status = -1;
    std::vector<float> work = std::vector<float>(kP * kNWeeks, 99.0F);
    std::string out;
  };
  Read read(Avtale& a, std::string_view area, Prisavsnitt def = definition()) {
    Read r;
    testing::internal::CaptureStdout();
    r.status = LesDellaster(a, area, kP, kNWeeks, r.work, def);
    r.out = testing::internal::GetCapturedStdout();
    return r;
  }
};

Avtale contract(std::int32_t number) {
  Avtale a;
  a.Nummer = number;
  a.Type = 6;
  return a;
}

// Weeks 1..3 of values v1, v2, v3 in both load periods.
std::vector<float> both(float v1, float v2, float v3) { return {v1, v1, v2, v2, v3, v3}; }

TEST_F(PartialLoads, OrdinaryCase) {
  const std::string g = "OMR/DELLASTER";
  count(g, 4);
  series(g, "DELLAST_1", weekly(5, {1, 2, 3}));
  series(g, "DELLAST_2", weekly(0, {4, 5, 6}));
  series(g, "DELLAST_3", weekly(7, {7, 8, 9}));
  series(g, "DELLAST_4", weekly(5, {10, 11, 12}));  // same number as member 1: never used
  close();
  const struct {
    std::int32_t number;
    std::vector<float> values;
    bool zero_line;
  } cases[] = {{7, both(7, 8, 9), true}, {5, both(1, 2, 3), false}};
  for (const auto& c : cases) {
    Avtale a = contract(c.number);
    a.Scenarioavhengig = true;
    // The area name as given in lower case and padded: the group path is
    // upper-cased in the ordinary case.
    const Read r = read(a, "omr                 ");
    ASSERT_EQ(r.status, 0) << c.number << r.out;
    EXPECT_EQ(r.work, c.values) << c.number;
    EXPECT_FALSE(a.Scenarioavhengig);
    EXPECT_EQ(r.out.find(" Dellast_id = 0\n") != std::string::npos, c.zero_line) << r.out;
  }
}

TEST_F(PartialLoads, GroupsAttributeZeroIsTheOrdinaryCase) {
  const std::string g = "OMR/DELLASTER";
  count(g, 1);
  series(g, "DELLAST_1", weekly(3, {1, 2, 3}));
  groups_attribute(g, 0);
  close();
  Avtale a = contract(3);
  const Read r = read(a, "OMR");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.work, both(1, 2, 3));
}

TEST_F(PartialLoads, NoMemberWithTheNumber) {
  const std::string g = "OMR/DELLASTER";
  count(g, 2);
  series(g, "DELLAST_1", weekly(1, {1, 2, 3}));
  series(g, "DELLAST_2", weekly(2, {1, 2, 3}));
  close();
  Avtale a = contract(9);
  const Read r = read(a, "OMR");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, " finner ikke dellast(TS-data) med id: 9\n");
  EXPECT_EQ(r.work, std::vector<float>(kP * kNWeeks, 99.0F));
}

TEST_F(PartialLoads, BrokenMembersAreRefused) {
  // Member 2 is missing within the count; member 1's identifier is text.
  const std::string g = "OMR/DELLASTER";
  count(g, 3);
  series(g, "DELLAST_1", weekly(1, {1, 2, 3}));
  series(g, "DELLAST_3", weekly(9, {1, 2, 3}));
  const std::string g2 = "TXT/DELLASTER";
  count(g2, 1);
  series(g2, "DELLAST_1", weekly(1, {1, 2, 3}));
  const std::string g3 = "NIL/DELLASTER";
  count(g3, 1);
  series(g3, "DELLAST_1", weekly(1, {1, 2, 3}));
  close();
  // Replace the identifiers of TXT and NIL after the series writer.
  {
    const hid_t file = H5Fopen(f_.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
    ASSERT_GE(file, 0);
    for (const auto& [path, text] : {std::pair<std::string, std::string>{"TXT/DELLASTER/DELLAST_1", "12a"},
                                     std::pair<std::string, std::string>{"NIL/DELLASTER/DELLAST_1", ""}}) {
      const hid_t d = H5Dopen2(file, path.c_str(), H5P_DEFAULT);
      ASSERT_GE(d, 0);
      ASSERT_GE(H5Adelete(d, "TS_id"), 0);
      const hid_t type = H5Tcopy(H5T_C_S1);
      H5Tset_size(type, text.empty() ? 1 : text.size());
      const hid_t space = H5Screate(H5S_SCALAR);
      const hid_t a = H5Acreate2(d, "TS_id", type, space, H5P_DEFAULT, H5P_DEFAULT);
      const std::string value = text.empty() ? std::string(1, ' ') : text;
      H5Awrite(a, type, value.c_str());
      H5Aclose(a);
      H5Sclose(space);
      H5Tclose(type);
      H5Dclose(d);
    }
    H5Fclose(file);
  }
  for (const char* area : {"OMR", "TXT", "NIL"}) {
    Avtale a = contract(9);
    const Read r = read(a, area);
    EXPECT_EQ(r.status, 1) << area << r.out;
    EXPECT_NE(r.out.find(" Feil i dellast"), std::string::npos) << area << r.out;
    EXPECT_EQ(r.work, std::vector<float>(kP * kNWeeks, 99.0F)) << area;
  }
}

class ScenarioLoads : public PartialLoads {
 protected:
  void SetUp() override {
    PartialLoads::SetUp();
    const std::string g = "SCN/DELLASTER";
    groups_attribute(g, 3);
    text_attribute(g + "/DELLAST_1", "Id", "4");  // a group without series
    series(g + "/DELLAST_2", "a", weekly(8, {1, 2, 3}));
    series(g + "/DELLAST_2", "b", weekly(8, {5, 2, 0}));
    text_attribute(g + "/DELLAST_2", "Id", " 8");
    series(g + "/DELLAST_3", "c", weekly(8, {9, 9, 9}));  // same number: never used
    text_attribute(g + "/DELLAST_3", "Id", "8");
    close();
  }
};

TEST_F(ScenarioLoads, MeanAndDeviationsOfTwoScenarios) {
  Avtale a = contract(8);
  const Read r = read(a, "SCN");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(a.Scenarioavhengig);
  EXPECT_EQ(r.work, both(3, 2, 1.5F));  // (a + b) / 2
  const std::vector<float> da = both(-2, 0, 1.5F);  // (a - b) / 2
  const std::vector<float> db = both(2, 0, -1.5F);  // (b - a) / 2
  std::vector<float> expected = da;
  expected.insert(expected.end(), db.begin(), db.end());
  EXPECT_EQ(a.Scenarioavvik, expected);
}

TEST_F(ScenarioLoads, MemberWithoutSeriesIsRefused) {
  Avtale a = contract(4);
  const Read r = read(a, "SCN");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("ingen scenarioserier"), std::string::npos) << r.out;
  EXPECT_TRUE(a.Scenarioavvik.empty());
}

TEST_F(ScenarioLoads, UnfitLoadPeriodDefinitionIsRefusedFirst) {
  Avtale a = contract(12345);  // no such member: the check comes before the search
  const Read r = read(a, "SCN", definition(false));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(a.Scenarioavhengig);
  EXPECT_NE(r.out.find(" ERROR: Incompatible load period definition\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("SCN/DELLASTER from the file "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" n_accumulated:"), std::string::npos);
  EXPECT_EQ(r.out.find("finner ikke"), std::string::npos);
}

}  // namespace
}  // namespace vardolin
