#include "platform/window/renderer_choice.h"

#include <cstring>

namespace platform::window {

namespace {

constexpr unsigned GlRendererString = 0x1F01;  // GL_RENDERER

constexpr const char* SoftwareGlNames[] = {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"};

// Asks OpenGL who draws, through a context on a hidden window of its own,
// so that the show's window only ever gets the renderer it keeps.
bool OpenGlRasterisesOnCpu() {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (probe == nullptr) return false;
    bool software = false;
    if (SDL_GLContext context = SDL_GL_CreateContext(probe); context != nullptr) {
        using GetString = const unsigned char* (*)(unsigned);
        const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* name = getString != nullptr ? getString(GlRendererString) : nullptr;
        for (const char* cpu : SoftwareGlNames) {
            if (name != nullptr && std::strstr(reinterpret_cast<const char*>(name), cpu) != nullptr) software = true;
        }
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(probe);
    return software;
}

}  // namespace

SDL_Renderer* CreateRenderer(SDL_Window* window) {
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if ((asked == nullptr || asked[0] == '\0') && OpenGlRasterisesOnCpu()) {
        // The window's own surface in shared memory, not a texture of the slow GL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    return renderer != nullptr ? renderer : SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace platform::window
