// Question core of the terminal input.
#include "util/terminal/flex.hpp"

#include <cstdio>
#include <vector>

#include "util/console/console_mode.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/process/stop.hpp"
#include "util/screen/console_output.hpp"
#include "util/screen/console_settings.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"
#include "util/terminal/answer_reader.hpp"
#include "util/trace/trace.hpp"
#include "util/terminal/flex_state.hpp"

namespace vardolin {
namespace {

std::vector<std::string_view> words_of(std::string_view list) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && list[i] == ' ') ++i;
    const std::size_t b = i;
    while (i < list.size() && list[i] != ' ') ++i;
    if (i > b) words.push_back(list.substr(b, i - b));
  }
  return words;
}

// The number at the start of an answer (kind 1 integer, 3 real); the answer
// is copied because READ_NUMBER_PREFIX left-adjusts its field in place.
bool answer_number(int kind, std::string text, std::int32_t& int_value, float& real_value) {
  int ok = 0;
  int length = 0;
  int used = 0;
  READ_NUMBER_PREFIX(kind, ok, text, length, int_value, real_value, used);
  return ok == 1;
}

void clear_typeahead() {
  FlexState& s = flex_state();
  s.pending = 0;
  s.typeahead.clear();
}

void close_journal() {
  FlexState& s = flex_state();
  (void)close_unit(kFlexJournalUnit);
  s.input_source = 1;
  s.recording = 0;
  s.journal_state = 0;
}

// Pieces of console output; in echo mode they are collected and written as
// one line just before the answer is read.
class Writer {
 public:
  explicit Writer(int width) : width_(width) {}
  void piece(std::string_view text) {
    if (text.empty()) return;
    FlexState& s = flex_state();
    if (flex_echo_mode()) {
      s.echo_buffer += text;  // the pieces carry their own blanks
      if (s.echo_buffer.size() > 1000) s.echo_buffer.resize(1000);
    } else {
      console_write(text);
    }
    col_ += static_cast<int>(text.size());
  }
  void newline() {
    if (!flex_echo_mode()) console_write("\n");
    col_ = 0;
  }
  // Writes text wrapped at the last blank before the width; "/ " ends a line.
  void wrapped(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
      if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == ' ' && (i == 0 || text[i - 1] == ' ')) {
        if (col_ > 0) newline();
        i += 2;
        continue;
      }
      std::size_t b = i;
      while (i < text.size() && text[i] == ' ') ++i;
      const std::size_t w = i;
      while (i < text.size() && text[i] != ' ') ++i;
      std::string_view blanks = text.substr(b, w - b);
      const std::string_view word = text.substr(w, i - w);
      if (word == "/" && i < text.size()) {  // "/ " ends the line here
        if (col_ > 0) newline();
        if (i < text.size()) ++i;
        continue;
      }
      if (word.empty()) {
        piece(blanks);
        continue;
      }
      if (col_ > 1 && col_ + static_cast<int>(blanks.size() + word.size()) > width_) {
        newline();
        piece(" ");
        blanks = {};
      }
      piece(blanks);
      piece(word);
    }
  }
  int col() const { return col_; }

 private:
  int width_;
  int col_ = 0;
};

void echo_flush() {
  FlexState& s = flex_state();
  if (!s.echo_buffer.empty()) console_write_line(s.echo_buffer);
  s.echo_buffer.clear();
}

void write_line(std::string_view text) {
  if (flex_echo_mode()) {
    FlexState& s = flex_state();
    if (!s.echo_buffer.empty() && s.echo_buffer.back() != ' ') s.echo_buffer += ' ';
    s.echo_buffer += text;
    s.echo_buffer += ' ';
  } else {
    console_write_line(text);
  }
}

