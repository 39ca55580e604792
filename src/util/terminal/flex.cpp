// Question core of the terminal input: keyword matching with the control
// answers (LIKTEST), the set-up of the layer (FLEX_CONTROL), the exit test and
// the prompt output shared by the question and help routines.
#include "util/terminal/flex.hpp"

#include <vector>

#include "util/console/console_mode.hpp"
#include "util/files/units.hpp"
#include "util/process/stop.hpp"
#include "util/screen/console_settings.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"
#include "util/terminal/flex_detail.hpp"
#include "util/terminal/flex_state.hpp"

namespace vardolin {
namespace flex_detail {

// The words are views into `list`, so the text behind it must outlive the result.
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

// Unlike FLEX_CLEAR this keeps last_word, so FLEX_EXIT_CODE can still report an EXIT.
void clear_typeahead() {
  FlexState& s = flex_state();
  s.pending = 0;
  s.typeahead.clear();
}

void Writer::piece(std::string_view text) {
  if (text.empty()) return;
  FlexState& s = flex_state();
  if (flex_echo_mode()) {
    s.echo_buffer += text;  // the pieces carry their own blanks
    if (s.echo_buffer.size() > 1000) s.echo_buffer.resize(1000);
  } else {
    console_write(text);
  }
  // The column is counted in echo mode too, so text wraps by the same rule in both modes.
  col_ += static_cast<int>(text.size());
}

void Writer::newline() {
  // In echo mode the pieces are gathered into one line, so a line break just resets the column.
  if (!flex_echo_mode()) console_write("\n");
  col_ = 0;
}

void Writer::wrapped(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    // A "/" standing alone and followed by a blank breaks the line, and that blank is swallowed. A
    // "/" at the very end of the text is printed as a word.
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
      // No break is made in column 0, so successive "/" words do not leave empty lines.
      if (col_ > 0) newline();
      if (i < text.size()) ++i;
      continue;
    }
    if (word.empty()) {
      piece(blanks);
      continue;
    }
    // At width 80, column 75 with one blank and a 6-letter word would reach 82, so the word goes
    // to a new line behind a single blank. The test col_ > 1 lets a word too long for any line
    // print there instead of breaking again.
    if (col_ > 1 && col_ + static_cast<int>(blanks.size() + word.size()) > width_) {
      newline();
      piece(" ");
      blanks = {};
    }
    piece(blanks);
    piece(word);
  }
}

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

}  // namespace flex_detail

using flex_detail::close_journal;
using flex_detail::control_effect;
using flex_detail::echo_flush;
using flex_detail::journal_command;
using flex_detail::show_help_file;
using flex_detail::words_of;
using flex_detail::write_line;
using flex_detail::Writer;

bool flex_echo_mode() { return console_settings().flex_mode(); }

void FLEX_NEWLINE() { console_write_line(""); }

// Returns the 1-based number of the matching keyword, 0 for a help request and -1 for no match. An
// empty answer gives the number of the last keyword, and "^" or an exit word gives one more than
// that.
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
  // With the control list, "^" and the exit words get no special treatment and are matched like
  // other words.
  const bool control = trimmed(list) == kFlexControlList;
  if (!control) {
    if (a == "^") return nkw + 1;
    if (a == "EXIT" || a == "EXI" || a == trimmed(s.exit_word)) {
      // Twenty "^" answers are queued so that the questions that follow are left as well.
      // last_word tells this exit from a plain "^" in FLEX_EXIT_CODE.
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
  // This comes after the special answers, so they work even with an empty keyword list.
  if (nkw == 0) return -1;
  int exact = 0;
  int candidate = 0;
  int matches = 0;
  for (int k = 0; k < nkw; ++k) {
    const std::string_view w = words[static_cast<std::size_t>(k)];
    // An answer may be any leading part of a word. A full match wins over abbreviations: with
    // "LISTE LIST" the answer LIST gives 2, while LI fits both words and gives -1.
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
  // Types above 7 accept no abbreviations.
  if (type > 7 && exact == 0) return -1;
  // These types hand the full keyword back in the answer, in the case the caller's list has rather
  // than the upper-cased copy.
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
    // With b < 0 the help mode alone changes, and the value from before the first such call stays
    // saved through repeated calls. A call with b of 0 or more goes on to reset the layer.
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
    // Help mode 2 forces the setting to 1, and larger values of b are cut to 1, so the result is 0
    // or 1.
    s.display_setting = (b > 1 || s.help_mode > 1) ? 1 : b;
    s.show_values = s.display_setting;
    s.line_width = 43;
    s.second_width = 43;
    s.pending = 0;
    s.mode_saved = false;
    s.saved_help_mode = s.help_mode;
  } else if (mode == -1) {
    s.second_width = a;
    // Widths are held within 8 to 60, so 5 becomes 8. A value of 0 sets second_width alone and
    // keeps line_width.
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
    // Mode -4 gives 1, -5 gives 0 and -6 gives -1.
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

// Kind E gives 2 after EXIT, 1 when a "^" is next in the type-ahead and 0 otherwise. EXIT is
// tested first because it queues "^" answers too.
int FLEX_EXIT_CODE(char kind) {
  const FlexState& s = flex_state();
  if (kind == 'E') {
    if (s.last_word == "EXIT" || s.last_word == "exit") return 2;
    const std::string t = flex_trimmed(s.typeahead);
    return (!t.empty() && t[0] == '^') ? 1 : 0;
  }
  if (kind == '?') return s.pending;
  // With nothing pending, help mode 2 still gives 1 until `answered` is set.
  if (s.pending == 0 && s.help_mode == 2 && !s.answered) return 1;
  return s.pending;
}

}  // namespace vardolin
