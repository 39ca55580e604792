// Tests of the coupling files of the multi-area model: the link file, the
// sub-area file, the water-value week reader and the water-value
// interpolation.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "assembly/couplingfiles/coupling_files.hpp"
#include "support/temp_dir.hpp"
#include "util/files/units.hpp"
#include "watervalues/vverd/vverd_batch.hpp"

namespace vardolin {
namespace {

using test::TempDir;
using test::write_file;

// Little-endian bytes of 32-bit integers, padded with zeros to `length`.
std::string record(std::vector<std::int32_t> values, std::size_t length) {
  // A length below four bytes per value cuts the list, which is how a shortened record is made; a
  // longer one leaves trailing zeros, so record({12, 3}, 12) holds 12, 3 and 0.
  std::string bytes(length, '\0');
  std::memcpy(bytes.data(), values.data(), std::min(length, values.size() * 4));
  return bytes;
}

TEST(CouplingFilesLink, GroupsAndModules) {
  const std::vector<std::int32_t> modules = {101, 102, 103};
  struct Case {
    const char* what;
    const char* file;
    int status;
    std::vector<std::int32_t> areas;
  };
  // Each group is a header of sub-area and module count, followed by that many module lines. In
  // the first case "1 2" puts 101 and 103 in sub-area 1 and "2, 1" puts 102 in sub-area 2, giving
  // {1, 2, 1} in the order of the module list, not of the file.
  const Case cases[] = {
      {"two groups, text behind a module number ignored", "1 2\n101 Aurland\n103\n2, 1\n102 x\n", 0, {1, 2, 1}},
      {"unknown module ignored", "4 4\n101\n999\n102\n103\n", 0, {4, 4, 4}},
      {"later group wins", "1 3\n101\n102\n103\n7 1\n102\n", 0, {1, 7, 1}},
      {"a negative sub-area ends the groups", "1 3\n101\n102\n103\n-1 0\n5 1\nbroken\n", 0, {1, 1, 1}},
      {"module without sub-area gives 1", "1 2\n101\n103\n", 1, {1, 0, 1}},
      {"sub-area 0 leaves the module unplaced", "0 1\n101\n1 2\n102\n103\n", 1, {0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir(true);
    write_file(dir.file("vardolin_zqm.link"), c.file);
    // The start value -9 is no valid result, so an expected 0 shows that the reader itself wrote
    // "no sub-area" and did not merely leave the entry alone.
    std::vector<std::int32_t> areas(3, -9);
    EXPECT_EQ(LesKoblingsfil(3, 0, modules, areas), c.status);
    EXPECT_EQ(areas, c.areas);
  }
}

TEST(CouplingFilesLink, BrokenAndMissingFiles) {
  const std::vector<std::int32_t> modules = {101, 102};
  std::vector<std::int32_t> areas(2);
  {
    TempDir dir(true);
    EXPECT_EQ(LesKoblingsfil(2, 0, modules, areas), 29);  // no such file
  }
  {
    // The group announces three module numbers; the file holds two.
    TempDir dir(true);
    write_file(dir.file("vardolin_zqm.link"), "3 3\n101\n102\n");
    testing::internal::CaptureStdout();
    // The exact status of a read error is left open; what is pinned is the message, which tells a
    // bad module line from a bad group header.
    EXPECT_NE(LesKoblingsfil(2, 0, modules, areas), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Feil ved lesing av modulnummer\nfor delomraade nummer:     3\n"), std::string::npos) << out;
  }
  {
    TempDir dir(true);
    // The first group is complete, so the reader is looking for a new header when it meets "x 1".
    write_file(dir.file("vardolin_zqm.link"), "1 2\n101\n102\nx 1\n");
    testing::internal::CaptureStdout();
    EXPECT_NE(LesKoblingsfil(2, 0, modules, areas), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Feil ved lesing av delomr}denr. og antall moduler"), std::string::npos) << out;
  }
  {
    TempDir dir(true);
    // This file is well formed but leaves 102 without a sub-area: status 1, with the module named
    // in the output.
    write_file(dir.file("vardolin_zqm.link"), "1 1\n101\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(LesKoblingsfil(2, 0, modules, areas), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Finner ikke kobling for modul:    102\n"), std::string::npos) << out;
  }
}

TEST(CouplingFilesSubAreas, PointCounts) {
  struct Case {
    const char* what;
    std::string bytes;
    int status;
    std::int32_t count;
    std::vector<std::int32_t> points;
  };
  // Records of 12 bytes: record 20 starts at byte 228.
  std::string good = record({12, 3}, 12);
  // Record 1 and 18 blank records fill 12 + 216 = 228 bytes, so the three point counts land in
  // record 20.
  good += std::string(18 * 12, '\0') + record({21, 0, -1}, 12);
  std::string short20 = record({12, 3}, 12) + std::string(18 * 12, '\0') + record({21}, 4);
  // Status 2 covers files that exist but cannot hold the counts. A record length of 8 has room for
  // two 4-byte counts, while the header announces three sub-areas.
  const Case cases[] = {
      {"three sub-areas, one not computed", good, 0, 3, {21, 0, -1}},
      {"record 20 cut short", short20, 2, -5, {}},
      {"record length too small for the sub-areas", record({8, 3}, 8), 2, -5, {}},
      {"record 1 cut short", std::string(4, '\1'), 2, -5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir(true);
    write_file(dir.file("DATA_OMRADE.BRUV"), c.bytes);
    // The -5 must survive a refused file: on failure the reader leaves the caller's count as it
    // was.
    std::int32_t count = -5;
    std::vector<std::int32_t> points;
    EXPECT_EQ(LesDataOmraade(1, 4, count, points), c.status);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(points, c.points);
  }
  // A missing file gives 1, which keeps it apart from the 2 of a damaged one.
  TempDir empty(true);
  std::int32_t count = 0;
  std::vector<std::int32_t> points;
  EXPECT_EQ(LesDataOmraade(1, 4, count, points), 1);
}

// A water-value table of `points` points and `states` price states over
// weeks 1..3: value(p, s, w) = 100 w + 10 s + p.
Vannverditabell table(std::int32_t points, std::int32_t states) {
  Vannverditabell t;
  t.AntPunkt = points;
  t.AntPristilstander = states;
  t.AntSnotilstander = 1;
  t.AntTilsigstilstander = 1;
  // With one snow state and one inflow state, the total number of states equals the number of
  // price states.
  t.AntTilstander = states;
  t.ForsteUke = 1;
  t.SisteUke = 3;
  t.Verdier.allocate({1, 1, 1, 1}, {points, states, 1, 3});
  // Point 2, state 1, week 3 holds 312, so a wrong index shows up as a wrong value. Points from 11
  // up would collide with the next state, so a table that long should keep a single state; with 51
  // points a week then spans at most 61 and stays clear of the next week's hundred.
  for (int w = 1; w <= 3; ++w)
    for (int s = 1; s <= states; ++s)
      for (int p = 1; p <= points; ++p) t.Verdier(p, s, 1, w) = static_cast<float>(100 * w + 10 * s + p);
  return t;
}

TEST(CouplingFilesWaterValues, OneWeekIntoTheWorkTable) {
  struct Case {
    const char* what;
    std::int32_t areas, area;  // the file written: VVERD_000.KIRO or VVERD_002.BRUV
    std::int32_t points, states, wanted_states, week;
    int status;
  };
  // The cases of 51 and 52 points lie on either side of the work table's row limit, and week 4 is
  // the first one after the table's weeks 1..3. The level mismatch has a status of its own, while
  // the other refusals share 1.
  const Case cases[] = {
      {"one-area file", 1, 0, 4, 2, 2, 2, 0},
      {"sub-area file", 3, 2, 51, 1, 1, 3, 0},
      {"states differ", 1, 0, 4, 2, 3, 2, kVannverdiNivaafeil},
      {"week outside the file", 1, 0, 4, 2, 2, 4, 1},
      {"more points than the work table", 1, 0, 52, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir(true);
    ASSERT_EQ(SkrivVannverdifil(c.areas, c.area, 1, 1, table(c.points, c.states)), 0);
    PArray<float, 2> work;
    // Three columns are enough for the largest wanted_states among the cases.
    work.allocate_extents({kMaksVannverdipunkter, 3});
    // No table value is negative, so any -7 found later marks an element the reader did not write.
    for (auto& v : work.span()) v = -7.0F;
    std::int32_t points = 0;
    testing::internal::CaptureStdout();
    const int st = LesVannverdifil(kMaksVannverdipunkter, c.wanted_states, c.week, c.area, c.areas, points, 0.5F,
                                   work);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(st, c.status) << out;
    if (c.status != 0) {
      // A refusal must come before anything is stored: the whole work table has to be untouched,
      // not just the part outside the requested states.
      for (float v : work.span()) ASSERT_EQ(v, -7.0F);
      if (c.states != c.wanted_states) {
        // The line as it stands, and right after it the two counts.
        EXPECT_NE(out.find(" Feil p} vannverdifilen - beregn vannverdier!\n The price levels do not match: the "
                           "run's price model has 3 price level(s), the water values VVERD_000.KIRO have 2: "),
                  std::string::npos)
            << out;
      }
      continue;
    }
    EXPECT_EQ(points, c.points);
    // The factor 0.5 is applied while reading: in the one-area case, week 2, state 1, point 3
    // gives 0.5 x 213 = 106.5.
    for (int s = 1; s <= c.states; ++s)
      for (int p = 1; p <= c.points; ++p)
        EXPECT_EQ(work(p, s), 0.5F * static_cast<float>(100 * c.week + 10 * s + p)) << p << " " << s;
    // A table of 51 points leaves no row behind its last point, so this look at the next row is
    // for shorter tables only.
    if (c.points < kMaksVannverdipunkter) {
      EXPECT_EQ(work(c.points + 1, 1), -7.0F);
    }
  }
  TempDir none(true);
  PArray<float, 2> work;
  work.allocate_extents({kMaksVannverdipunkter, 1});
  std::int32_t points = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(LesVannverdifil(kMaksVannverdipunkter, 1, 1, 0, 1, points, 1.0F, work), 1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find(" Feil ved }pning av vannverdifilen"), std::string::npos);
}

TEST(CouplingFilesWaterValues, LevelLineNamesBothFilesAndWhatToDo) {
  struct Case {
    std::int32_t file_levels;
    const char* model;
    std::int32_t levels;
    const char* line;
  };
  // Advice to rebuild the price model is given only when the file's level count is one a price
  // model can have: 4 levels from 2 price points, 1 level from 1. With 3 levels only new water
  // values remain. An empty model name turns into "the run's price model".
  const Case cases[] = {
      {4, "DEMO.PRISMOD", 7,
       " The price levels do not match: the price model DEMO.PRISMOD has 7 price level(s), the water values "
       "VVERD_000.KIRO have 4: build the price model again with skarvel for 2 price point(s) (4 levels), or "
       "compute water values of 7 levels."},
      {1, "", 4,
       " The price levels do not match: the run's price model has 4 price level(s), the water values "
       "VVERD_000.KIRO have 1: build the price model again with skarvel for 1 price point(s) (1 level), or "
       "compute water values of 4 levels."},
      // No price model of skarvel has 2 or 3 levels.
      {3, "A.PRISMOD", 4,
       " The price levels do not match: the price model A.PRISMOD has 4 price level(s), the water values "
       "VVERD_000.KIRO have 3: compute water values of 4 levels."},
  };
  for (const Case& c : cases) {
    // The file name is passed with trailing blanks, and the expected lines show that they are
    // trimmed.
    EXPECT_EQ(vannverdi_nivaalinje("VVERD_000.KIRO  ", c.file_levels, c.model, c.levels), c.line);
  }
}

TEST(CouplingFilesInterpolation, AtBetweenAndBeyondPoints) {
  // Five points, full (1) to empty (5): energies 100 at point 1 down to 0 at
  // point 5 in steps of 25 when emax = 100 and emin = 0.
  const std::vector<float> t = {10.0F, 20.0F, 30.0F, 40.0F, 50.0F};
  struct Case {
    const char* what;
    float x, a;
    // The value x is scaled by (a - 1) * e / d + 1, so with a = 1 the choice of d and e has no
    // effect.
    std::int32_t d, e;
    std::vector<float> table;
    float emin, result;
  };
  // A value of 25 lies midway between point 2 (energy 75) and point 3 (energy 50), hence 62.5. The
  // two cases beyond the points use emin = 10 so that a returned emin can be told from a returned
  // 0. In the flat case 30 and 30.000001 are neighbouring floats, a step too small to divide by.
  const Case cases[] = {
      {"at point 3", 30.0F, 1.0F, 1, 0, t, 0.0F, 50.0F},
      {"half way between points 2 and 3", 25.0F, 1.0F, 1, 0, t, 0.0F, 62.5F},
      {"at point 4", 40.0F, 1.0F, 1, 0, t, 0.0F, 25.0F},
      {"between 4 and 5", 45.0F, 1.0F, 1, 0, t, 0.0F, 12.5F},
      {"above the last point", 60.0F, 1.0F, 1, 0, t, 10.0F, 10.0F},
      {"below point 2: zero, not emin", 15.0F, 1.0F, 1, 0, t, 10.0F, 0.0F},
      // x' = ((2 - 1) * 2 / 4 + 1) * 20 = 30: point 3.
      {"scaled by the remaining season", 20.0F, 2.0F, 4, 2, t, 0.0F, 50.0F},
      {"flat step gives emin", 30.0F, 1.0F, 1, 0, {10.0F, 20.0F, 30.0F, 30.000001F, 50.0F}, 5.0F, 5.0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FLOAT_EQ(InterpolerVannverdi(c.x, c.table, c.a, 100.0F, c.emin, c.d, c.e, 5), c.result);
  }
}

TEST(CouplingFilesModuleValue, FirstMatchOnly) {
  const std::vector<std::int32_t> list = {5, 7, 7, 9};
  std::vector<float> values(4, 0.0F);
  // The number 7 stands twice in the list and only its first place is set; 8 is not in the list
  // and changes nothing.
  SettModulverdi(4, list, 7, 2.5F, values);
  SettModulverdi(4, list, 8, 9.0F, values);
  // With a count of 3 the search stops before the 9 in fourth place, so that value stays 0.
  SettModulverdi(3, list, 9, 9.0F, values);  // beyond the count
  EXPECT_EQ(values, (std::vector<float>{0.0F, 2.5F, 0.0F, 0.0F}));
}

}  // namespace
}  // namespace vardolin
