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
#include <strings.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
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

// Choosing the output (connecting to a sound server, opening a device) can
// take long: a busy server may answer late, and SDL's own PulseAudio
// connection has no time limit. So it runs on a thread of its own; the
// start waits for it at most DecisionWait and otherwise begins the song on
// the silent clock, which hands the song over once the output is open.
constexpr auto DecisionWait = std::chrono::milliseconds(100);
// How long PlaysThroughDevice waits for the choice.
constexpr auto DecisionLimit = std::chrono::seconds(15);
// Guards ChosenSink and the running outputs: starting, stopping and the
// hand-over from the silent clock.
std::mutex OutputLock;
std::condition_variable Decided;
std::thread Opener;
bool Deciding = false;
// The song runs on the silent clock while the output is being chosen.
bool SongWaitsForOutput = false;
// Why no device opened, kept by the thread that tried (SDL's error text is
// per thread), and whether the user has been told.
std::string NoDeviceReason;
bool NoDeviceSaid = false;
std::string NoteAfterShow;

// About 46 ms of audio per callback; the callback's audio is taken to be
// heard one buffer later. Through SDL's PulseAudio driver the server is
// asked how late it plays instead (see music_stream_watch.cpp). That driver
// asks the server to hold one callback's worth and no more, so its thread,
// late on a busy machine (60 ms and more while software builds), would run
// the server dry; libpulse's PULSE_LATENCY_MSEC asks for a deeper server
// buffer in its place (half a second, of which the output takes a share:
// its thread stalled for 241 ms in a show beside a build),
// while the callback keeps its size.
constexpr int DeviceBufferFrames = 2048;
constexpr const char* SdlPulseLatencyMsec = "500";
// The server's answers are used once the stream plays.
std::atomic<bool> Watched{false};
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
    detail::watch::Stop();
    Watched.store(false, std::memory_order_relaxed);
    SDL_CloseAudioDevice(Device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    Device = 0;
}

