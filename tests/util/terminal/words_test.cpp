// Keyword matching, the question-format grammar, the number form and the type-ahead
// routines, called directly.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "util/terminal/answer_reader.hpp"
#include "util/terminal/flex.hpp"
#include "util/terminal/flex_state.hpp"

namespace vardolin {
namespace {

// Checks the terminal-question routines by calling them directly and comparing both their results
// and the shared state they leave behind. Parsing, matching, pushing and dropping work on one
// FlexState, so an exit answer or a changed mode would carry over into the next test. The fixture
// therefore resets that state before and after each test. Within a test nothing resets it unless
// the body does, and some checks build on the calls before them.
class FlexWords : public ::testing::Test {
 protected:
  void SetUp() override { reset_flex_state(); }
  void TearDown() override { reset_flex_state(); }
};

TEST_F(FlexWords, NumberTextForms) {
  struct Case {
    float value;
    const char* text;
  };
  // Very large and very small magnitudes switch to exponent form: 9999900 is still written
  // plainly, while 12000000 becomes 0.1200E+08 and 0.00001 becomes 0.1000E-04. A value with more
  // digits than are kept is rounded, so 12345.678 gives 12346.
  const Case cases[] = {
      {1.0F, "1"},          {2.5F, "2.5"},         {-2.5F, "-2.5"},          {0.001F, "0.001"},
      {1000.0F, "1000"},    {12345.678F, "12346"}, {0.0F, "0"},              {0.00001F, "0.1000E-04"},
      {12345678.0F, "0.1235E+08"}, {12000000.0F, "0.1200E+08"}, {52.0F, "52"}, {-0.5F, "-0.5"},
      {9999900.0F, "9999900"}, {-12345678.0F, "-0.1235E+08"}, {100.0F, "100"}, {0.1F, "0.1"},
      {std::numeric_limits<float>::infinity(), "Infinity"}, {-std::numeric_limits<float>::infinity(), "-Infinity"},
  };
  for (const Case& c : cases) EXPECT_EQ(NUMBER_TEXT(c.value, 42), c.text) << c.value;
  // The second argument limits the length. 0.1235E+08 is cut to its first four characters, which
  // loses the exponent.
  EXPECT_EQ(NUMBER_TEXT(12345678.0F, 4), "0.12");
}

TEST_F(FlexWords, QuestionFormatGrammar) {
  struct Case {
    const char* format;
    int capacity;
    bool count_given;
    int items;
    const char* marker;
    int keyword_start;
  };
  // A leading number asks for that many items but is limited by the capacity: 70 with room for 10
  // gives 10. The result is at least 1, even for a count of 0 or a capacity of -1. keyword_start
  // counts from 1 and is the position just after the count and the marker, so in "70,<> ?" it is
  // 6; for "2,<>" it is 5, one past the end.
  const Case cases[] = {
      {",<> , ?", 1, false, 1, "<>", 4},
      {",<> VALG ,", 1, false, 1, "<>", 4},
      {"70,<> ?", 100, true, 70, "<>", 6},
      {"70,<> ?", 10, true, 10, "<>", 6},
      {"3, NY", 5, true, 3, "", 3},
      {" 0,<>", 5, true, 1, "<>", 6},
      {"JA NEI 1 0 ?", 1, false, 1, "", 1},
      {"UTS PRO DET KUTT ,", 1, false, 1, "", 1},
      {",", 1, false, 1, "", 1},
      {", J JA YES N NEI NO", 1, false, 1, "", 1},
      {"2,<>", -1, true, 1, "<>", 5},
  };
  for (const Case& c : cases) {
    // The parse hands its results over in the shared state, which is not reset between rows. It
    // must therefore overwrite all four fields, or the marker of one format would show up in the
    // next.
    FLEX_PARSE_SPEC(c.format, c.capacity);
    const FlexState& s = flex_state();
    EXPECT_EQ(s.count_given, c.count_given) << c.format;
    EXPECT_EQ(s.items, c.items) << c.format;
    EXPECT_EQ(s.range_marker, c.marker) << c.format;
    EXPECT_EQ(s.keyword_start, c.keyword_start) << c.format;
  }
}

TEST_F(FlexWords, UniqueAbbreviationsAndExactWordsWin) {
  struct Case {
    int type;
    const char* answer;
    const char* list;
    int expected;
  };
  // The result is the keyword's place in the list counted from 1, or -1 when nothing or more than
  // one keyword fits. A comma in the list takes a place of its own, so in ", NY NAVN SLETT" NY is
  // 2 and SLETT is 4.
  const Case cases[] = {
      {5, "N", "JA YES N NEI NO", 3},       // a whole keyword wins over NEI and NO
      {5, "NE", "JA YES N NEI NO", 4},
      {5, "ye", "JA YES N NEI NO", 2},      // lower case
      {5, "j", "JA YES N NEI NO", 1},
      {5, "N", ", NY NAVN SLETT AKKP SEKV AVSLUTT", -1},  // NY and NAVN
      {5, "NA", ", NY NAVN SLETT AKKP SEKV AVSLUTT", 3},
      {5, "NY", ", NY NAVN SLETT AKKP SEKV AVSLUTT", 2},
      {5, "AVSLUTTE", ", NY NAVN SLETT AKKP SEKV AVSLUTT", -1},  // longer than the word
      {8, "SL", ", NY NAVN SLETT", -1},     // text items take only whole keywords
      {8, "SLETT", ", NY NAVN SLETT", 4},
      {5, "", "JA YES N NEI NO", 5},        // blank answer: the number of keywords
      {5, ",", ", J JA", 1},
      {5, ",", "J JA", -1},
      {5, "^", "JA NEI", 3},
      {5, "?", "JA NEI", 0},
      {5, "//", "JA NEI", 0},
      {5, "X", "", -1},
      {5, "", "", 0},
  };
  for (const Case& c : cases) {
    // LIKTEST needs a string it may change, because some types replace the answer with the full
    // keyword.
    std::string a = c.answer;
    EXPECT_EQ(LIKTEST(c.type, a, c.list), c.expected) << c.answer << " in " << c.list;
  }
}

TEST_F(FlexWords, KeywordTypesReceiveTheFullKeyword) {
  std::string a = "y";
  EXPECT_EQ(LIKTEST(6, a, ", J JA YES N NEI NO"), 4);
  EXPECT_EQ(a, "YES");
  a = "ne";
  EXPECT_EQ(LIKTEST(5, a, ", J JA YES N NEI NO"), 6);
  EXPECT_EQ(a, "ne");  // type 5 leaves the answer as typed
}

TEST_F(FlexWords, ExitWords) {
  struct Case {
    const char* answer;
    int exit_mode;  // 0 default, -3 "EXIT" only
    bool exits;
  };
  // By default two letters of EXIT are enough. After mode -3 it takes three: "EX" is refused,
  // "exi" is accepted. Case does not matter.
  const Case cases[] = {
      {"ex", 0, true},   {"Exi", 0, true}, {"EXIT", 0, true},  {"E", 0, false},
      {"EXITS", 0, false}, {"EX", -3, false}, {"EXIT", -3, true}, {"exi", -3, true},
  };
  for (const Case& c : cases) {
    // An exit leaves pending at 20 and the exit mode stays set, so each row needs a fresh state.
    reset_flex_state();
    if (c.exit_mode != 0) FLEX_CONTROL(c.exit_mode, 0, 0);
    std::string a = c.answer;
    const int k = LIKTEST(5, a, "JA NEI");
    // The list has two keywords; an exit is reported as the place after the last one, 3.
    EXPECT_EQ(k == 3, c.exits) << c.answer;
    EXPECT_EQ(FLEX_EXIT_CODE('E') == 2, c.exits) << c.answer;
    if (c.exits) {
      EXPECT_EQ(flex_state().pending, 20);
      EXPECT_EQ(FLEX_EXIT_CODE('?'), 20);
    }
  }
}

TEST_F(FlexWords, ControlWordsMustBeWhole) {
  std::string a = "?2";
  EXPECT_EQ(LIKTEST(10, a, kFlexControlList), 5);
  EXPECT_EQ(flex_state().help_mode, 2);
  // This step relies on the help mode 2 set just above; turning the display off is what lowers it
  // to 1.
  a = ":0";
  EXPECT_EQ(LIKTEST(10, a, kFlexControlList), 7);
  EXPECT_EQ(flex_state().display_setting, 0);
  EXPECT_EQ(flex_state().help_mode, 1);  // help mode 2 becomes 1 with the display off
  a = "?";
  EXPECT_EQ(LIKTEST(10, a, kFlexControlList), 0);
  a = "EXIT";  // exit words are not control answers
  EXPECT_EQ(LIKTEST(10, a, kFlexControlList), -1);
  a = ":X";
  EXPECT_EQ(LIKTEST(10, a, kFlexControlList), -1);
}

TEST_F(FlexWords, SplitFirstAnswer) {
  struct Case {
    const char* text;
    int mode;
    const char* answer;
    int items;
  };
  // Mode 1 ends the answer at a blank or a comma, mode 2 at a comma only, so "ab cd" counts as two
  // items. Mode 3 also runs across single commas and stops at an empty field: "a,b,,c" gives
  // "a,b".
  const Case cases[] = {
      {"ab cd,12", 1, "ab", 1},   {"ab cd,12", 2, "ab cd", 2}, {"  ab cd,12", 2, "ab cd", 2},
      {",5", 2, "", 0},           {"a,b,,c", 3, "a,b", 2},     {"xyz", 1, "xyz", 1},
      {"xyz,", 3, "xyz", 1},
  };
  for (const Case& c : cases) {
    std::string t = c.text;
    const SplitAnswer r = SPLIT_FIRST_ANSWER(c.mode, t);
    EXPECT_EQ(r.answer, c.answer) << c.text << " mode " << c.mode;
    EXPECT_EQ(r.items, c.items) << c.text << " mode " << c.mode;
  }
  std::string blank = "   ";
  EXPECT_TRUE(SPLIT_FIRST_ANSWER(1, blank).blank_text);
}

TEST_F(FlexWords, LineNormalisationAndCounts) {
  struct Case {
    const char* line;
    int answers;
    const char* normalised;
  };
  // Text from "<<" on is cut away, and a comma moves left against its answer while the blanks move
  // behind it, so the kept part keeps its length. Empty fields count as answers, but a closing
  // comma starts no new one: "5," is one answer.
  const Case cases[] = {
      {"12 ,  5 <<comment", 2, "12,   5 "},
      {",,3", 3, ",,3"},
      {",,,,,", 5, ",,,,,"},
      {"   ", 0, ""},
      {"", 0, ""},
      {"a b", 2, "a b"},
      {"5,", 1, "5,"},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    EXPECT_EQ(flex_normalise_line(line).answers, c.answers) << c.line;
    // With no answers only the count is promised, so the remaining text is not compared.
    if (c.answers > 0) {
      EXPECT_EQ(line, c.normalised) << c.line;
    }
  }
  std::string t = "a b";
  EXPECT_EQ(FLEX_COUNT_ANSWERS(0, t).answers, 2);
  EXPECT_EQ(t, "a,b");
  t = "a b";
  // With -100 the whole text is one answer: its blank is kept and a comma is added at the end,
  // where mode 0 splits at the blank.
  EXPECT_EQ(FLEX_COUNT_ANSWERS(-100, t).answers, 1);
  EXPECT_EQ(t, "a b,");
}

TEST_F(FlexWords, PushDropAndLastInput) {
  // A reference to the live state, so the checks below see what each call changed.
  FlexState& s = flex_state();
  s.typeahead = "7,8";
  s.pending = 2;
  FLEX_PUSH("5");
  EXPECT_EQ(s.pending, 3);
  EXPECT_EQ(s.typeahead, "5,7,8");
  // The count and the text are both changed in place and must be passed as a pair, or they would
  // no longer agree.
  FLEX_DROP_ANSWERS(s.pending, 1, s.typeahead);
  EXPECT_EQ(s.pending, 2);
  EXPECT_EQ(s.typeahead, "7,8");
  std::string out;
  EXPECT_EQ(FLEX_LAST_INPUT(out), 2);
  EXPECT_EQ(out, "7,8");
  FLEX_DROP_ANSWERS(s.pending, 5, s.typeahead);
  EXPECT_EQ(s.pending, 0);
  EXPECT_EQ(s.typeahead, "7,8");  // left as it was: "^" stays visible to FLEX_EXIT_CODE
  // A consumed answer behind a count of 0 does not come back with a push.
  FLEX_PUSH("9");
  // With nothing pending, the old "7,8" is discarded instead of being placed behind the new
  // answer.
  EXPECT_EQ(s.typeahead, "9,");
  EXPECT_EQ(s.pending, 1);
  FLEX_CLEAR();
  EXPECT_EQ(s.pending, 0);
  EXPECT_EQ(FLEX_LAST_INPUT(out), 0);
}

TEST_F(FlexWords, NationalLettersKeepTheirCase) {
  int c = 'a';
  FLEX_UPCASE_CHAR(c);
  EXPECT_EQ(c, 'A');
  // Code 229 is a letter outside a to z and stays as it is here, whereas UPCASE of the text
  // routines turns it into 197.
  c = 229;
  FLEX_UPCASE_CHAR(c);
  EXPECT_EQ(c, 229);
  EXPECT_TRUE(FLEX_IS_NATIONAL_LETTER(155));
  EXPECT_FALSE(FLEX_IS_NATIONAL_LETTER(156));
}

TEST_F(FlexWords, OverlongQuestionFormatStopsWithErrorStatus) {
  const std::string format(5121, 'A');
  int values[1] = {0};
  int count = 1;
  FlexArgs args;
  args.ints = values;
  args.count = &count;
  // The call ends the process, so it runs in a child process and only the exit status is checked
  // here. The question routine and the matcher are tested separately, since either can be given
  // the format first.
  EXPECT_EXIT((void)IVFLEX(1, 0, args, "Tall", format), ::testing::ExitedWithCode(1),
              "");
  std::string a = "X";
  EXPECT_EXIT((void)LIKTEST(5, a, format), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace vardolin
