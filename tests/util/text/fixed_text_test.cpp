// Fixed-width text routines: blank rule, adjusting, letters, number fields.
#include "util/text/fixed_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vardolin {
namespace {

// Checks the fixed-width text routines, mostly with tables of input and expected field. A string
// stands for a field whose width is its size: the editing routines work in place and fill up with
// blanks instead of shortening it, and positions count from 1. Output variables and fields often
// start with filler, so that a value left unwritten, or a write outside the field, shows up. Text
// with control characters or national letters is built from numeric codes, which keeps embedded
// NULs and does not depend on the encoding of the source.
std::string bytes(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s.push_back(static_cast<char>(c));
  return s;
}

TEST(Trimlen, EveryCodeUpTo32IsBlank) {
  struct Case {
    std::string text;
    int used;
  };
  // Only trailing blanks are left out of the length. A NUL between letters is counted, so a, NUL,
  // b, NUL, NUL gives 3.
  const std::vector<Case> cases = {
      {"", 0},
      {"   ", 0},
      {bytes({9, 13, 0, 32, 1}), 0},
      {"ab \t\r", 2},
      {"a" + bytes({0}) + "b" + bytes({0, 0}), 3},
      {"x" + bytes({160}), 2},  // 160 is an ordinary character
      {" ~", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(TRIMLEN(c.text), c.used) << c.text;
  char field[8] = {'a', '\0', 'b', ' ', ' ', ' ', ' ', ' '};
  EXPECT_EQ(TRIMLEN(field), 3);  // the whole width, past the NUL
}

TEST(TextBounds, FirstAndLastUsedPositions) {
  struct Case {
    std::string text;
    int first, last;
  };
  // A blank text gives first = width + 1 and last = 0, so a loop from first to last does nothing:
  // six blanks give 7 and 0. A leading tab is skipped here, although LEFT_ADJUST keeps it in
  // place.
  const std::vector<Case> cases = {
      {"  ab  ", 3, 4}, {"      ", 7, 0}, {"", 1, 0}, {"\tx", 2, 2}, {"x", 1, 1}};
  for (const auto& c : cases) {
    int first = -5, last = -5;
    TEXT_BOUNDS(c.text, first, last);
    EXPECT_EQ(first, c.first) << c.text;
    EXPECT_EQ(last, c.last) << c.text;
  }
}

TEST(Adjust, LeftAndRight) {
  struct Case {
    std::string in;
    bool left;
    std::string out;
  };
  // The text moves as one block, so blanks between words survive: " a b " moved right becomes "  a
  // b".
  const std::vector<Case> cases = {
      {"  ab  ", true, "ab    "},
      {"\tab ", true, "\tab "},  // only the blank 32 counts as leading blank
      {"  a", true, "a  "},
      {"a  ", true, "a  "},      // one used character: nothing moves
      {"ab  ", false, "  ab"},
      {" a b ", false, "  a b"},
      {"abcd", false, "abcd"},
      {"    ", false, "    "},
  };
  for (auto c : cases) {
    std::string t = c.in;
    if (c.left) LEFT_ADJUST(t);
    else RIGHT_ADJUST(t);
    EXPECT_EQ(t, c.out) << "'" << c.in << "'";
  }
}

TEST(Upcase, LatinAndNorwegianLetters) {
  struct Case {
    std::string in, out;
  };
  // One call handles three sets of letter codes without being told which is in use: the 7-bit
  // forms, where } becomes ], the codes from 132 to 155, and those from 228 up. Codes that are
  // already capitals, such as 142, stay, and so does 255.
  const std::vector<Case> cases = {
      {"bl}b{r|d", "BL]B[R\\D"},
      {"a~z", "A~Z"},  // the tilde stays
      {bytes({132, 134, 145, 148, 155, 142}), bytes({142, 143, 146, 153, 157, 142})},
      {bytes({228, 229, 230, 246, 248, 255}), bytes({196, 197, 198, 214, 216, 255})},
      {"ab  cd ", "AB  CD "},
  };
  for (auto c : cases) {
    std::string t = c.in;
    UPCASE(t);
    EXPECT_EQ(t, c.out) << c.in;
  }
}

TEST(CodepageLetters, EachMode) {
  struct Case {
    std::string in;
    int mode;
    std::string out;
  };
  const std::string blaber = "Bl}b{r";
  // Mode 1 turns letters into the codes 132 to 157, mode 2 into those from 196 up, and both also
  // convert the 7-bit forms. Mode 3 has the same target as mode 2 but leaves the 7-bit forms
  // alone, since a backslash may be part of a path. Code 142 becomes 196 in mode 3 only. Text
  // already in the target codes of mode 1 passes through unchanged.
  const std::vector<Case> cases = {
      {blaber, 1, bytes({66, 108, 134, 98, 145, 114})},
      {blaber, 2, bytes({66, 108, 229, 98, 230, 114})},
      {blaber, 7, bytes({66, 108, 229, 98, 230, 114})},   // 4 or more acts as 2
      {blaber, -1, bytes({66, 108, 134, 98, 145, 114})},  // 0 or less acts as 1
      {blaber, 0, bytes({66, 108, 134, 98, 145, 114})},
      {"C:\\Data\\Bl}", 3, "C:\\Data\\Bl}"},  // mode 3 keeps the 7-bit forms
      {bytes({134, 157, 142, 196}), 3, bytes({229, 216, 196, 196})},
      {bytes({142, 196}), 1, bytes({142, 196})},  // capital A diaeresis stays
      {bytes({142, 196}), 2, bytes({142, 196})},
      {"[\\]{|}", 1, bytes({146, 157, 143, 145, 155, 134})},
      {bytes({198, 216, 197, 230, 248, 229, 214, 228, 246}), 1, bytes({146, 157, 143, 145, 155, 134, 153, 132, 148})},
      {bytes({146, 157, 143, 145, 155, 134, 153, 132, 148}), 2, bytes({198, 216, 197, 230, 248, 229, 214, 228, 246})},
      {bytes({146, 157, 143, 145, 155, 134, 153, 132, 148}), 1, bytes({146, 157, 143, 145, 155, 134, 153, 132, 148})},
  };
  for (auto c : cases) {
    // The two added blanks must survive and must not be counted in the returned length.
    std::string t = c.in + "  ";
    int len = -1;
    CODEPAGE_LETTERS(t, c.mode, len);
    EXPECT_EQ(t, c.out + "  ") << c.in << " mode " << c.mode;
    EXPECT_EQ(len, static_cast<int>(c.out.size()));
  }
}

TEST(PutInt, FieldsAndOverflow) {
  struct Case {
    int width;
    int value;
    bool zero;
    std::string field;
  };
  // A number that does not fit fills its field with stars. Zero filling has no form for a negative
  // number, so -42 gives stars even in width 5, where blank filling fits it.
  const std::vector<Case> cases = {
      {3, 1234, false, "***"}, {5, 42, true, "00042"}, {5, -42, true, "*****"}, {5, -42, false, "  -42"},
      {1, 7, false, "7"},     {2, -1, false, "-1"},    {3, 0, true, "000"},
  };
  for (const auto& c : cases) {
    // The field starts at position 2 of eight dots. One dot before it and 7 - width after it must
    // remain, which shows that nothing outside the field is written.
    std::string t(8, '.');
    if (c.zero) PUT_INT_ZERO(t, 2, c.width, c.value);
    else PUT_INT(t, 2, c.width, c.value);
    EXPECT_EQ(t, "." + c.field + std::string(static_cast<std::size_t>(7 - c.width), '.')) << c.value;
  }
}

TEST(RealToTextF3, WidthFollowsMagnitude) {
  struct Case {
    float value;
    std::string start;
  };
  // Normally two blanks come first, and a minus sign takes the place of one. A value of exactly 10
  // or 1000 still gets the width of the smaller numbers, so 1000.0 has one leading blank and
  // 1000.5 has two.
  const std::vector<Case> cases = {
      {-5.25F, " -5.250"},        {1000.0F, " 1000.000"},        {1000.5F, "  1000.500"},
      {10.0F, " 10.000"},         {10.5F, "  10.500"},            {2000000.0F, "  2000000.000"},
      {123456.0F, "  123456.000"}, {0.0F, "  0.000"},             {-99999.0F, " -99999.000"},
  };
  for (const auto& c : cases) {
    std::string t(100, 'x');
    REAL_TO_TEXT_F3(c.value, t);
    EXPECT_EQ(t.substr(0, c.start.size()), c.start) << c.value;
    // The rest of the 100 characters must have been blanked, or the x filler would count as used.
    EXPECT_EQ(TRIMLEN(t), static_cast<int>(c.start.size())) << c.value;
  }
}

TEST(IntToText, ExactWidth) {
  struct Case {
    long long value;
    bool eight;
    std::string out;
  };
  // -1000000000 needs 11 characters and the field has 10, so it becomes stars. In the eight-byte
  // routine a 14-digit value also gives stars, while one of 15 digits leaves the text as it was.
  const std::vector<Case> cases = {
      {-5, false, "-5      "},
      {0, false, "0       "},
      {-1000000000, false, "**********"},  // narrower text than the number
      {99999999999999LL, true, "**********"},
      {100000000000000LL, true, "unchanged!"},
      {-123, true, "-123      "},
  };
  for (const auto& c : cases) {
    // The expected text also sets the width: rows of 8 start as q filler, the others as the ten
    // characters an untouched field must still show.
    std::string t = c.out.size() == 8 ? std::string(8, 'q') : std::string("unchanged!");
    if (c.eight) int8_to_text(c.value, t);
    else int_to_text(static_cast<std::int32_t>(c.value), t);
    EXPECT_EQ(t, c.out) << c.value;
  }
  std::string wide(12, 'q');
  // Written as a subtraction because 2147483648 alone does not fit an int.
  int_to_text(-2147483647 - 1, wide);
  EXPECT_EQ(wide, "-2147483648 ");
  EXPECT_EQ(int_to_text20(-42), "-42                 ");
}

TEST(LogicalAndRealText, LowestBitAndFreeFormat) {
  std::string t(6, 'x');
  // Only the lowest bit decides: -1 has it set and is true, 2 has it clear and is false.
  logical_to_text(-1, t);
  EXPECT_EQ(t, "TRUE  ");
  logical_to_text(2, t);
  EXPECT_EQ(t, "FALSE ");
  std::string r(14, 'x');
  // Nine significant digits here and 17 for the double below are enough to read the same value
  // back.
  real4_to_text(1.5F, r);
  EXPECT_EQ(r, "1.50000000    ");
  std::string d(20, 'x');
  real8_to_text(-2.0, d);
  EXPECT_EQ(d, "-2.0000000000000000 ");
}

TEST(ReadNumberPrefix, IntegersAndReals) {
  struct Case {
    std::string text;
    int kind;
    int ok;
    double value;
    int used;
    int length;
    std::string after;
  };
  // The text is first moved left, and the length is that of the moved text without trailing
  // blanks. The used count tells how far the scan got, not whether it succeeded: "99999999999"
  // scans 11 characters but does not fit 32 bits, so ok is 0. A sign is accepted only at the start
  // or after an E, and a lower-case e is not an exponent. On failure the value is set to 0.
  const std::vector<Case> cases = {
      {"  12,5", 1, 1, 12, 2, 4, "12,5  "},
      {"1.5E3 x", 3, 1, 1500, 5, 7, "1.5E3 x"},
      {"-.5", 3, 1, -0.5, 3, 3, "-.5"},
      {"1e3", 3, 0, 0, 0, 3, "1e3"},
      {"1.2.3", 3, 0, 0, 0, 5, "1.2.3"},
      {"1E2.5", 3, 0, 0, 5, 5, "1E2.5"},  // scanned as a number, refused by the read
      {"E5", 3, 0, 0, 2, 2, "E5"},
      {"1E+5", 3, 1, 1e5, 4, 4, "1E+5"},
      {"1+5", 3, 0, 0, 0, 3, "1+5"},
      {"1.5", 1, 0, 0, 0, 3, "1.5"},
      {"+7", 1, 1, 7, 2, 2, "+7"},
      {"1E-2", 3, 1, 0.01, 4, 4, "1E-2"},
      {"1-2", 1, 0, 0, 0, 3, "1-2"},
      {",5", 1, 0, 0, 0, 2, ",5"},
      {"    ", 1, 0, 0, 0, 0, "    "},
      {"12", 2, 1, 0, 2, 2, "12"},  // kind 2 checks only
      {"99999999999", 1, 0, 0, 11, 11, "99999999999"},
  };
  for (const auto& c : cases) {
    std::string t = c.text;
    int ok = -1, len = -1, used = -1;
    std::int32_t iv = -1;
    float rv = -1;
    READ_NUMBER_PREFIX(c.kind, ok, t, len, iv, rv, used);
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_EQ(used, c.used) << c.text;
    EXPECT_EQ(len, c.length) << c.text;
    EXPECT_EQ(t, c.after) << c.text;
    if (c.kind == 3) EXPECT_FLOAT_EQ(rv, static_cast<float>(c.value)) << c.text;
    else EXPECT_EQ(iv, static_cast<std::int32_t>(c.value)) << c.text;
  }
}

TEST(TextToInt, FreeFormat) {
  struct Case {
    std::string text;
    int status;
    int value;
  };
  // Reading stops at a comma or blank after the number. Unlike READ_NUMBER_PREFIX, a failed read
  // leaves the value alone, so 99 remains for "x" (status 39) and for an empty text (status -1).
  const std::vector<Case> cases = {{"  42", 0, 42}, {"-7,8", 0, -7}, {"x", 39, 99}, {"", -1, 99}, {"3 4", 0, 3}};
  for (const auto& c : cases) {
    int st = -9;
    std::int32_t v = 99;
    text_to_int(c.text, st, v);
    EXPECT_EQ(st, c.status) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(SmallEdits, ReplaceSqueezeDrop) {
  std::string t = "1.5,2.5";
  DOT_TO_COMMA(t);
  EXPECT_EQ(t, "1,5,2,5");
  // The two replacements do not undo each other: the comma that was there from the start becomes a
  // dot as well.
  COMMA_TO_DOT(t);
  EXPECT_EQ(t, "1.5.2.5");
  std::string s = "a;b;c";
  // Only the first three characters are treated, so the semicolon at position 4 stays.
  semicolons_to_blanks(s, 3);
  EXPECT_EQ(s, "a b;c");

  std::string sq = std::string("a b\tc") + "   ";
  std::string work(sq.size(), 'w');
  // Blanks are removed but a tab becomes a semicolon, and the end is refilled to the old width of
  // 8.
  SQUEEZE_BLANKS(sq, work);
  EXPECT_EQ(sq, "ab;c    ");

  struct Drop {
    std::string in, pattern, out;
  };
  // Each match loses only its first character and the search then runs again: "aaa" with "aa"
  // becomes "aa", then "a". In the same way "xabab" keeps both b's.
  const std::vector<Drop> drops = {
      {"a;b;;c", ";", "abc   "},
      {"xabab", "ab", "xbb  "},
      {"a  b  ", " ", "ab    "},  // pattern of blank does not loop on the padding
      {"aaa", "aa", "a  "},
  };
  for (auto d : drops) {
    std::string x = d.in;
    DROP_CHAR(x, d.pattern);
    EXPECT_EQ(x, d.out) << d.in << " / " << d.pattern;
  }
}

TEST(ModuleSwitches, Modes) {
  // The switches outlive a single call, so the test starts from a known state. Each mode replaces
  // the one before: 1 sets only the first, 2 only the second, and 5 clears both.
  reset_module_switches();
  EXPECT_FALSE(module_switch_first());
  set_module_switches(1);
  EXPECT_TRUE(module_switch_first());
  EXPECT_FALSE(module_switch_second());
  set_module_switches(2);
  EXPECT_FALSE(module_switch_first());
  EXPECT_TRUE(module_switch_second());
  set_module_switches(5);
  EXPECT_FALSE(module_switch_first() || module_switch_second());
}

TEST(FixedWidth, PadAndCut) {
  EXPECT_EQ(fixed_width("abc", 5), "abc  ");
  EXPECT_EQ(fixed_width("abcdef", 3), "abc");
  char field[4] = {'x', 'x', 'x', 'x'};
  put_text(field, "ab");
  // put_text fills the array with blanks and leaves no closing NUL, so the length has to be given.
  EXPECT_EQ(std::string(field, 4), "ab  ");
  EXPECT_EQ(trimmed("ab \t"), "ab");
}

}  // namespace
}  // namespace vardolin
