// Datafil.h5 price series, SUMPRE groups, wind and firm power: the layouts
// of each edge case read back with the HDF5 reading layer and python3 h5py
// (no price series, a series' counts and widened prices, SUMPRE head and
// series, wind missing, switched off, hourly, daily, weekly and of an
// unknown form, firm power with and without scenario values), and the rows
// a keyed table receives.
#include "market/export/export_series.hpp"
#include "python_run.hpp"

#include "h5/read/h5_read_array.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/read/h5_read_layer.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "support/h5dump_run.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace vardolin::test {
namespace {

// Python printing the sorted names below `path` of Datafil.h5 and then the
// given expression (with f the open file).
std::string listing(const std::string& path, const std::string& expr = "''") {
  return python("import h5py\nf=h5py.File('Datafil.h5','r')\nprint(sorted(f['" + path + "'].keys()))\nprint(" +
                expr + ")");
}

class DatafilExport : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override {
    h5r_close_file(kDatafil);
    h5r_close_file(kVindkraftfil);
    reset();
  }
  static void reset() {
    reset_h5_write_layer();
    reset_h5_read_layer();
    reset_resfile_state();
  }
  // Vindkraft.h5 with group G: the flag, the form and wind values (Nd, Nw, NSim).
  static void wind_file(const std::string& G, std::int32_t flag, std::int32_t ntime, std::int32_t ndogn,
                        std::int32_t Nd, std::int32_t Nw, std::int32_t NSim, const std::vector<float>& v) {
    resfile_write_int(1, kVindkraftfil, G, "Data", flag);
    resfile_write_int(1, kVindkraftfil, G, "NDOGN", ndogn);
    resfile_write_int(1, kVindkraftfil, G, "NTIME", ntime);
    PArray<float, 3> a;
    a.allocate_extents({Nd, Nw, NSim});
    std::copy(v.begin(), v.end(), a.data());
    resfile_write_real_3d(1, kVindkraftfil, G, "Vindkraft", a);
    resfile_close(1, kVindkraftfil);
  }
  TempDir dir{true};
  Eksportarbeid work;
};

TEST_F(DatafilExport, NoPriceSeriesWritesTheTwoCountsOnly) {
  EksporterPrisrekker({});
  resfile_close(1, kDatafil);
  PArray<std::int32_t, 1> n;
  ASSERT_EQ(h5r_read_i4_1d(kDatafil, "Prisrekker", "NPrisrekker", n), 0);
  EXPECT_EQ(n(1), 0);
  if (!h5py_present()) GTEST_SKIP() << "h5py is not installed for /usr/bin/python3";
  EXPECT_EQ(python("import h5py\nf=h5py.File('Datafil.h5','r')\n"
                   "print(sorted(f.keys()), list(f['Info'].keys()), list(f['Prisrekker'].keys()), "
                   "int(f['Info/NPrisrekker'][0]))"),
            "['Info', 'Prisrekker'] ['NPrisrekker'] ['NPrisrekker'] 0\n");
}

TEST_F(DatafilExport, PriceSeriesCountsAndWidenedPrices) {
  std::vector<PrisRekke> list(1);
  PrisRekke& r = list[0];
  r.Serienavn = "SYSTEMPRIS";
  r.NSIM = 2;
  r.NSCEN = 1;
  r.NPENM = 1;
  r.JSTART = 1;
  r.JSLUTT = 2;
  r.STARTAAR = 1991;
  r.SERIE = true;
  r.Ntimen.allocate_extents({1});
  r.Ntimen(1) = 168;
  r.hist.allocate_extents({2});
  r.hist(1) = 1991;
  r.hist(2) = 1992;
  r.Val.allocate_extents({1, 2, 1, 2});
  const std::vector<float> prices = {0.1F, 20.5F, 30.25F, -4.0F};
  std::copy(prices.begin(), prices.end(), r.Val.data());
  EksporterPrisrekker(list);
  resfile_close(1, kDatafil);
  PArray<double, 4> wide;
  ASSERT_EQ(h5r_read_r8_4d(kDatafil, "Prisrekker/Prisrekke_1", "PrisR", wide), 0);
  ASSERT_EQ(wide.size(), 4);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(wide.data()[i], static_cast<double>(prices[i]));  // 0.1F stays 0.1F
  if (!h5py_present()) GTEST_SKIP() << "h5py is not installed for /usr/bin/python3";
  EXPECT_EQ(listing("Prisrekker/Prisrekke_1",
                    "(lambda d: (d['Navn'].decode().rstrip(), d['Nr'].item(), d['NSim'].item(), d['JSlutt'].item(), "
                    "d['Serie'].item(), d['Startaar'].item()))(f['Prisrekker/Prisrekke_1/Data'][0]), "
                    "f['Prisrekker/Prisrekke_1/PrisR'].shape, list(f['Prisrekker/Prisrekke_1/HIST'][()])"),
            "['Data', 'HIST', 'NTIMEN', 'PrisR', 'Tidsserie']\n('SYSTEMPRIS', 1, 2, 2, 1, 1991) (2, 1, 2, 1) "
            "[1991, 1992]\n");
}

