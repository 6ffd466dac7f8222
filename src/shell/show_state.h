#pragma once
// State that the frame loop owns and the timeline updates.

#include <cstdint>

namespace shell {

// Non-zero ends the frame loop after the current frame.
extern std::int32_t QuitFlag;

// Counts scene starts and never decreases; drives the clock-restart rule.
extern std::int32_t SceneCounter;

// The tick at which the current scene's clock started.
extern std::uint32_t SceneStartTick;

}  // namespace shell
