// The table of temporary files in being, readable inside a signal handler,
// and the record of the files the run made.
#include "util/files/temporary_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace vardolin {
namespace {

constexpr std::size_t kSlots = 64;
constexpr std::size_t kPathBytes = 4096;

// A slot is written while `used` is false and published by setting it; the
// handler reads only published slots. `known` is set once the device and
// inode of the file are there: a slot without them is never removed.
struct Slot {
  std::atomic<bool> used{false};
  std::atomic<bool> known{false};
  std::atomic<unsigned long long> dev{0};
  std::atomic<unsigned long long> ino{0};
  std::array<char, kPathBytes> path{};
};

std::array<Slot, kSlots> g_slots;

// The device and inode of a file the run made, and a descriptor of it
// that the run keeps open while it keeps the record: while the file is
// open its inode is not given to another file, even after the file's name
// was removed, so a file made later under the name never looks like it.
struct Identity {
  unsigned long long dev = 0;
  unsigned long long ino = 0;
  int fd = -1;
};

// The files the run made, by absolute path, and how many descriptors it
// keeps for them.
struct MadeFiles {
  std::mutex mutex;
  std::map<std::string, Identity> files;
  int kept = 0;
};

// At most this many descriptors are kept: a process that makes more files
// (a test program over many folders) records the rest by device and inode
// alone.
constexpr int kKeptDescriptors = 256;

// Never destroyed: the exit handlers that remove the staged files run
// after the static objects made later are gone.
MadeFiles& made_files() {
  static MadeFiles* const made = new MadeFiles;
  return *made;
}

std::string absolute_path(std::string_view path) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path), ec);
  return ec ? std::string(path) : p.lexically_normal().string();
}

bool holds(const Slot& s, const std::string& p) {
  return s.used.load(std::memory_order_acquire) && std::strncmp(s.path.data(), p.c_str(), kPathBytes) == 0;
}

bool recorded(const std::string& p, Identity& id) {
  MadeFiles& m = made_files();
  const std::lock_guard<std::mutex> lock(m.mutex);
  const auto it = m.files.find(p);
  if (it == m.files.end()) return false;
  id = it->second;
  return true;
}

// The name gives a regular file of one link with this device and inode.
// Safe inside a signal handler.
bool is_identity(const char* path, unsigned long long dev, unsigned long long ino) noexcept {
  struct stat sb {};
  if (::lstat(path, &sb) != 0) return false;
  return S_ISREG(sb.st_mode) && sb.st_nlink == 1 && static_cast<unsigned long long>(sb.st_dev) == dev &&
         static_cast<unsigned long long>(sb.st_ino) == ino;
}

void set_slot_identity(Slot& s, const Identity& id) {
  s.dev.store(id.dev, std::memory_order_relaxed);
  s.ino.store(id.ino, std::memory_order_relaxed);
  s.known.store(true, std::memory_order_release);
}

void record(const std::string& p, const Identity& id) {
  {
    MadeFiles& m = made_files();
    const std::lock_guard<std::mutex> lock(m.mutex);
    Identity& kept = m.files[p];
    if (kept.fd >= 0) {
      (void)::close(kept.fd);
      --m.kept;
    }
    kept = id;
    if (kept.fd >= 0) ++m.kept;
  }
  for (Slot& s : g_slots)
    if (holds(s, p)) set_slot_identity(s, id);
}

}  // namespace

void note_temporary_file(std::string_view path) {
  const std::string p = absolute_path(path);
  if (p.empty() || p.size() >= kPathBytes) return;
  for (const Slot& s : g_slots)
    if (holds(s, p)) return;
  Identity id;
  const bool known = recorded(p, id);
  for (Slot& s : g_slots) {
    if (s.used.load(std::memory_order_acquire)) continue;
    std::memcpy(s.path.data(), p.c_str(), p.size() + 1);
    s.known.store(false, std::memory_order_relaxed);
    if (known) set_slot_identity(s, id);
    s.used.store(true, std::memory_order_release);
    return;
  }
}

void forget_temporary_file(std::string_view path) {
  const std::string p = absolute_path(path);
  for (Slot& s : g_slots)
    if (holds(s, p)) s.used.store(false, std::memory_order_release);
}

