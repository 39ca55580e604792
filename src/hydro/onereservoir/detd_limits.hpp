// One-reservoir weekly limits from the watercourse description (DETD): the
// description is read, the user (or the file) chooses the part of the
// system, revision plans, unit data, the weekly minimum file ENMIN, the
// water-restriction file and a mean-inflow correction are applied, and the
// modules are summed into weekly maximum and minimum reservoir energy (GWh)
// and production (MW) of the aggregate model.
//
// The working state of a call (curve tables, capacity work record, revision
// records, the gauge-name list) is a context object owned by the call, so
// every exit releases it and no call sees another's state.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hydro/watercourse/watercourse.hpp"

namespace vardolin {

// Mode values of LesDetdFil.
inline constexpr std::int32_t kDetdSporFil = 0;          // ask for the file name first
inline constexpr std::int32_t kDetdUtenRevisjon = 10000;  // no revision plans
inline constexpr std::int32_t kDetdAggregatBase = 1000;   // from here: unit data position mode - 1000

// Results of LesDetdFil besides the four weekly tables.
struct DetdGrenser {
  std::int32_t flagg = 0;           // always 0
  float total_maks_magasin = 0.0f;  // largest total reservoir energy over the weeks, GWh
  float maks_kapasitet = 0.0f;      // largest installed capacity over the weeks, MW
  std::int32_t systemdel = 0;       // 1 whole system, 2 own system, 3 the rest (in: the default offered)
};

// Reads the watercourse description `filnavn` (extension "DETD" when it has
// none; in mode 0 the user is asked for the name first and may type
// another) into `vassdrag` and fills weeks 1..N of the four tables (entry w
// at w - 1; each must hold N entries): maximum and minimum reservoir
// content (GWh) and maximum and minimum production (MW). `andre_uker` is
// set to N. Mode: 0 ask for the file; 10000 no revision plans; 1000 and up
// revision plans with unit data position mode - 1000; other values read the
// file at once with revision plans and no unit data. `grensetilbud` changes
// the escape line of the file-error table and leaves out the mean-inflow
// correction, which otherwise uses the binary inflow-series file
// `tilsigsfil` when no ENMIN values were read.
// Returns 0 on success (also after EXIT at a question: the tables are then
// untouched). Failures, after their messages: the reader's status for a
// description that cannot be read (modes other than 0; mode 0 asks again),
// the revision reader's status, ENMIN statuses 2-4, 1 for a full gauge-name
// list, a faulty water-restriction file or a cycle in the station-discharge
// links (the message names the modules). In mode 0 these last failures are
// reported through ERMSG(0) and the question is asked again, or in batch
// status 1 is returned.
[[nodiscard]] int LesDetdFil(std::string& filnavn, std::int32_t N, std::int32_t& andre_uker,
                             std::span<float> maks_magasin, std::span<float> min_magasin,
                             std::span<float> maks_produksjon, std::span<float> min_produksjon, std::int32_t modus,
                             bool grensetilbud, std::string_view tilsigsfil, Vassdrag& vassdrag,
                             DetdGrenser& grenser);

// The upstream-first order of modules whose station discharge goes to
// `nedstrom` (entry m: the position of the receiving module, 0 for none):
// each pass places the lowest-positioned unplaced module into which no
// unplaced module discharges. Returns 0 with `rekkefolge` filled, or 1 when
// the links hold a cycle: `syklus` then lists the positions that cannot be
// placed (those on or below a cycle).
[[nodiscard]] int OppstromsRekkefolge(std::span<const std::int32_t> nedstrom, std::vector<std::int32_t>& rekkefolge,
                                      std::vector<std::int32_t>& syklus);

}  // namespace vardolin
