// The song through a sound server (PulseAudio, or PipeWire's PulseAudio
// service), which is how most Linux desktops play sound.
//
// Drop-outs come from the writer waking late: on a machine busy building
// software (load far above its cores) a normal-priority thread can wait
// hundreds of milliseconds for a core, and the server then plays what it
// holds and runs dry. So the server is asked to hold ServerBufferMicros
// (two seconds) of the song, refilled once about half of it is free: the
// writer may be late by a second or more without a gap. It writes up to
// ChunkFrames at a time and renders outside the mainloop's lock, so the
// server's requests and timing reports are never held up by it. The
// threads keep their normal priority: under PipeWire's PulseAudio service
// a real-time client thread was heard as regular drop-outs.
//
// The depth costs no sync: each render step is noted with the moment the
// server says it will be heard (what the stream holds plus the server's own
// latency), and the show follows the heard position. On Escape the queued
// audio is dropped, so the music still stops at once.
//
// Why not through SDL's driver for it: SDL asks the server for a buffer of
// exactly one callback's worth and calls back only once it has room for a
// whole one again, so any late wake-up of its thread beyond half that
// buffer is heard as a drop-out.
#include <pthread.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "music/music_heard.h"
#include "music/music_internal.h"
#include "music/music_trace.h"

namespace music::detail::server {

namespace {

constexpr std::int64_t ServerBufferMicros = 2'000'000;
// With PA_STREAM_ADJUST_LATENCY the server asks its output for a latency of
// (buffer - 2 * refill) / 2 and holds the rest in the stream. The output's
// share is kept at OutputLatencyMicros: a larger one would make the whole
// output run that late (a null output, and its monitor, then move in blocks
// of a second). So the stream is refilled when about half of it is free,
// and never holds less than a second.
constexpr std::int64_t OutputLatencyMicros = 50'000;
constexpr std::int64_t RefillMicros = ServerBufferMicros / 2 - OutputLatencyMicros;
// The server asks for its whole buffer at the start; one chunk renders at
// most this much of it (186 ms) before writing.
constexpr int ChunkFrames = 8192;
constexpr std::size_t FrameBytes = sizeof(float) * Channels;
constexpr auto ConnectTimeLimit = std::chrono::seconds(2);

const pa_sample_spec StreamFormat{PA_SAMPLE_FLOAT32NE, SampleRate, Channels};

pa_threaded_mainloop* Loop = nullptr;
pa_context* Context = nullptr;
pa_stream* Stream = nullptr;

std::thread Writer;
std::atomic<bool> StopWriting{false};
std::atomic<bool> ServerLost{false};

void Wake(pa_threaded_mainloop* loop) { pa_threaded_mainloop_signal(loop, 0); }
void OnContextChange(pa_context*, void* loop) { Wake(static_cast<pa_threaded_mainloop*>(loop)); }
void OnStreamChange(pa_stream*, void* loop) { Wake(static_cast<pa_threaded_mainloop*>(loop)); }
void OnWritable(pa_stream*, std::size_t, void* loop) { Wake(static_cast<pa_threaded_mainloop*>(loop)); }
void OnUnderflow(pa_stream*, void*) { trace::Underrun(); }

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
    pa_stream_set_underflow_callback(Stream, OnUnderflow, nullptr);
    pa_buffer_attr buffering{};
    buffering.maxlength = static_cast<std::uint32_t>(-1);
    buffering.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(ServerBufferMicros, &StreamFormat));
    // Playing starts with the first write, not once two seconds are queued.
    buffering.prebuf = static_cast<std::uint32_t>(pa_usec_to_bytes(OutputLatencyMicros, &StreamFormat));
    buffering.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(RefillMicros, &StreamFormat));
    buffering.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
                                                      PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(Stream, nullptr, &buffering, flags, nullptr, nullptr) < 0) return false;
    return WaitLocked([] { return pa_stream_get_state(Stream) == PA_STREAM_READY; },
                      [] { return !PA_STREAM_IS_GOOD(pa_stream_get_state(Stream)); });
}

// What the writer has written, for the time before the server's first
// timing report (writer thread only).
std::int64_t FirstWriteAt = -1;
std::int64_t FramesWritten = 0;

// How long until audio written now is heard: what the stream still holds
// plus the server's output latency. Before the server has sent its first
// timing report, what was written less what has played since the first
// write.
std::int64_t LatencyLocked(std::int64_t now) {
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(Stream, &latency, &negative) == 0) return negative ? 0 : static_cast<std::int64_t>(latency);
    if (FirstWriteAt < 0) return 0;
    return std::max<std::int64_t>(0, FramesToMicros(FramesWritten) - (now - FirstWriteAt));
}

// The writer thread: whenever the server has room, render that much and
// write it. Rendering runs outside the mainloop lock so the server's
// requests and timing reports are never held up by it.
void KeepServerFilled() {
    pthread_setname_np(pthread_self(), "server-writer");  // named for traces and tests
    static std::array<float, ChunkFrames * Channels> chunk{};
    FirstWriteAt = -1;
    FramesWritten = 0;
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
        const std::int64_t woke = NowMicros();
        const std::int64_t queued = LatencyLocked(woke);
        pa_threaded_mainloop_unlock(Loop);
        RenderFill(chunk.data(), frames, woke + queued);
        trace::Wake(woke, frames, queued, NowMicros() - woke);
        pa_threaded_mainloop_lock(Loop);
        if (pa_stream_write(Stream, chunk.data(), static_cast<std::size_t>(frames) * FrameBytes, nullptr, 0,
                            PA_SEEK_RELATIVE) < 0) {
            break;
        }
        if (FirstWriteAt < 0) FirstWriteAt = woke;
        FramesWritten += frames;
    }
    pa_threaded_mainloop_unlock(Loop);
    // Without a server the music keeps its time silently, so the show still
    // moves on and ends; the user is told once the show is over.
    if (!StopWriting.load(std::memory_order_acquire)) {
        ServerLost.store(true, std::memory_order_release);
        KeepTimeSilently(StopWriting);
    }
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
    ServerLost.store(false, std::memory_order_release);
    try {
        Writer = std::thread(KeepServerFilled);
    } catch (...) {
        return false;
    }
    return true;
}

bool Stop() {
    if (!Writer.joinable()) return false;
    StopWriting.store(true, std::memory_order_release);
    // exit() called on the writer itself cannot wait for it.
    if (Writer.get_id() == std::this_thread::get_id()) {
        Writer.detach();
        return false;
    }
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
    return true;
}

bool Lost() { return ServerLost.load(std::memory_order_acquire); }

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
