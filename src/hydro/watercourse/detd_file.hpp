// Reading and writing the watercourse description file (default extension
// "DETD") into and from the watercourse records (watercourse.hpp).
//
// The file is a versioned list-directed text (versions 0 to 100): a head
// line (system name, "TOTAL"/"EGET", version, time of storing), a count line,
// one block per module (module line, volume and discharge lines, reference
// curve, unregulated inflow, PQ curves, topology, coupling, restriction
// blocks ending with the head 11, 0, 0) and one block per pump. The version
// decides which lines and items are present; the line layouts the writer
// uses and the messages of both sides are in detd_tables.hpp and
// detd_file.cpp.
//
// Messages go to the console, each as a block of lines framed by two empty
// lines.
#pragma once

#include "hydro/watercourse/watercourse.hpp"
#include "util/format/format.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// Most points the reader takes for one week curve (the rest of the line is
// ignored) and most points of any other curve it accepts.
inline constexpr std::int32_t kDetdMaksUkepunkter = 250;
inline constexpr std::int32_t kDetdMaksKurvepunkter = 10000;
// Most modules and pumps a count line may state.
inline constexpr std::int32_t kDetdMaksAntall = 99999;

// Reads the watercourse file `filnavn` (extension "DETD" added when it has
// none) into `vassdrag`, placing its modules after `moduler_holdt` and its
// pumps after `pumper_holdt` held ones (the watercourse description reading
// passes 0 and 0, so each read replaces the contents). The file is opened
// read-only and closed on every return. Returns 0 on success; 1 after a
// message for a file that cannot be opened or a line that cannot be read
// (the records keep what was read up to there; the counts hold the file's
// numbers), for lists without room for the file's modules or pumps, and for
// a pump line read only in part. A file older than version 100 read with
// held modules is refused with the merge message, nothing read, return 0.
[[nodiscard]] int LesDetdVassdrag(std::string_view filnavn, Vassdrag& vassdrag, std::int32_t moduler_holdt,
                                  std::int32_t pumper_holdt);

// Reads the n points (end week, value) of a week curve in one list-directed
// read from `leser` into `kurve`: n is cut to `maks`; a single point becomes
// two, week 1 and week `uker` with its value; n <= 0 reads nothing and leaves
// the curve without points. feil becomes 0, or 1 when the read failed (the
// curve then keeps its old points).
void LesUkekurve(ListReader& leser, std::int32_t uker, std::int32_t maks, std::int32_t& n, Ukekurve& kurve,
                 int& feil);

// The same reading into two lists of the caller (each must hold at least
// max(min(n, maks), 2) entries); returns at once for n <= 0. Returns the read
// status (0 ok).
[[nodiscard]] int LesUkepunkter(ListReader& leser, std::span<float> verdier, std::span<std::int32_t> ukeliste,
                                std::int32_t& n, std::int32_t uker, std::int32_t maks);

// Gives the maximum-bypass curve two points, week 1 and week max(uker, 52),
// both with `verdi` (the curve is made anew).
void LagForbitappingskurve(std::unique_ptr<Ukekurve>& kurve, float verdi, std::int32_t uker);

// Writes the three receiver module numbers into text from position 2 on,
// each as five zero-filled digits and a comma, or "    0," for 0; the text
// grows to hold them. Returns the position after the last character written.
int FormaterTopologi(std::string& tekst, std::int32_t stasjon, std::int32_t forbi, std::int32_t flom);

// Writes `vassdrag` as a watercourse file `filnavn` (extension "DETD" added
// when it has none), its modules in the order of `rekkefolge` (module
// indices 1..AntModuler), leaving out modules and pumps whose module number
// is 0 or less. Before anything is written the topology is checked
// (update_discharge_strategy); on failure the two lines "ERROR: Inconsistent
// module data." and " Cannot write to DETD file <name>" are printed and its
// status returned. A module with a coupling code outside 0, 100, 120, 130,
// 200, 300 or an order entry outside 1..AntModuler refuses the write with a
// message (status 1). The file is written under a temporary name in the
// same folder and renamed over `filnavn` only when every line was written:
// after any failure (message on the console) the status is non-zero and an
// old file of that name is untouched. Curves are written as held. Writing
// converts the module, gauge, station and pump names in the records to
// ISO 8859-1 letters.
[[nodiscard]] int SkrivDetdVassdrag(std::string_view filnavn, Vassdrag& vassdrag,
                                    std::span<const std::int32_t> rekkefolge);

// Sorts the watercourse topology and checks it: every positive receiver of
// station discharge, bypass and spill, and every positive connection and
// reservoir of a pump, names a module of the watercourse (module numbers
// from Versjon 100, internal numbers below), and the links have no cycle.
// On success returns 0 and, when `rekkefolge` is given, fills it with the
// module indices upstream before downstream (ties in list order). On failure
// returns 1 after a message naming the module or pump. The reservoir curves
// are not rebuilt here.
[[nodiscard]] int update_discharge_strategy(const Vassdrag& vassdrag, std::vector<std::int32_t>* rekkefolge = nullptr);

}  // namespace vardolin
