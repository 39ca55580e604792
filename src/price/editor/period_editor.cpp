// The interactive load-period editor and its listings.
#include "price/editor/period_editor.hpp"

#include "price/periods/load_period_files.hpp"
#include "price/periods/load_periods.hpp"
#include "util/screen/console_sink.hpp"
#include "util/terminal/flex.hpp"
#include "util/terminal/prompts.hpp"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace vardolin {

namespace {

// Runs a console dialogue: a menu loop shows the week map, reads one answer and hands it to a
// sub-command that changes the caller's definition in place. The sub-commands answer with the
// kEdit statuses, of which kEditExit ends the loop and kEditEscape leads back to the menu. TIMDOGN
// holds the period number of each hour, and the hours in NTIMEN are counted from it again after
// the map has changed. Changes reach the file through the AVSLUTT answer alone.
constexpr std::string_view kDays = "ManTirOnsTorFreL/rS/n";
constexpr std::int32_t kMaxPeriods = 168;

void line(std::string_view s) { console_write_line(s); }

// Writes v right-aligned in width characters. A number that needs more room becomes stars instead
// of pushing the later columns aside: width 2 turns 123 into "**".
std::string fmt_int(int width, std::int32_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*d", width, static_cast<int>(v));
  std::string s = buf;
  if (static_cast<int>(s.size()) > width) s.assign(static_cast<std::size_t>(width), '*');
  return s;
}

std::string pad(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

std::string name_of(const PArray<FixedText, 1>& names, std::int32_t p) {
  if (!names.has_storage() || p < 1 || p > names.extent(1)) return {};
  return std::string(std::string_view(names(p)));
}

// An escape or EXIT answer, told apart by the exit code of the layer.
int left_with() { return FLEX_EXIT_CODE('E') == 2 ? kEditExit : kEditEscape; }

// A help answer as the layer hands it on: 0 (the question was not
// answered) or the keyword count + 3.
bool is_help(int code, int nkw) { return code == 0 || code == nkw + 3; }

// Bounds the help answers in a row: a layer that skips its questions (help
// mode 2) hands back 0 without reading anything, and the editor must not ask
// again without end.
constexpr int kMaxHelpInARow = 50;
struct HelpGuard {
  int n = 0;
  // True for the first 50 calls and false from the 51st. Loops that ask several questions set n
  // back to 0 after a real answer, so that only help answers in a row add up.
  bool again() { return ++n <= kMaxHelpInARow; }
};

// One integer question; `value_code` is the code of a typed value (the
// keyword count + 2), the only answer that changes `value`. With the
// default keywords: 1 empty, 2 escape, 3 value; help as is_help(code, 1).
int ask_number(std::string_view prompt, int& value, int low, int high, std::string_view keywords = ",<> ,",
               int value_code = 3) {
  // The layer works on a one-element copy. With codes other than value_code the copy is dropped,
  // so the caller's value survives an empty answer, help or an escape.
  int values[1] = {value};
  int count = 1;
  const int code = FLEX_INT(values, prompt, keywords, count, low, high);
  if (code == value_code) value = values[0];
  return code;
}

// Asks for the number of an existing period (1..NPENM) into `p`, showing
// `help` on a help answer. True when a number was given; otherwise false with
// `status` the editor result: kEditExit when help came without end,
// left_with() on escape or EXIT, kEditDone on any other answer.
bool ask_period_number(const Prisavsnitt& def, int& p, HelpGuard& guard, std::initializer_list<std::string> help,
                       int& status) {
  while (true) {
    const int code = ask_number("Gi nummer p} prisavsnitt", p, 1, std::max(def.NPENM, 1));
    if (is_help(code, 1)) {
      if (!guard.again()) {
        status = kEditExit;
        return false;
      }
      for (const std::string& t : help) line(t);
      continue;
    }
    if (code == 3) return true;
    // An empty answer gives false with kEditDone: the caller returns at once with nothing changed,
    // and the menu takes it as a finished command.
    status = code == 2 ? left_with() : kEditDone;
    return false;
  }
}

// Frees NTIMEN, allocates it at NPENM and counts it over weekdays d..7.
void recount(Prisavsnitt& def, std::int32_t first_day) {
  def.NTIMEN.release();
  def.NTIMEN.allocate_extents({std::max(def.NPENM, 0)});
  // first_day must be 1 or more, as it goes straight into TIMDOGN. With NPENM 1 and period 1 in
  // the whole map, first_day 1 gives 7 x 24 = 168 hours, 6 gives 48 and 8 counts nothing.
  for (std::int32_t d = first_day; d <= 7; ++d)
    for (std::int32_t h = 1; h <= 24; ++h) {
      const std::int32_t p = def.TIMDOGN(h, d);
      if (p >= 1 && p <= def.NPENM) def.NTIMEN(p) += 1;
    }
}

void list_two_columns(std::string_view title, std::int32_t n, const PArray<FixedText, 1>& names,
                      const PArray<std::int32_t, 1>& hours) {
  line("");
  line(title);
  line("");
  line("  " + std::string("Nr  Navn") + std::string(16, ' ') + "Timer " + " " + "Nr  Navn" + std::string(16, ' ') +
       "Timer " + " ");
  std::vector<std::int32_t> order(static_cast<std::size_t>(std::max(n, 0)));
  // Puts the numbers in reading order for two columns: five periods print as the rows 1 4, 2 5 and
  // 3.
  KolonneRekkefolge(n, 2, order);
  std::string row;
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int32_t p = order[static_cast<std::size_t>(i - 1)];
    const std::int32_t h = hours.has_storage() && p <= hours.extent(1) ? hours(p) : 0;
    const std::string cell = fmt_int(4, p) + " " + pad(name_of(names, p).substr(0, 20), 20) + " " + fmt_int(4, h);
    row += (row.empty() ? "" : " ") + cell;
    if (i % 2 == 0 || i == n) {
      line(row);
      row.clear();
    }
  }
}

void help_menu() {
  for (const char* t : {"Fordeling av timer i uka p/ prisavsnitt", "<NR> Ukedagnr hvor prisavsnitt inndelingen skal endres",
                        "NY   Definering av nytt prisavsnitt", "NAVN Gi nytt navn p} et prisavsnitt",
                        "SL   Slett prisavsnitt", "AKKP Vis timer i akkumulerte prisavsnitt",
                        "SEKV Vis timer i sekvensielle prisavsnitt", "CR", "AVSLUTT Avslutter"})
    line(t);
}

// The weekday entry for weekday d: asks the 24 hours into a work copy and
// applies it unless it was left with escape or EXIT.
int weekday_entry(Prisavsnitt& def, std::int32_t d) {
  std::int32_t work[24];
  for (std::int32_t h = 1; h <= 24; ++h) work[h - 1] = def.TIMDOGN(h, d);
  const int st = EndreDognPrisavsnitt(def, 24, work);
  // An escape or EXIT halfway drops the work copy and leaves the map as it was. Stepping back from
  // hour 1 counts as done, so the answers given before it are applied.
  if (st != kEditDone) return st;
  std::int32_t largest = 0;
  for (std::int32_t h = 1; h <= 24; ++h) {
    def.TIMDOGN(h, d) = work[h - 1];
    largest = std::max(largest, work[h - 1]);
  }
  // Typed answers are asked for within 1..max(NPENM, 1). This is therefore true when NPENM was 0
  // and period 1 was entered, or when the map already held a higher number that was kept.
  if (largest > def.NPENM) {
    def.NPENM = largest;
    def.NAVN.resize({def.NPENM}, kPeriodNameLength);
  }
  // Has to follow the change of NPENM, which sets the size of NTIMEN. One weekday was edited, but
  // the hours are weekly sums, so the count starts at day 1.
  recount(def, 1);
  return kEditDone;
}

}  // namespace

