// Typed prompts, change lists, menus and the user-file list.
#include "util/terminal/prompts.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "util/screen/console_output.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"
#include "util/terminal/answer_reader.hpp"
#include "util/terminal/file_answers.hpp"
#include "util/terminal/flex.hpp"
#include "util/terminal/flex_state.hpp"
#include "util/trace/message_record.hpp"

namespace vardolin {
namespace {

namespace fs = std::filesystem;

// Places `text` at 1-based column `col` of `line` (padding with blanks).
void place(std::string& line, std::size_t col, std::string_view text) {
  // col must be at least 1, because col - 1 is unsigned. After the padding the text overwrites
  // what stands from that column on and lengthens the line where it runs past the end.
  if (line.size() < col - 1) line.resize(col - 1, ' ');
  line.replace(col - 1, std::min(text.size(), line.size() >= col - 1 ? line.size() - (col - 1) : 0), text);
}

std::string limit_text(bool integer, float low, float high) {
  std::string t;
  if (integer) {
    place(t, 1, "Tast integer");
    // The columns leave two blanks on both sides of "mellom". With limits 1 and 52 the result is
    // "Tast integer  mellom  1 og 52"; the shorter "Tast real" moves its columns three to the
    // left.
    place(t, 15, "mellom");
    place(t, 23, NUMBER_TEXT(low, 42));
  } else {
    place(t, 1, "Tast real");
    place(t, 12, "mellom");
    place(t, 20, NUMBER_TEXT(low, 45));
  }
  if (t.size() < 60) t += " og " + NUMBER_TEXT(high, 42);
  if (t.size() > 64) t.resize(64);
  return t;
}

// Clears the menu path and the force flag that an earlier FLEX_CODE or FLEX_YESNO may have left.
// Call it before the current values are built, since the parsing sets s.items, the number of
// values to show.
void start_question(std::string_view format, int capacity) {
  FlexState& s = flex_state();
  s.path_count = 0;
  s.force = 0;
  FLEX_PARSE_SPEC(format, capacity);
}

// Current values of integers: "/ " breaks every 42 columns.
std::string integer_values(std::span<const int> values, int n) {
  std::string t;
  int threshold = 42;
  for (int k = 0; k < n && k < static_cast<int>(values.size()); ++k) {
    // The value passes through a 32-bit real and the short number form, so a large integer is
    // shown rounded: 12345678 reads "0.1235E+08".
    const std::string v = NUMBER_TEXT(static_cast<float>(values[static_cast<std::size_t>(k)]), 11);
    int next = static_cast<int>(t.size()) + (t.empty() ? 1 : 2);
    if (next > 330) break;
    // next is the 1-based column where this value would start. Six values of six digits fill 41
    // columns, so the seventh would start at 43 and gets "  /" before it, provided an eighth
    // follows. The last value never gets a break of its own.
    if (next >= threshold && k + 1 < n && !t.empty()) {
      t += "  /";
      threshold += 42;
    }
    if (!t.empty()) t += ' ';
    t += v;
  }
  return t;
}

std::string real_values(std::span<const float> values, int n) {
  std::string t;
  for (int k = 0; k < n && k < static_cast<int>(values.size()); ++k) {
    const int next = static_cast<int>(t.size()) + (t.empty() ? 1 : 2);
    // A start column of at most 330 means at most 328 characters so far. With one blank and a
    // value of 11 characters the text ends at 340, which is kFlexTextLength.
    if (next > 330) break;
    if (!t.empty()) t += ' ';
    t += NUMBER_TEXT(values[static_cast<std::size_t>(k)], 11);
  }
  return t;
}

std::string text_values(std::span<const std::string> texts, int n) {
  std::string t;
  for (int k = 0; k < n && k < static_cast<int>(texts.size()); ++k) {
    std::string item(trimmed(texts[static_cast<std::size_t>(k)]));
    // A blank text still takes a place in the list, so that the texts after it do not appear to
    // move up.
    if (item.empty()) item = " ";
    if (t.size() + (t.empty() ? 0 : 1) + item.size() > kFlexTextLength) break;
    if (!t.empty()) t += ' ';
    t += item;
  }
  return t;
}

int ask(int type, FlexArgs& args, std::string_view prompt, std::string_view format, int& count) {
  int read = count;
  args.count = &read;
  const int code = IVFLEX(type, 0, args, prompt, format);
  if (flex_state().count_given) count = read;
  return code;
}

int real_prompt(std::string_view unit, std::span<float> values, std::string_view prompt, std::string_view format,
                int& count, float low, float high) {
  FlexState& s = flex_state();
  start_question(format, count);
  s.current_values = real_values(values, s.items);
  // The unit follows the values after three blanks, and is left out whole rather than cut when the
  // text would pass kFlexTextLength.
  if (!unit.empty() && s.current_values.size() + 3 + unit.size() <= kFlexTextLength) {
    s.current_values += "   " + std::string(trimmed(unit));
  }
  // The limits are put into words only for a format with the "<>" marker. Otherwise the text is
  // emptied, so that the limits of an earlier question are not shown with this one. low and high
  // are stored in both cases.
  s.limit_text = s.range_marker == "<>" ? limit_text(false, low, high) : std::string();
  s.low = low;
  s.high = high;
  FlexArgs args;
  args.reals = values;
  return ask(3, args, prompt, format, count);
}

// Serves FLEX_TEXT with type 8 and FLEX_LINE with type 10. The format must be parsed before
// text_values, which shows as many texts as s.items says.
int text_prompt(int type, std::span<std::string> texts, std::string_view prompt, std::string_view format,
                int& count, int text_length) {
  FlexState& s = flex_state();
  s.path_count = 0;
  s.force = 0;
  if (type == 10) s.items = 1;
  FLEX_PARSE_SPEC(format, count);
  s.current_values = text_values(texts, s.items);
  s.limit_text = "Gi tekststreng.";
  FlexArgs args;
  args.texts = texts;
  args.text_length = text_length;
  return ask(type, args, prompt, format, count);
}

// A question format that is all keywords (no count, no range marker).
void keyword_question(std::string_view format) {
  flex_keyword_format(format);
  // flex_keyword_format leaves limit_text alone, so without this the limits of the question before
  // would remain in the state.
  flex_state().limit_text.clear();
}

// Converts the 7-bit letters of a program text for the console.
std::string shown(std::string text) {
  // text is taken by value because the letters are converted in place; the caller's string keeps
  // its 7-bit form.
  int letters_length = 0;
  CODEPAGE_LETTERS(text, flex_state().letter_mode, letters_length);
  return text;
}

}  // namespace

int FLEX_INT(std::span<int> values, std::string_view prompt, std::string_view format, int& count, int low,
             int high) {
  FlexState& s = flex_state();
  start_question(format, count);
  s.current_values = integer_values(values, s.items);
  s.limit_text = s.range_marker == "<>"
                     ? limit_text(true, static_cast<float>(low), static_cast<float>(high))
                     : std::string();
  // The state holds limits as 32-bit reals, which are exact for whole numbers up to 16777216 in
  // magnitude.
  s.low = static_cast<float>(low);
  s.high = static_cast<float>(high);
  FlexArgs args;
  args.ints = values;
  return ask(1, args, prompt, format, count);
}

int FLEX_REAL(std::span<float> values, std::string_view prompt, std::string_view format, int& count, float low,
              float high) {
  return real_prompt({}, values, prompt, format, count, low, high);
}

int FLEX_REALS(std::string_view unit, std::span<float> values, std::string_view prompt, std::string_view format,
               int& count, float low, float high) {
  return real_prompt(unit, values, prompt, format, count, low, high);
}

int FLEX_TEXT(std::span<std::string> texts, std::string_view prompt, std::string_view format, int& count,
              int text_length) {
  return text_prompt(8, texts, prompt, format, count, text_length);
}

int FLEX_LINE(std::span<std::string> texts, std::string_view prompt, std::string_view format, int& count,
              int text_length) {
  return text_prompt(10, texts, prompt, format, count, text_length);
}

int FLEX_YESNO(std::string& answer, std::string_view prompt, std::string_view format, int force) {
  FlexState& s = flex_state();
  s.path_count = 0;
  s.force = force;
  keyword_question(format);
  s.current_values = std::string(trimmed(answer));
  std::string texts[1] = {answer};
  FlexArgs args;
  args.texts = texts;
  // The size of the incoming answer sets the length allowed for the new one, with 1 as the least,
  // so the caller chooses the length by the string it passes in.
  args.text_length = static_cast<int>(std::max<std::size_t>(answer.size(), 1));
  int code = IVFLEX(6, 0, args, prompt, format);
  answer = texts[0];
  // Joins the codes nkw + 1 and nkw + 2 into one and moves higher codes down by one. With two
  // keywords, 1 to 3 stay as they are, 4 becomes 3 and 5 becomes 4. nkw is read after IVFLEX, when
  // it belongs to this question.
  if (code > s.nkw + 1) --code;
  return code;
}

int FLEX_CODE(int level, std::string_view prompt, std::string_view format, int force) {
  FlexState& s = flex_state();
  const int n = std::clamp(level, 1, 20);
  // Choosing again at a level makes its old code and those of deeper levels out of date. At level
  // 2 the codes 2 to 20 are cleared and the code of level 1 stays.
  for (int k = n; k <= 20; ++k) s.path_codes[static_cast<std::size_t>(k - 1)].clear();
  s.path_count = n;
  s.force = force;
  keyword_question(format);
  s.current_values.clear();
  std::string texts[1];
  FlexArgs args;
  args.texts = texts;
  args.text_length = 10;
  int code = IVFLEX(7, 0, args, prompt, format);
  // Only an answer that is one of the keywords becomes part of the menu path, cut to 9 characters.
  // After another answer this level stays empty.
  if (code >= 1 && code <= s.nkw) {
    std::string chosen = texts[0].substr(0, 9);
    s.path_codes[static_cast<std::size_t>(n - 1)] = chosen;
  }
  if (code > s.nkw + 1) --code;
  return code;
}

int ASK_YESNO(std::string_view prompt) {
  FlexState& s = flex_state();
  s.path_count = 0;
  s.force = 0;
  constexpr std::string_view format = "JA YES N NEI NO ?";
  keyword_question(format);
  s.current_values.clear();
  FlexArgs args;
  const int b = IVFLEX(5, 0, args, prompt, format);
  // The keywords are grouped by meaning: codes 1 and 2 (JA, YES) give 1, and 3 to 5 (N, NEI, NO)
  // give 2. Codes 6 and 7 both give 3, and from 8 on the result is the code less 4, so 8 gives 4.
  // Changing the keyword list means changing this arithmetic too.
  return b < 7 ? (b + 3) / 3 : b - 4;
}

namespace {

// Looks for word as a whole blank-separated word of format, ignoring case; abbreviations do not
// match. position is the 1-based place in the list and is left untouched when nothing is found.
bool is_keyword_word(std::string_view word, std::string_view format, int& position) {
  std::string w(word);
  UPCASE(w);
  std::string list(format);
  UPCASE(list);
  int k = 0;
  std::size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && list[i] == ' ') ++i;
    const std::size_t b = i;
    while (i < list.size() && list[i] != ' ') ++i;
    if (i == b) break;
    ++k;
    if (list.compare(b, i - b, w) == 0 && w.size() == i - b) {
      position = k;
      return true;
    }
  }
  return false;
}

