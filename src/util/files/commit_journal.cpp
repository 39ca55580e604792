// The commit journal of a set of files that take their names together.
#include "util/files/commit_journal.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

#include "util/files/temporary_files.hpp"
#include "util/process/stop.hpp"

namespace vardolin {
namespace {

// The headings of the two layouts: the earlier one lists each rename as
// two lines (temporary file, name), this one adds a line with the new
// file's size and checksum.
constexpr const char* kHeadingPlain = "vardolin commit journal 1";
constexpr const char* kHeading = "vardolin commit journal 2";

// A journal longer than this was not written by the program.
constexpr off_t kLongestJournal = 1 << 20;

// Syncs the file or folder at `path`: 0 or the system error number.
int sync_path(const std::string& path, bool folder) {
  const int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return errno;
  const int st = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return st;
}

std::string folder_of(const std::string& name) {
  const std::string parent = std::filesystem::path(name).parent_path().string();
  return parent.empty() ? std::string(".") : parent;
}

// Syncs the folders of the names and of the journal (errors are ignored: a
// folder that cannot be synced has its renames made all the same).
void sync_folders(const std::vector<CommitMove>& moves) {
  std::set<std::string> folders{"."};
  for (const auto& [temporary, name] : moves) folders.insert(folder_of(name));
  for (const std::string& f : folders) (void)sync_path(f, true);
}

std::string temporary_journal() { return std::string(kCommitJournal) + ".tmp"; }

// The run's files, in their groups.
std::vector<std::vector<std::string>>& run_files() {
  static std::vector<std::vector<std::string>> groups;
  return groups;
}

// The size and the 64-bit FNV-1a sum of the bytes of the file open on `fd`.
bool identity_of(int fd, unsigned long long& size, unsigned long long& checksum) {
  std::uint64_t h = 14695981039346656037ULL;
  std::uint64_t n = 0;
  std::array<unsigned char, 1 << 16> buf{};
  for (;;) {
    const ssize_t got = ::read(fd, buf.data(), buf.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      h ^= buf[static_cast<std::size_t>(i)];
      h *= 1099511628211ULL;
    }
    n += static_cast<std::uint64_t>(got);
  }
  size = n;
  checksum = h;
  return true;
}

// How a path is there: absent, a regular file (not a link), or something
// else (a link, a folder, a pipe).
enum class FilePresence { Absent, File, Other };

FilePresence file_presence(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? FilePresence::Absent : FilePresence::Other;
  return S_ISREG(st.st_mode) ? FilePresence::File : FilePresence::Other;
}

// The file at `path` is a regular file with the given size and checksum.
bool has_identity(const std::string& path, unsigned long long size, unsigned long long checksum) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) == size;
  unsigned long long n = 0;
  unsigned long long h = 0;
  if (same) same = identity_of(fd, n, h) && n == size && h == checksum;
  ::close(fd);
  return same;
}

// One rename of a journal read back: the identity of the new file when the
// journal records one.
struct JournalEntry {
  std::string temporary;
  std::string name;
  bool identified = false;
  unsigned long long size = 0;
  unsigned long long checksum = 0;
};

// The journal's text read without following a link or waiting on a pipe:
// empty `reason` and the text, or the reason it is refused; false when
// there is no journal.
bool read_journal(std::string& text, std::string& reason) {
  const int fd = ::open(kCommitJournal, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    reason = errno == ELOOP ? "it is a link, not a regular file" : std::strerror(errno);
    return true;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    reason = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    reason = "it is not a regular file";
  } else if (st.st_size > kLongestJournal) {
    reason = "it is longer than a list of renames can be";
  } else {
    std::array<char, 1 << 14> buf{};
    for (;;) {
      const ssize_t got = ::read(fd, buf.data(), buf.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        reason = std::strerror(errno);
        break;
      }
      if (got == 0) break;
      text.append(buf.data(), static_cast<std::size_t>(got));
      if (static_cast<off_t>(text.size()) > kLongestJournal) {
        reason = "it is longer than a list of renames can be";
        break;
      }
    }
  }
  ::close(fd);
  return true;
}

