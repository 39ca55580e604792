// Restriction file of the one-reservoir model: the written bytes, the round
// trip over n weeks (equal to 4 decimals), a blank watercourse name, a short
// file, week numbers that are not checked, a failing watercourse reader, the
// file always in the working directory, the area reader's step and the
// deletion of the files without a shell.
#include "market/onereservoir/emar_file.hpp"

#include "support/temp_dir.hpp"
#include "util/files/files.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace vardolin {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

// A stand-in for the watercourse reader: week w gets limits made from w,
// with fractions that need all four decimals; counts its calls.
struct FakeReader {
  int calls = 0;
  // Returned only after the tables and totals have been filled, so a failing call also hands back
  // plausible numbers and the code under test has to go by the status alone.
  int status = 0;
  std::string seen_name;
  std::int32_t seen_years = 0;
  // The closure holds this and not a copy, so the FakeReader must outlive the returned reader. In
  // return, the count and the arguments seen can be checked on the same object after the call.
  Enmaggrenseleser bind() {
    return [this](std::string& name, std::int32_t weeks, std::int32_t years, std::span<float> max_res,
                  std::span<float> min_res, std::span<float> max_prod, std::span<float> min_prod, float& total_res,
                  float& total_prod) {
      ++calls;
      seen_name = name;
      seen_years = years;
      for (std::int32_t w = 1; w <= weeks; ++w) {
        const auto i = static_cast<std::size_t>(w - 1);
        max_res[i] = 1000.0F + 12.3456F * static_cast<float>(w);
        min_res[i] = 0.0001F * static_cast<float>(w);
        max_prod[i] = 345.6789F - static_cast<float>(w);
        min_prod[i] = 5.5F;
      }
      total_res = 2345.75F;
      total_prod = 456.125F;
      return status;
    };
  }
};

// Receives what the file reader stores. The limits start at -9 and the totals at -1, values that
// no file in these tests contains, so an entry the reader never reached can be told from one it
// read.
struct Tables {
  std::vector<float> max_res, min_res, max_prod, min_prod;
  float total_res = -1.0F;
  float total_prod = -1.0F;
  explicit Tables(std::size_t n) : max_res(n, -9.0F), min_res(n, -9.0F), max_prod(n, -9.0F), min_prod(n, -9.0F) {}
  // Takes the name of the watercourse description, not of the restriction file; the reader derives
  // the .EMAR name itself. n must not exceed the length given to the constructor, since the four
  // vectors are passed as they are.
  int read(std::int32_t n, std::string_view watercourse) {
    return LesEnmagRestriksjoner(n, watercourse, total_res, total_prod, max_res, min_res, max_prod, min_prod);
  }
};

class EmarFile : public ::testing::Test {
 protected:
  // GoogleTest calls TearDown before it destroys the fixture's members, so the file state is reset
  // while the temporary folder still exists.
  void TearDown() override { reset_files(); }
  TempDir dir{true};
};

