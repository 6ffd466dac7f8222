#pragma once
// The 8x8 console font of the previewer: one bitmap for each of the 256
// code page 437 bytes, read from a Linux console font (PSF) with a Unicode
// table, with the glyphs that font lacks drawn here.

#include <array>
#include <cstdint>
#include <string>

namespace art {

// Row r of byte b's glyph is glyphs[b][r]; bit 7 is the leftmost pixel.
struct ConsoleFont {
    std::array<std::array<std::uint8_t, 8>, 256> glyphs{};
    int borrowed = 0;  // glyphs taken from the PSF file
    int missing = 0;   // bytes 1..255 neither the file nor our own glyphs cover (drawn blank)
};

inline constexpr const char* DefaultConsoleFont = "/usr/share/consolefonts/Uni2-VGA8.psf.gz";

// Loads an 8-pixel-high PSF1 or PSF2 font (gzip or plain) and maps it to
// code page 437; false with a message if the file is unusable.
bool LoadConsoleFont(const std::string& path, ConsoleFont& font, std::string& error);

}  // namespace art
