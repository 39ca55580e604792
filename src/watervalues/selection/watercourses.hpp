// Watercourse selections of a detailed hydro system: the records of the
// system by sub-area, the reader of the watercourse selection file with its
// matching, upstream and plant-range steps, the default watercourses, the
// "Oppr_" copies, the end weeks and the upkeep of the records.
//
// A watercourse is a contiguous range of module positions inside one
// sub-area. A module is addressed by its position inside its sub-area
// (1..module count of the sub-area) or by its global index over all
// sub-areas: global = first global index of the sub-area + position - 1.
// Logicals are 4-byte integers, true = -1, false = 0, read by the lowest
// bit. Names are 20-character blank-padded texts.
//
// Console lines are written to unit 6 with their texts in the model's 7-bit
// letters; the comment lines of the written copies carry ISO 8859-1 letters.
#pragma once

#include "util/arrays/parray.hpp"
#include "watervalues/factors/factor_lists.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

// Oppstromsliste ("upstream list"): the positions whose discharge (0),
// bypass (1) and spill (2) reach one module; the counts are the sizes.
struct Oppstromsliste {
  std::array<std::vector<std::int32_t>, 3> lister;
  bool tom() const { return lister[0].empty() && lister[1].empty() && lister[2].empty(); }
};

// Vassdragsvalg ("watercourse choice"): one selected watercourse.
struct Vassdragsvalg {
  std::int32_t gruppe = 0;            // group of the sub-area's own division
  std::int32_t sluttuke = 0;          // end week
  std::int32_t kutt_korttid = 0;      // logical: short-term computation by cuts ("KUTT")
  std::int32_t indvv = 0;             // logical: individual water values wanted
  std::int32_t kutt = 0;              // logical: cuts wanted
  std::int32_t ekstra = 0;            // logical: extra minimum/maximum cuts ("EKSTRA")
  std::int32_t ekstra_ses = 0;        // logical: extra cuts from the individual values ("SES")
  std::int32_t ekstra_kutt = 0;       // number of cuts beyond the default
  std::int32_t forste_pos = 0;        // first module position
  std::int32_t siste_pos = 0;         // last module position
  std::int32_t forste_verk = 0;       // first plant
  std::int32_t siste_verk = 0;        // last plant
  PArray<std::int32_t, 1> likt_start;  // logical by position forste_pos..siste_pos
  std::int32_t antall_moduler = 0;    // number of modules
  std::int32_t antall_verk = 0;       // number of plants
  std::int32_t iterasjoner = 0;       // head-correction iterations (0..100)
  float konvergens = 0.0f;            // head-correction convergence criterion
  double toleranse = 0.0;             // cut-inconsistency tolerance
};

// Delomraade ("sub-area"): one sub-area of the detailed system.
struct Delomraade {
  PArray<std::int32_t, 2> verk;        // plant table (3, plant): holding module, two tied modules
  PArray<std::int32_t, 2> nedstrom;    // (position, 3): receiver of discharge, bypass, spill (0 none)
  PArray<float, 2> verk_niva;          // plant level values (3, plant)
  std::vector<Vassdragsvalg> valg;     // the watercourse selections
  std::vector<Oppstromsliste> oppstrom;  // by position (element p - 1)

  std::int32_t antall_valg() const { return static_cast<std::int32_t>(valg.size()); }
};

// Delomraadesystem ("sub-area system"): the detailed system by sub-area.
struct Delomraadesystem {
  std::int32_t antall_delomr = 0;          // number of sub-areas
  std::int32_t antall_valgte = 0;          // number of selected sub-areas
  std::int32_t antall_moduler = 0;         // total number of modules
  PArray<std::int32_t, 1> forste_modul;    // first global module index by sub-area
  PArray<std::int32_t, 1> valgte;          // the selected sub-areas, 1..antall_valgte
  PArray<std::int32_t, 1> modulnr;         // module number by global index
  PArray<FixedText, 1> modulnavn;          // module name (20) by global index
  PArray<std::int32_t, 1> moduler;         // modules of each sub-area
  PArray<float, 1> eierandel;              // ownership share by global index (owned above 0.001)
  PArray<std::int32_t, 1> bruk;            // use value (0 or 1) by global index
  PArray<std::int32_t, 1> fallkorr;        // head-correction value (0 or 1) by global index
  PArray<std::int32_t, 1> antall_grupper;  // module groups of each sub-area
  PArray<std::int32_t, 1> gruppe_moduler;  // modules of each group (groups of the selected sub-areas in order)
  PArray<std::int32_t, 1> verk;            // plants of each sub-area
  PArray<std::int32_t, 1> gruppe_verk;     // plants of each group (numbered as gruppe_moduler)
  PArray<float, 1> verk_eierandel;         // ownership share by global plant index
  PArray<std::int32_t, 1> forste_verk;     // first global plant index by sub-area
  std::vector<Delomraade> delomr;          // the sub-areas (element s - 1)
  PArray<float, 1> akk_verdi;              // accumulated module value by global index
  const PArray<float, 1>* akk_verdi_ref = nullptr;  // second reference to akk_verdi
  PArray<std::int32_t, 1> beregn;          // logical computation flag by sub-area

