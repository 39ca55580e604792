// Token reader with separators from the environment settings.
#include "util/tokens/tokens.hpp"

#include <gtest/gtest.h>

#include "config/environment/environment.hpp"
#include "market/separators/separators.hpp"
#include "support/temp_dir.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"

namespace vardolin {
namespace {

using test::ScopedEnv;
using test::TempDir;

// Reads the environment with the given separators.
class Separators {
 public:
  Separators(const char* decimal, const char* column)
      : decimal_("KWO_DESIMALTEGN", decimal), column_("KWO_KOLONNETEGN", column) {
    reset_environment();
    LesMiljo("Vardolin");
  }
  ~Separators() { reset_environment(); }

 private:
  ScopedEnv decimal_;
  ScopedEnv column_;
};

// Opens a file with the given bytes on a free unit.
int open_text(TempDir& dir, const std::string& bytes) {
  const std::string name = dir.file("tokens.txt");
  test::write_file(name, bytes);
  const int unit = FREE_UNIT();
  EXPECT_EQ(opeseq(unit, name, "OLD", "READ"), 0);
  return unit;
}

TEST(DesimalOgKolonnetegn, FromTheEnvironment) {
  const struct {
    const char* decimal;
    const char* column;
    char want_decimal;
    char want_column;
  } cases[] = {{nullptr, nullptr, '.', ';'}, {",", ";", ',', ';'}, {",", ",", ',', ';'}, {".", ",", '.', ','}};
  for (const auto& c : cases) {
    Separators env(c.decimal, c.column);
    char decimal = 0;
    char column = 0;
    DesimalOgKolonnetegn(decimal, column);
    EXPECT_EQ(decimal, c.want_decimal);
    EXPECT_EQ(column, c.want_column);
    token_separators(decimal, column);
    EXPECT_EQ(decimal, c.want_decimal);
    EXPECT_EQ(column, c.want_column);
  }
}

// A blank or a control character in the settings counts as unset.
TEST(DesimalOgKolonnetegn, ControlCharactersCountAsBlank) {
  const struct {
    const char* decimal;
    const char* column;
    char want_decimal;
    char want_column;
  } cases[] = {{"\t", "\x01", '.', ';'}, {" ", " ", '.', ';'}, {",", "\x1f", ',', ';'}, {"\r", ".", '.', '.'}};
  for (const auto& c : cases) {
    Separators env(nullptr, nullptr);
    Miljoverdier.KWO_DESIMALTEGN = c.decimal;
    Miljoverdier.KWO_KOLONNETEGN = c.column;
    char decimal = 0;
    char column = 0;
    DesimalOgKolonnetegn(decimal, column);
    EXPECT_EQ(decimal, c.want_decimal);
    EXPECT_EQ(column, c.want_column);
  }
}

TEST(TokenReader, DecimalCommaAndSkippedLines) {
  Separators env(",", ";");
  TempDir dir;
  const int unit = open_text(dir, "# comment\n\n   \n!skip me\n  1,5;2\r\nlast;x;\n");
  std::string line;
  int eof = -1;
  TOKEN_READ_LINE(unit, line, eof, "!");
  ASSERT_EQ(eof, 0);
  EXPECT_EQ(line, "1,5;2;");
  int status = -1;
  EXPECT_FLOAT_EQ(TOKEN_NEXT_REAL(line, &status), 1.5F);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(TOKEN_NEXT_INT(line, &status), 2);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(TOKEN_NEXT_INT(line, &status), -2);
  EXPECT_EQ(status, 2);
  TOKEN_READ_LINE(unit, line, eof);
  EXPECT_EQ(line, "last;x;");
  TOKEN_READ_LINE(unit, line, eof);
  EXPECT_EQ(eof, 1);
  (void)CLOSE_UNIT(unit);
}

TEST(TokenReader, EmptyAndBadFields) {
  Separators env(nullptr, nullptr);
  std::string line = "a;;3;x1;";
  TOKEN_PREPARE_LINE(line);
  std::string text;
  int length = 0;
  TOKEN_NEXT_TEXT(line, text, length);
  EXPECT_EQ(text, "a");
  EXPECT_EQ(length, 1);
  TOKEN_NEXT_TEXT(line, text, length);  // empty: the cursor stays
  EXPECT_EQ(length, 0);
  TOKEN_NEXT_TEXT(line, text, length);
  EXPECT_EQ(length, 0);
  EXPECT_FLOAT_EQ(TOKEN_NEXT_REAL(line), 0.0F);  // without status: skips the empty field
  int status = 0;
  EXPECT_FLOAT_EQ(TOKEN_NEXT_REAL(line, &status), 3.0F);
  EXPECT_FLOAT_EQ(TOKEN_NEXT_REAL(line, &status), 0.0F);
  EXPECT_EQ(status, 1);  // letters: status 1, cursor stays
  EXPECT_EQ(TOKEN_NEXT_INT(line, &status), -1);
  EXPECT_NE(status, 0);
  TOKEN_NEXT_TEXT(line, text, length);
  EXPECT_EQ(length, -1);
}

// The separators are fetched before the line is prepared, so the very first
// line read already ends with the configured one.
TEST(TokenReader, FirstLineEndsWithTheConfiguredSeparator) {
  const struct {
    const char* decimal;
    const char* column;
    const char* bytes;
    const char* prepared;
  } cases[] = {
      {nullptr, ".", "a.b\n", "a.b."},
      {nullptr, ",", "  7,x\r\n", "7,x,"},
      {",", ",", "1,5;2\n", "1,5;2;"},  // "," refused as separator: ";"
      {nullptr, ".", "a.b.\n", "a.b."},  // already ends with it
  };
  for (const auto& c : cases) {
    Separators env(c.decimal, c.column);
    reset_token_reader();
    TempDir dir;
    const int unit = open_text(dir, c.bytes);
    std::string line;
    int eof = -1;
    int length = 0;
    TOKEN_READ_LINE(unit, line, eof, {}, &length);
    EXPECT_EQ(eof, 0) << c.bytes;
    EXPECT_EQ(line, c.prepared) << c.bytes;
    EXPECT_EQ(length, static_cast<int>(std::string(c.prepared).size())) << c.bytes;
    (void)CLOSE_UNIT(unit);
  }
}

// Two separators in a row: the integer reader gives -2 with status 2 and
// moves on to the next field.
TEST(TokenReader, IntegerReaderMovesPastAnEmptyField) {
  Separators env(nullptr, nullptr);
  std::string line = "1;;3";
  TOKEN_PREPARE_LINE(line);
  const struct {
    int value;
    int status;
  } expected[] = {{1, 0}, {-2, 2}, {3, 0}, {-2, 2}};
  for (const auto& e : expected) {
    int status = -1;
    EXPECT_EQ(TOKEN_NEXT_INT(line, &status), e.value);
    EXPECT_EQ(status, e.status);
  }
}

TEST(TokenReader, Keywords) {
  Separators env(nullptr, nullptr);
  std::string line = "kutt;Indvv;KUTTX;;";
  TOKEN_PREPARE_LINE(line);
  EXPECT_EQ(TOKEN_NEXT_TEXT1000(line, "KUTT", "INDVV"), 1);
  EXPECT_EQ(TOKEN_NEXT_TEXT1000(line, "KUTT", "INDVV"), 0);
  EXPECT_EQ(TOKEN_NEXT_TEXT1000(line, "KUTT", "INDVV"), -1);
  EXPECT_EQ(TOKEN_NEXT_TEXT1000(line, "KUTT", "INDVV"), -1);
  // A field of a fixed-width writer: its trailing blanks are no part of
  // the word.
  line = "KUTT   ;indvv ;KUT ;";
  TOKEN_PREPARE_LINE(line);
  EXPECT_EQ(TOKEN_NEXT_TEXT1000(line, "KUTT", "INDVV"), 1);
  EXPECT_EQ(TOKEN_NEXT_TEXT1000(line, "KUTT", "INDVV"), 0);
  EXPECT_EQ(TOKEN_NEXT_TEXT1000(line, "KUTT", "INDVV"), -1);
}

TEST(TokenReader, ReplaceCharacterOverTheWholeText) {
  struct Case {
    std::string text;
    char from;
    char to;
    std::string want;
  };
  const Case cases[] = {
      {"1,5;2,25;  ", ',', '.', "1.5;2.25;  "},
      {"a b  c ", ' ', '_', "a_b__c_"},  // trailing blanks are part of the text
      {"no match", '#', '!', "no match"},
      {"", ';', ',', ""},
  };
  for (Case c : cases) {
    TOKEN_REPLACE_CHAR(c.text, c.from, c.to);
    EXPECT_EQ(c.text, c.want);
  }
}

TEST(TokenReader, HeaderCheckComparesNumberAndName) {
  Separators env(nullptr, nullptr);
  struct Case {
    const char* line;
    int status;
  };
  const Case cases[] = {
      {"17;Tokke;rest", 0},              // name upper-cased before the comparison
      {"  17 ;TOKKE   ;", 0},            // blanks around the number and after the name
      {"18;TOKKE;", 2},                  // another number
      {"17;TOKKEVATN;", 2},              // another name
      {"17;TOKKEXXXXXXYY;", 2},          // cut to 12 characters: TOKKEXXXXXXY
      {"000000017;TOKKE;", 0},           // nine characters are readable
      {"0000000017;TOKKE;", 1},          // ten are not
      {"x17;TOKKE;", 1},                 // no integer
      {";TOKKE;", 1},                    // empty number
      {"17;;", 1},                       // empty name
      {"17", 1},                         // no name field at all
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    TOKEN_PREPARE_LINE(line);
    testing::internal::CaptureStdout();
    const int status = TOKEN_CHECK_HEADER(line, 17, "TOKKE", "modul.dat");
    flush_unit(6);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, c.status) << c.line;
    if (c.status == 0) {
      EXPECT_EQ(out, "") << c.line;
    } else {
      EXPECT_EQ(out, " Feil i filen: modul.dat               : modul nr :17: modul :TOKKE\n") << c.line;
    }
  }
  // The header's two fields are consumed; the next read takes the field after them.
  std::string line = "17;TOKKE;42;";
  TOKEN_PREPARE_LINE(line);
  ASSERT_EQ(TOKEN_CHECK_HEADER(line, 17, "TOKKE", "modul.dat"), 0);
  int status = -1;
  EXPECT_EQ(TOKEN_NEXT_INT(line, &status), 42);
  EXPECT_EQ(status, 0);
  // A name longer than 12 characters is expected as its first 12.
  line = "3;ABCDEFGHIJKLMNOP;";
  TOKEN_PREPARE_LINE(line);
  EXPECT_EQ(TOKEN_CHECK_HEADER(line, 3, "ABCDEFGHIJKLXYZ", "f"), 0);
}

}  // namespace
}  // namespace vardolin
