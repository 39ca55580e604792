// Start-up cost units: the check against a three-module watercourse with
// one pump (unknown modules, a pump entry on a module without a pump, the
// per cent of QMinProd made a fraction capped at 1, erroneous data, the
// clamped initial state, removal and moving up), the stop without
// sequential load periods, the kept status of the reading, the listing
// UC_verdi.dat and the average start-up cost line.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "restrictions/startcost/start_cost_data.hpp"
#include "support/temp_dir.hpp"

namespace vardolin {
namespace {

// Modules 10, 20, 30 at indices 1..3, in module order 3, 1, 2; pump 1
// belongs to module index 2 (module 20).
const std::vector<std::int32_t> kNumbers{10, 20, 30};
const std::vector<std::int32_t> kPumpModule{2};
const std::vector<std::int32_t> kPositions{0, 3, 1, 2};

struct Entry {
  std::int32_t module;
  bool pump;
  float cost, qmin, pmin, initial;
};

// Units sized for weeks 0..2, 2 load periods, 2 scenarios, 1 price level.
StartkostData units(const std::vector<Entry>& entries) {
  StartkostData d;
  d.AntEnheter = static_cast<std::int32_t>(entries.size());
  AllokerStartkostenheter(d, 2, 2, 1, 2, true);
  d.BrukStartkost = true;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Startkostenhet& e = d.Enheter[i];
    e.ModulNr = entries[i].module;
    e.ErPumpe = entries[i].pump;
    e.StartCost = entries[i].cost;
    e.QMinProd = entries[i].qmin;
    e.PMinProd = entries[i].pmin;
    e.InitialStart = entries[i].initial;
  }
  return d;
}

std::string check(StartkostData& d, int& status, bool sequential = true, bool master = true) {
  testing::internal::CaptureStdout();
  KontrollerStartkost(d, 3, kNumbers, 1, kPumpModule, kPositions, sequential, master, status);
  return testing::internal::GetCapturedStdout();
}

const std::string kUsing = "\n Using start-up cost on hydro power plant(s)\n\n";
const std::string kMissing = "   Module";
const std::string kMissingTail = " is assigned start-up costs, but does not exists!\n";
const std::string kWrongTail = " has erroneous start-up cost data (zero cost or zero min prod.)\n";

// One entry at a time: kept or removed, with the converted values.
struct CheckCase {
  const char* what;
  Entry entry;
  bool kept;
  std::int32_t index;     // module index, or pump index for a pump
  std::int32_t position;  // position in the module order (0 for a pump)
  float qmin_after;
  float initial_after;
  std::string lines;
};

TEST(RestrictionsStartCost, CheckTable) {
  const CheckCase cases[] = {
      {"QMinProd 150 capped", {10, false, 5, 150, 0, 1}, true, 1, 3, 1.0F, 1.0F, kUsing},
      {"QMinProd 40", {20, false, 5, 40, 0, 0}, true, 2, 1, 0.4F, 0.0F, kUsing},
      {"zero cost", {30, false, 0, 40, 0, 0}, false, 0, 0, 0.4F, 0.0F, "  Module     30" + kWrongTail},
      {"zero QMinProd with PMinProd", {30, false, 5, 0, 5, 0}, true, 3, 2, 0.0F, 0.0F, kUsing},
      {"zero QMinProd and PMinProd", {30, false, 5, 0, 0, 0}, false, 0, 0, 0.0F, 0.0F,
       "  Module     30" + kWrongTail},
      {"unknown module", {99, false, 0, 0, 0, 0}, false, 0, 0, 0.0F, 0.0F, kMissing + "    99" + kMissingTail},
      {"pump on a module without pump", {10, true, 5, 40, 0, 0}, false, 0, 0, 0.0F, 0.0F,
       kMissing + "    10" + kMissingTail},
      {"pump", {20, true, 5, 40, 0, 0.5F}, true, 1, 0, 0.4F, 0.5F, kUsing},
      {"initial state above 1", {10, false, 5, 40, 0, 2}, true, 1, 3, 0.4F, 1.0F, kUsing},
      {"initial state below 0", {10, false, 5, 40, 0, -1}, true, 1, 3, 0.4F, 0.0F, kUsing},
  };
  for (const CheckCase& c : cases) {
    StartkostData d = units({c.entry});
    int status = 0;
    const std::string out = check(d, status);
    EXPECT_EQ(status, 0) << c.what;
    EXPECT_EQ(out, c.lines) << c.what;
    EXPECT_EQ(d.BrukStartkost, c.kept) << c.what;
    EXPECT_EQ(d.AntEnheter, c.kept ? 1 : 0) << c.what;
    const Startkostenhet& e = d.enhet(1);
    EXPECT_EQ(e.Modulindeks, c.index) << c.what;
    if (!c.kept) {
      for (std::int32_t m = 1; m <= 3; ++m) EXPECT_EQ(d.Anleggsenhet(m), 0) << c.what;
      EXPECT_EQ(d.Pumpeenhet(1), 0) << c.what;
      continue;
    }
    EXPECT_EQ(e.ModulPosisjon, c.position) << c.what;
    EXPECT_FLOAT_EQ(e.QMinProd, c.qmin_after) << c.what;
    EXPECT_EQ(e.InitialStart, c.initial_after) << c.what;
    if (c.entry.pump) {
      EXPECT_EQ(d.Pumpeenhet(1), 1) << c.what;
    } else {
      EXPECT_EQ(d.Anleggsenhet(c.index), 1) << c.what;
    }
    // Week 0 of the running states carries the initial state everywhere.
    for (std::int32_t p = 1; p <= 2; ++p)
      for (std::int32_t s = 1; s <= 2; ++s) EXPECT_EQ(e.Driftstilstand(0, p, s, 1), c.initial_after) << c.what;
    EXPECT_EQ(e.Driftstilstand(1, 1, 1, 1), 0.0F) << c.what;
  }
}

TEST(RestrictionsStartCost, RemovedEntriesMoveTheRestUp) {
  // The first two are erroneous: two lines, the third moves to position 1.
  StartkostData d = units({{10, false, 0, 40, 0, 0}, {99, false, 5, 40, 0, 0}, {30, false, 7, 40, 0, 0}});
  int status = 0;
  const std::string out = check(d, status);
  EXPECT_EQ(out, "  Module     10" + kWrongTail + kMissing + "    99" + kMissingTail + kUsing);
  ASSERT_EQ(d.AntEnheter, 1);
  EXPECT_EQ(d.enhet(1).ModulNr, 30);
  EXPECT_EQ(d.enhet(1).StartCost, 7.0F);
  EXPECT_EQ(d.Anleggsenhet(1), 0);
  EXPECT_EQ(d.Anleggsenhet(2), 0);
  EXPECT_EQ(d.Anleggsenhet(3), 1);
}

TEST(RestrictionsStartCost, SwitchesAndStatus) {
  {
    // Every entry removed: off, no "Using" lines.
    StartkostData d = units({{99, false, 5, 40, 0, 0}});
    int status = 0;
    EXPECT_EQ(check(d, status), kMissing + "    99" + kMissingTail);
    EXPECT_FALSE(d.BrukStartkost);
  }
  {
    // Switched on without any unit: the "Using" lines, no units.
    StartkostData d;
    d.BrukStartkost = true;
    int status = 0;
    EXPECT_EQ(check(d, status), kUsing);
    EXPECT_TRUE(d.BrukStartkost);
    EXPECT_EQ(d.AntEnheter, 0);
  }
  {
    // Without sequential load periods the run stops; only the master prints.
    StartkostData d = units({{10, false, 5, 40, 0, 0}});
    int status = 0;
    EXPECT_EQ(check(d, status, false), "\nStart-up costs will only work with sequential time resolution\n");
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(d.BrukStartkost);
    EXPECT_EQ(d.AntEnheter, 0);
    StartkostData other = units({{10, false, 5, 40, 0, 0}});
    int status2 = 0;
    EXPECT_EQ(check(other, status2, false, false), "");
    EXPECT_EQ(status2, 1);
  }
  {
    // A failure of the reading reaches the caller through the check.
    StartkostData d = units({{10, false, 5, 40, 0, 0}});
    int status = 100;
    (void)check(d, status);
    EXPECT_EQ(status, 100);
  }
  {
    // Off: nothing but the count.
    StartkostData d = units({{10, false, 5, 40, 0, 0}});
    d.BrukStartkost = false;
    int status = 0;
    EXPECT_EQ(check(d, status), "");
    EXPECT_EQ(d.AntEnheter, 0);
  }
}

TEST(RestrictionsStartCost, VariableHandler) {
  StartkostData d = units({{10, false, 0, 0, 0, 0}});
  int status = 0;
  d.Gjeldende = 1;
  LesStartkostVariabel(d, "StartCost", "12.5", status);
  LesStartkostVariabel(d, "QMinProd", " 40 ", status);
  LesStartkostVariabel(d, "PMinProd", "3e1", status);
  LesStartkostVariabel(d, "InitialStart", "1", status);
  LesStartkostVariabel(d, "Unknown", "x", status);
  LesStartkostVariabel(d, "startcost", "99", status);  // names are compared exactly
  LesStartkostVariabel(d, "USEStartCost", ".false.", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(d.enhet(1).StartCost, 12.5F);
  EXPECT_EQ(d.enhet(1).QMinProd, 40.0F);
  EXPECT_EQ(d.enhet(1).PMinProd, 30.0F);
  EXPECT_EQ(d.enhet(1).InitialStart, 1.0F);
  EXPECT_FALSE(d.BrukStartkost);
  // Without a current entry unit values go nowhere; USEStartCost still counts.
  d.Gjeldende = 0;
  LesStartkostVariabel(d, "StartCost", "77", status);
  LesStartkostVariabel(d, "USEStartCost", "T", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(d.enhet(1).StartCost, 12.5F);
  EXPECT_TRUE(d.BrukStartkost);
  // An unreadable value gives the read status; later calls do nothing.
  d.Gjeldende = 1;
  LesStartkostVariabel(d, "StartCost", "abc", status);
  EXPECT_NE(status, 0);
  const int failed = status;
  LesStartkostVariabel(d, "StartCost", "1", status);
  EXPECT_EQ(status, failed);
  EXPECT_EQ(d.enhet(1).StartCost, 12.5F);
  int empty = 0;
  LesStartkostVariabel(d, "PMinProd", "", empty);
  EXPECT_NE(empty, 0);
}

TEST(RestrictionsStartCost, ListingAndAverage) {
  test::TempDir dir(true);
  StartkostData d = units({{10, false, 5, 40, 0, 1}});
  int status = 0;
  (void)check(d, status);
  // Weeks 1 and 2 of scenario 1 and 2 with hand-set states.
  Startkostenhet& e = d.enhet(1);
  e.Driftstilstand(1, 1, 1, 1) = 1.0F;
  e.Driftstilstand(1, 2, 1, 1) = 0.5F;
  e.Driftstilstand(2, 1, 1, 1) = 0.25F;
  e.Driftstilstand(1, 1, 2, 1) = 0.125F;
  e.Driftstilstand(2, 2, 2, 1) = 1.0F;
  d.SumStartkost = 3000.0;
  testing::internal::CaptureStdout();
  // Window weeks 40..41, two weeks of the run: both weeks listed.
  SkrivStartkostnader(d, true, 40, 41, 2, 2, 1, 10, "NOK", 40);
  const std::string out = testing::internal::GetCapturedStdout();
  // 3000 x 0.01 / (2 x 1 x 10) = 1.5
  EXPECT_EQ(out, "  Average start-up costs:               1.50 MNOK\n");
  EXPECT_EQ(test::read_file(dir.file("UC_verdi.dat")),
            "   1   1   1  40 1.000 0.500\n"
            "   1   1   1  41 0.250 0.000\n"
            "   1   1   2  40 0.125 0.000\n"
            "   1   1   2  41 0.000 1.000\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("UC_verdi.dat.tmp")));
  // The tables are released.
  EXPECT_EQ(d.AntEnheter, 0);
  EXPECT_TRUE(d.Enheter.empty());
}

TEST(RestrictionsStartCost, ListingStopsAtTheWindowEnd) {
  test::TempDir dir(true);
  StartkostData d = units({{10, false, 5, 40, 0, 0}, {20, true, 5, 40, 0, 0}});
  int status = 0;
  (void)check(d, status);
  d.enhet(2).Driftstilstand(1, 2, 1, 1) = 1.0F;
  // Two weeks in the run but the window ends at its first week.
  ASSERT_EQ(SkrivDriftstilstandFil(d, 1, 2, 1, 7, 7, 7), 0);
  EXPECT_EQ(test::read_file(dir.file("UC_verdi.dat")),
            "   1   1   1   7 0.000 0.000\n"
            "   2   1   1   7 0.000 1.000\n");
}

// The listing covers the sequential window: the line labelled w holds the
// states of run week w, for a window inside, before and past the run.
TEST(RestrictionsStartCost, ListingLinesAreTheWindowsWeeks) {
  struct Row {
    const char* what;
    std::int32_t forste, siste, kjoreuke1;
    const char* want;
  };
  const Row rows[] = {
      {"window from the run's third week", 12, 13, 10,
       "   1   1   1  12 0.000 0.750\n"
       "   1   1   1  13 0.500 0.000\n"},
      {"window that starts before the run", 8, 11, 10,
       "   1   1   1  10 1.000 0.000\n"
       "   1   1   1  11 0.000 0.250\n"},
      {"window past the run's last week", 13, 20, 10,
       "   1   1   1  13 0.500 0.000\n"
       "   1   1   1  14 0.000 1.000\n"},
      {"empty window", 0, 0, 10, ""},
  };
  for (const Row& r : rows) {
    test::TempDir dir(true);
    StartkostData d;
    d.AntEnheter = 1;
    AllokerStartkostenheter(d, 5, 1, 1, 2, true);
    d.BrukStartkost = true;
    d.enhet(1).ModulNr = 10;
    d.enhet(1).StartCost = 5.0F;
    d.enhet(1).QMinProd = 40.0F;
    int status = 0;
    (void)check(d, status);
    // Five run weeks, 10..14, each with its own states.
    PArray<float, 4>& s = d.enhet(1).Driftstilstand;
    s(1, 1, 1, 1) = 1.0F;
    s(2, 2, 1, 1) = 0.25F;
    s(3, 2, 1, 1) = 0.75F;
    s(4, 1, 1, 1) = 0.5F;
    s(5, 2, 1, 1) = 1.0F;
    ASSERT_EQ(SkrivDriftstilstandFil(d, 1, 5, 1, r.forste, r.siste, r.kjoreuke1), 0) << r.what;
    EXPECT_EQ(test::read_file(dir.file("UC_verdi.dat")), r.want) << r.what;
  }
}

TEST(RestrictionsStartCost, ListingLineHoldsAtMost168States) {
  test::TempDir dir(true);
  StartkostData d;
  d.AntEnheter = 1;
  AllokerStartkostenheter(d, 1, 1, 1, 170, true);
  d.BrukStartkost = true;
  d.enhet(1).ModulNr = 10;
  d.enhet(1).StartCost = 1.0F;
  d.enhet(1).QMinProd = 10.0F;
  int status = 0;
  (void)check(d, status);
  d.enhet(1).Driftstilstand(1, 169, 1, 1) = 1.0F;
  ASSERT_EQ(SkrivDriftstilstandFil(d, 1, 1, 1, 3, 3, 3), 0);
  std::string first = "   1   1   1   3";
  for (int p = 1; p <= 168; ++p) first += " 0.000";
  EXPECT_EQ(test::read_file(dir.file("UC_verdi.dat")), first + "\n 1.000 0.000\n");
}

TEST(RestrictionsStartCost, AverageOfTheSpecifiedCaseAndNothingWhenOff) {
  test::TempDir dir(true);
  StartkostData d;
  d.BrukStartkost = true;
  d.SumStartkost = 6000.0;
  testing::internal::CaptureStdout();
  SkrivStartkostnader(d, true, 1, 1, 2, 1, 3, 10, "EUR", 1);
  // 6000 x 0.01 / (2 x 3 x 10) = 1.00
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "  Average start-up costs:               1.00 MEUR\n");
  // On without units: an empty listing.
  EXPECT_EQ(test::read_file(dir.file("UC_verdi.dat")), "");
  EXPECT_TRUE(std::filesystem::remove(dir.file("UC_verdi.dat")));
  StartkostData off;
  off.SumStartkost = 6000.0;
  testing::internal::CaptureStdout();
  SkrivStartkostnader(off, true, 1, 1, 2, 1, 3, 10, "EUR", 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(std::filesystem::exists(dir.file("UC_verdi.dat")));
}

TEST(RestrictionsStartCost, ListingThatCannotBeWrittenIsSkipped) {
  test::TempDir dir(true);
  // A folder in the way of the temporary file.
  std::filesystem::create_directory(dir.file("UC_verdi.dat.tmp"));
  StartkostData d = units({{10, false, 5, 40, 0, 0}});
  int status = 0;
  (void)check(d, status);
  EXPECT_NE(SkrivDriftstilstandFil(d, 1, 1, 1, 1, 1, 1), 0);
  testing::internal::CaptureStdout();
  SkrivStartkostnader(d, true, 1, 1, 1, 1, 1, 1, "NOK", 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "  Average start-up costs:               0.00 MNOK\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("UC_verdi.dat")));
}

}  // namespace
}  // namespace vardolin
