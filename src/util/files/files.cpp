// File names, opening with retry, direct-access records and the
// operating-system helpers.
#include "util/files/files.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "util/console/console_mode.hpp"
#include "util/files/commit_journal.hpp"
#include "util/files/folder_lock.hpp"
#include "util/files/staged_files.hpp"
#include "util/files/temporary_files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/process/stop.hpp"
#include "util/text/fixed_text.hpp"
#include "util/trace/message_record.hpp"

extern char** environ;

namespace vardolin {
namespace {

constexpr int kMaxDirectUnit = 499;
constexpr int kMaxSequentialUnit = 500;
constexpr int kMaxAttempts = 1'000'000;
constexpr int kMessageAttempt = 10'000;
constexpr int kOpenMessage = 4011;
// Longest record of a direct-access file: the largest multiple of 4 that a
// 4-byte integer holds.
constexpr std::int64_t kMaxRecordBytes = 2'147'483'644;

std::array<int, kMaxDirectUnit + 1> recl_table{};  // index 1..499
int (*open_attempt_hook)(int) = nullptr;
constexpr int kDefaultRetryPauseUs = 100;  // grows to 10 x this per attempt
int retry_pause_us = kDefaultRetryPauseUs;

bool is_sep(char c) { return c == '\\' || c == '/'; }

void clear_recl(int unit) {
  if (unit >= 1 && unit <= kMaxDirectUnit) recl_table[static_cast<std::size_t>(unit)] = 0;
}

void say(std::string_view line) { (void)write_line(6, line); }

void send_4011(std::string_view text, std::string_view long_text) {
  Meldingspost rec;
  rec.code = kOpenMessage;
  rec.texts[0] = std::string(text.substr(0, kMessageTextLength));
  rec.long_texts[0] = std::string(long_text.substr(0, kMessageLongTextLength));
  send_message(rec);
}

// The action word reduced to READ or READWRITE.
bool action_is_read(std::string_view action) { return io_word(action) == "READ"; }

bool transient(int err) { return err == EINTR || err == EAGAIN || err == EBUSY || err == ETXTBSY; }

// Opens with the retry rule: only transient refusals are tried again, with a
// short pause that grows to one millisecond.
int open_with_retry(int unit, const std::string& os_name, const UnitOpen& how, std::string_view routine,
                    const std::string& shown_name) {
  int st = 0;
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    int err = open_attempt_hook ? open_attempt_hook(attempt) : 0;
    if (err == 0) {
      st = open_unit(unit, os_name, how, err);
      if (st == 0) return 0;
    } else {
      st = io_status_of_errno(err);
    }
    if (!transient(err)) return st;
    if (attempt == kMessageAttempt)
      send_4011(shown_name, list_line(std::string(routine) + ">10k, iunit:", unit));
    if (retry_pause_us > 0)
      std::this_thread::sleep_for(std::chrono::microseconds(retry_pause_us * std::min(attempt, 10)));
  }
  return kIoRefused;
}

// Closes another unit that holds the same file.
void close_other_holder(int unit, const std::string& os_name) {
  const int other = unit_of_file(os_name);
  if (other != 0 && other != unit) {
    (void)close_unit(other);
    clear_recl(other);
  }
}

std::string converted_name(std::string_view file_name) {
  std::string name(file_name);
  int len = 0;
  CODEPAGE_LETTERS(name, 3, len);
  return name;
}

// The common end of both reports of a unit outside the range: the closing
// lines, message 4011 and the pause.
void end_bad_unit_report(std::string_view name, std::string_view long_text) {
  say(" Programutf|relsen fortsetter etter CR.");
  say(" T|r du stole p} resultatet???");
  say("");
  say("");
  say("");
  flush_unit(6);
  send_4011(name, long_text);
  PAUSE_LINES(1);
}

void report_bad_sequential_unit(int unit, std::string_view name) {
  say("");
  say("");
  say(" Feil ved fors| p} }pning av sekvensiell fil.Filnummer ved }pning er satt lik: " + format_i(unit, 5));
  say(" Filnavn : " + std::string(name));
  say(" Filnummer m} ligge v{re st|rre eller lik 1 og mindre");
  say(" eller lik 500.");
  say("");
  say(" Dette er en feil som ikke skal oppst}. kontakt YRK.");
  say(" Returvariabel fra rutina OPESEQ settes lik 1 som");
  say(" skal indikere feil.");
  end_bad_unit_report(name, list_line("File number:", unit));
}

void report_bad_direct_unit(int unit, std::string_view name, int bytes) {
  say("");
  say("");
  say(" Feil ved fors| p} }pning av direkteadresserbar fil.Filnummer ved }pning er satt lik: " + format_i(unit, 5));
  say(" Filnavn : " + std::string(name));
  say(" Blokklengde: " + format_i(bytes, 6));
  say("");
  say(" Dette er en feil som ikke skal oppst}. kontakt YRK.");
  end_bad_unit_report(name, list_line("Block length:", bytes));
}

void report_no_recl(std::string_view label, int unit, int first, int count) {
  say("");
  say(" =====> Fra rutine " + std::string(label) + " <=====");
  say(" Filunit.................: " + format_i(unit, 5));
  say(" Blokk nr................: " + format_i(first, 5));
  say(" Blokklengde.............: " + format_i(count, 5));
  say(" Filen er ikke }pnet.");
  flush_unit(6);
  send_4011(list_line("Routine:", label),
            list_line("File unit:", unit, " Block:", first, "Block length:", count));
}

// Record length of a direct unit for block transfers, or 0 after the report.
int block_length(std::string_view label, int unit, int first, int count) {
  const int len = UNIT_RECL_TABLE(unit);
  if (len <= 0) report_no_recl(label, unit, first, count);
  return len;
}

std::vector<std::byte>& record_buffer() {
  static std::vector<std::byte> buf;
  return buf;
}

int write_record_bytes(int unit, int record, std::span<const std::byte> data) {
  const int stride = unit_record_bytes(unit);
  if (!unit_is_open(unit)) return kIoNotConnected;
  if (static_cast<int>(data.size()) > stride) return kIoRecordOverflow;
  if (record < 1) return kIoNoRecord;
  auto& buf = record_buffer();
  buf.assign(static_cast<std::size_t>(stride), std::byte{0});
  std::copy(data.begin(), data.end(), buf.begin());
  return unit_pwrite(unit, static_cast<std::int64_t>(record - 1) * stride, buf);
}

int read_record_bytes(int unit, int record, std::span<std::byte> data) {
  const int stride = unit_record_bytes(unit);
  if (!unit_is_open(unit)) return kIoNotConnected;
  if (static_cast<int>(data.size()) > stride) return kIoRecordOverflow;
  if (record < 1) return kIoNoRecord;
  return unit_pread(unit, static_cast<std::int64_t>(record - 1) * stride, data);
}

// Splits `count` bytes into records of `len` bytes from record `first`.
// Counted in 8 bytes: a count and a record length near the 4-byte limit
// must not wrap. A record number beyond the 4-byte range does not exist.
template <class Fn>
int for_each_record(int first, int count, int len, Fn&& transfer) {
  if (count <= 0) return 0;
  const std::int64_t records = (static_cast<std::int64_t>(count) + len - 1) / len;
  for (std::int64_t k = 0; k < records; ++k) {
    const std::int64_t from = k * len;
    const std::int64_t record = first + k;
    if (record > std::numeric_limits<int>::max()) return kIoNoRecord;
    const auto n = static_cast<int>(std::min<std::int64_t>(count - from, len));
    const int st = transfer(static_cast<int>(record), static_cast<int>(from), n);
    if (st != 0) return st;
  }
  return 0;
}

}  // namespace

