// Reader of the penalty file "straff.CPAR".
#include "config/penalty/penalty_file.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "util/console/console_mode.hpp"
#include "util/files/files.hpp"
#include "util/files/units.hpp"
#include "util/format/format.hpp"
#include "util/text/fixed_text.hpp"

namespace vardolin {
namespace {

// Names, units and messages share this width: text beyond 80 characters is dropped before any
// comparison, so two names that differ only after that point count as the same.
constexpr std::size_t kTextWidth = 80;
constexpr const char* kPenaltyFile = "straff.CPAR";

// The write status is dropped on purpose, so a message that cannot be written does not change how
// the file is read.
void say(std::string_view line) { (void)write_line(6, line); }

// The text as the reader keeps it: cut to 80 characters, upper-cased, the
// used part only.
std::string keyword(std::string_view text) {
  // Cutting comes before trimming, so blanks inside the first 80 characters count towards the
  // width.
  std::string s(text.substr(0, std::min(text.size(), kTextWidth)));
  UPCASE(s);
  return std::string(trimmed(s));
}

// Unknown is a normal outcome, not a read failure: the value is then left unset and reading goes
// on.
enum class Unit { Energy, Volume, DeltaPrice, Unknown };

// Accepts the full word or its single letter, after the same cutting and upper-casing as penalty
// names; "e" and "straff/energi" both give Energy.
Unit unit_of(std::string_view unit) {
  const std::string u = keyword(unit);
  if (u == "STRAFF/ENERGI" || u == "E") return Unit::Energy;
  if (u == "STRAFF/VOLUM" || u == "V") return Unit::Volume;
  if (u == "DELTAPRIS" || u == "D") return Unit::DeltaPrice;
  return Unit::Unknown;
}

void unknown_unit_message(std::string_view unit) {
  say(" Ukjent enhet for straffeverdi i straff.CPAR: " + fixed_width(unit, kTextWidth));
}

// Highest element of the price table for one week (the second index).
float highest_price(const PArray<float, 4>& table, int week, int count1, int count2, int count3) {
  // Starts at the lowest finite float so that negative prices can win. This is also the result
  // when the table has no storage, the week is outside it or the clipped ranges are empty.
  float best = -std::numeric_limits<float>::max();
  if (!table.has_storage() || week < table.lower(2) || week > table.upper(2)) return best;
  // Each count is clipped to the bounds of its dimension: a count of 10 on a dimension 1..7 visits
  // 1..7. Dimension 2 is the week and was checked above.
  const int i1 = std::max(1, table.lower(1)), i2 = std::min(count1, table.upper(1));
  const int j1 = std::max(1, table.lower(3)), j2 = std::min(count2, table.upper(3));
  const int k1 = std::max(1, table.lower(4)), k2 = std::min(count3, table.upper(4));
  for (int k = k1; k <= k2; ++k) {
    for (int j = j1; j <= j2; ++j) {
      for (int i = i1; i <= i2; ++i) best = std::max(best, table(i, week, j, k));
    }
  }
  return best;
}

// The status of a line whose penalty the stage LPs cannot take.
constexpr int kUgyldigStraff = -77;

// A penalty is finite and below 1e20 in magnitude; otherwise a line names
// the file, the penalty and its value.
bool straff_tillatt(std::string_view name, float value, int line) {
  // The limit itself is refused: 9.9e19 passes, 1e20 and NaN do not. The test sees the number as
  // read, before a DeltaPrice value has the highest price added.
  if (std::isfinite(value) && std::fabs(value) < 1e20F) return true;
  say(" " + std::string(kPenaltyFile) + ", line " + std::to_string(line) + ": the penalty " + keyword(name) +
      " is " + format_e(value, 10, 2) + "; a penalty must be finite and below 1e20 in magnitude");
  return false;
}

// One standard-value line (name, value, unit) read and applied to every
// week of `weeks` (weeks[0] is first_week) up to last_week; the read status.
int read_standard_line(ListReader& reader, std::span<Ukestraff> weeks, int first_week, int last_week) {
  // Returns 0, the reader's own status or kUgyldigStraff. An unknown name or unit still gives 0,
  // because it is only reported.
  std::string name;
  std::string unit;
  float value = 0.0f;
  const int st = reader.read(name, value, unit);
  if (st != 0) return st;
  if (!straff_tillatt(name, value, reader.line_number())) return kUgyldigStraff;
  // The week range also stops at the end of the span: first week 10, five records and last week 20
  // give weeks 10 to 14.
  const int last = std::min(last_week, first_week + static_cast<int>(weeks.size()) - 1);
  for (int w = first_week; w <= last; ++w) {
    Ukestraff& record = weeks[static_cast<std::size_t>(w - first_week)];
    // The name is looked up again for each week because the list belongs to that week's record.
    // Passing first_week lets an unknown name or unit be reported once rather than for every week.
    Straffliste* list = FinnStraff(name, record, w, first_week);
    if (list != nullptr) SettStraffenhet(value, unit, *list, record.makspris, w, first_week);
  }
  return 0;
}

// Reading of one file.
class PenaltyReader {
 public:
  PenaltyReader(int unit, std::span<Ukestraff> weeks, int first, int last, bool master)
      : unit_(unit),
        reader_(unit_lines(unit), kPenaltyFile),
        weeks_(weeks),
        first_(first),
        last_(std::min(last, first + static_cast<int>(weeks.size()) - 1)),
        master_(master) {}

