// The option dictionary, the parser and the getters.
#include "config/options/option_package.hpp"

#include <algorithm>
#include <cctype>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "util/format/format.hpp"
#include "util/mpi/mpi_layer.hpp"
#include "util/mpi/mpi_prosess.hpp"
#include "util/process/stop.hpp"
#include "util/screen/console_sink.hpp"
#include "util/terminal/answer_reader.hpp"
#include "util/terminal/flex.hpp"
#include "util/terminal/flex_state.hpp"
#include "util/text/fixed_text.hpp"
#include "util/trace/trace.hpp"

namespace vardolin {
namespace {

// This name marks a free position. It sorts below ordinary names, so in the descending table the
// free positions gather at the end.
const std::string kBlankName(kOptionNameLength, ' ');

struct Entry {
  std::string name = kBlankName;  // always 20 characters, blank-padded
  std::string value;              // without trailing blanks
  bool given = false;             // last set by the environment or the command line, not by a default
};

struct Dictionary {
  // The names are kept in descending order, which bounce relies on for its binary search. An
  // insertion moves the entries behind it, so a position found earlier is not valid after a new
  // name has been added.
  std::array<Entry, kOptionEntries + 1> entries;  // 1-based; [0] unused
  // Unset means that the operating system is asked; an empty list that has been set means a
  // command line without arguments.
  std::optional<std::vector<std::string>> arguments;
};

Dictionary& dictionary() {
  static Dictionary d;
  return d;
}

// There is no range check: callers pass 1 to kOptionEntries.
Entry& entry(int position) { return dictionary().entries[static_cast<std::size_t>(position)]; }


std::string_view used(std::string_view text) { return trimmed(text); }

// The name as stored: cut or blank-padded to 20 characters.
std::string padded_name(std::string_view name) {
  // Names that agree in their first 20 characters share one entry, because storing and looking up
  // both go through this cut.
  std::string padded(name.substr(0, std::min(name.size(), kOptionNameLength)));
  padded.resize(kOptionNameLength, ' ');
  return padded;
}

// Only the ASCII letters change, whatever the locale; other bytes pass through.
void lower_ascii(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

void upper_ascii(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

// Every process meets the same option error at the same point, so the stop
// is collective: each writes its own trace files and none is aborted early.
[[noreturn]] void end_run() {
  mark_collective_stop();
  trace_finish_fatal();
}

// The process's own arguments, from the operating system.
std::vector<std::string> system_arguments() {
  // The system file holds the arguments one after the other, each ended by a zero byte: "prog",
  // "-sim", "x" is read as three pieces and the first is dropped. Empty arguments are kept. If the
  // file cannot be read, the result is an empty list.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start < all.size()) {
    const std::size_t end = all.find('\0', start);
    args.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (!args.empty()) args.erase(args.begin());  // the program name
  return args;
}

// Joins the arguments with one blank between them; ends the run on the
// three argument errors.
std::string command_text() {
  const std::vector<std::string> args =
      dictionary().arguments.has_value() ? *dictionary().arguments : system_arguments();
  std::string text;
  for (const std::string& arg : args) {
    if (arg.size() > kOptionValueLength) {
      send_message("*get_command_arguments* argument too big");
      end_run();
    }
    // The length is checked before the argument is appended, so the text never grows beyond
    // kCommandLength. The separating blank is left out when the text is exactly full.
    const std::size_t needed = text.size() + arg.size();
    if (needed > kCommandLength) {
      send_message("*get_command_arguments* output too long, command trimmed");
      end_run();
    }
    text += arg;
    if (text.size() < kCommandLength) text += ' ';
  }
  return text;
}

void store_value(Entry& e, std::string_view value) {
  // The value is cut first and trimmed afterwards, so that the stored text has no trailing blanks
  // even when the cut falls behind one.
  e.value = std::string(used(value.substr(0, std::min(value.size(), kOptionValueLength))));
}

}  // namespace

// Counts the insertions, deletions, replacements and swaps of neighbouring letters that turn one
// name into the other, ignoring case. "smi" and "sim" are 1 apart through the swap; without it
// they would be 2 apart. Only three rows of the table are kept: row is the previous one, before
// the one ahead of that, now the one being filled.
std::size_t name_distance(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  const std::size_t m = a.size();
  const std::size_t n = b.size();
  std::vector<std::size_t> before(n + 1), row(n + 1), now(n + 1);
  for (std::size_t j = 0; j <= n; ++j) row[j] = j;
  for (std::size_t i = 1; i <= m; ++i) {
    now[0] = i;
    for (std::size_t j = 1; j <= n; ++j) {
      const bool same = lower(a[i - 1]) == lower(b[j - 1]);
      now[j] = std::min({row[j] + 1, now[j - 1] + 1, row[j - 1] + (same ? 0 : 1)});
      // A swap uses two letters of each name and therefore continues from two rows up and two
      // columns back.
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]))
        now[j] = std::min(now[j], before[j - 2] + 1);
    }
    // The two swaps move the rows on by one; the oldest one becomes scratch space and is
    // overwritten in the next round.
    before.swap(row);
    row.swap(now);
  }
  return row[n];
}

