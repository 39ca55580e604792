// Datafil.h5 price-step export: the week profile of hour maps, change
// points of a keyed table against hand-worked points, profile values, and
// the written layout read back with the HDF5 reading layer and with python3
// h5py (a week of one period without "Ukeprofil", a 12/24-hour week with
// it, formula steps and a step without a formula entry).
#include "market/export/price_functions.hpp"
#include "python_run.hpp"

#include "h5/read/h5_read_array.hpp"
#include "h5/read/h5_read_file.hpp"
#include "h5/read/h5_read_layer.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "support/h5dump_run.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vardolin::test {
namespace {

// An hour map from 14 half-days of 12 hours, each given its period.
std::vector<std::int32_t> half_days(const std::vector<std::int32_t>& periods) {
  std::vector<std::int32_t> map;
  for (std::int32_t p : periods) map.insert(map.end(), 12, p);
  return map;
}

TEST(LagUkeprofil, StepsOfHourMaps) {
  struct Row {
    const char* what;
    std::vector<std::int32_t> map;
    std::vector<std::int32_t> steg;
    std::vector<std::int32_t> penm;
    bool same;
  };
  std::vector<std::int32_t> across(168, 1);
  across[23] = 2;  // hour 24 of day 1 and hour 1 of day 2: one step across the day boundary
  across[24] = 2;
  const std::vector<Row> rows = {
      {"one period", std::vector<std::int32_t>(168, 1), {168}, {1}, true},
      {"day and night of 12 hours", half_days({1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2}),
       std::vector<std::int32_t>(14, 12), {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2}, true},
      {"12 and 24 hours", half_days({1, 2, 2, 1, 2, 2, 1, 2, 2, 1, 2, 2, 1, 2}),
       {12, 24, 12, 24, 12, 24, 12, 24, 12, 12}, {1, 2, 1, 2, 1, 2, 1, 2, 1, 2}, false},
      {"a step across a day boundary", across, {23, 2, 143}, {1, 2, 1}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Ukeprofil p = LagUkeprofil(row.map);
    ASSERT_EQ(p.NSteg, static_cast<std::int32_t>(row.steg.size()));
    EXPECT_EQ(std::vector<std::int32_t>(p.Steg.begin(), p.Steg.begin() + p.NSteg), row.steg);
    EXPECT_EQ(std::vector<std::int32_t>(p.PENM.begin(), p.PENM.begin() + p.NSteg), row.penm);
    EXPECT_EQ(p.LikLengde, row.same);
  }
}

// Two columns (hours 1-84 column 1, 85-168 column 2), two rows and two
// blocks (week 1, week 2). Key 5: block 1 column 1 price 10, column 2 price
// 20; block 2 column 1 price 10, column 2 price 30. Key 9 only in block 1
// column 2 (price 48).
struct KeyedTable {
  std::vector<std::int32_t> map = std::vector<std::int32_t>(168, 1);
  std::vector<std::int32_t> t = {84, 24};
  std::vector<std::int32_t> E = {1, 2};
  //                                  b1c1   b1c2   b2c1   b2c2
  std::vector<std::int32_t> keys = {5, 7, 7, 9, 5, 0, 0, 5};
  std::vector<float> prices = {10, 99, 99, 48, 10, 0, 0, 30};
  KeyedTable() {
    std::fill(map.begin() + 84, map.end(), 2);
    keys[2] = 9;  // block 1 column 2: rows (9, 5)
    keys[3] = 5;
    prices[2] = 48;
    prices[3] = 20;
  }
};

TEST(KomprimerNokkelserie, HandWorkedPoints) {
  KeyedTable k;
  struct Row {
    const char* what;
    std::int32_t key;
    std::int32_t W;
    bool divide;
    std::vector<std::int32_t> steps;
    std::vector<double> values;
  };
  const std::vector<Row> rows = {
      {"changes within and between weeks and blocks", 5, 2, false, {1, 85, 169, 253}, {10, 20, 10, 30}},
      {"key missing from the first hour's column starts at 0", 9, 1, false, {1, 85}, {0, 48}},
      {"divided by the hours of the column", 9, 1, true, {1, 85}, {0, 2}},
      {"the last block stays current", 5, 3, false, {1, 85, 169, 253, 337, 421}, {10, 20, 10, 30, 10, 30}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<std::int32_t> steps(168 * 3, -1);
    std::vector<double> values(168 * 3, -1);
    std::int32_t m = -1;
    ASSERT_EQ(KomprimerNokkelserie(row.W, 2, k.t, row.key, 2, k.E, k.keys, k.prices, k.map, row.divide, m, steps,
                                   values),
              0);
    ASSERT_EQ(m, static_cast<std::int32_t>(row.steps.size()));
    EXPECT_EQ(std::vector<std::int32_t>(steps.begin(), steps.begin() + m), row.steps);
    EXPECT_EQ(std::vector<double>(values.begin(), values.begin() + m), row.values);
  }
}

TEST(KomprimerNokkelserie, ConstantPriceIsOnePointAndBadShapesAreRefused) {
  std::vector<std::int32_t> map(168, 1);
  std::vector<std::int32_t> t = {168};
  std::vector<std::int32_t> E = {52};
  std::vector<std::int32_t> keys = {3};
  std::vector<float> prices = {7.5F};
  std::vector<std::int32_t> steps(168 * 4);
  std::vector<double> values(168 * 4);
  std::int32_t m = 0;
  ASSERT_EQ(KomprimerNokkelserie(4, 1, t, 3, 1, E, keys, prices, map, false, m, steps, values), 0);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(values[0], 7.5);

  std::vector<std::int32_t> bad_map = map;
  bad_map[100] = 2;  // a column the table does not have
  EXPECT_EQ(KomprimerNokkelserie(4, 1, t, 3, 1, E, keys, prices, bad_map, false, m, steps, values), 1);
  EXPECT_EQ(KomprimerNokkelserie(5, 1, t, 3, 1, E, keys, prices, map, false, m, steps, values), 1);  // room
  std::vector<std::int32_t> no_hours = {0};
  EXPECT_EQ(KomprimerNokkelserie(4, 1, no_hours, 3, 1, E, keys, prices, map, true, m, steps, values), 1);
}

TEST(HentProfilverdier, ValuesPerStepAndWeek) {
  const Ukeprofil p = LagUkeprofil(half_days({1, 2, 2, 1, 2, 2, 1, 2, 2, 1, 2, 2, 1, 2}));
  const std::vector<std::int32_t> t = {60, 108};
  const std::vector<float> x = {120, 216, 30, 54};  // (period, week)
  std::vector<double> values(20, -1);
  std::int32_t m = 0;
  ASSERT_EQ(HentProfilverdier(2, 2, t, p, x, true, m, values), 0);
  EXPECT_EQ(m, 20);
  EXPECT_EQ(values[0], 2.0);
  EXPECT_EQ(values[1], 2.0);
  EXPECT_EQ(values[10], 0.5);
  EXPECT_EQ(values[19], 0.5);
  EXPECT_EQ(HentProfilverdier(3, 2, t, p, x, true, m, values), 1);  // x holds two weeks
}

class PriceFunctionExport : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override {
    h5r_close_file(kDatafil);
    reset();
  }
  static void reset() {
    reset_h5_write_layer();
    reset_h5_read_layer();
    reset_resfile_state();
  }
  // Python that prints the compound "Tidsserie" of a series group and its
  // datasets.
  std::string series(const std::string& path) {
    return python("import h5py\nf=h5py.File('Datafil.h5','r')\ng=f['" + path +
                  "']\nt=g['Tidsserie'][0]\n"
                  "print(sorted(g.keys()), sorted((n, t[n].item()) for n in t.dtype.names))\n"
                  "if 'Steg' in g: print(list(g['Steg'][()]))\n"
                  "if 'Val' in g: print([float(v) for v in g['Val'][()]])\n");
  }
  TempDir dir{true};
};

// Two steps over two weeks with one block: step 1 a plain step, step 2 of
// type 6 reached through position 2 and formula entry 1.
struct TwoSteps {
  std::vector<std::int32_t> E = {2};
  std::vector<std::int32_t> keys;
  std::vector<float> prices;
  std::vector<float> quantities;
  std::vector<std::string> names = {"Forbruk", "Fleksibel"};
  std::vector<std::int32_t> types = {1, 6};
  std::vector<std::int32_t> A = {1, 2};
  std::vector<std::int32_t> B = {2};
  std::vector<std::int32_t> brekke = {4};
  std::vector<float> a = {0.5F}, b = {1.5F}, c = {-2.0F};
  Prisfunksjonsdata data(std::int32_t C) {
    keys.clear();
    prices.clear();
    quantities.clear();
    for (std::int32_t col = 1; col <= C; ++col) {
      keys.insert(keys.end(), {1, 2});
      prices.insert(prices.end(), {12.0F * static_cast<float>(col), 99.0F});
      quantities.insert(quantities.end(), {336.0F * static_cast<float>(col), 1.0F});
    }
    Prisfunksjonsdata d;
    d.R = 2;
    d.C = C;
    d.Sluttuke = E;
    d.Nokkel = keys;
    d.Pris = prices;
    d.Mengde = quantities;
    d.Navn = names;
    d.Typekode = types;
    d.Posisjon = A;
    d.FormelPosisjon = B;
    d.Brekke = brekke;
    d.Akoeff = a;
    d.Bkoeff = b;
    d.Ckoeff = c;
    d.Hovedrekke = 3;
    return d;
  }
};

TEST_F(PriceFunctionExport, OnePeriodWeekHasNoProfileAndChangePointQuantities) {
  TwoSteps s;
  const std::vector<std::int32_t> map(168, 1);
  const std::vector<std::int32_t> t = {168};
  Eksportarbeid work;
  ASSERT_EQ(EksporterPrisfunksjoner(2, 2, "omr1  ", t, s.data(1), map, work), 0);
  SkrivDatafilInfo(7, 11);
  resfile_close(1, kDatafil);

  PArray<std::int32_t, 1> n;
  ASSERT_EQ(h5r_read_i4_1d(kDatafil, "OMR1", "NTRINN", n), 0);
  EXPECT_EQ(n(1), 2);
  PArray<std::int32_t, 1> info;
  ASSERT_EQ(h5r_read_i4_1d(kDatafil, "Info", "NTRINNSUM", info), 0);
  EXPECT_EQ(info(1), 11);
  PArray<double, 1> val;
  ASSERT_EQ(h5r_read_r8_1d(kDatafil, "OMR1/Trinn_1/Mengde", "Val", val), 0);
  ASSERT_EQ(val.size(), 1);
  EXPECT_EQ(val(1), 2.0);  // 336 / 168

  if (!h5py_present()) GTEST_SKIP() << "h5py is not installed for /usr/bin/python3";
  EXPECT_EQ(python("import h5py\nf=h5py.File('Datafil.h5','r')\nprint(sorted(f['OMR1'].keys()))\n"
                   "p=f['OMR1/Trinn_2/PrefFunc'][0]\nprint(int(p['Id']), p['Name'].decode().rstrip())"),
            "['NTRINN', 'Trinn_1', 'Trinn_2']\n2 Fleksibel\n");
  EXPECT_EQ(series("OMR1/Trinn_1/Pris"),
            "['Steg', 'Tidsserie', 'Val'] [('AkkType', 2), ('NSteg', 1), ('TimeStep', 1), ('TypeFunk', 21)]\n[1]\n[12.0]\n");
  EXPECT_EQ(series("OMR1/Trinn_1/Mengde"),
            "['Steg', 'Tidsserie', 'Val'] [('AkkType', 1), ('NSteg', 1), ('TimeStep', 1), ('TypeFunk', 21)]\n[1]\n[2.0]\n");
  EXPECT_EQ(python("import h5py\nf=h5py.File('Datafil.h5','r')\nt=f['OMR1/Trinn_2/Pris/Tidsserie'][0]\n"
                   "print(sorted((n, t[n].item()) for n in t.dtype.names))"),
            "[('A-koeff', 0.5), ('AkkType', 2), ('B-koeff', 1.5), ('B-rekke', 4), ('C-koeff', -2.0), "
            "('Hovedrekke', 3), ('TimeStep', 1), ('TypeFunk', 31)]\n");
}

TEST_F(PriceFunctionExport, TwelveAndTwentyFourHourStepsWriteTheProfile) {
  TwoSteps s;
  const std::vector<std::int32_t> map = half_days({1, 2, 2, 1, 2, 2, 1, 2, 2, 1, 2, 2, 1, 2});
  const std::vector<std::int32_t> t = {60, 108};
  Eksportarbeid work;
  ASSERT_EQ(EksporterPrisfunksjoner(2, 2, "Omr2", t, s.data(2), map, work), 0);
  resfile_close(1, kDatafil);

  PArray<std::int32_t, 1> steg;
  ASSERT_EQ(h5r_read_i4_1d(kDatafil, "OMR2/Ukeprofil", "Steg", steg), 0);
  EXPECT_EQ(std::vector<std::int32_t>(steg.begin(), steg.end()),
            (std::vector<std::int32_t>{12, 24, 12, 24, 12, 24, 12, 24, 12, 12}));
  PArray<double, 1> val;
  ASSERT_EQ(h5r_read_r8_1d(kDatafil, "OMR2/Trinn_1/Mengde", "Val", val), 0);
  // 10 steps a week, two weeks: 336/60 in column 1, 672/108 in column 2.
  ASSERT_EQ(val.size(), 20);
  for (std::int32_t i = 1; i <= 20; ++i) {
    EXPECT_DOUBLE_EQ(val(i), i % 2 == 1 ? 336.0 / 60.0 : 672.0 / 108.0) << i;
  }

  if (!h5py_present()) GTEST_SKIP() << "h5py is not installed for /usr/bin/python3";
  EXPECT_EQ(python("import h5py\nf=h5py.File('Datafil.h5','r')\ng=f['OMR2/Ukeprofil']\n"
                   "print(int(g['NSteg'][0]), list(g['PENM'][()]))"),
            "10 [1, 2, 1, 2, 1, 2, 1, 2, 1, 2]\n");
  EXPECT_EQ(python("import h5py\nf=h5py.File('Datafil.h5','r')\nt=f['OMR2/Trinn_1/Mengde/Tidsserie'][0]\n"
                   "print(t['NSteg'].item(), t['TypeFunk'].item(), t['AkkType'].item(), "
                   "'Steg' in f['OMR2/Trinn_1/Mengde'])"),
            "20 23 1 False\n");
  // Price over the two columns: 12 from hour 1, 24 from hour 13, 12 from 37, ...
  EXPECT_EQ(python("import h5py\nf=h5py.File('Datafil.h5','r')\ng=f['OMR2/Trinn_1/Pris']\n"
                   "print(list(g['Steg'][()])[:4], list(g['Val'][()])[:4])"),
            "[1, 13, 37, 49] [12.0, 24.0, 12.0, 24.0]\n");
}

TEST_F(PriceFunctionExport, FormulaStepWithoutEntryFails) {
  TwoSteps s;
  s.B = {1};  // position 1 holds step 1, so step 2 reaches no entry
  const std::vector<std::int32_t> map(168, 1);
  const std::vector<std::int32_t> t = {168};
  Eksportarbeid work;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(EksporterPrisfunksjoner(2, 1, "Omr3", t, s.data(1), map, work), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), " error: Datafil.h5OMR3/Trinn_2/PrisPrisRekke\n");
  resfile_close(1, kDatafil);
  PArray<std::int32_t, 1> n;
  ASSERT_EQ(h5r_read_i4_1d(kDatafil, "OMR3", "NTRINN", n), 0);  // what was written stays
}

}  // namespace
}  // namespace vardolin::test
