#include "music/music_heard.h"

#include <array>
#include <atomic>
#include <chrono>

namespace music::detail {

namespace {

// Render steps are 10 ms or less and the audio side runs at most a few
// hundred milliseconds ahead, so a few seconds of entries is plenty.
constexpr std::uint64_t RingSize = 1024;

// Each entry in one word, so the reader never sees half of one: the moment
// in units of MomentUnit microseconds (five days of range) above the
// position.
std::array<std::atomic<std::uint64_t>, RingSize> Ring{};
std::atomic<std::uint64_t> Written{0};

// Reader-side state: the next entry to look at and the last one taken.
std::uint64_t NextToRead = 0;
std::uint32_t Current = 0;

constexpr std::int64_t MomentUnit = 100;

// Moments round up to the unit and the reader's clock down, so a position
// is never shown before it is heard (and at most one unit after).
constexpr std::uint64_t MomentUnits(std::int64_t moment) {
    return moment <= 0 ? 0 : static_cast<std::uint64_t>((moment + MomentUnit - 1) / MomentUnit);
}

}  // namespace

std::int64_t NowMicros() {
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point epoch = Clock::now();
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - epoch).count();
}

void ClearHeard() {
    Written.store(0, std::memory_order_relaxed);
    NextToRead = 0;
    Current = 0;
}

void NoteHeard(std::int64_t moment, std::uint32_t position) {
    const std::uint64_t index = Written.load(std::memory_order_relaxed);
    Ring[index % RingSize].store(MomentUnits(moment) << 32 | position, std::memory_order_relaxed);
    Written.store(index + 1, std::memory_order_release);
}

std::uint32_t HeardPosition(std::int64_t now) {
    const std::uint64_t written = Written.load(std::memory_order_acquire);
    if (written - NextToRead > RingSize) NextToRead = written - RingSize;
    const std::uint64_t nowUnits = now <= 0 ? 0 : static_cast<std::uint64_t>(now / MomentUnit);
    while (NextToRead < written) {
        const std::uint64_t entry = Ring[NextToRead % RingSize].load(std::memory_order_acquire);
        // An entry the writer has just replaced carries a later moment; it
        // waits for its time like any other.
        if (entry >> 32 > nowUnits) break;
        Current = static_cast<std::uint32_t>(entry);
        ++NextToRead;
    }
    return Current;
}

}  // namespace music::detail