namespace {

// An option as the user types it: "-" + the name after the verb's prefix,
// or "--" + the rest when that itself begins with "_".
std::string typed_form(std::string_view rest) {
  if (!rest.empty() && rest.front() == '_') return " --" + std::string(rest.substr(1));
  return " -" + std::string(rest);
}

// The option list of an unknown name: every entry whose name begins with the
// name's part up to and including its first "_".
void list_options(std::string_view name) {
  const std::size_t underscore = name.find('_');
  const std::string_view before = underscore == std::string_view::npos ? name : name.substr(0, underscore);
  send_message(std::string(before) + " parameters are");
  // A name without "_" has no verb part to select entries by, so the heading is all that is
  // written.
  if (underscore == std::string_view::npos) return;
  const std::string_view prefix = name.substr(0, underscore + 1);
  const std::string_view asked = name.substr(prefix.size());
  // The nearest known option, named when it lies close to what was given
  // (one change in a short name, two in a longer one) and no other lies as
  // close.
  std::size_t nearest = std::string_view::npos;
  // For "-simm" the name is "vardolin_simm": the prefix is "vardolin_" and the part asked for is
  // "simm". The entry "sim" is 1 away and "simconvex" is 6 away, so the hint becomes "did you mean
  // -sim?".
  std::string nearest_form;
  bool tied = false;
  for (int p = 1; p <= kOptionEntries; ++p) {
    const std::string_view n = used(entry(p).name);
    if (n.size() < prefix.size() || n.substr(0, prefix.size()) != prefix) continue;
    const std::string_view rest = n.substr(prefix.size());
    send_message(typed_form(rest));
    const std::size_t d = name_distance(asked, rest);
    if (d < nearest) {
      // A closer entry also clears the tie, which concerned the earlier, larger distance.
      nearest = d;
      nearest_form = typed_form(rest);
      tied = false;
    } else if (d == nearest) {
      tied = true;
    }
  }
  // The limit follows the length of what was typed, because two changes in a short name would
  // match unrelated options. When no entry was listed, nearest still has its very large start
  // value and no hint is written.
  const std::size_t close = asked.size() >= 6 ? 2 : 1;
  if (nearest <= close && !tied) send_message("did you mean" + nearest_form + "?");
}

}  // namespace

void set_command_arguments(std::vector<std::string> arguments) { dictionary().arguments = std::move(arguments); }

std::vector<std::string> command_arguments() {
  return dictionary().arguments.has_value() ? *dictionary().arguments : system_arguments();
}

// This also forgets arguments given through set_command_arguments, so the next parse goes back to
// those of the process.
void reset_options() { dictionary() = Dictionary{}; }

