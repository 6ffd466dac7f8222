#include "platform/window/renderer_choice.h"

#include <cstring>

namespace platform::window {

namespace {

constexpr unsigned GlRendererString = 0x1F01;  // GL_RENDERER

constexpr const char* SoftwareGlNames[] = {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"};

// Asks the renderer's current OpenGL context who draws.
bool RasterisesOnCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString != nullptr ? getString(GlRendererString) : nullptr;
    if (name == nullptr) return false;
    for (const char* software : SoftwareGlNames) {
        if (std::strstr(reinterpret_cast<const char*>(name), software) != nullptr) return true;
    }
    return false;
}

}  // namespace

SDL_Renderer* CreateRenderer(SDL_Window* window) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (renderer != nullptr && (asked != nullptr && asked[0] != '\0')) return renderer;
    if (renderer != nullptr && !RasterisesOnCpu(renderer)) return renderer;
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    // The window's own surface in shared memory, not a texture of the slow GL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace platform::window
