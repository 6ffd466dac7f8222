#pragma once
// Code page 437 as Unicode: the glyph each console character byte shows.

#include <array>
#include <string_view>

namespace platform::terminal {

// UTF-8 of the glyph for every byte 0..255. Bytes 0, 32 and 255 show blank;
// control bytes 1..31 and 127 show the console's pictures (smileys, arrows,
// the house), never their control meaning.
extern const std::array<std::string_view, 256> Cp437Utf8;

// Console characters that look blank whatever their foreground.
constexpr bool IsBlankCharacter(int character) {
    return character == 0 || character == 32 || character == 255;
}

inline constexpr int FullBlockChar = 219;
inline constexpr int LowerHalfChar = 220;
inline constexpr int LeftHalfChar = 221;
inline constexpr int RightHalfChar = 222;
inline constexpr int UpperHalfChar = 223;

}  // namespace platform::terminal