// ------------------------------------------------------------- file names

namespace {

// The name as the system takes it, before the staging is looked at.
std::string plain_os_path(std::string_view name) {
  std::string p(trimmed(name));
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

// The staged names (by their plain system path) and their temporary files.
std::map<std::string, std::string>& staged_files() {
  static std::map<std::string, std::string> staged;
  return staged;
}

// The names whose finished files wait to be put in place together, and
// whether one of them could not be written.
struct HeldFiles {
  std::set<std::string> names;
  bool spoiled = false;
};

// Never destroyed: the exit handler that removes the staged files empties
// it after the static objects made later are gone.
HeldFiles& held_files() {
  static HeldFiles* const held = new HeldFiles;
  return *held;
}

// Something (a file, a link, anything) has the name.
bool name_taken(const std::string& path) {
  struct stat sb {};
  return ::lstat(path.c_str(), &sb) == 0;
}

// Renames the run's own temporary file over `name`; true when the name then
// gives that very file. A name that gives anything else after the rename
// (the temporary name was swapped in between) is taken away again.
bool rename_own_file(const std::string& temporary, const std::string& name) {
  const bool in_place = put_made_file_in_place(temporary, name);
  forget_temporary_file(temporary);
  return in_place;
}

}  // namespace

std::string os_path(std::string_view name) {
  std::string p = plain_os_path(name);
  const auto& staged = staged_files();
  if (!staged.empty()) {
    if (const auto it = staged.find(p); it != staged.end()) return it->second;
  }
  return p;
}

std::string stage_file(std::string_view name) {
  const std::string p = plain_os_path(name);
  auto& staged = staged_files();
  // A process that ends before the commit (a fatal stop deep in the run)
  // takes its temporary files with it; the table outlives the handler.
  static const bool at_exit = std::atexit(discard_staged_files) == 0;
  (void)at_exit;
  if (const auto it = staged.find(p); it != staged.end()) return it->second;
  const std::string temporary = p + ".tmp";
  std::error_code ec;
  std::filesystem::remove(temporary, ec);
  staged.emplace(p, temporary);
  note_temporary_file(temporary);
  return temporary;
}

int commit_staged_file(std::string_view name) {
  const std::string p = plain_os_path(name);
  auto& staged = staged_files();
  const auto it = staged.find(p);
  if (it == staged.end()) return 0;
  const std::string temporary = it->second;
  staged.erase(it);
  held_files().names.erase(p);
  forget_temporary_file(temporary);
  if (!made_file_recorded(temporary) && !name_taken(temporary)) return 0;
  if (!made_file_is_own(temporary)) {
    drop_foreign_name(temporary);
    forget_made_file(temporary);
    return kIoErrWrite;
  }
  commit_step(p);
  if (rename_own_file(temporary, p)) return 0;
  remove_own_file(temporary);
  return kIoErrWrite;
}

namespace {

// Puts the staged files of `names` in place as one set, with SIGTERM and
// SIGINT held back: the journal lists the set before the first rename, so
// that a kill at any point of it is finished by the next run. A set of one
// file is a single rename and needs no journal. A run whose lock file was
// removed or replaced (another run may be using the folder) puts nothing in
// place. Each temporary file must be the one the run made (the device and
// inode recorded when it was made, a regular file of one link), before the
// journal and again at its own rename, and the name must give that file
// right after the rename; a temporary file that is missing or is not the
// run's own is a failed write of its file, and nothing more of the set is
// renamed. 0, or 38 with `failed` naming the journal that could not be made
// (nothing renamed, the temporary files removed), the file whose temporary
// file was not the run's own, or the first file whose rename failed (the
// journal stays for the next run to try again), or kFolderLockLost with
// `failed` naming the lock file (nothing renamed, the temporary files
// removed).
int commit_set(const std::vector<std::string>& names, std::string& failed) {
  failed.clear();
  const StopSignalHold hold;
  auto& staged = staged_files();
  std::vector<CommitMove> moves;
  for (const std::string& p : names) {
    const auto it = staged.find(p);
    if (it == staged.end()) continue;
    moves.emplace_back(it->second, p);
    staged.erase(it);
    held_files().names.erase(p);
  }
  const auto throw_away = [&moves] {
    for (const auto& [temporary, p] : moves) remove_own_file(temporary);
    moves.clear();
  };
  int status = 0;
  if (!moves.empty() && !folder_lock_holds()) {
    failed = held_folder_lock_name();
    throw_away();
    return kFolderLockLost;
  }
  // Each temporary file must be the one the run made. Made and gone or
  // changed, or something the run never made at the temporary name: the
  // file of the name cannot be put in place, and nothing of the set is. A
  // name whose temporary file was never made is left alone.
  std::vector<std::string> lost;
  std::vector<CommitMove> own;
  for (const auto& [temporary, p] : moves) {
    if (made_file_is_own(temporary)) {
      own.emplace_back(temporary, p);
      continue;
    }
    if (made_file_recorded(temporary) || name_taken(temporary)) lost.push_back(p);
    drop_foreign_name(temporary);
    forget_temporary_file(temporary);
    forget_made_file(temporary);
  }
  moves = std::move(own);
  if (!lost.empty()) {
    failed = lost.front();
    throw_away();
    return kIoErrWrite;
  }
  bool journal = moves.size() > 1;
  if (journal && write_commit_journal(moves) != 0) {
    failed = kCommitJournal;
    throw_away();
    journal = false;
    status = kIoErrWrite;
  }
  // Listed in the journal, the temporary files are the next run's to put in
  // place: no handler of a crash may remove them now.
  for (const auto& [temporary, p] : moves) forget_temporary_file(temporary);
  bool renamed = true;
  std::size_t done = 0;
  for (const auto& [temporary, p] : moves) {
    commit_step(p);
    // Checked again at its own rename: a file swapped in since the checks
    // above is not put in place, and nothing after it.
    if (!made_file_is_own(temporary)) {
      drop_foreign_name(temporary);
      renamed = false;
      status = kIoErrWrite;
      failed = p;
      break;
    }
    if (rename_own_file(temporary, p)) {
      ++done;
      continue;
    }
    renamed = false;
    if (status == 0) {
      status = kIoErrWrite;
      failed = p;
    }
    // Renamed, and the name did not give the run's file after it: stop.
    if (!name_taken(temporary)) {
      ++done;
      break;
    }
    // A single rename that failed leaves nothing for a journal to finish.
    if (!journal) remove_own_file(temporary);
  }
  if (!renamed && done == 0 && journal && status == kIoErrWrite) {
    // Nothing of the set was renamed: the earlier set stays whole, and the
    // journal and the run's temporary files go.
    for (const auto& [temporary, p] : moves) remove_own_file(temporary);
    remove_commit_journal({});
  } else if (journal && renamed) {
    remove_commit_journal(moves);
  }
  for (const auto& [temporary, p] : moves) forget_made_file(temporary);
  return status;
}

}  // namespace

int publish_held_files(std::span<const std::string> names, std::string& failed) {
  std::vector<std::string> plain;
  std::vector<std::string> held;
  for (const std::string& n : names) {
    plain.push_back(plain_os_path(n));
    if (held_files().names.contains(plain.back())) held.push_back(plain.back());
  }
  const int status = commit_set(plain, failed);
  for (const std::string& p : held) held_files().names.insert(p);
  // A set that could not be put in place spoils the run's files: nothing
  // more is put in place, and the earlier files stay.
  if (status != 0) held_files().spoiled = true;
  return status;
}

void discard_staged_file(std::string_view name) {
  auto& staged = staged_files();
  const auto it = staged.find(plain_os_path(name));
  if (it == staged.end()) return;
  remove_own_file(it->second);
  staged.erase(it);
}

void discard_staged_files() {
  auto& staged = staged_files();
  for (const auto& [p, temporary] : staged) remove_own_file(temporary);
  staged.clear();
  held_files() = HeldFiles{};
}

void hold_finished_file(std::string_view name) { held_files().names.insert(plain_os_path(name)); }

bool staged_files_spoiled() { return held_files().spoiled; }

void spoil_held_file(std::string_view name) {
  if (held_files().names.contains(plain_os_path(name))) held_files().spoiled = true;
}

int place_finished_file(std::string_view temporary, std::string_view name) {
  const std::string p = plain_os_path(name);
  const std::string t = os_path(temporary);
  forget_temporary_file(t);
  if (held_files().names.contains(p)) {
    staged_files()[p] = t;
    note_temporary_file(t);
    return 0;
  }
  if (!made_file_is_own(t)) {
    // Gone, or not the file the writer made: the file of the name stays.
    drop_foreign_name(t);
    forget_made_file(t);
    return kIoErrWrite;
  }
  if (rename_own_file(t, os_path(name))) return 0;
  remove_own_file(t);
  return kIoErrWrite;
}

int commit_staged_files(std::string& failed) {
  std::vector<std::string> names;
  for (const auto& [p, temporary] : staged_files()) names.push_back(p);
  const int status = commit_set(names, failed);
  held_files() = HeldFiles{};
  return status;
}

bool is_staged_file(std::string_view name) { return staged_files().contains(plain_os_path(name)); }

void BUILD_FILENAME(std::string& name, std::string_view directory, std::string_view extension) {
  const std::size_t e = static_cast<std::size_t>(TRIMLEN(name));
  std::string dir;
  if (name.empty() || !is_sep(name[0])) {
    dir.assign(trimmed(directory));
    if (!dir.empty() && dir[0] != '\\' && dir[0] != '.') {
      const std::string value = GET_ENV_DIR(dir);
      if (TRIMLEN(value) > 0) dir.assign(trimmed(value));
    }
  }
  std::string ext;
  bool has_ext = false;
  for (std::size_t j = e; j-- > 0;) {
    if (name[j] == '.') {
      has_ext = true;
      break;
    }
    if (is_sep(name[j])) break;
  }
  if (!has_ext && TRIMLEN(extension) > 0) {
    ext = ".";
    ext.append(trimmed(extension));
  }
  if (!dir.empty()) dir.push_back('\\');
  dir.append(name, 0, e);
  dir.append(ext);
  name = std::move(dir);
}

void SPLIT_FILENAME(std::string& path, std::string& directory, std::string& extension) {
  const std::size_t n = static_cast<std::size_t>(TRIMLEN(path));
  directory.clear();
  extension.clear();
  if (n == 0) {
    path.clear();
    return;
  }
  // 1-based positions as the rule is written.
  std::size_t b = 0;
  for (std::size_t j = n; j >= 1; --j) {
    if (is_sep(path[j - 1])) {
      b = j;
      break;
    }
  }
  if (b > 1) directory = path.substr(0, std::min<std::size_t>(b - 1, 1000));
  const std::size_t start = b + 1;
  std::size_t end = n;
  for (std::size_t j = n; j >= 1; --j) {
    const char c = path[j - 1];
    if (is_sep(c)) break;
    if (c == '.' || c == ':') {
      if (j < n) extension = path.substr(j, std::min<std::size_t>(n - j, 60));
      end = (j == 1) ? 1 : j - 1;
      break;
    }
  }
  path = (end >= start) ? path.substr(start - 1, end - start + 1) : std::string();
}

// --------------------------------------------------------------- opening

int FREE_UNIT() {
  for (int u = 101; u <= 501; ++u)
    if (!unit_is_open(u)) return u;
  return 0;
}

int opeseq(int unit, std::string_view file_name, std::string_view status_word, std::string_view action_word) {
  UnitOpen how;
  how.access = UnitAccess::Sequential;
  how.append = (trimmed(action_word) == "APPEND");
  how.read_only = action_is_read(action_word);
  how.status = TRIMLEN(status_word) > 0 ? status_word : std::string_view("UNKNOWN");
  const std::string name = converted_name(file_name);
  if (unit < 1 || unit > kMaxSequentialUnit) {
    report_bad_sequential_unit(unit, trimmed(name));
    return kIoUnitRange;
  }
  (void)close_unit(unit);
  clear_recl(unit);
  int err = 0;
  if (TRIMLEN(name) == 0) return open_unit(unit, std::string(), how, err);
  const std::string os = os_path(name);
  close_other_holder(unit, os);
  return open_with_retry(unit, os, how, "opeseq", std::string(trimmed(name)));
}

int opeseq_rw(int unit, std::string_view file_name, std::string_view status_word) {
  return opeseq(unit, file_name, status_word, "READWRITE");
}

int opedir(int unit, std::string_view file_name, std::string_view status_word, std::string_view action_word,
           int& record_length) {
  UnitOpen how;
  how.access = UnitAccess::Direct;
  how.read_only = action_is_read(action_word);
  how.status = TRIMLEN(status_word) > 0 ? status_word : std::string_view("UNKNOWN");
  const std::string name = converted_name(file_name);
  // A length whose magnitude or 4-byte rounding does not fit a 4-byte
  // integer cannot describe a record: refused below, the caller's variable
  // left as it is.
  const std::int64_t magnitude = std::abs(static_cast<std::int64_t>(record_length));
  const bool too_long = magnitude > kMaxRecordBytes;
  if (!too_long) {
    record_length = static_cast<int>(magnitude);
    how.record_bytes = 4 * ((record_length + 3) / 4);
  }
  (void)close_unit(unit);
  if (unit < 1 || unit > kMaxDirectUnit) {
    report_bad_direct_unit(unit, trimmed(name), record_length);
    return kIoUnitRange;
  }
  clear_recl(unit);
  if (too_long) return kIoRecordOverflow;
  int st = 0;
  if (TRIMLEN(name) == 0) {
    int err = 0;
    st = open_unit(unit, std::string(), how, err);
  } else {
    const std::string os = os_path(name);
    close_other_holder(unit, os);
    st = open_with_retry(unit, os, how, "opedir", std::string(trimmed(name)));
  }
  if (st == 0) recl_table[static_cast<std::size_t>(unit)] = record_length;
  return st;
}

int opedir_rw(int unit, std::string_view file_name, std::string_view status_word, int& record_length) {
  return opedir(unit, file_name, status_word, "READWRITE", record_length);
}

int CLOSE_UNIT(int unit, std::string_view status_word) {
  if (unit < 1 || unit > kMaxDirectUnit) return 0;
  clear_recl(unit);
  return close_unit(unit, TRIMLEN(status_word) > 0 ? status_word : std::string_view("KEEP"));
}

void RECL_UNITS(int& character_factor, int& numeric_factor) {
  character_factor = 1;
  numeric_factor = 4;
}

int UNIT_RECL_TABLE(int unit) {
  if (unit < 1 || unit > kMaxDirectUnit) return 0;
  return recl_table[static_cast<std::size_t>(unit)];
}

bool FILE_EXISTS(std::string_view name, std::string_view extension) {
  std::string work(trimmed(name));
  BUILD_FILENAME(work, {}, extension);
  std::error_code ec;
  const bool found = std::filesystem::exists(os_path(work), ec);
  if (ec) {
    std::string shown(work);
    LEFT_ADJUST(shown);
    say("");
    say(list_line("IO ERROR occured for file: ", trimmed(shown)));
    say(list_line("When trying to check for existance."));
    say(list_line("Returned error code: ", ec.value()));
    std::string msg = ec.message().substr(0, 256);
    say(list_line("Returned error message: '", trimmed(msg), "'"));
    say("");
    flush_unit(6);
    return false;
  }
  return found;
}

// --------------------------------------------- direct-access transfers

int WDIR_TEXT(int unit, std::string_view text, int first, int count) {
  const int len = block_length("WDIRFC", unit, first, count);
  if (len <= 0) return kIoNoRecl;
  count = std::min(count, static_cast<int>(text.size()));
  return for_each_record(first, count, len, [&](int record, int from, int n) {
    return write_record_text(unit, record, text.substr(static_cast<std::size_t>(from)), n);
  });
}

int WDIR_NUM_BYTES(int unit, std::span<const std::byte> data, int first, int count) {
  const int len = block_length("WDIRFI", unit, first, count);
  if (len <= 0) return kIoNoRecl;
  count = std::min(count, static_cast<int>(data.size()));
  return for_each_record(first, count, len, [&](int record, int from, int n) {
    return write_record_bytes(unit, record, data.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(n)));
  });
}

