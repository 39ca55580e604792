// The answer journal of the terminal input: recording answers to a file,
// replaying them from one, and the journal commands typed as answers.
#include <string>
#include <string_view>

#include "util/console/console_mode.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/screen/console_sink.hpp"
#include "util/terminal/flex_detail.hpp"
#include "util/terminal/flex_state.hpp"
#include "util/trace/trace.hpp"

namespace vardolin::flex_detail {

void close_journal() {
  FlexState& s = flex_state();
  (void)close_unit(kFlexJournalUnit);
  s.input_source = 1;
  s.recording = 0;
  s.journal_state = 0;
}

int journal_command(const std::string& upper, const std::string& original) {
  FlexState& s = flex_state();
  const std::string name = original.size() > 2 ? flex_trimmed(std::string_view(original).substr(2)) : "";
  // Opens the journal unit; a failure is reported with its status code and
  // leaves the input at standard input with recording off.
  auto open_journal = [&](std::string_view status, std::string_view action) {
    close_journal();
    const int rc = opeseq(kFlexJournalUnit, name, status, action);
    if (rc != 0) {
      ERMSG(rc);
      close_journal();
    }
    return rc == 0;
  };
  if (upper == ":EW") {
    s.recording = 0;
  } else if (upper == ":ER") {
    if (s.input_source == 91 || s.journal_state == -1) close_journal();
    s.input_source = 1;
    s.recording = 0;
  } else if (upper.rfind(":W", 0) == 0 && !name.empty()) {
    if (open_journal("UNKNOWN", "READWRITE")) {
      s.recording = 1;
      s.journal_state = 1;
    }
  } else if (upper == ":A") {
    if (s.journal_state == 1) {
      s.recording = 1;
    } else {
      console_write_line("");
      s.recording = 0;
      s.journal_state = 0;
    }
  } else if (upper.rfind(":A", 0) == 0 && !name.empty()) {
    if (open_journal("UNKNOWN", "APPEND")) {
      s.recording = 1;
      s.journal_state = 1;
    }
  } else if (upper.rfind(":R", 0) == 0 && !name.empty()) {
    if (open_journal("OLD", "READ")) {
      s.journal_state = -1;
      s.input_source = 91;
    }
  } else {
    return -1;
  }
  clear_typeahead();
  return 1;
}

bool end_failed_replay(int prompt_kind) {
  FlexState& s = flex_state();
  if (s.input_source != 91 || s.recording != 0) return false;
  bool exit_queued = false;
  if (prompt_kind == 0 || prompt_kind == -1) {
    console_write_line("FLEX; Feil ved lesing fra fil");
    if (console_decision().line_read_mode == 1) {
      s.typeahead = "EXIT";
      s.pending = 1;
      exit_queued = true;
    }
  }
  close_journal();
  return exit_queued;
}

}  // namespace vardolin::flex_detail
