// The window backend. Every frame: the cells are rasterised into the
// picture, the picture goes into a streaming texture, the renderer copies it
// into the letterbox rectangle with nearest-neighbour sampling, and the
// present waits for the display. A frame whose cells equal the last one's
// is not drawn again: the window keeps showing it.
//
// Pacing. A present with vsync blocks until the display's next refresh; on
// displays that do not pace presents (Xvfb, some drivers) it returns at
// once, and the show would spin a core. So the backend also keeps its own
// slots and sleeps until the next one before presenting. Slots are a hair
// (SlotShortfall) shorter than the refresh period, measured from when the
// previous present began: where the display paces presents, we are always
// slightly early and its vsync decides the moment (a display a little
// faster than its nominal rate never makes us miss a refresh); where it
// does not, the show runs within that hair of the refresh rate.

#include "platform/window/window.h"

#include <SDL.h>
#ifndef _WIN32
#include <poll.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <thread>

#include "display/cell_raster.h"
#include "platform/thread_signals.h"
#include "platform/window/renderer_choice.h"

namespace platform::window {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int SlotShortfall = 256;  // slots are period - period / SlotShortfall
constexpr int FallbackRefreshHz = 60;
// How long a frame waits while the window cannot be seen, and how often a
// waiting frames mode looks at its input again.
constexpr int HiddenWaitMs = 100;
constexpr int InputPollMs = 50;
// The smallest window, at which the picture is shown at half size.
constexpr Size MinimumWindow{320, 200};

SDL_Window* Window = nullptr;
SDL_Renderer* Renderer = nullptr;
// The last frame: its cells, and their picture at 1x.
display::CellBuffer LastCells{};
std::array<std::uint32_t, display::PicturePixels> Picture{};
// The picture as a texture at a whole-number scale. A GPU renderer scales
// it at no cost, so it stays at 1x; a software renderer would stretch it
// pixel by pixel, slower than ScalePixels and a plain copy, so the texture
// is made at the window's whole scale there.
SDL_Texture* Texture = nullptr;
int TextureScale = 0;
bool TextureCurrent = false;  // the texture holds the picture
bool ScalesOnCpu = false;
const std::uint8_t* FontBits = nullptr;  // the caller's font, CellFontBytes long
Size Base{640, 400};

bool Fullscreen = false;
bool CloseRequested = false;
bool EscapeSeen = false;
bool DrawnOnce = false;

Clock::duration RefreshPeriod = std::chrono::microseconds(1000000 / FallbackRefreshHz);
Clock::time_point LastPresentStart{};

// Keys for the show's one-key-a-frame poll. When it is full other keys are
// dropped, but Escape takes the last place: quitting is never lost.
std::array<int, 16> Keys{};
int KeyHead = 0, KeyCount = 0;

void PushKey(int key) {
    if (KeyCount == static_cast<int>(Keys.size())) {
        if (key == 27) Keys[(KeyHead + KeyCount - 1) % Keys.size()] = key;
        return;
    }
    Keys[(KeyHead + KeyCount) % Keys.size()] = key;
    ++KeyCount;
}

void ReadRefreshPeriod() {
    SDL_DisplayMode mode{};
    const int hz = SDL_GetWindowDisplayMode(Window, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate
                                                                                           : FallbackRefreshHz;
    RefreshPeriod = std::chrono::microseconds(1000000 / hz);
}

void SetFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(Window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) Fullscreen = on;
    SDL_ShowCursor(Fullscreen ? SDL_DISABLE : SDL_ENABLE);
}

bool CanBeSeen() {
    const Uint32 flags = SDL_GetWindowFlags(Window);
    return (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
}

// Sleeps until the next present's slot (see the top of this file).
void WaitForSlot() {
    const Clock::time_point slot = LastPresentStart + RefreshPeriod - RefreshPeriod / SlotShortfall;
    std::this_thread::sleep_until(slot);
    // Far behind (a stall, a slow frame): start the slots afresh from now.
    const Clock::time_point now = Clock::now();
    LastPresentStart = now - slot > RefreshPeriod ? now : slot;
}

// Makes the texture hold the picture at this scale.
bool UpdateTexture(int scale) {
    if (scale != TextureScale || Texture == nullptr) {
        if (Texture != nullptr) SDL_DestroyTexture(Texture);
        Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                    display::PictureWidth * scale, display::PictureHeight * scale);
        if (Texture == nullptr) return false;
        SDL_SetTextureScaleMode(Texture, SDL_ScaleModeNearest);
        TextureScale = scale;
        TextureCurrent = false;
    }
    if (TextureCurrent) return true;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(Texture, nullptr, &pixels, &pitch) != 0) return false;
    const std::size_t stride = static_cast<std::size_t>(pitch) / sizeof(std::uint32_t);
    const std::span<std::uint32_t> out(static_cast<std::uint32_t*>(pixels),
                                       stride * (display::PictureHeight * scale - 1) + display::PictureWidth * scale);
    TextureCurrent = display::ScalePixels(Picture, display::PictureWidth, display::PictureHeight,
                                          display::PictureWidth, scale, out, stride);
    SDL_UnlockTexture(Texture);
    return TextureCurrent;
}

