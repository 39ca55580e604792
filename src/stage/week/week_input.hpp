// The stage input of a week (`Ukeinndata`): restriction values, discharge
// and bypass limits, production curves, relative heads, pump capacities,
// accumulated energy equivalents and the reservoir limits in state order,
// gathered by HentUkedata; the head-correction terms of the start volumes
// (SettStartvolum) and the mean of per-scenario arrays (SummerScenarier).
//
// Module arrays hold module m at m - 1, pump arrays pump j at j - 1 and
// state arrays position p at p - 1 (position p stands for the module
// Tilstandsrekkefolge(p)).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "assembly/pumps/pump_tables.hpp"
#include "hydro/input/hydro_input.hpp"
#include "restrictions/model/dyn_model.hpp"
#include "stage/head/head_limits.hpp"
#include "stage/modules/module_routines.hpp"
#include "util/arrays/real_kinds.hpp"

namespace vardolin {

// The week's stage input of every module, pump and state position
// (Norwegian: week input data). Sized by AllokerUkeinndata; every
// HentUkedata call overwrites it.
struct Ukeinndata {
  std::int32_t NMOD = 0;
  std::int32_t NPUMP = 0;
  std::vector<real4> MagMaks;     // type 1; from week 2 on the previous week's on return
  std::vector<real4> MagMin;      // type 2; likewise
  std::vector<real4> UkeQMaks;    // maximum station discharge, m3/s
  std::vector<real4> UkeQMin;     // minimum station discharge
  std::vector<real4> UkeForbiMaks;  // maximum bypass
  std::vector<real4> UkeForbiMin;   // minimum bypass
  std::vector<PQKurve> UkePQ;     // the week's production curve (hull)
  std::vector<std::int32_t> UkePQRedusert;  // -1: the hull has fewer points than the source curve
  std::vector<real4> Fallfaktor;  // relative head
  std::vector<real4> AkkEnergiekvivalent;  // energy equivalent accumulated down the discharge chain
  std::vector<real4> Pumpekapasitet;       // per pump
  std::vector<real8> VolMinSlutt;   // per state position
  std::vector<real8> VolMaksSlutt;
  std::vector<real8> VolMinStart;
  std::vector<real8> VolMaksStart;
  std::vector<real8> Referansevolum;
};

// Gives every array of the record its size for NMOD modules and NPUMP
// pumps (zeroed, curves empty).
void AllokerUkeinndata(std::int32_t NMOD, std::int32_t NPUMP, Ukeinndata& u);

// The work lists of HentUkedata, sized once for NMOD modules and NPUMP
// pumps so that calls after the first allocate nothing.
struct Ukearbeid {
  std::vector<real4> Referanseniva, Evalueringsvolum, Nivaa, Invershelning, Energi, Kapasitet;
  std::vector<std::int32_t> Lenke;
  std::vector<real4> Pumpeenergifaktor, PumpeStoppOvre, PumpeStoppNedre;
  PArray<real4, 2> Pumpekurve;            // (3, NPUMP): the week's (a0, a1, a2) of each pump
  std::vector<std::int32_t> Pumpekurvenr;  // pump j uses column j of Pumpekurve
};
void AllokerUkearbeid(std::int32_t NMOD, std::int32_t NPUMP, Ukearbeid& w);

// The scalar choices of one HentUkedata call.
struct UkedataValg {
  std::int32_t uke = 1;                 // the stage's week
  std::int32_t serieindeks = 1;         // the year index of the linked series
  bool KonveksModell = true;            // true: station limits are not applied
  real4 pumpefaktor_r = 1.0F;           // numerator factor of the pump energy factor
  real4 pumpefaktor_s = 1.0F;           // denominator factor of the pump energy factor
  real8 MinVolumavstand = 0.0;          // smallest gap between a lower and an upper limit
  std::int32_t R = 0;                   // state reservoirs (positions 1..R carry the cut state)
  std::int32_t X = 0;                   // leading positions exempt from the small-limit rule
  bool BrukReferansevolum = true;       // heads at the reference volumes, else at Hogdevolum
  bool tapp_mot_bakke = false;          // the run-mode switch KWO_TAPPMOTBAKKE
};

// The data HentUkedata reads.
struct UkedataKilder {
  Vassdragsmodell& modell;              // restriction table, curves, topology, codes, pumps
  const Hydroinndata& hydro;            // linked discharge and bypass series
  const Pumpeuketabell* pumpekurver = nullptr;  // per week and pump (a0, a1, a2); null: the model's pump data
  Effektgrenser effektgrenser;          // power limits (with the model's capacity switch)
  std::span<const real4> kapasitet;     // per module: the volume that 100 per cent stands for
  std::span<const std::int32_t> Tilstandsrekkefolge;  // module of each state position
  std::span<const real4> Hogdevolum;    // volumes for the heads when not at the reference volumes
};

// Fills `u` for the week (the steps of the stage input: the week made
// current in the curve set, restrictions and hulls, series limits,
// evaluation volumes, heads, pump capacities, station limits unless
// convex, reservoir limits at the end and the start of the week, the
// accumulated energy equivalents and the reduced-curve marks). `u` and `w`
// must be sized for the model's counts (AllokerUkeinndata,
// AllokerUkearbeid); after that nothing is allocated unless a week curve
// changes its point count. Returns 0; 1 when the records are not sized for
// the counts, when the series limits refuse the module range, or when the
// discharge links (with the pumps' links) form a cycle (the line naming
// the module is written); `u` is then incomplete.
[[nodiscard]] int HentUkedata(const UkedataValg& valg, UkedataKilder& kilder, Ukeinndata& u, Ukearbeid& w);

// target(map(k)) = the head-correction term of reservoir k for the week:
// V(k, week) in the run's last week or later, else (V(k, week) + V(k, week
// + 1)) x 0.5. V holds n rows per week, columns from the run's first week
// (week first_week at column 1). Map entries and weeks outside the arrays
// are skipped.
void SettStartvolum(std::int32_t n, std::span<real8> target, std::int32_t first_week, std::int32_t last_week,
                    std::span<const real8> V, std::span<const std::int32_t> map, std::int32_t week);

// B(i) = (A(i, 1) + ... + A(i, N)) / N for i = 1..M; A holds M rows per
// column (rows fastest). N is expected to be at least 1.
void SummerScenarier(std::int32_t N, std::int32_t M, std::span<const real8> A, std::span<real8> B);

}  // namespace vardolin
