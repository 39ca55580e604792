// General option package: one dictionary of named text values per process,
// filled from a verb's default string, the environment variable
// "DEFAULT_" + verb and the command line, with getters that read a value as
// a logical, a number, a text or a list of integers.
//
// Dictionary: 400 entries of (name of 20 characters, value, value length),
// kept sorted by name in descending order of character codes (names
// compared blank-padded); free entries have a blank name and stand last.
// A name is verb + "_" + keyword cut to 20 characters.
//
// Messages go to standard output as " #options>:" + text, on the master
// process only; every process takes the same decisions. Errors in the
// command line end the run through trace_finish with exit status 1, every
// process writing its own trace files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

inline constexpr int kOptionEntries = 400;
inline constexpr std::size_t kOptionNameLength = 20;
inline constexpr std::size_t kOptionValueLength = 4096;
inline constexpr std::size_t kCommandLength = 32768;

// The program's command-line arguments (without the program name). Until
// set, the process's own arguments are taken from the operating system.
void set_command_arguments(std::vector<std::string> arguments);
// The arguments as set, or the process's own.
std::vector<std::string> command_arguments();

// Fills the dictionary for `verb` from `defaults`, applies "DEFAULT_" + verb
// and then the lower-cased command line. Without `status` any error of the
// command line ends the run; with it, the status of the command-line parse
// is returned and the run goes on.
void options(std::string_view verb, std::string_view defaults, int* status = nullptr);

// As options, but the command text is given (not lower-cased) and the status
// is always returned.
void options_from_text(std::string_view verb, std::string_view defaults, std::string_view command, int& status);

// Tokenises `text` and stores each keyword/value pair under verb_keyword.
// mode "add" inserts new names; any other mode reports unknown names
// (status -10). With reject, text before the first option is an error
// (status -1). status gets the last non-zero status of a pair, else 0.
void parse(std::string_view verb, std::string_view text, std::string_view mode, int* status = nullptr,
           bool reject = false);

// Stores or updates one entry (see parse for the modes). status is set only
// on failure (-1 no room or lookup error, -10 unknown name).
void store(std::string_view name, std::string_view value, std::string_view mode, int& status);

// Bisection lookup over the 400 entries: position (1-based) of the name, or
// minus its insertion position when absent. status 0, or 1/2/3 for the
// errors "error 01/02/03 in bounce" (message gets the text).
void bounce(std::string_view name, int& position, int& status, std::string& message);

// Position of the name, or -1 after "*igets* variable <name> undefined".
int igets(std::string_view name);

// Value of a name, its length and status 0; an undefined name gives a blank
// value, length 0 and status -1.
void get_text(std::string_view name, std::string& value, int& length, int& status);

// Logical value of a name (-1 true, 0 false): "#N#" false; first character
// (upper-cased, leading blanks removed) T, Y or blank true; F or N false;
// ".T"/".F" true/false; anything else ends the run with the bad-logical
// messages.
std::int32_t lget(std::string_view name);
// As lget, but a value that is no logical gives no value (and no message)
// instead of ending the run.
std::optional<std::int32_t> lget_checked(std::string_view name);
void lget_into(std::string_view name, std::int32_t& flag);

// Reads the whole text as one number (blanks ignored, optional sign, point,
// E or D exponent; blanks alone give 0). A text that is no number ends the
// run with the "*string_to_dble*" messages.
double string_to_dble(std::string_view text, int& status);
float string_to_real(std::string_view text, int& status);
std::int32_t string_to_int(std::string_view text, int& status);

// A named value read as one number as string_to_dble reads it (a value that
// is no number ends the run). An undefined name gives 0 after the igets
// message; an empty value reads as 0.
double get_double(std::string_view name);
float get_real(std::string_view name);
std::int32_t get_int(std::string_view name);

// Fields of a line split at a set of delimiter characters.
struct DelimResult {
  int count = 0;                    // last field index used
  int length = 0;                   // used length of the line
  std::vector<std::string> fields;  // 1..count at [0..count-1]; empty when skipped
  std::vector<int> first;           // first and last positions (1-based), 0 when skipped
  std::vector<int> last;
};
// Splits `line` at the characters of `delimiters` into at most max_n fields.
// A delimiter takes a field index without producing a field.
DelimResult delim(std::string_view line, int max_n, std::string_view delimiters);

// Reads the value of `name` as a list of integers separated by blanks,
// commas or colons (at most 132 fields). When it holds more numbers than
// `count`, the list is replaced by them and count set; otherwise both stay.
// Empty fields (two separators in a row) are skipped. A field that is no
// number ends the run.
void get_int_list(std::int32_t& count, std::optional<std::vector<std::int32_t>>& list, std::string_view name);

// Prompt texts for the menu: parse under "?" + verb in mode "add".
void set_prompts(std::string_view verb, std::string_view text);

// Inserts a blank-valued entry at `position` (the insertion position bounce
// gave). status -1 with "*add_string* no room left to add more string
// variable names" when the 400th entry is in use, or "*add_string*
// dictionary size exceeded" for a position above 400; else 0.
void add_string(std::string_view name, int position, int& status);

// The value of a name (blank when undefined) and its length; and the value
// cut or blank-padded to `width` characters.
std::string get_string(std::string_view name, int* length = nullptr);
std::string get_string_fixed(std::string_view name, std::size_t width);
// True when the value of a name was last set by the environment's defaults
// ("DEFAULT_" + verb), the command line or the console, not by the verb's
// default string; false for an undefined name.
bool option_given(std::string_view name);

// Copies `text` into a text of `width` characters with a-z changed to A-Z
// (uppers) or A-Z to a-z (lowers); characters beyond the width are dropped
// after the message "*uppers* - input string longer than output string".
std::string uppers(std::string_view text, std::size_t width);
std::string lowers(std::string_view text, std::size_t width);

// The command-line arguments joined with one blank, cut to `width`
// characters; length gets the used length.
std::string get_command_arguments(std::size_t width, int& length);

// Writes " #options>:" + text on the master process.
void send_message(std::string_view text);
// While quiet, send_message writes nothing (a trial parse of the command
// line whose errors a later parse reports).
void set_option_messages_quiet(bool quiet);

// Interactive change of a verb's options on the console. Writes, as
// package messages, verb + " parameters are" and one numbered line per entry
// named verb + "_" + keyword (table order; the entry verb + "_?" is left
// out): the number, the keyword or, when a prompt "?" + name was set
// (set_prompts), the prompt, and the value; a prompt "#N#" hides the entry.
// Then it asks "Enter number of parameter to change(0 to finish):" until
// the answer 0:
//   a listed number: asks for the keyword (or prompt) and stores the next
//     answer line as the option's new value;
//   -keyword value ...: parsed as options in mode "no_add", with
//     " -? .false." appended (unknown keywords are reported by parse);
//   @DUMP: lists every used entry as number, name, ":" and value;
//   ?: the menu's help;
//   . or q: the program stops normally (stop_process, exit status 0);
//   any other number or text: "illegal menu choice " with the listed range.
// Answers come through the terminal input's line reader (set up here when
// it is not yet); an escape "^" or the exit word returns like 0, so an
// exhausted standard input ends the menu. An empty answer asks again.
void menu(std::string_view verb);

// The number of single-letter changes (a letter put in, left out, replaced,
// or two neighbours swapped) that turn one name into the other, letters
// compared without case.
std::size_t name_distance(std::string_view a, std::string_view b);

// Number of used entries and the name (without padding) at a position.
int option_entry_count();
std::string option_name(int position);

// Tests: empty dictionary, arguments taken from the operating system again.
void reset_options();

}  // namespace vardolin
