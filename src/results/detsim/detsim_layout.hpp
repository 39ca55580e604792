// The detailed result files detsimres.h5, detsimres_ses.h5 and
// detsimres_syst.h5: their kinds and names, the layout state that the week
// collection and the series writers read (writer state, description cache),
// the creation of a file with its description group `result_description`,
// the close, and the index helper of the week block and its area sections.
//
// Owner of the state: this module. One writer state and one description
// cache per process, single-threaded; tests call reset_detsimres_layout().
#pragma once

#include "series/periods/prisavsnitt.hpp"
#include "util/arrays/parray.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// Slots of the three file kinds; 4 names no file.
inline constexpr int kDetsimSlotSimt = 1;
inline constexpr int kDetsimSlotSes = 2;
inline constexpr int kDetsimSlotSyst = 3;
inline constexpr int kDetsimSlotNone = 4;

// Status of a creation in which the result-file layer reported an error.
inline constexpr int kDetsimCreateFailed = 1000;

// Width of a kind text and of an entry of the file-name table.
inline constexpr std::size_t kDetsimKindWidth = 10;
inline constexpr std::size_t kDetsimFileNameWidth = 26;

// The slot of a kind text: "SIMT" 1, "SES" 2, "SYST" 3 (any case, trailing
// blanks ignored), anything else 4. Only the first 10 characters count.
[[nodiscard]] int detsimres_file_kind(std::string_view kind);

// The file name of a slot without its padding ("detsimres.h5", ...); empty
// for a slot outside 1..3.
[[nodiscard]] std::string_view detsimres_file_name(int slot);

// Positions inside one area section of the week block (N load periods, n
// modules of the area), 1-based within the section. The same layout is laid
// by the block builder and read by the week collection.
struct AreaSectionIndex {
  std::int32_t N = 0;  // load periods per week
  std::int32_t n = 0;  // modules of the area

  static constexpr std::int64_t totmag() { return 1; }
  static constexpr std::int64_t flosum() { return 2; }
  std::int64_t prsum(int j) const { return 2 + j; }
  std::int64_t forsum(int j) const { return 2 + std::int64_t{N} + j; }
  std::int64_t qpump(int j) const { return 2 + 2 * std::int64_t{N} + j; }
  std::int64_t elspump(int j) const { return 2 + 3 * std::int64_t{N} + j; }
  std::int64_t reservoir(int k) const { return module_base() + k; }
  std::int64_t spillage(int k) const { return module_base() + n + k; }
  std::int64_t inflow(int k) const { return module_base() + 2 * std::int64_t{n} + k; }
  std::int64_t production(int j, int k) const { return period_base() + std::int64_t{j - 1} * n + k; }
  std::int64_t draw_down(int j, int k) const { return production(j, k) + std::int64_t{N} * n; }
  std::int64_t bypass(int j, int k) const { return production(j, k) + 2 * std::int64_t{N} * n; }
  // Words of the section: 4N + 2 + (3N + 3) n.
  std::int64_t length() const { return 4 * std::int64_t{N} + 2 + (3 * std::int64_t{N} + 3) * n; }

 private:
  std::int64_t module_base() const { return 4 * std::int64_t{N} + 2; }
  std::int64_t period_base() const { return module_base() + 3 * std::int64_t{n}; }
};

// One set of the description cache: areas (or groups), their modules and,
// for set A, where each area's section begins in the week block.
struct DetsimresLayoutSet {
  std::int32_t areas = 0;                // number of areas
  std::int32_t modules = 0;              // total number of modules
  std::vector<std::int32_t> NMOD;        // modules per area, area a at a - 1
  std::vector<std::int32_t> first;       // first module of each area (1-based)
  std::vector<std::int32_t> offset;      // set A: section start in the block (1-based)
  std::int64_t block_length = 0;         // set A: words of the week block
};

// Description cache: set A serves slots 1 and 3, set B slot 2.
struct DetsimresDescriptionCache {
  DetsimresLayoutSet A;
  DetsimresLayoutSet B;
};

// The layout state of the file being written.
struct DetsimresWriterState {
  int slot = kDetsimSlotSimt;       // slot of the file being written
  bool area_layout = true;          // SIMT and SYST: one section per area
  std::int32_t process_number = 0;  // 0 for the process that writes the description
  std::int32_t process_count = 1;
  std::int32_t third = 0;           // stored, not used
  std::int32_t year_slots = 1;      // simulated years the buffers hold at a time
  std::vector<std::int32_t> week_counters;  // per simulated year, year y at y - 1
  std::int32_t JSTART = 0;
  std::int32_t JSLUTT = 0;
  std::int32_t NSIM = 0;
  std::int32_t NPENM = 0;
  std::int32_t generation = 0;  // raised by every creation: a new file
};

DetsimresWriterState& detsimres_writer_state();
DetsimresDescriptionCache& detsimres_description_cache();

// Weeks per write block of the series writer (W): 156 at start; creation
// sets it to JSLUTT - JSTART + 1; the model's set-up then sets it to 1.
std::int32_t& detsimres_week_count();

