// The render step shared by the outputs and the tests: render at most one
// module tick, fire the Zxx events of a row just begun, and note the
// position rendered with the moment it will be heard.
#include <algorithm>
#include <array>
#include <libopenmpt/libopenmpt.hpp>

#include "music/music.h"
#include "music/music_heard.h"
#include "music/music_internal.h"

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
    return std::max(1, RenderRate * 5 / 2 / bpm);
}

}  // namespace

std::uint32_t RenderedPosition = 0;
int RenderRate = SampleRate;

void BeginSong() {
    Ended = false;
    LastRow = NoRowYet;
    RenderedPosition = 0;
    ClearHeard();
}

int RenderStep(float* out, int maxFrames) {
    if (Module == nullptr || Ended) return 0;
    openmpt::module& module = *Module;
    const int frames = std::min({maxFrames, MaxStepFrames, FramesPerTick(module)});
    const int rendered = static_cast<int>(module.read_interleaved_stereo(RenderRate, static_cast<std::size_t>(frames), out));
    if (rendered < frames) {
        // A short read is the end of the song. libopenmpt then reports order
        // 0 row 0, which would restart the show; the song's number of orders
        // is past every scene instead.
        Ended = true;
        RenderedPosition = PackPosition(module.get_num_orders(), 0);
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
    RenderedPosition = position;
    return rendered;
}

bool SongEnded() { return Ended; }

std::int64_t FramesToMicros(std::int64_t frames) { return frames * 1'000'000 / RenderRate; }

int RenderFill(float* out, int frames, std::int64_t heardAt) {
    int done = 0;
    while (done < frames && !Ended) {
        const int rendered = RenderStep(out + static_cast<std::ptrdiff_t>(done) * Channels, frames - done);
        if (rendered == 0 && !Ended) break;  // no song held
        // A step is heard from its first frame; the end once the song's
        // last frame has played.
        NoteHeard(heardAt + FramesToMicros(Ended ? done + rendered : done), RenderedPosition);
        done += rendered;
    }
    std::fill(out + static_cast<std::ptrdiff_t>(done) * Channels, out + static_cast<std::ptrdiff_t>(frames) * Channels, 0.0f);
    return done;
}

}  // namespace music::detail

namespace music::testing {

int RenderFrames(int frames) {
    static std::array<float, detail::MaxStepFrames * detail::Channels> discarded{};
    int total = 0;
    while (frames > 0) {
        const int rendered = detail::RenderFill(discarded.data(), std::min(frames, detail::MaxStepFrames), 0);
        if (rendered == 0) break;
        total += rendered;
        frames -= rendered;
    }
    return total;
}

}  // namespace music::testing