namespace {
bool g_messages_quiet = false;
}  // namespace

void set_option_messages_quiet(bool quiet) { g_messages_quiet = quiet; }

// Every process runs the same parse, and only the master writes, so a message appears once. The
// quiet flag covers these messages and leaves other console output alone.
void send_message(std::string_view text) {
  if (!is_master() || g_messages_quiet) return;
  console_write_line(" #options>:" + std::string(text));
}

int option_entry_count() {
  int n = 0;
  for (int p = 1; p <= kOptionEntries; ++p) {
    if (entry(p).name != kBlankName) ++n;
  }
  return n;
}

std::string option_name(int position) {
  if (position < 1 || position > kOptionEntries) return {};
  return std::string(used(entry(position).name));
}

// Binary search for a name. A positive position is the entry found; a negative one means not
// found, and its absolute value is where the name belongs. With seven positions holding d, b and
// then blanks, looking up c probes 3 (blank), 1 (d) and 2 (b) and returns -2; inserting there
// gives d, c, b. On an error the position is 0 and status and message tell which.
void bounce(std::string_view name, int& position, int& status, std::string& message) {
  const std::string key = padded_name(name);
  status = 0;
  message.clear();
  int probe = kOptionEntries / 2;
  if (key == entry(probe).name) {
    position = probe;
    return;
  }
  int low = 1;
  int high = kOptionEntries;
  int probes = 1;
  while (true) {
    // The comparison is turned round from the usual one because the order is descending: a larger
    // name lies at a lower position.
    if (key > entry(probe).name) high = probe - 1;
    else low = probe + 1;
    if (low > high) {
      // The name belongs behind the last entry, where there is no position left. This happens when
      // the table is full and the name sorts below everything in it.
      if (low > kOptionEntries) {
        status = 3;
        message = "error 03 in bounce";
        position = 0;
        return;
      }
      position = -low;
      return;
    }
    probe = (low + high) / 2;
    // Nine probes are enough for up to 511 positions, so in a table of that size or smaller the
    // limit is not reached. It has to be raised if the dictionary grows beyond that.
    if (++probes > 9) {
      status = 2;
      message = "error 02 in bounce";
      position = 0;
      return;
    }
    if (probe < 1 || probe > kOptionEntries) {
      status = 1;
      message = "error 01 in bounce";
      position = 0;
      return;
    }
    if (key == entry(probe).name) {
      position = probe;
      return;
    }
  }
}

// Sets one entry. Mode "add" declares a name and inserts it when it is new; other modes change
// names that exist. The status is written only on failure, so the caller sets it to 0 first: -1
// stands for a lookup error or a full table, -10 for an unknown option.
void store(std::string_view name, std::string_view value, std::string_view mode, int& status) {
  int position = 0;
  int lookup = 0;
  std::string message;
  bounce(name, position, lookup, message);
  if (lookup != 0) {
    send_message("error occurred in *store*");
    send_message(message);
    status = -1;
    return;
  }
  if (position > 0) {
    store_value(entry(position), value);
    // Declaring an existing name again resets both value and mark. That is what lets the same
    // options be parsed several times in one process, each time starting from the defaults.
    entry(position).given = mode != "add";
    return;
  }
  if (mode == "add") {
    const int insert = -position;
    // A name in the last position means the table is full; the shift below would push that entry
    // out.
    if (entry(kOptionEntries).name != kBlankName) {
      send_message("*add_string* no room left to add more string variable names");
      send_message("*store* could not add " + std::string(used(padded_name(name))));
      status = -1;
      return;
    }
    // Moving from the end towards the insertion point copies each entry before it is overwritten.
    for (int p = kOptionEntries; p > insert; --p) entry(p) = entry(p - 1);
    entry(insert) = Entry{padded_name(name), {}};
    store_value(entry(insert), value);
    return;
  }
  const std::string full(used(padded_name(name)));
  send_message("ERROR: unknown option " + full);
  list_options(full);
  status = -10;
}

