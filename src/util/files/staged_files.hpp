// Staged files. A file that a run builds while it goes on (a result file
// created early and written to until the end) is staged: from stage_file to
// commit_staged_file os_path of its name gives the temporary file
// "<name>.tmp" in the same folder, so every open, test and write of the name
// reaches the temporary file while a file of the name keeps its earlier
// contents. A run that dies before the commit leaves the earlier file whole
// (or none); a process that exits before the commit removes its temporary
// files on the way out. One table per process; reset_files() empties it.
#pragma once

#include <span>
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
// ends its staging and leaves the file of the name alone (0); one whose
// temporary file is gone or is not the one the run made: 38, nothing
// renamed. A name that is not staged: 0, nothing done.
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

// Files that a run writes whole before its end (the cut file, the work
// files) but that belong with its result files: a held name is not renamed
// into place when its writer has finished it; place_finished_file stages
// its temporary file instead, and the run puts all its staged files in
// place together with commit_staged_files, or removes them all. The holds
// end with commit_staged_files, discard_staged_files or reset_files().
void hold_finished_file(std::string_view name);

// A writer has finished the temporary file `temporary` (model names, both
// turned into system paths here) of `name`: written, synced and closed
// without error. A held name: the temporary file becomes the staged file of
// the name (0). Otherwise it is renamed over the name: 0, or 38 when the
// rename fails (the temporary file is then removed).
[[nodiscard]] int place_finished_file(std::string_view temporary, std::string_view name);

// Puts the finished files of held names in place at once, as one set (a
// kill at any point leaves the next run to finish it, see commit_staged_files),
// and keeps the holds, so that later files of the names again wait for the
// run's commit. For files that other processes must read before the run
// ends (the first pass's work files, which the head-correction rerun reads
// on every process). 0, also when nothing is staged under the names; 38
// with `failed` naming the file whose rename failed (or the journal that
// could not be made; nothing is renamed then, or a file whose temporary
// file is not the run's own, as for commit_staged_files); kFolderLockLost as
// for commit_staged_files. A set that fails spoils the run's files
// (staged_files_spoiled): nothing more of the run is to be put in place.
[[nodiscard]] int publish_held_files(std::span<const std::string> names, std::string& failed);

// A writer of `name` failed. For a held name the run's staged files are
// spoiled: the caller then removes them all rather than putting them in
// place. Other names: nothing.
void spoil_held_file(std::string_view name);

// True when a held file failed since the holds began.
[[nodiscard]] bool staged_files_spoiled();

// Puts every staged file in place as one set and ends the holds. SIGTERM
// and SIGINT are held back until the last rename is made (StopSignalHold).
// A run whose lock file was removed or replaced (folder_lock_holds) puts
// nothing in place: kFolderLockLost with `failed` naming the lock file, the
// temporary files removed. The temporary
// files are synced and listed in the folder's commit journal before the
// first rename, and the journal is removed after the last: a process killed
// in between leaves the journal, and the next run finishes the renames it
// lists (finish_interrupted_commit) before it reads anything. 0, or 38 with
// `failed` naming the journal that could not be made (nothing renamed, the
// temporary files removed, the earlier files stay) or the first file whose
// rename failed (the journal stays for the next run). A staged file whose
// temporary file the run made and which is gone, or is not the file the run
// made (another file, a link, a second name: util/files/temporary_files.hpp),
// is a failed write of that file: 38 with `failed` naming it and nothing of
// the set renamed; checked before the journal and again at each file's
// rename, and the name right after it (a file swapped in after the first
// renames stops the set there; the journal then stays for the next run).
[[nodiscard]] int commit_staged_files(std::string& failed);

}  // namespace vardolin
