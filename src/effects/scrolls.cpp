#include "effects/scrolls.h"

#include <algorithm>

#include "assets/load_file.h"
#include "display/scratch.h"

namespace effects {

std::array<std::uint8_t, TallSheetBytes> TallSheet{};
std::array<std::uint8_t, WideSheetBytes> WideSheet{};

namespace {

using display::ScreenRows;
using display::TextRowBytes;

// Character 0x44 on attribute 0x44: red on red, a solid red cell.
constexpr std::uint8_t SolidRed = 0x44;

static_assert(TallPictureBytes <= display::LoadBufferBytes);
static_assert(WidePictureRows * WidePictureRowBytes <= display::LoadBufferBytes);
static_assert(WidePictureOffset + (WidePictureRows - 1) * WideSheetRowBytes + WidePictureRowBytes <= WideSheetBytes);

// Loads a picture into a cleared load buffer, so that a short file leaves
// blanks behind rather than the previous picture.
void LoadPicture(const char* path) {
    const auto buffer = display::LoadBuffer();
    std::fill(buffer.begin(), buffer.end(), 0);  // (the web build's library has no std::ranges::fill)
    assets::LoadFile(path, buffer);
}

}  // namespace

void CopyWidePicture() {
    const auto buffer = display::LoadBuffer();
    WideSheet.fill(0);
    for (int j = 0; j < WidePictureRows; ++j) {
        std::copy_n(buffer.begin() + j * WidePictureRowBytes, WidePictureRowBytes,
                    WideSheet.begin() + WidePictureOffset + j * WideSheetRowBytes);
    }
}

void CopyTallPicture() {
    const auto buffer = display::LoadBuffer();
    // The picture then overwrites the red half's tail: rows 0..49 stay red,
    // rows past the picture stay black.
    std::fill_n(TallSheet.begin(), TallSheetBytes / 2, SolidRed);
    std::fill(TallSheet.begin() + TallSheetBytes / 2, TallSheet.end(), 0);
    std::copy_n(buffer.begin(), TallPictureBytes, TallSheet.begin() + ScreenRows * TextRowBytes);
}

void BuildScrollSheets() {
    LoadPicture("data/vaduzevurir3.bin");
    CopyWidePicture();
    LoadPicture("data/tml4.bin");
    CopyTallPicture();
}

void DrawTallScroll(std::int32_t t) {
    // One text row every 40 ms; (t / 40) & 0xffff is never negative, so only
    // the far end needs holding.
    const int row = std::min((t / 40) & 0xffff, TallLastWindowRow);
    std::copy_n(TallSheet.begin() + row * TextRowBytes, display::TextScreenBytes, display::ScratchScreen().begin());
}

void DrawWideScroll(std::int32_t t) {
    // One cell (two bytes) every 30 ms: the offset is kept even.
    const int offset = std::min((t / 15) & 0xfffe, WideLastWindowOffset);
    const auto screen = display::ScratchScreen();
    for (int r = 0; r < ScreenRows; ++r) {
        std::copy_n(WideSheet.begin() + r * WideSheetRowBytes + offset, TextRowBytes,
                    screen.begin() + r * TextRowBytes);
    }
}

}  // namespace effects
