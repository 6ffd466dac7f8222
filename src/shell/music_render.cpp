// The render step shared by the device callback, the silent thread and the
// tests: render at most one module tick, then publish order and row in one
// atomic word and fire the Zxx events of a row just begun.
#include <algorithm>
#include <array>
#include <libopenmpt/libopenmpt.hpp>

#include "shell/music.h"
#include "shell/music_internal.h"

namespace music::detail {

namespace {

constexpr std::uint32_t NoRowYet = 0xffffffffu;

// Audio-side state; reset by BeginSong while no output runs.
bool Ended = false;
std::uint32_t LastRow = NoRowYet;

// Frames in one tick at the module's current tempo: a tick lasts 2.5 / BPM
// seconds in the tempo mode XM uses.
int FramesPerTick(openmpt::module& module) {
    const int bpm = static_cast<int>(module.get_current_tempo());
    if (bpm <= 0) return MaxStepFrames;
    return std::max(1, SampleRate * 5 / 2 / bpm);
}

// After the end libopenmpt reports order 0 row 0, which would restart the
// show; the song's number of orders is past every scene instead.
void PublishEnd(openmpt::module& module) {
    Ended = true;
    Position.store(PackPosition(module.get_num_orders(), 0), std::memory_order_release);
}

}  // namespace

void BeginSong() {
    Ended = false;
    LastRow = NoRowYet;
    Position.store(0, std::memory_order_release);
}

int RenderStep(float* out, int maxFrames) {
    if (Module == nullptr || Ended) return 0;
    openmpt::module& module = *Module;
    const int frames = std::min({maxFrames, MaxStepFrames, FramesPerTick(module)});
    const int rendered = static_cast<int>(module.read_interleaved_stereo(SampleRate, static_cast<std::size_t>(frames), out));
    if (rendered < frames) {  // a short read is the end of the song
        PublishEnd(module);
        return rendered;
    }
    const int row = module.get_current_row();
    const std::uint32_t position = PackPosition(module.get_current_order(), row);
    // A pattern loop brings back an earlier row, which differs from the
    // last one seen and so fires again; a skipped row is never seen.
    if (position != LastRow) {
        LastRow = position;
        FireZxxEvents(module.get_current_pattern(), row);
    }
    Position.store(position, std::memory_order_release);
    return rendered;
}

void RenderFill(float* out, int frames) {
    while (frames > 0) {
        const int rendered = RenderStep(out, frames);
        if (rendered == 0) {
            std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * Channels, 0.0f);
            return;
        }
        out += static_cast<std::ptrdiff_t>(rendered) * Channels;
        frames -= rendered;
    }
}

}  // namespace music::detail

namespace music::testing {

int RenderFrames(int frames) {
    static std::array<float, detail::MaxStepFrames * detail::Channels> discarded{};
    int total = 0;
    while (frames > 0) {
        const int rendered = detail::RenderStep(discarded.data(), std::min(frames, detail::MaxStepFrames));
        if (rendered == 0) break;
        total += rendered;
        frames -= rendered;
    }
    return total;
}

}  // namespace music::testing