TEST_F(DatafilExport, SumpreHeadAndSeries) {
  const Ukeprofil p = LagUkeprofil(std::vector<std::int32_t>(168, 1));
  const std::vector<std::int32_t> D = {3, 4, 7};
  const std::vector<std::int32_t> ant = {2, 1};
  const std::vector<std::int32_t> DG = {3, 4, 0, 7, 0, 0};
  std::int32_t NV = 0;
  // The series need an existing file.
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(EksporterSumpreSerier(true, 2, 1, 1, 2, std::vector<double>(8, 1.0), true, work), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), " filen : Datafil.h5 finnes ikke\n");
  EXPECT_FALSE(std::filesystem::exists("Datafil.h5"));

  ASSERT_EQ(EksporterSumpreGrupper(p, 2, 2, 3, D, ant, DG, NV), 0);
  EXPECT_EQ(NV, 2);
  resfile_close(1, kDatafil);
  // V(NV=2, M=1, 2, NG=2): group 1 quantity 1,2 price 3,4; group 2 quantity 5,6 price 7,8.
  const std::vector<double> V = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(EksporterSumpreSerier(false, 2, 1, 1, 2, V, true, work), 0);
  PArray<double, 1> val;
  ASSERT_EQ(h5r_read_r8_1d(kDatafil, "SUMPRE/GRUPPE_2/Pris_1", "Val", val), 0);
  EXPECT_EQ(std::vector<double>(val.begin(), val.end()), (std::vector<double>{7, 8}));
  if (!h5py_present()) GTEST_SKIP() << "h5py is not installed for /usr/bin/python3";
  EXPECT_EQ(listing("SUMPRE", "int(f['SUMPRE/NSteg'][0]), list(f['SUMPRE/DELOMR_I_GRUPPE'][()]), "
                              "list(f['SUMPRE/GRUPPE_1/Delomr'][()]), list(f['SUMPRE/GRUPPE_2/Delomr'][()]), "
                              "int(f['SUMPRE/MTRINNAKTIV'][0]), f['SUMPRE/GRUPPE_1/Mengde_1/Tidsserie'][0]['TypeFunk']"),
            "['DELOMR_I_GRUPPE', 'GRUPPE_1', 'GRUPPE_2', 'MTRINNAKTIV', 'NGrupper', 'NSteg', 'Ukeprofil']\n"
            "2 [3, 4, 7] [3, 4] [7] 1 23\n");
}

TEST_F(DatafilExport, WindMissingOrSwitchedOff) {
  ASSERT_EQ(EksporterVindkraft("Vind1", work), 0);
  EXPECT_FALSE(std::filesystem::exists("Datafil.h5"));  // no Vindkraft.h5: nothing written

  wind_file("VIND1", 0, 24, 7, 1, 1, 1, {5.0F});
  ASSERT_EQ(EksporterVindkraft("vind1  ", work), 0);
  resfile_close(1, kDatafil);
  PArray<std::int32_t, 1> flag;
  ASSERT_EQ(h5r_read_i4_1d(kDatafil, "VIND1", "HarVind", flag), 0);
  EXPECT_EQ(flag(1), 0);
  if (!h5py_present()) GTEST_SKIP() << "h5py is not installed for /usr/bin/python3";
  EXPECT_EQ(listing("VIND1"), "['HarVind']\n\n");
}

