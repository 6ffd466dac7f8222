#pragma once
// The buffers that the data files are loaded into, static for the whole run.

#include <array>
#include <cstdint>

#include "display/canvas.h"

namespace assets {

inline constexpr int FontBytes = 8192;          // 32 glyphs of 16x16, side by side
inline constexpr int CloudTextureBytes = 65536;  // 256x256 texels
inline constexpr int CreditsRows = 214;
inline constexpr int CreditsSheetBytes = CreditsRows * display::TextRowBytes;

// First sheet rows of the four credits pages.
inline constexpr int CreditsPageRows[4] = {0, 53, 107, 164};

extern std::array<std::uint8_t, FontBytes> FontPixels;
extern std::array<std::uint8_t, FontBytes> FontMask;
extern std::array<std::uint8_t, CloudTextureBytes> CloudTexture;
extern std::array<std::uint8_t, CreditsSheetBytes> CreditsSheet;
extern display::TextScreen LogoScreen;

// The 50-row credits page that starts at sheet row firstRow.
display::TextScreenView CreditsPage(int firstRow);

// Grey levels to 4-bit intensities: (v >> 3) - 4, clamped to 0..15.
void RemapCloudTexture();

// The logo's last row becomes black on blue (attribute 0x10).
void FixLogoLastRow();

}  // namespace assets
