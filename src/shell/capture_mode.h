#pragma once
// --capture: the show rendered into a video file with its music, as fast
// as the machine goes, with no terminal, display or sound device.

#include "shell/options.h"

namespace shell {

// Checks the data files, records the show as options ask and returns the
// exit status: 0, or 1 after one line on stderr saying what went wrong
// (nothing is then left on disk).
int RunCapture(const Options& options);

}  // namespace shell
