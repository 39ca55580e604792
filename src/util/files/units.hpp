// The process-wide unit table: unit number -> open file.
//
// A unit is connected to a sequential text file, a direct-access binary
// file of fixed-length records, or one of the standard streams (unit 5 =
// standard input, unit 6 = standard output; both are connected at start and
// again after they are closed). The standard streams go through the console
// sink (util/screen/console_sink.hpp), which turns the Norwegian letters into
// UTF-8 at a terminal and passes bytes unchanged elsewhere. Owner: this module; reset_units() (or
// reset_files()) restores the start state for tests.
//
// Sequential text units: write_line adds "\n"; read_line returns a line
// without its line end (a "\r" before it is dropped). Writing into a file
// that was opened without positioning at its end cuts the file at the point
// of the first write after an open or a read (Fortran sequential rule), so a
// rewritten file never keeps stale tail lines.
//
// Writes to a unit that is not connected are dropped (status 0) and never
// create a file; reads from it return kIoNotConnected.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace vardolin {

enum class UnitAccess { Sequential, Direct };

struct UnitOpen {
  UnitAccess access = UnitAccess::Sequential;
  std::string_view status = "UNKNOWN";  // OLD, NEW, UNKNOWN, REPLACE, SCRATCH
  bool read_only = false;
  bool append = false;                  // sequential: position at the end
  int record_bytes = 0;                 // direct: stride of one record (bytes)
};

// Opens `os_name` (already an operating-system path; empty = a scratch file)
// on `unit`, closing the unit first when it is open. No range check, no
// retry, no closing of other units holding the file: opeseq/opedir do those.
// Returns 0 or the status of files.hpp; errno_out gets the errno of a failed
// open (0 otherwise).
[[nodiscard]] int open_unit(int unit, const std::string& os_name, const UnitOpen& how, int& errno_out);

// The status of files.hpp for an errno of a failed open: ENOENT 29, no
// permission 9, file exists 10, bad name or a folder 43, anything else 30.
int io_status_of_errno(int err);

// A status or action word as the open and close routines compare it: the
// blanks at both ends dropped and a-z upper-cased ("  unknown " -> "UNKNOWN").
std::string io_word(std::string_view word);

// Closes the unit ("DELETE" removes the file; scratch files always go).
// Closing a unit that is not open is status 0.
[[nodiscard]] int close_unit(int unit, std::string_view status_word = {});

bool unit_is_open(int unit);
// The unit on which the file is open (same device and inode), 0 when none.
int unit_of_file(const std::string& os_name);
// The name the unit was opened with ("" when not open or scratch).
std::string unit_name(int unit);

// Sequential text I/O.
[[nodiscard]] int write_line(int unit, std::string_view line);
[[nodiscard]] int read_line(int unit, std::string& line);
// A line source over a sequential unit for the list-directed reader of
// util/format/format.hpp: ListReader reader(unit_lines(u), unit_name(u)).
std::function<int(std::string& line)> unit_lines(int unit);
// Flushes the unit's buffered output (all units when unit is 0).
void flush_unit(int unit);
// Writes the unit's buffered output and forces it to the storage device
// (fsync). 0, 38 when either step fails, 32 when the unit is not connected;
// the standard streams are only flushed.
[[nodiscard]] int sync_unit(int unit);
// Back to the start of a sequential file.
[[nodiscard]] int rewind_unit(int unit);

// Direct-access record I/O at byte offset (record-1)*record_bytes: see
// write_record_*/read_record_* in files.hpp for the checked forms.
[[nodiscard]] int unit_pwrite(int unit, std::int64_t offset, std::span<const std::byte> data);
[[nodiscard]] int unit_pread(int unit, std::int64_t offset, std::span<std::byte> data);
// Stride of one record of a direct-access unit (0 when none).
int unit_record_bytes(int unit);

// Closes every unit and connects 5 and 6 again.
// The system error number of the last write, sync or close of a unit that
// failed (0 when none failed yet), and its text ("No space left on device";
// empty when none). Kept so that a failed file can be reported with the
// system's reason after the writer has cleaned up.
int last_write_errno();
std::string last_write_reason();

void reset_units();

}  // namespace vardolin
