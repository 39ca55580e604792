// File names, unit numbers, opening with retry, direct-access records and
// the operating-system helpers (environment, folders, outside programs).
//
// File names are built and split with the model's own rules, in which a
// backslash separates folders. Only at the operating-system boundary (every
// open, FILE_EXISTS, MAKE_DIR) is a name made usable: trailing blanks (codes
// <= 32) dropped and every backslash turned into "/" (os_path). Names have
// no length limit.
//
// Units: a unit number names an open file in the process-wide unit table
// (files/units.hpp). opeseq accepts units 1..500, opedir 1..499; FREE_UNIT
// hands out 101 upward. UNIT_RECL_TABLE holds the record length in bytes of
// each direct-access unit 1..499 (0 when none).
//
// Statuses returned by the open, close and transfer routines:
//     0  success
//     1  unit number outside the allowed range (opeseq, opedir)
//    -1  block transfer on a unit without a record length; end of file on
//        a sequential read
//     9  permission denied            10  file exists (status "NEW")
//    29  the file does not exist     30  open refused (transient), given up
//    36  direct-access record beyond the end of the file
//    38  write error                 39  read error
//    43  bad file name (empty, a folder, name too long for the system)
//    66  record transfer longer than the record length; a record length
//        beyond 2,147,483,644 bytes (opedir)
//    28  close error                 32  unit not connected (reads)
//   101  the file is open for reading only
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

inline constexpr int kIoUnitRange = 1;
inline constexpr int kIoNoRecl = -1;
inline constexpr int kIoDenied = 9;
inline constexpr int kIoExists = 10;
inline constexpr int kIoErrClose = 28;
inline constexpr int kIoMissing = 29;
inline constexpr int kIoRefused = 30;
inline constexpr int kIoNotConnected = 32;
inline constexpr int kIoNoRecord = 36;
inline constexpr int kIoBadName = 43;
inline constexpr int kIoRecordOverflow = 66;
inline constexpr int kIoReadOnly = 101;

// ------------------------------------------------------------- file names

// The name as the operating system takes it: used part only, "\" -> "/".
std::string os_path(std::string_view name);

// In place on name: the full file name from a directory setting (a folder,
// or the name of an environment variable holding one), the name and a
// default extension. A name starting with "\" ignores the directory; a name
// whose last part already has a "." gets no extension; a non-empty directory
// always gets one "\" appended. The name's width is not a limit: the result
// replaces the whole string.
void BUILD_FILENAME(std::string& name, std::string_view directory, std::string_view extension);

// In place on path: path keeps the bare name; directory = the part before
// the last "\" (blank when none or when it is the first character);
// extension = the part after the last "." or ":" of the last part. The
// outputs are cut to 1000 and 60 characters.
void SPLIT_FILENAME(std::string& path, std::string& directory, std::string& extension);

// --------------------------------------------------------------- opening

// The lowest unit from 101 to 501 that is not open. When every one of them
// is open, returns 0 (which opeseq/opedir refuse with status 1) rather than
// probing for ever.
[[nodiscard]] int FREE_UNIT();

// Opens a sequential text file on `unit` (1..500).
//   status_word: "OLD", "NEW", "UNKNOWN", "REPLACE", "SCRATCH" (any case;
//     blank acts as "UNKNOWN").
//   action_word: upper-cased; "READ" stays, any other word becomes
//     "READWRITE"; the exact word "APPEND" also positions at the end.
// The name is converted with CODEPAGE_LETTERS mode 3, then opened through
// os_path. A unit already open is closed first; a file already open on
// another unit is closed there first. A blank name opens a scratch file.
// Writing into an existing file opened without "APPEND" truncates it at the
// position of the first write (Fortran sequential rule).
// Retry: only transient refusals (EINTR, EAGAIN, EBUSY, ETXTBSY) are retried,
// with a short growing pause, up to 1,000,000 attempts (then 30); a missing
// file (29), no permission (9) and every other failure return at once.
// A unit outside the range: the console report, message 4011, status 1.
[[nodiscard]] int opeseq(int unit, std::string_view file_name, std::string_view status_word,
                         std::string_view action_word);
[[nodiscard]] int opeseq_rw(int unit, std::string_view file_name, std::string_view status_word);

// Opens a direct-access binary file of fixed-length records on `unit`
// (1..499). record_length is in bytes; a negative length is made positive
// in the caller's variable. Record r starts at byte (r-1)*4*ceil(bytes/4).
// On success UNIT_RECL_TABLE(unit) = record_length. Otherwise as opeseq;
// a length whose magnitude exceeds 2,147,483,644 bytes is refused with
// status 66 after the unit was closed (nothing opened, the caller's variable
// unchanged).
[[nodiscard]] int opedir(int unit, std::string_view file_name, std::string_view status_word,
                         std::string_view action_word, int& record_length);
[[nodiscard]] int opedir_rw(int unit, std::string_view file_name, std::string_view status_word,
                            int& record_length);

