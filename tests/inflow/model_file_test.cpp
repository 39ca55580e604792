// The inflow-model file: write and both reading passes agree to the written
// decimals (one, two and 121 series, records and season lists that wrap),
// golden bytes of a small model, version 1 and 2 files, the refusals (model
// order, week count, alternative count, too many series, a sub-area written
// as asterisks), comment texts that do not matter, open and read failures,
// and the file names of the forecast types.
#include "inflow/modelfile/model_file.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "synthetic.hpp"
#include "util/files/files.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {
namespace {

using ::testing::HasSubstr;

// A fitted model as the fit holds it (side NSER, 1500-row noise arrays).
struct Model {
  // These counts say how much of each array is filled. The noise and probability arrays have 1500
  // rows whatever nstoy is, so the row extent of an array does not tell the number of
  // alternatives.
  std::int32_t nser = 0, nintv = 0, nsesong = 0, nstoy = 0, nprbruk = 1;
  std::int32_t staar = 1991, islaar = 2020;
  std::vector<std::int32_t> delomraade;
  std::vector<std::string> navn;
  // Indexed from 1: stavv and middel by (week, series), lagg by (coefficient, season), sanns by
  // (alternative, season), and stoy by (alternative, series, season).
  PArray<double, 2> stavv, middel, lagg, sanns;
  PArray<double, 3> stoy;
  // Bounds 0..nsesong: element 0 is the first week of the year's first season, element j the last
  // week of season j.
  PArray<std::int32_t, 1> slutt;
};

// Fills a model from one stream of normals, so the same arguments give the same numbers. The order
// of the draws is part of that: moving or adding a draw changes the values after it. Needs nsesong
// <= nintv, since lagg has nintv columns and the season loop fills column j of it.
Model make_model(std::int32_t nser, std::int32_t nintv, std::int32_t nsesong, std::int32_t nstoy,
                 std::uint64_t seed) {
  test::Normals normals(seed);
  Model m;
  m.nser = nser;
  m.nintv = nintv;
  m.nsesong = nsesong;
  m.nstoy = nstoy;
  for (std::int32_t i = 1; i <= nser; ++i) {
    // Keeps sub-area numbers within 1..7 (series 6 gets 7, series 7 gets 1), well inside the
    // four-character field that a larger number can overflow.
    m.delomraade.push_back(i % 7 + 1);
    m.navn.push_back("SERIE " + std::to_string(i));
  }
  m.stavv.allocate_extents({nintv, nser});
  m.middel.allocate_extents({nintv, nser});
  for (std::int32_t i = 1; i <= nser; ++i) {
    for (std::int32_t k = 1; k <= nintv; ++k) {
      m.middel(k, i) = 100.0 + 40.0 * normals.next();
      // The spread is at least 5, so it can be mistaken neither for the 0.0 expected beyond the
      // model's series nor for the negative fill value of the read-back.
      m.stavv(k, i) = 5.0 + std::abs(normals.next());
    }
  }
  m.lagg.allocate_extents({nser * nser + 10, nintv});
  m.sanns.allocate_extents({1500, nsesong});
  m.stoy.allocate_extents({1500, nser, nsesong});
  for (std::int32_t j = 1; j <= nsesong; ++j) {
    for (std::int32_t e = 1; e <= nser * nser; ++e) m.lagg(e, j) = 0.4 * normals.next();
    for (std::int32_t k = 1; k <= nstoy; ++k) {
      // Equal shares, which need not be exact at four decimals: with 3 alternatives the file holds
      // 0.3333, off by 0.000033 and so within the half unit of 0.00005 that the comparison allows.
      m.sanns(k, j) = 1.0 / nstoy;
      for (std::int32_t s = 1; s <= nser; ++s) m.stoy(k, s, j) = normals.next();
    }
  }
  m.slutt.allocate_bounds({0}, {nsesong});
  m.slutt(0) = 1;
  // Integer division that always ends at nintv. With 200 weeks and 160 seasons the ends run 1, 2,
  // 3, 5, ... 200; they rise strictly as long as there are no more seasons than weeks.
  for (std::int32_t j = 1; j <= nsesong; ++j) m.slutt(j) = j * nintv / nsesong;
  return m;
}

// Writes the model under the default name TILSIG.SDDP, which the tests then read. The number of
// years is derived from the two end years, both included: 1991 to 2020 gives 30.
int write(const Model& m) {
  return SkrivTilsigsmodell(m.nser, m.staar, m.islaar, m.islaar - m.staar + 1, m.delomraade, m.navn, m.stavv,
                            m.middel, m.lagg, m.sanns, m.stoy, m.nintv, m.nprbruk, 1, m.nstoy, m.slutt, m.nsesong,
                            false, false, false);
}

// What the full pass gives, with the arrays of the read-back (side NSERALLE).
struct FullRead {
  // Start values that a successful read does not give, so a result the reader leaves unset shows
  // up as a failed comparison.
  int status = -99;
  std::int32_t nser = -1, nsesong = -1, staar = -1, islaar = -1, nprbruk = -1;
  std::vector<std::string> navn;
  std::vector<std::int32_t> delomraade;
  PArray<double, 2> stavv, middel, lagg, sanns;
  PArray<double, 3> stoy;
  std::string out;
};

// Marks elements the reader must leave alone. It is compared exactly, which works because the
// value is only stored and never computed with.
constexpr double kUntouched = -777.0;

// Runs the full pass with arrays sized by the caller. nseralle may exceed the number of series in
// the file, while nstoy and nintv must equal the file's counts or the pass refuses it.
FullRead read_full(std::int32_t nseralle, std::int32_t nstoy, std::int32_t nsesong, std::int32_t nintv) {
  FullRead r;
  r.stavv.allocate_extents({nintv, nseralle});
  r.middel.allocate_extents({nintv, nseralle});
  r.lagg.allocate_extents({nseralle * nseralle + 10, nsesong});
  for (auto& v : r.lagg) v = kUntouched;
  r.sanns.allocate_extents({nstoy, nsesong});
  r.stoy.allocate_extents({nstoy, nseralle, nsesong});
  // Spread and noise are filled too, so that the zeros later expected beyond the model's series
  // are known to come from the reader and not from the allocation.
  for (auto& v : r.stavv) v = kUntouched;
  for (auto& v : r.stoy) v = kUntouched;
  // The season count goes into the pass through the same variable that is checked after it, so it
  // must be set before the call to match the extents above.
  r.nsesong = nsesong;
  // Capture must be closed again before another one starts, as googletest allows one stdout
  // capture at a time; nothing between the two calls may return early.
  testing::internal::CaptureStdout();
  r.status = LesTilsigsmodell(r.nser, nseralle, nstoy, r.nsesong, r.staar, r.islaar, r.navn, nintv, r.stavv,
                              r.middel, r.lagg, r.sanns, r.stoy, r.nprbruk, false, 1, r.delomraade);
  r.out = testing::internal::GetCapturedStdout();
  return r;
}

struct DimRead {
  int status = -99;
  TilsigsmodellHode hode;
  std::string out;
};

// Runs the header pass and closes the unit it leaves in hode, whatever the status, so that a later
// read or write of the file does not meet a unit still open from here. A week count other than the
// file's is not refused by this pass.
DimRead read_dim(std::int32_t nseralle, std::int32_t uker) {
  DimRead r;
  testing::internal::CaptureStdout();
  r.status = LesTilsigsmodellDim(nseralle, uker, false, 1, r.hode);
  r.out = testing::internal::GetCapturedStdout();
  (void)CLOSE_UNIT(r.hode.unit);
  return r;
}

// |read - written| within half a unit of the last written decimal.
void expect_rounded(double read, double written, int decimals) {
  // For 4 decimals the unit is 0.0001 and the allowed difference 0.00005; the extra 1e-12 absorbs
  // binary rounding when a value lies halfway.
  const double unit = std::pow(10.0, -decimals);
  EXPECT_LE(std::abs(read - written), 0.5 * unit + 1e-12) << written;
  // The value must also be a whole number of units, which shows that it went through the text:
  // 0.3333 gives 3333, an unrounded 0.33333 would give 3333.3 and fail. The tolerance cannot be
  // much tighter, since at 10 decimals a mean near 100 gives a quotient near 1e12, where
  // neighbouring doubles are about 1e-4 apart.
  EXPECT_NEAR(read / unit, std::round(read / unit), 1e-3) << read;
}

struct RoundTripCase {
  // extra_series is added only on the reading side, so that the read-back arrays get a larger side
  // than the written ones.
  std::int32_t nser, extra_series, nintv, nsesong, nstoy;
};

class InflowModelFileRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(InflowModelFileRoundTrip, BothPassesGiveTheWrittenValues) {
  const RoundTripCase c = GetParam();
  test::TempDir dir(true);
  reset_files();
  const Model m = make_model(c.nser, c.nintv, c.nsesong, c.nstoy, 11 + static_cast<std::uint64_t>(c.nser));
  ASSERT_EQ(write(m), 0);
  const std::int32_t nseralle = c.nser + c.extra_series;