void remove_temporary_files_now() noexcept {
  for (Slot& s : g_slots) {
    if (!s.used.load(std::memory_order_acquire)) continue;
    // Only a file that is still the one the run made: a name that now
    // gives another's file (or a link) is left alone.
    if (s.known.load(std::memory_order_acquire) &&
        is_identity(s.path.data(), s.dev.load(std::memory_order_relaxed), s.ino.load(std::memory_order_relaxed)))
      (void)::unlink(s.path.data());
    s.used.store(false, std::memory_order_release);
  }
}

int create_fresh_file(const std::string& path, int access, mode_t mode) {
  struct stat sb {};
  if (::lstat(path.c_str(), &sb) == 0) {
    if (S_ISDIR(sb.st_mode)) {
      errno = EISDIR;
      return -1;
    }
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
  }
  const int fd = ::open(path.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  note_made_file(path, fd);
  return fd;
}

void note_made_file(std::string_view path, int fd) {
  struct stat sb {};
  if (::fstat(fd, &sb) != 0) return;
  const int err = errno;
  bool room = false;
  {
    MadeFiles& m = made_files();
    const std::lock_guard<std::mutex> lock(m.mutex);
    room = m.kept < kKeptDescriptors;
  }
  // A descriptor of its own, not a copy of the writer's: a lock the writer
  // (a library) holds on its descriptor must end with the writer's close.
  int kept = room ? ::open(std::string(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
  struct stat own {};
  if (kept >= 0 && (::fstat(kept, &own) != 0 || own.st_dev != sb.st_dev || own.st_ino != sb.st_ino)) {
    (void)::close(kept);
    kept = -1;
  }
  errno = err;
  record(absolute_path(path), Identity{static_cast<unsigned long long>(sb.st_dev),
                                       static_cast<unsigned long long>(sb.st_ino), kept});
}

void forget_made_file(std::string_view path) {
  MadeFiles& m = made_files();
  const std::string p = absolute_path(path);
  const std::lock_guard<std::mutex> lock(m.mutex);
  const auto it = m.files.find(p);
  if (it == m.files.end()) return;
  if (it->second.fd >= 0) {
    (void)::close(it->second.fd);
    --m.kept;
  }
  m.files.erase(it);
}

void forget_made_files() {
  MadeFiles& m = made_files();
  const std::lock_guard<std::mutex> lock(m.mutex);
  for (const auto& [p, id] : m.files)
    if (id.fd >= 0) (void)::close(id.fd);
  m.files.clear();
  m.kept = 0;
}

bool made_file_recorded(std::string_view path) {
  Identity id;
  return recorded(absolute_path(path), id);
}

bool made_file_is_own(std::string_view path) { return made_file_is_at(path, path); }

bool made_file_is_at(std::string_view made, std::string_view path) {
  Identity id;
  if (!recorded(absolute_path(made), id)) return false;
  return is_identity(std::string(path).c_str(), id.dev, id.ino);
}

bool write_fresh_file(const std::string& path, std::string_view bytes) {
  const int fd = create_fresh_file(path, O_WRONLY, 0666);
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t at = 0; at < bytes.size() && ok;) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) at += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    const int err = errno;
    remove_own_file(path);
    errno = err;
  }
  return ok;
}

void drop_foreign_name(const std::string& path) {
  struct stat sb {};
  if (::lstat(path.c_str(), &sb) != 0) return;
  if (S_ISLNK(sb.st_mode) || (S_ISREG(sb.st_mode) && sb.st_nlink > 1)) (void)::unlink(path.c_str());
}

bool put_made_file_in_place(const std::string& made, const std::string& name) {
  if (!made_file_is_own(made)) {
    drop_foreign_name(made);
    forget_made_file(made);
    return false;
  }
  if (::rename(made.c_str(), name.c_str()) != 0) return false;
  const bool there = made_file_is_at(made, name);
  if (!there) drop_foreign_name(name);
  forget_made_file(made);
  return there;
}

void remove_own_file(std::string_view path) {
  if (made_file_is_own(path)) (void)::unlink(std::string(path).c_str());
  forget_temporary_file(path);
  forget_made_file(path);
}

}  // namespace vardolin
