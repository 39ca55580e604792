// Reading module of the detailed simulation results for reading programs:
// the block readers (description blocks 1, 2, 3, 6, 7 and 8 of the older
// sequential detailed file, now served from detsimres.h5, detsimres_ses.h5
// and detsimres_syst.h5), the file routines of the older direct-access
// family DetRes_nnn, the area selection OPDETLES, and the week readers
// LESDET, LESDETMAG, LESDETSTARTMAG and DETPERIODE.
//
// A nominal file name (60 characters in all callers) stands for a result
// set: it is never opened; its extension decides the file kind (1 SIMT
// detsimres.h5, 2 SES detsimres_ses.h5, 3 SYST detsimres_syst.h5, 4 none)
// and it is printed in reports. The data come from the readers of the
// detailed-results library (results/detsim/detsim_readers.hpp).
//
// Failure reports are formatted into a buffer of 40 lines of 1200
// characters, written to standard output with every text line led by one
// blank (letters in code-page mode 1), then a numbered message is sent
// through the message system. A failing reader sets its status to 1 and
// returns; nothing here stops the program.
//
// Owner of the state: this module (one-choice mode of OPDETLES, first-call
// values of the week readers, the last kind computed per reader, the
// message records). One per process, single-threaded; tests call
// reset_detresults().
#pragma once

#include "restrictions/curves/model_curves.hpp"
#include "util/arrays/parray.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// Lines and width of the error-report buffer.
inline constexpr int kDetresultReportLines = 40;
inline constexpr int kDetresultReportWidth = 1200;
// Width of the nominal detailed file name.
inline constexpr std::size_t kDetresultNameWidth = 60;
// Pre-selection code of OPDETLES that switches the one-choice mode on.
inline constexpr std::int32_t kOpdetlesOneChoice = -939;

// The kind of a nominal name: the extension is the text after the first
// "." up to the last non-blank character (the whole trimmed name when there
// is no dot; at most 20 characters kept). The extension "h5" (exactly)
// gives 3 when the four characters before the dot are "SYST", 2 when they
// are "_SES", else 1; any other extension gives detsimres_file_kind of it
// ("SIMT" 1, "SES" 2, "SYST" 3 in any case, else 4). Never fails.
[[nodiscard]] int detresult_name_kind(std::string_view name);
// The extension as the kind rule takes it (at most 20 characters).
[[nodiscard]] std::string detresult_name_extension(std::string_view name);

// The nominal head name: "DetRes_Head" completed by BUILD_FILENAME with the
// directory "DetSimRes" and `kind_text` as extension, cut or padded to 60.
[[nodiscard]] std::string detresult_head_name(std::string_view kind_text);

// ------------------------------------------------------- block readers

// What block 1 delivers, in reading order.
struct OpdetlesBlokk1 {
  std::int32_t JSTART = 0, JSLUTT = 0, NSIM = 0;
  std::int32_t NPENM = 0, NMODSUM = 0, NUTV = 0;
  PArray<std::int32_t, 1> NTIMEN;  // hours per load period, allocated by the read
  std::int32_t AntKurver = 0;      // number of reservoir curves
  bool SERIE = false;              // series simulation
  bool SES = false;                // the name's kind is SES
};

// One row of the block table: the block number, the routine text of its
// reports and the columns it reads in order (the reader itself is chosen by
// the block number inside the module).
struct OpdetlesBlokk {
  int block = 0;
  std::string_view routine;
  std::array<std::string_view, 3> columns;
};
// The six blocks (1, 2, 3, 6, 7, 8) in that order.
const std::array<OpdetlesBlokk, 6>& opdetles_blocks();

// Block 1: SimData of the name's kind. With `directory` given, it becomes
// the directory of every later detailed-result read of the run. status 0;
// 1 after the block-1 report and message 4011 when the file is missing or a
// read fails; 1 after the load-period report and message 4110 when the
// file's NPENM exceeds MPENM (equal is accepted).
void OPDETLES_BLOKK1(std::int32_t MPENM, std::string_view name, OpdetlesBlokk1& out, int& status,
                     std::optional<std::string_view> directory = std::nullopt);

