// One question of the terminal input (IVFLEX): the prompt, reading and
// splitting the answer line, storing the values, and the dialogue after a
// wrong or help answer.
#include <cstdio>
#include <string>
#include <string_view>

#include "util/files/files.hpp"
#include "util/process/stop.hpp"
#include "util/screen/console_sink.hpp"
#include "util/terminal/answer_reader.hpp"
#include "util/terminal/file_answers.hpp"
#include "util/terminal/flex.hpp"
#include "util/terminal/flex_detail.hpp"
#include "util/terminal/flex_state.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {
namespace {

using flex_detail::clear_typeahead;
using flex_detail::close_journal;
using flex_detail::echo_flush;
using flex_detail::end_failed_replay;
using flex_detail::write_line;
using flex_detail::Writer;

// The number at the start of an answer (kind 1 integer, 3 real); the answer
// is copied because READ_NUMBER_PREFIX left-adjusts its field in place.
bool answer_number(int kind, std::string text, std::int32_t& int_value, float& real_value) {
  int ok = 0;
  int length = 0;
  int used = 0;
  READ_NUMBER_PREFIX(kind, ok, text, length, int_value, real_value, used);
  return ok == 1;
}

// Runs a command the user typed at the console through the shell (the
// command line is the feature) and waits for it; its status is not kept.
void run_user_command(const std::string& command) {
  const std::string argv[] = {"/bin/sh", "-c", command};
  (void)RUN_COMMAND(argv);
}

enum class Kind { kHelp, kUnreadable, kKeywordRequired, kEmpty, kOutOfRange, kTooLong, kTooLongPair };
// How a dialogue ends: kRestart goes through start_step(), which uses answers still pending; kAsk
// prompts again at once; kNewLine reads a replacement for one value of several; kDone returns
// code_.
enum class Verdict { kRestart, kAsk, kNewLine, kDone };

// One question: the steps of IVFLEX as a small state machine.
class Question {
 public:
  // The prompt and format are copied, but args is kept by reference and must outlive the object;
  // values are stored straight into the caller's arrays.
  Question(int type, int start, FlexArgs& args, std::string_view prompt, std::string work)
      : type_(type), start_(start), args_(args), prompt_(prompt), work_(std::move(work)) {}

  int run();

 private:
  enum class Step { kStart, kAsk, kRead, kTake, kValue, kEmpty, kDialogue, kNewLine, kFinish };

  // Reads the keyword part, the help flag and the prompt kind of the question.
  void prepare();
  // The steps of the loop; each returns the next one. kFinish hands back
  // `result_`.
  Step start_step();
  Step ask_step();
  Step read_step();
  Step take_step();
  Step empty_step();
  Step dialogue_step();
  Step new_line_step();
  Step done(int code) {
    result_ = code;
    return Step::kFinish;
  }
  // An empty answer with "<>" limits: true when a value the caller holds is
  // outside them (it is kept in `bad_value_`).
  bool kept_value_out_of_range();

