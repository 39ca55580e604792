// DETSIMRES output layer: the shared writer state `DetsimresBuffer`, in which
// the watercourse is recorded area by area and each simulated week is
// assembled (the week record), and the calls the model makes on the master:
// NULLSTILLDET, OPDETSKRIV (one per area), SKDETHODE (creates the file),
// SKDETMAKURV (reservoir curves), LAGREDETUKE (one load period of one area)
// and SKDETUKE (turns the week record into a week block and hands it to the
// block writer). Also the index helper of the week record and the module's
// routines that no run calls.
//
// Statuses of this layer are logicals: true = failure.
// Owner of the state: this module, one DetsimresBuffer per process;
// NULLSTILLDET empties it for a run, tests call reset_detsimres_buffer().
#pragma once

#include "restrictions/curves/model_curves.hpp"
#include "results/detsim/detsim_layout.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// Limits of the writer state.
inline constexpr std::int32_t kDetsimMaxModules = 3000;   // MAXMOD, over all areas
inline constexpr std::int32_t kDetsimMaxPumps = 50;       // MAXPUM, over all areas
inline constexpr std::int32_t kDetsimMaxAreas = 85;       // MAXVERK, areas and area numbers
inline constexpr std::int32_t kDetsimMaxPeriods = 168;    // load periods per week
inline constexpr std::int64_t kDetsimMaxBlock = 1578290;  // MRES, words of the week block

// Positions in one area's part of the week record (K load periods, n
// modules), 1-based within the part: the weekly reservoir, five area arrays
// of K values (q = 1 spillage, 2 production, 3 bypass, 4 pumped energy, 5
// energy used for pumping) and six module arrays of K x n values (q = 1
// reservoir, 2 spillage, 3 inflow, 4 production, 5 draw-down, 6 bypass),
// load period j and module k at (j - 1) n + k within an array.
struct WeekRecordIndex {
  std::int32_t K = 0;
  std::int32_t n = 0;

  static constexpr std::int64_t area_reservoir() { return 1; }
  std::int64_t area_value(int q, int j) const { return 1 + std::int64_t{q - 1} * K + j; }
  std::int64_t module_value(int q, int j, int k) const {
    return 1 + 5 * std::int64_t{K} + std::int64_t{q - 1} * K * n + std::int64_t{j - 1} * n + k;
  }
  // Words of the part: 1 + 5K + 6Kn.
  std::int64_t length() const { return 1 + 5 * std::int64_t{K} + 6 * std::int64_t{K} * n; }
};

// DetsimresBuffer: the writer state (Norwegian names of the model's fields
// kept). Per-area vectors are indexed by recording order (area a at a - 1),
// per-module vectors by the module's number over all areas (k at k - 1);
// they are sized to what was recorded, the limits above are checks.
struct DetsimresBuffer {
  std::vector<std::string> module_names;   // 20 characters each
  std::vector<std::string> station_names;  // 20 characters each
  std::vector<std::string> area_names;     // first 20 characters
  std::vector<std::int32_t> area_module_counts;  // NMOD per area
  std::vector<std::int32_t> area_numbers;        // IVERK: number IV of each area
  std::vector<std::int32_t> module_numbers;
  std::vector<std::int64_t> block_positions;     // section start in the week block
  std::array<std::int32_t, kDetsimMaxAreas> record_slots{};  // by area number; -1 unrecorded
  std::vector<std::int32_t> area_pump_counts;
  std::vector<std::int32_t> pump_ids;            // IDPUMP: 3 per pump, all areas
  std::vector<std::int32_t> topology_store;      // 3 x NMODSUM, area by area
  std::vector<std::int32_t> first_modules;
  std::vector<std::int32_t> first_pumps;
  std::vector<float> Magma;
  std::vector<float> PMAX;
  std::vector<float> week_block;                 // LBLOKK words once the header is written
  std::vector<float> Energiekv;
  std::vector<float> Eierandel;
  bool header = false;
  std::vector<float> Startmag;
  std::vector<float> week_record;                // record-length words once the header is written
  std::vector<std::int64_t> record_positions;
  int character_factor = 0;
  int numeric_factor = 0;
  std::int64_t LBLOKK = 0;
  std::int32_t NMODSUM = 0;
  std::int32_t NPUMSUM = 0;
  std::int32_t curve_areas = 0;
  std::int32_t JSTART = 0;
  std::int32_t JSLUTT = 0;
  std::int32_t NPENM = 0;
  std::int32_t NUTV = 0;
  int unit = 0;
  int open_unit = 0;
  std::int64_t record_length = 0;
  // Not in the table of fields, but state of the same layer:
  std::int32_t recorded_periods = 0;              // NPENM the areas were recorded with
  std::vector<std::vector<Magasinkurve>> curve_store;  // per area, until written
  int block_writer_status = 0;                    // kept between SKDETUKE calls
  std::int32_t previous_year = 0;                 // or, for SES, the previous area
  bool make_dir = false;                          // the legacy opener creates the folder
};

