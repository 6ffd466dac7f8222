#pragma once
// The two reveal masks and the rules that fill them each frame: wipes from a
// reveal order, the all-ones mask of the picture scrolls, the plasma that
// grows the logo, and the key-colour mask that lays the logo around a mesh.

#include <cstdint>

#include "display/canvas.h"

namespace display {

// Refilled by every wipe frame and by the all-ones frames.
extern RevealMask TransitionMask;
// Filled by the plasma and key-colour scenes.
extern RevealMask ShapeMask;

// Vanish: the text screen shows while order[i] - speed*t + offset >= 0.
// Appear: the text screen shows once order[i] - speed*t < 0 (offset unused).
enum class WipeDirection { Vanish, Appear };

// A wipe's clock is held here: every wipe is long complete by then, and
// speed * t stays far from wrapping, so a scene that outlives its wipe keeps
// the finished mask instead of flipping back when the product would wrap.
inline constexpr std::int32_t WipeClockLimit = 1 << 20;

// mask[i] = 1 where the wipe shows the text screen at scene clock t (ms),
// else 0. Values are signed 32-bit; t is clamped to 0..WipeClockLimit.
void FillWipeMask(RevealMask& mask, const RevealOrder& order, std::int32_t speed, std::int32_t offset,
                  WipeDirection direction, std::int32_t t);

// Every byte 1: the frame shows the text screen alone.
void FillMaskOnes(RevealMask& mask);

// The plasma's clock is held here so that 24 * t cannot wrap; the mask has
// been full since about 22 s of scene clock.
inline constexpr std::int32_t PlasmaClockLimit = 1 << 26;

// Four moving sines plus an offset rising 24 per ms, shifted right by 16:
// 0 everywhere at t = 0, non-zero everywhere once 24 * t >= 524288.
// Values above 255 saturate at 255 so that a long clock never turns a
// showing cell back to 0.
void PlasmaMask(RevealMask& mask, std::int32_t t);

// For each cell, the OR of its four pixels when that is >= 16 (a key pixel
// shows through), else 0; then every canvas pixel is ANDed with 0x0f so the
// key never reaches the presenter.
void KeyColourMask(RevealMask& mask, Canvas& canvas);

}  // namespace display