// Runs a command the user typed at the console through the shell (the
// command line is the feature) and waits for it; its status is not kept.
void run_user_command(const std::string& command) {
  const std::string argv[] = {"/bin/sh", "-c", command};
  (void)RUN_COMMAND(argv);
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

int control_effect(int k) {
  FlexState& s = flex_state();
  switch (k) {
    case 1: case 2: case 3: case 4:
      s.help_mode = k <= 2 ? 0 : 1;
      s.show_values = s.display_setting;
      s.saved_help_mode = s.help_mode;
      s.pending = 0;
      return k <= 2 ? 1 : 3;
    case 5: case 6:
      s.help_mode = 2;
      s.display_setting = 1;
      s.show_values = 1;
      s.saved_help_mode = 2;
      s.pending = 0;
      return 5;
    case 7: case 8:
      s.display_setting = k - 7;
      if (s.display_setting == 0 && s.help_mode == 2) s.help_mode = 1;
      s.show_values = s.display_setting;
      s.saved_help_mode = s.help_mode;
      return k;
    default:
      FLEX_CONTROL(10, 0, 0);
      return k;
  }
}

void show_help_file() {
  FlexState& s = flex_state();
  std::string name = "FLEX-INFO1";
  BUILD_FILENAME(name, "SYS$COMMON:<SYSLIB>", "TEXT");
  if (opeseq(kFlexHelpUnit, name, "OLD", "READ") != 0) {
    name = "FLEX-INFO1";
    BUILD_FILENAME(name, "SYSTEM", "TEXT");
    if (opeseq(kFlexHelpUnit, name, "OLD", "READ") != 0) {
      (void)close_unit(kFlexHelpUnit);
      return;  // no help text: nothing is shown
    }
  }
  clear_typeahead();
  CLEAR_SCREEN();
  std::string line;
  while (read_line(kFlexHelpUnit, line) == 0) {
    if (line.size() > kFlexTextLength) line.resize(kFlexTextLength);
    console_write_line(line);
    if (!line.empty() && line[0] == '>') {
      std::string reply;
      int err = 0;
      const ConsoleRead r = console_read_line(reply, 1000, err);
      if (r != ConsoleRead::kLine) break;  // nobody to turn the page
      if (!reply.empty() && (reply[0] == 'U' || reply[0] == 'u')) break;
      CLEAR_SCREEN();
    }
  }
  (void)close_unit(kFlexHelpUnit);
  std::string answer;
  int count = 0;
  s.pending = FLEX_READ_LINE(answer, count, 0, 0);
  s.typeahead = answer;
  CLEAR_SCREEN();
}

}  // namespace

bool flex_echo_mode() { return console_settings().flex_mode(); }

void FLEX_NEWLINE() { console_write_line(""); }

void FLEX_SHOW_LEGAL(std::string_view keyword_part, std::string_view limit_text) {
  std::vector<std::string> lines = {""};
  if (TRIMLEN(limit_text) > 0) lines.emplace_back(trimmed(limit_text));
  lines.emplace_back("");
  if (TRIMLEN(keyword_part) > 0) {
    std::string line = "Lovlige koder:";
    for (std::string_view w : words_of(keyword_part)) {
      if (line.size() + 1 + w.size() > 79) {
        lines.push_back(line);
        line.assign(15, ' ');
      }
      line += ' ';
      line += w;
    }
    lines.push_back(line);
    lines.emplace_back("");
  }
  if (flex_echo_mode()) {
    std::string joined;
    for (const std::string& l : lines) {
      if (l.empty()) continue;
      if (!joined.empty()) joined += ' ';
      joined += l;
    }
    console_write_line(joined);
  } else {
    for (const std::string& l : lines) console_write_line(l);
  }
}

