#pragma once
// Present pacing: a terminal shows frames no faster than the screen under
// it refreshes, so the backend presents at most a fixed number of frames a
// second and waits for each present's slot, as a synchronised present on a
// screen waits for the refresh. The frame loop keeps running flat out in
// form; this wait is what frees the core between frames.

#include <cstdint>

namespace platform::terminal {

inline constexpr int DefaultFramesPerSecond = 60;

struct Pacer {
    std::int64_t intervalNs = 0;  // 0: no pacing
    std::int64_t nextSlotNs = 0;  // earliest time of the next present
    bool started = false;
};

// A pacer for this many presents a second; 0 or less paces nothing.
Pacer MakePacer(int framesPerSecond);

// The time at which a present asked for at nowNs may go: the next slot, or
// now when that slot has passed. Slots are at least one interval apart, and
// a late present does not earn a burst of quick ones after it.
std::int64_t TakeSlot(Pacer& pacer, std::int64_t nowNs);

}  // namespace platform::terminal
