// Tests of the start-reservoir numerics and files: per cent to volume, the
// equal-damping distribution against hand-solved cases, the fillings listing
// and the value-list writer and reader.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "assembly/startres/start_reservoir.hpp"
#include "support/temp_dir.hpp"
#include "util/files/files.hpp"

namespace vardolin {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

TEST(StartReservoirPercent, VolumesWithinTheLimits) {
  struct Case {
    float percent, capacity, upper, lower;
    std::int32_t flag;
    float all, selected;  // ProsentTilVolum, ProsentTilVolumValgte
  };
  const Case cases[] = {
      {50.0F, 100.0F, 80.0F, 10.0F, 0, 50.0F, 50.0F},
      {90.0F, 100.0F, 80.0F, 10.0F, 0, 80.0F, 80.0F},
      {5.0F, 100.0F, 80.0F, 10.0F, -1, 10.0F, 10.0F},
      {50.0F, 100.0F, 10.0F, 20.0F, 0, 20.0F, 20.0F},  // the lower limit wins
      {50.0F, 100.0F, 80.0F, 10.0F, 1, 50.0F, 50.0F},  // regulated: not converted by the selection
  };
  std::vector<float> all, selected, cap, up, lo;
  std::vector<std::int32_t> flags;
  for (const Case& c : cases) {
    all.push_back(c.percent);
    selected.push_back(c.percent);
    cap.push_back(c.capacity);
    up.push_back(c.upper);
    lo.push_back(c.lower);
    flags.push_back(c.flag);
  }
  const auto n = static_cast<std::int32_t>(all.size());
  ProsentTilVolum(1, n, all, cap, up, lo);
  ProsentTilVolumValgte(1, n, flags, selected, cap, up, lo);
  for (std::int32_t i = 0; i < n; ++i) {
    EXPECT_FLOAT_EQ(all[static_cast<std::size_t>(i)], cases[i].all) << i;
    EXPECT_FLOAT_EQ(selected[static_cast<std::size_t>(i)], cases[i].flag >= 1 ? cases[i].percent : cases[i].selected)
        << i;
  }
  // Only the given range is touched.
  std::vector<float> v = {50.0F, 50.0F};
  ProsentTilVolum(2, 2, v, cap, up, lo);
  EXPECT_FLOAT_EQ(v[0], 50.0F);
}

// Three modules: A (100 Mm3, degree 1, 1 GWh/Mm3), B (200, degree 2, 0.5),
// C (50, degree 4, 2). With equal damping the fractional deficits below full
// are x, x / 2 and x / 4, so the energy is 300 - 175 x with all three, and
// 200 - 150 x with A and B only.
struct Reservoirs {
  std::vector<float> ekv = {1.0F, 0.5F, 2.0F, 2.0F};
  std::vector<float> full = {100.0F, 200.0F, 50.0F, 40.0F};
  std::vector<float> degree = {1.0F, 2.0F, 4.0F, 1.0F};
  std::vector<float> fixed = {0.0F, 0.0F, 0.0F, 30.0F};
  std::vector<std::int32_t> flags = {1, 1, 1, 0};
  std::vector<float> upper = {100.0F, 200.0F, 50.0F, 25.0F};
  std::vector<float> lower = {0.0F, 0.0F, 0.0F, 0.0F};
  std::vector<std::int32_t> sorted = {1, 2, 3};