  Delomraade& omr(std::int32_t s) { return delomr[static_cast<std::size_t>(s - 1)]; }
  const Delomraade& omr(std::int32_t s) const { return delomr[static_cast<std::size_t>(s - 1)]; }
  // Global index of position p of sub-area s.
  std::int32_t global(std::int32_t s, std::int32_t p) const { return forste_modul(s) + p - 1; }
  // True when the module at position p of sub-area s is owned (share above 0.001).
  bool eid(std::int32_t s, std::int32_t p) const { return eierandel(global(s, p)) > 0.001f; }
};

// The module lines of one watercourse as read (working storage for e
// modules; element i - 1 for listed module i).
struct Vassdragsmoduler {
  std::vector<std::int32_t> nummer;
  std::vector<std::string> navn;        // upper-cased, 20 characters
  std::vector<std::int32_t> likt_start;  // 1 or 0
  std::vector<std::int32_t> posisjon;
  std::vector<float> andel;             // fraction 0..1
  std::vector<std::int32_t> bruk;
  std::vector<std::int32_t> fallkorr;
  Faktorpartabell par1;  // pending pairs of the first lists
  Faktorpartabell par2;  // pending pairs of the second lists

  // Room for e modules and `maks_par` pairs per list: numbers, positions,
  // shares and flags 0, names blank, use and head-correction values 1.
  void alloker(std::int32_t e, std::int32_t maks_par);
  std::int32_t kapasitet() const { return static_cast<std::int32_t>(nummer.size()); }
};

// What a watercourse line gives (fields 2 to 10 after their checks).
struct Vassdragslinje {
  std::string navn;                // field 1, for messages (first 20 characters)
  std::int32_t indvv = 0;          // 1 / 0
  std::int32_t kutt = 0;           // 1 / 0
  bool type_kutt = false;          // "KUTT" (true) or "INDVV"
  bool ekstra = false;             // "EKSTRA"
  bool ekstra_ses = false;         // "SES"
  std::int32_t ekstra_kutt = 0;    // -2 when empty
  std::int32_t iterasjoner = 0;
  float konvergens = 0.0001f;
  double toleranse = 0.000001;
};

// ------------------------------------------------ the selection file

// Reads the whole watercourse selection file from the open sequential unit
// (the caller opens and closes it); `filnavn` (18 characters) is used in
// messages only. Every watercourse block appends a Vassdragsvalg to its
// sub-area, stores the module choices in the system and moves the module
// lines' pairs into `lister` (allocated for all global modules). Expects
// the sub-areas' upstream lists to be built. Returns 0; 1 on every failure
// (messages as the file's rules give them), the watercourses before the
// failing one staying appended. Also 1 for a selected sub-area outside
// 1..antall_delomr, a block with more module lines than the largest module
// count of the selected sub-areas, and a pair count above `maks_par`.
[[nodiscard]] int LesVassdragsfil(int unit, std::string_view filnavn, Delomraadesystem& sys, std::int32_t maks_par,
                                  Modulfaktorlister& lister);

// Reads the watercourse line already prepared in `line` (token cursor at
// its first field). Returns 0, or 1 after " Feil ved angivelse av type
// beregning for vassdrag" when field 2 or 3 is not 0/1, a keyword field
// does not match, or field 7 is unreadable; `vl.navn` is set in every case.
[[nodiscard]] int LesVassdragslinje(std::string_view line, Vassdragslinje& vl);

// Reads module lines from the next data line on, up to a line whose first
// character is "0", into `mod` (slots 1..count). Returns 0, or 1 for a bad
// or missing value, the end of the file, more lines than mod holds or a
// pair count above its pair tables (the bad use value has its own message).
[[nodiscard]] int LesVassdragsmoduler(int unit, Vassdragsmoduler& mod, std::int32_t& antall);

// Finds the sub-area s of the first listed module (number and upper-cased
// name over 20 characters), the positions of all listed modules in s
// (mod.posisjon) and the first and last position, then moves the first
// position up the upstream trees. Returns 0; 1 for a module not found
// (" Feil i vassdragsbeskrivelsen p} filen") or listed twice (" Feil i
// vassdragsfilen, modul: ... angitt flere ganger").
[[nodiscard]] int FinnVassdragsmoduler(const Delomraadesystem& sys, std::int32_t antall, Vassdragsmoduler& mod,
                                       std::int32_t& s, std::int32_t& forste, std::int32_t& siste);