int LIKTEST(int type, std::string& answer, std::string_view list) {
  FlexState& s = flex_state();
  if (list.size() > kFlexFormatLimit) {
    console_write_line("Programmeringsfeil i LIKTEST i FLEX");
    stop_process(kExitError);
  }
  std::string a = flex_trimmed(answer);
  UPCASE(a);
  std::string l(list);
  UPCASE(l);
  const std::vector<std::string_view> words = words_of(l);
  const int nkw = static_cast<int>(words.size());
  if (a.empty()) return nkw;
  const bool control = trimmed(list) == kFlexControlList;
  if (!control) {
    if (a == "^") return nkw + 1;
    if (a == "EXIT" || a == "EXI" || a == trimmed(s.exit_word)) {
      s.pending = 20;
      s.typeahead.clear();
      for (int k = 0; k < 20; ++k) s.typeahead += "^,";
      s.last_word = "EXIT";
      console_write_line("");
      close_journal();
      return nkw + 1;
    }
  }
  if (a == "/" || a == "?" || a == "//" || a == "??") return 0;
  if (nkw == 0) return -1;
  int exact = 0;
  int candidate = 0;
  int matches = 0;
  for (int k = 0; k < nkw; ++k) {
    const std::string_view w = words[static_cast<std::size_t>(k)];
    if (a.size() > w.size() || w.compare(0, a.size(), a) != 0) continue;
    if (a.size() == w.size()) {
      exact = k + 1;
      break;
    }
    if (++matches == 1) candidate = k + 1;
  }
  int k = exact;
  if (k == 0 && matches == 1) k = candidate;
  if (k == 0) {
    if (control && a[0] == ':') return journal_command(a, flex_trimmed(answer));
    return -1;
  }
  if (control) return control_effect(k);
  if (type > 7 && exact == 0) return -1;
  if (type == 6 || type == 7) {
    const std::vector<std::string_view> original = words_of(list);
    answer = std::string(original[static_cast<std::size_t>(k - 1)]);
  }
  return k;
}

void FLEX_CONTROL(int mode, int a, int b) {
  FlexState& s = flex_state();
  if (!s.environment_read) {
    s.environment_read = true;
    console_settings().read_environment("INFO1");
  }
  if (mode == 0) {
    if (!s.mode_saved) s.saved_help_mode = s.help_mode;
    s.help_mode = a < 0 ? 0 : (a > 2 ? 2 : a);
    if (b < 0) {
      s.mode_saved = true;
      return;
    }
    const ConsoleDecision& d = console_decision();
    s.line_read_mode = d.line_read_mode;
    s.batch = d.batch;
    if (s.batch != 0) s.letter_mode = 2;
    for (std::string& p : s.path_codes) p.clear();
    s.template_text.clear();
    s.typeahead.clear();
    s.last_word.clear();
    (void)close_unit(kFlexJournalUnit);
    s.input_source = 1;
    s.journal_state = 0;
    s.recording = 0;
    s.answered = false;
    s.display_setting = (b > 1 || s.help_mode > 1) ? 1 : b;
    s.show_values = s.display_setting;
    s.line_width = 43;
    s.second_width = 43;
    s.pending = 0;
    s.mode_saved = false;
    s.saved_help_mode = s.help_mode;
  } else if (mode == -1) {
    s.second_width = a;
    if (a != 0) {
      const int w = a < 8 ? 8 : (a > 60 ? 60 : a);
      s.line_width = w;
      s.second_width = w;
    }
  } else if (mode == -2) {
    s.exit_word = "EX";
  } else if (mode == -3) {
    s.exit_word = "EXIT";
  } else if (mode < -3) {
    s.wrap_flag = mode + 5;
  } else if (mode == 10) {
    show_help_file();
  } else if (mode == 2) {
    Writer w(80);
    w.newline();
    if (flex_echo_mode()) {
      write_line("     Entydige forkortelser godtas)");
      echo_flush();
    } else {
      console_write_line("     Entydige forkortelser godtas)");
    }
  } else if (mode > 0) {
    console_write_line("");
  }
}

int FLEX_EXIT_CODE(char kind) {
  const FlexState& s = flex_state();
  if (kind == 'E') {
    if (s.last_word == "EXIT" || s.last_word == "exit") return 2;
    const std::string t = flex_trimmed(s.typeahead);
    return (!t.empty() && t[0] == '^') ? 1 : 0;
  }
  if (kind == '?') return s.pending;
  if (s.pending == 0 && s.help_mode == 2 && !s.answered) return 1;
  return s.pending;
}

