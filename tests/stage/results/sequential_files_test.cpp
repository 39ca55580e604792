// Tests of the sequential result files DELVOL.SEKV and PIMAG.SEKV: the
// header and weekly records byte for byte with 3 and 101 modules, the
// not-sequential and zero-period weeks, short lists, the units used, and a
// reopened pair that replaces the earlier files whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "stage/results/sequential_files.hpp"
#include "support/temp_dir.hpp"
#include "util/files/files.hpp"

namespace vardolin {
namespace {

const std::string kLead(22, ' ');

class SekvFiler : public ::testing::Test {
 protected:
  void SetUp() override { reset_files(); }
  void TearDown() override { reset_files(); }
  std::string delvol() const { return test::read_file(dir.path() / "DELVOL.SEKV"); }
  std::string pimag() const { return test::read_file(dir.path() / "PIMAG.SEKV"); }
  void open() {
    ASSERT_EQ(AapneSekvFiler(u1, u2, dir.path().string()), 0);
  }
  test::TempDir dir;
  int u1 = 0;
  int u2 = 0;
};

TEST_F(SekvFiler, ThreeModulesHeaderAndRecordsByteForByte) {
  open();
  EXPECT_EQ(u1, 101);
  EXPECT_EQ(u2, 102);
  const std::vector<std::int32_t> moduler{1, 2, 13};
  ASSERT_EQ(SkrivSekvHode(u1, moduler), 0);
  ASSERT_EQ(SkrivSekvHode(u2, moduler), 0);
  // Four rows per column, of which three are written: the columns are not
  // contiguous.
  const std::vector<real4> dv{10, 20, 30, 777, 1.5F, -2.25F, 1000.5F, 777, 0.25F, -0.75F, 1234567.5F, 777};
  const std::vector<real4> pm{5, 6, 7, 777, -1, 0, 2.5F, 777};
  const std::vector<std::int32_t> timer{3, 5};
  ASSERT_EQ(SkrivDetsimTillegg(7, 2, 3, {true, 2, timer}, u1, u2, dv, pm, 4), 0);
  ASSERT_EQ(LukkSekvFiler(), 0);

  const std::string head = kLead + "     1        2       13   \n";
  EXPECT_EQ(delvol(), head +
                          "     7    2    0    0     10.00    20.00    30.00\n"
                          "     7    2    1    3      1.50    -2.25  1000.50\n"
                          "     7    2    2    8      0.25    -0.75*********\n");
  EXPECT_EQ(pimag(), head +
                         "     7    2    1    3      5.00     6.00     7.00\n"
                         "     7    2    2    8     -1.00     0.00     2.50\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "DELVOL.SEKV.tmp"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "PIMAG.SEKV.tmp"));
}

TEST_F(SekvFiler, HundredAndOneModulesContinueOnASecondLine) {
  open();
  constexpr int n = 101;
  std::vector<std::int32_t> moduler(n);
  std::vector<real4> verdier(n);
  for (int i = 1; i <= n; ++i) {
    moduler[static_cast<std::size_t>(i - 1)] = i;
    verdier[static_cast<std::size_t>(i - 1)] = static_cast<real4>(i) + 0.25F;
  }
  ASSERT_EQ(SkrivSekvHode(u1, moduler), 0);
  const std::vector<std::int32_t> timer;
  ASSERT_EQ(SkrivDetsimTillegg(1, 1, n, {true, 0, timer}, u1, u2, verdier, {}, n), 0);
  ASSERT_EQ(LukkSekvFiler(), 0);

  char buf[32];
  std::string want = kLead;
  for (int i = 1; i <= n; ++i) {
    std::snprintf(buf, sizeof buf, "%6d   ", i);
    want += buf;
    if (i == 100) want += "\n";
  }
  want += "\n     1    1    0    0 ";
  for (int i = 1; i <= n; ++i) {
    std::snprintf(buf, sizeof buf, "%9.2f", i + 0.25);
    want += buf;
    if (i == 100) want += "\n";
  }
  want += "\n";
  EXPECT_EQ(delvol(), want);
  // The value of module 101 stands under its number: both start the line.
  EXPECT_EQ(pimag(), "");
}

TEST_F(SekvFiler, WeekNotSequentialWritesNothing) {
  open();
  const std::vector<real4> v{1, 2, 3};
  const std::vector<std::int32_t> timer{1, 2};
  EXPECT_EQ(SkrivDetsimTillegg(1, 1, 1, {false, 2, timer}, u1, u2, v, v, 1), 0);
  EXPECT_EQ(SkrivDetsimTillegg(1, 1, 1, {true, -1, timer}, u1, u2, v, v, 1), 0);
  ASSERT_EQ(LukkSekvFiler(), 0);
  EXPECT_EQ(delvol(), "");
  EXPECT_EQ(pimag(), "");
}

TEST_F(SekvFiler, ShortListsAreRefused) {
  open();
  const std::vector<real4> v{1, 2, 3, 4, 5};
  const std::vector<std::int32_t> timer{1, 2};
  // n = 2 and a = 2 need 6 values for DELVOL.
  EXPECT_EQ(SkrivDetsimTillegg(1, 1, 2, {true, 2, timer}, u1, u2, v, v, 2), kSekvForKort);
  // Fewer hours than periods.
  EXPECT_EQ(SkrivDetsimTillegg(1, 1, 1, {true, 3, timer}, u1, u2, v, v, 1), kSekvForKort);
  ASSERT_EQ(LukkSekvFiler(), 0);
  EXPECT_EQ(delvol(), "");
}

TEST_F(SekvFiler, ReopeningReplacesTheEarlierFiles) {
  open();
  const std::vector<std::int32_t> lang{1, 2, 3};
  const std::vector<real4> v{1, 2, 3, 4, 5, 6};
  const std::vector<std::int32_t> timer{168};
  ASSERT_EQ(SkrivSekvHode(u1, lang), 0);
  ASSERT_EQ(SkrivDetsimTillegg(1, 1, 3, {true, 1, timer}, u1, u2, v, v, 3), 0);
  ASSERT_EQ(LukkSekvFiler(), 0);
  const std::string first = delvol();
  ASSERT_NE(first.find("168"), std::string::npos);

  open();
  // Until the close the earlier file stands as it was.
  const std::vector<std::int32_t> kort{5};
  ASSERT_EQ(SkrivSekvHode(u1, kort), 0);
  EXPECT_EQ(delvol(), first);
  ASSERT_EQ(LukkSekvFiler(), 0);
  EXPECT_EQ(delvol(), kLead + "     5   \n");
  EXPECT_EQ(pimag(), "");
  EXPECT_EQ(LukkSekvFiler(), kSekvIkkeApen);
}

// A temporary file swapped while the files are written (for a link to a
// file outside, or for another file) is not put in place: the close fails,
// the earlier file stands as it was and the file outside keeps its bytes.
TEST_F(SekvFiler, ASwappedTemporaryFileIsNotPutInPlace) {
  const std::filesystem::path victim = dir.path() / "victim";
  test::write_file(victim, "a file outside\n");
  const std::filesystem::path tmp = dir.path() / "DELVOL.SEKV.tmp";
  struct Swap {
    const char* what;
    bool link;
  };
  for (const Swap& c : {Swap{"a link", true}, Swap{"another file", false}}) {
    SCOPED_TRACE(c.what);
    test::write_file(dir.path() / "DELVOL.SEKV", "earlier\n");
    open();
    const std::vector<std::int32_t> moduler{1};
    ASSERT_EQ(SkrivSekvHode(u1, moduler), 0);
    std::filesystem::remove(tmp);
    if (c.link) {
      std::filesystem::create_symlink(victim, tmp);
    } else {
      test::write_file(tmp, "not the run's\n");
    }
    EXPECT_NE(LukkSekvFiler(), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / "DELVOL.SEKV"));
    EXPECT_EQ(delvol(), "earlier\n");
    EXPECT_EQ(test::read_file(victim), "a file outside\n");
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
  }
}

TEST_F(SekvFiler, MissingFolderFailsWithoutUnits) {
  int a = 5;
  int b = 6;
  EXPECT_NE(AapneSekvFiler(a, b, (dir.path() / "no" / "such").string()), 0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(LukkSekvFiler(), kSekvIkkeApen);
}

}  // namespace
}  // namespace vardolin
