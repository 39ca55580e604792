// The numbered message system: catalogue, message file and record handling.
#include "config/message/message.hpp"

#include <array>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/clock/today.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {
namespace {

// State of the message system of the process (owner: this file).
struct MessageState {
  bool active = false;       // on after code 1000 found ID set
  std::int32_t unit = 0;     // the message unit (0 before the first 1000)
  int status = 0;            // last open, write or close status (not acted on)
};

MessageState& state() {
  // The state is built on first use, so a message sent while other static objects are still being
  // constructed already finds it ready.
  static MessageState s;
  return s;
}

struct CatalogueEntry {
  std::int32_t code;
  // Lines of the entry. "{v1}".."{v6}" stand for the values (5 positions),
  // "{n1}".."{n4}" the names (20), "{t1}".."{t4}" the texts (40) and "{l1}",
  // "{l2}" the long texts (80); everything else is fixed text. Every line
  // is written after one leading blank.
  std::vector<std::string_view> lines;
};

// The catalogue, in code order.
const std::array<CatalogueEntry, 37>& catalogue() {
  // The entries hold views of string literals, which live as long as the process. A new code needs
  // room in the array size, which is written both here and in the return type; too many
  // initialisers do not compile.
  static const std::array<CatalogueEntry, 37> entries{{
      {1000, {"The program starts"}},
      {2000, {"The program ends"}},
      {2100, {"The program aborts", "{l1}"}},
      {3000, {"Warning", "{l1}", "{l2}"}},
      {4000, {"An error has occured: ", "{l1}", "{l2}"}},
      {4010, {"Error with file: {t1}", "{l1}"}},
      {4011, {"Error when reading/opening file: ", "{t1}", "{l1}"}},
      {4012, {"Error when writing to file: ", "{t1}", "{l1}"}},
      {4013, {"Error with data on file: {t1}", "Line number: {v1} {t2}", "{l1}"}},
      {4014, {"Error when closing file: {t1}", "{l1}"}},
      {4015, {"Error when writing to file: {t1}", "Line number: {v1} {t2}", "{l1}"}},
      {4016, {"One or more of the values in the file are wrong.", "File: {t1}", "{l1}"}},
      {4017, {"The file is missing: {t1}", "{l1}"}},
      {4020, {"The wrong version of {t1}", " is used", "{l1}"}},
      {4100, {"Error in the calculations:", "{l1}", "{l2}"}},
      {4110,
       {"Error in the calulations ! ", "The number used is higher than maximum allowed.", "Number: {n1} {v1}",
        "Limit:  {n2} {v2}", "{l1}"}},
      {4112,
       {"Error in the calulations ! ", "The number used is lower than minimum allowed.", "Number: {n1} {v1}",
        "Limit : {n2} {v2}", "{l1}"}},
      {4113,
       {"Error in the calulations ! ", "Inconsistent data. {t1}", "{n1} {v1} - {n2} {v2}", "{n3} {v3} - {n4} {v4}",
        "{l1}"}},
      {4114,
       {"Error in the calculations !", "The data is outside allowed range.", "Data : {n1} {v1}",
        "Range: {n2} {v2} to {n3} {v3}", "{l1}"}},
      {4116,
       {"Error in the calculations", "The data does not contain enough values.", "Data:          {n1} {v1}",
        "The model uses:{n2} {v2}", "{l1}"}},
      {4120,
       {"Error in the calculations: Condition not fulfilled", "{n1} is {v1}",
        "The value should be equal to  {n2} with value {v2}", "{l1}"}},
      {4130, {"Error with the data (name): {n1}", "{l1}", "{l2}"}},
      {4131, {"Error with data (name): {n1} (value): {v1}", "{l1}"}},
      {4132, {"Error with the parameter variable {n1}", "with value     :{v1}", "Actual value is: {v2} {l1}"}},
      {4133, {"Error in the calculations, data missing/not found:", "{t1}", "{l1}"}},
      {4200, {"Error in the time-series database", "{l1}", "{l2}"}},
      {4210,
       {"Error in the time series database.", "Error when opening/reading time series with name:", "{t1}", "{l1}"}},
      {4211,
       {"Error when reading from the time series database.", "Series name:", "{t1}", "Data:{t2}", "{l1}"}},
      {4212, {"Error with the time series: Error when writing/saving.", "Name: {t1}", "{t2}", "{l1}"}},
      {4213, {"Error in the time series:{t1}", "Wrong/missing data for {n1} {v1}", "{l1}"}},
      {4214, {"Error in the time series:", "Name: {t1}", "Period, from {v1} to {v2}", "{l1}"}},
      {4215,
       {"Error in the time series ,wrong time period:", "Name: {t1}", "Period, from {v1} to {v2}",
        "You are trying to read {t2}", "Period, from {v3} to {v4}", "{l1}"}},
      {4216,
       {"Error in the time series", "The series not contain enough values.", "Series  : {n1} {v1}",
        "Required: {n2} {v2}", "{l1}"}},
      {4217,
       {"Error in the time series ,wrong time period:", "Name: {t1}", "Number of years in the series: {v1}",
        "Number of years in the model : {v2}", "{l1}"}},
      {5000, {"Important message to the user:", "{l1}", "{l2}"}},
      {5100,
       {"The program's current status is:", "- Number of areas                    :{v1}",
        "- Number of weeks in the data period :{v2}", "- Number of load periods             :{v3}",
        "- First simulated week               :{v4}", "- Last simulated week                :{v5}",
        "- Number of simulated years          :{v6}"}},
  }};
  return entries;
}

const CatalogueEntry* find_entry(std::int32_t code) {
  // The search is linear and does not rely on the code order. The pointer leads into static data
  // and stays valid; a null result sends write_message to its fallback block.
  for (const CatalogueEntry& e : catalogue()) {
    if (e.code == code) return &e;
  }
  return nullptr;
}

// Trailing characters with codes up to 32 become blanks: in a text kept
// without padding that means they are dropped (the field is padded when
// written). The text is first cut to its field width.
void clean_text(std::string& text, std::size_t width) {
  // The cut comes before the trimming, so blanks that end up last after the cut are dropped too.
  // The cast below matters for bytes above 127, such as parts of UTF-8 letters: as negative char
  // values they would count as 32 or less and be removed.
  if (text.size() > width) text.resize(width);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.pop_back();
}

// One catalogue line filled from the record, with its leading blank.
std::string fill_line(std::string_view pattern, const Meldingspost& r) {
  // Fields are padded to their full width, so the columns after them stay aligned. "Number: {n1}
  // {v1}" with the name "x" and the value 12 gives a blank, "Number: ", "x" with 19 blanks, a
  // blank and "   12".
  std::string line = " ";
  std::size_t i = 0;
  while (i < pattern.size()) {
    // A placeholder is exactly four characters. The bound on i + 3 comes first, so a brace near
    // the end of the line is copied as plain text instead of reading past the pattern.
    if (pattern[i] == '{' && i + 3 < pattern.size() && pattern[i + 3] == '}') {
      const char kind = pattern[i + 1];
      // The digit is 1-based in the catalogue and 0-based in the record: "{v1}" reads values[0]. A
      // digit outside the array makes at() throw, also for '0', which wraps to a very large index.
      const auto k = static_cast<std::size_t>(pattern[i + 2] - '1');
      switch (kind) {
        case 'v': append_i(line, r.values.at(k), 5); break;
        case 'n': line += fixed_width(r.names.at(k), kMessageNameLength); break;
        case 't': line += fixed_width(r.texts.at(k), kMessageTextLength); break;
        case 'l': line += fixed_width(r.long_texts.at(k), kMessageLongTextLength); break;
        // An unknown letter between the braces is kept in the output as it stands.
        default: line.append(pattern.substr(i, 4)); break;
      }
      i += 4;
      continue;
    }
    line += pattern[i];
    ++i;
  }
  return line;
}

// Writes the lines in order and stops at the first that fails; the status
// of the last write is stored.
void write_lines(std::int32_t unit, std::span<const std::string> lines) {
  for (const std::string& line : lines) {
    state().status = write_line(unit, line);
    if (state().status != 0) return;
  }
}
// This overload lets callers pass a braced list. The strings of the list live until the call has
// returned, so the span over them stays valid while the lines are written.
void write_lines(std::int32_t unit, std::initializer_list<std::string> lines) {
  write_lines(unit, std::span<const std::string>(lines.begin(), lines.size()));
}

// The program name and type are left alone, because the fallback block of a later message prints
// them. The code becomes -1, so a caller has to set a new code before sending the record again.
void reset_record(Meldingspost& r, std::int32_t unit) {
  r.code = -1;
  r.values.fill(0);
  for (auto& t : r.names) t.clear();
  for (auto& t : r.texts) t.clear();
  for (auto& t : r.long_texts) t.clear();
  r.unit = unit;
}

// This is the function registered with set_message_writer. It has to choose between two calls
// because the second overload holds the end line back by being called at all: passing 0 would hold
// it back too.
void forward(Meldingspost& record, bool hold_end) {
  if (hold_end) SkrivMelding(record, 1);
  else SkrivMelding(record);
}

bool id_switches_on() {
  // The value of ID (as read into 80 characters); only its first four
  // characters count, exactly "USED" or "used".
  const std::string id = GET_ENV("ID");
  // Taking four characters of a shorter value gives just that value and does not throw. "USED_X"
  // therefore switches the system on, while "Used", "USE" and an empty value do not.
  const std::string_view head = std::string_view(id).substr(0, 4);
  return head == "USED" || head == "used";
}

// Code 1000 decides whether the system is on and opens the file; other codes return here while it
// is off. Then one block is written: "+++", header, text and, unless held back, "---". The record
// is used up by the call and comes back reset, with the unit on which the caller may go on
// writing.
void write_message(Meldingspost& record, bool hold_end) {
  MessageState& s = state();
  if (record.code == 1000) {
    const std::int32_t unit = FREE_UNIT();
    s.active = false;
    // The writer is removed before ID is read, so a later 1000 without ID switches off a system
    // that an earlier one had switched on.
    set_message_writer(nullptr);
    if (!id_switches_on()) return;
    s.active = true;
    set_message_writer(&forward);
    // A file opened by an earlier 1000 is closed before the new one opens.
    if (s.unit != 0 && s.unit != unit) (void)close_unit(s.unit);
    // The unit is stored before the open and whatever its status is, since the block below goes to
    // s.unit.
    s.unit = unit;
    std::string name = "Message_";
    // Name and type are cut to their field widths and trimmed, so that padding blanks do not
    // become part of the file name.
    name += trimmed(std::string_view(record.program_name).substr(0, kMessageProgramNameLength));
    const std::string_view type = trimmed(std::string_view(record.program_type).substr(0, kMessageProgramTypeLength));
    BUILD_FILENAME(name, "", type);
    s.status = opeseq(unit, name, "REPLACE", "WRITE");
  } else if (!s.active) {
    return;
  }

  // The clock is read once, so the date and time parts of the header belong to the same instant.
  const ClockReading now = clock_now();
  // The caller's own record is cleaned here, before fill_line pads its fields, so control
  // characters at the end of a text do not reach the file.
  RensMelding(record);

  std::string header;
  append_i(header, record.code, 4);
  header += ' ';
  header += fixed_width(message_class(record.code), 11);
  header += ' ';
  append_i(header, now.day, 2, 2);
  header += '.';
  append_i(header, now.month, 2, 2);
  header += '.';
  append_i(header, now.year, 4, 4);
  header += ' ';
  append_i(header, now.hour, 2, 2);
  header += ':';
  append_i(header, now.minute, 2, 2);
  header += ':';
  append_i(header, now.second, 2, 2);
  header += '.';
  append_i(header, now.millisecond, 3, 3);
  write_lines(s.unit, {"+++", header});

  if (const CatalogueEntry* entry = find_entry(record.code)) {
    std::vector<std::string> lines;
    lines.reserve(entry->lines.size());
    for (std::string_view pattern : entry->lines) lines.push_back(fill_line(pattern, record));
    write_lines(s.unit, lines);
  } else {
    // The fallback names the sending program, so that an unknown code can be traced to its source.
    // It is written even though the text of the message itself is not.
    std::string names = "Program name:";
    names.append(10, ' ');
    names += fixed_width(record.program_name, kMessageProgramNameLength);
    names += " Type:";
    names.append(16, ' ');
    names += fixed_width(record.program_type, kMessageProgramTypeLength);
    write_lines(s.unit, {" ", "", "Error! Wrong messageID. This is an internal",
                         "error in the program. Contact Talvex Energy Research", names, ""});
  }

  // With the end line held back the block stays open: the caller adds lines on record.unit and
  // then calls SkrivMeldingSlutt.
  if (!hold_end) s.status = write_line(s.unit, "---");
  // The whole range closes the file, not just 2000: 2100, the abort message, ends it as well. This
  // comes after the end line, which still needs the open unit.
  if (record.code >= 2000 && record.code <= 2999) {
    s.status = close_unit(s.unit);
  } else {
    // Each block reaches the file at once, so a run that breaks off later
    // still leaves its messages.
    flush_unit(s.unit);
  }
  reset_record(record, s.unit);
}

}  // namespace