namespace {

enum class Kind { kHelp, kUnreadable, kKeywordRequired, kEmpty, kOutOfRange, kTooLong, kTooLongPair };
enum class Verdict { kRestart, kAsk, kNewLine, kDone };

// One question: the steps of IVFLEX as a small state machine.
class Question {
 public:
  Question(int type, int start, FlexArgs& args, std::string_view prompt, std::string work)
      : type_(type), start_(start), args_(args), prompt_(prompt), work_(std::move(work)) {}

  int run();

 private:
  enum class Step { kStart, kAsk, kRead, kTake, kValue, kEmpty, kDialogue, kNewLine };

  int finish(int code);
  // Auto answer: true = ask, false = hand back `code_`.
  bool auto_answer(int level);
  Verdict dialogue(Kind kind, float value);
  bool control_answer(Step& next);
  void write_prompt(bool with_values);
  bool store_value(Step& next);
  // Splits the next answer off the type-ahead in the item type's mode into
  // ans_ and drops the items it spans; false for an empty answer.
  bool take_answer();
  void store_text(std::size_t index, const std::string& text);
  int text_mode() const { return type_ == 10 ? 2 : (type_ > 10 ? 3 : 1); }
  bool multi() const {
    const FlexState& s = flex_state();
    return s.count_given && s.format_count > 1;
  }

  int type_;
  int start_;
  FlexArgs& args_;
  std::string prompt_;
  std::string work_;
  std::string kw_;
  int nkw_ = 0;
  int comma_ = -1;
  bool help_flag_ = false;
  bool show_current_ = false;
  bool limits_shown_ = true;
  int i_ = 1;
  int code_ = 0;
  std::string ans_;
  Kind kind_ = Kind::kUnreadable;
  float bad_value_ = 0.0F;
};

int Question::finish(int code) {
  FlexState& s = flex_state();
  if (code > 0) {
    s.answered = false;
    s.template_suppress = false;
    s.mode_saved = false;
    s.help_mode = s.saved_help_mode;
  } else if (code == 0) {
    s.answered = true;
  }
  if (s.journal_state == -1) s.input_source = 91;
  return code;
}

bool Question::auto_answer(int level) {
  FlexState& s = flex_state();
  s.answered = true;
  if (s.prompt_kind == 1 || s.prompt_kind == 2) {
    code_ = help_flag_ ? nkw_ + 3 : 0;
    return false;
  }
  const bool skip = (s.help_mode != 1 && level != 1) || (s.display_setting != 0 && s.help_mode != 0 && level != 2);
  if (skip && s.force != 0) {
    FLEX_FORCE_HOOK();
    return true;
  }
  if (skip && !help_flag_) {
    code_ = 0;
    return false;
  }
  if (s.help_mode != 2) FLEX_SHOW_LEGAL(kw_, limits_shown_ ? s.limit_text : "");
  return true;
}

Verdict Question::dialogue(Kind kind, float value) {
  FlexState& s = flex_state();
  s.answered = true;
  s.show_values = 1;
  if (kind == Kind::kHelp) {
    std::string a = ans_;
    const int k = LIKTEST(10, a, kw_);
    if (k > 0) {
      code_ = k;
      return Verdict::kDone;
    }
    if (s.input_source == 91) close_journal();
    if (k == 0) {
      clear_typeahead();
      const std::string t = flex_trimmed(ans_);
      const bool ask = auto_answer((t == "??" || t == "//") ? 3 : 1);
      return ask ? Verdict::kAsk : Verdict::kDone;
    }
    kind = Kind::kUnreadable;
  }
  bool exit_queued = false;
  if (s.input_source == 91 && s.recording == 0) {
    if (s.prompt_kind == 0 || s.prompt_kind == -1) {
      console_write_line("FLEX; Feil ved lesing fra fil");
      if (console_decision().line_read_mode == 1) {
        s.typeahead = "EXIT";
        s.pending = 1;
        exit_queued = true;
      }
    }
    close_journal();
    // The question takes the queued "EXIT" at once: asking again would read
    // the next line of the batch input instead and hand it to this question.
    if (exit_queued) return Verdict::kRestart;
  }
  if (s.prompt_kind == 2) {
    clear_typeahead();
    code_ = nkw_ + 3;
    return Verdict::kDone;
  }
  if (s.prompt_kind == -1) {
    clear_typeahead();
    return Verdict::kAsk;
  }
  if (s.prompt_kind == 0 && !multi()) clear_typeahead();
  const bool plain = kind == Kind::kUnreadable || kind == Kind::kKeywordRequired || kind == Kind::kEmpty;
  if (plain && !multi()) {
    if (s.retry_counter == 0) {
      s.retry_counter = 1;
      return Verdict::kAsk;
    }
  }
  if (kind == Kind::kTooLong || kind == Kind::kTooLongPair) {
    console_write_line("");
    console_write_line(" Teksten er for lang.");
    console_write_line("");
    const std::size_t keep = static_cast<std::size_t>(args_.text_length > 0 ? args_.text_length : 0);
    console_write_line(" Du mistet: " + (ans_.size() > keep ? ans_.substr(keep) : std::string()));
  }
  s.retry_counter = 0;
  FLEX_SHOW_LEGAL(kw_, limits_shown_ ? s.limit_text : "");
  if (!multi()) {
    if (plain) return Verdict::kRestart;
    if (kind == Kind::kOutOfRange) {
      console_write_line(" Feil verdi : " + NUMBER_TEXT(value, 12));
      console_write_line("");
    }
    return Verdict::kAsk;
  }
  if (kind != Kind::kKeywordRequired) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%6d", i_);
    console_write_line(std::string(" Feil ved input nr. ") + buf);
  }
  if (kind == Kind::kOutOfRange) console_write_line(" Feil verdi : " + NUMBER_TEXT(value, 12));
  console_write_line("");
  console_write("Gi ny input ...: ");
  return Verdict::kNewLine;
}