// Writes the change list's own message and sends message 4100: the text
// "Wrong number:" with the number, or the typed text.
void change_error(const std::string& message, bool number_error, int number, const std::string& typed) {
  console_write_line(message);
  Meldingspost record;
  record.code = 4100;
  if (number_error) {
    record.texts[0] = "Wrong number:";
    record.values[0] = number;
  } else {
    record.texts[0] = typed;
  }
  send_message(record);
}

}  // namespace

// Asks for an entry of a list by number, name or abbreviation, and repeats until the answer is
// settled. first and last are 1-based and inclusive; positions outside the arrays are skipped.
// index is set only when an entry is found. When a keyword is given, its code is returned and
// index keeps its value.
int FLEX_CHANGE(int& index, std::span<const int> numbers, std::span<const std::string> names,
                std::string_view prompt, std::string_view keyword_format, int keyword_count, int help_mode,
                int first, int last) {
  if (help_mode >= 0) FLEX_CONTROL(0, help_mode, -1);
  std::string lines[1];
  int count = 1;
  int code = FLEX_LINE(lines, prompt, keyword_format, count, 240);
  // Codes up to keyword_count + 1 carry no typed line to look up, so keyword_count must agree with
  // the number of keywords in keyword_format.
  if (code <= keyword_count + 1) return code;
  std::string line = flex_trimmed(lines[0]);
  for (;;) {
    // A keyword as the first word; the rest goes back to the type-ahead.
    const std::size_t blank = line.find(' ');
    int position = 0;
    if (is_keyword_word(line.substr(0, blank), keyword_format, position)) {
      if (blank != std::string::npos) FLEX_PUSH(flex_trimmed(line.substr(blank)) + ",");
      return position;
    }
    std::string message;
    std::string typed;
    bool number_error = false;
    int wrong_number = 0;
    std::size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    // The added comma ends the line, so with_comma[digits] can be read even when the line is all
    // digits. "12" and "12 5.5" are taken as numbers, while "12A" is looked up as a name.
    const std::string with_comma = line + ",";
    if (digits > 0 && (with_comma[digits] == ',' || with_comma[digits] == ' ')) {
      // A number too large for an integer is no entry's number; the message
      // shows it as typed.
      int number = 0;
      // On overflow from_chars leaves number at 0. fits then prevents a match with an entry
      // numbered 0, and the message record carries 0.
      const bool fits = std::from_chars(line.data(), line.data() + digits, number).ec == std::errc();
      if (with_comma[digits] == ' ') {
        // What follows the number waits as type-ahead for the next question: "12 5.5" selects
        // entry number 12 and pushes "5.5,".
        const std::string rest = flex_trimmed(with_comma.substr(digits + 1));
        if (!rest.empty() && rest != ",") FLEX_PUSH(rest);
      }
      for (int e = first; e <= last; ++e) {
        if (fits && e >= 1 && static_cast<std::size_t>(e) <= numbers.size() &&
            numbers[static_cast<std::size_t>(e - 1)] == number) {
          index = e;
          return code;
        }
      }
      typed = line.substr(0, digits);
      message = " Feil nummer " + std::string(16, '.') + " :" + typed;
      number_error = true;
      wrong_number = number;
    } else {
      std::string wanted = line;
      UPCASE(wanted);
      std::string original = line;
      // Tries the whole line as a name first, then drops one word from the end each round, so
      // names with blanks win over a shorter name followed by values. With entries PUMPE and
      // PUMPEHUS, "pumpe 3.5" fails as a whole, then "pumpe" matches PUMPE exactly and "3.5" goes
      // to the type-ahead. "pum" fits both and is refused as ambiguous.
      for (;;) {
        // Entry by entry: the first match is chosen; a later whole name
        // replaces a chosen abbreviation; a second whole name, or a second
        // abbreviation before any whole name, is ambiguous at once.
        int chosen = 0;
        bool chosen_whole = false;
        bool ambiguous = false;
        for (int e = first; e <= last && !ambiguous; ++e) {
          if (e < 1 || static_cast<std::size_t>(e) > names.size()) continue;
          std::string name(trimmed(names[static_cast<std::size_t>(e - 1)]));
          UPCASE(name);
          if (name.size() < wanted.size() || name.compare(0, wanted.size(), wanted) != 0) continue;
          if (name == wanted) {
            if (chosen_whole) ambiguous = true;
            chosen = e;
            chosen_whole = true;
          } else if (!chosen_whole) {
            if (chosen > 0) ambiguous = true;
            chosen = e;
          }
        }
        if (ambiguous) {
          message = " Ikke entydig forkortelse ... : " + original;
          typed = original;
          break;
        }
        if (chosen > 0) {
          // original is the part of the line that matched. The words cut off after it are still
          // unanswered input, so they are pushed back.
          if (original.size() < line.size()) FLEX_PUSH(flex_trimmed(line.substr(original.size())));
          index = chosen;
          return code;
        }
        const std::size_t cut = original.rfind(' ');
        if (cut == std::string::npos) {
          message = " Feil navn " + std::string(18, '.') + " : " + line;
          typed = line;
          break;
        }
        original = std::string(trimmed(original.substr(0, cut)));
        wanted = original;
        UPCASE(wanted);
      }
    }
    change_error(message, number_error, wrong_number, typed);
    std::string aside;
    // Fetched before FLEX_CLEAR and pushed back only after a new line has been given. If the user
    // answers with a keyword instead, it is dropped.
    const int aside_count = FLEX_LAST_INPUT(aside);
    FLEX_CLEAR();
    // Answers from a file or a pipe: the new line below takes the queued
    // EXIT instead of the next answer, which was meant for the next question.
    // Otherwise the legal answers are shown before the new line is asked.
    if (!flex_refuse_batch_answer(line, prompt)) {
      FLEX_SHOW_LEGAL(keyword_format, TRIMLEN(keyword_format) > 0 ? "Tast nummer eller navn fra listen, eller en kode"
                                                                  : "Tast nummer eller navn fra listen");
    }
    FLEX_CONTROL(0, 0, -1);
    // text_prompt shows this string as the current value of the question, so the refused line must
    // be cleared first. count is set again because it also serves as the array size.
    lines[0].clear();
    count = 1;
    code = FLEX_LINE(lines, " Tast ny verdi", keyword_format, count, 240);
    if (code <= keyword_count + 1) return code;
    if (aside_count > 0) FLEX_PUSH(aside);
    line = flex_trimmed(lines[0]);
  }
}

