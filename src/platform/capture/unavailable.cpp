// The capture in a build without FFmpeg's libraries: everything builds and
// runs, and asking for a capture says why there is none.

#include "platform/capture/capture.h"

namespace platform::capture {

namespace {
constexpr const char* NotBuilt = "--capture is not available in this build (it was built without FFmpeg's libraries)";
}  // namespace

bool Available() { return false; }

const char* Open(const Settings&, display::CellFontView) { return NotBuilt; }
const char* WriteFrame(const display::ConsoleCell*) { return NotBuilt; }
const char* WriteAudio(const float*, int) { return NotBuilt; }
const char* Finish() { return NotBuilt; }
void Abandon() {}
Description Describe() { return {0, 0, "", ""}; }

}  // namespace platform::capture