// Splits a text such as "-sim -tavokutt 1,3" into pairs of keyword and value and hands each to
// store as verb + "_" + keyword. A pair is complete when the next option, a "#" or the end of the
// text is reached. A bad pair does not stop the loop: later pairs are still stored, and the status
// keeps the last error.
void parse(std::string_view verb, std::string_view text, std::string_view mode, int* status, bool reject) {
  if (status != nullptr) *status = 0;
  const std::string_view s = used(text);
  std::string keyword = "oo";
  std::string value;
  // Text before the first option is the value of the reserved keyword "oo".
  bool in_keyword = false;
  bool quoting = false;
  char previous = ' ';

  auto complete = [&] {
    std::string v(trimmed_both(value));
    // An option without a value, such as "-sim" on its own, gets a blank, which lget_checked reads
    // as true.
    if (v.empty()) v = " ";
    // Text in front of the first option is not stored. It is an error only on request, as for the
    // command line, where it usually means a forgotten "-".
    if (keyword == "oo") {
      if (reject && v != " ") {
        send_message("*parse* please use - or -- to specify options, " + v + " not accepted");
        if (status != nullptr) *status = -1;
      }
      return;
    }
    int pair_status = 0;
    store(std::string(verb) + "_" + keyword, v, mode, pair_status);
    if (pair_status != 0 && status != nullptr) *status = pair_status;
  };

  // The loop runs one step beyond the last character so that the final pair is completed as well;
  // an empty text still completes the reserved keyword once.
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size()) {
      complete();
      break;
    }
    const char c = s[i];
    const char next = i + 1 < s.size() ? s[i + 1] : ' ';
    // A "-" starts an option only after a blank, outside quotes and when no digit or point
    // follows. "-tavokutt -5" therefore has the value "-5", and a "-" inside a word belongs to
    // that word.
    if (c == '-' && previous == ' ' && !quoting && std::strchr("0123456789.", next) == nullptr) {
      complete();
      keyword.clear();
      value.clear();
      in_keyword = true;
      previous = c;
      if (next == '-') ++i;  // "--keyword" is "-keyword"
      continue;
    }
    // Outside quotes "#" ends the text as a comment. A value that contains it, such as "#N#", has
    // to be written in double quotes.
    if (c == '#' && !quoting) {
      complete();
      break;
    }
    if (in_keyword) {
      // The first blank ends the keyword and is not part of the value; further blanks are added
      // and trimmed off when the pair is complete.
      if (c == ' ') in_keyword = false;
      else keyword += c;
    } else if (c == '"') {
      // A doubled quote inside a quoted value stands for one quote character. In "a""b" the second
      // quote ends the quoting, and the third, directly after it, adds a quote and resumes it, so
      // the value is a"b.
      if (previous == '"') {
        value += '"';
        quoting = true;
      } else {
        quoting = !quoting;
      }
    } else {
      value += c;
    }
    previous = c;
  }
}

void options(std::string_view verb, std::string_view defaults, int* status) {
  if (status != nullptr) *status = 0;
  std::string command = command_text();
  // The whole command line is lowered, values included, which makes keywords independent of case.
  // The text of the DEFAULT_ variable does not pass through here and must use the declared
  // spelling.
  lower_ascii(command);
  int parse_status = 0;
  options_from_text(verb, defaults, command, parse_status);
  // With a status the caller decides what an error means, as quiet_switches does; without one an
  // error ends the run on all processes.
  if (status != nullptr) {
    *status = parse_status;
    return;
  }
  if (parse_status != 0) {
    send_message("*options* STOPPING: error parsing arguments");
    end_run();
  }
}