// Shows the entries first to last page by page. Returns 1 when the user leaves between pages, 2
// when the list is shown to its end or is empty, and 3 when a module was typed, which only happens
// with mode above 0. A mode below -999 takes the entries in the sequence given by order.
int MODULE_MENU(std::span<const int> numbers, std::span<const std::string> names, int first, int last, int mode,
                std::string& answer, std::span<const int> order) {
  FlexState& s = flex_state();
  std::string prompt = "/ Tast             RETURN";
  if (mode > 0) {
    // The replaced stretch is 11 blanks, exactly the length of "modul eller", so the line becomes
    // "/ Tast modul eller RETURN".
    prompt.replace(7, 11, "modul eller");
  } else {
    prompt += " (^ = uthopp)";
  }
  const int total = last - first + 1;
  if (total <= 0) {
    console_write_line("");
    return 2;
  }
  // A page left in progress by a longer list is no page of this one.
  int next = (mode == 3 && s.menu_next > 0 && s.menu_next <= total) ? s.menu_next : 1;
  auto entry = [&](int k) {  // k-th entry of the range (1-based)
    int e = first + k - 1;
    // The position is translated through order first, and the bounds are tested again below, so an
    // entry outside the arrays shows number 0 and a blank name.
    if (mode < -999 && static_cast<std::size_t>(e) <= order.size() && e >= 1) e = order[static_cast<std::size_t>(e - 1)];
    const int number = (e >= 1 && static_cast<std::size_t>(e) <= numbers.size()) ? numbers[static_cast<std::size_t>(e - 1)] : 0;
    std::string name = (e >= 1 && static_cast<std::size_t>(e) <= names.size()) ? names[static_cast<std::size_t>(e - 1)] : "";
    // Padding or cutting the name to 20 makes an entry of up to five digits 26 characters wide,
    // which keeps the three columns under their headings.
    name.resize(20, ' ');
    char buf[16];
    std::snprintf(buf, sizeof buf, "%5d", number);
    return std::string(buf) + " " + name;
  };
  for (;;) {
    const int on_page = std::min(450, total - next + 1);
    CLEAR_SCREEN();
    console_write_line(std::string(80, '-'));
    console_write_line("  Nr.  Navn" + std::string(17, ' ') + "Nr.  Navn" + std::string(17, ' ') + "Nr.  Navn");
    console_write_line(std::string(80, '-'));
    const int base = on_page / 3;
    const int extra = on_page % 3;
    // Entries run down the columns, and a remainder goes to the left ones first. Eight entries
    // give column heights 3, 3 and 2, starting at offsets 0, 3 and 6. As no column is taller than
    // the one to its left, a short row lacks only its right end and needs no padding.
    const int c1 = base + (extra >= 1 ? 1 : 0);
    const int c2 = base + (extra >= 2 ? 1 : 0);
    const int cols[3] = {c1, c2, base};
    const int starts[3] = {0, c1, c1 + c2};
    for (int row = 0; row < c1; ++row) {
      std::string line = " ";
      for (int c = 0; c < 3; ++c) {
        if (row < cols[c]) line += entry(next + starts[c] + row);
      }
      console_write_line(std::string(trimmed(line)));
    }
    next += on_page;
    // No question is asked after the last page. Between pages, an answer not handled below simply
    // brings the next page.
    if (next > total) break;
    std::string lines[1];
    int count = 1;
    const int code = FLEX_LINE(lines, prompt, ", ?", count, 240);
    if (code == 2) {
      s.menu_next = 0;
      return 1;
    }
    if (code == 3 && mode > 0) {
      answer = lines[0];
      // The typed module is both returned in answer and pushed, so the next question takes it
      // without asking. menu_next remembers the page to go on from when the menu is called again
      // with mode 3.
      FLEX_PUSH(lines[0]);
      s.menu_next = next;
      return 3;
    }
  }
  console_write_line("");
  s.menu_next = 0;
  return 2;
}

