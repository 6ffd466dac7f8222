#pragma once
// Presenters: turn the canvas (and optionally a text screen through a mask)
// into the 80x50 cell buffer and hand all of it to the console in one write.

#include "display/canvas.h"

namespace display {

// The cells of the last presented frame; static for the whole run.
extern CellBuffer Cells;

// Every cell is the half-block character with background = blend of the
// upper pixel pair and foreground = blend of the lower pair. Returns the
// console write's result (non-zero on success); callers ignore it.
int PresentCanvas(const Canvas& canvas);

// As PresentCanvas, except that cells whose mask byte is non-zero show the
// text screen's own character and attribute.
int PresentMasked(const Canvas& canvas, TextScreenView screen, const RevealMask& mask);

}  // namespace display
