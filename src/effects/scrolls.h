#pragma once
// The two picture scrolls: windows of tall and wide text-mode sheets written
// into ScratchScreen. Each sheet has a one-window margin before and after its
// picture, so a scroll starts and ends on a margin.

#include <array>
#include <cstdint>

#include "display/canvas.h"

namespace effects {

// Tall sheet: 50 rows of solid red (every byte 0x44), the 462-row picture,
// 50 black rows; 80 cells a row.
inline constexpr int TallPictureRows = 462;
inline constexpr int TallSheetRows = display::ScreenRows + TallPictureRows + display::ScreenRows;
inline constexpr int TallSheetBytes = TallSheetRows * display::TextRowBytes;
inline constexpr int TallPictureBytes = TallPictureRows * display::TextRowBytes;
// The last window that stays inside the tall sheet starts at this row.
inline constexpr int TallLastWindowRow = TallSheetRows - display::ScreenRows;

// Wide sheet: 50 rows of 440 cells, blank but for the 45-row x 280-cell
// picture at row 2, cell 80.
inline constexpr int WidePictureRows = 45;
inline constexpr int WidePictureRowBytes = 280 * 2;
inline constexpr int WideSheetRowBytes = 440 * 2;
inline constexpr int WideSheetBytes = display::ScreenRows * WideSheetRowBytes;
inline constexpr int WidePictureOffset = 2 * WideSheetRowBytes + display::TextRowBytes;
// The last window that stays inside each wide sheet row starts at this byte.
inline constexpr int WideLastWindowOffset = WideSheetRowBytes - display::TextRowBytes;

extern std::array<std::uint8_t, TallSheetBytes> TallSheet;
extern std::array<std::uint8_t, WideSheetBytes> WideSheet;

// Loads both pictures through the load buffer into their sheets: the wide
// one first, then the tall one.
void BuildScrollSheets();
// Build one sheet from the picture now in the load buffer.
void CopyWidePicture();
void CopyTallPicture();
// Write the 50-row window for scene clock t into ScratchScreen. A clock past
// the end of the sheet holds the last window inside it.
void DrawTallScroll(std::int32_t t);
void DrawWideScroll(std::int32_t t);

}  // namespace effects