// The layers are applied in order, and later ones win: declared defaults, the DEFAULT_ variable of
// the verb, then the command line. A second set of entries under "_" + verb receives the first two
// layers only, so it still shows the values from before the command line.
void options_from_text(std::string_view verb, std::string_view defaults, std::string_view command, int& status) {
  const std::string copy = "_" + std::string(verb);
  // The declarations must come first, since the later passes use "no_add" and reject names that
  // are not in the dictionary.
  parse(verb, defaults, "add");
  parse(copy, defaults, "add");
  const std::string env_name = "DEFAULT_" + std::string(verb);
  const char* env = std::getenv(env_name.c_str());
  std::string env_text = env == nullptr ? std::string() : std::string(env);
  if (env_text.size() > kOptionValueLength) env_text.resize(kOptionValueLength);
  parse(copy, used(env_text), "no_add");
  if (TRIMLEN(env_text) > 0) parse(verb, used(env_text), "no_add");
  // Only this pass reports a status. An unknown name in the environment text gives messages but
  // does not stop the run.
  parse(verb, used(command), "no_add", &status, true);
}

// Returns the position of a name, or -1 with a message when it is unknown or the lookup fails. The
// position holds until the next name is added.
int igets(std::string_view name) {
  int position = 0;
  int status = 0;
  std::string message;
  bounce(name, position, status, message);
  if (status == 0 && position > 0) return position;
  send_message("*igets* variable " + std::string(used(padded_name(name))) + " undefined");
  return -1;
}

// An unknown name gives an empty value and status -1. A declared option without a value is empty
// as well, so only the status tells the two apart.
void get_text(std::string_view name, std::string& value, int& length, int& status) {
  const int position = igets(name);
  if (position < 0) {
    value.clear();
    length = 0;
    status = -1;
    return;
  }
  value = entry(position).value;
  length = static_cast<int>(value.size());
  status = 0;
}

// Only the first letter counts, or the one after a leading point: "yes", "T" and ".true." give -1,
// "no" and ".f." give 0, and "1" gives no result. An empty value is true, which makes a bare
// switch work. The status of get_text is not used, so an undeclared name reads as true too;
// declare names before reading them.
std::optional<std::int32_t> lget_checked(std::string_view name) {
  std::string value;
  int length = 0;
  int status = 0;
  get_text(name, value, length, status);
  std::string upper = value;
  upper_ascii(upper);
  const std::string_view v = trimmed_both(upper);
  // This must be tested before the first letter, since a value beginning with "#" would otherwise
  // give no result.
  if (v == "#N#") return 0;
  const char first = v.empty() ? ' ' : v.front();
  if (first == 'T' || first == 'Y' || first == ' ') return -1;
  if (first == 'F' || first == 'N') return 0;
  if (first == '.' && v.size() >= 2) {
    if (v[1] == 'T') return -1;
    if (v[1] == 'F') return 0;
  }
  return std::nullopt;
}

std::int32_t lget(std::string_view name) {
  if (const std::optional<std::int32_t> flag = lget_checked(name)) return *flag;
  // The value is fetched again just for the message; this point is reached only when the text is
  // not a logical.
  std::string value;
  int length = 0;
  int status = 0;
  get_text(name, value, length, status);
  std::string lower = value;
  lower_ascii(lower);
  send_message("*lget* bad logical expression for " + std::string(used(padded_name(name))) + ": " +
               std::string(trimmed_both(lower)));
  send_message("*lget* STOPPING: error parsing arguments");
  end_run();
}

void lget_into(std::string_view name, std::int32_t& flag) { flag = lget(name); }

// Returns only when the text could be read, so callers get status 0 back or do not get control
// back at all.
double string_to_dble(std::string_view text, int& status) {
  double value = 0.0;
  status = read_real_field(text, value, 0);
  if (status == 0) return value;
  send_message("*string_to_dble* - cannot produce number from this string[" + std::string(trimmed_both(text)) + "]");
  send_message("*string_to_dble* STOPPING: error parsing arguments");
  end_run();
}

float string_to_real(std::string_view text, int& status) { return static_cast<float>(string_to_dble(text, status)); }

