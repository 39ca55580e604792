// The SDDP state record SDDPTilstand, the model data the run driver hands
// the SDDP (SDDPModell), the scheme flags SDDPSkjema and the module-level
// references SDDPPekere, and the filling of the start trial states.
//
// Counts used in the comments: M modules, V state rows (module reservoirs
// first, then inflow states), T scenarios, S price scenarios, E price
// scenarios per backward trial state, U price levels, C cut slots per week
// and price level, L coefficients per cut, c cut modules, N reservoirs of the
// convergence measure, W weeks of the whole run period, P processes.
// Arrays indexed by the model from 1 use the project's array template.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "assembly/period/result_buffers.hpp"
#include "config/options/model_options.hpp"
#include "sddp/cutfile/cut_store.hpp"
#include "stage/lpbuild/stage_build.hpp"
#include "stage/pass/pass_data.hpp"
#include "util/arrays/parray.hpp"

namespace vardolin {

class Stegmodell;  // the stage seam (sddp/seam/stage_seam.hpp)

// Tolerances of the stage solves when the first TOLINN value is 0.
inline constexpr double kStandardLPToleranser[8] = {1e-6, 1e-5, 1e-6, 1e-5, 1e-5, 1e-5, 1e-5, 1e-4};

// Largest number of extra-trial-state factors.
inline constexpr std::int32_t kMaksTilleggsfaktorer = 8;

// Error code of the pass set-up (inconsistent run mode, cut room too small).
inline constexpr std::int32_t kFeilPassoppsett = 100;

// The model data of one SDDP (Norwegian: SDDP model), filled by the run
// driver and read by the SDDP; only `magvol` and `Feilstatus` are written.
struct SDDPModell {
  KjorekontrollRecord* Kjorekontroll = nullptr;  // run-control record with its three periods
  std::int32_t Kjorekode = 0;                    // 0 normal, 1 continuation, 10 pure simulation
  bool Hogdebryter = true;                       // head correction wanted
  bool NyHogde = false;                          // "-newhead"
  bool IngenHogde = false;                       // "-nohead"
  bool Nomaster = false;                         // "-nomaster"
  bool TavoUttak = false;                        // the export to the short-term model is generated
  // The run asks for the sequential result files DELVOL.SEKV and
  // PIMAG.SEKV: sequential load periods (-sekv) with detailed results.
  bool Sekvensfiler = false;
  std::int32_t AntTavoUker = 0;                  // weeks given with "-tavokutt"

  // Counts.
  std::int32_t AntModuler = 0;          // M
  std::int32_t AntTilstandsvar = 0;     // V
  std::int32_t AntScenarier = 0;        // T
  std::int32_t AntPrisscenarier = 1;    // S
  std::int32_t AntTilsigsutfall = 1;    // E
  std::int32_t AntPrisnivaa = 1;        // U
  std::int32_t Kuttkapasitet = 0;       // C
  std::int32_t AntStartledd = 0;        // start-up state entries per cut
  std::int32_t AntTilsigsledd = 0;      // inflow-model entries per cut
  std::int32_t AntKuttmagasin = 0;      // c
  std::int32_t AntMaalmagasin = 0;      // N
  std::int32_t AntTilleggsfaktorer = kMaksTilleggsfaktorer;
  std::int32_t AntSluttprisnivaa = 1;   // end price levels of the model
  std::int32_t Tilsigsindekslengde = 0; // the inflow model's index length
  std::int32_t AntLastperioder = 0;     // load periods of the layout
  std::int32_t AntStegperioder = 0;     // the most load periods a stage's week has (sequential, part week)
  std::int32_t Periodetabellengde = 0;  // entries of the period table
  std::int32_t Arbeidsvektorlengde = 0; // entries of each of the four stage work vectors

  // Module tables.
  std::span<const std::int32_t> Modulnummer;      // (M) module numbers
  std::span<const std::int32_t> Kuttmoduler;      // (c) cut-module index list
  std::span<const std::int32_t> Maalmagasin;      // (N) module number of reservoir i
  std::span<const float> Modulkapasitet;          // per module number: reservoir capacity
  std::span<const float> Modulvekt;               // per module number: weight of the convergence measure
  std::span<const std::int32_t> Modulrad;         // (M) state row of each module
  std::span<const float> Modulrad_tillegg;        // (M) value added to the tolerance of the module's row
  std::span<const float> Startvolum;              // (M) start reservoirs

  // Weekly maximum of the current area's series object over the scenarios'
  // inflow years: present flag, the inflow year of each scenario (T) and the
  // object's value of a year and an absolute week.
  bool Serie_tilstede = false;
  std::span<const std::int32_t> Scenarioaar;
  std::function<float(std::int32_t aar, std::int32_t uke)> Serieverdi;

