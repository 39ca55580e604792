// The question core of the terminal input: one question at a time (IVFLEX),
// keyword matching with unique abbreviations and control answers (LIKTEST),
// the set-up and tuning of the layer (FLEX_CONTROL) and the exit test.
#pragma once

#include <functional>

#include <span>
#include <string>
#include <string_view>

namespace vardolin {

// The caller's side of a question: the answer arrays and the count variable
// (in: the capacity; out: the number of values read). Types 6 and 7 use
// texts[0] as the caller's answer text.
struct FlexArgs {
  std::span<int> ints;
  std::span<int> ints2;
  std::span<float> reals;
  std::span<float> pair;
  std::span<std::string> texts;
  int text_length = 0;
  int* count = nullptr;
};

// Asks one question on the state prepared by a prompt routine (which has
// parsed the question format). Returns 1..NKW for a keyword (the "," keyword
// for an empty answer), NKW+1 for an escape, NKW+2 for accepted values, NKW+3
// and NKW+4 for "$0" questions, 0 for a skipped question. A question format
// above 5120 characters is a programming error and stops the program with
// exit status 1.
[[nodiscard]] int IVFLEX(int type, int start, FlexArgs& args, std::string_view prompt, std::string_view format);

// Matches an answer against a keyword list (blank-separated words) with unique
// abbreviations; an exact word always wins. Returns the keyword index, the
// number of keywords for a blank answer, NKW+1 for an escape or exit word, 0
// for a help request, -1 for no (or an ambiguous) match. For types 6 and 7 the
// full keyword is copied into `answer`. Against the control list it also
// carries out the control answers and journal commands.
[[nodiscard]] int LIKTEST(int type, std::string& answer, std::string_view list);

// Sets up and tunes the terminal input. The first call of the run reads the
// environment settings. Modes: 0 set-up with help mode a (0..2) and values
// display b (b < 0: help mode a for the next question only); -1 answer widths
// (a clamped to 8..60, 0 leaves the line width); -2 and -3 exit word "EX" or
// "EXIT"; below -3 the editor's wrap flag; 10 the help text file; 2 the note
// on abbreviations; any other positive mode an empty line. Never fails.
void FLEX_CONTROL(int mode, int a, int b);

// "E": 2 after an exit word, 1 when the type-ahead begins with "^", else 0.
// "?": pending answers. Other kinds: pending answers, but 1 when nothing is
// pending in help mode 2 before any answer.
[[nodiscard]] int FLEX_EXIT_CODE(char kind);

void FLEX_NEWLINE();
// Lists the limit text and "Lovlige koder:" with the keyword part.
void FLEX_SHOW_LEGAL(std::string_view keyword_part, std::string_view limit_text);

// Echo mode follows the live KWO_FLEX_MODE setting: prompts are collected
// and written as one whole line before the answer is read.
[[nodiscard]] bool flex_echo_mode();

// The control list of answers recognised at the first item of a question.
inline constexpr std::string_view kFlexControlList = "?0 /0 ?1 /1 ?2 /2 :0 :1 ??? ///";

// While an object of this class lives, a "?" typed at a question prints
// `explain` (the menu's own explanation) in place of the list of legal
// answers, and the question is asked again. Scopes do not nest: the
// innermost one holds until it ends, and the one before it is restored.
class FlexMenuHelp {
 public:
  explicit FlexMenuHelp(std::function<void()> explain);
  ~FlexMenuHelp();
  FlexMenuHelp(const FlexMenuHelp&) = delete;
  FlexMenuHelp& operator=(const FlexMenuHelp&) = delete;

 private:
  std::function<void()> saved_;
};

}  // namespace vardolin
