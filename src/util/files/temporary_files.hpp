// The temporary files a process has in being: the "<name>.tmp" of a file
// that is being written, or that is written and waits to be put in place.
// They are kept in a fixed table that a signal handler can walk, so that a
// run stopped by a signal removes them before it ends and leaves nothing of
// an unfinished write beside the earlier files.
//
// Every file the run makes is made afresh (create_fresh_file): whatever
// held the name is removed and the file created exclusively without
// following a link, and its device and inode are recorded as the run's
// own. A file is taken as the run's own (made_file_is_own) only while its
// name gives a regular file of one link with that device and inode: a
// file put there by someone else, a link, or a second name of the file is
// not, and the run neither puts it in place nor removes it.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace vardolin {

// Notes the temporary file (a system path; kept as an absolute path). A path
// already noted is noted once. A full table drops the note: the file is then
// only removed by its writer.
void note_temporary_file(std::string_view path);

// Forgets the temporary file (it was renamed into place or removed).
void forget_temporary_file(std::string_view path);

// Removes every noted temporary file that is still the run's own (the
// device and inode recorded when it was made) and forgets them all. Uses
// only lstat(2) and unlink(2), so it may be called inside a signal handler.
void remove_temporary_files_now() noexcept;

// Makes the file `path` (a system path) afresh for writing: removes the
// name (unless it is a folder), then creates the file with O_CREAT|O_EXCL|
// O_NOFOLLOW, `access` (O_WRONLY or O_RDWR) and `mode`, close-on-exec, and
// records its device and inode as the run's own. The descriptor, or -1 with
// errno set (EEXIST when something took the name between the removal and
// the creation, EISDIR for a folder).
[[nodiscard]] int create_fresh_file(const std::string& path, int access, mode_t mode);

// Records the file open on `fd` as made by the run under the system path
// `path` (for files a library creates exclusively on the run's behalf).
void note_made_file(std::string_view path, int fd);

// Forgets the run's record of the file at `path`.
void forget_made_file(std::string_view path);

// Forgets every record of a file the run made (tests; reset_files()).
void forget_made_files();

// The run recorded making a file at `path` (whether or not it is there).
[[nodiscard]] bool made_file_recorded(std::string_view path);

// The name `path` gives the regular file of one link that the run recorded
// making there (its device and inode).
[[nodiscard]] bool made_file_is_own(std::string_view path);

// The name `path` gives a regular file of one link with the device and
// inode the run recorded for the file made at `made` (a name it was renamed
// to).
[[nodiscard]] bool made_file_is_at(std::string_view made, std::string_view path);

// Writes `bytes` into the file `path`, made afresh (create_fresh_file), and
// closes it. False when the creation, a write or the close fails (errno
// set; the file made is removed then).
[[nodiscard]] bool write_fresh_file(const std::string& path, std::string_view bytes);

// Renames the run's own file `made` (made_file_is_own) over `name` and
// checks that `name` then gives that very file; the record of `made` is
// forgotten. False when `made` is not the run's own (nothing renamed; a
// link or a second name found there is taken away, the file it gives left
// as it is), the rename fails, or the name gives anything else right after
// it (that name is then taken away again).
[[nodiscard]] bool put_made_file_in_place(const std::string& made, const std::string& name);

// Takes away the name `path` when it is a link or a second name of a file
// (the file it gives is not touched). Never fails.
void drop_foreign_name(const std::string& path);

// Removes `path` only while it is the run's own file (made_file_is_own),
// and forgets the record and the note. Never fails.
void remove_own_file(std::string_view path);

}  // namespace vardolin