  Fordelingsdata data(std::int32_t K, float total, bool fixed_part = false) const {
    Fordelingsdata d;
    d.N = 4;
    d.ekv = ekv;
    d.fullvolum = full;
    d.Reguleringsgrad = degree;
    d.regvolum = full;
    d.fastvolum = fixed;
    d.fast_del = fixed_part;
    d.K = K;
    d.sortert = sorted;
    d.Reguleringsflagg = flags;
    d.total = total;
    d.ovre = upper;
    d.nedre = lower;
    d.toleranse = 0.1F;
    return d;
  }
};

float energy(const Reservoirs& r, const std::vector<float>& fill, std::size_t n) {
  float e = 0.0F;
  for (std::size_t i = 0; i < n; ++i) e += fill[i] * r.ekv[i];
  return e;
}

TEST(StartReservoirDistribution, EqualDampingAndBindingLimits) {
  struct Case {
    const char* what;
    std::int32_t K;
    float total;
    float upper_b, lower_a;
    std::vector<float> expected;  // A, B (and C)
  };
  const Case cases[] = {
      // 200 - 150 x = 125: x = 0.5.
      {"two free modules", 2, 125.0F, 200.0F, 0.0F, {50.0F, 150.0F}},
      // B held at 120 (60 GWh): A takes the remaining 65.
      {"upper limit binds", 2, 125.0F, 120.0F, 0.0F, {65.0F, 120.0F}},
      // A held at 70: B takes 55 GWh = 110 Mm3.
      {"lower limit binds", 2, 125.0F, 200.0F, 70.0F, {70.0F, 110.0F}},
      // 300 - 175 x = 230: x = 0.4.
      {"three free modules", 3, 230.0F, 200.0F, 0.0F, {60.0F, 160.0F, 45.0F}},
      {"more than the upper limits hold", 2, 1000.0F, 200.0F, 0.0F, {100.0F, 200.0F}},
      {"less than the lower limits", 2, 10.0F, 200.0F, 70.0F, {70.0F, 0.0F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reservoirs r;
    r.upper[1] = c.upper_b;
    r.lower[0] = c.lower_a;
    std::vector<float> fill(4, -5.0F);
    FordelKontekst k;
    FordelMagasinenergi(r.data(c.K, c.total), fill, k);
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(fill[i], c.expected[i], 0.2F) << i;
    EXPECT_EQ(fill[3], -5.0F);  // the buffer module: no fixed part asked for
    const float reachable = energy(r, fill, c.expected.size());
    if (c.total <= 230.0F && c.total >= 70.0F) {
      EXPECT_NEAR(reachable, c.total, 0.1F);
    }
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_LE(fill[i], r.upper[i]);
      EXPECT_GE(fill[i], r.lower[i]);
    }
    EXPECT_GE(k.W.size(), 4U);
  }
}

TEST(StartReservoirDistribution, FixedPartAndSingleModule) {
  Reservoirs r;
  std::vector<float> fill(4, -5.0F);
  FordelKontekst k;
  // The buffer module takes its fixed volume clamped to 25 Mm3 (50 GWh);
  // the rest, 125 GWh, goes to A and B as in the free case.
  FordelMagasinenergi(r.data(2, 175.0F, true), fill, k);
  EXPECT_FLOAT_EQ(fill[3], 25.0F);
  EXPECT_NEAR(fill[0], 50.0F, 0.2F);
  EXPECT_NEAR(fill[1], 150.0F, 0.2F);
  EXPECT_EQ(fill[2], -5.0F);

  struct Single {
    float ekv, total, expected;
  };
  const Single singles[] = {
      {1.0F, 40.0F, 40.0F},    // T / ekv
      {1.0F, 400.0F, 100.0F},  // clamped to the upper limit
      {0.0F, 5.0F, 100.0F},    // no energy equivalent, energy left: upper limit
      {0.0F, 0.0F, 10.0F},     // no energy equivalent, nothing left: lower limit
  };
  for (const Single& s : singles) {
    Reservoirs one;
    one.ekv[0] = s.ekv;
    one.lower[0] = 10.0F;
    std::vector<float> f(4, -5.0F);
    FordelMagasinenergi(one.data(1, s.total), f, k);
    EXPECT_FLOAT_EQ(f[0], s.expected) << s.ekv << " " << s.total;
    EXPECT_EQ(f[1], -5.0F);
  }
}

std::string listing(std::int32_t unit_code, const std::vector<float>& capacity, int& status) {
  const std::vector<std::int32_t> numbers = {11, 12, 13};
  const std::vector<std::string> names = {"Aurland", "Borgund", "Cecilie"};
  const std::vector<float> fill = {50.0F, 0.0F, 150.0F};
  const std::vector<float> ekv = {1.0F, 0.0F, 0.5F};
  testing::internal::CaptureStdout();
  status = SkrivMagasinfylling(3, numbers, names, unit_code, capacity, fill, ekv);
  return testing::internal::GetCapturedStdout();
}

TEST(StartReservoirListing, TwoColumns) {
  const std::string dashes = std::string(38, '-') + "::" + std::string(38, '-') + "\n";
  int status = -1;
  // Module 12 excluded: two listed modules, one row.
  std::string out = listing(1, {100.0F, -1.0e-7F, 200.0F}, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "\n  Sum magasinfylling:   125.0 GWh ( 62.5 %)\n" + dashes +
                     ":Modul: Modulnavn           : Fylling ::Modul: Modulnavn           : Fylling :\n"
                     ": nr  :                     :  (MM3)  :: nr  :                     :  (MM3)  :\n" +
                     dashes + ":   11: Aurland             :    50.0 ::   13: Cecilie             :   150.0 :\n\n");
  // Three listed modules in per cent: the second row has no right module.
  out = listing(2, {100.0F, 10.0F, 200.0F}, status);
  EXPECT_NE(out.find(":   11: Aurland             :    50.0 ::   13: Cecilie             :    75.0 :\n"
                     ":   12: Borgund             :     0.0 ::\n\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(":  (%  )  :"), std::string::npos);
  out = listing(3, {100.0F, 10.0F, 200.0F}, status);
  EXPECT_NE(out.find("Cecilie             :    75.0 :"), std::string::npos) << out;
  out = listing(4, {100.0F, 10.0F, 200.0F}, status);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(out.empty());
}

// Opens the file for reading and writing on a free unit.
int open_list(const std::string& file, const char* status = "OLD") {
  const int unit = FREE_UNIT();
  EXPECT_EQ(opeseq_rw(unit, file, status), 0);
  return unit;
}

const std::vector<std::string> kNames = {"Aurland", "Tr}let", "Cecilie"};

TEST(StartReservoirValueList, WrittenLayout) {
  TempDir dir;
  const std::string file = dir.file("fyll.SMAG");
  int unit = open_list(file, "UNKNOWN");
  const std::vector<float> one = {50.0F, 1.25F, 150.0F};
  ASSERT_EQ(SkrivVerdiliste(unit, 3, kNames, 3, 1, one, 1, 0), 0);
  ASSERT_EQ(CLOSE_UNIT(unit), 0);
  EXPECT_EQ(read_file(file),
            "     1,     1,     0,\n"
            " 'Aurland             ',     50.0000\n"
            " 'Tr\xE5let              ',      1.2500\n"
            " 'Cecilie             ',    150.0000\n");

  // Twelve values of one module: ten on the line, two on a continuation line.
  std::vector<float> twelve;
  for (int k = 1; k <= 12; ++k) twelve.push_back(static_cast<float>(k) + 0.5F);
  unit = open_list(file);
  ASSERT_EQ(SkrivVerdiliste(unit, 1, kNames, 1, 12, twelve, 1, 0), 0);
  ASSERT_EQ(CLOSE_UNIT(unit), 0);
  EXPECT_EQ(read_file(file),
            "    12,     1,     0,\n"
            " 'Aurland             ',      1.5000,      2.50,      3.50,      4.50,      5.50,      6.50,      "
            "7.50,      8.50,      9.50,     10.50\n"
            "        11.50,     12.50\n");
  // Read back whole.
  unit = open_list(file);
  Verdilisteoppsett o;
  o.maks_linjer = 5;
  o.verdier_pr_linje = 12;
  o.ld = 1;
  std::vector<float> back(12, 0.0F);
  std::vector<std::int32_t> found;
  LesVerdiliste(unit, 1, kNames, o, back, found);
  ASSERT_EQ(CLOSE_UNIT(unit), 0);
  EXPECT_EQ(back, twelve);
}

TEST(StartReservoirValueList, Reading) {
  const std::vector<float> capacity = {100.0F, 50.0F, 200.0F};
  const std::vector<float> zero = {0.0F};
  const std::vector<std::int32_t> flags = {1, 0, 1};
  struct Case {
    const char* what;
    std::string file;
    std::int32_t max_lines;
    bool all;
    std::vector<float> expected;
    std::vector<std::int32_t> found;
  };
  const Case cases[] = {
      {"written file", "     1,     1,     0,\n 'Aurland             ',     50.0000\n 'Tr\xE5let',  1.25\n", 10, true,
       {50.0F, 1.25F, -1.0F}, {1, 2}},
      {"without header", "'Cecilie', 120.0\n'Aurland' 40\n", 10, true, {40.0F, -1.0F, 120.0F}, {3, 1}},
      {"header 3, 2, 1 takes the second value", "3,2,1\nAurland 1 2 3\n'Cecilie', 7, 8, 9\n", 10, true,
       {2.0F, -1.0F, 8.0F}, {1, 3}},
      {"unknown names skipped, bounds applied", "'Nowhere', 5\n'Cecilie', 900\n'Aurland', -3\n", 10, true,
       {0.0F, -1.0F, 200.0F}, {3, 1}},
      {"only regulated modules", "'Tr\xE5let', 5\n'Cecilie', 7\n", 10, false, {-1.0F, -1.0F, 7.0F}, {3}},
      {"line limit", "'Tr}let', 5\n'Cecilie', 7\n", 1, true, {-1.0F, 5.0F, -1.0F}, {2}},
      {"broken line ends the reading", "'Aurland', 5\n'Cecilie', x7\n'Tr}let', 9\n", 10, true,
       {5.0F, -1.0F, -1.0F}, {1}},
      {"empty file", "", 10, true, {-1.0F, -1.0F, -1.0F}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string file = dir.file("start.SMAG");
    write_file(file, c.file);
    const int unit = open_list(file);
    Verdilisteoppsett o;
    o.maks_linjer = c.max_lines;
    o.nedre = zero;
    o.ovre = capacity;
    o.alle_moduler = c.all;
    o.Reguleringsflagg = flags;
    o.verdier_pr_linje = 1;
    o.ld = 3;
    o.liste = true;
    std::vector<float> values(3, -1.0F);
    std::vector<std::int32_t> found;
    LesVerdiliste(unit, 3, kNames, o, values, found);
    ASSERT_EQ(CLOSE_UNIT(unit), 0);
    EXPECT_EQ(values, c.expected);
    EXPECT_EQ(found, c.found);
  }
}

}  // namespace
}  // namespace vardolin
