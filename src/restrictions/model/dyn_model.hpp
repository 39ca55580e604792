// The model record filled from the restriction file DYNMODELL and the
// loading of a window of its week records.
//
// DYNMODELL (default extension "SIMT", or "OMnn" for area nn of a
// multi-area set) is a direct-access file whose records all have the length
// `PostLengde` bytes that the first word of record 1 gives. Little-endian
// 32-bit integers, reals and logicals (true -1, lowest bit tested);
// blank-padded texts.
//   record 1: PostLengde, (unused), NMOD (<= 1500), NPUMP (<= 50), NUKER,
//     NTEKST, NTEKST texts of 40, EFlagg, NLISTE, NLISTE integers (the
//     module lists, kept in Hodeliste), 9 integers;
//   record w + 1 (w = 1..NUKER): 8 x NMOD + 2 x NPUMP reals (module m in
//     positions 8(m - 1) + 1..8m, then two per pump);
//   record NUKER + 1 + k, k = 1..9: the module descriptions:
//     1 Modulnummer (NMOD int), Modulnavn (NMOD x 20), K, 2 x K int;
//     2 Modulnavn2 (NMOD x 20), Modulreal1 (NMOD real);
//     3 six series-index lists (NMOD int each);
//     4 Utlopskote, Nominellfallhoyde, MaksVolum, Modulreal3, Modulreal4,
//       Grenseverdi (NMOD real each);
//     5 NMOD int (unused), Energiekvivalent (real), restriction codes 1 and 2
//       (int), Modulreal7 (real);
//     6 Avlopsmodul (3 x NMOD int, column after column), Koblingskoder
//       (the same), Modulreal6 (real);
//     7 Reguleringsgrad (real), Reguleringsflagg (int);
//     8 only with NPUMP > 0: 3 int per pump, 3 real per pump, NPUMP x 20
//       names, NPUMP real (unused);
//     9 L, L module indices, then per curve 10 head values and 10 discharges.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "restrictions/curves/model_curves.hpp"
#include "restrictions/curves/pq_curves.hpp"
#include "restrictions/table/dyn_table.hpp"
#include "util/arrays/parray.hpp"

