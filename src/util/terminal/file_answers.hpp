// Answers that name a file: whether the file named last could be opened and
// read. A dialog whose answers run dry while that file is still in error
// has not been answered; the caller must not end the run as a success.
// Owner: this module (one record per process); reset_flex_state() clears it.
#pragma once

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

// Forgets the last file answer (tests; reset_flex_state calls it).
void reset_file_answers();

}  // namespace vardolin