void KolonneRekkefolge(std::int32_t n, std::int32_t k, std::span<std::int32_t> order) {
  if (n < 1 || k < 1) return;
  // Rounded up: 7 items in 3 columns need (7 + 2) / 3 = 3 rows. The remainder 1 makes the first
  // column 3 long and the other two 2 long, so the order becomes 1 4 6, 2 5 7, 3.
  const std::int32_t rows = (n + k - 1) / k;
  const std::int32_t longer = n % k;  // columns with `rows` items; all when 0
  auto length = [&](std::int32_t c) { return (longer == 0 || c < longer) ? rows : rows - 1; };
  std::int32_t i = 0;
  for (std::int32_t r = 0; r < rows; ++r) {
    std::int32_t before = 0;
    for (std::int32_t c = 0; c < k; ++c) {
      if (r < length(c) && i < n) order[static_cast<std::size_t>(i++)] = before + r + 1;
      before += length(c);
    }
  }
}

void TellTimerFraDag(std::int32_t first_day, Prisavsnitt& def) { recount(def, first_day); }

void VisUkefordeling(const Prisavsnitt& def) {
  line("");
  line("Ukefordeling prisavsnitt");
  if (def.NPENM < 2) {
    line("Ingen prisavsnitt fordeling, ukefordelt ");
    line("");
    return;
  }
  std::string head = " Time  ";
  // Head and rows line up: 7 characters plus 3 per hour here, and 6 plus 3 per hour below, put the
  // last digit of hour h at column 6 + 3h in both.
  for (int h = 1; h <= 24; ++h) head += fmt_int(2, h) + " ";
  line(head);
  for (int d = 1; d <= 7; ++d) {
    std::string row = " " + fmt_int(1, d) + " " + std::string(kDays.substr(static_cast<std::size_t>(3 * (d - 1)), 3));
    for (int h = 1; h <= 24; ++h) row += fmt_int(3, def.TIMDOGN(h, d));
    line(row);
  }
  line("");
  line("Akkumulerte prisavsnitt, antall: " + fmt_int(3, def.NPENM));
  const int digits = static_cast<int>(std::to_string(def.NPENM).size());
  // NPENM is 2 or more here, which keeps the divisor in i % columns away from 0. Two periods give
  // two columns, more give three.
  const std::int32_t columns = std::min<std::int32_t>(3, def.NPENM);
  std::string header;
  for (std::int32_t c = 0; c < columns; ++c) header += "Nr Navn " + std::string(17, ' ');
  line(header);
  std::vector<std::int32_t> order(static_cast<std::size_t>(def.NPENM));
  KolonneRekkefolge(def.NPENM, columns, order);
  std::string row;
  for (std::int32_t i = 1; i <= def.NPENM; ++i) {
    const std::int32_t p = order[static_cast<std::size_t>(i - 1)];
    row += pad(fmt_int(digits, p) + "  " + name_of(def.NAVN, p), 25);
    if (i % columns == 0 || i == def.NPENM) {
      line(row);
      row.clear();
    }
  }
}