  // Reads the whole file; status 0 or 1.
  int run(std::span<const std::int32_t> module_numbers) {
    // The file starts with a count n and n standard lines. Module blocks follow until the end: a
    // module number, a group count m, then m groups. Standard lines are applied first, so special
    // values override them. A count of zero or less skips its loop.
    std::int32_t n = 0;
    if (!read_or_fail(reader_.read(n), " Manglende verdi ved lesing av antall standarverdier fra straff.CPAR",
                      " Feil ved lesing av antall standarverdier fra straff.CPAR")) {
      return kStraffFeil;
    }
    for (std::int32_t line = 1; line <= n; ++line) {
      if (!read_or_fail(read_standard_line(reader_, weeks_, first_, last_),
                        " Manglende verdi ved lesing av standardverdier fra straff.CPAR",
                        " Feil ved lesing av standardverdier fra straff.CPAR")) {
        return kStraffFeil;
      }
    }

    for (;;) {
      std::int32_t number = 0;
      const int st = reader_.read(number);
      // Only here is the end of the file a normal finish; running out anywhere else is an error.
      if (st == kIoEnd) return kStraffOk;
      if (st != 0) {
        master_say(" Feil ved lesing av modulnummer fra straff.CPAR");
        master_say(" (" + reader_.message() + ")");
        return error_end();
      }
      int index = -1;
      for (std::size_t i = 0; i < module_numbers.size(); ++i) {
        if (module_numbers[i] == number) {
          // The index is the 1-based position in module_numbers, matching the penalty lists: with
          // numbers 12 and 7, module 7 gets index 2. The first match wins.
          index = static_cast<int>(i) + 1;
          break;
        }
      }
      // An unknown module does not stop the run. Its groups must still be read, otherwise their
      // lines would be taken for the next module number.
      if (index < 0) master_say(" Ugyldig modulnummer i straff.CPAR: " + std::to_string(number));

      std::int32_t m = 0;
      const std::string about = " for modul " + std::to_string(number) + " fra straff.CPAR";
      if (!read_or_fail(reader_.read(m), " Manglende verdi ved lesing av antall spesialverdier" + about,
                        " Feil ved lesing av antall spesialverdier" + about)) {
        return kStraffFeil;
      }
      for (std::int32_t g = 1; g <= m; ++g) {
        if (!LesSpesialstraff(index, number)) return kStraffFeil;
      }
    }
  }

