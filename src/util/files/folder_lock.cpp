// The run lock of a folder over flock(2).
#include "util/files/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "util/files/commit_journal.hpp"
#include "util/files/files.hpp"

namespace vardolin {
namespace {

// The descriptor of the lock this process holds, -1 when none.
int& held_descriptor() {
  static int fd = -1;
  return fd;
}

// The name and the system path of the lock file this process holds.
std::string& held_name() {
  static std::string name;
  return name;
}
std::string& held_path() {
  static std::string path;
  return path;
}

// The path names the file open on `fd` (the same device and inode): no one
// removed or replaced the file since it was opened.
bool names_open_file(const std::string& path, int fd) {
  struct stat open_file {};
  struct stat named {};
  if (::fstat(fd, &open_file) != 0 || ::stat(path.c_str(), &named) != 0) return false;
  return open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

// Tries a file replaced between its opening and its locking this many times.
constexpr int kLockTries = 10;

// The process id written in the lock file, without blanks and line end.
std::string read_holder(int fd) {
  char buf[32] = {};
  const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  std::string s;
  for (ssize_t i = 0; i < n; ++i)
    if (buf[i] >= '0' && buf[i] <= '9') s += buf[i];
  return s;
}

}  // namespace

FolderLockResult take_folder_lock(std::string_view name, std::string& holder, std::string& reason) {
  holder.clear();
  reason.clear();
  if (held_descriptor() >= 0) return FolderLockResult::Taken;
  const std::string path = os_path(name);
  for (int attempt = 1;; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
      reason = std::strerror(errno);
      return errno == ELOOP ? FolderLockResult::NotRegular : FolderLockResult::NotCreated;
    }
    struct stat sb {};
    if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode) || sb.st_nlink != 1) {
      (void)::close(fd);
      return FolderLockResult::NotRegular;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const bool held = errno == EWOULDBLOCK;
      if (held) holder = read_holder(fd);
      (void)::close(fd);
      return held ? FolderLockResult::Held : FolderLockResult::Unavailable;
    }
    // A file removed or replaced between the open and the lock is not the
    // folder's lock file any more: a run that opens the name now locks
    // another file. Open the name again.
    if (!names_open_file(path, fd)) {
      (void)::close(fd);
      if (attempt < kLockTries) continue;
      return FolderLockResult::Held;
    }
    const std::string id = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, id.data(), id.size(), 0);
    held_descriptor() = fd;
    held_name() = std::string(name);
    held_path() = path;
    return FolderLockResult::Taken;
  }
}

FolderLockResult take_folder_lock(std::string_view name, std::string& holder) {
  std::string reason;
  return take_folder_lock(name, holder, reason);
}

bool folder_lock_holds() {
  const int fd = held_descriptor();
  if (fd < 0) return true;
  commit_step(held_path());
  return names_open_file(held_path(), fd);
}

const std::string& held_folder_lock_name() { return held_name(); }

std::string folder_lock_lost_line() {
  const std::string& name = held_name();
  return " The lock file " + name + " of this folder was removed or replaced while the run went on (another run "
         "may be using the folder): none of this run's files is put in place; this run stops.";
}

void release_folder_lock() {
  int& fd = held_descriptor();
  if (fd < 0) return;
  (void)::close(fd);
  fd = -1;
  held_name().clear();
  held_path().clear();
}

}  // namespace vardolin
