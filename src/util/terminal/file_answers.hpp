// Answers that name a file: whether the file named last could be opened and
// read. A dialog whose answers run dry while that file is still in error
// has not been answered; the caller must not end the run as a success.
// Owner: this module (one record per process); reset_flex_state() clears it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vardolin {

// Records how the file `file` named in the last file answer fared: `failed`
// true when it could not be opened or read (the asking routine has reported
// it), false when it could. In a row of failures the first file stays the
// one to name, unless a later one exists while the first does not (that
// one was found and could not be read). Never fails.
void flex_note_file_answer(std::string_view file, bool failed);

// True when standard input has ended while the last file answer was one that
// failed; `file` is then that file's name. Never fails.
[[nodiscard]] bool flex_input_ended_after_file_error(std::string& file);

// Switches the refusal below on or off (off at start). The model program
// switches it on at start: its answer files must not drift. Never fails.
void flex_set_refuse_batch_answers(bool on);

// An answer the dialog refused while the answers come from a file or a pipe
// (standard input is not a terminal): asking again would hand the next line
// to this question and every later answer to the wrong one. When the
// refusal is switched on, standard input is not a terminal, the answer came from it (no replay file) and its
// end has not been reached, writes " Answer refused on line N of standard
// input: 'text' (question: ...)", keeps that line (the first refusal only),
// queues "EXIT" as the one pending answer so that the dialog ends, and
// returns true; otherwise returns false and the question is asked again.
// N is `line_number`, or the last line read when it is 0.
bool flex_refuse_batch_answer(std::string_view answer, std::string_view question, std::size_t line_number = 0);

// Standard input has ended a second time (the reader now answers EXIT) or
// could not be read, while `question` was asked: under the conditions of
// flex_refuse_batch_answer, writes " Answers ended after line N of standard
// input before the dialog was done (question: ...)" and keeps that line as
// a refusal (unless an answer was refused before). Never fails.
void flex_note_answers_ended(std::string_view question);

// True after flex_refuse_batch_answer refused an answer or
// flex_note_answers_ended kept its line; `line` is then that line (without
// the leading blank). Never fails.
[[nodiscard]] bool flex_refused_answer(std::string& line);

// Forgets the last file answer and a refused answer (tests; reset_flex_state
// calls it).
void reset_file_answers();

}  // namespace vardolin
