// The song through a sound server (PulseAudio, or PipeWire's PulseAudio
// service), which is how most Linux desktops play sound.
//
// Why not through SDL's driver for it: SDL asks the server for a buffer of
// exactly one callback's worth and refills it only once it has run empty,
// so every late wake-up of the callback thread (a busy machine, a busy
// server) is heard as a drop-out, and each drop-out delays the music and
// with it the show. Here the server keeps ServerBufferMicros of audio
// queued and asks for more every RefillMicros, so the render thread may be
// late by most of the buffer without a gap. The threads keep their normal
// priority: the buffer alone rides out a machine busy on both cores, and
// under PipeWire's PulseAudio service a real-time client thread was heard
// as regular drop-outs. What that buffering delays is
// taken back out: each render step is noted with the moment the server says
// it will be heard, and the show follows the heard position.
#include <pulse/pulseaudio.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "music/music_heard.h"
#include "music/music_internal.h"

namespace music::detail::server {

namespace {

constexpr std::int64_t ServerBufferMicros = 300'000;
constexpr std::int64_t RefillMicros = 10'000;
// The server may ask for its whole buffer at once; one chunk renders at
// most this much of it before writing.
constexpr int ChunkFrames = 2048;
constexpr std::size_t FrameBytes = sizeof(float) * Channels;
constexpr auto ConnectTimeLimit = std::chrono::seconds(2);

const pa_sample_spec StreamFormat{PA_SAMPLE_FLOAT32NE, SampleRate, Channels};

pa_threaded_mainloop* Loop = nullptr;
pa_context* Context = nullptr;
pa_stream* Stream = nullptr;

std::thread Writer;
std::atomic<bool> StopWriting{false};

void Wake(pa_threaded_mainloop* loop) { pa_threaded_mainloop_signal(loop, 0); }
void OnContextChange(pa_context*, void* loop) { Wake(static_cast<pa_threaded_mainloop*>(loop)); }
void OnStreamChange(pa_stream*, void* loop) { Wake(static_cast<pa_threaded_mainloop*>(loop)); }
void OnWritable(pa_stream*, std::size_t, void* loop) { Wake(static_cast<pa_threaded_mainloop*>(loop)); }

// Waits (mainloop locked) until ready() holds; false if failed() does first
// or the server takes longer than ConnectTimeLimit to answer.
template <typename Ready, typename Failed>
bool WaitLocked(Ready ready, Failed failed) {
    const auto limit = std::chrono::steady_clock::now() + ConnectTimeLimit;
    while (!ready()) {
        if (failed() || std::chrono::steady_clock::now() > limit) return false;
        // The state callbacks wake us; the short sleep only bounds the wait
        // for a server that never answers.
        pa_threaded_mainloop_unlock(Loop);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        pa_threaded_mainloop_lock(Loop);
    }
    return true;
}

bool ConnectLocked() {
    Context = pa_context_new(pa_threaded_mainloop_get_api(Loop), "Glyphwerk");
    if (Context == nullptr) return false;
    pa_context_set_state_callback(Context, OnContextChange, Loop);
    // Never start a server of our own: if none runs, another output plays.
    if (pa_context_connect(Context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    if (!WaitLocked([] { return pa_context_get_state(Context) == PA_CONTEXT_READY; },
                    [] { return !PA_CONTEXT_IS_GOOD(pa_context_get_state(Context)); })) {
        return false;
    }
    Stream = pa_stream_new(Context, "Velmora Glyphwerk 2.0", &StreamFormat, nullptr);
    if (Stream == nullptr) return false;
    pa_stream_set_state_callback(Stream, OnStreamChange, Loop);
    pa_stream_set_write_callback(Stream, OnWritable, Loop);
    pa_buffer_attr buffering{};
    buffering.maxlength = static_cast<std::uint32_t>(-1);
    buffering.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(ServerBufferMicros, &StreamFormat));
    buffering.prebuf = static_cast<std::uint32_t>(-1);
    buffering.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(RefillMicros, &StreamFormat));
    buffering.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
                                                      PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(Stream, nullptr, &buffering, flags, nullptr, nullptr) < 0) return false;
    return WaitLocked([] { return pa_stream_get_state(Stream) == PA_STREAM_READY; },
                      [] { return !PA_STREAM_IS_GOOD(pa_stream_get_state(Stream)); });
}

// How long until audio written now is heard: what the stream still holds
// plus the server's output latency. Before the server has sent its first
// timing report, the buffer it was asked for.
std::int64_t LatencyLocked() {
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(Stream, &latency, &negative) < 0) return ServerBufferMicros;
    return negative ? 0 : static_cast<std::int64_t>(latency);
}