// The smallest position among the source modules (nothing flows into them)
// of the upstream tree of position p of sub-area s; p itself when nothing
// flows into p. A cycle in the links is not followed round (each branch
// stops after as many levels as the sub-area has modules).
std::int32_t OversteOppstroms(std::int32_t p, const Delomraadesystem& sys, std::int32_t s);

// The plants of sub-area s whose holding module lies in forste..siste give
// f..l; when f <= l the range is widened by UtvidVerksomraade, which may
// raise `siste`. No plant: forste_verk = plant count + 1, siste_verk = 0.
void FinnVerksomraade(const Delomraadesystem& sys, std::int32_t s, std::int32_t forste, std::int32_t& siste,
                      std::int32_t& forste_verk, std::int32_t& siste_verk);

// Widens the plant range f..l of sub-area s and the last position L in
// passes until L no longer moves: owned plants pull L to their tied
// modules, plants whose tied modules reach L or lie inside are included.
// Gives the smallest and largest included plant (P + 1 and 0 for f > l).
void UtvidVerksomraade(const Delomraadesystem& sys, std::int32_t s, std::int32_t f, std::int32_t l,
                       std::int32_t& L, std::int32_t& forste_verk, std::int32_t& siste_verk);

// The number (inside sub-area s) of the first group of s that starts at or
// before `forste` and holds an owned module at or after `siste`; one more
// than the group count of the last selected sub-area when none qualifies.
std::int32_t FinnVassdragsgruppe(const Delomraadesystem& sys, std::int32_t s, std::int32_t forste,
                                 std::int32_t siste);

// Appends a watercourse to sub-area s with the values of the line, the
// group, positions and plants, copies the module choices of slots
// 1..antall of `mod` (same-start flag into the record, share, use and
// head-correction values into the system) and clears the individual-value
// and cut flags of an empty range (siste < forste). Returns the record.
Vassdragsvalg& LeggTilVassdragsvalg(Delomraadesystem& sys, std::int32_t s, const Vassdragslinje& vl,
                                    std::int32_t gruppe, std::int32_t forste, std::int32_t siste,
                                    std::int32_t forste_verk, std::int32_t siste_verk, const Vassdragsmoduler& mod,
                                    std::int32_t antall);

// ---------------------------------- defaults, copies and end weeks

// One default watercourse per module group of every selected sub-area
// whose group holds an owned module: from the group's first position to its
// last owned one, widened over the group's plants. Replaces the sub-areas'
// selections. Returns 0; 1 for a selected sub-area outside 1..antall_delomr
// or group tables too short for the groups (nothing changed).
[[nodiscard]] int LagStandardVassdrag(Delomraadesystem& sys);

// Writes "Oppr_" + `navn` (the 18-character selection-file name), a
// selection file with the default choices of every watercourse of the
// selected sub-areas, on `unit`; written under a temporary name, renamed
// over an older copy and closed. Returns 0; 1 after " Feil ved }pning av
// filen " with the name when it cannot be opened or written.
[[nodiscard]] int SkrivOpprVassdragsfil(int unit, std::string_view navn, const Delomraadesystem& sys);

// The end weeks: every watercourse first gets `standard`; with `les_fil`
// the file "indvv_var_sluttuke.csv" sets the weeks it names (within
// laveste..hoyeste, else `standard`). A missing file makes the master
// (egen == master) write "Oppr_indvv_var_sluttuke.csv" with the default
// weeks. storste = the largest end week; endret = true when some week
// differs from `standard`. Returns 0; 1 when the copy cannot be written.
[[nodiscard]] int LesVassdragssluttuker(std::int32_t& storste, std::int32_t laveste, std::int32_t standard,
                                        std::int32_t hoyeste, bool& endret, bool les_fil, Delomraadesystem& sys,
                                        std::int32_t egen, std::int32_t master);

// Gives the first watercourse (selected sub-areas and selections in order)
// whose last module has number `nummer` and, upper-cased and trimmed, the
// name `navn` the end week `uke`. Returns the record, nullptr when none
// matches (funnet false).
Vassdragsvalg* SettSluttukeForVassdrag(Delomraadesystem& sys, std::int32_t nummer, std::string_view navn,
                                       std::int32_t uke, bool& funnet);

// Module and plant counts of every watercourse (0 for an empty range).
void TellVassdragsmoduler(Delomraadesystem& sys);
// Sets the same-start flag of every position of every watercourse whose
// module is not owned (share 0.001 or less).
void MerkUeideModuler(Delomraadesystem& sys);
// A true computation flag of a sub-area stays true only when one of its
// watercourses wants individual water values.
void OppdaterIndvvFlagg(Delomraadesystem& sys);
// Drops every sub-area's selections.
void FrigiVassdragsvalg(Delomraadesystem& sys);

}  // namespace vardolin
