#pragma once
// What the music adapter's files share: the held module, the published
// position and the render step that both the device callback and the
// silent thread run. Only the audio side (or a test driving it by hand)
// touches the module while it plays.

#include <atomic>
#include <cstdint>

namespace openmpt {
class module;
}

namespace music::detail {

inline constexpr int SampleRate = 44100;
// The rate the song is rendered at: SampleRate for every device output; the
// capture renders at the video file's rate instead. Set only while no
// output runs.
extern int RenderRate;
// One render step is at most this many frames (10 ms at SampleRate) and never longer
// than one tick of the module, so every row start is seen.
inline constexpr int MaxStepFrames = 441;
inline constexpr int Channels = 2;

// The song being played (nullptr: none). Set and cleared by the main thread
// only while no output runs.
extern openmpt::module* Module;

constexpr std::uint32_t PackPosition(int order, int row) {
    return static_cast<std::uint32_t>(order & 0xffff) << 16 | static_cast<std::uint32_t>(row & 0xffff);
}

// order << 16 | row of the audio the last render step made (audio side).
extern std::uint32_t RenderedPosition;

// Resets the render state for a freshly loaded module (main thread, no
// output running).
void BeginSong();

// Renders up to maxFrames interleaved stereo frames of the song into out in
// one step no longer than a module tick, sets RenderedPosition and fires
// the Zxx events of a new row. Returns the frames rendered; 0 once the song
// has ended (the rendered order then is the number of orders).
int RenderStep(float* out, int maxFrames);
bool SongEnded();

std::int64_t FramesToMicros(std::int64_t frames);

// Fills frames completely (render steps, then silence after the end) and
// notes each step's position as heard from heardAt (microseconds on the
// heard clock, see music_heard.h) plus its offset. Returns the frames of
// song rendered.
int RenderFill(float* out, int frames, std::int64_t heardAt);

// Zxx table: built at load from the module's patterns; false if the events
// cannot be registered. FireZxxEvents calls OnZxxEvent for one row's
// commands in channel order.
bool BuildZxxTable(openmpt::module& module);
void FireZxxEvents(int pattern, int row);

// The output side. InitOutput is the once-per-run sound-system set-up
// (false: failed, retried by a later start); StartOutput and StopOutput
// run and halt whatever renders the song. After StopOutput returns, no
// render step runs.
bool InitOutput();
bool StartOutput();
void StopOutput();
void ResetOutputForTesting();
// What the user is told after the show about the output ("" for nothing):
// no device found once the show had started.
const char* OutputNote();
// With rendering on the caller no device and no thread play the song: the
// caller advances it (the capture, and tests).
void RenderOnCaller(bool onCaller);

// Renders the song on the calling thread, paced by the steady clock, until
// stop is set or the song ends: the silent output, and the fall-back of an
// output whose device went away.
void KeepTimeSilently(const std::atomic<bool>& stop);

}  // namespace music::detail

namespace music::detail::server {

// The sound-server output (PulseAudio, or PipeWire's PulseAudio service).
// Open connects without starting a server of its own and sets up a paused
// stream; false when no server answers. Start and Stop run and halt the
// thread that keeps the server's buffer filled; after Stop returns no
// render step runs and what was buffered is dropped (true when a writer
// was running). Close hands the stream back. Main thread only.
bool Open();
bool Start();
bool Stop();
// True once the server went away while the song played (the rest then
// kept its time silently); false again at the next Start.
bool Lost();
void Close();

}  // namespace music::detail::server

namespace music::detail::watch {

// For SDL's PulseAudio driver, which tells nothing of its latency: asks the
// sound server a few times a second how late the stream this process plays
// is heard. Start connects (false when no server answers); Stop
// disconnects; Start, Stop and Forget on one thread at a time.
// HeardAtNext, from the device callback only, counts the frames it is
// handed and says when the first of them is heard (microseconds on the
// heard clock; -1: not known yet). Forget, while no callback runs (the
// device paused), starts the count afresh: SDL writes silence of its own
// while paused, so what was learnt before no longer holds.
bool Start();
std::int64_t HeardAtNext(int frames);
void Forget();
void Stop();

}  // namespace music::detail::watch
