// Pass data of an SDDP run: the stage LP's column descriptor (`Kolonneinfo`)
// and its allocation and release, the run plan at the start of a run
// (`VelgKjormodus`: start without cuts, continue from stored cuts, or
// simulate with them, and whether head correction is used), and the split of
// scenarios over processes (`FordelScenarier`).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/options/model_options.hpp"
#include "util/arrays/real_kinds.hpp"

namespace vardolin {

// The per-column descriptor of the stage LP (Norwegian: column info): load
// period, module (node, pump or record), column kind (1..24) and breach code
// (101..108 or 0), column c at c - 1.
struct Kolonneinfo {
  std::int32_t n = 0;
  std::vector<std::int32_t> Avsnitt;
  std::vector<std::int32_t> Modul;
  std::vector<std::int32_t> Kolonnetype;
  std::vector<std::int32_t> Bruddtype;
};

// Gives each of the four arrays n zeroed entries unless it already has
// storage (a second call keeps the first arrays). Never fails.
void AllokerIterasjonsdata(Kolonneinfo& info, std::int32_t n);
// Releases the four arrays.
void FrigiIterasjonsdata(Kolonneinfo& info);

// The run codes.
inline constexpr std::int32_t kStartUtenKutt = 0;
inline constexpr std::int32_t kFortsettMedKutt = 1;
inline constexpr std::int32_t kRenSimulering = 10;

// Statuses of the run plan.
inline constexpr int kPlanOk = 0;
inline constexpr int kPlanUtenKutt = 95;     // continue without cuts, no head correction
inline constexpr int kPlanMedKutt = 300;     // go on with stored cuts
inline constexpr int kPlanUmulig = 9900;     // the control data and files do not fit

// What the cut-file reader returns.
struct KuttfilSvar {
  int status = 1;            // 0: the cut file was read into the cut store
  std::int32_t kuttkode = 0;  // head-correction code of the cuts (0 none)
  bool startkutt = false;     // the file holds cuts for the start of the simulation
};

// What the per-week work-file reader returns: rows of `rad` values per
// week, weeks forste..siste of the file.
struct UkefilSvar {
  int status = 1;  // 0: read
  std::int32_t kode = 0;
  std::int32_t forste = 0;
  std::int32_t siste = 0;
  std::vector<real8> data;
};

// The readers and writers the plan uses (the cut file and the work files
// "<prefix>_<stem>.SDDP"). Each is called only where the plan needs it.
struct KjormodusFiler {
  // Reads the cut file into the cut store; `cut_limit` is the per-week limit.
  std::function<KuttfilSvar(std::int32_t cut_limit)> les_kuttfil;
  // Reads the work file of `stem` (prefix "NY" or empty) for weeks
  // first..last with rows of `row` values.
  std::function<UkefilSvar(std::string_view stem, std::string_view prefix, std::int32_t row, std::int32_t first,
                           std::int32_t last)>
      les_ukefil;
  // Writes data under the plain stem (the master's copy of a "NY" file).
  std::function<int(std::string_view stem, const UkefilSvar& data)> skriv_ukefil;
};

// The inputs of the plan.
struct KjormodusValg {
  std::int32_t KJORMODUS = 0;       // run code
  bool les_kutt = false;             // the read-cuts flag ("-forts", "-sim")
  Ukeperiode periode;                // first week, last week, L of the run
  std::int32_t NMAG = 0;             // reservoirs (row length of the work files)
  std::int32_t kuttkapasitet = 0;    // K
  std::int32_t reserve = 0;          // r
  bool nohead = false;               // "-nohead"
  bool newhead = false;              // "-newhead"
  bool last_inn_volum = false;       // read the trajectory again although loaded
  std::span<const real4> startvolum;  // NMAG start reservoirs
  int egen_prosess = 0;
  int master = 0;
};

// The plan and what it loaded (kept in the SDDP state record).
struct Kjormodusplan {
  bool hogdekorreksjon = true;       // head correction wanted (in/out)
  bool HkorrInnlest = false;         // head-correction file read
  std::int32_t HkorrForste = 100000;
  std::int32_t HkorrSiste = 0;
  std::int32_t Hogdekode = 0;
  std::int32_t Kuttkode = 0;
  bool Nykjoring = false;            // run code 0 and the head correction does not cover the period
  bool VolumInnlest = false;         // a trajectory is loaded (in/out)
  std::int32_t VolumForste = 0;
  std::int32_t VolumSiste = 0;
  bool RenSimulering = false;
  bool startkutt = false;
  std::int32_t kuttgrense = 0;       // per-week cut limit
  std::vector<real8> Hogdekorreksjon;  // NMAG x L head-correction terms
  std::vector<real8> Magasinbane;      // NMAG rows per week from VolumForste
};

// The run plan (see the source for the order of its steps and the table of
// decisions). Messages go to standard output on the master only (each line
// with two leading blanks), except the cut-file failure line, which every
// process writes. Per-week cut counts are capped at the per-week limit
// after a cut-file read. Returns 0, 95, 300, or 9900 for every refused
// combination (the caller ends the run); never stops by itself.
[[nodiscard]] int VelgKjormodus(const KjormodusValg& valg, const KjormodusFiler& filer,
                                std::span<std::int32_t> antkut, Kjormodusplan& plan);

// Splits N scenarios into P consecutive blocks: S(1) = 1, S(k+1) = S(k) +
// C(k), C(k) = N div P for the first P - (N mod P) processes and one more
// for the rest. S holds P + 1 entries, C holds P (S(k) at k - 1). P below 1
// writes nothing.
void FordelScenarier(std::int32_t N, std::int32_t P, std::span<std::int32_t> S, std::span<std::int32_t> C);

}  // namespace vardolin