// Folders are cut at either kind of slash and trailing blanks are dropped. Only the last extension
// is replaced, so A.B.DETD keeps its inner dot, and a leading dot does not start an extension, so
// .DETD gets .EMAR appended. When no bare name is left the result is empty, not ".EMAR".
TEST(EnmagFilnavn, BareNameWithExtensionEmarInTheWorkingDirectory) {
  const std::pair<const char*, const char*> cases[] = {
      {"VASSDRAG.DETD", "VASSDRAG.EMAR"},   {"VASSDRAG", "VASSDRAG.EMAR"},
      {"data\\VASSDRAG.DETD", "VASSDRAG.EMAR"}, {"/data/sett/VASSDRAG.DETD", "VASSDRAG.EMAR"},
      {"VASSDRAG.DETD   ", "VASSDRAG.EMAR"},  {"C:\\data\\VASSDRAG.DETD", "VASSDRAG.EMAR"},
      {"A.B.DETD", "A.B.EMAR"},  {".DETD", ".DETD.EMAR"}, {"   ", ""}, {"data\\", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(EnmagFilnavn(in), out) << in;
}

// Week 1 gives 1000 + 12.3456 = 1012.3456 and 345.6789 - 1 = 344.6789. The total line has the two
// totals in the maximum columns and zeros in the minimum columns. Two weeks with three years is
// deliberately uneven: it shows that the year count is handed on and not worked out from the
// weeks.
TEST_F(EmarFile, WrittenBytes) {
  FakeReader reader;
  ASSERT_EQ(SkrivEnmagRestriksjoner(2, 3, "VASS.DETD", "VASS.EMAR", reader.bind()), 0);
  EXPECT_EQ(reader.calls, 1);
  EXPECT_EQ(reader.seen_name, "VASS.DETD");
  EXPECT_EQ(reader.seen_years, 3);
  EXPECT_EQ(read_file(dir.file("VASS.EMAR")),
            " 'Uke ','Maks.mag. (GWh)','Min.mag. (GWh) ','Maks.prod. (MW)','Min.prod. (MW)'\n"
            " 'Tot ',        2345.7500,           0.0000,         456.1250,           0.0000,\n"
            "      1,        1012.3456,           0.0001,         344.6789,           5.5000,\n"
            "      2,        1024.6912,           0.0002,         343.6789,           5.5000,\n");
  // The output goes through a .tmp name, which must be gone once the call has succeeded.
  EXPECT_FALSE(std::filesystem::exists(dir.file("VASS.EMAR.tmp")));
}

TEST_F(EmarFile, RoundTripOverNWeeksIsEqualToFourDecimals) {
  const std::int32_t n = 156;
  FakeReader reader;
  ASSERT_EQ(SkrivEnmagRestriksjoner(n, 3, "VASS.DETD", EnmagFilnavn("VASS.DETD"), reader.bind()), 0);
  Tables t(n);
  ASSERT_EQ(t.read(n, "VASS.DETD"), 0);
  EXPECT_NEAR(t.total_res, 2345.75F, 0.5e-4);
  EXPECT_NEAR(t.total_prod, 456.125F, 0.5e-4);
  for (std::int32_t w = 1; w <= n; ++w) {
    const auto i = static_cast<std::size_t>(w - 1);
    // At week 156 this is 2925.9136, where neighbouring floats lie about 0.00024 apart. Half a
    // unit of the fourth decimal would therefore be too strict alone, and the tolerance gets a
    // part that grows with the value, about 0.00034 in total here.
    const float max_res = 1000.0F + 12.3456F * static_cast<float>(w);
    // F17.4 keeps 4 decimals; single precision holds about 7 digits of
    // the larger values.
    EXPECT_NEAR(t.max_res[i], max_res, 0.5e-4 + 1e-7 * max_res) << w;
    EXPECT_NEAR(t.min_res[i], 0.0001F * static_cast<float>(w), 0.5e-4) << w;
    EXPECT_NEAR(t.max_prod[i], 345.6789F - static_cast<float>(w), 0.5e-4 + 1e-7 * 345.0) << w;
    EXPECT_NEAR(t.min_prod[i], 5.5F, 0.5e-4) << w;
  }
}

TEST_F(EmarFile, BlankWatercourseNameWritesNothing) {
  FakeReader reader;
  // A blank name counts as success, so status 0 from the writer does not prove that a file exists.
  EXPECT_EQ(SkrivEnmagRestriksjoner(52, 1, "   ", "X.EMAR", reader.bind()), 0);
  EXPECT_EQ(reader.calls, 0);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(EmarFile, AFailingWatercourseReaderPassesItsStatusAndLeavesNoFile) {
  FakeReader reader;
  reader.status = 4;
  // The reader's 4 comes back unchanged instead of being turned into a general 1. The empty folder
  // checked next rules out a leftover temporary file as well as a finished one.
  EXPECT_EQ(SkrivEnmagRestriksjoner(52, 1, "VASS.DETD", "VASS.EMAR", reader.bind()), 4);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(EmarFile, AShortFileFailsAtItsFirstMissingLine) {
  FakeReader reader;
  ASSERT_EQ(SkrivEnmagRestriksjoner(3, 1, "VASS.DETD", "VASS.EMAR", reader.bind()), 0);
  Tables t(5);
  ::testing::internal::CaptureStdout();
  // The reported line counts week lines, not lines of the file: three weeks were written, so week
  // 4 is the first one missing, although it would be the sixth line of the file.
  EXPECT_EQ(t.read(5, "VASS.DETD"), 1);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "\n Feil ved lesing av resultatfil for Enmagasin restrikasjoner. \n Navn: VASS.EMAR\n Linje:    4\n\n");
  // The weeks read before the failure keep their values.
  EXPECT_NEAR(t.max_res[2], 1037.0368F, 1e-3);
  // Week 4 still has its starting value, so a failed read leaves the tables partly filled and they
  // must not be used without checking the status.
  EXPECT_EQ(t.max_res[3], -9.0F);
}

TEST_F(EmarFile, HeadLinesAndOpenFailures) {
  Tables t(2);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(t.read(2, "NONE.DETD"), 1);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "\n Feil ved }pning av resultatfil for Enmagasin restrikasjoner. \n Navn: NONE.EMAR\n\n");
  // The x stands where the third number of the total line belongs, and that is what fails. The
  // shortened title line is not the cause, since other tests here read files with a single title
  // successfully.
  write_file(dir.file("KORT.EMAR"), " 'Uke ','Maks.mag. (GWh)'\n 'Tot ', 1.0, 0.0, x, 0.0,\n");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(t.read(2, "KORT.DETD"), 1);
  out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "\n Feil ved lesing av resultatfil for Enmagasin restrikasjoner. \n F/rste linje med /vre grenser.\n"
            " Navn: KORT.EMAR\n\n");
}

TEST_F(EmarFile, ABlankWatercourseNameHasNoFileToRead) {
  Tables t(1);
  ::testing::internal::CaptureStdout();
  // Unlike the writer, which accepts a blank name with status 0, the reader fails on it: the
  // derived file name is empty and cannot be opened.
  EXPECT_EQ(t.read(1, "  "), 1);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "\n Feil ved }pning av resultatfil for Enmagasin restrikasjoner. \n Navn: \n\n");
}

