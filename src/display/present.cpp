/*
 * Fills every cell of Cells, one per 2x2 canvas block, then writes them to the console in a single
 * platform call. The masked form takes a cell's character and attribute from the text screen
 * wherever the mask is non-zero.
 */
#include "display/present.h"

#include "display/blend_table.h"
#include "platform/platform.h"

namespace display {

CellBuffer Cells{};

namespace {

ConsoleCell HalfBlockCell(const Canvas& canvas, int column, int row) {
    const int top = 2 * row * CanvasWidth + 2 * column;
    const int bottom = top + CanvasWidth;
    // Presented pixels are 0..15; the mask keeps a stray key value inside the table.
    const std::uint8_t upper = BlendTable[(canvas[top + 1] & 15) * 16 + (canvas[top] & 15)];
    const std::uint8_t lower = BlendTable[(canvas[bottom + 1] & 15) * 16 + (canvas[bottom] & 15)];
    return {HalfBlockChar, static_cast<std::uint8_t>(upper * 16 + lower)};
}

}  // namespace

int PresentCanvas(const Canvas& canvas) {
    for (int row = 0; row < ScreenRows; ++row) {
        for (int column = 0; column < ScreenColumns; ++column) {
            Cells[row * ScreenColumns + column] = HalfBlockCell(canvas, column, row);
        }
    }
    return platform::WriteConsoleCells(Cells);
}

int PresentMasked(const Canvas& canvas, TextScreenView screen, const RevealMask& mask) {
    for (int row = 0; row < ScreenRows; ++row) {
        for (int column = 0; column < ScreenColumns; ++column) {
            const int i = row * ScreenColumns + column;
            // The screen holds two bytes per cell, the character and then the attribute.
            Cells[i] = mask[i] != 0 ? ConsoleCell{screen[2 * i], screen[2 * i + 1]}
                                    : HalfBlockCell(canvas, column, row);
        }
    }
    return platform::WriteConsoleCells(Cells);
}

}  // namespace display