  const DimRead d = read_dim(nseralle, c.nintv);
  ASSERT_EQ(d.status, 0) << d.out;
  EXPECT_EQ(d.out, "");
  EXPECT_EQ(d.hode.versjon, 3);
  EXPECT_EQ(d.hode.NSER, c.nser);
  EXPECT_EQ(d.hode.NINTV, c.nintv);
  EXPECT_EQ(d.hode.STAAR, 1991);
  EXPECT_EQ(d.hode.ISLAAR, 2020);
  EXPECT_EQ(d.hode.IP, 1);
  EXPECT_EQ(d.hode.NSTOY, c.nstoy);
  EXPECT_EQ(d.hode.NSESONG, c.nsesong);
  // An assertion, not an expectation, because the loop below indexes the list up to nsesong: the
  // start week followed by one end per season.
  ASSERT_EQ(d.hode.Sesongliste.size(), static_cast<std::size_t>(c.nsesong) + 1);
  for (std::int32_t j = 0; j <= c.nsesong; ++j) EXPECT_EQ(d.hode.Sesongliste[static_cast<std::size_t>(j)], m.slutt(j));
  for (std::int32_t i = 1; i <= c.nser; ++i) {
    EXPECT_EQ(d.hode.delomraade[static_cast<std::size_t>(i - 1)], m.delomraade[static_cast<std::size_t>(i - 1)]);
    // Names come back padded with blanks to 40 characters, so the short name is padded before the
    // comparison.
    EXPECT_EQ(d.hode.navn[static_cast<std::size_t>(i - 1)], fixed_width(m.navn[static_cast<std::size_t>(i - 1)], 40));
  }