void VisAkkPrisavsnitt(const Prisavsnitt& def) {
  if (def.NPENM == 1) {
    line("Ingen prisavsnitt fordeling, ukefordelt ");
    line("");
    return;
  }
  list_two_columns("Timer som inng}r i hvert akkumulerte prisavsnitt", def.NPENM, def.NAVN, def.NTIMEN);
}

void VisSekvPrisavsnitt(const Prisavsnitt& def) {
  if (def.NPENM == 1) {
    line("Ingen prisavsnitt fordeling, ukefordelt ");
    line("");
    return;
  }
  // The fields ending in _U must be up to date before this call; the menu calls
  // TellSekvPrisavsnitt directly before it.
  list_two_columns("Timer som inng}r i hvert sekvensielle prisavsnitt", def.NPENM_U, def.NAVN_U, def.NTIMEN_U);
}

int EndreDognPrisavsnitt(const Prisavsnitt& def, std::int32_t n, std::span<std::int32_t> periods) {
  const std::int32_t last = std::min<std::int32_t>(n, static_cast<std::int32_t>(periods.size()));
  std::int32_t h = 1;
  HelpGuard guard;
  while (h >= 1 && h <= last) {
    int value = periods[static_cast<std::size_t>(h - 1)];
    // Keywords: "," keeps (1), "-" steps back (2); escape 3, value 4.
    const int code = ask_number(pad("Gi prisavsnitt nr for time nr", 40) + fmt_int(2, h), value, 1,
                                std::max(def.NPENM, 1), ",<> , -", 4);
    // Two keywords move the codes up by one against the default list: help is 0 or 2 + 3 = 5, and
    // a typed value is 4.
    if (is_help(code, 2)) {
      if (!guard.again()) return kEditExit;
      line("Fordeling av timer i ukedag p/ prisavsnitt");
      line("Gi verdi for gitt time i gitt ukedag");
      line("CR => Beholde eksisterende verdier");
      continue;
    }
    guard.n = 0;
    if (code == 3) return left_with();
    if (code == 2) {
      if (h == 1) return kEditDone;
      --h;
      continue;
    }
    if (code == 4) periods[static_cast<std::size_t>(h - 1)] = value;
    ++h;
  }
  return kEditDone;
}

