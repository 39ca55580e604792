// Penalty costs of the stage problems and the reader of the optional penalty
// file "straff.CPAR".
//
// The week penalty record Ukestraff holds, for one week of the run, nine
// per-module penalty lists (flood spill, bypass, reservoir limits, control
// buffer, minimum flows) and the week's highest price. The model assembly
// creates and fills the records with standard penalties
// (assembly/period/week_penalties.hpp); LesStraffCPAR then overrides them
// from the file. The record is declared here, beside its reader, because the
// parameter layer lies below the model assembly.
//
// "straff.CPAR", list-directed (every read on a new line, values separated
// by commas or blanks, texts up to 80 characters, quoted when they hold a
// slash, comma or blank):
//   N
//   N lines: penalty name, value, unit
//   then per module until the end of the file:
//     module number
//     M
//     M groups: penalty name, unit / P / P lines: first week, last week, value
// Units (any case): 'STRAFF/ENERGI' or E (value, energy flag), 'STRAFF/VOLUM'
// or V (value, no flag), DELTAPRIS or D (the week's highest price plus the
// value, energy flag).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/arrays/parray.hpp"

namespace vardolin {

// One penalty of one module in one week: value and energy flag (-1 true:
// the stage problem multiplies the value by the module's energy factor).
struct Straffpost {
  float verdi = 0.0f;
  std::int32_t energi = -1;
};

// The nine penalty kinds in record order.
enum class Straffart : int {
  CFLOMFRAM = 0,
  CFLOMBAK,
  CFORBFRAM,
  CFORBBAK,
  CMAMAX,
  CMAMIN,
  CSTYRBUF,
  CQMIN,
  CQFOMIN,
};
inline constexpr int kAntallStraffarter = 9;
inline constexpr std::array<std::string_view, kAntallStraffarter> kStraffnavn = {
    "CFLOMFRAM", "CFLOMBAK", "CFORBFRAM", "CFORBBAK", "CMAMAX",
    "CMAMIN",    "CSTYRBUF", "CQMIN",     "CQFOMIN"};

// Penalty list of one kind in one week: one element per module (1-based, in
// the model's module order); a list without storage stands for a kind the
// model does not use.
class Straffliste {
 public:
  bool allocated() const { return allocated_; }
  int size() const { return static_cast<int>(items_.size()); }
  // Gives the list storage for n modules (none when n < 1), every element
  // (0.0, energy flag).
  void allocate(int n) {
    items_.assign(static_cast<std::size_t>(n < 0 ? 0 : n), Straffpost{});
    allocated_ = true;
  }
  void release() {
    items_.clear();
    items_.shrink_to_fit();
    allocated_ = false;
  }
  Straffpost& operator()(int module) { return items_[static_cast<std::size_t>(module - 1)]; }
  const Straffpost& operator()(int module) const { return items_[static_cast<std::size_t>(module - 1)]; }

 private:
  bool allocated_ = false;
  std::vector<Straffpost> items_;
};

// Week penalty record, one per week of the run.
struct Ukestraff {
  std::array<Straffliste, kAntallStraffarter> straff;  // by Straffart
  float ukeverdi = 1.0e20f;   // a further real of the assembly, not used here
  float makspris = 1.0e20f;   // the week's highest price
  Straffliste& operator[](Straffart kind) { return straff[static_cast<std::size_t>(kind)]; }
  const Straffliste& operator[](Straffart kind) const { return straff[static_cast<std::size_t>(kind)]; }
};

// Status of LesStraffCPAR.
inline constexpr int kStraffOk = 0;
inline constexpr int kStraffFeil = 1;

// Reads "straff.CPAR" of the working directory into the week records.
//   weeks: the records of first_week .. last_week (weeks[0] is first_week;
//     a shorter span limits the weeks that are touched);
//   module_numbers: the modules' numbers in model order (index = position,
//     1-based);
//   price_count > 0: each week's highest price is first set to the largest
//     price_table(i, week, j, k) for i = 1..count1, j = 1..count2,
//     k = 1..count3 (within the table's bounds); a week without elements
//     gets -3.4028235e38;
//   master: most messages are shown only there.
// status 0 (also when the file is missing: " Opprinnelige straffeverdier
// brukes" on the master) or 1 when the file is faulty; the error end is
// shown and paused on by every process and what was applied before stays.
// The run driver ends the run on status 1.
void LesStraffCPAR(std::span<Ukestraff> weeks, int first_week, int last_week, int module_count,
                   int price_count, const PArray<float, 4>& price_table, int count1, int count2,
                   int count3, std::span<const std::int32_t> module_numbers, bool master, int& status);

// Reads one standard-value line (penalty name, value, unit; list-directed,
// starting on the next line of the open sequential unit) and applies it to
// every module of every week, as the standard lines of "straff.CPAR" are
// applied: weeks[0] is first_week; weeks beyond last_week or beyond the
// span are not touched; an unknown name or unit is shown once (at the first
// week) and changes nothing. Returns 0, or the read status (kIoEnd at the
// end of the file, another non-zero value for a line that cannot be read),
// in which case nothing is applied.
[[nodiscard]] int LesStandardstraff(int unit, std::span<Ukestraff> weeks, int first_week, int last_week);

// The list of the named kind (upper-cased, up to 80 characters) in the
// record, or nullptr for a name that is none of the nine; then, when week
// equals first_week, "Ukjent straffeverdi i straff.CPAR: " and the name are
// shown.
Straffliste* FinnStraff(std::string_view name, Ukestraff& record, int week, int first_week);

// Sets every element of the list by the unit (upper-cased): nothing for a
// list without storage; an unknown unit leaves the list as it was and, when
// week equals first_week, shows "Ukjent enhet for straffeverdi i
// straff.CPAR: " and the unit.
void SettStraffenhet(float value, std::string_view unit, Straffliste& list, float highest_price,
                     int week, int first_week);

// One element by the unit table; false for an unknown unit (shown when the
// two week arguments are equal).
bool SettStraffpost(float value, std::string_view unit, Straffpost& post, float highest_price,
                    int week, int first_week);

}  // namespace vardolin
