// Readers of the start-up cost and reserve side files of the one-reservoir
// area data, read from the current directory: "startkostnader.dat" (start-up
// costs per sub-area and market step), "Reservekrav.csv" (reserve
// requirements) and "styreparametre-startkost.dat" (control parameters of
// the start-up cost simulation), and the merging of a run of days into one
// block of the hourly load-period map. No step of a run calls them yet.
//
// Every reader holds its lists to the capacity the caller gives: a file that
// asks for more entries, groups or values than that is refused with status
// 1 and a message naming the file, as is any field that cannot be read.
// Messages go to standard output.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/arrays/parray.hpp"

namespace vardolin {

inline constexpr std::string_view kStartkostnaderFil = "startkostnader.dat";
inline constexpr std::string_view kReservekravFil = "Reservekrav.csv";
inline constexpr std::string_view kStyreparametreFil = "styreparametre-startkost.dat";
inline constexpr std::int32_t kTimerPerUke = 168;

// A sub-area of the area data as the start-up cost reader sees it: its name
// and the step numbers of its market objects in their order (Norwegian:
// sub-area steps).
struct Delomraadetrinn {
  std::string navn;
  std::vector<std::int32_t> trinn;
};

// The entries of startkostnader.dat (Norwegian: start-cost list). Entry k
// is element k - 1 of every list; `antall` entries are in use (the lists
// hold at least one element after a read).
struct Startkostliste {
  std::int32_t antall = 0;
  std::vector<std::int32_t> Delomraade;    // sub-area number (1-based index of the set)
  std::vector<std::int32_t> Trinn;         // step number as read
  std::vector<std::int32_t> Trinnposisjon;  // position of the step among its sub-area's steps
  std::vector<float> Verdi1, Verdi2, Verdi3;
  std::vector<bool> Gjelder;               // the entry's start-up cost applies (file value 1)
};

// Reads startkostnader.dat: N, then N lines of sub-area, step, three reals
// and the applies value. N < 1 gives lists of one element, antall 0 and
// status 0. `verditabell` is cleared to 0. Each entry's step is found among
// its sub-area's steps. Status: the open status (message "Feil ved åpning
// av fila: "), 1 for an unreadable N or line (message "Feil ved lesing fra
// fila: "), for N above `maks_poster`, for a sub-area and step given twice
// (the composition message with both entry numbers) and for a step (or
// sub-area) not found; on success "Simulerer med startkostnader" is shown.
// With `skriv` N is printed.
[[nodiscard]] int LesStartkostnaderDat(std::span<const Delomraadetrinn> delomrader, PArray<float, 3>& verditabell,
                                       bool skriv, std::int32_t maks_poster, Startkostliste& ut);

// Reads startkostnader.dat like LesStartkostnaderDat (sub-area and step of
// each line only) and sets merket(sub-area) true for every sub-area with an
// entry (sub-areas outside the list are passed over). Same open and read
// failures and capacity check.
[[nodiscard]] int MerkStartkostOmraader(std::int32_t maks_poster, std::vector<bool>& merket);

// The control parameters of the start-up cost simulation (Norwegian:
// control parameters), six whole numbers.
struct Styreparametre {
  bool BrukStartkost = false;  // line 1 at least 1
  std::int32_t Verdi2 = 0;     // line 2 as read
  bool Timevindu = false;      // line 3 at least 1
  std::int32_t Fratime = 0;    // first hour of the window (line 4)
  std::int32_t Tiltime = 0;    // last hour: line 4 + 24 x line 5 - 1
  std::int32_t Verdi6 = 0;     // line 6, or the caller's default
};

// Reads styreparametre-startkost.dat into `rec` (which starts from its
// defaults). A missing file: start-up costs off, status 0 ("Simulerer uten
// startkostnader" shown when a == b). Line 1 below 1 ends the reading with
// costs off. A line 1..5 that is missing or cannot be read: status 1
// ("Feil ved lesing fra fila: " shown when a == b). Line 6 missing: the
// default `standard6`; unreadable: status 1 without a message.
[[nodiscard]] int LesStyreparametreStartkost(std::int32_t standard6, std::int32_t a, std::int32_t b,
                                             Styreparametre& rec);

// The reserve requirements of Reservekrav.csv (Norwegian: reserve
// requirement).
struct Reservekrav {
  bool Bruk = false;
  std::int32_t AntGrupper = 0;
  std::int32_t Forsteuke = 0;
  std::int32_t Sisteuke = 0;
  std::int32_t StorsteGruppe = 0;  // largest group identifier
  std::vector<std::int32_t> Grupper;
  std::vector<std::vector<float>> Krav;  // per week Forsteuke..Sisteuke: the values of its line
};

// Reads Reservekrav.csv with the run's separators: G, first and last week;
// G group identifiers, one per line; then one line per week of the file's
// range, a count and that many values. A missing file switches the
// requirements off (message on the master), status 0. Status 900 when the
// run's weeks [forste_uke, siste_uke] are not covered (message on the
// master); status 1 for G above maks_grupper, a count above maks_verdier
// or below 0, a week range of more than 5200 weeks, a missing line or a
// field that cannot be read (each with its message naming the file). On
// any failure the requirements are off.
[[nodiscard]] int LesReservekrav(std::int32_t forste_uke, std::int32_t siste_uke, bool master,
                                 std::int32_t maks_grupper, std::int32_t maks_verdier, Reservekrav& rec);

// Merges days forste_dag .. forste_dag + antall_dager - 1 of the week's
// hour-to-period map `timekart` (168 hours) into one block: every hour of
// the merged days takes the period of the first merged day at the same hour
// of day, and the periods are then renumbered 1, 2, ... in their old order
// so that no number is left unused. Status 1 with its message when the
// accumulation covers fewer than 2 days or runs past the week, when the map
// does not hold 168 hours, or when the days differ in their pattern of
// periods; `nytt` (168 hours) is then left alone.
[[nodiscard]] int AkkumulerStartkostPrisavsnitt(std::span<const std::int32_t> timekart, std::int32_t forste_dag,
                                                std::int32_t antall_dager, std::span<std::int32_t> nytt);

}  // namespace vardolin
