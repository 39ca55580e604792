// Tests of the tool's store exogenous_prices.h5: dataset names per year and
// scenario, the group attributes, misc/PSANN with 16 values and misc/HIST
// (checked with python3 h5py), a lower-case name under its upper-case group,
// a first week above 1 (zero weeks before it), a stored name replacing the
// whole group, the model's price reader reading a stored group, the week
// columns of the calendar layout, and the refusals (a group without misc, a
// period count that does not fit PRISAVSNITT.DATA), and an ASCII price file
// converted into the store.
#include "skarvel/store/price_store.hpp"

#include "h5/read/h5_read_layer.hpp"
#include "h5/resfile/resfile.hpp"
#include "h5/resfile/resfile_write.hpp"
#include "h5/write/h5_write_layer.hpp"
#include "skarvel/edits/series_edits.hpp"
#include "price/series/price_series.hpp"
#include "support/h5dump_run.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vardolin::test {
namespace {

// Two load periods: night (hours 1-6 and 23-24, 8 hours a day) and day.
void write_two_periods() {
  std::string t = "1\n2\n1 'Natt'\n2 'Dag'\n";
  for (int d = 0; d < 7; ++d) t += "1 1 1 1 1 1 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 1 1\n";
  write_file("PRISAVSNITT.DATA", t);
}

// price(p, w, k) = 100 k + w + p / 4 (exact in 4-byte reals).
float price(std::int32_t p, std::int32_t w, std::int32_t k) {
  return static_cast<float>(100 * k + w) + static_cast<float>(p) / 4.0F;
}

SkarvelPrisrekke make_series(std::vector<std::int32_t> hist, std::int32_t NSCEN, std::int32_t first,
                             std::int32_t last) {
  SkarvelPrisrekke s;
  s.NSIM = static_cast<std::int32_t>(hist.size());
  s.NSCEN = NSCEN;
  s.NPENM = 2;
  s.NTIMEN = {56, 112};
  s.JSTART = first;
  s.JSLUTT = last;
  s.NUKE = 52;
  s.STARTAAR = 1981;
  s.SERIE = false;
  s.HIST = hist;
  s.PSANN.assign(static_cast<std::size_t>(NSCEN), 1.0F / static_cast<float>(NSCEN));
  const std::int32_t n = s.NSIM * NSCEN;
  s.Priser.allocate_bounds({1, first, 1}, {2, last, n});
  for (std::int32_t k = 1; k <= n; ++k)
    for (std::int32_t w = first; w <= last; ++w)
      for (std::int32_t p = 1; p <= 2; ++p) s.Priser(p, w, k) = price(p, w, k);
  return s;
}

// Runs a python3 h5py script on the store and gives its output.
std::string h5py(const std::string& script, const std::string& file) {
  // Text attributes are held in a dataspace of one element; t() gives the text.
  return run_program({"/usr/bin/python3", "-c",
                      "import sys, h5py\nf = h5py.File(sys.argv[1], 'r')\n"
                      "def t(a):\n  a = a[0] if getattr(a, 'shape', ()) else a\n  return a.decode().strip()\n" +
                          script,
                      file});
}

class PriceStore : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    reset_h5_read_layer();
    reset_h5_write_layer();
    reset_resfile_state();
  }
};

