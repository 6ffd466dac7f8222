#pragma once
// Sine and cosine tables: an angle is an index, 4096 steps per turn, reduced
// with & AngleMask before use. Entries are 16.16 fixed point.

#include <array>
#include <cstdint>

namespace math {

inline constexpr int AngleSteps = 4096;
inline constexpr int AngleMask = AngleSteps - 1;

extern std::array<std::int32_t, AngleSteps> SinTab;
extern std::array<std::int32_t, AngleSteps> CosTab;

// Fills both tables, every entry computed directly (no symmetry), with the
// angle step rounded to single precision first. That rounding makes a
// quarter-turn-shifted sine differ from the cosine by one in 16 entries; the
// show reads both tables and depends on exactly these values.
void BuildTrigTables();

}  // namespace math
