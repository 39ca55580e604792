// Pieces the question core's files share among themselves: console output of
// prompts (with echo mode), the type-ahead and journal helpers, the help
// routines. Not for use outside util/terminal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vardolin::flex_detail {

// The blank-separated words of a keyword list, in order.
std::vector<std::string_view> words_of(std::string_view list);

// Drops every pending answer.
void clear_typeahead();

// Pieces of console output; in echo mode they are collected and written as
// one line just before the answer is read.
class Writer {
 public:
  explicit Writer(int width) : width_(width) {}
  void piece(std::string_view text);
  void newline();
  // Writes text wrapped at the last blank before the width; "/ " ends a line.
  void wrapped(std::string_view text);
  int col() const { return col_; }

 private:
  int width_;
  int col_ = 0;
};

// Writes the echo-mode line collected so far and empties it.
void echo_flush();
// A whole line: written at once, or added to the echo-mode line.
void write_line(std::string_view text);

// --- Answer journal (flex_journal.cpp) ---

// Closes the journal unit and returns the input to standard input with
// recording off. Never fails.
void close_journal();

// Carries out a journal command (":W name", ":A name", ":R name", ":A", ":EW",
// ":ER"); `upper` is the upper-cased answer, `original` the answer as typed
// (the file name keeps its case). Returns 1 for a command carried out (the
// type-ahead is dropped), -1 for an answer that is no journal command. A file
// that cannot be opened is reported with its status code and leaves the input
// at standard input with recording off.
int journal_command(const std::string& upper, const std::string& original);

// After a wrong answer: while a replay file is read without recording, reports
// the read failure (for a normal or "+" prompt), queues "EXIT" in line-read
// mode 1 and closes the journal. Returns true when "EXIT" was queued.
bool end_failed_replay(int prompt_kind);

// --- Help (flex_help.cpp) ---

// Carries out control answer k of the control list (help and values-display
// modes, the help text file) and returns the code LIKTEST hands back for it.
int control_effect(int k);

// Shows the help text file page by page and reads the next answer line into
// the type-ahead; without a help text file nothing is shown.
void show_help_file();

}  // namespace vardolin::flex_detail
