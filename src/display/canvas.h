#pragma once
// The shapes every scene shares: the 160x100 canvas of console colours, the
// 80x50 console cells it is shown as, text-mode screens, masks and wipes.

#include <array>
#include <cstdint>
#include <span>

namespace display {

inline constexpr int CanvasWidth = 160;
inline constexpr int CanvasHeight = 100;
inline constexpr int CanvasBytes = CanvasWidth * CanvasHeight;

inline constexpr int ScreenColumns = 80;
inline constexpr int ScreenRows = 50;
inline constexpr int CellCount = ScreenColumns * ScreenRows;
// A text screen holds (character, attribute) byte pairs, row-major.
inline constexpr int TextScreenBytes = CellCount * 2;
inline constexpr int TextRowBytes = ScreenColumns * 2;

// The lower half block of code page 437: background on top, foreground below.
inline constexpr std::uint8_t HalfBlockChar = 220;

// Pixel (x, y) at byte y * CanvasWidth + x, holding a console colour 0..15.
// The mesh scenes use 16 as a transparent key; it never reaches a presenter.
using Canvas = std::array<std::uint8_t, CanvasBytes>;

// An 80x50 text screen, or a 50-row window of a taller 80-cell-wide sheet
// used in place (the window at sheet row R starts at byte R * TextRowBytes).
using TextScreen = std::array<std::uint8_t, TextScreenBytes>;
using TextScreenView = std::span<const std::uint8_t, TextScreenBytes>;

// One byte per console cell: non-zero shows the text screen's cell, zero the
// canvas's half-block cell.
using RevealMask = std::array<std::uint8_t, CellCount>;

// One signed value per console cell; a wipe compares it with the scene clock.
using RevealOrder = std::array<std::int32_t, CellCount>;

// A console cell as the console takes it: attribute low nibble foreground,
// high nibble background, console colour numbers.
struct ConsoleCell {
    std::uint8_t character;
    std::uint8_t attribute;
    friend bool operator==(const ConsoleCell&, const ConsoleCell&) = default;
};
using CellBuffer = std::array<ConsoleCell, CellCount>;

}  // namespace display