// Both lines carry week 9, yet they fill weeks 1 and 2, because the position in the file decides.
// The numbers are also narrower than the writer's columns, so values are split at the commas and
// not by width.
TEST_F(EmarFile, WeekNumbersInTheFileAreNotChecked) {
  write_file(dir.file("HAND.EMAR"),
             " 'Uke ','Maks.mag. (GWh)','Min.mag. (GWh) ','Maks.prod. (MW)','Min.prod. (MW)'\n"
             " 'Tot ', 100.0, 0.0, 50.0, 0.0,\n"
             "   9, 10.0, 1.0, 20.0, 2.0,\n"
             "   9, 11.0, 1.5, 21.0, 2.5,\n");
  Tables t(2);
  ASSERT_EQ(t.read(2, "HAND.DETD"), 0);
  EXPECT_EQ(t.total_res, 100.0F);
  EXPECT_EQ(t.total_prod, 50.0F);
  EXPECT_EQ(t.max_res, (std::vector<float>{10.0F, 11.0F}));
  EXPECT_EQ(t.min_prod, (std::vector<float>{2.0F, 2.5F}));
}

TEST_F(EmarFile, AWatercourseInAnotherFolderUsesTheFileOfTheWorkingDirectory) {
  // A stale file beside the watercourse description is never read.
  std::filesystem::create_directory(dir.path() / "sett");
  // The 999 values differ from everything FakeReader produces, so reading this file by mistake
  // would show in the checks below.
  write_file(dir.path() / "sett" / "VASS.EMAR",
             " 'Uke '\n 'Tot ', 999.0, 0.0, 999.0, 0.0,\n   1, 999.0, 999.0, 999.0, 999.0,\n");
  FakeReader reader;
  float total_res = 0.0F;
  float total_prod = 0.0F;
  Tables t(1);
  ASSERT_EQ(HentEnmagRestriksjoner(1, 1, "sett/VASS.DETD", reader.bind(), total_res, total_prod, t.max_res, t.min_res,
                                   t.max_prod, t.min_prod),
            0);
  EXPECT_EQ(reader.calls, 1);
  // The folder is dropped only for the restriction file. The watercourse reader gets the full
  // name, which it needs to find the description.
  EXPECT_EQ(reader.seen_name, "sett/VASS.DETD");
  EXPECT_TRUE(std::filesystem::exists(dir.file("VASS.EMAR")));
  EXPECT_NEAR(total_res, 2345.75F, 1e-3);
  EXPECT_NEAR(t.max_res[0], 1012.3456F, 1e-3);
  ASSERT_EQ(t.read(1, "sett\\VASS.DETD"), 0);
  EXPECT_NEAR(t.max_res[0], 1012.3456F, 1e-3);
}

TEST_F(EmarFile, AnExistingFileIsUsedUnchanged) {
  // No VASS.DETD exists here, so the presence of the restriction file is enough to skip the
  // watercourse reader. To have limits derived anew, the old file has to be deleted first.
  write_file(dir.file("VASS.EMAR"), " 'Uke '\n 'Tot ', 7.0, 0.0, 8.0, 0.0,\n   1, 1.0, 2.0, 3.0, 4.0,\n");
  FakeReader reader;
  float total_res = 0.0F;
  float total_prod = 0.0F;
  Tables t(1);
  ASSERT_EQ(HentEnmagRestriksjoner(1, 1, "VASS.DETD", reader.bind(), total_res, total_prod, t.max_res, t.min_res,
                                   t.max_prod, t.min_prod),
            0);
  EXPECT_EQ(reader.calls, 0);
  EXPECT_EQ(total_res, 7.0F);
  EXPECT_EQ(total_prod, 8.0F);
  EXPECT_EQ(t.min_prod[0], 4.0F);
}

// The extension is matched without regard to case and must be the last one, so b.emar goes and
// C.EMAR.txt stays. Subfolders are not searched.
TEST_F(EmarFile, DeletionRemovesOnlyRegularEmarFilesOfTheWorkingDirectory) {
  for (const char* name : {"A.EMAR", "b.emar", "C.EMAR.txt", "D.DETD"}) write_file(dir.file(name), "x\n");
  std::filesystem::create_directory(dir.path() / "MAPPE.EMAR");
  std::filesystem::create_directory(dir.path() / "under");
  write_file(dir.path() / "under" / "E.EMAR", "x\n");
  // The link points to a regular file, and std::filesystem::is_regular_file follows links. The
  // link therefore survives only if its own type is examined, not that of its target.
  std::filesystem::create_symlink(dir.path() / "under" / "E.EMAR", dir.path() / "LINK.EMAR");
  EXPECT_EQ(SlettEnmagFiler(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("A.EMAR")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("b.emar")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("C.EMAR.txt")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("D.DETD")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "MAPPE.EMAR"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "under" / "E.EMAR"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "LINK.EMAR"));
  // Nothing else is created (no log files of a shell command).
  EXPECT_FALSE(std::filesystem::exists(dir.file("Talvex_delete.out")));
}

}  // namespace
}  // namespace vardolin
