// The song rendered on the caller's thread for the capture: the same
// module, load and render steps as the real-time outputs, at the rate the
// video file's audio uses, with nothing played and no clock involved. The
// position the show reads is then a pure function of how much audio has
// been rendered.
#include <algorithm>
#include <libopenmpt/libopenmpt.hpp>

#include "music/music.h"
#include "music/music_internal.h"

namespace music {

int MusicStartOffline(const char* fileName, int sampleRate) {
    detail::RenderOnCaller(true);
    detail::RenderRate = sampleRate;
    return MusicStart(fileName);
}

int RenderOffline(float* out, int frames) {
    int done = 0;
    while (done < frames && !detail::SongEnded()) {
        const int rendered = detail::RenderStep(out + static_cast<std::ptrdiff_t>(done) * detail::Channels, frames - done);
        if (rendered == 0 && !detail::SongEnded()) break;  // no song held
        done += rendered;
    }
    std::fill(out + static_cast<std::ptrdiff_t>(done) * detail::Channels,
              out + static_cast<std::ptrdiff_t>(frames) * detail::Channels, 0.0f);
    return done;
}

std::uint32_t RenderedOffline() { return detail::RenderedPosition; }

bool OfflineSongEnded() { return detail::SongEnded(); }

double OfflineSongSeconds() { return detail::Module == nullptr ? 0.0 : detail::Module->get_duration_seconds(); }

}  // namespace music