// What the callback fills is heard after the buffer playing now, or, through
// SDL's PulseAudio driver, when the server's answers place it.
void DeviceCallback(void*, Uint8* stream, int bytes) {
    const std::int64_t woke = detail::NowMicros();
    const int frames = bytes / static_cast<int>(sizeof(float) * detail::Channels);
    const std::int64_t told = Watched.load(std::memory_order_relaxed) ? detail::watch::HeardAtNext(frames) : -1;
    // Not before now: a stream that ran dry plays what comes at once.
    detail::RenderFill(reinterpret_cast<float*>(stream), frames,
                       told >= 0 ? std::max(told, woke) : woke + detail::FramesToMicros(DeviceFrames));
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
    const char* driver = SDL_GetCurrentAudioDriver();
    const bool watched = driver != nullptr && std::strcmp(driver, "pulseaudio") == 0 && detail::watch::Start();
    SDL_AudioSpec wanted{};
    wanted.freq = detail::SampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = detail::Channels;
    wanted.samples = DeviceBufferFrames;
    wanted.callback = DeviceCallback;
    SDL_AudioSpec obtained{};
    Device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (Device == 0) {
        detail::watch::Stop();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    DeviceFrames = obtained.samples;
    Watched.store(watched, std::memory_order_relaxed);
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

Sink OpenOutputNoting() {
    const Sink sink = OpenOutput();
    if (sink == Sink::Silent) NoDeviceReason = SDL_GetError();
    return sink;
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
// destroyed would abort the program.
void StopAtExit() {
    detail::StopOutput();
    // The choice of output may still be waiting for a server that never
    // answers: nothing waits for it any more.
    std::lock_guard lock(OutputLock);
    if (Opener.joinable()) Deciding ? Opener.detach() : Opener.join();
}

// Registered once, after the statics above were constructed, so it runs
// before they are destroyed.
void StopMusicAtExit() {
    static const bool registered = std::atexit(StopAtExit) == 0;
    (void)registered;
}

bool StartSilentLocked() {
    StopSilent.store(false, std::memory_order_release);
    try {
        SilentThread = std::thread(RunSilentSink);
    } catch (...) {
        return false;  // no thread to run the song on
    }
    return true;
}

void StopSilentLocked() {
    if (!SilentThread.joinable()) return;
    StopSilent.store(true, std::memory_order_release);
    // exit() called on the thread itself cannot wait for it.
    if (SilentThread.get_id() == std::this_thread::get_id()) {
        SilentThread.detach();
    } else {
        SilentThread.join();
    }
}

// Starts what plays the song on ChosenSink (OutputLock held).
bool StartChosenLocked() {
    const platform::SignalsLeftToMainThread mainThreadOnly;
    if (ChosenSink == Sink::Server) return detail::server::Start();
    if (ChosenSink == Sink::Device) {
        if (Watched.load(std::memory_order_relaxed)) detail::watch::Forget();
        SDL_PauseAudioDevice(Device, 0);
        DevicePlaying = true;
        return true;
    }
    return StartSilentLocked();
}

void SayNoDeviceLater() {
    if (NoDeviceSaid) return;
    NoDeviceSaid = true;
    NoteAfterShow = Deciding ? "the audio device did not answer; the show ran silently in the music's time"
                             : "no audio device (" + platform::Printable(NoDeviceReason) +
                                   "); the show ran silently in the music's time";
}

// The opener thread: chooses the output, then hands over a song that
// started on the silent clock meanwhile.
void DecideOutput() {
    const Sink sink = OpenOutputNoting();
    std::lock_guard lock(OutputLock);
    ChosenSink = sink;
    Deciding = false;
    if (SongWaitsForOutput) {
        SongWaitsForOutput = false;
        if (sink == Sink::Silent) {
            SayNoDeviceLater();
        } else {
            // The song goes on from where the silent clock left it.
            StopSilentLocked();
            if (!StartChosenLocked()) {
                ChosenSink = Sink::Silent;
                StartSilentLocked();
            }
        }
    }
    Decided.notify_all();
}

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
    StopMusicAtExit();
#ifndef _WIN32
    // Only when SDL's PulseAudio driver is named (the server stream would
    // take it too), and not over the user's own value; set here, before any
    // thread of ours could read the environment.
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver != nullptr && strcasecmp(driver, "pulseaudio") == 0 && std::getenv("PULSE_LATENCY_MSEC") == nullptr) {
        setenv("PULSE_LATENCY_MSEC", SdlPulseLatencyMsec, 0);
    }
#endif
    {
        const platform::SignalsLeftToMainThread mainThreadOnly;
        std::lock_guard lock(OutputLock);
        try {
            Opener = std::thread(DecideOutput);
            Deciding = true;
        } catch (...) {
            Deciding = false;
        }
    }
    if (!Opener.joinable()) ChosenSink = OpenOutputNoting();  // no thread: decide here
    std::unique_lock lock(OutputLock);
    if (!Decided.wait_for(lock, DecisionWait, [] { return !Deciding; })) return;  // the show starts meanwhile
    if (Opener.joinable()) Opener.join();
    if (ChosenSink != Sink::Silent) return;
    NoDeviceSaid = true;
    std::fprintf(stderr, "glyphwerk: no audio device (%s); the show runs silently in the music's time\n",
                 platform::Printable(NoDeviceReason).c_str());
}

bool PlaysThroughDevice() {
    std::unique_lock lock(OutputLock);
    Decided.wait_for(lock, DecisionLimit, [] { return !Deciding; });
    return ChosenSink == Sink::Server || ChosenSink == Sink::Device;
}

namespace detail {

bool InitOutput() {
    if (InitFails) return false;
    if (ManualRendering) return true;
    // Started without PrepareAudio (the console may be ours by now): decide
    // quietly.
    std::lock_guard lock(OutputLock);
    if (ChosenSink == Sink::Undecided && !Deciding) ChosenSink = OpenOutputNoting();
    return true;
}

const char* OutputNote() { return NoteAfterShow.c_str(); }

bool StartOutput() {
    if (ManualRendering) return true;
    StopMusicAtExit();
    trace::Arm();
    std::lock_guard lock(OutputLock);
    if (Deciding) {
        // The output is still being chosen: the song starts on the silent
        // clock and is handed over once it is open.
        SongWaitsForOutput = true;
        const platform::SignalsLeftToMainThread mainThreadOnly;
        return StartSilentLocked();
    }
    return StartChosenLocked();
}

void StopOutput() {
    std::lock_guard lock(OutputLock);
    if (SongWaitsForOutput) {
        // The output was never chosen while the song played.
        SongWaitsForOutput = false;
        SayNoDeviceLater();
    }
    if (server::Stop()) trace::Flush("server stream");
    if (DevicePlaying) {
        // Pausing takes the device lock, so the callback has returned and
        // will not render again once this returns.
        SDL_PauseAudioDevice(Device, 1);
        DevicePlaying = false;
        trace::Flush(SDL_GetCurrentAudioDriver());
    }
    StopSilentLocked();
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
    {
        std::unique_lock lock(OutputLock);
        Decided.wait_for(lock, DecisionLimit, [] { return !Deciding; });
    }
    if (Opener.joinable()) Opener.join();
    NoDeviceSaid = false;
    NoteAfterShow.clear();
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
