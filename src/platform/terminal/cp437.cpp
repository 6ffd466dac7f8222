#include "platform/terminal/cp437.h"

#include <cstdint>

#include "display/cp437.h"

namespace platform::terminal {

namespace {

// Every glyph as UTF-8, worked out at compile time from the code points.
struct Utf8Glyphs {
    std::array<std::array<char, 3>, 256> bytes{};
    std::array<std::uint8_t, 256> length{};
};

constexpr Utf8Glyphs EncodeGlyphs() {
    Utf8Glyphs glyphs;
    for (int b = 0; b < 256; ++b) {
        // Byte 0 is a blank cell; U+0000 would be no character at all.
        const char32_t cp = b == 0 ? U' ' : display::Cp437ToUnicode[b];
        auto& out = glyphs.bytes[b];
        if (cp < 0x80) {
            out[0] = static_cast<char>(cp);
            glyphs.length[b] = 1;
        } else if (cp < 0x800) {
            out[0] = static_cast<char>(0xC0 | (cp >> 6));
            out[1] = static_cast<char>(0x80 | (cp & 0x3F));
            glyphs.length[b] = 2;
        } else {
            out[0] = static_cast<char>(0xE0 | (cp >> 12));
            out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out[2] = static_cast<char>(0x80 | (cp & 0x3F));
            glyphs.length[b] = 3;
        }
    }
    return glyphs;
}

constexpr Utf8Glyphs Glyphs = EncodeGlyphs();

constexpr std::array<std::string_view, 256> GlyphViews() {
    std::array<std::string_view, 256> views{};
    for (int b = 0; b < 256; ++b) views[b] = std::string_view(Glyphs.bytes[b].data(), Glyphs.length[b]);
    return views;
}

}  // namespace

constinit const std::array<std::string_view, 256> Cp437Utf8 = GlyphViews();

}  // namespace platform::terminal