// Copies the picture into the letterbox and presents it in its slot. Only
// the bars around the picture are cleared: a software renderer would
// otherwise fill the whole window first.
void Present() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(Renderer, &width, &height);
    const Rect fit = FitPicture(Base, {width, height});
    const int wholeScale = std::min(fit.width / display::PictureWidth, fit.height / display::PictureHeight);
    if (!UpdateTexture(ScalesOnCpu ? std::max(1, wholeScale) : 1)) return;
    const SDL_Rect bars[] = {
        {0, 0, width, fit.y},
        {0, fit.y + fit.height, width, height - fit.y - fit.height},
        {0, fit.y, fit.x, fit.height},
        {fit.x + fit.width, fit.y, width - fit.x - fit.width, fit.height},
    };
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderFillRects(Renderer, bars, 4);
    const SDL_Rect target{fit.x, fit.y, fit.width, fit.height};
    SDL_RenderCopy(Renderer, Texture, nullptr, &target);
    WaitForSlot();
    SDL_RenderPresent(Renderer);
}

// The picture is kept, so a redraw needs no cells.
void Redraw() {
    if (DrawnOnce && CanBeSeen()) Present();
}

void HandleKey(const SDL_KeyboardEvent& key) {
    const SDL_Keycode sym = key.keysym.sym;
    const bool altEnter = (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT) != 0;
    if (sym == SDLK_F11 || altEnter) {
        if (key.repeat == 0) SetFullscreen(!Fullscreen);
    } else if (sym == SDLK_ESCAPE) {
        EscapeSeen = true;
        PushKey(27);
    } else if (key.repeat == 0) {
        // Other keys matter only as "not Escape" to the show.
        PushKey(sym > 0 && sym < 256 && sym != 27 ? static_cast<int>(sym) : 0);
    }
}

// Handles every waiting event; returns true if the picture needs a redraw.
bool PumpEvents() {
    bool redraw = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            CloseRequested = true;
            break;
        case SDL_KEYDOWN:
            HandleKey(event.key);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                CloseRequested = true;
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                ReadRefreshPeriod();
                redraw = true;
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_RESTORED:
                redraw = true;
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
    return redraw;
}

}  // namespace

bool DisplayAvailable() {
#ifdef _WIN32
    return true;  // a Windows session always has its desktop
#else
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
#endif
}

namespace {

#ifndef _WIN32
bool EnvironmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}
#endif

// Starts SDL's video. Unless the user named a driver, only the systems
// whose display is set are tried: another (Wayland when only DISPLAY is
// set) would print on stderr why it cannot start, ahead of our own line.
const char* StartVideo(bool driverNamed) {
#ifndef _WIN32
    if (!driverNamed) {
        const char* candidates[] = {EnvironmentSet("DISPLAY") ? "x11" : nullptr,
                                    EnvironmentSet("WAYLAND_DISPLAY") ? "wayland" : nullptr};
        bool started = false;
        for (const char* candidate : candidates) {
            if (candidate == nullptr || started) continue;
            SDL_SetHint(SDL_HINT_VIDEODRIVER, candidate);
            started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        }
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (started) return nullptr;
        static std::array<char, 160> why;
        const char* name = EnvironmentSet("DISPLAY") ? "DISPLAY" : "WAYLAND_DISPLAY";
        std::snprintf(why.data(), why.size(), "the display %s=%.64s cannot be reached", name, std::getenv(name));
        return why.data();
    }
#endif
    (void)driverNamed;
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? nullptr : SDL_GetError();
}

}  // namespace