  const FullRead r = read_full(nseralle, c.nstoy, c.nsesong, c.nintv);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.nser, c.nser);
  EXPECT_EQ(r.nsesong, c.nsesong);
  for (std::int32_t i = 1; i <= c.nser; ++i) {
    for (std::int32_t k = 1; k <= c.nintv; ++k) {
      expect_rounded(r.middel(k, i), m.middel(k, i), 10);
      expect_rounded(r.stavv(k, i), m.stavv(k, i), 10);
    }
  }
  for (std::int32_t i = c.nser + 1; i <= nseralle; ++i) {  // beyond the model: no spread, no noise
    for (std::int32_t k = 1; k <= c.nintv; ++k) EXPECT_EQ(r.stavv(k, i), 0.0);
    for (std::int32_t j = 1; j <= c.nsesong; ++j) EXPECT_EQ(r.stoy(1, i, j), 0.0);
  }
  for (std::int32_t j = 1; j <= c.nsesong; ++j) {
    // Phi(r, c) is element (r - 1) NSER + c of the fit's block and element
    // (r - 1) NSERALLE + c of the read-back's; the rest is not touched.
    std::vector<bool> placed(static_cast<std::size_t>(nseralle * nseralle + 10) + 1, false);
    for (std::int32_t row = 1; row <= c.nser; ++row) {
      for (std::int32_t col = 1; col <= c.nser; ++col) {
        // The two blocks have different row lengths. With 2 series read into a side of 3, Phi(2,
        // 1) is element 3 as written but element 4 as read, and element 3 of the read-back stays
        // untouched.
        const std::int32_t at = (row - 1) * nseralle + col;
        placed[static_cast<std::size_t>(at)] = true;
        expect_rounded(r.lagg(at, j), m.lagg((row - 1) * c.nser + col, j), 4);
      }
    }
    // Covers the tail of 10 elements as well: with a side of 3 there are 19 elements, of which a
    // 2-series model places 4 and must leave 15.
    for (std::int32_t e = 1; e <= nseralle * nseralle + 10; ++e) {
      if (!placed[static_cast<std::size_t>(e)]) {
        EXPECT_EQ(r.lagg(e, j), kUntouched) << e;
      }
    }
    for (std::int32_t k = 1; k <= c.nstoy; ++k) {
      expect_rounded(r.sanns(k, j), m.sanns(k, j), 4);
      for (std::int32_t s = 1; s <= c.nser; ++s) expect_rounded(r.stoy(k, s, j), m.stoy(k, s, j), 4);
    }
  }
}

