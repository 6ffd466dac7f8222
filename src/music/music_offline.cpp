// The song rendered on the caller's thread for the capture: the same
// module, load and render steps as the real-time outputs, at the rate the
// video file's audio uses, with nothing played and no clock involved. The
// position the show reads is then a pure function of how much audio has
// been rendered.
//
// That position is the one of the next sample to be rendered, so a row
// that begins exactly where the rendering stopped is already the position:
// the video frame at a scene's first tick shows the new scene. The player
// only tells the row of a tick once it renders some of it, so one sample
// is rendered ahead (Pending) and handed out first by the next call.
#include <algorithm>
#include <array>
#include <libopenmpt/libopenmpt.hpp>

#include "music/music.h"
#include "music/music_internal.h"

namespace music {

namespace {

std::array<float, detail::Channels> Pending{};
int PendingFrames = 0;
int PendingUsed = 0;

int PendingLeft() { return PendingFrames - PendingUsed; }

// Renders the next sample into Pending once the last one is used up; the
// rendered position is then the next sample's (the song's end when there
// is none).
void RenderAhead() {
    if (PendingLeft() > 0 || detail::SongEnded()) return;
    PendingFrames = detail::RenderStep(Pending.data(), 1);
    PendingUsed = 0;
}

}  // namespace

int MusicStartOffline(const char* fileName, int sampleRate) {
    detail::RenderOnCaller(true);
    detail::RenderRate = sampleRate;
    PendingFrames = PendingUsed = 0;
    return MusicStart(fileName);
}

int RenderOffline(float* out, int frames) {
    int done = 0;
    if (frames > 0 && PendingLeft() > 0) {
        std::copy_n(Pending.data(), detail::Channels, out);
        PendingUsed = PendingFrames;
        done = 1;
    }
    while (done < frames && !detail::SongEnded()) {
        const int rendered = detail::RenderStep(out + static_cast<std::ptrdiff_t>(done) * detail::Channels, frames - done);
        if (rendered == 0 && !detail::SongEnded()) break;  // no song held
        done += rendered;
    }
    std::fill(out + static_cast<std::ptrdiff_t>(done) * detail::Channels,
              out + static_cast<std::ptrdiff_t>(frames) * detail::Channels, 0.0f);
    return done;
}

std::uint32_t RenderedOffline() {
    RenderAhead();
    return detail::RenderedPosition;
}

bool OfflineSongEnded() {
    RenderAhead();
    return detail::SongEnded() && PendingLeft() == 0;
}

double OfflineSongSeconds() { return detail::Module == nullptr ? 0.0 : detail::Module->get_duration_seconds(); }

}  // namespace music
