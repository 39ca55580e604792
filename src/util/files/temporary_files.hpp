// The temporary files a process has in being: the "<name>.tmp" of a file
// that is being written, or that is written and waits to be put in place.
// They are kept in a fixed table that a signal handler can walk, so that a
// run stopped by a signal removes them before it ends and leaves nothing of
// an unfinished write beside the earlier files.
#pragma once

#include <string_view>

namespace vardolin {

// Notes the temporary file (a system path; kept as an absolute path). A path
// already noted is noted once. A full table drops the note: the file is then
// only removed by its writer.
void note_temporary_file(std::string_view path);

// Forgets the temporary file (it was renamed into place or removed).
void forget_temporary_file(std::string_view path);

// Removes every noted temporary file and forgets them. Uses only unlink(2),
// so it may be called inside a signal handler.
void remove_temporary_files_now() noexcept;

}  // namespace vardolin