  int finish(int code);
  // Auto answer: true = ask, false = hand back `code_`.
  bool auto_answer(int level);
  // A help answer or a keyword of the question given at the control stage:
  // true with `verdict` set when handled, false when it counts as unreadable.
  bool help_request(Verdict& verdict);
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
  // Index of the "," keyword in kw_. Zero or less means the question does not accept an empty
  // answer.
  int comma_ = -1;
  bool help_flag_ = false;
  bool show_current_ = false;
  bool limits_shown_ = true;
  // Number of the value being read, counted from 1. It goes back to 1 in start_step() only, so a
  // replacement line continues at the refused value.
  int i_ = 1;
  // Stays at -1 while the question is open. start_step() ends the question as soon as it finds 0
  // or more here, which is how store_value() and control_answer() finish through Step::kStart.
  int code_ = 0;
  int result_ = 0;
  std::string ans_;
  Kind kind_ = Kind::kUnreadable;
  float bad_value_ = 0.0F;
};

int Question::finish(int code) {
  FlexState& s = flex_state();
  // A positive code closes the question and restores the help mode for the next one. Code 0 leaves
  // the question marked as answered.
  if (code > 0) {
    s.answered = false;
    s.template_suppress = false;
    s.mode_saved = false;
    s.help_mode = s.saved_help_mode;
  } else if (code == 0) {
    s.answered = true;
  }
  // Journal state -1 means a replay file is open, so the next question reads from that file again.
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
  // In help mode 1, level 2 gives no skip, so the legal codes are listed before the prompt. In
  // help mode 2, level 2 makes the first part true and the question is skipped, unless force or
  // the trailing "?" of the format holds it back.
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

bool Question::help_request(Verdict& verdict) {
  FlexState& s = flex_state();
  std::string a = ans_;
  // The question's own keywords are tried first, so a keyword that looks like a help answer still
  // counts as a keyword.
  const int k = LIKTEST(10, a, kw_);
  if (k > 0) {
    code_ = k;
    verdict = Verdict::kDone;
    return true;
  }
  // A help answer found in a replay file ends the replay; from here on the question is answered
  // from standard input.
  if (s.input_source == 91) close_journal();
  if (k == 0) {
    clear_typeahead();
    const std::string t = flex_trimmed(ans_);
    // Only a lone "?" goes to the menu's explanation. The question is marked as answered before
    // the call, so asking again does not add the automatic list of legal codes.
    if (t == "?" && s.menu_help) {
      // The menu explains itself and asks again.
      s.answered = true;
      s.menu_help();
      verdict = Verdict::kAsk;
      return true;
    }
    const bool ask = auto_answer((t == "??" || t == "//") ? 3 : 1);
    verdict = ask ? Verdict::kAsk : Verdict::kDone;
    return true;
  }
  return false;
}

Verdict Question::dialogue(Kind kind, float value) {
  FlexState& s = flex_state();
  s.answered = true;
  // After a refused or help answer the prompt shows the current values even when the display
  // setting is off.
  s.show_values = 1;
  if (kind == Kind::kHelp) {
    Verdict verdict = Verdict::kAsk;
    if (help_request(verdict)) return verdict;
    kind = Kind::kUnreadable;
  }
  // The question takes a queued "EXIT" at once: asking again would read the
  // next line of the batch input instead and hand it to this question.
  if (end_failed_replay(s.prompt_kind)) return Verdict::kRestart;
  // Answers from a file or a pipe: a refused answer ends the dialog (the
  // question takes the queued "EXIT") instead of taking the next line.
  if (s.prompt_kind != 2 && flex_refuse_batch_answer(ans_, prompt_)) return Verdict::kRestart;
  // A "$0" question holds no dialogue with the user: the caller gets NKW+3 and deals with the bad
  // answer itself.
  if (s.prompt_kind == 2) {
    clear_typeahead();
    code_ = nkw_ + 3;
    return Verdict::kDone;
  }
  if (s.prompt_kind == -1) {
    clear_typeahead();
    return Verdict::kAsk;
  }
  // The rest of the line followed a refused answer. With it dropped, a later kRestart finds
  // nothing pending and prompts instead of taking the leftovers.
  if (s.prompt_kind == 0 && !multi()) clear_typeahead();
  const bool plain = kind == Kind::kUnreadable || kind == Kind::kKeywordRequired || kind == Kind::kEmpty;
  // Asked again silently the first time, with the legal answers the next.
  if (plain && !multi()) {
    // The first refusal sets the counter to 1 and asks again without a message. The second finds
    // 1, resets it to 0 below and lists the legal codes.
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
    // Shows the part beyond the caller's text length: with length 5, the answer "ABCDEFG" reports
    // "FG" as lost.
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
    // Sixteen bytes hold the longest int, 11 characters with its sign, and the terminator.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%6d", i_);
    console_write_line(std::string(" Feil ved input nr. ") + buf);
  }
  if (kind == Kind::kOutOfRange) console_write_line(" Feil verdi : " + NUMBER_TEXT(value, 12));
  console_write_line("");
  // Values before number i_ are already stored and stay; new_line_step() reads a line that
  // replaces the refused one.
  console_write("Gi ny input ...: ");
  return Verdict::kNewLine;
}

bool Question::control_answer(Step& next) {
  FlexState& s = flex_state();
  if (!ans_.empty() && ans_[0] == '@') {
    // A command runs only when the line was typed at a terminal on standard input. An "@" answer
    // from a replay file or a pipe gets the message below instead.
    const bool typed_here = s.console_typed && s.input_source == 1 && console_input_is_terminal();
    clear_typeahead();
    if (typed_here) {
      // The whole typed line from the "@" on is the command.
      std::string line = flex_trimmed(s.typed_line);
      // If the typed line does not begin with this answer, for example because other answers stood
      // before it, only the answer itself is run.
      if (line.rfind(ans_, 0) != 0) line = ans_;
      run_user_command(console_bytes_to_utf8(line.substr(1)));  // back to the terminal's UTF-8
    } else {
      console_write_line(" Kommandoer (@) godtas bare fra tastaturet");
    }
    next = Step::kAsk;
    return true;
  }
  // LIKTEST takes its answer by non-const reference, so it works on a copy and ans_ stays as typed
  // for the dialogue.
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
  // Code 5 is "?2" or "/2", the mode that skips questions. A format ending in "?" is still asked;
  // otherwise code 0 reports the question as skipped.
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
    // Emptied so that the notice about the failed exit is written once and not before each later
    // prompt.
    s.last_word.clear();
  }
  // Besides giving a usable default, the range keeps the dot counts below positive: at the
  // smallest width, 8, the line after a break still has 3 dots.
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
    // Writes the codes of the path except the last, 20 at most: with path_count 3 the first two
    // come before the prompt text.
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
  // Fills with dots so that the prompt ends at the width: width 43 and column 20 give 19 dots, and
  // 20 + 1 + 19 + 3 is 43. With no room for a single dot, the dots go on a line of their own.
  const int r = width - w.col() - 4;
  if (r >= 1) {
    w.piece(" " + std::string(static_cast<std::size_t>(r), '.') + " : ");
  } else {
    w.newline();
    w.piece(" " + std::string(static_cast<std::size_t>(width - 5), '.') + " : ");
  }
}

void Question::store_text(std::size_t index, const std::string& text) {
  // An index past the caller's array stores nothing; the number arrays in store_value() are
  // guarded in the same way.
  if (index < args_.texts.size()) args_.texts[index] = text;
}

// Checks and stores value number i_ and sets the next step. Refused values leave the caller's
// arrays and count untouched.
bool Question::store_value(Step& next) {
  FlexState& s = flex_state();
  // start_ is a zero-based offset and i_ counts from 1, so start_ 4 puts the first value at index
  // 4.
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
  // Types 1, 2, 3 and from 13 up are single numbers. Type 3 is read as a real; the others are read
  // as integers and converted to float only for the limit check.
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
      // A pair needs two answers: the first is already in ans_, the second is read from the
      // type-ahead. Neither is stored unless both are numbers, and the second is dropped from the
      // type-ahead only after that.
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
    // Types 5, 6 and 7 accept keywords only. take_step() has already tried the list, so an answer
    // that comes this far matched none.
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
    // Only the stored copy is upper-cased; ans_ keeps the answer as typed.
    if (type_ == 9) UPCASE(t);
    store_text(index, t);
  }
  // Updated after each accepted value, so the count is right even if a later empty answer ends the
  // question early.
  if (args_.count != nullptr) *args_.count = i_;
  ++i_;
  // A short line is enough: with 3 items and two answers on the line, the count becomes 2, the
  // third element keeps its old value and the result is NKW+2.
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
  // An empty answer is left in the type-ahead, because empty_step() drops it itself.
  if (sp.answer.empty()) return false;
  FLEX_DROP_ANSWERS(s.pending, sp.items, s.typeahead);
  ans_ = sp.answer;
  return true;
}


