// Log file object.
#include "util/log/log_file.hpp"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include "util/screen/console_sink.hpp"

#include "util/clock/today.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {
namespace {

// Writes time-stamped entries to a numbered output unit that a log_file holds from init_log_file
// until free_log_file or its destructor. Init frees the earlier unit, looks for an unused one and
// opens the file on it, or turns to unit 6 when that fails; add_entry then writes to whichever
// unit is held. The verbose switches lie outside the objects, so a value given to one log also
// holds for the others.
struct LogModule {
  bool init_verbose = false;
  bool entry_verbose = false;
};

LogModule& module() {
  static LogModule m;
  return m;
}

void say(const std::string& line) { console_write_line(line); }

}  // namespace

void reset_log_module() { module() = LogModule{}; }

std::string get_time_stamp() {
  DateTimeRecord t{};
  TODAY(t);
  std::string s;
  // The record runs from small to large: elements 3, 2 and 1 give the time 09h07:03, and 6, 5 and
  // 4 the date 2024.03.05.
  append_i(s, t[3], 2, 2);
  s += 'h';
  append_i(s, t[2], 2, 2);
  s += ':';
  append_i(s, t[1], 2, 2);
  s += "s - ";
  append_i(s, t[6], 4, 4);
  s += '.';
  append_i(s, t[5], 2, 2);
  s += '.';
  append_i(s, t[4], 2, 2);
  s += ':';
  return s;
}

log_file::~log_file() { (void)free_log_file(); }

bool log_file::is_log_file_open() const {
  if (io_unit_ == -1) return false;
  return unit_is_open(io_unit_);
}

bool log_file::init_log_file(std::string_view file_name, std::string_view application, int process_number,
                             int main_process_number, const bool* verbose) {
  // A null pointer leaves the switch as the last caller set it.
  if (verbose) module().init_verbose = *verbose;
  (void)free_log_file();

  const std::string tag = "_pid=" + std::to_string(process_number);
  const std::string app(trimmed_both(application));
  // Application solver with process number 3 gives solver_pid=3.
  belongs_to_ = (app.empty() ? std::string("Unknown_application") : app) + tag;

  std::string suffix;
  // The flag changes only after the free above, which still needs the old value to keep or delete
  // the earlier file.
  if (process_number == main_process_number) {
    keep_on_close_ = true;
  } else {
    keep_on_close_ = false;
    suffix = tag;
    ::setenv("FORT_TMPDIR", ".\\.kwo_scratch_files", 1);
    std::error_code ec;
    std::filesystem::create_directories(kLogScratchFolder, ec);  // an existing folder is fine
  }

  const std::string given(trimmed_both(file_name));
  if (!given.empty()) {
    name_ = std::string(file_name) + suffix;
    // Stays 0 when the whole range is in use, which leads to the fallback below.
    int unit = 0;
    for (int u = kLogFirstUnit; u <= kLogLastUnit; ++u) {
      if (!unit_is_open(u)) {
        unit = u;
        break;
      }
    }
    if (unit != 0) {
      UnitOpen how;
      how.status = "UNKNOWN";
      how.append = true;
      int err = 0;
      const int st = open_unit(unit, os_path(name_), how, err);
      if (st == 0) {
        io_unit_ = unit;
        if (module().init_verbose)
          say("Log file successfully initialized for " + belongs_to_ + ": " + std::string(trimmed(name_)));
        return true;
      }
      say("WARNING init_log_file: Failed to open log file. unit=" + std::to_string(unit) +
          ", iostat=" + std::to_string(st) + ", file_name=" + name_);
    }
  }
  say("WARNING init_log_file: Failed to init log file for " + belongs_to_);
  say(" Will instead write log entries to stdandard out.");
  io_unit_ = 6;
  name_ = "stdout";
  return false;
}

bool log_file::add_entry(std::span<const std::string> lines, const bool* verbose) {
  if (verbose) module().entry_verbose = *verbose;
  if (!is_log_file_open()) {
    if (module().entry_verbose)
      say("log_file%add_entry() : Failed to add entry to log. No device currently connected to logger.");
    return false;
  }
  bool ok = write_line(io_unit_, "") == 0;
  // The write stands before && ok, so a failed line lowers the result but does not stop the lines
  // after it.
  ok = write_line(io_unit_, get_time_stamp() + " " + std::string(trimmed_both(belongs_to_))) == 0 && ok;
  for (const std::string& l : lines) ok = write_line(io_unit_, " " + std::string(trimmed_both(l))) == 0 && ok;
  flush_unit(io_unit_);
  if (module().entry_verbose) say("log_file%add_entry() : Entry successfully added to log file: " + name_);
  return ok;
}

bool log_file::free_log_file() {
  bool result = true;
  // Unit 6 is standard output and is let go without being closed.
  if (is_log_file_open() && io_unit_ != 6) {
    const int st = close_unit(io_unit_, keep_on_close_ ? "KEEP" : "DELETE");
    if (st != 0) {
      say("ERROR free_log_file: Failed to close log_file%io_unit=" + std::to_string(io_unit_) +
          ", iostat=" + std::to_string(st) + ", associated file=" + name_);
      result = false;
    }
  }
  // Reset even after a failed close, so a second call finds nothing to close and gives true.
  io_unit_ = -1;
  name_.clear();
  belongs_to_.clear();
  return result;
}

}  // namespace vardolin
