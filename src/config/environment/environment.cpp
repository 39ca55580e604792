// LesMiljo: the accept rules of the KWO_ variables as one table, and the run
// report.
#include "config/environment/environment.hpp"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "config/environment/separators.hpp"
#include "util/calendar/calendar.hpp"
#include "util/clock/today.hpp"
#include "util/files/files.hpp"
#include "util/files/temporary_files.hpp"
#include "util/format/format.hpp"
#include "util/screen/console_settings.hpp"
#include "util/screen/console_sink.hpp"
#include "util/text/fixed_text.hpp"
#include "util/tokens/tokens.hpp"

namespace vardolin {

// The settings of the run, shared as globals. LesMiljo fills them once, and until then they hold
// their defaults, so it must run before other code relies on them.
MiljostierRecord Miljostier;
MiljobrytereRecord Miljobrytere;
MiljoverdierRecord Miljoverdier;
StandardfilnavnRecord Standardfilnavn;

namespace {

constexpr std::size_t kEnvBuffer = 1024;
// Run-mode values are cut to this length before the rules see them, while paths keep up to
// kEnvBuffer characters for the report.
constexpr std::size_t kRunModeAsRead = 256;

using TextField = std::string& (*)();
using SwitchField = std::int32_t& (*)();

// The unary plus turns the captureless lambda into a plain function pointer, which the tables can
// hold. The field is looked up at each call, so the tables themselves store no values.
#define VARDOLIN_PATH(field) +[]() -> std::string& { return Miljostier.field; }
#define VARDOLIN_TEXT(field) +[]() -> std::string& { return Miljoverdier.field; }
#define VARDOLIN_SWITCH(field) +[]() -> std::int32_t& { return Miljobrytere.field; }

// Path variables in reading order, with the width of their field.
struct PathRule {
  const char* name;
  std::size_t width;
  TextField field;
};

// The position in this table is also the index into ReaderState::path_as_read and the order of the
// lines in the run report.
const std::array<PathRule, 15> kPathRules{{
    {"KWO_CURRENCY_PATH", 200, VARDOLIN_PATH(KWO_CURRENCY_PATH)},
    {"KWO_QZT_OSKREL_PATH", 200, VARDOLIN_PATH(KWO_QZT_OSKREL_PATH)},
    {"KWO_SNOMOD_PARH", 200, VARDOLIN_PATH(KWO_SNOMOD_PARH)},
    {"KWO_SNOMOD_ARCH_PATH", 200, VARDOLIN_PATH(KWO_SNOMOD_ARCH_PATH)},
    {"KWO_SNOMOD_INFLOW_FILES_PATH", 200, VARDOLIN_PATH(KWO_SNOMOD_INFLOW_FILES_PATH)},
    {"KWO_MORSIL_PATH", 200, VARDOLIN_PATH(KWO_MORSIL_PATH)},
    {"KWO_XML_SCHEMA_PATH", 200, VARDOLIN_PATH(KWO_XML_SCHEMA_PATH)},
    {"KWO_XML_STYLESHEET_PATH", 200, VARDOLIN_PATH(KWO_XML_STYLESHEET_PATH)},
    {"KWO_BRENSEL_PATH", 255, VARDOLIN_PATH(KWO_BRENSEL_PATH)},
    {"KWO_LASTPROFIL_PATH", 255, VARDOLIN_PATH(KWO_LASTPROFIL_PATH)},
    {"KWO_TEMPPROFIL_PATH", 255, VARDOLIN_PATH(KWO_TEMPPROFIL_PATH)},
    {"KWO_EFFEKTPROFIL_PATH", 255, VARDOLIN_PATH(KWO_EFFEKTPROFIL_PATH)},
    {"KWO_PATH_ARCKWO", 255, VARDOLIN_PATH(KWO_PATH_ARCKWO)},
    {"KWO_DATA_PATH", 256, VARDOLIN_PATH(KWO_DATA_PATH)},
    {"KWO_ARCHIVE_PATH", 256, VARDOLIN_PATH(KWO_ARCHIVE_PATH)},
}};

// How a run-mode value is accepted.
enum class Rule {
  Text,           // one of the accepted words is stored as text
  AnyText,        // any value, cut to the width
  TextElseBlank,  // the accepted word is stored, any other value blanks
  DecimalSign,    // "." or ","; anything else stores "."
  ColumnSign,     // "."; "," unless the decimal sign is ","; else ";"
  ReportOnly,     // nothing stored
  OnWhen,         // an accepted word switches on, others leave the default
  OffWhen,        // an accepted word switches off, others leave the default
  OnElseOff,      // an accepted word switches on, any other value off
  OnAny,          // any value switches on
  MpiCode,        // any value stores 5 (message when not "5")
  Digit,          // DIGIT_VALUE of the value
};

// Which of the two accessors is called depends on the rule: text rules use `text` and `width`,
// switch rules use `flag`. The other one is nullptr, so a rule paired with the wrong accessor
// would call a null pointer.
struct RunModeRule {
  const char* name;
  Rule rule;
  std::array<const char*, 7> accepted;  // unused slots are nullptr
  std::size_t width;                    // text fields
  TextField text;
  SwitchField flag;
};

// Value-initialised, so all seven slots are nullptr, which is_accepted skips.
constexpr std::array<const char*, 7> words() { return {}; }
constexpr std::array<const char*, 7> words(const char* a, const char* b = nullptr, const char* c = nullptr,
                                           const char* d = nullptr, const char* e = nullptr,
                                           const char* f = nullptr, const char* g = nullptr) {
  return {a, b, c, d, e, f, g};
}

// The order matters in two places. KWO_DESIMALTEGN must come before KWO_KOLONNETEGN, whose rule
// looks at the decimal sign already chosen, and KWO_SERIES_PER_YRK_DATE must stay at index 42,
// where it is fetched by number.
const std::array<RunModeRule, 43> kRunModeRules{{
    {"KWO_ARCHIVE", Rule::Text, words("MORSIL", "ID", "NO", "VOLB", "PELKAN", "WCFKWO", "API"), 6,
     VARDOLIN_TEXT(KWO_ARCHIVE), nullptr},
    {"KWO_TERM_LIST", Rule::Text, words("TRUE"), 4, VARDOLIN_TEXT(KWO_TERM_LIST), nullptr},
    {"KWO_QZT_START_SKARVEL", Rule::Text, words("FALSE"), 5, VARDOLIN_TEXT(KWO_QZT_START_SKARVEL), nullptr},
    {"KWO_SNOMOD_MODTYP", Rule::AnyText, words(), 60, VARDOLIN_TEXT(KWO_SNOMOD_MODTYP), nullptr},
    {"KWO_SNONFE_YEAR", Rule::AnyText, words(), 4, VARDOLIN_TEXT(KWO_SNONFE_YEAR), nullptr},
    {"KWO_JQO_START_STFIL", Rule::Text, words("FALSE"), 5, VARDOLIN_TEXT(KWO_JQO_START_STFIL), nullptr},
    {"KWO_EXCEL_COMPRESS", Rule::Text, words("FALSE"), 5, VARDOLIN_TEXT(KWO_EXCEL_COMPRESS), nullptr},
    {"KWO_CLEAR_SCREEN", Rule::Text, words("TRUE"), 4, VARDOLIN_TEXT(KWO_CLEAR_SCREEN), nullptr},
    {"KWO_VRELK_VDL", Rule::Text, words("Vrelk_Data"), 20, VARDOLIN_TEXT(KWO_VRELK_VDL), nullptr},
    {"KWO_DESIMALTEGN", Rule::DecimalSign, words(".", ","), 1, VARDOLIN_TEXT(KWO_DESIMALTEGN), nullptr},
    {"KWO_KOLONNETEGN", Rule::ColumnSign, words(".", ","), 1, VARDOLIN_TEXT(KWO_KOLONNETEGN), nullptr},
    {"KWO_UXR", Rule::Text, words("USED"), 4, VARDOLIN_TEXT(KWO_UXR), nullptr},
    {"KWO_TRAN", Rule::Text, words("INDIVIDUAL"), 10, VARDOLIN_TEXT(KWO_TRAN), nullptr},
    {"KWO_SERIES", Rule::Text, words("INDIVIDUAL"), 10, VARDOLIN_TEXT(KWO_SERIES), nullptr},
    {"KWO_KJOR_SKRITT", Rule::Text, words("TRUE"), 4, VARDOLIN_TEXT(KWO_KJOR_SKRITT), nullptr},
    {"KWO_APNE_FILER", Rule::Text, words("JA"), 3, VARDOLIN_TEXT(KWO_APNE_FILER), nullptr},
    {"KWO_FORBITAPPING", Rule::Text, words("JA"), 3, VARDOLIN_TEXT(KWO_FORBITAPPING), nullptr},
    {"KWO_DEBUG", Rule::ReportOnly, words(), 0, nullptr, nullptr},
    {"KWO_HENTFIL", Rule::OffWhen, words("FALSE"), 0, nullptr, VARDOLIN_SWITCH(KWO_HENTFIL)},
    {"KWO_RELEASE", Rule::AnyText, words(), 80, VARDOLIN_TEXT(KWO_RELEASE), nullptr},
    {"KWO_HBV_VARKOEF_FIL", Rule::OnWhen, words("TRUE"), 0, nullptr, VARDOLIN_SWITCH(KWO_HBV_VARKOEF_FIL)},
    {"KWO_JQO_CPLEX", Rule::OnWhen, words("TRUE"), 0, nullptr, VARDOLIN_SWITCH(KWO_JQO_CPLEX)},
    {"KWO_JQO_MPI", Rule::MpiCode, words("5"), 0, nullptr, VARDOLIN_SWITCH(KWO_JQO_MPI)},
    {"KWO_FLEX_MODE", Rule::OnWhen, words("PARAL", "CYGWIN"), 0, nullptr,
     +[]() -> std::int32_t& { return Miljoverdier.KWO_FLEX_MODE; }},
    {"KWO_EFFEKTPROFIL", Rule::TextElseBlank, words("PRIS"), 4, VARDOLIN_TEXT(KWO_EFFEKTPROFIL), nullptr},
    {"KWO_OSKREL_MAGVERDI_VV", Rule::OnWhen, words("TRUE"), 0, nullptr, VARDOLIN_SWITCH(KWO_OSKREL_MAGVERDI_VV)},
    {"KWO_JQO_SES_OMR", Rule::OnElseOff, words("TRUE"), 0, nullptr, VARDOLIN_SWITCH(KWO_JQO_SES_OMR)},
    {"KWO_JQO_KORR_PRSYS", Rule::OnWhen, words("TRUE"), 0, nullptr, VARDOLIN_SWITCH(KWO_JQO_KORR_PRSYS)},
    {"KWO_TEMPFOR_TIME", Rule::OnWhen, words("TRUE"), 0, nullptr, VARDOLIN_SWITCH(KWO_TEMPFOR_TIME)},
    {"KWO_FILTEMPFOR_TIME", Rule::OnWhen, words("TRUE"), 0, nullptr, VARDOLIN_SWITCH(KWO_FILTEMPFOR_TIME)},
    {"KWO_SKARVEL_ALT", Rule::OnWhen, words("TRUE"), 0, nullptr, VARDOLIN_SWITCH(KWO_SKARVEL_ALT)},
    {"KWO_IGNORER_SVANNVERDI", Rule::OnElseOff, words("TRUE"), 0, nullptr, VARDOLIN_SWITCH(KWO_IGNORER_SVANNVERDI)},
    {"KWO_TEST", Rule::Digit, words(), 0, nullptr, VARDOLIN_SWITCH(KWO_TEST)},
    {"KWO_ROUND_DESIMAL", Rule::Digit, words(), 0, nullptr, VARDOLIN_SWITCH(KWO_ROUND_DESIMAL)},
    {"KWO_NEWKALIB", Rule::OnAny, words(), 0, nullptr, VARDOLIN_SWITCH(KWO_NEWKALIB)},
    {"KWO_WRITESCENARIO", Rule::OnElseOff, words("TRUE"), 0, nullptr, VARDOLIN_SWITCH(KWO_WRITESCENARIO)},
    {"KWO_IGNORER_BRUVTAPSTART", Rule::OnAny, words(), 0, nullptr, VARDOLIN_SWITCH(KWO_IGNORER_BRUVTAPSTART)},
    {"KWO_HistCalUke", Rule::OnElseOff, words("TRUE"), 0, nullptr, VARDOLIN_SWITCH(KWO_HistCalUke)},
    {"KWO_WEEK_TO_DAY_YRK", Rule::OnElseOff, words("TRUE"), 0, nullptr, VARDOLIN_SWITCH(KWO_WEEK_TO_DAY_YRK)},
    {"KWO_WIND_AS_ARCHIVE", Rule::OnElseOff, words("TRUE"), 0, nullptr, VARDOLIN_SWITCH(KWO_WIND_AS_ARCHIVE)},
    {"KWO_CLEAN_APP_NAMES", Rule::OnElseOff, words("TRUE"), 0, nullptr, VARDOLIN_SWITCH(KWO_CLEAN_APP_NAMES)},
    {"KWO_HIST_PER_YRK_DATE", Rule::OnElseOff, words("TRUE"), 0, nullptr, VARDOLIN_SWITCH(KWO_HIST_PER_YRK_DATE)},
    {"KWO_SERIES_PER_YRK_DATE", Rule::OnElseOff, words("TRUE"), 0, nullptr,
     +[]() -> std::int32_t& {
       // This switch lives here and not in one of the records, so resetting the records does not
       // clear it. LesMiljo and reset_environment each set it to 0 themselves.
       static std::int32_t value = 0;
       return value;
     }},
}};

#undef VARDOLIN_PATH
#undef VARDOLIN_TEXT
#undef VARDOLIN_SWITCH

// Reader state kept for the run report.
struct ReaderState {
  // True until LesMiljo has been entered once; this is what limits the reading to one per run.
  bool first_call = true;
  int own = 0;
  int master = 0;
  // The paths before they are cut to their field width, so the report can show more than the
  // record holds.
  std::array<std::string, kPathRules.size()> path_as_read;
  // Marks the variables that had a value. set and mode_as_read share the index of kRunModeRules.
  std::array<bool, kRunModeRules.size()> set{};
  std::array<std::string, kRunModeRules.size()> mode_as_read;
};

ReaderState& reader() {
  // Built at the first call, so it is ready even when the first use comes from the initialisation
  // of another global.
  static ReaderState state;
  return state;
}

// The text without trailing blanks (every code <= 32 counts as blank).
std::string_view used_part(std::string_view text) { return trimmed(text); }

// Cuts first and drops trailing blanks afterwards, so a blank that lands on the last kept place
// goes too: "AB CD" cut to 3 gives "AB".
std::string cut(std::string_view text, std::size_t width) {
  return std::string(used_part(text.substr(0, std::min(width, text.size()))));
}

// The value of a variable, cut to the 1024-character buffer; empty when
// unset or when it holds no character above code 32.
std::string fetch(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable and a blank one both come out as empty text, so the callers need a single
  // test for "no value".
  if (value == nullptr) return {};
  std::string text(value);
  if (text.size() > kEnvBuffer) text.resize(kEnvBuffer);
  return std::string(used_part(text));
}

// The whole value must match and case counts: "true" does not switch on a rule that accepts
// "TRUE".
bool is_accepted(const RunModeRule& rule, std::string_view value) {
  for (const char* word : rule.accepted) {
    if (word != nullptr && value == word) return true;
  }
  return false;
}

// Called only for variables that have a value, so "any other value" in a rule never includes an
// unset one; that leaves the record's default. Switches are set to -1, whose lowest bit answers
// the `& 1` tests.
void apply_rule(const RunModeRule& rule, std::string_view value, const ReaderState& state) {
  switch (rule.rule) {
    case Rule::Text:
      // A word outside the list is passed over without a message, although it still appears in the
      // run report.
      if (is_accepted(rule, value)) rule.text() = cut(value, rule.width);
      break;
    case Rule::AnyText:
      rule.text() = cut(value, rule.width);
      break;
    case Rule::TextElseBlank:
      rule.text() = is_accepted(rule, value) ? std::string(value) : std::string();
      break;
    case Rule::DecimalSign:
      rule.text() = is_accepted(rule, value) ? std::string(value) : std::string(".");
      break;
    case Rule::ColumnSign:
      // A comma may not serve as both signs: with KWO_DESIMALTEGN "," a column sign "," becomes
      // ";", while with "." it is kept.
      if (value == ".") rule.text() = ".";
      else if (value == "," && Miljoverdier.KWO_DESIMALTEGN != ",") rule.text() = ",";
      else rule.text() = ";";
      break;
    case Rule::ReportOnly:
      break;
    case Rule::OnWhen:
      if (is_accepted(rule, value)) rule.flag() = -1;
      break;
    case Rule::OffWhen:
      if (is_accepted(rule, value)) rule.flag() = 0;
      break;
    case Rule::OnElseOff:
      rule.flag() = is_accepted(rule, value) ? -1 : 0;
      break;
    case Rule::OnAny:
      rule.flag() = -1;
      break;
    case Rule::MpiCode:
      // Only the master writes the message, so a parallel run shows it once and not once per
      // process. The value stored is 5 either way.
      if (!is_accepted(rule, value) && state.own == state.master) {
        console_write_line(std::string(" ERROR in \"") + rule.name + "\" uses MS-mpi as default");
      }
      rule.flag() = 5;
      break;
    case Rule::Digit:
      // Anything other than a single digit 0 to 5 gives -1: "3" stores 3, while "7" and "12" store
      // -1.
      rule.flag() = DIGIT_VALUE(value);
      break;
  }
}

// The report's name lists, in table order.
template <std::size_t N, class TableRule>
std::array<std::string, N> rule_names(const std::array<TableRule, N>& rules) {
  // The tables hold C strings, but WRITE_RUNINFO takes spans of std::string, hence the copies.
  std::array<std::string, N> names;
  for (std::size_t i = 0; i < N; ++i) names[i] = rules[i].name;
  return names;
}

// Writes the run report from the reader's state.
void write_runinfo(std::string_view label, const ReaderState& state) {
  // The names never change during a run, so the lists are built on the first report only.
  static const std::array<std::string, kPathRules.size()> path_names = rule_names(kPathRules);
  static const std::array<std::string, kRunModeRules.size()> mode_names = rule_names(kRunModeRules);
  (void)WRITE_RUNINFO(path_names, state.path_as_read, mode_names, state.set, state.mode_as_read, label);
}

std::string joined(std::string_view directory, std::string_view name) {
  std::string full(name);
  BUILD_FILENAME(full, directory, "h5");
  return full;
}

}  // namespace

// The whole text is gathered in memory, written under a temporary name and then put in place, so
// RunInfo.txt is not left half written. A failure gives a message on the console and 1. The path
// lists are read as far as the shorter one reaches.
int WRITE_RUNINFO(std::span<const std::string> path_names, std::span<const std::string> path_values,
                  std::span<const std::string> mode_names, std::span<const bool> set_flags,
                  std::span<const std::string> mode_values, std::string_view label) {
  constexpr std::size_t kNameWidth = 64;
  const std::filesystem::path target = "RunInfo.txt";
  const std::filesystem::path temporary = "RunInfo.txt.tmp";
  auto failure = [&target] {
    console_write_line(" File opening failure: " + target.string());
    return 1;
  };
  auto name_of = [](const std::string& name) { return cut(name, kNameWidth); };
  std::ostringstream out;
  DateTimeRecord now{};
  TODAY(now);
  out << " Program type: " << label << '\n';
  // The clock record holds the year at index 6 down to the seconds at index 1, so date and time
  // are read from the back.
  out << " Date: " << format_i(now[6], 4) << '-' << format_i(now[5], 2) << '-' << format_i(now[4], 2) << '\n';
  out << " Time: " << format_i(now[3], 2) << ':' << format_i(now[2], 2) << ':' << format_i(now[1], 2) << '\n';
  out << '\n' << " Paths:\n";
  for (std::size_t i = 0; i < path_names.size() && i < path_values.size(); ++i) {
    const std::string value = cut(path_values[i], kEnvBuffer);
    // A path without a value gets no line, whereas a run mode is listed by its flag.
    if (!value.empty()) out << ' ' << name_of(path_names[i]) << '=' << value << '\n';
  }
  out << '\n' << " Run modes:\n";
  for (std::size_t i = 0; i < mode_names.size() && i < set_flags.size(); ++i) {
    if (!set_flags[i]) continue;
    // A value list shorter than the flags is allowed; the line then ends after "=".
    const std::string value = i < mode_values.size() ? cut(mode_values[i], kRunModeAsRead) : std::string();
    out << ' ' << name_of(mode_names[i]) << '=' << value << '\n';
  }
  // Made afresh under the temporary name, never through a link.
  if (!write_fresh_file(temporary.string(), out.str())) return failure();
  if (!put_made_file_in_place(temporary.string(), target.string())) {
    // Without this a failed replacement would leave the temporary file behind.
    remove_own_file(temporary.string());
    return failure();
  }
  return 0;
}

std::int32_t DIGIT_VALUE(std::string_view text) {
  const std::string_view used = used_part(text);
  if (used.size() == 1 && used[0] >= '0' && used[0] <= '5') return used[0] - '0';
  return -1;
}

// Index 42 is the last of the 43 rules, KWO_SERIES_PER_YRK_DATE; it has no field in the records,
// so this is the way to read it from outside.
std::int32_t series_per_yrk_date_switch() { return kRunModeRules[42].flag(); }

// True from the moment LesMiljo starts, not from when it has finished.
bool environment_read() { return !reader().first_call; }

// Needs the paths and KWO_WIND_AS_ARCHIVE to be set already. A name is replaced only when its
// directory is given; otherwise the one in Standardfilnavn stays.
void LesMiljoFiler() {
  const std::string_view data = used_part(Miljostier.KWO_DATA_PATH);
  const std::string_view archive = used_part(Miljostier.KWO_ARCHIVE_PATH);
  // Only one of the two directories supplies wind_data.h5. If the chosen one is blank, the name is
  // left alone even when the other directory is set.
  const bool wind_in_archive = (Miljobrytere.KWO_WIND_AS_ARCHIVE & 1) != 0;
  if (!data.empty()) {
    Standardfilnavn.model = joined(data, "model.h5");
    Standardfilnavn.ForecastData = joined(data, "ForecastData.h5");
    if (!wind_in_archive) Standardfilnavn.wind_data = joined(data, "wind_data.h5");
  }
  if (!archive.empty()) {
    Standardfilnavn.historical = joined(archive, "historical.h5");
    if (wind_in_archive) Standardfilnavn.wind_data = joined(archive, "wind_data.h5");
  }
}

void LesMiljo(std::string_view label, std::optional<int> own, std::optional<int> master) {
  ReaderState& state = reader();
  // Later calls do nothing, even with another label or other process numbers, so the first call
  // must carry the right ones.
  if (!state.first_call) return;
  // Cleared before the reading begins, so a call that comes back here through the console settings
  // returns at once and does not start over.
  state.first_call = false;
  // The token reader sits below this layer; it asks for the separators
  // through this hook from now on.
  set_token_separator_source(&environment_separators);
  // Stored before the rules are applied, because the KWO_JQO_MPI rule compares them. When they are
  // not given both are 0, and the process counts as master for that message.
  state.own = own.value_or(0);
  state.master = master.value_or(0);

  // Start from the defaults, so that variables without a value do not keep something set before
  // the reading.
  Miljostier = MiljostierRecord{};
  for (std::size_t i = 0; i < kPathRules.size(); ++i) {
    const PathRule& rule = kPathRules[i];
    state.path_as_read[i] = fetch(rule.name);
    // Only the record's copy is cut: a KWO_CURRENCY_PATH of 300 characters is stored as its first
    // 200 but kept whole for the report.
    if (!state.path_as_read[i].empty()) rule.field() = cut(state.path_as_read[i], rule.width);
  }

  Miljobrytere = MiljobrytereRecord{};
  Miljoverdier = MiljoverdierRecord{};
  kRunModeRules[42].flag() = 0;
  state.set.fill(false);
  for (std::size_t i = 0; i < kRunModeRules.size(); ++i) {
    const RunModeRule& rule = kRunModeRules[i];
    std::string value = fetch(rule.name);
    if (value.empty()) {
      state.mode_as_read[i].clear();
      continue;
    }
    state.set[i] = true;
    // The rule gets the same cut text that the report shows.
    state.mode_as_read[i] = cut(value, kRunModeAsRead);
    apply_rule(rule, state.mode_as_read[i], state);
  }

  // The clock and the calendar sit below this layer: hand them the run's
  // test level and ISO-week switch now.
  set_test_mode_level(Miljobrytere.KWO_TEST);
  // None of the variables in the tables sets ISO_CALENDAR, so this hands on the record's default;
  // set_ISO_CALENDAR changes it later.
  set_iso_calendar((Miljobrytere.ISO_CALENDAR & 1) != 0);
  // The console and the terminal input read their settings from the
  // records from now on; each is read anew on every use, so the dialog can
  // still switch KWO_FLEX_MODE on later.
  ConsoleSettings console;
  // first_call is already false when this is installed, so the call returns at once until
  // reset_environment has run.
  console.read_environment = [](std::string_view first_label) { LesMiljo(first_label, std::nullopt, std::nullopt); };
  console.flex_mode = [] { return (Miljoverdier.KWO_FLEX_MODE & 1) != 0; };
  console.clear_screen = [] { return Miljoverdier.KWO_CLEAR_SCREEN; };
  console.release = [] { return Miljoverdier.KWO_RELEASE; };
  set_console_settings(std::move(console));

  // The report is written only when both numbers were given and are equal, so processes other than
  // the master do not write the same file.
  if (own.has_value() && master.has_value() && *own == *master) write_runinfo(label, state);

  // Comes last because the names depend on the paths and switches read above. The reset first
  // means that names without a directory are the defaults.
  Standardfilnavn = StandardfilnavnRecord{};
  LesMiljoFiler();
}

// Changes the record and the calendar together. Setting the field alone would leave the calendar
// on the old week rule.
void set_ISO_CALENDAR(bool on) {
  Miljobrytere.ISO_CALENDAR = on ? -1 : 0;
  set_iso_calendar(on);
}

// Puts the reader, the records and the copies held by the clock, calendar and console back, so
// that the next LesMiljo reads the environment again.
void reset_environment() {
  reader() = ReaderState{};
  reset_test_mode_level();
  set_iso_calendar(false);
  reset_console_settings();
  Miljostier = MiljostierRecord{};
  Miljobrytere = MiljobrytereRecord{};
  Miljoverdier = MiljoverdierRecord{};
  Standardfilnavn = StandardfilnavnRecord{};
  // The records above do not contain this switch, so it has to be cleared by itself.
  kRunModeRules[42].flag() = 0;
}

}  // namespace vardolin
