// The process-wide unit table: sequential text files, direct-access files
// and the standard streams, by unit number.
#include "util/files/units.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "util/files/files.hpp"
#include "util/files/temporary_files.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {
namespace {

// Longest line taken from standard input; the rest of a longer line is
// dropped by the console sink.
constexpr std::size_t kStdinLineLimit = 1 << 20;

struct Entry {
  UnitAccess access = UnitAccess::Sequential;
  std::FILE* fp = nullptr;  // sequential files and standard streams
  int fd = -1;              // direct-access files
  bool standard = false;    // unit 5/6: not ours to close
  bool read_only = false;
  bool writing = false;     // the last operation on a sequential unit was a write
  std::string name;         // operating-system name; empty for scratch files
  dev_t dev = 0;
  ino_t ino = 0;
  int record_bytes = 0;
};

// The system error number of the last write, sync or close that failed.
int g_write_errno = 0;

// A write, sync or close that failed: its system error is kept for the
// message that names the file.
int write_failed(int status) {
  if (errno != 0) g_write_errno = errno;
  return status;
}

std::map<int, Entry>& table() {
  static std::map<int, Entry> units;
  return units;
}

Entry standard_entry(int unit) {
  Entry e;
  e.standard = true;
  e.fp = (unit == 5) ? stdin : stdout;
  e.read_only = (unit == 5);
  return e;
}

// Units 5 and 6 are connected whenever nothing else is.
Entry* find(int unit) {
  auto& t = table();
  auto it = t.find(unit);
  if (it != t.end()) return &it->second;
  if (unit == 5 || unit == 6) return &t.emplace(unit, standard_entry(unit)).first->second;
  return nullptr;
}

}  // namespace

int io_status_of_errno(int err) {
  switch (err) {
    case ENOENT:
      return kIoMissing;
    case EACCES:
    case EPERM:
    case EROFS:
      return kIoDenied;
    case EEXIST:
      return kIoExists;
    case EISDIR:
    case ENAMETOOLONG:
    case ENOTDIR:
    case EINVAL:
    case ELOOP:
      return kIoBadName;
    default:
      return kIoRefused;
  }
}

std::string io_word(std::string_view word) {
  std::string u;
  for (const char c : trimmed(word)) u.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c);
  const auto first = u.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : u.substr(first);
}