// The sizes are chosen around the line limits: 121 series exceed the 120 fields of a record line
// by one, and 160 seasons give 161 list values against 150 on a line. Two cases also read into
// arrays with room for more series than the model has.
INSTANTIATE_TEST_SUITE_P(Cases, InflowModelFileRoundTrip,
                         ::testing::Values(RoundTripCase{1, 0, 52, 1, 3}, RoundTripCase{2, 1, 52, 2, 6},
                                           RoundTripCase{121, 2, 52, 2, 3},
                                           RoundTripCase{2, 0, 200, 160, 2}),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) {
                           // Googletest needs unique case names, so two cases may not share both
                           // series count and season count unless another field is added to the
                           // name.
                           return "Series" + std::to_string(info.param.nser) + "Seasons" +
                                  std::to_string(info.param.nsesong);
                         });

// The record and season-list lines wrap where the layout says.
TEST(InflowModelFile, RecordsAndSeasonListWrap) {
  test::TempDir dir(true);
  reset_files();
  ASSERT_EQ(write(make_model(121, 52, 1, 3, 4)), 0);
  const std::string text = test::read_file("TILSIG.SDDP");
  // A coefficient record of 121 values: 2 blanks and 120 fields, then 1.
  const std::size_t first = text.find("\n  ", text.find(">>Serie',121"));
  ASSERT_NE(first, std::string::npos);
  std::size_t coeff = first;
  // Steps from the line break after the last series' heading over its 52 weekly rows, to the break
  // just before the first coefficient record.
  for (int i = 0; i < 52; ++i) coeff = text.find('\n', coeff + 1);
  const std::size_t end1 = text.find('\n', coeff + 1);
  // A field takes 13 characters with its comma, so the full line is 2 + 1560 = 1562 long; the
  // 121st value follows on a line without the two leading blanks.
  EXPECT_EQ(end1 - coeff - 1, 2U + 120U * 13U);
  const std::size_t end2 = text.find('\n', end1 + 1);
  EXPECT_EQ(end2 - end1 - 1, 13U);

  ASSERT_EQ(write(make_model(1, 200, 160, 2, 4)), 0);
  const std::string seasons = test::read_file("TILSIG.SDDP");
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < seasons.size()) {
    const std::size_t nl = seasons.find('\n', pos);
    lines.push_back(seasons.substr(pos, nl - pos));
    pos = nl + 1;
  }
  ASSERT_GE(lines.size(), 5U);
  // The list starts on the fourth line, after the version, dimension and season-count lines. Its
  // 161 values take 6 characters each: 150 on this line and 11 on the next.
  EXPECT_EQ(lines[3].size(), 2U + 150U * 6U);
  EXPECT_EQ(lines[4].size(), 11U * 6U);  // values 151..161 without leading blanks
}