// The entries of a whole journal; false when it is not whole (no heading
// of either layout, an entry cut off, no end line or a wrong count).
bool parse_journal(const std::string& text, std::vector<JournalEntry>& entries) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line)) return false;
  const bool identified = line == kHeading;
  if (!identified && line != kHeadingPlain) return false;
  while (std::getline(in, line)) {
    if (line.rfind("end ", 0) == 0) {
      std::string rest;
      return line == "end " + std::to_string(entries.size()) && !std::getline(in, rest);
    }
    JournalEntry e;
    e.temporary = line;
    if (!std::getline(in, e.name) || e.temporary.empty() || e.name.empty()) return false;
    if (identified) {
      std::string id;
      if (!std::getline(in, id)) return false;
      std::istringstream ids(id);
      std::string extra;
      if (!(ids >> e.size >> std::hex >> e.checksum) || (ids >> extra)) return false;
      e.identified = true;
    }
    entries.push_back(std::move(e));
  }
  return false;
}

// A plain file name: no folder part, not "." or "..".
bool plain_file_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

// Why the entries are not the run's own renames (empty when they are):
// `entry` names the entry refused.
std::string refusal(const std::vector<JournalEntry>& entries, std::string& entry) {
  std::set<std::string> own;
  for (const auto& group : run_files()) own.insert(group.begin(), group.end());
  std::set<std::string> seen;
  for (const JournalEntry& e : entries) {
    entry = e.name;
    if (!plain_file_name(e.name) || !own.contains(e.name)) return "it is not a file of this run";
    if (!seen.insert(e.name).second) return "it is listed twice";
    if (e.temporary != e.name + ".tmp") {
      entry = e.temporary;
      return "it is not the temporary name of " + e.name;
    }
    if (file_presence(e.temporary) == FilePresence::Other) {
      entry = e.temporary;
      return "it is not a regular file";
    }
    if (file_presence(e.name) == FilePresence::Other) return "it is not a regular file";
  }
  entry.clear();
  return {};
}

}  // namespace

void set_run_files(std::vector<std::vector<std::string>> groups) { run_files() = std::move(groups); }

bool commit_file_identity(const std::string& path, unsigned long long& size, unsigned long long& checksum) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = identity_of(fd, size, checksum);
  ::close(fd);
  return ok;
}

int write_commit_journal(const std::vector<CommitMove>& moves) {
  std::string text = std::string(kHeading) + "\n";
  for (const auto& [temporary, name] : moves) {
    if (const int st = sync_path(temporary, false); st != 0) return st;
    unsigned long long size = 0;
    unsigned long long checksum = 0;
    if (!commit_file_identity(temporary, size, checksum)) return errno != 0 ? errno : EIO;
    char id[64];
    std::snprintf(id, sizeof id, "%llu %016llx", size, checksum);
    text += temporary + "\n" + name + "\n" + id + "\n";
  }
  text += "end " + std::to_string(moves.size()) + "\n";
  const std::string tmp = temporary_journal();
  const int fd = create_fresh_file(tmp, O_WRONLY, 0644);
  if (fd < 0) return errno;
  int st = 0;
  for (std::size_t at = 0; at < text.size() && st == 0;) {
    const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      st = n < 0 ? errno : EIO;
      break;
    }
    at += static_cast<std::size_t>(n);
  }
  if (st == 0 && ::fsync(fd) != 0) st = errno;
  if (::close(fd) != 0 && st == 0) st = errno;
  if (st == 0 && std::rename(tmp.c_str(), kCommitJournal) != 0) st = errno;
  if (st != 0) {
    remove_own_file(tmp);
    return st;
  }
  forget_made_file(tmp);
  (void)sync_path(".", true);
  return 0;
}

void remove_commit_journal(const std::vector<CommitMove>& moves) {
  sync_folders(moves);
  commit_step(kCommitJournal);
  (void)::unlink(kCommitJournal);
  (void)sync_path(".", true);
}

void commit_step(const std::string& name) {
  static const char* const kill_at = std::getenv("VARDOLIN_KILL_AT_COMMIT_STEP");
  if (kill_at == nullptr || *kill_at == '\0') return;
  // "<name> [<n>] [stop]": before the n-th step on that name (the first),
  // the process is killed, or with "stop" held still (SIGSTOP) so that a
  // test can signal it there and let it go on with SIGCONT.
  static std::string target;
  static long wanted = 1;
  static long seen = 0;
  static bool hold = false;
  static const bool parsed = [] {
    std::istringstream in(kill_at);
    in >> target;
    std::string word;
    while (in >> word) {
      if (word == "stop") {
        hold = true;
      } else {
        char* end = nullptr;
        const long n = std::strtol(word.c_str(), &end, 10);
        if (end != word.c_str() && *end == '\0' && n > 0) wanted = n;
      }
    }
    return true;
  }();
  (void)parsed;
  const std::string plain = std::filesystem::path(name).filename().string();
  if (plain == target && ++seen == wanted) (void)::raise(hold ? SIGSTOP : SIGKILL);
}

