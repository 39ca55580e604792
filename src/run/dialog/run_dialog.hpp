// The run dialog: the questions that fix one model run (area data file,
// series or parallel simulation, start and end weeks, start day, inflow
// years, start reservoirs, execution codes and season and economy
// parameters), asked by the master through the terminal-input layer or taken
// from the start hand-over file, and handed to every process of the run.
//
// The services of other parts of the model that the dialog calls on records
// the run driver owns (the area file reader, the price readers, the contract
// check, the start-reservoir entry, the short-term-model selection, the
// hydraulic groups, ...) come in through the hook record `Dialogtjenester`;
// dialog_services.hpp binds the ones whose records exist to their routines.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/options/model_options.hpp"
#include "util/mpi/mpi_prosess.hpp"

namespace vardolin {

// TavoUttak: the selection of results for the short-term model TAVO.
struct TavoUttak {
  bool Generer = false;           // results for the short-term model are generated
  std::int32_t Uke = 0;           // chosen week on the run's week scale
  std::int32_t PrisnivaaLav = 0;  // lower price level around the chosen price (at least 1)
  std::int32_t PrisnivaaHoy = 0;  // upper price level
  float Pris = 0.0F;              // the chosen price
};

// Kjoreparametre: the run parameters the dialog fixes; every process holds
// its own copy. The end-value flag BrukGamleKutt is the run-control record's
// first field (Startkuttmodus) and is kept there.
struct Kjoreparametre {
  std::int32_t jstart = 0;   // start week of the computations (first stage)
  std::int32_t jslSim = 0;   // last week of the simulation
  std::int32_t jslOpt = 0;   // last week for which new cuts are computed
  std::int32_t StartDogn = 1;  // start day of the week, 1..7
  bool SerieSimulering = false;  // inflow years simulated in series (SERIE)
  std::int32_t StaarSim = 0;     // first simulated inflow year
  std::int32_t NSim = 0;         // number of simulated inflow years
  std::vector<std::int32_t> Simuleringsaar;  // the NSim years, in simulation order
  std::vector<float> Startfylling;           // start reservoir of every hydro module
  bool DetaljerteResultater = false;         // detailed simulation results stored (DET)
  std::vector<bool> Tilsigsprognose;         // inflow forecast used, one per area (PRO)
  std::int32_t VAAR = 18;   // first week of the filling season
  std::int32_t HOEST = 40;  // first week of the drawdown season
  float SKAL = 1.0F;        // scaling factor for water values
  float RENTE = 0.0F;       // real interest rate, per cent
  TavoUttak Tavo;
};

// Omraadeverdier: what the dialog needs of the area record read from the
// area data file.
struct Omraadeverdier {
  std::int32_t DataperiodeAar = 0;      // data-period length in years
  std::int32_t ForsteVannverdiuke = 0;  // "start V.V."
  std::int32_t SisteVannverdiuke = 0;   // "slutt V.V."
  bool HarPrismodell = false;           // the area has at least one price level
  std::string Feilfil;                  // after a failed read: the file that failed
};

// Dialoginndata: the caller's inputs, and the area values the dialog hands
// back (in/out fields are marked).
struct Dialoginndata {
  bool Overleveringsmodus = false;            // started from a hand-over file read without error
  std::int32_t OverleveringForsteUke = 0;     // first week of the hand-over file
  std::int32_t OverleveringSisteUke = 0;      // last week of the hand-over file
  bool OverleveringTilsigsprognose = false;   // the hand-over file's inflow-forecast flag of the area
  std::string Omraadefil;    // in/out: area file name (60), full name with extension on return
  std::string Omraadenavn;   // in/out: area name (20)
  std::int32_t ForsteTilsigsaar = 0;   // first inflow year
  std::int32_t AntallTilsigsaar = 0;   // number of inflow years
  std::int32_t AntallModuler = 0;      // hydro modules M
  std::vector<std::string> Modulnavn;  // M names (start-reservoir file of hand-over mode)
  std::vector<float> Kapasitet;        // M reservoir capacities (negative: module left out)
  std::vector<std::string> Pumpenavn;  // pumps: names, from-module and to-module numbers
  std::vector<std::int32_t> PumpeFra;
  std::vector<std::int32_t> PumpeTil;
  std::int32_t AntallOmraader = 1;
  bool DetaljerteResultater = false;   // initial value of the DET code
  float RENTE = 0.0F;                  // initial real interest rate
  std::int32_t Hydroukegrense = 0;     // in/out: cap on the weeks of the hydro data
  // Out: the area values.
  std::int32_t UkerIDataperiode = 0;   // 52 x the data-period length
  std::int32_t SisteVannverdiuke = 0;  // the area's last water-value week
  bool HarPrismodell = false;
};

// Dialogtjenester: the services the dialog calls on records that the run
// driver owns. An empty hook does nothing and reports success, except
// les_enmd, without which no area file can be read (status 1).
struct Dialogtjenester {
  // Resets the watercourse work record of the dialog.
  std::function<void()> nullstill_detd;
  // Reads the area data file `filnavn` (full name); fills `verdier`; status.
  std::function<int(std::string& filnavn, std::string_view omraadenavn, Omraadeverdier& verdier)> les_enmd;
  // The price series of the area, the price-model check (followed by the
  // price-profile comparison) and the price model; each a status.
  std::function<int(const Kjoreparametre&)> les_prisdata;
  std::function<int(const Kjoreparametre&)> kontroller_prismodell;
  std::function<void()> skriv_prisprofil_sammenlikning;
  std::function<int()> les_prismodell;
  // Copies the module tables the start-reservoir entry uses.
  std::function<void()> kopier_dialogtabeller;
  // Checks the contract numbers of the watercourse and the area data; status.
  std::function<int()> sjekk_avtalenummer;
  // Sorted index of the module numbers for the start-reservoir entry.
  std::function<void()> sorter_modulnummer;
  // The start-reservoir entry: fills the start reservoirs; status.
  std::function<int(std::span<float> startfylling)> startmagasin;
  // Copies the dialog's module data into the model's work arrays.
  std::function<void(std::span<const float> startfylling)> dialog_moduldata;
  // Lists the start reservoirs on the screen (code UTS); status.
  std::function<int(std::span<const float> startfylling)> skriv_magasinfylling;
  // Switches the area's inflow-forecast flag on (printing its notice when
  // `skriv` is true).
  std::function<void(bool skriv)> sett_omraade_indekser;
  // The short-term-model selection (code TAVO) for a run starting at week
  // `jstart`; status.
  std::function<int(TavoUttak& uttak, std::int32_t jstart)> tavo_valg;
  // Clears the coupled-reservoir tables and builds the hydraulic groups.
  std::function<void()> hydrauliske_grupper;
};

// KjoreDialog: fixes the run parameters on every process of the run. Only
// the master asks and prints; the other processes follow it through the
// broadcast answer codes and receive its answers. Returns 0 to go on, or 1:
// a broadcast failed, the price series or model cannot be read, the contract
// check, the start-reservoir entry or its listing failed, the area file or
// the start-reservoir file of hand-over mode cannot be read, or, in a run of
// several processes, the user left the dialog. With one process, leaving
// the dialog ("^" at the area-file question, or EXIT anywhere, also an
// answer file that runs dry) returns 0 with EXIT or "^" as the terminal
// layer's last answer (FLEX_EXIT_CODE('E') > 0), and the caller ends the run.
// With several processes a "^" that would lead back past a point where the
// processes meet is refused and the question asked again.
[[nodiscard]] int KjoreDialog(Dialoginndata& inn, Kjoreparametre& par, KjorekontrollRecord& kjorekontroll,
                              const MPIProsessRecord& mpi, const Dialogtjenester& tjenester);

// BcastDialogsvar: makes every process hold the root's answers. The root
// first broadcasts its count of years and the `forlatt` flag (the master
// left the dialog or failed after the week broadcasts); every process then
// sizes the packed buffer from these counts and the root's packed answers
// (weeks, first year, NSim, start reservoirs of the M modules, VAAR, HOEST,
// SKAL, RENTE, the years, DET, the inflow-forecast flags, the short-term
// selection, BrukGamleKutt) are broadcast and unpacked in the same order.
// The other processes copy the inflow-forecast flags back through
// `sett_omraade_indekser` when given. Returns 0, or the first failing MPI
// call's error code. Requires MPI to be running.
[[nodiscard]] int BcastDialogsvar(int egen, int rot, std::int32_t M, Kjoreparametre& par,
                                  std::int32_t& BrukGamleKutt, bool& forlatt,
                                  const std::function<void(bool)>& sett_omraade_indekser = {});

// Texts the dialog shows (each a list of lines, without line ends).
std::vector<std::string> dialog_tekst_startaar(std::int32_t forste_aar, std::int32_t antall_aar);  // T1
std::vector<std::string> dialog_tekst_fri_rekkefolge(std::int32_t antall_aar);                  // T2
std::vector<std::string> dialog_tekst_ulovlig_aar(std::int32_t nr, std::int32_t aar, std::int32_t forste,
                                                  std::int32_t siste);                           // T3
std::vector<std::string> dialog_tekst_pumper(std::span<const std::string> navn, std::span<const std::int32_t> fra,
                                             std::span<const std::int32_t> til);                 // T4
std::vector<std::string> dialog_tekst_detaljer();                                                // T5
std::vector<std::string> dialog_tekst_koder(int prognose, int detaljer, int kutt, int tavo, bool med_tavo);  // T6
std::vector<std::string> dialog_tekst_sesonger();                                                // T7
std::vector<std::string> dialog_tekst_skalering();                                               // T8
std::vector<std::string> dialog_tekst_parametre(std::int32_t vaar, std::int32_t hoest, float skal, float rente);  // T9

// The prompt of the start-year question: " Tast start}r og antall
// simulerings}r <evt. V>" in a 120-character field with "(" in column 55,
// the start year in columns 56-59, the count in columns 61-63 and ")" in
// column 64 (trailing blanks cut).
std::string dialog_startaar_ledetekst(std::int32_t staarsim, std::int32_t nsim);

}  // namespace vardolin
