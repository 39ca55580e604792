// The main program of the model on every process: MPI start, environment,
// currency and terminal input, the control record and the start hand-over
// file, one call of the run driver, and the three endings.
//
// Exit statuses: 0 for the normal ending and for a run left with EXIT or "^"
// in the dialog; 1 after a driver's stop status, a non-zero run status or
// any recorded error; 2 for the abort before the driver (the control file
// cannot be opened). A non-zero ending of a parallel run never leaves a
// process waiting: when not every process reaches the ending together, the
// stop hook of the MPI start aborts the run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "config/handover/handover.hpp"
#include "config/control/control_record.hpp"

namespace vardolin {

// What the main program hands the run driver, all by reference: the control
// record's items that the driver may change, the hand-over weeks, the copies
// of the watercourse name and the interest rate, the start time and the two
// statuses. The driver sets Kjorestatus (data steps) or Stoppstatus
// (structural steps) when it fails, and Starttid once the SDDP starts.
struct KjorModellArgumenter {
  std::int32_t& Overleveringsflagg;  // 1 when a start hand-over file was read
  std::string& Vassdragsnavn;        // copy of the control record's item 8
  Styrefilpost& Styrefil;            // items 1-3, 5, 6, 13, 14, 15 by reference
  TranVerdierRecord& Overlevering;   // start week, end week of the simulation and for the short-term model
  float& Rente;                      // copy of item 12, written back at a normal ending
  double& Starttid;                  // wall-clock seconds of the SDDP start (0 until set)
  std::int32_t& Kjorestatus;         // data-step status; also the return file's status
  std::int32_t& Stoppstatus;         // structural-step status
};

// The run driver as the main program calls it (KjorModell in the program,
// a stand-in in tests).
using Kjoredriver = std::function<void(KjorModellArgumenter&)>;

// How the main program ended (the exit status follows from it).
enum class Avslutning {
  Normal,        // control record rewritten; exit 0
  Forlatt,       // dialog left with EXIT or "^"; no rewrite; exit 0
  Kjorefeil,     // Kjorestatus non-zero (or the rewrite failed); exit 1
  Stoppfeil,     // Stoppstatus non-zero: error ending without return file; exit 1
  Avbrutt,       // abort before the driver; exit 2
};

// Exit status of an ending: 0 for Normal and Forlatt unless `error_recorded`,
// 2 for Avbrutt, 1 otherwise.
int avslutningskode(Avslutning ending, bool error_recorded);

// The ending that follows the driver's return, in the order of the tests:
// Stoppstatus, Kjorestatus, the dialog left (dialog_left), else Normal.
Avslutning avslutning_etter_driver(std::int32_t stoppstatus, std::int32_t kjorestatus, bool dialog_left);

// The error ending: the common ending with exit status 1 on every process
// (the processes end together, or the stop hook aborts the run). The master
// writes the return hand-over file with the run status unless
// `uten_returfil` is true (the main program always passes true). Does not
// return.
[[noreturn]] void AvsluttMedFeil(bool uten_returfil = false);

// The abort before the driver has run: the common ending with exit status 2;
// the recorded errors are written and the process stops at once. Does not
// return.
[[noreturn]] void AvbrytKjoring();

// The whole main program (see the file comment). Ends the process through
// stop_process on every path; does not return.
[[noreturn]] void Hovedprogram(const Kjoredriver& driver);

}  // namespace vardolin