std::int32_t string_to_int(std::string_view text, int& status) {
  const double value = string_to_dble(text, status);
  // The limits lie just outside the 32-bit range because the fraction is dropped afterwards:
  // 2147483647.5 is accepted and becomes 2147483647. Written as a negated test, it also catches a
  // value that is not a number, for which every comparison is false.
  if (!(value > -2147483649.0 && value < 2147483648.0)) {
    status = kIoErrRead;
    send_message("*string_to_dble* - cannot produce number from this string[" + std::string(trimmed_both(text)) + "]");
    send_message("*string_to_dble* STOPPING: error parsing arguments");
    end_run();
  }
  return static_cast<std::int32_t>(value);  // truncates toward zero
}

void set_prompts(std::string_view verb, std::string_view text) {
  // Prompts live in the same dictionary, with "?" in front of the verb. The menu looks them up as
  // "?" + entry name, and the extra character counts towards the 20 of the name.
  parse("?" + std::string(verb), text, "add");
}

// Inserts an empty entry at a position chosen by the caller. The order is not checked here: the
// position has to be the one bounce gave for this name, with the sign changed, or later searches
// miss entries.
void add_string(std::string_view name, int position, int& status) {
  status = 0;
  if (position > kOptionEntries || position < 1) {
    send_message("*add_string* dictionary size exceeded");
    status = -1;
    return;
  }
  if (entry(kOptionEntries).name != kBlankName) {
    send_message("*add_string* no room left to add more string variable names");
    status = -1;
    return;
  }
  for (int p = kOptionEntries; p > position; --p) entry(p) = entry(p - 1);
  entry(position) = Entry{padded_name(name), {}};
}

std::string get_string(std::string_view name, int* length) {
  std::string value;
  int used_length = 0;
  int status = 0;
  get_text(name, value, used_length, status);
  if (length != nullptr) *length = used_length;
  return value;
}

// Uses bounce directly and not igets, so asking about an undeclared name gives false without a
// message.
bool option_given(std::string_view name) {
  int position = 0;
  int status = 0;
  std::string message;
  bounce(name, position, status, message);
  return status == 0 && position > 0 && entry(position).given;
}

std::string get_string_fixed(std::string_view name, std::size_t width) {
  std::string value = get_string(name);
  value.resize(width, ' ');
  return value;
}

namespace {
std::string changed_case(std::string_view text, std::size_t width, bool upper) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  // Cutting off blanks is harmless and passes silently; the message comes only when other
  // characters are lost.
  if (text.size() > width && TRIMLEN(text.substr(width)) > 0) {
    send_message("*uppers* - input string longer than output string");
  }
  if (upper) upper_ascii(out);
  else lower_ascii(out);
  out.resize(width, ' ');
  return out;
}
}  // namespace

std::string uppers(std::string_view text, std::size_t width) { return changed_case(text, width, true); }
std::string lowers(std::string_view text, std::size_t width) { return changed_case(text, width, false); }

// Gives the arguments for display or logging: unlike command_text it keeps the case, does not end
// the run on long input and cuts the text to the width. The length does not count trailing blanks.
std::string get_command_arguments(std::size_t width, int& length) {
  const std::vector<std::string> args =
      dictionary().arguments.has_value() ? *dictionary().arguments : system_arguments();
  std::string text;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) text += ' ';
    text += args[i];
  }
  if (text.size() > width) text.resize(width);
  length = TRIMLEN(text);
  return text;
}

double get_double(std::string_view name) {
  std::string value;
  int length = 0;
  int status = 0;
  get_text(name, value, length, status);
  // An undeclared name gives 0.0 after the message from igets, whereas a declared one whose text
  // is not a number ends the run in string_to_dble.
  if (status != 0) return 0.0;
  return string_to_dble(value, status);
}

float get_real(std::string_view name) { return static_cast<float>(get_double(name)); }

