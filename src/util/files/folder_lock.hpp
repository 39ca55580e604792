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
};

// Takes the lock on the file `name` (created when missing) without waiting.
// On Taken the file holds this process's id; on Held `holder` is the id the
// holder wrote (empty when none could be read). On NotCreated `reason` is
// the system's reason ("Read-only file system"). Never throws.
FolderLockResult take_folder_lock(std::string_view name, std::string& holder, std::string& reason);
FolderLockResult take_folder_lock(std::string_view name, std::string& holder);

// Tests: releases the lock this process holds (nothing when none).
void release_folder_lock();

}  // namespace vardolin
