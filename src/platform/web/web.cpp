/*
 * Keeps the web backend's state in file-level variables. UseFont stores the caller's font pointer;
 * DrawCells rasterises cells to palette indices, expands them into the RGBA buffer the page reads
 * through Picture, and counts each picture. A 64-entry key ring is filled by PushKey and drained
 * by ReadKey. The console entry points map onto these: WriteConsoleCells draws, RestoreConsole
 * empties the keys, and the title and setup calls do nothing.
 */
#include "platform/web/web.h"

#include <array>
#include <chrono>

#include "display/console_palette.h"

namespace platform::web {

namespace {

const std::uint8_t* Font = nullptr;
std::array<std::uint8_t, display::PicturePixels> Indices{};
std::array<std::uint8_t, display::PicturePixels * 4> Rgba{};
std::uint32_t Pictures = 0;

// The palette as the canvas's little-endian RGBA words (alpha opaque).
constexpr std::array<std::uint32_t, 16> RgbaPalette = [] {
    std::array<std::uint32_t, 16> words{};
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::uint32_t rgb = display::ConsolePalette[i];
        // Swaps the outer bytes, so the palette's high byte lands lowest: 0x112233 becomes
        // 0xff332211, whose bytes in memory read 11 22 33 ff.
        words[i] = 0xff000000u | (rgb & 0xff) << 16 | (rgb & 0xff00) | (rgb >> 16 & 0xff);
    }
    return words;
}();

// Few keys arrive between two frames; a full ring drops the newest.
std::array<int, 64> Keys{};
std::size_t KeyHead = 0;
std::size_t KeyTail = 0;

}  // namespace

void UseFont(display::CellFontView font) { Font = font.data(); }

std::span<const std::uint8_t> Picture() { return Rgba; }
std::uint32_t PictureCount() { return Pictures; }

void DrawCells(const display::ConsoleCell* cells) {
    // Until UseFont has run nothing is drawn and the picture count stays put.
    if (Font == nullptr) return;
    display::RasteriseIndices(display::CellsView(cells, display::CellCount),
                              display::CellFontView(Font, display::CellFontBytes), Indices);
    std::uint8_t* out = Rgba.data();
    for (const std::uint8_t index : Indices) {
        // Masking to 15 keeps the lookup inside the 16-entry palette.
        const std::uint32_t word = RgbaPalette[index & 15];
        out[0] = static_cast<std::uint8_t>(word);
        out[1] = static_cast<std::uint8_t>(word >> 8);
        out[2] = static_cast<std::uint8_t>(word >> 16);
        out[3] = 0xff;
        out += 4;
    }
    ++Pictures;
}

void PushKey(int key) {
    // KeyHead and KeyTail only grow, and their difference is the number held, so the modulo picks
    // the slot; at 64 held, the new key is dropped.
    if (KeyTail - KeyHead < Keys.size()) Keys[KeyTail++ % Keys.size()] = key;
}

void ClearKeys() { KeyHead = KeyTail = 0; }

// The steady clock is the page's performance.now() here.
std::uint32_t GetTickCount() {
    using Clock = std::chrono::steady_clock;
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

// The page's title is the page's own (it names the version).
void SetConsoleTitle(const char*) {}
void SetupConsole(int, int) {}

int WriteConsoleCells(const display::ConsoleCell* cells) {
    DrawCells(cells);
    return 1;
}

bool KeyWaiting() { return KeyHead != KeyTail; }

int ReadKey() {
    if (KeyHead == KeyTail) return 0;
    return Keys[KeyHead++ % Keys.size()];
}

void RestoreConsole() { ClearKeys(); }

}  // namespace platform::web
