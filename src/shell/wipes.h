#pragma once
// The eleven wipes between scenes, named after the scene that runs them:
// each one a reveal order, a speed, an offset and a direction.

#include <cstdint>

#include "display/canvas.h"
#include "display/masks.h"
#include "display/reveal_orders.h"

namespace shell {

struct Wipe {
    const display::RevealOrder* order;
    std::int32_t speed;   // reveal-order units per millisecond of scene clock
    std::int32_t offset;  // added before the vanish test; only W0 has one
    display::WipeDirection direction;
};

using display::WipeDirection::Appear;
using display::WipeDirection::Vanish;

// clang-format off
inline constexpr Wipe W0  = {&display::RevealDiagonal, 180, 655360, Vanish};  // black, then the planes appear
inline constexpr Wipe W4  = {&display::RevealChecker,  180, 0,      Vanish};  // logo vanishes to black
inline constexpr Wipe W8  = {&display::RevealColumns,  200, 0,      Appear};  // credits over the ripple
inline constexpr Wipe W9  = {&display::RevealDiagonal, 130, 0,      Vanish};  // credits vanish to black
inline constexpr Wipe W11 = {&display::RevealSpiral,   200, 0,      Appear};  // credits appear on black
inline constexpr Wipe W12 = {&display::RevealDiagonal, 130, 0,      Vanish};  // credits vanish to the rotozoom still
inline constexpr Wipe W15 = {&display::RevealScatter,  200, 0,      Appear};  // credits appear on black
inline constexpr Wipe W16 = {&display::RevealTrail,    130, 0,      Vanish};  // credits vanish to the tube still
inline constexpr Wipe W19 = {&display::RevealChecker,  200, 0,      Appear};  // credits over the warped checker
inline constexpr Wipe W20 = {&display::RevealDiagonal, 200, 0,      Vanish};  // credits vanish to the scrolling checker
inline constexpr Wipe W24 = {&display::RevealChecker,  120, 0,      Appear};  // black covers the scrolling checker
// clang-format on

// Fills TransitionMask for the wipe at scene clock t.
inline void ApplyWipe(const Wipe& wipe, std::int32_t t) {
    display::FillWipeMask(display::TransitionMask, *wipe.order, wipe.speed, wipe.offset, wipe.direction, t);
}

}  // namespace shell
