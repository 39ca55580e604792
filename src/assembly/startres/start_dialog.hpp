// The start-reservoir entry of the run dialog: the prompt loop with its
// one- and two-letter codes (all reservoirs to one per cent, module after
// module, listing, unit change, damping distribution, fillings file read and
// write, start near the end reservoirs) and the question for one module.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "assembly/startres/start_reservoir.hpp"
#include "restrictions/table/dyn_table.hpp"

namespace vardolin {

// The arguments of the entry (lists of N modules; `sortert` of K).
struct Startmagasinargumenter {
  std::int32_t N = 0;
  std::span<const float> kapasitet;   // Mm3; negative: excluded module
  std::span<float> ovre;              // upper limit of the week (work list)
  std::span<float> nedre;             // lower limit of the week (work list)
  std::span<float> styrekurve;        // control-curve per cent (work list)
  std::span<float> ekv;               // energy equivalent (work list)
  std::span<const std::int32_t> modulnummer;
  std::span<const std::string> modulnavn;  // 20 characters
  std::int32_t K = 0;
  std::span<const std::int32_t> sortert;   // regulated modules by ascending Reguleringsgrad
  std::span<const float> Reguleringsgrad;
  std::span<const std::int32_t> Reguleringsflagg;
  bool sl_tillatt = false;            // code SL offered
  int dyn_enhet = 0;                  // unit of the open restriction file
  std::int32_t NPUMP = 0;
  std::int32_t NUKER = 0;
  std::int32_t startuke = 1;
  std::int32_t sluttuke = 1;          // the larger of the simulation end and the end of new cuts
  std::int32_t besoksregel = 1;       // code F: above 0 visits every module, else regulated ones only
  std::string_view overskrift = "Startmagasin";
  std::span<float> fyll;              // start filling (Mm3), the result
  bool* sl_utfort = nullptr;          // SL done (in and out)
  bool* endret = nullptr;             // changed (out)
  DynRestriksjon* tabell = nullptr;   // the time-dependent restriction table
};

// The state the entry keeps for the whole run: the unit code and the work
// list of the damping distribution.
struct StartmagasinKontekst {
  Enhetskode enhet;
  FordelKontekst fordeling;
};

// Asks the start filling of one module in the unit of `enhet` (a keyword M,
// P or G switches the unit and asks again). svar: 1 after a value or RETURN
// (the filling stored), -1 after an escape (the filling untouched). An
// unknown unit code prints " IBEN", runs the abort notice and asks in Mm3.
void LesMagasinnivaa(Enhetskode& enhet, std::int32_t modulnummer, std::string_view modulnavn, float ekv,
                     float kapasitet, float& fyll, std::int32_t& svar, std::string_view overskrift);

// The entry: loops over the prompt until RETURN, "," or an exit word (which
// set excluded modules to 0 and return 0). Returns 0, the status of a failed
// window load of the restriction table (codes D and SL), or 1 from the
// listing (code U) for an unknown unit code. Requires the spans of `a` to
// hold N entries and a.tabell, a.sl_utfort and a.endret to be set.
[[nodiscard]] int Startmagasin(Startmagasinargumenter& a, StartmagasinKontekst& kontekst);

}  // namespace vardolin