// Block 2: AreaData of the name's kind for areas 1..NUTV (the spans hold at
// least NUTV values; names get NUTV texts of 20). status 0; 1 after the
// block-2 report when the read fails, the name has no detailed kind or a
// span is shorter than NUTV.
void OPDETLES_BLOKK2(std::string_view name, std::int32_t NUTV, std::span<std::int32_t> IVERK,
                     std::span<std::int32_t> NMOD, std::span<std::int32_t> NPUMP, std::vector<std::string>& names,
                     int& status);

// Blocks 3, 6, 7 and 8 read the file of the current kind (the one the last
// block-1 or block-2 read set). Every span holds at least the count's
// values (3 x count for 7 and 8); a shorter span or a failed read gives the
// block's report and status 1.
// Block 3: ModulNr, Magma, PMAX of `n` modules.
void OPDETLES_BLOKK3(std::string_view name, std::int32_t n, std::span<std::int32_t> ModulNr,
                     std::span<float> Magma, std::span<float> PMAX, int& status);
// Block 6: Startmag, Eierandel, Energiekv of `n` modules.
void OPDETLES_BLOKK6(std::string_view name, std::int32_t n, std::span<float> Startmag, std::span<float> Eierandel,
                     std::span<float> Energiekv, int& status);
// Block 7: TOPO1..3 of `n` modules, column after column (n rows, 3 columns).
void OPDETLES_BLOKK7(std::string_view name, std::int32_t n, std::span<std::int32_t> topology, int& status);
// Block 8: the pump table IDPUMP (3 x np). A stored table of another shape
// is reported by the pump reader and leaves the output as it was with
// status 0.
void OPDETLES_BLOKK8(std::string_view name, std::int32_t np, std::span<std::int32_t> pumps, int& status);

// The reservoir curves of the file the kind text names ("SIMT" 1, "SES" 2,
// anything else 3; it becomes the current kind) into one entry per module:
// every entry is first set to its initial state (no points, arrays
// released). status 0; 1 when a read failed. No report is written.
void LESDETKURVER(std::span<Magasinkurve> curves, std::string_view kind_text, int& status);

// Opens DetRes_nnn (nnn = file number with three digits) completed with the
// directory (`directory`, else "DetSimRes") and the extension, as an
// existing direct-access file for reading with records of `record_bytes`.
// A non-zero `unit` is closed first; `unit` receives the free unit taken.
// Returns opedir's status; 1 without opening for a file number outside
// 0..999 (which three digits cannot name).
[[nodiscard]] int AAPNEDETFIL(int& unit, int record_bytes, std::int32_t file_number, std::string_view extension,
                              std::optional<std::string_view> directory = std::nullopt);

// Whether detailed results can be read and which areas they have: reads
// the control file STYREFIL-PB027.YRK, then NUTV and the area numbers of
// the SIMT file into IVERK (as many as it holds; inverted into an index by
// the count reader). failed = true when the control file cannot be read or
// the detailed read fails.
void LESDETOMRAADER(std::span<std::int32_t> IVERK, std::int32_t& NUTV, bool& failed);

// The set-up step of the selection: reads the control file and splits the
// name into directory, bare name and extension, kept in the module only.
void DETFILOPPSETT(std::string_view name);

// ------------------------------------------------------- area selection

// Arguments of OPDETLES (one selection). Inputs: the name, MTOPO (module
// capacity), MVERK (area capacity), `all_areas` and `selection` (the
// pre-selection code). The rest are outputs sized by the routine.
struct OpdetlesValg {
  // in
  std::string name;         // nominal name
  std::int32_t MTOPO = 0;   // the program's capacity of modules
  std::int32_t MVERK = 0;   // the program's capacity of areas
  // in/out
  bool all_areas = false;   // true on return when all areas are selected
  std::int32_t selection = 0;  // in: pre-selection code; out: chosen area (NUTV for all)
  // out
  std::string area_name;    // name of the chosen area
  std::int32_t JSTART = 0, JSLUTT = 0, NSIM = 0, NPENM = 0;
  std::vector<std::int32_t> HIST, NTIMEN;
  std::int32_t module_count = 0;  // modules of the selection; -1 on escape
  std::vector<std::int32_t> ModulNr;
  std::vector<std::string> module_names, station_names;  // 20 each
  std::vector<float> Magma, PMAX, Eierandel, Energiekv;
  std::string run_code;     // 20
  std::vector<std::int32_t> IVERK, NMOD, NPUMP;  // per area
  std::vector<std::string> area_names;           // per area, 20 each
  PArray<std::int32_t, 2> topology;  // (MTOPO, 3), rows 1..module_count used
  PArray<std::int32_t, 2> pumps;     // (3, pumps of the selection)
  int read_status = 0;      // 0; non-zero: description or block 2 unreadable; 1: too many areas
  int capacity_status = 0;  // set to 1 by a failed module-capacity check, never cleared here
};

