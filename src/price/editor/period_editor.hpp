// The interactive load-period editor: changes the load period of each hour
// of a weekday, adds, renames and deletes load periods, lists them, and on
// request writes PRISAVSNITT.DATA. Works at the console through the terminal
// input layer.
#pragma once

#include "series/periods/prisavsnitt.hpp"

#include <cstdint>
#include <span>

namespace vardolin {

// Statuses of the editor's sub-commands: done, left with the escape answer
// (nothing applied), left with EXIT (the editor ends without writing).
inline constexpr int kEditDone = 0;
inline constexpr int kEditEscape = 1;
inline constexpr int kEditExit = 2;

// The editor's menu loop over the caller's definition (changed in place).
// AVSLUTT writes PRISAVSNITT.DATA (under a temporary name renamed over the
// old file) and returns the writer's status; EXIT, an escape at the menu or
// the end of standard input leave without writing and return 0.
[[nodiscard]] int RedigerPrisavsnitt(Prisavsnitt& definition);

// Prints the weekday x hour map and the list of load periods.
void VisUkefordeling(const Prisavsnitt& definition);
// Prints number, name and hours of every load period.
void VisAkkPrisavsnitt(const Prisavsnitt& definition);
// Prints number, name and hours of every sequential period.
void VisSekvPrisavsnitt(const Prisavsnitt& definition);

// Asks the period (1..NPENM) of hours 1..n in turn into periods[0..n-1]:
// an empty answer keeps the value, "-" steps back one hour (and ends the
// entry at hour 1), a help answer explains and asks again. Returns
// kEditDone after hour n (or a step back from hour 1), kEditEscape or
// kEditExit when left that way (the array then holds the answers so far).
[[nodiscard]] int EndreDognPrisavsnitt(const Prisavsnitt& definition, std::int32_t n, std::span<std::int32_t> periods);

// Command NY: a new last period with a name asked for and 0 hours; refused
// with a message at 168 periods. Returns a kEdit status.
[[nodiscard]] int NyttPrisavsnitt(Prisavsnitt& definition);
// Command NAVN: a new name for a period asked for. Returns a kEdit status.
[[nodiscard]] int NyttNavnPrisavsnitt(Prisavsnitt& definition);
// Command SLETT: deletes a period asked for; its hours go to period 1 and
// the later periods move down by one. NTIMEN is not recounted. Returns a
// kEdit status.
[[nodiscard]] int SlettPrisavsnitt(Prisavsnitt& definition);

// NTIMEN reallocated at NPENM entries and counted over weekdays d..7 only
// (nothing counted when d > 7).
void TellTimerFraDag(std::int32_t first_day, Prisavsnitt& definition);

// The listing order of n items in k columns: position i (row by row, k a
// row) gets the item that lies there when the items fill the columns one
// after the other, the first n mod k columns one item longer. order holds at
// least n entries; item numbers are 1-based.
void KolonneRekkefolge(std::int32_t n, std::int32_t k, std::span<std::int32_t> order);

}  // namespace vardolin