bool Question::control_answer(Step& next) {
  FlexState& s = flex_state();
  if (!ans_.empty() && ans_[0] == '@') {
    const bool typed_here = s.console_typed && s.input_source == 1 && console_input_is_terminal();
    clear_typeahead();
    if (typed_here) {
      // The whole typed line from the "@" on is the command.
      std::string line = flex_trimmed(s.typed_line);
      if (line.rfind(ans_, 0) != 0) line = ans_;
      run_user_command(console_bytes_to_utf8(line.substr(1)));  // back to the terminal's UTF-8
    } else {
      console_write_line(" Kommandoer (@) godtas bare fra tastaturet");
    }
    next = Step::kAsk;
    return true;
  }
  std::string a = ans_;
  const int k = LIKTEST(10, a, kFlexControlList);
  if (k == -1) return false;
  if (k == 0) {
    kind_ = Kind::kHelp;
    next = Step::kDialogue;
    return true;
  }
  if (s.prompt_kind == 2) {
    clear_typeahead();
    code_ = nkw_ + 4;
    next = Step::kStart;  // replaced by the caller's check of code_
    return true;
  }
  if (k == 5) {
    if (help_flag_) {
      next = Step::kAsk;
    } else {
      clear_typeahead();
      code_ = 0;
      next = Step::kStart;
    }
    return true;
  }
  next = k < 9 ? Step::kAsk : Step::kStart;
  code_ = -1;
  return true;
}

void Question::write_prompt(bool with_values) {
  FlexState& s = flex_state();
  if (s.last_word == "EXIT" || s.last_word == "exit") {
    write_line(" * * Kom desverre ikke ut, bare hit * *");
    s.last_word.clear();
  }
  if (s.line_width < 8 || s.line_width > 60) s.line_width = 43;
  const int width = s.line_width;
  if (s.prompt_kind == -1) {
    write_line("+" + std::string(79, ' '));
    write_line("+");
  }
  std::string text = flex_trimmed(prompt_);
  if (!text.empty() && text[0] == '+') text.erase(0, 1);
  Writer w(width);
  if (s.path_count >= 2) {
    for (int k = 0; k < s.path_count - 1 && k < 20; ++k) {
      const std::string code = flex_trimmed(s.path_codes[static_cast<std::size_t>(k)]);
      if (!code.empty()) w.wrapped(code + " ");
    }
  }
  w.wrapped(text);
  if (with_values) {
    const std::string values = "(" + flex_trimmed(s.current_values) + ")";
    w.wrapped(w.col() < 3 ? values : " " + values);
    w.piece(" ");
  }
  const int r = width - w.col() - 4;
  if (r >= 1) {
    w.piece(" " + std::string(static_cast<std::size_t>(r), '.') + " : ");
  } else {
    w.newline();
    w.piece(" " + std::string(static_cast<std::size_t>(width - 5), '.') + " : ");
  }
}

