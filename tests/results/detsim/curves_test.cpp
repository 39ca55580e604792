// Reservoir curves and the hydraulic exchange group of detsimres.h5, read
// back with an outside reader.
#include "detsim_fixture.hpp"
#include "h5/resfile/resfile.hpp"
#include "results/detsim/detsim_curves.hpp"

#include <gtest/gtest.h>

namespace vardolin::test {
namespace {

Magasinkurve curve(int points, float base) {
  Magasinkurve c;
  c.nPkt = points;
  if (points > 0) {
    c.Vol.allocate_extents({points});
    c.Kote.allocate_extents({points});
    for (int i = 1; i <= points; ++i) {
      c.Vol(i) = base + static_cast<float>(i);
      c.Kote(i) = 100.0F * base + static_cast<float>(i);
    }
  }
  return c;
}

TEST_F(DetsimTest, CurvesAreNumberedInModuleOrderSkippingModulesWithoutOne) {
  // Area 1: modules 1-3, the third without a curve; area 2: modules 4-12.
  std::vector<std::vector<Magasinkurve>> areas(2);
  areas[0] = {curve(2, 1), curve(3, 2), curve(0, 3), curve(9, 99)};  // the fourth entry is not used
  for (int k = 4; k <= 12; ++k) areas[1].push_back(curve(k == 12 ? 5 : 2, static_cast<float>(k)));
  const std::vector<std::int32_t> nmod = {3, 9};
  ASSERT_EQ(detsimres_write_curves(2, nmod, areas), 0);
  resfile_close(1, "detsimres.h5");
  const std::string out = h5py(R"(
g = f['result_description/Magasinkurver']
k = g['Kurver']
print(g['AntKurver'][0], g['MaxAntallPkt'][0])
print(list(k['ModulIndeks']))
print(list(k['AntPkt']))
print(list(k['Delomraade']))
print(list(g['Kurve_10/Vol'][:]), list(g['Kurve_10/Kote'][:]), 'Kurve_12' in g)
)");
  EXPECT_EQ(out,
            "11 5\n"
            "[1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12]\n"
            "[2, 3, 2, 2, 2, 2, 2, 2, 2, 2, 5]\n"
            "[1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2]\n"
            "[12.0, 13.0] [1101.0, 1102.0] False\n");
}

TEST_F(DetsimTest, NoCurvesWriteAnEmptyTable) {
  std::vector<std::vector<Magasinkurve>> areas(1);
  areas[0] = {curve(0, 1), curve(0, 2)};
  const std::vector<std::int32_t> nmod = {2};
  ASSERT_EQ(detsimres_write_curves(1, nmod, areas), 0);
  resfile_close(1, "detsimres.h5");
  const std::string out = h5py(R"(
g = f['result_description/Magasinkurver']
print(g['AntKurver'][0], g['MaxAntallPkt'][0], g['Kurver'].shape, sorted(g.keys()))
)");
  EXPECT_EQ(out, "0 0 (0,) ['AntKurver', 'Kurver', 'MaxAntallPkt']\n");
}

TEST_F(DetsimTest, CurveListsShorterThanTheirCountsAreRefused) {
  std::vector<std::vector<Magasinkurve>> areas(1);
  areas[0] = {curve(2, 1)};
  const std::vector<std::int32_t> two = {2};
  EXPECT_EQ(detsimres_write_curves(1, two, areas), 1);
  Magasinkurve bad = curve(2, 1);
  bad.nPkt = 3;
  areas[0] = {bad};
  const std::vector<std::int32_t> one = {1};
  EXPECT_EQ(detsimres_write_curves(1, one, areas), 1);
}

TEST_F(DetsimTest, ExchangeStructureAndValues) {
  const std::vector<DetsimresCoupling> couplings = {{5, 1}, {6, 2}};
  const std::vector<DetsimresCoupledModule> modules = {{3, 1}, {4, 1}, {9, 2}};
  const std::vector<std::int32_t> starts = {1, 3};
  ASSERT_EQ(detsimres_write_exchange_structure(2, 3, 2, couplings, modules, starts), 0);
  std::vector<float> values(2 * 1 * 3 * 1);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i + 1);
  ASSERT_EQ(detsimres_write_exchange(2, 1, 5, 7, 1, values), 0);
  EXPECT_EQ(detsimres_write_exchange(0, 1, 5, 7, 1, {}), 0);  // N1 = 0 writes nothing
  EXPECT_EQ(detsimres_write_exchange(2, 1, 5, 7, 1, std::span(values).first(5)), kDetsimExchangeWriteFailed);
  resfile_close(1, "detsimres.h5");
  const std::string out = h5py(R"(
g = f['HydUtveksling']
h = g['Hydraulikk-100']
print([int(h[n][0]) for n in ('nHydraulisk','nModulHydraulisk','nNutv')])
k = g['HydraulKoblMag-100']
print(list(k['ModulPlassering']), list(k['koblingsNr']), list(k['KoblingsType']))
d = g['DelomrStartAdrKoblnr']
print(list(d['koblingsNr']), list(d['dummy']))
x = g['Hydr_utveksling']
print(x.shape, x[0, 2, 0, 1], x[0, 0, 0, 0])
)");
  EXPECT_EQ(out, "[2, 3, 2]\n[3, 4, 9] [1, 1, 2] [5, 5, 6]\n[1, 3] [1, 3]\n(1, 3, 1, 2) 6.0 1.0\n");
}

TEST_F(DetsimTest, ExchangeWithoutCoupledModulesWritesOnlyTheCounts) {
  ASSERT_EQ(detsimres_write_exchange_structure(0, 0, 1, {}, {}, {}), 0);
  resfile_close(1, "detsimres.h5");
  EXPECT_EQ(h5py("print(sorted(f['HydUtveksling'].keys()))"), "['Hydraulikk-100']\n");
}

}  // namespace
}  // namespace vardolin::test
