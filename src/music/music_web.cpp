// The browser's output (music_web.h): the page pulls rendered audio for
// its worklet, or the song keeps the clock's time silently. No threads:
// everything runs on the page's main thread, between frames.
#include "music/music_web.h"

#include <algorithm>
#include <array>

#include "music/music.h"
#include "music/music_heard.h"
#include "music/music_internal.h"

namespace music {

namespace {

bool Sound = false;
bool Started = false;
bool ManualRendering = false;
bool InitFails = false;

// The silent path renders this far ahead of the clock, as the native
// silent output does, and at most this much in one frame, so a page that
// comes back after a long while catches up over a few frames.
constexpr std::int64_t SilentLeadMicros = 200'000;
constexpr int SilentMaxFramesPerCall = 2 * detail::SampleRate;
std::int64_t SilentStart = 0;
std::int64_t SilentFrames = 0;

std::array<float, web::MaxRenderFrames * detail::Channels> Rendered{};
// When each order's first step is heard (-1: not rendered yet).
std::array<std::int64_t, 256> OrderStarts{};

}  // namespace

void PrepareAudio(bool mute, bool withMusic) { Sound = Sound && !mute && withMusic; }

bool PlaysThroughDevice() { return Sound; }

namespace web {

void UseSound(bool sound, int sampleRate) {
    Sound = sound;
    if (!Started) detail::RenderRate = sound && sampleRate > 0 ? sampleRate : detail::SampleRate;
}

int RenderForPage(int frames, double heardInMicros) {
    frames = std::clamp(frames, 0, MaxRenderFrames);
    int done = 0;
    const std::int64_t heardAt = detail::NowMicros() + static_cast<std::int64_t>(heardInMicros);
    // RenderFill's steps, each noted as heard, and the first moment of every
    // order kept for the page's measure of picture against sound.
    while (Sound && Started && done < frames && !detail::SongEnded()) {
        const int rendered = detail::RenderStep(Rendered.data() + done * detail::Channels, frames - done);
        if (rendered == 0 && !detail::SongEnded()) break;
        const std::int64_t moment =
            heardAt + detail::FramesToMicros(detail::SongEnded() ? done + rendered : done);
        detail::NoteHeard(moment, detail::RenderedPosition);
        const std::uint32_t order = detail::RenderedPosition >> 16;
        if (order < OrderStarts.size() && OrderStarts[order] < 0) OrderStarts[order] = moment;
        done += rendered;
    }
    std::fill(Rendered.begin() + done * detail::Channels, Rendered.begin() + frames * detail::Channels, 0.0f);
    return done;
}

std::int64_t OrderHeardAt(int order) {
    return order >= 0 && order < static_cast<int>(OrderStarts.size()) ? OrderStarts[order] : -1;
}

std::int64_t NowMicros() { return detail::NowMicros(); }

const float* RenderedAudio() { return Rendered.data(); }

void KeepTime() {
    if (Sound || !Started) return;
    static std::array<float, detail::MaxStepFrames * detail::Channels> discarded{};
    const std::int64_t until = detail::NowMicros() + SilentLeadMicros;
    int budget = SilentMaxFramesPerCall;
    while (!detail::SongEnded() && budget > 0 && SilentStart + detail::FramesToMicros(SilentFrames) < until) {
        const int rendered =
            detail::RenderFill(discarded.data(), detail::MaxStepFrames, SilentStart + detail::FramesToMicros(SilentFrames));
        if (rendered == 0) break;
        SilentFrames += rendered;
        budget -= rendered;
    }
}

bool SongEnded() { return detail::SongEnded(); }

}  // namespace web

namespace detail {

bool InitOutput() { return !InitFails; }

bool StartOutput() {
    Started = !ManualRendering;
    OrderStarts.fill(-1);
    SilentStart = NowMicros();
    SilentFrames = 0;
    return true;
}

void StopOutput() { Started = false; }

void RenderOnCaller(bool onCaller) { ManualRendering = onCaller; }

void ResetOutputForTesting() { StopOutput(); }

}  // namespace detail

namespace testing {

void FailInit(bool fail) { InitFails = fail; }

void UseManualRendering(bool manual) { detail::RenderOnCaller(manual); }

}  // namespace testing

}  // namespace music
