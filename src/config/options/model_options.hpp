// The model program's options: the run-control record Kjorekontroll (the
// option fields are filled here, the rest by the run driver), the program
// options Programvalg with the week and iteration lists, and LesOpsjoner.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// A week triple: first week, last week, number of weeks.
struct Ukeperiode {
  std::int32_t forste = 100000;
  std::int32_t siste = 0;
  std::int32_t antall = 0;
};

// Run-control record of one run (logicals -1 true, 0 false). The run driver
// owns it as a local; LesOpsjoner fills the option fields, the cut-file
// header reader, the run dialog and the run-period set-up the rest.
struct KjorekontrollRecord {
  std::int32_t Startkuttmodus = 0;   // start-cut mode; 1: weeks without new cuts take stored cuts
  std::int32_t SerieSimulering = 0;  // set by the run dialog
  std::int32_t BruvKobling = 0;      // -bruv
  std::int32_t NyeKutt = -1;         // periodeflagg
  std::int32_t IkkeLagreKutt = 0;    // nocutsave: -nocutsave; forced by -sim
  std::int32_t FraLagredeKutt = 0;   // bruk_lagrede_kutt: -sim or -forts
  std::int32_t PrintAll = 0;         // -printall
  std::int32_t SimKonveks = 0;       // -simconvex
  std::int32_t Kalibrering = 0;      // -kalib
  std::int32_t Sekvensiell = 0;      // -sekv
  std::int32_t StartKutt = 0;        // -startcut
  std::int32_t KuttForsteUke = 100000;
  std::int32_t KuttSisteUke = 0;
  std::int32_t KuttAntallUker = 0;
  std::int32_t ForsteVannverdiuke = 100000;
  std::int32_t SisteVannverdiuke = 0;
  std::shared_ptr<Ukeperiode> Simuleringsperiode;  // created by the run dialog
  std::shared_ptr<Ukeperiode> Kuttperiode;
  std::shared_ptr<Ukeperiode> Totalperiode;
};

// Program options after parsing (logicals -1 true, 0 false).
struct ProgramvalgRecord {
  std::int32_t AntTavokuttUker = 0;     // count of TavokuttUker
  std::int32_t AntPrintIteraListe = 0;  // count of PrintIteraListe
  std::int32_t strategi = 0;
  std::int32_t fixedorder = 0;
  std::int32_t printlp = 0;
  std::int32_t driverfelt6 = 0;  // the run driver's own field
  std::int32_t master_sluttsim = 0;
  std::int32_t nomaster = 0;
  std::int32_t coldstart = 0;
  std::int32_t nohead = 0;
  std::int32_t newhead = 0;
  std::int32_t hogdekorreksjon = -1;  // head correction wanted
  std::int32_t sim = 0;
  std::int32_t forts = 0;
  std::int32_t kjorekode = 0;  // run code: 0 normal, 1 continuation, 10 pure simulation
  std::int32_t job = 0;
  std::int32_t nytrekk = 0;
  std::int32_t driverfelt18 = 0;  // the run driver's own field
};

// The records of the process. Owner: LesOpsjoner fills them once; the SDDP
// loops and the run driver change a few fields (the head-correction rerun
// clears "-newhead", the LP print-out follows its iteration list).
extern ProgramvalgRecord Programvalg;
// Weeks whose cuts go to the short-term model (unset until read).
extern std::optional<std::vector<std::int32_t>> TavokuttUker;
// True when -tavokutt was set by the user (command line or the environment's
// defaults), not left at its default week 0.
extern bool TavokuttOppgitt;
// Iterations with LP print-out (only with hidden group A).
extern std::optional<std::vector<std::int32_t>> PrintIteraListe;

// The run driver's template of the record: every option field 0 and
// NyeKutt true, the first cut-window week and the first water-value week
// 100000, the other weeks 0.
KjorekontrollRecord Kjorekontroll_mal();

// Declares the model's options under the verb "vardolin" (with the hidden
// groups VARDOPTS unlocks), applies DEFAULT_vardolin and the command line,
// answers -h/-help/-v/-version (and ends the run), reads the options into
// `kjorekontroll` and Programvalg, resolves conflicts with warnings (code
// 100) and sets the run code. Option errors end the run (exit status 1).
void LesOpsjoner(KjorekontrollRecord& kjorekontroll);

// Answers -h/-help/-v/-version before the run touches its folder: parses
// the command line quietly and, when help or version is asked and the
// command line holds no error, writes what help_and_version writes and
// returns true (the caller ends the run normally). Otherwise returns false
// and writes nothing; LesOpsjoner then reports any error of the command line.
bool help_or_version_answered();

// Whether the command line asks for the lock-step scheme (-nomaster, in an
// unlocked hidden group), read quietly as help_or_version_answered reads;
// false for a command line with an error.
bool lockstep_asked();

// The first steps of LesOpsjoner on their own: the option switches of
// Programvalg false, the week count 0 and head correction wanted; the
// hidden groups that VARDOPTS unlocks (its first three characters equal an
// access code all in upper or all in lower case); returns the default
// string of the model's options (base, then group A, then group B, as far
// as unlocked), without the help options. The run-control record, the
// option dictionary and the lists are not touched. Cannot fail.
std::string LesOpsjonerKopi(KjorekontrollRecord& kjorekontroll);

// Appends " -h .f. -help .f. -v .f. -version .f. " and calls options.
void options_with_help(std::string_view verb, std::string_view defaults);

// True when help or version was asked (on every process); the master
// writes the version line and then the help texts.
bool help_and_version(std::string_view verb, std::string_view help1, std::string_view help2 = {},
                      std::string_view help3 = {});

// Whether VARDOPTS unlocked hidden group A / B in the last LesOpsjoner.
bool option_group_a_active();
bool option_group_b_active();

// The version text "10.2.0/" + build label and the build date.
std::string vardolin_version_text();
inline constexpr const char* kVardolinBuildDate = "2021-11-10";

// Tests: Programvalg and the lists back to their start values.
void reset_model_options();

}  // namespace vardolin
