// The run driver KjorModell: the one routine between the main program and
// the SDDP. It runs the model's steps in their fixed order on every process
// (a few on the master only), from the program options to the result files,
// and reports a failing step through one of the main program's two statuses.
//
// The steps are a table (`Drivertrinn`): each entry names its step, the
// status a failure reports through, whether only the master runs it, and the
// routine it calls. `standard_drivertrinn()` binds the steps to the model's
// routines that exist; tests replace single entries.
//
// How a step's non-zero return is taken:
//   Kjore     Kjorestatus = the status; the run ends (return file reports it)
//   Stopp     Stoppstatus = the status; the run ends without return file
//   Fortsett  the step's own message is printed; the run goes on
//   Ingen     ignored
//   SDDP      the SDDP's status is kept apart: the results are still written,
//             then Kjorestatus becomes 1 (an error ending with exit 1)
// After the dialog step and after the market step the run also ends when
// the terminal layer's last answer was EXIT or "^" (both statuses 0: the
// main program's ending without rewrite). A Stopp failure of the penalty
// file skips the SDDP and the result steps.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/options/model_options.hpp"
#include "run/dialog/run_dialog.hpp"
#include "run/main/main_program.hpp"
#include "util/arrays/parray.hpp"

namespace vardolin {

struct Omraadedata;
namespace sluttverdi {
struct Sluttverdidata;
}
struct Vassdragsmodell;
struct DynRestriksjon;
struct MagasinRestriksjonsdata;
struct StartkostData;
struct UkedataByggKilder;
struct Hydroinndata;
struct HydroTilsigsvariable;
struct Startmagasinargumenter;
struct Trinndata;
struct Revisjonsdata;
struct PrisRekke;
struct Ukeliste;
struct StegPrisavsnitt;
struct Prismodell;
struct StartmagasinKontekst;
struct HydrauliskKobling;
struct TavoKontekst;
struct Pumpetabeller;
struct SDDPStegdata;
struct Modulstruktur;
struct EnmresCreateInput;
struct Prisavsnitt;
struct Avtale;
struct Detaljkontrakter;
struct Omraadeserier;

// How a failing step reports (see the file comment).
enum class Statusart { Kjore, Stopp, Fortsett, Ingen, SDDP };

// Statuses of the driver's own checks.
inline constexpr std::int32_t kDriverFilMangler = 11;     // an input file is missing or unreadable
inline constexpr std::int32_t kDriverIkkeTilgjengelig = 12;  // the step's routine is not part of this build
inline constexpr std::int32_t kDriverSDDPFeil = 1;        // Kjorestatus after a failed SDDP

// Error code of the trace list for a missing or unreadable input file.
inline constexpr std::int32_t kDriverFilFeilkode = 201;
// Error code of the trace list for a step this build cannot run.
inline constexpr std::int32_t kDriverTrinnFeilkode = 202;
// Error code of the trace list for a failed SDDP whose results were written.
inline constexpr std::int32_t kDriverSDDPFeilkode = 203;
// Warning code of the trace list for an option that has no effect in the run.
inline constexpr std::int32_t kDriverValgVarselkode = 204;

// Driverdata: the driver's local records and the values the steps hand each
// other (Norwegian: driver data). Created at the driver's start, freed at
// its common exit.
struct Driverdata {
  explicit Driverdata(KjorModellArgumenter& a);
  ~Driverdata();
  Driverdata(const Driverdata&) = delete;
  Driverdata& operator=(const Driverdata&) = delete;

  KjorModellArgumenter& arg;
  KjorekontrollRecord Kjorekontroll;  // the run-control record
  Kjoreparametre Parametre;           // the run dialog's answers
  Dialoginndata Dialog;               // the dialog's inputs and area values
  bool Master = true;                 // this process is the master
  bool Parallell = false;             // the run has several processes
  std::int32_t SDDPStatus = 0;        // the SDDP's own status, apart from Kjorestatus

  // Cut file of an earlier run: its capacity (step 7; its weeks go to Kjorekontroll).
  std::int32_t GamleKuttKapasitet = 0;
  // Week factors (step 10): energy GWh per MW and volume Mm3 per m3/s over a week.
  float Ukeenergifaktor = 0.0F, Ukevolumfaktor = 0.0F;
  std::vector<std::string> Omraadenavn;  // step 13: one per area, the watercourse last