TEST_F(DatafilExport, WindForms) {
  if (!h5py_present()) GTEST_SKIP() << "h5py is not installed for /usr/bin/python3";
  // Daily values changing every day over two weeks: 7 points a week at
  // hours 1, 25, 49, ...; weekly values equal in both weeks: one point.
  std::vector<float> daily(14);
  for (std::size_t i = 0; i < daily.size(); ++i) daily[i] = static_cast<float>(i % 2 + 1) * (i < 7 ? 1.0F : 10.0F);
  daily[7] = 99.0F;  // week 2 starts with a value different from day 7 of week 1
  struct Row {
    const char* what;
    std::int32_t ntime, ndogn, Nd, Nw;
    std::vector<float> values;
    std::string expected;
  };
  const std::vector<Row> rows = {
      {"daily", 1, 7, 7, 2, daily,
       "['HarVind', 'NSim', 'iSim_1']\n([1, 25, 49, 73, 97, 121, 145, 169, 193, 217, 241, 265, 289, 313], "
       "[1.0, 2.0, 1.0, 2.0, 1.0, 2.0, 1.0, 99.0, 10.0, 20.0, 10.0, 20.0, 10.0, 20.0])\n"},
      {"weekly", 1, 1, 1, 3, {4.5F, 4.5F, 4.5F}, "['HarVind', 'NSim', 'iSim_1']\n([1], [4.5])\n"},
      {"unknown form", 12, 7, 84, 1, std::vector<float>(84, 1.0F), "['HarVind', 'NSim']\n\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    reset();
    std::filesystem::remove("Datafil.h5");
    wind_file("WIND", 1, row.ntime, row.ndogn, row.Nd, row.Nw, 1, row.values);
    ASSERT_EQ(EksporterVindkraft("Wind", work), 0);
    resfile_close(1, kDatafil);
    h5r_close_file(kDatafil);
    const bool series = row.ntime == 1;
    // The change points' group is "WIND" followed directly by "iSim_1".
    EXPECT_EQ(python("import h5py\nf=h5py.File('Datafil.h5','r')\nprint(sorted(list(f['WIND'].keys()) + "
                     "[k for k in f.keys() if k.startswith('WINDiSim')]).__repr__().replace('WINDiSim','iSim'))\n" +
                     std::string(series ? "g=f['WINDiSim_1']\nprint((list(g['Steg'][()]), [float(v) for v in g['Val'][()]]))"
                                        : "print('')")),
              row.expected);
  }
}

TEST_F(DatafilExport, HourlyWindIsCopiedWhole) {
  std::vector<float> v(168 * 2);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i) * 0.5F;
  wind_file("HOUR", 1, 24, 7, 168, 1, 2, v);
  ASSERT_EQ(EksporterVindkraft("hour", work), 0);
  resfile_close(1, kDatafil);
  PArray<double, 3> back;
  ASSERT_EQ(h5r_read_r8_3d(kDatafil, "HOUR", "Vindkr", back), 0);
  ASSERT_EQ(back.size(), 336);
  EXPECT_EQ(back(168, 1, 2), 335 * 0.5);
  PArray<std::int32_t, 1> nsim;
  ASSERT_EQ(h5r_read_i4_1d(kDatafil, "HOUR", "NSim", nsim), 0);
  EXPECT_EQ(nsim(1), 2);
}

TEST_F(DatafilExport, FirmPowerLogicalsAndYears) {
  const std::vector<std::int32_t> map(168, 1);
  const std::vector<std::int32_t> hours = {168};
  Fastkraftgrunnlag base{map, hours, 2, 1, 2};
  const std::vector<float> x = {336.0F, 168.0F};
  const std::vector<float> zero_scen(4, 0.0F);
  const std::vector<float> scen = {0.0F, 0.0F, 3.0F, 3.0F};  // year 2: 3 in both weeks
  std::vector<Fastkraftobjekt> objects(2);
  objects[0].Navn = "Fast1";
  objects[0].Verdi = x;
  objects[0].HarScenario = true;  // switched on, but every value 0
  objects[0].Scenario = zero_scen;
  objects[1].Navn = "fast2";
  objects[1].Verdi = x;
  objects[1].HarScenario = true;
  objects[1].Scenario = scen;
  ASSERT_EQ(EksporterFastkraft(base, objects, work), 0);
  resfile_close(1, kDatafil);
  PArray<double, 1> val;
  ASSERT_EQ(h5r_read_r8_1d(kDatafil, "FAST1/Fastkraft", "Val", val), 0);
  EXPECT_EQ(std::vector<double>(val.begin(), val.end()), (std::vector<double>{2.0, 1.0}));
  if (!h5py_present()) GTEST_SKIP() << "h5py is not installed for /usr/bin/python3";
  EXPECT_EQ(listing("FAST1/Fastkraft", "int(f['FAST1/Fastkraft/LFTAVH'][0]), int(f['FAST1/Fastkraft/LTempKorr'][0])"),
            "['LFTAVH', 'LTempKorr', 'Tidsserie', 'Val']\n0 0\n");
  EXPECT_EQ(listing("FAST2/Fastkraft", "int(f['FAST2/Fastkraft/NAar'][0]), "
                                       "[float(v) for v in f['FAST2/Fastkraft/ScenFast_2/Val'][()]]"),
            "['LFTAVH', 'LTempKorr', 'NAar', 'ScenFast_1', 'ScenFast_2', 'Tidsserie', 'Val']\n2 [3.0]\n");
}

TEST(FyllNokkelrad, RowsOfTheKey) {
  const std::vector<std::int32_t> keys = {2, 1, 2};
  const std::vector<std::int32_t> t = {10, 4};
  const std::vector<float> x = {8.0F, 2.0F};
  std::vector<double> table(5 * 2, -1.0);  // 5 rows, 2 columns
  ASSERT_EQ(FyllNokkelrad(3, keys, t, 2, 1, 5, true, x, 2, table), 0);
  // Rows d + 1 = 2 and d + 3 = 4 receive 8/4 and 2/4.
  EXPECT_EQ(table, (std::vector<double>{-1, 2, -1, 2, -1, -1, 0.5, -1, 0.5, -1}));
  EXPECT_EQ(FyllNokkelrad(3, keys, t, 2, 3, 5, true, x, 2, table), 1);  // row 6 passes 5 rows
  EXPECT_EQ(FyllNokkelrad(3, keys, std::vector<std::int32_t>{10, 0}, 2, 0, 5, true, x, 2, table), 1);
}

}  // namespace
}  // namespace vardolin::test