void Question::store_text(std::size_t index, const std::string& text) {
  if (index < args_.texts.size()) args_.texts[index] = text;
}

bool Question::store_value(Step& next) {
  FlexState& s = flex_state();
  const std::size_t index = static_cast<std::size_t>(start_ + i_ - 1);
  const bool limits = s.range_marker == "<>";
  auto out_of_range = [&](float v) { return limits && (v < s.low || v > s.high); };
  auto reject = [&](float v) {
    if (s.prompt_kind == 2) {
      code_ = nkw_ + 3;
      next = Step::kStart;
      return false;
    }
    kind_ = Kind::kOutOfRange;
    bad_value_ = v;
    next = Step::kDialogue;
    return false;
  };
  if (type_ == 1 || type_ == 2 || type_ >= 13 || type_ == 3) {
    std::int32_t iv = 0;
    float rv = 0.0F;
    const bool ok = answer_number(type_ == 3 ? 3 : 1, ans_, iv, rv);
    if (!ok) {
      kind_ = Kind::kUnreadable;
      next = Step::kDialogue;
      return false;
    }
    const float v = type_ == 3 ? rv : static_cast<float>(iv);
    if (out_of_range(v)) return reject(v);
    if (type_ == 3) {
      if (index < args_.reals.size()) args_.reals[index] = rv;
    } else if (type_ == 2) {
      if (index < args_.ints2.size()) args_.ints2[index] = iv;
    } else if (index < args_.ints.size()) {
      args_.ints[index] = iv;
    }
  } else if (type_ == 4) {
    std::int32_t iv = 0;
    float first = 0.0F;
    float second = 0.0F;
    bool ok = answer_number(3, ans_, iv, first);
    if (ok) {
      ok = false;
      if (s.pending > 0) {
        const SplitAnswer nx = SPLIT_FIRST_ANSWER(1, s.typeahead);
        ok = answer_number(3, nx.answer, iv, second);
      }
    }
    if (!ok) {
      kind_ = Kind::kUnreadable;
      next = Step::kDialogue;
      return false;
    }
    if (args_.pair.size() >= 2) {
      args_.pair[0] = first;
      args_.pair[1] = second;
    }
    FLEX_DROP_ANSWERS(s.pending, 1, s.typeahead);
  } else if (type_ == 5) {
    kind_ = Kind::kUnreadable;
    next = Step::kDialogue;
    return false;
  } else if (type_ == 6 || type_ == 7) {
    kind_ = Kind::kKeywordRequired;
    next = Step::kDialogue;
    return false;
  } else {
    if (static_cast<int>(ans_.size()) > args_.text_length) {
      kind_ = type_ <= 10 ? Kind::kTooLong : Kind::kTooLongPair;
      next = Step::kDialogue;
      return false;
    }
    std::string t = ans_;
    if (type_ == 9) UPCASE(t);
    store_text(index, t);
  }
  if (args_.count != nullptr) *args_.count = i_;
  ++i_;
  if (i_ > s.items || s.pending == 0) {
    code_ = nkw_ + 2;
    next = Step::kStart;
    return false;
  }
  next = Step::kTake;
  return true;
}

bool Question::take_answer() {
  FlexState& s = flex_state();
  const SplitAnswer sp = SPLIT_FIRST_ANSWER(text_mode(), s.typeahead);
  if (sp.answer.empty()) return false;
  FLEX_DROP_ANSWERS(s.pending, sp.items, s.typeahead);
  ans_ = sp.answer;
  return true;
}

