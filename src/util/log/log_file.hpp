// A small logger object: time-stamped entries written to a text file.
//
// On the main process the log is an ordinary file opened for appending and
// kept when it is freed. On every other process the file name gets the
// owner tag ("_pid=" and the process number) appended, the scratch folder
// ".kwo_scratch_files" is made in the working folder, and the file is
// removed when the log is freed. When the file cannot be opened the log
// falls back to standard output. No operation stops the program: failures
// are reported on standard output and give a false result.
//
// Entry layout: an empty line, a header line "HHhMM:SSs - YYYY.MM.DD: " and
// the owner tag, then each line of the entry after one blank, with its
// leading and trailing blanks removed. The time comes from TODAY, so test
// runs (KWO_TEST) get the fixed test date.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vardolin {

inline constexpr int kLogFirstUnit = 500000;
inline constexpr int kLogLastUnit = 1000000;
inline constexpr const char* kLogScratchFolder = ".kwo_scratch_files";

class log_file {
 public:
  log_file() = default;
  ~log_file();  // frees the log
  log_file(const log_file&) = delete;
  log_file& operator=(const log_file&) = delete;

  // Connects the log (freeing an earlier one first). True when the file
  // was opened; false after the fallback to standard output. `verbose`
  // (when given) is remembered for later calls without it.
  bool init_log_file(std::string_view file_name, std::string_view application, int process_number,
                     int main_process_number, const bool* verbose = nullptr);
  std::string get_name() const { return name_; }
  std::string get_belongs_to() const { return belongs_to_; }
  bool is_log_file_open() const;
  // Writes one entry of the lines; false when no file or stream is
  // connected.
  bool add_entry(std::span<const std::string> lines, const bool* verbose = nullptr);
  // Closes (keeping or deleting the file) and releases; true unless the
  // close failed. A second call does nothing and gives true.
  bool free_log_file();

  int io_unit() const { return io_unit_; }
  bool keep_on_close() const { return keep_on_close_; }

 private:
  int io_unit_ = -1;
  std::string name_;
  std::string belongs_to_;
  bool keep_on_close_ = false;
};

// The 25-character stamp of an entry header ("09h07:03s - 2024.03.05:"),
// without its leading blank.
std::string get_time_stamp();

// Tests: forget the remembered verbose switches.
void reset_log_module();

}  // namespace vardolin
