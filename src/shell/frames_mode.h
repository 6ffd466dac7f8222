#pragma once
// Headless frames mode: the real start-up and timeline driven by a script of
// "TICK ORDER ROW" lines on stdin, one frame record per line on stdout.

#include <cstdint>
#include <cstdio>

namespace shell {

// One record: a presented flag byte, then 4000 (character, attribute) pairs.
inline constexpr int FrameRecordBytes = 1 + 8000;

// Runs start-up (without music) with the clock at startTick, then one frame
// per input line. Returns the exit status. With inWindow (the window
// backend opened) every presented frame is also shown in the window, and
// the last one stays there after the end of input until the user quits;
// quitting earlier ends the script there, with status 0.
int RunFramesMode(std::uint32_t startTick, std::FILE* in, std::FILE* out, bool inWindow = false);

// The two steps every scripted run is made of, frames mode's and the
// capture's. StartScripted: start-up on the headless backend (without
// music) with the clock at startTick. RunScriptedFrame: the clock reads
// tick and the music answers order and row during one real frame; true
// when the frame presented, its cells then in platform::headless::LastCells.
void StartScripted(std::uint32_t startTick);
bool RunScriptedFrame(std::uint32_t tick, int order, int row);

}  // namespace shell