void Question::prepare() {
  FlexState& s = flex_state();
  if (flex_echo_mode()) s.echo_buffer.clear();
  int letters_length = 0;
  CODEPAGE_LETTERS(work_, s.letter_mode, letters_length);
  int length = s.format_length;
  // Keeps the index below inside work_ when the recorded length is greater than the text.
  if (length > static_cast<int>(work_.size())) length = static_cast<int>(work_.size());
  // A "?" at the end of the format is a flag and not part of the last keyword, so it is cut off
  // before the keyword part is taken.
  if (length > 0 && work_[static_cast<std::size_t>(length - 1)] == '?') {
    help_flag_ = true;
    --length;
  }
  const int kstart = s.keyword_start < 1 ? 1 : s.keyword_start;
  // keyword_start counts from 1: start 6 and length 10 take the 5 characters from index 5. A start
  // beyond the length gives an empty list.
  kw_ = kstart <= length ? work_.substr(static_cast<std::size_t>(kstart - 1),
                                        static_cast<std::size_t>(length - kstart + 1))
                         : std::string();
  if (s.pending > kFlexMaxPending) s.pending = 0;
  if (!s.answered) s.show_values = s.display_setting;
  {
    std::string blank;
    // A blank answer makes LIKTEST return the number of keywords. All codes above the keywords are
    // built on this number, so it has to be known before the first step.
    nkw_ = LIKTEST(type_, blank, kw_);
    std::string comma = ",";
    comma_ = LIKTEST(type_, comma, kw_);
  }
  s.nkw = nkw_;
  show_current_ = !prompt_.empty() && prompt_[0] != ' ' && s.items != 0 && type_ != 7 && comma_ > 0;
  // Limits with the high end below the low end admit no value, so their text is left out of the
  // list of legal answers.
  limits_shown_ = !(s.range_marker == "<>" && s.high < s.low);
  const std::string p = flex_trimmed(prompt_);
  // "$" gives kind 1 and "$0" kind 2, both without a written prompt. A "+" first, or after one
  // blank, gives -1; other prompts are kind 0.
  if (p == "$") s.prompt_kind = 1;
  else if (p == "$0") s.prompt_kind = 2;
  else if ((prompt_.size() > 0 && prompt_[0] == '+') || (prompt_.size() > 1 && prompt_[0] == ' ' && prompt_[1] == '+'))
    s.prompt_kind = -1;
  else s.prompt_kind = 0;
}

