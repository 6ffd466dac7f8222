// How late SDL's PulseAudio driver plays what our callback renders. SDL
// tells nothing of it: the driver asks the server for one callback's worth
// of buffer and queues each callback's audio behind what the stream still
// holds, which is somewhere between a whole buffer and a whole buffer less
// the server's request size, by the server's choosing (pictures were 27 ms
// late on one desktop, 5 ms on another, 20-30 ms here with a buffer twice
// as long). So the server is asked, five times a second, what it holds of
// the stream this process plays and how late its output is; the callback
// takes that as the time its audio is heard after.
#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "music/music_internal.h"

namespace music::detail::watch {

namespace {

constexpr auto AskEvery = std::chrono::milliseconds(100);
constexpr auto ConnectTimeLimit = std::chrono::milliseconds(1500);

pa_threaded_mainloop* Loop = nullptr;
pa_context* Context = nullptr;
std::thread Asker;
std::atomic<bool> StopAsking{false};
std::atomic<std::int64_t> Latency{-1};

void OnContextChange(pa_context*, void*) { pa_threaded_mainloop_signal(Loop, 0); }

// One sink input of the server's list: ours if this process plays it.
void OnSinkInput(pa_context*, const pa_sink_input_info* info, int last, void*) {
    if (last != 0 || info == nullptr) return;
    const char* pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
    if (pid == nullptr || std::atol(pid) != static_cast<long>(getpid()) || info->corked) return;
    // Each answer catches the stream somewhere between two of SDL's writes;
    // their running mean is what a callback's audio waits behind.
    const auto answer = static_cast<std::int64_t>(info->buffer_usec + info->sink_usec);
    const std::int64_t before = Latency.load(std::memory_order_relaxed);
    Latency.store(before < 0 ? answer : before + (answer - before) / 4, std::memory_order_relaxed);
}

void AskRegularly() {
    pthread_setname_np(pthread_self(), "stream-watch");  // named for traces and tests
    while (!StopAsking.load(std::memory_order_acquire)) {
        pa_threaded_mainloop_lock(Loop);
        if (pa_context_get_state(Context) == PA_CONTEXT_READY) {
            pa_operation* asking = pa_context_get_sink_input_info_list(Context, OnSinkInput, nullptr);
            if (asking != nullptr) pa_operation_unref(asking);
        }
        pa_threaded_mainloop_unlock(Loop);
        std::this_thread::sleep_for(AskEvery);
    }
}

}  // namespace

bool Start() {
    if (Loop != nullptr) return true;
    Loop = pa_threaded_mainloop_new();
    if (Loop == nullptr) return false;
    pa_threaded_mainloop_lock(Loop);
    bool ready = false;
    if (pa_threaded_mainloop_start(Loop) >= 0) {
        Context = pa_context_new(pa_threaded_mainloop_get_api(Loop), "Glyphwerk");
        if (Context != nullptr) {
            pa_context_set_state_callback(Context, OnContextChange, nullptr);
            if (pa_context_connect(Context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
                const auto limit = std::chrono::steady_clock::now() + ConnectTimeLimit;
                while (PA_CONTEXT_IS_GOOD(pa_context_get_state(Context)) &&
                       pa_context_get_state(Context) != PA_CONTEXT_READY && std::chrono::steady_clock::now() < limit) {
                    pa_threaded_mainloop_unlock(Loop);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    pa_threaded_mainloop_lock(Loop);
                }
                ready = pa_context_get_state(Context) == PA_CONTEXT_READY;
            }
        }
    }
    pa_threaded_mainloop_unlock(Loop);
    if (ready) {
        StopAsking.store(false, std::memory_order_release);
        try {
            Asker = std::thread(AskRegularly);
        } catch (...) {
            ready = false;
        }
    }
    if (!ready) Stop();
    return ready;
}

std::int64_t HeardAfter() { return Latency.load(std::memory_order_relaxed); }

void Stop() {
    if (Loop == nullptr) return;
    StopAsking.store(true, std::memory_order_release);
    if (Asker.joinable()) {
        if (Asker.get_id() == std::this_thread::get_id()) {
            Asker.detach();  // exit() called on the thread itself
        } else {
            Asker.join();
        }
    }
    pa_threaded_mainloop_stop(Loop);
    if (Context != nullptr) {
        pa_context_disconnect(Context);
        pa_context_unref(Context);
        Context = nullptr;
    }
    pa_threaded_mainloop_free(Loop);
    Loop = nullptr;
    Latency.store(-1, std::memory_order_relaxed);
}

}  // namespace music::detail::watch
