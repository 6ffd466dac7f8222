#pragma once
// The browser's music output. The page owns the audio: an AudioWorklet
// plays what the page renders here, well ahead of the ear, and the page
// says when each piece will be heard (from the audio context's output
// timestamp), so the show reads the position as heard, as every output
// does. Without sound (muted, blocked, no device) the song is rendered
// into nothing in step with the clock, a little at every frame.

#include <cstdint>

namespace music::web {

// Before MusicStart: whether the page plays the sound (true) or the song
// keeps the clock's time silently (false), and the rate the page's audio
// context runs at.
void UseSound(bool sound, int sampleRate);

// Renders frames interleaved stereo frames (at most MaxRenderFrames) into
// the buffer RenderedAudio points to; they start to be heard heardInMicros
// from now. Returns the frames of song among them (fewer once it ends; the
// rest is silence).
inline constexpr int MaxRenderFrames = 8192;
int RenderForPage(int frames, double heardInMicros);
const float* RenderedAudio();

// The moment (NowMicros' scale) the page's audio starts to be heard at
// order (-1: not rendered yet), for measuring pictures against sound.
std::int64_t OrderHeardAt(int order);
std::int64_t NowMicros();

// The silent path: renders the song up to a little past the clock's now.
// Call once a frame; does nothing when the page plays the sound.
void KeepTime();

bool SongEnded();

}  // namespace music::web
