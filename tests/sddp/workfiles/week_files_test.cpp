// Per-week work files HKORR/MAGVOL: names, the exact lines of a small file,
// every partial read, the refusals, a failed write, long week lines and the
// mean trajectory over scenarios.
#include "sddp/workfiles/week_files.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "../../support/temp_dir.hpp"

namespace vardolin {
namespace {

namespace fs = std::filesystem;

// Blanks at the end of the prefix are dropped before the underscore is added, so a prefix of
// blanks alone gives the same name as an empty one.
TEST(WeekFiles, NamesWithAndWithoutPrefix) {
  EXPECT_EQ(ukefil_navn("NY", "HKORR"), "NY_HKORR.SDDP");
  EXPECT_EQ(ukefil_navn("NY  ", "MAGVOL"), "NY_MAGVOL.SDDP");
  EXPECT_EQ(ukefil_navn("  ", "HKORR"), "HKORR.SDDP");
  EXPECT_EQ(ukefil_navn("", "MAGVOL"), "MAGVOL.SDDP");
}

TEST(WeekFiles, TwoModulesTwoWeeksLineByLine) {
  test::TempDir dir(true);
  const std::vector<std::int32_t> modules{12, 40};
  const std::vector<double> values{10.5, 3.25, 11.0, 4.0};
  ASSERT_EQ(SkrivSDDPUkefil(2, 1, 2, 0, values, modules, "", "HKORR"), 0);
  const std::string text = test::read_file(dir.file("HKORR.SDDP"));
  // The head line holds the module count, first week, last week and code. The module numbers
  // follow one per line, then one line per week with the values in module order.
  EXPECT_EQ(text,
            " 2 1 2 0\n"
            " 12\n"
            " 40\n"
            "    1    10.50000     3.25000\n"
            "    2    11.00000     4.00000\n");
  const std::string week1 = "    1    10.50000     3.25000";
  // Five columns for the week number and twelve for each value, five of them decimals: 5 + 2 * 12
  // = 29.
  EXPECT_EQ(week1.size(), 29u);
  // Output goes to a .tmp name first; after a good write only the final name may remain.
  EXPECT_FALSE(fs::exists(dir.file("HKORR.SDDP.tmp")));
}

// A file of two modules (7 and 9) for weeks first..last, value (j, w) =
// w + j/10.
void write_file(std::int32_t first, std::int32_t last, std::string_view prefix = "", std::int32_t code = 5) {
  std::vector<double> v;
  for (std::int32_t w = first; w <= last; ++w) {
    v.push_back(w + 0.1);
    v.push_back(w + 0.2);
  }
  // A failed ASSERT here leaves only this helper, not the calling test.
  ASSERT_EQ(SkrivSDDPUkefil(2, first, last, code, v, std::vector<std::int32_t>{7, 9}, prefix, "MAGVOL"), 0);
}

TEST(WeekFiles, PartialReads) {
  struct Case {
    const char* name;
    std::int32_t file_first, file_last, first, last;
    std::vector<std::int32_t> modules;
    int status;
    std::int32_t first_read, last_read, filled_last;  // weeks first..filled_last hold values
  };
  // A file may end before the wanted weeks do, but it may not begin after their start, and its
  // module list must agree in both number and order. A refused read reports 100000 and 0 as its
  // first and last week.
  const std::vector<Case> cases{
      {"file 1-30 read for 1-52", 1, 30, 1, 52, {7, 9}, 0, 1, 30, 30},
      {"file 5-30 read for 1-52", 5, 30, 1, 52, {7, 9}, 1, 100000, 0, 0},
      {"file 1-52 read for 10-20", 1, 52, 10, 20, {7, 9}, 0, 10, 20, 20},
      {"file 0-52 read for 1-52 (start line skipped)", 0, 52, 1, 52, {7, 9}, 0, 1, 52, 52},
      {"modules in another order", 1, 52, 1, 52, {9, 7}, 1, 100000, 0, 0},
      {"another module count", 1, 52, 1, 52, {7}, 1, 100000, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir(true);
    write_file(c.file_first, c.file_last);
    const auto n = static_cast<std::int32_t>(c.modules.size());
    // The -1.0 fill shows that the reader itself writes the zeros, for weeks past the end of the
    // file as well as after a refusal.
    std::vector<double> values(static_cast<std::size_t>(n * (c.last - c.first + 1)), -1.0);
    std::int32_t fr = -1, lr = -1, code = -1;
    EXPECT_EQ(LesSDDPUkefil(n, c.first, c.last, c.modules, "MAGVOL", "", fr, lr, code, values), c.status);
    EXPECT_EQ(fr, c.first_read);
    EXPECT_EQ(lr, c.last_read);
    for (std::int32_t w = c.first; w <= c.last; ++w)
      for (std::int32_t j = 0; j < n; ++j) {
        const double got = values[static_cast<std::size_t>((w - c.first) * n + j)];
        // With file 1-30 read for 1-52, week 30 gives 30.1 and 30.2 while week 31 and later give
        // 0. A filled_last of 0 expects zeros everywhere.
        const double want = w <= c.filled_last ? w + 0.1 * (j + 1) : 0.0;
        EXPECT_NEAR(got, want, 1e-9) << "week " << w << " module " << j;
      }
    if (c.status == 0) {
      EXPECT_EQ(code, 5);
    }
  }
}

TEST(WeekFiles, BrokenWeekLinesAndMissingFileGiveZeros) {
  struct Case {
    const char* name;
    std::string text;  // "" = no file
  };
  // The head is valid for the weeks and modules asked for, so the cases built on it fail in their
  // week lines.
  const std::string head = " 2 1 3 0\n 7\n 9\n";
  const std::vector<Case> cases{
      {"no file", ""},
      {"wrong week number", head + "    1  1.0  2.0\n    3  1.0  2.0\n    3  1.0  2.0\n"},
      {"file ends early in a line", head + "    1  1.0  2.0\n    2  1.0\n"},
      {"not a number", head + "    1  1.0  x\n"},
      {"header cut", " 2 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir(true);
    if (!c.text.empty()) test::write_file(dir.file("NY_MAGVOL.SDDP"), c.text);
    std::vector<double> values(6, -1.0);
    std::int32_t fr = -1, lr = -1, code = 0;
    EXPECT_EQ(LesSDDPUkefil(2, 1, 3, std::vector<std::int32_t>{7, 9}, "MAGVOL", "NY", fr, lr, code, values), 1);
    // Week 1 is well formed in two of the cases, yet its values are cleared too: a read that fails
    // midway leaves no partial data.
    EXPECT_EQ(values, std::vector<double>(6, 0.0));
    // First above last makes the range empty, so a loop over the weeks read does nothing.
    EXPECT_EQ(fr, 100000);
    EXPECT_EQ(lr, 0);
  }
}

TEST(WeekFiles, MoreThanAThousandModulesRoundTrip) {
  test::TempDir dir(true);
  // One week line is then 5 + 12 * 1203 = 14441 characters long.
  const std::int32_t n = 1203;
  std::vector<std::int32_t> modules(n);
  std::vector<double> values(2 * n);
  for (std::int32_t j = 0; j < n; ++j) {
    modules[static_cast<std::size_t>(j)] = 10000 + j;
    // Multiples of 0.5 and 0.25 are exact in binary and need at most two decimals, so the text
    // loses nothing and the vectors can be compared exactly.
    values[static_cast<std::size_t>(j)] = j * 0.5;
    values[static_cast<std::size_t>(n + j)] = -j * 0.25;
  }
  ASSERT_EQ(SkrivSDDPUkefil(n, 3, 4, 0, values, modules, "", "HKORR"), 0);
  std::vector<double> back(2 * n, -1.0);
  std::int32_t fr = 0, lr = 0, code = -1;
  ASSERT_EQ(LesSDDPUkefil(n, 3, 4, modules, "HKORR", "", fr, lr, code, back), 0);
  EXPECT_EQ(back, values);
}

TEST(WeekFiles, FailedWriteAfterTheOpenIsStatusOneAndKeepsTheOldFile) {
  test::TempDir dir(true);
  test::write_file(dir.file("HKORR.SDDP"), "old trajectory\n");
  std::vector<double> values(2 * 200, 1.0);
  struct rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // By default SIGXFSZ ends the process. When it is ignored, a write past the limit fails with an
  // error that the writer can report.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  // Only the soft limit is lowered, since a process without privileges could not raise the hard
  // limit again.
  small.rlim_cur = 1000;  // the file would need about 5 kB
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int st = SkrivSDDPUkefil(2, 1, 200, 0, values, std::vector<std::int32_t>{1, 2}, "", "HKORR");
  // The limit holds for the whole process, so it is lifted before the result is checked and other
  // files are written.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old_limit), 0);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(st, 1);
  // The old content survives because the failed output went to the .tmp file, which must also be
  // gone afterwards.
  EXPECT_EQ(test::read_file(dir.file("HKORR.SDDP")), "old trajectory\n");
  EXPECT_FALSE(fs::exists(dir.file("HKORR.SDDP.tmp")));
}

TEST(WeekFiles, FailedOpenPrintsTheNameAndStatus) {
  test::TempDir dir(true);
  // A directory under the temporary name makes the open itself fail, whatever rights the user has.
  fs::create_directory(dir.file("MAGVOL.SDDP.tmp"));
  ::testing::internal::CaptureStdout();
  const int st = SkrivSDDPUkefil(1, 1, 1, 0, std::vector<double>{1.0}, std::vector<std::int32_t>{1}, "", "MAGVOL");
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(st, 1);
  // Position 0 means the output begins with this text; the message names the final file, not the
  // temporary one.
  EXPECT_EQ(out.rfind(" Error when opening MAGVOL.SDDP", 0), 0u) << out;
  EXPECT_FALSE(fs::exists(dir.file("MAGVOL.SDDP")));
}

TEST(WeekFiles, MeanTrajectoryOverScenariosAndPriceScenarios) {
  // Two state rows, 2 scenarios, 2 price scenarios, planes 0..2 (weeks 5-6).
  PArray<double, 4> magvol;
  magvol.allocate({1, 1, 1, 0}, {2, 2, 2, 3});
  for (int t = 0; t <= 2; ++t)
    for (int p = 1; p <= 2; ++p)
      for (int s = 1; s <= 2; ++s) {
        // For t = 0 the four values are 11, 12, 21 and 22, with the sum 66 and the mean 16.5.
        magvol(1, s, p, t) = 100.0 * t + 10.0 * p + s;  // mean 100 t + 16.5
        magvol(2, s, p, t) = -1.0;                      // a row no module uses
      }
  // Weeks 5-6 need three values for the single module, as the start plane 0 comes before the two
  // weeks.
  std::vector<double> traj(3, -9.0);
  ASSERT_TRUE(AkkumulerUkeverdier(1, 5, 6, magvol, 2, 2, std::vector<std::int32_t>{1}, traj));
  EXPECT_EQ(traj, (std::vector<double>{16.5, 116.5, 216.5}));
  // Too short an output or a row outside the array: nothing written.
  std::vector<double> short_out(2, -9.0);
  EXPECT_FALSE(AkkumulerUkeverdier(1, 5, 6, magvol, 2, 2, std::vector<std::int32_t>{1}, short_out));
  // Row 3 lies outside the two state rows. The means from the good call must still stand in traj
  // after this refusal.
  EXPECT_FALSE(AkkumulerUkeverdier(1, 5, 6, magvol, 2, 2, std::vector<std::int32_t>{3}, traj));
  EXPECT_EQ(traj, (std::vector<double>{16.5, 116.5, 216.5}));
}

}  // namespace
}  // namespace vardolin
