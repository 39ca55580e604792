// The last file answer and whether its file could be read.
#include "util/terminal/file_answers.hpp"

#include "util/files/files.hpp"
#include "util/screen/console_sink.hpp"
#include "util/terminal/flex_state.hpp"
#include "util/text/fixed_text.hpp"

#include <filesystem>
#include <system_error>

namespace vardolin {
namespace {

struct FileAnswer {
  bool failed = false;  // the file named last could not be opened or read
  std::string file;     // its name
};

FileAnswer& last_answer() {
  static FileAnswer a;
  return a;
}

// The line of the first refused answer; empty while none was refused.
std::string& refused_line() {
  static std::string line;
  return line;
}

bool& refusal_on() {
  static bool on = false;
  return on;
}

// The question as the prompt shows it, on one line: without a leading "+"
// (no message on a bad answer) and without the "/" words that break the
// prompt into lines, blanks collapsed.
std::string shown_question(std::string_view question) {
  std::string out;
  std::string_view q = trimmed_both(question);
  if (!q.empty() && q.front() == '+') q.remove_prefix(1);
  std::size_t i = 0;
  while (i < q.size()) {
    while (i < q.size() && q[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < q.size() && q[i] != ' ') ++i;
    const std::string_view word = q.substr(start, i - start);
    if (word.empty() || word == "/") continue;
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

bool found(std::string_view file) {
  std::error_code ec;
  return std::filesystem::exists(os_path(file), ec);
}

}  // namespace

void flex_note_file_answer(std::string_view file, bool failed) {
  FileAnswer& a = last_answer();
  // In a row of failed answers the first file is named (the answers after
  // it were meant for the next questions and are read as file names), unless
  // a later file was there but could not be read while the first was not.
  if (failed && a.failed && !(found(file) && !found(a.file))) return;
  a.failed = failed;
  a.file = failed ? std::string(file) : std::string();
}

bool flex_input_ended_after_file_error(std::string& file) {
  const FileAnswer& a = last_answer();
  if (!flex_state().end_of_input || !a.failed) return false;
  file = a.file;
  return true;
}

void flex_set_refuse_batch_answers(bool on) { refusal_on() = on; }

bool flex_refuse_batch_answer(std::string_view answer, std::string_view question, std::size_t line_number) {
  FlexState& s = flex_state();
  if (!refusal_on() || s.input_source != 1 || s.end_of_input || console_input_is_terminal()) return false;
  const std::string line = "Answer refused on line " +
                           std::to_string(line_number > 0 ? line_number : console_lines_read()) +
                           " of standard input: '" + std::string(trimmed_both(answer)) + "' (question: " +
                           shown_question(question) + ")";
  console_write_line(" " + line);
  if (refused_line().empty()) refused_line() = line;
  s.typeahead = "EXIT";
  s.pending = 1;
  return true;
}

void flex_note_answers_ended(std::string_view question) {
  const FlexState& s = flex_state();
  if (!refusal_on() || s.input_source != 1 || console_input_is_terminal()) return;
  const std::string line = "Answers ended after line " + std::to_string(console_lines_read()) +
                           " of standard input before the dialog was done (question: " + shown_question(question) +
                           ")";
  console_write_line(" " + line);
  if (refused_line().empty()) refused_line() = line;
}

bool flex_refused_answer(std::string& line) {
  if (refused_line().empty()) return false;
  line = refused_line();
  return true;
}

void reset_file_answers() {
  last_answer() = FileAnswer{};
  refused_line().clear();
  refusal_on() = false;
}

}  // namespace vardolin
