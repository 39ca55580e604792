// The run lock of a folder: an advisory lock on a file in the folder, held
// for the rest of the process's life. The system releases it when the
// process ends in any way (a kill included), so a lock is never left behind;
// the lock file itself stays and is reused by the next run.
#pragma once

#include <string>
#include <string_view>

namespace vardolin {

// How taking the lock went.
enum class FolderLockResult {
  Taken,        // this process holds the lock now (or held it already)
  Held,         // another process holds it
  NotCreated,   // the lock file cannot be created or opened (a read-only folder, say)
  Unavailable,  // the lock file is there but the system gives no lock on it
  NotRegular,   // the name is a link, or not a regular file of one link: never opened through it
};

// Takes the lock on the file `name` (created when missing) without waiting.
// The name is opened without following a link (a dangling link creates
// nothing) and must give a regular file of one link, else NotRegular and
// the file is not written.
// A file that is removed or replaced between its opening and its locking is
// let go and the name opened again (after ten such tries the folder is
// taken as Held by another process).
// On Taken the file holds this process's id; on Held `holder` is the id the
// holder wrote (empty when none could be read). On NotCreated `reason` is
// the system's reason ("Read-only file system"). Never throws.
FolderLockResult take_folder_lock(std::string_view name, std::string& holder, std::string& reason);
FolderLockResult take_folder_lock(std::string_view name, std::string& holder);

// The lock this process holds is still the folder's: the lock file's name
// names the very file it locked (the same device and inode), so no one has
// removed or replaced it and no other run can have taken the folder by it.
// True when this process holds no lock. Each check is a step of the commit
// hook (commit_step) on the lock file's name first.
[[nodiscard]] bool folder_lock_holds();

// The name of the lock file this process holds (empty when none).
[[nodiscard]] const std::string& held_folder_lock_name();

// The line that ends a run whose lock file was removed or replaced, naming
// the lock file.
[[nodiscard]] std::string folder_lock_lost_line();

// What a commit of a set returns when the run's lock is no longer the
// folder's (folder_lock_holds): nothing was renamed.
inline constexpr int kFolderLockLost = 73;

// Tests: releases the lock this process holds (nothing when none).
void release_folder_lock();

}  // namespace vardolin
