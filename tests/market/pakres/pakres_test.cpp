// Net contract volumes from the Pakres file: a table of small files, each
// with its header line, volume lines and what the reader must give (status,
// weeks with data, stored values and the error box), plus the file lookup.
#include "market/pakres/pakres.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace vardolin::test {
namespace {

// A volume line: a 42-character label, then the separator and the values
// as given (column 43 onward).
std::string volume(const std::string& from43) {
  std::string label = "Netto salg/kjop";
  // Padding to exactly 42 characters puts the first character of from43 in column 43, where the
  // reader expects the separator. A longer or shorter label would shift every value.
  label.resize(42, ' ');
  return label + from43;
}

void write_pakres(const std::string& path, const std::vector<std::string>& from17, int text_lines = 16) {
  std::ofstream out(path);
  for (int i = 1; i <= text_lines; ++i) out << "tekstlinje " << i << "\n";
  for (const std::string& line : from17) out << line << "\n";
}

// One file and its expected result. The values are checked on failure too, because values read
// before an error stay in the array. A row with status 1 must name a box line; rows with status 0
// leave it null.
struct Case {
  const char* what;
  std::vector<std::string> lines;  // line 17 onward
  int type;
  int nLP;
  int first_sim;
  int last_sim;
  int status;
  int first;  // expected weeks with data (status 0 only)
  int last;
  std::vector<std::pair<int, float>> values;  // week, value of load period 1
  const char* box;                            // a line the box must hold
};

// The expected weeks are those of the file, not of the simulation: a run over week 51 alone still
// reports 50 to 52. They are cut at the limit of 1309, so a header ending in 1310 gives 1309 and
// its value 9.0 is dropped. The table is a function-local static, built once at the first call, so
// the returned reference stays valid.
const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"two load periods fail before the file is looked at",
       {"Uke   ;1;2;", volume(";1.0;2.0;")}, 2, 2, 1, 2, 1, 0, 0, {},
       "  Antall prisavsnitt er  2 i TOLVAGRIP"},
      {"header ending 52 and a separator with blanks after it",
       {"Uke   ;50;51;52; ", volume(";1.5;2.5;3.5;")}, 2, 1, 50, 52, 0, 50, 52,
       {{50, 1.5F}, {51, 2.5F}, {52, 3.5F}, {49, 0.0F}, {53, 0.0F}}, nullptr},
      {"text after the last separator is ignored",
       {"Uke   ;50;51;52;xyz", volume(";1.5;2.5;3.5;")}, 4, 1, 51, 51, 0, 50, 52,
       {{50, 1.5F}, {51, 2.5F}, {52, 3.5F}}, nullptr},
      {"a single week field is a week-order failure",
       {"Uke   ;5;", volume(";1.0;")}, 2, 1, 5, 5, 1, 0, 0, {},
       "  Startuke=     5  Sluttuke=     5"},
      {"final week above the limit: counted but not stored",
       {"Uke   ;1308;1309;1310;", volume(";7.0;8.0;9.0;")}, 2, 1, 1308, 1309, 0, 1308, 1309,
       {{1308, 7.0F}, {1309, 8.0F}}, nullptr},
      {"initial week above the limit",
       {"Uke   ;1310;1311;", volume(";7.0;8.0;")}, 2, 1, 1310, 1311, 1, 0, 0, {},
       "  St|rste sluttuke som kan brukes i TOLVAGRIP er     : 1309"},
      {"comma decimals with semicolon separators",
       {"Uke   ;1;2;", volume(";12,5;13,0;")}, 2, 1, 1, 2, 0, 1, 2, {{1, 12.5F}, {2, 13.0F}}, nullptr},
      {"comma separators with point decimals",
       {"Uke   ,1,2,", volume(",12.5,13.0,")}, 2, 1, 1, 2, 0, 1, 2, {{1, 12.5F}, {2, 13.0F}}, nullptr},
      {"comma separators need a point before the first separator",
       {"Uke   ,1,2,", volume(",12,13.5,")}, 2, 1, 1, 2, 1, 0, 0, {},
       "  Antall uker stemmer ikke med start- og sluttuke"},
      {"no decimal sign before the first separator",
       {"Uke   ;1;2;", volume(";12;13;")}, 2, 1, 1, 2, 1, 0, 0, {}, "  Finner ikke desimalskilletegn"},
      {"separator missing in column 43",
       {"Uke   ;1;2;", volume(" 1.0;2.0;")}, 2, 1, 1, 2, 1, 0, 0, {},
       "  (Mengde salg/ kj|p p} faste kontrakter)"},
      {"a missing last separator loses the last value",
       {"Uke   ;1;2;", volume(";1.5;2.5")}, 2, 1, 1, 2, 1, 0, 0, {{1, 1.5F}, {2, 0.0F}},
       "  Antall uker stemmer ikke med start- og sluttuke"},
      {"type 1 reads line 19",
       {"Uke   ;1;2;", volume(";1.0;2.0;"), volume(";-3.0;-4.0;")}, 1, 1, 1, 2, 0, 1, 2,
       {{1, -3.0F}, {2, -4.0F}}, nullptr},
      {"type 2 reads line 18",
       {"Uke   ;1;2;", volume(";1.0;2.0;"), volume(";-3.0;-4.0;")}, 2, 1, 1, 2, 0, 1, 2,
       {{1, 1.0F}, {2, 2.0F}}, nullptr},
      {"empty header line",
       {"", volume(";1.0;")}, 2, 1, 1, 1, 1, 0, 0, {}, "  fra Pakto. (ukenr)"},
      {"header week that is not a number",
       {"Uke   ;1;x2;", volume(";1.0;2.0;")}, 2, 1, 1, 1, 1, 0, 0, {}, "  fra Pakto. (ukenr)"},
      {"column 7 is not the separator",
       {"Uke    1;2;", volume(";1.0;2.0;")}, 2, 1, 1, 2, 1, 0, 0, {}, "  fra Pakto. (ukenr)"},
      {"an empty volume field",
       {"Uke   ;1;2;3;", volume(";1.0;;3.0;")}, 2, 1, 1, 3, 1, 0, 0, {{1, 1.0F}, {2, 0.0F}},
       "  Antall uker stemmer ikke med start- og sluttuke"},
      {"a volume field that is not a number",
       {"Uke   ;1;2;", volume(";1.0;abc;")}, 2, 1, 1, 2, 1, 0, 0, {{1, 1.0F}},
       "  Antall uker stemmer ikke med start- og sluttuke"},
      {"a simulation week outside the file's weeks",
       {"Uke   ;10;20;", volume(";1.0;")}, 2, 1, 5, 20, 1, 0, 0, {},
       "  Startuke for simuleringer i TOLVAGRIP er   5"},
  };
  return table;
}

