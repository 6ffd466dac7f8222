#pragma once
// The 16 classic console colours as 0xRRGGBB, by console colour number
// (0 black, 1 blue, 2 green, ... 15 white). Every pixel output and the
// terminal's palette set-up show these exact values.

#include <array>
#include <cstdint>

namespace display {

inline constexpr std::array<std::uint32_t, 16> ConsolePalette = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

static_assert(ConsolePalette[1] == 0x000080, "console 1 is blue (ANSI numbers differ)");
static_assert(ConsolePalette[7] == 0xC0C0C0 && ConsolePalette[8] == 0x808080, "light grey, dark grey");

}  // namespace display
