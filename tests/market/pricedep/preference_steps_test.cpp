// Preference steps from the series file: small TidsserieData.h5 files
// written with the HDF5 writing layer and the series writer, then read
// back: the member found by its "Id" (blanks around it, the first of equal
// ones), the count from "nGrupper" or from "nTrinn", no member to look at,
// the water-value form with and without "Mengde_VV", the owner table, and
// the refusals (interval count other than the weeks, a missing member, an
// "Id" that is no integer, an object without a member).
#include "market/pricedep/preference_steps.hpp"

#include "h5/read/h5_read_file.hpp"
#include "h5/read/h5_read_layer.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/write/h5_write_array.hpp"
#include "h5/write/h5_write_attribute.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "market/contracts/partial_loads.hpp"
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
constexpr std::int32_t kN = 3;  // weeks = intervals

Prisavsnitt definition() {
  std::vector<std::int32_t> map(168);
  for (int h = 1; h <= 168; ++h) map[static_cast<std::size_t>(h - 1)] = h <= 84 ? 1 : 2;
  const std::vector<std::int32_t> hours{84, 84};
  return make_period_definition(kP, hours, map);
}

// A weekly series whose value stands in every load period of the week.
Tidsserie weekly(std::vector<double> values) {
  Tidsserie s;
  s.Navn = "TRINN";
  s.Id = 1;
  s.TypeFunk = 123;
  s.AkkType = 2;
  s.TimeStep = 168;
  s.Val = std::move(values);
  s.NSteg = static_cast<std::int32_t>(s.Val.size());
  return s;
}

class PreferenceSteps : public ::testing::Test {
 protected:
  test::TempDir dir_{true};
  std::string f_ = dir_.file("TidsserieData.h5");
  void SetUp() override {
    reset_h5_write_layer();
    reset_h5_read_layer();
    reset_resfile_state();
    set_tidsseriefil(f_);
    set_test_mode_level(1);
  }
  void TearDown() override {
    h5r_close_file(f_);
    reset_h5_write_layer();
    reset_h5_read_layer();
    reset_resfile_state();
    reset_tidsseriefil();
    reset_test_mode_level();
  }
  // Member k with its "Id" and series; base b gives quantities b, b+1, b+2
  // and prices 10 b, ...
  void member(std::int32_t k, const std::string& id, double b, bool prices = true, bool vv = false) {
    const std::string g = "NORD/TRINN/Trinn_" + std::to_string(k);
    ASSERT_EQ(SkrivTidsserie(f_, g, "Mengde", weekly({b, b + 1, b + 2}), 2020, 1, 1), 0);
    if (prices) {
      ASSERT_EQ(SkrivTidsserie(f_, g, "Pris", weekly({10 * b, 10 * b + 10, 10 * b + 20}), 2020, 1, 1), 0);
    }
    if (vv) {
      ASSERT_EQ(SkrivTidsserie(f_, g, "Mengde_VV", weekly({-b, -b, -b}), 2020, 1, 1), 0);
    }
    const hid_t loc = h5w_open_location(f_, g);
    ASSERT_GE(loc, 0);
    h5w_write_text_attribute(loc, "Id", id);
  }
  void groups_attribute(std::int32_t n) {
    const hid_t g = h5w_open_location(f_, "NORD/TRINN");
    ASSERT_GE(g, 0);
    const hid_t space = H5Screate(H5S_SCALAR);
    const hid_t a = H5Acreate2(g, "nGrupper", H5T_NATIVE_INT, space, H5P_DEFAULT, H5P_DEFAULT);
    ASSERT_GE(a, 0);
    ASSERT_GE(H5Awrite(a, H5T_NATIVE_INT, &n), 0);
    H5Aclose(a);
    H5Sclose(space);
  }
  void count(std::vector<std::int32_t> v) {
    int status = 0;
    h5w_write_array<std::int32_t, 1>(f_, "NORD/TRINN", "nTrinn", std::span<const std::int32_t>(v),
                                     {static_cast<std::int32_t>(v.size())}, status);
    ASSERT_EQ(status, 0);
  }
  void close() { resfile_close(1, f_); }

