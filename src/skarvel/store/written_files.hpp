// The files the price-series tool wrote in this run, in the order written,
// for its closing line. Owner: this module (one list per process).
#pragma once

#include <string>
#include <string_view>

namespace vardolin {

// Notes that `file` was written completely (a file written twice is named
// once). Never fails.
void skarvel_note_written(std::string_view file);

// The closing line of a run: " skarvel wrote A, B" or " skarvel wrote no
// file", after "ended with an error" when `failed`.
[[nodiscard]] std::string skarvel_closing_line(bool failed);

// Forgets the files noted (tests).
void skarvel_forget_written();

}  // namespace vardolin