 private:
  // No bounds check: w must lie in first_..last_, which the clipping in LesSpesialstraff ensures.
  Ukestraff& week(int w) { return weeks_[static_cast<std::size_t>(w - first_)]; }

  void master_say(const std::string& line) {
    if (master_) say(line);
  }

  // False (after the message on the master and the error end) when the read
  // did not give its values.
  bool read_or_fail(int st, const std::string& at_end, const std::string& on_error) {
    if (st == 0) return true;
    // straff_tillatt has already named the line and value, so the read messages are skipped.
    if (st == kUgyldigStraff) {
      error_end();
      return false;
    }
    master_say(st == kIoEnd ? at_end : on_error);
    master_say(" (" + reader_.message() + ")");
    error_end();
    return false;
  }

  int error_end() {
    (void)CLOSE_UNIT(unit_);
    // Tells LesStraffCPAR that the unit is already closed, so that it is not closed twice.
    closed_ = true;
    say("");
    say(" --- Lesing av straff.CPAR avsluttes ---");
    PAUSE_LINES(2);
    return kStraffFeil;
  }

  // One group of special values of a module (index -1: not in the model, the
  // group is read and ignored). False after an error end.
  bool LesSpesialstraff(int index, std::int32_t number) {
    const std::string about = " for modul " + std::to_string(number) + " fra straff.CPAR";
    const std::string at_end = " Manglende verdi ved lesing av spesialverdier" + about;
    const std::string on_error = " Feil ved lesing av spesialverdier" + about;
    std::string name;
    std::string unit;
    // A group is a name and unit, a count p, then p lines of start week, end week and value.
    if (!read_or_fail(reader_.read(name, unit), at_end, on_error)) return false;
    std::int32_t p = 0;
    if (!read_or_fail(reader_.read(p), at_end, on_error)) return false;
    for (std::int32_t r = 1; r <= p; ++r) {
      std::int32_t s = 0;
      std::int32_t e = 0;
      float value = 0.0f;
      if (!read_or_fail(reader_.read(s, e, value), at_end, on_error)) return false;
      // Checked before the module index, so a bad penalty stops the reading even for a module that
      // is otherwise ignored.
      if (!straff_tillatt(name, value, reader_.line_number())) {
        error_end();
        return false;
      }
      if (index < 0) continue;
      // Equal weeks are allowed and mean a single week.
      if (e < s) {
        say(" Feil ved innlesning av straffeverdier for modul " + std::to_string(number) + " fra straff.CPAR");
        // A hex escape runs on through any following hex digits, so the character after each one
        // must not be 0-9 or a-f.
        say(" Sluttuke m\xe5 v\xe6re st\xf8rre enn startuke (" + std::to_string(s) + " vs " + std::to_string(e) + ")");
        master_say(on_error);
        master_say(" (" + std::string(kPenaltyFile) + ": line " + std::to_string(reader_.line_number()) + ")");
        error_end();
        return false;
      }
      // Weeks 1 to 52 with a model range of 10 to 20 set only 10 to 20; an interval wholly outside
      // sets nothing. Passing `from` as the first week gives one message for an unknown name or
      // unit even when the interval starts late.
      const int from = std::max(s, first_);
      const int to = std::min(e, last_);
      for (int w = from; w <= to; ++w) {
        Ukestraff& record = week(w);
        Straffliste* list = FinnStraff(name, record, w, from);
        // The name is the same for every week, so an unknown one ends the loop, while a list that
        // is unallocated or too short skips just that week.
        if (list == nullptr) break;
        if (!list->allocated() || index > list->size()) continue;
        (void)SettStraffpost(value, unit, (*list)(index), record.makspris, w, from);
      }
    }
    return true;
  }

 public:
  bool closed() const { return closed_; }

