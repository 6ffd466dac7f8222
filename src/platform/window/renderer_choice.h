#pragma once
// Picks the SDL renderer for the window.

#include <SDL.h>

namespace platform::window {

// A renderer for window with vsync where the driver has it. An OpenGL
// driver that rasterises on the CPU (llvmpipe, softpipe, swrast: what Xvfb
// and GPU-less machines have) costs several times more CPU per frame than
// SDL's own software renderer drawing into shared memory, so that one is
// taken instead. SDL_RENDER_DRIVER, when set, is left to decide alone.
// Returns nullptr with SDL_GetError() set if none could be made.
SDL_Renderer* CreateRenderer(SDL_Window* window);

}  // namespace platform::window
