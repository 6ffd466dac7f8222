// Where the rendered song goes: a sound server when one runs, else an SDL
// audio device whose callback renders in module-tick steps, or, with no
// device (or --mute), our own thread that renders into a discarded buffer
// paced by the steady clock, so order and row advance in real time every
// way.
#include <SDL.h>
#ifndef _WIN32
#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#endif

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/printable.h"
#include "platform/thread_signals.h"
#include "music/music.h"
#include "music/music_heard.h"
#include "music/music_internal.h"
#include "music/music_trace.h"

namespace music {

namespace {

enum class Sink { Undecided, Server, Device, Silent };

Sink ChosenSink = Sink::Undecided;
SDL_AudioDeviceID Device = 0;
bool InitFails = false;
bool ManualRendering = false;
bool DevicePlaying = false;

std::thread SilentThread;
std::atomic<bool> StopSilent{false};

// About 46 ms of audio per callback. The show takes what the callback
// renders to be heard one buffer later; through SDL's PulseAudio driver
// that held within a few ms at this size, while at 4096 frames the
// pictures came 20 ms late (the driver splits the buffer between the
// server's output and its stream in its own way), so the size stays.
constexpr int DeviceBufferFrames = 2048;
int DeviceFrames = DeviceBufferFrames;  // what the device granted
// The silent output renders this far ahead of the clock, so a late wake-up
// of its thread does not hold the position back.
constexpr std::int64_t SilentLeadMicros = 200'000;

void QuietSdlLog(void*, int, SDL_LogPriority, const char*) {}

#ifdef _WIN32
// SDL's Windows drivers write nothing to stderr of their own.
struct MutedStderr {
    MutedStderr() {}
};

void SilenceLibraryLogs() { SDL_LogSetOutputFunction(QuietSdlLog, nullptr); }
#else
void QuietAlsaLog(const char*, int, const char*, int, const char*, ...) {}

// Points stderr at /dev/null for the life of the object: the audio drivers
// SDL tries may print before their log hooks apply. Main thread only, while
// no audio plays.
class MutedStderr {
  public:
    MutedStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
            close(null);
        }
    }
    ~MutedStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    MutedStderr(const MutedStderr&) = delete;
    MutedStderr& operator=(const MutedStderr&) = delete;

  private:
    int saved_ = -1;
};

void SilenceLibraryLogs() {
    SDL_LogSetOutputFunction(QuietSdlLog, nullptr);
    snd_lib_error_set_handler(QuietAlsaLog);
}
#endif

// At exit: hand the device back cleanly (the server sees the stream end
// instead of a vanished client).
void CloseDevice() {
    if (Device == 0) return;
    SDL_CloseAudioDevice(Device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    Device = 0;
}

// What the callback fills is heard after the buffer playing now.
void DeviceCallback(void*, Uint8* stream, int bytes) {
    const std::int64_t woke = detail::NowMicros();
    const int frames = bytes / static_cast<int>(sizeof(float) * detail::Channels);
    detail::RenderFill(reinterpret_cast<float*>(stream), frames, woke + detail::FramesToMicros(DeviceFrames));
    detail::trace::Wake(woke, frames, -1, detail::NowMicros() - woke);
}

// Opens the default output device, paused; false (with SDL's reason kept in
// SDL_GetError) when there is none.
bool OpenDevice() {
    SilenceLibraryLogs();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Glyphwerk");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Velmora Glyphwerk 2.0");
    // Without sound cards only a sound server can play, and ALSA's own probe
    // would spend a tenth of a second failing. (SDL_AUDIODRIVER in the
    // environment still wins over this hint.) A /dev/snd that cannot even be
    // looked at counts as none.
#ifndef _WIN32
    std::error_code lookError;
    if (!std::filesystem::exists("/dev/snd", lookError)) SDL_SetHint(SDL_HINT_AUDIODRIVER, "pipewire,pulseaudio");
#endif
    const MutedStderr muted;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = detail::SampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = detail::Channels;
    wanted.samples = DeviceBufferFrames;
    wanted.callback = DeviceCallback;
    SDL_AudioSpec obtained{};
    Device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (Device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    DeviceFrames = obtained.samples;
    static const bool closeAtExit = std::atexit(CloseDevice) == 0;
    (void)closeAtExit;
    return true;
}

// A sound server first, unless SDL_AUDIODRIVER names the driver to use;
// then SDL's devices. Both start threads of their own here.
Sink OpenOutput() {
    const platform::SignalsLeftToMainThread mainThreadOnly;
    if (std::getenv("SDL_AUDIODRIVER") == nullptr && detail::server::Open()) return Sink::Server;
    return OpenDevice() ? Sink::Device : Sink::Silent;
}

void RunSilentSink() {
#ifndef _WIN32
    pthread_setname_np(pthread_self(), "silent-clock");  // named for traces and tests
#endif
    detail::KeepTimeSilently(StopSilent);
}

// However the program ends (a library's fatal-error handler calls exit()
// too: Xlib's when the display goes away), the music stops and no thread
// is left running: a std::thread still joinable when the statics are
// destroyed would abort the program. Registered after those statics were
// constructed, so it runs before they are destroyed.
void StopAtExit() { detail::StopOutput(); }

}  // namespace