 private:
  int unit_;
  ListReader reader_;
  // A view of the caller's records, which must outlive the reader; element 0 is week first_.
  std::span<Ukestraff> weeks_;
  int first_;
  int last_;
  bool master_;
  bool closed_ = false;
};

}  // namespace

// The returned pointer refers into `record` and is null for an unknown name. The key is
// upper-cased but kStraffnavn is compared as it stands, so its entries must be upper case to
// match.
Straffliste* FinnStraff(std::string_view name, Ukestraff& record, int week, int first_week) {
  const std::string key = keyword(name);
  for (int k = 0; k < kAntallStraffarter; ++k) {
    if (key == kStraffnavn[static_cast<std::size_t>(k)]) return &record.straff[static_cast<std::size_t>(k)];
  }
  if (week == first_week) say(" Ukjent straffeverdi i straff.CPAR: " + fixed_width(name, kTextWidth));
  return nullptr;
}

bool SettStraffpost(float value, std::string_view unit, Straffpost& post, float highest_price,
                    int week, int first_week) {
  switch (unit_of(unit)) {
    case Unit::Energy:
      // The second value is -1 for an amount per energy and 0 for one per volume.
      post = {value, -1};
      return true;
    case Unit::Volume:
      post = {value, 0};
      return true;
    case Unit::DeltaPrice:
      // The price is added once, here: a highest price of 50 and a value of 5 store 55 as an
      // energy penalty.
      post = {highest_price + value, -1};
      return true;
    case Unit::Unknown:
      break;
  }
  if (week == first_week) unknown_unit_message(unit);
  return false;
}

void SettStraffenhet(float value, std::string_view unit, Straffliste& list, float highest_price,
                     int week, int first_week) {
  if (!list.allocated()) return;
  // The unit is tested once up front, so an unknown one leaves the whole list untouched and gives
  // one message instead of one per module.
  if (unit_of(unit) == Unit::Unknown) {
    if (week == first_week) unknown_unit_message(unit);
    return;
  }
  // Week 0 against first week 1 keeps SettStraffpost from printing.
  for (int m = 1; m <= list.size(); ++m) (void)SettStraffpost(value, unit, list(m), highest_price, 0, 1);
}

// Handles a single standard line and leaves the unit open for the caller to close.
int LesStandardstraff(int unit, std::span<Ukestraff> weeks, int first_week, int last_week) {
  ListReader reader(unit_lines(unit), unit_name(unit));
  return read_standard_line(reader, weeks, first_week, last_week);
}

void LesStraffCPAR(std::span<Ukestraff> weeks, int first_week, int last_week, int module_count,
                   int price_count, const PArray<float, 4>& price_table, int count1, int count2,
                   int count3, std::span<const std::int32_t> module_numbers, bool master, int& status) {
  status = kStraffOk;
  const int last = std::min(last_week, first_week + static_cast<int>(weeks.size()) - 1);
  // The highest prices must be in place before reading, since DeltaPrice values build on them.
  // They are set even when there is no file; with no prices, makspris keeps the caller's values.
  if (price_count > 0) {
    for (int w = first_week; w <= last; ++w) {
      weeks[static_cast<std::size_t>(w - first_week)].makspris =
          highest_price(price_table, w, count1, count2, count3);
    }
  }

  const int unit = FREE_UNIT();
  // A file that cannot be opened is not an error: status stays kStraffOk and the penalties are
  // unchanged.
  if (opeseq(unit, kPenaltyFile, "OLD", "READ") != 0) {
    if (master) say(" Opprinnelige straffeverdier brukes");
    return;
  }
  PenaltyReader reader(unit, weeks, first_week, last_week, master);
  // A negative module_count becomes 0 before the cast, which would otherwise turn it into a huge
  // size; the span length is the other limit, as first() requires.
  const std::size_t modules =
      std::min(module_numbers.size(), static_cast<std::size_t>(std::max(module_count, 0)));
  status = reader.run(module_numbers.first(modules));
  if (!reader.closed()) (void)CLOSE_UNIT(unit);
}

}  // namespace vardolin