TEST(LesNettoAvtalevolum, Table) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    TempDir dir(true);
    write_pakres(dir.file("Pakres.sdv"), c.lines);
    // One week more than the limit of 1309, so that a value wrongly stored for week 1310 lands
    // inside the array and is noticed. The -99 shows whether the reader clears the array itself,
    // which it must do even when it refuses two load periods.
    std::vector<float> work(static_cast<std::size_t>(c.nLP) * 1310, -99.0F);
    std::int32_t first = -1;
    std::int32_t last = -1;
    ::testing::internal::CaptureStdout();
    // The name has leading blanks and no extension, and still has to lead to Pakres.sdv in the
    // working directory.
    const int status = LesNettoAvtalevolum(168, 1309, c.first_sim, c.last_sim, c.nLP, 52, c.type, first, last,
                                           "  Pakres", work);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(first, c.first);
      EXPECT_EQ(last, c.last);
      EXPECT_EQ(out, "");
    } else {
      // On failure the caller's week numbers must be left untouched, so the starting -1 has to
      // survive.
      EXPECT_EQ(first, -1);
      EXPECT_EQ(last, -1);
      ASSERT_NE(c.box, nullptr);
      // The newlines on both sides demand a whole line, so a box line with extra text or different
      // indentation does not match.
      EXPECT_NE(out.find(std::string("\n") + c.box + "\n"), std::string::npos) << out;
      // Searching backwards from position 0 can match only at the very start, so this checks that
      // the output begins with the frame of the error box.
      EXPECT_EQ(out.rfind("\n\n  ******************FEIL************FEIL********************\n", 0), 0u) << out;
    }
    // The whole array is zeroed first; only the listed weeks hold values.
    float listed = 0.0F;
    for (const auto& [week, value] : c.values) {
      // Load periods vary fastest within a week, so load period 1 of a week lies at nLP * (week -
      // 1). With one load period, week 50 is element 49.
      EXPECT_FLOAT_EQ(work[static_cast<std::size_t>(c.nLP * (week - 1))], value) << "week " << week;
      listed += value;
    }
    float total = 0.0F;
    for (float v : work) total += v;
    // Comparing sums catches values in weeks the row does not list. In the row ending at week 1310
    // the sum must be 7 + 8 = 15; a stored 9 would make it 24. The figures are small binary
    // fractions, so the sums are exact.
    EXPECT_FLOAT_EQ(total, listed);
  }
}

