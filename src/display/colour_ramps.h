#pragma once
// Intensity 0..15 to console colour, shared by the ripple texture and the
// mesh scenes: black, the dark colour, its bright version, then white.

#include <array>
#include <cstdint>

namespace display {

using ColourRamp = std::array<std::uint8_t, 16>;

inline constexpr ColourRamp RedRamp = {0, 0, 0, 0, 4, 4, 4, 4, 12, 12, 12, 12, 15, 15, 15, 15};
inline constexpr ColourRamp MagentaRamp = {0, 0, 0, 0, 5, 5, 5, 5, 13, 13, 13, 13, 15, 15, 15, 15};
inline constexpr ColourRamp GreenRamp = {0, 0, 0, 0, 2, 2, 2, 2, 10, 10, 10, 10, 15, 15, 15, 15};
inline constexpr ColourRamp BlueRamp = {0, 0, 0, 0, 1, 1, 1, 1, 9, 9, 9, 9, 15, 15, 15, 15};

}  // namespace display