const char* Open(const Options& options, display::CellFontView font) {
    // The window system and its drawing library may start threads here.
    const SignalsLeftToMainThread mainThreadOnly;
    FontBits = font.data();
    Base = BaseSize(options.aspect);
    // Without a display SDL falls back to drivers that draw for nobody
    // (offscreen, dummy); the show would then run unseen. Only a user who
    // names such a driver gets it.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const bool driverNamed = driver != nullptr && driver[0] != '\0';
    if (!driverNamed && !DisplayAvailable()) return "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
#ifdef _WIN32
    // Sizes in real pixels: with display scaling Windows would otherwise
    // stretch the window's picture by a fraction and blur its pixels.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
#endif
    if (const char* why = StartVideo(driverNamed); why != nullptr) return why;
    const char* chosen = SDL_GetCurrentVideoDriver();
    if (!driverNamed && chosen != nullptr && (std::strcmp(chosen, "offscreen") == 0 || std::strcmp(chosen, "dummy") == 0)) {
        return "no display SDL can open a window on (check DISPLAY and WAYLAND_DISPLAY)";
    }

    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, Base.width, Base.height};
    const int scale = LargestWholeScale(Base, {usable.w, usable.h});
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    Window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Base.width * scale,
                              Base.height * scale, flags);
    if (Window == nullptr) return SDL_GetError();
    SDL_SetWindowMinimumSize(Window, MinimumWindow.width, MinimumWindow.height);

    Renderer = CreateRenderer(Window);
    if (Renderer == nullptr) return SDL_GetError();
    SDL_RendererInfo info{};
    ScalesOnCpu = SDL_GetRendererInfo(Renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (!UpdateTexture(1)) return SDL_GetError();
    Fullscreen = options.fullscreen;
    SDL_ShowCursor(Fullscreen ? SDL_DISABLE : SDL_ENABLE);
    ReadRefreshPeriod();
    return nullptr;
}

std::uint32_t GetTickCount() {
    const auto now = Clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SetConsoleTitle(const char* title) {
    if (Window != nullptr) SDL_SetWindowTitle(Window, title);
}

void SetupConsole(int, int) {
    if (Window == nullptr) return;
    SDL_ShowWindow(Window);
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    SDL_RenderPresent(Renderer);
    LastPresentStart = Clock::now();
}

int WriteConsoleCells(const display::ConsoleCell* cells) {
    if (Window == nullptr || FontBits == nullptr) return 0;
    PumpEvents();
    if (!CanBeSeen()) {
        // Nothing to show: let the show go on at a walk. A restore event
        // ends the wait at once.
        SDL_WaitEventTimeout(nullptr, HiddenWaitMs);
        return 1;
    }
    const display::CellsView now(cells, display::CellCount);
    if (DrawnOnce && std::equal(now.begin(), now.end(), LastCells.begin())) {
        // Unchanged: the window still shows it; only keep the pace.
        WaitForSlot();
        return 1;
    }
    display::RasteriseRgb(now, display::CellFontView(FontBits, display::CellFontBytes), Picture);
    TextureCurrent = false;
    std::copy(now.begin(), now.end(), LastCells.begin());
    DrawnOnce = true;
    Present();
    return 1;
}

bool KeyWaiting() {
    if (PumpEvents()) Redraw();
    return CloseRequested || KeyCount > 0;
}

int ReadKey() {
    if (CloseRequested) return 27;
    if (KeyCount == 0) return 0;
    const int key = Keys[KeyHead];
    KeyHead = (KeyHead + 1) % static_cast<int>(Keys.size());
    --KeyCount;
    return key;
}

void RestoreConsole() {
    if (Texture != nullptr) SDL_DestroyTexture(Texture);
    if (Renderer != nullptr) SDL_DestroyRenderer(Renderer);
    if (Window != nullptr) SDL_DestroyWindow(Window);
    Texture = nullptr;
    TextureScale = 0;
    Renderer = nullptr;
    Window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool QuitRequested() {
    if (Window != nullptr && PumpEvents()) Redraw();
    return CloseRequested || EscapeSeen;
}

void WaitForInput(int fd) {
#ifdef _WIN32
    // Windows cannot wait on a pipe and on the window at once: the read
    // that follows blocks, and the window catches up after it.
    (void)fd;
#else
    pollfd input{fd, POLLIN, 0};
    while (!QuitRequested()) {
        if (poll(&input, 1, InputPollMs) != 0) return;  // input, end of input, or an error to read
    }
#endif
}

void HoldUntilQuit() {
    while (Window != nullptr && !QuitRequested()) {
        // Blocks until something happens; the timeout only bounds the wait.
        SDL_WaitEventTimeout(nullptr, HiddenWaitMs * 5);
    }
}

}  // namespace platform::window