  // Calibration table of the layout: price points, load periods, segments
  // and the model's value at (i, j, k) through its index table.
  std::int32_t Kal_prispunkter = 0;
  std::int32_t Kal_segmenter = 0;
  std::function<std::int32_t(std::int32_t i, std::int32_t j, std::int32_t k)> Kalibreringsverdi;

  // Start trial states of the model assembly: the table (positions, trial
  // states, price levels, weeks 0..W) and the module index of each position.
  const PArray<double, 4>* Starttilstander = nullptr;
  std::span<const std::int32_t> Modulrekkefolge;

  // The trajectories (V, T, S, weeks 0..W); the caller's.
  PArray<double, 4>* magvol = nullptr;

  // First price of the market object of the current area (1e6 when none).
  std::function<float()> Objektpris;

  // The cut-file and work-file readers of the run-mode choice; when left
  // empty the pass set-up uses the real readers over the state's cut store.
  KjormodusFiler Kjormodusfiler;

  // The run's weekly result buffers (released at the end of every pass).
  Resultatbuffer* Resultatbuffere = nullptr;

  // The run driver's status (Kjorestatus), the SDDP's error status.
  std::int32_t* Feilstatus = nullptr;
};

// The four flags of the parallel scheme (Norwegian: SDDP scheme).
struct SDDPSkjemaRecord {
  bool MasterArbeider = false;   // master/worker scheme in force
  bool SluttsimFordelt = false;  // final simulation handed out to the workers
  bool OmkjoringHkorr = false;   // a head-correction rerun is starting
  bool NyIterasjon = false;      // a new iteration has started
};

// Module-level references of the SDDP (Norwegian: SDDP pointers).
struct SDDPPekereRecord {
  Ukeperiode* Passperiode = nullptr;
  Ukeperiode* Kuttperiode = nullptr;
  Ukeperiode* Totalperiode = nullptr;
  bool LPPerSteg = false;  // the stage LP is built once per stage and shared
  std::int32_t Flomantall = 0;
};

// The process's records; KjorSDDP sets them, reset_sddp_moduldata() clears them.
extern SDDPSkjemaRecord SDDPSkjema;
extern SDDPPekereRecord SDDPPekere;
void reset_sddp_moduldata();

// The SDDP state record of one process (Norwegian: SDDP state).
struct SDDPTilstand {
  SDDPModell* modell = nullptr;
  Stegmodell* Stegseam = nullptr;  // the stage seam of this process (the stage LP behind the passes)

  // Counts taken from the model (group 1) and fixed for the SDDP.
  std::int32_t AntModuler = 0, AntTilstandsvar = 0, AntScenarier = 0, AntPrisscenarier = 1;
  std::int32_t AntTilsigsutfall = 1, AntPrisnivaa = 1, Kuttkapasitet = 0, AntStartledd = 0;
  std::int32_t AntMaalmagasin = 0, AntTilleggsfaktorer = 0, AntProvetilstander = 0, AntUker = 0;

  // Pass control and run mode (group 2).
  std::int32_t Iter = 0;
  bool Sluttsimulering = false, Stoppet = false, Hogdeomkjoring = false, Omkjoring = false;
  // The sequential result files: asked for (the model's Sekvensfiler) and,
  // on the master while a final simulation writes them, their two units.
  bool Sekvensfiler = false;
  int Sekvenhet1 = 0, Sekvenhet2 = 0;
  bool KuttInnlest = false, BrukerHkorr = false, MagvolInnlest = false, Hogdebryter = true;
  std::int32_t HkorrFra = 0, HkorrTil = 0, MagvolFra = 0, MagvolTil = 0;
  std::int32_t Kuttkode = 0, Hogdekode = 0, Hkorrkode = 0, Modusstatus = 0, Kuttgrense = 0;
  std::int32_t Kuttlengde = 0, AntKuttmagasin = 0, AntSluttprisnivaa = 0, Midtnivaa = 0;
  double LPToleranser[8] = {};
  float LPToleranse1 = 0.0f;
  std::int32_t AntBru1 = 0, LPStatus = 0, AntVerdisett = 1;
  double LPSolVerdi = -1.0;
  float Objektpris = 1.0e6f;
  Kjormodusplan Plan;  // what the run-mode choice loaded

  // Current position of a pass (group 3).
  std::int32_t Steg = 0, Uke = 0, Segment = 0, ForrigeSegment = 0, Scenario = 0, Prisscenario = 0;
  std::int32_t Prisnivaa = 0, Problem = 0, PassPrisscenarier = 0;