// Closes the unit with the status word ("KEEP" when blank, or "DELETE").
// Units outside 1..499 are left alone with status 0 (use close_unit of
// files/units.hpp for those).
[[nodiscard]] int CLOSE_UNIT(int unit, std::string_view status_word = {});

// Closes a unit (with CLOSE_UNIT) when it goes out of scope, so every exit of
// a reader closes its file. Unit 0 stands for none; release() forgets the
// unit without closing it (a unit the caller closed or never opened).
class UnitCloser {
 public:
  explicit UnitCloser(int unit = 0) noexcept : unit_(unit) {}
  ~UnitCloser() {
    if (unit_ != 0) (void)CLOSE_UNIT(unit_);
  }
  UnitCloser(const UnitCloser&) = delete;
  UnitCloser& operator=(const UnitCloser&) = delete;
  int unit() const noexcept { return unit_; }
  void release() noexcept { unit_ = 0; }

 private:
  int unit_;
};

// 1 (bytes per character) and 4 (bytes per integer or single real).
void RECL_UNITS(int& character_factor, int& numeric_factor);

// The record length in bytes of direct-access unit 1..499 (0 when none or
// outside the range).
int UNIT_RECL_TABLE(int unit);

// True when the file (with the default extension added as BUILD_FILENAME
// does, no directory) exists. When the check itself fails (e.g. no access
// to a folder on the way), prints the report and returns false.
bool FILE_EXISTS(std::string_view name, std::string_view extension = {});

// --------------------------------------------- direct-access transfers
// Block transfers: `count` bytes from/to the caller's data, as consecutive
// records first, first+1, ... of L = UNIT_RECL_TABLE(unit) bytes each (the
// last one carries the remainder). -1 with the console report and message
// 4011 when the unit has no record length; the first failing record's
// status otherwise. count is cut to the data's size in bytes.
[[nodiscard]] int WDIR_TEXT(int unit, std::string_view text, int first, int count);
[[nodiscard]] int WDIR_NUM_BYTES(int unit, std::span<const std::byte> data, int first, int count);
[[nodiscard]] int RDIR_NUM_BYTES(int unit, std::span<std::byte> data, int first, int count);

template <class T>
[[nodiscard]] int WDIR_NUM(int unit, std::span<const T> data, int first, int count) {
  return WDIR_NUM_BYTES(unit, std::as_bytes(data), first, count);
}
template <class T>
[[nodiscard]] int WDIR_NUM(int unit, std::span<T> data, int first, int count) {
  return WDIR_NUM_BYTES(unit, std::as_bytes(data), first, count);
}
template <class T>
[[nodiscard]] int RDIR_NUM(int unit, std::span<T> data, int first, int count) {
  return RDIR_NUM_BYTES(unit, std::as_writable_bytes(data), first, count);
}

// Single records: record `record` (1-based) of `count` bytes. A write pads
// the rest of the record with zero bytes; a read past the end of the file is
// status 36; count above the record length is status 66.
[[nodiscard]] int write_record_text(int unit, int record, std::string_view text, int count);
[[nodiscard]] int write_record_num(int unit, int record, std::span<const std::byte> data, int count);
[[nodiscard]] int read_record_text(int unit, int record, std::string& text, int count);
[[nodiscard]] int read_record_num(int unit, int record, std::span<std::byte> data, int count);

// Logicals in binary records: 4-byte integers, true = -1, false = 0; read by
// their lowest bit.
inline std::int32_t to_logical(bool flag) { return flag ? -1 : 0; }
inline bool from_logical(std::int32_t value) { return (value & 1) != 0; }

// -------------------------------------------------------- status mapping
// 29 (missing file) becomes 46; every other status is returned unchanged.
int MAP_IOSTAT(int status);

// ------------------------------------------------------ operating system

// The value of the environment variable named by `name` up to its first
// blank; empty when it is not set.
std::string GET_ENV(std::string_view name);
std::string GET_ENV_DIR(std::string_view name);

// Left-adjusts the text in place; creates the folder (and missing parents)
// through std::filesystem unless it is blank or exists. Status 0, or 43
// when it cannot be made.
int MAKE_DIR(std::string& directory);

// Runs the program argv[0] (looked up in PATH when it has no "/") with the
// arguments argv[1..] through posix_spawn, no shell, and waits for it.
// Returns true when it cannot be started or ends with a non-zero code or a
// signal.
bool RUN_COMMAND(std::span<const std::string> argv);

// --------------------------------------------------------------- testing
// Closes every unit, clears UNIT_RECL_TABLE, the open hook and the pause, the
// staging and the records of the files made.
void reset_files();

// Tests: an open hook called before each open attempt with the attempt
// number (1-based); a non-zero return is taken as the errno of a failed
// attempt. Empty function clears it.
void set_open_attempt_hook(int (*hook)(int attempt));
// Tests: the base pause between refused attempts (100 microseconds; the
// pause grows to ten times that); 0 retries without pausing.
void set_open_retry_pause(int microseconds);

}  // namespace vardolin