  // The model records the bound steps work on.
  std::unique_ptr<Omraadedata> Omraade;
  std::unique_ptr<Vassdragsmodell> Modell;
  std::unique_ptr<MagasinRestriksjonsdata> Magasin;
  std::unique_ptr<StartkostData> Startkost;
  std::unique_ptr<Hydroinndata> Hydro;                     // the hydro input set of model.h5
  std::unique_ptr<HydroTilsigsvariable> Tilsigsvariable;  // its inflow variables
  // The per-module and per-pump lists of DYNMODELL (step 8) and its unit,
  // open until the window is loaded (0: not open). Step 28 replaces
  // Energiekvivalent by the week's factors to the sea.
  std::vector<std::int32_t> Modulnummer;
  std::vector<std::string> Modulnavn, Modulnavn2, Pumpenavn;
  std::vector<float> Modulreal1, MaksVolum, Modulreal3, Modulreal4, Energiekvivalent, Modulreal6;
  int DynEnhet = 0;
  std::unique_ptr<Trinndata> Marked;  // the price-dependent market of the area (step 21)
  // Step 23 (hand-over runs): the detailed model's contract table, the count
  // of its contracts not checked against the area (subtracted from its
  // number), and the residual volume of every position of the table. No
  // reader fills the table yet: empty, it agrees with an area without
  // flexible contracts only. Created by the step when null.
  std::unique_ptr<Detaljkontrakter> Kontrakttabell;
  std::int32_t KontrakterUtenfor = 0;
  std::vector<float> Kontraktrestvolum;
  // The inflow variables' module, the regulated and unregulated variable
  // of each module and each scenario's historical year (step 39).
  std::vector<std::int32_t> Variabelmodul, Regulert, Uregulert, Historisk;
  std::unique_ptr<Revisjonsdata> Revisjon;  // revision plans and outages of the units (step 29)
  std::unique_ptr<PrisRekke> Prisrekke;     // the area's price series (read in the dialog)
  std::unique_ptr<Ukeliste> Ukeposter;      // the week records of the penalties (step 53)
  std::unique_ptr<StegPrisavsnitt> Prisavsnittsett;  // the load-period types of the weeks (step 40)
  std::vector<float> Magasinbruddstraff;    // per module: the reservoir-breach penalty (step 38)
  std::array<std::int32_t, 2> Sekvensvindu{};  // the sequential load-period window (step 38)
  // Step 28: every module's value is the largest maximum bypass over the
  // window; the run's total start energy (the step also puts the energy
  // equivalents of the week before the first week into Energiekvivalent).
  std::vector<float> MaksForbitapping;
  double Startenergi = 0.0;
  std::vector<std::int32_t> Aarindeks;  // step 32: year index of every simulated year
  std::unique_ptr<::vardolin::Prismodell> Prismodell;  // the area's price model (read in the dialog)
  std::int32_t DynUker = 0;  // weeks of DYNMODELL
  // The start-reservoir entry of the dialog: its arguments, kept state and
  // work lists (upper and lower limits, control curve, energy equivalents).
  std::unique_ptr<Startmagasinargumenter> Startmagasin;
  std::unique_ptr<StartmagasinKontekst> StartmagasinKont;
  std::vector<float> Arbeid;
  bool SLUtfort = false, StartmagasinEndret = false;
  // The minimum-reservoir trajectory built again with the constraints
  // file's start values; set by the model assembly once it has built the
  // trajectory (step 34). Empty until then: step 42's rerun does nothing.
  std::function<int(const MagasinRestriksjonsdata&)> MagasinMinTrajektorie;