int Question::run() {
  FlexState& s = flex_state();
  if (flex_echo_mode()) s.echo_buffer.clear();
  int letters_length = 0;
  CODEPAGE_LETTERS(work_, s.letter_mode, letters_length);
  int length = s.format_length;
  if (length > static_cast<int>(work_.size())) length = static_cast<int>(work_.size());
  if (length > 0 && work_[static_cast<std::size_t>(length - 1)] == '?') {
    help_flag_ = true;
    --length;
  }
  const int kstart = s.keyword_start < 1 ? 1 : s.keyword_start;
  kw_ = kstart <= length ? work_.substr(static_cast<std::size_t>(kstart - 1),
                                        static_cast<std::size_t>(length - kstart + 1))
                         : std::string();
  if (s.pending > kFlexMaxPending) s.pending = 0;
  if (!s.answered) s.show_values = s.display_setting;
  {
    std::string blank;
    nkw_ = LIKTEST(type_, blank, kw_);
    std::string comma = ",";
    comma_ = LIKTEST(type_, comma, kw_);
  }
  s.nkw = nkw_;
  show_current_ = !prompt_.empty() && prompt_[0] != ' ' && s.items != 0 && type_ != 7 && comma_ > 0;
  limits_shown_ = !(s.range_marker == "<>" && s.high < s.low);
  {
    const std::string p = flex_trimmed(prompt_);
    if (p == "$") s.prompt_kind = 1;
    else if (p == "$0") s.prompt_kind = 2;
    else if ((prompt_.size() > 0 && prompt_[0] == '+') || (prompt_.size() > 1 && prompt_[0] == ' ' && prompt_[1] == '+'))
      s.prompt_kind = -1;
    else s.prompt_kind = 0;
  }
  Step step = Step::kStart;
  code_ = -1;
  for (;;) {
    switch (step) {
      case Step::kStart:
        if (code_ >= 0) return finish(code_);
        i_ = 1;
        step = s.pending > 0 ? Step::kTake : Step::kAsk;
        break;
      case Step::kAsk:
        code_ = -1;
        if (s.input_source != 91) {
          if (s.help_mode != 0 && !s.answered && !auto_answer(2)) return finish(code_);
          if (comma_ > 0 && s.items != 0) {
            const int L = TRIMLEN(s.current_values);
            const int keep = L - start_;
            s.template_text = keep > 0 ? s.current_values.substr(0, static_cast<std::size_t>(keep)) : "";
          }
          if (s.prompt_kind == 0 || s.prompt_kind == -1) {
            const bool values = comma_ > 0 && s.items != 0 && type_ != 7 && s.show_values == 1 &&
                                !prompt_.empty() && prompt_[0] != ' ';
            write_prompt(values);
          }
        }
        step = Step::kRead;
        break;
      case Step::kRead: {
        int column = 0;
        int tcode = 0;
        const bool bare = s.prompt_kind == 1 || s.prompt_kind == 2;
        if (type_ < 11) {
          column = bare ? 0 : s.line_width;
          tcode = type_ == 9 ? 1 : ((type_ == 8 || type_ == 10) ? -4 : 0);
        } else {
          tcode = type_ - 14;
          if (s.second_width == 0 && s.prompt_kind == 0) console_write_line("");
          column = bare ? 0 : s.second_width;
        }
        if (flex_echo_mode()) echo_flush();
        std::string line;
        int count = 0;
        const int n = FLEX_READ_LINE(line, count, column, tcode);
        s.typeahead = line;
        s.pending = n > kFlexMaxPending ? kFlexMaxPending : n;
        if (n > 0) {
          if (type_ >= 8 && flex_trimmed(line) == ",") {
            store_text(static_cast<std::size_t>(start_ + i_ - 1), "");
            clear_typeahead();
            return finish(nkw_ + 2);
          }
          step = Step::kTake;
        } else {
          step = Step::kEmpty;
        }
        break;
      }
      case Step::kTake: {
        std::string probe = s.typeahead;
        const SplitAnswer first = SPLIT_FIRST_ANSWER(1, probe);
        if (first.answer == "^") {
          FLEX_DROP_ANSWERS(s.pending, 1, s.typeahead);
          return finish(nkw_ + 1);
        }
        if (!take_answer()) {
          step = Step::kEmpty;
          break;
        }
        if (i_ == 1) {
          Step next = Step::kAsk;
          code_ = -1;
          if (control_answer(next)) {
            step = next;
            break;
          }
        }
        std::string a = ans_;
        const int k = LIKTEST(type_, a, kw_);
        if (k >= 1) {
          if ((type_ == 6 || type_ == 7) && k <= nkw_) store_text(0, a);
          return finish(k);
        }
        step = Step::kValue;
        break;
      }
      case Step::kValue: {
        Step next = Step::kStart;
        store_value(next);
        step = next;
        break;
      }
      case Step::kEmpty: {
        FLEX_DROP_ANSWERS(s.pending, type_ > 10 ? 2 : 1, s.typeahead);
        if (i_ > 1) return finish(nkw_ + 2);
        if (comma_ > 0) {
          if (type_ >= 5 && type_ <= 7) {
            int code = comma_;
            const std::string caller = args_.texts.empty() ? std::string() : args_.texts[0];
            if (TRIMLEN(caller) > 0 && show_current_) {
              std::string c = caller;
              const int k = LIKTEST(type_, c, kw_);
              code = (k >= 1 && k <= nkw_) ? k : comma_;
            }
            s.answer = caller;
            return finish(code);
          }
          const bool check = s.range_marker == "<>" && s.items != 0 && !(work_.size() > 0 && work_[0] == '0');
          if (!check) return finish(comma_);
          bool bad = false;
          for (int k = 0; k < s.items && !bad; ++k) {
            const std::size_t idx = static_cast<std::size_t>(start_ + k);
            float v = 0.0F;
            if (type_ == 3) {
              if (idx >= args_.reals.size()) break;
              v = args_.reals[idx];
            } else if (type_ == 2) {
              if (idx >= args_.ints2.size()) break;
              v = static_cast<float>(args_.ints2[idx]);
            } else if (type_ == 1 || type_ >= 13) {
              if (idx >= args_.ints.size()) break;
              v = static_cast<float>(args_.ints[idx]);
            } else {
              break;
            }
            if (v < s.low || v > s.high) {
              bad = true;
              bad_value_ = v;
            }
          }
          if (!bad) return finish(comma_);
          if (s.prompt_kind == 2) return finish(nkw_ + 3);
          kind_ = Kind::kOutOfRange;
          step = Step::kDialogue;
          break;
        }
        ans_ = ",";
        kind_ = Kind::kEmpty;
        step = Step::kDialogue;
        break;
      }
      case Step::kDialogue: {
        code_ = -1;
        const Verdict v = dialogue(kind_, bad_value_);
        switch (v) {
          case Verdict::kRestart: step = Step::kStart; break;
          case Verdict::kAsk: step = Step::kAsk; break;
          case Verdict::kNewLine: step = Step::kNewLine; break;
          case Verdict::kDone: return finish(code_);
        }
        break;
      }
      case Step::kNewLine: {
        std::string line;
        int count = 0;
        const int n = FLEX_READ_LINE(line, count, 0, 0);
        if (line.find('^') != std::string::npos || flex_trimmed(line) == "EXIT") {
          clear_typeahead();
          if (flex_trimmed(line) == "EXIT") {
            std::string e = "EXIT";
            return finish(LIKTEST(type_, e, kw_));
          }
          return finish(nkw_ + 1);
        }
        s.typeahead = line;
        s.pending = n > kFlexMaxPending ? kFlexMaxPending : n;
        step = take_answer() ? Step::kValue : Step::kEmpty;
        break;
      }
    }
  }
}

}  // namespace

int IVFLEX(int type, int start, FlexArgs& args, std::string_view prompt, std::string_view format) {
  if (format.size() > kFlexFormatLimit) {
    console_write_line("Programmeringsfeil i IVFLEX i FLEX");
    stop_process(kExitError);
  }
  Question q(type, start, args, prompt, std::string(format));
  return q.run();
}

}  // namespace vardolin