InterruptedCommit finish_interrupted_commit() {
  InterruptedCommit r;
  const StopSignalHold hold;
  std::error_code ec;
  std::filesystem::remove(temporary_journal(), ec);
  std::string text;
  std::string reason;
  if (!read_journal(text, reason)) return r;
  r.found = true;
  std::vector<JournalEntry> entries;
  if (reason.empty() && !parse_journal(text, entries)) reason = "the journal cannot be read";
  if (!reason.empty()) {
    r.failed = kCommitJournal;
    r.reason = reason;
    r.refused = reason != "the journal cannot be read";
    return r;
  }
  if (std::string entry; !(reason = refusal(entries, entry)).empty()) {
    r.refused = true;
    r.failed = entry;
    r.reason = reason;
    return r;
  }
  // Each file of the set: still waiting under its temporary name, in place
  // (its name holds the stopped run's file), or neither: not the stopped
  // run's (its temporary file was removed or changed).
  enum class State { Waiting, InPlace, Foreign };
  std::map<std::string, State> state;
  bool any_in_place = false;
  for (const JournalEntry& e : entries) {
    const bool there = file_presence(e.temporary) == FilePresence::File;
    State s = State::Foreign;
    if (!e.identified) {
      s = there ? State::Waiting : State::InPlace;
    } else if (there && has_identity(e.temporary, e.size, e.checksum)) {
      s = State::Waiting;
    } else if (has_identity(e.name, e.size, e.checksum)) {
      s = State::InPlace;
    }
    if (s == State::Foreign) r.foreign.push_back(e.name);
    if (s == State::InPlace) any_in_place = true;
    state[e.name] = s;
  }
  // The groups of files read together; a name of the set in no group is a
  // group of its own.
  std::vector<std::vector<std::string>> groups;
  std::set<std::string> grouped;
  for (const auto& group : run_files()) {
    std::vector<std::string> listed;
    for (const std::string& n : group)
      if (state.contains(n) && grouped.insert(n).second) listed.push_back(n);
    if (!listed.empty()) groups.push_back(std::move(listed));
  }
  for (const JournalEntry& e : entries)
    if (!grouped.contains(e.name)) groups.push_back({e.name});
  // None of the stopped run's files took its name and one of them is gone:
  // the earlier files stay, all of them. Otherwise a group whose files are
  // all the stopped run's is completed, a group with none of them in place
  // keeps its earlier files, and a group that holds files of both runs is
  // taken as missing.
  r.kept_earlier = !r.foreign.empty() && !any_in_place;
  for (const auto& group : groups) {
    bool foreign = false;
    bool in_place = false;
    for (const std::string& n : group) {
      foreign = foreign || state[n] == State::Foreign;
      in_place = in_place || state[n] == State::InPlace;
    }
    for (const std::string& n : group) {
      if (state[n] != State::Waiting) continue;
      const std::string temporary = n + ".tmp";
      if (r.kept_earlier || foreign) {
        std::filesystem::remove(temporary, ec);
        continue;
      }
      commit_step(n);
      if (std::rename(temporary.c_str(), n.c_str()) == 0) {
        r.placed.push_back(n);
      } else if (r.failed.empty()) {
        r.failed = n;
        r.reason = std::strerror(errno);
      }
    }
    if (r.kept_earlier || !foreign || !in_place) continue;
    for (const std::string& n : group) {
      if (file_presence(n) == FilePresence::Absent) continue;
      if (std::filesystem::remove(n, ec)) r.removed.push_back(n);
    }
  }
  // A rename that failed keeps the journal, so that the next run tries again.
  if (!r.failed.empty()) return r;
  std::vector<CommitMove> moves;
  for (const JournalEntry& e : entries) moves.emplace_back(e.temporary, e.name);
  remove_commit_journal(moves);
  return r;
}

}  // namespace vardolin