void PrepareAudio(bool mute, bool withMusic) {
    if (ChosenSink != Sink::Undecided) return;
    if (!withMusic) {
        ChosenSink = Sink::Silent;
        return;
    }
    if (mute) {
        ChosenSink = Sink::Silent;
        std::fputs("glyphwerk: muted; the show keeps the music's time silently\n", stderr);
        return;
    }
    ChosenSink = OpenOutput();
    if (ChosenSink != Sink::Silent) return;
    std::fprintf(stderr, "glyphwerk: no audio device (%s); the show runs silently in the music's time\n",
                 platform::Printable(SDL_GetError()).c_str());
}

bool PlaysThroughDevice() { return ChosenSink == Sink::Server || ChosenSink == Sink::Device; }

namespace detail {

bool InitOutput() {
    if (InitFails) return false;
    if (ManualRendering) return true;
    // Started without PrepareAudio (the console may be ours by now): decide
    // quietly.
    if (ChosenSink == Sink::Undecided) ChosenSink = OpenOutput();
    return true;
}

bool StartOutput() {
    if (ManualRendering) return true;
    static const bool stopAtExit = std::atexit(StopAtExit) == 0;
    (void)stopAtExit;
    trace::Arm();
    const platform::SignalsLeftToMainThread mainThreadOnly;
    if (ChosenSink == Sink::Server) return server::Start();
    if (ChosenSink == Sink::Device) {
        SDL_PauseAudioDevice(Device, 0);
        DevicePlaying = true;
        return true;
    }
    StopSilent.store(false, std::memory_order_release);
    try {
        SilentThread = std::thread(RunSilentSink);
    } catch (...) {
        return false;  // no thread to run the song on
    }
    return true;
}

void StopOutput() {
    if (server::Stop()) trace::Flush("server stream");
    if (DevicePlaying) {
        // Pausing takes the device lock, so the callback has returned and
        // will not render again once this returns.
        SDL_PauseAudioDevice(Device, 1);
        DevicePlaying = false;
        trace::Flush(SDL_GetCurrentAudioDriver());
    }
    if (SilentThread.joinable()) {
        StopSilent.store(true, std::memory_order_release);
        // exit() called on the thread itself cannot wait for it.
        if (SilentThread.get_id() == std::this_thread::get_id()) {
            SilentThread.detach();
        } else {
            SilentThread.join();
        }
    }
}

// Renders ahead of the clock by SilentLeadMicros and notes when each step
// is due: start + the frames before it, computed from the total so no
// drift builds up.
void KeepTimeSilently(const std::atomic<bool>& stop) {
    static std::array<float, MaxStepFrames * Channels> discarded{};
    const std::int64_t start = NowMicros();
    std::int64_t frames = 0;
    while (!stop.load(std::memory_order_acquire) && !SongEnded()) {
        frames += RenderFill(discarded.data(), MaxStepFrames, start + FramesToMicros(frames));
        const std::int64_t due = start + FramesToMicros(frames) - SilentLeadMicros;
        std::this_thread::sleep_for(std::chrono::microseconds(due - NowMicros()));
    }
}

void RenderOnCaller(bool onCaller) { ManualRendering = onCaller; }

void ResetOutputForTesting() {
    StopOutput();
    server::Close();
    CloseDevice();
    ChosenSink = Sink::Undecided;
}

}  // namespace detail

namespace testing {

void FailInit(bool fail) { InitFails = fail; }

void UseManualRendering(bool manual) { detail::RenderOnCaller(manual); }

}  // namespace testing

}  // namespace music