  // Step 34: the module order (position -> module index, 1-based), each
  // module's position (0..N), the first-class and first-two-class counts;
  // the weekly discount factors indexed by week 0..last week (1 before the
  // run's first week) and the one-week factor; the market couplings (load periods x intervals:
  // compacted step counts), their padded length and fill value.
  std::vector<std::int32_t> Modulrekkefolge;
  PArray<std::int32_t, 1> Modulplass;
  std::int32_t Klasse1 = 0, Klasse12 = 0;
  std::vector<float> Diskontering;
  float Ukediskontering = 1.0F;
  PArray<std::int32_t, 2> Koblinger;
  std::int32_t Koblingslengde = 0;
  float Markedsverdi = -1.0F;
  // Step 41: price scenarios per trial state in the backward sweep, the cut
  // capacity, and (with the price model) the weekly price points (c, week)
  // and transitions (c, c, week) with c points a week; 1 point without.
  std::int32_t PrisscenPerTilstand = 1;
  std::int32_t Kuttkapasitet = 0;
  PArray<double, 2> Prispunkter;
  PArray<double, 3> Prisovergang;
  std::int32_t AntPrispunkter = 1;
  // Step 41: per module (at m - 1) 0.1 when a module list of step 26 names
  // the module, else 0.
  std::vector<float> Listemodulverdi;
  // After step 42: the start trial states V(position 1..NMOD, state 1..5,
  // price level 1..K, week slot 0..W) in Mm3 and their number of kinds (5).
  PArray<double, 4> Starttilstander;
  std::int32_t AntTilstandsarter = 0;
  // Step 43: the row bound of the stage problem.
  std::int64_t Radgrense = 0;
  // Step 44 (master): the simulated years of the result files.
  std::vector<std::int32_t> Resultataar;
  // Step 9: the level range of every module's reservoir curve (module, 1..2:
  // lowest and highest level; 0 without a curve), the channel limit pair
  // of the stage problem.
  PArray<float, 2> Kotegrenser;
  // The groups of hydraulically coupled reservoirs, built after the dialog
  // (step 16) and read by the pump tables (step 31).
  std::unique_ptr<HydrauliskKobling> Kobling;
  // The short-term-model selection's kept answers (code TAVO of the dialog).
  std::unique_ptr<TavoKontekst> TavoKont;
  // Whether the dialog has built the groups; the regulated modules by
  // ascending regulation degree for the start-reservoir entry's damping.
  bool GrupperBygget = false;
  std::vector<std::int32_t> Regulerte;
  // Step 31: the pump tables of the model.
  std::unique_ptr<::vardolin::Pumpetabeller> Pumpetabeller;
  // Step 35: the end values of the run's last week from the water values
  // (null until the water-value coupling has built them).
  std::unique_ptr<sluttverdi::Sluttverdidata> Sluttverdier;
  // Step 33: the coupled groups written into the model: per module (at
  // m - 1) its limit, group sequence number (0 none), transfer flow (m3/s)
  // and common-module mark; the number of groups numbered.
  std::vector<float> Modulgrense, Koblingsflyt;
  std::vector<std::int32_t> Gruppenummer, Hovedmodul;
  std::int32_t AntNummerertGrupper = 0;
  // Step 24: the load periods of a week (the area's definition, 1 without)
  // and the number of price series of the area.
  std::int32_t Lastperioder = 1, AntPrisserier = 0;
  // Step 26: per load period p (at p - 1) with h hours: energy factor
  // h x 0.001 (GWh per MW), share of the week h / 168 and volume factor
  // h x 0.0036 (Mm3 per m3/s).
  std::vector<float> Periodeenergifaktor, Periodeandel, Periodevolumfaktor;
  // Step 26: the module numbers of the DYNMODELL head's module lists (lists
  // of up to 100, 0 an unused place), read in step 41.
  std::vector<std::int32_t> Modullister;
  // Step 52: the area's series set with its inflow tables read from the
  // binary inflow-series files, the mean year after the simulated years
  // (null when the area's series do not come from such files).
  std::unique_ptr<Omraadeserier> Tilsigsserier;
  // Step 49: the SDDP's thirteen accumulators.
  std::array<double, 13> SDDPSummer{};
  // Step 54: what the SDDP step keeps for the whole SDDP (null until the
  // model assembly hands over the stage input).
  std::unique_ptr<SDDPStegdata> SDDPSteg;
  // Step 46: the detailed-result set-up record, the run-control record as
  // the result files were set up, and the two dates of the result set-up
  // (0, seconds, minutes, hours, day, month, year).
  std::unique_ptr<Modulstruktur> Detaljoppsett;
  // Step 47: the detailed-result file that could not be created ("" when
  // it was, or when none was asked for); the run goes on without it and
  // step 55 ends the run's output with it.
  std::string Detaljfeil;
  KjorekontrollRecord Resultatkontroll;
  std::array<std::int32_t, 7> Kjoretid{}, Resultattid{};
  // Step 48 (master): the aggregate result file's copy of the load-period
  // definition and the set-up it was created from. The final simulation's
  // aggregate store itself is the results module's process state.
  std::unique_ptr<Prisavsnitt> Resultatprisavsnitt;
  std::unique_ptr<EnmresCreateInput> Resultatoppsett;
  // Step 33, after the groups are written into the model: per module (at
  // m - 1) its channel partner (0 none) and channel capacity (m3/s) when it
  // is one of a coupled pair, and the balance node of its larger coupled
  // group (NMOD + k for the k-th such group, 0 none); the number of group
  // nodes and the coupled-reservoir count of the row bound (step 43).
  std::vector<std::int32_t> Kanalpartner, Gruppenode;
  std::vector<float> Kanalkapasitet;
  std::int32_t AntGruppenoder = 0;
  std::int64_t Koblingsrader = 0;
};

// The aggregate result file of a run.
inline constexpr std::string_view kResultatfil = "ENMRES.h5";

// The run dialog's services bound to the driver's records (step 16): the
// area file, the price series and model with the price-profile comparison,
// the start-reservoir tables, the contract check at the dialog's start
// week, the regulated modules sorted for the damping distribution, the
// start-reservoir entry and its listing, the inflow-forecast mark (code PRO
// and the hand-over file), the short-term-model selection (code TAVO), the
// reset of the coupled-reservoir tables and the hydraulic groups. The hooks
// refer to `d`, which must outlive them. Every service that
// ubundne_dialogtjenester asks for is bound.
[[nodiscard]] Dialogtjenester dialogtjenester(Driverdata& d);

// Puts the run's files built under temporary names (the aggregate result
// file, the detailed one, and the cut file, work files and water values the
// passes wrote) in place over the earlier ones, together. Returns 0, or 1
// when one could not be put in place; that file is then named in
// " Unable to write results correctly to file: " and the earlier file kept.
// A run whose lock file was removed or replaced puts none in place and
// prints the line of folder_lock_lost_line (1).
[[nodiscard]] int legg_resultater_pa_plass();

// Creates the aggregate result file `fil` from `oppsett` (enmres_create;
// the load-period tables must be built). Returns 0, or 1 after a failure:
// then " Unable to write results correctly to file: " with the file name
// and " Error code: " with the creation's status are printed and the run
// pauses.
[[nodiscard]] int OpprettResultatfil(std::string_view fil, EnmresCreateInput& oppsett);

// The master's result writing after the SDDP: the residual volumes of the
// partial loads `dellaster` (SkrivRestvolum), the aggregate series of
// scenarios 1..`scenarier` over weeks JSTART..JSLUTT with
// `perioder_per_uke` load periods (enmres_write_results), then the file is
// closed in any case. When the final simulation stored nothing and
// `uten_sluttsimulering` is set (the SDDP's own failure ends the run, or
// the run was made without a final simulation), the series are not
// written. Returns 0, the series writing's status (300), or 1
// when only the residual volumes could not be written; a failure prints
// " Unable to write results correctly to file: " with the file and
// " Error code: " with the status.
[[nodiscard]] int SkrivResultatfil(std::string_view fil, std::span<const Avtale> dellaster,
                                   std::int32_t perioder_per_uke, std::int32_t JSTART, std::int32_t JSLUTT,
                                   std::int32_t scenarier, bool uten_sluttsimulering);

// A minimum-reservoir trajectory that can be built again: the returned
// routine keeps a copy of `tabell` at its first call and restores it before
// every later call of `bygg`, so that a rebuild with other start values
// starts from the minima as read, not from those the earlier build cut.
// `tabell` must outlive the routine; `bygg`'s status is returned.
std::function<int(const MagasinRestriksjonsdata&)> gjenoppbyggbar_trajektorie(
    DynRestriksjon& tabell, std::function<int(const MagasinRestriksjonsdata&)> bygg);

// The counts the stage problem's row bound is made of (see Radgrense).
struct Radgrensetall {
  std::int64_t N = 0;   // modules
  std::int64_t Q = 0;   // pumps
  std::int64_t P = 1;   // load periods of a week
  std::int64_t Ps = 1;  // periods of the sequential window, 1 without one
  std::int64_t U = 0;   // largest weekly sum of the modules' unit counts
  std::int64_t C = 0;   // market coupling length
  std::int64_t G = 0;   // coupled-reservoir count
  std::int64_t M1 = 0;  // first-class modules
  std::int64_t M2 = 0;  // first- and second-class modules
  std::int64_t S = 0;   // start-up-cost units
  std::int64_t R = 0;   // reservoir restrictions of the constraints file
  bool PQ = false;      // non-convex PQ curves in the final simulation
};

// The length to which the SDDP sizes the row-indexed work arrays of the
// stage solves:
//   (U + N + C + Q) P + (G + 2 (M2 - M1) + 2 N) Ps + (3 Ps + 2 N P) N + P
//   + 3 S Ps + 2 + 2 R Ps, plus 2 U N P with non-convex PQ curves.
// Never fails (64-bit arithmetic).
[[nodiscard]] std::int64_t Radgrense(const Radgrensetall& t);

// One step of the driver (Norwegian: driver step).
struct Drivertrinn {
  int nr = 0;                 // 1..57
  std::string navn;           // the routine the step calls
  Statusart art = Statusart::Ingen;
  bool bare_master = false;   // only the master runs it
  std::function<int(Driverdata&)> kjor;  // the step; returns its status
};

// The model's steps, each bound to the routine that owns it. A step whose
// routine this build cannot run yet returns kDriverIkkeTilgjengelig with an
// error naming the step when what follows needs its output (the SDDP and
// its results), and does nothing otherwise.
std::vector<Drivertrinn> standard_drivertrinn();

// KjorModell over a step table (see the file comment). Sets Kjorestatus to
// 0 first; Starttid is set by the SDDP step. Every process must run the
// same table. Never throws out: an exception of a step ends the run with
// Kjorestatus 1 (the SDDP step: its own status 1), the text printed and in
// the trace list.
void KjorModell(KjorModellArgumenter& a, const std::vector<Drivertrinn>& trinn);

// KjorModell with the standard steps: the program's driver.
void KjorModell(KjorModellArgumenter& a);

// The files the standard steps put in place in sets (the result files, the
// cut file, the head-correction and reservoir-trajectory work files under
// either prefix, the individual water values), in groups of files read
// together: each work-file pair of one prefix is a group, every other file a
// group of its own. The steps stage and hold exactly these names.
[[nodiscard]] std::vector<std::vector<std::string>> KjorModellFiler();

// A file the run must read: 0 when `navn` names a regular file that can be
// opened for reading, else kDriverFilMangler with error kDriverFilFeilkode
// in the trace list and a line on standard output, both naming the file.
[[nodiscard]] std::int32_t sjekk_inndatafil(std::string_view navn);

// The years of a price series: its historical year of every simulated year
// when the series holds them, else NSIM years from STARTAAR.
std::vector<std::int32_t> prisrekkens_aar(const PrisRekke& rekke);

// Every simulated year must be a year of the price series: returns 0, or 1
// after the lines "", " Prisrekken inneholder ikke alle }rene som
// simuleres.", " Simulering avbrytes", "" for the first year that is not.
[[nodiscard]] int SjekkPrisaar(std::span<const std::int32_t> simuleringsaar, const PrisRekke& rekke);

// The run's total start energy `energi`: the sum over modules 1..NMOD of
// restriction type 7 (the energy equivalent) in week `uke` times the
// module's start reservoir; the type-7 values are left in
// `energiekvivalent` (NMOD values). Status 0; 1 (energi 0) after a console
// line and an error naming the counts when either list is shorter than
// NMOD.
[[nodiscard]] int Startenergi(const DynRestriksjon& tabell, std::int32_t NMOD, std::int32_t uke,
                              std::span<const float> startfylling, std::span<float> energiekvivalent,
                              double& energi);

// Decision for the reservoir-minimum start values: when the constraints
// data switch the reservoir minimum on, the weekly minimum-reservoir
// trajectory is built again with their start values (`bygg` runs it and
// returns its status); otherwise nothing is done and 0 returned.
[[nodiscard]] int MagasinMinPaNytt(const MagasinRestriksjonsdata& magasin,
                                   const std::function<int(const MagasinRestriksjonsdata&)>& bygg);

}  // namespace vardolin
