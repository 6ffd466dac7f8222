/*
 * Holds the buffers the data files are loaded into, and the in-place adjustments made to them
 * after loading: a clamped window onto the credits sheet, a remap of cloud grey levels, and a
 * recolouring of the logo's bottom row.
 */
#include "assets/asset_buffers.h"

#include <algorithm>

namespace assets {

std::array<std::uint8_t, FontBytes> FontPixels{};
std::array<std::uint8_t, FontBytes> FontMask{};
std::array<std::uint8_t, CloudTextureBytes> CloudTexture{};
std::array<std::uint8_t, CreditsSheetBytes> CreditsSheet{};
display::TextScreen LogoScreen{};

display::TextScreenView CreditsPage(int firstRow) {
    // A page that would run past the sheet shows its last 50 rows instead.
    const int row = std::clamp(firstRow, 0, CreditsRows - display::ScreenRows);
    return display::TextScreenView(CreditsSheet.data() + row * display::TextRowBytes,
                                   display::TextScreenBytes);
}

void RemapCloudTexture() {
    for (std::uint8_t& v : CloudTexture) {
        // For example, 200 gives 25 - 4 = 21, clamped to 15, and 30 gives -1, clamped to 0.
        const int t = (v >> 3) - 4;
        v = static_cast<std::uint8_t>(t > 15 ? 15 : t < 0 ? 0 : t);
    }
}

void FixLogoLastRow() {
    // Starting at byte 1 and stepping by 2 touches only attribute bytes, so the characters stay.
    for (int offset = (display::ScreenRows - 1) * display::TextRowBytes + 1; offset < display::TextScreenBytes;
         offset += 2) {
        LogoScreen[offset] = 0x10;
    }
}

}  // namespace assets
