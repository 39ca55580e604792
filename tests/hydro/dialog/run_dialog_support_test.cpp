// Tests of the contract-table reader (two records of a direct-access file
// written byte by byte here) and of the key-file look-up.
#include "hydro/dialog/run_dialog_support.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "util/files/files.hpp"

namespace vardolin {
namespace {

constexpr int kRecordBytes = 64;
constexpr int kBase = 5;  // records base + 12 = 17 and base + 13 = 18

// One record of 32-bit little-endian words, padded to the record length.
std::string record(const std::vector<std::int32_t>& ints, const std::vector<float>& reals = {}) {
  std::string r;
  for (std::int32_t v : ints) r.append(reinterpret_cast<const char*>(&v), 4);
  for (float v : reals) r.append(reinterpret_cast<const char*>(&v), 4);
  r.resize(kRecordBytes, '\0');
  return r;
}

// Writes records base + 12 and base + 13 (records before them zero) and
// reads the table through a unit opened on the file.
Avtaletabell read_table(const test::TempDir& dir, const std::string& head, const std::string& tail) {
  std::string bytes(static_cast<std::size_t>(kRecordBytes) * (kBase + 11), '\0');
  bytes += head + tail;
  const std::string name = dir.file("contracts.dat");
  test::write_file(name, bytes);
  int length = kRecordBytes;
  const int unit = FREE_UNIT();
  EXPECT_EQ(opedir(unit, name, "OLD", "READ", length), 0);
  Avtaletabell t;
  t.AntAvtaler = 99;  // a previous content is replaced
  LesAvtaletabell(unit, 100, kBase, t);
  (void)CLOSE_UNIT(unit);
  return t;
}

TEST(ContractTable, TwoContractsOfTwoAndThreePeriods) {
  test::TempDir dir;
  // N, periods 2 and 3, numbers 41 and 42, first column 1 2 | 3 4 5.
  const std::string head = record({2, 2, 3, 41, 42, 1, 2, 3, 4, 5});
  // second column 10 20 | 30 40 50, third 6 7 | 8 9 10, fourth 0.5 1.5 | 2.5 3.5 4.5.
  const std::string tail = record({10, 20, 30, 40, 50, 6, 7, 8, 9, 10}, {0.5f, 1.5f, 2.5f, 3.5f, 4.5f});
  Avtaletabell t = read_table(dir, head, tail);
  ASSERT_EQ(t.AntAvtaler, 2);
  EXPECT_EQ(t.AntPerioder, (std::vector<std::int32_t>{2, 3}));
  EXPECT_EQ(t.Avtalenummer, (std::vector<std::int32_t>{41, 42}));
  ASSERT_EQ(t.Kolonne1.size(), 200u);
  EXPECT_EQ(Avtaletabell::ved(t.Kolonne1, 100, 2, 1), 2);
  EXPECT_EQ(Avtaletabell::ved(t.Kolonne1, 100, 1, 2), 3);
  EXPECT_EQ(Avtaletabell::ved(t.Kolonne1, 100, 3, 2), 5);
  EXPECT_EQ(Avtaletabell::ved(t.Kolonne2, 100, 2, 1), 20);
  EXPECT_EQ(Avtaletabell::ved(t.Kolonne2, 100, 3, 2), 50);
  EXPECT_EQ(Avtaletabell::ved(t.Kolonne3, 100, 1, 1), 6);
  EXPECT_EQ(Avtaletabell::ved(t.Kolonne3, 100, 1, 2), 8);
  EXPECT_FLOAT_EQ(Avtaletabell::ved(t.Kolonne4, 100, 1, 1), 0.5f);
  EXPECT_FLOAT_EQ(Avtaletabell::ved(t.Kolonne4, 100, 3, 2), 4.5f);
}

TEST(ContractTable, EmptyTables) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> head;
  };
  const Case cases[] = {
      {"no contracts", {0, 7, 7}},
      {"negative count", {-3}},
      {"a period count above W", {2, 3, 101, 41, 42}},
      {"a period count of 0", {2, 0, 1, 41, 42}},
      {"more contracts than the record holds", {1000000}},
      {"periods beyond the record", {1, 100, 41}},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    Avtaletabell t = read_table(dir, record(c.head), record({}));
    EXPECT_EQ(t.AntAvtaler, 0) << c.what;
  }
}

TEST(ContractTable, MissingSecondRecordLeavesTheTableEmpty) {
  test::TempDir dir;
  Avtaletabell t = read_table(dir, record({1, 1, 41, 1}), "");
  EXPECT_EQ(t.AntAvtaler, 0);
}

// Writes the key file and looks up `key`.
std::pair<int, std::string> look_up(const test::TempDir& dir, const std::string& text, const std::string& key) {
  const std::string name = dir.file("TFINVERS.DATA");
  test::write_file(name, text);
  std::string value = "old";
  int status = -5;
  LesNokkelverdi(name, key, value, status);
  return {status, value};
}

TEST(KeyFile, LookUps) {
  struct Case {
    const char* what;
    std::string text;
    std::string key;
    int status;
    std::string value;
  };
  const Case cases[] = {
      {"lower-case key", "other 3\njstart 17\n", "JSTART", 0, "17"},
      {"quoted text with blanks", "JSTART '17 weeks'\n", "JSTART", 0, "17"},
      {"comma separated, value cut at a slash", "JSTART,'17/52'\n", "JSTART", 0, "17"},
      {"entry continued on the next line", "JSTART\n  23\n", "JSTART", 0, "23"},
      {"key padded with blanks", "'JSTART   ' 8\n", "JSTART  ", 0, "8"},
      {"Norwegian letters upper-cased", "\xe6rlig 5\n", "\xc6RLIG", 0, "5"},
      {"key not in the file", "A 1\nB 2\n", "JSTART", 0, ""},
      {"blank text", "JSTART ' '\n", "JSTART", 0, ""},
      {"empty file", "", "JSTART", 0, ""},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    const auto [status, value] = look_up(dir, c.text, c.key);
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(value, c.value) << c.what;
  }
}

TEST(KeyFile, TenThousandEntries) {
  std::string text;
  for (int i = 1; i < 10000; ++i) text += "K" + std::to_string(i) + " " + std::to_string(i) + "\n";
  test::TempDir dir;
  // The key as the 10000th entry is still found; a 10000th entry that does
  // not match ends the search with status 1.
  auto [status, value] = look_up(dir, text + "JSTART 77\n", "JSTART");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(value, "77");
  std::tie(status, value) = look_up(dir, text + "OTHER 77\nJSTART 5\n", "JSTART");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(value, "");
}

TEST(KeyFile, MissingFileAndUnitClosed) {
  test::TempDir dir;
  std::string value = "x";
  int status = 0;
  LesNokkelverdi(dir.file("none.data"), "JSTART", value, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(value, "");
  // The unit of a successful look-up is closed again: the next free unit is
  // the same one.
  const int before = FREE_UNIT();
  (void)look_up(dir, "JSTART 1\n", "JSTART");
  EXPECT_EQ(FREE_UNIT(), before);
}

}  // namespace
}  // namespace vardolin