TEST_F(PriceStore, GroupLayoutReadByAnOutsideReader) {
  TempDir dir(true);
  write_two_periods();
  struct Case {
    const char* name;
    std::int32_t NSCEN;
    const char* members;
  } cases[] = {
      {"three", 3, "['1981_1', '1981_2', '1981_3', '1982_1', '1982_2', '1982_3', 'misc']"},
      {"One", 1, "['1981', '1982', 'misc']"},
  };
  for (const Case& c : cases) {
    const SkarvelPrisrekke s = make_series({1981, 1982}, c.NSCEN, 1, 3);
    ASSERT_EQ(LagrePrisrekkeH5(c.name, s, 1990), 0) << c.name;
  }
  const std::string out = h5py(
      "for g in ('THREE', 'ONE'):\n"
      "  print(sorted(f[g].keys()))\n"
      "  print([(k, t(f[g].attrs[k])) for k in f[g].attrs.keys()])\n"
      "  print(list(f[g]['misc/PSANN'][:]), list(f[g]['misc/HIST'][:]))\n"
      "d = f['THREE/1982_2']\n"
      "print(d.shape, d.dtype, t(d.attrs['TS_name']), t(d.attrs['TS_id']),"
      " t(d.attrs['TS_object_type']), t(d.attrs['measurement_unit']),"
      " t(d.attrs['TS_start_time_human']))\n"
      "print(d[0], d[6], d[168 + 6], d[2 * 168 + 23])\n",
      dir.file("exogenous_prices.h5"));
  if (out.empty()) GTEST_SKIP() << "python3 h5py not available";
  std::vector<std::string> lines;
  for (std::size_t at = 0, next; at < out.size(); at = next + 1) {
    next = out.find('\n', at);
    if (next == std::string::npos) next = out.size();
    lines.push_back(out.substr(at, next - at));
  }
  ASSERT_GE(lines.size(), 8U) << out;
  EXPECT_EQ(lines[0], cases[0].members);
  EXPECT_EQ(lines[1],
            "[('SERIE', 'FALSE'), ('NPENM', '2'), ('NUKE', '3'), ('NSIM', '2'), ('NSCEN', '3'), ('JSTART', '1'), "
            "('JSLUTT', '3'), ('STARTAAR', '1981')]");
  EXPECT_EQ(lines[2],
            "[0.33333334, 0.33333334, 0.33333334, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0] "
            "[1981, 1982]");
  EXPECT_EQ(lines[3], cases[1].members);
  EXPECT_EQ(lines[5], "[1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0] [1981, 1982]");
  // Year 1982, scenario 2 is series k = 5: hour 1 (night) of week 1 is
  // 501.25, hour 7 (day) 501.5, week 2 hour 7 502.5, week 3 hour 24 503.25.
  EXPECT_EQ(lines[6], "(504,) float64 1982 2 125 Unknown 1990. 1. 1");
  EXPECT_EQ(lines[7], "501.25 501.5 502.5 503.25");
}

TEST_F(PriceStore, LoadGivesBackWhatWasStored) {
  TempDir dir(true);
  write_two_periods();
  const SkarvelPrisrekke s = make_series({1981, 1990}, 3, 4, 9);
  ASSERT_EQ(LagrePrisrekkeH5("lower", s, 0), 0);
  SkarvelPrisrekke back;
  ASSERT_EQ(LesPrisrekkeH5("LoWeR", back), 0);
  EXPECT_EQ(back.NSIM, 2);
  EXPECT_EQ(back.NSCEN, 3);
  EXPECT_EQ(back.NPENM, 2);
  EXPECT_EQ(back.JSTART, 4);
  EXPECT_EQ(back.JSLUTT, 9);
  EXPECT_EQ(back.STARTAAR, 1981);
  EXPECT_FALSE(back.SERIE);
  EXPECT_EQ(back.HIST, s.HIST);
  EXPECT_EQ(back.NTIMEN, (std::vector<std::int32_t>{56, 112}));
  ASSERT_GE(back.PSANN.size(), 3U);
  EXPECT_FLOAT_EQ(back.PSANN[2], 1.0F / 3.0F);
  EXPECT_EQ(back.Priser.lower(2), 4);
  for (std::int32_t k = 1; k <= 6; ++k)
    for (std::int32_t w = 4; w <= 9; ++w)
      for (std::int32_t p = 1; p <= 2; ++p) EXPECT_EQ(back.Priser(p, w, k), price(p, w, k)) << p << w << k;
  // The weeks before the first hold zeros in the file.
  const std::string out = h5py("d = f['LOWER/1990_3']\nprint(d.shape, max(d[:3 * 168]), d[3 * 168])\n",
                               dir.file("exogenous_prices.h5"));
  if (!out.empty()) {
    EXPECT_EQ(out, "(1512,) 0.0 604.25\n");  // 9 weeks; series 6 week 4 night
  }
}

TEST_F(PriceStore, StoredNameReplacesTheGroup) {
  TempDir dir(true);
  write_two_periods();
  ASSERT_EQ(LagrePrisrekkeH5("Serie", make_series({1981, 1982}, 1, 1, 3), 0), 0);
  SkarvelPrisrekke one = make_series({1995}, 1, 1, 2);
  one.SERIE = true;
  ASSERT_EQ(LagrePrisrekkeH5("serie", one, 0), 0);
  const std::string out = h5py("print(sorted(f['SERIE'].keys()), t(f['SERIE'].attrs['SERIE']))\n",
                               dir.file("exogenous_prices.h5"));
  if (!out.empty()) {
    EXPECT_EQ(out, "['1995', 'misc'] TRUE\n");
  }
  SkarvelPrisrekke back;
  ASSERT_EQ(LesPrisrekkeH5("SERIE", back), 0);
  EXPECT_EQ(back.NSIM, 1);
  EXPECT_TRUE(back.SERIE);
}

