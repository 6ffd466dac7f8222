/*
 * Records audio wake-ups and underruns in a fixed table, then appends them as text to the file
 * GLYPHWERK_AUDIO_TRACE names. While Arm has left Path empty, every recording call and Flush
 * returns at once. Flush writes a label line, then one line per kept entry, and resets the count.
 */
#include "music/music_trace.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "music/music_heard.h"

namespace music::detail::trace {

namespace {

struct Entry {
    std::int64_t woke;
    std::int64_t queued;
    std::int32_t room;
    std::int32_t render;  // microseconds; -1 marks an underrun
};

// About 20 minutes of wake-ups at ten a second, or 100 s at a hundred.
constexpr std::size_t Capacity = 1 << 14;
std::array<Entry, Capacity> Entries{};
std::atomic<std::size_t> Count{0};
std::string Path;

void Add(const Entry& entry) {
    // fetch_add gives each caller its own slot. Once the count passes Capacity, later entries are
    // dropped rather than wrapped.
    const std::size_t index = Count.fetch_add(1, std::memory_order_relaxed);
    if (index < Capacity) Entries[index] = entry;
}

}  // namespace

void Arm() {
    const char* path = std::getenv("GLYPHWERK_AUDIO_TRACE");
    Path = path != nullptr ? path : "";
}

bool Armed() { return !Path.empty(); }

void Wake(std::int64_t woke, int roomFrames, std::int64_t queuedMicros, std::int64_t renderMicros) {
    if (Path.empty()) return;
    Add({woke, queuedMicros, roomFrames, static_cast<std::int32_t>(renderMicros)});
}

void Underrun() {
    if (Path.empty()) return;
    Add({NowMicros(), 0, 0, -1});
}

void Flush(const char* label) {
    if (Path.empty()) return;
    std::FILE* file = std::fopen(Path.c_str(), "a");
    // Count keeps growing past Capacity, so it is clamped here: for example, 20000 adds write
    // 16384 lines.
    const std::size_t count = std::min(Count.load(std::memory_order_relaxed), Capacity);
    if (file != nullptr) {
        std::fprintf(file, "# %s: woke_us room_frames queued_us render_us (render -1: ran dry)\n", label);
        for (std::size_t i = 0; i < count; ++i) {
            const Entry& e = Entries[i];
            std::fprintf(file, "%lld %d %lld %d\n", static_cast<long long>(e.woke), e.room,
                         static_cast<long long>(e.queued), e.render);
        }
        std::fclose(file);
    }
    // The count is cleared even when fopen fails, so the next run starts again at slot zero.
    Count.store(0, std::memory_order_relaxed);
}

}  // namespace music::detail::trace
