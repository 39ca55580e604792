// Tests of the reader of "mod_ikke_i_tavo.txt", the modules left out of the
// short-term export: no file, normal files, a count above the capacity and
// unreadable lines (the report names the file and the line).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "stage/results/export_exclusion.hpp"
#include "support/temp_dir.hpp"
#include "util/files/files.hpp"

namespace vardolin {
namespace {

// Expected values are those after the call. Count and modules are preset to 7 and 9, 9, 9, so such
// values in a row mean the reader left them untouched.
struct Case {
  const char* name;
  const char* text;                   // nullptr: no file
  int status;
  std::int32_t count;
  std::vector<std::int32_t> modules;  // capacity 3
  std::vector<std::string> console;   // parts of the console output, in order
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in failures instead
// of raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ModIkkeITavo : public ::testing::TestWithParam<Case> {
 protected:
  // Called before and after each case, so file state from one case does not carry over to the
  // next.
  void SetUp() override { reset_files(); }
  void TearDown() override { reset_files(); }
};

// The braces are literal output characters and must match exactly.
const std::vector<std::string> kReport{"Feil ved lesing av modulnummer som ikke skal\n",
                                       "inng} i Tavo kuttene fra filen \"mod_ikke_i_tavo.txt\".\n",
                                       "Programmet fortsetter uten } ta bort moduler\n"};

std::vector<std::string> report_and(const std::string& detail) {
  std::vector<std::string> v = kReport;
  // Goes last because the parts are searched in order: file and line must follow the general
  // report.
  v.push_back(detail);
  return v;
}

TEST_P(ModIkkeITavo, Reads) {
  const Case& c = GetParam();
  test::TempDir dir(true);
  // An empty text still creates a file, which gives a read error; only nullptr tests the missing
  // file.
  if (c.text != nullptr) test::write_file(dir.path() / "mod_ikke_i_tavo.txt", c.text);
  std::int32_t count = 7;
  // A missing file leaves the nines, while a bad count line already yields zeros: the list is
  // cleared before the count is parsed.
  std::vector<std::int32_t> modules{9, 9, 9};
  testing::internal::CaptureStdout();
  const int status = LesModIkkeITavo(count, modules);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(count, c.count);
  EXPECT_EQ(modules, c.modules);
  std::size_t from = 0;
  for (const std::string& part : c.console) {
    const std::size_t at = out.find(part, from);
    EXPECT_NE(at, std::string::npos) << "missing: " << part << "\nin: " << out;
    // The failed expectation above does not stop the test, so npos must be kept out of the next
    // search position.
    if (at != std::string::npos) from = at + part.size();
  }
  // An empty list demands silence, not merely that nothing was checked.
  if (c.console.empty()) {
    EXPECT_EQ(out, "");
  }
}

// The first line is skipped as heading, then comes the count. An announced 5 is cut to the
// capacity 3, but -2 is returned unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModIkkeITavo,
    ::testing::Values(
        Case{"no_file", nullptr, kTavoIngenFil, 7, {9, 9, 9}, {}},
        Case{"normal", "Moduler som ikke skal med\n2\n4, 12\n", kTavoLest, 2, {4, 12, 0}, {}},
        Case{"numbers_over_lines", "tekst med blanke\n 3\n 5\n6 , 7\n", kTavoLest, 3, {5, 6, 7}, {}},
        Case{"count_zero", "x\n0\n", kTavoLest, 0, {0, 0, 0}, {}},
        Case{"count_negative", "x\n-2\n", kTavoLest, -2, {0, 0, 0}, {}},
        Case{"count_above_capacity", "x\n5\n1 2 3 4 5\n", kTavoLest, 3, {1, 2, 3},
             {"mod_ikke_i_tavo.txt: 5 module numbers announced, only the first 3 are read"}},
        Case{"count_not_a_number", "x\nabc\n", kTavoLesefeil, 7, {0, 0, 0},
             report_and("mod_ikke_i_tavo.txt: line 2")},
        Case{"module_not_a_number", "x\n2\n1 q\n", kTavoLesefeil, 2, {1, 0, 0},
             report_and("mod_ikke_i_tavo.txt: line 3")},
        Case{"too_few_numbers", "x\n3\n1 2\n", kTavoLesefeil, 3, {1, 2, 0},
             report_and("mod_ikke_i_tavo.txt: end of file")},
        Case{"empty_file", "", kTavoLesefeil, 7, {0, 0, 0}, report_and("mod_ikke_i_tavo.txt: end of file")}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace vardolin
