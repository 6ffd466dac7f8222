#pragma once
// Builds every table and loads every file that the scenes read, in a fixed
// order, before the music starts. Requires the trigonometric tables.

#include "display/canvas.h"

namespace shell {

// Canvases drawn once at start-up and shown behind two credits wipes: the
// rotozoom's first frame and the tube scene's first frame.
extern display::Canvas RotozoomStill;
extern display::Canvas TubeStill;

void PrepareStartup();

}  // namespace shell