  struct Read {
    int status = -1;
    PArray<float, 2> price, quantity, vv;
    PArray<std::int32_t, 2> owner;
    std::string out;
    float p(std::int32_t k, std::int32_t j) const { return price(k, j); }
  };
  Read read(std::int32_t number, bool water_values = false, std::int32_t npre = kN, std::string area = "nord") {
    Read r;
    for (auto* t : {&r.price, &r.quantity, &r.vv}) {
      t->allocate_extents({kP, kN});
      std::fill(t->begin(), t->end(), -1.0F);
    }
    r.owner.allocate_extents({kP, kN});
    Markedsobjekt o;
    o.Nummer = number;
    o.Navn = "PREF  ";
    Prisavsnitt def = definition();
    Intervalltabell<float> vv = tabell(r.vv);
    testing::internal::CaptureStdout();
    r.status = LesPreferansetrinn(npre, kN, kP, 6, tabell(r.price), tabell(r.quantity), tabell(r.owner), o, area, def,
                                  water_values ? &vv : nullptr);
    r.out = testing::internal::GetCapturedStdout();
    return r;
  }
};

TEST_F(PreferenceSteps, MemberFoundByItsId) {
  member(1, "17", 1.0);
  member(2, "  4", 4.0);
  member(3, "4", 9.0);  // never used
  groups_attribute(3);
  close();
  const Read r = read(4);
  EXPECT_EQ(r.status, 0) << r.out;
  for (std::int32_t k = 1; k <= kP; ++k)
    for (std::int32_t j = 1; j <= kN; ++j) {
      EXPECT_FLOAT_EQ(r.quantity(k, j), 4.0F + static_cast<float>(j - 1));
      EXPECT_FLOAT_EQ(r.price(k, j), 40.0F + 10.0F * static_cast<float>(j - 1));
      EXPECT_EQ(r.owner(k, j), 6);
      EXPECT_FLOAT_EQ(r.vv(k, j), -1.0F);
    }
}

TEST_F(PreferenceSteps, CountFromDataset) {
  member(1, "3", 1.0);
  member(2, "8", 2.0);
  member(3, "9", 3.0);
  count({2, 9});
  close();
  EXPECT_EQ(read(8).status, 0);
  const Read r = read(9);  // member 3 lies beyond the count
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, " finner ikke trinn(TS-data): PREF\n");
  EXPECT_EQ(r.owner(1, 1), 0);  // filled only when found
  EXPECT_FLOAT_EQ(r.quantity(1, 1), -1.0F);
}

TEST_F(PreferenceSteps, NoMemberToLookAt) {
  member(1, "4", 1.0);
  groups_attribute(0);
  close();
  const Read r = read(4);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.owner(2, 3), 0);
}

TEST_F(PreferenceSteps, WaterValueForm) {
  member(1, "4", 4.0, false, true);
  member(2, "5", 5.0, false, false);
  groups_attribute(2);
  close();
  Read r = read(4, true);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FLOAT_EQ(r.vv(1, 2), -4.0F);
  EXPECT_FLOAT_EQ(r.quantity(1, 2), 5.0F);
  EXPECT_FLOAT_EQ(r.price(1, 2), -1.0F);  // prices untouched
  r = read(5, true);
  EXPECT_EQ(r.status, 0) << r.out;
  for (std::int32_t j = 1; j <= kN; ++j) EXPECT_FLOAT_EQ(r.vv(2, j), r.quantity(2, j));
  EXPECT_FLOAT_EQ(r.vv(2, 3), 7.0F);
  // The first form needs "Pris".
  r = read(5);
  EXPECT_EQ(r.status, 1);
}

TEST_F(PreferenceSteps, Refusals) {
  member(1, "4", 1.0);
  member(3, "x7", 1.0);
  groups_attribute(3);
  close();
  Read r = read(4, false, 10);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "  Forutsetter at antall preferanse-skift antall uker er like: NPRE =  10  NUKE =  3\n");
  EXPECT_FLOAT_EQ(r.quantity(1, 1), -1.0F);
  r = read(99);  // member 2 is missing
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Trinn_2"), std::string::npos) << r.out;
  EXPECT_EQ(read(4).status, 0);  // found before the gap
}

TEST_F(PreferenceSteps, IdThatIsNoInteger) {
  member(1, "x7", 1.0);
  groups_attribute(1);
  close();
  const Read r = read(7);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Id er ikke et heltall"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace vardolin