TEST(LesNettoAvtalevolum, MissingFileAndShortFile) {
  TempDir dir(true);
  std::vector<float> work(1310, 0.0F);
  std::int32_t first = 0;
  std::int32_t last = 0;
  ::testing::internal::CaptureStdout();
  // The folder is still empty, so the lookup fails under every name it tries. The message shows
  // the requested name padded with blanks to a fixed width.
  EXPECT_EQ(LesNettoAvtalevolum(168, 1309, 1, 2, 1, 52, 2, first, last, "Pakres", work), 1);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("  Finner ikke fila \"Pakres              \" med netto Kontraktvolum\n"), std::string::npos)
      << out;

  // Fewer than 16 text lines: the line failure, its second line unindented.
  std::ofstream(dir.file("kort.csv")) << "a\nb\nc\n";
  ::testing::internal::CaptureStdout();
  // The temporary stream above was closed at the end of its statement, so the three lines are on
  // disk before the reader opens the file.
  EXPECT_EQ(LesNettoAvtalevolum(168, 1309, 1, 2, 1, 52, 2, first, last, "kort.csv", work), 1);
  out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("\nfra Pakto. (linje 1-11\n"), std::string::npos) << out;
}

TEST(LesNettoAvtalevolum, ReadOnlyFileIsRead) {
  TempDir dir(true);
  write_pakres(dir.file("Pakres.csv"), {"Uke   ;1;2;", volume(";0,25;0,75;")});
  // This replaces all permission bits, so an ordinary user can no longer open the file for
  // writing, and a reader that asked for read and write access would fail. A superuser bypasses
  // the bits, and the test then proves less.
  std::filesystem::permissions(dir.file("Pakres.csv"), std::filesystem::perms::owner_read);
  std::vector<float> work(1310, 0.0F);
  std::int32_t first = 0;
  std::int32_t last = 0;
  ASSERT_EQ(LesNettoAvtalevolum(168, 1309, 1, 2, 1, 52, 4, first, last, "Pakres.csv", work), 0);
  // The field 0,25 uses a decimal comma, which is possible because the separator in column 43 is a
  // semicolon.
  EXPECT_FLOAT_EQ(work[0], 0.25F);
  EXPECT_FLOAT_EQ(work[1], 0.75F);
}

TEST(LesNettoAvtalevolum, ShortWorkArrayKeepsOnlyItsWeeks) {
  TempDir dir(true);
  write_pakres(dir.file("Pakres.sdv"), {"Uke   ;1;2;3;4;", volume(";1.0;2.0;3.0;4.0;")});
  std::vector<float> work(2, 0.0F);  // two weeks only
  std::int32_t first = 0;
  std::int32_t last = 0;
  ASSERT_EQ(LesNettoAvtalevolum(168, 1309, 1, 4, 1, 2, 2, first, last, "Pakres", work), 0);
  // The last week describes the file and not what was stored: weeks 3 and 4 are counted, but have
  // no room in the array and are dropped without an error. A caller must bound its index by the
  // array length, not by this number.
  EXPECT_EQ(last, 4);
  EXPECT_FLOAT_EQ(work[0], 1.0F);
  EXPECT_FLOAT_EQ(work[1], 2.0F);
}

}  // namespace
}  // namespace vardolin::test