// The override of the block length that the week-count set-up uses in place
// of the command-line key HDF5_UKE: the switch, and its week count (156
// until set). No run sets them.
void detsimres_set_fixed_weeks_flag(bool on);
void detsimres_set_fixed_weeks(std::int32_t weeks);
bool detsimres_fixed_weeks_flag();
std::int32_t detsimres_fixed_weeks();

// Tests and a new run: writer state, cache, W and the override back to
// their start values.
void reset_detsimres_layout();

// Builds set A (selector 1 or 3) or set B (other selectors) of the cache from
// groups of modules: first(1) = 1, first(a+1) = first(a) + NMOD(a); set A
// also gets the section offsets (off(1) = 1, off(a+1) = off(a) + 4 NPENM + 2
// + (3 NPENM + 3) NMOD(a)) and the block length (0 without areas) and takes
// `total_modules` as given; set B takes the sum of the groups.
void detsimres_fill_layout_set(int selector, std::int32_t NPENM, std::span<const std::int32_t> NMOD,
                               std::int32_t total_modules);

// Stores the week window (and NSIM, NPENM when given) in the writer state;
// with the selector, group count, total modules and modules per group also
// given it builds the set of the cache as detsimres_fill_layout_set does.
// Nothing fails; a group list shorter than the group count is cut to it.
struct DetsimresGroups {
  int selector = 1;
  std::int32_t groups = 0;
  std::int32_t total_modules = 0;
  std::span<const std::int32_t> modules_per_group;
};
void detsimres_set_layout(std::int32_t first_week, std::int32_t last_week, std::optional<std::int32_t> NSIM = {},
                          std::optional<std::int32_t> NPENM = {}, std::optional<DetsimresGroups> groups = {});

// The optional second area list of a file (`AreaData_2`).
struct DetsimresAreaList2 {
  std::int32_t rows = 0;
  std::span<const std::int32_t> IVERK;
  std::span<const std::int32_t> NMOD;
  std::span<const std::int32_t> NPUMP;
  std::span<const std::string> OMRNAVN;
};

// What detsimres_create writes. Per-module arrays hold NMODSUM values, per
// area NUTV; the topology array is (NMODSUM, 3), first index fastest; IDPUMP
// holds 3 values per pump, the pumps of all areas. Optional parts are
// written only when given (empty spans / nullopt are "not given").
struct DetsimresDescription {
  std::int32_t NUTV = 0;
  std::int32_t NMODSUM = 0;
  std::int32_t JSTART = 0;
  std::int32_t JSLUTT = 0;
  std::int32_t NPENM = 0;
  std::int32_t NSIM = 0;
  bool SERIE = false;
  std::span<const std::int32_t> NMOD;
  std::span<const std::int32_t> ModulNr;
  std::span<const float> Magma, PMAX, Startmag, Eierandel, Energiekv;
  std::span<const std::int32_t> topology;  // NMODSUM x 3, column after column
  std::span<const std::string> Modulnavn, Stasjonsnavn;
  std::span<const std::int32_t> IVERK;
  std::span<const std::int32_t> NPUMP;
  std::span<const std::int32_t> HIST;
  std::span<const std::int32_t> NTIMEN;
  std::span<const std::int32_t> IDPUMP;
  std::span<const std::string> OMRNAVN;
  std::string_view run_code;  // 20 characters
  std::int32_t process_number = 0;
  std::int32_t process_count = 1;
  std::int32_t third = 0;
  std::string_view kind = "SIMT";
  const Prisavsnitt* periods = nullptr;  // the run's load-period definition
  std::optional<DetsimresAreaList2> area_list_2;
  std::optional<std::int32_t> startday_indvv;
  std::span<const std::int32_t> JSLUTT_VASSDR;
  std::span<const std::int32_t> area_ID;
  std::span<const std::int32_t> watercourse_ID;
  std::optional<std::int32_t> startday;
};

// Creates the file of the kind in the working folder (an existing file is
// replaced) and, on process 0, writes its description; on every process it
// sets the writer state, the week counters (NSIM zeros), the cache and W =
// JSLUTT - JSTART + 1. Returns 0, or 1000 when the result-file layer
// reported an error in any step (every step is attempted; the file may be
// partly written). Refused with 1000 and nothing written or set: a kind
// other than the three, no area, a count below 0, a load-period definition
// missing or inconsistent with NPENM, or an array shorter than its count.
[[nodiscard]] int detsimres_create(const DetsimresDescription& d);

// Closes the file of the slot (pending tables written, every object of it
// closed). A slot outside 1..3 or a file not open: nothing happens.
void detsimres_close(int slot);

// Copies src (S W, N, Y) into dst (N, S W, Y), W = last - first + 1:
// dst(i, k, j) = src(k, i, j). Returns 0, or 1 with nothing copied when a
// span is shorter than the extents need or an extent is negative.
[[nodiscard]] int detsimres_transpose_block(std::int32_t N, std::int32_t S, std::int32_t first_week,
                                            std::int32_t last_week, std::int32_t Y, std::span<const float> src,
                                            std::span<float> dst);

}  // namespace vardolin