int NyttPrisavsnitt(Prisavsnitt& def) {
  if (def.NPENM >= kMaxPeriods) {
    line("Overskridelse av maksimalgrense for antall Prisavsnitt");
    line("Maksimalt antall prisavsnitt er satt lik : " + fmt_int(4, kMaxPeriods));
    line("Ta kontakt med programvareleverand/ren dersom");
    line("maksimalgrensa /nskes utvidet.");
    line("Beregningen avsluttes.");
    return kEditDone;
  }
  line("Nummer p} nytt prisavsnitt: " + fmt_int(4, def.NPENM + 1));
  HelpGuard guard;
  while (true) {
    std::string texts[1] = {""};
    int count = 1;
    // "," (empty answer) 1, escape 2, text 3.
    const int code = FLEX_TEXT(texts, "Gi beskrivende tekst til prisavsnitt", ",", count, kPeriodNameLength);
    if (is_help(code, 1)) {
      if (!guard.again()) return kEditExit;
      for (const char* t : {"Nytt prisavsnitt", "Det nye prisavsnittet gis nr lik antall eksisterende",
                            "prisavsnitt pluss 1.", "Gi beskrivende tekst til prisavsnittet", "CR => Ingen endringer"})
        line(t);
      continue;
    }
    if (code == 2) return left_with();
    if (code != 3) return kEditDone;
    const std::int32_t p = def.NPENM + 1;
    // The arrays get room for p before its slots are written, and NPENM goes up last, so it does
    // not count a period that is half made. The map gives the new period no hours until a weekday
    // entry assigns some.
    def.NAVN.resize({p}, kPeriodNameLength);
    def.NTIMEN.resize({p});
    def.NAVN.set_text(texts[0], p);
    def.NTIMEN(p) = 0;
    def.NPENM = p;
    return kEditDone;
  }
}

int NyttNavnPrisavsnitt(Prisavsnitt& def) {
  int p = 1;
  HelpGuard guard;
  int status = kEditDone;
  if (!ask_period_number(
          def, p, guard,
          {"Endre navn p} prisavsnitt", "Velg blandt eksisterene fra nr 1 til" + fmt_int(4, def.NPENM)}, status))
    return status;
  while (true) {
    // Built anew on each pass, so a help answer leaves nothing behind in the text. Blanks at the
    // end of the stored name are taken off before the question.
    std::string texts[1] = {name_of(def.NAVN, p)};
    while (!texts[0].empty() && texts[0].back() == ' ') texts[0].pop_back();
    int count = 1;
    const int code = FLEX_TEXT(texts, "Gi beskrivende tekst til prisavsnitt", ",", count, kPeriodNameLength);
    if (is_help(code, 1)) {
      // The guard is shared with the question for the number and not reset in between, so help
      // answers to both count towards the same 50.
      if (!guard.again()) return kEditExit;
      line("Endre navn p} prisavsnitt");
      line("Gi nytt navn p} prisavsnitt nr: " + fmt_int(4, p));
      line("CR => Ingen endringer");
      continue;
    }
    if (code == 2) return left_with();
    if (code == 3) {
      if (!def.NAVN.has_storage() || def.NAVN.extent(1) < def.NPENM) def.NAVN.resize({def.NPENM}, kPeriodNameLength);
      def.NAVN.set_text(texts[0], p);
    }
    return kEditDone;
  }
}