// The descriptors the process has open.
std::size_t open_descriptors() {
  // The iterator itself holds a descriptor on the folder while it counts. That adds the same one
  // to every call, so counts can be compared with each other but are not exact on their own.
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// A written model file is put in place as the file made, and the process
// keeps nothing of it open: a long run that writes it again and again
// holds no descriptor and no removed file's space for it.
TEST(InflowModelFile, WritingKeepsNothingOpen) {
  test::TempDir dir(true);
  reset_files();
  const Model m = make_model(2, 4, 2, 2, 7);
  // Counted after the setup, so that only the write lies between the two counts.
  const std::size_t before = open_descriptors();
  ASSERT_EQ(write(m), 0);
  EXPECT_EQ(open_descriptors(), before);
  EXPECT_TRUE(std::filesystem::is_regular_file("TILSIG.SDDP"));
  // symlink_status looks at the name itself; plain exists would follow a link and report a
  // dangling one as absent.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("TILSIG.SDDP.tmp")));
}

// The bytes of a one-series, two-week model, written out by hand.
TEST(InflowModelFile, GoldenBytesOfASmallModel) {
  test::TempDir dir(true);
  reset_files();
  Model m;
  m.nser = 1;
  m.nintv = 2;
  m.nsesong = 1;
  m.nstoy = 2;
  m.staar = 1990;
  m.islaar = 1999;
  m.delomraade = {1};
  m.navn = {"ELV A"};
  m.middel.allocate_extents({2, 1});
  m.stavv.allocate_extents({2, 1});
  m.middel(1, 1) = 12.5;
  m.stavv(1, 1) = 2.25;
  m.middel(2, 1) = 7.0;
  m.stavv(2, 1) = 0.5;
  // One coefficient plus the 10 extra elements, with one column per week; only the first column is
  // written, as there is one season.
  m.lagg.allocate_extents({11, 2});
  m.lagg(1, 1) = 0.5;
  m.sanns.allocate_extents({1500, 1});
  m.sanns(1, 1) = 0.25;
  m.sanns(2, 1) = 0.75;
  m.stoy.allocate_extents({1500, 1, 1});
  m.stoy(1, 1, 1) = -1.5;
  m.stoy(2, 1, 1) = 0.5;
  m.slutt.allocate_bounds({0}, {1});
  m.slutt(0) = 1;
  m.slutt(1) = 2;
  ASSERT_EQ(write(m), 0);
  const std::string name40 = "ELV A" + std::string(35, ' ');
  const std::string expected = std::string("      3,") + std::string(22, ' ') + ">>Filversjon\n" +
                               "      1,    2, 1990, 1999,    >>NSER,NINTV,STAAR,ISLAAR\n" +
                               "      1," + std::string(22, ' ') +
                               "Antall sesonger. Start og Sesongslutter nestelinje\n" +
                               "      1,    2,\n" +
                               "     1,'" + name40 + "',     >>Delomraade, Seriekode\n" +
                               "      1,    1,    2,          >>IP, NPRBRUK, NSTOY\n" +
                               " 0,'>>Serie',  1,Uke, Mid, Stavv for     1  " + name40 + "\n" +
                               "      1,     12.5000000000,      2.2500000000,\n" +
                               "      2,      7.0000000000,      0.5000000000,\n" +
                               "        0.5000,\n" +
                               "        0.2500,     -1.5000,\n" +
                               "        0.7500,      0.5000,\n";
  // Compares the whole file, so any change of field width, blank, comment text or line order shows
  // here. Means and spreads carry 10 decimals, coefficients, probabilities and noise 4.
  EXPECT_EQ(test::read_file("TILSIG.SDDP"), expected);
  EXPECT_FALSE(std::filesystem::exists("TILSIG.SDDP.tmp"));
}

// A hand-written file of the given version with one series, two weeks, two
// alternatives; `seasons` holds the lines 3 and 4 (empty for version 1).
std::string small_file(int version, const std::string& seasons, int weeks = 2, int nsesong = 1) {
  // The spacing is deliberately not that of the writer: the readers have to go by the separators
  // and not by columns.
  std::string text = "      " + std::to_string(version) + ",   >>Filversjon\n";
  text += "      1,   " + std::to_string(weeks) + ", 1990, 1999,\n";
  text += seasons;
  text += "   1,'A',\n      1,    1,    2,\n 0,'>>Serie',  1\n";
  // Week k gets mean k.5 and spread 0.25, so week 2 reads as 2.5; both are exact in binary and can
  // be compared with equality.
  for (int k = 1; k <= weeks; ++k) text += "  " + std::to_string(k) + ", " + std::to_string(k) + ".5, 0.25,\n";
  // Each season needs its own block of one coefficient and two alternatives, so nsesong must agree
  // with the season lines or the full pass runs out of data.
  for (int j = 1; j <= nsesong; ++j) text += "  0.5,\n  0.3, -1.0,\n  0.7, 1.0,\n";
  return text;
}

TEST(InflowModelFile, VersionOneAndTwoFiles) {
  test::TempDir dir(true);
  reset_files();
  struct Case {
    int version;
    std::string seasons;
    int weeks;
    std::vector<std::int32_t> list;
  };
  const std::vector<Case> cases = {
      {1, "", 2, {1, 2}},
      {2, "  2,\n  20, 52,\n", 52, {1, 20, 52}},
      {3, "  2,\n  3, 20, 52,\n", 52, {3, 20, 52}},
      {7, "  1,\n  1, 2,\n", 2, {1, 2}},  // any other version reads as 3
  };
  // Version 1 has no season lines and gives one season over all weeks; version 2 lists only the
  // ends, and the start week 1 is put in front, so "20, 52" becomes 1, 20, 52.
  for (const Case& c : cases) {
    test::write_file("TILSIG.SDDP",
                     small_file(c.version, c.seasons, c.weeks, static_cast<int>(c.list.size()) - 1));
    const DimRead d = read_dim(1, c.weeks);
    ASSERT_EQ(d.status, 0) << c.version << d.out;
    EXPECT_EQ(d.hode.Sesongliste, c.list) << c.version;
    EXPECT_EQ(d.hode.NSESONG, static_cast<std::int32_t>(c.list.size()) - 1);
    EXPECT_EQ(d.hode.navn[0], "A" + std::string(39, ' '));
    // The season count found by the header pass sizes the arrays of the full pass, which is the
    // order the two passes are meant for.
    const FullRead r = read_full(1, 2, d.hode.NSESONG, c.weeks);
    ASSERT_EQ(r.status, 0) << c.version << r.out;
    EXPECT_EQ(r.middel(2, 1), 2.5);
    EXPECT_EQ(r.stavv(1, 1), 0.25);
    for (std::int32_t j = 1; j <= d.hode.NSESONG; ++j) {
      EXPECT_EQ(r.lagg(1, j), 0.5);
      EXPECT_EQ(r.sanns(2, j), 0.7);
      EXPECT_EQ(r.stoy(1, 1, j), -1.0);
    }
  }
}

// Files that one or both passes refuse, with the lines they print.
TEST(InflowModelFile, RefusedFiles) {
  test::TempDir dir(true);
  reset_files();
  const std::string good = small_file(3, "  1,\n  1, 2,\n");
  struct Case {
    const char* what;
    std::string text;
    std::int32_t nseralle, weeks, nstoy;
    // Two statuses, because the header pass accepts some files that the full pass refuses: it lets
    // another week count through, is not given an alternative count, and does not reach the
    // records missing from the cut file.
    int dim_status, full_status;
    std::string message;
  };
  // The text to replace must occur in the good file: with no match, find gives npos and
  // std::string::replace throws, so a case cannot silently test the unchanged file.
  auto replace = [&good](const std::string& from, const std::string& to) {
    std::string t = good;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  const std::vector<Case> cases = {
      {"model order 2", replace("      1,    1,    2,", "      2,    1,    2,"), 1, 2, 2, 1, 1,
       " Modellorden IP m} v{re lik 1; verdien   2 er lest inn.\n"},
      {"other week count", good, 1, 3, 2, 0, 1, " Antall uker skal vaere    3; verdien   2 er lest inn.\n"},
      {"other alternative count", good, 1, 2, 3, 0, 1, " Antall stoyalt. skal vaere    3; verdien   2 er lest inn.\n"},
      {"too many series", good, 0, 2, 2, 1, 1, " Antall serier kan ikke overstige    0; verdien   1 er lest inn.\n"},
      {"sub-area asterisks", replace("   1,'A',", "  ****,'A',"), 1, 2, 2, 1, 1,
       " Feil ved lesing av tilsigsmodellen fra\n"},
      {"cut short", good.substr(0, good.find("  0.7,")), 1, 2, 2, 0, 1, " Feil ved lesing av tilsigsmodellen fra\n"},
  };
  for (const Case& c : cases) {
    test::write_file("TILSIG.SDDP", c.text);
    const DimRead d = read_dim(c.nseralle, c.weeks);
    EXPECT_EQ(d.status, c.dim_status) << c.what << d.out;
    const FullRead r = read_full(c.nseralle, c.nstoy, 1, c.weeks);
    EXPECT_EQ(r.status, c.full_status) << c.what;
    EXPECT_THAT(r.out, HasSubstr(c.message)) << c.what;
    // The header pass is held to the message only where it refuses the file itself.
    if (c.dim_status != 0) {
      EXPECT_THAT(d.out, HasSubstr(c.message)) << c.what;
    }
  }
}

// A sub-area number of 10000 is written as four asterisks, and both passes
// then fail on that line.
TEST(InflowModelFile, SubAreaTooWideForItsField) {
  test::TempDir dir(true);
  reset_files();
  Model m = make_model(1, 2, 1, 2, 3);
  m.delomraade = {10000};
  // The write reports success although the number did not fit; the failure first appears on
  // reading.
  ASSERT_EQ(write(m), 0);
  EXPECT_THAT(test::read_file("TILSIG.SDDP"), HasSubstr("\n  ****,'SERIE 1"));
  const DimRead d = read_dim(1, 2);
  EXPECT_EQ(d.status, 1);
  EXPECT_THAT(d.out, HasSubstr(" Feil ved lesing av tilsigsmodellen fra\n TILSIG.SDDP" + std::string(49, ' ') + "\n"));
  EXPECT_THAT(d.out, HasSubstr(" ERROR fra ERMSG"));
  EXPECT_EQ(read_full(1, 2, 1, 2).status, 1);
}

TEST(InflowModelFile, CommentTextsChangeNothing) {
  test::TempDir dir(true);
  reset_files();
  ASSERT_EQ(write(make_model(2, 4, 2, 3, 8)), 0);
  const FullRead before = read_full(2, 3, 2, 4);
  ASSERT_EQ(before.status, 0);
  std::string text = test::read_file("TILSIG.SDDP");
  const std::vector<std::string> comments = {">>Filversjon", ">>NSER,NINTV,STAAR,ISLAAR",
                                             "Antall sesonger. Start og Sesongslutter nestelinje",
                                             ">>Delomraade, Seriekode", ">>IP, NPRBRUK, NSTOY"};
  for (const std::string& from : comments) {
    // Replaces every occurrence, as the sub-area comment stands once per series. The loop ends
    // because the new text contains none of the texts searched for.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from)) {
      // The new text has digits, commas and quotes, so a reader taking more items from a line than
      // it should would pick up 9 or 8 and give other results.
      text.replace(at, from.size(), "9, 8, 'andre ord' 7");
    }
  }
  test::write_file("TILSIG.SDDP", text);
  const DimRead d = read_dim(2, 4);
  EXPECT_EQ(d.status, 0) << d.out;
  const FullRead after = read_full(2, 3, 2, 4);
  ASSERT_EQ(after.status, 0) << after.out;
  EXPECT_EQ(after.navn, before.navn);
  EXPECT_EQ(after.delomraade, before.delomraade);
  // std::equal takes its length from the first range; both reads were made with the same sizes, so
  // the ranges match. Equality is exact, since the same digits are parsed twice.
  EXPECT_TRUE(std::equal(after.middel.begin(), after.middel.end(), before.middel.begin()));
  EXPECT_TRUE(std::equal(after.lagg.begin(), after.lagg.end(), before.lagg.begin()));
  EXPECT_TRUE(std::equal(after.stoy.begin(), after.stoy.end(), before.stoy.begin()));
}

TEST(InflowModelFile, OpenFailurePrintsItsLines) {
  test::TempDir dir(true);
  reset_files();
  const DimRead d = read_dim(1, 2);
  EXPECT_EQ(d.status, 1);
  EXPECT_THAT(d.out, HasSubstr("\n Feil ved }pning av tilsigsfilen:\n TILSIG.SDDP" + std::string(49, ' ') + "\n\n"));
  EXPECT_THAT(d.out, HasSubstr(" ERROR fra ERMSG - kalt med kode =      29"));
  const FullRead r = read_full(1, 2, 1, 2);
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.out, HasSubstr(" Feil ved }pning av tilsigsfilen:"));
}

