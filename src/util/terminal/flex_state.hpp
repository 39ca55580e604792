// The terminal-input state shared by the answer reader, the question core and
// the prompt routines; the question-format parser and the short number form.
//
// Owner: the terminal-input layer (util/terminal). One state per process, a
// static object inside flex_state() made on first use; FLEX_CONTROL mode 0
// makes it ready, reset_flex_state() returns it to the state of a fresh
// program for tests.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace vardolin {

inline constexpr std::size_t kFlexTextLength = 340;   // type-ahead, answer, values, template
inline constexpr std::size_t kFlexLineLength = 338;   // one answer line
inline constexpr std::size_t kFlexFormatLimit = 5120;   // longest question format or keyword list
inline constexpr int kFlexMaxPending = 99;

// Terminal-input state (FLEX_STATE).
struct FlexState {
  std::string typeahead;       // answers typed but not yet taken, comma separated
  int pending = 0;             // number of pending answers
  std::string answer;          // the answer being processed
  std::string current_values;  // the caller's values as shown in the prompt
  std::string template_text;   // recall template of the line editor
  std::array<std::string, 20> path_codes{};  // codes chosen at menu levels 1..20
  int path_count = 0;          // path codes to show before the prompt
  int force = 0;               // ask even when help mode 2 would skip
  std::string limit_text;      // e.g. "Tast integer  mellom  1 og 52"
  float low = 0.0F;
  float high = 0.0F;
  // Parsed question format.
  bool count_given = false;
  int format_count = 0;
  int items = 1;               // values wanted
  int keyword_start = 1;       // 1-based position of the keyword part
  int format_length = 0;
  std::string range_marker;    // "<>" or empty
  int nkw = 0;                 // keywords of the current question
  int help_mode = 0;
  int saved_help_mode = 0;
  bool mode_saved = false;
  int display_setting = 0;
  int show_values = 0;
  int line_width = 0;          // answer column, 8..60 once initialised
  int second_width = 0;
  std::string exit_word = "EX";
  std::string last_word;       // "EXIT" after an exit word
  int input_source = 1;        // 1 standard input, 91 replay file
  int recording = 0;
  int journal_state = 0;       // -1 replay open, 0 none, 1 recording open
  int line_read_mode = 0;
  int batch = 0;
  bool answered = false;
  int prompt_kind = 0;         // 0 normal, 1 "$", 2 "$0", -1 "+"
  std::string echo_buffer;     // prompt pieces collected in echo mode
  int letter_mode = 1;
  bool template_suppress = false;
  bool environment_read = false;
  int retry_counter = 0;
  // Answer reader.
  bool end_of_input = false;   // standard input has reported its end once
  std::string question;        // the prompt of the question asked last
  int wrap_flag = 1;
  bool insert_mode = false;
  bool console_typed = false;  // the pending answers were typed at a terminal
  std::string typed_line;      // that line as typed (for a command answer)
  int menu_next = 0;           // next entry of a paged module list (0 = none)
  // A menu's own explanation, printed for "?" in place of the legal
  // answers while a FlexMenuHelp is alive (empty: none).
  std::function<void()> menu_help;
};

// The answer journal (recording or replay file) is kept on this unit.
inline constexpr int kFlexJournalUnit = 91;
// The help text file is read on this unit.
inline constexpr int kFlexHelpUnit = 92;

// The process's terminal-input state. Never fails.
FlexState& flex_state();
// Closes the journal unit and returns the state and the answer reader to
// those of a fresh program (for tests). Never fails.
void reset_flex_state();

// Parses a question format (count, range marker, keyword part) into the state.
// `capacity` is the caller's array size (1 when negative).
void FLEX_PARSE_SPEC(std::string_view format, int capacity = 1);

// Describes a question whose whole format is its keyword part: one item, no
// count, no range marker (FLEX_YESNO, FLEX_CODE and ASK_YESNO ask so).
void flex_keyword_format(std::string_view format);

// Short readable form of a 32-bit real, left-adjusted and cut to `length`
// characters (trailing blanks not kept): 1, 2.5, -2.5, 0.001, 12346, 0,
// 0.1235E+08.
std::string NUMBER_TEXT(float value, int length = 42);

// An answer or prompt text without its leading blanks and its trailing blanks
// (every code up to 32 counts as trailing blank).
std::string flex_trimmed(std::string_view text);

// Empty hooks called after every answer line and by the skipping rules.
void FLEX_HOOK();
void FLEX_FORCE_HOOK();

}  // namespace vardolin