// The writer thread: whenever the server has room, render that much and
// write it. Rendering runs outside the mainloop lock so the server's
// requests and timing reports are never held up by it.
void KeepServerFilled() {
    static std::array<float, ChunkFrames * Channels> chunk{};
    pa_threaded_mainloop_lock(Loop);
    while (!StopWriting.load(std::memory_order_acquire)) {
        if (pa_stream_get_state(Stream) != PA_STREAM_READY) break;  // the server went away
        const std::size_t writable = pa_stream_writable_size(Stream);
        if (writable == static_cast<std::size_t>(-1)) break;
        if (writable < FrameBytes) {
            pa_threaded_mainloop_wait(Loop);
            continue;
        }
        const int frames = static_cast<int>(std::min<std::size_t>(writable / FrameBytes, ChunkFrames));
        const std::int64_t heardAt = NowMicros() + LatencyLocked();
        pa_threaded_mainloop_unlock(Loop);
        RenderFill(chunk.data(), frames, heardAt);
        pa_threaded_mainloop_lock(Loop);
        if (pa_stream_write(Stream, chunk.data(), static_cast<std::size_t>(frames) * FrameBytes, nullptr, 0,
                            PA_SEEK_RELATIVE) < 0) {
            break;
        }
    }
    pa_threaded_mainloop_unlock(Loop);
    // Without a server the music keeps its time silently, so the show still
    // moves on and ends.
    if (!StopWriting.load(std::memory_order_acquire)) KeepTimeSilently(StopWriting);
}

}  // namespace

bool Open() {
    if (Loop != nullptr) return true;
    Loop = pa_threaded_mainloop_new();
    if (Loop == nullptr) return false;
    pa_threaded_mainloop_lock(Loop);
    const bool connected = pa_threaded_mainloop_start(Loop) >= 0 && ConnectLocked();
    pa_threaded_mainloop_unlock(Loop);
    if (!connected) {
        Close();
        return false;
    }
    static const bool closeAtExit = std::atexit(Close) == 0;
    (void)closeAtExit;
    return true;
}

bool Start() {
    StopWriting.store(false, std::memory_order_release);
    try {
        Writer = std::thread(KeepServerFilled);
    } catch (...) {
        return false;
    }
    return true;
}

void Stop() {
    if (!Writer.joinable()) return;
    StopWriting.store(true, std::memory_order_release);
    pa_threaded_mainloop_lock(Loop);
    Wake(Loop);
    pa_threaded_mainloop_unlock(Loop);
    Writer.join();
    // Drop what is still queued: after an Escape the music stops now, not
    // a buffer later.
    pa_threaded_mainloop_lock(Loop);
    if (Stream != nullptr && pa_stream_get_state(Stream) == PA_STREAM_READY) {
        pa_operation* flushing = pa_stream_flush(Stream, nullptr, nullptr);
        if (flushing != nullptr) pa_operation_unref(flushing);
    }
    pa_threaded_mainloop_unlock(Loop);
}

void Close() {
    if (Loop == nullptr) return;
    Stop();
    pa_threaded_mainloop_lock(Loop);
    if (Stream != nullptr) {
        pa_stream_disconnect(Stream);
        pa_stream_unref(Stream);
        Stream = nullptr;
    }
    if (Context != nullptr) {
        pa_context_disconnect(Context);
        pa_context_unref(Context);
        Context = nullptr;
    }
    pa_threaded_mainloop_unlock(Loop);
    pa_threaded_mainloop_stop(Loop);
    pa_threaded_mainloop_free(Loop);
    Loop = nullptr;
}

}  // namespace music::detail::server
