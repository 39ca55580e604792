// The final simulation of the SDDP: its set-up (InitSluttsimulering), which
// counts it as one more iteration, clears the pass sums, sets the stage
// flags and the LP-per-stage switch and allocates the result and breach
// tables; and the week results of a scenario (UkeResultat) with their
// parts: the market value, the flood diagnostics and the end values of the
// last week. What the final simulation needs beyond the state record lives
// in the process's record Sluttsimdata (reset_sluttsimdata() for tests).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "sddp/finalsim/week_output.hpp"
#include "sddp/seam/stage_seam.hpp"
#include "sddp/state/sddp_state.hpp"
#include "util/arrays/parray.hpp"

namespace vardolin {

struct Modulstruktur;

// One restriction of the model's restriction list as the set-up reads it.
struct Restriksjonspost {
  std::int32_t gruppe = 0;                // group number (1-based)
  double sum1 = 0.0, sum2 = 0.0;          // the restriction's two sums
  std::vector<std::int32_t> medlemmer;    // member numbers
  std::vector<double> verdier;            // one value per member
};

// The text record of a restriction group.
struct Restriksjonsgruppetekst {
  double verdi = 0.0;
  std::vector<double> vektor1, vektor2;   // as long as the group's member count
};

// The result record of a restriction group.
struct Restriksjonsgrupperesultat {
  std::int32_t gruppe = 0, gruppe2 = 0;   // the group number, twice
  std::int32_t antall = 0;                // members appended
  std::vector<std::int32_t> medlemmer;
  std::vector<double> verdier;
  double sum1 = 0.0;                      // one-element vector: the sum of the first sums
  double sum2 = 0.0;                      // 1 x 1 matrix: the sum of the second sums
  double verdi = 0.0;                     // taken from the group's text record
};

// One reservoir's flood figures of a week.
struct Flompost {
  std::int32_t modulnummer = 0;
  std::string navn;          // module name (20 characters printed)
  float flom = 0.0f;         // the module's flood of the week
  float maksvolum = 0.0f;    // the week's maximum volume
  float referanse = 0.0f;    // its Referansevolum entry
  float fylling = 0.0f;      // the reservoir's entry of the end state
};

// What one final-simulation solve yields beside the stage answer: the week
// quantities, the reservoirs' flood figures, the stage's firm-power-free
// period values and the week's facts.
struct Ukeresultatdata {
  // False when the stage forms no week quantities at all (a stage seam
  // without a week-quantity source): the rest is then left empty.
  bool formet = true;
  Ukemengder mengder;
  std::vector<Flompost> flom;
  bool prispunkter = false;       // the week has price points
  std::int32_t tilsigsaar = 0;    // the scenario's inflow year (year index)
  Ukeutdata utdata;
  // The week's head terms of the modules (module m at m - 1), formed by the
  // final simulation of a run that makes new cuts (run codes 0 and 1);
  // empty when the week results form none.
  std::span<const double> hogdeledd;
};

// The final simulation's process record (Norwegian: final-simulation data).
struct SluttsimdataRecord {
  // Sums of the final simulation.
  float Markedsverdi = 0.0f;       // expected market value
  double Sluttenergi = 0.0;        // expected end stored energy
  double TidTilSluttsim = 0.0;     // seconds from the SDDP start to the final simulation
  double SDDPStart = 0.0;          // wall-clock time at the SDDP start
  // Stage flags of the final simulation.
  bool VidereSteg = false;         // the further stage flag of the stage solves
  bool ManglendeReferanse = false; // the missing-reference flag
  // Run switches.
  bool PrintAll = false;           // "-printall"
  bool PQVALG2 = false;            // PQVALG at 1.1 or more
  bool Kalibrering = false;        // calibration run
  bool HarPrisnivaaer = false;     // the price model has price levels
  // Tables of the final simulation: K entries per module table.
  std::int32_t K = 0;
  PArray<float, 2> Modultabell1, Modultabell2, Modultabell3;  // (M, K)
  PArray<float, 1> Modulvektor;                               // (M)
  PArray<float, 1> Kvektor1, Kvektor2;                        // (K)
  // The restriction list (in list order), the groups' text records and the
  // groups' result records built from them.
  std::vector<Restriksjonspost> Restriksjoner;
  std::vector<Restriksjonsgruppetekst> Gruppetekster;
  std::vector<Restriksjonsgrupperesultat> Grupperesultater;
  // Hooks: wall-clock time (empty: MPI_Wtime), barrier of the lock-step
  // processes, the calibration copy of the inflow model, the reset of the
  // breach sums, text output (empty: standard output).
  std::function<double()> Klokke;
  std::function<void()> Barriere;
  std::function<void(SDDPTilstand&)> KopierTilsigsmodell;
  std::function<void()> NullstillBruddsummer;
  std::function<void(const std::string&)> Skriv;
  // Week results: the week quantities of a solve (false: no week results
  // for this solve), the breach sums of the week, and the two end values of
  // the end state (full = false: the description prepared for the
  // scenario's price; true: its full sets).
  std::function<bool(SDDPTilstand&, const Stegsvar&, Ukeresultatdata&)> Ukedata;
  std::function<void(SDDPTilstand&, const Ukeresultatdata&)> SummerBrudd;
  std::function<double(SDDPTilstand&, std::span<const double> sluttilstand, bool full)> Sluttverdi;
  // The run record of the detailed results kept as module series in
  // memory (sequential results not suppressed): the detailed week of every
  // solve is stored there instead of the week block. Null: the week-block
  // road. Owned by the run driver.
  Modulstruktur* Modulserier = nullptr;
};

extern SluttsimdataRecord Sluttsimdata;
void reset_sluttsimdata();

// The sequential result files of the final simulation (DELVOL.SEKV and
// PIMAG.SEKV): AapneSluttsimSekvFiler opens both, when t.Sekvensfiler
// asks for them, and writes each one's header of the module number of every
// state row (files open from before are closed first); the units go to
// t.Sekvenhet1 and t.Sekvenhet2. InitSluttsimulering calls it on the master.
// LukkSluttsimSekvFiler closes them and puts them in place (nothing when
// none is open); the end of the SDDP calls it. Both return false after
// recording error 206 and setting Feilstatus 1 when a file fails.
bool AapneSluttsimSekvFiler(SDDPTilstand& t);
bool LukkSluttsimSekvFiler(SDDPTilstand& t);

// The final simulation's wall clock in seconds: the Klokke hook when set,
// else the MPI layer's wall clock (a steady clock when the run has no MPI).
// Never fails.
double sluttsim_klokke();

// Marks the start of the SDDP: Sluttsimdata.SDDPStart := sluttsim_klokke(),
// so the time to the final simulation counts from here. KjorSDDP calls it
// before anything else. Never fails.
void MerkSDDPStart();

// InitSluttsimulering: prepares the caller's state for the final
// simulation: Iter + 1, AntProvetilstander = T, Fkost, Fkostscen and the
// forward end-value sums 0; with calibration and price levels the inflow
// model is copied; a barrier in the lock-step scheme; the time to the final
// simulation; the master prints " Avsluttende simulering" (and the MIP
// line when PQVALG2) and opens the sequential result files when the run
// asks for them (AapneSluttsimSekvFiler); the further stage flag set, the missing-reference
// flag cleared, Segment = 1, the market value 0, PassPrisscenarier = S;
// LPPerSteg := SimKonveks; the tables allocated when missing, the carry
// table (S, T) zeroed and the start energies (T, S) set to the total start
// energy on every call; the restriction-group records built; the end
// stored energy and the breach sums zeroed. Fails only in the sequential
// files' open (recorded as AapneSluttsimSekvFiler says).
void InitSluttsimulering(SDDPTilstand& t);

// Builds the restriction-group results from the list and the text records:
// per group its number (twice), the member lists sized by the members of
// its restrictions, then, in list order, each restriction's two sums added
// and its members appended with their values. Restrictions whose group lies
// outside 1..G are skipped.
std::vector<Restriksjonsgrupperesultat> bygg_restriksjonsgrupper(
    std::span<const Restriksjonspost> liste, std::span<const Restriksjonsgruppetekst> tekster);

// Market value of one week: without price points C * 10 * q is subtracted
// (C the stage cost the solve leaves); otherwise the sum over the load
// periods of (gross production - pumping energy) * price * q * 10, formed
// in double precision, is added. Returns the new value in single precision.
// With price points the three lists must cover nper load periods.
float ny_markedsverdi(float markedsverdi, bool prispunkter, double C, double q, const Ukemengder& u);

// What the week's per-load-period lists lack for the market value (with
// price points: prices, gross production, pumping energy) and for the
// first-week price sum (prices, load-period factors): the name of the
// first list shorter than nper, empty when none is.
std::string manglende_periodeverdier(const Ukemengder& u, bool prispunkter, bool prissum);

// Flood diagnostics of a week: a reservoir whose flood is above 0 and whose
// maximum volume exceeds its reference by more than 0.01 is counted; with
// `skriv` its lines are appended to `tekst`. Returns the count.
std::int32_t tell_flom(std::span<const Flompost> flom, std::int32_t aar, std::int32_t uke, bool skriv,
                       std::string& tekst);

// UkeResultat: the week results of one final-simulation solve (the forward
// pass calls it after a successful solve while Sluttsimulering is set).
// Without the week-data hook, or when it reports that the stage forms no
// week quantities (`formet` false), only the market value of a week without
// price points, the end stored energy and the end values are formed. A week-data hook that fails, per-
// load-period lists shorter than the week's load periods, or missing
// conversion factors or module rows in the last week record error 700
// naming the week and scenario and set Feilstatus (the pass then ends);
// failures of the detailed output go through SkrivDetsimUke.
void UkeResultat(SDDPTilstand& t, const Stegsvar& svar);

// Binds the real routines to the forward record's week-result hook.
void bind_ukeresultat();

}  // namespace vardolin