  // Costs and convergence (group 4).
  double Kkost = 0.0, Fkost = 0.0, FkostSum = 0.0;
  PArray<double, 1> Fkostscen;
  // The iteration statistics of the last report: the probability-weighted
  // mean, the deviation, the smallest and the largest scaled scenario cost.
  double StatMiddel = 0.0, StatAvvik = 0.0, StatMinimum = 0.0, StatMaksimum = 0.0;
  float VektetMagEndring = 0.0f, EndringSummagasin = 0.0f, VektetKapasitet = 0.0f, VektetKapasitet0 = 0.0f;
  PArray<float, 1> Magasinkapasitet, Magasinvekt;
  PArray<float, 4> ForrigeMagvol;

  // Solver record and column descriptor (group 5).
  Stegkontekst Kontekst;
  Kolonneinfo Iterasjonsdata;

  // Arrays of the passes (group 6).
  KuttLager Lager;                       // Kuttkoeff (L, C, U, W), Kuttkonst and Kuttaktivitet (C, U, W), AntKutt (W)
  PArray<double, 3> StegKuttkoeff;       // (L, T*E, U)
  PArray<double, 2> StegKuttkonst;       // (T*E, U)
  PArray<double, 4> Baklengsresultat;    // (L, T*E, U, W)
  PArray<double, 3> Baklengskonst;       // (T*E, U, W)
  PArray<double, 2> LokalKuttkoeff;      // (L, T*E)
  PArray<double, 1> LokalKuttkonst;      // (T*E)
  PArray<std::int32_t, 2> Kuttbruk;      // (C, P)
  PArray<std::int32_t, 1> LokalKuttbruk; // (C)
  PArray<std::int32_t, 1> StartkuttPerSteg;  // (W)
  PArray<std::int32_t, 2> Startkuttabell;    // (W, P)
  PArray<double, 1> Tilsigsvektor1, Tilsigsvektor2;
  PArray<float, 3> Startvannverdi, Startvannverdisum;  // (M, 1, 0..T or 0..0)
  PArray<float, 2> Startvolumkopi;                     // (M, 0..T or 0..0)
  PArray<float, 1> Prissum;
  PArray<double, 1> ProveVolum;
  PArray<double, 1> Stegvektor1, Stegvektor2, Stegvektor3, Stegvektor4;
  PArray<std::int32_t, 1> Periodeindeks;
  PArray<std::int32_t, 3> Kalibreringstabell;
  PArray<double, 4> TavoKuttdata;        // (c, C, U, export weeks)
  PArray<float, 1> TavoMaksvolum;        // (M)
  PArray<double, 2> TavoKuttkoeff;       // (L, C)
  PArray<double, 1> TavoKuttkonst;       // (C)
  PArray<double, 2> TavoKuttvolum;       // (V, C)
  PArray<double, 1> TavoReferansevolum;  // (V)
  PArray<float, 1> Ukemaks;              // absolute weeks of the whole period
  PArray<double, 2> Hkorrdata;           // (M, absolute weeks of the whole period)
  PArray<double, 2> Scenariomagasin;     // (M, T)

  // Work arrays allocated once by KjorSDDP (group 7).
  PArray<double, 4> MagvolStart;
  PArray<std::int32_t, 1> StegTilstander;  // (0..W)
  PArray<std::int32_t, 1> Kuttiterasjon;   // (C)
  PArray<std::int32_t, 1> Kuttvalgliste;   // (C)
  PArray<std::int32_t, 1> Periodetabell;
  PArray<double, 2> Magvoldata;            // (M, weeks first-1 .. last)
  PArray<float, 1> Referansevolum;         // (M)
  PArray<float, 1> Modulfaktor;            // (M)
  PArray<double, 1> Tilstandsvektor1, Tilstandsvektor2, Tilstandsvektor3, Tilstandsvektor4;  // (V)
  PArray<std::int32_t, 1> Omkjoringsvarsel;  // (P)
};

// Fills `magvol` from the start-state table of the model assembly
// (positions 1..n, trial states, price levels, weeks 0..W): position q
// belongs to module Modulrekkefolge(q) and goes to that module's state row
// Modulrad(module); inflow rows are 0. Week 0 of every scenario and price
// scenario takes trial state 1 at price level 1; weeks 1..W of scenarios
// j <= min(trial states, T) take trial state j at price level 1, for every
// price scenario; other entries are 0. Positions whose module or row lies
// outside the lists are skipped. Never fails.
void FyllStarttilstander(const PArray<double, 4>& tabell, std::span<const std::int32_t> modulrekkefolge,
                         std::span<const std::int32_t> modulrad, PArray<double, 4>& magvol);

// Midtnivaa: 3 * (n / 2) + 2 when n < U, else n / 2 + 1 (integer division),
// held to 1..U. `clamped` tells whether the formula's value had to be held.
std::int32_t midtnivaa(std::int32_t antall_sluttprisnivaa, std::int32_t antall_prisnivaa, bool& clamped);

}  // namespace vardolin