namespace vardolin {

inline constexpr std::int32_t kDynMaksModuler = 1500;  // modules a restriction file may hold
inline constexpr std::int32_t kDynMaksPumper = 50;     // pumps a restriction file may hold
inline constexpr std::int32_t kFallkurvePunkter = 10;  // points of a head-dependent discharge curve
inline constexpr std::int32_t kDynListelengde = 100;   // module numbers of one list of the head

// Series indices of the modules (Norwegian: dynamic indices): six lists, one
// series index per module (0 = no series); list s is Liste[s - 1].
struct DynIndekser {
  std::array<PArray<std::int32_t, 1>, 6> Liste;
};

// Reservoir-restriction codes (Norwegian: reservoir restriction code): the
// lists code 1 and code 2, per module.
struct MagRestrKode {
  PArray<std::int32_t, 1> Kode1;
  PArray<std::int32_t, 1> Kode2;
};

// A head-dependent discharge curve of ten points (Norwegian: head curve).
struct Fallkurve {
  std::int32_t AntPkt = kFallkurvePunkter;
  std::int32_t Modulindeks = 0;  // the module the curve belongs to
  PArray<float, 1> Vannforing;   // discharge axis (1..10)
  PArray<float, 1> Fallhoyde;    // head axis (1..10), the stored 4-byte values
};

// The pump record of the model (Norwegian: pump data): per pump p the
// modules (station, pumped to, pumped from) in rows 1..3 of column p, and
// its three capacity values.
struct Pumpedata {
  PArray<std::int32_t, 2> PumpeModuler;  // (3, pumps)
  PArray<float, 2> PumpeKapasitet;       // (3, pumps)
};

// Default tolerance of the coupled-group balancing: one thousandth of a
// Mm3 (1000 m3), far below any transfer capacity worth balancing.
inline constexpr float kKoblingstoleranse = 0.001f;

// The run driver's model record (Norwegian: watercourse model), as far as
// the restriction file and the curves of the model file fill it.
struct Vassdragsmodell {
  std::int32_t AntModuler = 0;
  std::int32_t AntPumper = 0;
  std::int32_t AntFallkurver = 0;
  PArray<std::int32_t, 2> Avlopsmodul;    // (modules, 3): receiver of discharge, bypass, spill
  PArray<std::int32_t, 2> Koblingskoder;  // (modules, 3): coupling code, capacity, key
  PArray<std::int32_t, 1> Reguleringsflagg;  // > 0 regulated reservoir, <= 0 buffer
  PArray<float, 1> Reguleringsgrad;
  PArray<float, 1> Grenseverdi;
  std::span<const std::int32_t> Modulnummer;  // view of the caller's list
  std::int32_t HarModulreal7 = 0;            // logical: some Modulreal7 above 0
  PArray<float, 1> Modulreal7;
  std::span<const float> MaksVolum;  // view of the caller's list (Mm3)
  ::vardolin::Magasinkurvesett Magasinkurvesett;
  ::vardolin::PQKurvesett PQKurvesett;
  ::vardolin::Pumpedata Pumpedata;
  ::vardolin::DynRestriksjon DynRestriksjon;
  std::unique_ptr<::vardolin::DynIndekser> DynIndekser;
  std::unique_ptr<::vardolin::MagRestrKode> MagRestrKode;
  std::vector<Fallkurve> Fallkurver;  // curve i at i - 1
  // The module numbers of the head's module list (NLISTE of them, 0 an
  // unused place): in lists of kDynListelengde, list k at positions
  // (k - 1) x kDynListelengde .. k x kDynListelengde - 1.
  std::vector<std::int32_t> Hodeliste;
  std::int32_t Kapasitetsgrense = 0;  // logical capacity switch (the run driver's)
  float Ukefaktor = 0.6048f;          // m3/s to Mm3 per week
  // Tolerance of the coupled-group balancing (Mm3, and the same number for
  // the use values it compares): differences at or below it count as none.
  // Nothing in the model files sets it, so it starts at kKoblingstoleranse.
  float Koblingstoleranse = kKoblingstoleranse;
};

// The caller's per-module and per-pump lists that LesDynModell fills; each
// must hold at least the expected module (pump) count. Texts are stored
// without their trailing blanks.
struct DynModellister {
  std::span<std::int32_t> Modulnummer;
  std::span<std::string> Modulnavn;
  std::span<std::string> Modulnavn2;
  std::span<float> Modulreal1;
  std::span<float> MaksVolum;
  std::span<float> Modulreal3;
  std::span<float> Modulreal4;
  std::span<float> Energiekvivalent;
  std::span<float> Modulreal6;
  std::span<std::string> Pumpenavn;
};

// Reads DYNMODELL on `unit` (left open) into the model record and the
// caller's lists, and the reservoir and PQ curves of the model file in
// between (LesMagasinkurver, LesPQKurver with cycle 52).
//   NMOD, NPUMP: in the counts the caller expects, out the header's;
//   NUKER, EFlagg: out, from the header.
// The table's layout (8 per module, 2 per pump) is set; its values are
// loaded by LastDynVindu. Returns 0, or 1 with a report on standard output:
//   the file cannot be opened (message 4011 and the I/O code);
//   NMOD above 1500 or NPUMP above 50 (NPUMP with message 4110);
//   the header's counts differ from the expected ones, or a caller's list
//     is shorter than them;
//   any record cannot be read or does not fit its record length;
// or the status of the curve readers. On any failure the model record and
// the caller's lists are left exactly as they were, and `feilfil` (when
// given) names the file that failed: model.h5 after the curve readers,
// DYNMODELL otherwise.
[[nodiscard]] int LesDynModell(int antall_omrader, int omrade, std::string_view vassdrag, int unit,
                               std::int32_t& NMOD, std::int32_t& NPUMP, std::int32_t& NUKER,
                               Vassdragsmodell& modell, const DynModellister& lister, bool& EFlagg,
                               std::string* feilfil = nullptr);

// Loads a window of week records of the file open on `unit` into the table:
//   whole-window flag true: [first, last] when last <= NUKER and the window
//     spans at least 52 weeks, else the last 52 weeks [NUKER - 51, NUKER];
//     nothing is read when it equals the loaded window;
//   flag false: [1, min(last + 52, NUKER)]; nothing is read when the loaded
//     window starts at week 1 or before and ends at or after the new end.
// The old values are not kept. Returns 0, or 1 after the read-failure report
// (" Feil ved lesing fra DYNMODELL", message 4011, the I/O code) when a week
// cannot be read (the table then holds the new bounds and the weeks read so
// far), and also, with the table unchanged, when the window would start
// before week 1 or the table's layout does not match NMOD and NPUMP.
[[nodiscard]] int LastDynVindu(int unit, std::int32_t NMOD, std::int32_t NPUMP, std::int32_t NUKER,
                               std::int32_t first, std::int32_t last, bool whole, DynRestriksjon& table);

// Gives the six lists n elements each (none when n < 0), all 0, releasing
// earlier lists first.
void AllokerDynIndekser(std::int32_t n, DynIndekser& indekser);

// Replaces the curve list by n curves (none when n < 1), each with AntPkt 10
// and two point lists of 10 zeroed elements.
void AllokerFallkurver(std::int32_t n, std::vector<Fallkurve>& kurver);

}  // namespace vardolin