std::int32_t get_int(std::string_view name) {
  std::string value;
  int length = 0;
  int status = 0;
  get_text(name, value, length, status);
  if (status != 0) return 0;
  return string_to_int(value, status);
}

// Splits at single delimiters and notes the columns of each field, counted from 1. "12,,5" split
// at "," gives three fields: "12" in columns 1 to 2, an empty one with both columns 0, and "5" in
// column 5. Text beyond max_n fields is ignored.
DelimResult delim(std::string_view line, int max_n, std::string_view delimiters) {
  DelimResult result;
  std::string_view text = used(line);
  if (text.size() > kCommandLength) {
    send_message("*delim* input line too long");
    text = text.substr(0, kCommandLength);
  }
  result.length = static_cast<int>(text.size());
  std::string_view set = delimiters;
  // Up to five delimiters are taken exactly as given, blanks included. A longer set loses its
  // trailing blanks, and one that consists only of blanks becomes a single blank.
  if (set.size() > 5) {
    set = used(set);
    if (set.empty()) set = " ";
  }
  if (text.empty() || max_n < 1) return result;
  auto is_delimiter = [&](char c) { return set.find(c) != std::string_view::npos; };
  std::size_t column = 0;  // 0-based
  for (int index = 1; index <= max_n; ++index) {
    result.count = index;
    result.fields.emplace_back();
    result.first.push_back(0);
    result.last.push_back(0);
    // A delimiter where a field should start means an empty field; just that one character is
    // skipped.
    if (is_delimiter(text[column])) {
      ++column;
    } else {
      std::size_t end = column;
      while (end < text.size() && !is_delimiter(text[end])) ++end;
      result.fields.back() = std::string(text.substr(column, end - column));
      result.first.back() = static_cast<int>(column) + 1;
      result.last.back() = static_cast<int>(end);
      if (end >= text.size()) break;
      column = end + 1;
    }
    // A delimiter at the very end does not open another field: "1," has one field.
    if (column >= text.size()) break;
  }
  return result;
}

// Reads a list such as "1, 3:7" into 1, 3 and 7. The count is input as well as output: the list is
// replaced only when more numbers are found than the count says, so callers who want a fresh list
// pass 0. An undeclared name yields no numbers and changes nothing.
void get_int_list(std::int32_t& count, std::optional<std::vector<std::int32_t>>& list, std::string_view name) {
  std::string value;
  int length = 0;
  int status = 0;
  get_text(name, value, length, status);
  if (value.size() > 255) value.resize(255);
  const DelimResult split = delim(value, 132, " ,:");
  std::vector<std::string> numbers;
  for (int i = 0; i < split.count; ++i) {
    // A comma followed by a blank produces an empty field between them, recognised by column 0.
    // Without this test it would be handed on to be converted as a number.
    if (split.first[static_cast<std::size_t>(i)] > 0) numbers.push_back(split.fields[static_cast<std::size_t>(i)]);
  }
  if (static_cast<std::int32_t>(numbers.size()) <= count) return;
  std::vector<std::int32_t> values;
  values.reserve(numbers.size());
  for (const std::string& field : numbers) {
    int convert = 0;
    values.push_back(string_to_int(field, convert));
  }
  // List and count change together, after every number has been converted.
  list = std::move(values);
  count = static_cast<std::int32_t>(list->size());
}