DetsimresBuffer& detsimres_buffer();

// Tests: a fresh writer state (as at program start, before NULLSTILLDET).
void reset_detsimres_buffer();

// NULLSTILLDET: NUTV, LBLOKK, the record length, NMODSUM, NPUMSUM, the curve
// areas and the header flag to 0/false, every record slot to -1.
void NULLSTILLDET();

// One area as OPDETSKRIV receives it. Module arrays hold NMOD values; the
// topology table is (module dimension, 3), column after column; the pump
// identifiers are (3, NPUMP).
struct DetsimresAreaInput {
  std::int32_t IV = 0;
  std::int32_t NVERK = 0;
  std::string_view name;
  std::int32_t NMOD = 0;
  bool detailed = true;
  std::span<const std::int32_t> module_numbers;
  std::span<const std::string> module_names;
  std::span<const std::string> station_names;
  std::span<const float> Magma;
  std::span<const float> PMAX;
  std::int32_t NPUMP = 0;
  std::span<const float> Energiekv;
  std::span<const float> Eierandel;
  std::span<const std::int32_t> topology;
  std::span<const std::int32_t> pump_ids;
  std::int32_t module_dimension = 0;
  std::span<const float> Startmag;
  std::int32_t NPENM = 0;
};

// OPDETSKRIV: records one area. With `detailed` false nothing happens
// (false). Otherwise the area is counted and checked; a failed check writes
// the "For stor parameter i" lines and message 4110 (or, for a value below
// its least, message 4112) and returns true. Checks: IV above NVERK or
// outside 1..85, NMOD above the module dimension, NUTV above NVERK or 85,
// NPENM outside 1..168 or unlike the areas before, and after the counters
// are raised LBLOKK above 1,578,290, NMODSUM above 3000 and NPUMSUM above
// 50. Lists shorter than NMOD, NPUMP or the module dimension give true
// with one console line. Returns false when the area is recorded.
[[nodiscard]] bool OPDETSKRIV(const DetsimresAreaInput& area);

// The run's side of the file header.
struct DetsimresHeaderInput {
  std::int32_t first_week = 0;
  std::int32_t last_week = 0;
  std::int32_t NSIM = 0;
  std::span<const std::int32_t> HIST;
  std::int32_t NPENM = 0;
  std::span<const std::int32_t> NTIMEN;
  std::string_view run_code = "VK";
  std::string_view kind = "SIMT";
  bool own_share = false;
  bool series_simulation = false;
  const Prisavsnitt* periods = nullptr;
  std::optional<std::int32_t> process_number;
  std::optional<std::int32_t> unused;
  std::optional<std::int32_t> process_count;
  std::optional<std::int32_t> third;
  std::optional<DetsimresAreaList2> area_list_2;
  std::optional<std::int32_t> startday_indvv;
  std::span<const std::int32_t> JSLUTT_VASSDR;
  std::span<const std::int32_t> area_ID;
  std::span<const std::int32_t> watercourse_ID;
  std::optional<std::int32_t> startday;
};

// SKDETHODE: fixes the weeks and NPENM, fills the record slots, sets the
// header flag and has the file of the kind created with the recorded areas
// (detsimres_create). True after a failed creation (or an NPENM unlike the
// recorded areas'), with " Feil ved skriving p} DETSIMRES - fil", message
// 4012 ("DETSIMRES.SIMT") and ERMSG(0).
[[nodiscard]] bool SKDETHODE(const DetsimresHeaderInput& header);

// SKDETMAKURV: collects area IV's reservoir curves (the first NMOD of
// `curves`, module order) and, after the last recorded area, writes all of
// them (detsimres_write_curves) and frees the store. Before SKDETHODE: true,
// " OPDETSKRIV m} kalles f|r SKDETMAKURV" and message 4000. A failed curve
// write: true, " Feil ved skriving p} DETSIMRES - fil", message 4012
// ("DETSIMRES." + kind) and ERMSG(0). An unrecorded area or `detailed`
// false: nothing (false).
[[nodiscard]] bool SKDETMAKURV(std::int32_t IV, std::int32_t NVERK, std::int32_t NMOD, bool detailed,
                               std::span<const Magasinkurve> curves, std::string_view kind);