TEST(InflowModelFile, FileNamesOfTheForecastTypes) {
  struct Case {
    std::int32_t iprogn;
    bool kvarnsel;
    const char* name;
    bool known;
  };
  const std::vector<Case> cases = {{1, false, "TILSIG.SDDP", true},        {2, false, "TILPRO.SDDP", true},
                                   {3, false, "DGN-TILSIG.SDDP", true},    {4, false, "DGN-TILPRO.SDDP", true},
                                   {-1, false, "TILSIG-TAVO.SDDP", true},  {-2, false, "TILPRO-TAVO.SDDP", true},
                                   {2, true, "KVARNSEL.BRUV", true},       {9, false, ".SDDP", false}};
  for (const Case& c : cases) {
    // Starts as the opposite of the expected answer, so the check fails if the function does not
    // set it.
    bool known = !c.known;
    EXPECT_EQ(Tilsigsfilnavn(c.iprogn, c.kvarnsel, known), c.name) << c.iprogn;
    EXPECT_EQ(known, c.known) << c.iprogn;
  }
  // The form with three flags must give the same names as the numbered types, and here too the
  // first flag overrides the forecast choice, as it does for type 2 above.
  EXPECT_EQ(Tilsigsfilnavn(false, false, false), "TILSIG.SDDP");
  EXPECT_EQ(Tilsigsfilnavn(false, true, true), "TILPRO-TAVO.SDDP");
  EXPECT_EQ(Tilsigsfilnavn(true, true, false), "KVARNSEL.BRUV");
}

}  // namespace
}  // namespace vardolin
