// Error and warning lists of the process, their trace files, ERMSG, ABJOB.
#include "util/trace/trace.hpp"
#include "util/screen/console_sink.hpp"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "util/console/console_mode.hpp"
#include "util/files/temporary_files.hpp"
#include "util/format/format.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/process/stop.hpp"
#include "util/trace/message_record.hpp"

namespace vardolin {
namespace {

// The trace state of the process (owner: this file; reset by trace_init).
struct TraceState {
  MessageList warnings;
  MessageList errors;
  std::int32_t last_error = 0;
  std::optional<int> process_number;  // set by the MPI start-up
  bool announced = false;             // the pointer to the trace files printed
};

TraceState& state() {
  static TraceState s;
  return s;
}

std::string cut(std::string_view text, std::size_t width) {
  return std::string(text.substr(0, width));
}

// The lines of `list`, each with its line end.
std::string lines_of(const MessageList& list) {
  std::string text;
  for (int i = 1; i <= list.count(); ++i) {
    text += trace_line(list.code(i), list.text(i));
    text += '\n';
  }
  return text;
}

// Replaces `name` by a file holding the lines of `list` (or no lines). The
// file is written under a temporary name in the same folder, made afresh
// (never through a link planted there), and renamed, so a reader (or
// another process) never sees a half-written file. False when the file
// could not be written.
bool replace_file(const std::string& name, const MessageList& list, bool with_lines) {
  const std::string temp = name + ".tmp" + std::to_string(static_cast<long>(::getpid()));
  if (!write_fresh_file(temp, with_lines ? lines_of(list) : std::string())) return false;
  if (put_made_file_in_place(temp, name)) return true;
  remove_own_file(temp);
  return false;
}

}  // namespace

void MessageList::add(std::int32_t code, std::string_view text) {
  codes_.push_back(code);
  texts_.push_back(cut(text, kTraceTextLength));
}

void MessageList::clear() {
  codes_.clear();
  texts_.clear();
  codes_.shrink_to_fit();
  texts_.shrink_to_fit();
}

void trace_init() {
  TraceState& s = state();
  s.warnings.clear();
  s.errors.clear();
  s.last_error = 0;
  s.announced = false;
}

void trace_add_warning(std::int32_t code, std::string_view text) { state().warnings.add(code, text); }

void trace_add_error(std::int32_t code, std::string_view text) {
  state().last_error = code;
  state().errors.add(code, text);
}

void trace_add_message(MessageList& list, std::int32_t code, std::string_view text) { list.add(code, text); }

bool trace_has_messages() { return state().warnings.count() > 0 || state().last_error != 0; }

bool trace_has_error() { return state().last_error != 0; }

std::int32_t trace_error_code() { return state().last_error; }

const MessageList& trace_warnings() { return state().warnings; }

const MessageList& trace_errors() { return state().errors; }

void trace_free() {
  state().warnings.clear();
  state().errors.clear();
}

int trace_process_number() {
  const TraceState& s = state();
  if (s.process_number) return *s.process_number;
  int rank = 0;
  if (mpi_world_rank(rank) == 0) return rank;
  return 0;
}

void set_trace_process_number(int process_number) { state().process_number = process_number; }

void reset_trace_process_number() { state().process_number.reset(); }

std::string trace_file_name(int process_number, std::string_view extension) {
  std::string name = "kwo_trace";
  name += std::to_string(process_number);
  name += extension;
  return name;
}

std::string trace_line(std::int32_t code, std::string_view text) {
  std::string line;
  line.reserve(10 + kTraceTextLength);
  append_i(line, code, 5);
  line.append(5, ' ');
  const std::string_view t = text.substr(0, kTraceTextLength);
  line += t;
  line.append(kTraceTextLength - t.size(), ' ');
  return line;
}

void trace_write_list(const MessageList& list, std::string_view extension, int& mode,
                      std::optional<int> process_number) {
  std::string_view ext = extension.substr(0, 5);
  while (!ext.empty() && static_cast<unsigned char>(ext.back()) <= 32) ext.remove_suffix(1);
  const int number = process_number ? *process_number : trace_process_number();
  const std::string name = trace_file_name(number, ext);
  if (!replace_file(name, list, mode == 1)) mode = 0;
  if (mode == 0) {
    std::fflush(stdout);
    const std::string text = lines_of(list);
    (void)std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
}

void trace_write_warnings(std::optional<int> process_number, int mode) {
  trace_write_list(state().warnings, ".warn", mode, process_number);
}

void trace_write_errors(std::optional<int> process_number, int mode) {
  trace_write_list(state().errors, ".err", mode, process_number);
}

void trace_announce(std::optional<int> process_number) {
  TraceState& s = state();
  if (s.announced || !trace_has_messages()) return;
  s.announced = true;
  const int number = process_number ? *process_number : trace_process_number();
  console_write_line("");
  console_write_line("");
  console_write_line(list_line("Warning(s) detected, please check for message(s) from proc ", number));
  std::fflush(stdout);
}

void trace_finish(bool write_files, int mode, std::optional<int> process_number, bool finalise_mpi,
                  TraceStop stop) {
  TraceState& s = state();
  const bool failed = stop != TraceStop::ByLists || s.errors.count() > 0 || s.last_error != 0;
  // An error end whose entries go to the trace files says where to read
  // them, after the lists, as the run's last line.
  const bool announce = (write_files && failed && mode == 1) || stop == TraceStop::RunError;
  if (write_files) {
    int warn_mode = mode;
    trace_write_list(s.warnings, ".warn", warn_mode, process_number);
    int err_mode = mode;
    trace_write_list(s.errors, ".err", err_mode, process_number);
  }
  if (announce) trace_announce(process_number);
  trace_free();
  if (!failed) {
    // A normal end leaves MPI finalised so that mpirun sees a clean exit,
    // also when the caller did not ask for it (a process that leaves
    // without finalising fails the whole mpirun). An error end leaves MPI to
    // the stop hook, which aborts the other processes.
    (void)finalise_mpi;
    (void)mpi_finalize_if_active();
    stop_process(kExitNormal);
  }
  stop_process(kExitError);
}

void trace_finish_fatal(bool write_files, int mode, std::optional<int> process_number) {
  trace_finish(write_files, mode, process_number, false, TraceStop::Fatal);
}

void ERMSG(std::int32_t code) {
  std::string line = " ERROR fra ERMSG - kalt med kode = ";
  append_i(line, code, 7);
  line += '\n';
  console_write(line);

  static Meldingspost record;  // ERMSG's own message record
  record.code = 4000;
  record.long_texts[0] = list_line("Error from ERMSG, code:", code);
  send_message(record);
}

void ABJOB() {
  console_write("\n\n"
                " Avsluttet programkj|ring i ABJOB.\n"
                " Dette er en feil som ikke skal oppstaa.\n"
                " Ta kontakt med programvare leverandooren.\n"
                " Avbryt programutfoorelsen ved aa lukke CMD-vinduet.\n"
                "\n\n");
  PAUSE_LINES(1);
}

}  // namespace vardolin
