// Week penalty records: creation, standard penalties and the penalty file on
// top of them.
#include "assembly/period/week_penalties.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "support/temp_dir.hpp"
#include "util/files/files.hpp"

namespace vardolin {
namespace {

// Checks the weekly penalty records through their life: InitUkeposter creates one per week,
// FyllUkestandard fills in standard penalties, LesStraffCPAR replaces some of them from a file,
// and FrigiUkeposter empties the list. The order matters, because whatever the file does not
// mention keeps its standard value. Records are looked up by week number and penalties by kind and
// 1-based module position.
const std::vector<float> kStrMagbr = {5.0f, 9.0f};

TEST(WeekPenalties, StandardPenaltiesOfEveryKind) {
  Ukeliste list;
  InitUkeposter(list, 30, 32, 2);
  ASSERT_EQ(list.uker.size(), 3u);
  EXPECT_EQ(list(31).ukeverdi, 1.0e20f);
  EXPECT_EQ(list(31).makspris, 1.0e20f);
  FyllUkestandard(list, 30, 32, 2, 0.002f, 0.001f, kStrMagbr, 1300.0f);
  struct Expected {
    Straffart kind;
    float value;
    std::int32_t flag;
  };
  // Both modules expect 5 for CMAMAX and CSTYRBUF, the first value of kStrMagbr; its 9 appears
  // nowhere, so the vector is not indexed by module.
  const Expected table[] = {
      {Straffart::CFLOMFRAM, 0.002f, -1}, {Straffart::CFLOMBAK, 0.0f, -1}, {Straffart::CFORBFRAM, 0.001f, -1},
      {Straffart::CFORBBAK, 0.0f, -1},    {Straffart::CMAMAX, 5.0f, 0},    {Straffart::CMAMIN, 1300.0f, -1},
      {Straffart::CSTYRBUF, 5.0f, 0},     {Straffart::CQMIN, 1300.0f, -1}, {Straffart::CQFOMIN, 1300.0f, -1},
  };
  for (int w = 30; w <= 32; ++w) {
    for (const Expected& e : table) {
      for (int m = 1; m <= 2; ++m) {
        const Straffpost p = list(w)[e.kind](m);
        EXPECT_EQ(p.verdi, e.value) << w << " " << static_cast<int>(e.kind);
        EXPECT_EQ(p.energi, e.flag) << w << " " << static_cast<int>(e.kind);
      }
    }
    // Twice the 1300 passed in, replacing the 1.0e20 set at creation.
    EXPECT_EQ(list(w).makspris, 2600.0f);
  }
}

TEST(WeekPenalties, EmptyWeeksAndNoModules) {
  Ukeliste none;
  // A last week before the first gives an empty list, not an error.
  InitUkeposter(none, 40, 39, 3);
  EXPECT_TRUE(none.uker.empty());
  FyllUkestandard(none, 40, 39, 3, 1, 1, kStrMagbr, 1);  // does nothing
  Ukeliste zero;
  InitUkeposter(zero, 1, 2, 0);
  FyllUkestandard(zero, 1, 2, 0, 1, 1, kStrMagbr, 100.0f);
  // Without modules the penalty arrays are still allocated, with size 0, and the week's own price
  // is still set.
  EXPECT_TRUE(zero(2)[Straffart::CMAMAX].allocated());
  EXPECT_EQ(zero(2)[Straffart::CMAMAX].size(), 0);
  EXPECT_EQ(zero(2).makspris, 200.0f);
  FrigiUkeposter(zero);
  EXPECT_TRUE(zero.uker.empty());
}

TEST(WeekPenalties, PenaltyFileOverStandardPenalties) {
  test::TempDir dir(true);
  reset_files();
  Ukeliste list;
  InitUkeposter(list, 1, 4, 2);
  FyllUkestandard(list, 1, 4, 2, 0.002f, 0.001f, kStrMagbr, 1300.0f);
  {
    // The inner block closes the stream, so the text is on disk before it is read.
    std::ofstream f("straff.CPAR");
    f << "1\nCMAMAX 10 D\n7\n1\nCQMIN 'STRAFF/VOLUM'\n1\n3 9 0.25\n";
  }
  const std::vector<std::int32_t> modules = {3, 7};
  int status = -1;
  testing::internal::CaptureStdout();
  LesStraffCPAR(list.records(), 1, 4, 2, 0, PArray<float, 4>(), 0, 0, 0, modules, true, status);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(list(2)[Straffart::CMAMAX](1).verdi, 2610.0f);  // 2 x CTANK + 10
  EXPECT_EQ(list(2)[Straffart::CQMIN](2).verdi, 1300.0f);
  // Module number 7 is position 2 in the module list. The file's weeks 3 to 9 reach past the last
  // record, so only weeks 3 and 4 change.
  EXPECT_EQ(list(3)[Straffart::CQMIN](2).verdi, 0.25f);
  EXPECT_EQ(list(4)[Straffart::CQMIN](2).energi, 0);
  EXPECT_EQ(list(4)[Straffart::CQMIN](1).verdi, 1300.0f);
}

}  // namespace
}  // namespace vardolin
