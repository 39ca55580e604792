// Help of the terminal input: the control answers that change the help and
// values-display modes, the help text file and the list of legal codes.
#include <string>
#include <string_view>
#include <vector>

#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/screen/console_output.hpp"
#include "util/screen/console_sink.hpp"
#include "util/terminal/answer_reader.hpp"
#include "util/terminal/flex.hpp"
#include "util/terminal/flex_detail.hpp"
#include "util/terminal/flex_state.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {
namespace flex_detail {

// Here k is the position of the answer in kFlexControlList. The two spellings of a help mode share
// a code: "?1" and "/1" (k 3 and 4) both return 3, "?2" and "/2" return 5. Positions from 7 on
// return themselves.
int control_effect(int k) {
  FlexState& s = flex_state();
  switch (k) {
    case 1: case 2: case 3: case 4:
      s.help_mode = k <= 2 ? 0 : 1;
      s.show_values = s.display_setting;
      // finish() copies the saved mode back after a positive result, so a change kept only in
      // help_mode would be lost when the question ends.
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
      // Help mode 2 is set together with values display on, so ":0" typed in mode 2 also steps the
      // help mode down to 1.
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
    // A line starting with '>' ends a page. The reply 'U' or 'u' leaves the text; another reply,
    // even an empty one, clears the screen and goes on.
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
  // The line read here becomes the type-ahead, so the question can take it as its answer without
  // prompting again.
  s.pending = FLEX_READ_LINE(answer, count, 0, 0);
  s.typeahead = answer;
  CLEAR_SCREEN();
}

}  // namespace flex_detail

void FLEX_SHOW_LEGAL(std::string_view keyword_part, std::string_view limit_text) {
  std::vector<std::string> lines = {""};
  if (TRIMLEN(limit_text) > 0) lines.emplace_back(trimmed(limit_text));
  lines.emplace_back("");
  if (TRIMLEN(keyword_part) > 0) {
    std::string line = "Lovlige koder:";
    for (std::string_view w : flex_detail::words_of(keyword_part)) {
      // Breaks before a word that would pass 79 characters: 74 plus a blank and a 5-letter word
      // makes 80, so the word moves to a new line.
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

}  // namespace vardolin