Question::Step Question::start_step() {
  if (code_ >= 0) return done(code_);
  i_ = 1;
  // Answers left over from an earlier line are used before anything is prompted, which is how one
  // typed line can answer several questions.
  return flex_state().pending > 0 ? Step::kTake : Step::kAsk;
}

Question::Step Question::ask_step() {
  FlexState& s = flex_state();
  code_ = -1;
  // While answers come from a replay file, neither the automatic help nor the prompt is written.
  if (s.input_source != 91) {
    if (s.help_mode != 0 && !s.answered && !auto_answer(2)) return done(code_);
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
  return Step::kRead;
}

Question::Step Question::read_step() {
  FlexState& s = flex_state();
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
  if (n <= 0) return Step::kEmpty;
  // For the text types a lone "," means an empty text: it is stored and accepted as a value,
  // without going through the keyword list.
  if (type_ >= 8 && flex_trimmed(line) == ",") {
    store_text(static_cast<std::size_t>(start_ + i_ - 1), "");
    clear_typeahead();
    return done(nkw_ + 2);
  }
  return Step::kTake;
}

Question::Step Question::take_step() {
  FlexState& s = flex_state();
  std::string probe = s.typeahead;
  const SplitAnswer first = SPLIT_FIRST_ANSWER(1, probe);
  // Tested on a copy and before the item type's own splitting, so "^" escapes at whichever value
  // the question has reached.
  if (first.answer == "^") {
    FLEX_DROP_ANSWERS(s.pending, 1, s.typeahead);
    return done(nkw_ + 1);
  }
  if (!take_answer()) return Step::kEmpty;
  // Control answers count only at the first value; for later values the same characters are
  // treated as a keyword or a value.
  if (i_ == 1) {
    Step next = Step::kAsk;
    code_ = -1;
    if (control_answer(next)) return next;
  }
  std::string a = ans_;
  const int k = LIKTEST(type_, a, kw_);
  if (k >= 1) {
    // For types 6 and 7 LIKTEST has expanded an abbreviation in the copy, so the caller receives
    // the full keyword. Codes above NKW are escapes and store nothing.
    if ((type_ == 6 || type_ == 7) && k <= nkw_) store_text(0, a);
    return done(k);
  }
  return Step::kValue;
}

// Checks the caller's present values when an empty answer would keep them. Text types and indexes
// past the array end the check with false, and the empty answer then stands.
bool Question::kept_value_out_of_range() {
  const FlexState& s = flex_state();
  for (int k = 0; k < s.items; ++k) {
    const std::size_t idx = static_cast<std::size_t>(start_ + k);
    float v = 0.0F;
    if (type_ == 3) {
      if (idx >= args_.reals.size()) return false;
      v = args_.reals[idx];
    } else if (type_ == 2) {
      if (idx >= args_.ints2.size()) return false;
      v = static_cast<float>(args_.ints2[idx]);
    } else if (type_ == 1 || type_ >= 13) {
      if (idx >= args_.ints.size()) return false;
      v = static_cast<float>(args_.ints[idx]);
    } else {
      return false;
    }
    if (v < s.low || v > s.high) {
      bad_value_ = v;
      return true;
    }
  }
  return false;
}

Question::Step Question::empty_step() {
  FlexState& s = flex_state();
  FLEX_DROP_ANSWERS(s.pending, type_ > 10 ? 2 : 1, s.typeahead);
  // An empty answer after at least one accepted value ends the list; the remaining values stay as
  // the caller had them.
  if (i_ > 1) return done(nkw_ + 2);
  if (comma_ <= 0) {
    ans_ = ",";
    kind_ = Kind::kEmpty;
    return Step::kDialogue;
  }
  // For keyword types an empty answer chooses the caller's own text if it matches: with "JA NEI ,"
  // and the text "NEI" the result is 2. Otherwise it is the index of ",".
  if (type_ >= 5 && type_ <= 7) {
    int code = comma_;
    const std::string caller = args_.texts.empty() ? std::string() : args_.texts[0];
    if (TRIMLEN(caller) > 0 && show_current_) {
      std::string c = caller;
      const int k = LIKTEST(type_, c, kw_);
      code = (k >= 1 && k <= nkw_) ? k : comma_;
    }
    s.answer = caller;
    return done(code);
  }
  // The limits are not applied to kept values when the format begins with '0'.
  const bool check = s.range_marker == "<>" && s.items != 0 && !(work_.size() > 0 && work_[0] == '0');
  if (!check || !kept_value_out_of_range()) return done(comma_);
  if (s.prompt_kind == 2) return done(nkw_ + 3);
  kind_ = Kind::kOutOfRange;
  return Step::kDialogue;
}

Question::Step Question::dialogue_step() {
  // Reset before the dialogue, since an old code of 0 or more would make start_step() end the
  // question on kRestart.
  code_ = -1;
  switch (dialogue(kind_, bad_value_)) {
    case Verdict::kRestart: return Step::kStart;
    case Verdict::kAsk: return Step::kAsk;
    case Verdict::kNewLine: return Step::kNewLine;
    case Verdict::kDone: break;
  }
  return done(code_);
}

Question::Step Question::new_line_step() {
  FlexState& s = flex_state();
  std::string line;
  int count = 0;
  const int n = FLEX_READ_LINE(line, count, 0, 0);
  // A "^" anywhere in the replacement line escapes, whereas EXIT must stand alone and gets its
  // code from LIKTEST.
  if (line.find('^') != std::string::npos || flex_trimmed(line) == "EXIT") {
    clear_typeahead();
    if (flex_trimmed(line) == "EXIT") {
      std::string e = "EXIT";
      return done(LIKTEST(type_, e, kw_));
    }
    return done(nkw_ + 1);
  }
  s.typeahead = line;
  s.pending = n > kFlexMaxPending ? kFlexMaxPending : n;
  // Goes straight to the value step with i_ unchanged, so the new line continues from the refused
  // value and the earlier ones are kept.
  return take_answer() ? Step::kValue : Step::kEmpty;
}

int Question::run() {
  prepare();
  Step step = Step::kStart;
  code_ = -1;
  for (;;) {
    switch (step) {
      case Step::kStart: step = start_step(); break;
      case Step::kAsk: step = ask_step(); break;
      case Step::kRead: step = read_step(); break;
      case Step::kTake: step = take_step(); break;
      case Step::kValue: {
        Step next = Step::kStart;
        // The returned bool is not needed here, because store_value() sets the next step on each
        // of its paths.
        store_value(next);
        step = next;
        break;
      }
      case Step::kEmpty: step = empty_step(); break;
      case Step::kDialogue: step = dialogue_step(); break;
      case Step::kNewLine: step = new_line_step(); break;
      // The only way out of the loop, so finish() runs once for each question whatever step ended
      // it.
      case Step::kFinish: return finish(result_);
    }
  }
}

}  // namespace

int IVFLEX(int type, int start, FlexArgs& args, std::string_view prompt, std::string_view format) {
  if (format.size() > kFlexFormatLimit) {
    console_write_line("Programmeringsfeil i IVFLEX i FLEX");
    stop_process(kExitError);
  }
  flex_state().question = std::string(prompt);
  Question q(type, start, args, prompt, std::string(format));
  return q.run();
}

}  // namespace vardolin
