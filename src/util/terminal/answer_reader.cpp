// Answer line reader, line editor, journal step and type-ahead handling.
#include "util/terminal/answer_reader.hpp"

#include <string>

#include "util/files/units.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"
#include "util/terminal/file_answers.hpp"
#include "util/terminal/flex.hpp"
#include "util/terminal/flex_state.hpp"

namespace vardolin {
namespace {

constexpr const char* kFirstEof = "***EOF fra standard input, 5 kommaer gies 1 gang";
constexpr const char* kSecondEof = "***EOF fra standard input andre gang, aborterer";

// Line source of the editor (one standard-input line at a time).
struct EditorSource {
  std::string line;
  // Index of the next character to hand out.
  std::size_t pos = 0;
  // Stays true until the line end has been delivered as well, so an empty line still yields one
  // code 10.
  bool has_line = false;
};

// One source serves the whole process, shared by edit_line and FLEX_NEXT_CHAR. A character taken
// by one is gone for the other.
EditorSource& source() {
  static EditorSource s;
  return s;
}

void left_adjust(std::string& text) {
  std::size_t k = 0;
  while (k < text.size() && text[k] == ' ') ++k;
  text.erase(0, k);
}

bool is_blank_text(std::string_view text) { return TRIMLEN(text) == 0; }

// The end-of-input rule: the first time five empty answers, afterwards EXIT.
void end_of_input(std::string& line) {
  FlexState& s = flex_state();
  if (!s.end_of_input) {
    s.end_of_input = true;
    // Five commas count as five empty answers, since a comma directly after a comma or at the
    // start closes an empty answer.
    line = ",,,,,";
    console_write_line(kFirstEof);
  } else {
    console_write_line("");
    console_write_line(kSecondEof);
    line = "EXIT";
    flex_note_answers_ended(s.question);
  }
}

void read_error(std::string& line, int code) {
  FlexState& s = flex_state();
  console_write_line("");
  console_write_line("***Feil ved lesing fra standard input,IORET=" + std::to_string(code));
  line = "EXIT";
  // The flag is shared with end_of_input. After a read error, a later end of input therefore goes
  // straight to EXIT without handing out the five empty answers.
  s.end_of_input = true;
  flex_note_answers_ended(s.question);
}

// Called when the journal being replayed has no more lines or is not open. Setting the source back
// to 1 makes the next read take standard input again.
void close_replay_to_keyboard() {
  FlexState& s = flex_state();
  (void)close_unit(kFlexJournalUnit);
  s.input_source = 1;
  s.journal_state = 0;
}

// Reads the next standard-input line for the editor. kEnd/kError at the end.
ConsoleRead fill_source(bool hide) {
  EditorSource& src = source();
  int err = 0;
  const ConsoleRead r = console_read_line(src.line, 1000, err, hide);
  src.pos = 0;
  src.has_line = r == ConsoleRead::kLine;
  // The error code travels as text in the line buffer, and edit_line turns it back into a number.
  // has_line is false at this point, so the digits are not handed out as typed characters.
  if (r == ConsoleRead::kError) src.line = std::to_string(err);
  return r;
}

// Next character of the editor: 10 at the end of a line.
int next_char(bool hide, ConsoleRead& status) {
  EditorSource& src = source();
  status = ConsoleRead::kLine;
  if (!src.has_line) {
    status = fill_source(hide);
    if (status != ConsoleRead::kLine) return -1;
  }
  // The cast keeps codes above 127 positive. They could otherwise be mistaken for the -1 that
  // reports the end, and would not match the national letter codes.
  if (src.pos < src.line.size()) return static_cast<unsigned char>(src.line[src.pos++]);
  src.has_line = false;
  return 10;
}

void echo(bool on, std::string_view text) {
  if (on) console_write(text);
}

// The line editor (character mode). Returns kEnd or kError when standard
// input ends or fails before the first character of the answer.
ConsoleRead edit_line(std::string& out, int type_code, int& error_code) {
  FlexState& s = flex_state();
  // Type codes of 1 and above get no echo from the editor, but hidden reading is asked for with
  // code 1 alone.
  const bool echo_on = type_code < 1;
  const bool hide = type_code == 1;
  // The answer accepted last is the template for this one. tpos is the next template character to
  // copy and may run past the end of the template, where copying does nothing.
  const std::string tmpl = s.template_text;
  std::string buf;
  std::size_t tpos = 0;
  bool first = true;
  // With move_template the template position steps back together with the deleted character, so
  // the same template character can be copied again. In insert mode typing did not advance the
  // position, so deleting does not move it back.
  auto erase_one = [&](bool move_template) {
    if (buf.empty()) return;
    buf.pop_back();
    echo(echo_on, "\b \b");
    if (move_template && !s.insert_mode && tpos > 0) --tpos;
  };
  // Copies template characters up to index `upto` (exclusive), stopping early at the end of the
  // template or when the answer is full.
  auto copy_template = [&](std::size_t upto) {
    while (tpos < tmpl.size() && tpos < upto && buf.size() < kFlexLineLength) {
      buf += tmpl[tpos];
      echo(echo_on, std::string_view(&tmpl[tpos], 1));
      ++tpos;
    }
  };
  // A full buffer ends the answer without waiting for a line end.
  while (buf.size() < kFlexLineLength) {
    ConsoleRead status = ConsoleRead::kLine;
    const int c = next_char(hide, status);
    if (c < 0) {
      // Nothing has been received yet, so the end or the error goes to the caller, which applies
      // the end-of-input rule or reports the code.
      if (first) {
        if (status == ConsoleRead::kError) error_code = std::stoi(source().line);
        return status;
      }
      break;  // the line ended without line end
    }
    first = false;
    if (c == 27) {
      buf = "EXIT";
      console_write_line("");
      // Dropping the rest of the line keeps text behind the escape code from answering the next
      // question.
      source().has_line = false;
      break;
    }
    if ((c >= 32 && c <= 126) || FLEX_IS_NATIONAL_LETTER(c)) {
      int code = c;
      // A command line ("@" first) and a journal command (":" first, which
      // may name a file) keep the case they were typed in: file names are
      // case-sensitive here, and an answer file must open the same journal
      // whether it is read in line mode or through the editor (a pipe).
      const bool command = !buf.empty() && (buf[0] == '@' || buf[0] == ':');
      // Besides a to z, the codes of { | } are raised too, which stand for letters in the
      // Norwegian 7-bit set. Clearing bit 5 turns { (123) into [ (91). A type code of -2 or lower
      // leaves the case alone.
      if (type_code > -2 && !command &&
          ((code >= 'a' && code <= 'z') || code == '{' || code == '|' || code == '}')) {
        FLEX_UPCASE_CHAR(code);
      }
      buf += static_cast<char>(code);
      // A typed character replaces one template character unless insert mode is on. With template
      // ABCD, typing X and then code 4 gives XBCD, and in insert mode XABCD.
      if (!s.insert_mode) ++tpos;
      continue;
    }
    bool done = false;
    switch (c) {
      case 3: case 12: case 20: case 21: case 24:
        copy_template(tpos + 1);
        break;
      // The character after this code is a search target, and the template is copied up to and
      // including it. With template "A,B,C" and target "," the first use gives "A,", the second
      // "A,B,". A target that does not occur copies the whole rest.
      case 6: case 16: case 26: {
        ConsoleRead st2 = ConsoleRead::kLine;
        const int target = next_char(hide, st2);
        const bool whole = target < 0 || target == 6 || target == 16 || target == 26 || target == 10 ||
                           target == 11 || target == 13 || target == 4;
        if (whole) {
          copy_template(tmpl.size());
          // When the target was a line end, code 4 or the end of input, the answer is finished
          // here. Going on would read a further input line for the same question.
          if (target != 6 && target != 16 && target != 26) done = true;
        } else {
          const std::size_t at = tmpl.find(static_cast<char>(target), tpos);
          copy_template(at == std::string::npos ? tmpl.size() : at + 1);
        }
        break;
      }
      case 4:
        copy_template(tmpl.size());
        done = true;
        break;
      case 1: case 8:
        erase_one(true);
        break;
      case 2: case 127:
        erase_one(false);
        break;
      case 14:
        // Skips one template character without copying it, and the echoed % marks the gap.
        if (tpos < tmpl.size()) {
          ++tpos;
          echo(echo_on, "%");
        }
        break;
      case 5:
        s.insert_mode = !s.insert_mode;
        echo(echo_on, s.insert_mode ? "<" : ">");
        break;
      case 10: case 11: case 13:
        done = true;
        break;
      case 18:
        s.template_text = buf;
        [[fallthrough]];
      case 29:
        for (std::size_t k = 0; k < buf.size(); ++k) echo(echo_on, "\b \b");
        buf.clear();
        break;
      case 28:
        buf = "^";
        done = true;
        break;
      case 9:
        // Code 9 has an effect on an empty answer alone. After other characters it is ignored
        // without a sound.
        if (buf.empty()) {
          buf = "-->.";
          done = true;
        }
        break;
      default:
        console_write("\a");
        break;
    }
    // Insert mode lives in the shared state and would last into later answers, so it is switched
    // off once the template is used up. Typed characters do not reach this test, and an empty
    // template leaves the mode on.
    if (s.insert_mode && tpos >= tmpl.size() && !tmpl.empty()) s.insert_mode = false;
    if (done) break;
  }
  // The rest of a console line that ended the answer early is dropped.
  if (source().has_line && source().pos >= source().line.size()) source().has_line = false;
  out = buf;
  s.template_text = buf;
  return ConsoleRead::kLine;
}

}  // namespace

void reset_answer_reader() { source() = EditorSource(); }

bool FLEX_IS_NATIONAL_LETTER(int code) {
  switch (code) {
    case 134: case 143: case 145: case 146: case 155: case 157: case 142: case 153: case 132: case 148:
    case 197: case 198: case 216: case 229: case 230: case 248: case 196: case 214: case 228: case 246:
      return true;
    default:
      return false;
  }
}

void FLEX_UPCASE_CHAR(int& code) {
  // The caller must pass letters, because clearing bit 5 damages other codes: the digit 1 (49)
  // would become 17. edit_line tests the range before calling.
  if (!FLEX_IS_NATIONAL_LETTER(code)) code &= ~32;
}

int FLEX_NEXT_CHAR(int /*unit*/) {
  ConsoleRead status = ConsoleRead::kLine;
  // End of input and a read error both come back as -1 here, as the status that tells them apart
  // is dropped.
  return next_char(false, status);
}

void FLEX_PUT_CHAR(int /*unit*/, int code) {
  const char c = static_cast<char>(code);
  console_write(std::string_view(&c, 1));
}

// A small state machine walks the text once, and an answer is counted when its separator is met.
// In mode -1 "A B,,C" gives 4 answers and 2 commas: A, B, an empty one and C.
AnswerCount FLEX_COUNT_ANSWERS(int mode, std::string& text) {
  left_adjust(text);
  AnswerCount r;
  if (is_blank_text(text)) return r;
  if (mode == -100) {
    text.resize(static_cast<std::size_t>(TRIMLEN(text)));
    // Blanks do not close an answer in mode -100, so this comma is what gets the last answer
    // counted.
    if (text.back() != ',') text += ',';
  }
  enum { kStart, kInAnswer, kAfterBlank, kAfterComma } st = kStart;
  const std::size_t n = static_cast<std::size_t>(TRIMLEN(text));
  for (std::size_t i = 0; i <= n; ++i) {
    // An imagined blank behind the text closes the last answer. The test i < n further down keeps
    // it from being written as a comma.
    const char c = i < n ? text[i] : ' ';
    if (c == ',') {
      ++r.commas;
      // In "A ,B" the blank has already counted A, so the comma adds to the commas but not to the
      // answers.
      if (st != kAfterBlank) ++r.answers;
      st = kAfterComma;
    } else if (c == ' ' && mode != -100) {
      if (st == kInAnswer) {
        ++r.answers;
        if (mode != -1 && i < n) text[i] = ',';
        st = kAfterBlank;
      }
    } else {
      st = kInAnswer;
    }
  }
  if (r.answers < 1) r.answers = 1;
  return r;
}

SplitAnswer SPLIT_FIRST_ANSWER(int mode, std::string& text) {
  SplitAnswer r;
  left_adjust(text);
  r.trimmed_length = TRIMLEN(text);
  if (r.trimmed_length == 0) {
    r.blank_text = true;
    return r;
  }
  // This is a view into `text`, so the text must stay unchanged until the answer has been copied
  // out.
  const std::string_view t(text.data(), static_cast<std::size_t>(r.trimmed_length));
  std::size_t stop = std::string_view::npos;
  if (mode == 1) {
    stop = t.find_first_of(" ,");
  } else if (mode == 2) {
    stop = t.find(',');
  } else {
    // For "A,B,,C" this stops at index 3 and gives the answer "A,B" with 2 items, where modes 1
    // and 2 stop at index 1 and give "A".
    stop = t.find(",,");
  }
  if (stop == std::string_view::npos) stop = t.size();
  // Separators just before the stop do not belong to the answer: "A ,B" in mode 2 stops at index 2
  // but gives "A". A text that begins with the separator gives an empty answer with end 0 and no
  // items.
  std::size_t end = stop;
  while (end > 0 && (t[end - 1] == ' ' || t[end - 1] == ',')) --end;
  r.answer = std::string(t.substr(0, end));
  r.end = static_cast<int>(end);
  if (!r.answer.empty()) {
    r.items = 1;
    // A new item begins at a character that follows a blank or comma, so runs of separators count
    // once.
    for (std::size_t i = 1; i < r.answer.size(); ++i) {
      const char c = r.answer[i];
      const char p = r.answer[i - 1];
      if ((c == ' ' || c == ',') && p != ' ' && p != ',') ++r.items;
    }
  }
  return r;
}

void FLEX_DROP_ANSWERS(int& pending, int n, std::string& text) {
  pending = pending - n > 0 ? pending - n : 0;
  // Callers must go by the count, since the text still holds the used answers when the count is 0.
  if (pending == 0) return;
  // A turn removes one item together with one separator. "A B,C" becomes "B,C", and ",B" loses its
  // empty answer and becomes "B".
  for (int k = 0; k < n; ++k) {
    left_adjust(text);
    std::size_t i = 0;
    bool seen = false;
    for (; i < text.size(); ++i) {
      if (text[i] == ',') break;
      if (text[i] == ' ' && seen) break;
      if (text[i] != ' ') seen = true;
    }
    text.erase(0, i < text.size() ? i + 1 : text.size());
  }
}

void FLEX_PUSH(std::string_view text) {
  FlexState& s = flex_state();
  std::string joined(trimmed(text));
  // The comma keeps the pushed text apart from what follows: pushing "2" before "3,4," gives
  // "2,3,4," with 3 pending. Pushing a blank text puts one empty answer in front.
  if (joined.empty() || joined.back() != ',') joined += ',';
  // Stale text behind a count of 0 (a consumed escape) must not come back.
  if (s.pending > 0) joined += s.typeahead;
  // Cutting at the end drops the oldest pending answers, not the new ones. The count is taken
  // afterwards, so it matches the text that is left.
  if (joined.size() > kFlexTextLength) joined.resize(kFlexTextLength);
  s.typeahead = joined;
  s.pending = FLEX_COUNT_ANSWERS(-1, s.typeahead).answers;
  if (s.pending > kFlexMaxPending) s.pending = kFlexMaxPending;
  s.console_typed = false;
}

void FLEX_CLEAR() {
  FlexState& s = flex_state();
  s.pending = 0;
  s.last_word.clear();
  s.typeahead.clear();
}

int FLEX_LAST_INPUT(std::string& text) {
  const FlexState& s = flex_state();
  // Text behind a count of 0 is stale, so an empty text is returned for it.
  text = s.pending > 0 ? s.typeahead : std::string();
  return s.pending;
}

AnswerCount flex_normalise_line(std::string& line) {
  const std::size_t comment = line.find("<<");
  if (comment != std::string::npos) line.resize(comment);
  // A comma is moved in front of the blanks before it, so "A ,B" becomes "A, B". Without this,
  // FLEX_DROP_ANSWERS would take "A " and then find an empty answer at the comma. Scanning
  // downwards carries a comma over a run of blanks in one pass, while "A ,,B" needs a second pass
  // for its second comma.
  for (bool moved = true; moved;) {
    moved = false;
    for (std::size_t i = line.size(); i-- > 1;) {
      if (line[i] == ',' && line[i - 1] == ' ') {
        line[i] = ' ';
        line[i - 1] = ',';
        moved = true;
      }
    }
  }
  return FLEX_COUNT_ANSWERS(-1, line);
}

int FLEX_READ_LINE(std::string& line, int& count, int /*answer_column*/, int type_code) {
  FlexState& s = flex_state();
  line.clear();
  bool typed = false;
  std::string as_typed;
  // Whole lines also while the line-mode switch is on (KWO_FLEX_MODE, which
  // the run dialog switches on for a run of several processes): under
  // mpirun standard input is a pipe from the launcher, which would
  // otherwise take the editor, and the log would show no answers.
  if (s.input_source == 91 || s.line_read_mode == 1 || flex_echo_mode()) {
    for (;;) {
      if (s.input_source == 91) {
        std::string got;
        if (unit_is_open(kFlexJournalUnit) && read_line(kFlexJournalUnit, got) == 0) {
          if (got.size() > kFlexLineLength) got.resize(kFlexLineLength);
          // Whole comment lines are skipped, as they would otherwise be returned as empty answers.
          if (got.rfind("<<", 0) == 0) continue;
          line = got;
        } else {
          // This line is made up by the reader, so it leaves the loop without being written back
          // to the screen.
          line = ":1,";
          close_replay_to_keyboard();
          break;
        }
      } else {
        int err = 0;
        const ConsoleRead r = console_read_line(line, kFlexLineLength, err, type_code == 1);
        if (r == ConsoleRead::kEnd) {
          end_of_input(line);
          break;
        }
        if (r == ConsoleRead::kError) {
          read_error(line, err);
          break;
        }
        if (line.rfind("<<", 0) == 0) continue;
        typed = console_input_is_terminal();
        // The copy is taken before CODEPAGE_LETTERS and the normalisation work on the line, so
        // typed_line keeps what was entered.
        as_typed = line;
      }
      // The answer is shown after its question, except a hidden one (type
      // code 1), which must not reach a log.
      const bool shown = type_code != 1 && !is_blank_text(line);
      console_write_line(shown ? std::string_view(line) : std::string_view());
      int letters_length = 0;
      CODEPAGE_LETTERS(line, s.letter_mode, letters_length);
      break;
    }
  } else {
    int err = 0;
    const ConsoleRead r = edit_line(line, type_code, err);
    if (r == ConsoleRead::kEnd) {
      end_of_input(line);
    } else if (r == ConsoleRead::kError) {
      read_error(line, err);
    } else {
      typed = console_input_is_terminal();
      as_typed = line;
      int letters_length = 0;
      CODEPAGE_LETTERS(line, s.letter_mode, letters_length);
    }
  }
  s.console_typed = typed;
  s.typed_line = typed ? as_typed : std::string();
  // Journal step.
  if (s.journal_state == -1) s.input_source = 91;
  // The journal gets the line before normalisation, with its comments and blanks still in place.
  if (s.journal_state == 1 && unit_is_open(kFlexJournalUnit)) {
    const char c = line.empty() ? ' ' : line[0];
    // Lines beginning with one of these characters are left out of the journal. An empty answer is
    // written as one blank, and while `recording` is 0 the text :ER is written in place of the
    // answer.
    if (c != ':' && c != '/' && c != '?' && c != '@') {
      // Plain line writes; their status is not examined.
      (void)write_line(kFlexJournalUnit, s.recording != 0 ? (line.empty() ? std::string(" ") : line) : ":ER");
      flush_unit(kFlexJournalUnit);
    }
  }
  // `count` is both input and output: -1 asks for the number of commas, and other values come back
  // unchanged.
  const bool want_commas = count == -1;
  const AnswerCount n = flex_normalise_line(line);
  count = want_commas ? n.commas : count;
  FLEX_HOOK();
  return n.answers;
}

}  // namespace vardolin