namespace {

int scratch_fd(int& err) {
  const char* dir = std::getenv("TMPDIR");
  std::string templ = std::string((dir && *dir) ? dir : "/tmp") + "/vardolin-scratch-XXXXXX";
  const int fd = ::mkstemp(templ.data());
  if (fd < 0) {
    err = errno;
    return -1;
  }
  ::unlink(templ.c_str());
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

int close_entry(Entry& e, bool remove) {
  int st = 0;
  if (e.standard) {
    if (e.fp) std::fflush(e.fp);
    return 0;
  }
  errno = 0;
  if (e.fp) {
    if (std::fclose(e.fp) != 0) st = write_failed(kIoErrClose);
  } else if (e.fd >= 0) {
    if (::close(e.fd) != 0) st = write_failed(kIoErrClose);
  }
  e.fp = nullptr;
  e.fd = -1;
  // Only the file the unit had open: a name that now gives another file
  // (or a link) is left alone.
  struct stat sb {};
  if (remove && !e.name.empty() && ::lstat(e.name.c_str(), &sb) == 0 && S_ISREG(sb.st_mode) && sb.st_dev == e.dev &&
      sb.st_ino == e.ino)
    ::unlink(e.name.c_str());
  // A file closed to be removed is done with: the record of it made (and
  // the descriptor the record keeps, which would hold the removed file's
  // space) ends, and so does its note as a temporary file.
  if (remove && !e.name.empty()) {
    forget_made_file(e.name);
    forget_temporary_file(e.name);
  }
  return st;
}

// Opens an existing file for writing without following a link; a missing
// one is created exclusively (status "NEW" always: an existing file is
// refused; "OLD": never created). A name that is a link is opened for
// reading only, through the link, with `link_read_only` set: the file can
// be read, and every write to it is refused. The descriptor, or -1 with
// `err`.
int open_for_writing(const std::string& os_name, bool create_only, bool existing_only, bool& link_read_only,
                     int& err) {
  link_read_only = false;
  for (int attempt = 0; attempt < 8; ++attempt) {
    if (!create_only) {
      const int fd = ::open(os_name.c_str(), O_CLOEXEC | O_RDWR | O_NOFOLLOW);
      if (fd >= 0) return fd;
      err = errno;
      if (err == ELOOP) {
        const int read_fd = ::open(os_name.c_str(), O_CLOEXEC | O_RDONLY);
        if (read_fd < 0) {
          err = errno;
          return -1;
        }
        link_read_only = true;
        return read_fd;
      }
      if (err != ENOENT || existing_only) return -1;
    }
    const int fd = ::open(os_name.c_str(), O_CLOEXEC | O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      note_made_file(os_name, fd);
      return fd;
    }
    err = errno;
    // Made by someone else between the two opens: open it as it is now.
    if (err != EEXIST || create_only) return -1;
  }
  return -1;
}

}  // namespace

int open_unit(int unit, const std::string& os_name, const UnitOpen& how, int& errno_out) {
  errno_out = 0;
  if (unit_is_open(unit)) (void)close_unit(unit);
  const std::string status = io_word(how.status);
  const bool scratch = os_name.empty() || status == "SCRATCH";
  int fd = -1;
  bool link_read_only = false;
  if (scratch) {
    fd = scratch_fd(errno_out);
  } else if (status == "REPLACE") {
    // Made afresh: whatever held the name (a link included) is removed.
    fd = create_fresh_file(os_name, O_RDWR, 0666);
    if (fd < 0) errno_out = errno;
  } else if (how.read_only && status != "NEW") {
    fd = ::open(os_name.c_str(), O_CLOEXEC | O_RDONLY);
    if (fd < 0) errno_out = errno;
  } else {
    fd = open_for_writing(os_name, status == "NEW", status == "OLD", link_read_only, errno_out);
  }
  if (fd < 0) return io_status_of_errno(errno_out);
  struct stat sb {};
  if (::fstat(fd, &sb) != 0 || S_ISDIR(sb.st_mode)) {
    ::close(fd);
    errno_out = EISDIR;
    return kIoBadName;
  }
  Entry e;
  e.access = how.access;
  e.read_only = (how.read_only && !scratch) || link_read_only;
  e.name = scratch ? std::string() : os_name;
  e.dev = sb.st_dev;
  e.ino = sb.st_ino;
  if (how.access == UnitAccess::Direct) {
    e.fd = fd;
    e.record_bytes = how.record_bytes;
  } else {
    e.fp = ::fdopen(fd, e.read_only ? "r" : "r+");
    if (e.fp == nullptr) {
      errno_out = errno;
      ::close(fd);
      return io_status_of_errno(errno_out);
    }
    if (how.append) std::fseek(e.fp, 0, SEEK_END);
  }
  table()[unit] = std::move(e);
  return 0;
}

int close_unit(int unit, std::string_view status_word) {
  auto& t = table();
  auto it = t.find(unit);
  if (it == t.end()) return 0;
  const bool remove = io_word(status_word) == "DELETE";
  const int st = close_entry(it->second, remove);
  t.erase(it);
  return st;
}

bool unit_is_open(int unit) { return find(unit) != nullptr; }

int unit_of_file(const std::string& os_name) {
  struct stat sb {};
  if (os_name.empty() || ::stat(os_name.c_str(), &sb) != 0) return 0;
  for (const auto& [u, e] : table()) {
    if (!e.standard && !e.name.empty() && e.dev == sb.st_dev && e.ino == sb.st_ino) return u;
  }
  return 0;
}

std::string unit_name(int unit) {
  const Entry* e = find(unit);
  return e ? e->name : std::string();
}

int write_line(int unit, std::string_view line) {
  Entry* e = find(unit);
  if (e == nullptr) return 0;  // not connected: dropped, never a file
  if (e->access != UnitAccess::Sequential) return kIoErrWrite;
  if (e->read_only) return kIoReadOnly;
  if (e->standard) {
    // Standard output goes through the console sink (UTF-8 at a terminal).
    console_write_line(line);
    return 0;
  }
  std::FILE* fp = e->fp;
  if (!e->writing) {
    // First write after the open or after reading: the file ends here.
    if (std::fseek(fp, 0, SEEK_CUR) != 0) return kIoErrWrite;
    const long at = std::ftell(fp);
    if (at < 0 || ::ftruncate(::fileno(fp), at) != 0) return kIoErrWrite;
  }
  e->writing = true;
  errno = 0;
  if (!line.empty() && std::fwrite(line.data(), 1, line.size(), fp) != line.size()) return write_failed(kIoErrWrite);
  if (std::fputc('\n', fp) == EOF) return write_failed(kIoErrWrite);
  return 0;
}

int read_line(int unit, std::string& line) {
  Entry* e = find(unit);
  if (e == nullptr) return kIoNotConnected;
  if (e->access != UnitAccess::Sequential) return kIoErrRead;
  if (e->standard) {
    int err = 0;
    const ConsoleRead r = console_read_line(line, kStdinLineLimit, err);
    return r == ConsoleRead::kLine ? 0 : (r == ConsoleRead::kEnd ? kIoEnd : kIoErrRead);
  }
  std::FILE* fp = e->fp;
  if (e->writing) {
    std::fflush(fp);
    std::fseek(fp, 0, SEEK_CUR);
    e->writing = false;
  }
  line.clear();
  int c = 0;
  bool any = false;
  while ((c = std::getc(fp)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  if (c == EOF) {
    if (std::ferror(fp)) {
      std::clearerr(fp);
      return kIoErrRead;
    }
    if (!any) {
      std::clearerr(fp);  // a later read may find new data
      return kIoEnd;
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return 0;
}

std::function<int(std::string& line)> unit_lines(int unit) {
  return [unit](std::string& line) { return read_line(unit, line); };
}

void flush_unit(int unit) {
  if (unit == 0) {
    for (auto& [u, e] : table())
      if (e.fp) std::fflush(e.fp);
    std::fflush(stdout);
    return;
  }
  Entry* e = find(unit);
  if (e && e->fp) std::fflush(e->fp);
}

int sync_unit(int unit) {
  Entry* e = find(unit);
  if (e == nullptr) return kIoNotConnected;
  if (e->standard) return 0;
  errno = 0;
  if (e->fp && std::fflush(e->fp) != 0) return write_failed(kIoErrWrite);
  const int fd = e->fp ? ::fileno(e->fp) : e->fd;
  if (fd >= 0 && ::fsync(fd) != 0) return write_failed(kIoErrWrite);
  return 0;
}

int rewind_unit(int unit) {
  Entry* e = find(unit);
  if (e == nullptr) return kIoNotConnected;
  if (e->fp == nullptr || e->standard) return 0;
  std::fflush(e->fp);
  std::rewind(e->fp);
  e->writing = false;
  return 0;
}

int unit_pwrite(int unit, std::int64_t offset, std::span<const std::byte> data) {
  Entry* e = find(unit);
  if (e == nullptr || e->access != UnitAccess::Direct) return kIoNotConnected;
  if (e->read_only) return kIoReadOnly;
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::pwrite(e->fd, data.data() + done, data.size() - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return write_failed(kIoErrWrite);
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int unit_pread(int unit, std::int64_t offset, std::span<std::byte> data) {
  Entry* e = find(unit);
  if (e == nullptr || e->access != UnitAccess::Direct) return kIoNotConnected;
  struct stat sb {};
  if (::fstat(e->fd, &sb) != 0) return kIoErrRead;
  if (offset < 0 || offset + static_cast<std::int64_t>(data.size()) > static_cast<std::int64_t>(sb.st_size))
    return kIoNoRecord;
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::pread(e->fd, data.data() + done, data.size() - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return kIoErrRead;
    }
    if (n == 0) return kIoNoRecord;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int unit_record_bytes(int unit) {
  const Entry* e = find(unit);
  return (e && e->access == UnitAccess::Direct) ? e->record_bytes : 0;
}

int last_write_errno() { return g_write_errno; }

std::string last_write_reason() { return g_write_errno != 0 ? std::string(std::strerror(g_write_errno)) : std::string(); }

void reset_units() {
  auto& t = table();
  for (auto& [u, e] : t) (void)close_entry(e, false);
  t.clear();
}

}  // namespace vardolin
