// Staged files. A file that a run builds while it goes on (a result file
// created early and written to until the end) is staged: from stage_file to
// commit_staged_file os_path of its name gives the temporary file
// "<name>.tmp" in the same folder, so every open, test and write of the name
// reaches the temporary file while a file of the name keeps its earlier
// contents. A run that dies before the commit leaves the earlier file whole
// (or none); a process that exits before the commit removes its temporary
// files on the way out. One table per process; reset_files() empties it.
#pragma once

#include <string>
#include <string_view>

namespace vardolin {

// Starts the staging of `name` and removes a temporary file left by an
// earlier run; returns the temporary file's path. Staging a staged name
// changes nothing. Never fails.
std::string stage_file(std::string_view name);

// Ends the staging and renames the temporary file over the name: 0, or 38
// when the rename fails (the temporary file is then removed and the file of
// the name is as it was). A staged name whose temporary file was never made
// ends its staging and leaves the file of the name alone (0). A name that is
// not staged: 0, nothing done.
[[nodiscard]] int commit_staged_file(std::string_view name);

// Ends the staging of `name` and removes its temporary file (a file that
// could not be made whole); the file of the name is left alone. A name that
// is not staged: nothing done. Never fails.
void discard_staged_file(std::string_view name);

// Ends the staging of every staged name and removes their temporary files
// (a run that stops before its results are complete). Never fails.
void discard_staged_files();

// True while the name is staged.
[[nodiscard]] bool is_staged_file(std::string_view name);

}  // namespace vardolin
