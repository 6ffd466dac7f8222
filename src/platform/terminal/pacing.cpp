/*
 * Turns a frame rate into evenly spaced present times.
 */
#include "platform/terminal/pacing.h"

namespace platform::terminal {

Pacer MakePacer(int framesPerSecond) {
    Pacer pacer;
    if (framesPerSecond > 0) pacer.intervalNs = 1'000'000'000 / framesPerSecond;
    return pacer;
}

std::int64_t TakeSlot(Pacer& pacer, std::int64_t nowNs) {
    if (pacer.intervalNs <= 0) return nowNs;
    // A passed slot restarts from now, so lateness is not made up; at 60 fps slots are 16666666 ns
    // apart.
    const std::int64_t slot = pacer.started && pacer.nextSlotNs > nowNs ? pacer.nextSlotNs : nowNs;
    pacer.nextSlotNs = slot + pacer.intervalNs;
    pacer.started = true;
    return slot;
}

}  // namespace platform::terminal