// The values of one load period of one area, in the units of the series.
struct DetsimresPeriodValues {
  float area_reservoir = 0;
  float area_pumped = 0;
  float area_spillage = 0;
  float area_bypass = 0;
  float area_production = 0;
  float area_pump_energy = 0;
  std::span<const float> reservoirs;
  std::span<const float> productions;
  std::span<const float> draw_downs;
  std::span<const float> bypasses;
  std::span<const float> spillages;
  std::span<const float> inflows;
};

// LAGREDETUKE: stores load period j of the area recorded under
// `area_number` (n modules) into the week record; the area reservoir only
// for j = NPENM. True with nothing written when the area number is outside
// 1..85 or not recorded (or before SKDETHODE), j lies outside 1..NPENM, n
// is not the area's module count, or a module array holds fewer than n
// values.
[[nodiscard]] bool LAGREDETUKE(std::int32_t area_number, std::int32_t n, std::int32_t j,
                               const DetsimresPeriodValues& values);

// SKDETUKE: builds the week block from the week record and hands it to
// detsimres_store_week_block with this layer's block-writer status (kept
// between calls). True after a refused or failed write (and for every later
// call), with " Feil ved skriving p} DETSIMRES - fil", message 4012
// ("DETSIMRES." + kind) and ERMSG; true without message for "SES" without
// an area. A change of simulated year (for SES, of area) closes an open
// sequential file. With `area` (recording number 1..NUTV) only that area's
// section is built; for "SES" it is built at the start of the block.
[[nodiscard]] bool SKDETUKE(std::int32_t week, std::int32_t year, std::string_view kind,
                            std::optional<std::int32_t> area = std::nullopt);

// ---- routines that no run calls --------------------------------------------

// Builds one area section (4K + 2 + (3K + 3) n words) from the area's part
// of the week record, split into its area words (1 + 5K) and module words
// (6Kn); K = NPENM of the writer state. False when a span is too short.
[[nodiscard]] bool detsimres_area_record_to_section(std::int32_t n, std::span<float> section,
                                                    std::span<const float> area_record,
                                                    std::span<const float> module_record);

// One area's header tables as OPDETSKRIV receives them, and where they go.
struct DetsimresAreaHeaderTarget {
  std::span<std::int32_t> module_numbers;
  std::span<float> Magma;
  std::span<float> PMAX;
  std::span<std::string> module_names;
  std::span<std::string> station_names;
  std::span<float> Energiekv;
  std::span<float> Eierandel;
  std::span<float> Startmag;
  std::span<std::int32_t> topology;  // 3n: column c of module k at (c - 1) n + k
  std::span<std::int32_t> pump_ids;  // 3 NPUMP
};

// Copies n modules and NPUMP pumps of the source into the target (names cut
// or padded to 20). False, nothing copied, when a span is too short.
[[nodiscard]] bool detsimres_copy_area_header(const DetsimresAreaInput& source, DetsimresAreaHeaderTarget& target);

// Algorithm of LAGREDETUKE on a given area part of a record (area words
// 1 + 5K, module words 6Kn, K = NPENM of the writer state), load period j.
// False with nothing written when j is outside 1..K or a span is short.
[[nodiscard]] bool detsimres_store_period_record(std::int32_t n, std::span<float> area_record,
                                                 std::span<float> module_record,
                                                 const DetsimresPeriodValues& values, std::int32_t j);

// The switch of the legacy opener: create the file's folder on the next open.
void detsimres_set_legacy_make_dir(bool on);

// Opens a sequential DETSIMRES file for direct access (reading and writing,
// status "UNKNOWN") on `unit` with the record length in bytes; with the
// folder switch set the file's folder is created first (std::filesystem)
// and the switch cleared. Returns the open status (0 success; then it is
// the layer's open unit).
[[nodiscard]] int detsimres_open_legacy_file(int unit, std::string_view file_name, int record_length);

// LBLOKK = one area's section length, (3K + 3) n + 4K + 2.
void detsimres_set_block_length(std::int32_t K, std::int32_t n);

// Copies three columns of `count` values (columns `dimension` apart in the
// source) into the topology store at 1-based `position`, the columns count
// apart. False, nothing copied, when the source or the store is too short.
[[nodiscard]] bool detsimres_store_topology(std::int64_t position, std::int32_t count,
                                            std::span<const std::int32_t> source, std::int32_t dimension);

}  // namespace vardolin