TEST_F(PriceStore, ModelPriceReaderReadsTheGroup) {
  TempDir dir(true);
  write_two_periods();
  ASSERT_EQ(LagrePrisrekkeH5("sys", make_series({1981, 1982}, 2, 1, 52), 0), 0);
  PrisRekke r;
  ::testing::internal::CaptureStdout();
  const int status = LesPrisdata(52, 2, "sys", r);
  ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, 0);
  EXPECT_EQ(r.NSIM, 2);
  EXPECT_EQ(r.NSCEN, 2);
  EXPECT_EQ(r.JSLUTT, 52);
  // Val(k, w, scenario, year) is series (year - 1) x 2 + scenario.
  EXPECT_EQ(r.Val(1, 10, 2, 1), price(1, 10, 2));
  EXPECT_EQ(r.Val(2, 52, 1, 2), price(2, 52, 3));
}

TEST_F(PriceStore, Refusals) {
  TempDir dir(true);
  write_two_periods();
  // A series of three periods does not fit a definition of two.
  SkarvelPrisrekke three = make_series({1981}, 1, 1, 2);
  three.NPENM = 3;
  three.NTIMEN = {56, 56, 56};
  three.Priser.allocate_bounds({1, 1, 1}, {3, 2, 1});
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(LagrePrisrekkeH5("bad", three, 0), 1);
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("PRISAVSNITT.DATA har 2"), std::string::npos);

  // A group without misc: a status, no crash.
  ASSERT_EQ(LagrePrisrekkeH5("good", make_series({1981}, 1, 1, 2), 0), 0);
  resfile_open(1, "exogenous_prices.h5");
  attr_dict dict;
  attr_dict_add_int(dict, "NSIM", 1);
  resfile_write_attributes(1, "exogenous_prices.h5", "NOMISC", dict);
  resfile_close(1, "exogenous_prices.h5");
  SkarvelPrisrekke back = make_series({1700}, 1, 1, 1);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(LesPrisrekkeH5("nomisc", back), 1);
  EXPECT_EQ(LesPrisrekkeH5("missing", back), 1);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("NOMISC"), std::string::npos) << out;
  EXPECT_NE(out.find("exogenous_prices.h5"), std::string::npos) << out;
  EXPECT_EQ(back.HIST, (std::vector<std::int32_t>{1700}));  // left as it was
  ASSERT_EQ(LesPrisrekkeH5("good", back), 0);
}

TEST_F(PriceStore, AsciiFileConvertedIntoTheStore) {
  TempDir dir(true);
  write_two_periods();
  // An ASCII file written by the tool, then converted under its own name.
  SkarvelPrisrekke s = make_series({1981, 1982}, 3, 2, 5);
  s.SERIE = true;
  Serieoverskrift head;
  std::string name = "konv";
  ASSERT_EQ(LagrePrisrekke(name, s, head, SeparatorPair{}, std::nullopt), kLagretUtenSporsmaal);
  EXPECT_EQ(KonverterPrisfilTilH5("konv", 1990), 0);
  SkarvelPrisrekke back;
  ASSERT_EQ(LesPrisrekkeH5("konv.pri", back), 0);
  EXPECT_EQ(back.NSIM, 2);
  EXPECT_EQ(back.NSCEN, 3);
  EXPECT_TRUE(back.SERIE);
  EXPECT_EQ(back.JSTART, 2);
  EXPECT_EQ(back.JSLUTT, 5);
  EXPECT_EQ(back.Priser(2, 5, 6), price(2, 5, 6));
  EXPECT_EQ(back.Priser(1, 2, 4), price(1, 2, 4));
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(KonverterPrisfilTilH5("none", 1990), kSerieIkkeLest);
  ::testing::internal::GetCapturedStdout();
}

TEST(PriceStoreColumns, CalendarWeek53RepeatsTheWeekBefore) {
  PArray<std::int32_t, 1> week_no;
  week_no.allocate_extents({60});
  for (std::int32_t c = 1; c <= 60; ++c) week_no(c) = (c - 1) % 53 + 1;  // column 53 is a week 53
  const std::vector<std::int32_t> columns = calendar_week_columns(1, 55, week_no, 60);
  ASSERT_EQ(columns.size(), 56U);
  EXPECT_EQ(columns[51], 52);
  EXPECT_EQ(columns[52], 52);  // week 53 repeats week 52
  EXPECT_EQ(columns[53], 53);
  EXPECT_EQ(columns[55], 55);
  // The last week held directly before a week 53.
  const std::vector<std::int32_t> end = calendar_week_columns(50, 52, week_no, 60);
  EXPECT_EQ(end, (std::vector<std::int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 50,
                                            51, 52, 52}));
  EXPECT_EQ(plain_week_columns(3, 5, 6), (std::vector<std::int32_t>{0, 0, 3, 4, 5, 0}));
}

}  // namespace
}  // namespace vardolin::test
