// Tests of the ENMIN reader: the table rules (zeros before the first week,
// weeks outside the table, yearly repetition) and every failure status with
// its message, on small files in a temporary folder.
#include "hydro/onereservoir/enmin.hpp"
#include "har_text.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/environment/environment.hpp"
#include "support/temp_dir.hpp"

namespace vardolin {
namespace {

using test::TempDir;
using test::write_file;

// Sets the global switch for one scope and puts the old value back in the destructor, so a row
// cannot affect later tests. The old value is saved in the initialiser list, which runs before the
// body overwrites the switch.
struct Tillegg {
  explicit Tillegg(std::int32_t v) : gammel(Miljobrytere.Tilleggsbryter) { Miljobrytere.Tilleggsbryter = v; }
  ~Tillegg() { Miljobrytere.Tilleggsbryter = gammel; }
  std::int32_t gammel;
};

using test::har;

// Builds the file text: the number of weeks, then one "week, value" line for each. With weeks 1 to
// 52 and 10 + w it starts "52", "1, 11.000000". Other rows separate with blanks, so both forms are
// covered.
std::string uker(int fra, int til, float (*verdi)(int)) {
  std::string s = std::to_string(til - fra + 1) + "\n";
  for (int w = fra; w <= til; ++w) s += std::to_string(w) + ", " + std::to_string(verdi(w)) + "\n";
  return s;
}

// A row without sjekk is a failure row, for which the loop checks that the table is untouched.
struct EnminTilfelle {
  const char* navn;
  const char* fil;  // nullptr: no file
  std::string innhold;
  int N;
  std::int32_t tillegg;
  int status;
  std::vector<std::string> med;
  std::function<void(const std::vector<float>&)> sjekk;
};

TEST(LesEnminFil, TableRulesAndFailures) {
  // Status 1 stands for a missing file, 3 for a count that is unreadable or below 1, and 4 for a
  // bad value. In the row with week 9 and N = 4, that week is skipped and weeks 3 and 4 keep their
  // starting -1.
  const std::vector<EnminTilfelle> tilfeller = {
      {"missing, quiet", nullptr, "", 52, 0, 1, {}, nullptr},
      {"missing, warning", nullptr, "", 52, -1, 1,
       {" WARNING: SYSTEM.ENMIN file does not exist. Will use default values instead.\n"}, nullptr},
      {"52 weeks fill 156", "SYSTEM.ENMIN", uker(1, 52, [](int w) { return 10.0f + w; }), 156, -1, 0,
       {" WARNING: Reading ENMIN values from file: SYSTEM.ENMIN\n"},
       [](const std::vector<float>& t) {
         for (int w = 1; w <= 156; ++w) EXPECT_FLOAT_EQ(t[static_cast<std::size_t>(w - 1)], 10.0f + ((w - 1) % 52 + 1)) << w;
       }},
      {"first week 3", "SYSTEM.ENMIN", "2\n3 7.5\n4 8\n", 4, 0, 0, {},
       [](const std::vector<float>& t) { EXPECT_EQ(t, (std::vector<float>{0, 0, 7.5f, 8})); }},
      {"week above N skipped, twice takes last", "SYSTEM.ENMIN", "4\n1 1\n2 2\n2 5\n9 9\n", 4, 0, 0, {},
       [](const std::vector<float>& t) { EXPECT_EQ(t, (std::vector<float>{1, 5, -1, -1})); }},
      {"text for the count", "SYSTEM.ENMIN", "tretten\n1 1\n", 52, 0, 3,
       {" ERROR: Failed to read number of weeks from ENMIN file: SYSTEM.ENMIN\n"}, nullptr},
      {"bad value on line 7", "SYSTEM.ENMIN", "8\n1 1\n2 2\n3 3\n4 4\n5 5\n6 x6\n7 7\n8 8\n", 52, 0, 4,
       {" ERROR: Failed to read ENMIN value for week number", " 6 ", "SYSTEM.ENMIN"}, nullptr},
      {"n = 0", "SYSTEM.ENMIN", "0\n", 52, 0, 3, {"number of weeks"}, nullptr},
      {"n = -2", "SYSTEM.ENMIN", "-2\n1 4\n", 52, 0, 3, {"number of weeks"}, nullptr},
  };
  for (const EnminTilfelle& c : tilfeller) {
    SCOPED_TRACE(c.navn);
    // A new folder for each row keeps the missing-file rows from finding a file written by another
    // row.
    TempDir dir(true);
    if (c.fil != nullptr) write_file(dir.path() / c.fil, c.innhold);
    Tillegg t(c.tillegg);
    // The start value -1 differs from the 0 that the reader stores before the first week of the
    // file, so written and untouched weeks can be told apart.
    std::vector<float> tabell(static_cast<std::size_t>(c.N), -1.0f);
    ::testing::internal::CaptureStdout();
    const int status = LesEnminFil("SYSTEM", c.N, tabell);
    const std::string ut = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, c.status);
    for (const auto& m : c.med) EXPECT_TRUE(har(ut, m)) << m << "\n" << ut;
    if (c.tillegg == 0) {
      EXPECT_FALSE(har(ut, "WARNING")) << ut;
    }
    if (c.sjekk) {
      c.sjekk(tabell);
    } else if (status != 0) {
      // In the bad-value row five good weeks come before the fault, so the reader must not store
      // anything in the table until the whole file has been read.
      EXPECT_EQ(tabell, std::vector<float>(static_cast<std::size_t>(c.N), -1.0f));  // untouched
    }
  }
}

TEST(LesEnminFil, LongNameIsCutAt18Characters) {
  TempDir dir(true);
  // "ABCDEFGHIJKL.ENMIN" is exactly 18 characters; a 13-letter name loses
  // the last letter of its extension.
  write_file(dir.path() / "ABCDEFGHIJKL.ENMIN", "1\n1 3\n");
  write_file(dir.path() / "ABCDEFGHIJKLM.ENMI", "1\n1 4\n");
  // The files hold different values, 3 and 4, so the table shows which one was opened.
  std::vector<float> t(1, 0.0f);
  EXPECT_EQ(LesEnminFil("ABCDEFGHIJKL", 1, t), 0);
  EXPECT_FLOAT_EQ(t[0], 3.0f);
  EXPECT_EQ(LesEnminFil("ABCDEFGHIJKLM", 1, t), 0);
  EXPECT_FLOAT_EQ(t[0], 4.0f);
}

}  // namespace
}  // namespace vardolin