// Opens a detailed result set for a reading program: reads its description,
// lets the user choose one area (a watercourse of an SES file, a sub-area
// otherwise) or all of them on standard input, checks the choice against
// MTOPO and MVERK and hands out the modules and pumps of the choice (for
// all areas with module and pump references made global). Pre-selection
// codes: -939 one-choice mode for the rest of the run; other negative
// values clear all_areas; 1000 or more choose area code - 1000; 1..999
// choose that area for kinds other than SES outside the one-choice mode.
// A pre-selected area outside 1..NUTV gives read_status 1 (no report).
// Failures are reported as the routine's rules give them.
void OPDETLES(OpdetlesValg& v);

// ------------------------------------------------------- week readers

// The six module outputs of LESDET, indexed from element 0 for module 1
// of the first area read: reservoir, production, draw-down, bypass,
// spillage, inflow.
struct LesdetModuler {
  std::span<float> reservoir, production, draw_down, bypass, spillage, inflow;
};

// The arguments of LESDET that are handed on to the series reader.
struct LesdetArgs {
  std::int32_t week = 0;
  std::int32_t year = 0;        // simulated year (handed on)
  std::int32_t period = 0;      // load period
  std::int32_t MPENM = 0;
  std::int32_t area = 0;        // area index, or the number of areas when all
  bool all_areas = false;
  std::string kind_text = "SIMT";
  std::span<const std::int32_t> codes;  // requested series codes (handed on)
  std::optional<std::string_view> directory;
  bool override_periods = false;        // use period_count and hours below
  std::int32_t period_count = 0;
  std::int32_t hours = 0;               // the caller's hours of the load period
};

// The results of one week and load period for one area or summed over the
// areas 1..area. The first call (first_call true) reads blocks 1 and 2 and
// clears first_call; later calls return at once when status is non-zero
// on entry. The week must lie in JSTART..JSLUTT (else the week report,
// message 4114, status 1) and the load period at most NPENM (else the
// load-period report, message 4110, status 1). Reader failures come back
// in status without a report of their own. Module outputs too short for
// the modules asked for give status 1.
void LESDET(const LesdetArgs& a, bool& first_call, std::array<float, 6>& area_values, const LesdetModuler& mod,
            int& status);

// The reservoir contents of `values.size()` modules at `week` and simulated
// year for the series code (any case; only "MAG" reads). The first call
// reads blocks 1 and 2 of the SIMT head and checks week and load period as
// LESDET does; later calls only read.
void LESDETMAG(std::string_view code, std::int32_t week, std::int32_t year, std::int32_t period,
               std::int32_t MPENM, std::span<float> values, int& status);

// The start reservoirs of area `area` (values 1..NMOD(area)) or of all
// modules, from the set the name stands for. status 0; the block failures;
// 1 without a report when Startmag cannot be read, the area lies outside
// 1..NUTV or values is too short.
void LESDETSTARTMAG(std::string_view name, std::int32_t MPENM, bool all_areas, std::int32_t area,
                    std::span<float> values, int& status);

// One load period `e` of a week record of the older detailed file (n
// modules, NPENM periods): area part A (2 + 4 NPENM words), module part B
// (3n), module-per-period part C (3 n NPENM). share = NTIMEN(e) / 168.
// area = A(1), A(e + 3 NPENM + 2), A(2) share, A(e + NPENM + 2), A(e + 2),
// A(e + 2 NPENM + 2); module arrays (when n >= 1): B(1..n), the three
// period series of C for e, B(n+1..2n) share, B(2n+1..3n) share. Returns 0;
// 1 with nothing written when e lies outside 1..NPENM or a part or output
// is too short.
[[nodiscard]] int DETPERIODE(std::int32_t n, std::span<const float> A, std::span<const float> B,
                             std::span<const float> C, std::array<float, 6>& area, const LesdetModuler& mod,
                             std::int32_t e, std::int32_t NPENM, std::span<const std::int32_t> NTIMEN);
// The share of the last DETPERIODE call (0 before any).
float detperiode_share();

// Tests: the module state back to program start.
void reset_detresults();

}  // namespace vardolin
