#pragma once
// For tests that watch the show from outside: with GLYPHWERK_SCENE_REPORT
// naming a file, each scene start appends one line to it,
//   <wall ms> <show ms> <order> <row> <scene>
// wall ms since the Unix epoch (the system clock, so a test can put its own
// observations on the show's clock), show ms since the music started. The
// line for scene 0 is written when the music starts. Without the variable
// nothing is opened or written. A file that cannot be opened is named once
// on stderr and the show runs on without the report.

#include <cstdint>

namespace shell {

// Opens (truncating) the report named by the environment, if any, and
// writes scene 0's line; musicStartTick is the tick the show's clock counts
// from.
void StartSceneReport(std::uint32_t musicStartTick);

// Appends the line for a scene that starts at tick (a platform tick).
void ReportSceneStart(int scene, std::uint32_t tick);

}  // namespace shell
