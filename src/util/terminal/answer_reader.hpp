// Answer lines and the type-ahead: reading one answer line (line mode or the
// line editor), the end-of-input rule, the answer journal, the normalisation
// of a line into comma-separated answers, and the routines that take answers
// from the front of the type-ahead text or put text in front of it.
#pragma once

#include <string>
#include <string_view>

namespace vardolin {

// Reads one answer line into `line` (at most 338 characters) and returns the
// number of answers in it (0 for an empty line). With `count` = -1 on entry
// the number of commas is passed back in it. `answer_column` gives the
// editor its wrap room; `type_code` 1 reads without echo, above -2 the editor
// upper-cases letters (except in a line that begins with "@" or ":"). In line
// mode the line read is written back after its question, a hidden one (type
// code 1) as an empty line. Standard input exhausted: five empty answers once,
// then "EXIT" at every further reading (each with its message); the same
// rule holds for the line editor, so a run never hangs or spins at the end.
int FLEX_READ_LINE(std::string& line, int& count, int answer_column, int type_code);

// Puts the text (and a comma) in front of the pending answers.
void FLEX_PUSH(std::string_view text);
// Pending count 0, last word and type-ahead blank.
void FLEX_CLEAR();
// Copies the pending type-ahead text out and returns the pending count.
int FLEX_LAST_INPUT(std::string& text);

// First answer of a text. Modes: 1 ends at a blank or comma, 2 at a comma,
// 3 at two commas in a row. The text is left-adjusted in place.
struct SplitAnswer {
  std::string answer;      // the answer (empty for an empty answer)
  int items = 0;           // blank-or-comma items the answer spans
  int trimmed_length = 0;  // used length of the text
  int end = 0;             // position of the answer's last character (1-based)
  bool blank_text = false; // the text was all blank (answer left untouched)
};
SplitAnswer SPLIT_FIRST_ANSWER(int mode, std::string& text);

// Removes the first n items from the text and lowers the count by n (not
// below 0); when no answer remains the text is left as it is.
void FLEX_DROP_ANSWERS(int& pending, int n, std::string& text);

// Counts the answers of a text (at least one for a non-blank text). Mode -1
// keeps blanks as they are; mode -100 keeps blanks inside answers (a comma is
// appended first); any other mode turns the first separator after an answer
// into a comma.
struct AnswerCount {
  int commas = 0;
  int answers = 0;
};
AnswerCount FLEX_COUNT_ANSWERS(int mode, std::string& text);

// The editor's character source: the next character code of the current
// standard-input line, 10 once the line is used up; -1 at end of input.
int FLEX_NEXT_CHAR(int unit);
// Writes one character without line end to standard output.
void FLEX_PUT_CHAR(int unit, int code);
// True for the ten code page 865 and ten ISO 8859-1 Norwegian letter codes.
bool FLEX_IS_NATIONAL_LETTER(int code);
// Upper case by clearing bit 5, except for the national letters.
void FLEX_UPCASE_CHAR(int& code);

// Tests: forgets the editor's pending console line (reset_flex_state calls it).
void reset_answer_reader();

// Normalises a read line (comments, blanks before commas) and counts it.
AnswerCount flex_normalise_line(std::string& line);

}  // namespace vardolin
