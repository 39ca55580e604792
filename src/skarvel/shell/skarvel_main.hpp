// The main routine of the price-series tool program `skarvel`.
#pragma once

namespace vardolin {

// Runs the tool: run record and start message, environment settings, the
// start transfer file, the price-series dialog, the return transfer file
// (when the start file asked for a run without dialog) and the end message.
// Returns the process exit status: 0 when the final status is 0, else 1
// (the return file, when asked for, is written first in either case).
int SkarvelHoved();

}  // namespace vardolin
