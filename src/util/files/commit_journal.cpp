// The commit journal of a set of files that take their names together.
#include "util/files/commit_journal.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

namespace vardolin {
namespace {

constexpr const char* kHeading = "vardolin commit journal 1";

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

}  // namespace

int write_commit_journal(const std::vector<CommitMove>& moves) {
  for (const auto& [temporary, name] : moves) {
    if (const int st = sync_path(temporary, false); st != 0) return st;
  }
  std::string text = std::string(kHeading) + "\n";
  for (const auto& [temporary, name] : moves) text += temporary + "\n" + name + "\n";
  text += "end " + std::to_string(moves.size()) + "\n";
  const std::string tmp = temporary_journal();
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
    (void)::unlink(tmp.c_str());
    return st;
  }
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
  std::error_code ec;
  std::filesystem::remove(temporary_journal(), ec);
  std::ifstream in(kCommitJournal, std::ios::binary);
  if (!in) return r;
  r.found = true;
  std::vector<CommitMove> moves;
  std::string line;
  bool whole = std::getline(in, line) && line == kHeading;
  bool ended = false;
  while (whole && !ended && std::getline(in, line)) {
    if (line.rfind("end ", 0) == 0) {
      ended = true;
      std::string rest;
      whole = line == "end " + std::to_string(moves.size()) && !std::getline(in, rest);
      continue;
    }
    std::string name;
    if (!std::getline(in, name) || line.empty() || name.empty()) whole = false;
    moves.emplace_back(line, name);
  }
  // Whole only when the end line closed it.
  if (!whole || !ended) {
    r.failed = kCommitJournal;
    r.reason = "the journal cannot be read";
    return r;
  }
  for (const auto& [temporary, name] : moves) {
    if (!std::filesystem::exists(temporary, ec)) continue;  // renamed before the kill
    if (std::rename(temporary.c_str(), name.c_str()) == 0) {
      r.placed.push_back(name);
    } else if (r.failed.empty()) {
      r.failed = name;
      r.reason = std::strerror(errno);
    }
  }
  // A rename that failed keeps the journal, so that the next run tries again.
  if (r.failed.empty()) remove_commit_journal(moves);
  return r;
}

}  // namespace vardolin