int SlettPrisavsnitt(Prisavsnitt& def) {
  int p = 1;
  HelpGuard guard;
  int status = kEditDone;
  if (!ask_period_number(def, p, guard,
                         {"Slett prisavsnitt", "Ved sletting av et prisavsnitt reduseres l/penummer for ",
                          "alle prisavsnitt med h/yere l/penummer med 1.",
                          "Alle timer knyttet til det prisavsnittet som slettes",
                          "knyttes til prisavsnitt med l/penummer 1.", "CR => Ingen endringer"},
                         status))
    return status;
  if (!def.NAVN.has_storage() || def.NAVN.extent(1) < def.NPENM) def.NAVN.resize({def.NPENM}, kPeriodNameLength);
  if (!def.NTIMEN.has_storage() || def.NTIMEN.extent(1) < def.NPENM) def.NTIMEN.resize({def.NPENM});
  auto move_hours = [&](std::int32_t from, std::int32_t to) {
    for (std::int32_t d = 1; d <= 7; ++d)
      for (std::int32_t h = 1; h <= 24; ++h)
        if (def.TIMDOGN(h, d) == from) def.TIMDOGN(h, d) = to;
  };
  // The order matters. The deleted period's hours must leave number p before period p + 1 takes it
  // over, and the later periods follow upwards, each into a number already vacated. Deleting 2 of
  // 4 moves 2 to 1, then 3 to 2, then 4 to 3. Deleting 1 lets its hours join those of the old
  // period 2, which becomes number 1.
  move_hours(p, 1);
  for (std::int32_t q = p + 1; q <= def.NPENM; ++q) {
    // Moves the old counts along but does not add the deleted period's hours to period 1; the menu
    // counts again after the command.
    def.NTIMEN(q - 1) = def.NTIMEN(q);
    def.NAVN.set_text(name_of(def.NAVN, q), q - 1);
    move_hours(q, q - 1);
  }
  def.NTIMEN(def.NPENM) = 0;
  def.NAVN.set_text("", def.NPENM);
  def.NPENM -= 1;
  return kEditDone;
}

int RedigerPrisavsnitt(Prisavsnitt& def) {
  const std::string prompt = "Velg nr p} ukedag  <, NY NAVN SLETT AKKP SEKV AVSLUTT     >";
  int day = 1;
  HelpGuard guard;
  while (true) {
    VisUkefordeling(def);
    // "," 1, NY 2, NAVN 3, SLETT 4, AKKP 5, SEKV 6, AVSLUTT 7, escape 8,
    // weekday 9, help 0 or 10.
    const int code = ask_number(prompt, day, 1, 7, ",<> , NY NAVN SLETT AKKP SEKV AVSLUTT", 9);
    int st = kEditDone;
    switch (code) {
      case 0:
      case 10:
        if (!guard.again()) return 0;
        help_menu();
        continue;
      case 9:
        st = weekday_entry(def, day);
        break;
      case 2:
        st = NyttPrisavsnitt(def);
        break;
      case 3:
        st = NyttNavnPrisavsnitt(def);
        break;
      case 4:
        st = SlettPrisavsnitt(def);
        if (st == kEditDone) recount(def, 1);
        break;
      case 5:
        VisAkkPrisavsnitt(def);
        break;
      case 6:
        TellSekvPrisavsnitt(def);
        VisSekvPrisavsnitt(def);
        break;
      case 7:
        // The one place that writes the file. The editor ends here whatever status the writer
        // returns.
        return SkrivPrisavsnitt(def);
      case 1:
        // The empty answer shows the map again; at the end of the input the
        // layer turns it into EXIT, which ends the editor below.
        if (FLEX_EXIT_CODE('E') == 2) return 0;
        break;
      default:
        return 0;  // escape, EXIT or an answer the menu does not know
    }
    guard.n = 0;
    // EXIT from a sub-command ends the editor without writing, yet changes already applied stay in
    // the caller's definition. An escape there shows the menu again.
    if (st == kEditExit) return 0;
  }
}

}  // namespace vardolin