// The limits are tested in rising order, so each test needs only its upper bound: 3999 gives
// WARNING and 4000 gives ERROR. Negative codes, such as the -1 of a reset record, count as
// INFORMATION.
std::string_view message_class(std::int32_t code) {
  if (code < 3000) return "INFORMATION";
  if (code < 4000) return "WARNING";
  if (code < 5000) return "ERROR";
  return "IMPORTANT";
}

void SkrivMelding(Meldingspost& record) { write_message(record, false); }

void SkrivMelding(Meldingspost& record, int /*hold_end*/) { write_message(record, true); }

// The unit comes from the caller, normally record.unit after a message with the end line held
// back. The active flag is not consulted, and the write status is stored also when the unit is not
// open.
void SkrivMeldingSlutt(std::int32_t unit) {
  state().status = write_line(unit, "---");
  if (unit_is_open(unit)) flush_unit(unit);
}

// This reads ID afresh, whereas message_system_active tells what the last code 1000 found; the two
// can differ before the first 1000 or after ID has changed.
void MeldingAktiv(bool& flag) { flag = id_switches_on(); }

// Unit -1 sets such a record apart from one that has been through a written message, which carries
// the message unit.
void NullstillMelding(Meldingspost& record) { reset_record(record, -1); }

void RensMelding(Meldingspost& record) {
  for (auto& t : record.names) clean_text(t, kMessageNameLength);
  for (auto& t : record.texts) clean_text(t, kMessageTextLength);
  for (auto& t : record.long_texts) clean_text(t, kMessageLongTextLength);
}

bool message_system_active() { return state().active; }

std::int32_t message_unit() { return state().unit; }

int message_status() { return state().status; }

// The file is closed before the state is cleared, since the unit number is lost with it. Removing
// the writer also stops messages that would arrive through forward.
void reset_message_system() {
  MessageState& s = state();
  if (s.unit != 0) (void)close_unit(s.unit);
  s = MessageState{};
  set_message_writer(nullptr);
}

}  // namespace vardolin
