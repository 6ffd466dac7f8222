// Where the rendered song goes: an SDL audio device whose callback renders
// in module-tick steps, or, with no device (or --mute), our own thread that
// renders into a discarded buffer paced by the steady clock, so order and
// row advance in real time either way.
#include <SDL.h>
#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/printable.h"
#include "shell/music.h"
#include "shell/music_internal.h"

namespace music {

namespace {

enum class Sink { Undecided, Device, Silent };

Sink ChosenSink = Sink::Undecided;
SDL_AudioDeviceID Device = 0;
bool InitFails = false;
bool ManualRendering = false;
bool DevicePlaying = false;

std::thread SilentThread;
std::atomic<bool> StopSilent{false};

// About 23 ms of audio per callback: small enough to keep the reported
// position close to what is heard, large enough to ride out short
// scheduling delays while the show's frame loop keeps a core busy.
constexpr int DeviceBufferFrames = 1024;

void QuietSdlLog(void*, int, SDL_LogPriority, const char*) {}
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

// At exit: hand the device back cleanly (the server sees the stream end
// instead of a vanished client).
void CloseDevice() {
    if (Device == 0) return;
    SDL_CloseAudioDevice(Device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    Device = 0;
}

void DeviceCallback(void*, Uint8* stream, int bytes) {
    detail::RenderFill(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float) * detail::Channels));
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
    std::error_code lookError;
    if (!std::filesystem::exists("/dev/snd", lookError)) SDL_SetHint(SDL_HINT_AUDIODRIVER, "pipewire,pulseaudio");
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
    static const bool closeAtExit = std::atexit(CloseDevice) == 0;
    (void)closeAtExit;
    return true;
}

// Renders the song in steps and sleeps until start + the frames rendered so
// far: each deadline is computed from the total, so no drift builds up.
void RunSilentSink() {
    using Clock = std::chrono::steady_clock;
    static std::array<float, detail::MaxStepFrames * detail::Channels> discarded{};
    const Clock::time_point start = Clock::now();
    std::int64_t frames = 0;
    while (!StopSilent.load(std::memory_order_acquire)) {
        const int rendered = detail::RenderStep(discarded.data(), detail::MaxStepFrames);
        if (rendered == 0) return;  // the song has ended; its end position stays published
        frames += rendered;
        std::this_thread::sleep_until(start + std::chrono::nanoseconds(frames * 1'000'000'000 / detail::SampleRate));
    }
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
    if (OpenDevice()) {
        ChosenSink = Sink::Device;
        return;
    }
    ChosenSink = Sink::Silent;
    std::fprintf(stderr, "glyphwerk: no audio device (%s); the show runs silently in the music's time\n",
                 platform::Printable(SDL_GetError()).c_str());
}

bool PlaysThroughDevice() { return ChosenSink == Sink::Device; }

namespace detail {

bool InitOutput() {
    if (InitFails) return false;
    if (ManualRendering) return true;
    // Started without PrepareAudio (the console may be ours by now): decide
    // quietly.
    if (ChosenSink == Sink::Undecided) ChosenSink = OpenDevice() ? Sink::Device : Sink::Silent;
    return true;
}

bool StartOutput() {
    if (ManualRendering) return true;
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
    if (DevicePlaying) {
        // Pausing takes the device lock, so the callback has returned and
        // will not render again once this returns.
        SDL_PauseAudioDevice(Device, 1);
        DevicePlaying = false;
    }
    if (SilentThread.joinable()) {
        StopSilent.store(true, std::memory_order_release);
        SilentThread.join();
    }
}

void ResetOutputForTesting() {
    StopOutput();
    CloseDevice();
    ChosenSink = Sink::Undecided;
}

}  // namespace detail

namespace testing {

void FailInit(bool fail) { InitFails = fail; }

void UseManualRendering(bool manual) { ManualRendering = manual; }

}  // namespace testing

}  // namespace music
