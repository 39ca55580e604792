// The run lock of a folder over flock(2).
#include "util/files/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "util/files/files.hpp"

namespace vardolin {
namespace {

// The descriptor of the lock this process holds, -1 when none.
int& held_descriptor() {
  static int fd = -1;
  return fd;
}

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
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    reason = std::strerror(errno);
    return FolderLockResult::NotCreated;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    if (held) holder = read_holder(fd);
    (void)::close(fd);
    return held ? FolderLockResult::Held : FolderLockResult::Unavailable;
  }
  const std::string id = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, id.data(), id.size(), 0);
  held_descriptor() = fd;
  return FolderLockResult::Taken;
}

FolderLockResult take_folder_lock(std::string_view name, std::string& holder) {
  std::string reason;
  return take_folder_lock(name, holder, reason);
}

void release_folder_lock() {
  int& fd = held_descriptor();
  if (fd < 0) return;
  (void)::close(fd);
  fd = -1;
}

}  // namespace vardolin