// Copies the entries with a positive number, in order, to the front of the output arrays. Numbers
// 5, 0, 9 with capacity 4 give 5, 9, 0, 0 and positions 1, 2, 0, 0. The outputs are blanked before
// the input is read, so the arrays must not overlap.
void COMPACT_MODULE_LIST(int count, std::span<const int> numbers, std::span<const std::string> names,
                         int capacity, std::span<int> compact_numbers, std::span<std::string> compact_names,
                         std::span<int> positions) {
  const std::size_t cap = static_cast<std::size_t>(std::max(capacity, 0));
  for (std::size_t k = 0; k < cap; ++k) {
    if (k < compact_numbers.size()) compact_numbers[k] = 0;
    if (k < positions.size()) positions[k] = 0;
    if (k < compact_names.size()) compact_names[k].assign(20, ' ');
  }
  std::size_t out = 0;
  for (int k = 0; k < count && static_cast<std::size_t>(k) < numbers.size(); ++k) {
    if (numbers[static_cast<std::size_t>(k)] <= 0) continue;
    // Entries that find no room are left out without notice. compact_names and positions may be
    // shorter than compact_numbers; they are filled as far as they reach.
    if (out >= cap || out >= compact_numbers.size()) break;
    compact_numbers[out] = numbers[static_cast<std::size_t>(k)];
    if (out < compact_names.size()) {
      std::string name = static_cast<std::size_t>(k) < names.size() ? names[static_cast<std::size_t>(k)] : "";
      name.resize(20, ' ');
      compact_names[out] = name;
    }
    if (out < positions.size()) positions[out] = static_cast<int>(out) + 1;
    ++out;
  }
}