int RDIR_NUM_BYTES(int unit, std::span<std::byte> data, int first, int count) {
  const int len = block_length("RDIRFI", unit, first, count);
  if (len <= 0) return kIoNoRecl;
  count = std::min(count, static_cast<int>(data.size()));
  return for_each_record(first, count, len, [&](int record, int from, int n) {
    return read_record_bytes(unit, record, data.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(n)));
  });
}

int write_record_text(int unit, int record, std::string_view text, int count) {
  if (count < 0) count = 0;
  const std::size_t n = std::min(static_cast<std::size_t>(count), text.size());
  const auto bytes = std::as_bytes(std::span<const char>(text.data(), n));
  return write_record_bytes(unit, record, bytes);
}

int write_record_num(int unit, int record, std::span<const std::byte> data, int count) {
  if (count < 0) count = 0;
  return write_record_bytes(unit, record, data.first(std::min(static_cast<std::size_t>(count), data.size())));
}

int read_record_text(int unit, int record, std::string& text, int count) {
  if (count < 0) count = 0;
  text.resize(static_cast<std::size_t>(count));
  return read_record_bytes(unit, record, std::as_writable_bytes(std::span<char>(text)));
}

int read_record_num(int unit, int record, std::span<std::byte> data, int count) {
  if (count < 0) count = 0;
  return read_record_bytes(unit, record, data.first(std::min(static_cast<std::size_t>(count), data.size())));
}

