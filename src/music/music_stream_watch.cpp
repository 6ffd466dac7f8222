// How late SDL's PulseAudio driver plays what our callback renders. SDL
// tells nothing of it: the driver asks the server for one callback's worth
// of buffer (PULSE_LATENCY_MSEC makes that deeper), writes each callback's
// audio as the server asks for more and calls back once the last of it is
// written. So the server is asked, ten times a second, what it holds of
// the stream this process plays and how late its output is, and each answer
// is laid against what our callbacks had handed over by then
// (music_anchor.h): that gives the moment our first frame is heard, and
// each callback's audio is heard that long after the audio handed before
// it, however late the callback itself woke. (A running mean of the
// answers, taken as the wait behind each callback from its wake-up, left
// scene changes from 20 ms early to 18 ms late on a busy machine.)
#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "music/music_anchor.h"
#include "music/music_heard.h"
#include "music/music_internal.h"

namespace music::detail::watch {

namespace {

constexpr auto AskEvery = std::chrono::milliseconds(100);
constexpr auto ConnectTimeLimit = std::chrono::milliseconds(1500);

pa_threaded_mainloop* Loop = nullptr;
pa_context* Context = nullptr;
std::thread Asker;
std::atomic<bool> StopAsking{false};
// Our callback's count of frames handed to SDL, and that count before the
// latest callback: those frames are surely written.
std::atomic<std::int64_t> Handed{0};
std::atomic<std::int64_t> HandedBeforeLatest{0};
// When our first frame is heard (-1: not known yet).
std::atomic<std::int64_t> FirstHeardAt{-1};

// Mainloop thread (or its lock held): the recent answers, and what each
// question in flight had surely written. An answer to a question asked
// before Forget is dropped by its generation.
AnchorWindow Answers;
std::uint64_t Generation = 0;
struct Question {
    std::uint64_t generation;
    std::int64_t surelyWritten;
};
constexpr int QuestionSlots = 32;  // over three seconds of questions
std::array<Question, QuestionSlots> Questions{};
int NextQuestion = 0;

// Mainloop lock held, or no mainloop.
void StartCountAfresh() {
    ClearAnchor(Answers);
    FirstHeardAt.store(-1, std::memory_order_relaxed);
    Handed.store(0, std::memory_order_relaxed);
    HandedBeforeLatest.store(0, std::memory_order_release);
}

void OnContextChange(pa_context*, void*) { pa_threaded_mainloop_signal(Loop, 0); }

// One sink input of the server's list: ours if this process plays it.
void OnSinkInput(pa_context*, const pa_sink_input_info* info, int last, void* asked) {
    if (last != 0 || info == nullptr) return;
    const char* pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
    if (pid == nullptr || std::atol(pid) != static_cast<long>(getpid()) || info->corked) return;
    const auto& question = *static_cast<const Question*>(asked);
    if (question.generation != Generation) return;
    const auto heardAfter = static_cast<std::int64_t>(info->buffer_usec + info->sink_usec);
    FirstHeardAt.store(NoteAnchorReport(Answers, NowMicros(), heardAfter, question.surelyWritten),
                       std::memory_order_relaxed);
}

void AskRegularly() {
    pthread_setname_np(pthread_self(), "stream-watch");  // named for traces and tests
    while (!StopAsking.load(std::memory_order_acquire)) {
        pa_threaded_mainloop_lock(Loop);
        // Until a callback has followed the first, the silence SDL writes
        // before our audio may still be going out: nothing is sure yet.
        const std::int64_t surelyWritten = HandedBeforeLatest.load(std::memory_order_acquire);
        if (pa_context_get_state(Context) == PA_CONTEXT_READY && surelyWritten > 0) {
            Question& question = Questions[static_cast<std::size_t>(NextQuestion)];
            NextQuestion = (NextQuestion + 1) % QuestionSlots;
            question = {Generation, surelyWritten};
            pa_operation* asking = pa_context_get_sink_input_info_list(Context, OnSinkInput, &question);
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

std::int64_t HeardAtNext(int frames) {
    const std::int64_t before = Handed.load(std::memory_order_relaxed);
    HandedBeforeLatest.store(before, std::memory_order_release);
    Handed.store(before + frames, std::memory_order_relaxed);
    const std::int64_t first = FirstHeardAt.load(std::memory_order_relaxed);
    return first < 0 ? -1 : first + FramesToMicros(before);
}

void Forget() {
    if (Loop == nullptr) return;
    pa_threaded_mainloop_lock(Loop);
    ++Generation;
    StartCountAfresh();
    pa_threaded_mainloop_unlock(Loop);
}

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
    StartCountAfresh();
}

}  // namespace music::detail::watch