namespace {

void user_files_help(std::string_view type4) {
  const std::string t = "." + std::string(type4);
  const std::vector<std::string> lines = {
      "",
      "De |nskede datafilene er vanligvis av typen " + t + "'.",
      "",
      "Hvis du f.eks. taster inn filnavnet MODULDATA, vil programmet",
      "fors|ke } }pne filen MODULDATA" + t + ".  Du kan unng} dette",
      "ved } taste inn filtypen, f.eks. MODULDATA.S.",
      "",
      "",
      "Hvis du n} taster brukernavnet vil du f} skrevet ut p}",
      "skjermen alle filer av typen " + t + " p} brukeren.",
      ""};
  // The | and } in these texts are letters in 7-bit form, so each line that is not empty goes
  // through shown before it is printed.
  for (const std::string& l : lines) console_write_line(l.empty() ? l : shown("     " + l));
}

}  // namespace

void LIST_USER_FILES(std::string_view file_type) {
  const std::string type(trimmed(file_type));
  const std::string type4 = type.substr(0, 4);
  FLEX_CONTROL(0, 0, 1);
  std::string names[1];
  std::string user;
  for (;;) {
    int count = 1;
    names[0].clear();
    // A format of only "," is parsed as the keyword ",", not as an empty count, so one text is
    // asked for and count stays 1.
    const int code = FLEX_TEXT(names, "Tast brukernavn (eller RETURN)", ",", count, 40);
    if (code == 1) break;             // empty answer: the working folder
    if (code == 3) {                  // a typed name
      user = flex_trimmed(names[0]);
      break;
    }
    if (code == 2) return;            // escape or exit word
    user_files_help(type4);           // handed back for help: explain, ask again
  }
  // The pattern "<user>\*.<type>": the user name is only ever a folder name.
  fs::path folder = user.empty() ? fs::path(".") : fs::path(user);
  std::string folder_text = user;
  // Both kinds of slash are accepted in the typed name; the listed paths are built from the
  // converted text.
  std::replace(folder_text.begin(), folder_text.end(), '\\', '/');
  if (!user.empty()) folder = fs::path(folder_text);
  const std::string suffix = "." + type;
  std::vector<std::string> found;
  std::error_code ec;
  // With the error code nothing is thrown. A folder that cannot be opened gives an empty list, and
  // an error on the way ends the search with the names found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The name must be longer than the suffix, so a file called just ".S" does not count. The
    // comparison uses the full type and heeds case, while the heading shows at most four
    // characters of the type.
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
        name[0] != '.') {
      found.push_back(user.empty() ? name : (fs::path(folder_text) / name).string());
    }
  }
  // A directory iterator promises no order, so the names are sorted before they are shown.
  std::sort(found.begin(), found.end());
  CLEAR_SCREEN();
  console_write_line(shown("     F|lgende filer av typen " + type4 + " finnes:"));
  console_write_line("");
  console_write_line("");
  console_write_line("");
  if (found.empty()) {
    console_write_line("     (ingen)");
  }
  for (const std::string& f : found) console_write_line(f);
}

}  // namespace vardolin
