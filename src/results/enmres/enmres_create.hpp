// The description group of an aggregate result file: enmres_create makes
// the file (ENMRES.h5 from the model, or the multi-area model's BRUVRES.h5
// layout when the name begins with "BRUVRES") and writes result_description,
// which tells every later reader how the run was set up: the simulated
// historical years, the run's dimensions and dates, the load periods of the
// week with their hours and weights, and the meaning of the codes of the
// result groups.
//
// On file: integers are 4-byte, reals 4-byte, logicals integers 1/0, texts
// blank-padded; compound tables hold text members first, then reals, then
// integers. Arrays are written first index fastest (the dataspace lists the
// extents last first).
#pragma once

#include "util/arrays/parray.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// The start-cost record of the multi-area layout (its six fields in order).
struct EnmresStartCostRecord {
  std::int32_t LSTART = 0;           // logical
  std::int32_t Akkumuler = 0;        // logical
  std::int32_t Rundkobling = 0;
  std::int32_t akkumuler_start = 0;
  std::int32_t akkumuler_slutt = 0;
  std::int32_t JSlutt_startk = 0;
};

// Everything enmres_create writes. Lists hold at least as many values as
// their count says (a shorter list is refused before anything is written).
struct EnmresCreateInput {
  std::int32_t NSIM = 0;       // simulated historical years; values of HIST
  std::int32_t NSCEN = 0;      // scenarios per historical year
  std::int32_t NSIMSCEN = 0;   // simulated scenarios; values of HISTSIM
  std::int32_t NVERK = 0;      // areas; values of NTRINN (and startk_omr)
  std::int32_t NUKE = 0;       // weeks of the run
  std::int32_t JSTART = 0;     // first week of the simulation period
  std::int32_t JSLUTT = 0;     // last week of the simulation period
  std::int32_t NPENM = 0;      // accumulated load periods per week
  std::int32_t NPENM_A = 0;    // the run passes NPENM again
  std::int32_t NPENM_U = 0;    // the caller's sequential load periods per week
  std::int32_t NTRINNSUM = 0;  // total number of steps
  std::vector<std::int32_t> NTRINN;  // steps per area (NVERK)
  std::int32_t NPRE_AKTIV = 0;       // values of INTNR; no INTNR when <= 0
  std::int32_t NPRE = 0;             // power-type steps of the market data
  std::vector<std::int32_t> INTNR;   // power-type step numbers (NPRE_AKTIV)
  std::vector<std::int32_t> HIST;    // historical years (NSIM)
  std::vector<std::int32_t> HISTSIM; // historical year of each scenario (NSIMSCEN)
  std::int32_t NAAR = 0;             // number of years
  std::int32_t STAAR = 0;            // start year
  // Date-time records: 0, seconds, minutes, hours, day, month, year.
  std::array<std::int32_t, 7> RUNTID{};
  std::array<std::int32_t, 7> SAMTID{};
  std::vector<std::int32_t> NTIMEN_A;   // hours of the accumulated periods (NPENM_A)
  std::vector<std::int32_t> NTIMEN_U;   // hours of the sequential periods (NPENM_U)
  std::int32_t NFOR = 0;                // connections (the run passes 1)
  float REALRENTE = 0.0F;               // real interest rate
  std::string RUNKODE;                  // run code, 40 characters (see enmres_runkode)
  bool SERIE = false;                   // series (true) or parallel simulation
  PArray<std::int32_t, 2> ITOPNETT;     // (2, NFOR) connection table; multi-area layout only
  std::int32_t JSLUTT_ST = 0;           // last week of the start-cost period
  std::int32_t start_cost_units = 0;    // rows of EnhetInfo (multi-area layout)

  // Multi-area layout only.
  std::optional<std::int32_t> NPREF_M_START;
  std::optional<std::vector<std::int32_t>> Start_faktor_u;  // (NPENM_U)
  std::optional<EnmresStartCostRecord> start_cost;
  std::optional<std::vector<float>> PMin, Starkostnad;
  std::optional<std::vector<std::int32_t>> Starttilstand, Reserve, Delomraade;  // Reserve: logicals
  PArray<std::int32_t, 3>* startk_enhet = nullptr;  // in/out
  std::optional<std::vector<std::int32_t>> startk_omr;  // logicals (NVERK)

  // The five extra inputs of the model's own file (table tolva_data).
  std::optional<std::string> area_name;
  std::optional<std::string> area_file;
  std::optional<bool> inflow_prognosis;
  std::optional<float> start_mag_gwh;
  std::optional<std::int32_t> start_year_datper;
};

// Width of the run code.
inline constexpr std::size_t kRunkodeWidth = 40;

// The run's code: "3P" in characters 1-2, "E" (when the time-dependent
// restriction data has its switch set) or "T" in character 21, blanks
// everywhere else of the 40.
std::string enmres_runkode(bool restriction_switch);

// Creates the result file `file` in the working directory and writes
// result_description (through the result-file interface, switch 1), after
// releasing the file from the reading layer when the module holds it there;
// leaves the file registered for writing with the module's write-open flag
// set, for the result groups and enmres_close. An existing file of that name
// is replaced by the first write. The load-period items come from the
// tables of resseries_alloc, which must have run first.
//
// Returns 0, or 300 when a write fails (everything before it stays in the
// registered file; the writing layer prints its own lines; the module
// status becomes 300 as well), when one of the
// five extra inputs is missing for a file that does not begin with
// "BRUVRES" (seven console lines, nothing written, no file), or when a list
// holds fewer values than its count (one console line, nothing written).
// Unset characters of RUNKODE are written as blanks.
[[nodiscard]] int enmres_create(std::string_view file, EnmresCreateInput& input);

}  // namespace vardolin