namespace {

// One answer line of the menu: the question is written, the line read
// through the terminal input's line reader (answer files and the
// end-of-input rule included) and trimmed.
std::string menu_answer(std::string_view question) {
  console_write(std::string(question) + " ");
  std::string line;
  int count = 0;
  (void)FLEX_READ_LINE(line, count, 0, -4);  // -4: letters kept as typed
  return std::string(trimmed_both(line));
}

std::string padded(std::string_view text, std::size_t width) {
  std::string out(text);
  if (out.size() < width) out.resize(width, ' ');
  return out;
}

void menu_help() {
  send_message(std::string(80, '-'));
  send_message(" Enter ");
  send_message("   NNN                   the number of the option to change the value for");
  send_message("   \"-keyword value ...\"  to respecify values");
  send_message("   ?                     display this help");
  send_message("   .                     stop the program");
  send_message("");
}

// True when the whole text is a number without sign (the menu's choices).
bool all_digits(std::string_view text) {
  // Nine digits at most stay below the 32-bit limit, so std::stoi cannot overflow on an accepted
  // text.
  return !text.empty() && text.size() <= 9 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Lists the entries of one verb with their values and changes them by number or by an option line
// until the user finishes. Changes go through store without adding names, so the positions
// collected in items stay valid for the whole loop.
void menu(std::string_view verb) {
  // The terminal input is made ready by the program's start-up; a menu
  // called before that sets it up itself.
  if (flex_state().line_width == 0) FLEX_CONTROL(0, 0, 1);
  const std::string prefix = std::string(verb) + "_";
  const std::string own_entry = std::string(used(padded_name(prefix + "?")));

  // The listed entries: positions in the dictionary and what is shown.
  struct Item {
    int position;
    std::string label;
  };
  std::vector<Item> items;
  for (int p = 1; p <= kOptionEntries; ++p) {
    const std::string name(used(entry(p).name));
    // The entry verb + "_?" belongs to the menu itself and is left out, as are names that consist
    // of the prefix alone.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 || name == own_entry) continue;
    std::string label = name.substr(prefix.size());
    int prompt_position = 0;
    int lookup = 0;
    std::string message;
    bounce("?" + name, prompt_position, lookup, message);
    if (lookup == 0 && prompt_position > 0) {
      const std::string& prompt = entry(prompt_position).value;
      // The prompt text "#N#" hides an entry from the list; it can still be changed by typing its
      // keyword.
      if (prompt == "#N#") continue;
      label = prompt;
    }
    items.push_back({p, std::move(label)});
  }
  const int count = static_cast<int>(items.size());

  send_message(std::string(verb) + " parameters are");
  for (int k = 1; k <= count; ++k) {
    const Item& item = items[static_cast<std::size_t>(k - 1)];
    send_message(format_i(k, 4) + "  " + padded(item.label, 20) + "  " + entry(item.position).value);
  }

  for (;;) {
    const std::string answer = menu_answer("Enter number of parameter to change(0 to finish):");
    if (answer.empty()) continue;
    if (answer == "^" || answer == "EXIT" || answer == "exit") return;
    if (answer == "." || answer == "q") stop_process(kExitNormal);
    if (answer == "?") {
      menu_help();
      continue;
    }
    // Shows the whole dictionary, including other verbs, their "_" copies and the prompts, with
    // the real positions instead of the menu numbers.
    if (answer == "@DUMP") {
      for (int p = 1; p <= kOptionEntries; ++p) {
        if (entry(p).name == kBlankName) continue;
        send_message(format_i(p, 4) + " " + std::string(used(entry(p).name)) + " : " + entry(p).value);
      }
      continue;
    }
    if (answer.front() == '-') {
      int status = 0;
      // The appended option is parsed last and so overrides a "-?" typed on the line. The answer
      // is not lowered as the command line is, so keywords must be typed in their declared
      // spelling.
      parse(verb, answer + " -? .false.", "no_add", &status);
      continue;
    }
    if (all_digits(answer)) {
      const int choice = std::stoi(answer);
      if (choice == 0) return;
      // A number beyond the list falls through to the message at the end of the loop, as does text
      // that is no known command.
      if (choice <= count) {
        const Item& item = items[static_cast<std::size_t>(choice - 1)];
        const std::string value = menu_answer(item.label);
        int status = 0;
        // An empty answer is stored as an empty value, which a logical option then reads as true.
        store(entry(item.position).name, value, "no_add", status);
        continue;
      }
    }
    send_message("illegal menu choice 1 <= " + answer + " <= " + std::to_string(count));
  }
}

}  // namespace vardolin