// -------------------------------------------------------- status mapping

int MAP_IOSTAT(int status) { return status == kIoMissing ? 46 : status; }

// ------------------------------------------------------ operating system

std::string GET_ENV(std::string_view name) {
  std::string key(name.substr(0, std::min(name.find(' '), name.size())));
  while (!key.empty() && static_cast<unsigned char>(key.back()) <= 32) key.pop_back();
  if (key.empty()) return {};
  const char* v = std::getenv(key.c_str());
  return v ? std::string(v) : std::string();
}

std::string GET_ENV_DIR(std::string_view name) { return GET_ENV(name); }

int MAKE_DIR(std::string& directory) {
  LEFT_ADJUST(directory);
  if (TRIMLEN(directory) == 0) return 0;
  const std::filesystem::path p(os_path(directory));
  std::error_code ec;
  if (std::filesystem::is_directory(p, ec)) return 0;
  std::filesystem::create_directories(p, ec);
  return ec ? kIoBadName : 0;
}

bool RUN_COMMAND(std::span<const std::string> argv) {
  if (argv.empty() || argv[0].empty()) return true;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  flush_unit(0);
  pid_t pid = 0;
  posix_spawnattr_t attributes;
  const bool fresh = fresh_signal_spawn_attributes(attributes);
  const int spawned = ::posix_spawnp(&pid, args[0], nullptr, fresh ? &attributes : nullptr, args.data(), environ);
  if (fresh) posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return true;
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) return true;
  }
  return !(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0);
}

// --------------------------------------------------------------- testing

void reset_files() {
  reset_units();
  recl_table.fill(0);
  open_attempt_hook = nullptr;
  retry_pause_us = kDefaultRetryPauseUs;
  staged_files().clear();
  held_files() = HeldFiles{};
  forget_made_files();
}

void set_open_attempt_hook(int (*hook)(int attempt)) { open_attempt_hook = hook; }

void set_open_retry_pause(int microseconds) { retry_pause_us = std::max(microseconds, 0); }

}  // namespace vardolin
